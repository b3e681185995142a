// Table fields: their columns as they show in a view, and the rows they load from their source
// form, one value per column.

#include "objectmodel/definitions/kvftable.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objectmodel/definitions/kvffieldkinds.h"
#include "objectmodel/server/kivserver.h"
#include "objectmodel/values/kivsortlist.h"
#include "platform/kivapi/kivapi.h"
#include "tests/support/kivembeddedfixture.h"

namespace kvftable_test {

// Display properties are kept per view, so the columns, the table and the loads below all have to
// name this one view to find each other's settings. Columns are tied to their table by parent id,
// and kTableId + 1 serves as a table they do not belong to.
constexpr uint32_t kView = 536870912;
constexpr uint32_t kTableId = 536870950;

// A column of the table shown in the view, its order (property 221) when given.
std::unique_ptr<CKivColumnField> Column(uint32_t id, uint32_t dataField, uint32_t source, bool inUse,
    int64_t order = -1)
{
    auto column = std::make_unique<CKivColumnField>();
    column->SetId(id);
    column->SetParentId(kTableId);
    column->SetDataFieldId(dataField);
    column->SetDataSource(source);
    column->SetInUse(inUse);
    EXPECT_TRUE(column->GetDispInstList().AddInstance(CKivDispInstStruct(kView)));
    // The order is wider than the property so that -1 can mean "none". That differs from 0, which
    // is stored: both keep a column out of the display order, but FindNextColumn still sees the
    // stored 0.
    if (order >= 0) {
        EXPECT_NE(column->GetDispInstList().SetPropULong(kView, 221, static_cast<uint32_t>(order)), KIV_PROP_FAILED);
    }
    return column;
}

std::vector<uint32_t> Ids(CKivColumnFieldPtrList& columns)
{
    std::vector<uint32_t> ids;
    for (int i = 0; i < columns.GetCount(); ++i) {
        ids.push_back(columns.GetAt(i)->GetFieldId());
    }
    return ids;
}

TEST(TableColumnsTest, ColumnsLinkAndOrderByTheirViewProperties)
{
    CKivTableField table;
    table.SetId(kTableId);
    EXPECT_TRUE(table.GetDispInstList().AddInstance(CKivDispInstStruct(kView)));
    CKivBaseFieldList fields;
    // release() gives the column up to the field list, which owns it from here on; the table only
    // links to it.
    EXPECT_TRUE(fields.Adopt(Column(1, 8, 0, true, 2).release()));
    EXPECT_TRUE(fields.Adopt(Column(2, 9, 0, true, 0).release()));
    auto other = Column(3, 10, 0, true, 1);
    other->SetParentId(kTableId + 1);
    EXPECT_TRUE(fields.Adopt(other.release()));
    EXPECT_TRUE(fields.Adopt(Column(4, 11, 0, true, 1).release()));
    EXPECT_TRUE(fields.Adopt(Column(5, 12, 0, true).release()));
    // Built by hand because Column() always adds an instance in the view, and this one must have
    // none.
    auto hidden = std::make_unique<CKivColumnField>();
    hidden->SetId(6);
    hidden->SetParentId(kTableId);
    EXPECT_TRUE(fields.Adopt(hidden.release()));
    ASSERT_TRUE(table.LinkToFieldList(&fields, nullptr));
    // Linking again must not add the columns twice. Column 3 is left out for its foreign parent,
    // and the rest keep the field list's order, not their display order.
    ASSERT_TRUE(table.LinkToFieldList(&fields, nullptr));
    EXPECT_EQ(Ids(table.GetColumns()), (std::vector<uint32_t>{1, 2, 4, 5, 6}));

    // Order 0, no order, and no instance in the view leave a column out.
    CKivColumnFieldPtrList inOrder;
    ASSERT_TRUE(table.GetColumnsInOrder(kView, inOrder));
    EXPECT_EQ(Ids(inOrder), (std::vector<uint32_t>{4, 1}));
    // From column 4 (1): the smallest value not below 1 among the others is column 1's 2.
    EXPECT_EQ(table.FindNextColumn(kView, 4, 221), 1u);
    // A tie goes to the later column; a column without a value starts from any value.
    ASSERT_NE(table.FindColumn(5)->GetDispInstList().SetPropULong(kView, 221, 2), KIV_PROP_FAILED);
    EXPECT_EQ(table.FindNextColumn(kView, 4, 221), 5u);
    // Column 6 has no value to start from, so the smallest of all is taken, which is column 2's 0.
    // An order of 0 therefore counts here although GetColumnsInOrder leaves it out.
    EXPECT_EQ(table.FindNextColumn(kView, 6, 221), 2u);

    ASSERT_NE(table.FindColumn(1)->GetDispInstList().SetPropText(kView, 20, "Item"), KIV_PROP_FAILED);
    // With 1 stored in property 223 the sort mode reads 2; column 2, which has nothing stored
    // there, reads 1.
    ASSERT_NE(table.FindColumn(1)->GetDispInstList().SetPropULong(kView, 223, 1), KIV_PROP_FAILED);
    CGNString label;
    EXPECT_EQ(table.GetColumnLabel(kView, 1, label), 1);
    EXPECT_STREQ(label.CStr(), "Item");
    EXPECT_EQ(table.GetColumnLabel(kView, 6, label), 0);
    EXPECT_EQ(table.GetColumnSortMode(kView, 1), 2);
    EXPECT_EQ(table.GetColumnSortMode(kView, 2), 1);
    EXPECT_NE(table.SetColumnWidth(kView, 2, 80), 0);
    EXPECT_EQ(table.GetColumnWidth(kView, 2), 80u);
    // Column 6 has no instance in the view to hold a width, so the call returns 0. An unknown
    // column, 99 below, reads as width 0 rather than failing.
    EXPECT_EQ(table.SetColumnWidth(kView, 6, 80), 0);
    EXPECT_EQ(table.GetColumnWidth(kView, 99), 0u);
}

CKivEmbeddedProp Text(uint32_t id, const char* text)
{
    CKivEmbeddedProp value;
    value.id = id;
    value.dataType = KIV_DATA_TYPE_CHAR;
    value.text = text;
    return value;
}

// Three stored entries against a table limited to two rows, with five columns that each get their
// cell in a different way. The fixture owns the columns and the table is given plain pointers to
// them, so they have to outlive any use of the table.
class TableRowsTest : public CKivEmbeddedFixture
{
protected:
    void SetUp() override
    {
        CKivEmbeddedFixture::SetUp();
        {
            // The model handle lives only in this block, so it is let go before the client below
            // is made.
            auto model = MakeServer().Lock();
            CKivEmbeddedForm lines;
            lines.name = "Lines";
            lines.fields = {{8, "Item", KIV_DATA_TYPE_CHAR}, {9, "Note", KIV_DATA_TYPE_CHAR}};
            for (const char* item : {"bolt", "nut", "washer"}) {
                // Raising the counter while building the entry gives the ids "1", "2" and "3" and
                // leaves lastEntryNumber matching the last one stored.
                lines.entries.push_back({std::to_string(++lines.lastEntryNumber),
                    {{8, Text(8, item)}, {9, Text(9, (std::string(item) + " note").c_str())}}});
            }
            model->PutForm(lines);
        }
        m_server = std::make_unique<CKivServer>("alpha", "demo", "secret");
        m_table.SetId(kTableId);
        m_table.SetSourceForm("Lines");
        m_table.SetMaxRows(2);
        EXPECT_TRUE(m_table.GetDispInstList().AddInstance(CKivDispInstStruct(kView)));
        m_view.SetId(9);
        // Queried; no query; not in use; a view field's text; a source that is not queried.
        m_columns.push_back(Column(1, 8, 0, true, 2));
        // Not in use, but first in display order. A load marks it as in use, which the row test
        // checks afterwards.
        m_columns.push_back(Column(2, 99, 1, false, 1));
        m_columns.push_back(Column(3, 9, 0, false));
        m_columns.push_back(Column(4, 9, 0, true));
        m_columns.push_back(Column(5, 9, 2, true));
        m_columns[3]->SetDataField(&m_view);
        EXPECT_NE(m_columns[3]->GetDispInstList().SetPropULong(kView, 5021, 3), KIV_PROP_FAILED);
        // The text sits on the column's own instance, so its cell is the same in every row and
        // does not come from field 9 of the entry.
        EXPECT_NE(m_columns[3]->GetDispInstList().SetPropText(kView, 80, "view text"), KIV_PROP_FAILED);
        for (auto& column : m_columns) {
            EXPECT_TRUE(m_table.AddColumn(column.get()));
        }
    }

    std::vector<std::string> Row(CKivTableRowList& rows, int index)
    {
        std::vector<std::string> cells;
        CKivEntryListFieldValue* row = rows.GetRow(index);
        for (const auto& column : m_columns) {
            CKivValueStruct value;
            // A column without data still has a cell: the call succeeds with a null value, shown
            // as "-". Only an unknown column makes it fail.
            EXPECT_TRUE(rows.GetCellValue(row, column->GetFieldId(), value, &m_table, false));
            cells.push_back(value.IsNull() ? "-" : value.GetCharValue());
        }
        return cells;
    }

    std::unique_ptr<CKivServer> m_server;
    CKivTableField m_table;
    CKivViewField m_view;
    std::vector<std::unique_ptr<CKivColumnField>> m_columns;
};

TEST_F(TableRowsTest, EachRowHoldsOneValuePerColumnInColumnOrder)
{
    CKivTableRowList rows;
    CKivStatusList status;
    const CKivQualifierStruct all;
    ASSERT_TRUE(m_table.LoadRows(m_server.get(), kView, all, &rows, false, 0, 0, nullptr, CKivSortList(), &status));
    // At most m_maxRows rows.
    ASSERT_EQ(rows.RowCount(), 2);
    EXPECT_TRUE(rows.IsLoaded());
    EXPECT_TRUE(m_columns[1]->IsInUse());
    // Only the first cell comes from the entry. Columns 3 and 5 name field 9, which holds "bolt
    // note", but the one is not in use and the other has a source that is not queried.
    EXPECT_EQ(Row(rows, 0), (std::vector<std::string>{"bolt", "-", "-", "view text", "-"}));
    EXPECT_EQ(Row(rows, 1), (std::vector<std::string>{"nut", "-", "-", "view text", "-"}));
    CKivValueStruct note;
    EXPECT_FALSE(rows.GetCellValue(rows.GetRow(0), 77, note, &m_table, true));

    // Cell flags: one per cell, none outside.
    EXPECT_EQ(rows.GetCellFlagCount(), 10u);
    EXPECT_TRUE(rows.SetCellFlag(rows.GetRow(1), 5, &m_table, 1));
    EXPECT_EQ(rows.GetCellFlag(rows.GetRow(1), 5, &m_table), 1);
    EXPECT_TRUE(rows.RowHasFlaggedCell(rows.GetRow(1), 5));
    EXPECT_FALSE(rows.RowHasFlaggedCell(rows.GetRow(0), 5));
    // A row that is not in the list has no flags: setting one fails and reading one gives 0.
    CKivEntryListFieldValue foreign;
    EXPECT_FALSE(rows.SetCellFlag(&foreign, 1, &m_table, 1));
    EXPECT_FALSE(rows.SetCellFlag(rows.GetRow(0), 77, &m_table, 1));
    EXPECT_EQ(rows.GetCellFlag(&foreign, 1, &m_table), 0);
    // More columns than the flags were made for stay outside them.
    auto late = Column(6, 8, 0, true);
    // The table now has six columns, but the flags were sized for five when the rows were loaded,
    // so column 6 must be refused rather than reach past the ten flags.
    EXPECT_TRUE(m_table.AddColumn(late.get()));
    EXPECT_FALSE(rows.SetCellFlag(rows.GetRow(1), 6, &m_table, 1));

    // Unlimited: every row; a window: from the first match on, with the count of matches.
    ASSERT_TRUE(m_table.LoadRows(m_server.get(), kView, all, &rows, true, 0, 0, nullptr, CKivSortList(), &status));
    EXPECT_EQ(rows.RowCount(), 3);
    uint32_t matches = 0;
    // Starting at 1 with room for one row skips "bolt" and returns "nut", while the match count
    // still covers all three entries. The list held three rows before, so each load replaces the
    // rows of the last.
    ASSERT_TRUE(m_table.LoadRows(m_server.get(), kView, all, &rows, false, 1, 1, &matches, CKivSortList(), &status));
    ASSERT_EQ(rows.RowCount(), 1);
    EXPECT_EQ(matches, 3u);
    EXPECT_EQ(Row(rows, 0)[0], "nut");
}

TEST_F(TableRowsTest, WithoutASortTheFirstColumnInDisplayOrderSorts)
{
    ASSERT_NE(m_table.GetDispInstList().SetPropULong(kView, 5001, 3), KIV_PROP_FAILED);
    // Column 1 (field 8) comes first in display order.
    ASSERT_NE(m_columns[0]->GetDispInstList().SetPropULong(kView, 221, 1), KIV_PROP_FAILED);
    // SetUp gave these two columns the opposite order, with column 2 first. Both are set so that
    // the queried column leads.
    ASSERT_NE(m_columns[1]->GetDispInstList().SetPropULong(kView, 221, 2), KIV_PROP_FAILED);
    {
        auto model = CKivEmbeddedDirectory::Instance().FindServer("alpha")->Lock();
        // The entries were stored in alphabetical order already, so an unsorted load would pass
        // unnoticed. Now the stored order is "zinc bolt", "nut", "washer" and the sorted one is
        // "nut", "washer", "zinc bolt".
        model->GetForms().Find("Lines")->entries[0].values[8] = Text(8, "zinc bolt");
    }
    CKivTableRowList rows;
    CKivStatusList status;
    // The empty sort list is what brings the display order into play, and the load is unlimited so
    // that the last of the three rows can be checked too.
    ASSERT_TRUE(m_table.LoadRows(m_server.get(), kView, CKivQualifierStruct(), &rows, true, 0, 0, nullptr,
        CKivSortList(), &status));
    ASSERT_EQ(rows.RowCount(), 3);
    EXPECT_EQ(Row(rows, 0)[0], "nut");
    EXPECT_EQ(Row(rows, 2)[0], "zinc bolt");
}

TEST_F(TableRowsTest, ARefusedQueryLoadsNothing)
{
    CKivEmbeddedDirectory::Instance().FindServer("alpha")->FailNext("GetListEntryWithFields", 2,
        {{2, 4730, "refused", ""}});
    CKivTableRowList rows;
    CKivStatusList status;
    EXPECT_FALSE(m_table.LoadRows(m_server.get(), kView, CKivQualifierStruct(), &rows, true, 0, 0, nullptr,
        CKivSortList(), &status));
    // A refusal must not look like a query without matches: there are no rows in either case, but
    // the list also stays unloaded and the server's 4730 reaches the caller.
    EXPECT_EQ(rows.RowCount(), 0);
    EXPECT_FALSE(rows.IsLoaded());
    EXPECT_EQ(Numbers(status), std::vector<int32_t>{4730});
}

}  // namespace kvftable_test
