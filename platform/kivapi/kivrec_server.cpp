/*
 * Frees the list records of a server connection. Each public routine ignores a null list, releases
 * the items through KivFreeItems and ends with KivFinishRecord. Where items own memory, a small
 * callback releases it first; number and owner items hold none and need no callback.
 */
#include "platform/kivapi/kivrec_server.h"

#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivfree_util.h"

KIV_ASSERT_COUNTED_LIST(KivUnsignedIntList, intList);
KIV_ASSERT_COUNTED_LIST(KivServerInfoList, serverInfoList);
KIV_ASSERT_COUNTED_LIST(KivServerItemList, itemList);
KIV_ASSERT_COUNTED_LIST(KivContainerOwnerList, ownerList);
KIV_ASSERT_COUNTED_LIST(KivContainerInfoList, containerInfoList);

namespace {

// Serves both the information and the item list, which share one item type. The value is embedded
// in the item, so only its contents are released.
void FreeInfoItem(KivServerInfoStruct* item, bool)
{
    ClientApiFreeValue(&item->value, false);
}

void FreeContainerInfo(KivContainerInfoStruct* info, bool)
{
    // The owner list is a separate record, so it is released whole; a null pointer, meaning no
    // owners, is accepted.
    ClientApiFreeContainerList(info->owners, true);
}

} // namespace

void ClientApiFreeUnsignedIntList(KivUnsignedIntList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    KivFreeItems(list->intList, list->numItems);
    KivFinishRecord(list, freeStruct);
}

void ClientApiFreeServerInfoList(KivServerInfoList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    KivFreeItems(list->serverInfoList, list->numItems, FreeInfoItem);
    KivFinishRecord(list, freeStruct);
}

void ClientApiFreeServerItemList(KivServerItemList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    KivFreeItems(list->itemList, list->numItems, FreeInfoItem);
    KivFinishRecord(list, freeStruct);
}

void ClientApiFreeContainerList(KivContainerOwnerList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    KivFreeItems(list->ownerList, list->numItems);
    KivFinishRecord(list, freeStruct);
}

void ClientApiFreeContainerInfoList(KivContainerInfoList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    KivFreeItems(list->containerInfoList, list->numItems, FreeContainerInfo);
    KivFinishRecord(list, freeStruct);
}
