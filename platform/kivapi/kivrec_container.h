#pragma once

#include <cstdint>

#include "platform/kivapi/kivrec_core.h"
#include "platform/kivapi/kivrec_server.h"
#include "platform/kivapi/kivrec_values.h"

// Client API records of container definitions: reference lists and the lists of
// per-container lists that the multiple container read answers.

// One reference of a container. Data type 0: the reference names an object (objectName);
// any other data type: it carries a value with the group ids that go with it.
struct KivReferenceStruct
{
    char* label;
    char* description;
    uint32_t type;
    uint32_t reserved1;
    uint32_t dataType;
    uint32_t reserved2;
    union {
        char objectName[KIV_CONTAINER_NAME_SIZE];
        struct
        {
            KivInternalIdList groupIds;
            KivValueStruct value;
        } valueRef;
    } u;
};

struct KivReferenceList
{
    uint32_t numItems;
    KivReferenceStruct* referenceList;
};

// One list per container.
struct KivReferenceListList
{
    uint32_t numItems;
    KivReferenceList* referenceListList;
};

struct KivContainerOwnerListList
{
    uint32_t numItems;
    KivContainerOwnerList* ownerListList;
};

struct KivPermissionListList
{
    uint32_t numItems;
    KivPermissionList* permissionListList;
};

struct KivInternalIdListList
{
    uint32_t numItems;
    KivInternalIdList* idListList;
};

struct KivPropListList
{
    uint32_t numItems;
    KivPropList* propListList;
};

// Each routine releases what the record owns and leaves it empty, so a second call is
// harmless; with freeStruct set it also releases the record itself.
void ClientApiFreeReferenceList(KivReferenceList* list, bool freeStruct);
void ClientApiFreeReferenceListList(KivReferenceListList* list, bool freeStruct);
void ClientApiFreeContainerOwnerListList(KivContainerOwnerListList* list, bool freeStruct);
void ClientApiFreePermissionListList(KivPermissionListList* list, bool freeStruct);
void ClientApiFreeInternalIdListList(KivInternalIdListList* list, bool freeStruct);
void ClientApiFreePropListList(KivPropListList* list, bool freeStruct);
