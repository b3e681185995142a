// Configuration access of the run-time library: named values of a key below a root key (such as
// "SOFTWARE") in the current user's registry, and values of INI files.
#pragma once

#include <cstdint>
#include <string>

// Each returns 1 on success and 0 otherwise. The key is root\path; either part may be null or
// empty. A missing value is not an error for the callers: the read gives 0 and the default (an
// empty text for a null default).
int OSGetSystemConfigReg(std::string& value, const char* defaultValue, const char* path, const char* name,
                         const char* root);
// A 32-bit number value.
int OSGetSystemConfigReg(int32_t& value, int32_t defaultValue, const char* path, const char* name, const char* root);
// Creates the key when it is missing.
int OSSetSystemConfigReg(const char* value, const char* path, const char* name, const char* root);
int OSSetSystemConfigReg(int32_t value, const char* path, const char* name, const char* root);
// Deletes the value.
int OSDelSystemConfigReg(const char* path, const char* name, const char* root);

// The value of key in section of an INI file, or the default (an empty text for a null default).
std::string OSGetConfig(const char* file, const char* section, const char* key, const char* defaultValue);
