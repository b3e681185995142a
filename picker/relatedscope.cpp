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

template <class Record>
int CRelatedObjects::GetRuleScopeInfo(int index, bool withMessage, UINT messageId,
    Record* (CRelatedObjects::*read)(const char*), int (CRelatedObjects::*scope)(Record&))
{
    if (!EnterScope(index)) {
        return 1;
    }
    const char* name = GetItem(index)->GetName();
    if (withMessage) {
        SendStatusMessage(messageId, name);
    }
    Record* record = (this->*read)(name);
    if (record == nullptr) {
        GetapiErrorString();
        return 1;
    }
    return (this->*scope)(*record);
}

int CRelatedObjects::GetActiveLinkScopeInfo(int index, bool withMessage)
{
    return GetRuleScopeInfo(index, withMessage, IDS_RELATED_ACTIVE_LINK, &CRelatedObjects::ReadActiveLink,
        &CRelatedObjects::AddActiveLinkScopeRelInfo);
}

int CRelatedObjects::GetFilterScopeInfo(int index, bool withMessage)
{
    return GetRuleScopeInfo(index, withMessage, IDS_RELATED_FILTER, &CRelatedObjects::ReadFilter,
        &CRelatedObjects::AddFilterScopeRelInfo);
}

int CRelatedObjects::GetEscalationScopeInfo(int index)
{
    if (EnterScope(index)) {
        SendStatusMessage(IDS_RELATED_ESCALATION, GetItem(index)->GetName());
    }
    return 1;
}

int CRelatedObjects::AddActiveLinkScopeRelInfo(ActiveLinkStructREL& record)
{
    if (AddActiveLinkMenus(record) == 0) {
        return 0;
    }
    return AddActiveLinkGuides(record);
}

int CRelatedObjects::AddFilterScopeRelInfo(FilterStructREL& record)
{
    if (AddFilterGuides(record) == 0) {
        return 0;
    }
    return AddVtrMappings(record);
}

int CRelatedObjects::AddEscalationScopeRelInfo(EscalationStructREL&)
{
    return 1;
}

// ---- guides called by actions ----

int CRelatedObjects::AddActiveLinkGuides(ActiveLinkStructREL& record)
{
    if (GetGuidesInObjectScope(record.ifActions, record.name, record.forms) == 0) {
        return 0;
    }
    return GetGuidesInObjectScope(record.elseActions, record.name, record.forms);
}

int CRelatedObjects::AddFilterGuides(FilterStructREL& record)
{
    if (GetGuidesInObjectScope(record.ifActions, record.name, record.forms) == 0) {
        return 0;
    }
    return GetGuidesInObjectScope(record.elseActions, record.name, record.forms);
}

int CRelatedObjects::GetGuidesInObjectScope(CKivActionList& actions, const char* callerName,
    const CKivNameList& callerForms)
{
    for (int i = 0; i < actions.GetCount(); ++i) {
        const CKivActionStruct* action = actions.GetAt(i);
        if (action == nullptr || action->GetActionType() != KIV_ACTION_CALL_GUIDE) {
            continue;
        }
        const CKivCallGuideStruct* call = action->GetPayload<CKivCallGuideStruct>();
        // A guide that fails ends the search: what was found is not all there is.
        if (call != nullptr && GetScopedRelObjForGuides(*call, action->GetFlag(), callerName, callerForms) == 0) {
            return 0;
        }
    }
    return 1;
}

int CRelatedObjects::GetScopedRelObjForGuides(const CKivCallGuideStruct& call, bool filterAction,
    const char* callerName, const CKivNameList& callerForms)
{
    const char* guide = call.GetGuideName().GetName();
    const CServerUtil::OBJECT_TYPE type = filterAction ? CServerUtil::FILTER_GUIDE : CServerUtil::ACTIVE_LINK_GUIDE;
    const char* server = call.GetServerName().GetName();
    if (std::strcmp(server, kCurrentServer) != 0) {
        // An active link calls a guide of its own server only through "@"; a filter also by
        // the server's name or alias, in any case.
        if (!filterAction
            || (mbstricmp(server, m_server->GetServerName()) != 0
                && mbstricmp(server, m_server->GetAliasName().CStr()) != 0)) {
            return 1;
        }
    }
    CRelatedItem item;
    item.Set(guide, static_cast<ULONG>(type));
    // Guides that call each other are added and followed once.
    if (GetItemPos(item) >= 0) {
        return 1;
    }
    CGNString statusText;
    const CKivPackingList* container = ReadContainer(guide, statusText);
    if (container == nullptr || container->GetOwnerType() != kOwnerTypeForm
        || MatchFormLists(callerForms, container->GetOwnerList()) == 0) {
        return 1;
    }
    if (AddUniqueStructItemToList(item) == 0) {
        return 0;
    }
    return GetRelatedObjFromRefList(1, container->GetReferenceList(), callerName, &callerForms);
}

int CRelatedObjects::MatchFormLists(const CKivNameList& first, const CKivNameList& second)
{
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

int CRelatedObjects::GetActiveLinkGuideScopeInfo(int index)
{
    if (!EnterScope(index)) {
        return 1;
    }
    CGNString statusText;
    const CKivPackingList* container = ReadContainer(GetItem(index)->GetName(), statusText);
    if (container == nullptr) {
        return 1;
    }
    return GetRelatedObjFromRefList(0, container->GetReferenceList(), nullptr, nullptr);
}

int CRelatedObjects::GetFilterGuideScopeInfo(int index)
{
    return GetActiveLinkGuideScopeInfo(index);
}

int CRelatedObjects::GetRelatedObjFromRefList(int matching, const CKivReferenceList& references,
    const char* callerName, const CKivNameList* callerForms)
{
    for (int i = 0; i < references.GetCount(); ++i) {
        const CKivReferenceItem* reference = references.GetAt(i);
        int result = 1;
        if (reference == nullptr) {
            continue;
        }
        if (reference->GetType() == kKivRefActiveLink) {
            result = GetRelActiveLinkInfo(matching, reference->GetObjectName(), callerName, callerForms);
        } else if (reference->GetType() == kKivRefFilter) {
            result = GetRelFilterInfo(matching, reference->GetObjectName(), callerName, callerForms);
        }
        // A member that fails ends the search: what was found is not all there is.
        if (result == 0) {
            return 0;
        }
    }
    return 1;
}

template <class Record>
int CRelatedObjects::GetRelRuleInfo(int matching, const char* name, const char* callerName,
    const CKivNameList* callerForms, CServerUtil::OBJECT_TYPE type, Record* (CRelatedObjects::*read)(const char*),
    int (CRelatedObjects::*scope)(Record&))
{
    if (matching != 0 && callerName != nullptr && std::strcmp(name, callerName) == 0) {
        return 1;
    }
    CRelatedItem item;
    item.Set(name, type);
    if (GetItemPos(item) >= 0) {
        return 1;
    }
    Record* record = (this->*read)(name);
    if (record == nullptr) {
        GetapiErrorString();
        return 1;
    }
    if (matching != 0 && (callerForms == nullptr || MatchFormLists(*callerForms, record->forms) == 0)) {
        return 1;
    }
    const int index = AddUniqueItem(name, type);
    if (index < 0) {
        return 0;
    }
    if (m_contentsOnly != 0) {
        return 1;
    }
    // Its scope, followed here, is not followed again.
    CSearch& search = Search();
    if (search.depth >= CSearch::kMaxDepth) {
        search.putOff.push_back(index);
        return 1;
    }
    EnterScope(index);
    ++search.depth;
    const int result = (this->*scope)(*record);
    --search.depth;
    return result;
}

int CRelatedObjects::GetRelActiveLinkInfo(int matching, const char* name, const char* callerName,
    const CKivNameList* callerForms)
{
    return GetRelRuleInfo(matching, name, callerName, callerForms, CServerUtil::ACTIVE_LINK,
        &CRelatedObjects::ReadActiveLink, &CRelatedObjects::AddActiveLinkScopeRelInfo);
}

int CRelatedObjects::GetRelFilterInfo(int matching, const char* name, const char* callerName,
    const CKivNameList* callerForms)
{
    return GetRelRuleInfo(matching, name, callerName, callerForms, CServerUtil::FILTER, &CRelatedObjects::ReadFilter,
        &CRelatedObjects::AddFilterScopeRelInfo);
}

// ---- applications ----

int CRelatedObjects::GetApplicationScopeInfo(int index)
{
    if (!EnterScope(index)) {
        return 1;
    }
    CGNString statusText;
    const CKivPackingList* container = ReadContainer(GetItem(index)->GetName(), statusText);
    if (container == nullptr) {
        return 1;
    }
    return AddFormRelatedForApps(container->GetReferenceList());
}

int CRelatedObjects::AddFormRelatedForApps(const CKivReferenceList& references)
{
    for (int i = 0; i < references.GetCount(); ++i) {
        const CKivReferenceItem* reference = references.GetAt(i);
        if (reference == nullptr || reference->GetType() != kKivRefForm) {
            continue;
        }
        const int index = AddUniqueItem(reference->GetObjectName(), CServerUtil::FORM);
        if (index < 0) {
            return 0;
        }
        if (m_contentsOnly == 0 && FollowScope(index) == 0) {
            return 0;
        }
    }
    return 1;
}

// ---- packing lists ----

namespace {

// The members of the packing list by object type; false when it did not load.
bool SplitPackingList(const CKivPackingList* list, CKivPackingNameLists& members)
{
    if (list == nullptr) {
        return false;
    }
    list->SplitReferencesByType(members);
    return true;
}

} // namespace

int CRelatedObjects::GetPackListObjects(int index)
{
    const CRelatedItem& item = *GetItem(index);
    if (item.GetType() != CServerUtil::PACKING_LIST || !m_server->IsVersion4OrLater()) {
        return 1;
    }
    CGNString statusText;
    CKivPackingNameLists members;
    if (!SplitPackingList(ReadContainer(item.GetName(), statusText), members)) {
        SetErrorText(statusText);
        return 1;
    }
    for (int type = 0; type < KivObjectType::kFixedCount; ++type) {
        if (AddMultipleToList(members[static_cast<std::size_t>(type)], static_cast<CServerUtil::OBJECT_TYPE>(type)) == 0) {
            return 0;
        }
    }
    return 1;
}

int CRelatedObjects::GetPackListScopeInfo(int index)
{
    const CRelatedItem& item = *GetItem(index);
    if (item.GetType() != CServerUtil::PACKING_LIST || !m_server->IsVersion4OrLater() || !EnterScope(index)) {
        return 1;
    }
    CGNString statusText;
    CKivPackingNameLists members;
    if (!SplitPackingList(ReadContainer(item.GetName(), statusText), members)) {
        SetErrorText(statusText);
        return 1;
    }
    for (int type = 0; type < KivObjectType::kFixedCount; ++type) {
        CKivNameList& names = members[static_cast<std::size_t>(type)];
        for (int i = 0; i < names.GetCount(); ++i) {
            // GetAt walks on from the last name: the list is linked.
            const int member = AddUniqueItem(names.GetAt(i)->GetName(), static_cast<CServerUtil::OBJECT_TYPE>(type));
            if (member < 0) {
                return 0;
            }
            // A member is followed also when it was in the list already; each scope runs once.
            if (m_contentsOnly == 0 && FollowScope(member) == 0) {
                return 0;
            }
        }
    }
    return 1;
}
