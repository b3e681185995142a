// The embedded servers' answers to the calls on containers (guides, applications, packing
// lists, web services).

#include <algorithm>
#include <ctime>
#include <vector>

#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivfree_util.h"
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

bool PutContainers(const std::vector<const CKivEmbeddedContainer*>& containers, KivContainerInfoList& out)
{
    if (containers.empty()) {
        return true;
    }
    out.containerInfoList = KivApiNewArray<KivContainerInfoStruct>(containers.size());
    if (out.containerInfoList == nullptr) {
        return false;
    }
    out.numItems = static_cast<uint32_t>(containers.size());
    for (std::size_t i = 0; i < containers.size(); ++i) {
        KivContainerInfoStruct& record = out.containerInfoList[i];
        KivEmbeddedPutText(containers[i]->name, record.name, sizeof record.name);
        record.type = containers[i]->type;
        if (!PutOwners(containers[i]->owners, record.owners)) {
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
            || !KivEmbeddedPutValue(reference.value, record.u.valueRef.value)) {
            return false;
        }
    }
    return true;
}

bool PutNameOf(KivNameList* out, const std::vector<const CKivEmbeddedContainer*>& found,
    std::string CKivEmbeddedContainer::*member)
{
    return KivEmbeddedPutEach(out, &KivNameList::nameList, found, [&](const CKivEmbeddedContainer& container, KivNameType& name) {
        KivEmbeddedPutText(container.*member, name, sizeof name);
        return true;
    });
}

bool PutTextOf(KivTextList* out, const std::vector<const CKivEmbeddedContainer*>& found,
    std::string CKivEmbeddedContainer::*member, bool emptyIsAbsent)
{
    return KivEmbeddedPutEach(out, &KivTextList::textList, found, [&](const CKivEmbeddedContainer& container, char*& text) {
        return PutText(container.*member, emptyIsAbsent, text);
    });
}

// The server's model of a reference list that came in.
std::vector<CKivEmbeddedReference> ReadReferences(const KivReferenceList* list)
{
    std::vector<CKivEmbeddedReference> out;
    for (uint32_t i = 0; list != nullptr && list->referenceList != nullptr && i < list->numItems; ++i) {
        const KivReferenceStruct& record = list->referenceList[i];
        CKivEmbeddedReference reference;
        reference.label = record.label != nullptr ? record.label : "";
        reference.description = record.description != nullptr ? record.description : "";
        reference.type = record.type;
        reference.dataType = record.dataType;
        if (record.dataType == 0) {
            reference.objectName = KivEmbeddedText(record.u.objectName, sizeof record.u.objectName);
        } else {
            const KivInternalIdList& groups = record.u.valueRef.groupIds;
            for (uint32_t g = 0; groups.internalIdList != nullptr && g < groups.numItems; ++g) {
                reference.groupIds.push_back(groups.internalIdList[g]);
            }
            KivEmbeddedReadValue(record.u.valueRef.value, reference.value);
        }
        out.push_back(std::move(reference));
    }
    return out;
}

// The references that a reference-type filter asks for: every one for a null filter or
// one that holds type 1.
std::vector<CKivEmbeddedReference> FilterReferences(const std::vector<CKivEmbeddedReference>& references,
    const KivUnsignedIntList* filter)
{
    const std::vector<uint32_t> types = KivEmbeddedNumbers(filter);
    if (filter == nullptr || std::find(types.begin(), types.end(), 1u) != types.end()) {
        return references;
    }
    std::vector<CKivEmbeddedReference> kept;
    for (const CKivEmbeddedReference& reference : references) {
        if (std::find(types.begin(), types.end(), reference.type) != types.end()) {
            kept.push_back(reference);
        }
    }
    return kept;
}

bool IsContainerType(uint32_t type)
{
    return type >= 1 && type <= 5;
}

// The parts of a set or create call that came in, laid over what the container holds; false
// (with the reply's error) for a part that the server refuses.
struct CContainerParts
{
    const KivPermissionList* permissions;
    const KivInternalIdList* subadminGroups;
    const KivContainerOwnerList* owners;
    const char* label;
    const char* description;
    const uint32_t* type;
    const KivReferenceList* references;
    const char* helpText;
    const char* owner;
    const char* changeDiary;
    const KivPropList* props;
};

bool ApplyParts(const CContainerParts& parts, CKivEmbeddedContainer& container, CKivEmbeddedReply& reply)
{
    if (parts.type != nullptr) {
        if (!IsContainerType(*parts.type)) {
            reply.Error(KIV_EMBEDDED_MSG_BAD_CONTAINER, "container type " + std::to_string(*parts.type));
            return false;
        }
        container.type = *parts.type;
    }
    if (parts.references != nullptr) {
        container.references = ReadReferences(parts.references);
    }
    if (parts.props != nullptr) {
        container.props = KivEmbeddedReadProps(parts.props);
    }
    if (parts.permissions != nullptr) {
        container.permissions.clear();
        for (uint32_t i = 0; parts.permissions->permissionList != nullptr && i < parts.permissions->numItems; ++i) {
            container.permissions.push_back(parts.permissions->permissionList[i]);
        }
    }
    if (parts.subadminGroups != nullptr) {
        const KivInternalIdList& groups = *parts.subadminGroups;
        container.subadminGroups.assign(groups.internalIdList,
            groups.internalIdList != nullptr ? groups.internalIdList + groups.numItems : groups.internalIdList);
    }
    if (parts.owners != nullptr) {
        container.owners = ReadOwners(parts.owners);
    }
    const auto take = [](const char* text, std::string& member) {
        if (text != nullptr) {
            member = text;
        }
    };
    take(parts.label, container.label);
    take(parts.description, container.description);
    take(parts.helpText, container.helpText);
    take(parts.changeDiary, container.changeDiary);
    if (parts.owner != nullptr && parts.owner[0] != '\0') {
        container.ownerUser = KivEmbeddedText(parts.owner, KIV_NAME_SIZE);
    }
    return true;
}

void StampChange(CKivEmbeddedContainer& container, const CKivControlStruct* control)
{
    container.lastChangedUser = KivEmbeddedText(control->user, sizeof control->user);
    container.timestamp = std::max<uint32_t>(container.timestamp + 1, static_cast<uint32_t>(std::time(nullptr)));
}

} // namespace

int32_t ClientApiGetListContainer(CKivControlStruct* control, uint32_t /*changedSince*/,
    const KivUnsignedIntList* types, uint32_t /*ownerFilter*/, const KivContainerOwnerList* owners,
    int32_t /*option*/, KivContainerInfoList* out, KivStatusList* status)
{
    KivEmptyRecords(out);
    return KivEmbeddedRun("GetListContainer", control, status,
        [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
            const std::vector<uint32_t> typeList = KivEmbeddedNumbers(types);
            const std::vector<CKivEmbeddedOwner> ownerList = ReadOwners(owners);
            std::vector<const CKivEmbeddedContainer*> found;
            if (ownerList.empty()) {
                for (const CKivEmbeddedContainer& container : server.GetContainers()) {
                    if (Matches(container, typeList, ownerList)) {
                        found.push_back(&container);
                    }
                }
            } else {
                std::vector<std::string> ownerNames;
                for (const CKivEmbeddedOwner& owner : ownerList) {
                    ownerNames.push_back(owner.name);
                }
                for (const CKivEmbeddedContainer* container : server.GetContainersOwnedBy(ownerNames)) {
                    if (Matches(*container, typeList, ownerList)) {
                        found.push_back(container);
                    }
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
    KivEmptyRecords(exist, outNames, permissions, subadminGroups, ownerLists, labels, descriptions, containerTypes,
        references, helpTexts, ownerUsers, timestamps, lastChangedUsers, changeDiaries, props);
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
            const bool done = KivEmbeddedPutEach(exist, &KivBooleanList::booleanList, found,
                                  [&](const CKivEmbeddedContainer&, unsigned char& flag) {
                                      flag = found[index++] != nullptr ? 1 : 0;
                                      return true;
                                  })
                && (outNames == nullptr || KivEmbeddedPutNames(wanted, outNames))
                && KivEmbeddedPutEach(permissions, &KivPermissionListList::permissionListList, found,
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
                && KivEmbeddedPutEach(subadminGroups, &KivInternalIdListList::idListList, found,
                    [](const CKivEmbeddedContainer& container, KivInternalIdList& list) {
                        return PutNumbers(container.subadminGroups, list.internalIdList, list.numItems);
                    })
                && KivEmbeddedPutEach(ownerLists, &KivContainerOwnerListList::ownerListList, found,
                    [](const CKivEmbeddedContainer& container, KivContainerOwnerList& list) {
                        return PutOwnerEntries(container.owners, list);
                    })
                && PutTextOf(labels, found, &CKivEmbeddedContainer::label, false)
                && PutTextOf(descriptions, found, &CKivEmbeddedContainer::description, false)
                && KivEmbeddedPutEach(containerTypes, &KivUnsignedIntList::intList, found,
                    [](const CKivEmbeddedContainer& container, uint32_t& type) {
                        type = container.type;
                        return true;
                    })
                && KivEmbeddedPutEach(references, &KivReferenceListList::referenceListList, found,
                    [](const CKivEmbeddedContainer& container, KivReferenceList& list) {
                        return PutReferences(container.references, list);
                    })
                && PutTextOf(helpTexts, found, &CKivEmbeddedContainer::helpText, true)
                && PutNameOf(ownerUsers, found, &CKivEmbeddedContainer::ownerUser)
                && KivEmbeddedPutEach(timestamps, &KivTimestampList::timestampList, found,
                    [](const CKivEmbeddedContainer& container, uint32_t& timestamp) {
                        timestamp = container.timestamp;
                        return true;
                    })
                && PutNameOf(lastChangedUsers, found, &CKivEmbeddedContainer::lastChangedUser)
                && PutTextOf(changeDiaries, found, &CKivEmbeddedContainer::changeDiary, true)
                && KivEmbeddedPutEach(props, &KivPropListList::propListList, found,
                    [](const CKivEmbeddedContainer& container, KivPropList& list) {
                        return KivEmbeddedPutProps(container.props, list);
                    });
            if (!done) {
                freeAll();
                reply.Error(KIV_MSG_NO_MEMORY, "Out of memory");
            }
        });
}

int32_t ClientApiGetContainer(CKivControlStruct* control, const char* name, const KivUnsignedIntList* referenceTypes,
    KivPermissionList* permissions, KivInternalIdList* subadminGroups, KivContainerOwnerList* owners, char** label,
    char** description, uint32_t* type, KivReferenceList* references, char** helpText, char* owner,
    uint32_t* timestamp, char* lastChangedBy, char** changeDiary, KivPropList* props, KivStatusList* status)
{
    KivEmptyRecords(permissions, subadminGroups, owners, label, description, type, references, helpText, timestamp,
        changeDiary, props);
    KivEmbeddedEmptyNames({owner, lastChangedBy});
    const std::string wanted = KivEmbeddedObjectName(name);
    return KivEmbeddedRunOn("GetContainer", wanted, control, status, [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
        const CKivEmbeddedContainer* container = server.FindContainer(wanted);
        if (container == nullptr) {
            reply.Error(KIV_EMBEDDED_MSG_NO_CONTAINER, wanted);
            return;
        }
        bool done = true;
        if (permissions != nullptr && !container->permissions.empty()) {
            permissions->permissionList = static_cast<KivPermissionStruct*>(
                KivApiAllocArray(container->permissions.size(), sizeof(KivPermissionStruct)));
            done = permissions->permissionList != nullptr;
            if (done) {
                permissions->numItems = static_cast<uint32_t>(container->permissions.size());
                std::copy(container->permissions.begin(), container->permissions.end(), permissions->permissionList);
            }
        }
        done = done
            && (subadminGroups == nullptr
                || PutNumbers(container->subadminGroups, subadminGroups->internalIdList, subadminGroups->numItems))
            && (owners == nullptr || PutOwnerEntries(container->owners, *owners))
            && (label == nullptr || PutText(container->label, false, *label))
            && (description == nullptr || PutText(container->description, false, *description))
            && (references == nullptr
                || PutReferences(FilterReferences(container->references, referenceTypes), *references))
            && (helpText == nullptr || PutText(container->helpText, true, *helpText))
            && (changeDiary == nullptr || PutText(container->changeDiary, true, *changeDiary))
            && (props == nullptr || KivEmbeddedPutProps(container->props, *props));
        if (!done) {
            ClientApiFreePermissionList(permissions, false), ClientApiFreeInternalIdList(subadminGroups, false);
            ClientApiFreeContainerList(owners, false), ClientApiFreeReferenceList(references, false);
            ClientApiFreePropList(props, false);
            for (char** text : {label, description, helpText, changeDiary}) {
                if (text != nullptr) {
                    KivApiRelease(*text);
                    *text = nullptr;
                }
            }
            reply.Error(KIV_MSG_NO_MEMORY, "Out of memory");
            return;
        }
        if (type != nullptr) {
            *type = container->type;
        }
        if (timestamp != nullptr) {
            *timestamp = container->timestamp;
        }
        if (owner != nullptr) {
            KivEmbeddedPutText(container->ownerUser, owner, KIV_NAME_SIZE);
        }
        if (lastChangedBy != nullptr) {
            KivEmbeddedPutText(container->lastChangedUser, lastChangedBy, KIV_NAME_SIZE);
        }
    });
}

int32_t ClientApiSetContainer(CKivControlStruct* control, const char* storedName, const char* newName,
    const KivPermissionList* permissions, const KivInternalIdList* subadminGroups, const KivContainerOwnerList* owners,
    const char* label, const char* description, const uint32_t* type, const KivReferenceList* references,
    uint32_t /*option*/, const char* helpText, const char* owner, const char* changeDiary, const KivPropList* props,
    KivStatusList* status)
{
    const std::string stored = KivEmbeddedObjectName(storedName);
    const std::string renamed = KivEmbeddedObjectName(newName);
    return KivEmbeddedRunOn("SetContainer", stored, control, status, [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
        const CKivEmbeddedContainer* found = server.FindContainer(stored);
        if (found == nullptr) {
            reply.Error(KIV_EMBEDDED_MSG_NO_CONTAINER, stored);
            return;
        }
        if (!renamed.empty() && renamed != stored && server.FindContainer(renamed) != nullptr) {
            reply.Error(KIV_EMBEDDED_MSG_CONTAINER_EXISTS, renamed);
            return;
        }
        CKivEmbeddedContainer container = *found;
        const CContainerParts parts{permissions, subadminGroups, owners, label, description, type, references,
            helpText, owner, changeDiary, props};
        if (!ApplyParts(parts, container, reply)) {
            return;
        }
        StampChange(container, control);
        if (!renamed.empty() && renamed != stored) {
            server.RemoveContainer(stored);
            container.name = renamed;
        }
        server.PutContainer(container);
    });
}

int32_t ClientApiCreateContainer(CKivControlStruct* control, const char* name, const KivPermissionList* permissions,
    const KivInternalIdList* subadminGroups, const KivContainerOwnerList* owners, const char* label,
    const char* description, uint32_t type, const KivReferenceList* references, uint32_t /*option*/,
    const char* helpText, const char* owner, const char* changeDiary, const KivPropList* props,
    KivStatusList* status)
{
    const std::string wanted = KivEmbeddedObjectName(name);
    return KivEmbeddedRunOn("CreateContainer", wanted, control, status, [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
        if (wanted.empty()) {
            reply.Error(KIV_EMBEDDED_MSG_BAD_CONTAINER, "no name");
            return;
        }
        if (server.FindContainer(wanted) != nullptr) {
            reply.Error(KIV_EMBEDDED_MSG_CONTAINER_EXISTS, wanted);
            return;
        }
        CKivEmbeddedContainer container{wanted, 0, {}};
        const CContainerParts parts{permissions, subadminGroups, owners, label, description, &type, references,
            helpText, owner, changeDiary, props};
        if (!ApplyParts(parts, container, reply)) {
            return;
        }
        if (container.ownerUser.empty()) {
            container.ownerUser = KivEmbeddedText(control->user, sizeof control->user);
        }
        StampChange(container, control);
        server.PutContainer(container);
    });
}

int32_t ClientApiDeleteContainer(CKivControlStruct* control, const char* name, uint32_t /*deleteOption*/,
    KivStatusList* status)
{
    const std::string wanted = KivEmbeddedObjectName(name);
    return KivEmbeddedRunOn("DeleteContainer", wanted, control, status, [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
        if (!server.RemoveContainer(wanted)) {
            reply.Error(KIV_EMBEDDED_MSG_NO_CONTAINER, wanted);
        }
    });
}

int32_t ClientApiGetContainerFull(CKivControlStruct* control, uint32_t /*reserved1*/, const KivNameList* request,
    const KivUnsignedIntList* typeList, const char* ownerName, const uint32_t* /*option*/, uint32_t /*flag*/,
    KivNameList* names, KivUnsignedIntList* types, KivTextList* labels, KivNameList* names2, KivTextList* texts2,
    void* /*reserved2*/, KivContainerOwnerListList* owners, void* /*reserved3*/, KivReferenceListList* references,
    void* /*reserved4*/, void* /*reserved5*/, void* /*reserved6*/, KivStatusList* status)
{
    KivEmptyRecords(names, types, labels, names2, texts2, owners, references);
    const std::string owner = ownerName != nullptr ? KivEmbeddedText(ownerName, KIV_NAME_SIZE) : std::string();
    return KivEmbeddedRun("GetContainerFull", control, status, [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
        const std::vector<uint32_t> typeFilter = KivEmbeddedNumbers(typeList);
        const auto wanted = [&](const CKivEmbeddedContainer& container) {
            const bool ofType = typeFilter.empty()
                || std::find(typeFilter.begin(), typeFilter.end(), container.type) != typeFilter.end();
            const bool owned = owner.empty()
                || std::any_of(container.owners.begin(), container.owners.end(),
                    [&](const CKivEmbeddedOwner& entry) { return entry.name == owner; });
            return ofType && owned;
        };
        std::vector<const CKivEmbeddedContainer*> found;
        for (uint32_t i = 0; request != nullptr && request->nameList != nullptr && i < request->numItems; ++i) {
            const std::string name = KivEmbeddedText(request->nameList[i], sizeof(KivNameType));
            const CKivEmbeddedContainer* container = server.FindContainer(name);
            if (container == nullptr) {
                reply.Warning(KIV_EMBEDDED_MSG_NO_CONTAINER, name);
            } else if (wanted(*container)) {
                found.push_back(container);
            }
        }
        if ((request == nullptr || request->numItems == 0) && !owner.empty()) {
            for (const CKivEmbeddedContainer* container : server.GetContainersOwnedBy({owner})) {
                if (wanted(*container)) {
                    found.push_back(container);
                }
            }
        } else if (request == nullptr || request->numItems == 0) {
            for (const CKivEmbeddedContainer& container : server.GetContainers()) {
                if (wanted(container)) {
                    found.push_back(&container);
                }
            }
        }
        const bool done = PutNameOf(names, found, &CKivEmbeddedContainer::name)
            && KivEmbeddedPutEach(types, &KivUnsignedIntList::intList, found,
                [](const CKivEmbeddedContainer& container, uint32_t& type) {
                    type = container.type;
                    return true;
                })
            && PutTextOf(labels, found, &CKivEmbeddedContainer::label, false)
            && PutNameOf(names2, found, &CKivEmbeddedContainer::lastChangedUser)
            && PutTextOf(texts2, found, &CKivEmbeddedContainer::description, false)
            && KivEmbeddedPutEach(owners, &KivContainerOwnerListList::ownerListList, found,
                [](const CKivEmbeddedContainer& container, KivContainerOwnerList& list) {
                    return PutOwnerEntries(container.owners, list);
                })
            && KivEmbeddedPutEach(references, &KivReferenceListList::referenceListList, found,
                [](const CKivEmbeddedContainer& container, KivReferenceList& list) {
                    return PutReferences(container.references, list);
                });
        if (!done) {
            ClientApiFreeNameList(names, false), ClientApiFreeUnsignedIntList(types, false);
            ClientApiFreeTextList(labels, false), ClientApiFreeNameList(names2, false);
            ClientApiFreeTextList(texts2, false), ClientApiFreeContainerOwnerListList(owners, false);
            ClientApiFreeReferenceListList(references, false);
            reply.Error(KIV_MSG_NO_MEMORY, "Out of memory");
        }
    });
}
