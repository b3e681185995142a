/*
 * Adds, finds and deletes items in lists of container pointers, for the four kinds instantiated at
 * the end. AddItem and InsertSorted only work out an index; InsertAt then gets a copy from
 * MakeCopy and inserts it. Items are deleted by FreeAll and DeleteAt, so these two suit only a
 * list that owns what it holds.
 */
#include "objectmodel/objects/kivcontainersummary.h"

#include <cstring>
#include <type_traits>

#include "objectmodel/core/kvfmemory.h"
#include "objectmodel/objects/kivapplication.h"
#include "objectmodel/objects/kivcontainer.h"
#include "objectmodel/objects/kivpackinglist.h"
#include "objectmodel/objects/kivsummarysort.h"
#include "objectmodel/objects/kivwebservice.h"

void CKivContainerSummaryList::FreeAll()
{
    for (int i = 0; i < GetCount(); ++i) {
        delete static_cast<CKivNamedObject*>(GetItem(i));
    }
    Free();
}

template <class T>
T* CKivContainerSummaryListOf<T>::MakeCopy(const T& item)
{
    // Chosen at compile time: a kind with a constructor for summary copies uses it, and the others
    // use their plain copy constructor.
    if constexpr (std::is_constructible_v<T, const T&, CKivFromSummary>) {
        return KivNew<T>(item, kKivFromSummary);
    } else {
        return KivNew<T>(item);
    }
}

template <class T>
bool CKivContainerSummaryListOf<T>::AddItem(const T& item)
{
    return InsertAt(GetCount(), item);
}

template <class T>
bool CKivContainerSummaryListOf<T>::InsertAt(int index, const T& item)
{
    T* copy = MakeCopy(item);
    // An index that the base list refuses is noticed only after the copy exists, so the copy is
    // deleted here.
    if (copy == nullptr || !CGNList::InsertItem(index, copy)) {
        delete copy;
        return false;
    }
    return true;
}

template <class T>
bool CKivContainerSummaryListOf<T>::InsertSorted(const T& item, bool exact)
{
    return InsertAt(KivSortedPosition(GetCount(), item.GetName(), exact,
                        [this](int i) { return GetAt(i)->GetName(); }),
        item);
}

template <class T>
void CKivContainerSummaryListOf<T>::DeleteAt(int index)
{
    T* item = GetAt(index);
    if (item == nullptr) {
        return;
    }
    // The pointer leaves the list before its item is deleted, so the list never holds a dangling
    // one.
    CGNList::DeleteItem(index);
    delete item;
}

template <class T>
bool CKivContainerSummaryListOf<T>::FindFrom(const char* name, int& index, int start, bool exact) const
{
    const int found = KivFindName(GetCount(), name, start, exact, [this](int i) -> const T& { return *GetAt(i); });
    if (found < 0) {
        return false;
    }
    index = found;
    return true;
}

// The member bodies live in this file, so a new kind needs its own line here.
template class CKivContainerSummaryListOf<CKivContainer>;
template class CKivContainerSummaryListOf<CKivApplication>;
template class CKivContainerSummaryListOf<CKivPackingList>;
template class CKivContainerSummaryListOf<CKivWebService>;
