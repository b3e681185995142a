/*
 * Releases and copies the basic counted lists that larger records are built from, such as names,
 * ids, permissions, properties, bytes and texts. The free routines accept a null list, release
 * what the items own, then the array, and finally release or zero the record. Items without memory
 * of their own need no item routine; the others pass one to KivFreeItems. The copies clear their
 * target first without releasing it, refuse a null target and turn a null source into an empty
 * list.
 */
#include "platform/kivapi/kivrec_core.h"

#include <cstddef>
#include <cstring>

#include "platform/kivapi/kivcopy_util.h"
#include "platform/kivapi/kivfree_util.h"

KIV_ASSERT_COUNTED_LIST(KivStatusList, statusList);
KIV_ASSERT_COUNTED_LIST(KivNameList, nameList);
KIV_ASSERT_COUNTED_LIST(KivServerNameList, nameList);
KIV_ASSERT_COUNTED_LIST(KivInternalIdList, internalIdList);
KIV_ASSERT_COUNTED_LIST(KivPermissionList, permissionList);
KIV_ASSERT_COUNTED_LIST(KivCoordList, coords);
KIV_ASSERT_COUNTED_LIST(KivPropList, props);
KIV_ASSERT_COUNTED_LIST(KivValueList, valueList);
KIV_ASSERT_COUNTED_LIST(KivValueListList, valueListList);
KIV_ASSERT_COUNTED_LIST(KivFieldValueList, fieldValueList);
KIV_ASSERT_COUNTED_LIST(KivFuncCurrencyList, funcCurrencyList);
KIV_ASSERT_COUNTED_LIST(KivObjectValueKeyList, keyList);
KIV_ASSERT_COUNTED_LIST(KivTimestampList, timestampList);
KIV_ASSERT_COUNTED_LIST(KivTextList, textList);
// Compares the distance from numItems to dInstanceList, not the offset from the start of the
// record, so the pair may lie anywhere in it as long as its spacing matches KivCountedList.
static_assert(offsetof(KivDisplayInstanceList, dInstanceList) -
                  offsetof(KivDisplayInstanceList, numItems) ==
              offsetof(KivCountedList, items));

// Sets the count and array of a list whose type the caller does not name, relying on the layout
// checks above. An array already in the record is overwritten, not released, and the record must
// not be null.
void KivSetCountedList(void* record, uint32_t numItems, void* items)
{
    auto* bytes = static_cast<unsigned char*>(record);
    // Copying bytes avoids writing to the record through an unrelated struct type, which the
    // language's aliasing rules do not allow.
    std::memcpy(bytes + offsetof(KivCountedList, numItems), &numItems, sizeof numItems);
    std::memcpy(bytes + offsetof(KivCountedList, items), &items, sizeof items);
}

namespace {

void FreeStatusEntry(KivStatusStruct* entry, bool)
{
    KivApiRelease(entry->messageText);
    KivApiRelease(entry->appendedText);
}

void FreeProp(KivPropStruct* prop, bool)
{
    ClientApiFreeValue(&prop->value, false);
}

// The list's items are themselves pointers, so the routine receives the address of a slot and
// releases the text that the slot points to.
void FreeText(char** text, bool)
{
    KivApiRelease(*text);
}

void FreePropList(KivPropList* list, bool)
{
    ClientApiFreePropList(list, false);
}

void FreeDisplayInstance(KivDisplayInstance* instance, bool)
{
    ClientApiFreePropList(&instance->props, false);
}

} // namespace

void ClientApiFreeStatusList(KivStatusList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    KivFreeItems(list->statusList, list->numItems, FreeStatusEntry);
    KivFinishRecord(list, freeStruct);
}

void ClientApiFreeNameList(KivNameList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    // Names are stored in the array itself, so without an item routine KivFreeItems skips its loop
    // and releases just the array.
    KivFreeItems(list->nameList, list->numItems);
    KivFinishRecord(list, freeStruct);
}

void ClientApiFreeServerNameList(KivServerNameList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    KivFreeItems(list->nameList, list->numItems);
    KivFinishRecord(list, freeStruct);
}

void ClientApiFreeInternalIdList(KivInternalIdList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    KivFreeItems(list->internalIdList, list->numItems);
    KivFinishRecord(list, freeStruct);
}

void ClientApiFreePermissionList(KivPermissionList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    KivFreeItems(list->permissionList, list->numItems);
    KivFinishRecord(list, freeStruct);
}

void ClientApiFreeCoordList(KivCoordList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    KivFreeItems(list->coords, list->numItems);
    KivFinishRecord(list, freeStruct);
}

void ClientApiFreeByteList(KivByteList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    KivFreeItems(list->bytes, list->numItems);
    KivFinishRecord(list, freeStruct);
}

void ClientApiFreePropList(KivPropList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    KivFreeItems(list->props, list->numItems, FreeProp);
    KivFinishRecord(list, freeStruct);
}

void ClientApiFreeDisplayInstanceList(KivDisplayInstanceList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    // The common properties are embedded in the record and are not part of the array, so
    // KivFreeItems does not reach them. They have to go before KivFinishRecord, which would zero
    // or release the record and lose their pointer.
    FreePropList(&list->commonProps, false);
    KivFreeItems(list->dInstanceList, list->numItems, FreeDisplayInstance);
    KivFinishRecord(list, freeStruct);
}

void ClientApiFreeTimestampList(KivTimestampList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    KivFreeItems(list->timestampList, list->numItems);
    KivFinishRecord(list, freeStruct);
}

void ClientApiFreeTextList(KivTextList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    // Two levels of memory: FreeText releases the separate texts first, since their addresses are
    // stored in the array that goes next.
    KivFreeItems(list->textList, list->numItems, FreeText);
    KivFinishRecord(list, freeStruct);
}

// ---- copies ----

namespace {

// The property number is plain data, but the value may own memory and needs a copy of its own;
// FreeProp is the matching release.
bool CopyProp(KivPropStruct* target, const KivPropStruct* source, KivPool pool)
{
    target->prop = source->prop;
    return KivCopyValue(&target->value, &source->value, pool);
}

// Writes the new text's address into the target's slot, so that the two lists do not share a text.
bool CopyText(char** target, char* const* source, KivPool pool)
{
    return KivDupText(*target, *source, pool);
}

} // namespace

bool KivCopyCoordList(KivCoordList* target, const KivCoordList* source, KivPool pool)
{
    if (target == nullptr) {
        return false;
    }
    KivClearRecord(target);
    // No item routines are passed because coordinates own nothing, in line with
    // ClientApiFreeCoordList.
    return source == nullptr || KivCopyItems(target->coords, target->numItems, source->coords, source->numItems, pool);
}

bool KivCopyByteList(KivByteList* target, const KivByteList* source, KivPool pool)
{
    if (target == nullptr) {
        return false;
    }
    KivClearRecord(target);
    if (source == nullptr) {
        return true;
    }
    if (!KivCopyItems(target->bytes, target->numItems, source->bytes, source->numItems, pool)) {
        return false;
    }
    // Taken over only after the bytes have been copied, so a failed copy keeps the zero type set
    // by KivClearRecord.
    target->type = source->type;
    return true;
}

bool KivCopyPropList(KivPropList* target, const KivPropList* source, KivPool pool)
{
    if (target == nullptr) {
        return false;
    }
    KivClearRecord(target);
    return source == nullptr ||
           KivCopyItems(target->props, target->numItems, source->props, source->numItems, CopyProp, FreeProp, pool);
}

bool KivCopyTextList(KivTextList* target, const KivTextList* source, KivPool pool)
{
    if (target == nullptr) {
        return false;
    }
    KivClearRecord(target);
    // CopyText and FreeText are passed as a pair, as copying the array alone would leave both
    // lists pointing to the same texts and releasing them twice.
    return source == nullptr || KivCopyItems(target->textList, target->numItems, source->textList, source->numItems,
                                             CopyText, FreeText, pool);
}
