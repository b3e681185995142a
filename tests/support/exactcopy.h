#pragma once

#include <cstring>
#include <memory>
#include <string>

// A heap copy of exactly the text's bytes and its terminator, so that a read past its end
// shows under the address sanitizer.
inline std::unique_ptr<char[]> ExactCopy(const std::string& text)
{
    auto copy = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(copy.get(), text.c_str(), text.size() + 1);
    return copy;
}
