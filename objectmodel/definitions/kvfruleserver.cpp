// Loading, saving and deleting active links on a server, and reading their help texts.

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "objectmodel/core/kvfmemory.h"
#include "objectmodel/definitions/kvfrule.h"
#include "objectmodel/server/kivcallbracket.h"
#include "objectmodel/server/kivserver.h"
#include "objectmodel/values/kvfvalue.h"
#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivcalls_activelink.h"
#include "platform/ncmn/osutil.h"

namespace {

// The kind of an active link's key among the server's object values.
constexpr uint32_t kActiveLinkObjectKind = 3;

using CIdResult = CKivApiResult<KivInternalIdList, ClientApiFreeInternalIdList>;
using CQualifierResult = CKivApiResult<KivQualifierStruct, ClientApiFreeQualifier>;
using CActionsResult = CKivApiResult<KivActiveLinkActionList, ClientApiFreeActiveLinkActionList>;
using CPropResult = CKivApiResult<KivPropList, ClientApiFreePropList>;
using CFormsResult = CKivApiResult<KivWorkflowConnect, ClientApiFreeWorkflowConnect>;

// A text that the API hands out, released when the owner goes.
struct CApiText
{
    CApiText() = default;
    // Copying is barred because two owners of one pointer would each release the same text.
    CApiText(const CApiText&) = delete;
    CApiText& operator=(const CApiText&) = delete;
    ~CApiText() { KivApiRelease(text); }
    char* text = nullptr;
};

// Actions as records that point into them, valid while the actions are unchanged.
bool ExportActions(CKivActionList& actions, std::vector<KivActiveLinkAction>& records)
{
    // The vector gets its full size before the loop, so no later growth moves a record while it is
    // being filled. After a false return some records may still be blank, and the caller has to
    // drop them all.
    records.assign(static_cast<size_t>(actions.GetCount()), KivActiveLinkAction{});
    for (int i = 0; i < actions.GetCount(); ++i) {
        CKivActionStruct* action = actions.GetAt(i);
        if (action == nullptr || !action->ExportToActiveLinkApi(&records[static_cast<size_t>(i)])) {
            return false;
        }
    }
    return true;
}

// Actions made from the API's records; false when one cannot be added.
bool TakeActions(const KivActiveLinkActionList& records, CKivActionList& out)
{
    // A null list counts as empty, whatever numItems says.
    for (uint32_t i = 0; records.actionList != nullptr && i < records.numItems; ++i) {
        // Actions adopted before a failure stay in out, so callers pass a list of their own and
        // not a member of the link.
        if (!out.Adopt(KivNew<CKivActionStruct>(&records.actionList[i]))) {
            return false;
        }
    }
    return true;
}

} // namespace

// Loads in three stages: the API answers into locals, the answer is converted into new objects,
// and only then are the members assigned. A null name loads the link again under its current name.
bool CKivActiveLink::LoadFromServer(CKivServer* server, const char* name)
{
    OSKeepAwake awake(1);
    if (server == nullptr) {
        return false;
    }
    // The name changes only with a successful load, so that a failed one cannot make a later
    // save rename the stored link.
    CKivNameType wanted;
    wanted.SetName(name != nullptr ? name : GetName());
    if (wanted.IsEmpty()) {
        return false;
    }
    // The call writes to these locals and not to the members, so a failed call leaves the link
    // untouched. The name buffers start zeroed and so are valid empty strings from the outset.
    uint32_t order = 0;
    uint32_t mask = 0;
    uint32_t controlField = 0;
    uint32_t focusField = 0;
    uint32_t enable = 0;
    uint32_t timestamp = 0;
    uint32_t errorOption = 0;
    char owner[KIV_NAME_SIZE] = {};
    char lastChangedBy[KIV_NAME_SIZE] = {};
    char errorName[KIV_NAME_SIZE] = {};
    CFormsResult forms;
    CIdResult groups;
    CQualifierResult qualifier;
    CActionsResult actions;
    CActionsResult elseActions;
    CPropResult props;
    CApiText helpText;
    CApiText changeDiary;
    const int32_t code = KivCallApi(CKivStatusTarget::LastStatus(*server), [&](KivStatusList* status) {
        return ClientApiGetActiveLink(server->GetControl(), wanted.GetName(), &order, forms.Get(), groups.Get(),
            &mask, &controlField, &focusField, &enable, qualifier.Get(), actions.Get(), elseActions.Get(),
            &helpText.text, &timestamp, owner, lastChangedBy, &changeDiary.text, props.Get(), &errorOption, errorName,
            status);
    });
    // Results below 2 go on: a call that returns 1 still loads the link, and its messages stay in
    // the server's last status.
    if (code >= 2) {
        return false;
    }
    // Everything is converted before the link changes, so that a part that cannot be taken
    // leaves the link as it was.
    CKivQualifierStruct newQualifier;
    CKivActionList newActions;
    CKivActionList newElseActions;
    CKivPropList newProps;
    // The order matters: || stops at the first failure, so SetFormList, the one call here made on
    // this link itself, runs only after the qualifier, both action lists and the properties have
    // been converted.
    if (!newQualifier.SetFromApi(qualifier.Get()) || !TakeActions(*actions, newActions)
        || !TakeActions(*elseActions, newElseActions) || newProps.SetFromApi(*props) == nullptr
        || !SetFormList(*forms)) {
        return false;
    }
    // The forms now match the server's, so a later change sends null for them until they are
    // edited.
    m_formsChanged = false;
    SetName(wanted.GetName());
    m_order = order;
    m_executeMask = mask;
    m_controlField = controlField;
    m_focusField = focusField;
    m_enabled = enable;
    m_errorHandlerOption = errorOption;
    m_errorHandlerName.SetName(errorName);
    CKivObjectInfo& info = GetObjectInfo();
    info.SetUserName1(owner);
    info.SetUserName2(lastChangedBy);
    info.SetTimestamp(timestamp);
    if (!info.SetChangeDiary(changeDiary.text)) {
        return KivAnswerNotKept(server->GetLastStatus());
    }
    // The API may leave the text null, which is stored as an empty help text.
    SetText(CGNString(helpText.text != nullptr ? helpText.text : ""));
    if (!m_groups.SetFromApi(*groups)) {
        return KivAnswerNotKept(server->GetLastStatus());
    }
    m_actions = newActions;
    m_elseActions = newElseActions;
    m_props = newProps;
    // From here on a save sends the property list even when it is empty, as opposed to sending
    // none at all.
    m_propsSet = true;
    m_qualifier = newQualifier;
    // A stored name that is not empty makes the next SaveToServer change this link instead of
    // creating one.
    SetStoredName(GetName());
    return true;
}

// Builds the API's form of every part first and returns false if one cannot be built, so the
// server is never called with half a link. The members that track the stored state change only
// after the call succeeds.
bool CKivActiveLink::SaveToServer(CKivServer* server, bool forceCreate)
{
    OSKeepAwake awake(1);
    if (server == nullptr) {
        return false;
    }
    const uint32_t focusField = m_focusField;
    const uint32_t controlField = m_controlField;
    KivInternalIdList groups{};
    // With no groups the conversion is skipped and the zeroed list is sent as it is.
    if (m_groups.GetCount() > 0 && !m_groups.ToApi(&groups)) {
        return false;
    }
    // An action without a record form would be lost: the save fails instead.
    std::vector<KivActiveLinkAction> actionRecords;
    std::vector<KivActiveLinkAction> elseRecords;
    if (!ExportActions(m_actions, actionRecords) || !ExportActions(m_elseActions, elseRecords)) {
        return false;
    }
    // These lists only point into the two vectors, which must stay alive and unchanged until the
    // API call has returned.
    KivActiveLinkActionList actions{static_cast<uint32_t>(actionRecords.size()),
        actionRecords.empty() ? nullptr : actionRecords.data()};
    KivActiveLinkActionList elseActions{static_cast<uint32_t>(elseRecords.size()),
        elseRecords.empty() ? nullptr : elseRecords.data()};
    KivPropList props{};
    // There are three cases: properties never set send a null pointer, a set but empty list sends
    // a zeroed list, and a filled one sends its converted entries.
    if (m_propsSet && m_props.GetCount() > 0 && !m_props.ToApi(&props)) {
        return false;
    }
    const KivPropList* sentProps = m_propsSet ? &props : nullptr;
    char owner[KIV_NAME_SIZE] = {};
    // An owner longer than the buffer is cut to KIV_NAME_SIZE - 1 characters and still terminated.
    std::snprintf(owner, sizeof owner, "%s", GetObjectInfo().GetOwner());
    CKivQualifierStruct qualifier(m_qualifier);
    const KivQualifierStruct* apiQualifier = qualifier.GetApiQualifier();
    if (apiQualifier == nullptr) {
        return false;
    }
    const char* helpText = GetText().CStr();
    const char* diary = GetObjectInfo().GetChangeDiary();
    // With stored name "A" and current name "B" the link "A" is changed and given the name "B".
    // With no stored name, or with forceCreate, a link "B" is created instead.
    const bool change = GetStoredName()[0] != '\0' && !forceCreate;
    const int32_t code = KivCallApi(CKivStatusTarget::LastStatus(*server), [&](KivStatusList* status) {
        if (change) {
            // The old name finds the link and the current one is its new name. The forms go along
            // only if they changed, while the create call below always sends them.
            return ClientApiSetActiveLink(server->GetControl(), GetStoredName(), GetName(), &m_order,
                m_formsChanged ? &m_forms : nullptr, &groups, &m_executeMask, &controlField, &focusField, &m_enabled,
                apiQualifier, &actions, &elseActions, helpText, owner, diary, sentProps,
                &m_errorHandlerOption, m_errorHandlerName.GetName(), status);
        }
        return ClientApiCreateActiveLink(server->GetControl(), GetName(), m_order, &m_forms, &groups, m_executeMask,
            &controlField, &focusField, m_enabled, apiQualifier, &actions, &elseActions, helpText, owner, diary,
            sentProps, m_errorHandlerOption, m_errorHandlerName.GetName(), status);
    });
    // After a failure the stored name and the changed flag stay as they were, so another attempt
    // makes the same kind of call with the same forms.
    if (code >= 2) {
        return false;
    }
    m_formsChanged = false;
    // The next save must look for the link under the name it has just been given.
    SetStoredName(GetName());
    return true;
}

bool CKivActiveLink::DeleteFromServer(CKivServer* server, uint32_t option)
{
    // An empty name is turned away before the call, so the last status gets no message for it.
    if (server == nullptr || GetName()[0] == '\0') {
        return false;
    }
    // Warnings reach the last status too.
    const int32_t code = KivCallApi(CKivStatusTarget::LastStatus(*server), [&](KivStatusList* status) {
        return ClientApiDeleteActiveLink(server->GetControl(), GetName(), option, status);
    });
    return code < 2;
}

// Asks the server object's values first and calls the API only when they give no text. False means
// that neither way gave an answer; a link without help text gives true and an empty out.
bool CKivActiveLink::GetHelpText(const CKivNameType& name, CKivServer* server, CGNString& out,
    CKivStatusList* status)
{
    OSKeepAwake awake(1);
    // Emptied before the first check, so a caller never finds old text in out after a false
    // return.
    out.Empty();
    if (server == nullptr) {
        return false;
    }
    KivObjectValueKey key;
    // Clears the whole key, including the bytes behind the name that snprintf does not write.
    std::memset(&key, 0, sizeof key);
    std::snprintf(key.keyText, sizeof key.keyText, "%s", name.GetName());
    key.kind = kActiveLinkObjectKind;
    CKivValueStruct value;
    // A value of another type is treated like a missing one and falls through to the API call.
    if (server->GetObjectValue(&key, value, nullptr, status, true) && value.GetDataType() == KIV_DATA_TYPE_CHAR) {
        out = value.GetTextRef();
        return true;
    }
    // The named link may be another one: its help text goes to out only, never into this link.
    CApiText helpText;
    const int32_t code = KivCallApi(status, [&](KivStatusList* apiStatus) {
        // Only the help text gets a place to be written to; every other part of the link is passed
        // as null.
        return ClientApiGetActiveLink(server->GetControl(), name.GetName(), nullptr, nullptr, nullptr, nullptr,
            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &helpText.text, nullptr, nullptr, nullptr, nullptr,
            nullptr, nullptr, nullptr, apiStatus);
    });
    if (code >= 2) {
        return false;
    }
    out = helpText.text != nullptr ? helpText.text : "";
    // Only text fetched by the API call is formatted here; text from the object value is returned
    // as it was found.
    out.ClientFormat();
    return true;
}
