/*
 * Releases and copies the records that describe a whole form. Only a join's criterion owns memory,
 * so the form type decides whether there is anything to release or copy beneath the record.
 */
#include "platform/kivapi/kivrec_form.h"

#include <cstring>

#include "platform/kivapi/kivcopy_util.h"
#include "platform/kivapi/kivfree_util.h"

void ClientApiFreeCompoundSchema(KivCompoundSchema* schema, bool freeStruct)
{
    if (schema == nullptr) {
        return;
    }
    // The union holds a criterion only for a join; for another type its bytes must not be read as
    // one.
    if (schema->schemaType == KIV_SCHEMA_JOIN) {
        ClientApiFreeQualifier(&schema->u.join.joinQual, false);
    }
    KivFinishRecord(schema, freeStruct);
}

void ClientApiFreeSchemaPart(KivSchemaPart* part, bool freeStruct)
{
    if (part != nullptr) {
        KivFinishRecord(part, freeStruct);
    }
}

bool KivCopyCompoundSchema(KivCompoundSchema* target, const KivCompoundSchema* source, KivPool pool)
{
    if (target == nullptr) {
        return false;
    }
    KivClearRecord(target);
    if (source == nullptr) {
        return true;
    }
    if (source->schemaType != KIV_SCHEMA_JOIN) {
        target->schemaType = source->schemaType;
        return true;
    }
    KivJoinSchema& join = target->u.join;
    if (!KivCopyQualifier(&join.joinQual, &source->u.join.joinQual, pool)) {
        return false;
    }
    // The type is set only once the criterion is copied, so a failed copy never leaves a target
    // marked as a join.
    target->schemaType = KIV_SCHEMA_JOIN;
    KivCopyFixedText(join.memberA, source->u.join.memberA);
    KivCopyFixedText(join.memberB, source->u.join.memberB);
    join.option = source->u.join.option;
    return true;
}
