// The rows a table field loads from its source form.

#include <cstdlib>
#include <map>

#include "objectmodel/core/kvfcursor.h"
#include "objectmodel/core/kvfpropids.h"
#include "objectmodel/definitions/kvffieldkinds.h"
#include "objectmodel/definitions/kvftable.h"
#include "objectmodel/server/kivcallbracket.h"
#include "objectmodel/server/kivserver.h"
#include "objectmodel/values/kiventrylist.h"
#include "objectmodel/values/kivsortlist.h"
#include "platform/kivapi/kivrec_entry.h"
#include "platform/ncmn/osutil.h"

namespace {


// The first field id of an own id-list text ("id\..."), or none.
bool ExtraFieldOf(CKivBaseField& table, uint32_t viewId, uint32_t propertyId, uint32_t& out)
{
    char* text = nullptr;
    const int read = table.GetPropTextCopy(viewId, propertyId, &text);
    // ExtraFieldOf writes out only after a successful read; on any other outcome the caller's
    // initial 0 stays and means that there is no extra field.
    if (read != KIV_PROP_READ) {
        std::free(text);
        return false;
    }
    CKivTextCursor cursor(text);
    out = cursor.ReadUInt32();
    std::free(text);
    return true;
}

} // namespace

// Builds the list of fields to ask for, runs one query, then reshapes each returned entry into a
// row with one cell per column. The loaded mark is set only at the very end. A failure before
// rows->Clear() leaves the caller's rows as they were; a later one leaves them cleared.
bool CKivTableField::LoadRows(CKivServer* server, uint32_t viewId, const CKivQualifierStruct& qualifier,
    CKivTableRowList* rows, bool unlimited, uint32_t maximum, uint32_t first, uint32_t* matches,
    const CKivSortList& sort, CKivStatusList* status)
{
    if (server == nullptr || rows == nullptr) {
        return false;
    }
    OSKeepAwake awake(1);
    // The extra field: named by KIV_PROPERTY_EXTRA_FIELD, or by KIV_PROPERTY_EXTRA_FIELD_OVERRIDE in its place.
    uint32_t extra = 0;
    ExtraFieldOf(*this, viewId, KIV_PROPERTY_EXTRA_FIELD, extra);
    uint32_t override = 0;
    // The override wins whenever it can be read, even when it reads as 0, and a 0 then switches
    // the extra field off.
    if (ExtraFieldOf(*this, viewId, KIV_PROPERTY_EXTRA_FIELD_OVERRIDE, override)) {
        extra = override;
    }
    bool extraIsColumn = false;
    CKivEntryListFieldList fields;
    const auto addField = [&fields](uint32_t fieldId) {
        CKivEntryListField field;
        field.SetFieldId(fieldId);
        field.SetWidth(1);
        field.SetSeparator("");
        return fields.AddItem(field);
    };
    for (int j = 0; j < m_columns.GetCount(); ++j) {
        const CKivColumnField* column = m_columns.GetAt(j);
        // Only columns in use with data source 0 are queried. The others still get a cell below,
        // so the field list can be shorter than a row.
        if (column->GetDataSource() == 0 && column->IsInUse()) {
            if (!addField(column->GetDataFieldId())) {
                return false;
            }
            extraIsColumn = extraIsColumn || (extra != 0 && column->GetDataFieldId() == extra);
        }
    }
    // The extra field is asked for once: with queried columns 8 and 7, an extra of 7 adds nothing,
    // while an extra of 9 makes the query 8, 7, 9.
    const bool extraAppended = extra != 0 && !extraIsColumn;
    if (extraAppended && !addField(extra)) {
        return false;
    }

    CKivSortList order(sort);
    // A sort given by the caller wins. The default, ascending by the data field of the first
    // column in order, goes into the local copy only when that sort is empty.
    if (order.GetCount() == 0 && IsProp5001Three(viewId)) {
        CKivColumnFieldPtrList inOrder;
        if (GetColumnsInOrder(viewId, inOrder) && inOrder.GetCount() > 0) {
            const CKivSortStruct byFirst(inOrder.GetAt(0)->GetDataFieldId(), KIV_SORT_ASCENDING);
            if (!order.Add(&byFirst)) {
                return false;
            }
        }
    }
    rows->Clear();
    uint32_t queryFlag = 0;
    if (GetPropULong(viewId, KIV_PROPERTY_QUERY_FLAG, &queryFlag) < 0) {
        queryFlag = 0;
    }

    CKivQualifierStruct query(qualifier);
    const CKivNameType source(m_sourceForm.GetName());
    CKivApiResult<KivEntryListFieldValueList, ClientApiFreeEntryListFieldValueList> result;
    // A maximum above 0 selects the paged call, which uses first and matches and ignores
    // unlimited. Otherwise first is not used, matches is not written, and the limit is m_maxRows,
    // or 0 when unlimited.
    const bool found = maximum > 0
        ? server->GetEntryListWithFieldsEx(source, query, result.Get(), matches, order, status, first, &fields, maximum,
              queryFlag != 0)
        : server->GetEntryListWithFields(source, query, nullptr, result.Get(), order, status, &fields,
              unlimited ? 0 : m_maxRows, queryFlag != 0);
    if (!found) {
        return false;
    }

    // Each row holds exactly one value per column, in column order, so that a cell is found
    // by its column's position whatever the columns ask for.
    const int columnCount = m_columns.GetCount();
    for (uint32_t r = 0; result->entryList != nullptr && r < result->numItems; ++r) {
        const CKivEntryListFieldValue read(result->entryList[r]);
        // The map points into the values of read, so read must stay unchanged while the cells are
        // built. When an entry carries the same field twice, emplace keeps the first value.
        std::map<uint32_t, const CKivValueStruct*> byField;
        const CKivFieldValueList& values = *read.GetFieldValueList();
        for (int i = 0; i < values.GetCount(); ++i) {
            byField.emplace(values.GetAt(i)->GetFieldId(), values.GetAt(i)->GetValue());
        }
        // The row starts as a copy of the entry to keep its other data; only its field values are
        // dropped and rebuilt in column order.
        CKivEntryListFieldValue row(read);
        CKivFieldValueList& cells = *row.GetFieldValueList();
        cells.Free();
        for (int j = 0; j < columnCount; ++j) {
            CKivColumnField* column = m_columns.GetAt(j);
            CKivValueStruct value;
            // A column with data source 1 is marked in use here, after the query, and its cell
            // keeps the default value.
            if (column->GetDataSource() == 1) {
                column->SetInUse(true);
            } else if (!column->IsInUse()) {
                // Not queried: an empty cell.
            } else if (CKivBaseField* data = column->GetDataField(); data != nullptr && data->GetKind() == KIV_FIELD_VIEW &&
                       [&] {
                           uint32_t mode = 0;
                           return column->GetPropULong(viewId, KIV_PROPERTY_VIEW_TEXT_MODE, &mode) >= 0 && mode == 3;
                       }()) {
                // A view field in mode 3 shows its own property text instead of the queried value;
                // a missing text becomes an empty one.
                char* text = nullptr;
                column->GetPropTextCopy(viewId, KIV_PROPERTY_VIEW_TEXT, &text);
                value.SetCharValue(text != nullptr ? text : "", true);
                std::free(text);
            } else if (column->GetDataSource() == 0) {
                const auto held = byField.find(column->GetDataFieldId());
                // A field missing from the answer still yields a cell with a default value,
                // because skipping it would shift every later column.
                if (held != byField.end()) {
                    value = *held->second;
                }
            }
            if (!cells.AddItem(CKivFieldValue(column->GetDataFieldId(), value))) {
                rows->Clear();
                return KivAnswerNotKept(status);
            }
        }
        if (extraAppended) {
            // The extra cell comes after all column cells: with 3 columns they hold positions 0 to
            // 2 and the extra one is at 3.
            const auto held = byField.find(extra);
            if (!cells.AddItem(CKivFieldValue(extra, held != byField.end() ? *held->second : CKivValueStruct()))) {
                rows->Clear();
                return KivAnswerNotKept(status);
            }
        }
        if (!rows->AddItem(row)) {
            rows->Clear();
            return KivAnswerNotKept(status);
        }
    }
    result.Release();
    // The count leaves out the extra cell: 10 rows of 3 columns give 30 flags with or without it.
    // Both factors are widened before multiplying so that the product is not computed in int.
    const std::size_t cellCount = static_cast<std::size_t>(rows->RowCount()) * static_cast<std::size_t>(columnCount);
    if (cellCount > 0) {
        rows->AllocCellFlags(cellCount);
    }
    rows->SetLoaded(true);
    return true;
}
