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
static_assert(offsetof(KivDisplayInstanceList, dInstanceList) -
                  offsetof(KivDisplayInstanceList, numItems) ==
              offsetof(KivCountedList, items));

void KivSetCountedList(void* record, uint32_t numItems, void* items)
{
    auto* bytes = static_cast<unsigned char*>(record);
    std::memcpy(bytes + offsetof(KivCountedList, numItems), &numItems, sizeof numItems);
    std::memcpy(bytes + offsetof(KivCountedList, items), &items, sizeof items);
}

void ClientApiFreeStatusList(KivStatusList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    for (uint32_t i = 0; list->statusList != nullptr && i < list->numItems; ++i) {
        KivApiRelease(list->statusList[i].messageText);
        KivApiRelease(list->statusList[i].appendedText);
    }
    KivApiRelease(list->statusList);
    KivFinishRecord(list, freeStruct);
}

void ClientApiFreeNameList(KivNameList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    KivApiRelease(list->nameList);
    KivFinishRecord(list, freeStruct);
}

void ClientApiFreeServerNameList(KivServerNameList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    KivApiRelease(list->nameList);
    KivFinishRecord(list, freeStruct);
}

void ClientApiFreeInternalIdList(KivInternalIdList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    KivApiRelease(list->internalIdList);
    KivFinishRecord(list, freeStruct);
}

void ClientApiFreePermissionList(KivPermissionList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    KivApiRelease(list->permissionList);
    KivFinishRecord(list, freeStruct);
}

void ClientApiFreeCoordList(KivCoordList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    KivApiRelease(list->coords);
    KivFinishRecord(list, freeStruct);
}

void ClientApiFreeByteList(KivByteList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    KivApiRelease(list->bytes);
    KivFinishRecord(list, freeStruct);
}

void ClientApiFreePropList(KivPropList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    for (uint32_t i = 0; list->props != nullptr && i < list->numItems; ++i) {
        ClientApiFreeValue(&list->props[i].value, false);
    }
    KivApiRelease(list->props);
    KivFinishRecord(list, freeStruct);
}

void ClientApiFreeDisplayInstanceList(KivDisplayInstanceList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    ClientApiFreePropList(&list->commonProps, false);
    for (uint32_t i = 0; list->dInstanceList != nullptr && i < list->numItems; ++i) {
        ClientApiFreePropList(&list->dInstanceList[i].props, false);
    }
    KivApiRelease(list->dInstanceList);
    KivFinishRecord(list, freeStruct);
}

void ClientApiFreeTimestampList(KivTimestampList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    KivApiRelease(list->timestampList);
    KivFinishRecord(list, freeStruct);
}

void ClientApiFreeTextList(KivTextList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    for (uint32_t i = 0; list->textList != nullptr && i < list->numItems; ++i) {
        KivApiRelease(list->textList[i]);
    }
    KivApiRelease(list->textList);
    KivFinishRecord(list, freeStruct);
}

// ---- copies ----

namespace {

bool CopyProp(KivPropStruct* target, const KivPropStruct* source)
{
    target->prop = source->prop;
    return KivCopyValue(&target->value, &source->value);
}

void FreeProp(KivPropStruct* prop, bool)
{
    ClientApiFreeValue(&prop->value, false);
}

bool CopyText(char** target, char* const* source)
{
    return KivDupText(*target, *source);
}

void FreeText(char** text, bool)
{
    KivApiRelease(*text);
}

} // namespace

bool KivCopyCoordList(KivCoordList* target, const KivCoordList* source)
{
    if (target == nullptr) {
        return false;
    }
    KivClearRecord(target);
    return source == nullptr || KivCopyItems(target->coords, target->numItems, source->coords, source->numItems);
}

bool KivCopyByteList(KivByteList* target, const KivByteList* source)
{
    if (target == nullptr) {
        return false;
    }
    KivClearRecord(target);
    if (source == nullptr) {
        return true;
    }
    if (!KivCopyItems(target->bytes, target->numItems, source->bytes, source->numItems)) {
        return false;
    }
    target->type = source->type;
    return true;
}

bool KivCopyPropList(KivPropList* target, const KivPropList* source)
{
    if (target == nullptr) {
        return false;
    }
    KivClearRecord(target);
    return source == nullptr ||
           KivCopyItems(target->props, target->numItems, source->props, source->numItems, CopyProp, FreeProp);
}

bool KivCopyTextList(KivTextList* target, const KivTextList* source)
{
    if (target == nullptr) {
        return false;
    }
    KivClearRecord(target);
    return source == nullptr ||
           KivCopyItems(target->textList, target->numItems, source->textList, source->numItems, CopyText, FreeText);
}
