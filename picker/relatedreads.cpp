// The related-objects search's own reads of active links, filters, escalations and form
// definitions, and its steps over distributed mappings.

#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

#include "objectmodel/objects/kivdistmap.h"
#include "objectmodel/server/kivcallbracket.h"
#include "objectmodel/server/kivserver.h"
#include "picker/relatedobjects.h"
#include "platform/kivapi/kivcalls_activelink.h"
#include "platform/kivapi/kivcalls_escalation.h"
#include "platform/kivapi/kivcalls_filter.h"
#include "platform/kivapi/kivcalls_form.h"
#include "platform/kivapi/kivrec_form.h"
#include "platform/kivapi/kivresult.h"
#include "platform/ncmn/mbstring.h"

namespace {

using CActiveLinkActions = CKivApiResult<KivActiveLinkActionList, ClientApiFreeActiveLinkActionList>;
using CFilterActions = CKivApiResult<KivFilterActionList, ClientApiFreeFilterActionList>;
using CFormAttachment = CKivApiResult<KivWorkflowConnect, ClientApiFreeWorkflowConnect>;
using CPropResult = CKivApiResult<KivPropList, ClientApiFreePropList>;
using CSchemaPart = CKivApiResult<KivSchemaPart, ClientApiFreeSchemaPart>;

// The form attachment that lists the forms by name.
constexpr uint32_t kConnectByForms = 1;
// The selector of a form's second part that names no member form, beside 0.
constexpr uint32_t kSelectorNoMember = 3;
// What a run-process command that transfers through a distributed mapping begins with.
constexpr char kDistributedTransfer[] = "Distributed-Transfer";

// The status entries of a failed call joined by CR LF.
void TakeStatusText(const KivStatusList& status, CGNString& out)
{
    CKivStatusList entries;
    entries.SetFromApi(status);
    entries.GetFullText(out);
}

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
        std::unique_ptr<CKivActionStruct> action;
        if constexpr (std::is_same_v<Records, KivActiveLinkActionList>) {
            action.reset(new (std::nothrow) CKivActionStruct(&records.actionList[i]));
        } else {
            action.reset(new (std::nothrow) CKivActionStruct(&records.actionList[i], true));
        }
        if (action == nullptr || !out.Adopt(action.get())) {
            return false;
        }
        action.release();
    }
    return true;
}

} // namespace

unsigned char CRelatedObjects::GetActiveLinkREL(CKivServer* server, ActiveLinkStructREL& record)
{
    m_apiErrorText.Empty();
    if (server == nullptr) {
        return 0;
    }
    CFormAttachment forms;
    forms->type = kConnectByForms;
    CActiveLinkActions actions;
    CActiveLinkActions elseActions;
    CPropResult props;
    CKivApiStatus status;
    const int32_t code = ClientApiGetActiveLink(server->GetControl(), record.name, nullptr, forms.Get(), nullptr,
        nullptr, nullptr, nullptr, nullptr, nullptr, actions.Get(), elseActions.Get(), nullptr, nullptr, nullptr,
        nullptr, nullptr, props.Get(), nullptr, nullptr, status.Get());
    if (code >= 2) {
        TakeStatusText(*status, m_apiErrorText);
        return 0;
    }
    if (!TakeForms(*forms, record.forms) || !TakeActions(*actions, record.ifActions)
        || !TakeActions(*elseActions, record.elseActions)) {
        return 0;
    }
    return 1;
}

unsigned char CRelatedObjects::GetFilterREL(CKivServer* server, FilterStructREL& record)
{
    m_apiErrorText.Empty();
    if (server == nullptr) {
        return 0;
    }
    CFormAttachment forms;
    CFilterActions actions;
    CFilterActions elseActions;
    CPropResult props;
    CKivApiStatus status;
    const int32_t code = ClientApiGetFilter(server->GetControl(), record.name, nullptr, forms.Get(), nullptr, nullptr,
        nullptr, actions.Get(), elseActions.Get(), nullptr, nullptr, nullptr, nullptr, nullptr, props.Get(), nullptr,
        nullptr, status.Get());
    if (code >= 2) {
        TakeStatusText(*status, m_apiErrorText);
        return 0;
    }
    if (!TakeForms(*forms, record.forms) || !TakeActions(*actions, record.ifActions)
        || !TakeActions(*elseActions, record.elseActions)) {
        return 0;
    }
    return 1;
}

unsigned char CRelatedObjects::GetFormListREL(CKivServer* server, EscalationStructREL& record)
{
    m_apiErrorText.Empty();
    if (server == nullptr) {
        return 0;
    }
    CFormAttachment forms;
    CPropResult props;
    CKivApiStatus status;
    const int32_t code = ClientApiGetEscalation(server->GetControl(), record.name, nullptr, forms.Get(), nullptr,
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, props.Get(), status.Get());
    if (code >= 2) {
        TakeStatusText(*status, m_apiErrorText);
        return 0;
    }
    return TakeForms(*forms, record.forms) ? 1 : 0;
}

unsigned char CRelatedObjects::GetFormDefinitionREL(CKivServer* server, const char* form, CKivNameList& out)
{
    if (server == nullptr) {
        return 0;
    }
    const CKivNameBuffer name(form);
    CSchemaPart first;
    CSchemaPart second;
    CKivApiStatus status;
    const int32_t code = ClientApiGetSchema(server->GetControl(), name.text, nullptr, nullptr, nullptr, nullptr,
        nullptr, nullptr, nullptr, first.Get(), second.Get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
        nullptr, status.Get());
    if (code >= 2) {
        return 0;
    }
    // The first part names a form when bit 0 of its selector is set; the second for any
    // selector but 0 and 3.
    if ((first->selector & KIV_SCHEMA_PART_FORM) != 0 && !out.Add(CKivNameType(first->name))) {
        return 0;
    }
    if (second->selector != KIV_SCHEMA_PART_NONE && second->selector != kSelectorNoMember
        && !out.Add(CKivNameType(second->name))) {
        return 0;
    }
    return 1;
}

bool CRelatedObjects::LoadDistMap(const char* mappingName, CKivDistMap& map)
{
    CKivApiStatus status;
    if (map.LoadFromServer(mappingName, status.Get())) {
        return true;
    }
    KivStatusToErrorString(*status);
    return false;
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
    CKivDistMap map(m_server, m_server->GetDistMappingFormName());
    if (!LoadDistMap(mappingName, map)) {
        return 1;
    }
    CRelatedItem form;
    if (ServerNameMatchesDistServerName(map, 1)) {
        form.Set(map.GetFromSchema(), CServerUtil::FORM);
        if (AddUniqueStructItemToList(form) == 0) {
            return 0;
        }
    }
    if (ServerNameMatchesDistServerName(map, 0)) {
        form.Set(map.GetToSchema(), CServerUtil::FORM);
        return AddUniqueStructItemToList(form);
    }
    return 1;
}

int CRelatedObjects::AddDistFormsToList(const char* formName, const char* mappingName)
{
    if (m_server == nullptr || !m_server->HasDistributedServerInfo()) {
        return 1;
    }
    CKivDistMap map(m_server, m_server->GetDistMappingFormName());
    if (!LoadDistMap(mappingName, map)) {
        return 1;
    }
    const bool onSource = mbstricmp(formName, map.GetFromSchema()) == 0 && ServerNameMatchesDistServerName(map, 1);
    const bool onTarget = mbstricmp(formName, map.GetToSchema()) == 0 && ServerNameMatchesDistServerName(map, 0);
    if (!onSource && !onTarget) {
        return 1;
    }
    CRelatedItem mapping;
    mapping.Set(map.GetName(), CServerUtil::DIST_MAP);
    return AddUniqueStructItemToList(mapping);
}

int CRelatedObjects::GetRelatedMappings(int itemIndex)
{
    const CRelatedItem* item = GetItem(itemIndex);
    if (item == nullptr || item->GetType() != CServerUtil::FORM || m_server == nullptr
        || !m_server->HasDistributedServerInfo() || *m_server->GetDistMappingFormName() == 0) {
        return 1;
    }
    // The item's own name: the list grows below.
    const CGNString formName(item->GetName());
    CKivNameList mappings;
    if (!m_server->GetDistMapNames(mappings, true)) {
        return 0;
    }
    for (int i = 0; i < mappings.GetCount(); ++i) {
        CGNString mappingName(mappings.GetItemAt(i)->GetName());
        mappingName.RightTrim();
        if (AddDistFormsToList(formName, mappingName) == 0) {
            return 0;
        }
    }
    return 1;
}

int CRelatedObjects::GetVtrInObjectScope(CKivActionList& actions)
{
    for (int i = 0; i < actions.GetCount(); ++i) {
        const CKivActionStruct* action = actions.GetAt(i);
        if (action == nullptr || action->GetActionType() != KIV_ACTION_PROCESS) {
            continue;
        }
        const char* command = action->GetProcessCommand();
        if (command == nullptr || std::strncmp(command, kDistributedTransfer, sizeof kDistributedTransfer - 1) != 0
            || m_vtrCallback == nullptr || m_server == nullptr) {
            continue;
        }
        CGNString commandText(command);
        const CGNString mappingName = m_vtrCallback(commandText);
        if (mappingName.IsEmpty()) {
            continue;
        }
        CKivDistMap map(m_server, m_server->GetDistMappingFormName());
        if (!LoadDistMap(mappingName, map)) {
            continue;
        }
        CRelatedItem mapping;
        mapping.Set(map.GetName(), CServerUtil::DIST_MAP);
        if (AddUniqueStructItemToList(mapping) == 0) {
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
