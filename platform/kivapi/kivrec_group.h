#pragma once

#include <cstdint>

#include "platform/kivapi/kivrec_core.h"

// Client API records of the server's groups.

struct KivGroupInfoStruct
{
    uint32_t groupId;
    uint32_t groupType;
    KivNameList groupName; // the first name is the group's name
    uint32_t groupCategory;
};

struct KivGroupInfoList
{
    uint32_t numItems;
    KivGroupInfoStruct* groupList;
};

// Releases what the record owns and leaves it empty, so a second call is harmless; with
// freeStruct set it also releases the record itself.
void ClientApiFreeGroupInfoList(KivGroupInfoList* list, bool freeStruct);
