#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include "platform/kivapi/server/kivembeddedvalue.h"

// The values that an embedded server keeps for objects (help texts, labels, message texts),
// each under the kind, key text and field id of its key, with the time it was set. Part of a
// server's model, used under its lock.

struct CKivEmbeddedObjectKey
{
    uint32_t kind = 0;
    std::string keyText;  // the object's name, or a message number in decimal
    uint32_t fieldId = 0; // fields only

    auto operator<=>(const CKivEmbeddedObjectKey&) const = default;
};

struct CKivEmbeddedObjectValue
{
    CKivEmbeddedValue value;
    uint32_t timestamp = 0;
};

class CKivEmbeddedObjectValues
{
public:
    // Puts a value in place of any under the same key.
    void Set(const CKivEmbeddedObjectKey& key, const CKivEmbeddedValue& value, uint32_t timestamp);
    void Remove(const CKivEmbeddedObjectKey& key);
    // False when nothing is kept under the key.
    bool Get(const CKivEmbeddedObjectKey& key, CKivEmbeddedObjectValue& out) const;

private:
    std::map<CKivEmbeddedObjectKey, CKivEmbeddedObjectValue> m_values;
};
