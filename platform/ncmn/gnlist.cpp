/*
 * Keeps ordered lists of untyped pointers in a vector, and builds on them two lists that own heap
 * copies of strings and of string lists. The owning lists create and delete entries through two
 * shared templates, which take a CGNList reference to reach the raw pointer methods that the
 * derived ones hide. Those raw methods are not virtual, so calling DeleteItem through a base
 * reference drops an owned entry without deleting it. Free is virtual and does delete owned
 * entries.
 */
#include "platform/ncmn/gnlist.h"

#include <algorithm>
#include <new>
#include <utility>

namespace {

// Stores a new T made from source at index; the list owns it from then on.
template <typename T, typename Source>
bool InsertOwnedCopy(CGNList& list, int index, const Source& source)
{
    // Tested before the copy is made, so a bad index costs no allocation.
    if (index < 0 || index > list.GetCount())
        return false;
    auto* item = new (std::nothrow) T(source);
    if (item == nullptr)
        return false;
    // Ownership passes to the list only when the insert succeeds; until then the copy must be
    // deleted here or it leaks.
    if (!list.InsertItem(index, item)) {
        delete item;
        return false;
    }
    return true;
}

// Deletes the T owned at index and removes its entry.
template <typename T>
bool DeleteOwned(CGNList& list, int index)
{
    // The cast holds only if the list's entries really are T objects. An index outside the list
    // also arrives here as null.
    T* item = static_cast<T*>(list.GetItem(index));
    if (item == nullptr)
        return false;
    delete item;
    return list.DeleteItem(index);
}

}  // namespace

// ---- CGNList

CGNList::CGNList(int initialSize, int growBy)
    : m_initialSize(initialSize > 0 ? initialSize : 1), m_growBy(growBy > 0 ? growBy : 1)
{
}

CGNList::CGNList(const CGNList& other) = default;
CGNList& CGNList::operator=(const CGNList& other) = default;
CGNList::~CGNList() = default;

void CGNList::Free() { m_items.clear(); }

bool CGNList::SwapItems(int first, int second)
{
    if (first < 0 || first >= GetCount() || second < 0 || second >= GetCount())
        return false;
    std::swap(m_items[static_cast<size_t>(first)], m_items[static_cast<size_t>(second)]);
    return true;
}

void** CGNList::GetItemListPtr() { return m_items.empty() ? nullptr : m_items.data(); }

void CGNList::Grow()
{
    if (m_items.size() < m_items.capacity())
        return;
    // At least the growth step, and at least double a long list, so that appending stays
    // linear in the number of items.
    const size_t capacity = m_items.capacity();
    // With the default sizes the room requested goes 10, 20, 40, 80. With a first size of 10 and a
    // step of 100 it goes 10, 110, 220.
    const size_t step = capacity == 0 ? static_cast<size_t>(m_initialSize)
                                      : std::max(static_cast<size_t>(m_growBy), capacity);
    m_items.reserve(capacity + step);
}

bool CGNList::AddItem(void* item)
{
    return InsertItem(GetCount(), item);
}

bool CGNList::InsertItem(int index, void* item)
{
    if (index < 0 || index > GetCount())
        return false;
    // Running out of memory is turned into false, with the entries left as they were.
    try {
        Grow();
        m_items.insert(m_items.begin() + index, item);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool CGNList::DeleteItem(int index)
{
    if (index < 0 || index >= GetCount())
        return false;
    m_items.erase(m_items.begin() + index);
    return true;
}

void* CGNList::GetItem(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_items[static_cast<size_t>(index)];
}

bool CGNList::AllocateItemList(int count)
{
    if (count < 0)
        return false;
    // reserve can throw length_error as well as bad_alloc, hence the wider catch.
    try {
        m_items.reserve(static_cast<size_t>(count));
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// ---- CGNStringList

CGNStringList::CGNStringList(int initialSize, int growBy) : CGNList(initialSize, growBy) {}

// The base starts empty instead of being copied: copied pointers would be owned, and deleted, by
// both lists.
CGNStringList::CGNStringList(const CGNStringList& other) : CGNList(10, 10)
{
    *this = other;
}

CGNStringList& CGNStringList::operator=(const CGNStringList& other)
{
    // Without this test, Free would delete the very strings about to be copied.
    if (this == &other)
        return *this;
    Free();
    for (int i = 0; i < other.GetCount(); ++i)
        AddItem(other.GetItem(i)->CStr());
    return *this;
}

// Free must be called at this level, because in the base destructor a virtual call no longer
// reaches this override.
CGNStringList::~CGNStringList() { Free(); }

// Entries are deleted through the typed GetItem, since deleting a void pointer would run no
// destructor. The base Free then drops the dangling pointers.
void CGNStringList::Free()
{
    for (int i = 0; i < GetCount(); ++i)
        delete GetItem(i);
    CGNList::Free();
}

bool CGNStringList::AddItem(const char* text)
{
    return InsertItem(GetCount(), text);
}

// Scans the whole list for each new text, so filling a long list this way takes quadratic time.
bool CGNStringList::AddUnique(const char* text)
{
    if (IndexOf(text) >= 0)
        return false;
    return AddItem(text);
}

bool CGNStringList::InsertItem(int index, const char* text)
{
    return InsertOwnedCopy<CGNString>(*this, index, text);
}

bool CGNStringList::DeleteItem(int index) { return DeleteOwned<CGNString>(*this, index); }

CGNString* CGNStringList::GetItem(int index) const
{
    return static_cast<CGNString*>(CGNList::GetItem(index));
}

int CGNStringList::IndexOf(const char* text) const
{
    for (int i = 0; i < GetCount(); ++i) {
        if (*GetItem(i) == text)
            return i;
    }
    return -1;
}

int CGNStringList::ParseFrom(const char* text, const char* separator)
{
    return CGNString(text).Split(separator, *this);
}

// ---- CGNStringListList

CGNStringListList::CGNStringListList(int initialSize, int growBy) : CGNList(initialSize, growBy) {}

// Starts empty for the same reason as the string list's copy constructor.
CGNStringListList::CGNStringListList(const CGNStringListList& other) : CGNList(10, 10)
{
    *this = other;
}

CGNStringListList& CGNStringListList::operator=(const CGNStringListList& other)
{
    if (this == &other)
        return *this;
    Free();
    for (int i = 0; i < other.GetCount(); ++i)
        AddItem(*other.GetItem(i));
    return *this;
}

CGNStringListList::~CGNStringListList() { Free(); }

void CGNStringListList::Free()
{
    for (int i = 0; i < GetCount(); ++i)
        delete GetItem(i);
    CGNList::Free();
}

bool CGNStringListList::AddItem(const CGNStringList& list)
{
    return InsertItem(GetCount(), list);
}

// The entry is a deep copy with its own strings, so later changes to the argument do not reach it.
bool CGNStringListList::InsertItem(int index, const CGNStringList& list)
{
    return InsertOwnedCopy<CGNStringList>(*this, index, list);
}

// Deleting the entry runs the string list's destructor, which deletes its strings too.
bool CGNStringListList::DeleteItem(int index) { return DeleteOwned<CGNStringList>(*this, index); }

CGNStringList* CGNStringListList::GetItem(int index) const
{
    return static_cast<CGNStringList*>(CGNList::GetItem(index));
}
