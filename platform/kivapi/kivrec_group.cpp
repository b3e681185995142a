/*
 * Releases a list of groups: the name block of each group first, then the block of groups and, if
 * asked, the list record.
 */
#include "platform/kivapi/kivrec_group.h"

#include "platform/kivapi/kivfree_util.h"

KIV_ASSERT_COUNTED_LIST(KivGroupInfoList, groupList);

namespace {

void FreeGroup(KivGroupInfoStruct* group, bool)
{
    ClientApiFreeNameList(&group->groupName, false);
}

} // namespace

void ClientApiFreeGroupInfoList(KivGroupInfoList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    KivFreeItems(list->groupList, list->numItems, FreeGroup);
    KivFinishRecord(list, freeStruct);
}
