// The server connection's reads of single server-information items and its one setting.

#include "objectmodel/server/kivserver_info.h"

#include "objectmodel/server/kivcallbracket.h"
#include "objectmodel/server/kivserver.h"
#include "platform/kivapi/kivcalls.h"
#include "platform/kivapi/kivinfoitems.h"
#include "platform/ncmn/osutil.h"

namespace {

using CKivApiInfo = CKivApiResult<KivServerInfoList, ClientApiFreeServerInfoList>;

// The text of the index-th returned item, null when it is missing or not a text.
const char* ItemText(const KivServerInfoList& items, uint32_t index)
{
    if (items.serverInfoList == nullptr || index >= items.numItems) {
        return nullptr;
    }
    const KivValueStruct& value = items.serverInfoList[index].value;
    return value.dataType == KIV_DATA_TYPE_CHAR ? value.u.charVal : nullptr;
}

} // namespace

bool CKivServerInfoPart::GetServerInfoName(int32_t item, CKivNameType& out)
{
    CKivServer& server = KivServerOf(*this);
    uint32_t id = static_cast<uint32_t>(item);
    KivUnsignedIntList request{1, &id};
    CKivApiInfo items;
    // The status is kept until the refusal is judged: the pool form's fallback drops it.
    CKivApiStatus status;
    const int32_t code = KivCallApi(CKivStatusTarget::ApiList(status.Get()),
        [&](KivStatusList* callStatus) { return ClientApiGetServerInfo(&server.m_control, &request, items.Get(), callStatus); });
    if (code < 2) {
        const char* text = ItemText(*items, 0);
        out.SetName(text != nullptr ? text : "");
        return true;
    }
    if (id == KIV_SERVER_INFO_DIST_POOL_FORM && server.GetMajorVersion() < 5) {
        out.SetName("Distributed Pool");
        return false;
    }
    // The read failed either way; a status that cannot be kept whole changes nothing of that.
    static_cast<void>(server.SetLastStatus(status.Get()));
    return false;
}

const char* CKivServerInfoPart::GetDistMappingFormName()
{
    CKivServer& server = KivServerOf(*this);
    // A failed read leaves the name as it was, which then answers.
    static_cast<void>(GetServerInfoName(KIV_SERVER_INFO_DIST_MAP_FORM, server.m_info.distMapFormName));
    return server.m_info.distMapFormName.GetName();
}

const char* CKivServerInfoPart::GetInfoItem44Name()
{
    CKivServer& server = KivServerOf(*this);
    CKivNameType name(server.m_info.GetText(KIV_SERVER_INFO_NAME_44).CStr());
    // A failed read leaves the name as it was, which then answers.
    static_cast<void>(GetServerInfoName(static_cast<int32_t>(KIV_SERVER_INFO_NAME_44), name));
    server.m_info.SetText(KIV_SERVER_INFO_NAME_44, name.GetName());
    return server.m_info.GetText(KIV_SERVER_INFO_NAME_44).CStr();
}

const char* CKivServerInfoPart::GetDistPoolFormName()
{
    CKivServer& server = KivServerOf(*this);
    // A failed read leaves the name as it was, which then answers.
    static_cast<void>(GetServerInfoName(static_cast<int32_t>(KIV_SERVER_INFO_DIST_POOL_FORM), server.m_info.poolFormName));
    return server.m_info.poolFormName.GetName();
}

bool CKivServerInfoPart::GetServerInfoItem173(uint16_t* out)
{
    CKivServer& server = KivServerOf(*this);
    if (server.m_info.GetNumber(KIV_SERVER_INFO_SETTING) == -1) {
        uint32_t id = KIV_SERVER_INFO_SETTING;
        KivUnsignedIntList request{1, &id};
        CKivApiInfo items;
        const int32_t code = KivCallApi(CKivStatusTarget::LastStatus(server),
            [&](KivStatusList* status) { return ClientApiGetServerInfo(&server.m_control, &request, items.Get(), status); });
        if (code >= 2 || items->serverInfoList == nullptr || items->numItems < 1
            || items->serverInfoList[0].value.dataType != KIV_DATA_TYPE_INTEGER) {
            return false;
        }
        server.m_info.SetNumber(KIV_SERVER_INFO_SETTING, items->serverInfoList[0].value.u.intVal);
    }
    if (out != nullptr) {
        *out = static_cast<uint16_t>(server.m_info.GetNumber(KIV_SERVER_INFO_SETTING));
    }
    return true;
}

bool CKivServerInfoPart::SetServerInfoItem173(uint16_t value)
{
    CKivServer& server = KivServerOf(*this);
    KivServerInfoStruct item{};
    item.operation = KIV_SERVER_INFO_SETTING;
    item.value.dataType = KIV_DATA_TYPE_INTEGER;
    item.value.u.intVal = value;
    KivServerInfoList items{1, &item};
    const int32_t code = KivCallApi(CKivStatusTarget::LastStatus(server),
        [&](KivStatusList* status) { return ClientApiSetServerInfo(&server.m_control, &items, status); });
    if (code >= 2) {
        return false;
    }
    // A value read before would otherwise go on answering for the one just written.
    server.m_info.SetNumber(KIV_SERVER_INFO_SETTING, value);
    return true;
}

bool CKivServerInfoPart::RefreshAliasNames()
{
    CKivServer& server = KivServerOf(*this);
    OSKeepAwake awake(1);
    uint32_t ids[] = {KIV_SERVER_INFO_ALIAS, KIV_SERVER_INFO_ALIAS2};
    KivUnsignedIntList request{2, ids};
    CKivApiInfo items;
    const int32_t code = KivCallApi(CKivStatusTarget::LastStatus(server),
        [&](KivStatusList* status) { return ClientApiGetServerInfo(&server.m_control, &request, items.Get(), status); });
    // A refused or short answer tells nothing about the names: they stay.
    if (code >= 2 || items->serverInfoList == nullptr || items->numItems < 2) {
        return false;
    }
    const char* alias = ItemText(*items, 0);
    const char* alias2 = ItemText(*items, 1);
    server.m_info.aliasName = alias;
    server.m_info.aliasName2 = alias2;
    return alias != nullptr && alias2 != nullptr;
}
