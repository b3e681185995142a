#pragma once

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

#include "objectmodel/core/kvfobject.h"
#include "platform/ncmn/gnlist.h"

class CKivActiveLink;
class CKivContainer;

// A list on CGNList that owns the server objects it holds: an object given to AddItem or
// InsertItem becomes the list's when the call succeeds, and DeleteItem, Free and the
// destructor delete it. The objects are not copied, so neither is the list.
template <class T>
class CKivServerObjectList : public CGNList
{
public:
    CKivServerObjectList()
        : CGNList(10, 10)
    {
    }
    CKivServerObjectList(const CKivServerObjectList&) = delete;
    CKivServerObjectList& operator=(const CKivServerObjectList&) = delete;
    ~CKivServerObjectList() override { DeleteObjects(); }

    // Deletes every object, then empties the list.
    void Free() override
    {
        DeleteObjects();
        CGNList::Free();
    }

    [[nodiscard]] bool AddItem(T* object) { return CGNList::AddItem(object); }
    [[nodiscard]] bool InsertItem(int index, T* object) { return CGNList::InsertItem(index, object); }
    // Deletes the object at index and removes its entry; false (nothing done) out of range.
    bool DeleteItem(int index)
    {
        T* object = GetAt(index);
        if (object == nullptr) {
            return false;
        }
        CGNList::DeleteItem(index);
        Delete(object);
        return true;
    }
    T* GetAt(int index) const { return static_cast<T*>(GetItem(index)); }

private:
    static void Delete(T* object)
    {
        static_assert(std::is_base_of_v<CKivCoreObject, T>, "server objects are deleted through their virtual destructor");
        delete object;
    }
    void DeleteObjects()
    {
        for (int i = 0; i < GetCount(); ++i) {
            Delete(GetAt(i));
        }
    }
};

// A list of workflow rules, which run in their execution order.
template <class T>
class CKivRuleList : public CKivServerObjectList<T>
{
public:
    // By execution order, then by name byte-wise; equal rules keep their order and empty
    // entries go last.
    void Sort()
    {
        void** items = this->GetItemListPtr();
        if (items == nullptr) {
            return;
        }
        std::stable_sort(items, items + this->GetCount(), [](void* a, void* b) {
            return RunsBefore(static_cast<const T*>(a), static_cast<const T*>(b));
        });
    }

private:
    static bool RunsBefore(const T* a, const T* b)
    {
        if (a == nullptr || b == nullptr) {
            return a != nullptr;
        }
        if (a->GetOrder() != b->GetOrder()) {
            return a->GetOrder() < b->GetOrder();
        }
        return std::strcmp(a->GetName(), b->GetName()) < 0;
    }
};

using CKivActiveLinkList = CKivRuleList<CKivActiveLink>;
using CKivContainerList = CKivServerObjectList<CKivContainer>;

// A fixed number of slots for owned objects, which are deleted from the last to the first.
template <class T>
class CKivPtrArray
{
public:
    explicit CKivPtrArray(int capacity)
        : m_capacity(capacity > 0 ? static_cast<size_t>(capacity) : 0)
    {
        m_objects.reserve(m_capacity);
    }
    CKivPtrArray(const CKivPtrArray&) = delete;
    CKivPtrArray& operator=(const CKivPtrArray&) = delete;
    ~CKivPtrArray()
    {
        while (!m_objects.empty()) {
            delete m_objects.back();
            m_objects.pop_back();
        }
    }

    bool IsEmpty() const { return m_objects.empty(); }
    // Takes the object; false when the array is full or for null.
    bool Push(T* object)
    {
        if (object == nullptr || m_objects.size() >= m_capacity) {
            return false;
        }
        m_objects.push_back(object);
        return true;
    }
    // Null outside 0 ... count - 1.
    T* GetAt(int index) const
    {
        return index >= 0 && static_cast<size_t>(index) < m_objects.size() ? m_objects[index] : nullptr;
    }

private:
    size_t m_capacity;
    std::vector<T*> m_objects;
};
