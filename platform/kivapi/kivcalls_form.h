#pragma once

#include <cstdint>

#include "platform/kivapi/kivrec_core.h"
#include "platform/kivapi/kivrec_entry.h"
#include "platform/kivapi/kivrec_form.h"
#include "platform/kivapi/kivrec_limit.h"
#include "platform/kivapi/kivrec_server.h"

// Client API calls on a form as a whole, with the conventions of kivcalls.h. Each part of the
// form has its argument; a null argument is not asked for (or, when setting, stays as it is).
// A call that gives an argument the embedded server does not keep fails with
// KIV_EMBEDDED_MSG_NOT_KEPT, and a form that the server does not hold with KIV_MSG_NO_SUCH_FORM.

// A form that names the groups whose users may read it (groups) is refused to any other user
// with 8052. The arguments: compound, the compound record (kivrec_form.h), released with
// ClientApiFreeCompoundSchema; groups, those group ids (empty: every user may); listFields,
// the result-list columns; firstMember and secondMember, a join's members (kivrec_form.h,
// released with ClientApiFreeSchemaPart), for a form that is no join both with selector
// KIV_SCHEMA_PART_NONE and an empty name; defaultViewLabel, the label of the form's default
// view (KIV_NAME_SIZE bytes); helpText, the help text, released with KivApiRelease; timestamp,
// the time of the form's last change; properties, the object properties. The embedded server
// keeps none of the arguments named by their position alone. Warning 53 when the user lacks
// the admin-sub-permission.
[[nodiscard]] int32_t ClientApiGetSchema(CKivControlStruct* control, const char* form, KivCompoundSchema* compound,
    void* argument4, void* argument5, KivInternalIdList* groups, KivEntryListFieldList* listFields,
    void* argument8, void* argument9, KivSchemaPart* firstMember, KivSchemaPart* secondMember,
    char* defaultViewLabel, char** helpText, int32_t* timestamp, void* argument15, void* argument16,
    void* argument17, KivPropList* properties, KivStatusList* status);

// Sets the label of the form's default view (defaultViewLabel, the thirteenth argument); the
// embedded server keeps none of the other arguments.
[[nodiscard]] int32_t ClientApiSetSchema(CKivControlStruct* control, const char* form, const void* argument3,
    const void* argument4, const void* argument5, const void* argument6, const void* argument7,
    const void* argument8, const void* argument9, const void* argument10, const void* argument11,
    const void* argument12, const char* defaultViewLabel, const void* argument14, const void* argument15,
    const void* argument16, const void* argument17, const void* argument18, KivStatusList* status);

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
[[nodiscard]] int32_t ClientApiCreateSchema(CKivControlStruct* control, const char* form,
    const KivFieldDefList* fields, KivStatusList* status);
