#pragma once

#include <cstdint>
#include <span>

// A family of codes that is converted both ways: each pair holds our named value and the code
// it travels as in the client API and the definition text. One table serves both directions.
struct CKivCodePair
{
    uint32_t ours;
    uint32_t api;
};

// Our value of an API code; fallback for a code the table does not hold.
constexpr uint32_t KivCodeFromApi(std::span<const CKivCodePair> table, uint32_t api, uint32_t fallback)
{
    for (const CKivCodePair& pair : table) {
        if (pair.api == api) {
            return pair.ours;
        }
    }
    return fallback;
}

// The API code of our value; fallback for a value the table does not hold.
constexpr uint32_t KivCodeToApi(std::span<const CKivCodePair> table, uint32_t ours, uint32_t fallback)
{
    for (const CKivCodePair& pair : table) {
        if (pair.ours == ours) {
            return pair.api;
        }
    }
    return fallback;
}

constexpr bool KivCodeIsKnown(std::span<const CKivCodePair> table, uint32_t api)
{
    for (const CKivCodePair& pair : table) {
        if (pair.api == api) {
            return true;
        }
    }
    return false;
}
