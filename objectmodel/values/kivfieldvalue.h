#pragma once

#include <cstdint>

#include "objectmodel/core/kvflist.h"
#include "objectmodel/core/kvfstrct.h"
#include "objectmodel/values/kiventryid.h"
#include "objectmodel/values/kvfvalue.h"
#include "platform/kivapi/kivrec_entry.h"
#include "platform/kivapi/kivrec_values.h"

// One field of an entry: the field id and its value.
class CKivFieldValue : public CKivInternalId
{
public:
    CKivFieldValue() = default;
    CKivFieldValue(uint32_t fieldId, const CKivValueStruct& value);
    // The field id and a deep copy of the value.
    explicit CKivFieldValue(const KivFieldValueStruct& record);
    CKivFieldValue(const CKivFieldValue& other) = default;
    CKivFieldValue& operator=(const CKivFieldValue& other);
    CKivFieldValue& operator=(const KivFieldValueStruct& record);

    uint32_t GetFieldId() const { return GetId(); }
    CKivValueStruct* GetValue() { return &m_value; }
    const CKivValueStruct* GetValue() const { return &m_value; }

    [[nodiscard]] CKivListItemStruct* Clone(const CKivListItemStruct* source) const override;

private:
    CKivValueStruct m_value;
};

// The fields of an entry, in order, with the API form that goes to the server.
class CKivFieldValueList : public CKivOwnerList<CKivFieldValue>
{
public:
    CKivFieldValueList();
    // Copies the pairs; the copy builds its own API form.
    CKivFieldValueList(const CKivFieldValueList& other);
    CKivFieldValueList& operator=(const CKivFieldValueList& other);
    ~CKivFieldValueList() override;

    bool RemoveAt(int index) { return DeleteItem(index); }
    // Deletes the pairs and the API form.
    void Free() override;

    // Replaces the pairs by deep copies of the API list's, which stays the caller's; false when
    // memory runs out (the pairs made before stay).
    [[nodiscard]] bool FromApiList(const KivFieldValueList& list);
    void CopyFrom(const CKivFieldValueList& other) { *this = other; }

    // The API form: one record per pair. Texts point into the values; attachments and
    // currencies get records of their own that the list keeps. Valid until the next
    // ToApi, a change of the values or the list's destruction.
    KivFieldValueList* ToApi();

    // Converts the texts of character and diary values between the client's form and the
    // server's, in place. The API form is dropped, since it points into the old texts.
    void ToClientFormat();
    void ToServerFormat();

private:
    void ConvertTexts(bool toClient);
    void FreeApi();

    KivFieldValueList m_apiValues;
};

// A row of an entry list with field values: the entry's id and its fields.
class CKivEntryListFieldValue
{
public:
    CKivEntryListFieldValue() = default;
    // An empty value list when the record has none. A value that cannot be made is reported.
    explicit CKivEntryListFieldValue(const KivEntryListFieldValueStruct& record);
    CKivEntryListFieldValue(const CKivEntryListFieldValue& other) = default;
    CKivEntryListFieldValue& operator=(const CKivEntryListFieldValue& other) = default;

    const CKivEntryId& GetEntryId() const { return m_entryId; }
    CKivFieldValueList* GetFieldValueList() { return &m_values; }
    const CKivFieldValueList* GetFieldValueList() const { return &m_values; }

private:
    CKivEntryId m_entryId;
    CKivFieldValueList m_values;
};

class CKivEntryListFieldValueList : public CKivOwnerList<CKivEntryListFieldValue>
{
public:
    [[nodiscard]] bool InsertAt(int index, const CKivEntryListFieldValue& row) { return InsertItem(index, row); }
    bool RemoveAt(int index) { return DeleteItem(index); }

    // Replaces the rows by those of the API list, which stays the caller's; false when memory
    // runs out (the rows made before stay).
    [[nodiscard]] bool FromApiList(const KivEntryListFieldValueList& list);
    void CopyFrom(const CKivEntryListFieldValueList& other) { *this = other; }
};
