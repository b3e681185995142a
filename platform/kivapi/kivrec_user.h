#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/kivapi/kivrec_core.h"

// Client API records of a server's users and the licences they hold.

// Kinds of the user list.
enum : uint32_t {
    KIV_USER_LIST_MYSELF = 0,     // the calling user alone
    KIV_USER_LIST_REGISTERED = 1, // every user registered on the server
    KIV_USER_LIST_CURRENT = 2,    // the users connected now
};

// Tags and types of a licence record.
enum : uint32_t {
    KIV_LICENSE_TAG_WRITE = 1,
    KIV_LICENSE_TAG_FULL_TEXT = 2,
};
enum : uint32_t {
    KIV_LICENSE_TYPE_NONE = 0,
    KIV_LICENSE_TYPE_FIXED = 1,
    KIV_LICENSE_TYPE_FLOATING = 2,
};

// Notification mechanisms of a registered user.
enum : uint32_t {
    KIV_NOTIFY_NONE = 0,
    KIV_NOTIFY_NOTIFIER = 1,
    KIV_NOTIFY_EMAIL = 2,
    KIV_NOTIFY_DEFAULT = 3,
};

constexpr std::size_t KIV_LICENSE_POOL_SIZE = 60; // 59 bytes and a terminator

// One licence of a user: what it is for (tag), its type, and the type the user works under
// now (a floating licence is held only while this is KIV_LICENSE_TYPE_FLOATING; answered in the
// lists of connected users, 0 in the registered list), with the pool a floating licence is
// drawn from. Owns nothing.
struct KivLicenseInfoStruct
{
    uint32_t licenseTag;
    uint32_t licenseType;
    uint32_t currentLicenseType;
    char licensePool[KIV_LICENSE_POOL_SIZE];
};

struct KivLicenseInfoList
{
    uint32_t numItems;
    KivLicenseInfoStruct* licenseInfoList;
};

// One user of the user list: the name, the licences, the connect and last access times of a
// connected user (seconds since 1970, 0 otherwise) and the notification mechanism and e-mail
// address of the registration.
struct KivUserInfoStruct
{
    KivNameType userName;
    KivLicenseInfoList licenseInfo;
    uint32_t connectTime;
    uint32_t lastAccess;
    uint32_t defaultNotifyMech;
    char* emailAddr; // null in the list of connected users
};

struct KivUserList
{
    uint32_t numItems;
    KivUserInfoStruct* userList;
};

// Releases what the user list owns (each user's licences and e-mail address) and leaves it
// empty, so a second call is harmless; with freeStruct set it also releases the record itself.
void ClientApiFreeLicenseList(KivUserList* list, bool freeStruct);
