// The message catalogue's read of message texts from a server.

#include <cstdio>
#include <cstring>

#include "objectmodel/core/kvflist.h"
#include "objectmodel/core/kvfmessagecatalog.h"
#include "objectmodel/server/kivserver.h"
#include "objectmodel/server/kivserverlist.h"
#include "objectmodel/values/kvfvalue.h"

namespace {

// The kind of object value that holds a message text.
constexpr uint32_t kMessageTextKind = 0;

} // namespace

// Asks the catalogue's own server when it has one, else the first server of the list whose
// GetInfo140Flag is not zero. False without such a server; out is written only on success.
bool CKivMessageCatalog::ReadServerText(CGNString& out, int32_t number)
{
    CKivServer* server = m_server;
    for (int i = 0; server == nullptr && m_serverList != nullptr && i < m_serverList->GetCount(); ++i) {
        CKivServer* candidate = m_serverList->GetAt(i);
        if (candidate != nullptr && candidate->GetInfo140Flag() != 0) {
            server = candidate;
        }
    }
    if (server == nullptr) {
        return false;
    }
    KivObjectValueKey key;
    std::memset(&key, 0, sizeof key);
    // The lookup key is the number as decimal text, so 9130 is sought as "9130".
    std::snprintf(key.keyText, sizeof key.keyText, "%d", number);
    key.kind = kMessageTextKind;
    CKivValueStruct value;
    CKivStatusList status;
    // A value that is not of character type counts as a missing text.
    if (!server->GetObjectValue(&key, value, nullptr, &status, true) || value.GetDataType() != KIV_DATA_TYPE_CHAR) {
        return false;
    }
    out = value.GetTextRef();
    return true;
}
