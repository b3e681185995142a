// The entry routine of the localized resource library: it holds the library's resources, and the
// strings that only it carries, under its own module while it is loaded.
#include "platform/win32/winmodule.h"
#include "resources/restables.h"

extern "C" __attribute__((visibility("default"))) BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        vorlixres::RegisterLibraryResources(module, true);
    else if (reason == DLL_PROCESS_DETACH)
        vorlixres::UnregisterLibraryResources(module);
    return TRUE;
}
