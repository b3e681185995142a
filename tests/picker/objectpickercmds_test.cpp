// The object picker's commands as a person gives them (buttons, context menus, keys, double
// clicks, drags and label edits) on an embedded server with a graph of related objects: which
// objects each command moves between the trees, what the host is told, and what the search's
// failures show.
#include "picker/objectpickerdlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/vorlixmodule.h"
#include "objectmodel/server/kivserver.h"
#include "picker/objtreeitem.h"
#include "platform/mfc/afxctrl.h"
#include "platform/mfc/afxmodule.h"
#include "platform/win32/automation/automation.h"
#include "platform/win32/headless.h"
#include "resources/resource.h"
#include "tests/support/relatedobjectsserver.h"
#include "tests/support/testnames.h"

namespace objectpickercmds_test {

using CNames = std::vector<std::string>;

// One id ties three things together: the resource registered in SetUp, the template the host is
// constructed with, and the dialog that Run attaches its script to.
enum : int { kHostTemplate = 9205 };

// Cancel is the button Run clicks to end the modal loop. OK also serves as a drop target that lies
// outside both trees.
const DLGCONTROL kHostControls[] = {
    {"Button", "OK", IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 400, 240, 50, 14},
    {"Button", "Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP, 0, 455, 240, 50, 14},
};
// The 2 near the end is the number of entries in kHostControls and has to change with that array.
const DLGRESOURCE kHostDialog = {kHostTemplate, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 0,
    0, 515, 260, "Pick Objects", "MS Sans Serif", 8, kHostControls, 2, nullptr};
const DLGRESOURCE* const kHostDialogs[] = {&kHostDialog};

// These are globals because the callbacks take just a text and have no argument that could lead
// back to the test. SetUp clears them, so a test that calls Run several times accumulates the
// texts of all its runs.
std::vector<std::string> g_errors;
std::vector<std::string> g_statuses;

void CALLBACK RecordError(CString& text)
{
    g_errors.emplace_back(static_cast<const char*>(text));
}

void CALLBACK RecordStatus(CString& text)
{
    g_statuses.emplace_back(static_cast<const char*>(text));
}

// A host dialog with the picker in its upper part; it records what the picker posts to it.
class CHostDialog : public CDialog
{
public:
    // The fill function is stored and not run here, because the picker has no window until
    // OnInitDialog creates it. The int it returns is ignored.
    CHostDialog(std::function<int(CObjectTree&)> fill)
        : CDialog(static_cast<UINT>(kHostTemplate))
        , m_fill(std::move(fill))
    {
    }

    // The order matters: the base class sets up the host, then the picker's window is created in
    // it, and only then is the picker filled. Returning FALSE tells the dialog manager not to set
    // the default focus itself.
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        CRect rect(0, 0, 760, 380);
        EXPECT_TRUE(m_picker.CreateModeless(this, rect));
        m_fill(m_picker);
        return FALSE;
    }

    // Keeps each reported value in order, so a test can look at the last one: 1 is expected once
    // the Selected tree holds objects, 0 after it has been emptied.
    LRESULT OnSelectedState(WPARAM wParam, LPARAM)
    {
        states.push_back(static_cast<int>(wParam));
        return 0;
    }
    LRESULT OnMenuDone(WPARAM, LPARAM)
    {
        ++menusDone;
        return 0;
    }
    void OnHostCommand(UINT id) { hostCommands.push_back(id); }

    CObjectTree m_picker;
    std::function<int(CObjectTree&)> m_fill;
    std::vector<int> states;
    // Counts the finished context menus, however they were opened; a right click followed by
    // Shift+F10 gives 2.
    int menusDone = 0;
    std::vector<UINT> hostCommands;

    DECLARE_MESSAGE_MAP()
};

// Without these entries the picker's two messages would go unhandled, and states and menusDone
// would stay at their initial values.
BEGIN_MESSAGE_MAP(CHostDialog, CDialog)
    ON_MESSAGE(CObjectTree::WM_SELECTED_TREE_STATE, OnSelectedState)
    ON_MESSAGE(CObjectTree::WM_CONTEXT_MENU_DONE, OnMenuDone)
END_MESSAGE_MAP()

// The types the picker shows here: forms, active links, filters, active link guides,
// applications, packing lists, menus.
constexpr unsigned kTypes = (1u << 0) | (1u << 2) | (1u << 3) | (1u << 5) | (1u << 7) | (1u << 8) | (1u << 9);

class ObjectPickerCommandsTest : public relatedserver::CRelatedObjectsServerFixture
{
protected:
    // The base class goes first and TearDown undoes the steps in reverse. The host template must
    // be registered before a test calls Run, since DoModal looks it up by its id.
    void SetUp() override
    {
        relatedserver::CRelatedObjectsServerFixture::SetUp();
        RegisterDialogResources(AfxGetResourceHandle(), kHostDialogs, 1);
        g_errors.clear();
        g_statuses.clear();
    }

    void TearDown() override
    {
        UnregisterDialogResources(AfxGetResourceHandle());
        relatedserver::CRelatedObjectsServerFixture::TearDown();
    }

    // Runs the host with the picker filled from the server (or with names alone); the script
    // acts on the picker inside the host's modal loop.
    void Run(const std::function<void(HWND picker)>& script, bool serverData = true, CMenu* hostMenu = nullptr)
    {
        // A plain pointer is enough: the fixture keeps the server, and DoModal returns before this
        // local goes out of scope.
        CKivServer* server = m_server.get();
        // Runs inside the host's OnInitDialog, so the picker's window already exists. The captures
        // by reference are sound because the host does not outlive this call of Run.
        CHostDialog host([&](CObjectTree& picker) {
            // Set ahead of Init and InitNoData, so the recorder is in place before any command can
            // start a search.
            picker.SetFindRelatedStatusCallback(RecordStatus);
            if (!serverData) {
                return picker.InitNoData(kTypes, hostMenu, "", "", 1, RecordError, 1);
            }
            return picker.Init(server, kTypes, hostMenu, "", "", 1, RecordError, 1);
        });
        // Points at a local of this function, so scripts may use m_host only while DoModal runs;
        // it is reset to null straight afterwards.
        m_host = &host;
        // Has to be registered before DoModal, which blocks until the dialog closes. The script is
        // therefore handed over in advance and called back from within the modal loop.
        automation::OnDialog(kHostTemplate, [&](HWND hwnd) {
            HWND picker = host.m_picker.m_hWnd;
            if (!serverData) {
                Push(host.m_picker);
            }
            script(picker);
            // Ends the modal loop. An ASSERT that fails in the script returns only from the
            // script's own lambda, so this click still happens and the test does not hang in
            // DoModal.
            automation::Click(automation::Control(hwnd, IDCANCEL));
        });
        host.DoModal();
        m_host = nullptr;
        // A script still pending here would mean that the host dialog never came up and that none
        // of the script's checks ran.
        EXPECT_EQ(automation::PendingScripts(), 0u);
    }

    // Without server data the host pushes the names of a few objects.
    static void Push(CObjectTree& picker)
    {
        // One list per type number, not per type shown. Index 2 fills Active Links, which is bit 2
        // of kTypes although it is the second type shown, so the count has to be at least 3.
        std::vector<CKivNameList> lists(picker.GetParentNodeCount());
        ASSERT_TRUE(lists[0].Add(CKivNameType("Orders")));
        ASSERT_TRUE(lists[0].Add(CKivNameType("Items")));
        ASSERT_TRUE(lists[2].Add(CKivNameType("Open Order")));
        // Hands over the whole array, including the lists left empty, so the other type nodes get
        // no objects.
        EXPECT_TRUE(picker.DoAvailableDataExchange(lists.data(), CObjectTree::DATA_PUSH_SET));
    }

    static CTreeCtrl& Tree(HWND picker, int id) { return *CWnd::FromHandleAs<CTreeCtrl>(automation::Control(picker, id)); }

    // The item of the tree with that label (a type node's label or an object's), or null.
    static HTREEITEM Find(HWND picker, int id, const std::string& label)
    {
        // Walks the two levels depth first: a type node, then its children, then the next type
        // node. The first match wins, so a label used under two types finds only the earlier one.
        CTreeCtrl& tree = Tree(picker, id);
        for (HTREEITEM node = tree.GetRootItem(); node != nullptr; node = tree.GetNextSiblingItem(node)) {
            if (tree.GetItemText(node).str() == label) {
                return node;
            }
            for (HTREEITEM child = tree.GetChildItem(node); child != nullptr; child = tree.GetNextSiblingItem(child)) {
                if (tree.GetItemText(child).str() == label) {
                    return child;
                }
            }
        }
        return nullptr;
    }

    // Clicks the first label and Ctrl-clicks the others in the tree.
    static void Select(HWND picker, int id, const CNames& labels)
    {
        // The plain click on the first label replaces any earlier selection, and each Ctrl-click
        // toggles one more item. A label listed twice thus ends up unselected.
        for (std::size_t i = 0; i < labels.size(); ++i) {
            HTREEITEM item = Find(picker, id, labels[i]);
            // A missing label ends Select but not the script that called it, which goes on with
            // whatever is selected so far.
            ASSERT_NE(item, nullptr) << labels[i];
            automation::SelectTreeItem(automation::Control(picker, id), item, i == 0 ? 0 : automation::kCtrl);
        }
    }

    // The objects of the tree, each as "Type node/object", in tree order.
    static CNames Objects(HWND picker, int id)
    {
        // Type nodes are not reported themselves, so an empty result means that the tree has no
        // objects, even though its type nodes are still there. Whether a node is expanded makes no
        // difference.
        CTreeCtrl& tree = Tree(picker, id);
        CNames objects;
        for (HTREEITEM node = tree.GetRootItem(); node != nullptr; node = tree.GetNextSiblingItem(node)) {
            for (HTREEITEM child = tree.GetChildItem(node); child != nullptr; child = tree.GetNextSiblingItem(child)) {
                objects.push_back(tree.GetItemText(node).str() + "/" + tree.GetItemText(child).str());
            }
        }
        return objects;
    }

    static bool Enabled(HWND picker, int id) { return IsWindowEnabled(automation::Control(picker, id)) != FALSE; }

    // As a member it is constructed before SetUp and destroyed after TearDown, so it spans
    // everything a test does with the dialogs.
    automation::Session m_session;
    CHostDialog* m_host = nullptr;

    // The items of a tracked menu, each as its text without '&' and " (grey)" when greyed.
    static CNames Describe(const headless::POPUPMENURECORD& menu)
    {
        // For example, "&Open" becomes "Open", and a greyed "Remove" becomes "Remove (grey)".
        CNames items;
        for (const auto& item : menu.items) {
            // An item with neither id nor text is taken to be a separator and shown as "-".
            if (item.id == 0 && item.text.empty()) {
                items.push_back("-");
                continue;
            }
            std::string text;
            for (char c : item.text) {
                if (c != '&') {
                    text += c;
                }
            }
            items.push_back(text + ((item.state & MF_GRAYED) != 0 ? " (grey)" : ""));
        }
        return items;
    }
};

// The objects that the related commands find, of the types the picker shows.
const CNames kAllRelatedToOrders = {"Forms/Customers", "Forms/Items", "Forms/Orders", "Active Links/Check Item",
    "Active Links/Close Order", "Active Links/Guide Step", "Active Links/Open Order", "Active Links/Stray Step",
    "Filters/Filter Step", "Filters/Item Step", "Filters/Route Item", "Filters/Route Order", "Menus/Colors",
    "Menus/Customer Names", "Menus/Item Lookup", "Menus/Order Lookup", "Menus/Sizes", "Menus/Statuses"};
// Forms/Orders must stay first: the label-editing test copies this list and replaces element 0
// with the edited label.
const CNames kDirectlyRelatedToOrders = {"Forms/Orders", "Active Links/Close Order", "Active Links/Guide Step",
    "Active Links/Open Order", "Filters/Filter Step", "Filters/Item Step", "Filters/Route Order", "Menus/Colors",
    "Menus/Order Lookup", "Menus/Statuses"};
// The packing list itself is part of the result, next to the objects it contains.
const CNames kContentsOfRelease = {"Forms/Archive", "Active Links/Stray Step", "Packing Lists/Release",
    "Packing Lists/Release Extras"};

enum class Gesture {
    AddButton,
    AddMenu,
    AddAllButton,
    DoubleClick,
    CtrlDoubleClick,
    DoubleClickTypeNode,
    RelatedButton,
    RelatedMenu,
    DirectlyButton,
    DirectlyMenu,
    ContentsButton,
    ContentsMenu,
    Drag,
    CtrlDrag,
    DragOutside,
};

// One row of the table: select, make the gesture, compare the Selected tree. The selection must
// not be empty, because the gesture acts on its first label.
struct CommandCase
{
    const char* name;
    CNames selected;  // in the Available tree, the first clicked, the others Ctrl-clicked
    Gesture gesture;
    // Compared as a whole vector, so the entries must be in tree order: by type node first, then
    // by label within the type.
    CNames moved;     // the Selected tree afterwards
};

// GoogleTest finds this overload through the namespace of CommandCase and prints the case's name
// instead of the raw bytes of the struct.
void PrintTo(const CommandCase& c, std::ostream* out)
{
    *out << c.name;
}

// The rows copy the lists of related objects while the globals are being initialized, so those
// lists must stay defined above this table. In the second row Route Item is selected both by
// itself and through its type node, yet it moves once: four filters in all.
const CommandCase kCommands[] = {
    {"Add button, one object", {"Orders"}, Gesture::AddButton, {"Forms/Orders"}},
    {"Add button, a type node and one of its children", {"Route Item", "Filters"}, Gesture::AddButton,
     {"Filters/Filter Step", "Filters/Item Step", "Filters/Route Item", "Filters/Route Order"}},
    {"Add menu, objects of two types", {"Items", "Colors"}, Gesture::AddMenu, {"Forms/Items", "Menus/Colors"}},
    {"double click", {"Statuses"}, Gesture::DoubleClick, {"Menus/Statuses"}},
    {"double click on a type node moves nothing", {"Menus"}, Gesture::DoubleClickTypeNode, {}},
    // Selected and Ctrl-clicked off again: the Ctrl+double click selects it.
    {"Ctrl+double click runs Add All Related", {"Orders", "Orders"}, Gesture::CtrlDoubleClick, kAllRelatedToOrders},
    {"Add All Related button", {"Orders"}, Gesture::RelatedButton, kAllRelatedToOrders},
    {"Add All Related menu", {"Orders"}, Gesture::RelatedMenu, kAllRelatedToOrders},
    {"Add Directly Related button", {"Orders"}, Gesture::DirectlyButton, kDirectlyRelatedToOrders},
    {"Add Directly Related menu", {"Orders"}, Gesture::DirectlyMenu, kDirectlyRelatedToOrders},
    {"Add Contents button", {"Release"}, Gesture::ContentsButton, kContentsOfRelease},
    {"Add Contents menu", {"Release"}, Gesture::ContentsMenu, kContentsOfRelease},
    {"drag onto the Selected tree", {"Orders", "Colors"}, Gesture::Drag, {"Forms/Orders", "Menus/Colors"}},
    {"Ctrl-drag onto the Selected tree runs Add All Related", {"Orders"}, Gesture::CtrlDrag, kAllRelatedToOrders},
    {"a drop outside the trees does nothing", {"Orders", "Colors", "Items"}, Gesture::DragOutside, {}},
};

class CommandTest : public ObjectPickerCommandsTest, public ::testing::WithParamInterface<CommandCase>
{
};

TEST_P(CommandTest, MovesTheObjectsItNames)
{
    const CommandCase& c = GetParam();
    Run([&](HWND picker) {
        HWND available = automation::Control(picker, IDC_AVAILABLE_TREE);
        HWND selected = automation::Control(picker, IDC_SELECTED_TREE);
        // Taken before the gesture, so that the check at the end can tell that the objects really
        // left the Available tree and were not just copied.
        const std::size_t before = Objects(picker, IDC_AVAILABLE_TREE).size();
        Select(picker, IDC_AVAILABLE_TREE, c.selected);
        // The gestures on the tree start at this item, but they act on the whole selection:
        // dragging Orders with Colors also selected moves both.
        HTREEITEM first = Find(picker, IDC_AVAILABLE_TREE, c.selected.front());
        // Checks that the button is enabled first, so a command wrongly greyed for this selection
        // shows up as its own failure.
        const auto click = [&](int id) {
            EXPECT_TRUE(Enabled(picker, id));
            automation::Click(automation::Control(picker, id));
        };
        // The choice is set up before the right click, because the menu is opened and answered
        // while that click is being handled.
        const auto menu = [&](UINT command) {
            automation::ChooseMenuCommand(command);
            automation::RightClickTreeItem(available, first);
        };
        switch (c.gesture) {
        case Gesture::AddButton: click(IDC_ADD); break;
        case Gesture::AddMenu: menu(IDC_ADD); break;
        case Gesture::AddAllButton: click(IDC_ADD_ALL); break;
        case Gesture::DoubleClick: automation::DoubleClickTreeItem(available, first); break;
        case Gesture::CtrlDoubleClick: automation::DoubleClickTreeItem(available, first, automation::kCtrl); break;
        case Gesture::DoubleClickTypeNode: {
            // The node may start open or closed, so the test remembers its state and expects the
            // double click to flip it while no object moves.
            const UINT open = Tree(picker, IDC_AVAILABLE_TREE).GetItemState(first, TVIS_EXPANDED) & TVIS_EXPANDED;
            automation::DoubleClickTreeItem(available, first);
            EXPECT_NE(Tree(picker, IDC_AVAILABLE_TREE).GetItemState(first, TVIS_EXPANDED) & TVIS_EXPANDED, open);
            break;
        }
        case Gesture::RelatedButton: click(IDC_ADD_ALL_RELATED); break;
        case Gesture::RelatedMenu: menu(IDC_ADD_ALL_RELATED); break;
        case Gesture::DirectlyButton: click(IDC_ADD_DIRECTLY_RELATED); break;
        case Gesture::DirectlyMenu: menu(IDC_ADD_DIRECTLY_RELATED); break;
        case Gesture::ContentsButton: click(IDC_ADD_CONTENTS); break;
        case Gesture::ContentsMenu: menu(IDC_ADD_CONTENTS); break;
        case Gesture::Drag:
            // The drop lands on the Forms node even when a menu is dragged along; Colors is still
            // expected under Menus, so the node hit does not decide an object's type. The node can
            // be found because an empty Selected tree still has its type nodes.
            automation::DragTreeItem(available, first, selected, Find(picker, IDC_SELECTED_TREE, "Forms"));
            break;
        case Gesture::CtrlDrag:
            automation::DragTreeItem(available, first, selected, Find(picker, IDC_SELECTED_TREE, "Forms"),
                automation::kCtrl);
            break;
        case Gesture::DragOutside: {
            // The host's OK button belongs to neither tree, so letting go over it must leave both
            // as they were.
            HWND host = GetParent(picker);
            automation::DragTreeItem(available, first, automation::Control(host, IDOK), POINT{5, 5});
            break;
        }
        }
        // Lets messages still in the queue be handled, including the state the picker posts to the
        // host, before anything is checked.
        automation::Pump();
        EXPECT_EQ(Objects(picker, IDC_SELECTED_TREE), c.moved);
        // For Add All Related on Orders, 18 objects must be gone from here: 3 forms, 5 active
        // links, 4 filters and 6 menus.
        EXPECT_EQ(Objects(picker, IDC_AVAILABLE_TREE).size(), before - c.moved.size());
        EXPECT_EQ(Enabled(picker, IDC_REMOVE_ALL), !c.moved.empty());
        if (!c.moved.empty()) {
            // Guards the call of back() below, which is undefined on an empty vector.
            ASSERT_FALSE(m_host->states.empty());
            EXPECT_EQ(m_host->states.back(), 1);
            // A drag leaves the focus on the tree dropped on, while the other gestures leave it on
            // the Available tree.
            EXPECT_EQ(GetFocus(), c.gesture == Gesture::Drag || c.gesture == Gesture::CtrlDrag ? selected : available);
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Gestures, CommandTest, ::testing::ValuesIn(kCommands), NameOfCase());

TEST_F(ObjectPickerCommandsTest, RemoveGesturesMoveObjectsBack)
{
    Run([&](HWND picker) {
        HWND available = automation::Control(picker, IDC_AVAILABLE_TREE);
        HWND selected = automation::Control(picker, IDC_SELECTED_TREE);
        // Keeps the order as well as the names, so the comparison after Remove All also proves
        // that each object returns to its old place.
        const CNames all = Objects(picker, IDC_AVAILABLE_TREE);
        automation::Click(automation::Control(picker, IDC_ADD_ALL));
        EXPECT_TRUE(Objects(picker, IDC_AVAILABLE_TREE).empty());
        EXPECT_EQ(Objects(picker, IDC_SELECTED_TREE).size(), all.size());
        EXPECT_FALSE(Enabled(picker, IDC_ADD_ALL));

        // A double click in the Selected tree works in the opposite direction and sends the object
        // back.
        automation::DoubleClickTreeItem(selected, Find(picker, IDC_SELECTED_TREE, "Orders"));
        EXPECT_EQ(Objects(picker, IDC_AVAILABLE_TREE), CNames{"Forms/Orders"});
        Select(picker, IDC_SELECTED_TREE, {"Colors", "Items"});
        automation::Click(automation::Control(picker, IDC_REMOVE));
        // Items comes before Orders although it was sent back later, so returning objects are
        // sorted in and not appended.
        EXPECT_EQ(Objects(picker, IDC_AVAILABLE_TREE), (CNames{"Forms/Items", "Forms/Orders", "Menus/Colors"}));
        EXPECT_EQ(GetFocus(), selected);
        // A Ctrl-drag from the Selected tree removes; it never adds related objects.
        Select(picker, IDC_SELECTED_TREE, {"Release"});
        automation::DragTreeItem(selected, Find(picker, IDC_SELECTED_TREE, "Release"), available,
            Find(picker, IDC_AVAILABLE_TREE, "Forms"), automation::kCtrl);
        EXPECT_EQ(Objects(picker, IDC_AVAILABLE_TREE),
            (CNames{"Forms/Items", "Forms/Orders", "Packing Lists/Release", "Menus/Colors"}));
        Select(picker, IDC_SELECTED_TREE, {"Menus"});
        automation::ChooseMenuCommand(IDC_REMOVE);
        automation::RightClickTreeItem(selected, Find(picker, IDC_SELECTED_TREE, "Menus"));
        // Removing the Menus node brings back the menus still under it. Four objects were here
        // already, Colors among them, and the seven other menus make 11.
        EXPECT_EQ(Objects(picker, IDC_AVAILABLE_TREE).size(), 11u);
        automation::Click(automation::Control(picker, IDC_REMOVE_ALL));
        automation::Pump();
        EXPECT_EQ(Objects(picker, IDC_AVAILABLE_TREE), all);
        EXPECT_TRUE(Objects(picker, IDC_SELECTED_TREE).empty());
        // The last state reported is 0 again, now that the Selected tree is empty.
        EXPECT_EQ(m_host->states.back(), 0);
        EXPECT_FALSE(Enabled(picker, IDC_REMOVE));
    });
}

TEST_F(ObjectPickerCommandsTest, RelatedObjectsAlreadySelectedStayOnce)
{
    Run([&](HWND picker) {
        // Both objects are also in kAllRelatedToOrders, so the search below finds them again. The
        // exact comparison would fail if either appeared twice.
        Select(picker, IDC_AVAILABLE_TREE, {"Colors", "Check Item"});
        automation::Click(automation::Control(picker, IDC_ADD));
        Select(picker, IDC_AVAILABLE_TREE, {"Orders"});
        automation::Click(automation::Control(picker, IDC_ADD_ALL_RELATED));
        EXPECT_EQ(Objects(picker, IDC_SELECTED_TREE), kAllRelatedToOrders);
        ASSERT_FALSE(g_statuses.empty());
        EXPECT_EQ(g_statuses.back(), "");
        EXPECT_TRUE(g_errors.empty());
    });
}

TEST_F(ObjectPickerCommandsTest, ASearchFailureShowsItsTextAndMovesNothing)
{
    Run([&](HWND picker) {
        // Set inside the script, when the picker has already been filled, so the failure hits the
        // search and not the loading of the trees.
        m_embedded->FailNext("GetListCharMenu", 2, {{2, 8901, "refused", ""}});
        Select(picker, IDC_AVAILABLE_TREE, {"Archive"});
        automation::Click(automation::Control(picker, IDC_ADD_DIRECTLY_RELATED));
        // Not even Archive itself moves: a failed search leaves the whole selection where it was,
        // instead of adding what it had found so far.
        EXPECT_TRUE(Objects(picker, IDC_SELECTED_TREE).empty());
        // Exactly one message is expected, and the ASSERT also protects the access to g_errors[0].
        ASSERT_EQ(g_errors.size(), 1u);
        EXPECT_NE(g_errors[0].find("refused"), std::string::npos);
        EXPECT_EQ(GetFocus(), automation::Control(picker, IDC_AVAILABLE_TREE));
    });
}

TEST_F(ObjectPickerCommandsTest, AnEditedObjectIsFoundByItsServerName)
{
    Run([&](HWND picker) {
        HWND available = automation::Control(picker, IDC_AVAILABLE_TREE);
        ASSERT_TRUE(CWnd::FromHandle(picker) != nullptr);
        // FromHandlePermanent gives the C++ object that was attached to the window, which makes
        // the downcast valid. FromHandle may return a temporary CWnd that is no CObjectTree.
        static_cast<CObjectTree*>(CWnd::FromHandlePermanent(picker))->AllowEditing(CObjectTree::EDIT_AVAILABLE);
        ASSERT_TRUE(automation::EditTreeLabel(available, Find(picker, IDC_AVAILABLE_TREE, "Orders"), "A Orders"));
        automation::Pump();
        // The edit sorted the label into place.
        EXPECT_EQ(Objects(picker, IDC_AVAILABLE_TREE)[0], "Forms/A Orders");
        // A type node's label cannot be edited.
        automation::EditTreeLabel(available, Find(picker, IDC_AVAILABLE_TREE, "Menus"), "Things");
        // Finding the old label shows that the edit was refused.
        EXPECT_NE(Find(picker, IDC_AVAILABLE_TREE, "Menus"), nullptr);

        Select(picker, IDC_AVAILABLE_TREE, {"A Orders"});
        automation::Click(automation::Control(picker, IDC_ADD_DIRECTLY_RELATED));
        // The server knows the form as Orders, so the search must give the same related objects as
        // before the edit. Only the form's own label differs.
        CNames expected = kDirectlyRelatedToOrders;
        expected[0] = "Forms/A Orders";
        EXPECT_EQ(Objects(picker, IDC_SELECTED_TREE), expected);
        EXPECT_TRUE(g_errors.empty());
    });
}

TEST_F(ObjectPickerCommandsTest, ContextMenusOfEachTreeWithTheHostsItems)
{
    // Declared outside the call of Run, so the menu outlives the host and the picker that use its
    // items.
    CMenu hostMenu;
    ASSERT_TRUE(hostMenu.CreatePopupMenu());
    hostMenu.AppendMenu(MF_STRING, 40001, "&Open");
    hostMenu.AppendMenu(MF_STRING, 40002, "Show &Details");
    Run(
        [&](HWND picker) {
            HWND available = automation::Control(picker, IDC_AVAILABLE_TREE);
            Select(picker, IDC_AVAILABLE_TREE, {"Route Order"});
            // No command is chosen for this menu, so Route Order stays selected in the Available
            // tree for the second one.
            automation::RightClickTreeItem(available, Find(picker, IDC_AVAILABLE_TREE, "Route Order"));
            // From the keyboard, the pointer elsewhere: Shift+F10 on the focused tree.
            SetCursorPos(3000, 3000);
            automation::PressKey(VK_F10, automation::kShift);
            const auto menus = automation::PopupMenus();
            ASSERT_EQ(menus.size(), 2u);
            // Both ways of opening the menu must give the same items. Route Order is a filter, so
            // Add Contents is grey, and the host's items follow the separator.
            for (const auto& menu : menus) {
                EXPECT_EQ(Describe(menu), (CNames{"Add", "Add Directly Related", "Add Contents (grey)",
                                              "Add All Related", "Remove (grey)", "-", "Open", "Show Details"}));
            }
            CRect rect;
            GetWindowRect(available, &rect);
            // A menu opened from the keyboard appears at the centre of the tree and ignores the
            // pointer, which was moved far away for this reason.
            EXPECT_EQ(menus[1].point.x, rect.CenterPoint().x);
            EXPECT_EQ(menus[1].point.y, rect.CenterPoint().y);
            EXPECT_EQ(m_host->menusDone, 2);

            // On the Selected tree, with an application there.
            Select(picker, IDC_AVAILABLE_TREE, {"Release"});
            // Release has to be moved over first, because the menu below is opened on the Selected
            // tree, where Remove is the only one of the picker's commands not greyed.
            automation::Click(automation::Control(picker, IDC_ADD));
            HWND selected = automation::Control(picker, IDC_SELECTED_TREE);
            automation::RightClickTreeItem(selected, Find(picker, IDC_SELECTED_TREE, "Release"));
            EXPECT_EQ(Describe(automation::PopupMenus().back()),
                (CNames{"Add (grey)", "Add Directly Related (grey)", "Add Contents (grey)", "Add All Related (grey)",
                    "Remove", "-", "Open", "Show Details"}));
        },
        true, &hostMenu);
}

TEST_F(ObjectPickerCommandsTest, WithoutServerDataTheRelatedCommandsAreAbsent)
{
    Run(
        [&](HWND picker) {
            HWND available = automation::Control(picker, IDC_AVAILABLE_TREE);
            HTREEITEM orders = Find(picker, IDC_AVAILABLE_TREE, "Orders");
            // With server data this gesture runs Add All Related; here it must fall back to moving
            // just the object clicked.
            automation::DoubleClickTreeItem(available, orders, automation::kCtrl);
            EXPECT_EQ(Objects(picker, IDC_SELECTED_TREE), CNames{"Forms/Orders"});
            automation::ChooseMenuCommand(IDC_ADD);
            automation::RightClickTreeItem(available, Find(picker, IDC_AVAILABLE_TREE, "Open Order"));
            EXPECT_EQ(Objects(picker, IDC_SELECTED_TREE), (CNames{"Forms/Orders", "Active Links/Open Order"}));
            // The fixture's server is running in this test too, so a count of zero shows that the
            // picker never asked it for the forms.
            EXPECT_EQ(Calls("GetListSchema"), 0u);
        },
        false);
}

// Tries the localized resources first and falls back to the library's own module. Comparing the
// results as handles relies on LoadCursorA returning the same handle for a resource that is
// already loaded.
HCURSOR LibraryCursor(UINT id)
{
    HCURSOR cursor = LoadCursorA(GetLocalizedResourceHandle(), MAKEINTRESOURCEA(id));
    return cursor != nullptr ? cursor : LoadCursorA(GetLibraryModuleHandle(), MAKEINTRESOURCEA(id));
}

struct DragCase
{
    const char* name;
    bool fromAvailable;
    UINT modifiers;
    bool outside;
    UINT cursor;  // 0: the standard arrow
};

TEST_F(ObjectPickerCommandsTest, TheDragCursorSaysWhatTheDropWillDo)
{
    const DragCase cases[] = {
        {"Ctrl-drag from Available", true, automation::kCtrl, false, IDC_CURSOR_ADD_RELATED},
        {"drag from Available", true, 0, false, 0},
        {"Ctrl-drag from Selected", false, automation::kCtrl, false, 0},
        {"drag outside both trees", true, 0, true, IDC_CURSOR_NO_DROP},
    };
    // Checked up front because atDrop starts as null: a cursor that could not be loaded would
    // otherwise compare equal to one that was never seen.
    ASSERT_NE(LibraryCursor(IDC_CURSOR_ADD_RELATED), nullptr);
    ASSERT_NE(LibraryCursor(IDC_CURSOR_NO_DROP), nullptr);
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new host and picker, so objects moved by one case are back in the
        // Available tree for the next.
        Run([&](HWND picker) {
            HWND available = automation::Control(picker, IDC_AVAILABLE_TREE);
            HWND selected = automation::Control(picker, IDC_SELECTED_TREE);
            // The Selected tree starts empty, so everything is moved there first to give the drag
            // something to start from.
            if (!c.fromAvailable) {
                automation::Click(automation::Control(picker, IDC_ADD_ALL));
            }
            HWND from = c.fromAvailable ? available : selected;
            const int fromId = c.fromAvailable ? IDC_AVAILABLE_TREE : IDC_SELECTED_TREE;
            // Looked up only after Add All, since before it the object is not yet in the Selected
            // tree.
            HTREEITEM item = Find(picker, fromId, "Colors");
            Select(picker, fromId, {"Colors"});
            // The cursor the picker shows when the button is let go.
            HCURSOR atDrop = nullptr;
            // The cursor must be read as the button-up message reaches the picker; once the drag
            // has ended, the cursor no longer tells what the drop was going to do.
            automation::MessageRecorder recorder(picker, {WM_LBUTTONUP}, [&](UINT, WPARAM, LPARAM) {
                atDrop = GetCursor();
                return std::string();
            });
            if (c.outside) {
                automation::DragTreeItem(from, item, automation::Control(GetParent(picker), IDOK), POINT{5, 5},
                    c.modifiers);
            } else {
                HWND to = c.fromAvailable ? selected : available;
                automation::DragTreeItem(from, item, to,
                    Find(picker, c.fromAvailable ? IDC_SELECTED_TREE : IDC_AVAILABLE_TREE, "Menus"), c.modifiers);
            }
            EXPECT_EQ(atDrop, c.cursor != 0 ? LibraryCursor(c.cursor) : LoadCursorA(nullptr, IDC_ARROW));
            // The mouse capture must be released after every drop, including one outside the
            // trees; otherwise the picker would go on receiving the mouse input.
            EXPECT_EQ(GetCapture(), nullptr);
        });
    }
}

} // namespace objectpickercmds_test
