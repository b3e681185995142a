// Loading a form from a server: its definition, its views, its admin-sub-permission and its
// help text.

#include <cstring>

#include "objectmodel/core/kvflist.h"
#include "objectmodel/definitions/kvfschma.h"
#include "objectmodel/server/kivcallbracket.h"
#include "objectmodel/server/kivserver.h"
#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivcalls_form.h"
#include "platform/ncmn/osutil.h"

namespace {

// The text of the form's object property that the host tools show.
constexpr uint32_t kObjectTextProperty = 60018;

using CListFieldsResult = CKivApiResult<KivEntryListFieldList, ClientApiFreeEntryListFieldList>;
using CPropResult = CKivApiResult<KivPropList, ClientApiFreePropList>;
using CIdResult = CKivApiResult<KivInternalIdList, ClientApiFreeInternalIdList>;

bool FirstMessageIs(const KivStatusList& status, int32_t number)
{
    return status.numItems > 0 && status.statusList != nullptr && status.statusList[0].messageNum == number;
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
    CKivApiStatus apiStatus;
    int32_t code = 0;
    {
        CKivApiTimer timer;
        code = ClientApiGetSchema(server->GetControl(), name.GetName(), &m_compound, nullptr, nullptr, nullptr,
            listFields.Get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &m_timestamp, nullptr, nullptr,
            nullptr, props.Get(), apiStatus.Get());
    }
    if (code >= 2) {
        KivTakeApiStatus(status, *apiStatus);
        return false;
    }
    m_name = name;
    m_listFields.FromApiList(*listFields);
    listFields.Release();
    const bool noSubPerm = FirstMessageIs(*apiStatus, KIV_MSG_NO_ADMIN_SUB_PERM);
    KivTakeApiStatus(status, *apiStatus);
    apiStatus.Release();
    if (noSubPerm && status != nullptr) {
        status->Delete(0);
    }
    m_adminSubPerm = !noSubPerm;

    const CKivPropList objectProps(*props);
    props.Release();
    char* text = nullptr;
    m_objectText = objectProps.GetPropTextCopy(kObjectTextProperty, &text) >= 0 && text != nullptr ? text : "";
    std::free(text);

    CKivApiStatus viewStatus;
    if (m_vuiList.LoadFromServer(server, name.GetName(), server->GetControl(), viewStatus.Get()) >= 2) {
        KivTakeApiStatus(status, *viewStatus);
        return false;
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
    CKivApiStatus apiStatus;
    if (server->GetVerifyFlag1() != 0 || server->GetVerifyFlag2() != 0) {
        ClientApiFreeCompoundSchema(&m_compound, false);
        CIdResult ids;
        CKivApiTimer timer;
        code = ClientApiGetSchema(server->GetControl(), m_name.GetName(), &m_compound, nullptr, nullptr, ids.Get(),
            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
            apiStatus.Get());
    }
    m_adminSubPerm = code < 2 && !FirstMessageIs(*apiStatus, KIV_MSG_NO_ADMIN_SUB_PERM);
}

bool CKivSchema::GetHelpText(const CKivNameType& name, CKivServer* server, CGNString& out, CKivStatusList* status)
{
    out.Empty();
    if (server == nullptr) {
        return false;
    }
    OSKeepAwake awake(1);
    if (!m_helpTextRead) {
        char* text = nullptr;
        CKivApiStatus apiStatus;
        int32_t code = 0;
        {
            CKivApiTimer timer;
            code = ClientApiGetSchema(server->GetControl(), name.GetName(), nullptr, nullptr, nullptr, nullptr,
                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &text, nullptr, nullptr, nullptr, nullptr,
                nullptr, apiStatus.Get());
        }
        KivTakeApiStatus(status, *apiStatus);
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
