#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A value of the server's model: a client API data type code with the number or text it
// holds.
struct CKivEmbeddedValue
{
    uint32_t dataType = 0; // 0: null
    int32_t number = 0;    // kinds held in the 32-bit word of the value record
    std::string text;      // character kinds

    static CKivEmbeddedValue Integer(int32_t value);
    static CKivEmbeddedValue Text(std::string value);

    bool operator==(const CKivEmbeddedValue&) const = default;
};

// The rows that the server answers for one SQL statement.
using CKivEmbeddedSqlRows = std::vector<std::vector<CKivEmbeddedValue>>;
