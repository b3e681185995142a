// The embedded servers' answer to server-information writes.

#include "platform/kivapi/kivcalls.h"
#include "platform/kivapi/server/kivembeddedcall.h"
#include "platform/kivapi/server/kivembeddedsession.h"

// Writes a caller's server information items into the embedded server's model one by one in list
// order, converting each value on the way; a null list or null array writes nothing and reports no
// error.
int32_t ClientApiSetServerInfo(CKivControlStruct* control, const KivServerInfoList* items,
    KivStatusList* status)
{
    return KivEmbeddedRun("SetServerInfo", control, status, [&](CKivEmbeddedModel& server, CKivEmbeddedReply&) {
        for (uint32_t i = 0; items != nullptr && items->serverInfoList != nullptr && i < items->numItems; ++i) {
            server.SetInfoItem(items->serverInfoList[i].operation,
                KivEmbeddedTakeValue(items->serverInfoList[i].value));
        }
    });
}
