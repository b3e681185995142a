// Bringing a window to the foreground (restored when minimized; a destroyed window stays behind)
// and merging menus (where the source's items land, what they carry, and the separator below the
// top level).
#include "foundation/nwindowmenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mfc/afxctrl.h"
#include "platform/win32/winshell.h"
#include "platform/win32/winuser.h"

namespace nwindowmenu_test {

// ---- Foreground ----------------------------------------------------------------------------------

class Foreground : public ::testing::Test
{
protected:
    // The handle goes into m_windows at once, so TearDown destroys the window even when an ASSERT
    // ends the test early.
    HWND MakeTop(const char* caption, DWORD style)
    {
        HWND window = CreateWindowExA(0, "#32770", caption, style, 0, 0, 100, 80, nullptr, nullptr, nullptr, nullptr);
        m_windows.push_back(window);
        return window;
    }
    void TearDown() override
    {
        // A test may already have destroyed one of its windows. DestroyWindow then fails on the
        // stale handle and the loop goes on to the next.
        for (HWND window : m_windows) {
            DestroyWindow(window);
        }
    }

    std::vector<HWND> m_windows;
};

TEST_F(Foreground, AVisibleWindowComesToTheForeground)
{
    HWND first = MakeTop("first", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND second = MakeTop("second", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    // The window made last may already be in front, so the first one is put there to give the next
    // call a change to make.
    ASSERT_TRUE(SetForegroundWindow(first));
    EXPECT_EQ(NSetForegroundWindow(second), 1);
    EXPECT_EQ(GetForegroundWindow(), second);
    EXPECT_EQ(NSetForegroundWindow(second), 1) << "already in the foreground";
}

TEST_F(Foreground, AMinimizedWindowIsRestored)
{
    HWND first = MakeTop("first", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND minimized = MakeTop("minimized", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ShowWindow(minimized, SW_SHOWMINIMIZED);
    // With another window in front, the minimized one has to be both restored and brought forward.
    ASSERT_TRUE(SetForegroundWindow(first));
    EXPECT_EQ(NSetForegroundWindow(minimized), 1);
    EXPECT_FALSE(IsIconic(minimized));
    EXPECT_EQ(GetForegroundWindow(), minimized);
}

TEST_F(Foreground, ADestroyedWindowStaysBehind)
{
    HWND first = MakeTop("first", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND gone = MakeTop("gone", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    // The handle keeps its value, here and in m_windows, but no longer names a window.
    DestroyWindow(gone);
    ASSERT_TRUE(SetForegroundWindow(first));
    EXPECT_EQ(NSetForegroundWindow(gone), 0);
    EXPECT_EQ(GetForegroundWindow(), first);
}

// ---- Merging menus -------------------------------------------------------------------------------

// A menu item in words: its text ("-" for a separator) with "(g)" when grayed and "#id" for a
// command, and a popup's items in brackets.
std::string Describe(HMENU menu)
{
    std::string text;
    const int count = GetMenuItemCount(menu);
    for (int position = 0; position < count; ++position) {
        if (position > 0) {
            text += ", ";
        }
        // The buffer starts as an empty string, so an item whose text cannot be read adds no name.
        char name[64] = "";
        GetMenuStringA(menu, position, name, sizeof name, MF_BYPOSITION);
        const UINT state = GetMenuState(menu, position, MF_BYPOSITION);
        if (state & MF_SEPARATOR) {
            text += "-";
            // A separator has neither a name nor an id worth printing, so the suffixes below are
            // skipped for it.
            continue;
        }
        text += name;
        if (state & MF_GRAYED) {
            text += "(g)";
        }
        // A popup has no command id of its own, so its items are described by recursion instead,
        // as in "More [Deep #120]".
        if (state & MF_POPUP) {
            text += " [" + Describe(GetSubMenu(menu, position)) + "]";
        } else {
            text += " #" + std::to_string(GetMenuItemID(menu, position));
        }
    }
    return text;
}

// A popup with command items named "name:id", "-" for a separator.
HMENU MakePopup(std::initializer_list<std::pair<const char*, UINT>> items)
{
    // The caller appends the popup to a menu, which then owns it and destroys it along with
    // itself.
    HMENU popup = CreatePopupMenu();
    for (const auto& [name, id] : items) {
        // The id of a separator is ignored; the callers pass 0.
        if (std::string(name) == "-") {
            AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
        } else {
            AppendMenuA(popup, MF_STRING, id, name);
        }
    }
    return popup;
}

void AppendPopup(CMenu& menu, const char* text, HMENU popup, UINT flags = 0)
{
    // With MF_POPUP the id argument carries the submenu's handle, hence the cast. From then on the
    // popup belongs to the menu.
    menu.AppendMenu(MF_POPUP | flags, reinterpret_cast<UINT_PTR>(popup), text);
}

TEST(NMergeMenu, PopupsGoBeforeTheWindowMenuAndCarryTheirItems)
{
    CMenu target;
    target.CreateMenu();
    AppendPopup(target, "&File", MakePopup({{"&New", 1}}));
    AppendPopup(target, "&Window", MakePopup({{"&Cascade", 2}}));
    AppendPopup(target, "&Help", MakePopup({{"&About", 3}}));
    CMenu source;
    source.CreateMenu();
    AppendPopup(source, "File", MakePopup({{"Open", 100}, {"-", 0}, {"Exit", 101}}));
    // Grayed by position, since a popup has no command id to find it by. The merged popup must
    // show the same state.
    source.EnableMenuItem(0, MF_BYPOSITION | MF_GRAYED);
    HMENU tools = MakePopup({{"Options", 110}});
    // A popup inside a popup: the merge has to carry over nested levels too, not just the items
    // directly below "Tools".
    AppendMenuA(tools, MF_POPUP, reinterpret_cast<UINT_PTR>(MakePopup({{"Deep", 120}})), "More");
    AppendPopup(source, "Tools", tools);
    CheckMenuItem(tools, 110, MF_BYCOMMAND | MF_CHECKED);

    EXPECT_EQ(NMergeMenu(&target, &source, true), 1);
    // The source's two popups take positions 1 and 2, and "&Window" moves from 1 to 3. The
    // assertions below count on these positions.
    EXPECT_EQ(Describe(target), "&File [&New #1], File(g) [Open #100, -, Exit #101], "
                                "Tools [Options #110, More [Deep #120]], &Window [&Cascade #2], &Help [&About #3]");
    // Describe prints no check marks, so the checked "Options" item is tested separately.
    EXPECT_TRUE(GetMenuState(GetSubMenu(target, 2), 0, MF_BYPOSITION) & MF_CHECKED);
    // The target's popups are its own: the source goes and they stay.
    EXPECT_NE(GetSubMenu(target, 1), GetSubMenu(source, 0));
    // Destroying a menu destroys its submenus as well. Had the target taken over the source's
    // handles, its merged popups would now be gone.
    source.DestroyMenu();
    // The first 20 characters reach just into the first merged popup: 17 for "&File [&New #1], "
    // and 3 for "Fil".
    EXPECT_EQ(Describe(target).substr(0, 20), "&File [&New #1], Fil");
    EXPECT_TRUE(IsMenu(GetSubMenu(target, 2)));
}

TEST(NMergeMenu, WhereTheItemsLand)
{
    struct MergeCase
    {
        const char* name;
        std::vector<const char*> target;  // top-level command items (ids 1, 2 ...)
        // Passed on as NMergeMenu's third argument. When false, the source's items go to the front
        // and a separator follows them, provided the target had items.
        bool topLevel;
        const char* expected;
    };
    // The source: a command "Cmd #50" and a popup "Pop" with "In #51".
    const MergeCase cases[] = {
        {"before Help", {"&Edit", "&Help"}, true, "&Edit #1, Cmd #50, Pop [In #51], &Help #2"},
        {"before ?", {"&Edit", "?", "&Window"}, true, "&Edit #1, Cmd #50, Pop [In #51], ? #2, &Window #3"},
        {"neither: the command at the front", {"&Edit", "&View"}, true, "Cmd #50, Pop [In #51], &Edit #1, &View #2"},
        {"an empty target", {}, true, "Cmd #50, Pop [In #51]"},
        {"below the top level", {"Alpha"}, false, "Cmd #50, Pop [In #51], Alpha #1, -"},
        {"below the top level, empty", {}, false, "Cmd #50, Pop [In #51]"},
    };
    for (const MergeCase& test : cases) {
        SCOPED_TRACE(test.name);
        CMenu target;
        // The target is a popup menu in every case, the top-level ones included, so only the flag
        // differs.
        target.CreatePopupMenu();
        // The target's own items are numbered from 1 in order, so the expected text shows where
        // each of them ended up.
        UINT id = 1;
        for (const char* text : test.target) {
            target.AppendMenu(MF_STRING, id++, text);
        }
        CMenu source;
        source.CreatePopupMenu();
        source.AppendMenu(MF_STRING, 50, "Cmd");
        AppendPopup(source, "Pop", MakePopup({{"In", 51}}));
        EXPECT_EQ(NMergeMenu(&target, &source, test.topLevel), 1);
        EXPECT_EQ(Describe(target), test.expected);
    }
}

TEST(NMergeMenu, AnEmptySourceChangesNothing)
{
    CMenu target;
    target.CreatePopupMenu();
    target.AppendMenu(MF_STRING, 1, "Alpha");
    CMenu source;
    source.CreatePopupMenu();
    // Below the top level a merge into a filled target normally adds a separator. With nothing to
    // set apart none may appear, and the result is still 1.
    EXPECT_EQ(NMergeMenu(&target, &source, false), 1);
    EXPECT_EQ(Describe(target), "Alpha #1");
}

} // namespace nwindowmenu_test
