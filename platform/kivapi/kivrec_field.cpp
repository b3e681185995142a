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
    KivApiRelease(list->mappingList);
    KivFinishRecord(list, freeStruct);
}

void ClientApiFreeAccessNameList(KivAccessNameList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    KivApiRelease(list->nameList);
    KivFinishRecord(list, freeStruct);
}

void ClientApiFreeDispInstListList(KivDisplayInstanceListList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    for (uint32_t i = 0; list->dInstanceListList != nullptr && i < list->numItems; ++i) {
        ClientApiFreeDisplayInstanceList(&list->dInstanceListList[i], false);
    }
    KivApiRelease(list->dInstanceListList);
    KivFinishRecord(list, freeStruct);
}

void ClientApiFreeDispInstList(KivDisplayInstanceList* list, bool freeStruct)
{
    ClientApiFreeDisplayInstanceList(list, freeStruct);
}
