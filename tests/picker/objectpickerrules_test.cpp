// The picker's command rules on a tree of the picker's shape that a person selects in and edits
// with the mouse and keys: which objects a command acts on, the names the search is given after
// labels were edited, the label-edit limits and the context menu's items.
#include "picker/objectpickerrules.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "objectmodel/objects/kivobjecttype.h"
#include "picker/objtreeitem.h"
#include "picker/relateditem.h"
#include "picker/relatedobjects.h"
#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxctrl.h"
#include "platform/mfc/afxmodule.h"
#include "platform/win32/automation/automation.h"
#include "resources/resource.h"

namespace objectpickerrules_test {

using Names = std::vector<std::string>;

// The window that holds the tree, answering its label-edit notifications with the rules.
class CHost : public CWnd
{
public:
    // Declared inside the host and created as its child, because a tree view sends its
    // notifications to its parent window.
    NTreeCtrl tree;
    // Carries the label from the start of an edit to its end: BeginPickerLabelEdit gets it first,
    // and EndPickerLabelEdit gets the same string with the new text.
    CGNString labelBefore;
    // Grows by one for each accepted edit, so a refused or cancelled one leaves it as it was.
    int sortsAsked = 0;

protected:
    void OnBeginLabelEdit(NMHDR* header, LRESULT* result)
    {
        // The notification header is the first member of NMTVDISPINFOA, so its address is also
        // that of the whole structure for the label-edit codes.
        auto* info = reinterpret_cast<NMTVDISPINFOA*>(header);
        *result = BeginPickerLabelEdit(tree, info->item.hItem, labelBefore);
    }
    void OnEndLabelEdit(NMHDR* header, LRESULT* result)
    {
        auto* info = reinterpret_cast<NMTVDISPINFOA*>(header);
        const bool accepted = EndPickerLabelEdit(tree, *info, labelBefore);
        sortsAsked += accepted ? 1 : 0;
        *result = accepted ? TRUE : FALSE;
    }

    DECLARE_MESSAGE_MAP()
};

// The entries match on the control's id as well as the code, so the tree must be created with
// IDC_AVAILABLE_TREE for the handlers to run.
BEGIN_MESSAGE_MAP(CHost, CWnd)
    ON_NOTIFY(TVN_BEGINLABELEDIT, IDC_AVAILABLE_TREE, OnBeginLabelEdit)
    ON_NOTIFY(TVN_ENDLABELEDIT, IDC_AVAILABLE_TREE, OnEndLabelEdit)
END_MESSAGE_MAP()

// Forms: f1 f2 f3   Filters: l1 l2   Menus (no objects)   Applications: app
class CObjectPickerRulesTest : public ::testing::Test
{
protected:
    // Builds the tree type by type, each node followed by its objects. The order fixes the indexes
    // into m_items that tests use where a label may change: 0 is Forms, 1 to 3 are f1 to f3, 4 is
    // Filters.
    void SetUp() override
    {
        ASSERT_TRUE(m_host.CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), "picker", WS_POPUP | WS_VISIBLE, 0, 0, 400,
            400, nullptr, nullptr));
        ASSERT_TRUE(m_host.tree.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES |
                TVS_LINESATROOT | TVS_EDITLABELS, WS_EX_CLIENTEDGE, CRect(10, 10, 260, 360), &m_host,
            IDC_AVAILABLE_TREE));
        const struct
        {
            const char* name;
            ULONG type;
            Names objects;
        } types[] = {{"Forms", KivObjectType::FORM, {"f1", "f2", "f3"}},
            {"Filters", KivObjectType::FILTER, {"l1", "l2"}}, {"Menus", KivObjectType::MENU, {}},
            {"Applications", KivObjectType::APPLICATION, {"app"}}};
        for (const auto& type : types) {
            HTREEITEM node = Add(type.name, TVI_ROOT, type.type, true);
            for (const std::string& object : type.objects) {
                Add(object.c_str(), node, type.type, false);
            }
            // Expanded after the objects are in, since a tree view node without children has
            // nothing to expand.
            m_host.tree.Expand(node, TVE_EXPAND);
        }
        m_host.tree.SetFocus();
    }

    void TearDown() override
    {
        m_host.tree.DestroyWindow();
        m_host.DestroyWindow();
    }

    // The tree keeps a bare pointer to the record as item data, while m_records owns it. The
    // records are allocated one by one, so their addresses hold when the vector grows.
    HTREEITEM Add(const char* text, HTREEITEM parent, ULONG type, bool typeNode)
    {
        m_records.push_back(std::make_unique<CObjTreeItem>());
        m_records.back()->Init(type, typeNode ? 1 : 0);
        HTREEITEM item = m_host.tree.InsertItem(text, parent);
        m_host.tree.SetItemData(item, reinterpret_cast<DWORD_PTR>(m_records.back().get()));
        m_items.push_back(item);
        return item;
    }

    // Searches by the label shown now, in order of insertion. After an edit the old label finds
    // nothing: the test is marked failed but runs on with a null item.
    HTREEITEM Item(const std::string& label) const
    {
        for (HTREEITEM item : m_items) {
            if (m_host.tree.GetItemText(item).str() == label) {
                return item;
            }
        }
        ADD_FAILURE() << "no item " << label;
        return nullptr;
    }

    // Clicks the first item and Ctrl-clicks the others.
    void Select(const Names& labels)
    {
        for (std::size_t i = 0; i < labels.size(); ++i) {
            automation::SelectTreeItem(m_host.tree.m_hWnd, Item(labels[i]), i == 0 ? 0 : automation::kCtrl);
        }
    }

    // Keeps the order of the items, so a comparison with expected names checks order as well as
    // content.
    Names Labels(const std::vector<HTREEITEM>& items) const
    {
        Names labels;
        for (HTREEITEM item : items) {
            labels.push_back(m_host.tree.GetItemText(item).str());
        }
        return labels;
    }

    // Declared before the host, so it is constructed before the windows and destroyed after them.
    automation::Session m_session;
    CHost m_host;
    // Outlives the tree's use of its item data: TearDown destroys the windows before the members
    // go.
    std::vector<std::unique_ptr<CObjTreeItem>> m_records;
    std::vector<HTREEITEM> m_items;
};

// The selected names are in click order, the acted ones in the order the rules must return them,
// which for a type node is that of its children.
struct SelectionCase
{
    const char* name;
    Names selected;
    Names acted;
};

// For f2, Forms and l2 the expected result is f1, f2, f3, l2: the type node stands for its three
// objects, and f2, selected in its own right too, is not repeated. Menus gives an empty list, yet
// the call still returns true.
TEST_F(CObjectPickerRulesTest, ACommandActsOnEachSelectedObjectOnce)
{
    const SelectionCase cases[] = {
        {"one object", {"f2"}, {"f2"}},
        {"objects of two types", {"f3", "l1"}, {"f3", "l1"}},
        {"a type node and one of its children", {"f2", "Forms"}, {"f1", "f2", "f3"}},
        {"a child before its type node", {"f2", "Forms", "l2"}, {"f1", "f2", "f3", "l2"}},
        {"two type nodes", {"Filters", "Applications"}, {"l1", "l2", "app"}},
        {"a type node without objects", {"Menus"}, {}},
    };
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The first click is made without Ctrl, so it replaces the selection left by the case
        // before.
        Select(c.selected);
        std::vector<HTREEITEM> nodes;
        EXPECT_TRUE(GetSelectedObjectNodes(m_host.tree, nodes));
        EXPECT_EQ(Labels(nodes), c.acted);
    }
}

// Starting at Forms, the walk passes over f1 and f3, which the node already covers, and stops at
// l2. A null result marks the end.
TEST_F(CObjectPickerRulesTest, AfterATypeNodeTheWalkSkipsItsSelectedChildren)
{
    Select({"Forms", "f1", "f3", "l2"});
    EXPECT_EQ(GetNextSelectedNotChild(m_host.tree, Item("Forms")), Item("l2"));
    EXPECT_EQ(GetNextSelectedNotChild(m_host.tree, Item("l2")), nullptr);
}

// Two edits in a row show that the second does not overwrite the kept name: it stays f2 and does
// not become "Renamed". The search by server name therefore finds the item under f2 and not under
// its label, while f1, never edited, answers with its label.
TEST_F(CObjectPickerRulesTest, AnEditedObjectKeepsItsServerNameForTheSearch)
{
    HWND tree = m_host.tree.m_hWnd;
    ASSERT_TRUE(automation::EditTreeLabel(tree, Item("f2"), "Renamed"));
    ASSERT_TRUE(automation::EditTreeLabel(tree, Item("Renamed"), "Renamed again"));
    HTREEITEM edited = Item("Renamed again");
    EXPECT_EQ(m_host.sortsAsked, 2);
    EXPECT_EQ(std::string(GetServerName(m_host.tree, edited)), "f2");
    EXPECT_EQ(FindObjectByServerName(m_host.tree, Item("Forms"), "f2"), edited);
    EXPECT_EQ(FindObjectByServerName(m_host.tree, Item("Forms"), "Renamed again"), nullptr);
    EXPECT_EQ(std::string(GetServerName(m_host.tree, Item("f1"))), "f1");

    // Selecting the type node brings in the edited and the unedited forms together, so the list
    // must mix a kept name with plain labels.
    Select({"Forms"});
    CRelatedObjects list;
    std::vector<HTREEITEM> nodes;
    ASSERT_TRUE(GetSelectedObjectNodes(m_host.tree, nodes));
    for (HTREEITEM item : nodes) {
        EXPECT_EQ(AddToRelatedList(list, m_host.tree, item), 1);
    }
    Names names;
    for (int i = 0; i < list.GetCount(); ++i) {
        names.emplace_back(list.GetItem(i)->GetName());
        EXPECT_EQ(list.GetItem(i)->GetType(), static_cast<ULONG>(KivObjectType::FORM));
    }
    EXPECT_EQ(names, (Names{"f1", "f2", "f3"}));
}

TEST_F(CObjectPickerRulesTest, LabelEditsOfTypeNodesAreRefusedAndCancelledEditsChangeNothing)
{
    HWND tree = m_host.tree.m_hWnd;
    // The result is left unchecked because the edit is expected to be refused; the unchanged label
    // and the missing edit control are the proof.
    automation::EditTreeLabel(tree, Item("Forms"), "Things");
    EXPECT_EQ(m_host.tree.GetItemText(m_items[0]).str(), "Forms");
    EXPECT_EQ(m_host.tree.GetEditControl(), nullptr);

    ASSERT_TRUE(automation::EditTreeLabel(tree, Item("l1"), "gone", false));
    // Zero here covers both the refused edit of Forms and the cancelled one of l1.
    EXPECT_EQ(m_host.sortsAsked, 0);
    EXPECT_EQ(std::string(GetServerName(m_host.tree, Item("l1"))), "l1");
    // A real edit after the cancelled one must still record l1 as the server name.
    ASSERT_TRUE(automation::EditTreeLabel(tree, Item("l1"), "kept"));
    EXPECT_EQ(std::string(GetServerName(m_host.tree, Item("kept"))), "l1");
}

// Of 300 typed characters 254 remain. The item is reached by its index, as its label is no longer
// f1.
TEST_F(CObjectPickerRulesTest, ALabelTakesAsManyCharactersAsAnObjectName)
{
    const std::string typed(300, 'x');
    ASSERT_TRUE(automation::EditTreeLabel(m_host.tree.m_hWnd, Item("f1"), typed));
    EXPECT_EQ(m_host.tree.GetItemText(m_items[1]).str(), std::string(254, 'x'));
    EXPECT_EQ(std::string(GetServerName(m_host.tree, m_items[1])), "f1");
}

// ---- The context menu ----------------------------------------------------------------------------

enum Shown { kEnabled, kGreyed, kAbsent };

// The five expected states follow the order add, directly related, contents, all related, remove.
struct MenuCase
{
    const char* name;
    CPickerMenuState state;
    Shown add, directly, contents, all, remove;
};

// Without server data the three related commands are absent, not grey. With it they stay, and
// among these rows contents is enabled just for an application in the available tree.
const MenuCase kMenus[] = {
    {"available, server data, a filter", {true, true, true, true, KivObjectType::FILTER},
     kEnabled, kEnabled, kGreyed, kEnabled, kGreyed},
    {"available, server data, an application", {true, true, true, true, KivObjectType::APPLICATION},
     kEnabled, kEnabled, kEnabled, kEnabled, kGreyed},
    {"available, server data, a web service", {true, true, true, true, KivObjectType::WEB_SERVICE},
     kEnabled, kEnabled, kGreyed, kEnabled, kGreyed},
    {"available, server data, nothing selected", {true, true, false, false, 0},
     kGreyed, kGreyed, kGreyed, kGreyed, kGreyed},
    {"available, server data, an empty type node", {true, true, false, true, KivObjectType::PACKING_LIST},
     kGreyed, kGreyed, kGreyed, kGreyed, kGreyed},
    {"available, no server data", {true, false, true, true, KivObjectType::APPLICATION},
     kEnabled, kAbsent, kAbsent, kAbsent, kGreyed},
    {"available, no server data, nothing to move", {true, false, false, false, 0},
     kGreyed, kAbsent, kAbsent, kAbsent, kGreyed},
    {"selected, server data", {false, true, true, true, KivObjectType::APPLICATION},
     kGreyed, kGreyed, kGreyed, kGreyed, kEnabled},
    {"selected, no server data, nothing to move", {false, false, false, false, 0},
     kGreyed, kAbsent, kAbsent, kAbsent, kGreyed},
};

Shown StateOf(CMenu& menu, UINT id)
{
    const UINT state = menu.GetMenuState(id, MF_BYCOMMAND);
    // Tested before the grey flag: the value for a missing item has every bit set and would
    // otherwise read as greyed.
    if (state == static_cast<UINT>(-1)) {
        return kAbsent;
    }
    return (state & MF_GRAYED) != 0 ? kGreyed : kEnabled;
}

TEST_F(CObjectPickerRulesTest, TheContextMenuGreysAndRemovesItemsByTreeAndSelection)
{
    const HINSTANCE kept = AfxGetResourceHandle();
    for (const MenuCase& c : kMenus) {
        SCOPED_TRACE(c.name);
        // Loaded anew for each case, because preparing the popup can remove items from it. The
        // popup belongs to this menu and goes with it.
        CMenu menu;
        ASSERT_TRUE(menu.LoadMenu(IDR_OBJECT_TREE_MENU));
        CMenu* popup = menu.GetSubMenu(0);
        ASSERT_NE(popup, nullptr);
        PreparePickerMenu(*popup, c.state, nullptr);
        EXPECT_EQ(StateOf(*popup, IDC_ADD), c.add);
        EXPECT_EQ(StateOf(*popup, IDC_ADD_DIRECTLY_RELATED), c.directly);
        EXPECT_EQ(StateOf(*popup, IDC_ADD_CONTENTS), c.contents);
        EXPECT_EQ(StateOf(*popup, IDC_ADD_ALL_RELATED), c.all);
        EXPECT_EQ(StateOf(*popup, IDC_REMOVE), c.remove);
        // Five commands, or two when the three related ones are removed; with no host menu nothing
        // else may be added.
        EXPECT_EQ(popup->GetMenuItemCount(), c.directly == kAbsent ? 2 : 5);
    }
    EXPECT_EQ(AfxGetResourceHandle(), kept);
}

TEST_F(CObjectPickerRulesTest, TheHostsItemsFollowASeparator)
{
    CMenu host;
    ASSERT_TRUE(host.CreatePopupMenu());
    host.AppendMenu(MF_STRING, 40001, "&Open");
    host.AppendMenu(MF_STRING, 40002, "Show &Details");
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_OBJECT_TREE_MENU));
    CMenu* popup = menu.GetSubMenu(0);
    // No server data leaves two commands at positions 0 and 1, then come the separator at 2 and
    // the host's items at 3 and 4, five in all.
    PreparePickerMenu(*popup, {true, false, true, true, KivObjectType::FORM}, &host);
    ASSERT_EQ(popup->GetMenuItemCount(), 5);
    EXPECT_EQ(popup->GetMenuState(2, MF_BYPOSITION) & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR));
    CString text;
    popup->GetMenuString(3, text, MF_BYPOSITION);
    EXPECT_EQ(text.str(), "&Open");
    EXPECT_EQ(popup->GetMenuItemID(3), 40001u);
    popup->GetMenuString(4, text, MF_BYPOSITION);
    EXPECT_EQ(text.str(), "Show &Details");
    EXPECT_EQ(popup->GetMenuItemID(4), 40002u);
}

} // namespace objectpickerrules_test
