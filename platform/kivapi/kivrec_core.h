#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivrec_values.h"

// Client API records of the object model core: status entries, names, ids, permissions,
// coordinate and byte lists, properties, display instances and object keys.

constexpr std::size_t KIV_NAME_SIZE = 255;       // object name: 254 bytes and a terminator
constexpr std::size_t KIV_SERVER_NAME_SIZE = 65; // server name: 64 bytes and a terminator
constexpr std::size_t KIV_OBJECT_KEY_SIZE = 256;

using KivNameType = char[KIV_NAME_SIZE];
using KivServerNameType = char[KIV_SERVER_NAME_SIZE];

// The shape shared by every counted list: a count, then a pointer to consecutive items.
struct KivCountedList
{
    uint32_t numItems;
    void* items;
};

// Fills any counted-list record with a count and an item pointer.
void KivSetCountedList(void* record, uint32_t numItems, void* items);

// Checks that a counted-list record has the shape that KivSetCountedList writes.
#define KIV_ASSERT_COUNTED_LIST(Record, itemsMember)                                       \
    static_assert(offsetof(Record, numItems) == offsetof(KivCountedList, numItems) &&      \
                  offsetof(Record, itemsMember) == offsetof(KivCountedList, items))

struct KivStatusStruct
{
    uint32_t messageType; // 0 note, 1 warning, 2 error, 3 fatal
    int32_t messageNum;
    char* messageText;
    char* appendedText;
};

struct KivStatusList
{
    uint32_t numItems;
    KivStatusStruct* statusList;
};

struct KivNameList
{
    uint32_t numItems;
    KivNameType* nameList;
};

struct KivServerNameList
{
    uint32_t numItems;
    KivServerNameType* nameList;
};

struct KivInternalIdList
{
    uint32_t numItems;
    uint32_t* internalIdList;
};

struct KivPermissionStruct
{
    uint32_t groupId;
    uint32_t permission;
};

struct KivPermissionList
{
    uint32_t numItems;
    KivPermissionStruct* permissionList;
};

struct KivCoordStruct
{
    int32_t x;
    int32_t y;
};

struct KivCoordList
{
    uint32_t numItems;
    KivCoordStruct* coords;
};

struct KivByteList
{
    uint32_t type;
    uint32_t numItems; // number of bytes
    unsigned char* bytes;
};

struct KivPropStruct
{
    uint32_t prop;
    KivValueStruct value;
};

struct KivPropList
{
    uint32_t numItems;
    KivPropStruct* props;
};

struct KivDisplayInstance
{
    uint32_t vui; // view id
    KivPropList props;
};

// Not a plain counted list: the common properties come first.
struct KivDisplayInstanceList
{
    KivPropList commonProps;
    uint32_t numItems;
    KivDisplayInstance* dInstanceList;
};

// Names a value that the server keeps for an object; callers zero it before filling it.
struct KivObjectValueKey
{
    char keyText[KIV_OBJECT_KEY_SIZE];
    uint32_t kind;
    uint32_t fieldId; // kind 5 only
    uint32_t reserved;
};

struct KivObjectValueKeyList
{
    uint32_t numItems;
    KivObjectValueKey* keyList;
};

// Times, in seconds since 1970.
struct KivTimestampList
{
    uint32_t numItems;
    uint32_t* timestampList;
};

// Texts that the server hands out, each a C-heap text.
struct KivTextList
{
    uint32_t numItems;
    char** textList;
};

struct KivObjectRefStruct
{
    uint32_t type;
    KivNameType name;
};

// Each routine releases what the record owns and leaves it empty, so a second call is
// harmless; with freeStruct set it also releases the record itself.
void ClientApiFreeStatusList(KivStatusList* list, bool freeStruct);
void ClientApiFreeNameList(KivNameList* list, bool freeStruct);
void ClientApiFreeServerNameList(KivServerNameList* list, bool freeStruct);
void ClientApiFreeInternalIdList(KivInternalIdList* list, bool freeStruct);
void ClientApiFreePermissionList(KivPermissionList* list, bool freeStruct);
void ClientApiFreeCoordList(KivCoordList* list, bool freeStruct);
void ClientApiFreeByteList(KivByteList* list, bool freeStruct);
void ClientApiFreePropList(KivPropList* list, bool freeStruct);
void ClientApiFreeDisplayInstanceList(KivDisplayInstanceList* list, bool freeStruct);
void ClientApiFreeTimestampList(KivTimestampList* list, bool freeStruct);
void ClientApiFreeTextList(KivTextList* list, bool freeStruct);

// Each copy routine is the inverse of the record's free routine: it fills target (its old
// contents are overwritten, not released) with its own copy of everything source owns, made of
// exactly the blocks the free routine releases, each from the pool given (the library's unless
// another is named). A null source copies as an empty record. On failure (memory ran out, a
// null target) the result is false and target is left empty.
[[nodiscard]] bool KivCopyCoordList(KivCoordList* target, const KivCoordList* source, KivPool pool = KivPool::Library);
[[nodiscard]] bool KivCopyByteList(KivByteList* target, const KivByteList* source, KivPool pool = KivPool::Library);
[[nodiscard]] bool KivCopyPropList(KivPropList* target, const KivPropList* source, KivPool pool = KivPool::Library);
[[nodiscard]] bool KivCopyTextList(KivTextList* target, const KivTextList* source, KivPool pool = KivPool::Library);
