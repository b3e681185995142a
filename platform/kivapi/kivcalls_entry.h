#pragma once

#include <cstdint>

#include "platform/kivapi/kivrec_core.h"
#include "platform/kivapi/kivrec_entry.h"
#include "platform/kivapi/kivrec_qual.h"
#include "platform/kivapi/kivrec_server.h"
#include "platform/kivapi/kivrec_values.h"

// Client API calls on the entries of a form, with the conventions of kivcalls.h. An unknown
// form fails with KIV_MSG_NO_SUCH_FORM, an unknown field with KIV_EMBEDDED_MSG_NO_FIELD, a
// missing entry with KIV_EMBEDDED_MSG_NO_ENTRY, a value of another data type than its field's
// with KIV_EMBEDDED_MSG_WRONG_TYPE, a value outside its field's limits with
// KIV_EMBEDDED_MSG_OUT_OF_LIMITS and a qualifier part that the server does not evaluate with
// KIV_EMBEDDED_MSG_BAD_QUALIFIER.
//
// Queries take a qualifier (null or the empty qualifier: every entry). The server evaluates
// AND, OR, NOT and relations (=, >, >=, <, <=, != and LIKE with % and _) between fields and
// values. Matches are sorted by the sort list (null or empty: in the order the entries were
// made); the first `first` matches are skipped, and at most `maximum` are answered (0: all).
// `matches` (may be null) receives the number of matches before first and maximum apply.
// A row text holds, for each entry-list field, the field's value cut or padded with blanks
// to the column width, then the column's separator (backslash t: a tab); without fields it
// is the value of the entry's short description (field 8), or the entry id when it holds
// none. Entry ids have one part.

// The ids and row texts of the matching entries.
[[nodiscard]] int32_t ClientApiGetListEntry(CKivControlStruct* control, const char* form,
    const KivQualifierStruct* qualifier, const KivEntryListFieldList* fields,
    const KivSortList* sort, uint32_t first, uint32_t maximum, unsigned char option,
    KivEntryListList* out, uint32_t* matches, KivStatusList* status);

// The ids and field values of the matching entries: the values of the entry-list fields,
// in their order, or of every field that holds one when fields is null.
[[nodiscard]] int32_t ClientApiGetListEntryWithFields(CKivControlStruct* control, const char* form,
    const KivQualifierStruct* qualifier, const KivEntryListFieldList* fields,
    const KivSortList* sort, uint32_t first, uint32_t maximum, unsigned char option,
    KivEntryListFieldValueList* out, uint32_t* matches, KivStatusList* status);

// As ClientApiGetListEntry without a sort list or a match count: word5 is the first match
// answered and word7 the maximum.
[[nodiscard]] int32_t ClientApiGetListEntryB(CKivControlStruct* control, const char* form,
    const KivQualifierStruct* qualifier, const KivEntryListFieldList* fields, uint32_t word5,
    unsigned char flag, KivEntryListList* out, uint32_t word7, KivStatusList* status);

// For each id, whether the entry exists and the values of the given fields (null: every
// field that holds one); a missing entry has flag 0 and an empty list.
[[nodiscard]] int32_t ClientApiGetMultipleEntries(CKivControlStruct* control, const char* form,
    const KivEntryIdList* ids, const KivInternalIdList* fieldIds, KivBooleanList* exists,
    KivFieldValueListList* values, KivStatusList* status);

// The values of the given fields of an entry (null: every field that holds one).
[[nodiscard]] int32_t ClientApiGetEntry(CKivControlStruct* control, const char* form,
    const KivEntryIdStruct* id, const KivInternalIdList* fieldIds, KivFieldValueList* out,
    KivStatusList* status);

// As ClientApiGetEntry; an id without parts names the first entry whose fields hold all the
// given values.
[[nodiscard]] int32_t ClientApiGetEntryByValues(CKivControlStruct* control, const char* form,
    const KivEntryIdStruct* id, const KivFieldValueList* values, const KivInternalIdList* fieldIds,
    KivFieldValueList* out, KivStatusList* status);

// The value of one field of an entry (a null value when the field holds none).
[[nodiscard]] int32_t ClientApiGetEntryFields(CKivControlStruct* control, const char* form,
    const KivEntryIdStruct* id, uint32_t fieldId, KivValueStruct* out, KivStatusList* status);

// Makes an entry with the given values and answers its new id.
[[nodiscard]] int32_t ClientApiCreateEntry(CKivControlStruct* control, const char* form,
    const KivFieldValueList* values, KivEntryIdStruct* newId, KivStatusList* status);

// Stores the given values in an entry; a null value empties its field. The option and the
// mode are taken as given.
[[nodiscard]] int32_t ClientApiSetEntry(CKivControlStruct* control, const char* form, const KivEntryIdStruct* id,
    const KivFieldValueList* values, int32_t option, int32_t mode, KivStatusList* status);

// Deletes an entry; the option is taken as given.
[[nodiscard]] int32_t ClientApiDeleteEntry(CKivControlStruct* control, const char* form,
    const KivEntryIdStruct* id, int32_t option, KivStatusList* status);

// Named texts that the server keeps: 172 lists the names, 173 answers the text of a name
// (KIV_EMBEDDED_MSG_NO_NAME for a name it does not hold) into a buffer of 256 bytes, 174 stores a text under a
// name.
[[nodiscard]] int32_t ClientApiServerCall172(CKivControlStruct* control, KivNameList* out, KivStatusList* status);
[[nodiscard]] int32_t ClientApiServerCall173(CKivControlStruct* control, const char* name, char* out,
    KivStatusList* status);
[[nodiscard]] int32_t ClientApiServerCall174(CKivControlStruct* control, const char* name, const char* value,
    KivStatusList* status);
