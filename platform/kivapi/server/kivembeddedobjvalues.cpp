/*
 * Stores, overwrites and looks up timestamped values in an ordered map, where the whole key
 * decides which value is meant.
 */
#include "platform/kivapi/server/kivembeddedobjvalues.h"

void CKivEmbeddedObjectValues::Set(const CKivEmbeddedObjectKey& key, const CKivEmbeddedValue& value,
    uint32_t timestamp)
{
    m_values[key] = CKivEmbeddedObjectValue{value, timestamp};
}

void CKivEmbeddedObjectValues::Remove(const CKivEmbeddedObjectKey& key)
{
    m_values.erase(key);
}

bool CKivEmbeddedObjectValues::Get(const CKivEmbeddedObjectKey& key, CKivEmbeddedObjectValue& out) const
{
    const auto found = m_values.find(key);
    // Out keeps its earlier contents when the key is missing.
    if (found == m_values.end()) {
        return false;
    }
    out = found->second;
    return true;
}
