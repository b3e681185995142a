/*
 * Serves entries of one form by index, reading them from the server a window at a time. GetEntry
 * answers from the window held and calls Fetch when the index lies outside it or its read failed.
 * The window start, the code and the three results describe the same read and must be kept in
 * step. The server, entry list and field list are held as plain pointers and not freed here, so
 * they have to outlive the cache.
 */
#include "objectmodel/server/kiventrycache.h"

#include <algorithm>

#include "objectmodel/server/kivcallbracket.h"
#include "objectmodel/server/kivserver.h"
#include "objectmodel/values/kiventryid.h"
#include "objectmodel/values/kivfieldvalue.h"
#include "platform/kivapi/kivcalls_entry.h"
#include "platform/ncmn/gnmessages.h"
#include "platform/ncmn/osutil.h"

namespace {

constexpr int64_t kLowMemoryBytes = 4000000;

} // namespace

CKivEntryCache::CKivEntryCache()
    : m_count(0)
    , m_windowStart(0)
    , m_server(nullptr)
    , m_fieldIds(nullptr)
    , m_entryIds(nullptr)
    , m_code(0)
{
}

CKivEntryCache::CKivEntryCache(CKivServer* server, const CKivNameType& form, CKivEntryIdList* entries,
    CKivInternalIdList* fieldIds)
    : CKivEntryCache()
{
    // No window is held yet, so the first GetEntry fetches.
    m_windowStart = -1;
    m_server = server;
    m_fieldIds = fieldIds;
    m_entryIds = entries;
    m_formName = form;
    // Counted once; entries added to the list later are out of range for GetEntry.
    m_count = entries != nullptr ? entries->GetCount() : 0;
}

CKivEntryCache::~CKivEntryCache()
{
    OSKeepAwake awake(1);
    FreeFetch();
}

void CKivEntryCache::FreeFetch()
{
    m_values.Release();
    m_status.Release();
    m_exists.Release();
}

bool CKivEntryCache::GetEntry(int index, CKivFieldValueList& values, CKivStatusList* status)
{
    OSKeepAwake awake(1);
    if (index < 0 || index >= m_count) {
        return false;
    }
    values.Free();
    if (status != nullptr) {
        status->Free(true);
    }
    // A window whose read failed is read again.
    const bool held = m_windowStart >= 0 && index >= m_windowStart && index < m_windowStart + kWindowSize
        && m_code < 2;
    if (!held && !Fetch(index, status)) {
        return false;
    }
    if (m_code >= 2) {
        return false;
    }
    // An answer from the held window does not fill status again, so a read's messages reach only
    // the call that made it.
    if (status != nullptr && status->GetCount() > 0) {
        if (status->GetAt(0)->GetMessageType() > CKivStatusStruct::kWarning) {
            return false;
        }
        if (m_fieldIds == nullptr || m_fieldIds->GetCount() == 0) {
            status->RemoveByNumber(KIV_MSG_ALL_FIELDS_NOTE);
        }
    }
    if (m_exists->booleanList == nullptr || m_values->valueListList == nullptr) {
        return false;
    }
    // A server that answered fewer entries than it was asked for has no answer for the rest.
    const auto k = static_cast<uint32_t>(index - m_windowStart);
    if (k >= m_exists->numItems || k >= m_values->numItems || m_exists->booleanList[k] == 0) {
        return false;
    }
    if (!values.FromApiList(m_values->valueListList[k])) {
        // Frees what was converted so far, so that the caller does not get half an entry.
        values.Free();
        return KivAnswerNotKept(status);
    }
    values.ToClientFormat();
    return true;
}

bool CKivEntryCache::Fetch(int index, CKivStatusList* status)
{
    // Checked before anything changes, so the window held so far survives a refusal. An unknown or
    // negative figure does not stop the read.
    OSMemoryStatus memory{};
    if (OSGetMemoryStatus(&memory) && memory.m_availablePhysical >= 0
        && memory.m_availablePhysical < kLowMemoryBytes) {
        if (status != nullptr) {
            status->AddStatus(KIV_MSG_LOW_MEMORY, CKivStatusStruct::kError);
        }
        return false;
    }

    // Moves in whole windows from the present start, so starts stay multiples of the window size.
    // If that size were 100, index 257 would move the start from 0 to 200, and index 150 would
    // then move it back to 100.
    int start = std::max(m_windowStart, 0);
    while (start + kWindowSize <= index) {
        start += kWindowSize;
    }
    while (start > index) {
        start -= kWindowSize;
    }
    m_windowStart = start;

    CKivEntryIdList ids;
    const int end = std::min(m_count, start + kWindowSize);
    ids.Reserve(end - start);
    // Stopping early leaves ids shorter than the window, which the count check below turns into a
    // failure; otherwise the answers would no longer line up with the indexes.
    for (int i = start; i < end; ++i) {
        const CKivEntryId* id = m_entryIds->GetAt(i);
        if (id == nullptr || !ids.Add(id->GetApi(), 0)) {
            break;
        }
    }
    KivInternalIdList fieldIds{};
    const bool allFields = m_fieldIds == nullptr || m_fieldIds->GetCount() == 0;
    KivEntryIdList* apiIds = ids.ToApi();
    FreeFetch();
    if (apiIds == nullptr || ids.GetCount() != end - start || (!allFields && !m_fieldIds->ToApi(&fieldIds))) {
        // The window start has already moved and the old results are freed; without a failing code
        // the next GetEntry would take this window for one that is held.
        m_code = 2;
        return false;
    }
    // The fetch's status stays in the cache beside its results until the next fetch.
    m_code = KivCallApi(CKivStatusTarget::ApiList(m_status.Get()), [&](KivStatusList* apiStatus) {
        return ClientApiGetMultipleEntries(m_server->GetControl(), m_formName.GetName(), apiIds,
            allFields ? nullptr : &fieldIds, m_exists.Get(), m_values.Get(), apiStatus);
    });
    KivTakeApiStatus(status, *m_status);
    // True means only that the call was made; GetEntry looks at m_code for its outcome.
    return true;
}
