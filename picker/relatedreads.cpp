// The related-objects search's own reads of active links, filters, escalations and forms, and
// its steps over distributed mappings (each mapping read once in a search).

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "objectmodel/core/kvfmemory.h"
#include "objectmodel/definitions/kvfguide.h"
#include "objectmodel/objects/kivdistmap.h"
#include "objectmodel/objects/kivpackinglist.h"
#include "objectmodel/objects/kivreference.h"
#include "objectmodel/server/kivcallbracket.h"
#include "objectmodel/server/kivmatchall.h"
#include "objectmodel/server/kivnamecache.h"
#include "objectmodel/server/kivserver.h"
#include "picker/relatedobjects.h"
#include "picker/relatedsearchstate.h"
#include "platform/kivapi/kivcalls_activelink.h"
#include "platform/kivapi/kivcalls_container.h"
#include "platform/kivapi/kivcalls_entry.h"
#include "platform/kivapi/kivcalls_escalation.h"
#include "platform/kivapi/kivcalls_filter.h"
#include "platform/kivapi/kivcalls_form.h"
#include "platform/kivapi/kivcalls_lists.h"
#include "platform/kivapi/kivcalls_menu.h"
#include "platform/kivapi/kivrec_container.h"
#include "platform/kivapi/kivrec_entry.h"
#include "platform/kivapi/kivrec_form.h"
#include "platform/kivapi/kivrec_menu.h"
#include "platform/kivapi/kivresult.h"
#include "platform/ncmn/mbstring.h"

namespace {

using CActiveLinkActions = CKivApiResult<KivActiveLinkActionList, ClientApiFreeActiveLinkActionList>;
using CFilterActions = CKivApiResult<KivFilterActionList, ClientApiFreeFilterActionList>;
using CFormAttachment = CKivApiResult<KivWorkflowConnect, ClientApiFreeWorkflowConnect>;
using CPropResult = CKivApiResult<KivPropList, ClientApiFreePropList>;
using CSchemaPart = CKivApiResult<KivSchemaPart, ClientApiFreeSchemaPart>;
using CCompound = CKivApiResult<KivCompoundSchema, ClientApiFreeCompoundSchema>;
using CNames = CKivApiResult<KivNameList, ClientApiFreeNameList>;
using CActionLists = CKivApiResult<KivActiveLinkActionListList, ClientApiFreeActionListList>;
using CTexts = CKivApiResult<KivTextList, ClientApiFreeTextList>;

// The owner type of a container that forms own.
constexpr uint32_t kOwnerTypeForm = 2;
// The form attachment that lists the forms by name.
constexpr uint32_t kConnectByForms = 1;
// The selector of a form's second part that names no member form, beside 0.
constexpr uint32_t kSelectorNoMember = 3;
// What a run-process command that transfers through a distributed mapping begins with.
constexpr char kDistributedTransfer[] = "Distributed-Transfer";

// A name field of a record as a string (it stops at the terminator or the field's end).
std::string NameOf(const KivNameType& name)
{
    return std::string(name, strnlen(name, sizeof name));
}

// The name (field 8) of an entry of the mapping form; null when it holds no text.
const char* MappingNameOf(const KivEntryListFieldValueStruct& row)
{
    constexpr uint32_t kNameField = 8;
    const KivFieldValueList* values = row.entryValues;
    for (uint32_t i = 0; values != nullptr && values->fieldValueList != nullptr && i < values->numItems; ++i) {
        if (values->fieldValueList[i].fieldId == kNameField) {
            return KivDistText(values->fieldValueList[i].value);
        }
    }
    return nullptr;
}

// One of the search's own reads, run through the call bracket without its timing:
//   COwnRead read(text);
//   if (!read.Took(KivCallApi(read.Target(), [&](KivStatusList* status) { ... }, kOwnRead))) ...
// Took is true when the call succeeded (a warning included); else the status entries joined by
// CR LF are in text, which is emptied first. A call that ran out of memory ends the search.
class COwnRead
{
public:
    // A read whose failure's text is not kept.
    COwnRead() : m_text(m_unkept) {}
    explicit COwnRead(CGNString& text) : m_text(text) { m_text.Empty(); }
    CKivStatusTarget Target() { return CKivStatusTarget(&m_status, KivStatusRule::kOnFailure); }
    bool Took(int32_t code)
    {
        if (code < 2) {
            return true;
        }
        RelatedEndOnOutOfMemory(m_status);
        m_status.GetFullText(m_text);
        return false;
    }

private:
    CGNString m_unkept;
    CGNString& m_text;
    CKivStatusList m_status;
};
constexpr KivCallTiming kOwnRead = KivCallTiming::kUntimed;

// The forms of an attachment into forms (emptied first). An attachment of kind 0 or without a
// list names no forms.
bool TakeForms(const KivWorkflowConnect& attachment, CKivNameList& forms)
{
    forms.Free(true);
    if (attachment.type == 0 || attachment.formList == nullptr) {
        return true;
    }
    const KivNameList& names = *attachment.formList;
    for (uint32_t i = 0; names.nameList != nullptr && i < names.numItems; ++i) {
        CKivNameType name;
        name.SetName(names.nameList[i]);
        if (!forms.Add(name)) {
            return false;
        }
    }
    return true;
}

// Actions converted from the records into out (emptied first): an active link's, or a filter's
// (marked as such).
template <class Records>
bool TakeActions(const Records& records, CKivActionList& out)
{
    out.Free(true);
    for (uint32_t i = 0; records.actionList != nullptr && i < records.numItems; ++i) {
        // Made empty and then set, so that a payload that cannot be kept fails the conversion
        // rather than leaving an empty action.
        CKivActionStruct* action;
        bool set = false;
        if constexpr (std::is_same_v<Records, KivActiveLinkActionList>) {
            action = KivNew<CKivActionStruct>();
            set = action != nullptr && action->SetFromActiveLinkRecord(records.actionList[i]);
        } else {
            action = KivNew<CKivActionStruct>(static_cast<const KivFilterAction*>(nullptr), true);
            set = action != nullptr && action->SetFromFilterRecord(records.actionList[i]);
        }
        if (!set) {
            delete action;
            return false;
        }
        if (!out.Adopt(action)) {
            return false;
        }
    }
    return true;
}

// What a read of an active link or a filter answers: the form attachment and both action
// lists, which become the record's forms and actions. presetKind sets the attachment's kind
// word to forms before the call.
template <class ActionResult>
struct CRuleAnswer
{
    explicit CRuleAnswer(bool presetKind)
    {
        if (presetKind) {
            forms->type = kConnectByForms;
        }
    }

    template <class Record>
    bool TakeInto(Record& record) const
    {
        return TakeForms(*forms, record.forms) && TakeActions(*actions, record.ifActions)
            && TakeActions(*elseActions, record.elseActions);
    }

    CFormAttachment forms;
    ActionResult actions;
    ActionResult elseActions;
    CPropResult props;
};

// The names of a list (each as a name field holds it, terminated), in the order that
// SortApiNames gives the list, kept one after another in texts: a list in strictly rising order
// as it is, any other sorted stably, as the connection's sort of the records sorts it. The sort
// reads the short texts rather than the list's fixed-size records, which lie far apart in a
// long list.
std::vector<const char*> SortedNames(const KivNameList& names, std::string& texts)
{
    const uint32_t count = names.nameList != nullptr ? names.numItems : 0;
    std::vector<std::size_t> starts;
    starts.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        starts.push_back(texts.size());
        texts.append(names.nameList[i], strnlen(names.nameList[i], sizeof(KivNameType)));
        texts.push_back('\0');
    }
    std::vector<const char*> sorted;
    sorted.reserve(count);
    for (const std::size_t start : starts) {
        sorted.push_back(texts.data() + start);
    }
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        if (mbstrcoll(sorted[i - 1], sorted[i]) >= 0) {
            std::stable_sort(sorted.begin(), sorted.end(),
                [](const char* a, const char* b) { return mbstrcoll(a, b) < 0; });
            break;
        }
    }
    return sorted;
}

} // namespace

// ---- summaries of what was read ----

void CRelatedNames::Append(std::string& text, std::string_view name, uint32_t tag, std::string_view second)
{
    const bool shortTag = tag < kLongTag;
    const std::size_t tagBytes = shortTag ? 1 : 1 + sizeof tag;
    const std::size_t at = text.size();
    text.resize(at + tagBytes + name.size() + 1 + second.size() + 1);
    char* out = text.data() + at;
    if (shortTag) {
        *out++ = static_cast<char>(tag);
    } else {
        *out++ = static_cast<char>(kLongTag);
        std::memcpy(out, &tag, sizeof tag);
        out += sizeof tag;
    }
    out += name.copy(out, name.size());
    *out++ = '\0';
    out += second.copy(out, second.size());
    *out = '\0';
}

CRelatedNames::CEntry CRelatedNames::CIterator::operator*() const
{
    uint32_t tag = static_cast<unsigned char>(*m_at);
    const char* name = m_at + 1;
    if (tag == kLongTag) {
        std::memcpy(&tag, name, sizeof tag);
        name += sizeof tag;
    }
    return CEntry{tag, name, name + std::strlen(name) + 1};
}

CRelatedNames::CIterator& CRelatedNames::CIterator::operator++()
{
    const char* second = (**this).second;
    m_at = second + std::strlen(second) + 1;
    return *this;
}

bool CRelatedNames::SharesNameWith(const CRelatedNames& other) const
{
    for (const CEntry& mine : *this) {
        for (const CEntry& theirs : other) {
            if (std::strcmp(mine.name, theirs.name) == 0) {
                return true;
            }
        }
    }
    return false;
}

CRelatedNames CRelatedObjects::KeepNames(const CKivNameList& names)
{
    CSearch& search = Search();
    search.scratch.clear();
    for (int i = 0; i < names.GetCount(); ++i) {
        if (const CKivNameType* name = names.GetItemAt(i)) {
            CRelatedNames::Append(search.scratch, name->GetName());
        }
    }
    return search.KeepScratch();
}

CRelatedNames CRelatedObjects::KeepActions(CKivActionList& actions, CKivActionList* more)
{
    CSearch& search = Search();
    search.scratch.clear();
    for (CKivActionList* list : {&actions, more}) {
        for (int i = 0; list != nullptr && i < list->GetCount(); ++i) {
            const CKivActionStruct* action = list->GetAt(i);
            if (action == nullptr) {
                continue;
            }
            switch (action->GetActionType()) {
            case KIV_ACTION_CHANGE_FIELD:
                if (const auto* change = action->GetPayload<CKivChangeFieldAction>();
                    change != nullptr && !change->charMenu.IsEmpty()) {
                    CRelatedNames::Append(search.scratch, change->charMenu.GetName(), kRelatedMenu);
                }
                break;
            case KIV_ACTION_CALL_GUIDE:
                if (const auto* call = action->GetPayload<CKivCallGuideStruct>()) {
                    CRelatedNames::Append(search.scratch, call->GetGuideName().GetName(),
                        action->GetFlag() ? kRelatedFilterGuideCall : kRelatedGuideCall, call->GetServerName().GetName());
                }
                break;
            case KIV_ACTION_PROCESS:
                if (const char* command = action->GetProcessCommand(); command != nullptr
                    && std::strncmp(command, kDistributedTransfer, sizeof kDistributedTransfer - 1) == 0) {
                    CRelatedNames::Append(search.scratch, command, kRelatedTransfer);
                }
                break;
            default:
                break;
            }
        }
    }
    return search.KeepScratch();
}

CRelatedNames CRelatedObjects::KeepReferences(const CKivReferenceList& references)
{
    CSearch& search = Search();
    search.scratch.clear();
    for (int i = 0; i < references.GetCount(); ++i) {
        if (const CKivReferenceItem* reference = references.GetAt(i)) {
            CRelatedNames::Append(search.scratch, reference->GetObjectName(), reference->GetType(),
                reference->GetLabel().CStr());
        }
    }
    return search.KeepScratch();
}

// ---- the fetch routines ----

unsigned char CRelatedObjects::GetActiveLinkREL(CKivServer* server, ActiveLinkStructREL& record)
{
    CRuleAnswer<CActiveLinkActions> answer(true);
    COwnRead read(m_apiErrorText);
    if (server == nullptr || !read.Took(KivCallApi(read.Target(), [&](KivStatusList* status) {
            return ClientApiGetActiveLink(server->GetControl(), record.name, nullptr, answer.forms.Get(), nullptr,
                nullptr, nullptr, nullptr, nullptr, nullptr, answer.actions.Get(), answer.elseActions.Get(), nullptr,
                nullptr, nullptr, nullptr, nullptr, answer.props.Get(), nullptr, nullptr, status);
        }, kOwnRead))) {
        return 0;
    }
    // An answer that cannot be kept for want of memory ends the search.
    KivRequireKept(answer.TakeInto(record));
    return 1;
}

unsigned char CRelatedObjects::GetFilterREL(CKivServer* server, FilterStructREL& record)
{
    CRuleAnswer<CFilterActions> answer(false);
    COwnRead read(m_apiErrorText);
    if (server == nullptr || !read.Took(KivCallApi(read.Target(), [&](KivStatusList* status) {
            return ClientApiGetFilter(server->GetControl(), record.name, nullptr, answer.forms.Get(), nullptr, nullptr,
                nullptr, answer.actions.Get(), answer.elseActions.Get(), nullptr, nullptr, nullptr, nullptr, nullptr,
                answer.props.Get(), nullptr, nullptr, status);
        }, kOwnRead))) {
        return 0;
    }
    // An answer that cannot be kept for want of memory ends the search.
    KivRequireKept(answer.TakeInto(record));
    return 1;
}

unsigned char CRelatedObjects::GetFormListREL(CKivServer* server, EscalationStructREL& record)
{
    CFormAttachment forms;
    CPropResult props;
    COwnRead read(m_apiErrorText);
    if (server == nullptr || !read.Took(KivCallApi(read.Target(), [&](KivStatusList* status) {
            return ClientApiGetEscalation(server->GetControl(), record.name, nullptr, forms.Get(), nullptr, nullptr,
                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, props.Get(), status);
        }, kOwnRead))) {
        return 0;
    }
    KivRequireKept(TakeForms(*forms, record.forms));
    return 1;
}

unsigned char CRelatedObjects::GetFormREL(CKivServer* server, FormStructREL& record)
{
    record.isJoin = false;
    record.memberA.SetName("");
    record.memberB.SetName("");
    record.forms.Free(true);
    CCompound compound;
    CSchemaPart first;
    CSchemaPart second;
    COwnRead read(record.statusText);
    if (server == nullptr || !read.Took(KivCallApi(read.Target(), [&](KivStatusList* status) {
            return ClientApiGetSchema(server->GetControl(), record.name, compound.Get(), nullptr, nullptr, nullptr,
                nullptr, nullptr, nullptr, first.Get(), second.Get(), nullptr, nullptr, nullptr, nullptr, nullptr,
                nullptr, nullptr, status);
        }, kOwnRead))) {
        return 0;
    }
    if (compound->schemaType == KIV_SCHEMA_JOIN) {
        record.isJoin = true;
        record.memberA.SetName(NameOf(compound->u.join.memberA).c_str());
        record.memberB.SetName(NameOf(compound->u.join.memberB).c_str());
    }
    // The first part names a form when bit 0 of its selector is set; the second for any
    // selector but 0 and 3.
    if ((first->selector & KIV_SCHEMA_PART_FORM) != 0) {
        KivRequireKept(record.forms.Add(CKivNameType(NameOf(first->name).c_str())));
    }
    if (second->selector != KIV_SCHEMA_PART_NONE && second->selector != kSelectorNoMember) {
        KivRequireKept(record.forms.Add(CKivNameType(NameOf(second->name).c_str())));
    }
    return 1;
}

unsigned char CRelatedObjects::GetFormDefinitionREL(CKivServer* server, const char* form, CKivNameList& out)
{
    FormStructREL record;
    record.SetName(form);
    if (GetFormREL(server, record) == 0) {
        return 0;
    }
    for (int i = 0; i < record.forms.GetCount(); ++i) {
        KivRequireKept(out.Add(*record.forms.GetItemAt(i)));
    }
    return 1;
}

bool CRelatedObjects::ListFormRules(RuleListCall call, const char* form, KivNameList& names)
{
    if (!m_server->HasLogin()) {
        LastStatusToErrorString();
        return false;
    }
    CGNString text;
    COwnRead read(text);
    if (!read.Took(KivCallApi(read.Target(), [&](KivStatusList* status) {
            return call(m_server->GetControl(), form, 0, 0, &names, status);
        }, kOwnRead))) {
        SetErrorText(text);
        return false;
    }
    SortApiNames(names);
    return true;
}

int CRelatedObjects::AddApiNames(const KivNameList& names, CServerUtil::OBJECT_TYPE type)
{
    for (uint32_t i = 0; names.nameList != nullptr && i < names.numItems; ++i) {
        PrefetchItem(CRelatedNameText(names.nameList[i]), type);
    }
    for (uint32_t i = 0; names.nameList != nullptr && i < names.numItems; ++i) {
        if (AddUniqueItem(CRelatedNameText(names.nameList[i]), type) < 0) {
            return 0;
        }
    }
    return 1;
}

void CRelatedObjects::ReadActiveLinksTogether(const KivNameList& names)
{
    CSearch& search = Search();
    // The names not read yet, one after another as the request's array holds them.
    std::string unreadNames;
    for (uint32_t i = 0; names.nameList != nullptr && i < names.numItems; ++i) {
        const CRelatedNameText text(names.nameList[i]);
        if (search.activeLinks.Find(static_cast<const char*>(text)) == nullptr) {
            KivNameType name = {};
            mbstrncpy(name, names.nameList[i], sizeof name - 1);
            unreadNames.append(name, sizeof name);
        }
    }
    // One name is read by itself, as ever.
    const std::size_t unread = unreadNames.size() / sizeof(KivNameType);
    if (unread < 2) {
        return;
    }
    KivNameList request{static_cast<uint32_t>(unread), reinterpret_cast<KivNameType*>(unreadNames.data())};
    CKivApiResult<KivBooleanList, ClientApiFreeBooleanList> exist;
    CNames answered;
    CKivApiResult<KivWorkflowConnectList, ClientApiFreeWorkflowConnectList> forms;
    CActionLists actions;
    CActionLists elseActions;
    COwnRead read;
    if (m_server == nullptr || !read.Took(KivCallApi(read.Target(), [&](KivStatusList* status) {
            return ClientApiGetMultipleActiveLinks(m_server->GetControl(), 0, &request, exist.Get(),
                answered.Get(), nullptr, forms.Get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                actions.Get(), elseActions.Get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                nullptr, status);
        }, kOwnRead))) {
        // Each is then read by itself.
        return;
    }
    const uint32_t count =
        std::min({exist->numItems, answered->numItems, forms->numItems, actions->numItems, elseActions->numItems});
    if (count > 0 && (exist->booleanList == nullptr || answered->nameList == nullptr
                         || forms->workflowConnectList == nullptr || actions->actionListList == nullptr
                         || elseActions->actionListList == nullptr)) {
        return;
    }
    for (uint32_t i = 0; i < count; ++i) {
        // A link the server did not answer is read by itself, and fails there as it would.
        if (exist->booleanList[i] == 0) {
            continue;
        }
        const std::string name = NameOf(answered->nameList[i]);
        const auto [rule, made] = CSearch::FindOrMake(search.activeLinks, name);
        if (!made) {
            continue;
        }
        // Made as a read by its name makes it.
        ActiveLinkStructREL record;
        record.SetName(name.c_str());
        KivRequireKept(TakeForms(forms->workflowConnectList[i], record.forms)
            && TakeActions(actions->actionListList[i], record.ifActions)
            && TakeActions(elseActions->actionListList[i], record.elseActions));
        rule->loaded = true;
        TakeRule(record, *rule);
    }
}

const CRelatedNames* CRelatedObjects::ReadContainersOwnedByForm(const char* form)
{
    CSearch& search = Search();
    CSearch::CFormEntry& entry = *CSearch::FindOrMake(search.forms, form).first;
    if (entry.ownedMade) {
        return entry.ownedLoaded ? &entry.ownedContainers : nullptr;
    }
    entry.ownedMade = true;
    uint32_t kinds[] = {kKivContainerGuide, kKivContainerFilterGuide, kKivContainerWebService};
    const KivUnsignedIntList typeList{m_server->IsVersionAbove50() ? 3u : 2u, kinds};
    const CKivNameBuffer owner(form);
    const uint32_t option = 1;
    CNames names;
    CKivApiResult<KivUnsignedIntList, ClientApiFreeUnsignedIntList> types;
    CTexts labels;
    CTexts descriptions;
    CKivApiResult<KivContainerOwnerListList, ClientApiFreeContainerOwnerListList> owners;
    CKivApiResult<KivReferenceListList, ClientApiFreeReferenceListList> references;
    COwnRead read;
    if (m_server == nullptr || !read.Took(KivCallApi(read.Target(), [&](KivStatusList* status) {
            return ClientApiGetContainerFull(m_server->GetControl(), 0, nullptr, &typeList, owner.text, &option, 0,
                names.Get(), types.Get(), labels.Get(), nullptr, descriptions.Get(), nullptr, owners.Get(), nullptr,
                references.Get(), nullptr, nullptr, nullptr, status);
        }, kOwnRead))) {
        return nullptr;
    }
    const uint32_t count = std::min({names->numItems, types->numItems, owners->numItems, references->numItems});
    if (count > 0 && (names->nameList == nullptr || types->intList == nullptr || owners->ownerListList == nullptr
                         || references->referenceListList == nullptr)) {
        return nullptr;
    }
    std::vector<std::pair<std::string, uint32_t>> formOwned;
    for (uint32_t i = 0; i < count; ++i) {
        const std::string name = NameOf(names->nameList[i]);
        // Each container that the search has not read is made as a read by its name makes it,
        // and kept as such a read is.
        if (search.containers.Find(name) == nullptr) {
            CKivPackingList container;
            const auto text = [](const KivTextList& list, uint32_t at) {
                return CGNString(at < list.numItems && list.textList != nullptr && list.textList[at] != nullptr
                        ? list.textList[at]
                        : "");
            };
            if (!container.SetFromApiDefinition(name.c_str(), types->intList[i], text(*labels, i),
                    text(*descriptions, i), nullptr, nullptr, &owners->ownerListList[i], nullptr, nullptr,
                    &references->referenceListList[i], nullptr, nullptr, nullptr, nullptr, nullptr)) {
                return nullptr;
            }
            CContainerRead& read = *CSearch::FindOrMake(search.containers, name).first;
            read.loaded = true;
            read.ownerType = container.GetOwnerType();
            read.owners = KeepNames(container.GetOwnerList());
            read.references = KeepReferences(container.GetReferenceList());
        }
        // The form owns it when one of its owner records names the form as a form.
        const KivContainerOwnerList& records = owners->ownerListList[i];
        for (uint32_t j = 0; records.ownerList != nullptr && j < records.numItems; ++j) {
            const KivContainerOwnerStruct& record = records.ownerList[j];
            if (record.type == kOwnerTypeForm
                && std::string_view(record.ownerName, strnlen(record.ownerName, sizeof record.ownerName)) == form) {
                formOwned.emplace_back(name, types->intList[i]);
                break;
            }
        }
    }
    // In the order of the lists of one kind, which are sorted by name.
    std::sort(formOwned.begin(), formOwned.end(),
        [](const auto& a, const auto& b) { return mbstrcoll(a.first.c_str(), b.first.c_str()) < 0; });
    search.scratch.clear();
    for (const auto& [name, kind] : formOwned) {
        CRelatedNames::Append(search.scratch, name, kind);
    }
    entry.ownedContainers = search.KeepScratch();
    entry.ownedLoaded = true;
    return &entry.ownedContainers;
}

const CRelatedObjects::CMenuRead& CRelatedObjects::ReadMenu(const char* name)
{
    const char* key = name != nullptr ? name : "";
    const auto [entry, made] = CSearch::FindOrMake(Search().menus, key);
    // A menu without a name is not read, and does not load.
    if (made && m_server != nullptr && *key != '\0') {
        CMenuRead& read = *entry;
        const CKivNameBuffer menuName(key);
        CKivApiResult<KivCharMenuStruct, ClientApiFreeCharMenu> menu;
        CGNString text;
        COwnRead own(text);
        read.loaded = own.Took(KivCallApi(own.Target(), [&](KivStatusList* status) {
            return ClientApiGetCharMenu(m_server->GetControl(), menuName.text, nullptr, menu.Get(), nullptr, nullptr,
                nullptr, nullptr, nullptr, nullptr, status);
        }, kOwnRead));
        read.statusText = Search().KeepText(text.CStr());
        if (read.loaded && menu->menuType == KIV_CHAR_MENU_QUERY) {
            read.queryForm = Search().KeepText(CKivNameType(menu->u.query.form).GetName());
        }
    }
    return *entry;
}

bool CRelatedObjects::ListMenus()
{
    CSearch& search = Search();
    if (search.menusListed) {
        return true;
    }
    if (!m_server->HasLogin()) {
        LastStatusToErrorString();
        return false;
    }
    // Every menu of the server, sorted as the connection sorts its lists.
    const KivNameList noForms{};
    const KivNameList noActiveLinks{};
    CNames names;
    CGNString text;
    COwnRead read(text);
    if (!read.Took(KivCallApi(read.Target(), [&](KivStatusList* status) {
            return ClientApiGetListCharMenu(m_server->GetControl(), 0, &noForms, &noActiveLinks, 0, names.Get(),
                status);
        }, kOwnRead))) {
        SetErrorText(text);
        return false;
    }
    std::string texts;
    const std::vector<const char*> sorted = SortedNames(*names, texts);
    // What a listing that ran out of memory left is made anew.
    if (search.menusListing) {
        search.forms.ForEach([](std::string_view, CSearch::CFormEntry& entry) { entry.queryMenus = {}; });
    }
    search.menusListing = true;
    CRelatedRunsBuilder<CRelatedText> queryMenus;
    for (const char* name : sorted) {
        const CMenuRead& menu = ReadMenu(name);
        if (!menu.loaded) {
            search.menuFailed = true;
            search.lastMenuFailure = menu.statusText.CStr();
        } else if (!menu.queryForm.IsEmpty()) {
            queryMenus.Add(CSearch::FindOrMake(search.forms, menu.queryForm.CStr()).first->queryMenus,
                search.KeepText(name));
        }
    }
    queryMenus.Finish(search.summaries);
    search.menusListed = true;
    return true;
}

const char* CRelatedObjects::MappingFormName()
{
    CSearch& search = Search();
    if (!search.mappingFormRead && m_server != nullptr) {
        search.mappingFormName = m_server->GetDistMappingFormName();
        search.mappingFormRead = true;
    }
    return search.mappingFormName.CStr();
}

void CRelatedObjects::TakeMapping(CKivDistMap& map, CMappingRead& read)
{
    read.loaded = true;
    CSearch& search = Search();
    read.name = search.KeepText(map.GetName());
    read.fromForm = search.KeepText(map.GetFromSchema());
    read.toForm = search.KeepText(map.GetToSchema());
    read.onSource = ServerNameMatchesDistServerName(map, 1) != 0;
    read.onTarget = ServerNameMatchesDistServerName(map, 0) != 0;
}

const CRelatedObjects::CMappingRead& CRelatedObjects::ReadMapping(const char* name)
{
    const char* key = name != nullptr ? name : "";
    const auto [entry, made] = CSearch::FindOrMake(Search().mappings, key);
    if (made) {
        CMappingRead& read = *entry;
        CKivDistMap map(m_server, MappingFormName());
        CKivApiStatus status;
        if (map.LoadFromServer(key, status.Get())) {
            TakeMapping(map, read);
        } else {
            CKivStatusList entries;
            entries.SetFromApi(*status);
            RelatedEndOnOutOfMemory(entries);
            CGNString text;
            entries.GetFullText(text);
            read.statusText = Search().KeepText(text.CStr());
        }
    }
    // A mapping that does not load leaves its text, each time it is asked for.
    if (!entry->loaded) {
        SetErrorText(CGNString(entry->statusText.CStr()));
    }
    return *entry;
}

bool CRelatedObjects::ListMappings()
{
    CSearch& search = Search();
    if (search.mappingsListed) {
        return true;
    }
    std::vector<CGNString> names;
    if (!ListMappingNames(names)) {
        return false;
    }
    ReadMappingsTogether(names);
    // What a listing that ran out of memory left is made anew.
    search.mappingsByForm.Clear();
    CRelatedRunsBuilder<const CMappingRead*> byForm;
    for (const CGNString& name : names) {
        const CMappingRead& mapping = ReadMapping(name);
        if (!mapping.loaded) {
            search.mappingFailed = true;
            search.lastMappingFailure = mapping.statusText.CStr();
            continue;
        }
        // A mapping whose two sides name the same form on this server is one mapping of it.
        const std::string from = RelatedFoldName(mapping.fromForm);
        const std::string to = RelatedFoldName(mapping.toForm);
        if (mapping.onSource) {
            byForm.Add(*CSearch::FindOrMake(search.mappingsByForm, from).first, &mapping);
        }
        if (mapping.onTarget && !(mapping.onSource && to == from)) {
            byForm.Add(*CSearch::FindOrMake(search.mappingsByForm, to).first, &mapping);
        }
    }
    byForm.Finish(search.summaries);
    search.mappingsListed = true;
    return true;
}

bool CRelatedObjects::ListMappingNames(std::vector<CGNString>& names)
{
    if (!m_server->HasLogin()) {
        LastStatusToErrorString();
        return false;
    }
    // The name field of every entry of the mapping form, wide enough for any name.
    constexpr uint32_t kNameField = 8;
    const CKivMatchAll matchAll;
    KivEntryListFieldStruct column{};
    column.fieldId = kNameField;
    column.columnWidth = KIV_NAME_SIZE - 1;
    const KivEntryListFieldList columns{1, &column};
    const char* form = MappingFormName();
    CKivApiResult<KivEntryListList, ClientApiFreeEntryList> rows;
    CGNString text;
    COwnRead read(text);
    if (!read.Took(KivCallApi(read.Target(), [&](KivStatusList* status) {
            return ClientApiGetListEntry(m_server->GetControl(), form, &matchAll.qualifier, &columns, nullptr, 0, 0,
                0, rows.Get(), nullptr, status);
        }, kOwnRead))) {
        SetErrorText(text);
        return false;
    }
    // Each name as a name of the connection's lists holds it, sorted as they are.
    for (uint32_t i = 0; rows->entryList != nullptr && i < rows->numItems; ++i) {
        CGNString name(rows->entryList[i].shortDesc);
        name.RightTrim();
        names.emplace_back(CKivNameType(name).GetName());
        names.back().RightTrim();
    }
    std::stable_sort(names.begin(), names.end(),
        [](const CGNString& a, const CGNString& b) { return mbstrcoll(a.CStr(), b.CStr()) < 0; });
    return true;
}

void CRelatedObjects::ReadMappingsTogether(const std::vector<CGNString>& names)
{
    // One name is read by itself, as ever.
    const char* form = MappingFormName();
    if (names.size() < 2 || *form == 0) {
        return;
    }
    const CKivMatchAll matchAll;
    CKivApiResult<KivEntryListFieldValueList, ClientApiFreeEntryListFieldValueList> rows;
    COwnRead read;
    if (m_server == nullptr || !read.Took(KivCallApi(read.Target(), [&](KivStatusList* status) {
            return ClientApiGetListEntryWithFields(m_server->GetControl(), form, &matchAll.qualifier, nullptr,
                nullptr, 0, 0, 0, rows.Get(), nullptr, status);
        }, kOwnRead))) {
        // Each is then read by itself.
        return;
    }
    // The first entry of each name, whatever its case or trailing spaces: a server may compare
    // names so, and a read by the name takes the first entry that the server finds equal.
    CGNStringMap<const KivEntryListFieldValueStruct*> firstByName;
    for (uint32_t i = 0; rows->entryList != nullptr && i < rows->numItems; ++i) {
        const KivEntryListFieldValueStruct& row = rows->entryList[i];
        const char* name = MappingNameOf(row);
        if (name == nullptr) {
            continue;
        }
        CGNString trimmed(name);
        trimmed.RightTrim();
        const auto [first, made] = CSearch::FindOrMake(firstByName, RelatedFoldName(trimmed));
        if (made) {
            *first = &row;
        }
    }
    CSearch& search = Search();
    for (const CGNString& name : names) {
        const KivEntryListFieldValueStruct* const* row = firstByName.Find(RelatedFoldName(name));
        // Only an entry that holds the name as it is was certainly the one a read by the name
        // finds; any other name is read by itself, and fails there as it would.
        if (row == nullptr || std::strcmp(MappingNameOf(**row), name) != 0
            || search.mappings.Find(name.CStr()) != nullptr) {
            continue;
        }
        CKivDistMap map(m_server, form);
        if (!map.LoadFromEntryValues(name, (*row)->entryId, *(*row)->entryValues)) {
            continue;
        }
        TakeMapping(map, *CSearch::FindOrMake(search.mappings, name.CStr()).first);
    }
}

int CRelatedObjects::ServerNameMatchesDistServerName(CKivDistMap& map, int sourceSide)
{
    if (m_server == nullptr) {
        return 0;
    }
    const char* side = sourceSide != 0 ? map.GetFromServer() : map.GetToServer();
    for (const char* name : {m_server->GetServerName(), m_server->GetAliasName().CStr(),
             m_server->GetAliasName2().CStr()}) {
        if (mbstricmp(side, name) == 0) {
            return 1;
        }
    }
    return 0;
}

int CRelatedObjects::AddFormsInDistMapToList(const char* mappingName)
{
    if (m_server == nullptr || !m_server->HasDistributedServerInfo()) {
        return 1;
    }
    const CMappingRead& mapping = ReadMapping(mappingName);
    if (!mapping.loaded) {
        return 1;
    }
    if (mapping.onSource && AddUniqueItem(mapping.fromForm, CServerUtil::FORM) < 0) {
        return 0;
    }
    if (mapping.onTarget && AddUniqueItem(mapping.toForm, CServerUtil::FORM) < 0) {
        return 0;
    }
    return 1;
}

int CRelatedObjects::AddDistFormsToList(const char* formName, const char* mappingName)
{
    if (m_server == nullptr || !m_server->HasDistributedServerInfo()) {
        return 1;
    }
    const CMappingRead& mapping = ReadMapping(mappingName);
    if (!mapping.loaded) {
        return 1;
    }
    const bool onSource = mapping.onSource && mbstricmp(formName, mapping.fromForm) == 0;
    const bool onTarget = mapping.onTarget && mbstricmp(formName, mapping.toForm) == 0;
    if (!onSource && !onTarget) {
        return 1;
    }
    return AddUniqueItem(mapping.name, CServerUtil::DIST_MAP) >= 0 ? 1 : 0;
}

int CRelatedObjects::GetRelatedMappings(int itemIndex)
{
    const CRelatedItem* item = GetItem(itemIndex);
    if (item == nullptr || item->GetType() != CServerUtil::FORM || m_server == nullptr
        || !m_server->HasDistributedServerInfo() || *MappingFormName() == 0) {
        return 1;
    }
    if (!ListMappings()) {
        return 0;
    }
    // The item's own name: the list grows below.
    const CGNString formName(item->GetName());
    const CSearch& search = Search();
    if (const auto* mappings = search.mappingsByForm.Find(RelatedFoldName(formName))) {
        for (const CMappingRead* mapping : *mappings) {
            if (AddUniqueItem(mapping->name, CServerUtil::DIST_MAP) < 0) {
                return 0;
            }
        }
    }
    // The mappings are read once for every form: the text of the last one that did not load
    // stands as each form's.
    if (search.mappingFailed) {
        SetErrorText(search.lastMappingFailure);
    }
    return 1;
}

int CRelatedObjects::GetVtrInObjectScope(CKivActionList& actions)
{
    return AddTransferMappings(KeepActions(actions));
}

int CRelatedObjects::AddTransferMappings(const CRelatedNames& actions)
{
    for (const CRelatedNames::CEntry& action : actions) {
        if (action.tag != kRelatedTransfer || m_vtrCallback == nullptr || m_server == nullptr) {
            continue;
        }
        CGNString commandText(action.name);
        const CGNString mappingName = m_vtrCallback(commandText);
        if (mappingName.IsEmpty()) {
            continue;
        }
        const CMappingRead& mapping = ReadMapping(mappingName);
        if (mapping.loaded && AddUniqueItem(mapping.name, CServerUtil::DIST_MAP) < 0) {
            return 0;
        }
    }
    return 1;
}

int CRelatedObjects::AddVtrMappings(FilterStructREL& record)
{
    if (GetVtrInObjectScope(record.ifActions) == 0) {
        return 0;
    }
    return GetVtrInObjectScope(record.elseActions);
}
