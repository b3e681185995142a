// The scopes of the related-objects search beyond forms: active links, filters and escalations
// with the guides they call, guide members, the forms of applications and the members of
// packing lists.

#include <cstring>

#include "objectmodel/definitions/kvfguide.h"
#include "objectmodel/objects/kivpackinglist.h"
#include "objectmodel/objects/kivreference.h"
#include "objectmodel/server/kivserver.h"
#include "picker/relatedsearchstate.h"
#include "picker/relatedstrings.h"
#include "platform/ncmn/mbstring.h"

namespace {

// A container that forms own.
constexpr uint32_t kOwnerTypeForm = 2;
// The server name of a call-guide action that means the server the caller runs on.
constexpr char kCurrentServer[] = "@";

} // namespace

// ---- active links, filters and escalations ----

int CRelatedObjects::GetRuleScopeInfo(int index, bool withMessage, UINT messageId,
    const CRuleRead* (CRelatedObjects::*read)(const char*), int (CRelatedObjects::*scope)(const char*, const CRuleRead&))
{
    // A result of 1 lets the search go on and 0 ends it. A scope entered before and a rule that
    // cannot be read both give 1, the second after its text is recorded; the result of the scope
    // step is passed on as it is.
    if (!EnterScope(index)) {
        return 1;
    }
    const char* name = GetItem(index)->GetName();
    if (withMessage) {
        SendStatusMessage(messageId, name);
    }
    // The callers hand in read and scope as a matching pair, so that the same steps serve active
    // links and filters.
    const CRuleRead* rule = (this->*read)(name);
    if (rule == nullptr) {
        GetapiErrorString();
        return 1;
    }
    return (this->*scope)(name, *rule);
}

int CRelatedObjects::GetActiveLinkScopeInfo(int index, bool withMessage)
{
    return GetRuleScopeInfo(index, withMessage, IDS_RELATED_ACTIVE_LINK, &CRelatedObjects::ReadActiveLink,
        &CRelatedObjects::FollowActiveLinkScope);
}

int CRelatedObjects::GetFilterScopeInfo(int index, bool withMessage)
{
    return GetRuleScopeInfo(index, withMessage, IDS_RELATED_FILTER, &CRelatedObjects::ReadFilter,
        &CRelatedObjects::FollowFilterScope);
}

int CRelatedObjects::GetEscalationScopeInfo(int index)
{
    // The scope of an escalation adds nothing to the list: its first entry only shows progress,
    // and the search goes on either way.
    if (EnterScope(index)) {
        SendStatusMessage(IDS_RELATED_ESCALATION, GetItem(index)->GetName());
    }
    return 1;
}

int CRelatedObjects::AddActiveLinkScopeRelInfo(ActiveLinkStructREL& record)
{
    // The record is turned into the form that ReadActiveLink gives, so that a record filled by the
    // caller takes the same steps as a rule read by name. The scope is not marked as entered here.
    CRuleRead rule;
    TakeRule(record, rule);
    return FollowActiveLinkScope(record.name, rule);
}

int CRelatedObjects::AddFilterScopeRelInfo(FilterStructREL& record)
{
    CRuleRead rule;
    TakeRule(record, rule);
    return FollowFilterScope(record.name, rule);
}

int CRelatedObjects::AddEscalationScopeRelInfo(EscalationStructREL&)
{
    return 1;
}

int CRelatedObjects::FollowActiveLinkScope(const char* name, const CRuleRead& rule)
{
    // Menus go into the list before the called guides and their members; a failed addition skips
    // the rest.
    if (AddActionMenus(rule.actions) == 0) {
        return 0;
    }
    return FollowCalledGuides(rule.actions, name, rule.forms);
}

int CRelatedObjects::FollowFilterScope(const char* name, const CRuleRead& rule)
{
    // The order is that of the list: called guides and their members first, then what
    // AddTransferMappings finds in the same actions.
    if (FollowCalledGuides(rule.actions, name, rule.forms) == 0) {
        return 0;
    }
    return AddTransferMappings(rule.actions);
}

// ---- guides called by actions ----

int CRelatedObjects::AddActiveLinkGuides(ActiveLinkStructREL& record)
{
    CRuleRead rule;
    TakeRule(record, rule);
    return FollowCalledGuides(rule.actions, record.name, rule.forms);
}

int CRelatedObjects::AddFilterGuides(FilterStructREL& record)
{
    CRuleRead rule;
    TakeRule(record, rule);
    return FollowCalledGuides(rule.actions, record.name, rule.forms);
}

int CRelatedObjects::GetGuidesInObjectScope(CKivActionList& actions, const char* callerName,
    const CKivNameList& callerForms)
{
    return FollowCalledGuides(KeepActions(actions), callerName, KeepNames(callerForms));
}

int CRelatedObjects::FollowCalledGuides(const CRelatedNames& actions, const char* callerName,
    const CRelatedNames& callerForms)
{
    // In a guide call the entry's name is the guide and its second text is the server; actions
    // with other tags are passed over.
    for (const CRelatedNames::CEntry& action : actions) {
        if (action.tag != kRelatedGuideCall && action.tag != kRelatedFilterGuideCall) {
            continue;
        }
        // A guide that fails ends the search: what was found is not all there is.
        if (FollowCalledGuide(action.name, action.second, action.tag == kRelatedFilterGuideCall, callerName,
                callerForms)
            == 0) {
            return 0;
        }
    }
    return 1;
}

int CRelatedObjects::GetScopedRelObjForGuides(const CKivCallGuideStruct& call, bool filterAction,
    const char* callerName, const CKivNameList& callerForms)
{
    return FollowCalledGuide(call.GetGuideName().GetName(), call.GetServerName().GetName(), filterAction, callerName,
        KeepNames(callerForms));
}

int CRelatedObjects::FollowCalledGuide(const char* guide, const char* server, bool filterAction,
    const char* callerName, const CRelatedNames& callerForms)
{
    // The kind of action decides the kind of guide, and the type goes into each lookup and
    // addition below, so that an active link guide and a filter guide of one name are separate
    // items.
    const CServerUtil::OBJECT_TYPE type = filterAction ? CServerUtil::FILTER_GUIDE : CServerUtil::ACTIVE_LINK_GUIDE;
    if (std::strcmp(server, kCurrentServer) != 0) {
        // An active link calls a guide of its own server only through "@"; a filter also by
        // the server's name or alias, in any case.
        if (!filterAction
            || (mbstricmp(server, m_server->GetServerName()) != 0
                && mbstricmp(server, m_server->GetAliasName().CStr()) != 0)) {
            return 1;
        }
    }
    // Guides that call each other are added and followed once.
    if (FindItem(guide, type) >= 0) {
        return 1;
    }
    CGNString statusText;
    const CContainerRead* container = ReadContainer(guide, statusText);
    // A guide counts only when forms own it and one of them is also a form of the caller. With
    // caller forms A and B, a guide owned by B and C is taken and one owned by C alone is passed
    // over. A guide that cannot be read is passed over too, and its text is not recorded.
    if (container == nullptr || container->ownerType != kOwnerTypeForm
        || !callerForms.SharesNameWith(container->owners)) {
        return 1;
    }
    // The guide is added before its members are followed. A member that calls it again then finds
    // it in the list and stops, which is what ends a circle of calls.
    if (AddUniqueItem(guide, type) < 0) {
        return 0;
    }
    // The 1 turns on the form test for the members. A member that is followed becomes the caller
    // of the guides that it calls, with its own forms, so that a nested guide is matched against
    // the member's forms and not against these.
    return FollowMembers(1, container->references, callerName, &callerForms);
}

int CRelatedObjects::MatchFormLists(const CKivNameList& first, const CKivNameList& second)
{
    // Each pair is compared until one is equal, byte for byte, so that names differing only in
    // case do not match. An empty list on either side gives 0.
    for (int i = 0; i < first.GetCount(); ++i) {
        const char* name = first.GetItemAt(i)->GetName();
        for (int j = 0; j < second.GetCount(); ++j) {
            if (std::strcmp(name, second.GetItemAt(j)->GetName()) == 0) {
                return 1;
            }
        }
    }
    return 0;
}

// ---- guide members ----

const CRelatedObjects::CContainerRead* CRelatedObjects::EnterContainerScope(int index)
{
    if (!EnterScope(index)) {
        return nullptr;
    }
    // The text of a failed read goes no further than this call. The callers take null as nothing
    // to follow and return 1, whether the scope was entered before or the read failed.
    CGNString statusText;
    return ReadContainer(GetItem(index)->GetName(), statusText);
}

int CRelatedObjects::GetActiveLinkGuideScopeInfo(int index)
{
    const CContainerRead* container = EnterContainerScope(index);
    // A guide that is followed as an item of its own has no caller, so matching is 0 and its
    // active links and filters are taken whatever their forms are.
    return container != nullptr ? FollowMembers(0, container->references, nullptr, nullptr) : 1;
}

int CRelatedObjects::GetFilterGuideScopeInfo(int index)
{
    // One routine serves both kinds because FollowMembers chooses its steps by the tag of each
    // reference and not by the type of the guide.
    return GetActiveLinkGuideScopeInfo(index);
}

int CRelatedObjects::GetRelatedObjFromRefList(int matching, const CKivReferenceList& references,
    const char* callerName, const CKivNameList* callerForms)
{
    const CRelatedNames forms = callerForms != nullptr ? KeepNames(*callerForms) : CRelatedNames();
    // A missing form list is passed on as null and not as the empty list made above; with matching
    // set, GetRelRuleInfo takes no member without a form list.
    return FollowMembers(matching, KeepReferences(references), callerName, callerForms != nullptr ? &forms : nullptr);
}

int CRelatedObjects::FollowMembers(int matching, const CRelatedNames& references, const char* callerName,
    const CRelatedNames* callerForms)
{
    for (const CRelatedNames::CEntry& reference : references) {
        int result = 1;
        if (reference.tag == kKivRefActiveLink) {
            result = GetRelRuleInfo(matching, reference.name, callerName, callerForms, CServerUtil::ACTIVE_LINK,
                &CRelatedObjects::ReadActiveLink, &CRelatedObjects::FollowActiveLinkScope);
        } else if (reference.tag == kKivRefFilter) {
            result = GetRelRuleInfo(matching, reference.name, callerName, callerForms, CServerUtil::FILTER,
                &CRelatedObjects::ReadFilter, &CRelatedObjects::FollowFilterScope);
        }
        // A member that fails ends the search: what was found is not all there is.
        if (result == 0) {
            return 0;
        }
    }
    return 1;
}

int CRelatedObjects::GetRelRuleInfo(int matching, const char* name, const char* callerName,
    const CRelatedNames* callerForms, CServerUtil::OBJECT_TYPE type, const CRuleRead* (CRelatedObjects::*read)(const char*),
    int (CRelatedObjects::*scope)(const char*, const CRuleRead&))
{
    // The caller is usually a member of the guide's surroundings already being followed, so under
    // matching it is not taken as its own related object. This test and the next need no read and
    // therefore stand first.
    if (matching != 0 && callerName != nullptr && std::strcmp(name, callerName) == 0) {
        return 1;
    }
    // An item that is in the list already is neither read nor followed from here, even if its
    // scope has not been entered yet.
    if (FindItem(name, type) >= 0) {
        return 1;
    }
    const CRuleRead* rule = (this->*read)(name);
    if (rule == nullptr) {
        GetapiErrorString();
        return 1;
    }
    // Under matching the rule must share a form with the caller. The test has to wait for the
    // read, which is what brings the rule's forms.
    if (matching != 0 && (callerForms == nullptr || !callerForms->SharesNameWith(rule->forms))) {
        return 1;
    }
    const int index = AddUniqueItem(name, type);
    if (index < 0) {
        return 0;
    }
    // A search for contents only lists the member and stops there, without its menus, guides or
    // mappings.
    if (m_contentsOnly != 0) {
        return 1;
    }
    // Its scope, followed here, is not followed again.
    CSearch& search = Search();
    if (search.depth >= CSearch::kMaxDepth) {
        // The scope is put off without being marked: FollowPutOffScopes enters it later, and a
        // mark set here would make that later entry return at once with nothing followed.
        search.putOff.push_back(index);
        return 1;
    }
    // Marked whether or not it was entered before: it is followed here either way.
    static_cast<void>(EnterScope(index));
    // This count is shared with FollowScope, so that both ways of nesting are held to the same
    // limit. It must go down again on success and on failure alike.
    ++search.depth;
    const int result = (this->*scope)(GetItem(index)->GetName(), *rule);
    --search.depth;
    return result;
}

int CRelatedObjects::GetRelActiveLinkInfo(int matching, const char* name, const char* callerName,
    const CKivNameList* callerForms)
{
    const CRelatedNames forms = callerForms != nullptr ? KeepNames(*callerForms) : CRelatedNames();
    return GetRelRuleInfo(matching, name, callerName, callerForms != nullptr ? &forms : nullptr,
        CServerUtil::ACTIVE_LINK, &CRelatedObjects::ReadActiveLink, &CRelatedObjects::FollowActiveLinkScope);
}

int CRelatedObjects::GetRelFilterInfo(int matching, const char* name, const char* callerName,
    const CKivNameList* callerForms)
{
    const CRelatedNames forms = callerForms != nullptr ? KeepNames(*callerForms) : CRelatedNames();
    return GetRelRuleInfo(matching, name, callerName, callerForms != nullptr ? &forms : nullptr, CServerUtil::FILTER,
        &CRelatedObjects::ReadFilter, &CRelatedObjects::FollowFilterScope);
}

// ---- applications ----

int CRelatedObjects::GetApplicationScopeInfo(int index)
{
    const CContainerRead* container = EnterContainerScope(index);
    return container != nullptr ? AddApplicationForms(container->references) : 1;
}

int CRelatedObjects::AddFormRelatedForApps(const CKivReferenceList& references)
{
    return AddApplicationForms(KeepReferences(references));
}

int CRelatedObjects::AddApplicationForms(const CRelatedNames& references)
{
    // References of other kinds are passed over. The forms are added in the order of the
    // references, and what each form's scope adds comes before the next form.
    for (const CRelatedNames::CEntry& reference : references) {
        if (reference.tag != kKivRefForm) {
            continue;
        }
        const int index = AddUniqueItem(reference.name, CServerUtil::FORM);
        if (index < 0) {
            return 0;
        }
        // The position may be that of a form that was in the list already; its scope is followed
        // all the same, and runs only if it was not entered before.
        if (m_contentsOnly == 0 && FollowScope(index) == 0) {
            return 0;
        }
    }
    return 1;
}

// ---- packing lists ----

namespace {

// The members of a packing list by object type, split from its references as the packing list
// splits them; false when memory runs out.
bool SplitMembers(const CRelatedNames& references, CKivPackingNameLists& members)
{
    // The packing list is built only to reach its own splitting rule. It gets the type, name and
    // label of each kept reference, and nothing is loaded from the server.
    CKivPackingList list;
    CKivReferenceList& rebuilt = list.GetReferenceList();
    for (const CRelatedNames::CEntry& held : references) {
        CKivReferenceItem* reference = rebuilt.AppendNew(held.tag, 0);
        if (reference == nullptr) {
            return false;
        }
        reference->SetObjectName(held.name);
        reference->SetLabel(held.second);
    }
    return list.SplitReferencesByType(members);
}

} // namespace

int CRelatedObjects::GetPackListObjects(int index)
{
    return AddPackListMembers(index, false);
}

int CRelatedObjects::GetPackListScopeInfo(int index)
{
    return AddPackListMembers(index, true);
}

int CRelatedObjects::AddPackListMembers(int index, bool scope)
{
    // This reference is last used for the read below, before any member is added and the list can
    // grow.
    const CRelatedItem& item = *GetItem(index);
    // The order of the tests matters: EnterScope marks the scope, so it is asked last and only by
    // the scope search. A listing of the members, or a server that is too old, leaves the scope
    // unmarked.
    if (item.GetType() != CServerUtil::PACKING_LIST || !m_server->IsVersion4OrLater() || (scope && !EnterScope(index))) {
        return 1;
    }
    CGNString statusText;
    const CContainerRead* container = ReadContainer(item.GetName(), statusText);
    if (container == nullptr) {
        // An unreadable packing list leaves its text and the search goes on, while a failed split
        // below ends the search.
        SetErrorText(statusText);
        return 1;
    }
    CKivPackingNameLists members;
    if (!SplitMembers(container->references, members)) {
        SetErrorMessage(IDS_FIND_RELATED_ERROR);
        return 0;
    }
    // The position in the array is used as the object type of its names, so the two numberings
    // must agree. Members are added type by type, not in the order of the references.
    for (int type = 0; type < KivObjectType::kFixedCount; ++type) {
        CKivNameList& names = members[static_cast<std::size_t>(type)];
        for (int i = 0; i < names.GetCount(); ++i) {
            // GetAt walks on from the last name: the list is linked.
            const int member = AddUniqueItem(names.GetAt(i)->GetName(), static_cast<CServerUtil::OBJECT_TYPE>(type));
            if (member < 0) {
                return 0;
            }
            // In the scope search a member is followed also when it was in the list already;
            // each scope runs once.
            if (scope && m_contentsOnly == 0 && FollowScope(member) == 0) {
                return 0;
            }
        }
    }
    return 1;
}
