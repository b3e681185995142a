// The list view in report view as a conformance suite: for each action a person or the program
// takes, the notifications that reach the parent are compared with a table, in order, with the
// items and states they carry.
#include <optional>
#include <ostream>

#include "platform/win32/automation/automation.h"
#include "tests/platform/win32/notifications.h"
#include "tests/platform/win32/window_test_support.h"
#include "tests/support/threadedsuite.h"

namespace listview_test {

constexpr int kList = 9844;

// A notification as the parent saw it: its code, the item and sub-item, and for item changes the
// new and old states.
struct Seen {
    UINT code;
    int item = -1;
    int sub = 0;
    UINT newState = 0;
    UINT oldState = 0;
    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& s) {
    return out << "{" << static_cast<int>(s.code) << " item " << s.item << " sub " << s.sub << " new " << s.newState << " old "
               << s.oldState << "}";
}

Seen Changing(int item, UINT newState, UINT oldState) { return {LVN_ITEMCHANGING, item, 0, newState, oldState}; }
Seen Changed(int item, UINT newState, UINT oldState) { return {LVN_ITEMCHANGED, item, 0, newState, oldState}; }
// Both notifications of one change.
void Change(std::vector<Seen>& t, int item, UINT newState, UINT oldState) {
    t.push_back(Changing(item, newState, oldState));
    t.push_back(Changed(item, newState, oldState));
}
Seen Click(UINT code, int item, int sub = 0) { return {code, item, sub, 0, 0}; }
Seen Key(WORD key) { return {LVN_KEYDOWN, static_cast<int>(key), 0, 0, 0}; }
Seen Plain(UINT code) { return {code, -1, 0, 0, 0}; }

constexpr UINT kSF = LVIS_SELECTED | LVIS_FOCUSED;
constexpr UINT kS = LVIS_SELECTED;
constexpr UINT kF = LVIS_FOCUSED;

// What the host answers and keeps.
struct Host {
    std::vector<Seen> seen;
    bool acceptEdit = true;
    bool refuseEdit = false;
    LRESULT rightClickAnswer = 0;
    std::string endText = "(none)";  // the text LVN_ENDLABELEDIT carried; "(null)" for none
    int dispinfoAsks = 0;
    std::vector<DRAWITEMSTRUCT> drawn;
} g_host;

LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NOTIFY: {
            auto* header = reinterpret_cast<NMHDR*>(lParam);
            if (header->idFrom == 0) g_host.seen.push_back(Plain(header->code));  // the list's header
            if (header->idFrom != kList) return 0;
            switch (header->code) {
                case LVN_GETDISPINFOA: {
                    // Callback texts are "r<row>c<sub>", callback images the row number.
                    auto* info = reinterpret_cast<NMLVDISPINFOA*>(lParam);
                    ++g_host.dispinfoAsks;
                    if (info->item.mask & LVIF_TEXT) {
                        std::string text = "r" + std::to_string(info->item.iItem) + "c" + std::to_string(info->item.iSubItem);
                        wintest::CopyDisplayText(text, info->item.pszText, info->item.cchTextMax);
                    }
                    if (info->item.mask & LVIF_IMAGE) info->item.iImage = info->item.iItem;
                    return 0;
                }
                case LVN_ITEMCHANGING:
                case LVN_ITEMCHANGED:
                case LVN_INSERTITEM:
                case LVN_DELETEITEM:
                case LVN_DELETEALLITEMS:
                case LVN_BEGINDRAG:
                case LVN_COLUMNCLICK: {
                    auto* n = reinterpret_cast<NMLISTVIEW*>(lParam);
                    g_host.seen.push_back({header->code, n->iItem, n->iSubItem, n->uNewState, n->uOldState});
                    return 0;
                }
                case NM_CLICK:
                case NM_DBLCLK:
                case NM_RCLICK:
                case LVN_ITEMACTIVATE: {
                    auto* n = reinterpret_cast<NMITEMACTIVATE*>(lParam);
                    g_host.seen.push_back(Click(header->code, n->iItem, n->iSubItem));
                    return header->code == NM_RCLICK ? g_host.rightClickAnswer : 0;
                }
                case LVN_KEYDOWN:
                    g_host.seen.push_back(Key(reinterpret_cast<NMLVKEYDOWN*>(lParam)->wVKey));
                    return 0;
                case LVN_BEGINLABELEDITA:
                    g_host.seen.push_back(Plain(header->code));
                    return g_host.refuseEdit;
                case LVN_ENDLABELEDITA: {
                    auto* info = reinterpret_cast<NMLVDISPINFOA*>(lParam);
                    g_host.seen.push_back({header->code, info->item.iItem, 0, 0, 0});
                    g_host.endText = info->item.pszText ? info->item.pszText : "(null)";
                    return g_host.acceptEdit;
                }
                default:
                    g_host.seen.push_back(Plain(header->code));
                    return 0;
            }
        }
        case WM_CONTEXTMENU:
            g_host.seen.push_back(Plain(WM_CONTEXTMENU));
            return 0;
        case WM_MEASUREITEM:
            reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = 20;
            g_host.seen.push_back(Plain(WM_MEASUREITEM));
            return TRUE;
        case WM_DRAWITEM: {
            auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
            g_host.drawn.push_back(*d);
            std::string text = "drawn " + std::to_string(d->itemID);
            DrawTextA(d->hDC, text.c_str(), -1, &d->rcItem, DT_SINGLELINE);
            return TRUE;
        }
        default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

class ListViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_host = Host{};
        parent_.emplace("ListHost", HostProc);
        host_ = keep_(parent_->Window());
        font_ = parent_->Font();
    }
    void TearDown() override { parent_.reset(); }
    // A report list of 300 x 200 pixels with columns Name, Port (right) and RPC (centred) and
    // the given rows, whose sub-items are "<name>:1" and "<name>:2".
    HWND Make(DWORD style, std::vector<std::string> rows, DWORD exStyle = 0) {
        list_ = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT | style, 10, 10, 300, 200, host_,
                                reinterpret_cast<HMENU>(static_cast<intptr_t>(kList)), nullptr, nullptr);
        SendMessageA(list_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        SendMessageA(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, exStyle);
        const struct {
            const char* title;
            int fmt;
            int width;
        } columns[] = {{"Name", LVCFMT_LEFT, 100}, {"Port", LVCFMT_RIGHT, 60}, {"RPC", LVCFMT_CENTER, 80}};
        for (int i = 0; i < 3; ++i) {
            LVCOLUMNA c{LVCF_TEXT | LVCF_FMT | LVCF_WIDTH, columns[i].fmt, columns[i].width, const_cast<char*>(columns[i].title), 0, 0, 0, 0};
            SendMessageA(list_, LVM_INSERTCOLUMNA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&c));
        }
        for (const std::string& row : rows) Add(row);
        g_host.seen.clear();
        return list_;
    }
    int Add(const std::string& name, LPARAM param = 0) {
        int count = static_cast<int>(SendMessageA(list_, LVM_GETITEMCOUNT, 0, 0));
        LVITEMA item{LVIF_TEXT | LVIF_PARAM, count, 0, 0, 0, const_cast<char*>(name.c_str()), 0, 0, param, 0};
        int at = static_cast<int>(SendMessageA(list_, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
        for (int sub = 1; sub <= 2; ++sub) {
            std::string text = name + ":" + std::to_string(sub);
            LVITEMA s{LVIF_TEXT, at, sub, 0, 0, const_cast<char*>(text.c_str()), 0, 0, 0, 0};
            SendMessageA(list_, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&s));
        }
        return at;
    }
    std::string Text(int row, int sub = 0) {
        char text[64] = "";
        LVITEMA item{};
        item.iSubItem = sub;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        SendMessageA(list_, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        return text;
    }
    std::vector<int> Selected() {
        std::vector<int> out;
        for (int i = -1; (i = static_cast<int>(SendMessageA(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(i), LVNI_SELECTED))) != -1;)
            out.push_back(i);
        return out;
    }
    std::vector<Seen> Take() { return std::exchange(g_host.seen, {}); }
    BOOL SetState(int row, UINT state, UINT mask) {
        LVITEMA item{};
        item.state = state;
        item.stateMask = mask;
        return static_cast<BOOL>(SendMessageA(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)));
    }
    RECT Rect(int row, int code) {
        RECT r{code, 0, 0, 0};
        SendMessageA(list_, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
        return r;
    }

    automation::Session session_;
    wintest::Cleanup keep_;
    std::optional<wintest::NotificationHost> parent_;
    HWND host_ = nullptr;
    HWND list_ = nullptr;
    HFONT font_ = nullptr;
};

// ---- Columns and items ---------------------------------------------------------------------------

VORLIX_THREADED_SUITE(ListViewTest);

TEST_F(ListViewTest, ColumnsLiveInTheHeaderAndItemsKeepTheirTexts) {
    Make(0, {});
    HWND header = reinterpret_cast<HWND>(SendMessageA(list_, LVM_GETHEADER, 0, 0));
    EXPECT_EQ(GetDlgCtrlID(header), 0);  // the list's own header, child id 0
    EXPECT_EQ(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0), 3);
    char title[16];
    LVCOLUMNA column{LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM, 0, 0, title, sizeof title, 0, 0, 0};
    ASSERT_TRUE(SendMessageA(list_, LVM_GETCOLUMNA, 1, reinterpret_cast<LPARAM>(&column)));
    EXPECT_STREQ(title, "Port");
    EXPECT_EQ(column.fmt, LVCFMT_RIGHT);
    EXPECT_EQ(column.cx, 60);
    EXPECT_EQ(column.iSubItem, 1);
    EXPECT_EQ(Add("alpha", 11), 0);
    EXPECT_EQ(Add("beta", 12), 1);
    EXPECT_EQ(Take(), (std::vector<Seen>{{LVN_INSERTITEM, 0}, {LVN_INSERTITEM, 1}}));  // sub-item texts change silently
    EXPECT_EQ(Text(1, 2), "beta:2");
    LVITEMA item{LVIF_PARAM | LVIF_STATE, 1, 0, 0, kSF, nullptr, 0, 0, 0, 0};
    ASSERT_TRUE(SendMessageA(list_, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(item.lParam, 12);
    // A changed text comes between LVN_ITEMCHANGING and LVN_ITEMCHANGED; the same text is no change.
    for (const char* text : {"gamma", "gamma"}) {
        LVITEMA set{LVIF_TEXT, 1, 0, 0, 0, const_cast<char*>(text), 0, 0, 0, 0};
        SendMessageA(list_, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&set));
    }
    EXPECT_EQ(Take(), (std::vector<Seen>{Changing(1, 0, 0), Changed(1, 0, 0)}));
    EXPECT_EQ(Text(1), "gamma");
    EXPECT_TRUE(SendMessageA(list_, LVM_DELETECOLUMN, 1, 0));
    EXPECT_EQ(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(Text(1, 1), "");  // the column's sub-items went with it
}

TEST_F(ListViewTest, TextsAndImagesTheParentKeepsAreAskedForWhenNeeded) {
    Make(0, {});
    LVITEMA item{LVIF_TEXT | LVIF_IMAGE, 0, 0, 0, 0, LPSTR_TEXTCALLBACKA, 0, I_IMAGECALLBACK, 0, 0};
    SendMessageA(list_, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    LVITEMA sub{LVIF_TEXT, 0, 2, 0, 0, LPSTR_TEXTCALLBACKA, 0, 0, 0, 0};
    SendMessageA(list_, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&sub));
    EXPECT_EQ(g_host.dispinfoAsks, 0);  // not asked until someone reads
    EXPECT_EQ(Text(0), "r0c0");
    EXPECT_EQ(Text(0, 2), "r0c2");
    EXPECT_EQ(Text(0, 1), "r0c1");  // a sub-item never set is the parent's too
    LVITEMA image{LVIF_IMAGE, 0, 0, 0, 0, nullptr, 0, 0, 0, 0};
    SendMessageA(list_, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&image));
    EXPECT_EQ(image.iImage, 0);
    EXPECT_EQ(g_host.dispinfoAsks, 4);
    // Painting asks for every text shown.
    RedrawWindow(list_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(g_host.dispinfoAsks, 7);
}

TEST_F(ListViewTest, SortedListsPlaceNewItemsAndSortItemsOrdersByTheCallersCompare) {
    Make(LVS_SORTASCENDING, {});
    for (auto [name, param] : {std::pair{"pear", 3}, std::pair{"Apple", 1}, std::pair{"fig", 2}, std::pair{"apple", 4}}) {
        LVITEMA item{LVIF_TEXT | LVIF_PARAM, 0, 0, 0, 0, const_cast<char*>(name), 0, 0, param, 0};
        SendMessageA(list_, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    }
    // A callback text cannot be sorted: it stays where it was put.
    LVITEMA callback{LVIF_TEXT | LVIF_PARAM, 1, 0, 0, 0, LPSTR_TEXTCALLBACKA, 0, 0, 5, 0};
    SendMessageA(list_, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&callback));
    std::vector<std::string> order;
    for (int i = 0; i < 5; ++i) order.push_back(Text(i));
    EXPECT_EQ(order, (std::vector<std::string>{"Apple", "r1c0", "apple", "fig", "pear"}));  // equal texts keep their order
    SetState(3, kSF, kSF);
    auto descending = [](LPARAM a, LPARAM b, LPARAM) -> int { return static_cast<int>(b - a); };
    EXPECT_TRUE(SendMessageA(list_, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(static_cast<PFNLVCOMPARE>(descending))));
    order.clear();
    for (int i = 0; i < 5; ++i) order.push_back(Text(i));
    EXPECT_EQ(order, (std::vector<std::string>{"r0c0", "apple", "pear", "fig", "Apple"}));
    // The focus and the selection mark went with "fig".
    EXPECT_EQ(SendMessageA(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 3);
    EXPECT_EQ(SendMessageA(list_, LVM_GETSELECTIONMARK, 0, 0), 3);
}

// ---- Selection by mouse and keys -------------------------------------------------------------------------

TEST_F(ListViewTest, ClicksWithCtrlAndShiftSelectAsTheSystemsListDoes) {
    Make(0, {"a", "b", "c", "d"});
    struct Step {
        const char* action;
        int row;
        UINT modifiers;
        std::vector<Seen> expected;
        std::vector<int> selected;
    };
    std::vector<Seen> first, ctrl, shift, plain;
    Change(first, 1, kSF, 0);
    first.push_back(Plain(NM_SETFOCUS));  // the list takes the focus once the selection is made
    first.push_back(Click(NM_CLICK, 1));
    ctrl.push_back(Key(VK_CONTROL));  // the list hears the modifier pressed
    ctrl.push_back(Changing(3, kSF, 0));
    Change(ctrl, 1, kS, kSF);  // the focus leaves item 1 inside the change of item 3
    ctrl.push_back(Changed(3, kSF, 0));
    ctrl.push_back(Click(NM_CLICK, 3));
    shift.push_back(Key(VK_SHIFT));
    shift.push_back(Changing(0, kF, 0));
    Change(shift, 3, kS, kSF);
    shift.push_back(Changed(0, kF, 0));
    Change(shift, 0, kSF, kF);  // then the range from the mark (item 3) is selected
    Change(shift, 2, kS, 0);
    shift.push_back(Click(NM_CLICK, 0));
    // A plain click on a selected item moves the focus at once and makes it the only selection
    // when the button comes up (it might have been a drag).
    plain.push_back(Changing(2, kSF, kS));
    Change(plain, 0, kS, kSF);
    plain.push_back(Changed(2, kSF, kS));
    plain.push_back(Click(NM_CLICK, 2));
    Change(plain, 0, 0, kS);
    Change(plain, 1, 0, kS);
    Change(plain, 3, 0, kS);
    Step steps[] = {
        {"click b", 1, 0, first, {1}},
        {"ctrl-click d", 3, automation::kCtrl, ctrl, {1, 3}},
        {"shift-click a", 0, automation::kShift, shift, {0, 1, 2, 3}},
        {"click c", 2, 0, plain, {2}},
    };
    for (const Step& step : steps) {
        ASSERT_TRUE(automation::ClickListRow(list_, step.row, step.modifiers));
        EXPECT_EQ(Take(), step.expected) << step.action;
        EXPECT_EQ(Selected(), step.selected) << step.action;
    }
    EXPECT_EQ(SendMessageA(list_, LVM_GETSELECTIONMARK, 0, 0), 2);
}

TEST_F(ListViewTest, ASingleSelectionListMovesItsOneSelection) {
    Make(LVS_SINGLESEL | LVS_SHOWSELALWAYS, {"a", "b", "c"});
    automation::ClickListRow(list_, 0);
    Take();
    automation::ClickListRow(list_, 0);  // the selected item again: nothing changes
    EXPECT_EQ(Take(), std::vector<Seen>{Click(NM_CLICK, 0)});
    automation::ClickListRow(list_, 2, automation::kCtrl);  // no multiple selection with Ctrl either
    std::vector<Seen> expected{Key(VK_CONTROL)};
    Change(expected, 0, kF, kSF);
    expected.push_back(Changing(2, kSF, 0));
    Change(expected, 0, 0, kF);
    expected.push_back(Changed(2, kSF, 0));
    expected.push_back(Click(NM_CLICK, 2));
    EXPECT_EQ(Take(), expected);
    EXPECT_EQ(Selected(), std::vector<int>{2});
    EXPECT_FALSE(SetState(-1, kS, kS));  // all items selected is refused
    automation::ClickListCell(list_, 1, 2);  // the cell of another column: not the row, no full-row select
    EXPECT_EQ(Selected(), std::vector<int>{});
}

TEST_F(ListViewTest, KeysAreReportedFirstAndMoveTheFocusAndSelection) {
    Make(0, {"a", "b", "c", "d"});
    automation::ClickListRow(list_, 1);
    Take();
    struct Step {
        UINT key;
        UINT modifiers;
        std::vector<int> selected;
        int focus;
    } steps[] = {
        {VK_DOWN, 0, {2}, 2},
        {VK_DOWN, automation::kShift, {2, 3}, 3},
        {VK_HOME, automation::kShift, {0, 1, 2}, 0},  // the range runs from the mark
        {VK_DOWN, automation::kCtrl, {0, 1, 2}, 1},   // Ctrl moves the focus alone
        {VK_SPACE, automation::kCtrl, {0, 2}, 1},     // and Ctrl+Space toggles the focused item
        {VK_END, 0, {3}, 3},
        {VK_DELETE, 0, {3}, 3},
    };
    for (const Step& step : steps) {
        automation::PressKey(step.key, step.modifiers);
        auto seen = Take();
        auto key = std::find(seen.begin(), seen.end(), Key(static_cast<WORD>(step.key)));
        EXPECT_NE(key, seen.end()) << step.key;
        // Every change came after the key was reported.
        EXPECT_TRUE(std::none_of(seen.begin(), key, [](const Seen& s) { return s.code == LVN_ITEMCHANGED; })) << step.key;
        EXPECT_EQ(Selected(), step.selected) << step.key;
        EXPECT_EQ(SendMessageA(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), step.focus) << step.key;
    }
    automation::PressKey(VK_RETURN);
    EXPECT_EQ(Take(), (std::vector<Seen>{Key(VK_RETURN), Plain(NM_RETURN), Click(LVN_ITEMACTIVATE, 3)}));
}

TEST_F(ListViewTest, DoubleAndRightClicks) {
    Make(LVS_SINGLESEL, {"a", "b"});
    automation::DoubleClickListRow(list_, 1);
    std::vector<Seen> expected;
    Change(expected, 1, kSF, 0);
    expected.insert(expected.end(), {Plain(NM_SETFOCUS), Click(NM_CLICK, 1), Click(NM_DBLCLK, 1), Click(LVN_ITEMACTIVATE, 1)});
    EXPECT_EQ(Take(), expected);
    automation::RightClickListRow(list_, 0);  // selects the item, then reports; unhandled, the menu follows
    expected.clear();
    expected.push_back(Changing(0, kF, 0));
    Change(expected, 1, kS, kSF);
    expected.push_back(Changed(0, kF, 0));
    Change(expected, 1, 0, kS);
    Change(expected, 0, kSF, kF);
    expected.insert(expected.end(), {Click(NM_RCLICK, 0), Plain(WM_CONTEXTMENU)});
    EXPECT_EQ(Take(), expected);
    g_host.rightClickAnswer = TRUE;  // handled: no context menu
    automation::RightClickListRow(list_, 0);
    EXPECT_EQ(Take(), std::vector<Seen>{Click(NM_RCLICK, 0)});
}

TEST_F(ListViewTest, DraggingARowBeginsADrag) {
    Make(0, {"a", "b"});
    RECT label = Rect(0, LVIR_LABEL);
    POINT from{label.left + 5, (label.top + label.bottom) / 2};
    POINT p = from;
    ClientToScreen(list_, &p);
    headless::InjectMouse(WM_LBUTTONDOWN, p);
    headless::InjectMouse(WM_MOUSEMOVE, POINT{p.x + 2, p.y});  // within the drag distance
    headless::InjectMouse(WM_MOUSEMOVE, POINT{p.x + 10, p.y + 10});
    headless::InjectMouse(WM_LBUTTONUP, POINT{p.x + 10, p.y + 10});
    automation::Pump();
    std::vector<Seen> expected;
    Change(expected, 0, kSF, 0);
    expected.push_back(Plain(NM_SETFOCUS));
    expected.push_back({LVN_BEGINDRAG, 0, 0, 0, 0});  // and no click after it
    EXPECT_EQ(Take(), expected);
    EXPECT_EQ(GetCapture(), nullptr);
}

// ---- Geometry ------------------------------------------------------------------------------------------

TEST_F(ListViewTest, RowsAndCellsHaveAFixedGeometry) {
    // The font's cell is 13 pixels high: the header is 19 pixels, a row 15.
    Make(0, {"a", "b", "c"});
    HIMAGELIST small = ImageList_Create(16, 16, ILC_COLOR24, 2, 1);
    SendMessageA(list_, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(small));  // rows grow to 18
    struct Case {
        int code;
        RECT expected;
    } rects[] = {{LVIR_BOUNDS, {0, 37, 240, 55}}, {LVIR_ICON, {0, 37, 16, 55}}, {LVIR_LABEL, {16, 37, 100, 55}},
                 {LVIR_SELECTBOUNDS, {0, 37, 100, 55}}};
    for (const Case& c : rects) {
        RECT r = Rect(1, c.code);
        EXPECT_TRUE(EqualRect(&r, &c.expected)) << c.code << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
    RECT cell{LVIR_BOUNDS, 2, 0, 0};
    SendMessageA(list_, LVM_GETSUBITEMRECT, 1, reinterpret_cast<LPARAM>(&cell));
    EXPECT_EQ(cell.left, 160);
    EXPECT_EQ(cell.right, 240);
    EXPECT_EQ(SendMessageA(list_, LVM_GETCOUNTPERPAGE, 0, 0), 10);  // (200 - 19) / 18
    struct Hit {
        POINT pt;
        UINT message;
        int item;
        int sub;
        UINT flags;
    } hits[] = {
        {{5, 40}, LVM_HITTEST, 1, 0, LVHT_ONITEMICON},      {{50, 40}, LVM_HITTEST, 1, 0, LVHT_ONITEMLABEL},
        {{200, 40}, LVM_HITTEST, -1, 2, LVHT_NOWHERE},      // beyond column 0 without full-row select
        {{200, 40}, LVM_SUBITEMHITTEST, 1, 2, LVHT_NOWHERE},  // the cell is found all the same
        {{50, 10}, LVM_HITTEST, -1, 0, LVHT_NOWHERE},       // the header's area
        {{50, 190}, LVM_HITTEST, -1, 0, LVHT_NOWHERE},      // below the last row
        {{50, -5}, LVM_HITTEST, -1, 0, LVHT_ABOVE},
    };
    for (const Hit& h : hits) {
        LVHITTESTINFO info{h.pt, 0, -9, -9};
        EXPECT_EQ(SendMessageA(list_, h.message, 0, reinterpret_cast<LPARAM>(&info)), h.item) << h.pt.x << "," << h.pt.y;
        EXPECT_EQ(info.flags, h.flags) << h.pt.x << "," << h.pt.y;
        if (h.item >= 0 || h.message == LVM_SUBITEMHITTEST) {
            EXPECT_EQ(info.iSubItem, h.sub);
        }
    }
    SendMessageA(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    LVHITTESTINFO row{POINT{200, 40}, 0, -1, 0};
    EXPECT_EQ(SendMessageA(list_, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&row)), 1);  // now the whole row
    RECT select = Rect(1, LVIR_SELECTBOUNDS);
    EXPECT_EQ(select.right, 240);
    ImageList_Destroy(small);
}

TEST_F(ListViewTest, ScrollingIsByWholeRowsAndEnsureVisibleBringsARowIn) {
    std::vector<std::string> rows;
    for (int i = 0; i < 30; ++i) rows.push_back("row " + std::to_string(i));
    Make(0, rows);
    EXPECT_EQ(SendMessageA(list_, LVM_GETCOUNTPERPAGE, 0, 0), 12);  // (200 - 19) / 15
    struct Step {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        int top;
    } steps[] = {
        {LVM_SCROLL, 0, 22, 1},                    // 22 pixels: one row and a half, rounded to 1
        {LVM_SCROLL, 0, 23, 3},                    // rounded up to 2
        {LVM_ENSUREVISIBLE, 20, FALSE, 9},         // the row comes in at the bottom
        {LVM_ENSUREVISIBLE, 2, FALSE, 2},          // and at the top
        {LVM_ENSUREVISIBLE, 14, TRUE, 2},          // partly shown is enough when asked: row 14 is cut
        {LVM_ENSUREVISIBLE, 14, FALSE, 3},         // wholly shown needs one row more
        {WM_VSCROLL, SB_PAGEDOWN, 0, 15},
        {WM_VSCROLL, SB_BOTTOM, 0, 18},            // the last page is full
        {WM_VSCROLL, SB_LINEUP, 0, 17},
        {WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0, 14},  // three rows a notch
        {WM_VSCROLL, SB_TOP, 0, 0},
    };
    for (const Step& step : steps) {
        SendMessageA(list_, step.message, step.wParam, step.lParam);
        EXPECT_EQ(SendMessageA(list_, LVM_GETTOPINDEX, 0, 0), step.top) << step.message << " " << step.wParam << " " << step.lParam;
    }
    RECT first = Rect(0, LVIR_BOUNDS);
    EXPECT_EQ(first.top, 19);
    SendMessageA(list_, LVM_SETCOLUMNWIDTH, 2, 200);  // 360 pixels of columns in 300
    SendMessageA(list_, LVM_SCROLL, 100, 0);           // sideways, by pixels, up to the last column's edge
    first = Rect(0, LVIR_BOUNDS);
    EXPECT_EQ(first.left, -60);
    SendMessageA(list_, LVM_SCROLL, -20, 0);           // the header moves with the rows
    first = Rect(0, LVIR_BOUNDS);
    EXPECT_EQ(first.left, -40);
    RECT header;
    GetWindowRect(reinterpret_cast<HWND>(SendMessageA(list_, LVM_GETHEADER, 0, 0)), &header);
    MapWindowPoints(nullptr, list_, reinterpret_cast<POINT*>(&header), 2);
    EXPECT_EQ(header.left, -40);
}

// ---- Owner drawing, editing, the header, deleting ---------------------------------------------------------

TEST_F(ListViewTest, AnOwnerDrawnListIsMeasuredOnceAndDrawnByItsOwner) {
    Make(LVS_SHOWSELALWAYS, {"a", "b", "c"});
    // Switched on after creation, as a dialog does in its initialisation.
    SetWindowLongPtrA(list_, GWL_STYLE, GetWindowLongPtrA(list_, GWL_STYLE) | LVS_OWNERDRAWFIXED);
    EXPECT_EQ(Take(), std::vector<Seen>{Plain(WM_MEASUREITEM)});
    RECT second = Rect(1, LVIR_BOUNDS);
    EXPECT_EQ(second.bottom - second.top, 20);  // the owner's height
    SetState(1, kSF, kSF);
    SetFocus(list_);
    headless::ClearDrawLog();
    g_host.drawn.clear();
    RedrawWindow(list_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ASSERT_EQ(g_host.drawn.size(), 3u);
    const DRAWITEMSTRUCT& d = g_host.drawn[1];
    EXPECT_EQ(d.CtlType, ODT_LISTVIEW);
    EXPECT_EQ(d.CtlID, static_cast<UINT>(kList));
    EXPECT_EQ(d.itemAction, ODA_DRAWENTIRE);
    EXPECT_EQ(d.itemState, ODS_SELECTED | ODS_FOCUS);
    EXPECT_EQ(d.hwndItem, list_);
    EXPECT_TRUE(EqualRect(&d.rcItem, &second));
    EXPECT_EQ(g_host.drawn[0].itemState, 0u);
    std::vector<std::string> texts;
    for (const auto& r : headless::GetDrawLog())
        if (r.hwnd == list_ && r.call == "DrawText") texts.push_back(r.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"drawn 0", "drawn 1", "drawn 2"}));  // what the owner drew
    // An owner-drawn list hit-tests whole rows.
    LVHITTESTINFO hit{POINT{200, second.top + 2}, 0, -1, 0};
    EXPECT_EQ(SendMessageA(list_, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 1);
}

TEST_F(ListViewTest, LabelsAreEditedInPlace) {
    headless::UseTestClock(true);
    Make(LVS_EDITLABELS | LVS_SINGLESEL, {"alpha", "beta"});
    struct Case {
        const char* typed;
        bool commit;
        bool accept;
        std::string carried;
        std::string after;
    } cases[] = {
        {"gamma", true, true, "gamma", "gamma"},   // Enter, and the parent keeps it
        {"delta", false, true, "(null)", "gamma"}, // Esc: no text
        {"eps", true, false, "eps", "gamma"},      // the parent refuses it
    };
    for (const Case& c : cases) {
        g_host.acceptEdit = c.accept;
        ASSERT_TRUE(automation::EditListLabel(list_, 1, c.typed, c.commit)) << c.typed;
        auto seen = Take();
        auto begin = std::find(seen.begin(), seen.end(), Plain(LVN_BEGINLABELEDITA));
        ASSERT_NE(begin, seen.end());
        EXPECT_NE(std::find(begin, seen.end(), Seen{LVN_ENDLABELEDITA, 1}), seen.end());
        EXPECT_EQ(g_host.endText, c.carried);
        EXPECT_EQ(Text(1), c.after);
        EXPECT_EQ(SendMessageA(list_, LVM_GETEDITCONTROL, 0, 0), 0);
        EXPECT_EQ(GetFocus(), list_);  // back from the editor
    }
    // Losing the focus keeps the text; a refused start opens nothing.
    HWND edit = reinterpret_cast<HWND>(SendMessageA(list_, LVM_EDITLABELA, 0, 0));
    ASSERT_TRUE(edit);
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(SendMessageA(edit, EM_GETSEL, 0, 0), MAKELRESULT(0, 5));
    SetWindowTextA(edit, "omega");
    g_host.acceptEdit = true;
    SetFocus(host_);
    EXPECT_EQ(Text(0), "omega");
    g_host.refuseEdit = true;
    EXPECT_EQ(SendMessageA(list_, LVM_EDITLABELA, 0, 0), 0);
    EXPECT_EQ(SendMessageA(list_, LVM_GETEDITCONTROL, 0, 0), 0);
}

// A header that ignores double clicks, as a list's owner may make it.
WNDPROC g_headerProc = nullptr;
LRESULT CALLBACK NoDoubleClicks(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONDBLCLK) return 0;
    return CallWindowProcA(g_headerProc, hwnd, message, wParam, lParam);
}

TEST_F(ListViewTest, TheHeaderReportsThroughTheListAndCanBeSubclassed) {
    Make(0, {"a long name indeed", "b"});
    HWND header = reinterpret_cast<HWND>(SendMessageA(list_, LVM_GETHEADER, 0, 0));
    auto at = [&](int x) {
        POINT p{x, 5};
        ClientToScreen(header, &p);
        return p;
    };
    auto press = [&](UINT message, int x) {
        headless::InjectMouse(message, at(x));
        automation::Pump();
    };
    press(WM_LBUTTONDOWN, 130);  // a click on "Port"
    press(WM_LBUTTONUP, 130);
    EXPECT_EQ(Take(), (std::vector<Seen>{{LVN_COLUMNCLICK, -1, 1}}));
    for (bool subclassed : {true, false}) {
        if (subclassed) g_headerProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(header, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&NoDoubleClicks)));
        else SetWindowLongPtrA(header, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_headerProc));
        press(WM_LBUTTONDOWN, 100);  // the first divider, twice
        press(WM_LBUTTONUP, 100);
        press(WM_LBUTTONDBLCLK, 100);
        press(WM_LBUTTONUP, 100);
        // Unless the header was made to ignore it, a double click on a divider fits the column to
        // its widest text: 18 characters of 6 pixels and a margin of 6 each side.
        EXPECT_EQ(SendMessageA(list_, LVM_GETCOLUMNWIDTH, 0, 0), subclassed ? 100 : 120);
    }
    std::vector<UINT> forwarded;
    for (const Seen& s : Take()) forwarded.push_back(s.code);
    EXPECT_NE(std::find(forwarded.begin(), forwarded.end(), HDN_ENDTRACKA), forwarded.end());  // the parent hears the header
}

TEST_F(ListViewTest, DeletingItemsTellsOfEachAndMovesFocusAndMark) {
    Make(0, {"a", "b", "c", "d"});
    SetState(2, kSF, kSF);  // focus and mark on c
    Take();
    EXPECT_TRUE(SendMessageA(list_, LVM_DELETEITEM, 0, 0));
    EXPECT_EQ(Take(), (std::vector<Seen>{{LVN_DELETEITEM, 0}}));
    EXPECT_EQ(SendMessageA(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 1);  // c moved up
    EXPECT_EQ(SendMessageA(list_, LVM_GETSELECTIONMARK, 0, 0), 1);
    EXPECT_TRUE(SendMessageA(list_, LVM_DELETEITEM, 1, 0));
    EXPECT_EQ(SendMessageA(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), -1);  // gone with its item
    EXPECT_EQ(SendMessageA(list_, LVM_GETSELECTIONMARK, 0, 0), -1);
    EXPECT_FALSE(SendMessageA(list_, LVM_DELETEITEM, 5, 0));
    Take();
    EXPECT_TRUE(SendMessageA(list_, LVM_DELETEALLITEMS, 0, 0));
    EXPECT_EQ(Take(), (std::vector<Seen>{{LVN_DELETEALLITEMS, -1}, {LVN_DELETEITEM, 1}, {LVN_DELETEITEM, 0}}));  // from the end
    EXPECT_EQ(SendMessageA(list_, LVM_GETITEMCOUNT, 0, 0), 0);
}

}  // namespace listview_test
