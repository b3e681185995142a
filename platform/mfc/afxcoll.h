// The class library's collections: arrays that grow, doubly linked lists walked by POSITION, and
// typed wrappers over the pointer lists. Each copies its elements when copied; lists of pointers
// copy the pointers, never what they point to. A collection that cannot grow for want of memory
// throws the class library's CMemoryException and stays as it was.
#pragma once
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/mfc/afxexcept.h"
#include "platform/mfc/afxobject.h"
#include "platform/mfc/afxstring.h"

namespace afx {
// The collections' allocator: memory running out is the class library's memory exception.
template <class T>
struct Allocator {
    using value_type = T;
    Allocator() = default;
    template <class U>
    Allocator(const Allocator<U>&) {}
    T* allocate(size_t n) {
        CheckAllocation();
        try {
            return std::allocator<T>().allocate(n);
        } catch (const std::bad_alloc&) {
            AfxThrowMemoryException();
        }
    }
    void deallocate(T* p, size_t n) { std::allocator<T>().deallocate(p, n); }
    friend bool operator==(const Allocator&, const Allocator&) { return true; }
};

// Runs a growth of a collection; a size past what can be held is memory running out, too.
template <class Grow>
void Grown(Grow grow) {
    try {
        grow();
    } catch (const std::length_error&) {
        AfxThrowMemoryException();
    }
}
}  // namespace afx

// Indexes out of range are a caller's fault, as in the class library; GetAt and operator[]
// check them only in the standard library's debug mode.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
public:
    CArray() = default;
    CArray(const CArray&) = default;
    CArray& operator=(const CArray&) = default;

    INT_PTR GetSize() const { return static_cast<INT_PTR>(items_.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    INT_PTR GetUpperBound() const { return GetSize() - 1; }
    BOOL IsEmpty() const { return items_.empty(); }
    void SetSize(INT_PTR size, INT_PTR = -1) {
        afx::Grown([&] { items_.resize(static_cast<size_t>(size < 0 ? 0 : size)); });
    }

    const TYPE& GetAt(INT_PTR index) const { return items_[static_cast<size_t>(index)]; }
    TYPE& ElementAt(INT_PTR index) { return items_[static_cast<size_t>(index)]; }
    void SetAt(INT_PTR index, ARG_TYPE value) { items_[static_cast<size_t>(index)] = value; }
    const TYPE& operator[](INT_PTR index) const { return GetAt(index); }
    TYPE& operator[](INT_PTR index) { return ElementAt(index); }
    TYPE* GetData() { return items_.data(); }

    // Grows the array when the index is past its end.
    void SetAtGrow(INT_PTR index, ARG_TYPE value) {
        if (index >= GetSize()) SetSize(index + 1);
        SetAt(index, value);
    }
    INT_PTR Add(ARG_TYPE value) {
        afx::Grown([&] { items_.push_back(TYPE(value)); });
        return GetUpperBound();
    }
    INT_PTR Append(const CArray& other) {
        INT_PTR first = GetSize();
        afx::Grown([&] { items_.insert(items_.end(), other.items_.begin(), other.items_.end()); });
        return first;
    }
    void Copy(const CArray& other) {
        afx::Grown([&] { items_ = other.items_; });
    }
    void InsertAt(INT_PTR index, ARG_TYPE value, INT_PTR count = 1) {
        if (index > GetSize()) SetSize(index);
        afx::Grown([&] { items_.insert(items_.begin() + index, static_cast<size_t>(count), TYPE(value)); });
    }
    void RemoveAt(INT_PTR index, INT_PTR count = 1) { items_.erase(items_.begin() + index, items_.begin() + index + count); }
    void RemoveAll() { items_.clear(); }

    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<TYPE, afx::Allocator<TYPE>> items_;
};

class CStringArray : public CArray<CString, const char*> {
    DECLARE_DYNAMIC(CStringArray)
};
class CUIntArray : public CArray<UINT, UINT> {
    DECLARE_DYNAMIC(CUIntArray)
};
class CPtrArray : public CArray<void*, void*> {
    DECLARE_DYNAMIC(CPtrArray)
};

template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
    struct Node {
        Node* next;
        Node* prev;
        TYPE data;
    };
    static Node* N(POSITION position) { return reinterpret_cast<Node*>(position); }
    static POSITION P(Node* node) { return reinterpret_cast<POSITION>(node); }

public:
    explicit CList(INT_PTR = 10) {}
    CList(const CList& other) { AddTail(&other); }
    CList& operator=(const CList& other) {
        if (this != &other) {
            RemoveAll();
            AddTail(&other);
        }
        return *this;
    }
    ~CList() override { RemoveAll(); }

    INT_PTR GetCount() const { return count_; }
    INT_PTR GetSize() const { return count_; }
    BOOL IsEmpty() const { return count_ == 0; }

    TYPE& GetHead() { return head_->data; }
    const TYPE& GetHead() const { return head_->data; }
    TYPE& GetTail() { return tail_->data; }
    const TYPE& GetTail() const { return tail_->data; }

    POSITION AddHead(ARG_TYPE value) { return InsertBefore(P(head_), value); }
    POSITION AddTail(ARG_TYPE value) { return InsertAfter(P(tail_), value); }
    // Counted first, so that a list can add itself.
    void AddTail(const CList* other) {
        Node* node = other->head_;
        for (INT_PTR n = other->count_; n > 0; --n, node = node->next) AddTail(node->data);
    }
    void AddHead(const CList* other) {
        Node* node = other->tail_;
        for (INT_PTR n = other->count_; n > 0; --n, node = node->prev) AddHead(node->data);
    }
    TYPE RemoveHead() {
        TYPE value = std::move(head_->data);
        RemoveAt(P(head_));
        return value;
    }
    TYPE RemoveTail() {
        TYPE value = std::move(tail_->data);
        RemoveAt(P(tail_));
        return value;
    }
    void RemoveAll() {
        while (head_) RemoveAt(P(head_));
    }

    POSITION GetHeadPosition() const { return P(head_); }
    POSITION GetTailPosition() const { return P(tail_); }
    // The element at the position; the position moves on to the next (or previous) one.
    TYPE& GetNext(POSITION& position) {
        Node* node = N(position);
        position = P(node->next);
        return node->data;
    }
    const TYPE& GetNext(POSITION& position) const {
        Node* node = N(position);
        position = P(node->next);
        return node->data;
    }
    TYPE& GetPrev(POSITION& position) {
        Node* node = N(position);
        position = P(node->prev);
        return node->data;
    }
    const TYPE& GetPrev(POSITION& position) const {
        Node* node = N(position);
        position = P(node->prev);
        return node->data;
    }
    TYPE& GetAt(POSITION position) { return N(position)->data; }
    const TYPE& GetAt(POSITION position) const { return N(position)->data; }
    void SetAt(POSITION position, ARG_TYPE value) { N(position)->data = value; }

    // A null position inserts at the head (InsertBefore) or the tail (InsertAfter).
    POSITION InsertBefore(POSITION position, ARG_TYPE value) {
        Node* before = position ? N(position) : head_;
        Node* node = NewNode(before, before ? before->prev : nullptr, value);
        Link(node);
        return P(node);
    }
    POSITION InsertAfter(POSITION position, ARG_TYPE value) {
        Node* after = position ? N(position) : tail_;
        Node* node = NewNode(after ? after->next : nullptr, after, value);
        Link(node);
        return P(node);
    }
    void RemoveAt(POSITION position) {
        Node* node = N(position);
        (node->prev ? node->prev->next : head_) = node->next;
        (node->next ? node->next->prev : tail_) = node->prev;
        --count_;
        delete node;
    }

    // The first element equal to the value after the position (from the head for null), or null.
    POSITION Find(ARG_TYPE value, POSITION startAfter = nullptr) const {
        for (Node* node = startAfter ? N(startAfter)->next : head_; node; node = node->next)
            if (node->data == value) return P(node);
        return nullptr;
    }
    POSITION FindIndex(INT_PTR index) const {
        if (index < 0) return nullptr;
        Node* node = head_;
        while (node && index--) node = node->next;
        return P(node);
    }

private:
    static Node* NewNode(Node* next, Node* prev, ARG_TYPE value) {
        afx::CheckAllocation();
        try {
            return new Node{next, prev, TYPE(value)};
        } catch (const std::bad_alloc&) {
            AfxThrowMemoryException();
        }
    }
    void Link(Node* node) {
        (node->prev ? node->prev->next : head_) = node;
        (node->next ? node->next->prev : tail_) = node;
        ++count_;
    }

    Node* head_ = nullptr;
    Node* tail_ = nullptr;
    INT_PTR count_ = 0;
};

class CPtrList : public CList<void*, void*> {
    DECLARE_DYNAMIC(CPtrList)
public:
    explicit CPtrList(INT_PTR blockSize = 10) : CList(blockSize) {}
};
class CObList : public CList<CObject*, CObject*> {
    DECLARE_DYNAMIC(CObList)
public:
    explicit CObList(INT_PTR blockSize = 10) : CList(blockSize) {}
};
class CStringList : public CList<CString, const char*> {
    DECLARE_DYNAMIC(CStringList)
public:
    explicit CStringList(INT_PTR blockSize = 10) : CList(blockSize) {}
};

// A pointer list (CPtrList or CObList) whose elements are TYPE; elements are read by value and
// written with SetAt.
template <class BASE_CLASS, class TYPE>
class CTypedPtrList : public BASE_CLASS {
public:
    explicit CTypedPtrList(INT_PTR blockSize = 10) : BASE_CLASS(blockSize) {}

    TYPE GetHead() const { return static_cast<TYPE>(BASE_CLASS::GetHead()); }
    TYPE GetTail() const { return static_cast<TYPE>(BASE_CLASS::GetTail()); }
    TYPE RemoveHead() { return static_cast<TYPE>(BASE_CLASS::RemoveHead()); }
    TYPE RemoveTail() { return static_cast<TYPE>(BASE_CLASS::RemoveTail()); }
    TYPE GetNext(POSITION& position) const { return static_cast<TYPE>(BASE_CLASS::GetNext(position)); }
    TYPE GetPrev(POSITION& position) const { return static_cast<TYPE>(BASE_CLASS::GetPrev(position)); }
    TYPE GetAt(POSITION position) const { return static_cast<TYPE>(BASE_CLASS::GetAt(position)); }
    void SetAt(POSITION position, TYPE value) { BASE_CLASS::SetAt(position, value); }
    POSITION AddHead(TYPE value) { return BASE_CLASS::AddHead(value); }
    POSITION AddTail(TYPE value) { return BASE_CLASS::AddTail(value); }
    void AddHead(CTypedPtrList* other) { BASE_CLASS::AddHead(other); }
    void AddTail(CTypedPtrList* other) { BASE_CLASS::AddTail(other); }
    POSITION InsertBefore(POSITION position, TYPE value) { return BASE_CLASS::InsertBefore(position, value); }
    POSITION InsertAfter(POSITION position, TYPE value) { return BASE_CLASS::InsertAfter(position, value); }
    POSITION Find(TYPE value, POSITION startAfter = nullptr) const { return BASE_CLASS::Find(value, startAfter); }
};
