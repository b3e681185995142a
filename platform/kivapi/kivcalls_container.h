#pragma once

#include <cstdint>

#include "platform/kivapi/kivrec_container.h"
#include "platform/kivapi/kivrec_core.h"
#include "platform/kivapi/kivrec_entry.h"
#include "platform/kivapi/kivrec_server.h"

// Client API calls that read and write whole container definitions (kivcalls.h gives the
// conventions). Every out pointer may be null: the call then does not answer that part.

// The definitions of the named containers (every container when the request is empty), one
// entry per name in every list asked for, in the order asked. A name that the server does
// not hold, or holds with a type outside the type list (when it is not empty), answers
// existence 0, empty parts and a warning (KIV_EMBEDDED_MSG_NO_CONTAINER). The filter word,
// the owner records and the option are taken as given.
[[nodiscard]] int32_t ClientApiGetMultipleContainers(CKivControlStruct* control, uint32_t changedSince,
    const KivNameList* names, const KivUnsignedIntList* types, uint32_t filterWord,
    const KivContainerOwnerList* owners, uint32_t option, KivBooleanList* exist, KivNameList* outNames,
    KivPermissionListList* permissions, KivInternalIdListList* subadminGroups, KivContainerOwnerListList* ownerLists,
    KivTextList* labels, KivTextList* descriptions, KivUnsignedIntList* containerTypes,
    KivReferenceListList* references, KivTextList* helpTexts, KivNameList* ownerUsers, KivTimestampList* timestamps,
    KivNameList* lastChangedUsers, KivTextList* changeDiaries, KivPropListList* props, KivStatusList* status);

// One container definition. The name (and every name buffer) holds KIV_NAME_SIZE bytes.
// The reference-type filter lists the reference types to answer; a null filter or one
// holding type 1 answers every reference. Texts come as API blocks (KivApiRelease); an
// absent help text or change diary stays null. An unknown name is an error
// (KIV_EMBEDDED_MSG_NO_CONTAINER).
[[nodiscard]] int32_t ClientApiGetContainer(CKivControlStruct* control, const char* name, const KivUnsignedIntList* referenceTypes,
    KivPermissionList* permissions, KivInternalIdList* subadminGroups, KivContainerOwnerList* owners, char** label,
    char** description, uint32_t* type, KivReferenceList* references, char** helpText, char* owner,
    uint32_t* timestamp, char* lastChangedBy, char** changeDiary, KivPropList* props, KivStatusList* status);

// Changes the container stored under storedName. Every null part stays as the server holds
// it; an empty or equal newName keeps the name. Refused: an unknown stored name
// (KIV_EMBEDDED_MSG_NO_CONTAINER), a new name that another container has
// (KIV_EMBEDDED_MSG_CONTAINER_EXISTS), a type outside 1 to 5 (KIV_EMBEDDED_MSG_BAD_CONTAINER).
// The server sets the time of the change and the user who made it.
[[nodiscard]] int32_t ClientApiSetContainer(CKivControlStruct* control, const char* storedName, const char* newName,
    const KivPermissionList* permissions, const KivInternalIdList* subadminGroups, const KivContainerOwnerList* owners,
    const char* label, const char* description, const uint32_t* type, const KivReferenceList* references,
    uint32_t option, const char* helpText, const char* owner, const char* changeDiary, const KivPropList* props,
    KivStatusList* status);

// Makes a new container. Refused: an empty name or a type outside 1 to 5
// (KIV_EMBEDDED_MSG_BAD_CONTAINER), a name that the server holds
// (KIV_EMBEDDED_MSG_CONTAINER_EXISTS). An empty owner makes the calling user the owner.
[[nodiscard]] int32_t ClientApiCreateContainer(CKivControlStruct* control, const char* name, const KivPermissionList* permissions,
    const KivInternalIdList* subadminGroups, const KivContainerOwnerList* owners, const char* label,
    const char* description, uint32_t type, const KivReferenceList* references, uint32_t option,
    const char* helpText, const char* owner, const char* changeDiary, const KivPropList* props,
    KivStatusList* status);

// Removes the named container (KIV_EMBEDDED_MSG_NO_CONTAINER when the server holds none).
// The delete option is taken as given.
[[nodiscard]] int32_t ClientApiDeleteContainer(CKivControlStruct* control, const char* name, uint32_t deleteOption,
    KivStatusList* status);

// The named containers (every container when the request is empty) with their references:
// for each container that the server holds and whose type the type list names (any type for
// an empty list) and, for a non-empty owner name, that has an owner object of that name: its
// name (names), its type (types), label (labels), the user who changed it last (names2),
// description (texts2), owner records (owners) and every reference (references), all in the
// same order. Names the server does not hold are left out with a warning
// (KIV_EMBEDDED_MSG_NO_CONTAINER). The reserved arguments, the option word and the flag are
// taken as given.
[[nodiscard]] int32_t ClientApiGetContainerFull(CKivControlStruct* control, uint32_t reserved1, const KivNameList* request,
    const KivUnsignedIntList* typeList, const char* ownerName, const uint32_t* option, uint32_t flag,
    KivNameList* names, KivUnsignedIntList* types, KivTextList* labels, KivNameList* names2, KivTextList* texts2,
    void* reserved2, KivContainerOwnerListList* owners, void* reserved3, KivReferenceListList* references,
    void* reserved4, void* reserved5, void* reserved6, KivStatusList* status);
