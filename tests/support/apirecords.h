#pragma once

#include <cstddef>

#include "platform/kivapi/kivalloc.h"

// Records shaped as the server hands them out: every block made with the API's allocator.

template <class T>
T* ApiArray(std::size_t count)
{
    return static_cast<T*>(KivApiAllocArray(count, sizeof(T)));
}

template <class T>
T* ApiRecord()
{
    return static_cast<T*>(KivApiAlloc(sizeof(T)));
}
