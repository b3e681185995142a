/*
 * Runs CKivServer's entry calls against an embedded server: create, read, change, delete, list,
 * sort and query, then the named-text calls and form creation. Tickets made by the fixture go
 * through m_server, and the results return either in the object classes or in API structures that
 * CRows releases. FieldTexts, Query and IdText turn those results into plain strings that can be
 * compared. Status lists are checked as closely as the data, because calls differ in whether they
 * keep or replace the messages a caller's list already held. Failures and warnings are armed on
 * the embedded server just before the call that should meet them.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objectmodel/server/kivcallbracket.h"
#include "objectmodel/values/kiventrylist.h"
#include "objectmodel/values/kivsortlist.h"
#include "objectmodel/values/kvfqual.h"
#include "platform/kivapi/kivcalls_entry.h"
#include "platform/kivapi/server/kivembeddedforms.h"
#include "tests/support/kiventryfixture.h"
#include "tests/support/qualifierbuilders.h"

namespace kivserver_entry_test {

using namespace qualtest;

using CRows = CKivApiResult<KivEntryListFieldValueList, ClientApiFreeEntryListFieldValueList>;

CKivEntryListField Column(uint32_t id, uint32_t width, const char* separator)
{
    CKivEntryListField column;
    column.SetFieldId(id);
    column.SetWidth(width);
    column.SetSeparator(separator);
    return column;
}

// The order of the pairs is the order of precedence: a later key decides only between rows that
// are equal in the earlier ones.
CKivSortList Sort(const std::vector<std::pair<uint32_t, uint32_t>>& keys)
{
    CKivSortList sort;
    for (const auto& [field, order] : keys) {
        const CKivSortStruct key(field, order);
        EXPECT_TRUE(sort.Add(&key));
    }
    return sort;
}

// Ids from two result lists live in separate structures, so they are compared by their text.
std::string IdText(const KivEntryIdStruct& id)
{
    CGNString text;
    CKivEntryId(id).ToText(text);
    return text.CStr();
}

class EntryServerTest : public CKivEntryFixture
{
protected:
    // The text of a field in each row of a list with field values.
    static std::vector<std::string> FieldTexts(const KivEntryListFieldValueList& rows, uint32_t fieldId)
    {
        CKivEntryListFieldValueList list;
        EXPECT_TRUE(list.FromApiList(rows));
        std::vector<std::string> texts;
        for (int i = 0; i < list.GetCount(); ++i) {
            const CKivFieldValueList* values = list.GetAt(i)->GetFieldValueList();
            // A row without the field gives "-" instead of being skipped, so the result has one
            // text per row and positions match the row order.
            std::string text = "-";
            for (int j = 0; j < values->GetCount(); ++j) {
                const CKivFieldValue* pair = values->GetAt(j);
                if (pair->GetFieldId() == fieldId) {
                    CGNString shown;
                    pair->GetValue()->GetDisplayText(shown);
                    text = shown.CStr();
                }
            }
            texts.push_back(text);
        }
        return texts;
    }

    // Lists without columns, with first entry 0 and maximum 0, which sets no limit. That is why
    // the match count must equal the number of rows returned. The result is the summary of each
    // row, in row order.
    std::vector<std::string> Query(CKivQualifierStruct qualifier, CKivSortList sort = CKivSortList())
    {
        CRows rows;
        CKivStatusList status;
        uint32_t matches = 0;
        EXPECT_TRUE(m_server->GetEntryListWithFields(m_form, qualifier, &matches, rows.Get(), sort, &status,
            nullptr, 0, false));
        EXPECT_EQ(matches, rows->numItems);
        return FieldTexts(*rows, kSummary);
    }

    // Summary, priority and cost of the shared data set. The two printer tickets tie on priority 3
    // while their costs differ, and expected results below rely on both that tie and this order of
    // creation.
    void FourTickets()
    {
        Ticket("Printer jam", 3, 12.5);
        Ticket("Network down", 9, 100);
        Ticket("Paper low", 1, 0.5);
        Ticket("Printer toner", 3, 40);
    }
};

TEST_F(EntryServerTest, EntriesAreCreatedReadChangedListedSortedQueriedAndDeleted)
{
    const CKivEntryId printer = Ticket("Printer jam", 3, 12.5);
    const CKivEntryId network = Ticket("Network down", 9, 100);
    Ticket("Paper low", 1, 0.5);
    EXPECT_EQ(printer.GetPartCount(), 1u);
    EXPECT_FALSE(printer == network);

    CKivEntryId id = network;
    CKivInternalIdList all;
    CKivFieldValueList read;
    CKivStatusList status;
    // The empty id list asks for every field that holds a value. Three values come back, since the
    // notes have not been set yet.
    ASSERT_TRUE(m_server->GetEntry(m_form, id, all, read, &status));
    ASSERT_EQ(read.GetCount(), 3);
    EXPECT_STREQ(read.GetAt(0)->GetValue()->GetCharValue(), "Network down");
    EXPECT_EQ(read.GetAt(1)->GetValue()->GetIntValue(), 9);

    CKivValueStruct notes;
    notes.SetDiaryValue("Router replaced");
    // Changes priority from 9 to 4 and adds the notes; fields that are not named keep their
    // values, as the summary in the later lists shows.
    ASSERT_TRUE(m_server->SetEntry(m_form, id, Values({{kPriority, Integer(4)}, {kNotes, notes}}), 0, &status));
    CKivInternalIdList some;
    CKivInternalId field;
    field.SetId(kNotes);
    EXPECT_TRUE(some.Add(field));
    field.SetId(kPriority);
    EXPECT_TRUE(some.Add(field));
    // The ids were added as notes, then priority, and the values are expected in that requested
    // order.
    ASSERT_TRUE(m_server->GetEntry(m_form, id, some, read, &status));
    ASSERT_EQ(read.GetCount(), 2);
    EXPECT_STREQ(read.GetAt(0)->GetValue()->GetCharValue(), "Router replaced");
    EXPECT_EQ(read.GetAt(1)->GetValue()->GetIntValue(), 4);

    // Priority 3 and above, highest first, with the summary and priority as columns.
    CKivQualifierStruct urgent = Relation(KIV_REL_OP_GREATER_EQUAL, Field(kPriority), Value(Integer(3)));
    CKivSortList sort = Sort({{kPriority, KIV_SORT_DESCENDING}});
    CKivEntryListFieldList columns;
    // The separator is written as the two characters backslash and t; the row text below contains
    // a real tab in its place.
    EXPECT_TRUE(columns.AddItem(Column(kSummary, 12, "\\t")));
    EXPECT_TRUE(columns.AddItem(Column(kPriority, 2, "")));
    CRows rows;
    uint32_t matches = 0;
    ASSERT_TRUE(m_server->GetEntryListWithFields(m_form, urgent, &matches, rows.Get(), sort, &status, &columns, 0, false));
    // Network down now has priority 4 and Printer jam has 3. Paper low, with 1, falls outside the
    // qualifier.
    EXPECT_EQ(matches, 2u);
    EXPECT_EQ(FieldTexts(*rows, kSummary), (std::vector<std::string>{"Network down", "Printer jam"}));
    EXPECT_EQ(FieldTexts(*rows, kPriority), (std::vector<std::string>{"4", "3"}));
    EXPECT_EQ(IdText(rows->entryList[0].entryId), IdText(*network.GetApi()));

    // GetEntryList takes the sort order as an API structure, unlike GetEntryListWithFields, so the
    // same keys are converted first.
    KivSortList apiSort{};
    ASSERT_TRUE(sort.GetApiList(&apiSort));
    CKivEntryListList list;
    ASSERT_TRUE(m_server->GetEntryList(m_form, urgent, list, &status, &apiSort, 0, &columns, &matches, 0, false));
    ASSERT_EQ(list.GetCount(), 2);
    // "Network down" fills its width of 12 exactly, then comes the tab, then "4" padded to a width
    // of 2.
    EXPECT_STREQ(list.GetAt(0)->GetText(), "Network down\t4 ");
    CGNString summary;
    // Column 0 is cut out of the row text by the widths in columns, so the padding stays: 11
    // characters become 12.
    list.GetAt(1)->GetColumnText(0, columns, summary, false);
    EXPECT_STREQ(summary, "Printer jam ");
    EXPECT_TRUE(list.GetAt(1)->GetEntryId() == printer);

    CKivEntryId gone = printer;
    ASSERT_TRUE(m_server->DeleteEntry(m_form, gone, &status));
    EXPECT_FALSE(m_server->GetEntry(m_form, gone, all, read, &status));
    EXPECT_EQ(Numbers(status), std::vector<int32_t>{KIV_EMBEDDED_MSG_NO_ENTRY});
    // The list still held two values from the read before; a failed read empties it.
    EXPECT_EQ(read.GetCount(), 0);
    EXPECT_EQ(Query(CKivQualifierStruct()), (std::vector<std::string>{"Network down", "Paper low"}));
}

TEST_F(EntryServerTest, QualifiersFilterEntriesInTheOrderTheyWereMade)
{
    FourTickets();
    using Names = std::vector<std::string>;
    // These two helpers build the comparisons of a field with a constant that recur in the table.
    const auto summaryIs = [](const char* text) {
        return Relation(KIV_REL_OP_EQUAL, Field(kSummary), Value(Text(text)));
    };
    const auto priority = [](uint32_t operation, int32_t number) {
        return Relation(operation, Field(kPriority), Value(Integer(number)));
    };
    struct Case
    {
        const char* name;
        CKivQualifierStruct qualifier;
        Names expected;
    };
    // Expected names follow the order of creation, not the order of the operands: "or" matches
    // Paper low with its first part, yet Network down is listed first. "%[k-n]o%" finds the "lo"
    // in "Paper low", and "P[^a]%" drops that ticket for its second letter. Cost above priority
    // holds for 12.5 > 3, 100 > 9 and 40 > 3, but not for 0.5 > 1. An empty field equals null,
    // while an ordering comparison with it matches nothing. Comparing text with a number is no
    // error; it just finds no entry.
    const std::vector<Case> cases = {
        {"empty", CKivQualifierStruct(), {"Printer jam", "Network down", "Paper low", "Printer toner"}},
        {"text =", summaryIs("Paper low"), {"Paper low"}},
        {">", priority(KIV_REL_OP_GREATER, 3), {"Network down"}},
        {">=", priority(KIV_REL_OP_GREATER_EQUAL, 3), {"Printer jam", "Network down", "Printer toner"}},
        {"<", priority(KIV_REL_OP_LESS, 3), {"Paper low"}},
        {"<=", priority(KIV_REL_OP_LESS_EQUAL, 1), {"Paper low"}},
        {"!=", priority(KIV_REL_OP_NOT_EQUAL, 3), {"Network down", "Paper low"}},
        {"like %", Relation(KIV_REL_OP_LIKE, Field(kSummary), Value(Text("Printer%"))),
            {"Printer jam", "Printer toner"}},
        {"like _", Relation(KIV_REL_OP_LIKE, Field(kSummary), Value(Text("P_per%"))), {"Paper low"}},
        {"like [...]", Relation(KIV_REL_OP_LIKE, Field(kSummary), Value(Text("%[k-n]o%"))), {"Paper low"}},
        {"like [^...]", Relation(KIV_REL_OP_LIKE, Field(kSummary), Value(Text("P[^a]%"))),
            {"Printer jam", "Printer toner"}},
        {"field > field", Relation(KIV_REL_OP_GREATER, Field(kCost), Field(kPriority)),
            {"Printer jam", "Network down", "Printer toner"}},
        {"value < field", Relation(KIV_REL_OP_LESS, Value(Real(39.5)), Field(kCost)),
            {"Network down", "Printer toner"}},
        {"null = empty field", Relation(KIV_REL_OP_EQUAL, Field(kNotes), Value(CKivValueStruct())),
            {"Printer jam", "Network down", "Paper low", "Printer toner"}},
        {"null > value", Relation(KIV_REL_OP_GREATER, Field(kNotes), Value(Integer(0))), {}},
        {"not", Not(priority(KIV_REL_OP_EQUAL, 3)), {"Network down", "Paper low"}},
        {"and", And(priority(KIV_REL_OP_EQUAL, 3),
                    Relation(KIV_REL_OP_LESS, Field(kCost), Value(Real(20)))),
            {"Printer jam"}},
        {"or", Or(priority(KIV_REL_OP_EQUAL, 1), Relation(KIV_REL_OP_EQUAL, Field(kCost), Value(Real(100)))),
            {"Network down", "Paper low"}},
        {"text vs number", Relation(KIV_REL_OP_EQUAL, Field(kSummary), Value(Integer(3))), {}},
    };
    // The case name is added to the message, because each case fails on this same line.
    for (const Case& c : cases) {
        EXPECT_EQ(Query(c.qualifier), c.expected) << c.name;
    }
}

TEST_F(EntryServerTest, SortKeysFirstEntryAndMaximumShapeTheWindow)
{
    FourTickets();
    using Names = std::vector<std::string>;
    // Priorities 1, 3, 3, 9. The tie on 3 is settled by the second key, descending summary, which
    // puts "Printer toner" before "Printer jam".
    EXPECT_EQ(Query(CKivQualifierStruct(), Sort({{kPriority, KIV_SORT_ASCENDING}, {kSummary, KIV_SORT_DESCENDING}})),
        (Names{"Paper low", "Printer toner", "Printer jam", "Network down"}));
    EXPECT_EQ(Query(CKivQualifierStruct(), Sort({{kCost, KIV_SORT_DESCENDING}})),
        (Names{"Network down", "Printer toner", "Printer jam", "Paper low"}));

    // The second and third of the priority order; the match count counts all four.
    CKivQualifierStruct all;
    CKivSortList byPriority = Sort({{kPriority, KIV_SORT_ASCENDING}});
    CRows rows;
    CKivStatusList status;
    uint32_t matches = 0;
    // The first entry counts from 0, so 1 skips Paper low and the maximum of 2 ends before Network
    // down. The two printers tie on priority and, with no second key, stay in the order they were
    // made.
    ASSERT_TRUE(m_server->GetEntryListWithFieldsEx(m_form, all, rows.Get(), &matches, byPriority, &status, 1,
        nullptr, 2, false));
    EXPECT_EQ(matches, 4u);
    EXPECT_EQ(FieldTexts(*rows, kSummary), (Names{"Printer jam", "Printer toner"}));

    KivSortList apiSort{};
    byPriority.GetApiList(&apiSort);
    CKivEntryListList list;
    // The arguments are in another order here: the maximum, 1, comes before the columns and the
    // first entry, 3, near the end. Starting at index 3 of four entries leaves one row.
    ASSERT_TRUE(m_server->GetEntryList(m_form, all, list, &status, &apiSort, 1, nullptr, &matches, 3, false));
    ASSERT_EQ(list.GetCount(), 1);
    // Without entry-list fields the row text is the server's default, the entry id.
    CGNString id;
    list.GetAt(0)->GetEntryId().ToText(id);
    EXPECT_STREQ(list.GetAt(0)->GetText(), id);

    CKivApiResult<KivEntryListList, ClientApiFreeEntryList> listB;
    // First entry 2 of four leaves two rows, so the maximum of 5 is not reached.
    ASSERT_TRUE(m_server->GetListEntryB(m_form, all, listB.Get(), &status, 2, nullptr, 5, false));
    EXPECT_EQ(listB->numItems, 2u);
}

// GetEntryListWithFieldsByIds works in two steps: a GetListEntry call finds the ids, then
// GetMultipleEntries reads those entries. The test compares its rows with those of the direct
// call, then covers the cases where the first step finds nothing and where an entry disappears
// between the steps.
TEST_F(EntryServerTest, ListWithFieldsByIdsReadsTheEntriesThatTheQueryFound)
{
    FourTickets();
    CKivQualifierStruct printers = Relation(KIV_REL_OP_LIKE, Field(kSummary), Value(Text("Pr%")));
    CKivSortList sort = Sort({{kCost, KIV_SORT_ASCENDING}});
    CKivEntryListFieldList columns;
    EXPECT_TRUE(columns.AddItem(Column(kSummary, 10, "")));
    EXPECT_TRUE(columns.AddItem(Column(kCost, 10, "")));
    CKivStatusList status;
    uint32_t matches = 0;

    CRows byIds;
    ASSERT_TRUE(m_server->GetEntryListWithFieldsByIds(m_form, printers, &matches, byIds.Get(), sort, &status, &columns, 0));
    CRows direct;
    ASSERT_TRUE(m_server->GetEntryListWithFields(m_form, printers, &matches, direct.Get(), sort, &status, &columns, 0, false));
    ASSERT_EQ(byIds->numItems, 2u);
    for (uint32_t i = 0; i < 2; ++i) {
        // The rows must also keep the query's sort order: Printer jam at 12.5 before Printer toner
        // at 40.
        EXPECT_EQ(IdText(byIds->entryList[i].entryId), IdText(direct->entryList[i].entryId));
        EXPECT_EQ(byIds->entryList[i].entryValues->numItems, 2u);
    }
    EXPECT_EQ(FieldTexts(*byIds, kCost), FieldTexts(*direct, kCost));
    // Both entries are read with one call.
    EXPECT_EQ(Calls("GetMultipleEntries"), 1u);

    // No match: true and an empty answer.
    CKivQualifierStruct none = Relation(KIV_REL_OP_EQUAL, Field(kSummary), Value(Text("x")));
    CRows empty;
    // A stale count is planted to show that the call resets the answer even when there is nothing
    // to read.
    empty->numItems = 5;
    ASSERT_TRUE(m_server->GetEntryListWithFieldsByIds(m_form, none, &matches, empty.Get(), sort, &status, nullptr, 0));
    EXPECT_EQ(empty->numItems, 0u);
    // Still one: with no ids found, the second step is left out.
    EXPECT_EQ(Calls("GetMultipleEntries"), 1u);

    // An entry found by the query and gone by the read fails the call.
    CKivEmbeddedDirectory::Instance().SetCallObserver([&](const CKivEmbeddedCallRecord& call) {
        if (call.operation == "GetMultipleEntries") {
            // The observer takes out the last ticket, Printer toner, as the second step starts.
            // The query has already returned its id by then, so the read asks for an entry that no
            // longer exists.
            m_embedded->Lock()->GetForms().Find("Ticket")->entries.pop_back();
        }
    });
    CRows lost;
    EXPECT_FALSE(m_server->GetEntryListWithFieldsByIds(m_form, printers, &matches, lost.Get(), sort, &status, nullptr, 0));
    // The other printer ticket still exists, but the answer is empty rather than partial.
    EXPECT_EQ(lost->numItems, 0u);
}

TEST_F(EntryServerTest, OneFieldAndEntriesFoundByTheirValues)
{
    FourTickets();
    const CKivEntryId router = Ticket("Router", 7, 1);
    CKivEntryId id = router;
    CKivStatusList status;
    KivValueStruct value{};
    CKivInternalId priority;
    priority.SetId(kPriority);
    // The result is an int here, and 1 means that the value was read.
    ASSERT_EQ(m_server->GetEntryField(m_form, id, &value, &status, priority), 1);
    EXPECT_EQ(value.dataType, KIV_DATA_TYPE_INTEGER);
    EXPECT_EQ(value.u.intVal, 7);
    // The caller releases what the value holds. The flag is false because the structure itself is
    // a local variable.
    ClientApiFreeValue(&value, false);

    // Two tickets have priority 3; the cost of 40 leaves Printer toner, so both values have to
    // match.
    CKivFieldValueList wanted = Values({{kPriority, Integer(3)}, {kCost, Real(40)}});
    CKivInternalIdList all;
    CKivFieldValueList read;
    ASSERT_TRUE(m_server->GetEntryByValues(m_form, KivEntryIdStruct{0, nullptr}, wanted, all, read, &status));
    EXPECT_STREQ(read.GetAt(0)->GetValue()->GetCharValue(), "Printer toner");
    // With an entry id given, the id decides: the same values, which fit Printer toner, now return
    // Router.
    ASSERT_TRUE(m_server->GetEntryByValues(m_form, *router.GetApi(), wanted, all, read, &status));
    EXPECT_STREQ(read.GetAt(0)->GetValue()->GetCharValue(), "Router");
}

TEST_F(EntryServerTest, ValuesGoOutAsTheCallerHoldsThemAndComeBackInTheClientsForm)
{
    CKivValueStruct notes;
    // The carriage return matters: the caller's list must still hold it after sending, while the
    // values read back have a plain line feed.
    notes.SetDiaryValue("line one\r\nline two");
    const CKivFieldValueList values = Values({{kSummary, Text("Twice")}, {kNotes, notes}});
    CKivEntryId first;
    CKivEntryId second;
    CKivStatusList status;
    ASSERT_TRUE(m_server->CreateEntry(m_form, values, first, &status));
    // The same list is sent a second time, so a change made to it by the first call would show up
    // in the second entry.
    ASSERT_TRUE(m_server->CreateEntry(m_form, values, second, &status));
    EXPECT_STREQ(values.GetAt(1)->GetValue()->GetCharValue(), "line one\r\nline two");

    CKivInternalIdList all;
    CKivFieldValueList one;
    CKivFieldValueList two;
    ASSERT_TRUE(m_server->GetEntry(m_form, first, all, one, &status));
    ASSERT_TRUE(m_server->GetEntry(m_form, second, all, two, &status));
    // Index 1 is the notes, because the priority and cost were not set and give no value.
    EXPECT_STREQ(one.GetAt(1)->GetValue()->GetCharValue(), "line one\nline two");
    EXPECT_STREQ(two.GetAt(1)->GetValue()->GetCharValue(), "line one\nline two");

    // A change keeps the messages the caller's list held; a read replaces them.
    status.AddStatus(1, CKivStatusStruct::kNote);
    // An armed result of 1 is a warning: the call still succeeds, and its message 4501 is added
    // behind the 1 already in the list.
    m_embedded->FailNext("SetEntry", 1, {{1, 4501, "changed with a warning", ""}});
    ASSERT_TRUE(m_server->SetEntry(m_form, first, Values({{kCost, Real(2)}}), 0, &status));
    EXPECT_EQ(Numbers(status), (std::vector<int32_t>{1, 4501}));
    ASSERT_TRUE(m_server->GetEntry(m_form, first, all, one, &status));
    EXPECT_TRUE(Numbers(status).empty());
}

TEST_F(EntryServerTest, ServerRefusalsComeBackAsErrorStatuses)
{
    const CKivEntryId existing = Ticket("Existing", 1, 1);
    CKivFieldValueList read;
    CKivInternalIdList all;
    CKivEntryId made;
    const auto create = [&](CKivFieldValueList values, CKivStatusList& status) {
        return m_server->CreateEntry(m_form, values, made, &status);
    };
    // Runs a list query purely for its outcome; the rows are released when the lambda returns.
    const auto list = [&](CKivQualifierStruct qualifier, CKivSortList sort, CKivEntryListFieldList* columns,
                          CKivStatusList& status) {
        CRows rows;
        return m_server->GetEntryListWithFields(m_form, qualifier, nullptr, rows.Get(), sort, &status, columns, 0, false);
    };
    CKivQualifierStruct fieldQualifier;
    // A bare field is an operand of a comparison and not a condition, so the server has to refuse
    // it as a whole qualifier.
    fieldQualifier.SetFieldQualifier(kSummary);
    CKivEntryListFieldList unknownColumn;
    EXPECT_TRUE(unknownColumn.AddItem(Column(77, 5, "")));
    struct Case
    {
        const char* name;
        std::function<bool(CKivStatusList&)> call;
        int32_t expected;
    };
    // Every call here is expected to fail with exactly one message. For the limits, the summary
    // text has 21 characters, and the priorities tried are 10 and -1, while other tests store 9
    // without trouble.
    const std::vector<Case> cases = {
        {"unknown form", [&](CKivStatusList& status) {
             CKivEntryId id = existing;
             return m_server->GetEntry(CKivNameType("Nope"), id, all, read, &status);
         }, KIV_MSG_NO_SUCH_FORM},
        {"unknown field", [&](CKivStatusList& s) { return create(Values({{99, Integer(1)}}), s); },
            KIV_EMBEDDED_MSG_NO_FIELD},
        {"missing entry", [&](CKivStatusList& status) {
             CKivEntryId id;
             id.FromText("000000000000999");
             return m_server->DeleteEntry(m_form, id, &status);
         }, KIV_EMBEDDED_MSG_NO_ENTRY},
        {"wrong type", [&](CKivStatusList& s) { return create(Values({{kSummary, Integer(1)}}), s); },
            KIV_EMBEDDED_MSG_WRONG_TYPE},
        {"text too long", [&](CKivStatusList& s) { return create(Values({{kSummary, Text("123456789012345678901")}}), s); },
            KIV_EMBEDDED_MSG_OUT_OF_LIMITS},
        {"number out of range", [&](CKivStatusList& s) { return create(Values({{kPriority, Integer(10)}}), s); },
            KIV_EMBEDDED_MSG_OUT_OF_LIMITS},
        {"change out of range", [&](CKivStatusList& status) {
             CKivEntryId id = existing;
             return m_server->SetEntry(m_form, id, Values({{kPriority, Integer(-1)}}), 0, &status);
         }, KIV_EMBEDDED_MSG_OUT_OF_LIMITS},
        {"qualifier part", [&](CKivStatusList& s) { return list(fieldQualifier, CKivSortList(), nullptr, s); },
            KIV_EMBEDDED_MSG_BAD_QUALIFIER},
        {"qualifier field", [&](CKivStatusList& s) {
             return list(Relation(KIV_REL_OP_EQUAL, Field(66), Value(Integer(1))), CKivSortList(), nullptr, s);
         }, KIV_EMBEDDED_MSG_NO_FIELD},
        {"sort field", [&](CKivStatusList& s) { return list(CKivQualifierStruct(), Sort({{66, 1}}), nullptr, s); },
            KIV_EMBEDDED_MSG_NO_FIELD},
        {"column field", [&](CKivStatusList& s) { return list(CKivQualifierStruct(), CKivSortList(), &unknownColumn, s); },
            KIV_EMBEDDED_MSG_NO_FIELD},
    };
    for (const Case& c : cases) {
        // A fresh list for each case keeps messages of an earlier refusal out of the comparison.
        CKivStatusList status;
        EXPECT_FALSE(c.call(status)) << c.name;
        EXPECT_EQ(Numbers(status), std::vector<int32_t>{c.expected}) << c.name;
    }
    // The one ticket made at the start is still there alone: the refused creates stored nothing
    // and the refused delete removed nothing.
    EXPECT_EQ(m_embedded->Lock()->GetForms().CountEntries("Ticket"), 1u);
}

TEST_F(EntryServerTest, EveryCallReportsAnArmedFailureAndPassesAWarning)
{
    // Looking up "colour" succeeds only if the text exists, which the warning run of ServerCall173
    // needs.
    m_embedded->Lock()->SetNamedText("colour", "blue");
    const CKivNameType colour("colour");
    const CKivNameType red("red");
    struct Case
    {
        const char* operation;
        // Receives the ticket made for this round and the caller's status list, and returns
        // whether the call succeeded.
        std::function<bool(CKivEntryId&, CKivStatusList&)> call;
        // The caller's list shows the warning (the second read of the list by ids and the
        // named-text calls leave it otherwise).
        bool warningShown = true;
    };
    CKivInternalIdList all;
    CKivFieldValueList read;
    CKivQualifierStruct qualifier;
    CKivSortList sort;
    // Operations are named as the server logs them, which can differ from the method:
    // GetEntryField arrives as "GetEntryFields". GetEntryListWithFieldsByIds is listed twice so
    // that each of its two steps gets its own failure. A warning from its first step is gone from
    // the list once the second step has succeeded.
    const std::vector<Case> cases = {
        {"GetListEntry", [&](CKivEntryId&, CKivStatusList& s) {
             CKivEntryListList rows;
             return m_server->GetEntryList(m_form, qualifier, rows, &s, nullptr, 0, nullptr, nullptr, 0, false);
         }},
        {"GetListEntryWithFields", [&](CKivEntryId&, CKivStatusList& s) {
             CRows rows;
             return m_server->GetEntryListWithFields(m_form, qualifier, nullptr, rows.Get(), sort, &s, nullptr, 0, false);
         }},
        {"GetListEntry", [&](CKivEntryId&, CKivStatusList& s) {
             CRows rows;
             return m_server->GetEntryListWithFieldsByIds(m_form, qualifier, nullptr, rows.Get(), sort, &s, nullptr, 0);
         }, false},
        {"GetMultipleEntries", [&](CKivEntryId&, CKivStatusList& s) {
             CRows rows;
             return m_server->GetEntryListWithFieldsByIds(m_form, qualifier, nullptr, rows.Get(), sort, &s, nullptr, 0);
         }},
        {"GetListEntryB", [&](CKivEntryId&, CKivStatusList& s) {
             CKivApiResult<KivEntryListList, ClientApiFreeEntryList> rows;
             return m_server->GetListEntryB(m_form, qualifier, rows.Get(), &s, 0, nullptr, 0, false);
         }},
        {"GetEntry", [&](CKivEntryId& id, CKivStatusList& s) { return m_server->GetEntry(m_form, id, all, read, &s); }},
        {"GetEntryByValues", [&](CKivEntryId& id, CKivStatusList& s) {
             // No values are needed, since the entry id alone picks the entry.
             CKivFieldValueList none;
             return m_server->GetEntryByValues(m_form, *id.GetApi(), none, all, read, &s);
         }},
        {"GetEntryFields", [&](CKivEntryId& id, CKivStatusList& s) {
             // Zeroed first, because the value is released below even when the call was refused.
             KivValueStruct value{};
             CKivInternalId field;
             field.SetId(kSummary);
             const int result = m_server->GetEntryField(m_form, id, &value, &s, field);
             ClientApiFreeValue(&value, false);
             return result == 1;
         }},
        {"CreateEntry", [&](CKivEntryId&, CKivStatusList& s) {
             CKivEntryId made;
             return m_server->CreateEntry(m_form, Values({{kSummary, Text("new")}}), made, &s);
         }},
        {"SetEntry", [&](CKivEntryId& id, CKivStatusList& s) {
             return m_server->SetEntry(m_form, id, Values({{kSummary, Text("changed")}}), 0, &s);
         }},
        {"DeleteEntry", [&](CKivEntryId& id, CKivStatusList& s) { return m_server->DeleteEntry(m_form, id, &s); }},
        {"ServerCall172", [&](CKivEntryId&, CKivStatusList& s) {
             CKivNameList names;
             return m_server->GetNameList172(names, &s);
         }, false},
        {"ServerCall173", [&](CKivEntryId&, CKivStatusList& s) {
             CKivNameType out;
             return m_server->GetNameForName(&colour, out, &s);
         }, false},
        {"ServerCall174", [&](CKivEntryId&, CKivStatusList& s) {
             return m_server->SetNameForName(&colour, &red, &s);
         }, false},
    };
    for (const Case& c : cases) {
        const std::string operation = c.operation;
        // SetEntry keeps what the caller's list held.
        const bool keeps = operation == "SetEntry";
        // Each round makes its own ticket, as the DeleteEntry round ends by deleting one. It also
        // gives the list queries at least one match, without which GetMultipleEntries would not be
        // called.
        CKivEntryId id = Ticket("armed", 1, 1);
        CKivStatusList status;
        // The number 1 marks older content: finding it after the call shows that the list was
        // kept, missing it that the list was replaced.
        status.AddStatus(1, CKivStatusStruct::kNote);
        // Armed after the ticket exists, so that the setup cannot use up a failure meant for the
        // tested call. Result 2 means failure.
        m_embedded->FailNext(operation, 2, {{2, 4502, "armed failure", ""}});
        EXPECT_FALSE(c.call(id, status)) << operation;
        const std::vector<int32_t> expected = keeps ? std::vector<int32_t>{1, 4502} : std::vector<int32_t>{4502};
        EXPECT_EQ(Numbers(status), expected)
            << operation;

        // The failure was spent on the first call, so a warning is armed separately and the same
        // call must now succeed.
        m_embedded->FailNext(operation, 1, {{1, 4503, "armed warning", ""}});
        EXPECT_TRUE(c.call(id, status)) << operation;
        if (c.warningShown) {
            ASSERT_FALSE(Numbers(status).empty()) << operation;
            // The warning is checked as the last message, because SetEntry's list still holds 1
            // and 4502 in front of it.
            EXPECT_EQ(Numbers(status).back(), 4503) << operation;
        }
    }
}

TEST_F(EntryServerTest, NamedTextsAndItem113)
{
    const CKivNameType shade("shade");
    const CKivNameType green("green");
    CKivStatusList status;
    status.AddStatus(1, CKivStatusStruct::kNote);
    ASSERT_TRUE(m_server->SetNameForName(&shade, &green, &status));
    // Stored directly on the server and after "shade", yet expected first in the list of names.
    m_embedded->Lock()->SetNamedText("alpha", "first");
    CKivNameType out;
    ASSERT_TRUE(m_server->GetNameForName(&shade, out, &status));
    EXPECT_STREQ(out.GetName(), "green");
    CKivNameList names;
    ASSERT_TRUE(m_server->GetNameList172(names, &status));
    ASSERT_EQ(names.GetCount(), 2);
    EXPECT_STREQ(names.GetAt(0)->GetName(), "alpha");
    // The note from the start is still there, so the three successful named-text calls left the
    // caller's list alone.
    EXPECT_EQ(Numbers(status), std::vector<int32_t>{1});

    // "green" is a stored text and not a name, so the lookup fails. The old note gives way to the
    // error, and out keeps the "green" it got from the earlier lookup.
    EXPECT_FALSE(m_server->GetNameForName(&green, out, &status));
    EXPECT_EQ(Numbers(status), std::vector<int32_t>{KIV_EMBEDDED_MSG_NO_NAME});
    EXPECT_STREQ(out.GetName(), "green");
    EXPECT_FALSE(m_server->SetNameForName(nullptr, &green, &status));
    // The missing name is refused without a server call; the one counted is the successful call at
    // the start.
    EXPECT_EQ(Calls("ServerCall174"), 1u);

    // A server object made without a name has nothing to read the item from and answers 0.
    CKivServer unloaded;
    EXPECT_EQ(unloaded.GetInfo113(), 0);
    m_embedded->Lock()->SetInfoItem(KIV_SERVER_INFO_NUMBER_113, CKivEmbeddedValue::Integer(42));
    EXPECT_EQ(CKivServer("alpha", "demo", "secret").GetInfo113(), 42);
}

using CreateSchemaTest = CKivEmbeddedFixture;

TEST_F(CreateSchemaTest, TheServerRefusesBadFieldDefinitions)
{
    // The server starts without the Ticket form of the tests above, and the test keeps a reference
    // to it to look at its forms directly.
    CKivEmbeddedServer& server = MakeServer();
    const KivFieldDefStruct summary = KivFieldDef(2, "Summary", KIV_DATA_TYPE_CHAR);
    KivFieldDefStruct limited = KivFieldDef(3, "Limited", KIV_DATA_TYPE_INTEGER);
    // An integer field whose limit is declared for real numbers, which the server must not accept.
    limited.limit.dataType = KIV_DATA_TYPE_REAL;
    struct Case
    {
        const char* name;
        std::vector<KivFieldDefStruct> fields;
    };
    // The summary definition is valid by itself and serves as the partner in the duplicate cases,
    // so the refusal there comes from the repeated id 2 or the repeated name "Summary".
    const std::vector<Case> cases = {
        {"id 0", {KivFieldDef(0, "Zero", KIV_DATA_TYPE_CHAR)}},
        {"id twice", {summary, KivFieldDef(2, "Other", KIV_DATA_TYPE_CHAR)}},
        {"name twice", {summary, KivFieldDef(4, "Summary", KIV_DATA_TYPE_CHAR)}},
        {"no name", {KivFieldDef(5, "", KIV_DATA_TYPE_CHAR)}},
        {"attachment", {KivFieldDef(6, "File", KIV_DATA_TYPE_ATTACH)}},
        {"limit of another type", {limited}},
    };
    for (const Case& c : cases) {
        // The result 2 is an error and 0 is success. The case name also serves as the form name,
        // so the next check can prove that the refused form was not left behind.
        EXPECT_EQ(KivCreateForm(c.name, c.fields), 2) << c.name;
        EXPECT_FALSE(server.Lock()->GetForms().HasForm(c.name)) << c.name;
    }
    EXPECT_EQ(KivCreateForm("Fine", {summary}), 0);
    // The identical call that has just succeeded is refused now, because the form name is taken.
    EXPECT_EQ(KivCreateForm("Fine", {summary}), 2);
}

}  // namespace kivserver_entry_test
