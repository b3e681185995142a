// The embedded servers' answers to the reads of object values.

#include <string>

#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivfree_util.h"
#include "platform/kivapi/kivcalls_objvalue.h"
#include "platform/kivapi/server/kivembeddedcall.h"

namespace {

// Answers reads of object values, one key at a time or a whole list, from the values the embedded
// server holds. Both entry points empty the caller's records first, then run a lambda against the
// server model, which looks each key up through the same helper. A key that is not held is no
// error. Lists come back as arrays in key order, and running out of memory is reported through the
// reply after the values filled so far are freed.
CKivEmbeddedObjectKey ReadKey(const KivObjectValueKey& key)
{
    return CKivEmbeddedObjectKey{key.kind, KivEmbeddedText(key.keyText, sizeof key.keyText), key.fieldId};
}

// The value kept under the key into the records given; a key without one gives the null
// value and the time 0.
bool PutObjectValue(CKivEmbeddedModel& server, const KivObjectValueKey& key, KivValueStruct* value,
    uint32_t* timestamp)
{
    CKivEmbeddedObjectValue held;
    // A miss resets the whole record, so the time and the value below come from one default state
    // whatever the lookup left in it.
    if (!server.GetObjectValues().Get(ReadKey(key), held)) {
        held = CKivEmbeddedObjectValue{};
    }
    if (timestamp != nullptr) {
        *timestamp = held.timestamp;
    }
    // A caller that passes no value record still succeeds, so false can only mean that storing the
    // value failed.
    return value == nullptr || KivEmbeddedPutValue(held.value, *value);
}

} // namespace

int32_t ClientApiGetObjectValue(CKivControlStruct* control, const KivObjectValueKey* key,
    KivValueStruct* value, uint32_t* timestamp, KivStatusList* status)
{
    KivEmptyRecords(value, timestamp);
    // Worked out before the lambda tests the key, so a null key has to be handled here as well.
    const std::string object = key != nullptr ? KivEmbeddedText(key->keyText, sizeof key->keyText) : std::string();
    return KivEmbeddedRunOn("GetObjectValue", object, control, status, [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
        if (key == nullptr) {
            return reply.Error(KIV_EMBEDDED_MSG_NO_KEY, "No object key");
        }
        if (!PutObjectValue(server, *key, value, timestamp)) {
            ClientApiFreeValue(value, false);
            reply.Error(KIV_MSG_NO_MEMORY, "Out of memory");
        }
    });
}

int32_t ClientApiGetObjectValueList(CKivControlStruct* control, const KivObjectValueKeyList* keys,
    KivValueList* values, KivTimestampList* timestamps, KivStatusList* status)
{
    KivEmptyRecords(values, timestamps);
    return KivEmbeddedRun("GetObjectValueList", control, status, [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
        if (keys == nullptr || (keys->numItems > 0 && keys->keyList == nullptr)) {
            return reply.Error(KIV_EMBEDDED_MSG_NO_KEY, "No object keys");
        }
        // Zeroed arrays hold null values and times 0, which the free routines accept.
        const uint32_t count = keys->numItems;
        // Once this turns false, each later allocation and the fill loop are skipped. With 3 keys
        // and a failed value array, no timestamp array is requested and control goes straight to
        // the clean-up.
        bool made = true;
        if (count > 0 && values != nullptr) {
            values->valueList = static_cast<KivValueStruct*>(KivApiAllocArray(count, sizeof(KivValueStruct)));
            // The count is set before the fill, so a failure at key 2 of 3 still leaves a list
            // that describes its whole array to the free routine.
            values->numItems = values->valueList == nullptr ? 0 : count;
            made = values->valueList != nullptr;
        }
        if (made && count > 0 && timestamps != nullptr) {
            timestamps->timestampList = static_cast<uint32_t*>(KivApiAllocArray(count, sizeof(uint32_t)));
            timestamps->numItems = timestamps->timestampList == nullptr ? 0 : count;
            made = timestamps->timestampList != nullptr;
        }
        for (uint32_t i = 0; made && i < count; ++i) {
            made = PutObjectValue(server, keys->keyList[i], values == nullptr ? nullptr : &values->valueList[i],
                timestamps == nullptr ? nullptr : &timestamps->timestampList[i]);
        }
        if (!made) {
            ClientApiFreeValueList(values, false);
            ClientApiFreeTimestampList(timestamps, false);
            reply.Error(KIV_MSG_NO_MEMORY, "Out of memory");
        }
    });
}
