/*
 * Releases the field definition lists: the item block first, then the record's contents and, if
 * asked, the record itself.
 */
#include "platform/kivapi/kivrec_field.h"

#include "platform/kivapi/kivfree_util.h"

KIV_ASSERT_COUNTED_LIST(KivFieldMappingList, mappingList);
KIV_ASSERT_COUNTED_LIST(KivAccessNameList, nameList);
KIV_ASSERT_COUNTED_LIST(KivDisplayInstanceListList, dInstanceListList);

void ClientApiFreeFieldMappingList(KivFieldMappingList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    // Mappings are plain numbers, so no per-item routine is needed.
    KivFreeItems(list->mappingList, list->numItems);
    KivFinishRecord(list, freeStruct);
}

void ClientApiFreeAccessNameList(KivAccessNameList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    KivFreeItems(list->nameList, list->numItems);
    KivFinishRecord(list, freeStruct);
}

void ClientApiFreeDispInstListList(KivDisplayInstanceListList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    // Each item is a whole display instance list with memory of its own, so it goes through its
    // own free routine before the block that holds it.
    KivFreeItems(list->dInstanceListList, list->numItems, ClientApiFreeDisplayInstanceList);
    KivFinishRecord(list, freeStruct);
}

void ClientApiFreeDispInstList(KivDisplayInstanceList* list, bool freeStruct)
{
    ClientApiFreeDisplayInstanceList(list, freeStruct);
}
