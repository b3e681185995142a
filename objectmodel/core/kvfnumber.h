#pragma once

#include <cstdint>

// True for the data types whose value is one 32-bit number.
bool KivIsNumberType(uint32_t dataType);
