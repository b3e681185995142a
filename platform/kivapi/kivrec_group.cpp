#include "platform/kivapi/kivrec_group.h"

#include "platform/kivapi/kivfree_util.h"

KIV_ASSERT_COUNTED_LIST(KivGroupInfoList, groupList);

void ClientApiFreeGroupInfoList(KivGroupInfoList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    for (uint32_t i = 0; list->groupList != nullptr && i < list->numItems; ++i) {
        ClientApiFreeNameList(&list->groupList[i].groupName, false);
    }
    KivApiRelease(list->groupList);
    KivFinishRecord(list, freeStruct);
}
