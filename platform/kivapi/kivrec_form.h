#pragma once

#include <cstdint>

#include "platform/kivapi/kivrec_core.h"
#include "platform/kivapi/kivrec_qual.h"

// Client API records of a form as a whole.

// Form types of the compound record.
enum : uint32_t {
    KIV_SCHEMA_NONE = 0,
    KIV_SCHEMA_REGULAR = 1,
    KIV_SCHEMA_JOIN = 2,
};

// A join form: its two member forms and the criterion that pairs their entries, which belongs
// to the record.
struct KivJoinSchema
{
    KivNameType memberA;
    KivNameType memberB;
    KivQualifierStruct joinQual;
    uint32_t option;
};

// The type of a form and, for a join, its members.
struct KivCompoundSchema
{
    uint32_t schemaType;
    union {
        KivJoinSchema join;
    } u;
};

// Releases what the record owns and leaves it empty, so a second call is harmless; with
// freeStruct set it also releases the record itself.
void ClientApiFreeCompoundSchema(KivCompoundSchema* schema, bool freeStruct);

// The copy routine, the inverse of ClientApiFreeCompoundSchema (see kivrec_core.h); a join's
// criterion is copied with KivCopyQualifier.
bool KivCopyCompoundSchema(KivCompoundSchema* target, const KivCompoundSchema* source);
