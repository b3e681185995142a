// An extension module that the class library's tests load at run time: its entry routine links it
// into the extension-module chain with a string table and a dialog template of its own.
#include "platform/mfc/afxmodule.h"
#include "platform/win32/winmodule.h"
#include "platform/win32/winres.h"
#include "platform/win32/winuser.h"

namespace {

AFX_EXTENSION_MODULE g_module = {};

const STRINGRESOURCE kStrings[] = {
    {7001, "from the extension"},
    {7002, "extension %s %d"},
};

const DLGCONTROL kControls[] = {
    {"Edit", "", 7101, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 10, 10, 80, 12},
    {"Button", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 10, 30, 40, 14},
    {"Button", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 55, 30, 40, 14},
};
const DLGRESOURCE kDialog = {7100, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 0, 120, 60, "Extension dialog",
                             "MS Sans Serif", 8, kControls, 3, nullptr};
const DLGRESOURCE* const kDialogs[] = {&kDialog};

}  // namespace

extern "C" __attribute__((visibility("default"))) BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        if (!AfxInitExtensionModule(g_module, module)) return FALSE;
        new CDynLinkLibrary(g_module);
        RegisterStringResources(module, kStrings, 2);
        RegisterDialogResources(module, kDialogs, 1);
    } else if (reason == DLL_PROCESS_DETACH) {
        AfxTermExtensionModule(g_module);
        UnregisterModuleResources(module);
        UnregisterDialogResources(module);
    }
    return TRUE;
}
