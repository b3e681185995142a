// Loading a form from a server: its definition, its views, its admin-sub-permission and its
// help text.

#include <cstdio>
#include <cstring>

#include "objectmodel/core/kvflist.h"
#include "objectmodel/core/kvfpropids.h"
#include "objectmodel/definitions/kvfschma.h"
#include "objectmodel/server/kivcallbracket.h"
#include "objectmodel/server/kivserver.h"
#include "objectmodel/values/kvfvalue.h"
#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivcalls_form.h"
#include "platform/ncmn/osutil.h"

namespace {

// The text of the form's object property that the host tools show.
// The kind of a form's key among the server's object values.
constexpr uint32_t kFormObjectKind = 4;
// Below this major version a join form has no admin-sub-permission.
constexpr uint32_t kJoinSubPermVersion = 5;

using CListFieldsResult = CKivApiResult<KivEntryListFieldList, ClientApiFreeEntryListFieldList>;
using CPropResult = CKivApiResult<KivPropList, ClientApiFreePropList>;
using CIdResult = CKivApiResult<KivInternalIdList, ClientApiFreeInternalIdList>;

bool HoldsError(const KivStatusList& status)
{
    for (uint32_t i = 0; status.statusList != nullptr && i < status.numItems; ++i) {
        if (status.statusList[i].messageType >= CKivStatusStruct::kError) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool CKivSchema::LoadFromServer(const CKivNameType& name, CKivServer* server, CKivStatusList* status)
{
    if (status != nullptr) {
        status->Free(true);
    }
    m_adminSubPerm = false;
    if (server == nullptr) {
        return false;
    }
    OSKeepAwake awake(1);
    // A form read before leaves its compound record: it is released before the new one comes.
    ClientApiFreeCompoundSchema(&m_compound, false);
    CListFieldsResult listFields;
    CPropResult props;
    CKivStatusList answer;
    const int32_t code = KivCallApi(&answer, [&](KivStatusList* apiStatus) {
        return ClientApiGetSchema(server->GetControl(), name.GetName(), &m_compound, nullptr, nullptr, nullptr,
            listFields.Get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &m_timestamp, nullptr, nullptr,
            nullptr, props.Get(), apiStatus);
    });
    // A missing admin-sub-permission comes as a first warning: it only clears the flag.
    const bool noSubPerm =
        code < 2 && answer.GetCount() > 0 && answer.GetAt(0)->GetMessageNum() == KIV_MSG_NO_ADMIN_SUB_PERM;
    if (noSubPerm) {
        answer.Delete(0);
    }
    if (status != nullptr) {
        *status = answer;
    }
    if (code >= 2) {
        return false;
    }
    m_name = name;
    const bool listFieldsKept = m_listFields.FromApiList(*listFields);
    listFields.Release();
    if (!listFieldsKept) {
        return KivAnswerNotKept(status);
    }
    m_adminSubPerm = !noSubPerm;

    const CKivPropList objectProps(*props);
    props.Release();
    char* text = nullptr;
    m_objectText = objectProps.GetPropTextCopy(KIV_PROPERTY_OBJECT_TEXT, &text) >= 0 && text != nullptr ? text : "";
    std::free(text);

    CKivApiStatus viewStatus;
    const int32_t viewCode = m_vuiList.LoadFromServer(server, name.GetName(), server->GetControl(), viewStatus.Get());
    if (viewCode >= 2) {
        CKivStatusTarget(status).Take(viewCode, *viewStatus);
        return false;
    }
    // The views load on past a refused read of the default view's label (the first view stands
    // in): the refusal follows the form's own messages.
    if (HoldsError(*viewStatus)) {
        CKivStatusTarget(status, KivStatusRule::kAppend).Take(viewCode, *viewStatus);
    }
    return true;
}

void CKivSchema::LoadAdminSubPerm(CKivServer* server)
{
    if (m_name.IsEmpty() || server == nullptr) {
        return;
    }
    OSKeepAwake awake(1);
    int32_t code = 2;
    CKivStatusList answer;
    if (server->GetVerifyFlag1() != 0 || server->GetVerifyFlag2() != 0) {
        ClientApiFreeCompoundSchema(&m_compound, false);
        CIdResult ids;
        code = KivCallApi(&answer, [&](KivStatusList* apiStatus) {
            return ClientApiGetSchema(server->GetControl(), m_name.GetName(), &m_compound, nullptr, nullptr,
                ids.Get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                nullptr, nullptr, apiStatus);
        });
    }
    m_adminSubPerm =
        code < 2 && !(answer.GetCount() > 0 && answer.GetAt(0)->GetMessageNum() == KIV_MSG_NO_ADMIN_SUB_PERM);
}

bool CKivSchema::GetHelpText(const CKivNameType& name, CKivServer* server, CGNString& out, CKivStatusList* status)
{
    out.Empty();
    if (server == nullptr) {
        return false;
    }
    OSKeepAwake awake(1);
    // A help text that the server keeps among its object values comes first.
    KivObjectValueKey key;
    std::memset(&key, 0, sizeof key);
    std::snprintf(key.keyText, sizeof key.keyText, "%s", name.GetName());
    key.kind = kFormObjectKind;
    CKivValueStruct value;
    if (server->GetObjectValue(&key, value, nullptr, status, true) && value.GetDataType() == KIV_DATA_TYPE_CHAR) {
        out = value.GetTextRef();
        return true;
    }
    if (!m_helpTextRead) {
        char* text = nullptr;
        const int32_t code = KivCallApi(status, [&](KivStatusList* apiStatus) {
            return ClientApiGetSchema(server->GetControl(), name.GetName(), nullptr, nullptr, nullptr, nullptr,
                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &text, nullptr, nullptr, nullptr, nullptr,
                nullptr, apiStatus);
        });
        if (code >= 2) {
            KivApiRelease(text);
            return false;
        }
        m_helpText = text != nullptr ? text : "";
        m_helpText.ClientFormat();
        KivApiRelease(text);
        m_helpTextRead = true;
    }
    out = m_helpText;
    return true;
}

bool CKivSchema::HasAdminSubPerm(CKivServer* server)
{
    if (server != nullptr && server->GetMajorVersion() < kJoinSubPermVersion) {
        return m_adminSubPerm && !IsJoin();
    }
    return m_adminSubPerm;
}
