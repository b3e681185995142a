#include "platform/kivapi/kivrec_server.h"

#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivfree_util.h"

KIV_ASSERT_COUNTED_LIST(KivUnsignedIntList, intList);
KIV_ASSERT_COUNTED_LIST(KivServerInfoList, serverInfoList);
KIV_ASSERT_COUNTED_LIST(KivServerItemList, itemList);
KIV_ASSERT_COUNTED_LIST(KivContainerOwnerList, ownerList);
KIV_ASSERT_COUNTED_LIST(KivContainerInfoList, containerInfoList);

namespace {

void FreeInfoItems(KivServerInfoStruct* items, uint32_t count)
{
    for (uint32_t i = 0; items != nullptr && i < count; ++i) {
        ClientApiFreeValue(&items[i].value, false);
    }
    KivApiRelease(items);
}

} // namespace

void ClientApiFreeUnsignedIntList(KivUnsignedIntList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    KivApiRelease(list->intList);
    KivFinishRecord(list, freeStruct);
}

void ClientApiFreeServerInfoList(KivServerInfoList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    FreeInfoItems(list->serverInfoList, list->numItems);
    KivFinishRecord(list, freeStruct);
}

void ClientApiFreeServerItemList(KivServerItemList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    FreeInfoItems(list->itemList, list->numItems);
    KivFinishRecord(list, freeStruct);
}

void ClientApiFreeContainerList(KivContainerOwnerList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    KivApiRelease(list->ownerList);
    KivFinishRecord(list, freeStruct);
}

void ClientApiFreeContainerInfoList(KivContainerInfoList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    for (uint32_t i = 0; list->containerInfoList != nullptr && i < list->numItems; ++i) {
        ClientApiFreeContainerList(list->containerInfoList[i].owners, true);
    }
    KivApiRelease(list->containerInfoList);
    KivFinishRecord(list, freeStruct);
}
