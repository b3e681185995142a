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

// Selector words of a member part: bit 0 set, the part names a member form.
enum : uint32_t {
    KIV_SCHEMA_PART_NONE = 0,
    KIV_SCHEMA_PART_FORM = 1,
};

// One member of a form as a read of the whole form answers it (parts 10 and 11: a join's first
// and second member): a word (the member's field in the join's criterion), a selector word and
// the member form's name. Owns nothing.
struct KivSchemaPart
{
    uint32_t word;
    uint32_t selector;
    KivNameType name;
};

// Each routine releases what the record owns and leaves it empty, so a second call is
// harmless; with freeStruct set it also releases the record itself.
void ClientApiFreeCompoundSchema(KivCompoundSchema* schema, bool freeStruct);
void ClientApiFreeSchemaPart(KivSchemaPart* part, bool freeStruct);

// The copy routine, the inverse of ClientApiFreeCompoundSchema (see kivrec_core.h); a join's
// criterion is copied with KivCopyQualifier.
[[nodiscard]] bool KivCopyCompoundSchema(KivCompoundSchema* target, const KivCompoundSchema* source,
                           KivPool pool = KivPool::Library);
