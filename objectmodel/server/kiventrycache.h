#pragma once

#include <cstdint>

#include "objectmodel/core/kvflist.h"
#include "objectmodel/core/kvfstrct.h"
#include "platform/kivapi/kivrec_entry.h"
#include "platform/kivapi/kivresult.h"

class CKivEntryIdList;
class CKivFieldValueList;
class CKivServer;

// Random access to the field values of a long list of entries of one form. It holds one
// window of consecutive entries, read with one call, and serves every index of that window
// without another.
class CKivEntryCache
{
public:
    static constexpr int kWindowSize = 100;

    CKivEntryCache();
    // The server, the entries and the field ids (an empty list: all fields) stay the
    // caller's and must outlive the cache.
    CKivEntryCache(CKivServer* server, const CKivNameType& form, CKivEntryIdList* entries,
        CKivInternalIdList* fieldIds);
    CKivEntryCache(const CKivEntryCache&) = delete;
    CKivEntryCache& operator=(const CKivEntryCache&) = delete;
    virtual ~CKivEntryCache();

    // True when the entry at the index exists on the server; values then holds its fields.
    // The status holds the messages of the read that fetched the window, or message 1894
    // when memory is too low to fetch one.
    bool GetEntry(int index, CKivFieldValueList& values, CKivStatusList* status);

    // The index of the first entry of the window held; -1 when none is held.
    int GetWindowStart() const { return m_windowStart; }

private:
    bool Fetch(int index, CKivStatusList* status);
    void FreeFetch();

    int32_t m_count;
    int32_t m_windowStart;
    CKivServer* m_server;
    CKivInternalIdList* m_fieldIds;
    CKivEntryIdList* m_entryIds;
    CKivNameType m_formName;
    CKivApiResult<KivFieldValueListList, ClientApiFreeFieldValueListList> m_values;
    CKivApiResult<KivStatusList, ClientApiFreeStatusList> m_status;
    CKivApiResult<KivBooleanList, ClientApiFreeBooleanList> m_exists;
    int32_t m_code;
};
