/*
 * Answers which Windows release the system reports and reads a module's version text. The release
 * tests share ReportsRelease, which wants platform, major and minor number to match exactly.
 * COSBuildVersion keeps the file name, and Init must run before GetVersionString has a text to
 * give.
 */
#include "platform/ncmn/osversion.h"

#include <algorithm>
#include <string>

#include "platform/win32/winmodule.h"
#include "platform/win32/winres.h"
#include "platform/win32/winsys.h"

namespace {

bool ReportsRelease(DWORD platform, DWORD major, DWORD minor)
{
    OSVERSIONINFOA info{};
    // GetVersionExA needs the structure's size set beforehand.
    info.dwOSVersionInfoSize = sizeof info;
    return GetVersionExA(&info) && info.dwPlatformId == platform && info.dwMajorVersion == major &&
           info.dwMinorVersion == minor;
}

}  // namespace

int OSInfo::OSisWin95()
{
    return ReportsRelease(VER_PLATFORM_WIN32_WINDOWS, 4, 0) ? 1 : 0;
}

int OSInfo::OSisWin2000()
{
    return ReportsRelease(VER_PLATFORM_WIN32_NT, 5, 0) ? 1 : 0;
}

int OSInfo::OSisWinXP()
{
    return ReportsRelease(VER_PLATFORM_WIN32_NT, 5, 1) ? 1 : 0;
}

COSBuildVersion::COSBuildVersion(const char* fileName) : m_fileName(fileName ? fileName : "") {}

int COSBuildVersion::Init()
{
    // Cleared first, so a failed repeat leaves no earlier text.
    m_version = "";
    const char* file = m_fileName.CStr();
    if (*file == 0)
        return 0;
    char program[MAX_PATH + 1] = "";
    DWORD length = GetModuleFileNameA(nullptr, program, sizeof program);
    std::string name = file;
    std::replace(name.begin(), name.end(), '\\', '/');
    bool isProgram = length > 0 && length < sizeof program - 1 && name == program;
    // A null name asks for the running program itself; other files must already be loaded.
    HMODULE module = GetModuleHandleA(isProgram ? nullptr : file);
    HRSRC resource = module ? FindResourceA(module, "#1", RT_VERSION) : nullptr;
    const void* data = resource ? LockResource(LoadResource(module, resource)) : nullptr;
    if (!data)
        return 0;
    // The resource's size bounds the copy, as its data need not end in a zero.
    m_version = CGNString(std::string(static_cast<const char*>(data), SizeofResource(module, resource)).c_str());
    return 1;
}
