#pragma once


#include "objectmodel/core/kvfmemory.h"
#include "objectmodel/core/kvfobjlist.h"
#include "objectmodel/objects/kivdistmap.h"
#include "objectmodel/objects/kivvtrpool.h"

// A list that owns copies of the objects given to it; DeleteAt, FreeAll, Free and the
// destructor delete them through their virtual destructors.
template <class T>
class CKivCopyList : public CKivServerObjectList<T>
{
public:
    // Appends a copy; false (nothing kept) when it cannot be made or stored.
    [[nodiscard]] bool AddItem(const T& item)
    {
        T* copy = KivNew<T>(item);
        if (copy == nullptr || !CKivServerObjectList<T>::AddItem(copy)) {
            delete copy;
            return false;
        }
        return true;
    }
    // Nothing for an index outside the list.
    void DeleteAt(int index) { this->DeleteItem(index); }
    void FreeAll() { this->Free(); }
};

// Copies of distributed mappings.
class CKivDistMapList : public CKivCopyList<CKivDistMap>
{
};

// Copies of distributed pools.
class CKivVtrPoolList : public CKivCopyList<CKivVtrPool>
{
};
