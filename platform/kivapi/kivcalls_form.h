#pragma once

#include <cstdint>

#include "platform/kivapi/kivrec_core.h"
#include "platform/kivapi/kivrec_limit.h"
#include "platform/kivapi/kivrec_server.h"

// Client API calls on a form as a whole, with the conventions of kivcalls.h. Each part of the
// form has its argument position; a null part is not asked for (or, when setting, stays as it
// is). A call that gives a part the embedded server does not keep fails with
// KIV_EMBEDDED_MSG_NOT_KEPT, and a form that the server does not hold with KIV_MSG_NO_SUCH_FORM.

// A form that names the groups whose users may read it (part 6) is refused to any other user
// with 8052. Part 3: the compound record (KivCompoundSchema, kivrec_form.h), released with
// ClientApiFreeCompoundSchema. Part 6: those group ids (empty: every user may). Part 7: the
// result-list columns (KivEntryListFieldList). Part 12: the label of the form's default view
// (KIV_NAME_SIZE bytes). Part 13: the help text (char**, released with KivApiRelease). Part 14:
// the timestamp (int32_t*). Parts 10 and 11: a join's first and second member (KivSchemaPart,
// kivrec_form.h, released with ClientApiFreeSchemaPart); a form that is no join answers both
// with selector KIV_SCHEMA_PART_NONE and an empty name. Part 18: the object properties
// (KivPropList). Warning 53 when the user lacks the admin-sub-permission.
int32_t ClientApiGetSchema(CKivControlStruct* control, const char* form, void* part3, void* part4,
    void* part5, KivInternalIdList* groups, void* part7, void* part8, void* part9, void* part10, void* part11,
    char* defaultViewLabel, void* part13, void* part14, void* part15, void* part16, void* part17,
    void* part18, KivStatusList* status);

// Part 13: the label of the form's default view.
int32_t ClientApiSetSchema(CKivControlStruct* control, const char* form, const void* part3,
    const void* part4, const void* part5, const void* part6, const void* part7, const void* part8,
    const void* part9, const void* part10, const void* part11, const void* part12,
    const char* defaultViewLabel, const void* part14, const void* part15, const void* part16,
    const void* part17, const void* part18, KivStatusList* status);

// A field of a new form: its id, name and data type, and its limits (limit data type 0:
// none). The server checks maximum lengths of character kinds and the ranges of integers and
// reals when entries are made and changed.
struct KivFieldDefStruct
{
    uint32_t fieldId;
    KivNameType fieldName;
    uint32_t dataType;
    KivFieldLimitStruct limit;
};

struct KivFieldDefList
{
    uint32_t numItems;
    KivFieldDefStruct* fieldList;
};

// Makes a form with the given fields and no entries. Fails with KIV_EMBEDDED_MSG_FORM_EXISTS
// when the server holds a form of that name and with KIV_EMBEDDED_MSG_BAD_FIELD for a field
// that it refuses: id 0, an id or name given twice, a data type that entries cannot hold, or
// limits of another data type.
int32_t ClientApiCreateSchema(CKivControlStruct* control, const char* form,
    const KivFieldDefList* fields, KivStatusList* status);
