/*
 * Brings a window to the front in steps of rising force, and merges menus by recursion.
 * NSetForegroundWindow checks after its attempts whether the window has the foreground and goes on
 * only while it has not. NMergeMenu settles one insertion place, then copies the source's items
 * there in order and calls itself to fill a new popup for each submenu.
 */
#include "foundation/nwindowmenu.h"

#include "foundation/nresource.h"
#include "platform/mfc/afxctrl.h"
#include "platform/mfc/afxmodule.h"
#include "platform/ncmn/osversion.h"
#include "platform/win32/winshell.h"
#include "platform/win32/winuser.h"
#include "resources/resource.h"

namespace {

bool IsForeground(HWND window)
{
    return GetForegroundWindow() == window;
}

void RaiseToForeground(HWND window)
{
    BringWindowToTop(window);
    SetForegroundWindow(window);
}

} // namespace

int NSetForegroundWindow(HWND window)
{
    // Comes before the early return below, so that a minimized window is restored even if it
    // already counts as the foreground window.
    if (IsIconic(window)) {
        ShowWindow(window, SW_RESTORE);
    }
    if (IsForeground(window)) {
        return 1;
    }
    if (!OSInfo::OSisWin2000() && !OSInfo::OSisWin95()) {
        RaiseToForeground(window);
        return IsForeground(window);
    }
    // These systems give the foreground only to the thread that holds the input: share it.
    const DWORD ownThread = GetWindowThreadProcessId(window, nullptr);
    const DWORD foregroundThread = GetWindowThreadProcessId(GetForegroundWindow(), nullptr);
    // ownThread is the thread of the window, which need not be the calling one. Attaching a thread
    // to itself fails, and the next stage then takes over; the input is detached only after a
    // successful attach.
    if (AttachThreadInput(ownThread, foregroundThread, TRUE)) {
        RaiseToForeground(window);
        AttachThreadInput(ownThread, foregroundThread, FALSE);
    }
    if (!IsForeground(window)) {
        DWORD timeout = 0;
        // The timeout is a setting of the whole system, so it is read first and put back right
        // after the attempt. The set call takes the value itself in the pointer parameter, hence
        // nullptr for 0 and the cast below.
        SystemParametersInfoA(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &timeout, 0);
        SystemParametersInfoA(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, nullptr, SPIF_SENDCHANGE);
        RaiseToForeground(window);
        SystemParametersInfoA(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, reinterpret_cast<LPVOID>(static_cast<uintptr_t>(timeout)),
                              SPIF_SENDCHANGE);
        if (!IsForeground(window)) {
            ShowWindow(window, SW_HIDE);
            ShowWindow(window, SW_SHOWMINIMIZED);
            ShowWindow(window, SW_SHOWNORMAL);
            RaiseToForeground(window);
        }
    }
    return IsForeground(window);
}

int NMergeMenu(CMenu* target, const CMenu* source, bool topLevel)
{
    if (target == nullptr || source == nullptr) {
        return 0;
    }
    const int count = source->GetMenuItemCount();
    if (count <= 0) {
        return 1;
    }
    if (!topLevel && target->GetMenuItemCount() > 0) {
        target->AppendMenu(MF_SEPARATOR);
    }

    NResource resources(AfxGetResourceHandle(), 1);
    const CString window = resources.LoadStringA(IDS_MENU_WINDOW);
    const CString help = resources.LoadStringA(IDS_MENU_HELP);
    int insertAt = -1;
    for (int position = 0; position < target->GetMenuItemCount() && insertAt < 0; ++position) {
        CString text;
        target->GetMenuString(position, text, MF_BYPOSITION);
        text.Remove('&');
        if (text == window || text == "?" || text == help) {
            insertAt = position;
        }
    }

    for (int position = 0; position < count; ++position) {
        CString text;
        source->GetMenuString(position, text, MF_BYPOSITION);
        const UINT state = source->GetMenuState(position, MF_BYPOSITION);
        if (state & MF_POPUP) {
            // The first item settles the place for all, as insertAt is not negative afterwards.
            // With File, Edit, Window in the target the place is 2, and the items A and B give
            // File, Edit, A, B, Window.
            if (insertAt < 0) {
                insertAt = target->GetMenuItemCount();
            }
            CMenu popup;
            // The new popup is empty, so the nested call adds no separator to it. After a failure
            // the CMenu destructor destroys the popup, which the target has not yet taken over.
            if (!popup.CreatePopupMenu() || !NMergeMenu(&popup, source->GetSubMenu(position), false)) {
                return 0;
            }
            // For a popup, GetMenuState packs the number of its items into the high byte, so only
            // the grayed state is picked out; the whole value would pass that number on as flags.
            const UINT flags = MF_BYPOSITION | MF_POPUP | (state & MF_GRAYED);
            if (!target->InsertMenu(insertAt, flags, reinterpret_cast<UINT_PTR>(popup.GetSafeHmenu()), text)) {
                return 0;
            }
            // The target owns the popup now.
            popup.Detach();
        } else {
            if (insertAt < 0) {
                insertAt = 0;
            }
            if (!target->InsertMenu(insertAt, state | MF_BYPOSITION, source->GetMenuItemID(position), text)) {
                return 0;
            }
        }
        ++insertAt;
    }
    return 1;
}
