#pragma once

#include <cstdint>

#include "platform/kivapi/kivrec_core.h"
#include "platform/kivapi/kivrec_server.h"
#include "platform/kivapi/kivrec_values.h"

// Client API calls that list a server's forms and workflow objects, and its direct SQL
// reads. The conventions of kivcalls.h hold.

// Form types of the form list; a type code of 0 asks for every type.
constexpr uint32_t KIV_FORM_TYPE_MASK = 0xFF;
// Added to the form type: hidden forms are listed too.
constexpr uint32_t KIV_FORM_TYPE_HIDDEN = 0x400;

// The names of the server's forms of a type, in the server's order: with changedSince above
// 0 only those changed at or after that time, with field ids only those that hold every one
// of the fields, with properties only those that hold each property with an equal value. The
// name is taken as given.
[[nodiscard]] int32_t ClientApiGetListSchema(CKivControlStruct* control, uint32_t changedSince, uint32_t formType,
    const char* name, const KivInternalIdList* fieldIds, const KivPropList* properties,
    KivNameList* out, KivStatusList* status);

// As ClientApiGetListSchema, with the form names a second list, entry for entry: the text of
// each form's object property propertyId (empty when the form holds none as a text).
[[nodiscard]] int32_t ClientApiGetListSchemaWithProperty(CKivControlStruct* control, uint32_t changedSince,
    uint32_t formType, const char* name, const KivInternalIdList* fieldIds, int32_t propertyId,
    const KivPropList* properties, KivNameList* names, KivNameList* secondNames, KivStatusList* status);

// The ids of the fields of a form, in the order they were defined. The two filter words are
// taken as given.
[[nodiscard]] int32_t ClientApiGetListField(CKivControlStruct* control, const char* form, uint32_t filter1,
    uint32_t filter2, KivInternalIdList* out, KivStatusList* status);

// The names of the server's character menus, in the server's order: with changedSince above
// 0 only those changed at or after that time; with forms (a non-empty list) only those that a
// field of one of the forms uses; with active links only those that one of them uses. The
// reserved word is taken as given.
[[nodiscard]] int32_t ClientApiGetListCharMenu(CKivControlStruct* control, uint32_t changedSince,
    const KivNameList* forms, const KivNameList* activeLinks, int32_t reserved, KivNameList* out,
    KivStatusList* status);

// The names of the server's active links, filters or escalations, in the server's order:
// with a form name, only those attached to that form (an empty name keeps all); with
// changedSince above 0, only those changed at or after that time. The reserved word is
// taken as given.
[[nodiscard]] int32_t ClientApiGetListActiveLink(CKivControlStruct* control, const char* formName,
    uint32_t changedSince, int32_t reserved, KivNameList* out, KivStatusList* status);
[[nodiscard]] int32_t ClientApiGetListFilter(CKivControlStruct* control, const char* formName,
    uint32_t changedSince, int32_t reserved, KivNameList* out, KivStatusList* status);
[[nodiscard]] int32_t ClientApiGetListEscalation(CKivControlStruct* control, const char* formName,
    uint32_t changedSince, int32_t reserved, KivNameList* out, KivStatusList* status);

// The rows of a SQL statement, at most maxRows of them when it is above 0, each a list of
// column values; rowCount receives their number.
[[nodiscard]] int32_t ClientApiSqlQuery(CKivControlStruct* control, const char* statement, uint32_t maxRows,
    KivValueListList* rows, uint32_t* rowCount, KivStatusList* status);
