// The window table, window classes, creation and destruction, relations and window data.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "platform/win32/winmodule.h"
#include "platform/win32/wndtable.h"

namespace wnd {
namespace {

// Windows and classes are found through this one table, read and changed while TableMutex() is
// held. It owns each Wnd; relations between windows are kept as HWND values and looked up again,
// so a raw Wnd pointer is good only until the lock is dropped. Classes are shared_ptr because
// windows keep using their class object.
struct Table {
    std::unordered_map<HWND, std::unique_ptr<Wnd>> windows;
    std::vector<std::shared_ptr<WndClass>> classes;
    // EnsureDesktopLocked takes the first handle, so the desktop is 0x10010 and the first created
    // window 0x10014. The counter only moves forward, so a destroyed window's handle is not handed
    // out again.
    uintptr_t nextHandle = 0x10010;
    // Atoms stay below 0x10000, which is what lets IS_INTRESOURCE tell an atom from a name
    // pointer.
    ATOM nextAtom = 0xC000;
    HWND desktop = nullptr;
};

// One installed CBT hook. New ones are appended, so the position in the list is the age:
// CallCbtHooks searches from the back for the newest, and CallNextHookEx walks towards the front
// for older ones.
struct Hook {
    HHOOK handle;
    HOOKPROC proc;
    DWORD thread;
};

Table& TheTable() {
    static Table* table = new Table;  // lives for the whole process, like the system's
    return *table;
}

std::vector<Hook>& Hooks() {
    static std::vector<Hook>* hooks = new std::vector<Hook>;
    return *hooks;
}

HWND NewHandleLocked() {
    Table& t = TheTable();
    HWND h = reinterpret_cast<HWND>(t.nextHandle);
    t.nextHandle += 4;
    return h;
}

// Makes the desktop window on first need; later calls return at once. It is a Wnd without class or
// parent that exists to be the parent of the top-level windows, and FindLocked hides it from
// ordinary calls.
void EnsureDesktopLocked() {
    Table& t = TheTable();
    if (t.desktop) return;
    auto w = std::make_unique<Wnd>();
    w->handle = NewHandleLocked();
    w->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    w->rect = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    w->client = w->rect;
    t.desktop = w->handle;
    t.windows[w->handle] = std::move(w);
}

// Gives the key under which a window property is stored. An atom such as 0xC001 becomes "#49153",
// so it names the same property as that string does; other names are lowered, which makes property
// names case-insensitive.
std::string ClassKey(LPCSTR name) {
    if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<uintptr_t>(name));
    return LowerCase(name);
}

// Calls the thread's CBT hooks, newest first; a nonzero answer stops the action.
LRESULT CallCbtHooks(int code, WPARAM wParam, LPARAM lParam) {
    // Only the newest hook of the calling thread is picked here; older ones run when that hook
    // passes the call on through CallNextHookEx. The lock covers just the search, since the hook
    // is program code that may call back into the window functions.
    HOOKPROC first = nullptr;
    {
        Lock lock(TableMutex());
        DWORD self = SelfLocked(lock);
        auto& hooks = Hooks();
        for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) {
            if (it->thread == self) {
                first = it->proc;
                break;
            }
        }
    }
    // With no hook the answer is 0, which lets the action go ahead.
    return first ? first(code, wParam, lParam) : 0;
}

// Puts w into its parent's child list, which is the z-order with the topmost entry in front.
// w->parent must be set already, because IsTopLevelLocked reads it to choose the rule.
void LinkChildLocked(Wnd* parent, Wnd* w) {
    if (!IsTopLevelLocked(w)) {
        parent->children.push_back(w->handle);  // a new child goes to the bottom
        return;
    }
    auto& list = parent->children;
    auto pos = list.begin();
    // A topmost window goes to the very front, any other just below the leading run of topmost
    // ones. With [T1, T2, A] a plain N gives [T1, T2, N, A].
    if (!(w->exStyle & WS_EX_TOPMOST)) {
        while (pos != list.end()) {
            Wnd* s = FindLocked(*pos);
            if (!s || !(s->exStyle & WS_EX_TOPMOST)) break;
            ++pos;
        }
    }
    list.insert(pos, w->handle);
}

// Must run while w->parent still names the old parent. FindAnyLocked is used because that parent
// may be the desktop; if the parent has already gone there is nothing to do.
void UnlinkLocked(Wnd* w) {
    if (Wnd* p = FindAnyLocked(w->parent)) {
        auto& list = p->children;
        list.erase(std::remove(list.begin(), list.end(), w->handle), list.end());
    }
}

// Tells each ancestor in turn about the creation or destruction of hwnd, up to the top-level
// window or the first window with WS_EX_NOPARENTNOTIFY. For a button in a panel in a dialog, the
// panel gets the button's id and the dialog gets the panel's id, while lParam is the button both
// times.
void ParentNotify(HWND hwnd, UINT event) {
    HWND child = hwnd;
    for (;;) {
        HWND parent;
        UINT_PTR id;
        {
            // The lock is taken anew on each round, because the message just sent may have
            // destroyed or moved the next window.
            Lock lock(TableMutex());
            Wnd* w = FindLocked(child);
            if (!w || IsTopLevelLocked(w) || (w->exStyle & WS_EX_NOPARENTNOTIFY)) return;
            parent = w->parent;
            id = w->id;
        }
        SendMessageA(parent, WM_PARENTNOTIFY, MAKEWPARAM(event, id), reinterpret_cast<LPARAM>(hwnd));
        child = parent;
    }
}

// First pass of destruction: WM_DESTROY goes to the window before its children, while the whole
// subtree can still be found. FreeWindow is the second pass and must come after it.
void SendDestroyMessages(HWND hwnd) {
    std::vector<HWND> children;
    {
        Lock lock(TableMutex());
        Wnd* w = FindLocked(hwnd);
        if (!w) return;
        // With this flag set, a DestroyWindow call on the same window from a handler returns TRUE
        // without starting over.
        w->destroying = true;
        // The list is copied because handlers may change it while the messages go out.
        children = w->children;
    }
    SendMessageA(hwnd, WM_DESTROY, 0, 0);
    for (HWND c : children) SendDestroyMessages(c);
}

// Second pass of destruction, children before parent: each window gets WM_NCDESTROY as its last
// message and then leaves the table. It is also used alone when WM_NCCREATE refuses, and then no
// WM_DESTROY is sent.
void FreeWindow(HWND hwnd) {
    std::vector<HWND> children;
    {
        Lock lock(TableMutex());
        Wnd* w = FindLocked(hwnd);
        if (!w) return;
        children = w->children;
    }
    for (HWND c : children) FreeWindow(c);
    ClearThreadWindowState(hwnd);
    SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
    // Declared outside the locked block so that the Wnd, and whatever its members release, is
    // destroyed after the lock has been dropped.
    std::unique_ptr<Wnd> dead;
    {
        Lock lock(TableMutex());
        auto it = TheTable().windows.find(hwnd);
        // The WM_NCDESTROY handler may have led to the window's removal, so it is looked up again.
        if (it == TheTable().windows.end()) return;
        UnlinkLocked(it->second.get());
        dead = std::move(it->second);
        TheTable().windows.erase(it);
        // Its timers go once no call can find the window, so that none set meanwhile stays behind
        // (in WM_NCDESTROY, or from another thread).
        if (ThreadState* ts = FindThreadLocked(dead->thread)) {
            auto& t = ts->timers;
            t.erase(std::remove_if(t.begin(), t.end(), [&](const Timer& x) { return x.hwnd == hwnd; }), t.end());
        }
    }
    // A dialog's font is deleted only when the dialog owns it. The template menu is checked with
    // IsMenu first, as the program may have destroyed it already.
    if (dead->dialog && dead->dialog->ownsFont) DeleteObject(dead->dialog->font);
    if (dead->dialog && dead->dialog->templateMenu && IsMenu(dead->dialog->templateMenu))
        DestroyMenu(dead->dialog->templateMenu);
}

}  // namespace

int CopyToBuffer(const std::string& text, LPSTR buffer, int size) {
    // The size is tested while still signed: -1 cast to size_t would turn into a huge buffer
    // length.
    if (!buffer || size <= 0) return 0;
    return static_cast<int>(w32::CopyText(text, buffer, static_cast<size_t>(size)));
}

// Looks up a window with the desktop included, for code that follows parent links or takes the
// desktop as a parent. Null and unknown handles give nullptr.
Wnd* FindAnyLocked(HWND hwnd) {
    Table& t = TheTable();
    EnsureDesktopLocked();
    auto it = t.windows.find(hwnd);
    return it == t.windows.end() ? nullptr : it->second.get();
}

// The lookup for ordinary calls: the desktop counts as not found, so they cannot restyle, move or
// destroy it, and walks up the parent chain end there.
Wnd* FindLocked(HWND hwnd) {
    if (!hwnd) return nullptr;
    Wnd* w = FindAnyLocked(hwnd);
    return (w && w->handle != TheTable().desktop) ? w : nullptr;
}

HWND DesktopLocked() {
    EnsureDesktopLocked();
    return TheTable().desktop;
}

// Goes by the parent link and not by WS_CHILD, so the answer follows SetParent even though that
// leaves the style bits alone.
bool IsTopLevelLocked(const Wnd* w) { return w->parent == TheTable().desktop; }

// Walks up from hwnd and counts a window as its own descendant, which DestroyWindow and SetParent
// rely on; IsChild rules that case out itself. Owners are not followed, and an unknown handle
// gives false.
bool IsDescendantLocked(HWND ancestor, HWND hwnd) {
    while (Wnd* w = FindLocked(hwnd)) {
        if (hwnd == ancestor) return true;
        if (IsTopLevelLocked(w)) return false;
        hwnd = w->parent;
    }
    return false;
}

// Returns the top-level window above hwnd, or hwnd itself if it is one. An unknown handle or a
// break in the parent chain gives nullptr.
HWND RootLocked(HWND hwnd) {
    Wnd* w = FindLocked(hwnd);
    while (w && !IsTopLevelLocked(w)) w = FindLocked(w->parent);
    return w ? w->handle : nullptr;
}

// A window is visible only if it and every ancestor up to its top-level window have WS_VISIBLE, so
// a child of a hidden panel is not visible whatever its own style says. Null gives false.
bool IsVisibleLocked(const Wnd* w) {
    while (w) {
        if (!(w->style & WS_VISIBLE)) return false;
        if (IsTopLevelLocked(w)) return true;
        w = FindLocked(w->parent);
    }
    return false;
}

// The same walk for WS_DISABLED: disabling a parent disables everything inside it without touching
// the children's own bits.
bool IsEnabledLocked(const Wnd* w) {
    while (w) {
        if (w->style & WS_DISABLED) return false;
        if (IsTopLevelLocked(w)) return true;
        w = FindLocked(w->parent);
    }
    return false;
}

// Finds a class by atom or, ignoring case, by name. The returned shared_ptr keeps the class object
// alive even if the class is taken out of the table afterwards.
std::shared_ptr<WndClass> FindClassLocked(LPCSTR name) {
    if (!name) return nullptr;
    EnsureDesktopLocked();
    // Built-in classes are added at the first lookup, so they exist before any window can be
    // created from them.
    RegisterSystemClasses();
    for (auto& c : TheTable().classes) {
        if (IS_INTRESOURCE(name) ? c->atom == reinterpret_cast<uintptr_t>(name) : LowerCase(name) == c->name)
            return c;
    }
    return nullptr;
}

// Drops the windows of a thread straight from the table; no WM_DESTROY or WM_NCDESTROY is sent.
void RemoveThreadWindowsLocked(DWORD thread) {
    // Handles are gathered first, because erasing an entry would invalidate the iterator of a
    // running loop over the map. Parents may go before their children, which UnlinkLocked copes
    // with.
    std::vector<HWND> dead;
    for (auto& [h, w] : TheTable().windows)
        if (w->thread == thread && w->handle != TheTable().desktop) dead.push_back(h);
    for (HWND h : dead) {
        auto it = TheTable().windows.find(h);
        if (it == TheTable().windows.end()) continue;
        UnlinkLocked(it->second.get());
        TheTable().windows.erase(it);
    }
}

// Lists the thread's top-level windows only, in z-order from the top; child windows are not
// included.
std::vector<HWND> ThreadWindowsLocked(DWORD thread) {
    std::vector<HWND> result;
    if (Wnd* d = FindAnyLocked(DesktopLocked())) {
        for (HWND h : d->children) {
            Wnd* w = FindLocked(h);
            if (w && w->thread == thread) result.push_back(h);
        }
    }
    return result;
}

// Hands out a shared reference, so a control procedure can go on using its state after the lock is
// dropped, even if the window is destroyed meanwhile. Null means an unknown window or one without
// control state.
std::shared_ptr<ControlState> GetControlState(HWND hwnd) {
    Lock lock(TableMutex());
    Wnd* w = FindLocked(hwnd);
    return w ? w->control : nullptr;
}

void SetControlState(HWND hwnd, std::shared_ptr<ControlState> state) {
    Lock lock(TableMutex());
    if (Wnd* w = FindLocked(hwnd)) w->control = std::move(state);
}

// Adds a class and returns its atom, or 0 with the last error set. The name must be a string, not
// an atom, and must differ from every registered name by more than case.
ATOM AddClass(const WNDCLASSEXA& wc, bool system) {
    Lock lock(TableMutex());
    EnsureDesktopLocked();
    if (!wc.lpszClassName || !wc.lpfnWndProc || IS_INTRESOURCE(wc.lpszClassName)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string key = LowerCase(wc.lpszClassName);
    for (auto& c : TheTable().classes) {
        if (c->name == key) {
            SetLastError(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
    }
    auto c = std::make_shared<WndClass>();
    // The lowered name is for comparing; the spelling as registered is kept beside it for
    // GetClassNameA.
    c->name = key;
    c->display = wc.lpszClassName;
    c->atom = TheTable().nextAtom++;
    c->style = wc.style;
    c->proc = wc.lpfnWndProc;
    // Negative sizes count as zero. The window size is used later, when CreateWindowExA gives each
    // window its own zeroed bytes.
    c->clsExtra = std::max(0, wc.cbClsExtra);
    c->wndExtra = std::max(0, wc.cbWndExtra);
    c->extra.assign(c->clsExtra, 0);
    c->instance = wc.hInstance;
    c->icon = wc.hIcon;
    c->iconSmall = wc.hIconSm;
    c->cursor = wc.hCursor;
    c->background = wc.hbrBackground;
    if (wc.lpszMenuName && !IS_INTRESOURCE(wc.lpszMenuName)) c->menuName = wc.lpszMenuName;
    c->system = system;
    TheTable().classes.push_back(c);
    return c->atom;
}

// Fills in the built-in classes once. It takes no lock itself: the flag and the table are guarded
// by the lock that FindClassLocked's caller holds.
void RegisterSystemClasses() {
    static bool done = false;
    if (done) return;
    done = true;
    struct Def {
        const char* name;
        WNDPROC proc;
        UINT style;
        // Extra bytes per window; only the dialog class "#32770" asks for any.
        int extra;
        // Cursor and brush are small integers stored in the handle fields, not real handles. A
        // brush of 0 means no background, which is why a system colour is written as its index
        // plus one, as in COLOR_BTNFACE + 1.
        int cursor;
        int brush;
    };
    const Def defs[] = {
        {"Button", ButtonProc, CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW, 0, 32512, 0},
        {"Edit", EditProc, CS_DBLCLKS | CS_PARENTDC, 0, 32513, 0},
        {"Static", StaticProc, CS_DBLCLKS | CS_PARENTDC, 0, 32512, 0},
        {"ListBox", ListBoxProc, CS_DBLCLKS | CS_PARENTDC, 0, 32512, 0},
        {"ComboBox", ComboBoxProc, CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW, 0, 32512, 0},
        {"ComboBoxEx32", ComboBoxExProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, 0, 32512, 0},
        {"ComboLBox", ComboListProc, CS_DBLCLKS | CS_SAVEBITS, 0, 32512, 0},
        {"SysAnimate32", AnimateProc, CS_DBLCLKS, 0, 32512, 0},
        {"SysHeader32", HeaderProc, CS_DBLCLKS, 0, 32512, 0},
        {"SysListView32", ListViewProc, CS_DBLCLKS, 0, 32512, 0},
        {"SysTreeView32", TreeViewProc, CS_DBLCLKS, 0, 32512, 0},
        {"#32770", DialogClassProc, CS_DBLCLKS | CS_SAVEBITS, DLGWINDOWEXTRA, 32512, COLOR_BTNFACE + 1},
    };
    Table& t = TheTable();
    for (const Def& d : defs) {
        auto c = std::make_shared<WndClass>();
        c->name = LowerCase(d.name);
        c->display = d.name;
        c->atom = t.nextAtom++;
        c->style = d.style | CS_GLOBALCLASS;
        c->proc = d.proc;
        c->wndExtra = d.extra;
        c->cursor = reinterpret_cast<HCURSOR>(static_cast<uintptr_t>(d.cursor));
        c->background = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(d.brush));
        // This mark makes UnregisterClassA refuse to remove the class.
        c->system = true;
        t.classes.push_back(c);
    }
}

}  // namespace wnd

using namespace wnd;

// ---- Classes ---------------------------------------------------------------------------------

ATOM RegisterClassExA(const WNDCLASSEXA* wc) {
    if (!wc) return 0;
    return AddClass(*wc, false);
}

ATOM RegisterClassA(const WNDCLASSA* wc) {
    if (!wc) return 0;
    // The values are positional, so their order must match WNDCLASSEXA; the last one, null, is the
    // small icon that the older struct lacks.
    WNDCLASSEXA ex{sizeof(WNDCLASSEXA), wc->style, wc->lpfnWndProc, wc->cbClsExtra, wc->cbWndExtra,
                   wc->hInstance, wc->hIcon, wc->hCursor, wc->hbrBackground, wc->lpszMenuName,
                   wc->lpszClassName, nullptr};
    return AddClass(ex, false);
}

// Removes a program's own class. A built-in class is reported as not existing, and a class that
// still has windows, whichever thread made them, stays registered.
BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
    Lock lock(TableMutex());
    auto c = FindClassLocked(className);
    if (!c || c->system) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    for (auto& [h, w] : TheTable().windows) {
        if (w->cls == c) {
            SetLastError(ERROR_CLASS_HAS_WINDOWS);
            return FALSE;
        }
    }
    auto& list = TheTable().classes;
    list.erase(std::remove(list.begin(), list.end(), c), list.end());
    return TRUE;
}

BOOL GetClassInfoExA(HINSTANCE, LPCSTR className, WNDCLASSEXA* wc) {
    Lock lock(TableMutex());
    auto c = FindClassLocked(className);
    if (!c || !wc) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    wc->style = c->style;
    wc->lpfnWndProc = c->proc;
    wc->cbClsExtra = c->clsExtra;
    wc->cbWndExtra = c->wndExtra;
    wc->hInstance = c->instance;
    wc->hIcon = c->icon;
    wc->hIconSm = c->iconSmall;
    wc->hCursor = c->cursor;
    wc->hbrBackground = c->background;
    // The menu and class name pointers lead into the class object itself, so the caller may read
    // them only while that object lives.
    wc->lpszMenuName = c->menuName.empty() ? nullptr : c->menuName.c_str();
    // A caller who asked by name gets its own pointer back; one who asked by atom gets the
    // spelling used at registration.
    wc->lpszClassName = IS_INTRESOURCE(className) ? c->display.c_str() : className;
    // The atom doubles as TRUE, since atoms start at 0xC000.
    return c->atom;
}

BOOL GetClassInfoA(HINSTANCE instance, LPCSTR className, WNDCLASSA* wc) {
    WNDCLASSEXA ex{};
    if (!wc || !GetClassInfoExA(instance, className, &ex)) return FALSE;
    *wc = WNDCLASSA{ex.style, ex.lpfnWndProc, ex.cbClsExtra, ex.cbWndExtra, ex.hInstance, ex.hIcon,
                    ex.hCursor, ex.hbrBackground, ex.lpszMenuName, ex.lpszClassName};
    return TRUE;
}

int GetClassNameA(HWND hwnd, LPSTR buffer, int size) {
    Lock lock(TableMutex());
    Wnd* w = FindLocked(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return CopyToBuffer(w->cls->display, buffer, size);
}

// Named values have negative indexes; an index from 0 up is a byte offset into the class's extra
// bytes. A value of 0 can be genuine or a failure, and only an invalid index sets the last error
// here.
ULONG_PTR GetClassLongPtrA(HWND hwnd, int index) {
    Lock lock(TableMutex());
    Wnd* w = FindLocked(hwnd);
    if (!w) return 0;
    WndClass& c = *w->cls;
    switch (index) {
        case GCLP_HBRBACKGROUND: return reinterpret_cast<ULONG_PTR>(c.background);
        case GCLP_HCURSOR: return reinterpret_cast<ULONG_PTR>(c.cursor);
        case GCLP_HICON: return reinterpret_cast<ULONG_PTR>(c.icon);
        case GCLP_HICONSM: return reinterpret_cast<ULONG_PTR>(c.iconSmall);
        case GCLP_HMODULE: return reinterpret_cast<ULONG_PTR>(c.instance);
        case GCL_CBWNDEXTRA: return c.wndExtra;
        case GCL_CBCLSEXTRA: return c.clsExtra;
        case GCLP_WNDPROC: return reinterpret_cast<ULONG_PTR>(c.proc);
        case GCL_STYLE: return c.style;
        case GCW_ATOM: return c.atom;
        default:
            // The sign is tested first because the sum is unsigned: with 8-byte values, -4 + 8
            // would wrap to 4 and pass. With 16 extra bytes, offset 8 is the last one accepted.
            if (index >= 0 && index + sizeof(ULONG_PTR) <= c.extra.size()) {
                ULONG_PTR v;
                // memcpy is used because the offset need not be aligned for a pointer-sized value.
                std::memcpy(&v, c.extra.data() + index, sizeof v);
                return v;
            }
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
    }
}

// Changes the class object that its windows share, so the new value counts for all of them. Atom,
// module and extra sizes can be read but not set; asking for that ends in ERROR_INVALID_INDEX.
ULONG_PTR SetClassLongPtrA(HWND hwnd, int index, LONG_PTR value) {
    ULONG_PTR old = GetClassLongPtrA(hwnd, index);
    Lock lock(TableMutex());
    Wnd* w = FindLocked(hwnd);
    if (!w) return 0;
    WndClass& c = *w->cls;
    switch (index) {
        case GCLP_HBRBACKGROUND: c.background = reinterpret_cast<HBRUSH>(value); break;
        case GCLP_HCURSOR: c.cursor = reinterpret_cast<HCURSOR>(value); break;
        case GCLP_HICON: c.icon = reinterpret_cast<HICON>(value); break;
        case GCLP_HICONSM: c.iconSmall = reinterpret_cast<HICON>(value); break;
        // Affects windows created from now on; existing ones keep the procedure copied into them
        // at creation.
        case GCLP_WNDPROC: c.proc = reinterpret_cast<WNDPROC>(value); break;
        case GCL_STYLE: c.style = static_cast<UINT>(value); break;
        default:
            if (index >= 0 && index + sizeof(LONG_PTR) <= c.extra.size()) {
                std::memcpy(c.extra.data() + index, &value, sizeof value);
                break;
            }
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
    }
    return old;
}

// ---- Creating and destroying --------------------------------------------------------------------

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    // The window enters the table first, hidden, so that its handle works in the CBT hook and in
    // every creation message. Then come WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE,
    // the parent's notice and showing. Handlers run without the lock and may destroy the window,
    // hence the repeated lookups.
    HWND hwnd, createParent;
    // Remembered here because the bit is stripped from the stored style, so that ShowWindow at the
    // end performs a real change from hidden to shown.
    bool visible = (style & WS_VISIBLE) != 0;
    bool topLevel = !(style & WS_CHILD);
    {
        Lock lock(TableMutex());
        auto cls = FindClassLocked(className);
        if (!cls) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        HWND desktop = DesktopLocked();
        // Naming the desktop is the same as naming no parent. For WS_CHILD that is an error, since
        // a child needs a real window above it.
        if (parent == desktop) parent = nullptr;
        HWND owner = nullptr;
        if (style & WS_CHILD) {
            if (!FindLocked(parent)) {
                SetLastError(parent ? ERROR_INVALID_WINDOW_HANDLE : ERROR_TLW_WITH_WSCHILD);
                return nullptr;
            }
        } else {
            if (parent && !FindLocked(parent)) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return nullptr;
            }
            // Only top-level windows become owners here: if a button inside a dialog is passed,
            // the dialog is the owner.
            owner = parent ? RootLocked(parent) : nullptr;
            parent = desktop;
            // A window that is neither child nor popup always gets a caption, whether or not the
            // caller asked for one.
            if (!(style & WS_POPUP)) style |= WS_CAPTION | WS_CLIPSIBLINGS;
        }
        // A default x overrides y as well: a top-level window created with CW_USEDEFAULT and y =
        // 50 lands at (100, 100). Width and height below work the same way.
        if (x == CW_USEDEFAULT) x = y = (style & WS_CHILD) ? 0 : 100;
        if (width == CW_USEDEFAULT) {
            width = (style & WS_CHILD) ? 0 : 640;
            height = (style & WS_CHILD) ? 0 : 480;
        }
        auto w = std::make_unique<Wnd>();
        hwnd = NewHandleLocked();
        w->handle = hwnd;
        w->cls = cls;
        w->proc = cls->proc;
        w->instance = instance;
        w->style = style & ~WS_VISIBLE;
        w->exStyle = exStyle;
        w->rect = {x, y, x + std::max(width, 0), y + std::max(height, 0)};
        // Provisional: the client area covers the whole window until WM_NCCALCSIZE has been
        // answered. It is stored relative to the window's own corner.
        w->client = {0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
        w->normal = w->rect;
        w->parent = parent;
        w->owner = owner;
        // One field serves two purposes, as the menu argument does: the control id for a child,
        // the menu handle for a top-level window. GetMenu and GetDlgCtrlID tell them apart with
        // IsTopLevelLocked.
        w->id = reinterpret_cast<UINT_PTR>(menu);
        w->thread = SelfLocked(lock);
        w->extra.assign(cls->wndExtra, 0);
        // The pointer is taken before ownership moves into the table, because w is null afterwards
        // and linking still needs the object.
        Wnd* raw = w.get();
        TheTable().windows[hwnd] = std::move(w);
        LinkChildLocked(FindAnyLocked(parent), raw);
        CurrentThreadLocked(lock);
        createParent = topLevel ? owner : parent;  // a top-level window is told its owner
    }

    // Height comes before width and y before x in this struct. It carries the final position and
    // size with defaults resolved, and the style still with WS_VISIBLE. The hook, WM_NCCREATE and
    // WM_CREATE all receive this same struct.
    CREATESTRUCTA cs{param, instance, menu, createParent, height, width, y, x, static_cast<LONG>(style),
                     windowName, className, exStyle};
    CBT_CREATEWNDA cbt{&cs, HWND_TOP};
    // If the hook refuses, the window is taken out without a message, since its procedure has not
    // been told of it yet.
    if (CallCbtHooks(HCBT_CREATEWND, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(&cbt))) {
        Lock lock(TableMutex());
        auto it = TheTable().windows.find(hwnd);
        UnlinkLocked(it->second.get());
        TheTable().windows.erase(it);
        return nullptr;
    }
    if (topLevel && HasSizeLimits(style, true)) AskSizeLimits(hwnd);
    // A zero answer abandons the window; it gets WM_NCDESTROY but no WM_DESTROY, as WM_CREATE
    // never reached it.
    if (!SendMessageA(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        FreeWindow(hwnd);
        return nullptr;
    }
    RECT rc;
    {
        Lock lock(TableMutex());
        Wnd* w = FindLocked(hwnd);
        if (!w) return nullptr;
        // The message takes the window rectangle in and gives the client rectangle back in the
        // same coordinates.
        rc = w->rect;
    }
    SendMessageA(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&rc));
    {
        Lock lock(TableMutex());
        Wnd* w = FindLocked(hwnd);
        if (!w) return nullptr;
        // Converted to offsets from the window's corner: a window at {100, 100, 740, 580} with an
        // answer of {104, 130, 736, 576} gets the client area {4, 30, 636, 476}.
        w->client = {rc.left - w->rect.left, rc.top - w->rect.top, rc.right - w->rect.left,
                     rc.bottom - w->rect.top};
    }
    // Only -1 means failure here. The window has been fully created by now, so both destruction
    // passes run.
    if (SendMessageA(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        SendDestroyMessages(hwnd);
        FreeWindow(hwnd);
        return nullptr;
    }
    RECT client{};
    POINT origin{};
    {
        Lock lock(TableMutex());
        Wnd* w = FindLocked(hwnd);
        if (!w) return nullptr;
        // Read again because the WM_CREATE handler may have moved or resized the window.
        client = w->client;
        origin = {w->rect.left + client.left, w->rect.top + client.top};
    }
    SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right - client.left, client.bottom - client.top));
    SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
    ParentNotify(hwnd, WM_CREATE);
    if (visible && IsWindow(hwnd)) ShowWindow(hwnd, SW_SHOW);
    return IsWindow(hwnd) ? hwnd : nullptr;
}

// Destroys a window of the calling thread. The order matters: the hook may still refuse, then
// owned windows go, the window hides, activation and focus move away, and only then do the
// WM_DESTROY and WM_NCDESTROY passes run.
BOOL DestroyWindow(HWND hwnd) {
    HWND parent;
    bool topLevel, wasVisible;
    {
        Lock lock(TableMutex());
        Wnd* w = FindLocked(hwnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        if (w->thread != SelfLocked(lock)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        // A nested call for a window already being destroyed reports success and leaves the work
        // to the outer call.
        if (w->destroying) return TRUE;
        parent = w->parent;
        topLevel = IsTopLevelLocked(w);
        wasVisible = (w->style & WS_VISIBLE) != 0;
    }
    // Asked before anything has changed, so a refusal leaves the window as it was.
    if (CallCbtHooks(HCBT_DESTROYWND, reinterpret_cast<WPARAM>(hwnd), 0)) return FALSE;
    {
        Lock lock(TableMutex());
        // Set before the first message goes out, so that handlers of the steps below cannot start
        // a second destruction.
        if (Wnd* w = FindLocked(hwnd)) w->destroying = true;
    }
    ParentNotify(hwnd, WM_DESTROY);
    if (topLevel) {
        std::vector<HWND> owned;
        {
            Lock lock(TableMutex());
            // The owned windows are collected before any is destroyed, since each destruction
            // edits this very list. Those of other threads are left out, because DestroyWindow
            // would deny them.
            for (HWND h : FindAnyLocked(DesktopLocked())->children) {
                Wnd* o = FindLocked(h);
                if (o && o->owner == hwnd && o->thread == SelfLocked(lock)) owned.push_back(h);
            }
        }
        for (HWND h : owned) DestroyWindow(h);
    }
    // Only a child is told that it hides.
    if (wasVisible && !topLevel)
        ShowWindow(hwnd, SW_HIDE);
    else if (wasVisible)
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    // The focus leaves the window before it goes; a child hands it to its parent.
    HWND focusTo = nullptr;
    bool moveFocus = false, wasActive = false;
    {
        Lock lock(TableMutex());
        ThreadState& ts = CurrentThreadLocked(lock);
        // True for the window itself as well as for anything inside it, so focus in a nested
        // control is moved too.
        if (ts.focus && IsDescendantLocked(hwnd, ts.focus)) {
            moveFocus = true;
            Wnd* p = topLevel ? nullptr : FindLocked(parent);
            // A parent that is going away itself gets no focus; the thread is then left without
            // one.
            focusTo = (p && !p->destroying) ? parent : nullptr;
        }
        // Both facts are read under one lock before either is acted on, since ActivateOther and
        // SetFocus can change them.
        wasActive = ts.active == hwnd;
    }
    if (wasActive) ActivateOther(hwnd);
    if (moveFocus) SetFocus(focusTo);
    SendDestroyMessages(hwnd);
    FreeWindow(hwnd);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) {
    Lock lock(TableMutex());
    return FindLocked(hwnd) != nullptr;
}

HWND GetDesktopWindow() {
    Lock lock(TableMutex());
    return DesktopLocked();
}

// ---- Relations -----------------------------------------------------------------------------------

HWND GetParent(HWND hwnd) {
    Lock lock(TableMutex());
    Wnd* w = FindLocked(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // A child answers with its parent, a popup with its owner. Other windows answer null even when
    // they have an owner, which GetWindow with GW_OWNER still reports.
    if (w->style & WS_CHILD) return w->parent == DesktopLocked() ? nullptr : w->parent;
    return (w->style & WS_POPUP) ? w->owner : nullptr;
}

// Moves a window under another parent, or to the desktop when newParent is null, and returns the
// old parent, which may be the desktop handle. WS_CHILD and WS_POPUP are left for the caller to
// adjust.
HWND SetParent(HWND child, HWND newParent) {
    Lock lock(TableMutex());
    Wnd* w = FindLocked(child);
    HWND desktop = DesktopLocked();
    if (!newParent) newParent = desktop;
    Wnd* p = FindAnyLocked(newParent);
    // The new parent must not be the window itself or lie inside it; such a loop would make the
    // walks up the parent chain endless.
    if (!w || !p || IsDescendantLocked(child, newParent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    HWND old = w->parent;
    // Unlinking reads the old parent and linking reads the new one, so the assignment has to stand
    // between them.
    UnlinkLocked(w);
    w->parent = newParent;
    LinkChildLocked(p, w);
    return old;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
    Lock lock(TableMutex());
    Wnd* w = FindLocked(hwnd);
    if (!w) return nullptr;
    switch (flags) {
        // Unlike GetParent this gives the real parent link, so a top-level window answers with the
        // desktop.
        case GA_PARENT: return w->parent;
        case GA_ROOT: return RootLocked(hwnd);
        case GA_ROOTOWNER: {
            HWND root = RootLocked(hwnd);
            // Climbs owner by owner: for a message box owned by a dialog that the main window
            // owns, the result is the main window.
            while (Wnd* r = FindLocked(root)) {
                if (!r->owner) break;
                root = r->owner;
            }
            return root;
        }
        default: return nullptr;
    }
}

HWND GetWindow(HWND hwnd, UINT command) {
    Lock lock(TableMutex());
    // The desktop is accepted here, which GetTopWindow needs in order to ask for its first child.
    Wnd* w = FindAnyLocked(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (command == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
    if (command == GW_OWNER) return w->owner;
    if (command == GW_ENABLEDPOPUP) {
        // The list is in z-order, so the uppermost owned popup that is visible and enabled wins.
        // Null means there is none.
        for (HWND h : FindAnyLocked(DesktopLocked())->children) {
            Wnd* o = FindLocked(h);
            if (o && o->owner == hwnd && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED)) return h;
        }
        return nullptr;
    }
    Wnd* p = FindAnyLocked(w->parent);
    if (!p) return nullptr;
    auto& list = p->children;
    auto it = std::find(list.begin(), list.end(), hwnd);
    switch (command) {
        case GW_HWNDFIRST: return list.front();
        case GW_HWNDLAST: return list.back();
        // Next means one step down in z-order, previous one step up; both give null at the end of
        // the list.
        case GW_HWNDNEXT: return (it == list.end() || it + 1 == list.end()) ? nullptr : *(it + 1);
        case GW_HWNDPREV: return (it == list.begin() || it == list.end()) ? nullptr : *(it - 1);
        default: return nullptr;
    }
}

HWND GetTopWindow(HWND hwnd) {
    if (!hwnd) hwnd = GetDesktopWindow();
    return GetWindow(hwnd, GW_CHILD);
}

HWND GetNextWindow(HWND hwnd, UINT command) { return GetWindow(hwnd, command); }

BOOL IsChild(HWND parent, HWND hwnd) {
    Lock lock(TableMutex());
    Wnd* w = FindLocked(hwnd);
    if (!w || !FindLocked(parent) || parent == hwnd) return FALSE;
    return IsDescendantLocked(parent, hwnd);
}

namespace {
// Appends the whole subtree depth first, each child directly followed by its own descendants. The
// caller must hold the lock.
void CollectDescendants(HWND hwnd, std::vector<HWND>& out) {
    Wnd* w = FindAnyLocked(hwnd);
    if (!w) return;
    for (HWND c : w->children) {
        out.push_back(c);
        CollectDescendants(c, out);
    }
}
}  // namespace

// Visits descendants at all depths, not only direct children. The handles are copied under the
// lock and the callback runs without it, so it may create or destroy windows; those destroyed
// meanwhile are skipped and new ones are not visited. A callback returning zero stops the walk and
// the result is FALSE.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param) {
    std::vector<HWND> all;
    {
        Lock lock(TableMutex());
        CollectDescendants(parent ? parent : DesktopLocked(), all);
    }
    for (HWND h : all)
        if (IsWindow(h) && !proc(h, param)) return FALSE;
    return TRUE;
}

// Visits top-level windows only, from the top of the z-order, over a copied list in the manner of
// EnumChildWindows.
BOOL EnumWindows(WNDENUMPROC proc, LPARAM param) {
    std::vector<HWND> top;
    {
        Lock lock(TableMutex());
        top = FindAnyLocked(DesktopLocked())->children;
    }
    for (HWND h : top)
        if (IsWindow(h) && !proc(h, param)) return FALSE;
    return TRUE;
}

BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM param) {
    std::vector<HWND> top;
    {
        Lock lock(TableMutex());
        top = ThreadWindowsLocked(threadId);
    }
    for (HWND h : top)
        if (IsWindow(h) && !proc(h, param)) return FALSE;
    return TRUE;
}

// Searches direct children only, in z-order. A null class or name matches anything, and text is
// compared without regard to case, straight from the stored text without sending a message.
HWND FindWindowExA(HWND parent, HWND childAfter, LPCSTR className, LPCSTR windowName) {
    Lock lock(TableMutex());
    Wnd* p = FindAnyLocked(parent ? parent : DesktopLocked());
    if (!p) return nullptr;
    std::shared_ptr<WndClass> cls;
    if (className) {
        cls = FindClassLocked(className);
        if (!cls) return nullptr;
    }
    // The search begins after childAfter. If that window is not among the children, the start is
    // never reached and the result is null.
    bool started = childAfter == nullptr;
    for (HWND h : p->children) {
        if (!started) {
            started = h == childAfter;
            continue;
        }
        Wnd* w = FindLocked(h);
        if (!w || (cls && w->cls != cls)) continue;
        if (windowName && LowerCase(w->text) != LowerCase(windowName)) continue;
        return h;
    }
    return nullptr;
}

HWND FindWindowA(LPCSTR className, LPCSTR windowName) {
    return FindWindowExA(nullptr, nullptr, className, windowName);
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
    Lock lock(TableMutex());
    Wnd* w = FindLocked(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // The table holds only this process's windows, so its own process id is the answer for each of
    // them.
    if (processId) *processId = static_cast<DWORD>(getpid());
    return w->thread;
}

int GetDlgCtrlID(HWND hwnd) {
    Lock lock(TableMutex());
    Wnd* w = FindLocked(hwnd);
    // In a top-level window the field holds the menu handle, so there is no control id to report.
    if (!w || IsTopLevelLocked(w)) return 0;
    return static_cast<int>(w->id);
}

// Looks at direct children only; if several share an id, the one highest in z-order is returned.
HWND GetDlgItem(HWND dialog, int id) {
    Lock lock(TableMutex());
    Wnd* d = FindLocked(dialog);
    if (!d) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    for (HWND h : d->children) {
        Wnd* c = FindLocked(h);
        if (c && static_cast<int>(c->id) == id) return h;
    }
    return nullptr;
}

// ---- Window data -----------------------------------------------------------------------------------

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) {
    Lock lock(TableMutex());
    Wnd* w = FindLocked(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (index) {
        case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
        case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
        case GWLP_HWNDPARENT:
            return reinterpret_cast<LONG_PTR>(IsTopLevelLocked(w) ? w->owner : w->parent);
        // The cast through LONG sign-extends: a style with WS_POPUP, 0x80000000, comes back as a
        // negative value. Compare bits, not the full-width number.
        case GWL_STYLE: return static_cast<LONG>(w->style);
        case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle);
        case GWLP_USERDATA: return w->userData;
        case GWLP_ID: return static_cast<LONG_PTR>(w->id);
        default: break;
    }
    // The dialog indexes are not negative, so they are tried before the extra bytes; in a window
    // without dialog data the same numbers are plain offsets.
    if (w->dialog) {
        switch (index) {
            case DWLP_MSGRESULT: return w->dialog->msgResult;
            case DWLP_DLGPROC: return reinterpret_cast<LONG_PTR>(w->dialog->proc);
            case DWLP_USER: return w->dialog->user;
            default: break;
        }
    }
    if (index >= 0 && index + sizeof(LONG_PTR) <= w->extra.size()) {
        LONG_PTR v;
        std::memcpy(&v, w->extra.data() + index, sizeof v);
        return v;
    }
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
}

// Stores a new value and returns the old one, so 0 may be a genuine old value. Plain fields are
// changed under one lock; the two style indexes leave the switch to send their messages after the
// lock is released.
LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
    STYLESTRUCT ss{};
    {
        Lock lock(TableMutex());
        Wnd* w = FindLocked(hwnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        LONG_PTR old = 0;
        switch (index) {
            case GWLP_WNDPROC:
                old = reinterpret_cast<LONG_PTR>(w->proc);
                w->proc = reinterpret_cast<WNDPROC>(value);
                // A caller that replaces the procedure needs this value to pass messages on to the
                // previous one.
                return old;
            case GWLP_HINSTANCE:
                old = reinterpret_cast<LONG_PTR>(w->instance);
                w->instance = reinterpret_cast<HINSTANCE>(value);
                return old;
            case GWLP_HWNDPARENT:
                old = reinterpret_cast<LONG_PTR>(w->owner);
                if (IsTopLevelLocked(w)) w->owner = reinterpret_cast<HWND>(value);
                return old;
            case GWLP_USERDATA:
                old = w->userData;
                w->userData = value;
                return old;
            case GWLP_ID:
                old = static_cast<LONG_PTR>(w->id);
                w->id = static_cast<UINT_PTR>(value);
                return old;
            case GWL_STYLE:
            case GWL_EXSTYLE:
                ss.styleOld = index == GWL_STYLE ? w->style : w->exStyle;
                ss.styleNew = static_cast<DWORD>(value);
                break;
            default:
                if (w->dialog && (index == DWLP_MSGRESULT || index == DWLP_DLGPROC || index == DWLP_USER)) {
                    LONG_PTR* slot = index == DWLP_MSGRESULT ? &w->dialog->msgResult
                                     : index == DWLP_USER    ? &w->dialog->user
                                                             : reinterpret_cast<LONG_PTR*>(&w->dialog->proc);
                    old = *slot;
                    *slot = value;
                    return old;
                }
                if (index >= 0 && index + sizeof(LONG_PTR) <= w->extra.size()) {
                    std::memcpy(&old, w->extra.data() + index, sizeof old);
                    std::memcpy(w->extra.data() + index, &value, sizeof value);
                    return old;
                }
                SetLastError(ERROR_INVALID_INDEX);
                return 0;
        }
    }
    // Style changes are announced before and after, as the real system does.
    SendMessageA(hwnd, WM_STYLECHANGING, index, reinterpret_cast<LPARAM>(&ss));
    {
        // The window is looked up again, since the WM_STYLECHANGING handler may have destroyed it.
        Lock lock(TableMutex());
        Wnd* w = FindLocked(hwnd);
        if (!w) return 0;
        DWORD& target = index == GWL_STYLE ? w->style : w->exStyle;
        // Taken from the struct and not from value, so a handler of WM_STYLECHANGING can alter the
        // style before it is stored. This only writes the bits: setting WS_VISIBLE here does not
        // go through ShowWindow.
        target = ss.styleNew;
    }
    SendMessageA(hwnd, WM_STYLECHANGED, index, reinterpret_cast<LPARAM>(&ss));
    return static_cast<LONG>(ss.styleOld);
}

// The result is cut to a LONG, so pointers and handles should go through the Ptr form.
LONG GetWindowLongA(HWND hwnd, int index) { return static_cast<LONG>(GetWindowLongPtrA(hwnd, index)); }
LONG SetWindowLongA(HWND hwnd, int index, LONG value) {
    return static_cast<LONG>(SetWindowLongPtrA(hwnd, index, value));
}

int GetWindowTextA(HWND hwnd, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    // Cleared first, so the caller finds an empty string when the window is unknown or its
    // procedure writes nothing.
    buffer[0] = 0;
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // The window procedure supplies the text, so a control can answer with its own content.
    // InternalGetWindowText reads the stored text and sends nothing.
    return static_cast<int>(SendMessageA(hwnd, WM_GETTEXT, size, reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthA(HWND hwnd) { return static_cast<int>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0)); }

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int InternalGetWindowText(HWND hwnd, LPSTR buffer, int size) {
    Lock lock(TableMutex());
    Wnd* w = FindLocked(hwnd);
    if (!w) return 0;
    return CopyToBuffer(w->text, buffer, size);
}

// Setting a name again replaces its value. The handle is only stored: neither replacing it nor
// removing it frees what it refers to.
BOOL SetPropA(HWND hwnd, LPCSTR name, HANDLE data) {
    Lock lock(TableMutex());
    Wnd* w = FindLocked(hwnd);
    if (!w || !name) return FALSE;
    w->props[ClassKey(name)] = data;
    return TRUE;
}

HANDLE GetPropA(HWND hwnd, LPCSTR name) {
    Lock lock(TableMutex());
    Wnd* w = FindLocked(hwnd);
    if (!w || !name) return nullptr;
    auto it = w->props.find(ClassKey(name));
    return it == w->props.end() ? nullptr : it->second;
}

// Returns the stored handle so that the caller can release it; null means that no such property
// was set.
HANDLE RemovePropA(HWND hwnd, LPCSTR name) {
    Lock lock(TableMutex());
    Wnd* w = FindLocked(hwnd);
    if (!w || !name) return nullptr;
    auto it = w->props.find(ClassKey(name));
    if (it == w->props.end()) return nullptr;
    HANDLE h = it->second;
    w->props.erase(it);
    return h;
}

HMENU GetMenu(HWND hwnd) {
    Lock lock(TableMutex());
    Wnd* w = FindLocked(hwnd);
    return (w && IsTopLevelLocked(w)) ? reinterpret_cast<HMENU>(w->id) : nullptr;
}

// Replaces the menu handle of a top-level window, null meaning no menu. The previous menu is not
// destroyed, so it stays with the caller.
BOOL SetMenu(HWND hwnd, HMENU menu) {
    {
        Lock lock(TableMutex());
        Wnd* w = FindLocked(hwnd);
        if (!w || !IsTopLevelLocked(w)) return FALSE;
        w->id = reinterpret_cast<UINT_PTR>(menu);
    }
    // Nothing moves or resizes; SWP_FRAMECHANGED asks for the frame to be worked out anew, as a
    // menu changes the room left for the client area. It is called after the lock is released.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return TRUE;
}

// Works only on a window that has WS_EX_LAYERED already; without the style the values are
// rejected, not kept for later.
BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags) {
    Lock lock(TableMutex());
    Wnd* w = FindLocked(hwnd);
    if (!w || !(w->exStyle & WS_EX_LAYERED)) {
        SetLastError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    w->layeredKey = key;
    w->layeredAlpha = alpha;
    w->layeredFlags = flags;
    return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags) {
    Lock lock(TableMutex());
    Wnd* w = FindLocked(hwnd);
    // Flags of 0 mean that no attributes are in force, and the caller's variables are then left
    // untouched.
    if (!w || !(w->exStyle & WS_EX_LAYERED) || !w->layeredFlags) return FALSE;
    if (key) *key = w->layeredKey;
    if (alpha) *alpha = w->layeredAlpha;
    if (flags) *flags = w->layeredFlags;
    return TRUE;
}

namespace {
// Programs reach the layered-window call through the system module, as on older systems.
const bool g_user32Exports = (RegisterSystemModuleExport("USER32.dll", "SetLayeredWindowAttributes",
                                                         reinterpret_cast<FARPROC>(&SetLayeredWindowAttributes)),
                              true);
}  // namespace

// ---- Hooks --------------------------------------------------------------------------------------------

HHOOK SetWindowsHookExA(int type, HOOKPROC proc, HINSTANCE, DWORD threadId) {
    // CBT hooks are the only kind supported; other types are refused.
    if (type != WH_CBT || !proc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Lock lock(TableMutex());
    static uintptr_t next = 0x20000;
    HHOOK h = reinterpret_cast<HHOOK>(next += 4);
    // A thread id of 0 stands for the calling thread, not for all threads.
    Hooks().push_back({h, proc, threadId ? threadId : SelfLocked(lock)});
    return h;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
    Lock lock(TableMutex());
    auto& hooks = Hooks();
    auto it = std::find_if(hooks.begin(), hooks.end(), [&](const Hook& h) { return h.handle == hook; });
    if (it == hooks.end()) return FALSE;
    hooks.erase(it);
    return TRUE;
}

// Called by a hook to pass the action on to the next older hook of the same thread. With A (thread
// 1), B (thread 2) and C (thread 1) installed in that order, C leads to A, and A gets 0 because
// nothing older is left.
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
    HOOKPROC next = nullptr;
    {
        Lock lock(TableMutex());
        auto& hooks = Hooks();
        auto it = std::find_if(hooks.begin(), hooks.end(), [&](const Hook& h) { return h.handle == hook; });
        // A hook removed while it was running has lost its place in the list, so the chain ends
        // with 0.
        if (it == hooks.end()) return 0;
        DWORD thread = it->thread;
        while (it != hooks.begin()) {
            --it;
            if (it->thread == thread) {
                next = it->proc;
                break;
            }
        }
    }
    return next ? next(code, wParam, lParam) : 0;
}
