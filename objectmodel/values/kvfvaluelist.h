#pragma once

#include "objectmodel/core/kvflist.h"
#include "objectmodel/values/kvfvalue.h"
#include "platform/kivapi/kivrec_values.h"

// An ordered list that owns copies of typed values, built from the client API's value list.
class CKivValueList : public CKivOwnerList<CKivValueStruct>
{
public:
    CKivValueList* CopyFrom(const CKivValueList& other)
    {
        *this = other;
        return this;
    }
    // Replaces the values by copies of the records, in order; the API list stays the caller's.
    // A value that cannot be stored is reported.
    CKivValueList* SetFromApiList(const KivValueList* list);
    // The same; false when memory runs out (the values made before stay).
    [[nodiscard]] bool AssignFromApi(const KivValueList* list);
    // Store a new copy at the end or at index; false when it cannot be made or stored.
    [[nodiscard]] bool AddValue(const CKivValueStruct& value) { return AddItem(value); }
    [[nodiscard]] bool InsertValue(int index, const CKivValueStruct& value) { return InsertItem(index, value); }
    // An index outside the list does nothing.
    void DeleteAt(int index) { DeleteItem(index); }
    CKivValueStruct* GetItem(int index) const { return GetAt(index); }
};

// An ordered list that owns copies of value lists, built from the client API's list of
// value lists (the rows of a result).
class CKivValueListList : public CKivOwnerList<CKivValueList>
{
public:
    CKivValueListList* CopyFrom(const CKivValueListList& other)
    {
        *this = other;
        return this;
    }
    CKivValueListList* SetFromApiList(const KivValueListList* list);
    [[nodiscard]] bool AssignFromApi(const KivValueListList* list);
    [[nodiscard]] bool AddList(const CKivValueList& list) { return AddItem(list); }
    [[nodiscard]] bool InsertList(int index, const CKivValueList& list) { return InsertItem(index, list); }
    void DeleteAt(int index) { DeleteItem(index); }
    CKivValueList* GetItem(int index) const { return GetAt(index); }
};
