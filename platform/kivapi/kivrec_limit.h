#pragma once

#include <cstdint>

#include "platform/kivapi/kivrec_core.h"
#include "platform/kivapi/kivrec_qual.h"
#include "platform/kivapi/kivrec_values.h"

// Client API records of field limits: the restrictions of a field's data type. The limit
// record holds the data type and a part that depends on it; everything the part points to
// belongs to the record and is released by ClientApiFreeFieldLimit.

// Data types of the fields that hold no value, beside the value types of KivValueStruct; the
// table and column types are those of limits too.
enum : uint32_t {
    KIV_DATA_TYPE_TRIM = 31,
    KIV_DATA_TYPE_CONTROL = 32,
    KIV_DATA_TYPE_TABLE = 33,
    KIV_DATA_TYPE_COLUMN = 34,
    KIV_DATA_TYPE_PAGE = 35,
    KIV_DATA_TYPE_PAGE_HOLDER = 36,
    KIV_DATA_TYPE_ATTACH_POOL = 37,
};

// Enumeration list styles.
enum : uint32_t {
    KIV_ENUM_STYLE_NAMES = 1,      // names numbered 0, 1, 2 ...
    KIV_ENUM_STYLE_NUMBERED = 2,   // names, each with its own number
};

struct KivIntegerLimitsStruct
{
    int32_t rangeLow;
    int32_t rangeHigh;
};

struct KivRealLimitsStruct
{
    double rangeLow;
    double rangeHigh;
    int32_t precision;
};

struct KivCharLimitsStruct
{
    uint32_t maxLength;
    uint32_t menuStyle;         // 1 or 2
    uint32_t qbeMatchOperation; // 1, 2 or 3
    KivNameType charMenu;
    char* pattern;
    uint32_t fullTextOptions;
};

struct KivEnumItemStruct
{
    KivNameType itemName;
    uint32_t itemNumber;
};

struct KivEnumLimitsStruct
{
    uint32_t listStyle;
    uint32_t numItems;
    union {
        KivNameType* names;           // style 1
        KivEnumItemStruct* items;     // style 2
    } u;
};

struct KivDecimalLimitsStruct
{
    char* rangeLow;
    char* rangeHigh;
    int32_t precision;
};

struct KivAttachLimitsStruct
{
    uint32_t maxSize;
    uint32_t attachType;
    uint32_t fullTextOptions;
};

struct KivCurrencyDetailStruct
{
    char currencyCode[KIV_CURRENCY_CODE_SIZE];
    uint32_t precision;
};

struct KivCurrencyDetailList
{
    uint32_t numItems;
    KivCurrencyDetailStruct* currencyDetailList;
};

struct KivCurrencyLimitsStruct
{
    char* rangeLow;
    char* rangeHigh;
    int32_t precision;
    KivCurrencyDetailList functionalCurrencies;
    KivCurrencyDetailList allowableCurrencies;
};

struct KivTableLimitsStruct
{
    uint32_t numColumns;
    KivQualifierStruct qualifier; // the tree below it belongs to the limit
    uint32_t maxRetrieve;
    KivNameType schema;
    KivServerNameType server;
    KivNameType sampleSchema; // "@": the form being saved
    KivServerNameType sampleServer;
};

struct KivColumnLimitsStruct
{
    uint32_t parent;
    uint32_t dataField;
    uint32_t dataSource;
    uint32_t colLength;
};

struct KivFieldLimitStruct
{
    uint32_t dataType;
    union {
        KivIntegerLimitsStruct intLimits;
        KivRealLimitsStruct realLimits;
        KivCharLimitsStruct charLimits;
        KivEnumLimitsStruct enumLimits;
        KivDecimalLimitsStruct decimalLimits;
        KivAttachLimitsStruct attachLimits;
        KivCurrencyLimitsStruct currencyLimits;
        KivTableLimitsStruct tableLimits;
        KivColumnLimitsStruct columnLimits;
    } u;
};

struct KivFieldLimitList
{
    uint32_t numItems;
    KivFieldLimitStruct* fieldLimitList;
};

// Each routine releases what the record owns and leaves it empty, so a second call is
// harmless; with freeStruct set it also releases the record itself.
void ClientApiFreeFieldLimit(KivFieldLimitStruct* limit, bool freeStruct);
void ClientApiFreeFieldLimitList(KivFieldLimitList* list, bool freeStruct);

// The copy routine, the inverse of ClientApiFreeFieldLimit (see kivrec_core.h). Fixed texts
// (names, codes, menu) come out terminated; enumeration items of an unknown style are left out.
bool KivCopyFieldLimit(KivFieldLimitStruct* target, const KivFieldLimitStruct* source,
                       KivPool pool = KivPool::Library);
