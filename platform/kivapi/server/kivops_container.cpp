// The embedded servers' answers to the calls on containers (guides, applications, packing
// lists, web services).

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivcalls.h"
#include "platform/kivapi/server/kivembeddedcall.h"

namespace {

std::vector<CKivEmbeddedOwner> ReadOwners(const KivContainerOwnerList* owners)
{
    std::vector<CKivEmbeddedOwner> result;
    for (uint32_t i = 0; owners != nullptr && owners->ownerList != nullptr && i < owners->numItems; ++i) {
        const KivContainerOwnerStruct& owner = owners->ownerList[i];
        result.push_back(CKivEmbeddedOwner{owner.type, KivEmbeddedText(owner.ownerName, sizeof owner.ownerName)});
    }
    return result;
}

bool Matches(const CKivEmbeddedContainer& container, const std::vector<uint32_t>& types,
    const std::vector<CKivEmbeddedOwner>& owners)
{
    if (!types.empty() && std::find(types.begin(), types.end(), container.type) == types.end()) {
        return false;
    }
    return owners.empty()
        || std::any_of(container.owners.begin(), container.owners.end(), [&](const CKivEmbeddedOwner& owner) {
               return std::find(owners.begin(), owners.end(), owner) != owners.end();
           });
}

// The owner records of one container, or null when it has none; false when memory runs out.
bool PutOwners(const std::vector<CKivEmbeddedOwner>& owners, KivContainerOwnerList*& out)
{
    if (owners.empty()) {
        return true;
    }
    out = static_cast<KivContainerOwnerList*>(KivApiAlloc(sizeof(KivContainerOwnerList)));
    if (out == nullptr) {
        return false;
    }
    out->ownerList = static_cast<KivContainerOwnerStruct*>(
        KivApiAllocArray(owners.size(), sizeof(KivContainerOwnerStruct)));
    if (out->ownerList == nullptr) {
        return false;
    }
    out->numItems = static_cast<uint32_t>(owners.size());
    for (std::size_t i = 0; i < owners.size(); ++i) {
        out->ownerList[i].type = owners[i].type;
        KivEmbeddedPutText(owners[i].name, out->ownerList[i].ownerName, sizeof out->ownerList[i].ownerName);
    }
    return true;
}

bool PutContainers(const std::vector<CKivEmbeddedContainer>& containers, KivContainerInfoList& out)
{
    if (containers.empty()) {
        return true;
    }
    out.containerInfoList = static_cast<KivContainerInfoStruct*>(
        KivApiAllocArray(containers.size(), sizeof(KivContainerInfoStruct)));
    if (out.containerInfoList == nullptr) {
        return false;
    }
    out.numItems = static_cast<uint32_t>(containers.size());
    for (std::size_t i = 0; i < containers.size(); ++i) {
        KivContainerInfoStruct& record = out.containerInfoList[i];
        KivEmbeddedPutText(containers[i].name, record.name, sizeof record.name);
        record.type = containers[i].type;
        if (!PutOwners(containers[i].owners, record.owners)) {
            return false;
        }
    }
    return true;
}

} // namespace

int32_t ClientApiGetListContainer(CKivControlStruct* control, uint32_t /*changedSince*/,
    const KivUnsignedIntList* types, uint32_t /*ownerFilter*/, const KivContainerOwnerList* owners,
    int32_t /*option*/, KivContainerInfoList* out, KivStatusList* status)
{
    if (out != nullptr) {
        std::memset(out, 0, sizeof *out);
    }
    return KivEmbeddedRun("GetListContainer", control, status,
        [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
            const std::vector<uint32_t> typeList = KivEmbeddedNumbers(types);
            const std::vector<CKivEmbeddedOwner> ownerList = ReadOwners(owners);
            std::vector<CKivEmbeddedContainer> found;
            for (const CKivEmbeddedContainer& container : server.GetContainers()) {
                if (Matches(container, typeList, ownerList)) {
                    found.push_back(container);
                }
            }
            if (out != nullptr && !PutContainers(found, *out)) {
                ClientApiFreeContainerInfoList(out, false);
                reply.Error(KIV_MSG_NO_MEMORY, "Out of memory");
            }
        });
}
