#pragma once

#include <cstdint>

#include "objectmodel/core/kvflist.h"
#include "objectmodel/core/kvfstrct.h"
#include "objectmodel/values/kiventryid.h"
#include "platform/kivapi/kivrec_entry.h"
#include "platform/kivapi/kivrec_server.h"
#include "platform/ncmn/gnlist.h"
#include "platform/ncmn/gnstring.h"

class CKivTextCursor;

// One column of an entry list: the field shown (the id), its width in bytes and the text
// that follows it in a row. A separator written as backslash t stands for one tab.
class CKivEntryListField : public CKivInternalId
{
public:
    CKivEntryListField();
    explicit CKivEntryListField(const KivEntryListFieldStruct& record);
    CKivEntryListField(const CKivEntryListField& other);
    CKivEntryListField& operator=(const CKivEntryListField& other);
    CKivEntryListField& operator=(const KivEntryListFieldStruct& record);

    void SetFieldId(uint32_t id) { SetId(id); }
    uint32_t GetFieldId() const { return GetId(); }
    void SetWidth(uint32_t width) { m_width = width; }
    uint32_t GetWidth() const { return m_width; }
    const char* GetSeparator() const { return m_separator; }
    // At most 10 bytes, never splitting a character; null empties it.
    void SetSeparator(const char* separator);
    const CKivNameType& GetFieldName() const { return m_fieldName; }
    void SetFieldName(const char* name) { m_fieldName.SetName(name); }

    // The bytes the separator takes in a row text (backslash t counts one).
    int GetSeparatorLength() const;
    void CopyToApi(KivEntryListFieldStruct& record) const;

    // The definition text of the column: "id\width\length\separator".
    const char* GetText();
    using CKivInternalId::GetText;
    // Reads one column of the definition text at the cursor and moves the cursor past it.
    // False for a text that ends before the column does.
    [[nodiscard]] bool Parse(const char** cursor);
    [[nodiscard]] bool Parse(CKivTextCursor& cursor);

    [[nodiscard]] CKivListItemStruct* Clone(const CKivListItemStruct* source) const override;

private:
    CKivNameType m_fieldName;
    uint32_t m_width;
    char m_separator[KIV_SEPARATOR_SIZE];
    CGNString m_text;
};

// The columns of an entry list.
class CKivEntryListFieldList : public CKivOwnerList<CKivEntryListField>
{
public:
    CKivEntryListFieldList();
    CKivEntryListFieldList(const CKivEntryListFieldList& other);
    CKivEntryListFieldList& operator=(const CKivEntryListFieldList& other);
    ~CKivEntryListFieldList() override;

    [[nodiscard]] bool InsertAt(int index, const CKivEntryListField& field) { return InsertItem(index, field); }
    bool RemoveAt(int index) { return DeleteItem(index); }

    // Replaces the columns by those of the API list, which stays the caller's; false when
    // memory runs out (the columns made before stay).
    [[nodiscard]] bool FromApiList(const KivEntryListFieldList& list);
    // The API form, owned by the list until the next ToApi or its destruction. Null when
    // it cannot be allocated.
    KivEntryListFieldList* ToApi();

    // The definition line: the key "   get-list-flds  : ", the count and a backslash, then
    // the columns' texts separated by backslashes.
    const char* GetText();
    // Reads a definition line at the cursor; false when it does not begin with the key or
    // ends before its columns do (the columns read so far stay).
    [[nodiscard]] bool Parse(const char** cursor);
    [[nodiscard]] bool Parse(CKivTextCursor& cursor);

private:
    void FreeApi();

    CGNString m_text;
    KivEntryListFieldList m_apiFields;
};

// A row of an entry list: the entry's id, the row text that the server formatted and,
// when the caller gives them, the widths of its columns.
class CKivEntryListRow
{
public:
    static constexpr int kMaxWidths = 500;

    CKivEntryListRow();
    explicit CKivEntryListRow(const KivEntryListStruct& record);
    CKivEntryListRow(const CKivEntryListRow& other);
    CKivEntryListRow& operator=(const CKivEntryListRow& other);
    // Replaces id and text; the widths are cleared.
    CKivEntryListRow& operator=(const KivEntryListStruct& record);

    // Equal ids and equal texts.
    bool operator==(const CKivEntryListRow& other) const;

    // Keeps the first 500 widths of the list.
    void SetWidths(const KivUnsignedIntList& widths);
    // 0 for a column without a width.
    uint32_t GetWidth(int column) const;
    const CKivEntryId& GetEntryId() const { return m_entryId; }
    const CGNString& GetText() const { return m_text; }

    // The text of a column; empty for a column outside the fields or past the row's end.
    // With rowWidths the row's own width of a column is used where it is not 0.
    void GetColumnText(int column, const CKivEntryListFieldList& fields, CGNString& out,
        bool rowWidths) const;
    // Writes text into a column, cut and padded with blanks to the column's width
    // (fixedWidth) or to its own length; text becomes what was written. A column outside
    // the fields empties text and changes nothing.
    void SetColumnText(int column, const CKivEntryListFieldList& fields, CGNString& text,
        bool rowWidths, bool fixedWidth);
    // The columns by the row's own widths, stepping over each column's separator.
    void SplitColumns(const CKivEntryListFieldList& fields, CGNStringList& out,
        bool withSeparators) const;

private:
    uint32_t ColumnWidth(int column, const CKivEntryListFieldList& fields, bool rowWidths) const;
    int ColumnOffset(int column, const CKivEntryListFieldList& fields, bool rowWidths) const;

    CKivEntryId m_entryId;
    CGNString m_text;
    uint32_t m_widthCount;
    uint32_t m_widths[kMaxWidths];
};

// The rows of an entry list.
class CKivEntryListList : public CKivOwnerList<CKivEntryListRow>
{
public:
    [[nodiscard]] bool InsertAt(int index, const CKivEntryListRow& row) { return InsertItem(index, row); }
    bool RemoveAt(int index) { return DeleteItem(index); }

    // Replaces the rows by those of the API list, which stays the caller's; false when memory
    // runs out (the rows made before stay).
    [[nodiscard]] bool FromApiList(const KivEntryListList& list);
    void CopyFrom(const CKivEntryListList& other) { *this = other; }

    bool operator==(const CKivEntryListList& other) const;
};
