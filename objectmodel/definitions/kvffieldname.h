#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/ncmn/utf8text.h"

// A name that a field keeps (its name, the name it has on the server, the user names of its
// definition, its server's name): at most Size - 1 bytes, cut at the last whole character that
// fits, as in the client API's name buffer of Size bytes, but held in as many bytes as it has.
// A form has many fields and their names are short: the fixed buffers made most of a field.
template <std::size_t Size>
class CKivFieldName
{
public:
    static constexpr std::size_t kMaxLength = Size - 1;

    // A null name leaves the name empty.
    void SetName(const char* name)
    {
        if (name == nullptr) {
            m_name.clear();
            return;
        }
        std::size_t length = strnlen(name, Size);
        if (length > kMaxLength) {
            length = ncmn::WholeCharPrefix(name, kMaxLength);
        }
        m_name.assign(name, length);
    }
    // The same for a name read from a text, which holds no NUL. A name too long to keep whole
    // is cut on a terminated copy: the cut looks at the bytes past it.
    void SetName(std::string_view name)
    {
        if (name.size() > kMaxLength) {
            SetName(std::string(name).c_str());
            return;
        }
        m_name.assign(name);
    }
    const char* GetName() const { return m_name.c_str(); }
    bool IsEmpty() const { return m_name.empty(); }

private:
    std::string m_name;
};
