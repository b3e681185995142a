#pragma once

#include <cstdint>
#include <span>

// Tables of named numbers (property ids, server-information items, session options, error
// codes ...), each written once as a list X(number, NAME): the list makes the constants and a
// table of rows, and a table whose numbers do not ascend strictly, so that a number could
// mean two things, does not compile. Header only, on the C++ run-time alone, for every module.

struct CIdName
{
    uint32_t number;
    const char* name;
};

// True when the numbers ascend strictly; then none is in the table twice.
constexpr bool IdTableAscends(std::span<const CIdName> table)
{
    for (std::size_t i = 1; i < table.size(); ++i) {
        if (table[i].number <= table[i - 1].number) {
            return false;
        }
    }
    return true;
}

// The name of a number; null when the table has none.
constexpr const char* IdTableName(std::span<const CIdName> table, uint32_t number)
{
    for (const CIdName& row : table) {
        if (row.number == number) {
            return row.name;
        }
    }
    return nullptr;
}

// Use with a list: enum : uint32_t { LIST(ID_TABLE_CONSTANT) };
#define ID_TABLE_CONSTANT(number, name) name = number,
// Use with a list: inline constexpr CIdName kRows[] = { LIST(ID_TABLE_ROW) };
#define ID_TABLE_ROW(number, name) {number, #name},
