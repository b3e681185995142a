// The multiple-selection tree driven as a user drives it: clicks with and without Ctrl and Shift,
// drags, arrow keys, Space, right clicks and collapsing. Each gesture is checked against a table:
// the selection the walk finds, the caret, and the notifications the parent receives, in order.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "picker/ntreectrl.h"
#include "platform/win32/automation/automation.h"
#include "platform/win32/headless.h"
#include "tests/platform/win32/notifications.h"
#include "tests/support/testnames.h"

namespace ntreectrl_test {

using Names = std::vector<std::string>;

// The two ids tell the tree under test from the second tree of the focus test in the recorded
// messages.
constexpr UINT kTreeId = 3425;
constexpr UINT kOtherId = 3426;

// Cuts at each separator, so "ctrl+shift+key" gives "ctrl", "shift" and "key". An empty text gives
// no parts, and a separator at the very end adds no empty one.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, separator);)
        parts.push_back(part);
    return parts;
}

// These names are used both in the gestures and in the "keydown" notes, so a change here has to be
// matched in the tables.
const char* KeyName(UINT key)
{
    switch (key) {
        case VK_UP: return "Up";
        case VK_DOWN: return "Down";
        case VK_SHIFT: return "Shift";
        case VK_CONTROL: return "Ctrl";
        case VK_SPACE: return "Space";
        default: return "?";
    }
}

// Finds the code by trying KeyName on the listed keys, which keeps the spelling in one place. A
// new key has to be added to this list and to KeyName. An unknown name gives 0, which Do reports
// as a failure.
UINT KeyCode(const std::string& name)
{
    for (UINT key : {VK_UP, VK_DOWN, VK_SHIFT, VK_CONTROL, VK_SPACE})
        if (name == KeyName(key))
            return key;
    return 0;
}

// A tree in its parent, the picker's shape: type nodes with objects below them. Forms and Filters
// are open, Menus is closed.
//   Forms: f1 f2 f3    Filters: l1 l2 l3    Menus: m1
class NTreeCtrlTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent_.CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), "picker", WS_POPUP | WS_VISIBLE, 0, 0, 400, 400, nullptr, nullptr));
        // ExtraStyle is virtual, and SetUp runs after the fixture is fully constructed, so a
        // derived fixture's style reaches the window.
        ASSERT_TRUE(tree_.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | ExtraStyle(),
                                 WS_EX_CLIENTEDGE, CRect(10, 10, 260, 360), &parent_, kTreeId));
        struct Type {
            const char* name;
            std::vector<const char*> objects;
            bool open;
        };
        const Type types[] = {{"Forms", {"f1", "f2", "f3"}, true}, {"Filters", {"l1", "l2", "l3"}, true}, {"Menus", {"m1"}, false}};
        // Numbers run on in the order of insertion, a type node before its objects, so Filters
        // gets 104 after Forms and its three objects. The tests compare these numbers directly;
        // inserting an item shifts the ones after it.
        DWORD_PTR data = 100;
        for (const Type& type : types) {
            HTREEITEM node = Add(type.name, TVI_ROOT, data++);
            for (const char* object : type.objects)
                Add(object, node, data++);
            // Opened after its objects are in, since a node without children has nothing to
            // expand.
            if (type.open)
                tree_.Expand(node, TVE_EXPAND);
        }
        tree_.SetFocus();
        // Recording starts last, so the notifications caused by filling, expanding and focusing
        // are not among the notes. With the focus already on the tree, the first gesture brings no
        // "setfocus" either.
        recorder_ = std::make_unique<automation::MessageRecorder>(
            parent_.m_hWnd, std::vector<UINT>{WM_NOTIFY}, [this](UINT, WPARAM, LPARAM lParam) { return Describe(lParam); });
    }

    void TearDown() override
    {
        // The recorder listens on the parent window, so it goes while that window still exists,
        // and the messages of the teardown are not described.
        recorder_.reset();
        tree_.DestroyWindow();
        parent_.DestroyWindow();
    }

    // Window styles a derived fixture adds to the tree before it is created.
    virtual DWORD ExtraStyle() const { return 0; }

    HTREEITEM Add(const char* text, HTREEITEM parent, DWORD_PTR data)
    {
        HTREEITEM item = tree_.InsertItem(text, parent);
        tree_.SetItemData(item, data);
        items_.push_back(item);
        return item;
    }

    // Searches the handles kept by Add rather than the tree, so it also finds items inside closed
    // nodes and does not depend on the walks under test. Texts must be unique, as the first match
    // wins. An unknown name fails the test but still returns null to the caller.
    HTREEITEM Item(const std::string& name) const
    {
        for (HTREEITEM item : items_)
            if (tree_.GetItemText(item) == name.c_str())
                return item;
        ADD_FAILURE() << "no item " << name;
        return nullptr;
    }

    // "-" stands for no item, in the notes as well as in the caret column.
    std::string Name(HTREEITEM item) const { return item ? tree_.GetItemText(item).str() : "-"; }

    // A notification of the tree as the parent received it. Upper case marks the tree's own
    // TVN_SELCHANGED, lower case the native tree's (whose items carry their texts).
    std::string Describe(LPARAM lParam) const
    {
        auto* header = reinterpret_cast<const NMHDR*>(lParam);
        // Messages of other windows get an empty description and do not show among the notes. The
        // focus test relies on this when it clicks a second tree in the same parent.
        if (header->hwndFrom != tree_.m_hWnd)
            return {};
        // Just a cast: it is read only in the cases whose code comes with this record. Key and
        // label edit notifications have records of their own and are cast again there.
        auto* note = reinterpret_cast<const NMTREEVIEWA*>(lParam);
        auto pair = [&](const char* what) { return std::string(what) + "(" + Name(note->itemOld.hItem) + ", " + Name(note->itemNew.hItem) + ")"; };
        switch (header->code) {
            case TVN_SELCHANGING: return pair("changing");
            // The masks of both items are joined because either side may be no item, as in
            // "changed(-, f2)" and "changed(f2, -)".
            case TVN_SELCHANGED: return pair((note->itemOld.mask | note->itemNew.mask) & TVIF_TEXT ? "changed" : "SELCHANGED");
            case TVN_KEYDOWN: return std::string("keydown ") + KeyName(reinterpret_cast<const NMTVKEYDOWN*>(lParam)->wVKey);
            case TVN_BEGINDRAG: return "begindrag " + Name(note->itemNew.hItem);
            case TVN_ITEMEXPANDING: return "expanding " + Name(note->itemNew.hItem);
            case TVN_ITEMEXPANDED: return "expanded " + Name(note->itemNew.hItem);
            case TVN_BEGINLABELEDIT: return "beginedit " + Name(reinterpret_cast<const NMTVDISPINFOA*>(lParam)->item.hItem);
            case TVN_ENDLABELEDIT: return "endedit " + Name(reinterpret_cast<const NMTVDISPINFOA*>(lParam)->item.hItem);
            case NM_CLICK: return "click";
            case NM_DBLCLK: return "dblclk";
            case NM_RCLICK: return "rclick";
            case NM_SETFOCUS: return "setfocus";
            case NM_KILLFOCUS: return "killfocus";
            // An unexpected notification still leaves a note, so it breaks the comparison instead
            // of passing unseen.
            default: return "code " + std::to_string(static_cast<int>(header->code));
        }
    }

    // A gesture: "[ctrl+][shift+]click ITEM", "[ctrl+][shift+]key KEY", "dblclick ITEM", "rclick ITEM",
    // "toggle ITEM" (a click on its button), "drag ITEM" (dropped beside the tree).
    void Do(const std::string& gesture)
    {
        // Exactly two words are accepted, so an item name must not contain a space. A failed
        // ASSERT here leaves Do only; the calling test goes on.
        std::vector<std::string> words = Split(gesture, ' ');
        ASSERT_EQ(words.size(), 2u) << gesture;
        std::vector<std::string> parts = Split(words[0], '+');
        UINT modifiers = 0;
        // The last part is the verb and those before it are modifiers: "ctrl+shift+key" sets both
        // bits and leaves "key". A modifier that is not known adds nothing. The "rclick" and
        // "toggle" branches do not use them.
        for (size_t i = 0; i + 1 < parts.size(); ++i)
            modifiers |= parts[i] == "ctrl" ? automation::kCtrl : parts[i] == "shift" ? automation::kShift : 0;
        const std::string& verb = parts.back();
        // Stays false when no verb matches, so a misspelt gesture fails below.
        bool done = false;
        if (verb == "key") {
            ASSERT_NE(KeyCode(words[1]), 0u) << gesture;
            done = automation::PressKey(KeyCode(words[1]), modifiers);
        } else if (verb == "click") {
            done = automation::SelectTreeItem(tree_, Item(words[1]), modifiers);
        } else if (verb == "dblclick") {
            done = automation::DoubleClickTreeItem(tree_, Item(words[1]), modifiers);
        } else if (verb == "rclick") {
            done = automation::RightClickTreeItem(tree_, Item(words[1]));
        } else if (verb == "toggle") {
            done = automation::ExpandTreeItem(tree_, Item(words[1]));
        } else if (verb == "drag") {
            // The drop point is in the parent's client area. The tree ends at x = 260 there, so x
            // = 320 lies beside it.
            done = automation::DragTreeItem(tree_, Item(words[1]), parent_.m_hWnd, POINT{320, 200}, modifiers);
        }
        EXPECT_TRUE(done) << gesture;
    }

    // The selection as the walk finds it: the first selected item, then the next ones.
    Names Selection() const
    {
        // Names come in tree order, not in the order of the clicks, so the expected lists are
        // written from top to bottom.
        Names names;
        for (HTREEITEM item = tree_.GetFirstSelectedItem(); item; item = tree_.GetNextSelectedItem(item))
            names.push_back(Name(item));
        return names;
    }

    // Takes the notes out of the recorder, so a call whose result is dropped serves to forget what
    // happened so far.
    Names Notes() { return recorder_->TakeNotes(); }

    // The label's middle, in the tree's client area and on the screen.
    POINT LabelMiddle(HTREEITEM item) const
    {
        // TRUE asks for the rectangle of the text alone rather than the whole row. The item has to
        // be shown, as the control has no rectangle for one inside a closed node.
        CRect label;
        tree_.GetItemRect(item, &label, TRUE);
        return POINT{(label.left + label.right) / 2, (label.top + label.bottom) / 2};
    }
    // The point is passed by value, so converting it in place leaves the caller's client point
    // usable.
    POINT OnScreen(POINT client) const
    {
        tree_.ClientToScreen(&client);
        return client;
    }
    // A mouse message at a point of the screen, handled before it returns.
    static void Mouse(UINT message, POINT screen)
    {
        ASSERT_TRUE(headless::InjectMouse(message, screen));
        automation::Pump();
    }

    // Members are destroyed in reverse order, so the session is there before the windows are made
    // and outlasts them.
    automation::Session session_;
    CWnd parent_;
    NTreeCtrl tree_;
    std::vector<HTREEITEM> items_;
    std::unique_ptr<automation::MessageRecorder> recorder_;
};

// Selection and caret are separate columns because they can differ: after "ctrl+click f1" on the
// selected f1, nothing is selected while the caret stays on f1.
struct GestureCase {
    const char* name;
    Names before;  // gestures made first
    std::string gesture;
    Names selected;
    std::string caret;
    Names notes;  // what the parent receives during the gesture
};

// A plain click that finds a caret first removes it and then sets the new one, hence two native
// pairs, such as "changed(f1, -)" and "changed(-, f2)", followed by one SELCHANGED(f1, f2). Ctrl
// and Shift clicks move the caret directly, with one pair. Arrow keys and right clicks bring no
// SELCHANGED. With a plain arrow the "keydown" comes before the caret moves; with Shift and an
// arrow the caret has already moved when the arrow's "keydown" arrives.
const GestureCase kGestures[] = {
    // Plain clicks.
    {"a click selects the item alone", {}, "click f2", {"f2"}, "f2", {"changing(-, f2)", "changed(-, f2)", "SELCHANGED(-, f2)"}},
    {"a click on a type node takes its objects", {"click f2"}, "click Filters", {"Filters", "l1", "l2", "l3"}, "Filters",
     {"changing(f2, -)", "changed(f2, -)", "changing(-, Filters)", "changed(-, Filters)", "SELCHANGED(f2, Filters)"}},
    {"a click on a closed type node takes its hidden objects", {}, "click Menus", {"Menus", "m1"}, "Menus",
     {"changing(-, Menus)", "changed(-, Menus)", "SELCHANGED(-, Menus)"}},
    {"a press and release on one item of a selection keeps it alone", {"click f1", "ctrl+click f3"}, "click f1", {"f1"}, "f1",
     {"changing(f3, -)", "changed(f3, -)", "changing(-, f1)", "changed(-, f1)", "SELCHANGED(f3, f1)"}},
    // A selected type node not being the caret goes too (a root item is cleared like any other).
    {"a click clears a selected type node that is not the caret", {"ctrl+click Forms", "ctrl+click Filters"}, "click l2", {"l2"}, "l2",
     {"changing(Filters, -)", "changed(Filters, -)", "changing(-, l2)", "changed(-, l2)", "SELCHANGED(Filters, l2)"}},
    {"a double click selects the item and is reported", {"click f1"}, "dblclick f2", {"f2"}, "f2",
     {"changing(f1, -)", "changed(f1, -)", "changing(-, f2)", "changed(-, f2)", "SELCHANGED(f1, f2)", "dblclk"}},

    // Ctrl toggles.
    {"ctrl+click adds an item", {"click f1"}, "ctrl+click f3", {"f1", "f3"}, "f3",
     {"keydown Ctrl", "changing(f1, f3)", "changed(f1, f3)", "SELCHANGED(f1, f3)"}},
    {"ctrl+click on a selected item takes it out", {"click f1", "ctrl+click f3"}, "ctrl+click f1", {"f3"}, "f1",
     {"keydown Ctrl", "changing(f3, f1)", "changed(f3, f1)", "SELCHANGED(f3, f1)"}},
    {"ctrl+click on an object of a selected type node takes the type node out", {"click Forms"}, "ctrl+click f2", {"f1", "f3"}, "f2",
     {"keydown Ctrl", "changing(Forms, f2)", "changed(Forms, f2)", "SELCHANGED(Forms, f2)"}},
    {"ctrl+click on the caret takes it out", {"click f1"}, "ctrl+click f1", {}, "f1", {"keydown Ctrl", "SELCHANGED(f1, f1)"}},

    // Shift ranges run in visible order from the first selected item; type nodes with their objects
    // in the range stay out.
    {"shift+click selects a range down", {"click f2"}, "shift+click l2", {"f2", "f3", "l1", "l2"}, "l2",
     {"keydown Shift", "changing(f2, l2)", "changed(f2, l2)", "SELCHANGED(f2, l2)"}},
    {"shift+click selects a range up", {"click l2"}, "shift+click f2", {"f2", "f3", "l1", "l2"}, "f2",
     {"keydown Shift", "changing(l2, f2)", "changed(l2, f2)", "SELCHANGED(l2, f2)"}},
    {"shift+click runs from the first selected item", {"click l3", "ctrl+click f2"}, "shift+click l1", {"f2", "f3", "l1"}, "l1",
     {"keydown Shift", "changing(f2, l1)", "changed(f2, l1)", "SELCHANGED(f2, l1)"}},
    {"shift+click with nothing selected runs from the caret", {"click f1", "ctrl+click f1"}, "shift+click f3", {"f1", "f2", "f3"}, "f3",
     {"keydown Shift", "changing(f1, f3)", "changed(f1, f3)", "SELCHANGED(f1, f3)"}},
    {"shift+click without a caret selects the item alone", {}, "shift+click f2", {"f2"}, "f2",
     {"keydown Shift", "changing(-, f2)", "changed(-, f2)", "SELCHANGED(-, f2)"}},

    // Drags.
    {"a drag of a selected item keeps the selection", {"click f1", "ctrl+click f3"}, "drag f1", {"f1", "f3"}, "f3", {"begindrag f1"}},
    {"a drag of an unselected item selects it first", {"click f1"}, "drag f2", {"f2"}, "f2",
     {"changing(f1, -)", "changed(f1, -)", "changing(-, f2)", "changed(-, f2)", "SELCHANGED(f1, f2)", "begindrag f2"}},

    // Arrow keys: without Shift the caret moves alone (Ctrl makes no difference).
    {"down moves the selection", {"click f1", "ctrl+click f3"}, "key Down", {"Filters"}, "Filters",
     {"keydown Down", "changing(f3, Filters)", "changed(f3, Filters)"}},
    {"up moves the selection", {"click f2"}, "key Up", {"f1"}, "f1", {"keydown Up", "changing(f2, f1)", "changed(f2, f1)"}},
    {"ctrl+down moves like down", {"click f1", "ctrl+click f3"}, "ctrl+key Down", {"Filters"}, "Filters",
     {"keydown Ctrl", "keydown Down", "changing(f3, Filters)", "changed(f3, Filters)"}},
    {"down at the last item keeps the caret alone", {"click l3", "ctrl+click Menus"}, "key Down", {"Menus"}, "Menus", {"keydown Down"}},
    {"up at the first item keeps the caret alone", {"click Forms"}, "key Up", {"Forms"}, "Forms", {"keydown Up"}},
    {"down clears a selected type node that is not the caret", {"ctrl+click Forms", "ctrl+click Filters"}, "key Down", {"l1"}, "l1",
     {"keydown Down", "changing(Filters, l1)", "changed(Filters, l1)"}},

    // Shift and an arrow grow the selection, or shrink it when going back.
    {"shift+down grows the selection", {"click f1"}, "shift+key Down", {"f1", "f2"}, "f2",
     {"keydown Shift", "changing(f1, f2)", "changed(f1, f2)", "keydown Down"}},
    {"shift+up back shrinks it", {"click f1", "shift+key Down"}, "shift+key Up", {"f1"}, "f1",
     {"keydown Shift", "changing(f2, f1)", "changed(f2, f1)", "keydown Up"}},
    {"ctrl+shift+down grows like shift+down", {"click f1"}, "ctrl+shift+key Down", {"f1", "f2"}, "f2",
     {"keydown Ctrl", "keydown Shift", "changing(f1, f2)", "changed(f1, f2)", "keydown Down"}},
    {"shift+down at the last item only reports the key", {"click Menus"}, "shift+key Down", {"Menus", "m1"}, "Menus",
     {"keydown Shift", "keydown Down"}},

    // Other keys and the right button.
    {"space changes nothing", {"click f1", "ctrl+click f3"}, "key Space", {"f1", "f3"}, "f3", {"keydown Space"}},
    {"a right click on a single selection moves it", {"click f1"}, "rclick f3", {"f3"}, "f3", {"changing(f1, f3)", "changed(f1, f3)", "rclick"}},
    {"a right click on a multiple selection keeps it", {"click f1", "ctrl+click f3"}, "rclick l1", {"f1", "f3"}, "f3", {"rclick"}},

    // Collapsing drops the selection below the node; a hidden caret moves up to it.
    {"collapsing takes the objects below out", {"click f1", "ctrl+click f2", "ctrl+click l1"}, "toggle Forms", {"l1"}, "l1",
     {"click", "expanding Forms", "expanded Forms"}},
    {"collapsing over the caret moves it to the type node", {"click f1", "ctrl+click f2"}, "toggle Forms", {"Forms"}, "Forms",
     {"click", "expanding Forms", "expanded Forms", "changing(f2, Forms)", "changed(f2, Forms)"}},
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of GestureCase.
// Without it a failure would print the bytes of the case instead of its name.
void PrintTo(const GestureCase& c, std::ostream* out)
{
    *out << c.name;
}

// Each case runs as a test of its own with a newly built tree, so no selection carries over from
// one row to the next.
class Gestures : public NTreeCtrlTest, public testing::WithParamInterface<GestureCase>
{
};

TEST_P(Gestures, SelectAndReportAsTheTableSays)
{
    const GestureCase& c = GetParam();
    for (const std::string& gesture : c.before)
        Do(gesture);
    // Drops the notifications of the preparing gestures, so the comparison below covers the tested
    // gesture alone.
    Notes();
    Do(c.gesture);
    EXPECT_EQ(Selection(), c.selected);
    EXPECT_EQ(Name(tree_.GetSelectedItem()), c.caret);
    EXPECT_EQ(Notes(), c.notes);
}

INSTANTIATE_TEST_SUITE_P(Table, Gestures, testing::ValuesIn(kGestures), NameOfCase());

// ---- The calls a program makes -------------------------------------------------------------------

TEST_F(NTreeCtrlTest, IsItsOwnClassMadeWithTheExtendedStyle)
{
    EXPECT_STREQ(tree_.GetRuntimeClass()->m_lpszClassName, "NTreeCtrl");
    EXPECT_EQ(NTreeCtrl::GetThisClass(), RUNTIME_CLASS(NTreeCtrl));
    EXPECT_TRUE(tree_.IsKindOf(RUNTIME_CLASS(CTreeCtrl)));
    // These read back from the live window what SetUp passed to Create.
    EXPECT_EQ(tree_.GetExStyle() & WS_EX_CLIENTEDGE, static_cast<DWORD>(WS_EX_CLIENTEDGE));
    EXPECT_EQ(tree_.GetStyle() & TVS_HASBUTTONS, static_cast<DWORD>(TVS_HASBUTTONS));
    EXPECT_EQ(tree_.GetDlgCtrlID(), static_cast<int>(kTreeId));
}

TEST_F(NTreeCtrlTest, WalksTheFullOrderAndFindsItemsByData)
{
    Names order;
    // The walk with one argument goes depth first: a node, its children, then the next sibling,
    // whether or not the node is open.
    for (HTREEITEM item = tree_.GetRootItem(); item; item = tree_.GetNextItem(item))
        order.push_back(Name(item));
    EXPECT_EQ(order, (Names{"Forms", "f1", "f2", "f3", "Filters", "l1", "l2", "l3", "Menus", "m1"})) << "closed nodes included";
    // Null means the end here and does not start again at the root; the loop above would otherwise
    // never finish.
    EXPECT_EQ(tree_.GetNextItem(nullptr), nullptr);
    // The form with a code must stay callable beside the one with a single argument. It steps from
    // sibling to sibling, so Forms leads to Filters and not to f1.
    EXPECT_EQ(tree_.GetNextItem(tree_.GetRootItem(), TVGN_NEXT), Item("Filters")) << "the base's walk stays";

    // Data: Forms 100, f1 101 ... l3 107, Menus 108, m1 109.
    EXPECT_EQ(tree_.ItemFromData(109), Item("m1"));
    EXPECT_EQ(tree_.ItemFromData(102, Item("f2")), Item("f2")) << "the start item itself";
    EXPECT_EQ(tree_.ItemFromData(107, Item("f2")), Item("l3")) << "on past the start item's own children";
    EXPECT_EQ(tree_.ItemFromData(101, Item("f2")), nullptr) << "nothing before the start";
    EXPECT_EQ(tree_.ItemFromData(999), nullptr);
}

TEST_F(NTreeCtrlTest, CountsAndWalksTheSelection)
{
    for (const char* gesture : {"click f1", "ctrl+click f3", "ctrl+click l2"})
        Do(gesture);
    EXPECT_EQ(tree_.GetSelectedCount(), 3u);
    EXPECT_EQ(Name(tree_.GetPrevSelectedItem(Item("l2"))), "f3");
    EXPECT_EQ(Name(tree_.GetPrevSelectedItem(Item("f3"))), "f1");
    EXPECT_EQ(tree_.GetPrevSelectedItem(Item("f1")), nullptr);
    // The item to start from need not be selected itself: Forms is not, and the next selected one
    // after it is f1.
    EXPECT_EQ(Name(tree_.GetNextSelectedItem(Item("Forms"))), "f1");

    // The count is of what shows; the walk also finds the objects of a closed type node.
    Do("click Menus");
    EXPECT_EQ(tree_.GetSelectedCount(), 1u);
    EXPECT_EQ(Selection(), (Names{"Menus", "m1"}));
    Do("click Forms");
    // Forms is open, so its three objects show and are counted with it, while the closed Menus
    // above counted as 1.
    EXPECT_EQ(tree_.GetSelectedCount(), 4u);
}

TEST_F(NTreeCtrlTest, SelectItemExAddsToTheSelection)
{
    // As the picker adds every type node: caret removed, then each node added.
    tree_.SelectItem(nullptr);
    // The answer is 1 when the call changed something and 0 when not. Unlike a plain click, this
    // neither clears what was selected nor takes the objects of a type node, so Forms stays and f1
    // to f3 are absent below.
    EXPECT_EQ(tree_.SelectItemEx(Item("Forms"), 1), 1);
    EXPECT_EQ(tree_.SelectItemEx(Item("Filters"), 1), 1);
    EXPECT_EQ(Selection(), (Names{"Forms", "Filters"}));
    EXPECT_EQ(Name(tree_.GetSelectedItem()), "Filters");
    EXPECT_EQ(tree_.SelectItemEx(Item("Filters"), 1), 0) << "already the caret";
    EXPECT_EQ(Selection(), (Names{"Forms", "Filters"}));
    // With 0 the item loses both its selection and the caret, while Forms keeps its place in the
    // selection.
    EXPECT_EQ(tree_.SelectItemEx(Item("Filters"), 0), 1) << "the caret goes";
    EXPECT_EQ(tree_.GetSelectedItem(), nullptr);
    EXPECT_EQ(Selection(), (Names{"Forms"}));

    // A caret the user took out of the selection stays out of it.
    Do("click f1");
    // Leaves f1 as the caret without being selected. Moving the caret on to f3 must not put f1
    // back into the selection.
    Do("ctrl+click f1");
    EXPECT_EQ(tree_.SelectItemEx(Item("f3"), 1), 1);
    EXPECT_EQ(Selection(), (Names{"f3"}));
}

TEST_F(NTreeCtrlTest, ClearSelectionClearsEveryItemAndTheCaretWhenAsked)
{
    // Ctrl on a type node selects the node without its objects. The next click therefore adds f2
    // and takes Forms out, whereas after a plain click on Forms the same gesture would remove f2
    // and leave f1 and f3.
    for (const char* gesture : {"ctrl+click Forms", "ctrl+click f2", "ctrl+click Filters"})
        Do(gesture);
    ASSERT_EQ(Selection(), (Names{"f2", "Filters"}));  // a Ctrl-click on an object takes its type node out
    // Brings Forms back as the caret, so clearing meets a root item that is first in the walk and
    // also the caret.
    Do("ctrl+click Forms");
    ASSERT_EQ(Selection(), (Names{"Forms", "f2", "Filters"}));
    // 1 keeps the caret item and 0 further down gives it up as well; the selection is empty after
    // either.
    tree_.ClearSelection(1);
    EXPECT_EQ(Selection(), Names{}) << "the first root item too";
    EXPECT_EQ(Name(tree_.GetSelectedItem()), "Forms") << "kept, without its bit";
    tree_.ClearSelection(0);
    EXPECT_EQ(tree_.GetSelectedItem(), nullptr);
}

// One call of SelectItems with its answer and the state after it. Where the answer is 0, the row
// expects the starting state, l3 alone.
struct RangeCase {
    const char* from;  // "" for none
    const char* to;
    int result;
    Names selected;
    const char* caret;
};

TEST_F(NTreeCtrlTest, SelectItemsSelectsARangeInVisibleOrder)
{
    // The caret ends on the second argument, whichever way the range runs: from l2 to f2 selects
    // the same items as from f2 to l2 would, with the caret on f2.
    const RangeCase cases[] = {
        {"f1", "f3", 1, {"f1", "f2", "f3"}, "f3"},
        {"l2", "f2", 1, {"f2", "f3", "l1", "l2"}, "f2"},
        {"Forms", "f2", 1, {"f1", "f2"}, "f2"},  // the type node with its objects in the range stays out
        {"f2", "f2", 1, {"f2"}, "f2"},
        {"m1", "m1", 0, {"l3"}, "l3"},  // both inside a closed node: nothing changes
        {"", "", 0, {"l3"}, "l3"},
        // An end that is not shown, or none, stands for the other end: the range never runs on
        // to the end of the tree.
        {"", "f2", 1, {"f2"}, "f2"},
        {"m1", "f2", 1, {"f2"}, "f2"},
        // The caret is shown: its node opens.
        {"f2", "m1", 1, {"f2", "f3", "l1", "l2", "l3", "m1"}, "m1"},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " to " + c.to);
        // A range that ends in m1 opens Menus. Closing it again before each row keeps m1 hidden at
        // the start and makes the rows independent of their order.
        tree_.Expand(Item("Menus"), TVE_COLLAPSE);
        Do("click l3");
        // An empty name becomes null here without asking Item, which would report it as missing.
        HTREEITEM from = *c.from ? Item(c.from) : nullptr, to = *c.to ? Item(c.to) : nullptr;
        EXPECT_EQ(tree_.SelectItems(from, to), c.result);
        EXPECT_EQ(Selection(), c.selected);
        EXPECT_EQ(Name(tree_.GetSelectedItem()), c.caret);
    }
}

// ---- What the parent is told ----------------------------------------------------------------------

TEST_F(NTreeCtrlTest, NotificationsCarryTheItemsStatesAndData)
{
    // The records are kept as copies, because the pointers in a notification are valid only while
    // it is being handled.
    std::vector<NMTREEVIEWA> changes, drags;
    std::vector<NMTVKEYDOWN> keys;
    // Released in a step of its own: make_unique builds the new recorder before an assignment
    // would destroy the old one, and for that moment both would listen on the parent.
    recorder_.reset();  // one recorder to a window
    recorder_ = std::make_unique<automation::MessageRecorder>(
        parent_.m_hWnd, std::vector<UINT>{WM_NOTIFY}, [&](UINT, WPARAM wParam, LPARAM lParam) {
            auto* header = reinterpret_cast<const NMHDR*>(lParam);
            // WM_NOTIFY carries the sender's id twice, in wParam and in the header, and the two
            // must agree.
            EXPECT_EQ(wParam, header->idFrom);
            auto* note = reinterpret_cast<const NMTREEVIEWA*>(lParam);
            // Keeps the tree's own change notifications and leaves out the native ones, told apart
            // by the text bit as in Describe. The two gestures below thus give exactly two
            // records.
            if (header->code == TVN_SELCHANGED && !((note->itemOld.mask | note->itemNew.mask) & TVIF_TEXT))
                changes.push_back(*note);
            if (header->code == TVN_BEGINDRAG)
                drags.push_back(*note);
            // Filtered to Down because pressing Shift is reported as a key of its own.
            if (header->code == TVN_KEYDOWN && reinterpret_cast<const NMTVKEYDOWN*>(lParam)->wVKey == VK_DOWN)
                keys.push_back(*reinterpret_cast<const NMTVKEYDOWN*>(lParam));
            return std::string();
        });
    constexpr UINT kDescribed = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
    Do("click f1");
    Do("ctrl+click Filters");
    ASSERT_EQ(changes.size(), 2u);
    for (const NMTREEVIEWA& note : changes) {
        EXPECT_EQ(note.hdr.hwndFrom, tree_.m_hWnd);
        EXPECT_EQ(note.hdr.idFrom, kTreeId);
        EXPECT_EQ(note.action, 0u);
        EXPECT_EQ(note.itemNew.mask, kDescribed);
    }
    EXPECT_EQ(changes[0].itemOld.mask, 0u) << "no caret before";
    EXPECT_EQ(changes[0].itemOld.hItem, nullptr);
    EXPECT_EQ(changes[0].itemNew.hItem, Item("f1"));
    EXPECT_EQ(changes[0].itemNew.lParam, 101);
    // f1 has no children, so its whole state is the selected bit; Filters below also carries the
    // two expanded bits from SetUp.
    EXPECT_EQ(changes[0].itemNew.state, TVIS_SELECTED);
    EXPECT_EQ(changes[1].itemOld.mask, kDescribed);
    EXPECT_EQ(changes[1].itemOld.hItem, Item("f1"));
    EXPECT_EQ(changes[1].itemOld.lParam, 101);
    EXPECT_EQ(changes[1].itemOld.state, TVIS_SELECTED) << "still selected";
    EXPECT_EQ(changes[1].itemNew.hItem, Item("Filters"));
    EXPECT_EQ(changes[1].itemNew.lParam, 104);
    EXPECT_EQ(changes[1].itemNew.state, TVIS_SELECTED | TVIS_EXPANDED | TVIS_EXPANDEDONCE) << "the full state";

    // f1 is still selected together with Filters, so the drag starts without changing the
    // selection.
    Do("drag f1");
    ASSERT_EQ(drags.size(), 1u);
    EXPECT_EQ(drags[0].hdr.idFrom, kTreeId);
    EXPECT_EQ(drags[0].itemNew.mask, kDescribed);
    EXPECT_EQ(drags[0].itemNew.hItem, Item("f1"));
    EXPECT_EQ(drags[0].itemNew.lParam, 101);
    EXPECT_EQ(drags[0].itemNew.state & TVIS_SELECTED, TVIS_SELECTED);
    // Where the pointer was when it passed the drag distance (the driver moves it on by 9, 9).
    POINT middle = LabelMiddle(Item("f1"));
    // ptDrag is in the tree's client area, so it is compared with the label's middle without
    // converting to the screen.
    EXPECT_EQ(drags[0].ptDrag.x, middle.x + 9);
    EXPECT_EQ(drags[0].ptDrag.y, middle.y + 9);

    Do("shift+key Down");
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].hdr.hwndFrom, tree_.m_hWnd);
    // The record is packed: its flags are read through a copy, never a reference.
    UINT flags = keys[0].flags;
    EXPECT_EQ(flags, 0u);
}

TEST_F(NTreeCtrlTest, FocusChangesReachTheParent)
{
    CTreeCtrl other;
    // Placed to the right of the first tree, from x = 270 on, so a click on one cannot hit the
    // other.
    ASSERT_TRUE(other.Create(WS_CHILD | WS_VISIBLE, CRect(270, 10, 390, 200), &parent_, kOtherId));
    automation::Click(other);
    EXPECT_EQ(Notes(), (Names{"killfocus"}));
    // Notes and the table of raw messages are emptied separately. Notes was taken just above, and
    // this clears the table before the next gesture.
    recorder_->Take();
    Do("click f1");
    EXPECT_EQ(Notes(), (Names{"setfocus", "changing(-, f1)", "changed(-, f1)", "SELCHANGED(-, f1)"}));
    // Every one of them from the tree, as its parent's table shows them.
    using wintest::Note;
    // The table holds id and code alone, so the native TVN_SELCHANGED and the tree's own look the
    // same here and appear as two equal rows. The first row comes from the other tree, which the
    // notes leave out.
    EXPECT_EQ(recorder_->Take(), (wintest::Table{Note(kOtherId, NM_KILLFOCUS), Note(kTreeId, NM_SETFOCUS), Note(kTreeId, TVN_SELCHANGING),
                                                 Note(kTreeId, TVN_SELCHANGED), Note(kTreeId, TVN_SELCHANGED)}));
    other.DestroyWindow();
}

// Scrolling repaints the whole control by setting its background colour to itself.
TEST_F(NTreeCtrlTest, ScrollingRepaintsTheWholeControl)
{
    // Made 60 high so that the rows no longer fit and the tree can scroll.
    tree_.MoveWindow(10, 10, 250, 60);
    // Listens on the tree's own window, not on the parent, so it can run beside the fixture's
    // recorder.
    automation::MessageRecorder heard(tree_.m_hWnd, {WM_MOUSEWHEEL, WM_VSCROLL, TVM_SETBKCOLOR}, [](UINT message, WPARAM, LPARAM) {
        return std::string(message == WM_MOUSEWHEEL ? "wheel" : message == WM_VSCROLL ? "scroll" : "background");
    });
    COLORREF background = tree_.GetBkColor();
    // The wheel distance is the signed high word of wParam; negative turns towards the user and
    // scrolls down. One notch moves the top row from Forms past f1 and f2 to f3, and the single
    // line below moves it on to Filters.
    EXPECT_EQ(tree_.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), MAKELPARAM(50, 30)), TRUE);
    EXPECT_EQ(Name(tree_.GetFirstVisibleItem()), "f3") << "three rows a notch";
    tree_.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    EXPECT_EQ(Name(tree_.GetFirstVisibleItem()), "Filters");
    // Each scroll message is followed by one setting of the background, and the colour itself must
    // come out unchanged.
    EXPECT_EQ(heard.TakeNotes(), (Names{"wheel", "background", "scroll", "background"}));
    EXPECT_EQ(tree_.GetBkColor(), background);
}

// ---- The mouse between press and release ------------------------------------------------------------

TEST_F(NTreeCtrlTest, APressThatMovesLessThanTheDragDistanceIsAClick)
{
    // Puts the caret elsewhere, so the click has something to replace and produces the full list
    // of a plain click.
    Do("click l3");
    Notes();
    POINT at = OnScreen(LabelMiddle(Item("f2")));
    Mouse(WM_MOUSEMOVE, at);
    Mouse(WM_LBUTTONDOWN, at);
    // The pointer moves by 2 and 1 pixels with the button down, and the release comes at that same
    // place, so the press still counts as a click on f2.
    Mouse(WM_MOUSEMOVE, POINT{at.x + 2, at.y + 1});
    Mouse(WM_LBUTTONUP, POINT{at.x + 2, at.y + 1});
    EXPECT_EQ(Notes(), (Names{"changing(l3, -)", "changed(l3, -)", "changing(-, f2)", "changed(-, f2)", "SELCHANGED(l3, f2)"}))
        << "no drag";
    EXPECT_EQ(Selection(), (Names{"f2"}));
}

TEST_F(NTreeCtrlTest, APressReleasedOutsideTheControlIsOver)
{
    Do("click f1");
    // The press below lands on an item of a selection of two. A finished click there would reduce
    // the selection to f1, which is how a click that wrongly waited would show.
    Do("ctrl+click f3");
    Notes();
    POINT at = OnScreen(LabelMiddle(Item("f1")));
    POINT outside{320, 200};
    parent_.ClientToScreen(&outside);
    Mouse(WM_MOUSEMOVE, at);
    Mouse(WM_LBUTTONDOWN, at);
    Mouse(WM_MOUSEMOVE, outside);
    Mouse(WM_LBUTTONUP, outside);
    // Back over the tree with the button already up: the earlier press must no longer count,
    // although the pointer has moved far beyond the drag distance.
    Mouse(WM_MOUSEMOVE, POINT{at.x + 1, at.y});
    // The pointer goes on over the tree to a button: no drag starts, no click waits.
    Do("toggle Filters");
    // The notes cover everything since the press, so the absence of "begindrag" and of any
    // selection change is checked along with the toggle. Closing Filters takes nothing out, as f1
    // and f3 lie under Forms.
    EXPECT_EQ(Notes(), (Names{"click", "expanding Filters", "expanded Filters"}));
    EXPECT_EQ(Selection(), (Names{"f1", "f3"}));
}

// ---- Editing ------------------------------------------------------------------------------------------

class EditableTreeTest : public NTreeCtrlTest
{
protected:
    // Lets the native tree edit labels, which it starts on a click on the label of the item that
    // already is the caret.
    DWORD ExtraStyle() const override { return TVS_EDITLABELS; }
};

TEST_F(EditableTreeTest, APlainClickOnTheCaretsLabelEditsItAlone)
{
    Do("click f1");
    // Three Ctrl clicks turn f3 on, off and on again. The second and third hit the caret's own
    // label, where a plain click would start editing, and f3 ends up selected beside f1.
    Do("ctrl+click f3");
    Do("ctrl+click f3");
    Do("ctrl+click f3");
    EXPECT_EQ(Selection(), (Names{"f1", "f3"})) << "no edit with Ctrl";
    EXPECT_EQ(tree_.GetEditControl(), nullptr);
    Notes();
    Do("click f3");
    // The caret is removed and set again on the same item, so f3 appears as both old and new.
    // Editing follows, and the tree loses the focus to the edit control.
    EXPECT_EQ(Notes(), (Names{"changing(f3, -)", "changed(f3, -)", "changing(-, f3)", "changed(-, f3)", "beginedit f3", "killfocus"}));
    EXPECT_EQ(Selection(), (Names{"f3"}));
    ASSERT_NE(tree_.GetEditControl(), nullptr);
    // Escape ends the edit, which destroys the edit control and gives the focus back to the tree.
    automation::PressKey(VK_ESCAPE);
    EXPECT_EQ(Notes(), (Names{"endedit f3", "setfocus"}));
    EXPECT_EQ(tree_.GetEditControl(), nullptr);
}

}  // namespace ntreectrl_test
