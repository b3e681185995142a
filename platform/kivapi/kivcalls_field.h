#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/kivapi/kivrec_container.h"
#include "platform/kivapi/kivrec_core.h"
#include "platform/kivapi/kivrec_entry.h"
#include "platform/kivapi/kivrec_field.h"
#include "platform/kivapi/kivrec_limit.h"
#include "platform/kivapi/kivrec_server.h"
#include "platform/kivapi/kivrec_values.h"

// Client API calls on the fields of a form, with the conventions of kivcalls.h. An unknown
// form fails with KIV_MSG_NO_SUCH_FORM, an unknown field with KIV_EMBEDDED_MSG_NO_FIELD. Every
// out part may be null (not asked for); every in part of a change may be null (left as it
// is). Names and user names are KIV_NAME_SIZE-byte buffers; texts (help text, change diary)
// are API blocks released with KivApiRelease.
//
// The server keeps, per field: name, mapping, data type, option (1 required, 2 optional,
// 3 system, 4 display only), create mode (1 open, 2 protected), field-option word, default
// value (of any kind), permissions, limit (its data type 0 or the field's; a table limit's
// qualifier of AND, OR, NOT and relations between fields, values, numbers and status
// histories; any other part is refused with KIV_EMBEDDED_MSG_NOT_KEPT), display instances,
// help text, owner, last changer, change diary and timestamp.

constexpr std::size_t KIV_CHARSET_SIZE = 64;

[[nodiscard]] int32_t ClientApiGetField(CKivControlStruct* control, const char* form, uint32_t fieldId, char* name,
    KivFieldMappingStruct* mapping, uint32_t* dataType, uint32_t* option, uint32_t* createMode,
    uint32_t* fieldOption, KivValueStruct* defaultValue, KivPermissionList* permissions,
    KivFieldLimitStruct* limit, KivDisplayInstanceList* displayList, char** helpText, int32_t* timestamp,
    char* owner, char* lastChangedBy, char** changeDiary, KivStatusList* status);

// The fields of the ids (an empty list: every field of the form, in the order they were
// made). Every out list has one entry per field in that order; a field that the form does
// not have answers existence 0 and empty entries.
[[nodiscard]] int32_t ClientApiGetMultipleFields(CKivControlStruct* control, const char* form, const KivInternalIdList* ids,
    KivBooleanList* exists, KivInternalIdList* fieldIds, KivNameList* names, KivFieldMappingList* mappings,
    KivUnsignedIntList* dataTypes, KivUnsignedIntList* options, KivUnsignedIntList* createModes,
    KivUnsignedIntList* fieldOptions, KivValueList* defaultValues, KivPermissionListList* permissions,
    KivFieldLimitList* limits, KivDisplayInstanceListList* displayLists, KivTextList* helpTexts,
    KivTimestampList* timestamps, KivAccessNameList* owners, KivAccessNameList* lastChangedBy,
    KivTextList* changeDiaries, KivStatusList* status);

// Save modes of the display instances of a change.
enum : uint32_t {
    KIV_FIELD_SAVE_ALL = 0,     // the instances given replace every instance
    KIV_FIELD_SAVE_CURRENT = 1, // each instance given replaces the one of its view
    KIV_FIELD_SAVE_SINGLE = 2,  // as 1, for the one instance of a single view
};

// Changes the parts given. A new name must be free on the form; a diary entry is added to the
// change diary. The timestamp and the last changer are set.
[[nodiscard]] int32_t ClientApiSetField(CKivControlStruct* control, const char* form, uint32_t fieldId, const char* newName,
    const KivFieldMappingStruct* mapping, const uint32_t* option, const uint32_t* createMode,
    const uint32_t* fieldOption, const KivValueStruct* defaultValue, const KivPermissionList* permissions,
    const KivFieldLimitStruct* limit, const KivDisplayInstanceList* displayList, const char* helpText,
    const char* owner, const char* diaryEntry, uint32_t saveMode, KivStatusList* status);

// Makes a field; an id of 0 asks the server for a free one, which comes back in *fieldId. A
// field of a taken id or name is refused with KIV_EMBEDDED_MSG_FIELD_EXISTS, a definition
// that the server does not keep with KIV_EMBEDDED_MSG_BAD_FIELD. createFlag is taken as given.
[[nodiscard]] int32_t ClientApiCreateField(CKivControlStruct* control, const char* form, uint32_t* fieldId, uint32_t createFlag,
    const char* name, const KivFieldMappingStruct* mapping, uint32_t dataType, uint32_t option, uint32_t createMode,
    uint32_t fieldOption, const KivValueStruct* defaultValue, const KivPermissionList* permissions,
    const KivFieldLimitStruct* limit, const KivDisplayInstanceList* displayList, const char* helpText,
    const char* owner, const char* diaryEntry, KivStatusList* status);

// Removes the field and its values from the form's entries; deleteOption is taken as given.
[[nodiscard]] int32_t ClientApiDeleteField(CKivControlStruct* control, const char* form, uint32_t fieldId, uint32_t deleteOption,
    KivStatusList* status);

// The name of the server's character set into a KIV_CHARSET_SIZE-byte buffer.
[[nodiscard]] int32_t ClientApiGetCharsetInfo(CKivControlStruct* control, char* charset, KivStatusList* status);

// Calls that address an object of a form by a code and ids. The server records each call
// (KivEmbeddedFieldCall) and answers D with the ids that it holds for the form.
[[nodiscard]] int32_t ClientApiEntryFieldCallA(CKivControlStruct* control, int32_t code, const char* form, uint32_t id1,
    uint32_t id2, int32_t value, KivStatusList* status);
[[nodiscard]] int32_t ClientApiEntryFieldCallB(CKivControlStruct* control, int32_t code, const char* form, uint32_t id1,
    uint32_t id2, int32_t value1, int32_t value2, KivStatusList* status);
[[nodiscard]] int32_t ClientApiEntryFieldCallC(CKivControlStruct* control, int32_t code, const char* form, uint32_t id1,
    uint32_t id2, KivStatusList* status);
[[nodiscard]] int32_t ClientApiEntryFieldCallD(CKivControlStruct* control, int32_t code, const char* form, uint32_t id1,
    int32_t value, KivInternalIdList* out, KivStatusList* status);
