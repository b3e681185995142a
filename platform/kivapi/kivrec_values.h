#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/kivapi/kivalloc.h"

// Client API records of typed values: the value record and what it points to (attachments,
// currencies), value lists and field/value lists. Everything a record owns lives on the
// C heap; the free routines release it and leave the record empty.

struct KivByteList;
struct KivCoordList;

constexpr std::size_t KIV_CURRENCY_CODE_SIZE = 4; // three characters and a terminator

// Data type codes of KivValueStruct. Codes 15 to 39 are field kinds, not values.
enum : uint32_t {
    KIV_DATA_TYPE_NULL = 0,
    KIV_DATA_TYPE_KEYWORD = 1,
    KIV_DATA_TYPE_INTEGER = 2,
    KIV_DATA_TYPE_REAL = 3,
    KIV_DATA_TYPE_CHAR = 4,
    KIV_DATA_TYPE_DIARY = 5,
    KIV_DATA_TYPE_ENUM = 6,
    KIV_DATA_TYPE_TIME = 7,
    KIV_DATA_TYPE_BITMASK = 8,
    KIV_DATA_TYPE_BYTES = 9,
    KIV_DATA_TYPE_DECIMAL = 10,
    KIV_DATA_TYPE_ATTACH = 11,
    KIV_DATA_TYPE_CURRENCY = 12,
    KIV_DATA_TYPE_DATE = 13,
    KIV_DATA_TYPE_TIME_OF_DAY = 14,
    KIV_DATA_TYPE_ULONG = 40,
    KIV_DATA_TYPE_COORDS = 41,
    KIV_DATA_TYPE_VIEW = 42,
    KIV_DATA_TYPE_DISPLAY = 43,
};

struct KivAttachStruct
{
    char* name;
    int32_t origSize;
    int32_t compSize;
    int32_t locType; // 1: filePath names a file
    char* filePath;
    uint32_t reserved;
};

struct KivFuncCurrencyStruct
{
    char* value; // decimal text
    char currencyCode[KIV_CURRENCY_CODE_SIZE];
};

struct KivFuncCurrencyList
{
    uint32_t numItems;
    KivFuncCurrencyStruct* funcCurrencyList;
};

struct KivCurrencyStruct
{
    char* value; // decimal text
    char currencyCode[KIV_CURRENCY_CODE_SIZE];
    int32_t conversionDate;
    KivFuncCurrencyList funcList;
};

struct KivCurrencyList
{
    uint32_t numItems;
    KivCurrencyStruct* currencyList;
};

struct KivValueStruct
{
    uint32_t dataType;
    union {
        int32_t keyNum;
        int32_t intVal;
        double realVal;
        char* charVal;   // character, diary, view, display
        char* diaryVal;
        uint32_t enumVal;
        int32_t timeVal;
        uint32_t maskVal;
        KivByteList* byteListVal;
        char* decimalVal;
        KivAttachStruct* attachVal;
        KivCurrencyStruct* currencyVal;
        int32_t dateVal;
        int32_t timeOfDayVal;
        uint32_t ulongVal;
        KivCoordList* coordListVal;
    } u;
};

struct KivValueList
{
    uint32_t numItems;
    KivValueStruct* valueList;
};

struct KivValueListList
{
    uint32_t numItems;
    KivValueList* valueListList;
};

struct KivFieldValueStruct
{
    uint32_t fieldId;
    KivValueStruct value;
};

struct KivFieldValueList
{
    uint32_t numItems;
    KivFieldValueStruct* fieldValueList;
};

// Each routine releases what the record owns and leaves it empty, so a second call is
// harmless; with freeStruct set it also releases the record itself.
void ClientApiFreeValue(KivValueStruct* value, bool freeStruct);
void ClientApiFreeValueList(KivValueList* list, bool freeStruct);
void ClientApiFreeValueListList(KivValueListList* list, bool freeStruct);
void ClientApiFreeFieldValueList(KivFieldValueList* list, bool freeStruct);
void ClientApiFreeFuncCurrencyList(KivFuncCurrencyList* list, bool freeStruct);
// The records a value points to, released the same way (ClientApiFreeValue uses them).
void KivFreeAttach(KivAttachStruct* attach, bool freeStruct);
void KivFreeCurrency(KivCurrencyStruct* currency, bool freeStruct);

// Copy routines, each the inverse of the free routine of its record (see kivrec_core.h).
// Currency codes are copied without splitting a character and always terminated.
[[nodiscard]] bool KivCopyValue(KivValueStruct* target, const KivValueStruct* source, KivPool pool = KivPool::Library);
[[nodiscard]] bool KivCopyValueList(KivValueList* target, const KivValueList* source, KivPool pool = KivPool::Library);
[[nodiscard]] bool KivCopyFieldValueList(KivFieldValueList* target, const KivFieldValueList* source,
                           KivPool pool = KivPool::Library);
[[nodiscard]] bool KivCopyFuncCurrencyList(KivFuncCurrencyList* target, const KivFuncCurrencyList* source,
                             KivPool pool = KivPool::Library);
// An attachment of location type 2 with a nonzero reserved word carries that many bytes and
// a terminator in filePath (the decoders' form of inline bytes); they are copied as bytes.
[[nodiscard]] bool KivCopyAttach(KivAttachStruct* target, const KivAttachStruct* source, KivPool pool = KivPool::Library);
[[nodiscard]] bool KivCopyCurrency(KivCurrencyStruct* target, const KivCurrencyStruct* source, KivPool pool = KivPool::Library);
