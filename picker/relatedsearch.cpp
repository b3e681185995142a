// The related-objects search: its entry points, the walk over the list, the scopes it follows
// once each, the reads it makes once per object, and what belongs to a form.

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "objectmodel/core/kvfmemory.h"
#include "objectmodel/definitions/kvffield.h"
#include "objectmodel/definitions/kvffieldlist.h"
#include "objectmodel/definitions/kvfschma.h"
#include "objectmodel/values/kvflimit.h"
#include "objectmodel/objects/kivcontainer.h"
#include "objectmodel/objects/kivcontainerinfo.h"
#include "objectmodel/objects/kivpackinglist.h"
#include "objectmodel/objects/kivreference.h"
#include "objectmodel/server/kivserver.h"
#include "picker/relatedsearchstate.h"
#include "picker/relatedstrings.h"
#include "platform/kivapi/kivcalls_lists.h"
#include "platform/kivapi/kivrec_server.h"
#include "platform/kivapi/kivresult.h"
#include "platform/kivapi/kivrec_values.h"
#include "platform/utf8.h"
#include "platform/ncmn/utf8text.h"

namespace {

// A form owns the containers that the form-owned steps ask for.
constexpr uint32_t kOwnerTypeForm = 2;
// The owner filter word of the form-owned container lists.
constexpr uint32_t kOwnedByFormFilter = 1024;
// The field-id list of a form asks for the data fields.
constexpr uint32_t kDataFields = 1;
// A field limit of characters.
constexpr int kCharacterLimit = 1;

// The progress message of a scope step for an object of that type; 0 for none.
UINT ScopeProgressMessage(ULONG type)
{
    // Forms have no entry because GetFormScopeInfo sends its own message; WalkScopes sends nothing
    // for a 0.
    switch (type) {
    case CServerUtil::ACTIVE_LINK: return IDS_RELATED_ACTIVE_LINK;
    case CServerUtil::FILTER: return IDS_RELATED_FILTER;
    case CServerUtil::ESCALATION: return IDS_RELATED_ESCALATION;
    case CServerUtil::ACTIVE_LINK_GUIDE: return IDS_RELATED_ACTIVE_LINK_GUIDE;
    case CServerUtil::FILTER_GUIDE: return IDS_RELATED_FILTER_GUIDE;
    case CServerUtil::APPLICATION: return IDS_RELATED_APPLICATION;
    case CServerUtil::PACKING_LIST: return IDS_RELATED_PACKING_LIST;
    default: return 0;
    }
}

} // namespace

namespace {

// Appends a folded character in the shortest of the one- to four-byte forms that UTF-8 uses,
// for every code below 2^21 (a raw byte's code too): the forms of distinct codes differ and
// none is the start of another, so that two keys are equal exactly when their characters are.
void AppendFoldedCode(std::string& key, char32_t code)
{
    if (code < 0x80) {
        key += static_cast<char>(code);
    } else if (code < 0x800) {
        // The high bits go into the first byte and the low six into the second. Code 0xE9 gives
        // 0xC0 | 3 and 0x80 | 0x29, the bytes 0xC3 0xA9.
        key += static_cast<char>(0xC0 | (code >> 6));
        key += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        key += static_cast<char>(0xE0 | (code >> 12));
        key += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        key += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        // Three bits here and six in each of the next three bytes make up the 21 bits. Code
        // 0x1F600 gives 0xF0 0x9F 0x98 0x80.
        key += static_cast<char>(0xF0 | ((code >> 18) & 0x07));
        key += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        key += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        key += static_cast<char>(0x80 | (code & 0x3F));
    }
}

} // namespace

std::string RelatedFoldName(const char* name)
{
    // A null name has the same key as an empty one.
    const char* text = name != nullptr ? name : "";
    std::string folded;
    const std::size_t length = std::strlen(text);
    // Folding keeps most names at their length; a short one needs no block.
    folded.reserve(length);
    for (const char* p = text; *p != '\0';) {
        // An ASCII letter folds to its lower case, as the full folding does.
        if (static_cast<unsigned char>(*p) < 0x80) {
            const char c = *p++;
            folded += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
            continue;
        }
        // The length is bounded by the terminating zero as well as by four, so that a character
        // cut off at the end of the name does not make the decoder read past it.
        const utf8::Decoded c = utf8::Decode(p, strnlen(p, 4));
        // With a length of zero p would never move, so the loop ends here and the key is what was
        // folded so far.
        if (c.length == 0) {
            break;
        }
        // Going to upper case first brings together lower-case letters that share one upper-case
        // letter; lowering alone would leave them with different keys.
        AppendFoldedCode(folded, ncmn::LowerCase(ncmn::UpperCase(c.code)));
        p += c.length;
    }
    return folded;
}

// The search state of one entry point: fresh at its start, dropped at its end.
class CRelatedObjects::CSearchRun
{
public:
    // A state left from an earlier call is replaced here, so that a run starts with no scope
    // entered and no read kept.
    explicit CSearchRun(CRelatedObjects& list) : m_list(list) { m_list.m_search = std::make_unique<CSearch>(); }
    // The destructor drops the state on each way out of the run, also when memory runs out in the
    // middle of a walk.
    ~CSearchRun() { m_list.m_search.reset(); }
    CSearchRun(const CSearchRun&) = delete;
    CSearchRun& operator=(const CSearchRun&) = delete;

private:
    CRelatedObjects& m_list;
};

CRelatedObjects::CSearch& CRelatedObjects::Search()
{
    // A call from outside a run, such as GetScopeRelatedInfo, gets its state here. That state
    // stays, with its entered scopes and reads, until the next run replaces it.
    if (m_search == nullptr) {
        m_search = std::make_unique<CSearch>();
    }
    return *m_search;
}

// ---- entry points ----

int CRelatedObjects::GetRelatedItems(CKivServer* server, int distMapFlag, CString* errorTarget)
{
    return RunSearch(server, distMapFlag, errorTarget, &CRelatedObjects::WalkWhileItGrows);
}

int CRelatedObjects::GetScopeRelatedItems(CKivServer* server, int distMapFlag, CString* errorTarget, int contentsOnly)
{
    // The steps read this flag from the member at whatever depth they run, so it has to be set
    // before the walk starts.
    m_contentsOnly = contentsOnly;
    return RunSearch(server, distMapFlag, errorTarget, &CRelatedObjects::WalkScopes);
}

int CRelatedObjects::GetScopeRelatedInfo(CRelatedItem& item)
{
    return KivOnOutOfMemory(0, [&] {
        // The item must be one of this list, and the server is the one that the last search was
        // given; without either the answer is 0.
        const int index = GetItemPos(item);
        if (index < 0 || m_server == nullptr) {
            return 0;
        }
        return GetScopeRelatedInfoOf(index);
    });
}

int CRelatedObjects::RunSearch(CKivServer* server, int distMapFlag, CString* errorTarget, int (CRelatedObjects::*walk)())
{
    // The steps take the server, the flag and the error target from these members, so they are set
    // before anything can report an error. The target is emptied so that no text of an earlier
    // search remains in it.
    m_server = server;
    m_distMapFlag = distMapFlag;
    m_errorTarget = errorTarget;
    if (m_errorTarget != nullptr) {
        m_errorTarget->Empty();
    }
    // Memory that runs out anywhere in the search ends it as a failed addition does.
    const int result = KivOnOutOfMemory(-1, [&] {
        // The run lives inside the guarded call, so its state is gone before the message about
        // exhausted memory is made below.
        const CSearchRun run(*this);
        SendStatusMessage(IDS_GETTING_RELATED, nullptr);
        // An empty list needs no server: the walk has nothing to do and the search succeeds.
        if (m_server == nullptr && GetCount() > 0) {
            SetErrorMessage(IDS_FIND_RELATED_ERROR);
            return 0;
        }
        return (this->*walk)();
    });
    // The walks return 0 or 1, so -1 can only mean that memory ran out, which has left no message
    // yet. Making the message can run out of memory as well, hence the second guard, whose result
    // does not matter.
    if (result < 0) {
        static_cast<void>(KivOnOutOfMemory(0, [&] {
            SetErrorMessage(IDS_FIND_RELATED_ERROR);
            return 0;
        }));
    }
    ClearStatusMessage();
    // Callers see only 0 and 1; the -1 is folded into a failure.
    return result < 0 ? 0 : result;
}

int CRelatedObjects::WalkWhileItGrows()
{
    // The count is read again before each item: the steps append to the list.
    for (int i = 0; i < GetCount(); ++i) {
        // The next item's reads are hinted at while this one is worked on. It is only a hint, and
        // a position past the end is allowed.
        PrefetchReadsOf(i + 1);
        // Scopes put off at the depth limit are finished before the next item, so that their
        // additions stand in the list ahead of whatever that item adds.
        if (GetRelatedInfoOf(i) == 0 || FollowPutOffScopes() == 0) {
            return 0;
        }
    }
    return 1;
}

int CRelatedObjects::WalkScopes()
{
    // Only the items that were in the list at the call; the steps follow what they add.
    const int count = GetCount();
    // With three items at the call, positions 0 to 2 are walked even if the list has grown to
    // fifty by the end.
    for (int i = 0; i < count; ++i) {
        PrefetchReadsOf(i + 1);
        const CRelatedItem& item = *GetItem(i);
        if (const UINT message = ScopeProgressMessage(item.GetType())) {
            SendStatusMessage(message, item.GetName());
        }
        if (GetScopeRelatedInfoOf(i) == 0 || FollowPutOffScopes() == 0) {
            return 0;
        }
    }
    return 1;
}

// ---- the walk and the scopes ----

void CRelatedObjects::PrefetchReadsOf(int index) const
{
    // The null test is what lets the walks ask for the item after the last one.
    const CRelatedItem* item = GetItem(index);
    if (item == nullptr || m_search == nullptr) {
        return;
    }
    const CSearch& search = *m_search;
    const std::uint32_t hash = CGNStringMap<int>::HashOf(item->GetName());
    switch (item->GetType()) {
    case CServerUtil::FORM:
        search.forms.Prefetch(hash);
        break;
    case CServerUtil::ACTIVE_LINK:
        search.activeLinks.Prefetch(hash);
        break;
    case CServerUtil::FILTER:
        search.filters.Prefetch(hash);
        break;
    case CServerUtil::ESCALATION:
        search.escalations.Prefetch(hash);
        break;
    case CServerUtil::ACTIVE_LINK_GUIDE:
    case CServerUtil::FILTER_GUIDE:
    case CServerUtil::APPLICATION:
    case CServerUtil::PACKING_LIST:
    case CServerUtil::WEB_SERVICE:
        // Guides, applications, packing lists and web services are all read by ReadContainer and
        // so share one map.
        search.containers.Prefetch(hash);
        break;
    default:
        break;
    }
}

int CRelatedObjects::GetRelatedInfoOf(int index)
{
    // A result of 0 ends the walk. For most types the forms that the item names are added first,
    // and its scope is followed only if that did not fail.
    const CRelatedItem& item = *GetItem(index);
    const char* name = item.GetName();
    switch (item.GetType()) {
    case CServerUtil::FORM:
        SendStatusMessage(IDS_RELATED_FORM, name);
        return GetFormScopeInfo(index);
    case CServerUtil::ACTIVE_LINK:
        SendStatusMessage(IDS_RELATED_ACTIVE_LINK, name);
        // The message has just been sent, so the scope step is told not to send it again.
        return GetRelatedForms(index) != 0 ? GetActiveLinkScopeInfo(index, false) : 0;
    case CServerUtil::FILTER:
        SendStatusMessage(IDS_RELATED_FILTER, name);
        return GetRelatedForms(index) != 0 ? GetFilterScopeInfo(index, false) : 0;
    case CServerUtil::ESCALATION:
        SendStatusMessage(IDS_RELATED_ESCALATION, name);
        return GetRelatedForms(index);
    case CServerUtil::ACTIVE_LINK_GUIDE:
        SendStatusMessage(IDS_RELATED_ACTIVE_LINK_GUIDE, name);
        return GetRelatedForms(index) != 0 ? GetActiveLinkGuideScopeInfo(index) : 0;
    case CServerUtil::FILTER_GUIDE:
        SendStatusMessage(IDS_RELATED_FILTER_GUIDE, name);
        return GetRelatedForms(index) != 0 ? GetFilterGuideScopeInfo(index) : 0;
    case CServerUtil::APPLICATION:
        SendStatusMessage(IDS_RELATED_APPLICATION, name);
        // Only the application's forms are added here. Their scopes need no step of their own,
        // since this walk reaches each appended form as an item.
        return GetRelatedForms(index);
    case CServerUtil::PACKING_LIST:
        SendStatusMessage(IDS_RELATED_PACKING_LIST, name);
        return GetPackListObjects(index);
    case CServerUtil::DIST_MAP:
        // Without the flag a distribution mapping stays in the list but names no forms.
        if (m_distMapFlag == 0) {
            return 1;
        }
        SendStatusMessage(IDS_RELATED_DIST_MAPPING, name);
        return GetRelatedForms(index);
    case CServerUtil::WEB_SERVICE:
        SendStatusMessage(IDS_RELATED_WEB_SERVICE, name);
        return GetRelatedForms(index);
    default:
        return 1;
    }
}

int CRelatedObjects::GetScopeRelatedInfoOf(int index)
{
    // Unlike GetRelatedInfoOf, this adds no forms that a rule or a guide is attached to; it
    // follows only what the item itself uses or contains. Types without a scope succeed with
    // nothing done.
    switch (GetItem(index)->GetType()) {
    case CServerUtil::FORM:
        return GetFormScopeInfo(index);
    case CServerUtil::ACTIVE_LINK:
        return GetActiveLinkScopeInfo(index);
    case CServerUtil::FILTER:
        return GetFilterScopeInfo(index);
    case CServerUtil::ESCALATION:
        return GetEscalationScopeInfo(index);
    case CServerUtil::ACTIVE_LINK_GUIDE:
        return GetActiveLinkGuideScopeInfo(index);
    case CServerUtil::FILTER_GUIDE:
        return GetFilterGuideScopeInfo(index);
    case CServerUtil::APPLICATION:
        return GetApplicationScopeInfo(index);
    case CServerUtil::PACKING_LIST:
        return GetPackListScopeInfo(index);
    default:
        return 1;
    }
}

bool CRelatedObjects::EnterScope(int index)
{
    // One bit is kept for each position in the list, so positions must not change while the state
    // lives. Index 70 is bit 6 of word 1. The answer is true the first time only, which is what
    // ends circles among scopes.
    std::vector<uint64_t>& entered = Search().entered;
    const std::size_t word = static_cast<std::size_t>(index) / 64;
    const uint64_t bit = uint64_t{1} << (static_cast<std::size_t>(index) % 64);
    if (word >= entered.size()) {
        // The room is made for the whole list at once, so that it seldom has to grow. With 200
        // items and index 70 it is 200 / 64 + 1 = 4 words, enough for positions 0 to 255. New
        // words are zero, that is, not entered.
        entered.resize(std::max(static_cast<std::size_t>(GetCount()), static_cast<std::size_t>(index)) / 64 + 1, 0);
    }
    if ((entered[word] & bit) != 0) {
        return false;
    }
    entered[word] |= bit;
    return true;
}

int CRelatedObjects::FollowScope(int index)
{
    CSearch& search = Search();
    // Each nested scope uses the call stack, so beyond the limit only the position is noted. The 1
    // means that nothing failed, not that the scope is done.
    if (search.depth >= CSearch::kMaxDepth) {
        search.putOff.push_back(index);
        return 1;
    }
    ++search.depth;
    const int result = GetScopeRelatedInfoOf(index);
    --search.depth;
    return result;
}

int CRelatedObjects::FollowPutOffScopes()
{
    CSearch& search = Search();
    // Following one scope can put off others, so the size is read again each time and the position
    // is taken out by value before the vector can grow. A position noted twice does no harm, since
    // its scope is entered once.
    while (search.nextPutOff < search.putOff.size()) {
        const int index = search.putOff[search.nextPutOff++];
        if (FollowScope(index) == 0) {
            return 0;
        }
    }
    // The queue is emptied only after the last entry, so that nextPutOff stays right while entries
    // are being appended.
    search.putOff.clear();
    search.nextPutOff = 0;
    return 1;
}

int CRelatedObjects::AddUniqueItem(const char* name, CServerUtil::OBJECT_TYPE type)
{
    // For a name that is in the list already the result is its position there, which callers use
    // to follow its scope. A negative result is a failure, and the message for it is set here so
    // that callers need only return 0.
    const int index = AppendUnique(name, static_cast<ULONG>(type));
    if (index < 0) {
        SetErrorMessage(IDS_FIND_RELATED_ERROR);
        return -1;
    }
    return index;
}

void CRelatedObjects::LastStatusToErrorString()
{
    CKivStatusToErrorString(m_server != nullptr ? m_server->GetLastStatus() : nullptr);
}

void CRelatedObjects::EndOnOutOfMemoryInLastStatus()
{
    // Callers return 1 after a failed list call, which would pass over exhausted memory as if it
    // were an unreadable object; the status is therefore handed on first.
    if (CKivStatusList* status = m_server != nullptr ? m_server->GetLastStatus() : nullptr) {
        RelatedEndOnOutOfMemory(*status);
    }
}

bool RelatedRanOutOfMemory(CKivStatusList& status)
{
    // The entry about memory need not be the first one, so the whole list is looked through.
    for (int i = 0; i < status.GetCount(); ++i) {
        if (const CKivStatusStruct* entry = status.GetAt(i);
            entry != nullptr && entry->GetMessageNum() == KIV_MSG_NO_MEMORY) {
            return true;
        }
    }
    return false;
}

// ---- the reads, each object once ----

template <class Record, class Reads>
const CRelatedObjects::CRuleRead* CRelatedObjects::ReadRule(Reads& reads, const char* name,
    unsigned char (CRelatedObjects::*get)(CKivServer*, Record&))
{
    // The entry is made at the first request and kept whether the read succeeds or fails, so that
    // a rule that cannot be read is not asked of the server again.
    const auto [rule, made] = CSearch::FindOrMake(reads, name != nullptr ? name : "");
    if (made) {
        // The record lives for the read only: the search keeps what its later steps need.
        Record record;
        record.SetName(name);
        rule->loaded = (this->*get)(m_server, record) != 0;
        // The text is kept with the entry because m_apiErrorText is shared by the reads and is
        // overwritten by the next one.
        rule->statusText = Search().KeepText(m_apiErrorText.CStr());
        if (rule->loaded) {
            TakeRule(record, *rule);
        }
    }
    // The text is put back on each request, a repeated one too, so that a caller's
    // GetapiErrorString reports this object and not the one read last.
    m_apiErrorText = rule->statusText.CStr();
    // Callers hold on to this pointer while they follow scopes that read more rules, so an entry
    // must keep its place when the map grows.
    return rule->loaded ? rule : nullptr;
}

const CRelatedObjects::CRuleRead* CRelatedObjects::ReadActiveLink(const char* name)
{
    return ReadRule(Search().activeLinks, name, &CRelatedObjects::GetActiveLinkREL);
}

const CRelatedObjects::CRuleRead* CRelatedObjects::ReadFilter(const char* name)
{
    return ReadRule(Search().filters, name, &CRelatedObjects::GetFilterREL);
}

const CRelatedObjects::CRuleRead* CRelatedObjects::ReadEscalation(const char* name)
{
    return ReadRule(Search().escalations, name, &CRelatedObjects::GetFormListREL);
}

const CRelatedObjects::CFormRead* CRelatedObjects::ReadForm(const char* name, CGNString& statusText)
{
    CSearch::CFormEntry& entry = *CSearch::FindOrMake(Search().forms, name != nullptr ? name : "").first;
    CFormRead* form = &entry.form;
    // The entry also holds the form's query menus and can exist before the form is read, so
    // finding an entry does not show that a read was made; this flag does. It is set before the
    // read, and a failure is therefore not repeated either.
    if (!entry.formMade) {
        entry.formMade = true;
        FormStructREL record;
        record.SetName(name);
        form->loaded = GetFormREL(m_server, record) != 0;
        form->statusText = Search().KeepText(record.statusText.CStr());
        if (form->loaded) {
            form->isJoin = record.isJoin;
            if (record.isJoin) {
                CSearch& search = Search();
                search.scratch.clear();
                // The members are gathered in the scratch space, A before B, and then kept as one
                // run; GetRelatedFormsForJoin follows them in this order.
                CRelatedNames::Append(search.scratch, record.memberA.GetName());
                CRelatedNames::Append(search.scratch, record.memberB.GetName());
                form->members = search.KeepScratch();
            }
            form->forms = KeepNames(record.forms);
        }
    }
    statusText = form->statusText.CStr();
    return form->loaded ? form : nullptr;
}

const CRelatedObjects::CContainerRead* CRelatedObjects::ReadContainer(const char* name, CGNString& statusText)
{
    const char* key = name != nullptr ? name : "";
    const auto [read, made] = CSearch::FindOrMake(Search().containers, key);
    if (made) {
        // The packing list class serves here as the reader of each kind of container, guides and
        // applications included. Only the owner type, the owners and the references outlive it.
        CKivPackingList container;
        CKivStatusList status;
        read->loaded = container.LoadFromServer(m_server, key, &status);
        if (read->loaded) {
            read->ownerType = container.GetOwnerType();
            read->owners = KeepNames(container.GetOwnerList());
            read->references = KeepReferences(container.GetReferenceList());
        } else {
            // Exhausted memory is looked for before the failure is kept as a text, since callers
            // pass over an unreadable container and go on.
            RelatedEndOnOutOfMemory(status);
            CGNString text;
            status.GetFullText(text);
            read->statusText = Search().KeepText(text.CStr());
        }
    }
    statusText = read->statusText.CStr();
    return read->loaded ? read : nullptr;
}

int CRelatedObjects::AddNames(const CRelatedNames& names, CServerUtil::OBJECT_TYPE type)
{
    // The lookups for all names are hinted at first and made in a second pass, which lets the
    // memory accesses overlap. The additions do not depend on the hints.
    for (const CRelatedNames::CEntry& name : names) {
        PrefetchItem(name.name, type);
    }
    for (const CRelatedNames::CEntry& name : names) {
        if (AddUniqueItem(name.name, type) < 0) {
            return 0;
        }
    }
    return 1;
}

// ---- the forms that an item names ----

int CRelatedObjects::GetRelatedForms(int index)
{
    const CRelatedItem& item = *GetItem(index);
    const char* name = item.GetName();
    switch (item.GetType()) {
    case CServerUtil::FORM: {
        // A form that cannot be read names no forms, and leaves no text of its own.
        CGNString statusText;
        const CFormRead* form = ReadForm(name, statusText);
        return form != nullptr ? AddNames(form->forms, CServerUtil::FORM) : 1;
    }
    case CServerUtil::ACTIVE_LINK:
    case CServerUtil::FILTER:
    case CServerUtil::ESCALATION: {
        const CRuleRead* rule = item.GetType() == CServerUtil::ACTIVE_LINK ? ReadActiveLink(name)
            : item.GetType() == CServerUtil::FILTER                         ? ReadFilter(name)
                                                                            : ReadEscalation(name);
        // The rule is passed over after its text is recorded; the 1 keeps the walk going.
        if (rule == nullptr) {
            GetapiErrorString();
            return 1;
        }
        return AddNames(rule->forms, CServerUtil::FORM);
    }
    case CServerUtil::ACTIVE_LINK_GUIDE:
    case CServerUtil::FILTER_GUIDE:
    case CServerUtil::WEB_SERVICE: {
        CGNString statusText;
        const CContainerRead* container = ReadContainer(name, statusText);
        if (container == nullptr || container->ownerType != kOwnerTypeForm || container->owners.Empty()) {
            return 1;
        }
        // Only the first owner is added: a guide owned by forms A and B brings in A alone.
        // Containers that forms do not own, or with no owner, bring in none.
        return AddUniqueItem((*container->owners.begin()).name, CServerUtil::FORM) >= 0 ? 1 : 0;
    }
    case CServerUtil::APPLICATION: {
        CGNString statusText;
        const CContainerRead* container = ReadContainer(name, statusText);
        if (container == nullptr) {
            return 1;
        }
        for (const CRelatedNames::CEntry& reference : container->references) {
            // Only references to forms are taken, and they are just added; AddApplicationForms is
            // the step that also follows their scopes.
            if (reference.tag == kKivRefForm && AddUniqueItem(reference.name, CServerUtil::FORM) < 0) {
                return 0;
            }
        }
        return 1;
    }
    case CServerUtil::DIST_MAP:
        return AddFormsInDistMapToList(name);
    default:
        return 1;
    }
}

// ---- form scope ----

int CRelatedObjects::GetFormScopeInfo(int index)
{
    // The scope is marked before any work is done, so that forms that lead back to each other
    // through joins or applications are each worked through once.
    if (!EnterScope(index)) {
        return 1;
    }
    // The item's own name: the list grows below.
    const CGNString name(GetItem(index)->GetName());
    SendStatusMessage(IDS_RELATED_FORM, name);
    // The order of the steps is the order of the list. The members of a join come first, with all
    // that their scopes add, and then the forms that the definition names. The first step to
    // return 0 ends the whole scope.
    if (GetRelatedFormsForJoin(index) == 0 || GetRelatedForms(index) == 0) {
        return 0;
    }
    SendStatusMessageForParts(IDS_PART_FILTERS, name);
    if (GetRelatedFilters(index) == 0) {
        return 0;
    }
    SendStatusMessageForParts(IDS_PART_ESCALATIONS, name);
    if (GetRelatedEscalations(index) == 0) {
        return 0;
    }
    SendStatusMessageForParts(IDS_PART_ACTIVE_LINKS, name);
    if (GetRelatedActiveLinks(index) == 0) {
        return 0;
    }
    SendStatusMessageForParts(IDS_PART_MENUS, name);
    if (GetRelatedMenus(index) == 0) {
        return 0;
    }
    // Mappings cost a step only when the caller of the search asked for them.
    if (m_distMapFlag != 0) {
        SendStatusMessageForParts(IDS_PART_DIST_MAPPINGS, name);
        if (GetRelatedMappings(index) == 0) {
            return 0;
        }
    }
    SendStatusMessageForParts(IDS_PART_ACTIVE_LINK_GUIDES, name);
    if (GetRelatedActiveLinkGuides(index) == 0) {
        return 0;
    }
    SendStatusMessageForParts(IDS_PART_FILTER_GUIDES, name);
    if (GetRelatedFilterGuides(index) == 0) {
        return 0;
    }
    SendStatusMessageForParts(IDS_PART_WEB_SERVICES, name);
    return GetRelatedWebServices(index);
}

int CRelatedObjects::GetRelatedFormsForJoin(int index)
{
    CGNString statusText;
    const CFormRead* form = ReadForm(GetItem(index)->GetName(), statusText);
    if (form == nullptr) {
        // The text of an unreadable form is recorded here, and GetRelatedForms, which comes next,
        // says nothing for the same form. The remaining steps still run, since they ask the server
        // by the form's name.
        SetErrorText(statusText);
        return 1;
    }
    if (!form->isJoin) {
        return 1;
    }
    // A member is followed even when it was in the list already; its scope runs once.
    for (const CRelatedNames::CEntry& member : form->members) {
        const int memberIndex = AddUniqueItem(member.name, CServerUtil::FORM);
        // The whole scope of one member is followed before the next member is added, unless the
        // depth limit puts it off.
        if (memberIndex < 0 || FollowScope(memberIndex) == 0) {
            return 0;
        }
    }
    return 1;
}

int CRelatedObjects::AddFormRuleNames(int index, RuleListCall call, CServerUtil::OBJECT_TYPE type)
{
    CKivApiResult<KivNameList, ClientApiFreeNameList> names;
    // A list that cannot be read adds nothing and does not end the search. The result holder frees
    // the names on each way out.
    if (!ListFormRules(call, GetItem(index)->GetName(), *names)) {
        return 1;
    }
    return AddApiNames(*names, type);
}

int CRelatedObjects::GetRelatedFilters(int index)
{
    return AddFormRuleNames(index, ClientApiGetListFilter, CServerUtil::FILTER);
}

int CRelatedObjects::GetRelatedEscalations(int index)
{
    return AddFormRuleNames(index, ClientApiGetListEscalation, CServerUtil::ESCALATION);
}

int CRelatedObjects::GetRelatedActiveLinks(int index)
{
    CKivApiResult<KivNameList, ClientApiFreeNameList> names;
    if (!ListFormRules(ClientApiGetListActiveLink, GetItem(index)->GetName(), *names)) {
        return 1;
    }
    // Their reads are looked up below, after the names are added.
    for (uint32_t i = 0; names->nameList != nullptr && i < names->numItems; ++i) {
        // Null list pointers are tested for in each of these loops, so that a count alone is never
        // trusted to mean names.
        const CRelatedNameText name(names->nameList[i]);
        Search().activeLinks.Prefetch(CGNStringMap<int>::HashOf(static_cast<const char*>(name)));
    }
    if (AddApiNames(*names, CServerUtil::ACTIVE_LINK) == 0) {
        return 0;
    }
    // The links are read as a group after all the names are in the list. ReadActiveLink below then
    // finds the reads already made, and reads singly whatever has no entry yet.
    ReadActiveLinksTogether(*names);
    for (uint32_t i = 0; names->nameList != nullptr && i < names->numItems; ++i) {
        const CRelatedNameText name(names->nameList[i]);
        const CRuleRead* rule = ReadActiveLink(name);
        // An active link that cannot be read is recorded and passed over, as every other
        // object that cannot be read.
        if (rule == nullptr) {
            GetapiErrorString();
            continue;
        }
        // Only the menus are taken here. The guides that a link calls are left to
        // FollowActiveLinkScope, when the link is followed itself.
        if (AddActionMenus(rule->actions) == 0) {
            return 0;
        }
    }
    return 1;
}

// ---- menus ----

int CRelatedObjects::GetRelatedMenus(int index)
{
    const char* form = GetItem(index)->GetName();
    // Every field of the form in one read where the server answers one; else, or when that
    // read fails, the fields are listed and read one by one, so that a failure reads as it
    // always has.
    CKivInternalIdList fieldIds;
    std::unique_ptr<CKivBaseFieldList> fields;
    if (m_server->IsVersionAbove44()) {
        fields.reset(
            CKivSchema::LoadFields(m_server, form, nullptr, nullptr, nullptr, false, false, false, &fieldIds));
    }
    if (fields == nullptr) {
        // Ids that a failed common read may have left are freed, so that they do not mix with the
        // list asked for next.
        fieldIds.Free(true);
        if (!m_server->GetFormFieldIds(CKivNameType(form), fieldIds, kDataFields, 0)) {
            EndOnOutOfMemoryInLastStatus();
            return 1;
        }
    }
    // The fields are null when the common read was not made or failed; the ids then decide alone,
    // and each field is loaded singly.
    if (AddFieldMenusToList(index, fieldIds, fields.get()) == 0) {
        return 0;
    }
    return AddMenusToList(index);
}

int CRelatedObjects::AddFieldMenusToList(int index, CKivInternalIdList& fieldIds, const CKivBaseFieldList* read)
{
    const CKivNameType form(GetItem(index)->GetName());
    // The fields read already stand in the order of their ids; the others are read here.
    int nextRead = 0;
    for (int i = 0; i < fieldIds.GetCount(); ++i) {
        // GetAt walks on from the last id: the list is linked.
        const uint32_t id = fieldIds.GetAt(i)->GetId();
        CKivBaseField* field = nullptr;
        std::unique_ptr<CKivBaseField> loaded;
        // The two lists are walked side by side, and nextRead moves only on an equal id. With ids
        // 1, 7, 8 and read fields 1, 8, field 1 is taken, 7 is loaded singly and 8 is taken. This
        // needs the same order in both lists.
        if (read != nullptr && nextRead < read->GetCount() && read->GetAt(nextRead)->GetFieldId() == id) {
            field = read->GetAt(nextRead++);
        } else {
            CKivStatusList status;
            // A field loaded singly belongs to this turn of the loop and is freed at its end,
            // while a field from the common read stays with its list.
            loaded.reset(LoadFieldFromServer(form, id, m_server, &status, nullptr, false, false, false));
            if (loaded == nullptr) {
                RelatedEndOnOutOfMemory(status);
                // One unreadable field is recorded and the others are still looked at.
                CKivStatusToErrorString(&status);
                continue;
            }
            field = loaded.get();
        }
        if (AddFieldMenu(*field) == 0) {
            return 0;
        }
    }
    return 1;
}

int CRelatedObjects::AddFieldMenu(CKivBaseField& field)
{
    const CKivDataField* data = field.AsDataField();
    CKivNameType menuName;
    // Only a character field whose limit names a menu has one to add. The null test has to stand
    // before the limits are reached through the pointer.
    if (field.GetApiDataType() != KIV_DATA_TYPE_CHAR || data == nullptr
        || data->GetLimits().GetLimitKind() != kCharacterLimit || !data->GetLimits().GetCharMenuName(menuName)
        || menuName.IsEmpty()) {
        return 1;
    }
    // A menu that does not load is passed over without a text.
    if (ReadMenu(menuName.GetName()).loaded && AddUniqueItem(menuName.GetName(), CServerUtil::MENU) < 0) {
        return 0;
    }
    return 1;
}

int CRelatedObjects::AddMenusToList(int index)
{
    // Unlike a single menu that does not load, a failure here ends the search.
    if (!ListMenus()) {
        return 0;
    }
    const CSearch& search = Search();
    // The lookup makes no entry, so a form that no menu was noted for simply has nothing to add.
    const CSearch::CFormEntry* entry = search.forms.Find(GetItem(index)->GetName());
    if (const CRelatedRun<CRelatedText>* menus = entry != nullptr ? &entry->queryMenus : nullptr) {
        for (const CRelatedText& menu : *menus) {
            PrefetchItem(menu, CServerUtil::MENU);
        }
        for (const CRelatedText& menu : *menus) {
            if (AddUniqueItem(menu, CServerUtil::MENU) < 0) {
                return 0;
            }
        }
    }
    // The menus are read once for every form: the text of the last one that did not load
    // stands as each form's.
    if (search.menuFailed) {
        SetErrorText(search.lastMenuFailure);
    }
    return 1;
}

int CRelatedObjects::GetRelatedActiveLinkMenus(CKivActionList& actions)
{
    return AddActionMenus(KeepActions(actions));
}

int CRelatedObjects::AddActionMenus(const CRelatedNames& actions)
{
    // The first pass only hints at the menu reads and the list lookups that the second pass makes;
    // actions with other tags are skipped in both.
    for (const CRelatedNames::CEntry& action : actions) {
        if (action.tag == kRelatedMenu) {
            Search().menus.Prefetch(CGNStringMap<int>::HashOf(action.name));
            PrefetchItem(action.name, CServerUtil::MENU);
        }
    }
    for (const CRelatedNames::CEntry& action : actions) {
        // A menu that does not load is passed over without a text.
        if (action.tag == kRelatedMenu && ReadMenu(action.name).loaded
            && AddUniqueItem(action.name, CServerUtil::MENU) < 0) {
            return 0;
        }
    }
    return 1;
}

int CRelatedObjects::AddActiveLinkMenus(ActiveLinkStructREL& record)
{
    // The menus of the actions stand in the list before those of the else actions.
    if (GetRelatedActiveLinkMenus(record.ifActions) == 0) {
        return 0;
    }
    return GetRelatedActiveLinkMenus(record.elseActions);
}

// ---- containers that a form owns ----

int CRelatedObjects::AddContainersOwnedByForm(int index, uint32_t containerType, CServerUtil::OBJECT_TYPE type)
{
    const CRelatedItem& item = *GetItem(index);
    // Older servers are not asked for containers at all, and the form's scope goes on with the
    // next step.
    if (item.GetType() != CServerUtil::FORM || !m_server->IsVersion4OrLater()) {
        return 1;
    }
    // The containers of every kind that the form owns come in one read; when it fails, each
    // kind is listed on its own, so that a failure reads as it always has.
    if (const CRelatedNames* owned = ReadContainersOwnedByForm(item.GetName())) {
        // The one read holds the containers of all kinds, so each caller picks out its own by the
        // tag. The first loop only hints at the lookups of the second.
        for (const CRelatedNames::CEntry& container : *owned) {
            if (container.tag == containerType) {
                PrefetchItem(container.name, type);
            }
        }
        for (const CRelatedNames::CEntry& container : *owned) {
            if (container.tag == containerType && AddUniqueItem(container.name, type) < 0) {
                return 0;
            }
        }
        return 1;
    }
    // The structure starts as zeros and the copy leaves its last byte alone, so the owner name is
    // terminated even when the form's name fills it.
    KivContainerOwnerStruct owner{};
    owner.type = kOwnerTypeForm;
    std::strncpy(owner.ownerName, item.GetName(), sizeof owner.ownerName - 1);
    // The list holds a pointer to the local owner, so both must live until the call below has
    // returned.
    const KivContainerOwnerList owners{1, &owner};
    CKivContainerInfoList containers;
    if (!m_server->GetContainerList(containers, containerType, kOwnedByFormFilter, &owners, 0, true)) {
        // Exhausted memory is looked for first; otherwise the failed list is passed over and this
        // kind adds nothing.
        EndOnOutOfMemoryInLastStatus();
        return 1;
    }
    for (int i = 0; i < containers.GetCount(); ++i) {
        if (AddUniqueItem(containers.GetAt(i)->GetName(), type) < 0) {
            return 0;
        }
    }
    return 1;
}

// Each kind of guide is asked for by its own container type, so that each guide is added once,
// as what it is.
int CRelatedObjects::GetRelatedActiveLinkGuides(int index)
{
    return AddContainersOwnedByForm(index, kKivContainerGuide, CServerUtil::ACTIVE_LINK_GUIDE);
}

int CRelatedObjects::GetRelatedFilterGuides(int index)
{
    return AddContainersOwnedByForm(index, kKivContainerFilterGuide, CServerUtil::FILTER_GUIDE);
}

int CRelatedObjects::GetRelatedWebServices(int index)
{
    // Web services need a newer server than the other containers, so this test comes before the
    // general one; an older server gives 1 with nothing added.
    if (!m_server->IsVersionAbove50()) {
        return 1;
    }
    return AddContainersOwnedByForm(index, kKivContainerWebService, CServerUtil::WEB_SERVICE);
}
