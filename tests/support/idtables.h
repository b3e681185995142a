#pragma once

// The check every table of named numbers gets: its numbers and its names are unique, and
// each row is found by its number.

#include <set>
#include <span>
#include <string>

#include <gtest/gtest.h>

#include "platform/idtable.h"

inline void ExpectUniqueNumbersAndNames(std::span<const CIdName> table)
{
    EXPECT_FALSE(table.empty());
    std::set<uint32_t> numbers;
    std::set<std::string> names;
    for (const CIdName& row : table) {
        ASSERT_NE(row.name, nullptr) << row.number;
        EXPECT_TRUE(numbers.insert(row.number).second) << row.number << " twice";
        EXPECT_TRUE(names.insert(row.name).second) << row.name << " twice";
        EXPECT_STREQ(IdTableName(table, row.number), row.name);
    }
}
