#include "platform/kivapi/kivrec_entry.h"

#include "platform/kivapi/kivcopy_util.h"
#include "platform/kivapi/kivfree_util.h"

KIV_ASSERT_COUNTED_LIST(KivEntryIdStruct, entryIdList);
KIV_ASSERT_COUNTED_LIST(KivEntryIdList, entryIdList);
KIV_ASSERT_COUNTED_LIST(KivEntryListFieldList, fieldsList);
KIV_ASSERT_COUNTED_LIST(KivEntryListList, entryList);
KIV_ASSERT_COUNTED_LIST(KivEntryListFieldValueList, entryList);
KIV_ASSERT_COUNTED_LIST(KivFieldValueListList, valueListList);
KIV_ASSERT_COUNTED_LIST(KivBooleanList, booleanList);
KIV_ASSERT_COUNTED_LIST(KivSortList, sortList);
KIV_ASSERT_COUNTED_LIST(KivRoleInfoList, roleList);

void ClientApiFreeEntryId(KivEntryIdStruct* id, bool freeStruct)
{
    if (id == nullptr) {
        return;
    }
    KivApiRelease(id->entryIdList);
    KivFinishRecord(id, freeStruct);
}

void ClientApiFreeEntryIdList(KivEntryIdList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    for (uint32_t i = 0; list->entryIdList != nullptr && i < list->numItems; ++i) {
        ClientApiFreeEntryId(&list->entryIdList[i], false);
    }
    KivApiRelease(list->entryIdList);
    KivFinishRecord(list, freeStruct);
}

void ClientApiFreeEntryListFieldList(KivEntryListFieldList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    KivApiRelease(list->fieldsList);
    KivFinishRecord(list, freeStruct);
}

void ClientApiFreeEntryList(KivEntryListList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    for (uint32_t i = 0; list->entryList != nullptr && i < list->numItems; ++i) {
        ClientApiFreeEntryId(&list->entryList[i].entryId, false);
        KivApiRelease(list->entryList[i].shortDesc);
    }
    KivApiRelease(list->entryList);
    KivFinishRecord(list, freeStruct);
}

void ClientApiFreeEntryListFieldValueList(KivEntryListFieldValueList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    for (uint32_t i = 0; list->entryList != nullptr && i < list->numItems; ++i) {
        ClientApiFreeEntryId(&list->entryList[i].entryId, false);
        ClientApiFreeFieldValueList(list->entryList[i].entryValues, true);
    }
    KivApiRelease(list->entryList);
    KivFinishRecord(list, freeStruct);
}

void ClientApiFreeFieldValueListList(KivFieldValueListList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    for (uint32_t i = 0; list->valueListList != nullptr && i < list->numItems; ++i) {
        ClientApiFreeFieldValueList(&list->valueListList[i], false);
    }
    KivApiRelease(list->valueListList);
    KivFinishRecord(list, freeStruct);
}

void ClientApiFreeBooleanList(KivBooleanList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    KivApiRelease(list->booleanList);
    KivFinishRecord(list, freeStruct);
}

void ClientApiFreeRoleInfoList(KivRoleInfoList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    KivApiRelease(list->roleList);
    KivFinishRecord(list, freeStruct);
}

bool KivCopyEntryId(KivEntryIdStruct* target, const KivEntryIdStruct* source)
{
    if (target == nullptr) {
        return false;
    }
    KivClearRecord(target);
    return source == nullptr || KivCopyItems(target->entryIdList, target->numItems, source->entryIdList, source->numItems);
}

bool KivCopyRoleInfoList(KivRoleInfoList* target, const KivRoleInfoList* source)
{
    if (target == nullptr) {
        return false;
    }
    KivClearRecord(target);
    return source == nullptr || KivCopyItems(target->roleList, target->numItems, source->roleList, source->numItems);
}
