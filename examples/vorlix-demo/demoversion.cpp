/*
 * Registers a version resource for the running module and reads it back through the program's own
 * file name. RegisterDemoVersion has to run first for GetDemoVersion to find that text.
 */
#include "demoversion.h"

#include "platform/ncmn/osversion.h"
#include "platform/win32/winmodule.h"
#include "platform/win32/winres.h"

namespace {

constexpr char kVersionText[] = "7.5.00 Demo";

} // namespace

bool RegisterDemoVersion()
{
    // The size leaves out the string's closing zero.
    static const RESOURCEENTRY entries[] = {
        {RT_VERSION, 1, 0, 0, 0, 0, 0, 0, nullptr, 0, kVersionText, sizeof kVersionText - 1}};
    return RegisterModuleResources(GetModuleHandleA(nullptr), entries, 1) != FALSE;
}

std::string GetDemoVersion()
{
    char program[MAX_PATH + 1] = "";
    if (GetModuleFileNameA(nullptr, program, sizeof program) == 0) {
        return std::string();
    }
    COSBuildVersion version(program);
    version.Init();
    return version.GetVersionString().CStr();
}
