/*
 * Releases, copies and classifies character menus, which form a tree: a list menu holds items, and
 * an item may own a child menu. Release and copy both recurse from menu to items to child menu. A
 * copy zeroes its target before filling it, so a failure at one level can be undone by the
 * ordinary free routine while the levels above undo theirs. Copying and the static check count
 * depth from 1 and stop beyond KIV_MENU_MAX_DEPTH.
 */
#include "platform/kivapi/kivrec_menu.h"

#include <cstring>

#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivcopy_util.h"
#include "platform/kivapi/kivfree_util.h"

KIV_ASSERT_COUNTED_LIST(KivCharMenuList, charMenuList);

namespace {

void FreeItem(KivCharMenuItemStruct* item, bool)
{
    if (item->itemType == KIV_MENU_ITEM_VALUE) {
        KivApiRelease(item->u.value);
    } else if (item->itemType == KIV_MENU_ITEM_MENU) {
        // A child menu is a record of its own, so true releases it along with its contents; this
        // call closes the recursion through FreeMenu.
        ClientApiFreeCharMenu(item->u.childMenu, true);
    }
}

// Releases what the menu's kind owns but leaves the record itself to ClientApiFreeCharMenu. Data
// dictionary menus own nothing and fall to the default.
void FreeMenu(KivCharMenuStruct* menu)
{
    switch (menu->menuType) {
    case KIV_CHAR_MENU_LIST: {
        KivCharMenuList& list = menu->u.menuList;
        KivFreeItems(list.charMenuList, list.numItems, FreeItem);
        break;
    }
    case KIV_CHAR_MENU_QUERY:
        ClientApiFreeQualifier(&menu->u.query.qualifier, false);
        break;
    case KIV_CHAR_MENU_FILE:
        KivApiRelease(menu->u.file.fileName);
        break;
    case KIV_CHAR_MENU_SQL:
        KivApiRelease(menu->u.sql.command);
        break;
    case KIV_CHAR_MENU_DEFINED: {
        KivCharMenuDefinedStruct& defined = menu->u.defined;
        ClientApiFreeFieldValueList(&defined.firstList, false);
        ClientApiFreeFieldValueList(&defined.secondList, false);
        ClientApiFreeQualifierList(&defined.references, false);
        KivApiRelease(defined.text);
        KivApiRelease(defined.referencedName);
        break;
    }
    default:
        break;
    }
}

// Declared ahead because CopyItem and CopyMenu call each other.
bool CopyMenu(KivCharMenuStruct* target, const KivCharMenuStruct* source, KivPool pool, int depth);

bool CopyItem(KivCharMenuItemStruct* target, const KivCharMenuItemStruct* source, KivPool pool, int depth)
{
    KivCopyFixedText(target->label, source->label);
    target->itemType = source->itemType;
    switch (source->itemType) {
    case KIV_MENU_ITEM_VALUE:
        return KivDupText(target->u.value, source->u.value, pool);
    case KIV_MENU_ITEM_MENU: {
        // Stays null until the child is complete, so the item never points to a half-made menu.
        target->u.childMenu = nullptr;
        if (source->u.childMenu == nullptr) {
            return true;
        }
        auto* child = KivPoolNew<KivCharMenuStruct>(pool);
        if (child == nullptr || !CopyMenu(child, source->u.childMenu, pool, depth + 1)) {
            // A failed CopyMenu has already released the child's contents, so only its block is
            // left to release.
            KivApiRelease(child);
            return false;
        }
        target->u.childMenu = child;
        return true;
    }
    default:
        // An unknown item type becomes an item without a value, so FreeItem never reads the union,
        // which is not written here.
        target->itemType = KIV_MENU_ITEM_NONE;
        return true;
    }
}

bool CopyList(KivCharMenuList& target, const KivCharMenuList& source, KivPool pool, int depth)
{
    if (source.charMenuList == nullptr || source.numItems == 0) {
        // The target was zeroed by CopyMenu, so it already is an empty list.
        return true;
    }
    target.charMenuList = KivPoolNewArray<KivCharMenuItemStruct>(pool, source.numItems);
    if (target.charMenuList == nullptr) {
        return false;
    }
    // Counted as they are copied, so a failure releases exactly what was made.
    for (uint32_t i = 0; i < source.numItems; ++i) {
        target.numItems = i + 1;
        if (!CopyItem(&target.charMenuList[i], &source.charMenuList[i], pool, depth)) {
            // The failed item is counted but has nothing left to release, and this type makes
            // FreeItem pass over it. If the third of five items fails, numItems is 3, items 0 and
            // 1 are released normally, item 2 is skipped and the last two are never looked at.
            target.charMenuList[i].itemType = KIV_MENU_ITEM_NONE;
            return false;
        }
    }
    return true;
}

bool CopyQualifierList(KivQualifierList& target, const KivQualifierList& source, KivPool pool)
{
    // The free routine goes along with the copy routine because a qualifier owns memory, which has
    // to be released if a later one fails.
    return KivCopyItems(target.qualifierList, target.numItems, source.qualifierList, source.numItems,
        KivCopyQualifier, ClientApiFreeQualifier, pool);
}

// Fills target, which starts zeroed and of the source's kind, so that FreeMenu releases
// whatever a failure leaves.
bool CopyParts(KivCharMenuStruct* target, const KivCharMenuStruct* source, KivPool pool, int depth)
{
    switch (source->menuType) {
    case KIV_CHAR_MENU_LIST:
        return CopyList(target->u.menuList, source->u.menuList, pool, depth);
    case KIV_CHAR_MENU_QUERY: {
        const KivCharMenuQueryStruct& from = source->u.query;
        KivCharMenuQueryStruct& to = target->u.query;
        KivCopyFixedText(to.form, from.form);
        KivCopyFixedText(to.server, from.server);
        std::memcpy(to.labelFields, from.labelFields, sizeof to.labelFields);
        to.valueField = from.valueField;
        to.flag = from.flag;
        KivCopyFixedText(to.form2, from.form2);
        KivCopyFixedText(to.server2, from.server2);
        // The qualifier is the only part of a query menu that owns memory; the fields above are
        // copied by value.
        return KivCopyQualifier(&to.qualifier, &from.qualifier, pool);
    }
    case KIV_CHAR_MENU_FILE:
        target->u.file.location = source->u.file.location;
        return KivDupText(target->u.file.fileName, source->u.file.fileName, pool);
    case KIV_CHAR_MENU_SQL: {
        const KivCharMenuSqlStruct& from = source->u.sql;
        KivCharMenuSqlStruct& to = target->u.sql;
        KivCopyFixedText(to.server, from.server);
        std::memcpy(to.labelColumns, from.labelColumns, sizeof to.labelColumns);
        to.valueColumn = from.valueColumn;
        return KivDupText(to.command, from.command, pool);
    }
    case KIV_CHAR_MENU_DEFINED: {
        const KivCharMenuDefinedStruct& from = source->u.defined;
        KivCharMenuDefinedStruct& to = target->u.defined;
        KivCopyFixedText(to.name, from.name);
        // The chain stops at the first failure, and the parts not reached are still zero, so
        // FreeMenu can go through all five.
        return KivCopyFieldValueList(&to.firstList, &from.firstList, pool)
            && KivCopyFieldValueList(&to.secondList, &from.secondList, pool)
            && CopyQualifierList(to.references, from.references, pool) && KivDupText(to.text, from.text, pool)
            && KivDupText(to.referencedName, from.referencedName, pool);
    }
    case KIV_CHAR_MENU_DATA_DICTIONARY: {
        const KivCharMenuDataDictStruct& from = source->u.dataDict;
        KivCharMenuDataDictStruct& to = target->u.dataDict;
        KivCopyFixedText(to.server, from.server);
        to.number1 = from.number1;
        to.number2 = from.number2;
        to.subKind = from.subKind;
        // The sub-kind tells which union member is valid, so only that one is read. For another
        // sub-kind the third number and the union stay zero.
        if (from.subKind == KIV_MENU_DD_FORMS) {
            to.number3 = from.number3;
            to.u.flag = from.u.flag;
        } else if (from.subKind == KIV_MENU_DD_FIELDS) {
            to.number3 = from.number3;
            KivCopyFixedText(to.u.text, from.u.text);
        } else {
            to.subKind = KIV_MENU_DD_OTHER;
        }
        return true;
    }
    default:
        return true;
    }
}

// Overwrites the target without releasing it, so the target must not own anything beforehand. On
// failure the target is empty again.
bool CopyMenu(KivCharMenuStruct* target, const KivCharMenuStruct* source, KivPool pool, int depth)
{
    std::memset(static_cast<void*>(target), 0, sizeof *target);
    if (source == nullptr) {
        return true;
    }
    // Also ends the copy of a menu that contains itself. A chain of exactly KIV_MENU_MAX_DEPTH
    // menus is copied; one more level fails the whole copy, not just the deepest menu.
    if (depth > KIV_MENU_MAX_DEPTH) {
        return false;
    }
    // Kinds above the data dictionary are stored as no menu. CopyParts copies nothing for them, so
    // the copy succeeds as an empty menu.
    target->menuType = source->menuType <= KIV_CHAR_MENU_DATA_DICTIONARY ? source->menuType : KIV_CHAR_MENU_NONE;
    if (!CopyParts(target, source, pool, depth)) {
        ClientApiFreeCharMenu(target, false);
        return false;
    }
    return true;
}

// True if the menu is a list and each child menu below it is one too. An empty list counts as
// static, whereas a list with a query menu as a child does not.
bool IsStatic(const KivCharMenuStruct* menu, int depth)
{
    if (menu == nullptr || menu->menuType != KIV_CHAR_MENU_LIST || depth > KIV_MENU_MAX_DEPTH) {
        return false;
    }
    const KivCharMenuList& list = menu->u.menuList;
    // A null item pointer is taken as an empty list, whatever the count says.
    for (uint32_t i = 0; list.charMenuList != nullptr && i < list.numItems; ++i) {
        const KivCharMenuItemStruct& item = list.charMenuList[i];
        // An item with a null child menu does not count against the list, although a null menu at
        // the top gives false.
        if (item.itemType == KIV_MENU_ITEM_MENU && item.u.childMenu != nullptr && !IsStatic(item.u.childMenu, depth + 1)) {
            return false;
        }
    }
    return true;
}

} // namespace

void ClientApiFreeCharMenu(KivCharMenuStruct* menu, bool freeStruct)
{
    if (menu == nullptr) {
        return;
    }
    // Must run before the record is emptied, since it reads the menu's kind and pointers.
    FreeMenu(menu);
    KivFinishRecord(menu, freeStruct);
}

bool KivCopyCharMenu(KivCharMenuStruct* target, const KivCharMenuStruct* source, KivPool pool)
{
    // A null source gives an empty menu and true; a null target gives false.
    return target != nullptr && CopyMenu(target, source, pool, 1);
}

bool KivIsStaticCharMenu(const KivCharMenuStruct* menu)
{
    return IsStatic(menu, 1);
}
