#pragma once

#include "objectmodel/values/kvfvalue.h"
#include "platform/kivapi/kivrec_values.h"
#include "platform/ncmn/gnlist.h"

// An ordered list that owns copies of typed values, built from the client API's value list.
class CKivValueList : public CGNList
{
public:
    CKivValueList();
    CKivValueList(const CKivValueList& other);
    ~CKivValueList() override;

    CKivValueList& operator=(const CKivValueList& other);

    // Deletes every value and empties the list.
    void Free() override;

    CKivValueList* CopyFrom(const CKivValueList& other);
    // Replaces the values by copies of the records, in order; the API list stays the caller's.
    CKivValueList* SetFromApiList(const KivValueList* list);
    // Store a new copy at the end or at index; false when it cannot be made or stored.
    bool AddValue(const CKivValueStruct& value);
    bool InsertValue(int index, const CKivValueStruct& value);
    // An index outside the list does nothing.
    void DeleteAt(int index);
    CKivValueStruct* GetItem(int index) const;
};

// An ordered list that owns copies of value lists, built from the client API's list of
// value lists (the rows of a result).
class CKivValueListList : public CGNList
{
public:
    CKivValueListList();
    CKivValueListList(const CKivValueListList& other);
    ~CKivValueListList() override;

    CKivValueListList& operator=(const CKivValueListList& other);

    // Deletes every list and empties the list.
    void Free() override;

    CKivValueListList* CopyFrom(const CKivValueListList& other);
    CKivValueListList* SetFromApiList(const KivValueListList* list);
    bool AddList(const CKivValueList& list);
    bool InsertList(int index, const CKivValueList& list);
    void DeleteAt(int index);
    CKivValueList* GetItem(int index) const;
};
