/*
 * Frees a user list from the inside out, with a callback that releases what each user owns before
 * the user array goes.
 */
#include "platform/kivapi/kivrec_user.h"

#include "platform/kivapi/kivfree_util.h"

KIV_ASSERT_COUNTED_LIST(KivLicenseInfoList, licenseInfoList);
KIV_ASSERT_COUNTED_LIST(KivUserList, userList);

namespace {

void FreeUser(KivUserInfoStruct* user, bool)
{
    // Licence items own nothing, so no item routine is passed.
    KivFreeItems(user->licenseInfo.licenseInfoList, user->licenseInfo.numItems);
    KivApiRelease(user->emailAddr);
}

} // namespace

void ClientApiFreeLicenseList(KivUserList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    KivFreeItems(list->userList, list->numItems, FreeUser);
    KivFinishRecord(list, freeStruct);
}
