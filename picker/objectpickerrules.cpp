/*
 * Turns a tree's selection into the object nodes a command acts on, and keeps an object's server
 * name apart from the label its user may change. What a node stands for is read from the record it
 * carries as its item data. A label edit passes through BeginPickerLabelEdit and then
 * EndPickerLabelEdit, with the caller holding the old label between the two. GetServerName prefers
 * the name stored that way, and both the lookup and the related list rely on it.
 */
#include "picker/objectpickerrules.h"

#include "objectmodel/core/kvfmemory.h"
#include "objectmodel/objects/kivobjecttype.h"
#include "picker/objtreeitem.h"
#include "picker/relateditem.h"
#include "picker/relatedobjects.h"
#include "platform/mfc/afxctrl.h"
#include "resources/resource.h"

CObjTreeItem* GetPickerItem(const NTreeCtrl& tree, HTREEITEM item)
{
    return item != nullptr ? reinterpret_cast<CObjTreeItem*>(tree.GetItemData(item)) : nullptr;
}

namespace {

bool IsTypeNode(const NTreeCtrl& tree, HTREEITEM item)
{
    const CObjTreeItem* record = GetPickerItem(tree, item);
    return record != nullptr && record->isParentNode();
}

} // namespace

HTREEITEM GetNextSelectedNotChild(const NTreeCtrl& tree, HTREEITEM item)
{
    HTREEITEM next = tree.GetNextSelectedItem(item);
    // Only direct children are passed over: with type T, its children a and b, and type U all
    // selected, the walk from T returns U.
    while (next != nullptr && tree.GetParentItem(next) == item) {
        next = tree.GetNextSelectedItem(next);
    }
    return next;
}

bool GetSelectedObjectNodes(const NTreeCtrl& tree, std::vector<HTREEITEM>& nodes)
{
    nodes.clear();
    return KivOnOutOfMemory(false, [&] {
        // The loop header has no step because the two branches move on differently.
        for (HTREEITEM item = tree.GetFirstSelectedItem(); item != nullptr;) {
            if (IsTypeNode(tree, item)) {
                // The children are taken whether or not they are selected themselves.
                for (HTREEITEM child = tree.GetChildItem(item); child != nullptr; child = tree.GetNextSiblingItem(child)) {
                    nodes.push_back(child);
                }
                item = GetNextSelectedNotChild(tree, item);
            } else {
                nodes.push_back(item);
                item = tree.GetNextSelectedItem(item);
            }
        }
        return true;
    });
}

CGNString GetServerName(const NTreeCtrl& tree, HTREEITEM item)
{
    CGNString name;
    if (const CObjTreeItem* record = GetPickerItem(tree, item)) {
        record->GetOrigString(name);
    }
    // No name is stored until a first edit ends, so the label is still the server's name; after A
    // is renamed to B the record gives A.
    if (name.IsEmpty()) {
        name = static_cast<const char*>(tree.GetItemText(item));
    }
    return name;
}

HTREEITEM FindObjectByServerName(const NTreeCtrl& tree, HTREEITEM typeNode, const char* name)
{
    for (HTREEITEM child = tree.GetChildItem(typeNode); child != nullptr; child = tree.GetNextSiblingItem(child)) {
        // Comparing server names lets a renamed object still be found under its old name.
        if (GetServerName(tree, child) == name) {
            return child;
        }
    }
    return nullptr;
}

unsigned char AddToRelatedList(CRelatedObjects& list, const NTreeCtrl& tree, HTREEITEM item)
{
    const CObjTreeItem* record = GetPickerItem(tree, item);
    if (record == nullptr) {
        return 0;
    }
    CRelatedItem related;
    related.Set(GetServerName(tree, item), record->GetObjectType());
    return list.AddItem(related);
}

bool HasPickerContents(ULONG type)
{
    return type == KivObjectType::ACTIVE_LINK_GUIDE || type == KivObjectType::FILTER_GUIDE ||
           type == KivObjectType::APPLICATION || type == KivObjectType::PACKING_LIST;
}

BOOL BeginPickerLabelEdit(NTreeCtrl& tree, HTREEITEM item, CGNString& labelBefore)
{
    // IsTypeNode is false for a node without a record, so a missing record needs its own test.
    if (item == nullptr || GetPickerItem(tree, item) == nullptr || IsTypeNode(tree, item)) {
        return TRUE;
    }
    if (CEdit* editor = tree.GetEditControl()) {
        editor->LimitText(kPickerLabelLimit);
    }
    labelBefore = static_cast<const char*>(tree.GetItemText(item));
    return FALSE;
}

bool EndPickerLabelEdit(const NTreeCtrl& tree, const NMTVDISPINFOA& info, const CGNString& labelBefore)
{
    if (info.item.pszText == nullptr) {
        return false;
    }
    if (CObjTreeItem* record = GetPickerItem(tree, info.item.hItem)) {
        CGNString before;
        record->GetOrigString(before);
        // Only an empty name is filled: after edits from A to B and B to C, labelBefore is B the
        // second time, but the record keeps A.
        if (before.IsEmpty()) {
            record->SetOrigString(labelBefore);
        }
    }
    return true;
}

void PreparePickerMenu(CMenu& popup, const CPickerMenuState& state, CMenu* hostMenu)
{
    const UINT related[] = {IDC_ADD_DIRECTLY_RELATED, IDC_ADD_CONTENTS, IDC_ADD_ALL_RELATED};
    const auto grey = [&popup](UINT id) { popup.EnableMenuItem(id, MF_BYCOMMAND | MF_GRAYED); };
    if (state.onAvailable) {
        grey(IDC_REMOVE);
        if (state.hasServerData) {
            if (!state.hasSelection || !HasPickerContents(state.firstSelectedType)) {
                grey(IDC_ADD_CONTENTS);
            }
        } else {
            for (UINT id : related) {
                popup.DeleteMenu(id, MF_BYCOMMAND);
            }
        }
        if (!state.canMove) {
            grey(IDC_ADD);
            // Without server data these items were already deleted above, so there is nothing left
            // to grey.
            if (state.hasServerData) {
                for (UINT id : related) {
                    grey(id);
                }
            }
        }
    } else {
        grey(IDC_ADD);
        for (UINT id : related) {
            if (state.hasServerData) {
                grey(id);
            } else {
                popup.DeleteMenu(id, MF_BYCOMMAND);
            }
        }
        if (!state.canMove) {
            grey(IDC_REMOVE);
        }
    }
    // Without a host menu the popup ends here, with no trailing separator.
    if (hostMenu == nullptr) {
        return;
    }
    popup.AppendMenu(MF_SEPARATOR);
    for (int i = 0; i < hostMenu->GetMenuItemCount(); ++i) {
        CString text;
        hostMenu->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
        popup.AppendMenu(MF_STRING, hostMenu->GetMenuItemID(i), text);
    }
}
