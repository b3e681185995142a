// The server connection's lists of distributed mapping, distributed pool and character menu
// names.

#include "objectmodel/server/kivserver_distnames.h"

#include <cstring>
#include <vector>

#include "objectmodel/server/kivcallbracket.h"
#include "objectmodel/server/kivmatchall.h"
#include "objectmodel/server/kivserver.h"
#include "objectmodel/server/kivservercaches.h"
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

// Shared by GetDistMapNames and GetDistPoolNames, which differ only in the form, the name width
// and the kept list they pass in. The steps run in a fixed order: login check, kept list, server
// read, copy into out, and last the kept list. Since the kept list is written last, a failure at
// an earlier step leaves the previous one usable.
bool CKivServerDistNamesPart::GetFormEntryNames(const char* (CKivServer::*formName)(), uint32_t nameWidth, CKivKeptNames& cache,
    CKivNameList& out, bool force)
{
    CKivServer& server = KivServerOf(*this);
    OSKeepAwake awake(1);
    if (!server.HasLogin()) {
        return false;
    }
    // A kept list answers only when the caller does not force a read, the list was filled before,
    // and it was read under the present login. After a change of login Matches fails and the names
    // are read anew.
    if (!force && cache.valid && cache.login.Matches(server.m_control)) {
        out.CopyFrom(cache.names);
        return true;
    }
    const CKivMatchAll matchAll;
    KivEntryListFieldStruct column{};
    column.fieldId = kMappingNameField;
    column.columnWidth = nameWidth;
    KivEntryListFieldList columns{1, &column};
    // The form's name is asked of the server on every read.
    const CKivNameType form((server.*formName)());
    CKivApiEntries rows;
    // Codes 0 and 1 count as success and 2 or more as failure, here and in the other calls of this
    // connection part.
    const int32_t code = KivCallApi(CKivStatusTarget::LastStatus(server), [&](KivStatusList* status) {
        return ClientApiGetListEntry(&server.m_control, form.GetName(), &matchAll.qualifier,
            nameWidth > 0 ? &columns : nullptr, nullptr, 0, 0, 0, rows.Get(), nullptr, status);
    });
    if (code >= 2) {
        return false;
    }
    // Emptied only once the server has answered, so a refused call leaves the caller's names
    // alone.
    out.Free(true);
    for (uint32_t i = 0; rows->entryList != nullptr && i < rows->numItems; ++i) {
        CGNString text(rows->entryList[i].shortDesc);
        text.RightTrim();
        // One name that cannot be added drops the whole list, so that a shortened list is neither
        // returned nor kept.
        if (!out.Add(CKivNameType(text))) {
            out.Free(true);
            return KivAnswerNotKept(&server.m_lastStatus);
        }
    }
    // Sorted before the copy into the cache, so that a later answer from the kept list has the
    // same order as this one.
    out.Sort();
    cache.names.CopyFrom(out);
    cache.valid = true;
    cache.login.Set(server.m_control);
    return true;
}

bool CKivServerDistNamesPart::GetDistMapNames(CKivNameList& out, bool force)
{
    CKivServer& server = KivServerOf(*this);
    CKivKeptNames& kept = server.m_caches->names.Get(KivKeptNameKind::kDistMaps);
    return GetFormEntryNames(&CKivServer::GetDistMappingFormName, kMappingNameWidth, kept, out, force);
}

bool CKivServerDistNamesPart::GetDistPoolNames(CKivNameList& out, bool force)
{
    CKivServer& server = KivServerOf(*this);
    CKivKeptNames& kept = server.m_caches->names.Get(KivKeptNameKind::kDistPools);
    return GetFormEntryNames(&CKivServer::GetDistPoolFormName, 0, kept, out, force);
}

// Only the outcome of the query counts. The rows are dropped unread, so a pool form without
// entries still answers true. The result has its own place in the caches and does not fill the
// list of GetDistPoolNames.
bool CKivServerDistNamesPart::HasDistPools()
{
    CKivServer& server = KivServerOf(*this);
    OSKeepAwake awake(1);
    if (!server.HasLogin()) {
        return false;
    }
    if (server.m_caches->poolCheckDone && server.m_caches->poolCheckLogin.Matches(server.m_control)) {
        return server.m_caches->poolsAvailable;
    }
    const CKivMatchAll matchAll;
    const CKivNameType formName(server.GetDistPoolFormName());
    CKivApiEntries rows;
    const int32_t code = KivCallApi(CKivStatusTarget::LastStatus(server), [&](KivStatusList* status) {
        return ClientApiGetListEntry(&server.m_control, formName.GetName(), &matchAll.qualifier, nullptr, nullptr, 0, 0, 0,
            rows.Get(), nullptr, status);
    });
    // Only an answer is kept: a refusal may pass, so the next call asks again.
    server.m_caches->poolsAvailable = code < 2;
    // A refusal leaves this false, and the login stored below then has no effect, because the test
    // at the top needs both.
    server.m_caches->poolCheckDone = server.m_caches->poolsAvailable;
    server.m_caches->poolCheckLogin.Set(server.m_control);
    return server.m_caches->poolsAvailable;
}

bool CKivServerDistNamesPart::IsDistributedServerAvailable()
{
    CKivServer& server = KivServerOf(*this);
    // The pool check runs only when the first test holds, which spares a server call otherwise.
    return server.HasDistributedServerInfo() && HasDistPools();
}

bool CKivServerDistNamesPart::GetMenuNames(CKivNameList& out, CKivNameList* forms, CKivNameList* activeLinks,
    uint32_t changedSince, bool force)
{
    CKivServer& server = KivServerOf(*this);
    OSKeepAwake awake(1);
    if (!server.HasLogin()) {
        return false;
    }
    // A filter list that is given but empty does not count as a filter: forms with 0 names, no
    // active links and changedSince 0 still ask for the whole list.
    const bool filtered = (forms != nullptr && forms->GetCount() > 0)
        || (activeLinks != nullptr && activeLinks->GetCount() > 0) || changedSince != 0;
    CKivKeptNames& menus = server.m_caches->names.Get(KivKeptNameKind::kMenus);
    if (!force && !filtered && menus.valid && menus.login.Matches(server.m_control)) {
        out.CopyFrom(menus.names);
        return true;
    }
    // Both start empty, and a filter that was not given is sent as this empty list, not as a null
    // pointer.
    KivNameList formFilter{};
    KivNameList linkFilter{};
    if ((forms != nullptr && !forms->ToApi(&formFilter)) || (activeLinks != nullptr && !activeLinks->ToApi(&linkFilter))) {
        return false;
    }
    CKivApiNames names;
    const int32_t code = KivCallApi(CKivStatusTarget::LastStatus(server), [&](KivStatusList* status) {
        return ClientApiGetListCharMenu(&server.m_control, changedSince, &formFilter, &linkFilter, 0, names.Get(), status);
    });
    if (code >= 2) {
        return false;
    }
    // The API list is sorted before it is copied, so out and the kept copy both take over the
    // sorted order.
    SortApiNames(*names);
    if (!out.SetFromApi(*names)) {
        out.Free(true);
        return KivAnswerNotKept(&server.m_lastStatus);
    }
    // A filtered answer must not be stored: the next unfiltered call would take the partial list
    // for all menus.
    if (!filtered) {
        menus.names.CopyFrom(out);
        menus.valid = true;
        menus.login.Set(server.m_control);
    }
    return true;
}
