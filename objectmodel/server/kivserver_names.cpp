// The server connection's lists of workflow object names and form-type selections.

#include "objectmodel/server/kivserver_names.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "objectmodel/server/kivcallbracket.h"
#include "objectmodel/server/kivserver.h"
#include "objectmodel/server/kivservercaches.h"
#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivcalls_lists.h"
#include "platform/ncmn/mbstring.h"
#include "platform/ncmn/osutil.h"

namespace {

using CKivApiNames = CKivApiResult<KivNameList, ClientApiFreeNameList>;

// An active link with three rows in actlink_macro joins to three rows, and DISTINCT gives its name
// back once. GetMacroActiveLinkNames reads the first column of each row, so the name has to stay
// there.
constexpr const char* kMacroActiveLinksStatement =
    "select DISTINCT al.name from actlink al, actlink_macro ame where al.actlinkId = ame.actlinkId "
    "ORDER BY al.name";

} // namespace

// The shared path behind the active link, filter and escalation getters: call is the client API
// function to ask and cache is the kept list that belongs to it. The two must be passed as a pair,
// or one kind's names would be kept under another.
bool CKivServerNamesPart::GetWorkflowNames(KivWorkflowListCall call, CKivKeptNames& cache, CKivNameList& out,
    const char* formName, uint32_t changedSince, bool force)
{
    CKivServer& server = KivServerOf(*this);
    OSKeepAwake awake(1);
    // A list narrowed to a form or by time is only a part of the names, so it neither comes from
    // the kept list nor replaces it.
    const bool wholeList = formName == nullptr && changedSince == 0;
    // This answer needs no server call and leaves the last-status list as it is. The login
    // comparison stops names read for one user from answering for another.
    if (!force && wholeList && cache.valid && cache.login.Matches(server.m_control)) {
        out.CopyFrom(cache.names);
        return true;
    }
    if (!server.HasLogin()) {
        return false;
    }
    CKivApiNames names;
    const int32_t code = KivCallApi(CKivStatusTarget::LastStatus(server),
        [&](KivStatusList* status) { return call(&server.m_control, formName, changedSince, 0, names.Get(), status); });
    // A code of 1 still counts as an answer; only 2 and above fail, and then out has not been
    // touched.
    if (code >= 2) {
        return false;
    }
    // Sorting comes before the copy, so out and the kept list both take over the sorted order.
    SortApiNames(*names);
    // A copy that fails may have filled out in part, so out is emptied here. The kept list still
    // holds what it held before.
    if (!out.SetFromApi(*names)) {
        out.Free(true);
        return KivAnswerNotKept(&server.m_lastStatus);
    }
    // A forced read of the whole list also lands here and replaces what later unforced calls get.
    // The login is recorded together with the names because the check at the top compares against
    // it.
    if (wholeList) {
        cache.names.CopyFrom(out);
        cache.valid = true;
        cache.login.Set(server.m_control);
    }
    return true;
}

bool CKivServerNamesPart::GetActiveLinkNames(CKivNameList& out, const char* formName, uint32_t changedSince, bool force)
{
    CKivServer& server = KivServerOf(*this);
    CKivKeptNames& kept = server.m_caches->names.Get(KivKeptNameKind::kActiveLinks);
    return GetWorkflowNames(ClientApiGetListActiveLink, kept, out, formName, changedSince, force);
}

bool CKivServerNamesPart::GetFilterNames(CKivNameList& out, const char* formName, uint32_t changedSince, bool force)
{
    CKivServer& server = KivServerOf(*this);
    CKivKeptNames& kept = server.m_caches->names.Get(KivKeptNameKind::kFilters);
    return GetWorkflowNames(ClientApiGetListFilter, kept, out, formName, changedSince, force);
}

bool CKivServerNamesPart::GetEscalationNames(CKivNameList& out, const char* formName, uint32_t changedSince, bool force)
{
    CKivServer& server = KivServerOf(*this);
    CKivKeptNames& kept = server.m_caches->names.Get(KivKeptNameKind::kEscalations);
    return GetWorkflowNames(ClientApiGetListEscalation, kept, out, formName, changedSince, force);
}

bool CKivServerNamesPart::GetActiveLinkNamesForForms(CKivNameList& out, const CKivNameList& forms,
    uint32_t changedSince, bool /*force*/)
{
    CKivServer& server = KivServerOf(*this);
    OSKeepAwake awake(1);
    if (!server.HasLogin()) {
        return false;
    }
    // No forms means no names: this is a success with an empty list, and the server is not asked.
    if (forms.GetCount() == 0) {
        out.Free(true);
        return true;
    }
    // Each call in the loop appends its messages, so the list is cleared once here; otherwise
    // messages of earlier operations would be mixed in.
    server.m_lastStatus.Free(true);
    // The names of all forms in form order, then returned order, each text once.
    std::vector<char> merged;
    // A name is added to merged only when it is new to seen, so the size of seen is also the
    // number of slots in merged.
    std::unordered_set<std::string> seen;
    bool failed = false;
    for (int i = 0; i < forms.GetCount(); ++i) {
        CKivNameType form(forms.GetItemAt(i)->GetName());
        CKivApiNames names;
        const int32_t code = KivCallApi(CKivStatusTarget::LastStatus(server, KivStatusRule::kAppend),
            [&](KivStatusList* status) {
                return ClientApiGetListActiveLink(&server.m_control, form.GetNamePtr(), changedSince, 0, names.Get(), status);
            });
        // The remaining forms are still asked after a failure, so that their messages are gathered
        // too.
        if (code >= 2) {
            failed = true;
            continue;
        }
        for (uint32_t n = 0; names->nameList != nullptr && n < names->numItems; ++n) {
            // The slot starts zeroed and the copy stops one byte short of its end, so the name
            // stays terminated. The whole slot is appended, which keeps merged a plain run of
            // equal-sized slots.
            KivNameType slot = {};
            mbstrncpy(slot, names->nameList[n], sizeof slot - 1);
            if (seen.insert(slot).second) {
                merged.insert(merged.end(), slot, slot + sizeof slot);
            }
        }
    }
    if (failed) {
        return false;
    }
    // The list only borrows the memory of merged and must not be freed or outlive it. If one form
    // gives A and B and another B and C, it describes three slots: A, B and C.
    KivNameList list{static_cast<uint32_t>(seen.size()), reinterpret_cast<KivNameType*>(merged.data())};
    SortApiNames(list);
    if (!out.SetFromApi(list)) {
        out.Free(true);
        return KivAnswerNotKept(&server.m_lastStatus);
    }
    return true;
}

bool CKivServerNamesPart::GetMacroActiveLinkNames(KivNameList* out)
{
    CKivServer& server = KivServerOf(*this);
    if (out == nullptr || server.GetDatabaseText() == "Flat File") {
        return false;
    }
    CKivApiResult<KivValueListList, ClientApiFreeValueListList> rows;
    uint32_t rowCount = 0;
    const int32_t code = KivCallApi(CKivStatusTarget::LastStatus(server), [&](KivStatusList* status) {
        return ClientApiSqlQuery(&server.m_control, kMacroActiveLinksStatement, 0, rows.Get(), &rowCount, status);
    });
    if (code != 0) {
        return false;
    }
    // The loop is bounded by the smaller of the two counts: a rowCount of 10 with 8 lists present
    // gives 8, and a missing array gives 0.
    const uint32_t count = rows->valueListList == nullptr ? 0 : std::min(rowCount, rows->numItems);
    KivNameType* slots = nullptr;
    // With no rows nothing is allocated, and the method succeeds with a null array and a count of
    // 0.
    if (count > 0 && (slots = KivHeapNewArray<KivNameType>(count)) == nullptr) {
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const KivValueList& row = rows->valueListList[i];
        // A row without a text in its first column is passed over but keeps its slot, so the count
        // still equals the number of rows.
        if (row.valueList != nullptr && row.numItems > 0 && row.valueList[0].dataType == KIV_DATA_TYPE_CHAR
            && row.valueList[0].u.charVal != nullptr) {
            mbstrncpy(slots[i], row.valueList[0].u.charVal, sizeof(KivNameType) - 1);
        }
    }
    // out is written only here, so a failure leaves it alone. Its old contents are overwritten,
    // not freed; the caller must have released them.
    out->numItems = count;
    out->nameList = slots;
    return true;
}

bool CKivServerNamesPart::GetAllFormNames(CKivNameList& out, CKivError* error, bool includeHidden)
{
    CKivServer& server = KivServerOf(*this);
    out.Free(true);
    if (!server.HasLogin()) {
        return false;
    }
    CKivApiNames names;
    const int32_t code = KivCallApi(CKivStatusTarget::LastStatus(server), [&](KivStatusList* status) {
        return ClientApiGetListSchema(&server.m_control, 0, includeHidden ? KIV_FORM_TYPE_HIDDEN : 0, nullptr, nullptr,
            nullptr, names.Get(), status);
    });
    // The error object gets the status list before the code is judged, so it also has the messages
    // of a call that succeeded.
    if (error != nullptr) {
        error->SetStatusList(&server.m_lastStatus);
    }
    if (code >= 2) {
        if (error != nullptr) {
            error->GetCode();
        }
        return false;
    }
    // The note is put into the last-status list before GetCode is called, so the error object is
    // asked only once the failure is on record.
    if (!out.SetFromApi(*names)) {
        out.Free(true);
        KivNoteAnswerNotKept(&server.m_lastStatus);
        if (error != nullptr) {
            error->GetCode();
        }
        return false;
    }
    out.Sort();
    return true;
}

unsigned CKivServerNamesPart::GetFormTypeSelection(unsigned selector, uint32_t** typeCodes, CKivNameList*** caches)
{
    CKivServer& server = KivServerOf(*this);
    const uint32_t major = server.GetMajorVersion();
    std::vector<std::pair<uint32_t, CKivNameList*>> entries;
    const auto entry = [&server](uint32_t typeCode) {
        return std::pair<uint32_t, CKivNameList*>{typeCode, &server.m_caches->names.GetFormNames(typeCode)->names};
    };
    // All five lists are looked up before the switch, whatever the selector asks for.
    const auto type1 = entry(1);
    const auto type2 = entry(2);
    const auto type3 = entry(3);
    const auto type6 = entry(6);
    const auto type8 = entry(8);
    switch (selector) {
    case 0:
        entries = {type1};
        break;
    case 1:
        entries = {type2};
        break;
    case 2:
        if (major >= 5) {
            entries = {type8};
        }
        break;
    case 3:
        if (major >= 5) {
            entries = {type3};
        }
        break;
    case 4:
        entries = {type1, type2};
        if (major >= 5) {
            entries.insert(entries.end(), {type8, type3});
        }
        break;
    case 5:
        if (major >= 4) {
            entries = {type6};
        }
        break;
    // The widest selection: version 5 and later gives the codes 1, 2, 8, 3, 6, version 4 gives 1,
    // 2, 6, and older servers give 1, 2.
    case 6:
        entries = {type1, type2};
        if (major >= 5) {
            entries.insert(entries.end(), {type8, type3, type6});
        } else if (major == 4) {
            entries.push_back(type6);
        }
        break;
    default:
        break;
    }

    // Callers free both arrays with the C run-time's free on every path, so a count of 0 hands
    // out nulls.
    *typeCodes = nullptr;
    *caches = nullptr;
    if (entries.empty()) {
        return 0;
    }
    auto* codes = static_cast<uint32_t*>(KivRuntimeAllocArray(entries.size(), sizeof(uint32_t)));
    auto* lists = static_cast<CKivNameList**>(KivRuntimeAllocArray(entries.size(), sizeof(CKivNameList*)));
    // Either allocation may have failed; free accepts null, so both are released without a check,
    // and the caller's pointers are still null.
    if (codes == nullptr || lists == nullptr) {
        std::free(codes);
        std::free(lists);
        return 0;
    }
    // The arrays run in parallel: lists[i] belongs to codes[i]. The lists themselves stay with the
    // connection's caches, so the caller frees the arrays but not what they point to.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        codes[i] = entries[i].first;
        lists[i] = entries[i].second;
    }
    *typeCodes = codes;
    *caches = lists;
    return static_cast<unsigned>(entries.size());
}
