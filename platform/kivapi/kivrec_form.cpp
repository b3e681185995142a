#include "platform/kivapi/kivrec_form.h"

#include "platform/kivapi/kivfree_util.h"

void ClientApiFreeCompoundSchema(KivCompoundSchema* schema, bool freeStruct)
{
    if (schema == nullptr) {
        return;
    }
    if (schema->schemaType == KIV_SCHEMA_JOIN) {
        ClientApiFreeQualifier(&schema->u.join.joinQual, false);
    }
    KivFinishRecord(schema, freeStruct);
}
