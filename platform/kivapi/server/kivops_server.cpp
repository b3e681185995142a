// The embedded servers' answers to the calls on a server as a whole: server information (read
// and written), user verification and server items.

#include <string>
#include <vector>

#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivcalls.h"
#include "platform/kivapi/kivfree_util.h"
#include "platform/kivapi/server/kivembeddedcall.h"

namespace {

// Builds the items of an information or item list; false when memory runs out.
bool PutItems(const std::vector<uint32_t>& ids, const std::vector<CKivEmbeddedValue>& values,
    KivServerInfoStruct*& items, uint32_t& count)
{
    // An empty request allocates nothing and leaves the caller's list pointer and count as they
    // were.
    if (ids.empty()) {
        return true;
    }
    // The pointer and count are references into the caller's list, so what was built before a
    // failure stays reachable there and the caller can free it.
    items = static_cast<KivServerInfoStruct*>(KivApiAllocArray(ids.size(), sizeof(KivServerInfoStruct)));
    if (items == nullptr) {
        return false;
    }
    for (std::size_t i = 0; i < ids.size(); ++i) {
        items[i].operation = ids[i];
        // Counted before the value is stored, so an item whose value fails halfway is still inside
        // the list that gets freed. If the second of three fails, the count is 2. It starts from
        // the 0 set when the records were emptied.
        ++count;
        if (!KivEmbeddedPutValue(values[i], items[i].value)) {
            return false;
        }
    }
    return true;
}

} // namespace

int32_t ClientApiGetServerInfo(CKivControlStruct* control, const KivUnsignedIntList* items,
    KivServerInfoList* out, KivStatusList* status)
{
    KivEmptyRecords(out);
    return KivEmbeddedRun("GetServerInfo", control, status,
        [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
            const std::vector<uint32_t> ids = KivEmbeddedNumbers(items);
            // Too many ids refuse the whole request instead of shortening the answer: with a limit
            // of 10, 10 ids pass and 11 fail.
            if (ids.size() > server.GetInfoAnswerLimit()) {
                reply.Error(KIV_MSG_UNKNOWN_INFO_ITEM,
                    "The server gives at most " + std::to_string(server.GetInfoAnswerLimit())
                        + " information items");
                return;
            }
            // All values are gathered before any output is allocated, so one unknown id fails the
            // call with the output list still empty. The vector has one slot per id, which the
            // item builder relies on when it indexes both.
            std::vector<CKivEmbeddedValue> values(ids.size());
            for (std::size_t i = 0; i < ids.size(); ++i) {
                if (!server.GetInfoItem(ids[i], values[i])) {
                    reply.Error(KIV_MSG_UNKNOWN_INFO_ITEM,
                        "Unknown server information item " + std::to_string(ids[i]));
                    return;
                }
            }
            if (out != nullptr && !PutItems(ids, values, out->serverInfoList, out->numItems)) {
                ClientApiFreeServerInfoList(out, false);
                reply.Error(KIV_MSG_NO_MEMORY, "Out of memory");
            }
        });
}

int32_t ClientApiVerifyUser(CKivControlStruct* control, char* flag1, char* flag2, char* flag3,
    KivStatusList* status)
{
    return KivEmbeddedRun("VerifyUser", control, status,
        [&](CKivEmbeddedModel& server, CKivEmbeddedReply&) {
            // The user is the one named in the control record; the call has no user argument of
            // its own.
            const CKivEmbeddedUser user = server.GetUser(KivEmbeddedText(control->user, sizeof control->user));
            // Each pair is a copy, but its pointer still aims at the caller's flag, so the write
            // reaches the caller. Flags passed as null are skipped.
            for (auto [target, value] : {std::pair{flag1, user.flag1}, {flag2, user.flag2}, {flag3, user.flag3}}) {
                if (target != nullptr) {
                    *target = value;
                }
            }
        });
}

// Works like the information query, with the same all-or-nothing lookup and the same item builder,
// but puts no limit on the number of ids.
int32_t ClientApiQueryServerItems(CKivControlStruct* control, const KivUnsignedIntList* items,
    KivServerItemList* out, KivStatusList* status)
{
    KivEmptyRecords(out);
    return KivEmbeddedRun("QueryServerItems", control, status,
        [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
            const std::vector<uint32_t> ids = KivEmbeddedNumbers(items);
            std::vector<CKivEmbeddedValue> values(ids.size());
            for (std::size_t i = 0; i < ids.size(); ++i) {
                if (!server.GetServerItem(ids[i], values[i])) {
                    reply.Error(KIV_MSG_UNKNOWN_SERVER_ITEM,
                        "Unknown server item " + std::to_string(ids[i]));
                    return;
                }
            }
            if (out != nullptr && !PutItems(ids, values, out->itemList, out->numItems)) {
                ClientApiFreeServerItemList(out, false);
                reply.Error(KIV_MSG_NO_MEMORY, "Out of memory");
            }
        });
}

int32_t ClientApiSetServerInfo(CKivControlStruct* control, const KivServerInfoList* items,
    KivStatusList* status)
{
    return KivEmbeddedRun("SetServerInfo", control, status, [&](CKivEmbeddedModel& server, CKivEmbeddedReply&) {
        // A null list or null array ends the loop before its first pass, so the call then changes
        // nothing and reports no error. Items are applied in list order.
        for (uint32_t i = 0; items != nullptr && items->serverInfoList != nullptr && i < items->numItems; ++i) {
            // Declared inside the loop so that each item starts from a fresh value and nothing
            // carries over from the one before.
            CKivEmbeddedValue value;
            KivEmbeddedReadValue(items->serverInfoList[i].value, value);
            server.SetInfoItem(items->serverInfoList[i].operation, value);
        }
    });
}
