// Menus and popup menus: a process-wide table of menus with their items, menus loaded from module
// resources, and popup menus tracked for a person whose choice the test driver gives.
#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/win32/headless.h"
#include "platform/win32/winres.h"
#include "platform/win32/wndtable.h"

namespace {

// Stands for a missing item or for a popup, which has no command id; as an insert position it
// means the end of the menu.
constexpr UINT kNoItem = static_cast<UINT>(-1);
// The bits of an item's state that the menu keeps.
constexpr UINT kStateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR | MF_DEFAULT | MF_MENUBREAK |
                            MF_MENUBARBREAK | MF_BITMAP | MF_OWNERDRAW;

struct MenuItem {
    UINT flags = 0;
    UINT_PTR id = 0;  // the popup's handle for a popup
    std::string text;
    // A handle and not a pointer, so each use looks the popup up again and copes with one that was
    // destroyed on its own.
    HMENU popup = nullptr;
};

struct Menu {
    bool popup = false;
    std::vector<MenuItem> items;
};

// A Menu pointer stays good while the lock is held and the menu is not destroyed, even if new
// menus make the table grow.
struct Menus {
    std::mutex mutex;
    std::unordered_map<HMENU, std::unique_ptr<Menu>> table;
    uintptr_t next = 0x40000;
};

Menus& TheMenus() {
    static auto* menus = new Menus;
    return *menus;
}

using MenuLock = std::lock_guard<std::mutex>;
// Atomic because TrackPopupMenuEx reads it without the menus' lock.
std::atomic<headless::POPUPMENUHANDLER> g_popupHandler{nullptr};
std::vector<headless::POPUPMENURECORD> g_popupLog;  // guarded by the menus' lock

// Like the other functions ending in Locked, expects the caller to hold the menus' mutex. That
// mutex is not recursive, so none of them may call a public menu function.
Menu* FindLocked(HMENU menu) {
    auto it = TheMenus().table.find(menu);
    return it == TheMenus().table.end() ? nullptr : it->second.get();
}

HMENU NewLocked(bool popup) {
    Menus& m = TheMenus();
    HMENU h = reinterpret_cast<HMENU>(m.next);
    m.next += 4;
    m.table[h] = std::make_unique<Menu>();
    m.table[h]->popup = popup;
    return h;
}

// Copies the popup handles first because erasing the menu frees its items. The menu leaves the
// table before its popups are visited, so a menu that holds itself through a popup is not visited
// without end.
void DestroyLocked(HMENU menu) {
    Menu* m = FindLocked(menu);
    if (!m) return;
    std::vector<HMENU> popups;
    for (const MenuItem& item : m->items)
        if (item.popup) popups.push_back(item.popup);
    TheMenus().table.erase(menu);
    for (HMENU p : popups) DestroyLocked(p);
}

// The place of an item: by position in the menu itself, or by command in the menu or any of its
// popups (a popup's own items first, as the system searches).
struct Place {
    Menu* menu = nullptr;
    size_t index = 0;
};

// Gives a Place with a null menu when nothing fits. By command it goes through the items in order
// and into each popup as it meets it: a popup at index 0 that holds command 5 wins over a plain
// item 5 at index 1. The Place may thus lie in another menu than the one asked for, and it holds
// good only until the items change or the lock is released.
Place LocateLocked(HMENU handle, UINT item, UINT flags) {
    Menu* m = FindLocked(handle);
    if (!m) return {};
    // The position is unsigned, so a caller's -1 becomes a huge number and fails the range test.
    if (flags & MF_BYPOSITION) return item < m->items.size() ? Place{m, item} : Place{};
    for (size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& it = m->items[i];
        if (it.popup) {
            Place inner = LocateLocked(it.popup, item, flags);
            if (inner.menu) return inner;
        } else if (!(it.flags & MF_SEPARATOR) && it.id == item) {
            return Place{m, i};
        }
    }
    return {};
}

MenuItem MakeItem(UINT flags, UINT_PTR id, LPCSTR text) {
    MenuItem item;
    item.flags = flags & kStateBits;
    if (flags & MF_POPUP) {
        item.popup = reinterpret_cast<HMENU>(id);
        if (Menu* p = FindLocked(item.popup)) p->popup = true;
    }
    item.id = id;
    // For these kinds the argument need not point to a string, so it must not be read as one.
    if (!(flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) && text) item.text = text;
    return item;
}

BOOL InsertLocked(HMENU handle, UINT position, UINT flags, UINT_PTR id, LPCSTR text) {
    Menu* m = FindLocked(handle);
    if (!m) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    // Checked before anything changes, so a menu does not take in a popup handle that names no
    // menu.
    if ((flags & MF_POPUP) && !FindLocked(reinterpret_cast<HMENU>(id))) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    Place at;
    if ((flags & MF_BYPOSITION) || position == kNoItem) {
        // Clamps to the end: position 9 in a menu of 3 items inserts at 3, and so does kNoItem.
        at = Place{m, std::min<size_t>(position, m->items.size())};
    } else {
        at = LocateLocked(handle, position, flags);
        if (!at.menu) {
            SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
            return FALSE;
        }
    }
    // By command the new item goes in front of the found one, in whichever popup holds it, hence
    // at.menu and not m.
    at.menu->items.insert(at.menu->items.begin() + static_cast<long>(at.index), MakeItem(flags, id, text));
    return TRUE;
}

// The menu of a resource template; the flat list holds a popup's items after it, MF_END closes a
// menu or popup.
HMENU BuildLocked(const MENUTEMPLATEITEM* items, uint32_t count, uint32_t& pos, bool popup, int depth) {
    HMENU menu = NewLocked(popup);
    while (pos < count) {
        // The recursion shares pos. For the entries File (popup), Open, Exit (MF_END), Help
        // (MF_END), the inner call takes Open and Exit, and the outer one goes on at Help and ends
        // there.
        const MENUTEMPLATEITEM& entry = items[pos++];
        UINT flags = entry.flags & ~MF_END;
        // The depth limit bounds the recursion: a popup entry at level 16 is added as a plain
        // item.
        if ((entry.flags & MF_POPUP) && depth < 16) {
            HMENU sub = BuildLocked(items, count, pos, true, depth + 1);
            FindLocked(menu)->items.push_back(MakeItem(flags, reinterpret_cast<UINT_PTR>(sub), entry.text));
        } else {
            FindLocked(menu)->items.push_back(MakeItem(flags & ~MF_POPUP, entry.id, entry.text));
        }
        // Reads the template's own flags, since MF_END was taken out of the item's. A popup that
        // is the last entry of its menu carries MF_END itself and closes this menu once its own
        // items are read.
        if (entry.flags & MF_END) break;
    }
    return menu;
}

// Copies the whole tree, so the popup handler and CanChoose can read it after the lock is
// released. A popup that no longer exists gives an empty list.
std::vector<headless::MENUITEMRECORD> SnapshotLocked(HMENU handle) {
    std::vector<headless::MENUITEMRECORD> out;
    if (Menu* m = FindLocked(handle)) {
        for (const MenuItem& item : m->items) {
            headless::MENUITEMRECORD r{item.popup ? kNoItem : static_cast<UINT>(item.id), item.text, item.flags, {}};
            if (item.popup) r.items = SnapshotLocked(item.popup);
            out.push_back(std::move(r));
        }
    }
    return out;
}

// Whether a person can choose the command: an enabled command item, in an enabled popup.
bool CanChoose(const std::vector<headless::MENUITEMRECORD>& items, UINT command) {
    for (const auto& item : items) {
        // A grayed popup is skipped with everything in it, so an enabled command inside it cannot
        // be chosen.
        if (item.state & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR)) continue;
        if (item.state & MF_POPUP) {
            if (CanChoose(item.items, command)) return true;
        } else if (item.id == command) {
            return true;
        }
    }
    return false;
}

}  // namespace

HMENU CreateMenu() {
    MenuLock lock(TheMenus().mutex);
    return NewLocked(false);
}

HMENU CreatePopupMenu() {
    MenuLock lock(TheMenus().mutex);
    return NewLocked(true);
}

BOOL DestroyMenu(HMENU menu) {
    MenuLock lock(TheMenus().mutex);
    if (!FindLocked(menu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    DestroyLocked(menu);
    return TRUE;
}

BOOL IsMenu(HMENU menu) {
    MenuLock lock(TheMenus().mutex);
    return FindLocked(menu) != nullptr;
}

HMENU LoadMenuA(HINSTANCE instance, LPCSTR name) {
    const RESOURCEENTRY* e = FindModuleResource(instance, RT_MENU, name);
    if (!e || !e->menu) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    MenuLock lock(TheMenus().mutex);
    uint32_t pos = 0;
    return BuildLocked(e->menu, e->menuCount, pos, false, 0);
}

// An empty menu gives 0, an invalid handle -1.
int GetMenuItemCount(HMENU menu) {
    MenuLock lock(TheMenus().mutex);
    Menu* m = FindLocked(menu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
    MenuLock lock(TheMenus().mutex);
    Place at = LocateLocked(menu, static_cast<UINT>(position), MF_BYPOSITION);
    if (!at.menu) return kNoItem;
    const MenuItem& item = at.menu->items[at.index];
    // A popup's id field holds its handle, which must not pass for a command id.
    return item.popup ? kNoItem : static_cast<UINT>(item.id);
}

HMENU GetSubMenu(HMENU menu, int position) {
    MenuLock lock(TheMenus().mutex);
    Place at = LocateLocked(menu, static_cast<UINT>(position), MF_BYPOSITION);
    return at.menu ? at.menu->items[at.index].popup : nullptr;
}

int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags) {
    MenuLock lock(TheMenus().mutex);
    Place at = LocateLocked(menu, item, flags);
    // Emptied before the lookup result is tested, so a missing item leaves an empty string in the
    // buffer.
    if (buffer && size > 0) buffer[0] = 0;
    if (!at.menu) return 0;
    const std::string& text = at.menu->items[at.index].text;
    // Without a buffer the call tells the length, not counting the terminator.
    if (!buffer) return static_cast<int>(text.size());
    return wnd::CopyToBuffer(text, buffer, size);
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    MenuLock lock(TheMenus().mutex);
    Place at = LocateLocked(menu, item, flags);
    if (!at.menu) return kNoItem;
    const MenuItem& it = at.menu->items[at.index];
    if (!it.popup) return it.flags;
    // A popup also tells how many items it holds.
    Menu* sub = FindLocked(it.popup);
    // The item count sits above the low byte: a popup with 3 items and just MF_POPUP (0x10) set
    // gives 0x310.
    return ((sub ? static_cast<UINT>(sub->items.size()) : 0) << 8) | (it.flags & 0xFF);
}

BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idNewItem, LPCSTR newItem) {
    MenuLock lock(TheMenus().mutex);
    return InsertLocked(menu, position, flags, idNewItem, newItem);
}

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR idNewItem, LPCSTR newItem) {
    MenuLock lock(TheMenus().mutex);
    return InsertLocked(menu, kNoItem, flags | MF_BYPOSITION, idNewItem, newItem);
}

BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idNewItem, LPCSTR newItem) {
    MenuLock lock(TheMenus().mutex);
    Place at = LocateLocked(menu, position, flags);
    if (!at.menu) {
        SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
        return FALSE;
    }
    MenuItem& item = at.menu->items[at.index];
    // An item that stops being a popup takes its old popup with it. This has to come before the
    // item is overwritten, which loses the handle.
    if (item.popup && !(flags & MF_POPUP)) DestroyLocked(item.popup);
    item = MakeItem(flags, idNewItem, newItem);
    return TRUE;
}

// Leaves a popup in the table, so its handle stays usable and the caller has to destroy it or
// insert it again. DeleteMenu destroys it too.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
    MenuLock lock(TheMenus().mutex);
    Place at = LocateLocked(menu, position, flags);
    if (!at.menu) return FALSE;
    at.menu->items.erase(at.menu->items.begin() + static_cast<long>(at.index));
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
    MenuLock lock(TheMenus().mutex);
    Place at = LocateLocked(menu, position, flags);
    if (!at.menu) return FALSE;
    HMENU popup = at.menu->items[at.index].popup;
    at.menu->items.erase(at.menu->items.begin() + static_cast<long>(at.index));
    if (popup) DestroyLocked(popup);
    return TRUE;
}

// The enable argument carries both the MF_BYPOSITION choice for the lookup and the new state.
// MF_ENABLED is 0, so enabling means that both bits are cleared. Returns the old bits, or -1 for a
// missing item.
BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable) {
    MenuLock lock(TheMenus().mutex);
    Place at = LocateLocked(menu, item, enable);
    if (!at.menu) return -1;
    UINT& flags = at.menu->items[at.index].flags;
    UINT old = flags & (MF_GRAYED | MF_DISABLED);
    flags = (flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    return static_cast<BOOL>(old);
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT check) {
    MenuLock lock(TheMenus().mutex);
    Place at = LocateLocked(menu, item, check);
    if (!at.menu) return static_cast<DWORD>(-1);
    UINT& flags = at.menu->items[at.index].flags;
    UINT old = flags & MF_CHECKED;
    flags = (flags & ~MF_CHECKED) | (check & MF_CHECKED);
    return old;
}

// Holds the menus' lock only in short blocks: the owner's window procedure and the handler may
// call menu functions, which would deadlock on it.
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPVOID) {
    {
        MenuLock lock(TheMenus().mutex);
        if (!FindLocked(menu)) {
            SetLastError(ERROR_INVALID_MENU_HANDLE);
            return FALSE;
        }
    }
    if (!IsWindow(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    bool notify = !(flags & TPM_NONOTIFY);
    if (notify) {
        SendMessageA(owner, WM_ENTERMENULOOP, TRUE, 0);
        SendMessageA(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, FALSE));
    }
    headless::POPUPMENURECORD record{owner, POINT{x, y}, flags, {}, 0};
    {
        MenuLock lock(TheMenus().mutex);
        // Taken after WM_INITMENUPOPUP, in which the owner may enable, check or add items, so the
        // record shows the menu as the person would see it.
        record.items = SnapshotLocked(menu);
    }
    UINT chosen = 0;
    // With no handler set, the menu closes as if nothing had been chosen.
    if (headless::POPUPMENUHANDLER handler = g_popupHandler) chosen = handler(record);
    // A command that is missing, grayed or in a grayed popup counts as no choice, both in the log
    // and for the owner.
    if (chosen && !CanChoose(record.items, chosen)) chosen = 0;
    {
        MenuLock lock(TheMenus().mutex);
        if (g_popupLog.size() >= headless::kPopupMenuLogLimit) g_popupLog.erase(g_popupLog.begin());
        record.chosen = chosen;
        g_popupLog.push_back(record);
    }
    if (notify) {
        SendMessageA(owner, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
        SendMessageA(owner, WM_EXITMENULOOP, TRUE, 0);
    }
    // The caller gets the command itself, 0 for none, and no WM_COMMAND is posted.
    if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
    // The command reaches the owner through its queue, after the menu has closed.
    if (chosen && notify) PostMessageA(owner, WM_COMMAND, chosen, 0);
    return TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
    return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}

namespace headless {

// Returns the previous handler, so a test can put it back.
POPUPMENUHANDLER SetPopupMenuHandler(POPUPMENUHANDLER handler) { return g_popupHandler.exchange(handler); }

std::vector<POPUPMENURECORD> GetPopupMenuLog() {
    MenuLock lock(TheMenus().mutex);
    return g_popupLog;
}

void ClearPopupMenuLog() {
    MenuLock lock(TheMenus().mutex);
    g_popupLog.clear();
}

}  // namespace headless
