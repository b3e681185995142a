/*
 * Unpacks resources of the library into files beside the host's program. Both entry points build
 * their target paths from ProgramFolder, pass over files that Exists reports, and let
 * WriteResource find, load and write the others. They do not depend on each other and can be
 * called again later, when only missing files are written.
 */
#include "foundation/nhtmlfiles.h"

#include <cstring>
#include <string>

#include "foundation/nresource.h"
#include "foundation/vorlixmodule.h"
#include "platform/mfc/afxmodule.h"
#include "platform/ncmn/osutil.h"
#include "platform/win32/winres.h"
#include "platform/win32/winuser.h"
#include "resources/resource.h"

namespace {

struct CNavBarImage
{
    UINT id;
    const char* name;
};

// In the order they are written.
const CNavBarImage kNavBarImages[] = {
    {IDR_IMAGE_ARROW_DOWN, "arrow_down.gif"},   {IDR_IMAGE_ARROW_RIGHT, "arrow_right.gif"},
    {IDR_IMAGE_VNAV_CLOSE1, "vnav_close1.gif"}, {IDR_IMAGE_VNAV_CLOSE2, "vnav_close2.gif"},
    {IDR_IMAGE_VNAV_OPEN1, "vnav_open1.gif"},   {IDR_IMAGE_VNAV_OPEN2, "vnav_open2.gif"},
    {IDR_IMAGE_HNAV_BG, "hnav_bg.gif"},         {IDR_IMAGE_HNAV_LT, "hnav_lt.gif"},
    {IDR_IMAGE_HNAV_LT_DIS, "hnav_lt_dis.gif"}, {IDR_IMAGE_HNAV_LT_SEL, "hnav_lt_sel.gif"},
    {IDR_IMAGE_HNAV_MID, "hnav_mid.gif"},       {IDR_IMAGE_HNAV_MID_SEL, "hnav_mid_sel.gif"},
    {IDR_IMAGE_HNAV_RT, "hnav_rt.gif"},         {IDR_IMAGE_HNAV_RT_DIS, "hnav_rt_dis.gif"},
    {IDR_IMAGE_HNAV_RT_SEL, "hnav_rt_sel.gif"},
};

// The folder of the host's program, ending in "/".
std::string ProgramFolder()
{
    const std::string program = GetModuleFilePath(AfxGetInstanceHandle()).str();
    // The separator is kept: "C:\App\host.exe" has its last one at index 6, so the 7 characters
    // "C:\App\" remain. A path without a separator gives npos + 1 = 0 and thus an empty folder,
    // which makes the file names relative to the current directory.
    return program.substr(0, program.find_last_of("/\\") + 1);
}

bool Exists(const std::string& path)
{
    return OSFileStat(path.c_str(), nullptr) != 0;
}

// Writes the resource's bytes (a text up to its first zero byte) as the file, with the library's
// localized resources current: the localized resource library's, else the library's own.
void WriteResource(const std::string& path, UINT id, const char* type, bool text)
{
    // Comes before the search, since AfxFindResourceHandle depends on which resource handle is
    // current.
    NResource resources(AfxGetResourceHandle(), 1);
    const LPCSTR name = MAKEINTRESOURCEA(static_cast<WORD>(id));
    HINSTANCE module = AfxFindResourceHandle(name, type);
    HRSRC found = module != nullptr ? FindResourceA(module, name, type) : nullptr;
    HGLOBAL loaded = found != nullptr ? LoadResource(module, found) : nullptr;
    const auto* data = static_cast<const char*>(loaded != nullptr ? LockResource(loaded) : nullptr);
    if (data == nullptr) {
        return;
    }
    size_t size = SizeofResource(module, found);
    if (text) {
        // Bounded by the resource's size, because a resource need not end in a zero byte.
        size = strnlen(data, size);
    }
    OSWriteBinaryFileContents(path.c_str(), data, size, 1);
}

} // namespace

int NCreateStyleSheet()
{
    const std::string path = ProgramFolder() + "kivsystem.css";
    if (!Exists(path)) {
        WriteResource(path, IDR_STYLE_SHEET, "TEXT", true);
    }
    return 1;
}

int NCreateNavBarImages()
{
    const std::string folder = ProgramFolder() + "images";
    // The images are written into this folder, so it is made first. Each file is then checked by
    // itself, which completes a partly filled folder.
    OSCreateDirectory(folder.c_str());
    for (const CNavBarImage& image : kNavBarImages) {
        const std::string path = folder + "/" + image.name;
        if (!Exists(path)) {
            WriteResource(path, image.id, "BINARY", false);
        }
    }
    return 1;
}
