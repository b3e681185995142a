// The object picker: a child dialog that a host embeds in a window of its own, with the server's
// objects in two trees side by side, the Available tree on the left and the Selected tree on the
// right. Each tree has one type node per object type with the objects of that type below it. The
// host fills the trees from a server (Init, through the catalogue) or with names of its own
// (InitNoData) and reads the result back as name lists (the data exchanges).
#pragma once

#include <vector>

#include "foundation/cwdialog.h"
#include "objectmodel/core/kvflist.h"
#include "picker/ntreectrl.h"
#include "picker/serverutil.h"
#include "platform/mfc/afxcmn.h"
#include "platform/ncmn/gnlist.h"
#include "platform/ncmn/gnstring.h"

class CKivServer;
class CMenu;
class CObjTreeItem;
class IServerObjectExtensionOwner;

class CObjectTree : public CWDialog
{
public:
    // The host's callbacks, called on the user-interface thread while the picker works.
    using StatusCallback = void(CALLBACK*)(CString& text);
    using ErrorCallback = void(CALLBACK*)(CString& text);
    using VtrCallback = CGNString(CALLBACK*)(CGNString& command);

    // Fixed types: a host may pass any number, and a value outside these does nothing.
    enum DATA_DIRECTION : int { DATA_PUSH_MOVE = 0, DATA_PULL = 1, DATA_PUSH_SET = 2 };
    enum EDITTREE : int { EDIT_AVAILABLE = 0, EDIT_SELECTED = 1 };

    // The commands of the accelerators made from the labels' access keys.
    static constexpr UINT ID_FOCUS_AVAILABLE = 1000;
    static constexpr UINT ID_FOCUS_SELECTED = 1001;
    // Posted to the parent after every move: wParam 1 while the Selected tree holds objects.
    static constexpr UINT WM_SELECTED_TREE_STATE = WM_USER + 100;
    // Posted to the parent after the context menu closed.
    static constexpr UINT WM_CONTEXT_MENU_DONE = WM_USER;
    // The picker's own message after a label edit.
    static constexpr UINT WM_SORT_AFTER_EDIT = WM_USER + 2;

    explicit CObjectTree(CWnd* parent = nullptr, IServerObjectExtensionOwner* owner = nullptr);
    ~CObjectTree() override;
    CObjectTree(const CObjectTree&) = delete;
    CObjectTree& operator=(const CObjectTree&) = delete;

    // Creates the window as a child of the parent in the rectangle and shows it; 0 when it
    // cannot be made.
    [[nodiscard]] int CreateModeless(CWnd* parent, CRect& rect);
    // Fills the picker from the server's objects of the mask's types; 0 when the load failed (the
    // error callback has the message, the trees stay empty).
    [[nodiscard]] int Init(CKivServer* server, unsigned types, CMenu* menu, CString availableLabel, CString selectedLabel,
        int focus, ErrorCallback errorCallback, int showAddAll);
    // Prepares the type nodes for names that the host pushes; 1.
    [[nodiscard]] int InitNoData(unsigned types, CMenu* menu, CString availableLabel, CString selectedLabel, int focus,
        ErrorCallback errorCallback, int showAddAll);
    // Lets the user edit the labels of the tree's objects; 1.
    int AllowEditing(EDITTREE tree);
    void SetFindRelatedStatusCallback(StatusCallback callback) { m_pFindRelatedStatusCallback = callback; }
    void SetVtrRelatedCallback(VtrCallback callback) { m_pVtrCallback = callback; }

    // Exchange names with a tree: lists holds GetParentNodeCount() lists in node-index order.
    // 0 for an unknown direction.
    [[nodiscard]] int DoAvailableDataExchange(CKivNameList* lists, DATA_DIRECTION direction);
    [[nodiscard]] int DoSelectedDataExchange(CKivNameList* lists, DATA_DIRECTION direction);
    // The Selected tree's objects by the names they had before the user edited them; 1.
    [[nodiscard]] int DoOriginalNameDataExchange(CKivNameList* lists);
    [[nodiscard]] int DoOriginalNameDataExchange(CGNStringList* lists);
    // The number of node indexes: the size of every list array of the data exchanges.
    int GetParentNodeCount() const { return m_nNodeCount; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    void OnDestroy();
    BOOL OnHelpInfo(HELPINFO* info);
    void OnFocusAvailable();
    void OnFocusSelected();
    void OnTreeSetFocus(UINT id, NMHDR* header, LRESULT* result);
    void OnTreeSelChanged(UINT id, NMHDR* header, LRESULT* result);

    // ---- the commands (objectpickercmds.cpp) ----

    void OnObjAdd();
    void OnObjRemove();
    void OnObjAddall();
    void OnObjRemoveall();
    void OnObjAddrelated();
    void OnObjAddScoperelated();
    void OnObjAddContent();
    void OnDblclkTree(UINT id, NMHDR* header, LRESULT* result);
    void OnRclickTree(UINT id, NMHDR* header, LRESULT* result);
    void OnBeginLabelEditTree(UINT id, NMHDR* header, LRESULT* result);
    void OnEndLabelEditTree(UINT id, NMHDR* header, LRESULT* result);
    void OnBeginDragTree(UINT id, NMHDR* header, LRESULT* result);
    void OnContextMenu(CWnd* window, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    // Posted after a label edit (wParam the tree's window, lParam the type node): sorts the
    // type node's children.
    LRESULT OnSortAfterEdit(WPARAM wParam, LPARAM lParam);

    // ---- the building blocks of the commands ----

    // Enables the buttons for the two trees' selections.
    void EnableButtons();
    // Posts the parent whether the Selected tree holds objects.
    void TellParentSelectedTreeState();
    // Whether the selection of the tree holds an object or a type node with objects.
    int CanMove(NTreeCtrl& tree) const;
    // Moves an object node under the destination type node, in sorted position, with the item
    // and the image; nothing changes when the insert fails. Null, or the new node.
    HTREEITEM MoveObjectNode(NTreeCtrl& from, NTreeCtrl& to, HTREEITEM item, HTREEITEM toParent, int image, int select);
    // Moves the first object under the source type node whose label is the name, byte for byte;
    // false when there is none.
    bool MoveItemByName(NTreeCtrl& from, NTreeCtrl& to, int index, const char* name);
    // The type nodes of the tree, one per node index (null for absent types).
    std::vector<HTREEITEM>& TypeNodes(const NTreeCtrl& tree);
    // The node index of a tree item's object type; -1 for none.
    int NodeIndexOf(const NTreeCtrl& tree, HTREEITEM item) const;
    static CObjTreeItem* ItemOf(const NTreeCtrl& tree, HTREEITEM item);

    DECLARE_MESSAGE_MAP()

private:
    void SetLabels(const CString& availableLabel, const CString& selectedLabel);
    // The accelerator table of the labels' access keys.
    void BuildAccelerators(const CString& availableLabel, const CString& selectedLabel);
    void BuildTypeNodes();
    void BuildObjectNodes();
    void ReportLoadError(int error);
    void FocusAvailableTree(int focus);
    // The type that the catalogue holds at a node index: the index for the fixed types, the
    // extension bit beyond them.
    static int HeldTypeOf(int index);
    int DoDataExchangeOn(NTreeCtrl& tree, NTreeCtrl& other, CKivNameList* lists, DATA_DIRECTION direction);
    // add(type index, name) for the original name (else the label) of each selected object, by
    // type node; the first false ends it with 0.
    template <class Add>
    int ForEachSelectedOriginalName(Add add);
    // Moves the selected objects of one tree into the other (a type node moves its objects) and
    // gives the focus back to the source tree.
    void MoveSelection(NTreeCtrl& from, NTreeCtrl& to);
    // Selects every type node of the tree (the caret goes) and moves them all.
    void MoveAll(NTreeCtrl& from, NTreeCtrl& to);
    // The three related commands: 0 every related object, 1 the directly related ones, 2 the
    // contents.
    void AddRelated(int search);
    void DoDblclkOnTree(NTreeCtrl& tree, LRESULT* result);
    void DoRclickOnTree(NTreeCtrl& tree);
    void StartDrag(NTreeCtrl& tree, const NMTREEVIEWA& info);
    void EndDrag(CPoint screenPoint);
    void SetDragCursor(CPoint screenPoint);
    void SetRedrawBoth(BOOL redraw);
    NTreeCtrl* TreeOf(UINT id);
    NTreeCtrl* TreeOf(HWND window);
    NTreeCtrl& OtherTree(const NTreeCtrl& tree);
    void DeleteItemsOf(NTreeCtrl& tree);

    int m_bHasServerData;
    int m_bAddAll;
    CMenu* m_pMenu;
    CKivServer* m_pServer;
    CImageList m_imageList;
    // The drag (run by the commands).
    int m_bDragging;
    int m_bDragFromAvailable;
    int m_bDragWithRelated;
    CImageList* m_pDragImage;
    HTREEITEM m_hDragItem;
    HACCEL m_hAccel;
    StatusCallback m_pFindRelatedStatusCallback;
    ErrorCallback m_pErrorCallback;
    VtrCallback m_pVtrCallback;
    CGNString m_labelBeforeEdit;
    NTreeCtrl m_availableTree;
    NTreeCtrl m_selectedTree;
    CServerUtil m_serverUtil;
    std::vector<HTREEITEM> m_availableTypeNodes;
    std::vector<HTREEITEM> m_selectedTypeNodes;
    int m_nNodeCount;
};
