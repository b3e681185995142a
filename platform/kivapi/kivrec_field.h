#pragma once

#include <cstdint>

#include "platform/kivapi/kivrec_core.h"

// Client API records of field definitions beside the limit records (kivrec_limit.h): where a
// field's data lives, the user names of a definition and the per-field lists of a multiple
// field read.

// Field mapping types.
enum : uint32_t {
    KIV_FIELD_MAPPING_NONE = 0,
    KIV_FIELD_MAPPING_REGULAR = 1, // a field of a regular form
    KIV_FIELD_MAPPING_JOIN = 2,    // a field of a join: member index and member field id
};

// Where a field's data lives; the client passes it through unread.
struct KivFieldMappingStruct
{
    uint32_t fieldType;
    uint32_t memberIndex;
    uint32_t memberFieldId;
};

struct KivFieldMappingList
{
    uint32_t numItems;
    KivFieldMappingStruct* mappingList;
};

// User names of definitions (owner, last changed by).
struct KivAccessNameList
{
    uint32_t numItems;
    KivNameType* nameList;
};

struct KivDisplayInstanceListList
{
    uint32_t numItems;
    KivDisplayInstanceList* dInstanceListList;
};

// Each routine releases what the record owns and leaves it empty, so a second call is
// harmless; with freeStruct set it also releases the record itself.
void ClientApiFreeFieldMappingList(KivFieldMappingList* list, bool freeStruct);
void ClientApiFreeAccessNameList(KivAccessNameList* list, bool freeStruct);
void ClientApiFreeDispInstListList(KivDisplayInstanceListList* list, bool freeStruct);
// The single list of a field read, under the name that the field calls use.
void ClientApiFreeDispInstList(KivDisplayInstanceList* list, bool freeStruct);
