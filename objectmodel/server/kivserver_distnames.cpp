// The server connection's lists of distributed mapping, distributed pool and character menu
// names.

#include <cstring>
#include <vector>

#include "objectmodel/server/kivcallbracket.h"
#include "objectmodel/server/kivmatchall.h"
#include "objectmodel/server/kivserver.h"
#include "platform/kivapi/kivcalls_entry.h"
#include "platform/kivapi/kivcalls_lists.h"
#include "platform/ncmn/osutil.h"

namespace {

using CKivApiNames = CKivApiResult<KivNameList, ClientApiFreeNameList>;
using CKivApiEntries = CKivApiResult<KivEntryListList, ClientApiFreeEntryList>;

// The field that holds the name of a mapping.
constexpr uint32_t kMappingNameField = 8;
// Wide enough for any name, so that a long mapping name comes back whole.
constexpr uint32_t kMappingNameWidth = KIV_NAME_SIZE - 1;

} // namespace

bool CKivServer::GetFormEntryNames(const char* (CKivServer::*formName)(), uint32_t nameWidth, CKivKeptNames& cache,
    CKivNameList& out, bool force)
{
    OSKeepAwake awake(1);
    if (!HasLogin()) {
        return false;
    }
    if (!force && cache.valid && cache.login.Matches(m_control)) {
        out.CopyFrom(cache.names);
        return true;
    }
    const CKivMatchAll matchAll;
    KivEntryListFieldStruct column{};
    column.fieldId = kMappingNameField;
    column.columnWidth = nameWidth;
    KivEntryListFieldList columns{1, &column};
    // The form's name is asked of the server on every read.
    const CKivNameType form((this->*formName)());
    CKivApiEntries rows;
    const int32_t code = KivCallApi(CKivStatusTarget::LastStatus(*this), [&](KivStatusList* status) {
        return ClientApiGetListEntry(&m_control, form.GetName(), &matchAll.qualifier,
            nameWidth > 0 ? &columns : nullptr, nullptr, 0, 0, 0, rows.Get(), nullptr, status);
    });
    if (code >= 2) {
        return false;
    }
    out.Free(true);
    for (uint32_t i = 0; rows->entryList != nullptr && i < rows->numItems; ++i) {
        CGNString text(rows->entryList[i].shortDesc);
        text.RightTrim();
        if (!out.Add(CKivNameType(text))) {
            out.Free(true);
            return KivAnswerNotKept(&m_lastStatus);
        }
    }
    out.Sort();
    cache.names.CopyFrom(out);
    cache.valid = true;
    cache.login.Set(m_control);
    return true;
}

bool CKivServer::GetDistMapNames(CKivNameList& out, bool force)
{
    return GetFormEntryNames(&CKivServer::GetDistMappingFormName, kMappingNameWidth, m_caches->names.Get(KivKeptNameKind::kDistMaps), out, force);
}

bool CKivServer::GetDistPoolNames(CKivNameList& out, bool force)
{
    return GetFormEntryNames(&CKivServer::GetDistPoolFormName, 0, m_caches->names.Get(KivKeptNameKind::kDistPools), out, force);
}

bool CKivServer::HasDistPools()
{
    OSKeepAwake awake(1);
    if (!HasLogin()) {
        return false;
    }
    if (m_caches->poolCheckDone && m_caches->poolCheckLogin.Matches(m_control)) {
        return m_caches->poolsAvailable;
    }
    const CKivMatchAll matchAll;
    const CKivNameType formName(GetDistPoolFormName());
    CKivApiEntries rows;
    const int32_t code = KivCallApi(CKivStatusTarget::LastStatus(*this), [&](KivStatusList* status) {
        return ClientApiGetListEntry(&m_control, formName.GetName(), &matchAll.qualifier, nullptr, nullptr, 0, 0, 0,
            rows.Get(), nullptr, status);
    });
    // Only an answer is kept: a refusal may pass, so the next call asks again.
    m_caches->poolsAvailable = code < 2;
    m_caches->poolCheckDone = m_caches->poolsAvailable;
    m_caches->poolCheckLogin.Set(m_control);
    return m_caches->poolsAvailable;
}

bool CKivServer::IsDistributedServerAvailable()
{
    return HasDistributedServerInfo() && HasDistPools();
}

bool CKivServer::GetMenuNames(CKivNameList& out, CKivNameList* forms, CKivNameList* activeLinks,
    uint32_t changedSince, bool force)
{
    OSKeepAwake awake(1);
    if (!HasLogin()) {
        return false;
    }
    const bool filtered = (forms != nullptr && forms->GetCount() > 0)
        || (activeLinks != nullptr && activeLinks->GetCount() > 0) || changedSince != 0;
    CKivKeptNames& menus = m_caches->names.Get(KivKeptNameKind::kMenus);
    if (!force && !filtered && menus.valid && menus.login.Matches(m_control)) {
        out.CopyFrom(menus.names);
        return true;
    }
    KivNameList formFilter{};
    KivNameList linkFilter{};
    if ((forms != nullptr && !forms->ToApi(&formFilter)) || (activeLinks != nullptr && !activeLinks->ToApi(&linkFilter))) {
        return false;
    }
    CKivApiNames names;
    const int32_t code = KivCallApi(CKivStatusTarget::LastStatus(*this), [&](KivStatusList* status) {
        return ClientApiGetListCharMenu(&m_control, changedSince, &formFilter, &linkFilter, 0, names.Get(), status);
    });
    if (code >= 2) {
        return false;
    }
    SortApiNames(*names);
    if (!out.SetFromApi(*names)) {
        out.Free(true);
        return KivAnswerNotKept(&m_lastStatus);
    }
    if (!filtered) {
        menus.names.CopyFrom(out);
        menus.valid = true;
        menus.login.Set(m_control);
    }
    return true;
}
