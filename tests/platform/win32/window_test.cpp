// Windows: classes, creation and destruction with their messages in order, relations, data,
// rectangles, z-order, showing, enabling, focus and activation, capture and hit-testing.
#include <thread>

#include "tests/platform/win32/window_test_support.h"
#include "tests/support/threadedsuite.h"

namespace window_test {

using wintest::Cleanup;
using wintest::Messages;

// ---- Classes ----------------------------------------------------------------------------------

TEST(WindowClass, RegistrationIsCaseInsensitiveAndChecked) {
    // The fourth initializer is cbWndExtra: eight extra bytes for each window of the class, which
    // later hold the pointer-sized value stored at index 0.
    WNDCLASSA wc{0, wintest::LoggingProc, 0, 8, nullptr, nullptr, nullptr, nullptr, nullptr, "ClassTestOne"};
    ATOM atom = RegisterClassA(&wc);
    ASSERT_NE(atom, 0);
    // Just the case of the name changes, so the second registration must collide with the first.
    // It returns zero and leaves the reason in the last error.
    wc.lpszClassName = "CLASSTESTONE";
    EXPECT_EQ(RegisterClassA(&wc), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);

    // The window is created through the atom rather than the name, so both ways of naming a class
    // are exercised. The name read back below has the spelling of the registration that succeeded,
    // not of the refused one.
    HWND h = CreateWindowExA(0, MAKEINTATOM(atom), "x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(h);
    char name[32];
    // The count leaves out the terminator: "ClassTestOne" is 5 + 4 + 3 = 12 characters.
    EXPECT_EQ(GetClassNameA(h, name, sizeof name), 12);
    EXPECT_STREQ(name, "ClassTestOne");
    EXPECT_EQ(GetClassLongPtrA(h, GCL_CBWNDEXTRA), 8u);
    // Indexes from zero up address the extra bytes of the window; the negative GWL_ values name
    // system fields. Index 0 is valid here because the class asked for extra bytes.
    SetWindowLongPtrA(h, 0, 0x1234);
    EXPECT_EQ(GetWindowLongPtrA(h, 0), 0x1234);
    EXPECT_FALSE(UnregisterClassA("classtestone", nullptr));  // a window still uses it
    DestroyWindow(h);
    // The same call that failed above succeeds once the last window of the class is gone. It also
    // frees the name, so the registration at the top can succeed again in the same process.
    EXPECT_TRUE(UnregisterClassA("classtestone", nullptr));

    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
}

// ---- Creation and destruction -------------------------------------------------------------------

VORLIX_THREADED_SUITE(WindowLife);

// Runs in two parts: a visible top-level window created from nothing, then a child inside it. The
// log is cleared between them so that the second list holds just what the child's creation caused.
TEST(WindowLife, CreationMessagesComeInTheirOrder) {
    Cleanup keep;
    HWND top = keep(wintest::MakeTop("top", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    // The filter for both parts. It names WM_PARENTNOTIFY although the top-level window is not
    // expected to get it, so the comparison also proves its absence.
    const std::vector<UINT> kinds = {WM_GETMINMAXINFO, WM_NCCREATE,   WM_NCCALCSIZE,        WM_CREATE,
                                     WM_SIZE,          WM_MOVE,       WM_SHOWWINDOW,        WM_WINDOWPOSCHANGING,
                                     WM_ACTIVATEAPP,   WM_NCACTIVATE, WM_ACTIVATE,          WM_SETFOCUS,
                                     WM_WINDOWPOSCHANGED, WM_PARENTNOTIFY};
    // The first window of the thread to activate brings the thread's activation; it comes while
    // the window shows, before it hears that it moved.
    EXPECT_EQ(Messages(top, kinds),
              (std::vector<UINT>{WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW,
                                 WM_WINDOWPOSCHANGING, WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS,
                                 WM_WINDOWPOSCHANGED}));
    // The messages alone do not prove the resulting state, so it is asked for as well: the new
    // window is active and, with no child to take it, holds the focus itself.
    EXPECT_EQ(GetActiveWindow(), top);
    EXPECT_EQ(GetFocus(), top);

    wintest::Log().clear();
    HWND child = wintest::MakeChild(top, 7);
    // A child has no frame messages of a top-level window; its parent hears of it before it shows.
    std::vector<std::pair<HWND, UINT>> seen;
    // The handle is kept beside the message because this sequence runs across two windows, and the
    // place of the parent's message among the child's is part of what is checked.
    for (auto& l : wintest::Log())
        if (std::find(kinds.begin(), kinds.end(), l.message) != kinds.end()) seen.push_back({l.hwnd, l.message});
    // WM_GETMINMAXINFO and the activation and focus messages are in the filter but not in this
    // list: creating a visible child neither asks for size limits nor moves activation or focus.
    EXPECT_EQ(seen, (std::vector<std::pair<HWND, UINT>>{{child, WM_NCCREATE},
                                                         {child, WM_NCCALCSIZE},
                                                         {child, WM_CREATE},
                                                         {child, WM_SIZE},
                                                         {child, WM_MOVE},
                                                         {top, WM_PARENTNOTIFY},
                                                         {child, WM_SHOWWINDOW},
                                                         {child, WM_WINDOWPOSCHANGING},
                                                         {child, WM_WINDOWPOSCHANGED}}));
    auto notify = std::find_if(wintest::Log().begin(), wintest::Log().end(), [&](auto& l) { return l.message == WM_PARENTNOTIFY; });
    // The low word of wParam carries the event and the high word the child's identifier. WM_CREATE
    // is 1 and the identifier is 7, so the value is 0x00070001.
    EXPECT_EQ(notify->wParam, MAKEWPARAM(WM_CREATE, 7));
    EXPECT_EQ(reinterpret_cast<HWND>(notify->lParam), child);
}

// Destroys one window and expects an owned popup and a child to go with it. The child has the
// focus beforehand, so the loss of focus during destruction can be checked too.
TEST(WindowLife, DestructionTakesOwnedThenChildrenInOrder) {
    Cleanup keep;
    // Not handed to the cleanup object, since the test destroys this window itself and the other
    // two go with it.
    HWND top = wintest::MakeTop("top", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND child = wintest::MakeChild(top, 1);
    HWND owned = wintest::MakeTop("owned", WS_POPUP | WS_VISIBLE, top);
    SetFocus(child);
    wintest::Log().clear();
    ASSERT_TRUE(DestroyWindow(top));
    std::vector<std::pair<HWND, UINT>> seen;
    for (auto& l : wintest::Log())
        if (l.message == WM_DESTROY || l.message == WM_NCDESTROY) seen.push_back({l.hwnd, l.message});
    // The owned window is gone completely before its owner hears WM_DESTROY. Within the tree
    // WM_DESTROY runs from parent to child and WM_NCDESTROY from child to parent, so the child's
    // pair lies between the two messages of the parent.
    EXPECT_EQ(seen, (std::vector<std::pair<HWND, UINT>>{{owned, WM_DESTROY},
                                                         {owned, WM_NCDESTROY},
                                                         {top, WM_DESTROY},
                                                         {child, WM_DESTROY},
                                                         {child, WM_NCDESTROY},
                                                         {top, WM_NCDESTROY}}));
    // The focused child lost the focus before it went.
    auto kill = std::find_if(wintest::Log().begin(), wintest::Log().end(),
                             [&](auto& l) { return l.hwnd == child && l.message == WM_KILLFOCUS; });
    EXPECT_NE(kill, wintest::Log().end());
    // One call was made, for the top window, yet all three handles must have become invalid.
    for (HWND h : {top, child, owned}) EXPECT_FALSE(IsWindow(h));
    // A length of zero could also mean an empty title. The last error tells the two apart, so it
    // has to be read before another call can change it.
    EXPECT_EQ(GetWindowTextLengthA(top), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(GetActiveWindow(), nullptr);
}

// A window procedure can refuse creation at two points, with a different answer at each: FALSE to
// WM_NCCREATE, or -1 to WM_CREATE. In both cases the caller gets a null handle.
TEST(WindowLife, CreationRefusedByTheProcedureFails) {
    Cleanup keep;
    struct Case {
        UINT message;
        LRESULT answer;
        // The messages expected while the half-made window is taken down. Refused at WM_NCCREATE
        // it never reached WM_CREATE, so there is no WM_DESTROY; refused at WM_CREATE it gets
        // both.
        std::vector<UINT> destruction;
    } cases[] = {{WM_NCCREATE, FALSE, {WM_NCDESTROY}}, {WM_CREATE, -1, {WM_DESTROY, WM_NCDESTROY}}};
    for (const Case& c : cases) {
        wintest::Log().clear();
        // The assignment replaces the answer of the previous round, so each case refuses at one
        // message.
        wintest::Answers() = {{c.message, c.answer}};
        EXPECT_EQ(wintest::MakeTop(), nullptr);
        // Creation returned no handle to look up, so null is passed in its place. The log was
        // cleared at the start of the round and holds this attempt alone.
        EXPECT_EQ(Messages(nullptr, {WM_DESTROY, WM_NCDESTROY}), c.destruction);
    }
}

// For HCBT_CREATEWND a nonzero result from a CBT hook prevents the creation. Other codes get zero,
// which lets them proceed.
LRESULT CALLBACK RefuseCreation(int code, WPARAM, LPARAM) { return code == HCBT_CREATEWND; }

TEST(WindowLife, CreationHookSeesTheWindowFirstAndMayRefuseIt) {
    Cleanup keep;
    // The procedure lives in this program and the hook is bound to the current thread, so no
    // module handle is needed and windows of other threads are not affected.
    HHOOK hook = SetWindowsHookExA(WH_CBT, RefuseCreation, nullptr, GetCurrentThreadId());
    ASSERT_TRUE(hook);
    EXPECT_EQ(wintest::MakeTop(), nullptr);
    EXPECT_TRUE(wintest::Log().empty());  // refused before any message
    // While the hook is installed every creation on this thread is refused. It has to be removed
    // before the next line, which shows that creation works again.
    UnhookWindowsHookEx(hook);
    EXPECT_NE(keep(wintest::MakeTop()), nullptr);
}

TEST(WindowLife, OnlyTheOwningThreadDestroysAWindow) {
    Cleanup keep;
    HWND top = keep(wintest::MakeTop());
    // Starts as TRUE so that the later check for FALSE proves the call on the other thread really
    // wrote its result.
    BOOL result = TRUE;
    DWORD error = 0, owner = 0;
    // The last error belongs to a thread, so it is read on the thread whose call failed, directly
    // after that call. The join comes before any of the captured variables is examined, so the
    // reads below cannot race with the writes.
    std::thread([&] {
        result = DestroyWindow(top);
        error = GetLastError();
        owner = GetWindowThreadProcessId(top, nullptr);
    }).join();
    EXPECT_FALSE(result);
    EXPECT_EQ(error, 5u);
    // The query ran on the other thread but must name the thread that created the window, not the
    // one that asked.
    EXPECT_EQ(owner, GetCurrentThreadId());
    EXPECT_TRUE(IsWindow(top));
}

// ---- Relations and data ---------------------------------------------------------------------------

TEST(WindowRelations, ParentOwnerAndChildren) {
    Cleanup keep;
    HWND top = keep(wintest::MakeTop());
    // The third argument makes this popup owned by the top window. It is not a child of it, a
    // difference that several of the checks below depend on.
    HWND popup = keep(wintest::MakeTop("popup", WS_POPUP, top));
    HWND first = wintest::MakeChild(top, 1);
    HWND second = wintest::MakeChild(top, 2);
    HWND grandchild = wintest::MakeChild(first, 3);

    EXPECT_EQ(GetParent(first), top);
    EXPECT_EQ(GetParent(popup), top);  // a popup answers with its owner
    // With neither parent nor owner GetParent answers null, while GetAncestor with GA_PARENT, a
    // few lines below, answers with the desktop window for the same handle.
    EXPECT_EQ(GetParent(top), nullptr);
    EXPECT_EQ(GetWindow(popup, GW_OWNER), top);
    // GA_ROOT climbs the parent chain only: grandchild, first, top. GA_ROOTOWNER below also
    // follows owners, which is how it gets from the popup to the top window.
    EXPECT_EQ(GetAncestor(grandchild, GA_ROOT), top);
    EXPECT_EQ(GetAncestor(top, GA_PARENT), GetDesktopWindow());
    EXPECT_EQ(GetAncestor(popup, GA_ROOTOWNER), top);
    EXPECT_TRUE(IsChild(top, grandchild));
    // Ownership does not make a window a child, even though GetParent names the same window for
    // both.
    EXPECT_FALSE(IsChild(top, popup));
    // Children keep their creation order, first on top.
    EXPECT_EQ(GetWindow(top, GW_CHILD), first);
    EXPECT_EQ(GetWindow(first, GW_HWNDNEXT), second);
    EXPECT_EQ(GetDlgItem(top, 2), second);
    // Identifier 3 does exist, but on the grandchild.
    EXPECT_EQ(GetDlgItem(top, 3), nullptr);  // only direct children
    EXPECT_EQ(GetDlgCtrlID(second), 2);

    std::vector<HWND> all;
    // A lambda without captures can serve as the callback, so the vector travels through the
    // LPARAM. The comma operator stores the handle and then yields TRUE; returning FALSE would end
    // the enumeration.
    EnumChildWindows(top, [](HWND h, LPARAM p) { return reinterpret_cast<std::vector<HWND>*>(p)->push_back(h), TRUE; },
                     reinterpret_cast<LPARAM>(&all));
    // Unlike GetDlgItem, the enumeration descends: each child is followed by its own children
    // before its next sibling, so the grandchild stands between the two.
    EXPECT_EQ(all, (std::vector<HWND>{first, grandchild, second}));

    // A null class matches any class. The title is compared without regard to case, and a window
    // that is not visible is found as well.
    EXPECT_EQ(FindWindowA(nullptr, "POPUP"), popup);
    EXPECT_EQ(FindWindowA(wintest::LoggingClass(), "top"), top);
    // Title and class must both match; the right title alone is not enough.
    EXPECT_EQ(FindWindowA("Button", "top"), nullptr);
}

TEST(WindowData, TextStylesAndProperties) {
    Cleanup keep;
    HWND top = keep(wintest::MakeTop("\xC3\xA4\xC3\xB6"));  // two two-byte characters
    char buffer[4];
    // Four bytes leave room for three besides the terminator. The first character takes two, and
    // the one byte left would hold half of the second, so copying stops at two.
    EXPECT_EQ(GetWindowTextA(top, buffer, sizeof buffer), 2);  // no half character
    EXPECT_STREQ(buffer, "\xC3\xA4");
    // The length counts bytes, not characters: 2 + 2 = 4. It describes the whole title, not the
    // part that fitted above.
    EXPECT_EQ(GetWindowTextLengthA(top), 4);
    ASSERT_TRUE(SetWindowTextA(top, "new"));
    char text[16];
    GetWindowTextA(top, text, sizeof text);
    EXPECT_STREQ(text, "new");

    wintest::Log().clear();
    // The call returns the previous value, here zero for a window without extended styles. Zero is
    // also what a failure returns, so the new value is read back next.
    LONG_PTR old = SetWindowLongPtrA(top, GWL_EXSTYLE, WS_EX_CONTEXTHELP);
    EXPECT_EQ(old, 0);
    EXPECT_EQ(GetWindowLongPtrA(top, GWL_EXSTYLE), WS_EX_CONTEXTHELP);
    // One message comes before the style is changed and one after it.
    EXPECT_EQ(Messages(top, {WM_STYLECHANGING, WM_STYLECHANGED}), (std::vector<UINT>{WM_STYLECHANGING, WM_STYLECHANGED}));

    int value = 5;
    // The property keeps the pointer itself, so each lookup must give back the same address. Three
    // spellings of the name are used to show that case does not matter, and removal hands back the
    // stored pointer.
    EXPECT_TRUE(SetPropA(top, "Key", &value));
    EXPECT_EQ(GetPropA(top, "KEY"), &value);
    EXPECT_EQ(RemovePropA(top, "key"), &value);
    EXPECT_EQ(GetPropA(top, "key"), nullptr);
}

// ---- Rectangles and positions -----------------------------------------------------------------------

TEST(WindowRects, ClientAreaFollowsTheFrameAndCoordinatesConvert) {
    Cleanup keep;
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    // Placed at (100, 50) with size 200 by 150, so the right edge in screen coordinates is 100 +
    // 200 = 300.
    HWND top = keep(wintest::MakeTop("t", style, nullptr, 100, 50, 200, 150));
    RECT window, client;
    GetWindowRect(top, &window);
    GetClientRect(top, &client);
    EXPECT_EQ(window.left, 100);
    EXPECT_EQ(window.right, 300);
    // A captioned window without a sizing border: a fixed frame around, the caption on top.
    int frame = GetSystemMetrics(SM_CXFIXEDFRAME), caption = GetSystemMetrics(SM_CYCAPTION);
    // The client rectangle starts at (0, 0), so its right and bottom are its width and height.
    // With a frame of 3 and a caption of 20, for example, it would be 194 by 124.
    EXPECT_EQ(client.right, 200 - 2 * frame);
    EXPECT_EQ(client.bottom, 150 - 2 * frame - caption);
    RECT adjusted = client;
    // The reverse calculation: growing the client rectangle by the same frame and caption must
    // lead back to the outer size. It needs the same style as the window, or the margins would
    // differ.
    AdjustWindowRectEx(&adjusted, style, FALSE, 0);
    EXPECT_EQ(adjusted.right - adjusted.left, 200);
    EXPECT_EQ(adjusted.bottom - adjusted.top, 150);

    HWND child = wintest::MakeChild(top, 1, 10, 20, 30, 40);
    // The child's own origin, so the result is where the child begins on the screen: the window's
    // position, plus its frame and caption, plus the child's offset of (10, 20) in the client
    // area.
    POINT p{0, 0};
    ClientToScreen(child, &p);
    EXPECT_EQ(p.x, 100 + frame + 10);
    EXPECT_EQ(p.y, 50 + frame + caption + 20);
    // Converting back through the parent removes its position, frame and caption, and leaves the
    // child's offset.
    ScreenToClient(top, &p);
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 20);
    POINT q{5, 5};
    // Between a child and its parent only the child's offset counts: 5 + 10 = 15 and 5 + 20 = 25.
    // The frame and the screen position cancel out.
    MapWindowPoints(child, top, &q, 1);
    EXPECT_EQ(q.x, 15);
    EXPECT_EQ(q.y, 25);
}

TEST(WindowRects, MovingSendsMoveAndSizingSendsSize) {
    Cleanup keep;
    HWND top = keep(wintest::MakeTop("t", WS_POPUP | WS_VISIBLE));
    const std::vector<UINT> kinds = {WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE};
    // The cases build on each other, each starting from the rectangle the one before left. The
    // first changes the position alone, the second widens from 300 to 320, and the third repeats
    // the second, so nothing changes and just the pair around the request remains.
    struct Case {
        int x, y, cx, cy;
        std::vector<UINT> expected;
    } cases[] = {
        {120, 100, 300, 200, {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE}},
        {120, 100, 320, 200, {WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_SIZE}},
        {120, 100, 320, 200, {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}},
    };
    for (const Case& c : cases) {
        wintest::Log().clear();
        MoveWindow(top, c.x, c.y, c.cx, c.cy, TRUE);
        EXPECT_EQ(Messages(top, kinds), c.expected) << c.cx;
    }
    RECT r;
    GetWindowRect(top, &r);
    // The last rectangle asked for was 320 wide at x = 120, so the right edge is 440.
    EXPECT_EQ(r.left, 120);
    EXPECT_EQ(r.right, 440);
}

TEST(WindowZOrder, InsertAfterTopBottomAndTopmost) {
    Cleanup keep;
    HWND a = keep(wintest::MakeTop("a", WS_POPUP | WS_VISIBLE));
    HWND b = keep(wintest::MakeTop("b", WS_POPUP | WS_VISIBLE));
    HWND c = keep(wintest::MakeTop("c", WS_POPUP | WS_VISIBLE));
    // Walks the top-level windows from the top down and keeps those of this test, so other windows
    // on the desktop cannot disturb the comparison.
    auto order = [&] {
        std::vector<HWND> out;
        for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT))
            if (h == a || h == b || h == c) out.push_back(h);
        return out;
    };
    // Each new visible window is placed above the earlier ones.
    EXPECT_EQ(order(), (std::vector<HWND>{c, b, a}));
    // The second argument names the window that will lie directly above, so c moves to just below
    // a. The flags make the zero position and size ignored and keep activation where it is.
    SetWindowPos(c, a, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(order(), (std::vector<HWND>{b, a, c}));
    SetWindowPos(b, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(order(), (std::vector<HWND>{a, c, b}));
    // From the bottom, b jumps over both others. The extended style checked next is what records
    // that it is topmost, a state that outlasts this one move.
    SetWindowPos(b, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_TRUE(GetWindowLongPtrA(b, GWL_EXSTYLE) & WS_EX_TOPMOST);
    BringWindowToTop(c);  // stays below the topmost window
    EXPECT_EQ(order(), (std::vector<HWND>{b, c, a}));
    // Raising c also activated it, although b still lies above: the active window need not be the
    // highest one.
    EXPECT_EQ(GetActiveWindow(), c);
    // SWP_NOZORDER overrides HWND_TOP. The window moves to (5, 5) and the order must stay as it
    // was.
    SetWindowPos(a, HWND_TOP, 5, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(order(), (std::vector<HWND>{b, c, a}));
}

TEST(WindowZOrder, OwnedWindowsStayAboveTheirOwner) {
    Cleanup keep;
    HWND owner = keep(wintest::MakeTop("owner", WS_POPUP | WS_VISIBLE));
    HWND owned = keep(wintest::MakeTop("owned", WS_POPUP | WS_VISIBLE, owner));
    HWND other = keep(wintest::MakeTop("other", WS_POPUP | WS_VISIBLE));
    // Before this call the window created last lies on top. Raising the owner takes the owned
    // window along and keeps it directly above, which gives owned, owner, other.
    BringWindowToTop(owner);
    // Compared with the real top of the desktop rather than a filtered list, so no other top-level
    // window may lie above these three.
    EXPECT_EQ(GetTopWindow(nullptr), owned);
    EXPECT_EQ(GetWindow(owned, GW_HWNDNEXT), owner);
    EXPECT_EQ(GetWindow(owner, GW_HWNDNEXT), other);
}

// ---- Showing and enabling ------------------------------------------------------------------------------

TEST(WindowShow, ShowAndHideReportThePreviousStateAndActivate) {
    Cleanup keep;
    HWND owner = keep(wintest::MakeTop("owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    HWND popup = keep(wintest::MakeTop("popup", WS_POPUP, owner));
    wintest::Log().clear();
    // The result of ShowWindow says whether the window was visible before, not whether the call
    // succeeded. FALSE is therefore right for a window that was still hidden.
    EXPECT_FALSE(ShowWindow(popup, SW_SHOWNA));
    EXPECT_EQ(GetActiveWindow(), owner);  // no activation
    // The popup is visible already, so this call changes activation but not visibility.
    EXPECT_TRUE(ShowWindow(popup, SW_SHOW));
    EXPECT_EQ(Messages(popup, {WM_SHOWWINDOW}), std::vector<UINT>{WM_SHOWWINDOW});  // only on a change
    EXPECT_EQ(GetActiveWindow(), popup);
    EXPECT_TRUE(ShowWindow(popup, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(popup));
    EXPECT_EQ(GetActiveWindow(), owner);  // activation went back to the owner
    EXPECT_FALSE(ShowWindow(popup, SW_HIDE));

    // The style is given without WS_VISIBLE, so this child starts hidden inside a visible parent.
    HWND child = wintest::MakeChild(owner, 1, 0, 0, 10, 10, WS_CHILD);
    EXPECT_FALSE(IsWindowVisible(child));
    // The child gets its own visible style here. Hiding the owner below does not remove it;
    // IsWindowVisible takes the parents into account as well.
    ShowWindow(child, SW_SHOW);
    EXPECT_TRUE(IsWindowVisible(child));
    ShowWindow(owner, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(child));  // a child shows only with its parent
}

TEST(WindowShow, MinimizeAndRestoreKeepTheNormalRectangle) {
    Cleanup keep;
    HWND top = keep(wintest::MakeTop("t", WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 10, 20, 300, 200));
    wintest::Log().clear();
    ShowWindow(top, SW_SHOWMINIMIZED);
    EXPECT_TRUE(IsIconic(top));
    // The log was cleared just before minimizing, so the first WM_SIZE found belongs to that step.
    // The assertion that follows ends the test if there is none, before the iterator is used.
    auto size = std::find_if(wintest::Log().begin(), wintest::Log().end(), [&](auto& l) { return l.message == WM_SIZE; });
    ASSERT_NE(size, wintest::Log().end());
    EXPECT_EQ(size->wParam, static_cast<WPARAM>(SIZE_MINIMIZED));
    EXPECT_EQ(GetFocus(), nullptr);  // a minimized active window holds no focus
    ShowWindow(top, SW_RESTORE);
    EXPECT_FALSE(IsIconic(top));
    RECT r;
    // Restoring must bring back the rectangle from creation: left 10, and bottom 20 + 200 = 220.
    GetWindowRect(top, &r);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.bottom, 220);
}

TEST(WindowEnable, DisablingTakesTheFocusAndBlocksIt) {
    Cleanup keep;
    HWND top = keep(wintest::MakeTop("t", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    HWND child = wintest::MakeChild(top, 1);
    SetFocus(child);
    wintest::Log().clear();
    // EnableWindow reports whether the window was disabled before, so FALSE here does not mean
    // failure.
    EXPECT_FALSE(EnableWindow(child, FALSE));  // it was enabled
    // The window is told to cancel its modes and loses the focus before it hears that it is
    // disabled.
    EXPECT_EQ(Messages(child, {WM_CANCELMODE, WM_KILLFOCUS, WM_ENABLE}), (std::vector<UINT>{WM_CANCELMODE, WM_KILLFOCUS, WM_ENABLE}));
    // The focus goes to no window at all; it does not fall back to the parent.
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_FALSE(IsWindowEnabled(child));
    // Null can mean a refusal or that no window had the focus before. Both apply here, so the next
    // line asks for the focus itself.
    EXPECT_EQ(SetFocus(child), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_TRUE(EnableWindow(child, TRUE));  // it was disabled
    EXPECT_TRUE(IsWindowEnabled(child));
}

// ---- Focus, activation and capture -------------------------------------------------------------------

VORLIX_THREADED_SUITE(WindowFocus);

TEST(WindowFocus, LosingComesBeforeGaining) {
    Cleanup keep;
    HWND top = keep(wintest::MakeTop("t", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    HWND a = wintest::MakeChild(top, 1);
    HWND b = wintest::MakeChild(top, 2);
    SetFocus(a);
    wintest::Log().clear();
    EXPECT_EQ(SetFocus(b), a);
    // Exactly two messages of any kind, and the assertion also protects the indexing below. In
    // both messages wParam names the other side: the loser is told who gains the focus, the gainer
    // who lost it.
    ASSERT_EQ(wintest::Log().size(), 2u);
    EXPECT_EQ(wintest::Log()[0].hwnd, a);
    EXPECT_EQ(wintest::Log()[0].message, static_cast<UINT>(WM_KILLFOCUS));
    EXPECT_EQ(reinterpret_cast<HWND>(wintest::Log()[0].wParam), b);
    EXPECT_EQ(wintest::Log()[1].hwnd, b);
    EXPECT_EQ(wintest::Log()[1].message, static_cast<UINT>(WM_SETFOCUS));
    EXPECT_EQ(reinterpret_cast<HWND>(wintest::Log()[1].wParam), a);
    wintest::Log().clear();
    SetFocus(b);
    EXPECT_TRUE(wintest::Log().empty());  // no change, no messages
}

TEST(WindowFocus, ActivationMovesFromTheOldWindowToTheNew) {
    Cleanup keep;
    HWND first = keep(wintest::MakeTop("first", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    // Created visible after the first, so this window is active when the log is cleared and has
    // something to lose.
    HWND second = keep(wintest::MakeTop("second", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    HWND child = wintest::MakeChild(first, 1);
    wintest::Log().clear();
    SetFocus(child);  // activates the child's top-level window first; the thread stays active
    std::vector<std::pair<HWND, UINT>> seen;
    for (auto& l : wintest::Log())
        if (l.message == WM_NCACTIVATE || l.message == WM_ACTIVATE || l.message == WM_SETFOCUS || l.message == WM_KILLFOCUS ||
            l.message == WM_ACTIVATEAPP)
            seen.push_back({l.hwnd, l.message});
    // The focus moves in two steps: activation first gives it to the newly active top-level
    // window, and the requested child then takes it from there. WM_ACTIVATEAPP is collected but
    // not expected, because activation stays within one thread.
    EXPECT_EQ(seen, (std::vector<std::pair<HWND, UINT>>{{second, WM_NCACTIVATE},
                                                         {second, WM_ACTIVATE},
                                                         {first, WM_NCACTIVATE},
                                                         {first, WM_ACTIVATE},
                                                         {second, WM_KILLFOCUS},
                                                         {first, WM_SETFOCUS},
                                                         {first, WM_KILLFOCUS},
                                                         {child, WM_SETFOCUS}}));
    EXPECT_EQ(GetActiveWindow(), first);
    EXPECT_EQ(GetForegroundWindow(), first);
    EXPECT_EQ(GetFocus(), child);
}

TEST(WindowFocus, ForegroundOfAnotherThreadsWindowActivatesItThere) {
    Cleanup keep;
    HWND mine = keep(wintest::MakeTop("mine", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    HWND theirs = nullptr;
    // Manual reset and not signaled at first. It says that the other window exists and is shown,
    // and it makes the handle written on the other thread visible to this one.
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HWND activeThere = nullptr;
    std::thread other([&] {
        theirs = CreateWindowExA(0, "#32770", "theirs", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ShowWindow(theirs, SW_SHOWNA);
        SetEvent(ready);
        // The loop tests the activation before it waits, then blocks until a message arrives.
        // Activation coming from another thread need not leave a message for GetMessageA to
        // return, so something has to be posted to make the condition run again.
        MSG msg;
        while (GetActiveWindow() != theirs && GetMessageA(&msg, nullptr, 0, 0)) DispatchMessageA(&msg);
        // Active windows are kept per thread, so the answer has to be taken here, and before the
        // window is destroyed. Destruction happens here too, because only the creating thread may
        // do it.
        activeThere = GetActiveWindow();
        DestroyWindow(theirs);
    });
    ASSERT_EQ(WaitForSingleObject(ready, wintest::kWaitMs), WAIT_OBJECT_0);
    EXPECT_TRUE(SetForegroundWindow(theirs));
    PostMessageA(theirs, WM_NULL, 0, 0);  // wakes the other thread's loop after the activation
    // Waits until the other thread has stored its answer; activeThere must not be read earlier.
    other.join();
    CloseHandle(ready);
    EXPECT_EQ(activeThere, theirs);
    EXPECT_EQ(GetActiveWindow(), mine);  // this thread's activation is its own
}

TEST(WindowCapture, CaptureChangesAreAnnounced) {
    Cleanup keep;
    HWND top = keep(wintest::MakeTop("t", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    HWND a = wintest::MakeChild(top, 1);
    HWND b = wintest::MakeChild(top, 2);
    SetCapture(a);
    EXPECT_EQ(GetCapture(), a);
    wintest::Log().clear();
    // SetCapture returns the previous holder. The window that loses the capture is the one told
    // about it, which is why the log of a is examined and not that of b.
    EXPECT_EQ(SetCapture(b), a);
    EXPECT_EQ(Messages(a, {WM_CAPTURECHANGED}), std::vector<UINT>{WM_CAPTURECHANGED});
    // Letting go without a successor is announced to the loser in the same way.
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(Messages(b, {WM_CAPTURECHANGED}), std::vector<UINT>{WM_CAPTURECHANGED});
}

// ---- Windows at a point ---------------------------------------------------------------------------------

TEST(WindowAtPoint, DeepestVisibleWindowWins) {
    Cleanup keep;
    // A popup at (0, 0) without a frame, so screen and client coordinates agree. The same points
    // can then be used for WindowFromPoint, which takes screen coordinates, and
    // ChildWindowFromPointEx, which takes those of the parent's client area.
    HWND top = keep(wintest::MakeTop("t", WS_POPUP | WS_VISIBLE, nullptr, 0, 0, 200, 200));
    HWND panel = wintest::MakeChild(top, 1, 10, 10, 100, 100);
    // The position is relative to the panel, so on the screen this window covers 20 to 40 in both
    // directions. (25, 25) lies in it, while (80, 80) lies only in the panel, which covers 10 to
    // 110.
    HWND inner = wintest::MakeChild(panel, 2, 10, 10, 20, 20);
    HWND hidden = wintest::MakeChild(top, 3, 150, 150, 20, 20, WS_CHILD);
    HWND label = CreateWindowExA(0, "Static", "x", WS_CHILD | WS_VISIBLE, 150, 10, 20, 20, top, nullptr, nullptr, nullptr);
    HWND disabled = wintest::MakeChild(top, 4, 150, 50, 20, 20, WS_CHILD | WS_VISIBLE | WS_DISABLED);
    EXPECT_EQ(WindowFromPoint(POINT{25, 25}), inner);
    EXPECT_EQ(WindowFromPoint(POINT{80, 80}), panel);
    EXPECT_EQ(WindowFromPoint(POINT{155, 155}), top);   // the hidden child is not there
    EXPECT_EQ(WindowFromPoint(POINT{155, 15}), top);    // a plain label lets the point through
    EXPECT_EQ(WindowFromPoint(POINT{155, 55}), top);    // a disabled child is not found
    // Outside the window, which ends at 200, the answer is null.
    EXPECT_EQ(WindowFromPoint(POINT{500, 500}), nullptr);
    // CWP_ALL skips nothing, so the hidden child is found. With a skip flag that excludes the
    // child, the parent itself is the answer, as long as the point is inside it.
    EXPECT_EQ(ChildWindowFromPointEx(top, POINT{155, 155}, CWP_ALL), hidden);
    EXPECT_EQ(ChildWindowFromPointEx(top, POINT{155, 155}, CWP_SKIPINVISIBLE), top);
    // This search goes by rectangles and flags and does not ask the window, so the label is found
    // here although WindowFromPoint passes through it.
    EXPECT_EQ(ChildWindowFromPointEx(top, POINT{155, 15}, CWP_SKIPINVISIBLE), label);
    EXPECT_EQ(ChildWindowFromPointEx(top, POINT{155, 55}, CWP_SKIPDISABLED), top);
    EXPECT_EQ(ChildWindowFromPointEx(top, POINT{300, 300}, CWP_ALL), nullptr);
    (void)disabled;
}

// ---- Default handling -----------------------------------------------------------------------------------

TEST(WindowDefaults, HelpAndContextMenuReachTheParent) {
    Cleanup keep;
    HWND top = keep(wintest::MakeTop("t", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    HWND child = wintest::MakeChild(top, 9);
    SetFocus(child);
    wintest::Log().clear();
    // The two input messages are sent straight to the child. The default handling turns them into
    // WM_HELP and WM_CONTEXTMENU for the child, and then hands each on to the parent when the
    // child leaves it unhandled.
    SendMessageA(child, WM_KEYDOWN, VK_F1, 0);
    SendMessageA(child, WM_RBUTTONUP, 0, MAKELPARAM(1, 1));
    std::vector<std::pair<HWND, UINT>> seen;
    for (auto& l : wintest::Log())
        if (l.message == WM_HELP || l.message == WM_CONTEXTMENU) seen.push_back({l.hwnd, l.message});
    EXPECT_EQ(seen, (std::vector<std::pair<HWND, UINT>>{
                        {child, WM_HELP}, {top, WM_HELP}, {child, WM_CONTEXTMENU}, {top, WM_CONTEXTMENU}}));
    // The parent is the last to receive the help request, but the data must still name the child
    // where it began, with its identifier 9.
    EXPECT_EQ(wintest::LastHelp().iContextType, HELPINFO_WINDOW);
    EXPECT_EQ(wintest::LastHelp().iCtrlId, 9);
    EXPECT_EQ(wintest::LastHelp().hItemHandle, child);
    // The default answer to WM_CLOSE is to destroy the window.
    SendMessageA(top, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(top));
}

TEST(WindowPaint, OnlyOneWindowHoldsTheUpdateLock) {
    Cleanup keep;
    HWND a = keep(wintest::MakeTop("a"));
    HWND b = keep(wintest::MakeTop("b"));
    EXPECT_TRUE(LockWindowUpdate(a));
    EXPECT_FALSE(LockWindowUpdate(b));  // refused while another window holds it
    // The lock does not nest: even the window that holds it cannot take it a second time. Passing
    // null releases it.
    EXPECT_FALSE(LockWindowUpdate(a));
    EXPECT_TRUE(LockWindowUpdate(nullptr));
    EXPECT_TRUE(LockWindowUpdate(b));
    DestroyWindow(b);  // a destroyed window lets go
    EXPECT_TRUE(LockWindowUpdate(a));
    // The lock is shared by the whole desktop, so it is given back here; otherwise a later request
    // would be refused.
    LockWindowUpdate(nullptr);
}

TEST(WindowPaint, InvalidWindowsArePaintedOnceWhenTheQueueIsIdle) {
    Cleanup keep;
    HWND top = keep(wintest::MakeTop("t", WS_POPUP | WS_VISIBLE));
    HWND hidden = keep(wintest::MakeTop("h", WS_POPUP));
    // Empties the queue of what creation left behind, so that each peek below sees only what the
    // test itself causes.
    wintest::Drain();
    MSG msg;
    InvalidateRect(hidden, nullptr, TRUE);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));  // hidden windows are not painted
    InvalidateRect(top, nullptr, TRUE);
    // Posted after the invalidation and still fetched first: WM_PAINT is produced only when
    // nothing else is waiting.
    PostMessageA(top, WM_USER, 0, 0);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));  // posted messages first
    // Taking WM_PAINT with PM_REMOVE does not clear the invalid area. That happens when the window
    // paints, so the message must still be dispatched.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, top);
    wintest::Log().clear();
    DispatchMessageA(&msg);
    // The background is erased from within the handling of WM_PAINT, because the invalidation
    // asked for it with TRUE.
    EXPECT_EQ(Messages(top, {WM_PAINT, WM_ERASEBKGND}), (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
    // Painting has made the window valid again, so no second WM_PAINT appears.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));

    // With redrawing switched off an invalidation brings no WM_PAINT. Once it is on again the
    // window is due for painting, and PM_NOREMOVE leaves that state for the next step.
    SendMessageA(top, WM_SETREDRAW, FALSE, 0);
    InvalidateRect(top, nullptr, FALSE);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    SendMessageA(top, WM_SETREDRAW, TRUE, 0);
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    // RDW_UPDATENOW has the window painted before the call returns, without going through the
    // queue.
    RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));  // painted at once
}

// ---- How Windows orders activation, hiding and sizing -------------------------------------------------

std::vector<std::pair<HWND, UINT>> Seen(const std::vector<UINT>& kinds) {
    // Filters the whole log since it was last cleared and keeps each handle, so an order that runs
    // across several windows can be compared in one list.
    std::vector<std::pair<HWND, UINT>> seen;
    for (auto& l : wintest::Log())
        if (std::find(kinds.begin(), kinds.end(), l.message) != kinds.end()) seen.push_back({l.hwnd, l.message});
    return seen;
}

TEST(WindowActivation, TheActiveWindowGoingGivesUpActivationBeforeTheFocus) {
    const std::vector<UINT> kinds = {WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_NCACTIVATE, WM_ACTIVATE,
                                     WM_ACTIVATEAPP, WM_KILLFOCUS,     WM_DESTROY,          WM_NCDESTROY};
    // The cleanup object lives inside the loop, so each round begins with its own window and ends
    // with none left over.
    for (bool destroy : {false, true}) {
        Cleanup keep;
        HWND top = keep(wintest::MakeTop("only", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
        HWND child = wintest::MakeChild(top, 1);
        SetFocus(child);
        wintest::Log().clear();
        if (destroy)
            DestroyWindow(top);
        else
            ShowWindow(top, SW_HIDE);
        // A top-level window is hidden without WM_SHOWWINDOW when it is destroyed.
        const std::pair<HWND, UINT> hidden[] = {{top, WM_SHOWWINDOW},       {top, WM_WINDOWPOSCHANGING}, {top, WM_WINDOWPOSCHANGED},
                                                {top, WM_NCACTIVATE},       {top, WM_ACTIVATE},          {top, WM_ACTIVATEAPP},
                                                {child, WM_KILLFOCUS}};
        // Compared with hiding, the list lacks WM_SHOWWINDOW and goes on with the destruction. In
        // both, the window is taken off the screen first, then gives up activation, and only then
        // does the child lose the focus.
        const std::pair<HWND, UINT> destroyed[] = {{top, WM_WINDOWPOSCHANGING}, {top, WM_WINDOWPOSCHANGED}, {top, WM_NCACTIVATE},
                                                   {top, WM_ACTIVATE},          {top, WM_ACTIVATEAPP},       {child, WM_KILLFOCUS},
                                                   {top, WM_DESTROY},           {child, WM_DESTROY},         {child, WM_NCDESTROY},
                                                   {top, WM_NCDESTROY}};
        std::vector<std::pair<HWND, UINT>> expected = destroy ? std::vector<std::pair<HWND, UINT>>(std::begin(destroyed), std::end(destroyed))
                                                              : std::vector<std::pair<HWND, UINT>>(std::begin(hidden), std::end(hidden));
        EXPECT_EQ(Seen(kinds), expected) << (destroy ? "destroyed" : "hidden");
        // No other window is there to take over, so the thread is left without an active one.
        EXPECT_EQ(GetActiveWindow(), nullptr);
    }
}

TEST(WindowLife, AVisibleChildThatIsDestroyedHidesFirst) {
    Cleanup keep;
    HWND top = keep(wintest::MakeTop("t", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    HWND child = wintest::MakeChild(top, 1);
    SetFocus(child);
    wintest::Log().clear();
    DestroyWindow(child);
    // The parent hears of the destruction before anything happens to the child. A child does get
    // WM_SHOWWINDOW, unlike a top-level window, and the focus has passed to the parent before
    // WM_DESTROY arrives.
    EXPECT_EQ(Seen({WM_PARENTNOTIFY, WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_KILLFOCUS, WM_SETFOCUS, WM_DESTROY,
                    WM_NCDESTROY}),
              (std::vector<std::pair<HWND, UINT>>{{top, WM_PARENTNOTIFY},
                                                   {child, WM_SHOWWINDOW},
                                                   {child, WM_WINDOWPOSCHANGING},
                                                   {child, WM_WINDOWPOSCHANGED},
                                                   {child, WM_KILLFOCUS},
                                                   {top, WM_SETFOCUS},
                                                   {child, WM_DESTROY},
                                                   {child, WM_NCDESTROY}}));
    auto shown = std::find_if(wintest::Log().begin(), wintest::Log().end(), [](auto& l) { return l.message == WM_SHOWWINDOW; });
    // FALSE in wParam marks the message as hiding; the kind of message alone would not tell it
    // from showing.
    EXPECT_EQ(shown->wParam, static_cast<WPARAM>(FALSE));
}

TEST(WindowRects, AResizableWindowIsAskedForItsLimitsWhenItsSizeChanges) {
    struct Case {
        DWORD style;
        int cx;
        bool asked;
        int width;  // after the change
    } cases[] = {
        {WS_OVERLAPPEDWINDOW, 50, true, 112},           // kept at the minimum tracking size
        {WS_POPUP | WS_THICKFRAME, 200, true, 200},     //
        {WS_POPUP | WS_BORDER, 50, false, 50},          // not resizable: not asked, not kept
        {WS_OVERLAPPEDWINDOW, 300, false, 300},         // the same size: nothing asked
    };
    for (const Case& c : cases) {
        Cleanup keep;
        // Every case starts from a fresh window of 300 by 200 at the origin. The height stays the
        // same and the position changes each time, so the style and the new width alone decide
        // whether the limits are asked for.
        HWND top = keep(wintest::MakeTop("t", c.style, nullptr, 0, 0, 300, 200));
        wintest::Log().clear();
        MoveWindow(top, 10, 10, c.cx, 200, TRUE);
        // When the limits are asked for, it happens after the change is announced and before it is
        // made, so the answer can still alter the size. That is how a request for 50 ends at 112.
        std::vector<UINT> expected = c.asked ? std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_GETMINMAXINFO, WM_WINDOWPOSCHANGED}
                                             : std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED};
        EXPECT_EQ(Messages(top, {WM_WINDOWPOSCHANGING, WM_GETMINMAXINFO, WM_WINDOWPOSCHANGED}), expected) << c.style << " " << c.cx;
        RECT r;
        GetWindowRect(top, &r);
        EXPECT_EQ(r.right - r.left, c.width);
    }
}

}  // namespace window_test
