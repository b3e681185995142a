#pragma once

#include <cstdint>

#include "platform/ncmn/gnlist.h"

class CKivAttachField;
class CKivBaseField;
class CKivColumnField;

// The fields of a form: a list that owns its field objects. Every insertion stores a clone,
// so the list never shares a field with its caller or another list.
class CKivBaseFieldList : public CGNList
{
public:
    CKivBaseFieldList();
    CKivBaseFieldList(const CKivBaseFieldList& other);
    CKivBaseFieldList& operator=(const CKivBaseFieldList& other);
    ~CKivBaseFieldList() override;

    // Append (insert at index) a clone of the field; false when it cannot be made or stored.
    [[nodiscard]] bool AddItem(const CKivBaseField* field);
    [[nodiscard]] bool InsertItem(int index, const CKivBaseField* field);
    // Takes the field itself, which the list then owns; false (the field deleted) when it
    // cannot be stored.
    [[nodiscard]] bool Adopt(CKivBaseField* field);
    // Deletes the field at index; any other index does nothing.
    void DeleteItem(int index);
    // Deletes every field and empties the list.
    void Free() override;
    // Empties the list without deleting the fields, which their pointers' holders now own.
    void DetachAll();

    CKivBaseField* GetAt(int index) const;
    // The first field in list order with the id, or null.
    CKivBaseField* FindById(uint32_t fieldId) const;
    // Lets every field link itself to the others, in list order; the first false ends the
    // walk with false.
    bool LinkAll(void* arg);
};

// Fields held as pointers into an owning list, which stays their owner.
template <class Field>
class CKivFieldPtrList : public CGNList
{
public:
    CKivFieldPtrList() : CGNList(10, 10) {}

    [[nodiscard]] bool AddItem(Field* field) { return CGNList::AddItem(field); }
    Field* GetAt(int index) const { return static_cast<Field*>(GetItem(index)); }
};

// The columns of a table field.
class CKivColumnFieldPtrList : public CKivFieldPtrList<CKivColumnField>
{
};

// The attachment fields of an attachment pool.
class CKivAttachFieldPtrList : public CKivFieldPtrList<CKivAttachField>
{
};
