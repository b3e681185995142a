#include "platform/kivapi/kivrec_user.h"

#include "platform/kivapi/kivfree_util.h"

KIV_ASSERT_COUNTED_LIST(KivLicenseInfoList, licenseInfoList);
KIV_ASSERT_COUNTED_LIST(KivUserList, userList);

void ClientApiFreeLicenseList(KivUserList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    for (uint32_t i = 0; list->userList != nullptr && i < list->numItems; ++i) {
        KivApiRelease(list->userList[i].licenseInfo.licenseInfoList);
        KivApiRelease(list->userList[i].emailAddr);
    }
    KivApiRelease(list->userList);
    KivFinishRecord(list, freeStruct);
}
