// A localized resource library for the client foundation's tests: a few of the library's strings
// in other words, an icon, a bitmap and a dialog template of its own, and nothing else, so that
// everything it lacks comes from the library's own resources.
#include "platform/win32/dlgres.h"
#include "platform/win32/winmodule.h"
#include "platform/win32/winres.h"
#include "platform/win32/winuser.h"
#include "resources/resource.h"

namespace {

const STRINGRESOURCE kStrings[] = {
    {IDS_DEFAULT_USER, "Standardbenutzer"},
    {IDS_NONE, "(keiner)"},
    {IDS_ACCOUNT_CAPTION, "Konto - %s"},
    {IDS_LOAD_DIST_POOLS_ERROR, "Fehler beim Lesen der Pools auf "},
};

RESOURCEENTRY Entry(LPCSTR type, uint32_t id, int32_t width, int32_t height)
{
    RESOURCEENTRY entry{type, id};
    entry.width = width;
    entry.height = height;
    entry.bitsPerPixel = type == RT_BITMAP ? 4 : 0;
    return entry;
}

const RESOURCEENTRY kEntries[] = {
    Entry(RT_ICON, IDI_ACCOUNT, 48, 48),
    Entry(RT_BITMAP, IDB_SERVER_STATES, 3 * 16, 16),
};

const DLGCONTROL kControls[] = {
    {"Edit", "", IDC_USER_NAME, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 5, 15, 148, 14},
    {"Button", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 65, 70, 50, 14},
};
const DLGRESOURCE kUserEntry = {IDD_LOGIN_USER_ENTRY, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 177,
                                86, "Benutzer", "MS Sans Serif", 8, kControls, 2, nullptr};
const DLGRESOURCE* const kDialogs[] = {&kUserEntry};

}  // namespace

extern "C" __attribute__((visibility("default"))) BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        RegisterStringResources(module, kStrings, 4);
        RegisterModuleResources(module, kEntries, 2);
        RegisterDialogResources(module, kDialogs, 1);
    } else if (reason == DLL_PROCESS_DETACH) {
        UnregisterModuleResources(module);
        UnregisterDialogResources(module);
    }
    return TRUE;
}
