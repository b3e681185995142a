// The object picker's command rules that stand apart from its dialog: which nodes a command on a
// tree's selection acts on, the related list that a selection gives the search, the name by which
// an object is found on the server after the user edited its label, the label-edit rules and the
// items of the picker's context menu.
#pragma once

#include <vector>

#include "picker/ntreectrl.h"
#include "platform/kivapi/kivrec_core.h"
#include "platform/ncmn/gnstring.h"
#include "platform/win32/wintypes.h"

class CMenu;
class CObjTreeItem;
class CRelatedObjects;

// An edited label may be as long as an object's name.
constexpr int kPickerLabelLimit = static_cast<int>(KIV_NAME_SIZE) - 1;

// The record behind a node of a picker tree, or null.
CObjTreeItem* GetPickerItem(const NTreeCtrl& tree, HTREEITEM item);

// The next selected item after the item, in full order, whose parent is not the item: after a
// selected type node the commands go on from there, so its selected children are not handled
// twice.
HTREEITEM GetNextSelectedNotChild(const NTreeCtrl& tree, HTREEITEM item);

// The object nodes that a command on the tree's selection acts on, in the order it acts: each
// selected object node, and for each selected type node its children in child order. False,
// with no nodes, when memory runs out.
[[nodiscard]] bool GetSelectedObjectNodes(const NTreeCtrl& tree, std::vector<HTREEITEM>& nodes);

// The name under which the object of the node is stored on the server: its label before the
// user's first edit of it, else its label.
CGNString GetServerName(const NTreeCtrl& tree, HTREEITEM item);

// The first child of the type node that stands for the object of that server name, or null.
HTREEITEM FindObjectByServerName(const NTreeCtrl& tree, HTREEITEM typeNode, const char* name);

// Adds the object node to the search's list: its server name and its item's type. The list's
// answer (0 when it already holds the object or could not take it).
[[nodiscard]] unsigned char AddToRelatedList(CRelatedObjects& list, const NTreeCtrl& tree, HTREEITEM item);

// Whether Add Contents applies to objects of the type: the guides, applications and packing lists.
bool HasPickerContents(ULONG type);

// The start of a label edit: a type node is refused (TRUE); for an object the editor takes at
// most kPickerLabelLimit characters and the label is kept as the label before editing.
BOOL BeginPickerLabelEdit(NTreeCtrl& tree, HTREEITEM item, CGNString& labelBefore);
// The end of a label edit that was not cancelled: the object keeps the label it had before its
// first edit as its server name. False for a cancelled edit.
bool EndPickerLabelEdit(const NTreeCtrl& tree, const NMTVDISPINFOA& info, const CGNString& labelBefore);

// What the picker's context menu offers for a tree: the caller's popup of menu 3106 has its
// items greyed or removed, then the host's items appended after a separator.
struct CPickerMenuState
{
    bool onAvailable = true;     // the Available tree, else the Selected tree
    bool hasServerData = false;  // the picker was filled from a server
    bool canMove = false;        // the tree's selection can move
    bool hasSelection = false;
    ULONG firstSelectedType = 0; // the type of the first selected item
};
void PreparePickerMenu(CMenu& popup, const CPickerMenuState& state, CMenu* hostMenu);
