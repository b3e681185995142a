#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

#include "platform/kivapi/kivalloc.h"

// Running out of memory in the object model. Objects and arrays come from KivNew and its
// siblings: null when memory runs out, like the client API records of the pools, and counted
// by the same test switch (KivApiFailAllocation), so that every such failure can be made to
// happen in a test and is handled where it happens. What grows on its own (the standard
// containers, texts) throws std::bad_alloc; the entry points where that can happen turn it
// into their failure result through KivOnOutOfMemory.

// A class whose own operator new takes its blocks from the pools is counted there, once.
template <class T>
concept KivPoolAllocated = requires(std::size_t size) { T::operator new(size, std::nothrow); };

// A new T made from args; null when memory runs out.
template <class T, class... Args>
T* KivNew(Args&&... args)
{
    if constexpr (!KivPoolAllocated<T>) {
        if (!KivApiAllowAllocation())
            return nullptr;
    }
    return new (std::nothrow) T(std::forward<Args>(args)...);
}

// The same, owned.
template <class T, class... Args>
std::unique_ptr<T> KivMakeUnique(Args&&... args)
{
    return std::unique_ptr<T>(KivNew<T>(std::forward<Args>(args)...));
}

// count default-initialized items (their values undefined for plain types); null when memory
// runs out.
template <class T>
T* KivNewArray(std::size_t count)
{
    if (!KivApiAllowAllocation())
        return nullptr;
    return new (std::nothrow) T[count];
}

// Appends item (made with KivNew, null when it could not be made) to a list of owned
// pointers, which owns it from then on: when it cannot be stored it is deleted.
template <class List, class Item>
[[nodiscard]] bool KivAdopt(List& list, Item* item)
{
    if (item == nullptr || !list.AddItem(item)) {
        delete item;
        return false;
    }
    return true;
}

// body(), or failure when memory runs out inside it.
template <class Result, class Body>
Result KivOnOutOfMemory(Result failure, Body body)
{
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return failure;
    }
}

// Ends a body run under KivOnOutOfMemory, as a null KivRequire does, when what it made could not
// be kept for want of memory.
inline void KivRequireKept(bool kept)
{
    if (!kept)
        throw std::bad_alloc();
}

// The object that a body run under KivOnOutOfMemory cannot go on without: a null one (memory
// ran out while it was made) ends the body as a standard container that runs out does.
template <class T>
T& KivRequire(T* object)
{
    if (object == nullptr)
        throw std::bad_alloc();
    return *object;
}
