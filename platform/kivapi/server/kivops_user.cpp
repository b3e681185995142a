// The embedded servers' answers to the user list.

#include <string>
#include <utility>
#include <vector>

#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivfree_util.h"
#include "platform/kivapi/kivcalls_user.h"
#include "platform/kivapi/server/kivembeddedcall.h"

namespace {

using CUsers = std::vector<std::pair<std::string, CKivEmbeddedUser>>;

// What a list kind answers of each user.
struct CAnswered
{
    bool registration; // notification mechanism and e-mail address
    bool connection;   // connect and last access times, the licence type held now
};

// Copies a user's licences into a new array in the output record. No licences is a success with no
// array; false means the array could not be allocated.
bool PutLicenses(const std::vector<CKivEmbeddedLicense>& licenses, bool connection, KivLicenseInfoList& out)
{
    if (licenses.empty()) {
        return true;
    }
    out.licenseInfoList = static_cast<KivLicenseInfoStruct*>(KivApiAllocArray(licenses.size(), sizeof(KivLicenseInfoStruct)));
    if (out.licenseInfoList == nullptr) {
        return false;
    }
    // Set as soon as the array exists, so pointer and count agree for whoever frees the record.
    out.numItems = static_cast<uint32_t>(licenses.size());
    for (std::size_t i = 0; i < licenses.size(); ++i) {
        KivLicenseInfoStruct& item = out.licenseInfoList[i];
        item.licenseTag = licenses[i].tag;
        item.licenseType = licenses[i].type;
        // The licence type held now is only answered for a connected user in a list kind that
        // covers connections. The tag, type and pool are given either way.
        item.currentLicenseType = connection ? licenses[i].current : KIV_LICENSE_TYPE_NONE;
        KivEmbeddedPutText(licenses[i].pool, item.licensePool, sizeof item.licensePool);
    }
    return true;
}

// Fills one record with the parts the list kind answers and leaves the others as the array
// allocation made them. False means memory ran out, possibly with the record partly filled.
bool PutUser(const std::string& name, const CKivEmbeddedUser& user, CAnswered answered, KivUserInfoStruct& out)
{
    KivEmbeddedPutText(name, out.userName, sizeof out.userName);
    if (answered.registration) {
        out.defaultNotifyMech = user.notifyMechanism;
        // The address is a separately allocated copy belonging to the record, unlike the name,
        // which is written into a field of fixed size.
        if ((out.emailAddr = KivApiStrDup(user.email.c_str())) == nullptr) {
            return false;
        }
    }
    // Both conditions must hold. A connected user in the registered list gets no times and the
    // type KIV_LICENSE_TYPE_NONE, just like a user who is not connected.
    const bool connected = answered.connection && user.connected;
    if (connected) {
        out.connectTime = user.connectTime;
        out.lastAccess = user.lastAccess;
    }
    return PutLicenses(user.licenses, connected, out.licenseInfo);
}

bool PutUsers(const CUsers& users, CAnswered answered, KivUserList& out)
{
    if (users.empty()) {
        return true;
    }
    out.userList = static_cast<KivUserInfoStruct*>(KivApiAllocArray(users.size(), sizeof(KivUserInfoStruct)));
    if (out.userList == nullptr) {
        return false;
    }
    // The count covers the full array before the first user is filled, so after a failure at the
    // second of three users the third record is still counted.
    out.numItems = static_cast<uint32_t>(users.size());
    for (std::size_t i = 0; i < users.size(); ++i) {
        if (!PutUser(users[i].first, users[i].second, answered, out.userList[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

int32_t ClientApiGetListUser(CKivControlStruct* control, uint32_t kind, uint32_t /*reserved*/, KivUserList* out,
    KivStatusList* status)
{
    KivEmptyRecords(out);
    return KivEmbeddedRun("GetListUser", control, status, [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
        CUsers users;
        CAnswered answered{};
        switch (kind) {
        // Answers one entry for the user named in the control record, with both registration and
        // connection details.
        case KIV_USER_LIST_MYSELF: {
            const std::string caller = KivEmbeddedText(control->user, sizeof control->user);
            users.emplace_back(caller, server.GetUser(caller));
            answered = {true, true};
            break;
        }
        case KIV_USER_LIST_REGISTERED:
            users = server.ListUsers();
            answered = {true, false};
            break;
        case KIV_USER_LIST_CURRENT:
            // Keeps only connected users. As registration details are switched off for this kind,
            // the notification mechanism and e-mail address are not filled in.
            for (auto& user : server.ListUsers()) {
                if (user.second.connected) {
                    users.push_back(std::move(user));
                }
            }
            answered = {false, true};
            break;
        // Another kind fails before anything is allocated, so the emptied output stays empty.
        default:
            return reply.Error(KIV_EMBEDDED_MSG_BAD_USER_LIST, "No user list of kind " + std::to_string(kind));
        }
        // A null output skips the building, yet the kind has been checked by then.
        if (out != nullptr && !PutUsers(users, answered, *out)) {
            ClientApiFreeLicenseList(out, false);
            reply.Error(KIV_MSG_NO_MEMORY, "Out of memory");
        }
    });
}
