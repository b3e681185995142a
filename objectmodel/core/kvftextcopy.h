#pragma once

#include <cstring>
#include <memory>

#include "objectmodel/core/kvfmemory.h"

// A new[] copy of the text; null for a null text or when memory runs out.
inline std::unique_ptr<char[]> KivCopyText(const char* text)
{
    if (text == nullptr) {
        return nullptr;
    }
    const std::size_t size = std::strlen(text) + 1;
    std::unique_ptr<char[]> copy(KivNewArray<char>(size));
    if (copy) {
        std::memcpy(copy.get(), text, size);
    }
    return copy;
}
