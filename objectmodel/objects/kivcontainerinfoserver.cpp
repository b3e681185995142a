// The container lists' reads from their server.

#include "objectmodel/objects/kivcontainerinfo.h"

#include <cstdlib>

#include "objectmodel/core/kvfmemory.h"
#include "objectmodel/server/kivcallbracket.h"
#include "objectmodel/server/kivserver.h"
#include "platform/kivapi/kivcalls.h"
#include "platform/ncmn/mbstring.h"
#include "platform/ncmn/osutil.h"

namespace {

// Orders two records by name with the collation of mbstrcoll, not by byte value, in the form that
// qsort calls.
int CompareNames(const void* a, const void* b)
{
    return mbstrcoll(static_cast<const KivContainerInfoStruct*>(a)->name,
        static_cast<const KivContainerInfoStruct*>(b)->name);
}

} // namespace

// True only when a finished load came from the server of this name with the same filter word and
// owners. The null test stands first because the server's name is read through the pointer.
bool CKivContainerInfoList::IsSameLoad(const CGNString& serverName, uint32_t filterWord,
    const KivContainerOwnerList* owners) const
{
    return m_server != nullptr && m_loaded && serverName == m_server->GetServerName() && m_filterWord == filterWord
        && SameOwners(owners);
}

bool CKivContainerInfoList::LoadFromServer(uint32_t changedSince, bool force, int32_t option)
{
    OSKeepAwake awake(1);
    // Without force a loaded list is kept as it is, whatever changedSince and option say.
    if (!force && m_loaded) {
        return true;
    }
    if (m_server == nullptr || !m_server->HasLogin()) {
        return false;
    }
    CKivApiResult<KivContainerInfoList, ClientApiFreeContainerInfoList> result;
    const int32_t code = KivCallApi(CKivStatusTarget::LastStatus(*m_server), [&](KivStatusList* status) {
        return ClientApiGetListContainer(m_server->GetControl(), changedSince, &m_typeList, m_filterWord,
            GetOwnerList(), option, result.Get(), status);
    });
    // Codes 0 and 1 are accepted. Up to here the old items are untouched, so a failed call keeps
    // them.
    if (code >= 2) {
        return false;
    }
    if (result->containerInfoList != nullptr) {
        // Sorting the answer before any item is made lets the loop append in name order.
        std::qsort(result->containerInfoList, result->numItems, sizeof(KivContainerInfoStruct), CompareNames);
    }
    Free();
    for (uint32_t i = 0; i < result->numItems; ++i) {
        // Made in place from the record: no temporary to copy.
        if (!KivAdopt<CGNList>(*this, KivNew<CKivContainerInfo>(result->containerInfoList[i]))) {
            // One item that cannot be made or added empties the list, so the caller never gets a
            // partly filled one.
            Free();
            return KivAnswerNotKept(m_server->GetLastStatus());
        }
    }
    m_loaded = true;
    return true;
}
