#pragma once

#include <cstdint>
#include <map>
#include <string>

// The name-to-id map of the server's groups, ordered by name.
using CKivGroupIdMap = std::map<std::string, int32_t>;
