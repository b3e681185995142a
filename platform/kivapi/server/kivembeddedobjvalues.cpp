#include "platform/kivapi/server/kivembeddedobjvalues.h"

#include <mutex>

#include "platform/kivapi/server/kivembedded.h"

namespace {

std::recursive_mutex& Lock()
{
    return CKivEmbeddedDirectory::Instance().GetLock();
}

} // namespace

void CKivEmbeddedObjectValues::Set(const CKivEmbeddedObjectKey& key, const CKivEmbeddedProp& value,
    uint32_t timestamp)
{
    std::lock_guard guard(Lock());
    m_values[key] = CKivEmbeddedObjectValue{value, timestamp};
}

void CKivEmbeddedObjectValues::Remove(const CKivEmbeddedObjectKey& key)
{
    std::lock_guard guard(Lock());
    m_values.erase(key);
}

bool CKivEmbeddedObjectValues::Get(const CKivEmbeddedObjectKey& key, CKivEmbeddedObjectValue& out) const
{
    std::lock_guard guard(Lock());
    const auto found = m_values.find(key);
    if (found == m_values.end()) {
        return false;
    }
    out = found->second;
    return true;
}
