// The tree view as a conformance suite: for each action a person or the program takes, the
// notifications that reach the parent are compared with a table, in order, with the items and
// causes they carry.
#include <functional>
#include <optional>
#include <ostream>

#include "platform/win32/automation/automation.h"
#include "tests/platform/win32/notifications.h"
#include "tests/platform/win32/window_test_support.h"
#include "tests/support/threadedsuite.h"

namespace treeview_test {

// The control id, which a child window takes through the menu parameter of its creation.
constexpr int kTree = 3425;

// A notification as the parent saw it: the code, the action or cause, and the items.
struct Seen {
    UINT code;
    // For TVN_KEYDOWN this holds the virtual key instead.
    UINT action = 0;
    HTREEITEM oldItem = nullptr;
    HTREEITEM newItem = nullptr;
    // Compares all four fields, so a list matches only with the same codes, causes and items in
    // the same order.
    bool operator==(const Seen&) const = default;
};

// Notification codes are small negative numbers kept in an unsigned type; the cast prints them as
// such when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Seen& s) {
    return out << "{" << static_cast<int>(s.code) << " action " << s.action << " old " << s.oldItem << " new " << s.newItem << "}";
}

Seen Plain(UINT code) { return {code}; }
// Both expand notifications carry their item as the new one and leave the old one null.
Seen Expanding(HTREEITEM item, UINT action) { return {TVN_ITEMEXPANDINGA, action, nullptr, item}; }
Seen Expanded(HTREEITEM item, UINT action) { return {TVN_ITEMEXPANDEDA, action, nullptr, item}; }
// The announcement comes first and the report second, as the parent hears them when it does not
// refuse.
void AddExpand(std::vector<Seen>& t, HTREEITEM item, UINT action) {
    t.push_back(Expanding(item, action));
    t.push_back(Expanded(item, action));
}
void AddSelect(std::vector<Seen>& t, HTREEITEM from, HTREEITEM to, UINT cause) {
    t.push_back({TVN_SELCHANGINGA, cause, from, to});
    t.push_back({TVN_SELCHANGEDA, cause, from, to});
}

// What the parent has heard and how it will answer. It is a global because HostProc is a plain
// function without access to the fixture; SetUp replaces it whole, so no answer leaks from one
// test into the next.
struct Host {
    std::vector<Seen> seen;
    bool vetoExpanding = false;
    bool vetoSelection = false;
    bool refuseEdit = false;
    bool acceptEdit = true;
    LRESULT doubleClickAnswer = 0;
    LRESULT rightClickAnswer = 0;
    // 0 leaves the editor without a limit from the parent.
    int editLimit = 0;
    // The text the last finished edit carried, or "(null)" when the edit was cancelled.
    std::string endText;
    POINT dragPoint{};
    bool help = false;
} g_host;

// The parent window: it logs notifications in order of arrival and returns the answer preset in
// g_host. For expanding, selecting and the start of an edit, a true answer refuses the action; for
// the end of an edit, true accepts the text.
LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_HELP) {
        g_host.help = true;
        return TRUE;
    }
    if (message == WM_CONTEXTMENU) {
        // Logged next to the notifications, although it is a message of its own, so that a table
        // can check that it follows the right click.
        g_host.seen.push_back(Plain(WM_CONTEXTMENU));
        return 0;
    }
    if (message != WM_NOTIFY) return DefWindowProcA(hwnd, message, wParam, lParam);
    // Every notification struct begins with an NMHDR, so the code can be read first; it then
    // decides which larger struct the pointer may be read as.
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    auto* tree = reinterpret_cast<NMTREEVIEWA*>(lParam);
    switch (header->code) {
        case TVN_GETDISPINFOA: {
            // Callback texts are "item <data>".
            auto* info = reinterpret_cast<NMTVDISPINFOA*>(lParam);
            // Requests for text are answered but not logged, so they do not appear in the compared
            // lists.
            wintest::CopyDisplayText("item " + std::to_string(info->item.lParam), info->item.pszText, info->item.cchTextMax);
            return 0;
        }
        case TVN_SELCHANGINGA:
        case TVN_SELCHANGEDA:
        case TVN_ITEMEXPANDINGA:
        case TVN_ITEMEXPANDEDA:
        case TVN_DELETEITEMA:
        case TVN_BEGINDRAGA:
        case TVN_BEGINRDRAGA:
            g_host.seen.push_back({header->code, tree->action, tree->itemOld.hItem, tree->itemNew.hItem});
            // Kept apart from Seen, so the position can be checked without being part of the
            // tables.
            if (header->code == TVN_BEGINDRAGA) g_host.dragPoint = tree->ptDrag;
            if (header->code == TVN_ITEMEXPANDINGA) return g_host.vetoExpanding;
            if (header->code == TVN_SELCHANGINGA) return g_host.vetoSelection;
            return 0;
        case TVN_KEYDOWN:
            g_host.seen.push_back({TVN_KEYDOWN, reinterpret_cast<NMTVKEYDOWN*>(lParam)->wVKey});
            return 0;
        case TVN_BEGINLABELEDITA: {
            auto* info = reinterpret_cast<NMTVDISPINFOA*>(lParam);
            g_host.seen.push_back({header->code, 0, nullptr, info->item.hItem});
            // The editor exists already: the parent may limit it.
            HWND edit = reinterpret_cast<HWND>(SendMessageA(header->hwndFrom, TVM_GETEDITCONTROL, 0, 0));
            if (g_host.editLimit) SendMessageA(edit, EM_LIMITTEXT, static_cast<WPARAM>(g_host.editLimit), 0);
            return g_host.refuseEdit;
        }
        case TVN_ENDLABELEDITA: {
            auto* info = reinterpret_cast<NMTVDISPINFOA*>(lParam);
            g_host.seen.push_back({header->code, 0, nullptr, info->item.hItem});
            // A null text is how the control says that the edit was cancelled.
            g_host.endText = info->item.pszText ? info->item.pszText : "(null)";
            return g_host.acceptEdit;
        }
        // A nonzero answer tells the control that the parent has dealt with the click: the item is
        // then not toggled, and for the right click below no context menu message follows.
        case NM_DBLCLK: g_host.seen.push_back(Plain(header->code)); return g_host.doubleClickAnswer;
        case NM_RCLICK: g_host.seen.push_back(Plain(header->code)); return g_host.rightClickAnswer;
        default: g_host.seen.push_back(Plain(header->code)); return 0;
    }
}

class TreeViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Done before the parent window exists, because HostProc may write to the record from its
        // first message on.
        g_host = Host{};
        parent_.emplace("TreeHost", HostProc);
        host_ = keep_(parent_->Window());
        font_ = parent_->Font();
        images_ = ImageList_Create(16, 16, ILC_COLOR4 | ILC_MASK, 4, 1);
        // Makes the indexes 0 to 3 valid without adding any bitmap, which is enough for items that
        // refer to image 1.
        ImageList_SetImageCount(images_, 4);
    }
    void TearDown() override {
        // The host goes before the image list, which the tree refers to as long as it exists.
        parent_.reset();
        ImageList_Destroy(images_);
    }
    // A tree of 200 x 200 pixels with 16-pixel images: rows are 18 pixels high, indents 19.
    HWND Make(DWORD style) {
        tree_ = CreateWindowExA(0, WC_TREEVIEWA, "", WS_CHILD | WS_VISIBLE | style, 10, 10, 200, 200, host_,
                                reinterpret_cast<HMENU>(static_cast<intptr_t>(kTree)), nullptr, nullptr);
        // The widths expected in the geometry and drag image tests rest on this font.
        SendMessageA(tree_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        SendMessageA(tree_, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images_));
        return tree_;
    }
    HTREEITEM Insert(HTREEITEM parent, const char* text, HTREEITEM after = TVI_LAST, LPARAM data = 0) {
        // The mask names text, data and image, and the image is 1, which the drag image test
        // relies on. The cast is needed because the struct has no const text pointer; the text is
        // only read here.
        TVINSERTSTRUCTA in{parent, after, {TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE, nullptr, 0, 0, const_cast<char*>(text), 0, 1, 1, 0, data}};
        return reinterpret_cast<HTREEITEM>(SendMessageA(tree_, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&in)));
    }
    // Flags such as root, caret and first visible need no item, hence the null default.
    HTREEITEM Next(UINT flag, HTREEITEM item = nullptr) {
        return reinterpret_cast<HTREEITEM>(SendMessageA(tree_, TVM_GETNEXTITEM, flag, reinterpret_cast<LPARAM>(item)));
    }
    // Reads the text through the control, so an item with a callback text makes the parent answer
    // through HostProc. The result stays empty if the control does not fill the buffer.
    std::string Text(HTREEITEM item) {
        char text[64] = "";
        TVITEMA it{TVIF_TEXT, item, 0, 0, text, sizeof text, 0, 0, 0, 0};
        SendMessageA(tree_, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&it));
        return text;
    }
    // Lists the direct children in sibling order and does not go down to their children.
    std::vector<std::string> Children(HTREEITEM parent) {
        std::vector<std::string> out;
        for (HTREEITEM c = Next(TVGN_CHILD, parent); c; c = Next(TVGN_NEXT, c)) out.push_back(Text(c));
        return out;
    }
    UINT State(HTREEITEM item) { return static_cast<UINT>(SendMessageA(tree_, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), 0xFFFF)); }
    BOOL Expand(HTREEITEM item, UINT action) { return static_cast<BOOL>(SendMessageA(tree_, TVM_EXPAND, action, reinterpret_cast<LPARAM>(item))); }
    BOOL SelectItem(HTREEITEM item, UINT which = TVGN_CARET) {
        return static_cast<BOOL>(SendMessageA(tree_, TVM_SELECTITEM, which, reinterpret_cast<LPARAM>(item)));
    }
    // Hands over the log and empties it in one step, so a check sees just what has happened since
    // the previous call.
    std::vector<Seen> Take() { return std::exchange(g_host.seen, {}); }
    // Forms (alpha, beta) and Filters (gamma), collapsed.
    void Fill() {
        forms_ = Insert(TVI_ROOT, "Forms");
        filters_ = Insert(TVI_ROOT, "Filters");
        alpha_ = Insert(forms_, "alpha");
        beta_ = Insert(forms_, "beta");
        gamma_ = Insert(filters_, "gamma");
        // Drops whatever the inserts caused, so tests start with an empty log.
        Take();
    }

    // Members are destroyed in reverse order, so the session outlives the clean-up list and the
    // host below it.
    automation::Session session_;
    wintest::Cleanup keep_;
    std::optional<wintest::NotificationHost> parent_;
    HWND host_ = nullptr;
    HWND tree_ = nullptr;
    HFONT font_ = nullptr;
    HIMAGELIST images_ = nullptr;
    HTREEITEM forms_ = nullptr, filters_ = nullptr, alpha_ = nullptr, beta_ = nullptr, gamma_ = nullptr;
};

// ---- The hierarchy -------------------------------------------------------------------------------------

VORLIX_THREADED_SUITE(TreeViewTest);

TEST_F(TreeViewTest, ItemsAreInsertedFirstLastAfterOrSortedAndWalked) {
    Make(TVS_HASBUTTONS | TVS_LINESATROOT);
    Fill();
    // Sorting ignores case: "Delta" goes after "beta", although capitals come first by character
    // code.
    Insert(forms_, "Delta", TVI_SORT);
    Insert(forms_, "aardvark", TVI_FIRST);
    // An explicit position is obeyed even where it breaks the alphabetical order; TVM_SORTCHILDREN
    // below repairs that by moving this item before "alpha".
    Insert(forms_, "after alpha", alpha_);
    Insert(forms_, "Beta", TVI_SORT);  // after its equal
    EXPECT_EQ(Children(forms_), (std::vector<std::string>{"aardvark", "alpha", "after alpha", "beta", "Beta", "Delta"}));
    EXPECT_EQ(Next(TVGN_ROOT), forms_);
    EXPECT_EQ(Next(TVGN_NEXT, forms_), filters_);
    EXPECT_EQ(Next(TVGN_PREVIOUS, filters_), forms_);
    EXPECT_EQ(Next(TVGN_PARENT, gamma_), filters_);
    EXPECT_EQ(Next(TVGN_PARENT, forms_), nullptr);
    // Five items from Fill and the four inserted above.
    EXPECT_EQ(SendMessageA(tree_, TVM_GETCOUNT, 0, 0), 9);
    TVINSERTSTRUCTA orphan{reinterpret_cast<HTREEITEM>(0x12345), TVI_LAST, {TVIF_TEXT, nullptr, 0, 0, const_cast<char*>("x"), 0, 0, 0, 0, 0}};
    EXPECT_EQ(SendMessageA(tree_, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&orphan)), 0);  // no such parent
    // "beta" and "Beta" compare as equal and keep the order they had.
    EXPECT_TRUE(SendMessageA(tree_, TVM_SORTCHILDREN, FALSE, reinterpret_cast<LPARAM>(forms_)));
    EXPECT_EQ(Children(forms_), (std::vector<std::string>{"aardvark", "after alpha", "alpha", "beta", "Beta", "Delta"}));
    // Sorting by the caller's compare, on the items' data, and roots too.
    auto byData = [](LPARAM a, LPARAM b, LPARAM) -> int { return static_cast<int>(b - a); };
    // Forms gets 1 and Filters gets 2. The compare returns b - a, so for Forms against Filters it
    // gives 1, which puts Forms after Filters.
    TVITEMA data{TVIF_PARAM, forms_, 0, 0, nullptr, 0, 0, 0, 0, 1};
    SendMessageA(tree_, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&data));
    data = {TVIF_PARAM, filters_, 0, 0, nullptr, 0, 0, 0, 0, 2};
    SendMessageA(tree_, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&data));
    TVSORTCB sort{TVI_ROOT, byData, 0};
    EXPECT_TRUE(SendMessageA(tree_, TVM_SORTCHILDRENCB, FALSE, reinterpret_cast<LPARAM>(&sort)));
    EXPECT_EQ(Next(TVGN_ROOT), filters_);
    EXPECT_EQ(Take(), std::vector<Seen>{});  // none of this is told to the parent
}

TEST_F(TreeViewTest, TextsThePartKeepsAndStateBitsSetDirectly) {
    Make(0);
    // The item stores no text of its own; asking for it goes to the parent, which makes "item 42"
    // from the data.
    TVINSERTSTRUCTA in{TVI_ROOT, TVI_LAST, {TVIF_TEXT | TVIF_PARAM, nullptr, 0, 0, LPSTR_TEXTCALLBACKA, 0, 0, 0, 0, 42}};
    HTREEITEM item = reinterpret_cast<HTREEITEM>(SendMessageA(tree_, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&in)));
    EXPECT_EQ(Text(item), "item 42");
    HTREEITEM other = Insert(TVI_ROOT, "other");
    // The selected bit can be set on any item without moving the caret or telling anyone.
    TVITEMA state{TVIF_STATE, other, TVIS_SELECTED, TVIS_SELECTED, nullptr, 0, 0, 0, 0, 0};
    // Goes through the item's state and not through a selection, so nobody is asked and the caret
    // stays unset.
    SendMessageA(tree_, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&state));
    EXPECT_EQ(State(other) & TVIS_SELECTED, TVIS_SELECTED);
    EXPECT_EQ(Next(TVGN_CARET), nullptr);
    EXPECT_EQ(Take(), std::vector<Seen>{});
}

// ---- Expanding and selecting --------------------------------------------------------------------------

TEST_F(TreeViewTest, ExpandingTellsThePersonsChangesAndTheProgramsFirstOnly) {
    Make(TVS_HASBUTTONS | TVS_LINESATROOT);
    Fill();
    // The pair that the program's expanding causes, expected the first time and again after a
    // reset.
    std::vector<Seen> first;
    AddExpand(first, forms_, TVE_EXPAND);
    // The steps build on one another, so their order matters; the calls are wrapped in lambdas to
    // run in the loop and not while the table is built. The reset clears the memory of an earlier
    // expansion but keeps the children, which the walk further down still finds.
    struct Step {
        const char* what;
        std::function<BOOL()> act;
        BOOL result;
        std::vector<Seen> expected;
    } steps[] = {
        {"expand", [&] { return Expand(forms_, TVE_EXPAND); }, TRUE, first},
        {"expand again", [&] { return Expand(forms_, TVE_EXPAND); }, TRUE, {}},
        {"collapse", [&] { return Expand(forms_, TVE_COLLAPSE); }, TRUE, {}},  // the program's collapse is silent
        {"expand once more", [&] { return Expand(forms_, TVE_EXPAND); }, TRUE, {}},  // expanded once already
        {"collapse and reset", [&] { return Expand(forms_, TVE_COLLAPSE | TVE_COLLAPSERESET); }, TRUE, {}},
        {"expand after reset", [&] { return Expand(forms_, TVE_TOGGLE); }, TRUE, first},
        {"no children", [&] { return Expand(alpha_, TVE_EXPAND); }, FALSE, {}},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(step.act(), step.result) << step.what;
        EXPECT_EQ(Take(), step.expected) << step.what;
    }
    // A person's expanding is always told, and the parent may refuse it.
    g_host.vetoExpanding = true;
    ASSERT_TRUE(automation::ExpandTreeItem(tree_, filters_));
    auto seen = Take();
    // Counted instead of comparing the whole list, because acting like a person also causes other
    // notifications, such as those for the click.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), Expanding(filters_, TVE_EXPAND)), 1);
    EXPECT_EQ(State(filters_) & TVIS_EXPANDED, 0u);
    // Visible order skips the children of collapsed items.
    std::vector<HTREEITEM> visible;
    for (HTREEITEM i = Next(TVGN_FIRSTVISIBLE); i; i = Next(TVGN_NEXTVISIBLE, i)) visible.push_back(i);
    // Gamma is missing because the parent refused to let Filters open.
    EXPECT_EQ(visible, (std::vector<HTREEITEM>{forms_, alpha_, beta_, filters_}));
    EXPECT_EQ(Next(TVGN_NEXTVISIBLE, gamma_), nullptr);  // not visible itself
}

// The visible neighbours of an item, forwards and backwards, across levels; hidden items have none.
TEST_F(TreeViewTest, VisibleNeighboursFollowTheOpenLevels) {
    Make(TVS_HASBUTTONS | TVS_LINESATROOT);
    Fill();
    // Gives Forms the chain beta, deep, deeper, and puts one child below gamma that stays hidden.
    HTREEITEM deep = Insert(beta_, "deep"), deeper = Insert(deep, "deeper"), shut = Insert(gamma_, "shut");
    for (HTREEITEM open : {forms_, beta_, deep}) Expand(open, TVE_EXPAND);
    Expand(filters_, TVE_EXPAND);  // gamma stays shut
    // Both walks are checked against this one list, the backward one against its reverse.
    const std::vector<HTREEITEM> shown{forms_, alpha_, beta_, deep, deeper, filters_, gamma_};
    std::vector<HTREEITEM> forwards, backwards;
    for (HTREEITEM i = Next(TVGN_ROOT); i; i = Next(TVGN_NEXTVISIBLE, i)) forwards.push_back(i);
    for (HTREEITEM i = Next(TVGN_LASTVISIBLE); i; i = Next(TVGN_PREVIOUSVISIBLE, i)) backwards.push_back(i);
    EXPECT_EQ(forwards, shown);
    EXPECT_EQ(backwards, std::vector<HTREEITEM>(shown.rbegin(), shown.rend()));
    EXPECT_EQ(Next(TVGN_NEXTVISIBLE, shut), nullptr);
    EXPECT_EQ(Next(TVGN_PREVIOUSVISIBLE, shut), nullptr);
    Expand(beta_, TVE_COLLAPSE);  // deep stays expanded below a shut item
    // The whole branch below beta is skipped, even though deep itself is still marked as expanded.
    EXPECT_EQ(Next(TVGN_NEXTVISIBLE, beta_), filters_);
    EXPECT_EQ(Next(TVGN_PREVIOUSVISIBLE, filters_), beta_);
    // Its direct parent is expanded, but an item counts as visible only when all its ancestors are
    // open.
    EXPECT_EQ(Next(TVGN_NEXTVISIBLE, deeper), nullptr);
}

TEST_F(TreeViewTest, TheCaretMovesWithNotificationsAndTheDropHighlightSilently) {
    Make(TVS_HASBUTTONS | TVS_LINESATROOT);
    Fill();
    EXPECT_TRUE(SelectItem(beta_));  // hidden: its parent expands to show it, the first time told
    std::vector<Seen> expected;
    // The parent is asked about the selection before the item is revealed and told of it
    // afterwards, so the expansion lies between the two.
    expected.push_back({TVN_SELCHANGINGA, TVC_UNKNOWN, nullptr, beta_});
    AddExpand(expected, forms_, TVE_EXPAND);
    expected.push_back({TVN_SELCHANGEDA, TVC_UNKNOWN, nullptr, beta_});
    EXPECT_EQ(Take(), expected);
    EXPECT_EQ(State(beta_) & TVIS_SELECTED, TVIS_SELECTED);
    EXPECT_TRUE(SelectItem(gamma_));
    expected.clear();
    expected.push_back({TVN_SELCHANGINGA, TVC_UNKNOWN, beta_, gamma_});
    AddExpand(expected, filters_, TVE_EXPAND);
    expected.push_back({TVN_SELCHANGEDA, TVC_UNKNOWN, beta_, gamma_});
    EXPECT_EQ(Take(), expected);
    EXPECT_EQ(State(beta_) & TVIS_SELECTED, 0u);  // the old caret loses the bit
    g_host.vetoSelection = true;
    EXPECT_FALSE(SelectItem(alpha_));
    // The refusal leaves the caret where it was; the Take below drops what the attempt logged.
    EXPECT_EQ(Next(TVGN_CARET), gamma_);
    g_host.vetoSelection = false;
    Take();
    // Collapsing hides the caret: it moves to the collapsed item.
    Expand(filters_, TVE_COLLAPSE);
    // The caret moves to an item that is already in view, so no expansion is told along with the
    // selection.
    expected.clear();
    AddSelect(expected, gamma_, filters_, TVC_UNKNOWN);
    EXPECT_EQ(Take(), expected);
    EXPECT_TRUE(SelectItem(nullptr));  // no caret at all
    EXPECT_EQ(Next(TVGN_CARET), nullptr);
    Take();
    EXPECT_TRUE(SelectItem(alpha_, TVGN_DROPHILITE));
    EXPECT_TRUE(SelectItem(beta_, TVGN_DROPHILITE));
    // One item at a time has the drop highlight: moving it clears the bit on the item before.
    EXPECT_EQ(State(alpha_) & TVIS_DROPHILITED, 0u);
    EXPECT_EQ(State(beta_) & TVIS_DROPHILITED, TVIS_DROPHILITED);
    EXPECT_EQ(Next(TVGN_DROPHILITE), beta_);
    EXPECT_EQ(Take(), std::vector<Seen>{});
}

// ---- Mouse and keys -------------------------------------------------------------------------------------

TEST_F(TreeViewTest, ClicksDoubleClicksRightClicksAndDrags) {
    Make(TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS);
    Fill();
    std::vector<Seen> expected;
    ASSERT_TRUE(automation::ExpandTreeItem(tree_, forms_));  // the button
    // A press on the button expands without selecting. It also brings the focus to the tree for
    // the first time, so NM_SETFOCUS appears here and in none of the later lists.
    expected = {Plain(NM_CLICK)};
    AddExpand(expected, forms_, TVE_EXPAND);
    expected.push_back(Plain(NM_SETFOCUS));
    EXPECT_EQ(Take(), expected);
    ASSERT_TRUE(automation::SelectTreeItem(tree_, alpha_));  // the label: told when the button comes up
    expected = {Plain(NM_CLICK)};
    AddSelect(expected, nullptr, alpha_, TVC_BYMOUSE);
    EXPECT_EQ(Take(), expected);
    ASSERT_TRUE(automation::DoubleClickTreeItem(tree_, forms_));
    // The first click moves the caret to Forms. The second is reported as a double click, and then
    // the tree closes Forms, which was open.
    expected = {Plain(NM_CLICK)};
    AddSelect(expected, alpha_, forms_, TVC_BYMOUSE);
    expected.push_back(Plain(NM_DBLCLK));
    AddExpand(expected, forms_, TVE_COLLAPSE);
    EXPECT_EQ(Take(), expected);
    g_host.doubleClickAnswer = TRUE;  // handled by the parent: no toggle
    ASSERT_TRUE(automation::DoubleClickTreeItem(tree_, forms_));
    // Forms already has the caret, so the first click changes no selection, and the parent's
    // answer stops the toggle.
    EXPECT_EQ(Take(), (std::vector<Seen>{Plain(NM_CLICK), Plain(NM_DBLCLK)}));
    ASSERT_TRUE(automation::RightClickTreeItem(tree_, filters_));  // the caret stays
    EXPECT_EQ(Take(), (std::vector<Seen>{Plain(NM_RCLICK), Plain(WM_CONTEXTMENU)}));
    EXPECT_EQ(Next(TVGN_CARET), forms_);
    // With this answer the tree sends no context menu message after the right click.
    g_host.rightClickAnswer = TRUE;
    automation::RightClickTreeItem(tree_, filters_);
    EXPECT_EQ(Take(), std::vector<Seen>{Plain(NM_RCLICK)});
    RECT label;
    // TRUE asks for the label alone. It is measured before the drag, so the press position can be
    // compared with its middle.
    TreeView_GetItemRect(tree_, filters_, &label, TRUE);
    ASSERT_TRUE(automation::DragTreeItem(tree_, filters_, host_, POINT{350, 250}));
    EXPECT_EQ(Take(), (std::vector<Seen>{{TVN_BEGINDRAGA, 0, nullptr, filters_}}));  // no click, no selection
    EXPECT_EQ(g_host.dragPoint.x, (label.left + label.right) / 2);  // where the press was
    EXPECT_EQ(Next(TVGN_CARET), forms_);
}

TEST_F(TreeViewTest, KeysAreToldFirstAndWalkTheTree) {
    Make(TVS_HASBUTTONS | TVS_LINESATROOT);
    Fill();
    // Selected before the tree has the focus, and the log is emptied after both, so the steps
    // start from a known caret and an empty log.
    SelectItem(forms_);
    SetFocus(tree_);
    Take();
    struct Step {
        UINT key;
        std::vector<Seen> expected;
        HTREEITEM caret;
    };
    // Each list begins with the key itself, because the parent hears of it before the tree acts;
    // what the tree then does is added below.
    std::vector<Seen> right1{{TVN_KEYDOWN, VK_RIGHT}}, right2{{TVN_KEYDOWN, VK_RIGHT}}, left1{{TVN_KEYDOWN, VK_LEFT}},
        left2{{TVN_KEYDOWN, VK_LEFT}}, down{{TVN_KEYDOWN, VK_DOWN}};
    AddExpand(right1, forms_, TVE_EXPAND);                  // a collapsed item opens
    AddSelect(right2, forms_, alpha_, TVC_BYKEYBOARD);      // an open one goes to its first child
    AddSelect(left1, alpha_, forms_, TVC_BYKEYBOARD);       // a child goes to its parent
    AddExpand(left2, forms_, TVE_COLLAPSE);                 // an open item closes
    AddSelect(down, forms_, filters_, TVC_BYKEYBOARD);
    // The steps depend on one another. By the last one Filters is the last visible item, so
    // another Down reports the key and moves nothing.
    Step steps[] = {{VK_RIGHT, right1, forms_}, {VK_RIGHT, right2, alpha_}, {VK_LEFT, left1, forms_},
                    {VK_LEFT, left2, forms_},   {VK_DOWN, down, filters_},  {VK_DOWN, {{TVN_KEYDOWN, VK_DOWN}}, filters_}};
    for (const Step& step : steps) {
        // Keys are pressed without naming a window, which is why the tree was given the focus
        // above.
        automation::PressKey(step.key);
        EXPECT_EQ(Take(), step.expected) << step.key;
        EXPECT_EQ(Next(TVGN_CARET), step.caret) << step.key;
    }
    automation::PressKey(VK_F1);  // what the tree does not use goes on: F1 asks for help
    EXPECT_EQ(Take(), (std::vector<Seen>{{TVN_KEYDOWN, VK_F1}}));
    EXPECT_TRUE(g_host.help);
}

TEST_F(TreeViewTest, HitTestsFollowTheFixedGeometry) {
    Make(TVS_HASBUTTONS | TVS_LINESATROOT);
    Fill();
    Expand(forms_, TVE_EXPAND);
    // Rows are 18 pixels; a root starts one indent (19) in, its child two; images are 16 wide and
    // a label is its text (6 pixels a character) with 2 pixels each side.
    struct Case {
        POINT pt;
        HTREEITEM item;
        UINT flags;
    } cases[] = {
        {{5, 5}, forms_, TVHT_ONITEMBUTTON},   {{25, 5}, forms_, TVHT_ONITEMICON},     {{40, 5}, forms_, TVHT_ONITEMLABEL},
        {{70, 5}, forms_, TVHT_ONITEMRIGHT},   {{5, 23}, alpha_, TVHT_ONITEMINDENT},   {{25, 23}, alpha_, TVHT_ONITEMINDENT},
        {{45, 23}, alpha_, TVHT_ONITEMICON},   {{60, 23}, alpha_, TVHT_ONITEMLABEL},   {{40, 150}, nullptr, TVHT_NOWHERE},
        {{40, -3}, nullptr, TVHT_ABOVE},       {{250, 5}, nullptr, TVHT_TORIGHT},
    };
    for (const Case& c : cases) {
        TVHITTESTINFO hit{c.pt, 0, nullptr};
        EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessageA(tree_, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit))), c.item)
            << c.pt.x << "," << c.pt.y;
        EXPECT_EQ(hit.flags, c.flags) << c.pt.x << "," << c.pt.y;
    }
    RECT r;
    ASSERT_TRUE(TreeView_GetItemRect(tree_, alpha_, &r, TRUE));
    // Left is two indents and the image, 2 * 19 + 16 = 54; right adds five characters and the
    // padding, 54 + 30 + 4 = 88. The second row runs from 18 to 36.
    const RECT label{54, 18, 88, 36};
    EXPECT_TRUE(EqualRect(&r, &label)) << r.left << "," << r.right;
    // FALSE asks for the whole row, which spans the full width of the control.
    TreeView_GetItemRect(tree_, alpha_, &r, FALSE);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 200);
    EXPECT_FALSE(TreeView_GetItemRect(tree_, gamma_, &r, TRUE));  // inside a collapsed item
    // A state image list puts the state image before the item's image.
    HIMAGELIST states = ImageList_Create(12, 12, ILC_COLOR4, 2, 1);
    SendMessageA(tree_, TVM_SETIMAGELIST, TVSIL_STATE, reinterpret_cast<LPARAM>(states));
    // The state image takes 12 pixels, so for Forms it lies in 19 to 30, the image moves to 31 to
    // 46 and the label starts at 47.
    for (auto [x, flags] : {std::pair{25, TVHT_ONITEMSTATEICON}, std::pair{35, TVHT_ONITEMICON}, std::pair{52, TVHT_ONITEMLABEL}}) {
        TVHITTESTINFO hit{POINT{x, 5}, 0, nullptr};
        SendMessageA(tree_, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
        EXPECT_EQ(hit.flags, flags) << x;
    }
    // Detached before it is destroyed, so the tree is not left with the handle of a list that no
    // longer exists.
    SendMessageA(tree_, TVM_SETIMAGELIST, TVSIL_STATE, 0);
    ImageList_Destroy(states);
}

// ---- Editing, deleting, drag images, colours -------------------------------------------------------------

TEST_F(TreeViewTest, LabelsAreEditedInPlaceWithTheEditorThereForTheParent) {
    headless::UseTestClock(true);
    Make(TVS_HASBUTTONS | TVS_LINESATROOT | TVS_EDITLABELS);
    Fill();
    Expand(forms_, TVE_EXPAND);
    g_host.editLimit = 5;  // the parent limits the editor when it hears of the edit
    // Here carried is the text the parent is given when the edit ends, and after is the label that
    // results. The rows run on the same item: the second and third leave the "renam" of the first
    // in place.
    struct Case {
        const char* typed;
        bool commit;
        bool accept;
        std::string carried;
        std::string after;
    } cases[] = {
        {"renamed", true, true, "renam", "renam"},  // cut to the limit
        {"other", false, true, "(null)", "renam"},  // Esc
        {"nope", true, false, "nope", "renam"},     // the parent refuses the text
    };
    for (const Case& c : cases) {
        g_host.acceptEdit = c.accept;
        ASSERT_TRUE(automation::EditTreeLabel(tree_, alpha_, c.typed, c.commit)) << c.typed;
        auto seen = Take();
        auto begin = std::find(seen.begin(), seen.end(), Seen{TVN_BEGINLABELEDITA, 0, nullptr, alpha_});
        ASSERT_NE(begin, seen.end()) << c.typed;
        // Searching from the position of the begin proves the order of the two while allowing
        // other notifications around them.
        EXPECT_NE(std::find(begin, seen.end(), Seen{TVN_ENDLABELEDITA, 0, nullptr, alpha_}), seen.end());
        EXPECT_EQ(g_host.endText, c.carried);
        EXPECT_EQ(Text(alpha_), c.after);
        // However the edit ends, the editor is gone and the focus is back on the tree, so the next
        // row starts from the same state.
        EXPECT_EQ(SendMessageA(tree_, TVM_GETEDITCONTROL, 0, 0), 0);
        EXPECT_EQ(GetFocus(), tree_);
    }
    // A double click in time is no edit.
    automation::DoubleClickTreeItem(tree_, alpha_);
    // Keeps handling messages for a while, so that an edit started late by the clicks would be
    // noticed.
    EXPECT_FALSE(automation::PumpUntil([&] { return SendMessageA(tree_, TVM_GETEDITCONTROL, 0, 0) != 0; }, 1000));
    g_host.refuseEdit = true;
    // A parent that refuses the edit makes the request return no editor.
    EXPECT_EQ(SendMessageA(tree_, TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(beta_)), 0);
    g_host.refuseEdit = false;
    HWND edit = reinterpret_cast<HWND>(SendMessageA(tree_, TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(beta_)));
    ASSERT_TRUE(edit);
    // Drops the begin of this edit, so the list read below starts with what the deletion causes.
    Take();
    SendMessageA(tree_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(beta_));  // the edited item goes: the edit is cancelled
    EXPECT_EQ(SendMessageA(tree_, TVM_GETEDITCONTROL, 0, 0), 0);
    EXPECT_FALSE(IsWindow(edit));
    auto seen = Take();
    ASSERT_GE(seen.size(), 2u);
    // The cancelled edit has to be reported first, while the item it names still exists.
    EXPECT_EQ(seen[0], (Seen{TVN_ENDLABELEDITA, 0, nullptr, beta_}));
    EXPECT_EQ(g_host.endText, "(null)");
}

TEST_F(TreeViewTest, DeletingTellsChildrenFirstAndPassesTheCaretOn) {
    Make(TVS_HASBUTTONS | TVS_LINESATROOT);
    Fill();
    // Gives beta a next sibling to pass the caret to, and leaves delta itself without one.
    HTREEITEM delta = Insert(forms_, "delta");
    SelectItem(beta_);
    Take();
    struct Step {
        HTREEITEM deleted;
        std::vector<Seen> expected;
        HTREEITEM caret;
    };
    // A deletion names its item as the old one. The selection that follows has no old item,
    // because the item that held the caret is gone by then.
    std::vector<Seen> next{{TVN_DELETEITEMA, 0, beta_, nullptr}}, parent{{TVN_DELETEITEMA, 0, delta, nullptr}},
        whole{{TVN_DELETEITEMA, 0, gamma_, nullptr}, {TVN_DELETEITEMA, 0, filters_, nullptr}};
    AddSelect(next, nullptr, delta, TVC_UNKNOWN);      // the next sibling
    AddSelect(parent, nullptr, forms_, TVC_UNKNOWN);   // no next sibling: the parent
    // The last step deletes a branch without the caret, so gamma and then its parent are reported
    // and no selection follows.
    Step steps[] = {{beta_, next, delta}, {delta, parent, forms_}, {filters_, whole, forms_}};
    for (const Step& step : steps) {
        EXPECT_TRUE(SendMessageA(tree_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(step.deleted)));
        EXPECT_EQ(Take(), step.expected);
        EXPECT_EQ(Next(TVGN_CARET), step.caret);
    }
    EXPECT_FALSE(SendMessageA(tree_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(gamma_)));  // gone already
    EXPECT_TRUE(SendMessageA(tree_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)));
    // Deleting everything also takes the item with the caret, but nothing is left to receive it,
    // so no selection change is told.
    EXPECT_EQ(Take(), (std::vector<Seen>{{TVN_DELETEITEMA, 0, alpha_, nullptr}, {TVN_DELETEITEMA, 0, forms_, nullptr}}));
    EXPECT_EQ(Next(TVGN_CARET), nullptr);
    EXPECT_EQ(SendMessageA(tree_, TVM_GETCOUNT, 0, 0), 0);
}

TEST_F(TreeViewTest, ADragImageHoldsTheItemsImageAndLabel) {
    Make(TVS_HASBUTTONS | TVS_LINESATROOT);
    Fill();
    // Emptied so that the single entry expected below can come from making the drag image alone.
    headless::ClearImageListLog();
    HIMAGELIST drag = reinterpret_cast<HIMAGELIST>(SendMessageA(tree_, TVM_CREATEDRAGIMAGE, 0, reinterpret_cast<LPARAM>(filters_)));
    ASSERT_TRUE(drag);
    EXPECT_EQ(ImageList_GetImageCount(drag), 1);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(drag, &cx, &cy);
    EXPECT_EQ(cx, 16 + 7 * 6 + 4);  // the image and "Filters" with its padding
    EXPECT_EQ(cy, 18);
    auto log = headless::GetImageListLog();
    ASSERT_EQ(log.size(), 1u);  // the item's image, drawn off-screen
    EXPECT_EQ(log[0].list, images_);
    // The index that Insert gives to its items.
    EXPECT_EQ(log[0].image, 1);
    EXPECT_EQ(log[0].hwnd, nullptr);
    ImageList_Destroy(drag);
}

TEST_F(TreeViewTest, BackgroundColourRedrawAndScrolling) {
    Make(TVS_HASBUTTONS | TVS_LINESATROOT);
    for (int i = 0; i < 20; ++i) Insert(TVI_ROOT, ("item " + std::to_string(i)).c_str());
    // Finishes the painting still due from creation and inserting, so the update area checked
    // below comes from setting the colour.
    wintest::Drain();
    EXPECT_EQ(SendMessageA(tree_, TVM_GETBKCOLOR, 0, 0), -1);  // the system's colour
    // Setting the colour it has repaints the whole control.
    EXPECT_EQ(SendMessageA(tree_, TVM_SETBKCOLOR, 0, static_cast<LPARAM>(SendMessageA(tree_, TVM_GETBKCOLOR, 0, 0))), -1);
    EXPECT_TRUE(GetUpdateRect(tree_, nullptr, FALSE));
    SendMessageA(tree_, WM_SETREDRAW, FALSE, 0);
    headless::ClearDrawLog();
    // The repaint asked for above is still due; handling messages now shows that it is held back
    // while redrawing is off.
    wintest::Drain();
    // The log covers other windows too, so the entries are searched for this control.
    auto drawnHere = [&] {
        for (const auto& r : headless::GetDrawLog())
            if (r.hwnd == tree_) return true;
        return false;
    };
    EXPECT_FALSE(drawnHere());  // no painting while redrawing is off
    SendMessageA(tree_, WM_SETREDRAW, TRUE, 0);
    wintest::Drain();
    EXPECT_TRUE(drawnHere());
    EXPECT_EQ(SendMessageA(tree_, TVM_GETVISIBLECOUNT, 0, 0), 11);  // 200 / 18
    HTREEITEM first = Next(TVGN_ROOT);
    // The wheel distance is the signed upper half of the parameter, and a negative one scrolls
    // down. One notch moves three rows, from item 0 to item 3.
    SendMessageA(tree_, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
    EXPECT_EQ(Text(Next(TVGN_FIRSTVISIBLE)), "item 3");
    SendMessageA(tree_, WM_VSCROLL, SB_BOTTOM, 0);
    // Twenty rows with eleven whole ones in view leave item 9 as the last possible first row,
    // since 20 - 11 = 9.
    EXPECT_EQ(Text(Next(TVGN_FIRSTVISIBLE)), "item 9");
    // Brings the view back to the top, so the request below really has to scroll.
    SendMessageA(tree_, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(first));
    EXPECT_EQ(Next(TVGN_FIRSTVISIBLE), first);
    SendMessageA(tree_, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(Next(TVGN_LASTVISIBLE)));
    EXPECT_EQ(Text(Next(TVGN_FIRSTVISIBLE)), "item 9");  // as far as the last page allows
}

}  // namespace treeview_test
