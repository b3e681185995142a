/*
 * Runs a dialog that shows objects in an Available and a Selected tree and moves them between the
 * two. Init loads a catalogue from the server and builds type nodes and object nodes from it;
 * InitNoData builds just the type nodes, and the host then pushes names in through the data
 * exchanges. Both trees and the host's list arrays share one node index, which is also the image
 * index, with null handles marking the slots of types that have no node. Each node's item data
 * points to a heap-allocated CObjTreeItem, which travels with an object when it moves and is freed
 * by DeleteItemsOf or OnDestroy. The window must exist before the trees are filled, because they
 * are controls on it.
 */
#include "picker/objectpickerdlg.h"

#include <cctype>

#include "foundation/nresource.h"
#include "foundation/vorlixhelp.h"
#include "objectmodel/core/kvfmemory.h"
#include "objectmodel/server/kivserver.h"
#include "picker/objectpickerrules.h"
#include "picker/objtreeitem.h"
#include "platform/mfc/afxctrl.h"
#include "platform/mfc/afxmodule.h"
#include "platform/win32/htmlhelp.h"
#include "resources/resource.h"

namespace {

// Node indexes 0 to 13 are the fixed types and 14 onwards are the extension types, so extension k
// sits at index 14 + k. The label table, the order of the images and HeldTypeOf all depend on this
// boundary and have to change together with it.
constexpr int kFixedNodeCount = 14;
constexpr int kImageSize = 16;
// Pixels of this colour in the type bitmap become transparent in the image list.
constexpr COLORREF kImageMask = RGB(255, 0, 255);

// The labels of the fixed type nodes, by node index.
constexpr UINT kTypeLabels[kFixedNodeCount] = {IDS_TYPE_FORMS, IDS_TYPE_FORM_DATA, IDS_TYPE_ACTIVE_LINKS,
    IDS_TYPE_FILTERS, IDS_TYPE_ESCALATIONS, IDS_TYPE_ACTIVE_LINK_GUIDES, IDS_TYPE_FILTER_GUIDES,
    IDS_TYPE_APPLICATIONS, IDS_TYPE_PACKING_LISTS, IDS_TYPE_MENUS, IDS_TYPE_GROUPS, IDS_TYPE_DIST_MAPPINGS,
    IDS_TYPE_DIST_POOLS, IDS_TYPE_WEB_SERVICES};

// These buttons start disabled in OnInitDialog, and EnableButtons turns them on once the trees
// have something to act on.
constexpr int kButtons[] = {IDC_ADD, IDC_ADD_ALL_RELATED, IDC_ADD_DIRECTLY_RELATED, IDC_ADD_CONTENTS, IDC_REMOVE,
    IDC_ADD_ALL, IDC_REMOVE_ALL};

// The string of the type text that a load error of the catalogue names; 0 for none.
UINT LoadErrorString(int error)
{
    // An error that is not listed gives 0, which makes ReportLoadError pass on the server's own
    // messages without a closing phrase.
    switch (error) {
        case CServerUtil::LOAD_ERROR_FORMS: return IDS_LOAD_FORMS_ERROR;
        case CServerUtil::LOAD_ERROR_ACTIVE_LINKS: return IDS_LOAD_ACTIVE_LINKS_ERROR;
        case CServerUtil::LOAD_ERROR_FILTERS: return IDS_LOAD_FILTERS_ERROR;
        case CServerUtil::LOAD_ERROR_ESCALATIONS: return IDS_LOAD_ESCALATIONS_ERROR;
        case CServerUtil::LOAD_ERROR_MENUS: return IDS_LOAD_MENUS_ERROR;
        case CServerUtil::LOAD_ERROR_GROUPS: return IDS_LOAD_GROUPS_ERROR;
        case CServerUtil::LOAD_ERROR_DIST_MAPS: return IDS_LOAD_MAPPINGS_ERROR;
        case CServerUtil::LOAD_ERROR_ACTIVE_LINK_GUIDES: return IDS_LOAD_GUIDES_ERROR;
        case CServerUtil::LOAD_ERROR_FILTER_GUIDES: return IDS_LOAD_FILTER_GUIDES_ERROR;
        case CServerUtil::LOAD_ERROR_APPLICATIONS: return IDS_LOAD_APPLICATIONS_ERROR;
        case CServerUtil::LOAD_ERROR_PACKING_LISTS: return IDS_LOAD_PACKING_LISTS_ERROR;
        case CServerUtil::LOAD_ERROR_DIST_POOLS: return IDS_LOAD_DIST_POOLS_ERROR;
        case CServerUtil::LOAD_ERROR_WEB_SERVICES: return IDS_LOAD_WEB_SERVICES_ERROR;
        default: return 0;
    }
}

CString LoadResourceString(UINT id)
{
    return NResource(AfxGetResourceHandle(), 1).LoadStringA(id);
}

}  // namespace

// The tree notifications are mapped as a range from IDC_AVAILABLE_TREE to IDC_SELECTED_TREE, so
// one handler serves both trees and receives the control's id. The two ids must stay in that
// order, and an id placed between them would reach these handlers too.
BEGIN_MESSAGE_MAP(CObjectTree, CWDialog)
    ON_WM_DESTROY()
    ON_WM_HELPINFO()
    ON_COMMAND(CObjectTree::ID_FOCUS_AVAILABLE, OnFocusAvailable)
    ON_COMMAND(CObjectTree::ID_FOCUS_SELECTED, OnFocusSelected)
    ON_NOTIFY_RANGE(NM_SETFOCUS, IDC_AVAILABLE_TREE, IDC_SELECTED_TREE, OnTreeSetFocus)
    ON_NOTIFY_RANGE(TVN_SELCHANGED, IDC_AVAILABLE_TREE, IDC_SELECTED_TREE, OnTreeSelChanged)
    ON_COMMAND(IDC_ADD, OnObjAdd)
    ON_COMMAND(IDC_REMOVE, OnObjRemove)
    ON_COMMAND(IDC_ADD_ALL, OnObjAddall)
    ON_COMMAND(IDC_REMOVE_ALL, OnObjRemoveall)
    ON_COMMAND(IDC_ADD_ALL_RELATED, OnObjAddrelated)
    ON_COMMAND(IDC_ADD_DIRECTLY_RELATED, OnObjAddScoperelated)
    ON_COMMAND(IDC_ADD_CONTENTS, OnObjAddContent)
    ON_NOTIFY_RANGE(NM_DBLCLK, IDC_AVAILABLE_TREE, IDC_SELECTED_TREE, OnDblclkTree)
    ON_NOTIFY_RANGE(NM_RCLICK, IDC_AVAILABLE_TREE, IDC_SELECTED_TREE, OnRclickTree)
    ON_NOTIFY_RANGE(TVN_BEGINLABELEDITA, IDC_AVAILABLE_TREE, IDC_SELECTED_TREE, OnBeginLabelEditTree)
    ON_NOTIFY_RANGE(TVN_ENDLABELEDITA, IDC_AVAILABLE_TREE, IDC_SELECTED_TREE, OnEndLabelEditTree)
    ON_NOTIFY_RANGE(TVN_BEGINDRAGA, IDC_AVAILABLE_TREE, IDC_SELECTED_TREE, OnBeginDragTree)
    ON_WM_CONTEXTMENU()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_MESSAGE(CObjectTree::WM_SORT_AFTER_EDIT, OnSortAfterEdit)
END_MESSAGE_MAP()

CObjectTree::CObjectTree(CWnd* parent, IServerObjectExtensionOwner* owner)
    : CWDialog(IDD_OBJECT_TREE, parent)
    , m_bHasServerData(0)
    , m_bAddAll(0)
    , m_pMenu(nullptr)
    , m_pServer(nullptr)
    , m_bDragging(0)
    , m_bDragFromAvailable(0)
    , m_bDragWithRelated(0)
    , m_pDragImage(nullptr)
    , m_hDragItem(nullptr)
    , m_hAccel(nullptr)
    , m_pFindRelatedStatusCallback(nullptr)
    , m_pErrorCallback(nullptr)
    , m_pVtrCallback(nullptr)
    , m_serverUtil(owner)
    , m_nNodeCount(0)
{
}

// OnDestroy clears m_hAccel, so a table is left to destroy here only if no OnDestroy ran after
// BuildAccelerators made it.
CObjectTree::~CObjectTree()
{
    // The window goes first, while its handlers can still free the nodes' items.
    if (m_hWnd != nullptr) {
        DestroyWindow();
    }
    delete m_pDragImage;
    if (m_hAccel != nullptr) {
        DestroyAcceleratorTable(m_hAccel);
    }
}

// OnInitDialog runs inside Create, so the trees are attached and the buttons disabled before the
// window is placed and shown. The caller fills the picker afterwards with Init or InitNoData.
int CObjectTree::CreateModeless(CWnd* parent, CRect& rect)
{
    if (!Create(IDD_OBJECT_TREE, parent)) {
        return 0;
    }
    MoveWindow(&rect);
    ShowWindow(SW_SHOW);
    return 1;
}

// Attaches the two tree members to their controls. Until this has run their m_hWnd is null, a
// state that FocusAvailableTree, PreTranslateMessage and OnDestroy test for.
void CObjectTree::DoDataExchange(CDataExchange* dx)
{
    CWDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_AVAILABLE_TREE, m_availableTree);
    DDX_Control(dx, IDC_SELECTED_TREE, m_selectedTree);
}

BOOL CObjectTree::OnInitDialog()
{
    CWDialog::OnInitDialog();
    for (int id : kButtons) {
        GetDlgItem(id)->EnableWindow(FALSE);
    }
    return TRUE;
}

// Stores the server and the error callback first, because ReportLoadError needs both if the load
// fails. Labels and accelerators are set before the load, so they are in place even when it
// returns 0; in that case no nodes are built by this call.
int CObjectTree::Init(CKivServer* server, unsigned types, CMenu* menu, CString availableLabel,
    CString selectedLabel, int focus, ErrorCallback errorCallback, int showAddAll)
{
    m_pMenu = menu;
    m_pServer = server;
    m_pErrorCallback = errorCallback;
    m_bHasServerData = 1;
    CWaitCursor wait;

    m_bAddAll = showAddAll != 0;
    // With Add All switched off both buttons are hidden here, and EnableButtons leaves them alone
    // because it tests the same flag.
    if (!m_bAddAll && m_hWnd != nullptr) {
        GetDlgItem(IDC_ADD_ALL)->ShowWindow(SW_HIDE);
        GetDlgItem(IDC_REMOVE_ALL)->ShowWindow(SW_HIDE);
    }
    SetLabels(availableLabel, selectedLabel);
    BuildAccelerators(availableLabel, selectedLabel);

    const int error = m_serverUtil.LoadObjects(server, types);
    if (error != CServerUtil::LOAD_OK) {
        ReportLoadError(error);
        return 0;
    }
    // The type nodes come first: BuildObjectNodes looks up the parent of each object in the
    // handles that BuildTypeNodes stores.
    BuildTypeNodes();
    BuildObjectNodes();
    FocusAvailableTree(focus);
    EnableButtons();
    return 1;
}

// Works like Init without a server: the types come from the mask alone and the trees hold only
// type nodes until the host pushes names. The buttons keep their disabled state until a later
// selection, focus change or DATA_PUSH_SET into the Available tree calls EnableButtons.
int CObjectTree::InitNoData(unsigned types, CMenu* menu, CString availableLabel, CString selectedLabel, int focus,
    ErrorCallback errorCallback, int showAddAll)
{
    m_pMenu = menu;
    m_pErrorCallback = errorCallback;
    m_pServer = nullptr;
    m_bHasServerData = 0;
    SetLabels(availableLabel, selectedLabel);
    BuildAccelerators(availableLabel, selectedLabel);
    if (m_hWnd != nullptr) {
        // The related and contents commands belong to the server mode, so they are hidden here,
        // and EnableButtons skips them while m_bHasServerData is 0.
        for (int id : {IDC_ADD_ALL_RELATED, IDC_ADD_DIRECTLY_RELATED, IDC_ADD_CONTENTS}) {
            GetDlgItem(id)->ShowWindow(SW_HIDE);
        }
    }
    m_bAddAll = showAddAll != 0;
    if (m_hWnd != nullptr) {
        if (m_bAddAll) {
            // Add All takes the place of the hidden Add Directly Related, with Add's size.
            CRect place;
            CRect add;
            GetDlgItem(IDC_ADD_DIRECTLY_RELATED)->GetWindowRect(&place);
            GetDlgItem(IDC_ADD)->GetWindowRect(&add);
            // GetWindowRect gives screen coordinates, but a child window is moved in its parent's
            // client coordinates. Only the position needs converting; the width and height taken
            // from Add are the same in both systems.
            ScreenToClient(&place);
            GetDlgItem(IDC_ADD_ALL)->MoveWindow(place.left, place.top, add.Width(), add.Height());
        } else {
            GetDlgItem(IDC_ADD_ALL)->ShowWindow(SW_HIDE);
            GetDlgItem(IDC_REMOVE_ALL)->ShowWindow(SW_HIDE);
        }
    }
    // Takes the place of LoadObjects in Init and has to come before BuildTypeNodes, which asks the
    // catalogue for its type count and which types it holds.
    m_serverUtil.SetObjectTypes(types);
    BuildTypeNodes();
    FocusAvailableTree(focus);
    return 1;
}

// Adds the edit style to one tree and leaves the other as it is, so a host that wants both calls
// this twice. The tree's window must already exist, since the style is set on the control itself.
// There is no way back to a read-only tree here.
int CObjectTree::AllowEditing(EDITTREE tree)
{
    if (tree == EDIT_AVAILABLE) {
        m_availableTree.ModifyStyle(0, TVS_EDITLABELS);
    } else if (tree == EDIT_SELECTED) {
        m_selectedTree.ModifyStyle(0, TVS_EDITLABELS);
    }
    return 1;
}

void CObjectTree::SetLabels(const CString& availableLabel, const CString& selectedLabel)
{
    // Without a window there is no label to set. An empty label keeps the text from the dialog
    // template.
    if (m_hWnd == nullptr) {
        return;
    }
    if (!availableLabel.IsEmpty()) {
        SetDlgItemText(IDC_AVAILABLE_LABEL, availableLabel);
    }
    if (!selectedLabel.IsEmpty()) {
        SetDlgItemText(IDC_SELECTED_LABEL, selectedLabel);
    }
}

// Alt and the character after the first "&" of each label. The key is the one that types the
// character on the keyboard layout (with Shift when the layout needs it), so that punctuation
// marks reach their own keys; for letters that is the letter's key without Shift.
void CObjectTree::BuildAccelerators(const CString& availableLabel, const CString& selectedLabel)
{
    // A second Init or InitNoData builds the table again, so the old one is released first.
    if (m_hAccel != nullptr) {
        DestroyAcceleratorTable(m_hAccel);
        m_hAccel = nullptr;
    }
    ACCEL entries[2] = {};
    int count = 0;
    const struct {
        const CString& label;
        UINT command;
    } labels[] = {{availableLabel, ID_FOCUS_AVAILABLE}, {selectedLabel, ID_FOCUS_SELECTED}};
    for (const auto& [label, command] : labels) {
        const int amp = label.Find('&');
        // A label with no "&", or with the "&" as its last character, gets no accelerator. The
        // other label is still handled.
        if (amp < 0 || amp + 1 >= label.GetLength()) {
            continue;
        }
        // Lower case matters: for "&Available" the key is "a", which a US layout types without
        // Shift, giving Alt+A. With the capital "A" VkKeyScanA would report Shift, and the user
        // would have to press Alt+Shift+A.
        const char key = static_cast<char>(std::tolower(static_cast<unsigned char>(label[amp + 1])));
        // The low byte is the virtual key and bit 0x100 means Shift. On a US layout "?" gives
        // 0x1BF, so the entry becomes Alt+Shift with key 0xBF. A result of -1 means the layout
        // cannot type the character, and the label is skipped.
        const SHORT scan = VkKeyScanA(key);
        if (scan == -1) {
            continue;
        }
        // count grows only for usable labels, so the filled entries stay together at the front of
        // the array even when the first label is skipped.
        ACCEL& entry = entries[count++];
        entry.fVirt = FALT | FVIRTKEY | ((scan & 0x100) != 0 ? FSHIFT : 0);
        entry.key = static_cast<WORD>(scan & 0xFF);
        entry.cmd = static_cast<WORD>(command);
    }
    m_hAccel = CreateAcceleratorTable(entries, count);
}

// Builds the shared image list and inserts one node per held type into both trees, at the same
// index in each. Types that are not held keep a null slot, so an index means the same type in both
// trees and in the host's lists.
void CObjectTree::BuildTypeNodes()
{
    NResource resources(AfxGetResourceHandle(), 1);
    resources.CreateImageList(&m_imageList, IDB_OBJECT_TYPES, kImageSize, 1, kImageMask);
    POSITION position = m_serverUtil.GetIconList().GetHeadPosition();
    while (position != nullptr) {
        // The icons are appended after the bitmap's images. Nodes use their index as their image
        // number, so the bitmap has to supply the images of the fixed types in node order, and the
        // icons have to follow in extension order.
        m_imageList.Add(m_serverUtil.GetIconList().GetNext(position));
    }
    m_availableTree.SetImageList(&m_imageList, TVSIL_NORMAL);
    m_selectedTree.SetImageList(&m_imageList, TVSIL_NORMAL);

    // This count is also what GetParentNodeCount tells the host, so it is the required length of
    // the list arrays in the data exchanges.
    m_nNodeCount = m_serverUtil.GetTotalObjectTypeCount();
    // Without room for the type nodes (memory ran out) the trees stay empty.
    if (!KivOnOutOfMemory(false, [&] {
            m_availableTypeNodes.assign(m_nNodeCount, nullptr);
            m_selectedTypeNodes.assign(m_nNodeCount, nullptr);
            return true;
        })) {
        // The first vector may have been filled before the second ran out of memory. Clearing both
        // and setting the count to 0 keeps sizes and count in step, so the loops over node indexes
        // do nothing.
        m_availableTypeNodes.clear();
        m_selectedTypeNodes.clear();
        m_nNodeCount = 0;
        return;
    }
    // Adds one type to both trees, with a separate item for each, since each tree frees its own. A
    // failure in one tree leaves that slot null without affecting the other tree.
    auto insert = [this](int index, const CString& label, ULONG type) {
        for (NTreeCtrl* tree : {&m_availableTree, &m_selectedTree}) {
            // A node whose item cannot be made is left out.
            CObjTreeItem* item = KivNew<CObjTreeItem>();
            if (item == nullptr) {
                continue;
            }
            // The second argument is 1 for type nodes and 0 for object nodes. CanMove relies on
            // the difference, because a type node counts as movable only when it has children.
            item->Init(type, 1);
            HTREEITEM node = tree->InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM, label, index,
                index, 0, 0, reinterpret_cast<LPARAM>(item), TVI_ROOT, TVI_LAST);
            if (node == nullptr) {
                // No node took the item over, so it has to be freed here.
                delete item;
            }
            TypeNodes(*tree)[index] = node;
        }
    };
    for (int index = 0; index < kFixedNodeCount && index < m_nNodeCount; ++index) {
        if (m_serverUtil.HasObjectType(index)) {
            insert(index, LoadResourceString(kTypeLabels[index]), static_cast<ULONG>(index));
        }
    }
    // One catalogue type stands for all extension types together, so this single test decides
    // whether their nodes are built. HeldTypeOf maps their indexes to the same value.
    if (m_serverUtil.HasObjectType(CServerUtil::SERVER_OBJECT_EXTENSION)) {
        CKivNameList& names = m_serverUtil.GetExtendedTypeNameList();
        for (int k = 0; kFixedNodeCount + k < m_nNodeCount; ++k) {
            // A type without a name entry still gets its node, so its objects have a parent to go
            // under.
            const CKivNameType* name = names.GetItemAt(k);
            insert(kFixedNodeCount + k, name != nullptr ? name->GetName() : "",
                m_serverUtil.GetObjectType(kFixedNodeCount + k));
        }
    }
}

// Fills only the Available tree; objects reach the Selected tree by a move or a push from the
// host. Names are appended in list order, and the fixed types are then sorted once at the end
// instead of at each insert.
void CObjectTree::BuildObjectNodes()
{
    // Puts the names of one type under its node, and does nothing if that node is missing. Each
    // object's item carries the type, from which NodeIndexOf later finds the node index again.
    auto fill = [this](int index, const CKivNameList& names, ULONG type) {
        HTREEITEM parent = m_availableTypeNodes[index];
        if (parent == nullptr) {
            return;
        }
        for (int i = 0; i < names.GetCount(); ++i) {
            // A node whose item cannot be made is left out.
            CObjTreeItem* item = KivNew<CObjTreeItem>();
            if (item == nullptr) {
                continue;
            }
            item->Init(type, 0);
            if (m_availableTree.InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM,
                    names.GetItemAt(i)->GetName(), index, index, 0, 0, reinterpret_cast<LPARAM>(item), parent,
                    TVI_LAST) == nullptr) {
                delete item;
            }
        }
    };
    for (int index = 0; index < kFixedNodeCount && index < m_nNodeCount; ++index) {
        if (!m_serverUtil.HasObjectType(index)) {
            continue;
        }
        if (CKivNameList* names = m_serverUtil.GetObjectList(static_cast<CServerUtil::OBJECT_TYPE>(index))) {
            fill(index, *names, static_cast<ULONG>(index));
        }
    }
    if (m_serverUtil.HasObjectType(CServerUtil::SERVER_OBJECT_EXTENSION)) {
        for (int k = 0; kFixedNodeCount + k < m_nNodeCount; ++k) {
            if (CKivNameList* names = m_serverUtil.GetExtensionObjectList(k)) {
                // The lists of extension objects are numbered from 0, while the nodes start at 14:
                // list 2 goes under node 16, with the type that the catalogue gives for index 16.
                fill(kFixedNodeCount + k, *names, m_serverUtil.GetObjectType(kFixedNodeCount + k));
            }
        }
    }
    // The host's kinds keep the host's order.
    for (int index = 0; index < kFixedNodeCount && index < m_nNodeCount; ++index) {
        if (m_availableTypeNodes[index] != nullptr) {
            m_availableTree.SortChildren(m_availableTypeNodes[index]);
        }
    }
}

// The server's messages, then what failed and on which server.
void CObjectTree::ReportLoadError(int error)
{
    CGNString text;
    // The server is tested for null here and again for its alias, so the report also works without
    // one.
    if (m_pServer != nullptr && m_pServer->GetLastStatus()->GetCount() > 0) {
        m_pServer->GetLastStatus()->GetFullText(text);
        text.ServerFormat();
    }
    CString message(text.CStr());
    const UINT stringId = LoadErrorString(error);
    const CString typeText = stringId != 0 ? LoadResourceString(stringId) : CString();
    // A failed load of menus, for example, gives the server's messages, then the menus text, the
    // server's alias and a full stop. An unlisted error adds nothing to the server's messages.
    if (!typeText.IsEmpty()) {
        message += typeText;
        message += m_pServer != nullptr ? m_pServer->GetAliasName().CStr() : "";
        message += ".";
    }
    // Without a callback the message is dropped, and the host learns of the failure only from the
    // 0 that Init returns.
    if (m_pErrorCallback != nullptr) {
        m_pErrorCallback(message);
    }
}

void CObjectTree::FocusAvailableTree(int focus)
{
    if (focus != 0 && m_hWnd != nullptr && m_availableTree.m_hWnd != nullptr) {
        GotoDlgCtrl(&m_availableTree);
    }
}

// Index 13 gives 13, while 14 and 20 both give SERVER_OBJECT_EXTENSION. The data exchanges need
// this mapping before they ask the catalogue whether a type is held.
int CObjectTree::HeldTypeOf(int index)
{
    return index < kFixedNodeCount ? index : static_cast<int>(CServerUtil::SERVER_OBJECT_EXTENSION);
}

// The choice is made by address: anything that is not m_availableTree itself gets the Selected
// tree's nodes, so a copy or another tree control must not be passed in.
std::vector<HTREEITEM>& CObjectTree::TypeNodes(const NTreeCtrl& tree)
{
    return &tree == &m_availableTree ? m_availableTypeNodes : m_selectedTypeNodes;
}

// Gives null for a null handle, and also for a node whose data has been cleared, as OnDestroy
// does. The result stays owned by the node.
CObjTreeItem* CObjectTree::ItemOf(const NTreeCtrl& tree, HTREEITEM item)
{
    return item != nullptr ? reinterpret_cast<CObjTreeItem*>(tree.GetItemData(item)) : nullptr;
}

// Goes through the item's object type rather than the parent handle, so it gives an answer for
// type nodes and object nodes alike.
int CObjectTree::NodeIndexOf(const NTreeCtrl& tree, HTREEITEM item) const
{
    const CObjTreeItem* data = ItemOf(tree, item);
    return data != nullptr ? m_serverUtil.GetIndexOfType(data->GetObjectType()) : -1;
}

HTREEITEM CObjectTree::MoveObjectNode(NTreeCtrl& from, NTreeCtrl& to, HTREEITEM item, HTREEITEM toParent, int image,
    int select)
{
    if (item == nullptr || toParent == nullptr) {
        return nullptr;
    }
    const CString label = from.GetItemText(item);
    const LPARAM data = static_cast<LPARAM>(from.GetItemData(item));
    // The new node is inserted before the old one is deleted, so a failed insert leaves the object
    // where it was. For a moment both nodes hold the same item pointer.
    HTREEITEM moved = to.InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM, label, image, image, 0,
        0, data, toParent, TVI_SORT);
    if (moved == nullptr) {
        return nullptr;
    }
    // The item data now belongs to the new node.
    from.DeleteItem(item);
    if (select != 0) {
        to.SelectItemEx(moved, 1);
    }
    return moved;
}

// Looks the name up under the type node of the source tree and moves the object to the same index
// in the other tree. An index out of range, a missing type node or an unknown name gives false and
// changes nothing.
bool CObjectTree::MoveItemByName(NTreeCtrl& from, NTreeCtrl& to, int index, const char* name)
{
    if (index < 0 || index >= m_nNodeCount) {
        return false;
    }
    HTREEITEM fromParent = TypeNodes(from)[index];
    HTREEITEM toParent = TypeNodes(to)[index];
    if (fromParent == nullptr || toParent == nullptr) {
        return false;
    }
    // An object whose label the user edited is still found by the name it has on the server.
    HTREEITEM child = FindObjectByServerName(from, fromParent, name);
    return child != nullptr && MoveObjectNode(from, to, child, toParent, index, 0) != nullptr;
}

// DATA_PUSH_SET replaces the objects of this tree, and with them whatever was selected, so the
// buttons are worked out again.
int CObjectTree::DoAvailableDataExchange(CKivNameList* lists, DATA_DIRECTION direction)
{
    const int done = DoDataExchangeOn(m_availableTree, m_selectedTree, lists, direction);
    if (done != 0 && direction == DATA_PUSH_SET) {
        EnableButtons();
    }
    return done;
}

int CObjectTree::DoSelectedDataExchange(CKivNameList* lists, DATA_DIRECTION direction)
{
    return DoDataExchangeOn(m_selectedTree, m_availableTree, lists, direction);
}

// DATA_PUSH_MOVE fetches the listed names from the other tree into this one, DATA_PULL copies this
// tree's labels into the lists, and DATA_PUSH_SET replaces this tree's objects with the lists. A 0
// after running out of memory can leave the exchange partly done, because nothing is rolled back.
int CObjectTree::DoDataExchangeOn(NTreeCtrl& tree, NTreeCtrl& other, CKivNameList* lists, DATA_DIRECTION direction)
{
    if (direction != DATA_PUSH_MOVE && direction != DATA_PULL && direction != DATA_PUSH_SET) {
        return 0;
    }
    // The direction is checked first, so an unknown one gives 0 even with null lists. Null lists
    // with a known direction count as success and change nothing.
    if (lists == nullptr) {
        return 1;
    }
    std::vector<HTREEITEM>& nodes = TypeNodes(tree);
    if (direction == DATA_PULL) {
        // Every list is emptied, including those of types that have no node, so no old names
        // remain in the lists that the loop below skips.
        for (int index = 0; index < m_nNodeCount; ++index) {
            lists[index].Free(true);
        }
    }
    if (direction == DATA_PUSH_SET) {
        // Clears all types before the first insert, so a type whose list is empty ends up with no
        // objects.
        DeleteItemsOf(tree);
    }
    for (int index = 0; index < m_nNodeCount; ++index) {
        if (!m_serverUtil.HasObjectType(HeldTypeOf(index)) || nodes[index] == nullptr) {
            continue;
        }
        CKivNameList& names = lists[index];
        switch (direction) {
            case DATA_PUSH_MOVE:
                for (int i = 0; i < names.GetCount(); ++i) {
                    // The result is ignored: a name that the other tree does not hold is passed
                    // over and the rest still move.
                    MoveItemByName(other, tree, index, names.GetItemAt(i)->GetName());
                }
                break;
            case DATA_PULL:
                // These are the labels as they stand now, with the user's edits.
                // DoOriginalNameDataExchange gives the names from before the edits.
                for (HTREEITEM child = tree.GetChildItem(nodes[index]); child != nullptr;
                     child = tree.GetNextSiblingItem(child)) {
                    // A name that cannot be stored (memory ran out) fails the exchange.
                    if (!names.Add(CKivNameType(tree.GetItemText(child)))) {
                        return 0;
                    }
                }
                break;
            case DATA_PUSH_SET:
                for (int i = 0; i < names.GetCount(); ++i) {
                    // An item that cannot be made (memory ran out) fails the exchange.
                    CObjTreeItem* item = KivNew<CObjTreeItem>();
                    if (item == nullptr) {
                        return 0;
                    }
                    // GetObjectType turns the node index into the object type, so fixed and
                    // extension types take the same path.
                    item->Init(m_serverUtil.GetObjectType(index), 0);
                    if (tree.InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM,
                            names.GetItemAt(i)->GetName(), index, index, 0, 0, reinterpret_cast<LPARAM>(item),
                            nodes[index], TVI_SORT) == nullptr) {
                        delete item;
                    }
                }
                break;
        }
    }
    return 1;
}

// Deletes every object node of the tree with its item; the type nodes stay.
void CObjectTree::DeleteItemsOf(NTreeCtrl& tree)
{
    for (HTREEITEM node : TypeNodes(tree)) {
        if (node == nullptr) {
            continue;
        }
        HTREEITEM child = tree.GetChildItem(node);
        while (child != nullptr) {
            // The next sibling is fetched first, because the handle of a deleted node can no
            // longer be used to step on.
            HTREEITEM next = tree.GetNextSiblingItem(child);
            // The item is freed before its node, because the pointer to it is kept in the node.
            // Deleting the node alone would leak the item.
            delete ItemOf(tree, child);
            tree.DeleteItem(child);
            child = next;
        }
    }
}

// Passes over types that are not held or have no node, then visits the objects in tree order.
template <class Add>
int CObjectTree::ForEachSelectedOriginalName(Add add)
{
    for (int index = 0; index < m_nNodeCount; ++index) {
        HTREEITEM node = m_selectedTypeNodes[index];
        if (!m_serverUtil.HasObjectType(HeldTypeOf(index)) || node == nullptr) {
            continue;
        }
        for (HTREEITEM child = m_selectedTree.GetChildItem(node); child != nullptr;
             child = m_selectedTree.GetNextSiblingItem(child)) {
            CGNString name;
            ItemOf(m_selectedTree, child)->GetOrigString(name);
            // The label is kept in a local because add may receive a pointer into it. That pointer
            // is valid only during the call, so add has to store a copy.
            const CString label = m_selectedTree.GetItemText(child);
            // If an object's item holds "Orders" while its label now reads "Orders2", add receives
            // "Orders". An object with an empty original name is passed on by its label.
            if (!add(index, name.IsEmpty() ? static_cast<const char*>(label) : name.CStr())) {
                return 0;
            }
        }
    }
    return 1;
}

// The array must hold GetParentNodeCount lists. It is emptied first; if a name cannot be added the
// walk stops and the result is 0, with the names gathered so far left in the lists.
int CObjectTree::DoOriginalNameDataExchange(CKivNameList* lists)
{
    for (int index = 0; index < m_nNodeCount; ++index) {
        lists[index].Free(true);
    }
    return ForEachSelectedOriginalName(
        [&](int index, const char* name) { return lists[index].Add(CKivNameType(name)); });
}

int CObjectTree::DoOriginalNameDataExchange(CGNStringList* lists)
{
    for (int index = 0; index < m_nNodeCount; ++index) {
        lists[index].Free();
    }
    // A name that cannot be kept is left out, as ever.
    return ForEachSelectedOriginalName([&](int index, const char* name) {
        // The lambda returns true whatever AddItem says, so this overload goes through all the
        // objects and returns 1.
        static_cast<void>(lists[index].AddItem(name));
        return true;
    });
}

// Stops at the first selected node that could be moved. A selected type node without children does
// not count, so selecting an empty type leaves Add or Remove disabled.
int CObjectTree::CanMove(NTreeCtrl& tree) const
{
    for (HTREEITEM item = tree.GetFirstSelectedItem(); item != nullptr; item = tree.GetNextSelectedItem(item)) {
        const CObjTreeItem* data = ItemOf(tree, item);
        if (data == nullptr) {
            continue;
        }
        if (!data->isParentNode() || tree.ItemHasChildren(item)) {
            return 1;
        }
    }
    return 0;
}

// Works out the button states afresh from the trees, so it can be called after any change and in
// any order. Before the type nodes exist the vectors are empty, and Add All and Remove All come
// out disabled.
void CObjectTree::EnableButtons()
{
    if (m_hWnd == nullptr) {
        return;
    }
    const BOOL canAdd = CanMove(m_availableTree);
    GetDlgItem(IDC_ADD)->EnableWindow(canAdd);
    if (m_bHasServerData) {
        GetDlgItem(IDC_ADD_ALL_RELATED)->EnableWindow(canAdd);
        GetDlgItem(IDC_ADD_DIRECTLY_RELATED)->EnableWindow(canAdd);
        BOOL contents = FALSE;
        if (canAdd) {
            // Only the first selected node decides about Add Contents, even when the selection
            // mixes types. A type node carries its type as well, so selecting the whole
            // Applications node with objects below it also enables the button.
            const CObjTreeItem* first = ItemOf(m_availableTree, m_availableTree.GetFirstSelectedItem());
            const ULONG type = first != nullptr ? first->GetObjectType() : static_cast<ULONG>(CServerUtil::NO_OBJECT_TYPE);
            contents = type == CServerUtil::ACTIVE_LINK_GUIDE || type == CServerUtil::FILTER_GUIDE ||
                type == CServerUtil::APPLICATION || type == CServerUtil::PACKING_LIST;
        }
        GetDlgItem(IDC_ADD_CONTENTS)->EnableWindow(contents);
    }
    GetDlgItem(IDC_REMOVE)->EnableWindow(CanMove(m_selectedTree));
    if (m_bAddAll) {
        // Add All and Remove All ignore the selection and ask just whether some type node has
        // children.
        auto anyObjects = [](NTreeCtrl& tree, const std::vector<HTREEITEM>& nodes) {
            for (HTREEITEM node : nodes) {
                if (node != nullptr && tree.ItemHasChildren(node)) {
                    return TRUE;
                }
            }
            return FALSE;
        };
        GetDlgItem(IDC_ADD_ALL)->EnableWindow(anyObjects(m_availableTree, m_availableTypeNodes));
        GetDlgItem(IDC_REMOVE_ALL)->EnableWindow(anyObjects(m_selectedTree, m_selectedTypeNodes));
    }
}

// The state is posted, not sent, so the parent handles it after the current handler has finished
// and can then call back into the picker.
void CObjectTree::TellParentSelectedTreeState()
{
    WPARAM holds = 0;
    for (HTREEITEM node : m_selectedTypeNodes) {
        if (node != nullptr && m_selectedTree.ItemHasChildren(node)) {
            holds = 1;
            break;
        }
    }
    if (CWnd* parent = GetParent()) {
        parent->PostMessage(WM_SELECTED_TREE_STATE, holds, 0);
    }
}

BOOL CObjectTree::PreTranslateMessage(MSG* msg)
{
    // During a drag the cursor is refreshed from the real mouse position on each message that
    // passes through here, not just on mouse moves.
    if (m_bDragging) {
        CPoint point;
        GetCursorPos(&point);
        SetDragCursor(point);
    }
    // Keys pressed together with Alt arrive as WM_SYSKEYDOWN, and the accelerators all use Alt, so
    // no other message needs the test.
    if (msg->message == WM_SYSKEYDOWN && m_hAccel != nullptr && TranslateAccelerator(m_hWnd, m_hAccel, msg)) {
        return TRUE;
    }
    // The label editor, not the dialog, takes the keys that end or change an edit.
    if (msg->message == WM_KEYDOWN &&
        (msg->wParam == VK_RETURN || msg->wParam == VK_DELETE || msg->wParam == VK_ESCAPE || GetKeyState(VK_CONTROL) != 0)) {
        // While a label is being edited the key goes straight to the edit control. Otherwise the
        // dialog's own key handling would take Enter as OK and Escape as Cancel before the editor
        // saw them.
        for (NTreeCtrl* tree : {&m_selectedTree, &m_availableTree}) {
            if (tree->m_hWnd != nullptr && tree->GetEditControl() != nullptr) {
                TranslateMessage(msg);
                DispatchMessage(msg);
                return TRUE;
            }
        }
    }
    return CWDialog::PreTranslateMessage(msg);
}

BOOL CObjectTree::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return CWDialog::OnCommand(wParam, lParam);
}

// Reached through the accelerator of the Available label, which TranslateAccelerator delivers to
// this window as a command.
void CObjectTree::OnFocusAvailable()
{
    m_availableTree.SetFocus();
}

void CObjectTree::OnFocusSelected()
{
    m_selectedTree.SetFocus();
}

void CObjectTree::OnTreeSetFocus(UINT, NMHDR*, LRESULT*)
{
    EnableButtons();
}

void CObjectTree::OnTreeSelChanged(UINT, NMHDR*, LRESULT*)
{
    EnableButtons();
}

// Runs while the child controls still exist, since Windows destroys them after the parent's
// WM_DESTROY. The items can therefore still be read from the nodes; later the pointers would be
// lost.
void CObjectTree::OnDestroy()
{
    for (NTreeCtrl* tree : {&m_availableTree, &m_selectedTree}) {
        if (tree->m_hWnd == nullptr) {
            continue;
        }
        for (HTREEITEM node : TypeNodes(*tree)) {
            if (node == nullptr) {
                continue;
            }
            for (HTREEITEM child = tree->GetChildItem(node); child != nullptr; child = tree->GetNextSiblingItem(child)) {
                delete ItemOf(*tree, child);
                // The node outlives its item until the control goes, so the pointer is cleared. A
                // handler that still runs meanwhile gets null from ItemOf instead of a freed item.
                tree->SetItemData(child, 0);
            }
            // The items of the type nodes are freed here as well; DeleteItemsOf leaves them alone
            // because those nodes stay.
            delete ItemOf(*tree, node);
            tree->SetItemData(node, 0);
        }
    }
    if (m_hAccel != nullptr) {
        DestroyAcceleratorTable(m_hAccel);
        // Cleared so that the destructor does not destroy the table a second time.
        m_hAccel = nullptr;
    }
    CWDialog::OnDestroy();
}

BOOL CObjectTree::OnHelpInfo(HELPINFO* info)
{
    // Help requested for a menu item is declined, since the lookup below needs the window handle
    // of a control.
    if (info->iContextType != HELPINFO_WINDOW) {
        return FALSE;
    }
    // The table pairs control ids with help topics, and HTML Help looks up the control's id in it.
    // The message counts as handled only if a help window was opened.
    return NHtmlHelp(static_cast<HWND>(info->hItemHandle), GetWhatsThisHelpPath(), HH_TP_HELP_WM_HELP,
               reinterpret_cast<DWORD_PTR>(GetVorlixHelpIdTable())) != nullptr;
}
