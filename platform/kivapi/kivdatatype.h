#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "platform/kivapi/kivrec_limit.h"
#include "platform/kivapi/kivrec_values.h"

// The traits of every data type code, in one table: what a value record of the type holds,
// which kinds of text and number it is, and whether entries, fields and properties take it.
// Every question of the form "is this type a ... kind" is answered from here, by a predicate
// named after its set.

// What the union of a KivValueStruct holds for a type.
enum class KivValueHolding : uint8_t {
    None,         // null, and the types of fields without a value
    SignedWord,   // a signed 32-bit number
    UnsignedWord, // an unsigned 32-bit number
    Real,         // a double
    Text,         // an owned zero-terminated text (a decimal's too)
    Bytes,        // an owned KivByteList
    Attachment,   // an owned KivAttachStruct
    Currency,     // an owned KivCurrencyStruct
    Coords,       // an owned KivCoordList
};

// The sets a type belongs to.
enum : uint32_t {
    KIV_TYPE_VALUE = 1u << 0,    // a value record can have it (the others are field kinds)
    KIV_TYPE_TEXT = 1u << 1,     // a text people read: character, diary, view, display
    KIV_TYPE_CHAR = 1u << 2,     // a character or diary text
    KIV_TYPE_TIME = 1u << 3,     // a point or span of time: date and time, date, time of day
    KIV_TYPE_ENTRY = 1u << 4,    // a form's entries hold values of it
    KIV_TYPE_FIELD = 1u << 5,    // a field can be of it
    KIV_TYPE_PROPERTY = 1u << 6, // a property list entry can hold it
};

struct KivDataTypeTraits
{
    uint32_t code;
    const char* name; // the type's name in messages and test output
    KivValueHolding holds;
    uint32_t sets;    // KIV_TYPE_* flags
};

// Entries hold the plain values: numbers, texts, decimals and times. No field is of a bitmask,
// an unsigned number, a byte or a coordinate list (the client makes no field of them); those
// are the values of properties and arguments.
inline constexpr KivDataTypeTraits kKivDataTypes[] = {
    {KIV_DATA_TYPE_NULL, "null", KivValueHolding::None, KIV_TYPE_VALUE | KIV_TYPE_PROPERTY},
    {KIV_DATA_TYPE_KEYWORD, "keyword", KivValueHolding::SignedWord, KIV_TYPE_VALUE | KIV_TYPE_PROPERTY},
    {KIV_DATA_TYPE_INTEGER, "integer", KivValueHolding::SignedWord,
        KIV_TYPE_VALUE | KIV_TYPE_ENTRY | KIV_TYPE_FIELD | KIV_TYPE_PROPERTY},
    {KIV_DATA_TYPE_REAL, "real", KivValueHolding::Real,
        KIV_TYPE_VALUE | KIV_TYPE_ENTRY | KIV_TYPE_FIELD | KIV_TYPE_PROPERTY},
    {KIV_DATA_TYPE_CHAR, "character", KivValueHolding::Text,
        KIV_TYPE_VALUE | KIV_TYPE_TEXT | KIV_TYPE_CHAR | KIV_TYPE_ENTRY | KIV_TYPE_FIELD | KIV_TYPE_PROPERTY},
    {KIV_DATA_TYPE_DIARY, "diary", KivValueHolding::Text,
        KIV_TYPE_VALUE | KIV_TYPE_TEXT | KIV_TYPE_CHAR | KIV_TYPE_ENTRY | KIV_TYPE_FIELD | KIV_TYPE_PROPERTY},
    {KIV_DATA_TYPE_ENUM, "enumeration", KivValueHolding::UnsignedWord,
        KIV_TYPE_VALUE | KIV_TYPE_ENTRY | KIV_TYPE_FIELD | KIV_TYPE_PROPERTY},
    {KIV_DATA_TYPE_TIME, "date and time", KivValueHolding::SignedWord,
        KIV_TYPE_VALUE | KIV_TYPE_TIME | KIV_TYPE_ENTRY | KIV_TYPE_FIELD | KIV_TYPE_PROPERTY},
    {KIV_DATA_TYPE_BITMASK, "bitmask", KivValueHolding::UnsignedWord, KIV_TYPE_VALUE | KIV_TYPE_PROPERTY},
    {KIV_DATA_TYPE_BYTES, "byte list", KivValueHolding::Bytes, KIV_TYPE_VALUE | KIV_TYPE_PROPERTY},
    {KIV_DATA_TYPE_DECIMAL, "decimal", KivValueHolding::Text,
        KIV_TYPE_VALUE | KIV_TYPE_ENTRY | KIV_TYPE_FIELD | KIV_TYPE_PROPERTY},
    {KIV_DATA_TYPE_ATTACH, "attachment", KivValueHolding::Attachment,
        KIV_TYPE_VALUE | KIV_TYPE_FIELD | KIV_TYPE_PROPERTY},
    {KIV_DATA_TYPE_CURRENCY, "currency", KivValueHolding::Currency, KIV_TYPE_VALUE | KIV_TYPE_FIELD},
    {KIV_DATA_TYPE_DATE, "date", KivValueHolding::SignedWord,
        KIV_TYPE_VALUE | KIV_TYPE_TIME | KIV_TYPE_ENTRY | KIV_TYPE_FIELD | KIV_TYPE_PROPERTY},
    {KIV_DATA_TYPE_TIME_OF_DAY, "time of day", KivValueHolding::SignedWord,
        KIV_TYPE_VALUE | KIV_TYPE_TIME | KIV_TYPE_ENTRY | KIV_TYPE_FIELD | KIV_TYPE_PROPERTY},
    {KIV_DATA_TYPE_TRIM, "trim", KivValueHolding::None, KIV_TYPE_FIELD},
    {KIV_DATA_TYPE_CONTROL, "control", KivValueHolding::None, KIV_TYPE_FIELD},
    {KIV_DATA_TYPE_TABLE, "table", KivValueHolding::None, KIV_TYPE_FIELD},
    {KIV_DATA_TYPE_COLUMN, "column", KivValueHolding::None, KIV_TYPE_FIELD},
    {KIV_DATA_TYPE_PAGE, "page", KivValueHolding::None, KIV_TYPE_FIELD},
    {KIV_DATA_TYPE_PAGE_HOLDER, "page holder", KivValueHolding::None, KIV_TYPE_FIELD},
    {KIV_DATA_TYPE_ATTACH_POOL, "attachment pool", KivValueHolding::None, KIV_TYPE_FIELD},
    {KIV_DATA_TYPE_ULONG, "unsigned integer", KivValueHolding::UnsignedWord, KIV_TYPE_VALUE | KIV_TYPE_PROPERTY},
    {KIV_DATA_TYPE_COORDS, "coordinate list", KivValueHolding::Coords, KIV_TYPE_VALUE | KIV_TYPE_PROPERTY},
    {KIV_DATA_TYPE_VIEW, "view", KivValueHolding::Text, KIV_TYPE_VALUE | KIV_TYPE_TEXT | KIV_TYPE_FIELD},
    {KIV_DATA_TYPE_DISPLAY, "display", KivValueHolding::Text, KIV_TYPE_VALUE | KIV_TYPE_TEXT | KIV_TYPE_FIELD},
};

// True when the codes ascend, so that none is in the table twice, and every name is given.
constexpr bool KivDataTypeTableIsSound()
{
    uint32_t next = 0;
    for (const KivDataTypeTraits& row : kKivDataTypes) {
        if (row.code < next || row.name == nullptr || row.name[0] == '\0')
            return false;
        next = row.code + 1;
    }
    return true;
}
static_assert(KivDataTypeTableIsSound(), "a data type is in the table twice, out of order or unnamed");

// The row of every code up to the highest, -1 for a code that is no data type: the values'
// copies and comparisons ask for every value, so a look-up is one index.
inline constexpr auto kKivDataTypeRows = [] {
    // The codes ascend, so the last is the highest.
    std::array<int8_t, kKivDataTypes[std::size(kKivDataTypes) - 1].code + 1> rows{};
    rows.fill(-1);
    for (std::size_t i = 0; i < std::size(kKivDataTypes); ++i)
        rows[kKivDataTypes[i].code] = static_cast<int8_t>(i);
    return rows;
}();

// The row of a code; null for a code that is no data type.
constexpr const KivDataTypeTraits* KivFindDataType(uint32_t code)
{
    if (code >= kKivDataTypeRows.size() || kKivDataTypeRows[code] < 0)
        return nullptr;
    return &kKivDataTypes[kKivDataTypeRows[code]];
}

// The type is in one of the sets (KIV_TYPE_* flags); an unknown code is in none.
constexpr bool KivDataTypeIn(uint32_t code, uint32_t set)
{
    const KivDataTypeTraits* row = KivFindDataType(code);
    return row != nullptr && (row->sets & set) != 0;
}

// What a value record of the type holds; None for an unknown code.
constexpr KivValueHolding KivValueHoldingOf(uint32_t code)
{
    const KivDataTypeTraits* row = KivFindDataType(code);
    return row != nullptr ? row->holds : KivValueHolding::None;
}

// A value record can have the type; the others (15 to 39, above 43) are field kinds or unknown.
constexpr bool KivIsValueType(uint32_t code) { return KivDataTypeIn(code, KIV_TYPE_VALUE); }

// The value holds an owned text: character, diary, decimal, view, display.
constexpr bool KivValueHoldsText(uint32_t code) { return KivValueHoldingOf(code) == KivValueHolding::Text; }

// The value is a 32-bit number, signed or not: keyword, integer, enumeration, date and time,
// bitmask, date, time of day, unsigned integer.
constexpr bool KivValueHoldsWord(uint32_t code)
{
    const KivValueHolding holds = KivValueHoldingOf(code);
    return holds == KivValueHolding::SignedWord || holds == KivValueHolding::UnsignedWord;
}

// The value is an unsigned 32-bit number: enumeration, bitmask, unsigned integer.
constexpr bool KivValueHoldsUnsignedWord(uint32_t code)
{
    return KivValueHoldingOf(code) == KivValueHolding::UnsignedWord;
}

// A text people read: character, diary, view, display (a decimal is a number).
constexpr bool KivIsTextValueType(uint32_t code) { return KivDataTypeIn(code, KIV_TYPE_TEXT); }

// A character or diary text.
constexpr bool KivIsCharValueType(uint32_t code) { return KivDataTypeIn(code, KIV_TYPE_CHAR); }

// Date and time, date, time of day.
constexpr bool KivIsTimeValueType(uint32_t code) { return KivDataTypeIn(code, KIV_TYPE_TIME); }

// A form's entries hold values of the type.
constexpr bool KivEntryHoldsType(uint32_t code) { return KivDataTypeIn(code, KIV_TYPE_ENTRY); }

// A field definition can be of the type.
constexpr bool KivFieldTakesType(uint32_t code) { return KivDataTypeIn(code, KIV_TYPE_FIELD); }

// A property list entry can hold the type and pass it to the client API.
constexpr bool KivPropertyTakesType(uint32_t code) { return KivDataTypeIn(code, KIV_TYPE_PROPERTY); }
