#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/kivapi/kivrec_core.h"
#include "platform/kivapi/kivrec_values.h"

// Client API records of entries (the records of a form) and of what entry queries pass:
// entry ids, entry lists with their column layout, field-value rows, existence
// flags, sort lists, workflow locks and role lists.

constexpr std::size_t KIV_ENTRY_ID_PART_SIZE = 16;  // 15 bytes and a terminator
constexpr std::size_t KIV_SEPARATOR_SIZE = 11;      // 10 bytes and a terminator
constexpr std::size_t KIV_LOCK_KEY_SIZE = 31;       // 30 bytes and a terminator

using KivEntryIdPart = char[KIV_ENTRY_ID_PART_SIZE];

// An entry id: one or more text parts.
struct KivEntryIdStruct
{
    uint32_t numItems;
    KivEntryIdPart* entryIdList;
};

struct KivEntryIdList
{
    uint32_t numItems;
    KivEntryIdStruct* entryIdList;
};

// One column of an entry list: the field shown, its width in bytes and the text after it.
struct KivEntryListFieldStruct
{
    uint32_t fieldId;
    uint32_t columnWidth;
    char separator[KIV_SEPARATOR_SIZE];
};

struct KivEntryListFieldList
{
    uint32_t numItems;
    KivEntryListFieldStruct* fieldsList;
};

// A row of an entry list: the entry's id and the row text that the server formatted.
struct KivEntryListStruct
{
    KivEntryIdStruct entryId;
    char* shortDesc;
};

struct KivEntryListList
{
    uint32_t numItems;
    KivEntryListStruct* entryList;
};

// A row of an entry list with field values: the entry's id and its field values.
struct KivEntryListFieldValueStruct
{
    KivEntryIdStruct entryId;
    KivFieldValueList* entryValues;
};

struct KivEntryListFieldValueList
{
    uint32_t numItems;
    KivEntryListFieldValueStruct* entryList;
};

// The field values of several entries, one list per entry.
struct KivFieldValueListList
{
    uint32_t numItems;
    KivFieldValueList* valueListList;
};

// One-byte flags, such as whether each of several entries exists.
struct KivBooleanList
{
    uint32_t numItems;
    unsigned char* booleanList;
};

enum : uint32_t {
    KIV_SORT_ASCENDING = 1,
    KIV_SORT_DESCENDING = 2,
};

struct KivSortStruct
{
    uint32_t fieldId;
    uint32_t sortOrder;
};

struct KivSortList
{
    uint32_t numItems;
    KivSortStruct* sortList;
};

struct KivWorkflowLockStruct
{
    int32_t lockType;
    char lockKey[KIV_LOCK_KEY_SIZE];
};

struct KivRoleInfoStruct
{
    int32_t roleId;
    KivNameType roleName;
    int32_t roleType;
};

struct KivRoleInfoList
{
    uint32_t numItems;
    KivRoleInfoStruct* roleList;
};

// Each routine releases what the record owns and leaves it empty, so a second call is
// harmless; with freeStruct set it also releases the record itself.
void ClientApiFreeEntryId(KivEntryIdStruct* id, bool freeStruct);
void ClientApiFreeEntryIdList(KivEntryIdList* list, bool freeStruct);
void ClientApiFreeEntryListFieldList(KivEntryListFieldList* list, bool freeStruct);
void ClientApiFreeEntryList(KivEntryListList* list, bool freeStruct);
void ClientApiFreeEntryListFieldValueList(KivEntryListFieldValueList* list, bool freeStruct);
void ClientApiFreeFieldValueListList(KivFieldValueListList* list, bool freeStruct);
void ClientApiFreeBooleanList(KivBooleanList* list, bool freeStruct);
void ClientApiFreeRoleInfoList(KivRoleInfoList* list, bool freeStruct);

// Copy routines, each the inverse of the free routine of its record (see kivrec_core.h).
[[nodiscard]] bool KivCopyEntryId(KivEntryIdStruct* target, const KivEntryIdStruct* source, KivPool pool = KivPool::Library);
[[nodiscard]] bool KivCopyRoleInfoList(KivRoleInfoList* target, const KivRoleInfoList* source, KivPool pool = KivPool::Library);
