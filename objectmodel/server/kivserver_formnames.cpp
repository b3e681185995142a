// The server connection's form names by form type, with their kept lists, and the field ids
// of a form.

#include "objectmodel/server/kivserver_formnames.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <vector>

#include "objectmodel/core/kvfprop.h"
#include "objectmodel/core/kvfpropids.h"
#include "objectmodel/server/kivcallbracket.h"
#include "objectmodel/server/kivserver.h"
#include "objectmodel/server/kivservercaches.h"
#include "platform/kivapi/kivcalls_form.h"
#include "platform/kivapi/kivcalls_lists.h"
#include "platform/ncmn/osutil.h"

namespace {

using CKivApiNames = CKivApiResult<KivNameList, ClientApiFreeNameList>;
using CKivApiIds = CKivApiResult<KivInternalIdList, ClientApiFreeInternalIdList>;

// The form-type codes whose kept lists GetCachedFormNames hands out for a selection, in order.
std::vector<uint32_t> CachedSelection(unsigned selection)
{
    // Examples: selection 0 gives 1; selection 4 gives 1, 2, 8, 3; selection 5 gives only 6;
    // selection 6 gives 1, 2, 8, 3, 6. A selection above 6 gives no codes, and GetCachedFormNames
    // then succeeds with empty lists. The order of the pushes is the order in which the caller
    // gets the names.
    std::vector<uint32_t> codes;
    const auto in = [selection](std::initializer_list<unsigned> selections) {
        return std::find(selections.begin(), selections.end(), selection) != selections.end();
    };
    if (in({0, 4, 6})) {
        codes.push_back(1);
    }
    if (in({1, 4, 6})) {
        codes.push_back(2);
    }
    if (in({2, 4, 6})) {
        codes.push_back(8);
    }
    if (in({3, 4, 6})) {
        codes.push_back(3);
    }
    if (in({5, 6})) {
        codes.push_back(6);
    }
    return codes;
}

// Called after each list call and before its code is judged, so the error object refers to the
// right status list when TellError follows.
void PointError(CKivError* error, CKivStatusList* status)
{
    if (error != nullptr) {
        error->SetStatusList(status);
    }
}

// The returned code is dropped; the call is made for its effect on the error object. It has to
// follow PointError, and on the "not kept" paths also the note added to the last status.
void TellError(CKivError* error)
{
    if (error != nullptr) {
        error->GetCode();
    }
}

} // namespace

bool CKivServerFormNamesPart::GetFormNames(CKivNameList& out, unsigned selection, CKivError* error, bool hidden, bool pruneA,
    bool pruneB, uint32_t changedSince, bool force, const char* propText, int32_t propValue)
{
    CKivServer& server = KivServerOf(*this);
    // Comes before the login test, so every false return below leaves out empty.
    out.Free(true);
    if (!server.HasLogin()) {
        return false;
    }
    CKivPropList properties;
    if (propText != nullptr && properties.SetPropText(KIV_PROPERTY_NAME_TEXT, propText) == KIV_PROP_FAILED) {
        return false;
    }
    // 0 stands for "no filter", so forms whose property value is 0 cannot be asked for this way. A
    // null propText does the same for the text, while an empty text is still set as a filter.
    if (propValue != 0 && properties.SetPropLong(KIV_PROPERTY_NUMBER_FILTER, propValue) == KIV_PROP_FAILED) {
        return false;
    }
    // Two parallel arrays of count entries: codes[i] is the form type and caches[i] the kept list
    // of that type. Both blocks are released with std::free, so the owners are set up right after
    // the call and cover all returns below. The lists that caches points to are not freed.
    uint32_t* codes = nullptr;
    CKivNameList** caches = nullptr;
    const unsigned count = server.GetFormTypeSelection(selection, &codes, &caches);
    const std::unique_ptr<uint32_t, decltype(&std::free)> codesOwner(codes, &std::free);
    const std::unique_ptr<CKivNameList*, decltype(&std::free)> cachesOwner(caches, &std::free);
    // Both flags are needed; one alone prunes nothing.
    const bool prune = pruneA && pruneB;

    // Null when no kept query can be used for this login. The kept lists answer only if they were
    // read with the same hidden and prune settings and without a time limit. Example: lists kept
    // with pruning do not answer a call with pruneB false, since forms may be missing from them.
    // withProp and extra are not compared.
    const CKivFormNameQuery* kept = server.m_caches->names.GetFormNameQuery(server.m_control);
    const bool cacheAnswers = !force && properties.GetCount() == 0 && changedSince == 0 && kept != nullptr
        && kept->hidden == hidden && kept->pruned == prune && kept->changedSince == 0;
    if (cacheAnswers) {
        // Works on copies in out, so the sort does not disturb the server's order in the kept
        // lists, whose names must stay in step with names2.
        for (unsigned i = 0; i < count; ++i) {
            out.Append(*caches[i]);
        }
        out.Sort();
        return true;
    }

    KivPropList apiProperties{};
    if (!properties.ToApi(&apiProperties)) {
        return false;
    }
    const KivNameType emptyName = {};
    // Gathers all types before out is touched. If the third type fails, the names of the first two
    // are dropped with this list.
    CKivNameList found;
    for (unsigned i = 0; i < count; ++i) {
        CKivApiNames names;
        const int32_t code = KivCallApi(CKivStatusTarget::LastStatus(server), [&](KivStatusList* status) {
            // The hidden flag is a bit added to the form type, so one call per type returns that
            // type with or without its hidden forms.
            return ClientApiGetListSchema(&server.m_control, changedSince, codes[i] | (hidden ? KIV_FORM_TYPE_HIDDEN : 0),
                emptyName, nullptr, &apiProperties, names.Get(), status);
        });
        PointError(error, &server.m_lastStatus);
        if (code >= 2) {
            TellError(error);
            return false;
        }
        CKivNameList ofType;
        if (!ofType.SetFromApi(*names)) {
            KivNoteAnswerNotKept(&server.m_lastStatus);
            TellError(error);
            return false;
        }
        // Costs one more server call per name. Those calls also report to the last-status list, so
        // afterwards it no longer speaks of the list call alone.
        if (prune) {
            // Always true: an unreadable form is simply left out.
            static_cast<void>(RemoveUnreadableForms(ofType, false, nullptr));
        }
        found.Append(ofType);
    }
    out.CopyFrom(found);
    // Each type arrives in the server's order; only a sort over the joined list gives one order
    // across types.
    out.Sort();
    return true;
}

bool CKivServerFormNamesPart::GetCachedFormNames(CKivNameList& out, unsigned selection, int32_t extra, CKivNameList& out2,
    CKivError* error, bool hidden, bool pruneA, bool pruneB, uint32_t changedSince, bool force)
{
    CKivServer& server = KivServerOf(*this);
    const CKivFormNameQuery* kept = server.m_caches->names.GetFormNameQuery(server.m_control);
    // Needs withProp, because the second lists are filled only by a refresh that asked for the
    // property. extra is compared as well, since it was part of that request. Unlike GetFormNames,
    // any changedSince will do as long as it is the same.
    const bool cacheAnswers = !force && kept != nullptr && kept->withProp && kept->hidden == hidden
        && kept->pruned == (pruneA && pruneB) && kept->changedSince == changedSince && kept->extra == extra;
    if (!cacheAnswers && !RefreshFormNameCaches(error, hidden, pruneA, pruneB, changedSince, true, extra)) {
        return false;
    }
    // Emptied only once the kept pairs are good, so a failed refresh leaves the caller's two lists
    // as they were.
    out.Free(true);
    out2.Free(true);
    for (const uint32_t code : CachedSelection(selection)) {
        // Types the server's version does not know have an empty pair. Example: on a server of
        // major version 4, selection 6 adds nothing for codes 8 and 3. Both lists are appended in
        // the same step, so out and out2 stay entry for entry.
        const CKivFormNamePair* pair = server.m_caches->names.GetFormNames(code);
        out.Append(pair->names);
        out2.Append(pair->names2);
    }
    return true;
}

bool CKivServerFormNamesPart::RefreshFormNameCaches(CKivError* error, bool hidden, bool pruneA, bool pruneB,
    uint32_t changedSince, bool withProp, int32_t extra)
{
    CKivServer& server = KivServerOf(*this);
    // The pairs hold one refresh: types this one does not read are left empty, and a failed
    // refresh leaves them marked invalid.
    server.m_caches->names.ClearFormNames();
    // Example: major version 3 reads 1, 2; version 4 reads 1, 2, 6; version 5 and later 1, 2, 6,
    // 8, 3. A code added here must also appear in CachedSelection to be handed out.
    std::vector<uint32_t> codes = {1, 2};
    const uint32_t major = server.GetMajorVersion();
    if (major >= 4) {
        codes.push_back(6);
    }
    if (major >= 5) {
        codes.insert(codes.end(), {8, 3});
    }
    for (const uint32_t code : codes) {
        // The lists of the pair are filled in place. When a later type fails, earlier pairs keep
        // their names, but without a recorded query nothing takes them for an answer.
        CKivFormNamePair* pair = server.m_caches->names.GetFormNames(code);
        if (!GetFormNamesOfType(code, pair->names, error, hidden, pruneA, pruneB, changedSince, withProp, extra,
                pair->names2)) {
            return false;
        }
    }
    // Recorded last, after every type has been read. Done earlier, a failure halfway would leave
    // pairs that look complete to GetFormNames and GetCachedFormNames.
    server.m_caches->names.SetFormNameQuery({hidden, pruneA && pruneB, withProp, changedSince, extra}, server.m_control);
    return true;
}

bool CKivServerFormNamesPart::GetFormNamesOfType(uint32_t typeCode, CKivNameList& names, CKivError* error, bool hidden,
    bool pruneA, bool pruneB, uint32_t changedSince, bool withProp, int32_t extra, CKivNameList& names2)
{
    CKivServer& server = KivServerOf(*this);
    OSKeepAwake awake(1);
    if (!server.HasLogin()) {
        return false;
    }
    const KivNameType emptyName = {};
    const uint32_t formType = typeCode | (hidden ? KIV_FORM_TYPE_HIDDEN : 0);
    CKivApiNames list1;
    CKivApiNames list2;
    const int32_t code = KivCallApi(CKivStatusTarget::LastStatus(server), [&](KivStatusList* status) {
        // Only the property variant sends extra and fills list2. Without withProp list2 stays
        // empty, and so does names2 after the exchange below.
        return withProp
            ? ClientApiGetListSchemaWithProperty(&server.m_control, changedSince, formType, emptyName, nullptr, extra, nullptr,
                list1.Get(), list2.Get(), status)
            : ClientApiGetListSchema(&server.m_control, changedSince, formType, emptyName, nullptr, nullptr, list1.Get(),
                status);
    });
    PointError(error, &server.m_lastStatus);
    if (code >= 2) {
        TellError(error);
        return false;
    }
    // Both lists are made before either changes.
    CKivNameList read;
    CKivNameList read2;
    if (!read.SetFromApi(*list1)) {
        KivNoteAnswerNotKept(&server.m_lastStatus);
        TellError(error);
        return false;
    }
    if (withProp) {
        // Entry for entry with the names; a short second list reads as empty names.
        for (uint32_t i = 0; list1->nameList != nullptr && i < list1->numItems; ++i) {
            const bool present = list2->nameList != nullptr && i < list2->numItems;
            // Example: 3 names with 1 second entry give read2 three entries, the last two empty.
            // Equal lengths are what lets RemoveUnreadableForms delete the same index from both.
            if (!read2.Add(CKivNameType(present ? KivSlotText(list2->nameList[i]).CStr() : ""))) {
                KivNoteAnswerNotKept(&server.m_lastStatus);
                TellError(error);
                return false;
            }
        }
    }
    // Reached only when both new lists are complete, so a failure above leaves the caller's names
    // and names2 as they were.
    names.Exchange(read);
    names2.Exchange(read2);
    // Runs on the caller's lists after the exchange. withProp is passed as parallel because names2
    // is empty without it and has no entry to delete.
    if (pruneA && pruneB) {
        // Always true: an unreadable form is simply left out.
        static_cast<void>(RemoveUnreadableForms(names, withProp, &names2));
    }
    return true;
}

bool CKivServerFormNamesPart::RemoveUnreadableForms(CKivNameList& names, bool parallel, CKivNameList* names2)
{
    CKivServer& server = KivServerOf(*this);
    OSKeepAwake awake(1);
    for (int i = 0; i < names.GetCount(); ++i) {
        const CKivNameType form(names.GetItemAt(i)->GetName());
        CKivApiIds groups;
        // The group ids are asked for but not looked at; only the code decides whether the form
        // stays.
        const int32_t code = KivCallApi(CKivStatusTarget::LastStatus(server), [&](KivStatusList* status) {
            return ClientApiGetSchema(&server.m_control, form.GetName(), nullptr, nullptr, nullptr, groups.Get(), nullptr,
                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                status);
        });
        // Anything but a clean read, a warning too, leaves the form out.
        if (code >= 1) {
            names.Delete(i);
            if (parallel && names2 != nullptr) {
                names2->Delete(i);
            }
            // The next form moves into the place of the deleted one. Example: with A, B, C and B
            // refused at i = 1, C moves to 1; i drops to 0 and the loop raises it to 1, so C is
            // tested too.
            --i;
        }
    }
    return true;
}

bool CKivServerFormNamesPart::GetFormNamesByFieldIds(KivInternalIdList* fieldIds, CKivNameList& out, CKivError* error,
    uint32_t changedSince)
{
    CKivServer& server = KivServerOf(*this);
    OSKeepAwake awake(1);
    if (!server.HasLogin()) {
        return false;
    }
    const KivNameType emptyName = {};
    CKivApiNames names;
    const int32_t code = KivCallApi(CKivStatusTarget::LastStatus(server), [&](KivStatusList* status) {
        // The type word is the hidden flag alone, with no form type added, and the field ids do
        // the selecting. The names are neither sorted nor pruned here.
        return ClientApiGetListSchema(&server.m_control, changedSince, KIV_FORM_TYPE_HIDDEN, emptyName, fieldIds, nullptr,
            names.Get(), status);
    });
    PointError(error, &server.m_lastStatus);
    if (code >= 2) {
        TellError(error);
        return false;
    }
    // The first and only write to out, placed after the code test so that a refusal leaves it
    // alone.
    if (!out.SetFromApi(*names)) {
        KivNoteAnswerNotKept(&server.m_lastStatus);
        TellError(error);
        return false;
    }
    return true;
}

bool CKivServerFormNamesPart::GetFormFieldIds(const CKivNameType& form, CKivInternalIdList& out, uint32_t filter1, uint32_t filter2)
{
    CKivServer& server = KivServerOf(*this);
    OSKeepAwake awake(1);
    // Comes before out is emptied: an empty form name leaves the old ids in place, while a refused
    // call leaves out empty.
    if (form.IsEmpty()) {
        return false;
    }
    out.Free(true);
    CKivApiIds ids;
    const int32_t code = KivCallApi(CKivStatusTarget::LastStatus(server), [&](KivStatusList* status) {
        return ClientApiGetListField(&server.m_control, form.GetName(), filter1, filter2, ids.Get(), status);
    });
    if (code >= 2) {
        return false;
    }
    for (uint32_t i = 0; ids->internalIdList != nullptr && i < ids->numItems; ++i) {
        if (!out.Add(CKivInternalId(&ids->internalIdList[i]))) {
            return false;
        }
    }
    return true;
}

bool CKivServerFormNamesPart::CheckFormExists(const char* form, CKivStatusList* status)
{
    CKivServer& server = KivServerOf(*this);
    const CKivNameBuffer name(form);
    CKivApiStatus answer;
    // Asks for no part of the form, only for the code. The call is made directly and not through
    // KivCallApi, so its status has to be handed over by the Take below.
    const int32_t code = ClientApiGetSchema(&server.m_control, name.text, nullptr, nullptr, nullptr, nullptr, nullptr,
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
        answer.Get());
    CKivStatusTarget(status).Take(code, *answer);
    // A warning still means that the form is there, whereas RemoveUnreadableForms drops a form on
    // the same code 1.
    return code < 2;
}
