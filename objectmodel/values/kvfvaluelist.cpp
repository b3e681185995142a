#include "objectmodel/values/kvfvaluelist.h"

#include <new>

namespace {

// Stores a new copy of item at index of list; the copy is deleted when the list refuses it.
template <class Item>
bool InsertCopy(CGNList& list, int index, const Item& item)
{
    Item* copy = new (std::nothrow) Item(item);
    if (copy == nullptr) {
        return false;
    }
    if (!list.InsertItem(index, copy)) {
        delete copy;
        return false;
    }
    return true;
}

} // namespace

// ---- CKivValueList ----

CKivValueList::CKivValueList()
    : CGNList(10, 10)
{
}

CKivValueList::CKivValueList(const CKivValueList& other)
    : CKivValueList()
{
    CopyFrom(other);
}

CKivValueList::~CKivValueList()
{
    CKivValueList::Free();
}

CKivValueList& CKivValueList::operator=(const CKivValueList& other)
{
    CopyFrom(other);
    return *this;
}

void CKivValueList::Free()
{
    for (int i = 0; i < GetCount(); ++i) {
        delete GetItem(i);
    }
    CGNList::Free();
}

CKivValueList* CKivValueList::CopyFrom(const CKivValueList& other)
{
    if (this != &other) {
        Free();
        for (int i = 0; i < other.GetCount(); ++i) {
            AddValue(*other.GetItem(i));
        }
    }
    return this;
}

CKivValueList* CKivValueList::SetFromApiList(const KivValueList* list)
{
    Free();
    if (list == nullptr || list->valueList == nullptr) {
        return this;
    }
    CKivValueStruct work;
    for (uint32_t i = 0; i < list->numItems; ++i) {
        work.SetFromApiValue(&list->valueList[i]);
        AddValue(work);
    }
    return this;
}

bool CKivValueList::AddValue(const CKivValueStruct& value)
{
    return InsertCopy(*this, GetCount(), value);
}

bool CKivValueList::InsertValue(int index, const CKivValueStruct& value)
{
    return InsertCopy(*this, index, value);
}

void CKivValueList::DeleteAt(int index)
{
    if (index >= 0 && index < GetCount()) {
        delete GetItem(index);
        CGNList::DeleteItem(index);
    }
}

CKivValueStruct* CKivValueList::GetItem(int index) const
{
    return static_cast<CKivValueStruct*>(CGNList::GetItem(index));
}

// ---- CKivValueListList ----

CKivValueListList::CKivValueListList()
    : CGNList(10, 10)
{
}

CKivValueListList::CKivValueListList(const CKivValueListList& other)
    : CKivValueListList()
{
    CopyFrom(other);
}

CKivValueListList::~CKivValueListList()
{
    CKivValueListList::Free();
}

CKivValueListList& CKivValueListList::operator=(const CKivValueListList& other)
{
    CopyFrom(other);
    return *this;
}

void CKivValueListList::Free()
{
    for (int i = 0; i < GetCount(); ++i) {
        delete GetItem(i);
    }
    CGNList::Free();
}

CKivValueListList* CKivValueListList::CopyFrom(const CKivValueListList& other)
{
    if (this != &other) {
        Free();
        for (int i = 0; i < other.GetCount(); ++i) {
            AddList(*other.GetItem(i));
        }
    }
    return this;
}

CKivValueListList* CKivValueListList::SetFromApiList(const KivValueListList* list)
{
    Free();
    if (list == nullptr || list->valueListList == nullptr) {
        return this;
    }
    CKivValueList work;
    for (uint32_t i = 0; i < list->numItems; ++i) {
        work.SetFromApiList(&list->valueListList[i]);
        AddList(work);
    }
    return this;
}

bool CKivValueListList::AddList(const CKivValueList& list)
{
    return InsertCopy(*this, GetCount(), list);
}

bool CKivValueListList::InsertList(int index, const CKivValueList& list)
{
    return InsertCopy(*this, index, list);
}

void CKivValueListList::DeleteAt(int index)
{
    if (index >= 0 && index < GetCount()) {
        delete GetItem(index);
        CGNList::DeleteItem(index);
    }
}

CKivValueList* CKivValueListList::GetItem(int index) const
{
    return static_cast<CKivValueList*>(CGNList::GetItem(index));
}
