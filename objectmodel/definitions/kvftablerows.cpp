// A table field's columns as they show in a view, and the rows it holds.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <vector>

#include "objectmodel/core/kvfcursor.h"
#include "objectmodel/core/kvfpropids.h"
#include "objectmodel/definitions/kvffieldkinds.h"
#include "objectmodel/definitions/kvftable.h"
#include "objectmodel/values/kiventrylist.h"
#include "objectmodel/values/kivsortlist.h"
#include "platform/kivapi/kivrec_entry.h"
#include "platform/ncmn/osutil.h"

namespace {

// This is 2^28 - 1. FindNextColumn passes over a column with a greater value, though
// SortColumnsByProperty still lists it.
constexpr uint32_t kHighestOrderValue = 268435455;

} // namespace

// ---- columns ----

CKivColumnField* CKivTableField::FindColumn(uint32_t columnId) const
{
    const int index = IndexOfColumn(columnId);
    return index >= 0 ? m_columns.GetAt(index) : nullptr;
}

// The position found here also serves as the index of a row's value and of its cell flag, so the
// order of m_columns must stay as it was when the rows were loaded and the flags marked.
int CKivTableField::IndexOfColumn(uint32_t columnId) const
{
    for (int i = 0; i < m_columns.GetCount(); ++i) {
        if (m_columns.GetAt(i)->GetFieldId() == columnId) {
            return i;
        }
    }
    return -1;
}

CKivColumnField* CKivTableField::AddNewColumn(uint32_t parentId, uint32_t limitFieldId)
{
    CKivBaseField* made = CreateFieldOfKind(KIV_FIELD_COLUMN);
    CKivColumnField* column = made != nullptr ? made->AsColumnField() : nullptr;
    if (column == nullptr) {
        // The object made may be of another kind, for which AsColumnField gives null, so it is
        // deleted through the base pointer; deleting null does nothing.
        delete made;
        return nullptr;
    }
    column->SetParentId(parentId);
    column->SetLimitFieldId(limitFieldId);
    // m_columns keeps only the pointer, so a column that could not be added has no other holder
    // and is deleted here. After success the caller must keep the column alive as long as the
    // table lists it. m_columnCount is not changed by the addition.
    if (!m_columns.AddItem(column)) {
        delete column;
        return nullptr;
    }
    return column;
}

uint32_t CKivTableField::GetColumnDataFieldId(uint32_t columnId) const
{
    const CKivColumnField* column = FindColumn(columnId);
    return column != nullptr ? column->GetDataFieldId() : 0;
}

int CKivTableField::GetColumnLabel(uint32_t viewId, uint32_t columnId, CGNString& out)
{
    out.Empty();
    CKivColumnField* column = FindColumn(columnId);
    if (column == nullptr || !column->HasViewInstance(viewId)) {
        return 0;
    }
    char label[256] = {};
    // The limit of 255 leaves the last byte of the zeroed buffer as a terminator.
    const int read = column->GetPropText(viewId, KIV_PROPERTY_LABEL, label, 255);
    if (read == KIV_PROP_DEFAULT) {
        return 1;
    }
    if (read != KIV_PROP_READ) {
        return 0;
    }
    out = label;
    return 1;
}

uint32_t CKivTableField::GetColumnWidth(uint32_t viewId, uint32_t columnId)
{
    CKivColumnField* column = FindColumn(columnId);
    uint32_t width = 0;
    // A result of 0 or more is enough here, whereas SortColumnsByProperty and FindNextColumn
    // accept KIV_PROP_READ alone.
    if (column == nullptr || !column->HasViewInstance(viewId) ||
        column->GetPropULong(viewId, KIV_PROPERTY_COLUMN_WIDTH, &width) < 0) {
        return 0;
    }
    return width;
}

int CKivTableField::SetColumnWidth(uint32_t viewId, uint32_t columnId, uint32_t value)
{
    CKivColumnField* column = FindColumn(columnId);
    if (column == nullptr || !column->HasViewInstance(viewId)) {
        return 0;
    }
    // The view check above comes first, so a view in which the column has no instance is refused
    // before anything is set. Otherwise the result is whatever SetPropULong returns.
    return column->GetDispInstList().SetPropULong(viewId, KIV_PROPERTY_COLUMN_WIDTH, value);
}

int CKivTableField::GetColumnSortMode(uint32_t viewId, uint32_t columnId)
{
    CKivColumnField* column = FindColumn(columnId);
    uint32_t mode = 0;
    if (column != nullptr && column->HasViewInstance(viewId) &&
        column->GetPropULong(viewId, KIV_PROPERTY_COLUMN_SORT, &mode) >= 0 && mode == 1) {
        return 2;
    }
    return 1;
}

int CKivTableField::GetColumnProp4(uint32_t viewId, uint32_t columnId, uint32_t* out)
{
    CKivColumnField* column = FindColumn(columnId);
    if (out == nullptr || column == nullptr || !column->HasViewInstance(viewId)) {
        return 0;
    }
    const int read = column->GetPropULong(viewId, KIV_PROPERTY_COLUMN_PROP4, out);
    return read == KIV_PROP_READ ? 2 : read == KIV_PROP_DEFAULT ? 1 : 0;
}

bool CKivTableField::IsProp5001Three(uint32_t viewId)
{
    // The property is read from the table field itself, not from a column; a failed read gives
    // false.
    uint32_t mode = 0;
    return GetPropULong(viewId, KIV_PROPERTY_TABLE_SORT_MODE, &mode) >= 0 && mode == 3;
}

bool CKivTableField::SortColumnsByProperty(uint32_t propertyId, uint32_t viewId, CKivColumnFieldPtrList& out)
{
    // out is emptied before m_columns is read, so it must be a list other than m_columns. If
    // adding fails later, out keeps the columns added up to then.
    out.Free();
    std::vector<std::pair<uint32_t, CKivColumnField*>> order;
    for (int i = 0; i < m_columns.GetCount(); ++i) {
        CKivColumnField* column = m_columns.GetAt(i);
        uint32_t value = 0;
        // Zero counts as having no place, so such a column is left out, as is one with only a
        // default.
        if (column->HasViewInstance(viewId) && column->GetPropULong(viewId, propertyId, &value) == KIV_PROP_READ &&
            value != 0) {
            order.emplace_back(value, column);
        }
    }
    // The stable sort keeps list order among equals: columns A, B, C, D with values 3, 0, 1, 3
    // come out as C, A, D.
    std::stable_sort(order.begin(), order.end(),
        [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [value, column] : order) {
        if (!out.AddItem(column)) {
            return false;
        }
    }
    return true;
}

bool CKivTableField::GetColumnsInOrder(uint32_t viewId, CKivColumnFieldPtrList& out)
{
    return SortColumnsByProperty(KIV_PROPERTY_COLUMN_ORDER, viewId, out);
}

uint32_t CKivTableField::FindNextColumn(uint32_t viewId, uint32_t columnId, uint32_t propertyId)
{
    // The base is signed: -1 lets every value through.
    int64_t base = -1;
    CKivColumnField* from = FindColumn(columnId);
    uint32_t value = 0;
    // value is reused as scratch in the loop below, so the starting column's value is saved in
    // base first.
    if (from != nullptr && from->HasViewInstance(viewId) &&
        from->GetPropULong(viewId, propertyId, &value) == KIV_PROP_READ) {
        base = value;
    }
    uint32_t found = 0;
    int64_t best = INT64_MAX;
    for (int i = 0; i < m_columns.GetCount(); ++i) {
        CKivColumnField* column = m_columns.GetAt(i);
        // The starting column is skipped, as its own value equals base and would otherwise
        // qualify.
        if (column == from || !column->HasViewInstance(viewId) ||
            column->GetPropULong(viewId, propertyId, &value) != KIV_PROP_READ) {
            continue;
        }
        // Comparing with <= lets a later column replace an equal one: from A with 10, among B with
        // 20 and C with 20, the result is C. Values below base never qualify, so the search does
        // not wrap round, and from the highest column it returns 0. Unlike in
        // SortColumnsByProperty, a value of 0 can be chosen when base is -1 or 0.
        if (value >= base && value <= kHighestOrderValue && value <= best) {
            best = value;
            found = column->GetFieldId();
        }
    }
    return found;
}

// ---- rows ----

void CKivTableRowList::Clear()
{
    OSKeepAwake awake(1);
    m_loaded = false;
    // The flags are addressed by row position, so they must go together with the rows; otherwise
    // rows loaded later would take over old marks.
    m_cellFlags.clear();
    Free();
}

// Rows are compared by address, so a copy of a row gives -1 even when its entry id is the same;
// FindRow is the search by id.
int CKivTableRowList::IndexOfRow(const CKivEntryListFieldValue* row) const
{
    for (int i = 0; row != nullptr && i < GetCount(); ++i) {
        if (GetAt(i) == row) {
            return i;
        }
    }
    return -1;
}

bool CKivTableRowList::GetRowEntryId(const CKivEntryListFieldValue* row, CKivEntryId& out) const
{
    // Only null is refused: the row is not checked to be one of this list's.
    if (row == nullptr) {
        return false;
    }
    out = row->GetEntryId();
    return true;
}

CKivEntryListFieldValue* CKivTableRowList::FindRow(const CKivEntryId& id) const
{
    for (int i = 0; i < GetCount(); ++i) {
        if (GetAt(i)->GetEntryId() == id) {
            return GetAt(i);
        }
    }
    return nullptr;
}

bool CKivTableRowList::GetCellValue(CKivEntryListFieldValue* row, uint32_t columnId, CKivValueStruct& out,
    CKivTableField* table, bool byDataField) const
{
    if (row == nullptr) {
        return false;
    }
    CKivFieldValueList& values = *row->GetFieldValueList();
    // This path does not use table, which may be null. It can also reach a value that follows
    // those of the columns, such as the extra field, which has no position in m_columns.
    if (byDataField) {
        for (int i = 0; i < values.GetCount(); ++i) {
            if (values.GetAt(i)->GetFieldId() == columnId) {
                out = *values.GetAt(i)->GetValue();
                return true;
            }
        }
        return false;
    }
    const int index = table != nullptr ? table->IndexOfColumn(columnId) : -1;
    // A row may hold fewer values than the table has columns, for instance when a column was added
    // after loading, so the position is checked against the row too.
    if (index < 0 || index >= values.GetCount()) {
        return false;
    }
    out = *values.GetAt(index)->GetValue();
    return true;
}

bool CKivTableRowList::SetCellValue(CKivEntryListFieldValue* row, uint32_t columnId, const CKivValueStruct& value,
    CKivTableField* table)
{
    const int index = table != nullptr ? table->IndexOfColumn(columnId) : -1;
    if (row == nullptr || index < 0) {
        return false;
    }
    CKivFieldValueList& values = *row->GetFieldValueList();
    if (index < values.GetCount()) {
        *values.GetAt(index)->GetValue() = value;
    }
    return true;
}

long CKivTableRowList::CellIndex(const CKivEntryListFieldValue* row, int columnIndex, int columnCount) const
{
    const int rowIndex = IndexOfRow(row);
    // The column bound is needed because the flags form one flat array: with 4 columns, column 4
    // of row 0 would otherwise land on index 4, which is column 0 of row 1.
    if (rowIndex < 0 || columnIndex < 0 || columnIndex >= columnCount) {
        return -1;
    }
    // With 4 columns, column 1 of row 2 has index 2 * 4 + 1 = 9. That is valid with 12 flags but
    // gives -1 with 8.
    const std::size_t index = static_cast<std::size_t>(rowIndex) * static_cast<std::size_t>(columnCount) +
                              static_cast<std::size_t>(columnIndex);
    return index < m_cellFlags.size() ? static_cast<long>(index) : -1;
}

unsigned char CKivTableRowList::GetCellFlag(const CKivEntryListFieldValue* row, uint32_t columnId,
    CKivTableField* table) const
{
    if (table == nullptr) {
        return 0;
    }
    // An unknown column arrives as -1 and is turned away by CellIndex. The result 0 thus stands
    // both for an unmarked cell and for one that has no flag.
    const long index = CellIndex(row, table->IndexOfColumn(columnId), table->GetColumns().GetCount());
    return index >= 0 ? m_cellFlags[static_cast<std::size_t>(index)] : 0;
}

bool CKivTableRowList::SetCellFlag(const CKivEntryListFieldValue* row, uint32_t columnId, CKivTableField* table,
    unsigned char flag)
{
    if (table == nullptr) {
        return false;
    }
    const long index = CellIndex(row, table->IndexOfColumn(columnId), table->GetColumns().GetCount());
    // The flags are not enlarged on demand: until AllocCellFlags has made room for the cell,
    // marking it fails.
    if (index < 0) {
        return false;
    }
    m_cellFlags[static_cast<std::size_t>(index)] = flag;
    return true;
}

bool CKivTableRowList::RowHasFlaggedCell(const CKivEntryListFieldValue* row, int columnCount) const
{
    for (int j = 0; j < columnCount; ++j) {
        // columnCount must be the table's column count, which GetCellFlag and SetCellFlag use for
        // the same index; another number would look at cells of other rows.
        const long index = CellIndex(row, j, columnCount);
        // Only the value 1 counts, so a cell marked with 2, say, does not make the row flagged. A
        // row outside the list gives false.
        if (index >= 0 && m_cellFlags[static_cast<std::size_t>(index)] == 1) {
            return true;
        }
    }
    return false;
}
