// The embedded servers' answers to the calls on containers (guides, applications, packing
// lists, web services).

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivcalls.h"
#include "platform/kivapi/kivcalls_container.h"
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

bool PutOwnerEntries(const std::vector<CKivEmbeddedOwner>& owners, KivContainerOwnerList& out)
{
    if (owners.empty()) {
        return true;
    }
    out.ownerList = static_cast<KivContainerOwnerStruct*>(
        KivApiAllocArray(owners.size(), sizeof(KivContainerOwnerStruct)));
    if (out.ownerList == nullptr) {
        return false;
    }
    out.numItems = static_cast<uint32_t>(owners.size());
    for (std::size_t i = 0; i < owners.size(); ++i) {
        out.ownerList[i].type = owners[i].type;
        KivEmbeddedPutText(owners[i].name, out.ownerList[i].ownerName, sizeof out.ownerList[i].ownerName);
    }
    return true;
}

// The owner records of one container, or null when it has none; false when memory runs out.
bool PutOwners(const std::vector<CKivEmbeddedOwner>& owners, KivContainerOwnerList*& out)
{
    if (owners.empty()) {
        return true;
    }
    out = static_cast<KivContainerOwnerList*>(KivApiAlloc(sizeof(KivContainerOwnerList)));
    return out != nullptr && PutOwnerEntries(owners, *out);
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

bool PutNumbers(const std::vector<uint32_t>& numbers, uint32_t*& array, uint32_t& count)
{
    if (numbers.empty()) {
        return true;
    }
    array = static_cast<uint32_t*>(KivApiAllocArray(numbers.size(), sizeof(uint32_t)));
    if (array == nullptr) {
        return false;
    }
    count = static_cast<uint32_t>(numbers.size());
    std::copy(numbers.begin(), numbers.end(), array);
    return true;
}

// A text of API blocks; an empty text is absent (null) when emptyIsAbsent.
bool PutText(const std::string& text, bool emptyIsAbsent, char*& out)
{
    if (text.empty() && emptyIsAbsent) {
        return true;
    }
    out = KivApiStrDup(text.c_str());
    return out != nullptr;
}

bool PutReferences(const std::vector<CKivEmbeddedReference>& references, KivReferenceList& out)
{
    if (references.empty()) {
        return true;
    }
    out.referenceList = static_cast<KivReferenceStruct*>(
        KivApiAllocArray(references.size(), sizeof(KivReferenceStruct)));
    if (out.referenceList == nullptr) {
        return false;
    }
    out.numItems = static_cast<uint32_t>(references.size());
    for (std::size_t i = 0; i < references.size(); ++i) {
        const CKivEmbeddedReference& reference = references[i];
        KivReferenceStruct& record = out.referenceList[i];
        record.type = reference.type;
        record.dataType = reference.dataType;
        if (!PutText(reference.label, false, record.label) || !PutText(reference.description, false, record.description)) {
            return false;
        }
        if (reference.dataType == 0) {
            KivEmbeddedPutText(reference.objectName, record.u.objectName, sizeof record.u.objectName);
        } else if (!PutNumbers(reference.groupIds, record.u.valueRef.groupIds.internalIdList,
                       record.u.valueRef.groupIds.numItems)
            || !KivEmbeddedPutPropValue(reference.value, record.u.valueRef.value)) {
            return false;
        }
    }
    return true;
}

// Fills one out list of a multiple read: an array of one item per container, each made by
// put. Nothing when the caller did not ask for the list.
template <class List, class Item, class Put>
bool PutEach(List* out, Item* List::*items, const std::vector<const CKivEmbeddedContainer*>& found, Put put)
{
    if (out == nullptr || found.empty()) {
        return true;
    }
    out->*items = static_cast<Item*>(KivApiAllocArray(found.size(), sizeof(Item)));
    if (out->*items == nullptr) {
        return false;
    }
    out->numItems = static_cast<uint32_t>(found.size());
    static const CKivEmbeddedContainer absent{};
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (!put(found[i] == nullptr ? absent : *found[i], (out->*items)[i])) {
            return false;
        }
    }
    return true;
}

bool PutNameOf(KivNameList* out, const std::vector<const CKivEmbeddedContainer*>& found,
    std::string CKivEmbeddedContainer::*member)
{
    return PutEach(out, &KivNameList::nameList, found, [&](const CKivEmbeddedContainer& container, KivNameType& name) {
        KivEmbeddedPutText(container.*member, name, sizeof name);
        return true;
    });
}

bool PutTextOf(KivTextList* out, const std::vector<const CKivEmbeddedContainer*>& found,
    std::string CKivEmbeddedContainer::*member, bool emptyIsAbsent)
{
    return PutEach(out, &KivTextList::textList, found, [&](const CKivEmbeddedContainer& container, char*& text) {
        return PutText(container.*member, emptyIsAbsent, text);
    });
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

int32_t ClientApiGetMultipleContainers(CKivControlStruct* control, uint32_t /*changedSince*/,
    const KivNameList* names, const KivUnsignedIntList* types, uint32_t /*filterWord*/,
    const KivContainerOwnerList* /*owners*/, uint32_t /*option*/, KivBooleanList* exist, KivNameList* outNames,
    KivPermissionListList* permissions, KivInternalIdListList* subadminGroups, KivContainerOwnerListList* ownerLists,
    KivTextList* labels, KivTextList* descriptions, KivUnsignedIntList* containerTypes,
    KivReferenceListList* references, KivTextList* helpTexts, KivNameList* ownerUsers, KivTimestampList* timestamps,
    KivNameList* lastChangedUsers, KivTextList* changeDiaries, KivPropListList* props, KivStatusList* status)
{
    const auto empty = [](auto* record) {
        if (record != nullptr) {
            std::memset(record, 0, sizeof *record);
        }
    };
    empty(exist), empty(outNames), empty(permissions), empty(subadminGroups), empty(ownerLists), empty(labels);
    empty(descriptions), empty(containerTypes), empty(references), empty(helpTexts), empty(ownerUsers);
    empty(timestamps), empty(lastChangedUsers), empty(changeDiaries), empty(props);
    const auto freeAll = [&] {
        ClientApiFreeBooleanList(exist, false), ClientApiFreeNameList(outNames, false);
        ClientApiFreePermissionListList(permissions, false), ClientApiFreeInternalIdListList(subadminGroups, false);
        ClientApiFreeContainerOwnerListList(ownerLists, false), ClientApiFreeTextList(labels, false);
        ClientApiFreeTextList(descriptions, false), ClientApiFreeUnsignedIntList(containerTypes, false);
        ClientApiFreeReferenceListList(references, false), ClientApiFreeTextList(helpTexts, false);
        ClientApiFreeNameList(ownerUsers, false), ClientApiFreeTimestampList(timestamps, false);
        ClientApiFreeNameList(lastChangedUsers, false), ClientApiFreeTextList(changeDiaries, false);
        ClientApiFreePropListList(props, false);
    };
    return KivEmbeddedRun("GetMultipleContainers", control, status,
        [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
            const std::vector<uint32_t> typeList = KivEmbeddedNumbers(types);
            const auto ofType = [&](const CKivEmbeddedContainer& container) {
                return typeList.empty() || std::find(typeList.begin(), typeList.end(), container.type) != typeList.end();
            };
            std::vector<std::string> wanted;
            for (uint32_t i = 0; names != nullptr && names->nameList != nullptr && i < names->numItems; ++i) {
                wanted.push_back(KivEmbeddedText(names->nameList[i], sizeof(KivNameType)));
            }
            if (wanted.empty()) {
                for (const CKivEmbeddedContainer& container : server.GetContainers()) {
                    if (ofType(container)) {
                        wanted.push_back(container.name);
                    }
                }
            }
            std::vector<const CKivEmbeddedContainer*> found;
            for (const std::string& name : wanted) {
                const CKivEmbeddedContainer* container = server.FindContainer(name);
                if (container == nullptr || !ofType(*container)) {
                    container = nullptr;
                    reply.Warning(KIV_EMBEDDED_MSG_NO_CONTAINER, name);
                }
                found.push_back(container);
            }
            std::size_t index = 0;
            const bool done = PutEach(exist, &KivBooleanList::booleanList, found,
                                  [&](const CKivEmbeddedContainer&, unsigned char& flag) {
                                      flag = found[index++] != nullptr ? 1 : 0;
                                      return true;
                                  })
                && (outNames == nullptr || KivEmbeddedPutNames(wanted, outNames))
                && PutEach(permissions, &KivPermissionListList::permissionListList, found,
                    [](const CKivEmbeddedContainer& container, KivPermissionList& list) {
                        if (container.permissions.empty()) {
                            return true;
                        }
                        list.permissionList = static_cast<KivPermissionStruct*>(
                            KivApiAllocArray(container.permissions.size(), sizeof(KivPermissionStruct)));
                        if (list.permissionList == nullptr) {
                            return false;
                        }
                        list.numItems = static_cast<uint32_t>(container.permissions.size());
                        std::copy(container.permissions.begin(), container.permissions.end(), list.permissionList);
                        return true;
                    })
                && PutEach(subadminGroups, &KivInternalIdListList::idListList, found,
                    [](const CKivEmbeddedContainer& container, KivInternalIdList& list) {
                        return PutNumbers(container.subadminGroups, list.internalIdList, list.numItems);
                    })
                && PutEach(ownerLists, &KivContainerOwnerListList::ownerListList, found,
                    [](const CKivEmbeddedContainer& container, KivContainerOwnerList& list) {
                        return PutOwnerEntries(container.owners, list);
                    })
                && PutTextOf(labels, found, &CKivEmbeddedContainer::label, false)
                && PutTextOf(descriptions, found, &CKivEmbeddedContainer::description, false)
                && PutEach(containerTypes, &KivUnsignedIntList::intList, found,
                    [](const CKivEmbeddedContainer& container, uint32_t& type) {
                        type = container.type;
                        return true;
                    })
                && PutEach(references, &KivReferenceListList::referenceListList, found,
                    [](const CKivEmbeddedContainer& container, KivReferenceList& list) {
                        return PutReferences(container.references, list);
                    })
                && PutTextOf(helpTexts, found, &CKivEmbeddedContainer::helpText, true)
                && PutNameOf(ownerUsers, found, &CKivEmbeddedContainer::ownerUser)
                && PutEach(timestamps, &KivTimestampList::timestampList, found,
                    [](const CKivEmbeddedContainer& container, uint32_t& timestamp) {
                        timestamp = container.timestamp;
                        return true;
                    })
                && PutNameOf(lastChangedUsers, found, &CKivEmbeddedContainer::lastChangedUser)
                && PutTextOf(changeDiaries, found, &CKivEmbeddedContainer::changeDiary, true)
                && PutEach(props, &KivPropListList::propListList, found,
                    [](const CKivEmbeddedContainer& container, KivPropList& list) {
                        return KivEmbeddedPutProps(container.props, &list);
                    });
            if (!done) {
                freeAll();
                reply.Error(KIV_MSG_NO_MEMORY, "Out of memory");
            }
        });
}
