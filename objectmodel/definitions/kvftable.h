#pragma once

#include <cstdint>
#include <cstddef>
#include <memory>
#include <vector>

#include "objectmodel/core/kvfstrct.h"
#include "objectmodel/definitions/kvffield.h"
#include "objectmodel/definitions/kvffieldname.h"
#include "objectmodel/definitions/kvffieldlist.h"
#include "objectmodel/values/kivfieldvalue.h"
#include "objectmodel/values/kvfqual.h"
#include "platform/kivapi/kivrec_limit.h"

// Table fields (9), which show rows of entries of a source form that match a query, and their
// column fields (10).

class CKivServer;
class CKivSortList;
class CKivStatusList;
class CKivTableRowList;

class CKivTableField : public CKivBaseField
{
public:
    CKivTableField();
    // Copies carry everything but the column pointers, which point into the field list of the
    // table they were linked in (LinkToFieldList links them anew).
    CKivTableField(const CKivTableField& other);
    CKivTableField& operator=(const CKivTableField& other);

    [[nodiscard]] CKivBaseField* Clone() const override;
    // Rebuilds the column list: the column fields of the list whose parent is this table, in
    // list order.
    [[nodiscard]] bool LinkToFieldList(CKivBaseFieldList* fields, void* arg) override;
    CKivTableField* AsTableField() override { return this; }
    using CKivBaseField::ParseDefinitionLine;
    [[nodiscard]] bool ParseDefinitionLine(CKivTextCursor& cursor, int flag, CKivStatusList* status = nullptr) override;

    const char* GetSourceServer() const { return m_sourceServer.GetName(); }
    void SetSourceServer(const char* name) { m_sourceServer.SetName(name); }
    const char* GetSourceForm() const { return m_sourceForm.GetName(); }
    void SetSourceForm(const char* name) { m_sourceForm.SetName(name); }
    const char* GetRefServer() const { return m_refServer.GetName(); }
    void SetRefServer(const char* name) { m_refServer.SetName(name); }
    const char* GetRefForm() const { return m_refForm.GetName(); }
    void SetRefForm(const char* name) { m_refForm.SetName(name); }
    CKivQualifierStruct& GetQualifier() { return m_qualifier; }
    const CKivQualifierStruct& GetQualifier() const { return m_qualifier; }
    uint32_t GetLimitFieldId() const { return m_limitFieldId; }
    void SetLimitFieldId(uint32_t id) { m_limitFieldId = id; }
    uint32_t GetMaxRows() const { return m_maxRows; }
    void SetMaxRows(uint32_t rows) { m_maxRows = rows; }
    uint32_t GetColumnCount() const { return m_columnCount; }
    void SetColumnCount(uint32_t count) { m_columnCount = count; }
    CKivColumnFieldPtrList& GetColumns() { return m_columns; }
    CKivBaseFieldList& GetSubFields() { return m_subFields; }

    // ---- columns ----
    // The column of m_columns with the field id, or null.
    CKivColumnField* FindColumn(uint32_t columnId) const;
    // Its position in m_columns, or -1.
    int IndexOfColumn(uint32_t columnId) const;
    // A new column with both ids, appended to m_columns; the caller owns it. Null when it
    // cannot be made.
    CKivColumnField* AddNewColumn(uint32_t parentId, uint32_t limitFieldId);
    // False when memory runs out.
    [[nodiscard]] bool AddColumn(CKivColumnField* column) { return m_columns.AddItem(column); }
    // 0 when the column is not found.
    uint32_t GetColumnDataFieldId(uint32_t columnId) const;
    // Stores a clone of the field.
    [[nodiscard]] bool AddSubField(const CKivBaseField* field) { return m_subFields.AddItem(field); }
    void ClearSubFields() { m_subFields.Free(); }

    // ---- the columns' display properties in a view ----
    // 0 (out empty) when the column is missing or has no instance in the view, or the label
    // (KIV_PROPERTY_LABEL) cannot be read; 1 with out empty when only a default exists; otherwise 1
    // with the column's own label in out.
    int GetColumnLabel(uint32_t viewId, uint32_t columnId, CGNString& out);
    // KIV_PROPERTY_COLUMN_WIDTH; 0 when the column is missing, not in the view or without it.
    uint32_t GetColumnWidth(uint32_t viewId, uint32_t columnId);
    // Sets KIV_PROPERTY_COLUMN_WIDTH in the column's own instances; 0 when missing or not in
    // the view.
    [[nodiscard]] int SetColumnWidth(uint32_t viewId, uint32_t columnId, uint32_t value);
    // 2 when KIV_PROPERTY_COLUMN_SORT reads 1, else 1.
    int GetColumnSortMode(uint32_t viewId, uint32_t columnId);
    // KIV_PROPERTY_COLUMN_PROP4 into out: 0 when the column is missing, not in the view or the
    // property cannot be read; 1 when out holds the default; 2 when it holds the column's own
    // value.
    int GetColumnProp4(uint32_t viewId, uint32_t columnId, uint32_t* out);
    // The table's KIV_PROPERTY_TABLE_SORT_MODE in the view is 3.
    bool IsProp5001Three(uint32_t viewId);
    // The columns with an own, nonzero value of the property in the view, by that value
    // ascending (list order among equals). False only when memory runs out.
    bool SortColumnsByProperty(uint32_t propertyId, uint32_t viewId, CKivColumnFieldPtrList& out);
    // The columns in display order: by KIV_PROPERTY_COLUMN_ORDER.
    bool GetColumnsInOrder(uint32_t viewId, CKivColumnFieldPtrList& out);
    // The field id of the column that comes after columnId by the property's value: the
    // smallest value not below that of columnId (any, when it has none) and not above
    // 268,435,455 among the other columns of the view; the later column wins a tie. 0 when
    // none.
    uint32_t FindNextColumn(uint32_t viewId, uint32_t columnId, uint32_t propertyId);

    // Loads the rows of the source form that match the qualifier on the server into rows,
    // each holding exactly one value per column of the table, in column order (then the
    // extra field of KIV_PROPERTY_EXTRA_FIELD and KIV_PROPERTY_EXTRA_FIELD_OVERRIDE when it
    // is not a column). With maximum above 0 the matches from first on, at most maximum
    // (matches receives their number); else at most m_maxRows, or all when unlimited. The
    // call's status replaces the caller's list. False, with no rows, when the call fails or
    // memory runs out.
    [[nodiscard]] bool LoadRows(CKivServer* server, uint32_t viewId, const CKivQualifierStruct& qualifier, CKivTableRowList* rows,
        bool unlimited, uint32_t maximum, uint32_t first, uint32_t* matches, const CKivSortList& sort,
        CKivStatusList* status);

    // The table's part of a limit record: column count, query, maximum rows, source and
    // second form and server. False when the query holds a part that has no qualifier form.
    [[nodiscard]] bool SetLimitFromApi(const KivTableLimitsStruct& limit);
    // Writes the table's part; the second form is written as "@" when it is formName (exactly)
    // and the second server when it is serverAlias (ignoring case). The query points into
    // this field, which must outlive the record's use. False when the query has no API form.
    [[nodiscard]] bool FillApiLimit(KivTableLimitsStruct& limit, const CGNString& serverAlias, const CGNString& formName);

protected:
    void WriteDefinitionLines(CGNString& out) const override;

private:
    CKivFieldName<KIV_SERVER_NAME_SIZE> m_sourceServer;
    CKivFieldName<KIV_NAME_SIZE> m_sourceForm;
    CKivFieldName<KIV_SERVER_NAME_SIZE> m_refServer;
    CKivFieldName<KIV_NAME_SIZE> m_refForm;
    CKivQualifierStruct m_qualifier;
    uint32_t m_limitFieldId = 0;
    uint32_t m_maxRows = 0;
    uint32_t m_columnCount = 0;
    CKivColumnFieldPtrList m_columns;
    CKivBaseFieldList m_subFields;
};

// An object that the owner of a column attaches to it; the column deletes it.
class CKivColumnAttachment
{
public:
    virtual ~CKivColumnAttachment() = default;
};

class CKivColumnField : public CKivBaseField
{
public:
    CKivColumnField();
    // Copies carry everything but the attached object, which stays with its column.
    CKivColumnField(const CKivColumnField& other);
    CKivColumnField& operator=(const CKivColumnField& other);
    ~CKivColumnField() override;

    [[nodiscard]] CKivBaseField* Clone() const override;
    CKivColumnField* AsColumnField() override { return this; }
    using CKivBaseField::ParseDefinitionLine;
    [[nodiscard]] bool ParseDefinitionLine(CKivTextCursor& cursor, int flag, CKivStatusList* status = nullptr) override;

    uint32_t GetParentId() const { return m_parentId; }
    void SetParentId(uint32_t id) { m_parentId = id; }
    uint32_t GetDataFieldId() const { return m_dataFieldId; }
    void SetDataFieldId(uint32_t id) { m_dataFieldId = id; }
    uint32_t GetLimitFieldId() const { return m_limitFieldId; }
    void SetLimitFieldId(uint32_t id) { m_limitFieldId = id; }
    bool IsInUse() const { return m_inUse; }
    void SetInUse(bool inUse) { m_inUse = inUse; }
    uint32_t GetColumnLength() const { return m_columnLength; }
    void SetColumnLength(uint32_t length) { m_columnLength = length; }
    uint32_t GetDataSource() const { return m_dataSource; }
    void SetDataSource(uint32_t source) { m_dataSource = source; }
    CKivBaseField* GetDataField() const { return m_dataField; }
    void SetDataField(CKivBaseField* field) { m_dataField = field; }
    CKivColumnAttachment* GetAttached() const { return m_attached.get(); }
    void SetAttached(CKivColumnAttachment* attached) { m_attached.reset(attached); }

    // The column's part of a limit record; the attached object goes.
    void SetLimitFromApi(const KivColumnLimitsStruct& limit);
    void FillApiLimit(KivColumnLimitsStruct& limit) const;

protected:
    void WriteDefinitionLines(CGNString& out) const override;

private:
    uint32_t m_parentId = 0;
    uint32_t m_dataFieldId = 0;
    uint32_t m_limitFieldId = 0;
    bool m_inUse = false;
    uint32_t m_columnLength = 0;
    std::unique_ptr<CKivColumnAttachment> m_attached;
    uint32_t m_dataSource = 0;
    CKivBaseField* m_dataField = nullptr;
};

// The rows of a table field: entries of its source form with one value per column, and one
// flag byte per cell (row-major) that the owner marks.
class CKivTableRowList : public CKivEntryListFieldValueList
{
public:
    CKivTableRowList() = default;
    CKivTableRowList(const CKivTableRowList& other) = default;
    CKivTableRowList& operator=(const CKivTableRowList& other) = default;

    // No rows, no flags, not loaded.
    void Clear();
    bool IsLoaded() const { return m_loaded; }
    void SetLoaded(bool loaded) { m_loaded = loaded; }

    CKivEntryListFieldValue* GetRow(int index) const { return GetAt(index); }
    // -1 when the row is not one of the list's.
    int IndexOfRow(const CKivEntryListFieldValue* row) const;
    int RowCount() const { return GetCount(); }
    bool GetRowEntryId(const CKivEntryListFieldValue* row, CKivEntryId& out) const;
    // The first row of the entry id, or null.
    CKivEntryListFieldValue* FindRow(const CKivEntryId& id) const;

    // The value at the column's position in the table (byDataField: the first value of the
    // row whose field id is columnId); false when there is none.
    bool GetCellValue(CKivEntryListFieldValue* row, uint32_t columnId, CKivValueStruct& out, CKivTableField* table,
        bool byDataField) const;
    // Sets the value at the column's position; false when the column is not found or an
    // argument is null (true, nothing set, when the row has no value there).
    [[nodiscard]] bool SetCellValue(CKivEntryListFieldValue* row, uint32_t columnId, const CKivValueStruct& value,
        CKivTableField* table);

    // The flag of the row's cell in the column; 0 (nothing set) for a cell outside the flags.
    unsigned char GetCellFlag(const CKivEntryListFieldValue* row, uint32_t columnId, CKivTableField* table) const;
    [[nodiscard]] bool SetCellFlag(const CKivEntryListFieldValue* row, uint32_t columnId, CKivTableField* table,
        unsigned char flag);
    // A cell of the row holds 1.
    bool RowHasFlaggedCell(const CKivEntryListFieldValue* row, int columnCount) const;
    void AllocCellFlags(std::size_t count) { m_cellFlags.assign(count, 0); }
    void ClearCellFlags() { m_cellFlags.clear(); }
    std::size_t GetCellFlagCount() const { return m_cellFlags.size(); }

private:
    // The flag index of the cell; -1 outside the flags.
    long CellIndex(const CKivEntryListFieldValue* row, int columnIndex, int columnCount) const;

    bool m_loaded = false;
    std::vector<unsigned char> m_cellFlags;
};
