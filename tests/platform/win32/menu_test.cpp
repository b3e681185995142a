// Menus from resources and built by the program, popup menus tracked for a person's choice,
// accelerator tables, module cursors and icons, and the key state the test driver holds.
#include <variant>

#include "platform/win32/automation/automation.h"
#include "platform/win32/winres.h"
#include "tests/platform/win32/window_test_support.h"

namespace menu_test {

using wintest::Cleanup;

// The handle is a made-up number: SetUp registers the resources under it and the loads below pass
// the same value to find them again.
const HINSTANCE kModule = reinterpret_cast<HINSTANCE>(0x7710);

// The nesting is written as a flat list. An entry with MF_POPUP opens a level whose items follow
// at once, and MF_END marks the last item of its level. So "Context" is the single item of the
// bar, 3473 closes "&More", and the separator and 3429 belong to "Context" again, which ends up
// with four items at positions 0 to 3. Moving or dropping an MF_END shifts the items after it to
// another level.
const MENUTEMPLATEITEM kContext[] = {
    {MF_POPUP | MF_END, 0, "Context"},
    {MF_STRING, 3427, "&Add"},
    {MF_POPUP, 0, "&More"},
    {MF_STRING, 3434, "Add Directly &Related"},
    {MF_STRING | MF_END, 3473, "Add &Contents"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING | MF_GRAYED | MF_END, 3429, "Remo&ve"},
};

// The two cursors have different hot spots so that a test can tell which one it got. The ids 3107
// and 105 are missing here, and the tests of failing loads depend on that.
const RESOURCEENTRY kResources[] = {
    {.type = RT_MENU, .id = 3106, .menu = kContext, .menuCount = sizeof kContext / sizeof kContext[0]},
    {.type = RT_CURSOR, .id = 104, .width = 32, .height = 32, .hotX = 1, .hotY = 1},
    {.type = RT_CURSOR, .id = 106, .width = 32, .height = 32, .hotX = 15, .hotY = 15},
    {.type = RT_ICON, .id = 3151, .width = 32, .height = 32},
    {.type = RT_BITMAP, .id = 3104, .width = 224, .height = 16, .bitsPerPixel = 4},
};

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterModuleResources(kModule, kResources, sizeof kResources / sizeof kResources[0]); }
    void TearDown() override { UnregisterModuleResources(kModule); }
    // The flags decide whether item is a position or a command id. Texts of up to 63 characters
    // fit with their terminator; a longer one would be cut.
    std::string Text(HMENU menu, UINT item, UINT flags) {
        char text[64];
        GetMenuStringA(menu, item, text, sizeof text, flags);
        return text;
    }
};

TEST_F(MenuTest, AMenuResourceLoadsWithItsPopups) {
    HMENU bar = LoadMenuA(kModule, MAKEINTRESOURCEA(3106));
    ASSERT_TRUE(bar);
    EXPECT_EQ(GetMenuItemCount(bar), 1);
    EXPECT_EQ(GetMenuItemID(bar, 0), static_cast<UINT>(-1));  // a popup has no command
    HMENU context = GetSubMenu(bar, 0);
    ASSERT_TRUE(context);
    EXPECT_EQ(GetMenuItemCount(context), 4);
    // For a popup item the state carries the number of its items in the high byte and the flags in
    // the low byte: four items give 0x400, and with MF_POPUP 0x10 that makes 0x410.
    EXPECT_EQ(GetMenuState(bar, 0, MF_BYPOSITION), static_cast<UINT>((4 << 8) | MF_POPUP));
    EXPECT_EQ(GetMenuItemID(context, 0), 3427u);
    EXPECT_EQ(Text(context, 1, MF_BYPOSITION), "&More");
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(context, 1)), 2);
    EXPECT_EQ(GetMenuState(context, 2, MF_BYPOSITION), MF_SEPARATOR);
    // By command the popups are searched too.
    EXPECT_EQ(Text(bar, 3473, MF_BYCOMMAND), "Add &Contents");
    EXPECT_EQ(GetMenuState(bar, 3429, MF_BYCOMMAND), MF_GRAYED);
    // An unknown command is reported as all bits set, because 0 is already the state of a plain
    // enabled item.
    EXPECT_EQ(GetMenuState(bar, 9999, MF_BYCOMMAND), static_cast<UINT>(-1));
    // A null buffer asks for the length alone: "&Add" counts four characters, the ampersand
    // included and the terminator not.
    EXPECT_EQ(GetMenuStringA(context, 3427, nullptr, 0, MF_BYCOMMAND), 4);  // its length
    EXPECT_TRUE(DestroyMenu(bar));
    EXPECT_FALSE(IsMenu(context));  // popups go with their menu
    EXPECT_EQ(GetMenuItemCount(context), -1);
    EXPECT_EQ(LoadMenuA(kModule, MAKEINTRESOURCEA(3107)), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
}

TEST_F(MenuTest, ItemsAreInsertedRemovedDeletedAndGreyed) {
    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING, 10, "ten");
    AppendMenuA(menu, MF_STRING, 30, "thirty");
    // Position 1 lies between the two items, so the commands are now 10, 20, 30. The next
    // insertion goes by command and puts 5 in front of 10.
    InsertMenuA(menu, 1, MF_BYPOSITION | MF_STRING, 20, "twenty");
    InsertMenuA(menu, 10, MF_BYCOMMAND | MF_STRING, 5, "five");  // before the item of command 10
    HMENU sub = CreatePopupMenu();
    AppendMenuA(sub, MF_STRING, 41, "inner");
    // Position -1 means the end. With MF_POPUP the id parameter carries the popup's handle, and
    // from here on the popup belongs to menu and is destroyed with it.
    InsertMenuA(menu, static_cast<UINT>(-1), MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "sub");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    // No item has command 99, so there is no place to insert before and nothing is added; the list
    // of texts below would show "nowhere" otherwise.
    EXPECT_FALSE(InsertMenuA(menu, 99, MF_BYCOMMAND | MF_STRING, 6, "nowhere"));
    std::vector<std::string> texts;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) texts.push_back(Text(menu, static_cast<UINT>(i), MF_BYPOSITION));
    EXPECT_EQ(texts, (std::vector<std::string>{"five", "ten", "twenty", "thirty", "sub", ""}));

    EXPECT_EQ(EnableMenuItem(menu, 20, MF_BYCOMMAND | MF_GRAYED), static_cast<BOOL>(MF_ENABLED));  // the previous state
    EXPECT_EQ(EnableMenuItem(menu, 20, MF_BYCOMMAND | MF_ENABLED), static_cast<BOOL>(MF_GRAYED));
    EXPECT_EQ(EnableMenuItem(menu, 41, MF_BYCOMMAND | MF_DISABLED), static_cast<BOOL>(MF_ENABLED));  // inside the popup
    EXPECT_EQ(GetMenuState(sub, 0, MF_BYPOSITION), MF_DISABLED);
    // A missing item gives -1, which stays distinct from MF_ENABLED, whose value is 0.
    EXPECT_EQ(EnableMenuItem(menu, 77, MF_BYCOMMAND | MF_GRAYED), -1);

    // Position 4 is "sub", after five, ten, twenty and thirty. Until it is inserted again below,
    // no menu owns the popup.
    EXPECT_TRUE(RemoveMenu(menu, 4, MF_BYPOSITION));  // the popup item goes, the popup stays
    EXPECT_TRUE(IsMenu(sub));
    InsertMenuA(menu, 0, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "sub again");
    EXPECT_TRUE(DeleteMenu(menu, 0, MF_BYPOSITION));  // deleting destroys it
    EXPECT_FALSE(IsMenu(sub));
    EXPECT_TRUE(DeleteMenu(menu, 30, MF_BYCOMMAND));
    EXPECT_FALSE(DeleteMenu(menu, 30, MF_BYCOMMAND));
    // Six items, less the removed popup, plus the same one inserted again, less that one deleted
    // and less command 30, leave five, ten, twenty and the separator.
    EXPECT_EQ(GetMenuItemCount(menu), 4);
    DestroyMenu(menu);
}

// Records what the owner of a popup menu hears; greys command 3473 when the menu opens, as a
// handler of WM_INITMENUPOPUP may.
std::vector<std::pair<UINT, WPARAM>> g_heard;
LRESULT CALLBACK OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Just these messages are recorded, so that creation, activation and painting of the window do
    // not disturb the exact comparison in the test.
    if (message == WM_ENTERMENULOOP || message == WM_INITMENUPOPUP || message == WM_UNINITMENUPOPUP || message == WM_EXITMENULOOP ||
        message == WM_COMMAND || message == WM_USER)
        g_heard.push_back({message, wParam});
    // For this message wParam is the menu that is opening. The search by command goes down into
    // its popups, which is how 3473 inside "&More" is reached from the context menu.
    if (message == WM_INITMENUPOPUP) EnableMenuItem(reinterpret_cast<HMENU>(wParam), 3473, MF_BYCOMMAND | MF_GRAYED);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST_F(MenuTest, TrackingAPopupMenuGivesThePersonsChoice) {
    automation::Session session;
    Cleanup keep;
    WNDCLASSA wc{0, OwnerProc, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, "MenuOwner"};
    RegisterClassA(&wc);
    HWND owner = keep(CreateWindowExA(0, "MenuOwner", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr,
                                      nullptr, nullptr));
    HMENU bar = LoadMenuA(kModule, MAKEINTRESOURCEA(3106));
    HMENU context = GetSubMenu(bar, 0);
    // The value returned and the command chosen are kept apart because they differ without
    // TPM_RETURNCMD: the call then returns TRUE and the command arrives as WM_COMMAND.
    struct Case {
        std::variant<UINT, std::string> choice;  // nothing waiting when 0
        UINT flags;
        BOOL result;
        UINT chosen;
    } cases[] = {
        {3434u, TPM_RETURNCMD | TPM_RIGHTBUTTON, 3434, 3434},  // from the inner popup
        {std::string("Add"), TPM_RETURNCMD, 3427, 3427},       // by its text
        {3473u, TPM_RETURNCMD, 0, 0},                          // greyed by the owner while opening
        {3429u, TPM_RETURNCMD, 0, 0},                          // greyed in the resource
        {0u, TPM_RETURNCMD, 0, 0},                             // dismissed
        {3427u, TPM_RIGHTBUTTON, TRUE, 3427},                  // posted to the owner
    };
    for (const Case& c : cases) {
        g_heard.clear();
        if (const UINT* id = std::get_if<UINT>(&c.choice)) {
            // The choice has to be waiting before the menu is tracked, since TrackPopupMenu does
            // not return until the menu has closed.
            if (*id) automation::ChooseMenuCommand(*id);
        } else {
            automation::ChooseMenuCommand(std::get<std::string>(c.choice));
        }
        EXPECT_EQ(TrackPopupMenu(context, c.flags, 50, 60, 0, owner, nullptr), c.result);
        // This message marks the end of the queue at this moment. Posted messages are handed out
        // in order, so a WM_COMMAND recorded before it was already posted when TrackPopupMenu
        // returned.
        PostMessageA(owner, WM_USER, 0, 0);  // as a host does right after
        wintest::Drain();
        std::vector<std::pair<UINT, WPARAM>> expected{{WM_ENTERMENULOOP, TRUE},
                                                      {WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(context)},
                                                      {WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(context)},
                                                      {WM_EXITMENULOOP, TRUE}};
        // This holds for the last case alone, where the owner hears the four menu messages, then
        // WM_COMMAND with 3427, then WM_USER.
        if (!(c.flags & TPM_RETURNCMD) && c.chosen) expected.push_back({WM_COMMAND, c.chosen});  // before what was posted after
        expected.push_back({WM_USER, 0});
        EXPECT_EQ(g_heard, expected) << c.chosen;
        ASSERT_FALSE(automation::PopupMenus().empty());
        EXPECT_EQ(automation::PopupMenus().back().chosen, c.chosen);
    }
    auto menu = automation::PopupMenus().front();
    EXPECT_EQ(menu.owner, owner);
    EXPECT_EQ(menu.point.x, 50);
    ASSERT_EQ(menu.items.size(), 4u);  // as the person saw it, the owner's greying included
    // Item 1 is "&More" and its item 1 is 3473, greyed by OwnerProc while the menu opened. Item 3
    // below is 3429, which the resource itself greys.
    EXPECT_EQ(menu.items[1].items[1].state, MF_GRAYED);
    EXPECT_EQ(menu.items[3].state, MF_GRAYED);
    // Without notifications the owner hears nothing, not even the command.
    g_heard.clear();
    automation::ChooseMenuCommand(3427);
    // TPM_RETURNCMD still hands the choice to the caller, so the command is not lost although the
    // owner is told nothing.
    EXPECT_EQ(TrackPopupMenu(context, TPM_NONOTIFY | TPM_RETURNCMD, 0, 0, 0, owner, nullptr), 3427);
    EXPECT_TRUE(g_heard.empty());
    // The context menu is a popup of the bar and goes with it, so it needs no call of its own.
    DestroyMenu(bar);
    UnregisterClassA("MenuOwner", nullptr);
}

TEST_F(MenuTest, AcceleratorsTurnKeysIntoCommands) {
    automation::Session session;
    Cleanup keep;
    HWND window = keep(wintest::MakeTop("keys", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    // With FVIRTKEY an entry names a key and is compared with key-down messages; without it the
    // entry names a character and is compared with WM_CHAR or WM_SYSCHAR.
    const ACCEL entries[] = {{FVIRTKEY | FALT, 'F', 1000}, {FVIRTKEY | FCONTROL, 'S', 1001}, {0, 'x', 1002}, {FALT, 'y', 1003}};
    HACCEL table = CreateAcceleratorTableA(entries, 4);
    ASSERT_TRUE(table);
    // Without a destination the call copies nothing and returns the number of entries.
    EXPECT_EQ(CopyAcceleratorTableA(table, nullptr, 0), 4);
    struct Case {
        UINT message;
        WPARAM key;
        UINT modifiers;
        int command;  // 0: not translated
    } cases[] = {
        {WM_SYSKEYDOWN, 'F', automation::kAlt, 1000},
        {WM_KEYDOWN, 'F', 0, 0},                         // Alt is part of the key
        {WM_KEYDOWN, 'S', automation::kCtrl, 1001},
        {WM_KEYDOWN, 'S', automation::kCtrl | automation::kShift, 0},  // exactly the modifiers asked
        {WM_CHAR, 'x', 0, 1002},
        {WM_CHAR, 'X', 0, 0},                            // characters match exactly
        {WM_SYSCHAR, 'y', automation::kAlt, 1003},
        {WM_KEYUP, 'S', automation::kCtrl, 0},
    };
    for (const Case& c : cases) {
        // The modifiers are held for one round of the loop, so those of one case do not reach the
        // next.
        automation::HoldKeys held(c.modifiers);
        wintest::Log().clear();
        // Bit 29 of a key message says that Alt was down. The message is built by hand, so the bit
        // has to be set here to agree with the held keys.
        LPARAM lParam = (c.modifiers & automation::kAlt) ? (1 << 29) : 0;
        MSG msg{window, c.message, c.key, lParam, 0, {}};
        EXPECT_EQ(TranslateAcceleratorA(window, table, &msg), c.command ? 1 : 0) << c.message << " " << c.key;
        // WM_COMMAND is sent, not posted, so it is in the log as soon as the call returns and no
        // queue has to be drained. It is searched for because other messages may be logged beside
        // it.
        auto command = std::find_if(wintest::Log().begin(), wintest::Log().end(), [](auto& l) { return l.message == WM_COMMAND; });
        if (c.command) {
            ASSERT_NE(command, wintest::Log().end());
            // The low word is the command and the high word is 1 for an accelerator, where a menu
            // would give 0: command 1000 arrives as 0x103E8.
            EXPECT_EQ(command->wParam, MAKEWPARAM(c.command, 1));  // marked as from an accelerator
        } else {
            EXPECT_EQ(command, wintest::Log().end());
        }
    }
    EXPECT_TRUE(DestroyAcceleratorTable(table));
    MSG msg{window, WM_CHAR, 'x', 0, 0, {}};
    // The same key gave command 1002 above, so the 0 here comes from the destroyed table and not
    // from the key.
    EXPECT_EQ(TranslateAcceleratorA(window, table, &msg), 0);
}

TEST_F(MenuTest, CursorsAndIconsOfTheModuleAndTheSystem) {
    HCURSOR plus = LoadCursorA(kModule, MAKEINTRESOURCEA(104));
    ASSERT_TRUE(plus);
    EXPECT_EQ(LoadCursorA(kModule, MAKEINTRESOURCEA(104)), plus);  // shared: loaded once
    // The string "#106" names the same resource as the number 106. The icon has no hot spot in its
    // entry: 32 by 32 pixels give the centre 16, 16.
    struct Case {
        HICON handle;
        BOOL icon;
        DWORD x, y;
    } cases[] = {{plus, FALSE, 1, 1},
                 {LoadCursorA(kModule, "#106"), FALSE, 15, 15},
                 {LoadIconA(kModule, MAKEINTRESOURCEA(3151)), TRUE, 16, 16},  // an icon's hot spot is its centre
                 {static_cast<HICON>(LoadImageA(kModule, MAKEINTRESOURCEA(104), IMAGE_CURSOR, 0, 0, LR_SHARED)), FALSE, 1, 1}};
    for (const Case& c : cases) {
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(c.handle, &info));
        EXPECT_EQ(info.fIcon, c.icon);
        EXPECT_EQ(info.xHotspot, c.x);
        EXPECT_EQ(info.yHotspot, c.y);
        // GetIconInfo makes new bitmaps that the caller must delete. The colour bitmap can be null
        // for a black and white cursor, and deleting null merely fails.
        DeleteObject(info.hbmMask);
        DeleteObject(info.hbmColor);
    }
    EXPECT_EQ(LoadCursorA(kModule, MAKEINTRESOURCEA(105)), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    // A null module asks for the system's own cursors, which must not be mixed up with those of
    // the module.
    EXPECT_NE(LoadCursorA(nullptr, IDC_ARROW), plus);
    HBITMAP strip = LoadBitmapA(kModule, MAKEINTRESOURCEA(3104));
    BITMAP bm{};
    GetObjectA(strip, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 224);
    EXPECT_EQ(bm.bmBitsPixel, 4);
    DeleteObject(strip);

    HCURSOR wait = LoadCursorA(nullptr, IDC_WAIT);
    // SetCursor returns the cursor it replaces. The first one is kept and put back at the end, so
    // that this test leaves the cursor as it found it.
    HCURSOR before = SetCursor(wait);
    EXPECT_EQ(GetCursor(), wait);
    EXPECT_EQ(SetCursor(plus), wait);
    EXPECT_EQ(GetCursor(), plus);
    SetCursor(before);
}

TEST_F(MenuTest, TheKeysTheDriverHoldsAreTheKeyStateAndAWindowWithTheCaptureIsNotAskedForACursor) {
    automation::Session session;
    Cleanup keep;
    // The window covers the screen from 0, 0 to 200, 200 without a frame, so the points injected
    // below fall in its client area.
    HWND window = keep(wintest::MakeTop("keys", WS_POPUP | WS_VISIBLE, nullptr, 0, 0, 200, 200));
    {
        automation::HoldKeys held(automation::kShift | automation::kCtrl);
        // The high bit of the state means that the key is down, which makes the signed result
        // negative; a key that is up gives zero or more.
        EXPECT_LT(GetKeyState(VK_SHIFT), 0);
        EXPECT_LT(GetKeyState(VK_CONTROL), 0);
        EXPECT_GE(GetKeyState(VK_MENU), 0);
        wintest::Log().clear();
        headless::InjectMouse(WM_LBUTTONDOWN, POINT{20, 20});
        headless::InjectMouse(WM_LBUTTONUP, POINT{20, 20});
        wintest::Drain();
        auto down = std::find_if(wintest::Log().begin(), wintest::Log().end(), [](auto& l) { return l.message == WM_LBUTTONDOWN; });
        ASSERT_NE(down, wintest::Log().end());
        // Mouse messages carry the held modifiers beside the button: 1 for the left button, 4 for
        // Shift and 8 for Ctrl make 13.
        EXPECT_EQ(down->wParam, static_cast<WPARAM>(MK_LBUTTON | MK_SHIFT | MK_CONTROL));
        POINT cursor{};
        GetCursorPos(&cursor);
        EXPECT_EQ(cursor.x, 20);  // where the driver moved the mouse
    }
    // The held keys end with the block above, so both must read as up again.
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);
    for (bool captured : {true, false}) {
        if (captured) SetCapture(window);
        else ReleaseCapture();
        wintest::Log().clear();
        // The point is 31 in the first round and 30 in the second, so the mouse really moves both
        // times.
        headless::InjectMouse(WM_MOUSEMOVE, POINT{30 + captured, 30});
        wintest::Drain();
        // With the capture the list must be empty, and without it there must be at least one
        // WM_SETCURSOR, so comparing with captured covers both rounds.
        EXPECT_EQ(wintest::Messages(window, {WM_SETCURSOR}).empty(), captured);
    }
}

}  // namespace menu_test
