// The object picker inside a host's modal dialog, as a host embeds it: filled from an embedded
// server holding every kind of object, or with the host's own names; its load errors with the
// server's messages; the access keys of its labels; its buttons' places; the names it hands back
// when the user closes the host with OK, and none with Cancel; its What's-This help.
#include "picker/objectpickerdlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "objectmodel/server/kivserver.h"
#include "picker/serverobjectextensionowner.h"
#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/server/kivembeddeddist.h"
#include "platform/mfc/afxmodule.h"
#include "platform/win32/automation/automation.h"
#include "platform/win32/headless.h"
#include "platform/win32/htmlhelp.h"
#include "resources/resource.h"
#include "tests/support/helphost.h"
#include "tests/support/everykindserver.h"
#include "tests/support/kivembeddedfixture.h"

namespace objectpickerdlg_test {

using CNames = std::vector<std::string>;

enum : int { kHostTemplate = 9105, kHostEdit = 9106 };

constexpr DWORD kTab = WS_VISIBLE | WS_TABSTOP;
const DLGCONTROL kHostControls[] = {
    {"Edit", "", kHostEdit, kTab | WS_BORDER, 0, 5, 240, 100, 12},
    {"Button", "OK", IDOK, kTab | BS_DEFPUSHBUTTON, 0, 400, 240, 50, 14},
    {"Button", "Cancel", IDCANCEL, kTab, 0, 455, 240, 50, 14},
};
const DLGRESOURCE kHostDialog = {kHostTemplate, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 0,
    0, 515, 260, "Pick Objects", "MS Sans Serif", 8, kHostControls, 3, nullptr};
const DLGRESOURCE* const kHostDialogs[] = {&kHostDialog};

// What the error callback was handed, in order.
std::vector<std::string> g_errors;

void CALLBACK RecordError(CString& text)
{
    g_errors.emplace_back(static_cast<const char*>(text));
}

// A host dialog with the picker in its upper part. The picker is filled as the dialog starts;
// OK reads the Selected tree's names into the result, Cancel leaves it empty.
class CHostDialog : public CDialog
{
public:
    CHostDialog(IServerObjectExtensionOwner* owner, std::function<int(CObjectTree&)> fill)
        : CDialog(static_cast<UINT>(kHostTemplate))
        , m_picker(nullptr, owner)
        , m_fill(std::move(fill))
    {
    }

    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        CRect rect(0, 0, 760, 380);
        m_created = m_picker.CreateModeless(this, rect);
        m_filled = m_created ? m_fill(m_picker) : 0;
        // The picker places the focus when asked to.
        return FALSE;
    }

    void OnOK() override
    {
        m_result.resize(m_picker.GetParentNodeCount());
        for (CKivNameList& list : m_result) {
            EXPECT_TRUE(list.Add(CKivNameType("stale")));
        }
        EXPECT_TRUE(m_picker.DoSelectedDataExchange(m_result.data(), CObjectTree::DATA_PULL));
        CDialog::OnOK();
    }

    CObjectTree m_picker;
    std::function<int(CObjectTree&)> m_fill;
    int m_created = 0;
    int m_filled = -1;
    std::vector<CKivNameList> m_result;
};

// A server that holds objects of every kind.
class ObjectPickerTest : public CKivEmbeddedFixture
{
protected:
    void SetUp() override
    {
        CKivEmbeddedFixture::SetUp();
        RegisterDialogResources(AfxGetResourceHandle(), kHostDialogs, 1);
        m_helpFile = m_helpHost.Put("vorlix.chm", "help");
        headless::ClearHtmlHelpLog();
        g_errors.clear();
        m_embedded = &MakeServer();
        auto model = m_embedded->Lock();
        PutObjectsOfEveryKind(*model);
        model->GetAccess().PutGroup({3, 0, {"Public"}, 0});
        model->GetAccess().PutGroup({20, 0, {"Sales"}, 0});
    }

    void TearDown() override
    {
        m_server.reset();
        UnregisterDialogResources(AfxGetResourceHandle());
        CKivEmbeddedFixture::TearDown();
    }

    CKivServer& Connect()
    {
        m_server = std::make_unique<CKivServer>("alpha", "demo", "secret");
        return *m_server;
    }

    // Runs the host with the picker filled by fill; the script acts inside the host's modal loop
    // on the host's and the picker's windows and ends it. The host's end code.
    INT_PTR Run(CHostDialog& host, const std::function<void(HWND host, HWND picker)>& script)
    {
        automation::OnDialog(kHostTemplate, [&](HWND hwnd) {
            ASSERT_EQ(host.m_created, 1);
            script(hwnd, host.m_picker.m_hWnd);
        });
        const INT_PTR result = host.DoModal();
        EXPECT_EQ(automation::PendingScripts(), 0u);
        return result;
    }

    std::function<int(CObjectTree&)> FillFromServer(unsigned types = CServerUtil::ALL_OBJECT_TYPES,
        const char* available = "", const char* selected = "", int showAddAll = 1)
    {
        CKivServer* server = &Connect();
        return [=](CObjectTree& picker) {
            return picker.Init(server, types, nullptr, available, selected, 1, RecordError, showAddAll);
        };
    }

    static std::function<int(CObjectTree&)> FillWithoutData(unsigned types, const char* available = "",
        const char* selected = "", int showAddAll = 0)
    {
        return [=](CObjectTree& picker) {
            return picker.InitNoData(types, nullptr, available, selected, 0, RecordError, showAddAll);
        };
    }

    static CTreeCtrl& Tree(HWND picker, int id)
    {
        return *CWnd::FromHandleAs<CTreeCtrl>(automation::Control(picker, id));
    }

    // Each type node as "label: object, object ..." in tree order.
    static CNames Contents(HWND picker, int id)
    {
        CTreeCtrl& tree = Tree(picker, id);
        CNames lines;
        for (HTREEITEM node = tree.GetRootItem(); node != nullptr; node = tree.GetNextSiblingItem(node)) {
            std::string line = static_cast<const char*>(tree.GetItemText(node));
            line += ":";
            for (HTREEITEM child = tree.GetChildItem(node); child != nullptr; child = tree.GetNextSiblingItem(child)) {
                line += " ";
                line += static_cast<const char*>(tree.GetItemText(child));
            }
            lines.push_back(line);
        }
        return lines;
    }

    // The first node with the label, type node or object.
    static HTREEITEM Find(HWND picker, int id, const std::string& label)
    {
        CTreeCtrl& tree = Tree(picker, id);
        for (HTREEITEM node = tree.GetRootItem(); node != nullptr; node = tree.GetNextSiblingItem(node)) {
            for (HTREEITEM item = node; item != nullptr;
                 item = item == node ? tree.GetChildItem(node) : tree.GetNextSiblingItem(item)) {
                if (label == static_cast<const char*>(tree.GetItemText(item))) {
                    return item;
                }
            }
        }
        ADD_FAILURE() << "no node " << label;
        return nullptr;
    }

    // The images of every node of the tree, type nodes and objects, in tree order.
    static std::vector<int> Images(HWND picker, int id)
    {
        CTreeCtrl& tree = Tree(picker, id);
        std::vector<int> images;
        for (HTREEITEM node = tree.GetRootItem(); node != nullptr; node = tree.GetNextSiblingItem(node)) {
            for (HTREEITEM item = node; item != nullptr;
                 item = item == node ? tree.GetChildItem(node) : tree.GetNextSiblingItem(item)) {
                int image = -1;
                int selected = -1;
                tree.GetItemImage(item, image, selected);
                images.push_back(image == selected ? image : -100);
            }
        }
        return images;
    }

    static std::string Text(HWND picker, int id)
    {
        char text[256] = "";
        GetWindowTextA(automation::Control(picker, id), text, sizeof text);
        return text;
    }

    static CNames Pulled(const std::vector<CKivNameList>& lists)
    {
        CNames pulled;
        for (size_t i = 0; i < lists.size(); ++i) {
            for (const std::string& name : Names(lists[i])) {
                pulled.push_back(std::to_string(i) + ":" + name);
            }
        }
        return pulled;
    }

    CHelpHost m_helpHost;
    std::string m_helpFile;
    automation::Session m_session;
    CKivEmbeddedServer* m_embedded = nullptr;
    std::unique_ptr<CKivServer> m_server;
};

// The Available tree of the server: each type node and its objects, sorted.
const std::vector<std::pair<std::string, CNames>> kEveryType = {
    {"Forms", {"Distributed Mapping", "Distributed Pool", "Items", "Orders"}},
    {"Form Data", {}},
    {"Active Links", {"Check Item", "Open Order"}},
    {"Filters", {"Route Order"}},
    {"Escalations", {"Nightly"}},
    {"Active Link Guides", {"Item Guide", "Order Guide"}},
    {"Filter Guides", {"Route Guide"}},
    {"Applications", {"Shop"}},
    {"Packing Lists", {"Release"}},
    {"Menus", {"Colors"}},
    {"Groups", {"Public", "Sales"}},
    {"Distributed Mappings", {}},
    {"Distributed Pools", {}},
    {"Web Services", {"Rates"}},
};

CNames Lines(const std::vector<std::pair<std::string, CNames>>& nodes, bool withObjects)
{
    CNames lines;
    for (const auto& [label, objects] : nodes) {
        std::string line = label + ":";
        for (const std::string& object : objects) {
            line += withObjects ? " " + object : "";
        }
        lines.push_back(line);
    }
    return lines;
}

TEST_F(ObjectPickerTest, ListsEachTypeOfTheServerAndHandsBackTheSelectedObjectsOnOk)
{
    CHostDialog host(nullptr, FillFromServer());
    EXPECT_EQ(Run(host,
                  [&](HWND hostWindow, HWND picker) {
                      EXPECT_EQ(host.m_filled, 1);
                      EXPECT_EQ(Contents(picker, IDC_AVAILABLE_TREE), Lines(kEveryType, true));
                      EXPECT_EQ(Contents(picker, IDC_SELECTED_TREE), Lines(kEveryType, false));
                      // Every node shows the image of its type, selected or not.
                      std::vector<int> images;
                      for (size_t index = 0; index < kEveryType.size(); ++index) {
                          images.insert(images.end(), 1 + kEveryType[index].second.size(), static_cast<int>(index));
                      }
                      EXPECT_EQ(Images(picker, IDC_AVAILABLE_TREE), images);
                      EXPECT_EQ(host.m_picker.GetParentNodeCount(), 14);
                      // The focus argument put the focus on the Available tree; nothing is selected
                      // yet, so only Add All can act.
                      EXPECT_EQ(GetFocus(), automation::Control(picker, IDC_AVAILABLE_TREE));
                      for (int id : {IDC_ADD, IDC_ADD_ALL_RELATED, IDC_ADD_DIRECTLY_RELATED, IDC_ADD_CONTENTS,
                               IDC_REMOVE, IDC_REMOVE_ALL}) {
                          EXPECT_FALSE(IsWindowEnabled(automation::Control(picker, id))) << id;
                      }
                      EXPECT_TRUE(IsWindowEnabled(automation::Control(picker, IDC_ADD_ALL)));
                      // The host moves objects into the Selected tree by name (a name the server
                      // lacks is skipped); the user ends the host with OK.
                      std::vector<CKivNameList> push(host.m_picker.GetParentNodeCount());
                      EXPECT_TRUE(push[CServerUtil::FILTER].Add(CKivNameType("Route Order")));
                      EXPECT_TRUE(push[CServerUtil::FORM].Add(CKivNameType("Orders")));
                      EXPECT_TRUE(push[CServerUtil::FORM].Add(CKivNameType("Missing")));
                      EXPECT_EQ(host.m_picker.DoSelectedDataExchange(push.data(), CObjectTree::DATA_PUSH_MOVE), 1);
                      EXPECT_EQ(Contents(picker, IDC_AVAILABLE_TREE)[0],
                          "Forms: Distributed Mapping Distributed Pool Items");
                      EXPECT_EQ(Contents(picker, IDC_SELECTED_TREE)[0], "Forms: Orders");
                      EXPECT_EQ(Contents(picker, IDC_SELECTED_TREE)[3], "Filters: Route Order");
                      automation::Click(automation::Control(hostWindow, IDOK));
                  }),
        IDOK);
    EXPECT_EQ(Pulled(host.m_result), (CNames{"0:Orders", "3:Route Order"}));
}

TEST_F(ObjectPickerTest, HandsBackNothingOnCancel)
{
    CHostDialog host(nullptr, FillFromServer());
    EXPECT_EQ(Run(host,
                  [&](HWND hostWindow, HWND) {
                      std::vector<CKivNameList> push(host.m_picker.GetParentNodeCount());
                      EXPECT_TRUE(push[CServerUtil::MENU].Add(CKivNameType("Colors")));
                      EXPECT_TRUE(host.m_picker.DoSelectedDataExchange(push.data(), CObjectTree::DATA_PUSH_MOVE));
                      automation::Click(automation::Control(hostWindow, IDCANCEL));
                  }),
        IDCANCEL);
    EXPECT_TRUE(host.m_result.empty());
}

// The buttons follow the Available tree's selection as the user clicks: the related commands need
// an object to start from, Add Contents a guide, an application or a packing list.
TEST_F(ObjectPickerTest, TheButtonsFollowTheSelection)
{
    struct CRow
    {
        const char* item;
        bool add;      // Add, Add All Related and Add Directly Related
        bool contents; // Add Contents
    };
    const CRow rows[] = {
        {"Shop", true, true},
        {"Order Guide", true, true},
        {"Route Guide", true, true},
        {"Release", true, true},
        {"Route Order", true, false},
        {"Rates", true, false},
        {"Filters", true, false},
        {"Form Data", false, false},
    };
    CHostDialog host(nullptr, FillFromServer());
    Run(host, [&](HWND hostWindow, HWND picker) {
        const HWND available = automation::Control(picker, IDC_AVAILABLE_TREE);
        for (const CRow& row : rows) {
            SCOPED_TRACE(row.item);
            ASSERT_TRUE(automation::SelectTreeItem(available, Find(picker, IDC_AVAILABLE_TREE, row.item)));
            for (int id : {IDC_ADD, IDC_ADD_ALL_RELATED, IDC_ADD_DIRECTLY_RELATED}) {
                EXPECT_EQ(IsWindowEnabled(automation::Control(picker, id)) != FALSE, row.add) << id;
            }
            EXPECT_EQ(IsWindowEnabled(automation::Control(picker, IDC_ADD_CONTENTS)) != FALSE, row.contents);
            EXPECT_FALSE(IsWindowEnabled(automation::Control(picker, IDC_REMOVE)));
        }
        automation::Click(automation::Control(hostWindow, IDCANCEL));
    });
}

// A server below version 6 has no form data; the node indexes stay the same.
TEST_F(ObjectPickerTest, AnOlderServerHasNoFormDataNode)
{
    m_embedded->Lock()->SetInfoItem(KIV_SERVER_INFO_VERSION, CKivEmbeddedValue::Text("5.1.0"));
    CHostDialog host(nullptr, FillFromServer());
    Run(host, [&](HWND hostWindow, HWND picker) {
        CNames expected = Lines(kEveryType, true);
        expected.erase(expected.begin() + 1);
        EXPECT_EQ(Contents(picker, IDC_AVAILABLE_TREE), expected);
        EXPECT_EQ(host.m_picker.GetParentNodeCount(), 14);
        automation::Click(automation::Control(hostWindow, IDCANCEL));
    });
}

// Each list call of the load, refused by the server: the error callback gets the server's
// messages, what failed and on which server; the trees stay empty.
TEST_F(ObjectPickerTest, AFailedLoadTellsTheErrorCallbackWhatFailedOnWhichServer)
{
    struct CRow
    {
        unsigned types;
        const char* operation;
        int passes; // calls of the operation that succeed first
        const char* what;
    };
    const unsigned all = CServerUtil::ALL_OBJECT_TYPES;
    const CRow rows[] = {
        {all, "GetListSchema", 0, "Error getting form list on server "},
        {0x4, "GetListActiveLink", 0, "Error getting active links list on server "},
        {all, "GetListFilter", 0, "Error getting filter list on server "},
        {all, "GetListEscalation", 0, "Error getting escalation list on server "},
        {all, "GetListCharMenu", 0, "Error gettting menu list on server "},
        {all, "GetListGroup", 0, "Error getting group list on server "},
        {all, "GetListEntry", 0, "Error getting mapping list on server "},
        {all, "GetListEntry", 2, "Error getting distributed pool list on server "},
        {all, "GetListContainer", 0, "Error getting guide list on server "},
        {all, "GetListContainer", 1, "Error getting filter guide list on server "},
        {all, "GetListContainer", 2, "Error getting application list on server "},
        {all, "GetListContainer", 3, "Error getting packing list on server "},
        {all, "GetListContainer", 4, "Error getting web service list on server "},
    };
    // A user without the second verification flag: a refused mapping or pool list is an error.
    m_embedded->Lock()->SetUserFlags("demo", 1, 0, 0);
    for (const CRow& row : rows) {
        SCOPED_TRACE(std::string(row.operation) + " after " + std::to_string(row.passes));
        g_errors.clear();
        CHostDialog host(nullptr, FillFromServer(row.types));
        for (int i = 0; i < row.passes; ++i) {
            m_embedded->FailNext(row.operation, 0, {});
        }
        m_embedded->FailNext(row.operation, 2, {{2, 8901, "refused", ""}});
        Run(host, [&](HWND hostWindow, HWND picker) {
            EXPECT_EQ(host.m_filled, 0);
            EXPECT_EQ(Contents(picker, IDC_AVAILABLE_TREE), CNames{});
            EXPECT_EQ(Contents(picker, IDC_SELECTED_TREE), CNames{});
            automation::Click(automation::Control(hostWindow, IDCANCEL));
        });
        CGNString status;
        m_server->GetLastStatus()->GetFullText(status);
        ASSERT_NE(std::string(status.CStr()).find("refused"), std::string::npos);
        status.ServerFormat();
        EXPECT_EQ(g_errors, CNames{std::string(status.CStr()) + row.what + m_server->GetAliasName().CStr() + "."});
    }
}

TEST_F(ObjectPickerTest, WithoutAnErrorCallbackAFailedLoadShowsNothing)
{
    CKivServer& server = Connect();
    CHostDialog host(nullptr, [&](CObjectTree& picker) {
        return picker.Init(&server, CServerUtil::ALL_OBJECT_TYPES, nullptr, "", "", 0, nullptr, 0);
    });
    m_embedded->FailNext("GetListFilter", 2, {{2, 8901, "refused", ""}});
    Run(host, [&](HWND hostWindow, HWND) {
        EXPECT_EQ(host.m_filled, 0);
        automation::Click(automation::Control(hostWindow, IDCANCEL));
    });
    EXPECT_TRUE(automation::MessageBoxes().empty());
    EXPECT_TRUE(g_errors.empty());
}

// The labels' access keys: while the focus is inside the picker, Alt and the key that types the
// character after "&" puts the focus on its tree. The key is the keyboard layout's, so a punctuation mark's key is not the virtual key
// of its character code ("-" is 0x2D, the Insert key).
TEST_F(ObjectPickerTest, TheLabelsAccessKeysFocusTheirTrees)
{
    struct CRow
    {
        const char* available;
        const char* selected;
        UINT key;
        UINT modifiers;
        int focused; // the tree that has the focus afterwards, 0 for none
        const char* availableText;
        const char* selectedText;
    };
    const CRow rows[] = {
        {"&Forms", "Sel", 'F', automation::kAlt, IDC_AVAILABLE_TREE, "&Forms", "Sel"},
        {"&Forms", "Sel", 'S', automation::kAlt, 0, "&Forms", "Sel"},
        {"", "&Chosen", 'C', automation::kAlt, IDC_SELECTED_TREE, "Available Objects:", "&Chosen"},
        {"Pick &- here", "", VK_OEM_MINUS, automation::kAlt, IDC_AVAILABLE_TREE, "Pick &- here", "Selected Objects:"},
        {"Pick &- here", "", VK_INSERT, automation::kAlt, 0, "Pick &- here", "Selected Objects:"},
        {"Why &?", "", VK_OEM_2, automation::kAlt | automation::kShift, IDC_AVAILABLE_TREE, "Why &?",
            "Selected Objects:"},
        {"Why &?", "", VK_OEM_2, automation::kAlt, 0, "Why &?", "Selected Objects:"},
    };
    for (const CRow& row : rows) {
        SCOPED_TRACE(std::string(row.available) + " / " + row.selected + " key " + std::to_string(row.key));
        CHostDialog host(nullptr, FillWithoutData(CServerUtil::ALL_OBJECT_TYPES, row.available, row.selected));
        Run(host, [&](HWND hostWindow, HWND picker) {
            EXPECT_EQ(Text(picker, IDC_AVAILABLE_LABEL), row.availableText);
            EXPECT_EQ(Text(picker, IDC_SELECTED_LABEL), row.selectedText);
            // The keys work while the focus is inside the picker: it starts on the other tree.
            const HWND start = automation::Control(picker, row.focused == IDC_SELECTED_TREE ? IDC_AVAILABLE_TREE : IDC_SELECTED_TREE);
            automation::Click(start);
            ASSERT_EQ(GetFocus(), start);
            {
                automation::MessageRecorder commands(picker, {WM_COMMAND});
                automation::PressKey(row.key, row.modifiers);
                EXPECT_EQ(GetFocus(), row.focused != 0 ? automation::Control(picker, row.focused) : start);
                const int command = row.focused == IDC_AVAILABLE_TREE ? CObjectTree::ID_FOCUS_AVAILABLE
                    : row.focused == IDC_SELECTED_TREE                ? CObjectTree::ID_FOCUS_SELECTED
                                                                      : 0;
                std::vector<automation::RecordedMessage> expectedCommands;
                if (command != 0) {
                    expectedCommands.push_back({WM_COMMAND, command, 1});
                }
                EXPECT_EQ(commands.Take(), expectedCommands);
            }
            automation::Click(automation::Control(hostWindow, IDCANCEL));
        });
    }
}

// Without server data the related buttons go; Add All, when shown, sits right below Add.
TEST_F(ObjectPickerTest, WithoutServerDataTheRelatedButtonsAreHidden)
{
    for (int showAddAll : {0, 1}) {
        SCOPED_TRACE(showAddAll);
        CHostDialog host(nullptr, FillWithoutData(CServerUtil::ALL_OBJECT_TYPES, "", "", showAddAll));
        Run(host, [&](HWND hostWindow, HWND picker) {
            EXPECT_EQ(host.m_filled, 1);
            auto visible = [&](int id) { return IsWindowVisible(automation::Control(picker, id)) != FALSE; };
            for (int id : {IDC_ADD_ALL_RELATED, IDC_ADD_DIRECTLY_RELATED, IDC_ADD_CONTENTS}) {
                EXPECT_FALSE(visible(id)) << id;
            }
            EXPECT_TRUE(visible(IDC_ADD));
            EXPECT_TRUE(visible(IDC_REMOVE));
            EXPECT_EQ(visible(IDC_ADD_ALL), showAddAll != 0);
            EXPECT_EQ(visible(IDC_REMOVE_ALL), showAddAll != 0);
            if (showAddAll != 0) {
                RECT add;
                RECT addAll;
                RECT place;
                GetWindowRect(automation::Control(picker, IDC_ADD), &add);
                GetWindowRect(automation::Control(picker, IDC_ADD_ALL), &addAll);
                GetWindowRect(automation::Control(picker, IDC_ADD_DIRECTLY_RELATED), &place);
                EXPECT_EQ(addAll.left, place.left);
                EXPECT_EQ(addAll.top, place.top);
                EXPECT_EQ(addAll.right - addAll.left, add.right - add.left);
                EXPECT_EQ(addAll.bottom - addAll.top, add.bottom - add.top);
            }
            // The type nodes stand, without objects; the buttons wait for the first update.
            EXPECT_EQ(Contents(picker, IDC_AVAILABLE_TREE), Lines(kEveryType, false));
            EXPECT_EQ(Contents(picker, IDC_SELECTED_TREE), Lines(kEveryType, false));
            EXPECT_FALSE(IsWindowEnabled(automation::Control(picker, IDC_ADD_ALL)));
            automation::Click(automation::Control(hostWindow, IDCANCEL));
        });
    }
}

// The host's own names: set into a tree, moved by name, pulled, and read by their names before
// editing.
TEST_F(ObjectPickerTest, ExchangesTheHostsNamesWithEachTree)
{
    const unsigned types = 0x1 | 0x2 | 0x8; // forms, form data, filters
    CHostDialog host(nullptr, FillWithoutData(types, "", "", 1));
    Run(host, [&](HWND hostWindow, HWND picker) {
        CObjectTree& tree = host.m_picker;
        const int count = tree.GetParentNodeCount();
        ASSERT_EQ(count, 14);
        std::vector<CKivNameList> set(count);
        for (const char* name : {"Orders", "Items", "Audit"}) {
            EXPECT_TRUE(set[CServerUtil::FORM].Add(CKivNameType(name)));
        }
        EXPECT_TRUE(set[CServerUtil::FILTER].Add(CKivNameType("Route")));
        // A type the picker does not hold is skipped.
        EXPECT_TRUE(set[CServerUtil::MENU].Add(CKivNameType("Colors")));
        EXPECT_EQ(tree.DoAvailableDataExchange(set.data(), CObjectTree::DATA_PUSH_SET), 1);
        EXPECT_EQ(Contents(picker, IDC_AVAILABLE_TREE),
            (CNames{"Forms: Audit Items Orders", "Form Data:", "Filters: Route"}));
        // The Available push updated the buttons.
        EXPECT_TRUE(IsWindowEnabled(automation::Control(picker, IDC_ADD_ALL)));
        EXPECT_FALSE(IsWindowEnabled(automation::Control(picker, IDC_REMOVE_ALL)));

        // Moving by name: exact names only.
        std::vector<CKivNameList> move(count);
        EXPECT_TRUE(move[CServerUtil::FORM].Add(CKivNameType("orders")));
        EXPECT_TRUE(move[CServerUtil::FORM].Add(CKivNameType("Items")));
        EXPECT_TRUE(move[CServerUtil::FILTER].Add(CKivNameType("Route")));
        EXPECT_EQ(tree.DoSelectedDataExchange(move.data(), CObjectTree::DATA_PUSH_MOVE), 1);
        EXPECT_EQ(Contents(picker, IDC_AVAILABLE_TREE), (CNames{"Forms: Audit Orders", "Form Data:", "Filters:"}));
        EXPECT_EQ(Contents(picker, IDC_SELECTED_TREE), (CNames{"Forms: Items", "Form Data:", "Filters: Route"}));
        EXPECT_EQ(Images(picker, IDC_SELECTED_TREE), (std::vector<int>{0, 0, 1, 3, 3}));

        // A pull empties every list first; the Form Data node gives an empty list.
        std::vector<CKivNameList> pulled(count);
        for (CKivNameList& list : pulled) {
            EXPECT_TRUE(list.Add(CKivNameType("stale")));
        }
        EXPECT_EQ(tree.DoAvailableDataExchange(pulled.data(), CObjectTree::DATA_PULL), 1);
        EXPECT_EQ(Pulled(pulled), (CNames{"0:Audit", "0:Orders"}));

        // Setting the Selected tree leaves the Available tree alone, so a name may stand in both.
        std::vector<CKivNameList> selected(count);
        EXPECT_TRUE(selected[CServerUtil::FORM].Add(CKivNameType("Orders")));
        EXPECT_TRUE(selected[CServerUtil::FORM_DATA].Add(CKivNameType("Orders")));
        EXPECT_EQ(tree.DoSelectedDataExchange(selected.data(), CObjectTree::DATA_PUSH_SET), 1);
        EXPECT_EQ(Contents(picker, IDC_SELECTED_TREE), (CNames{"Forms: Orders", "Form Data: Orders", "Filters:"}));
        EXPECT_EQ(Contents(picker, IDC_AVAILABLE_TREE)[0], "Forms: Audit Orders");

        // Without edits the names before editing are the labels.
        std::vector<CKivNameList> original(count);
        EXPECT_EQ(tree.DoOriginalNameDataExchange(original.data()), 1);
        EXPECT_EQ(Pulled(original), (CNames{"0:Orders", "1:Orders"}));
        std::vector<CGNStringList> texts(count);
        EXPECT_EQ(tree.DoOriginalNameDataExchange(texts.data()), 1);
        EXPECT_EQ(Texts(texts[0]), CNames{"Orders"});
        EXPECT_EQ(Texts(texts[1]), CNames{"Orders"});

        // An unknown direction changes nothing.
        EXPECT_EQ(tree.DoAvailableDataExchange(set.data(), static_cast<CObjectTree::DATA_DIRECTION>(5)), 0);
        EXPECT_EQ(tree.DoSelectedDataExchange(set.data(), static_cast<CObjectTree::DATA_DIRECTION>(5)), 0);
        EXPECT_EQ(Contents(picker, IDC_AVAILABLE_TREE)[0], "Forms: Audit Orders");
        automation::Click(automation::Control(hostWindow, IDCANCEL));
    });
}

// The items of the nodes come from the out-of-memory helper: one that cannot be made fails the
// exchange that sets a tree, which the host can then try again.
TEST_F(ObjectPickerTest, AnItemThatCannotBeMadeFailsTheExchangeThatSetsATree)
{
    CHostDialog host(nullptr, FillWithoutData(0x1, "", "", 1));
    Run(host, [&](HWND hostWindow, HWND picker) {
        CObjectTree& tree = host.m_picker;
        std::vector<CKivNameList> set(tree.GetParentNodeCount());
        for (const char* name : {"Orders", "Items"}) {
            EXPECT_TRUE(set[CServerUtil::FORM].Add(CKivNameType(name)));
        }
        KivApiFailAllocation(2);
        EXPECT_EQ(tree.DoAvailableDataExchange(set.data(), CObjectTree::DATA_PUSH_SET), 0);
        EXPECT_TRUE(KivApiAllocationFailed());
        KivApiFailAllocation(0);
        EXPECT_EQ(tree.DoAvailableDataExchange(set.data(), CObjectTree::DATA_PUSH_SET), 1);
        EXPECT_EQ(Contents(picker, IDC_AVAILABLE_TREE), (CNames{"Forms: Items Orders"}));
        automation::Click(automation::Control(hostWindow, IDCANCEL));
    });
}

// A host with two kinds of its own: their nodes follow the fixed types, with the host's icons.
class CHost : public IServerObjectExtensionOwner
{
public:
    void GetServerObjectExtensionTypeList(CList<ULONG>& types, CKivNameList& typeNames, CList<HICON>& icons) override
    {
        const std::pair<ULONG, const char*> kinds[] = {{40, "Reports"}, {41, "Charts"}};
        for (const auto& [type, name] : kinds) {
            types.AddTail(type);
            EXPECT_TRUE(typeNames.Add(CKivNameType(name)));
            icons.AddTail(LoadIconA(nullptr, type == 40 ? IDI_APPLICATION : IDI_INFORMATION));
        }
    }

    void GetServerObjectNameList(const char*, ULONG type, CKivNameList& names) override
    {
        for (const char* name : {"Zeta", "Alpha"}) {
            EXPECT_TRUE(names.Add(CKivNameType((std::string(name) + " " + std::to_string(type)).c_str())));
        }
    }
};

TEST_F(ObjectPickerTest, TheHostsKindsFollowTheFixedTypesInTheHostsOrder)
{
    CHost owner;
    CHostDialog host(&owner, FillFromServer(0x1 | CServerUtil::EXTENSION_TYPE_BIT));
    Run(host, [&](HWND hostWindow, HWND picker) {
        EXPECT_EQ(host.m_filled, 1);
        EXPECT_EQ(host.m_picker.GetParentNodeCount(), 16);
        EXPECT_EQ(Contents(picker, IDC_AVAILABLE_TREE),
            (CNames{"Forms: Distributed Mapping Distributed Pool Items Orders", "Reports: Zeta 40 Alpha 40",
                "Charts: Zeta 41 Alpha 41"}));
        EXPECT_EQ(Images(picker, IDC_AVAILABLE_TREE), (std::vector<int>{0, 0, 0, 0, 0, 14, 14, 14, 15, 15, 15}));
        CImageList* images = Tree(picker, IDC_AVAILABLE_TREE).GetImageList(TVSIL_NORMAL);
        ASSERT_NE(images, nullptr);
        EXPECT_EQ(images->GetImageCount(), 16);

        std::vector<CKivNameList> move(16);
        EXPECT_TRUE(move[15].Add(CKivNameType("Alpha 41")));
        EXPECT_TRUE(host.m_picker.DoSelectedDataExchange(move.data(), CObjectTree::DATA_PUSH_MOVE));
        EXPECT_EQ(Contents(picker, IDC_SELECTED_TREE), (CNames{"Forms:", "Reports:", "Charts: Alpha 41"}));
        automation::Click(automation::Control(hostWindow, IDOK));
    });
    EXPECT_EQ(Pulled(host.m_result), CNames{"15:Alpha 41"});
}

// F1 on a tree asks for the What's-This popup of that control from the library's help table.
TEST_F(ObjectPickerTest, HelpOnATreeShowsItsWhatsThisPopup)
{
    CHostDialog host(nullptr, FillWithoutData(CServerUtil::ALL_OBJECT_TYPES));
    Run(host, [&](HWND hostWindow, HWND picker) {
        automation::Click(automation::Control(picker, IDC_SELECTED_TREE));
        headless::ClearHtmlHelpLog();
        automation::PressKey(VK_F1);
        const auto log = headless::GetHtmlHelpLog();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].caller, automation::Control(picker, IDC_SELECTED_TREE));
        EXPECT_EQ(log[0].command, HH_TP_HELP_WM_HELP);
        EXPECT_EQ(log[0].file, m_helpFile + "::/whatsthis_vorlix.txt");
        const std::vector<DWORD>& table = log[0].table;
        bool found = false;
        for (size_t i = 0; i + 1 < table.size(); i += 2) {
            found = found || (table[i] == IDC_SELECTED_TREE && table[i + 1] == 68736);
        }
        EXPECT_TRUE(found);
        automation::Click(automation::Control(hostWindow, IDCANCEL));
    });
}

TEST_F(ObjectPickerTest, AllowEditingGivesTheNamedTreeEditableLabels)
{
    struct CRow
    {
        int tree;
        bool available;
        bool selected;
    };
    for (const CRow& row : {CRow{CObjectTree::EDIT_AVAILABLE, true, false}, CRow{CObjectTree::EDIT_SELECTED, false, true},
             CRow{7, false, false}}) {
        CHostDialog host(nullptr, FillWithoutData(CServerUtil::ALL_OBJECT_TYPES));
        Run(host, [&](HWND hostWindow, HWND picker) {
            EXPECT_EQ(host.m_picker.AllowEditing(static_cast<CObjectTree::EDITTREE>(row.tree)), 1);
            auto editable = [&](int id) { return (GetWindowLongA(automation::Control(picker, id), GWL_STYLE) & TVS_EDITLABELS) != 0; };
            EXPECT_EQ(editable(IDC_AVAILABLE_TREE), row.available) << row.tree;
            EXPECT_EQ(editable(IDC_SELECTED_TREE), row.selected) << row.tree;
            automation::Click(automation::Control(hostWindow, IDCANCEL));
        });
    }
}

// A host that deletes the picker while its window is open: the window goes with it, and with the
// window the items of its nodes.
TEST_F(ObjectPickerTest, DeletingThePickerDestroysItsWindow)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, 0, 0, 800, 400, nullptr, nullptr));
    auto picker = std::make_unique<CObjectTree>(&parent);
    CRect rect(0, 0, 760, 380);
    ASSERT_EQ(picker->CreateModeless(&parent, rect), 1);
    const HWND window = picker->m_hWnd;
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(picker->InitNoData(CServerUtil::ALL_OBJECT_TYPES, nullptr, "", "", 0, nullptr, 1), 1);
    std::vector<CKivNameList> names(picker->GetParentNodeCount());
    EXPECT_TRUE(names[CServerUtil::FORM].Add(CKivNameType("Orders")));
    EXPECT_EQ(picker->DoAvailableDataExchange(names.data(), CObjectTree::DATA_PUSH_SET), 1);
    picker.reset();
    EXPECT_FALSE(IsWindow(window));
    parent.DestroyWindow();
}

}  // namespace objectpickerdlg_test
