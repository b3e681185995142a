/*
 * Releases and copies the records that entry queries pass. The free routines ignore a null record,
 * hand the item block to KivFreeItems, with a per-item routine where items own memory, and only
 * then let KivFinishRecord empty the record, since the count and pointer are needed until that
 * point. The copy routines clear the target before filling it from the given pool.
 */
#include "platform/kivapi/kivrec_entry.h"

#include "platform/kivapi/kivcopy_util.h"
#include "platform/kivapi/kivfree_util.h"

// These checks stop the build if a record's count or item pointer leaves the offsets of
// KivCountedList, through which KivSetCountedList fills such records.
KIV_ASSERT_COUNTED_LIST(KivEntryIdStruct, entryIdList);
KIV_ASSERT_COUNTED_LIST(KivEntryIdList, entryIdList);
KIV_ASSERT_COUNTED_LIST(KivEntryListFieldList, fieldsList);
KIV_ASSERT_COUNTED_LIST(KivEntryListList, entryList);
KIV_ASSERT_COUNTED_LIST(KivEntryListFieldValueList, entryList);
KIV_ASSERT_COUNTED_LIST(KivFieldValueListList, valueListList);
KIV_ASSERT_COUNTED_LIST(KivBooleanList, booleanList);
KIV_ASSERT_COUNTED_LIST(KivSortList, sortList);
KIV_ASSERT_COUNTED_LIST(KivRoleInfoList, roleList);

namespace {

// The unnamed bool only matches the signature of the public free routines; a row lies inside the
// list's block, so it is never released on its own.
void FreeEntryRow(KivEntryListStruct* row, bool)
{
    ClientApiFreeEntryId(&row->entryId, false);
    KivApiRelease(row->shortDesc);
}

void FreeEntryValues(KivEntryListFieldValueStruct* row, bool)
{
    ClientApiFreeEntryId(&row->entryId, false);
    // The values are a separate record behind a pointer, so true releases that record as well,
    // unlike the id embedded in the row.
    ClientApiFreeFieldValueList(row->entryValues, true);
}

} // namespace

void ClientApiFreeEntryId(KivEntryIdStruct* id, bool freeStruct)
{
    if (id == nullptr) {
        return;
    }
    KivFreeItems(id->entryIdList, id->numItems);
    KivFinishRecord(id, freeStruct);
}

void ClientApiFreeEntryIdList(KivEntryIdList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    // Each id owns a block of parts, so a list of 3 filled ids holds 4 blocks: three of parts and
    // the one that holds the ids.
    KivFreeItems(list->entryIdList, list->numItems, ClientApiFreeEntryId);
    KivFinishRecord(list, freeStruct);
}

void ClientApiFreeEntryListFieldList(KivEntryListFieldList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    KivFreeItems(list->fieldsList, list->numItems);
    KivFinishRecord(list, freeStruct);
}

void ClientApiFreeEntryList(KivEntryListList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    KivFreeItems(list->entryList, list->numItems, FreeEntryRow);
    KivFinishRecord(list, freeStruct);
}

void ClientApiFreeEntryListFieldValueList(KivEntryListFieldValueList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    KivFreeItems(list->entryList, list->numItems, FreeEntryValues);
    KivFinishRecord(list, freeStruct);
}

void ClientApiFreeFieldValueListList(KivFieldValueListList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    KivFreeItems(list->valueListList, list->numItems, ClientApiFreeFieldValueList);
    KivFinishRecord(list, freeStruct);
}

void ClientApiFreeBooleanList(KivBooleanList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    KivFreeItems(list->booleanList, list->numItems);
    KivFinishRecord(list, freeStruct);
}

void ClientApiFreeRoleInfoList(KivRoleInfoList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    KivFreeItems(list->roleList, list->numItems);
    KivFinishRecord(list, freeStruct);
}

bool KivCopyEntryId(KivEntryIdStruct* target, const KivEntryIdStruct* source, KivPool pool)
{
    if (target == nullptr) {
        return false;
    }
    KivClearRecord(target);
    // Id parts are 16-byte texts without pointers, so copying the items copies everything; a null
    // source succeeds with the cleared record.
    return source == nullptr || KivCopyItems(target->entryIdList, target->numItems, source->entryIdList, source->numItems, pool);
}

bool KivCopyRoleInfoList(KivRoleInfoList* target, const KivRoleInfoList* source, KivPool pool)
{
    if (target == nullptr) {
        return false;
    }
    KivClearRecord(target);
    return source == nullptr || KivCopyItems(target->roleList, target->numItems, source->roleList, source->numItems, pool);
}
