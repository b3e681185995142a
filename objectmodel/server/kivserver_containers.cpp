// Container lists of the server connection.

#include "objectmodel/server/kivserver.h"

#include "objectmodel/server/kivcallbracket.h"
#include "platform/kivapi/kivcalls_container.h"

bool CKivServer::GetContainerList(CKivContainerInfoList& out, uint32_t containerType, uint32_t filterWord,
    const KivContainerOwnerList* owners, uint32_t changedSince, bool force)
{
    CCaches& caches = *m_caches;
    // The kept list answers only the login it was read under: another user may see others.
    if (!force && caches.containerCacheValid && caches.containerLogin.Matches(m_control)
        && caches.containerInfo.IsSameQuery(GetServerName(), containerType, filterWord, owners)) {
        out = caches.containerInfo;
        return true;
    }
    out.SetQuery(this, containerType, filterWord, owners);
    if (!out.LoadFromServer(changedSince, force, 0)) {
        return false;
    }
    // Only the owner-type-1 queries (the object loader's) are kept.
    if (owners != nullptr && owners->ownerList != nullptr && owners->numItems > 0 && owners->ownerList[0].type == 1) {
        caches.containerInfo = out;
        caches.containerCacheValid = true;
        caches.containerLogin.Set(m_control);
    }
    return true;
}

bool CKivServer::GetContainerLabels(const CKivContainerInfoList* infos, KivTextList* labels,
    KivTextList* descriptions, KivTimestampList* timestamps, CKivStatusList* status)
{
    CKivNameList names;
    for (int i = 0; infos != nullptr && i < infos->GetCount(); ++i) {
        if (!names.Add(CKivNameType(infos->GetAt(i)->GetName()))) {
            return false;
        }
    }
    KivNameList request{};
    if (!names.ToApi(&request)) {
        return false;
    }
    const int32_t code = KivCallApi(status, [&](KivStatusList* apiStatus) {
        return ClientApiGetMultipleContainers(&m_control, 0, &request,
            infos != nullptr ? infos->GetContainerTypeList() : nullptr, infos != nullptr ? infos->GetFilterValue() : 0,
            nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, labels, descriptions, nullptr, nullptr, nullptr,
            nullptr, timestamps, nullptr, nullptr, nullptr, apiStatus);
    });
    return code < 2;
}
