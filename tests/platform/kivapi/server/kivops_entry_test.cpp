// The entries of a form on the embedded server: the values an entry keeps, the named texts,
// and the refusals of the entry calls.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kivapi/kivapi.h"
#include "platform/kivapi/kivcalls_entry.h"
#include "tests/support/kivembeddedfixture.h"

namespace kivops_entry_test {

// Drives the entry calls of the client API against an embedded server and checks what they answer.
// The set-up puts one form, "Ticket", and one named text into the server's model; the tests then
// create, read, change, list and delete entries through the calls, with a shared control struct.
// Values travel as structures that point at the caller's memory, and what a call answers is handed
// back through the matching free call once it has been compared. Two tests also change the model
// directly, between calls, so that an answer resting on an outdated index would differ from the
// expected one.
enum : uint32_t { kSummary = 8, kPriority = 9, kAmount = 10, kFile = 11 };

// The form starts without entries, so a test knows each entry it later lists or counts. The
// helpers build values and entries for that form only: the field ids and the form's name must stay
// in step with SetUp.
class EmbeddedEntriesTest : public CKivEmbeddedFixture
{
protected:
    void SetUp() override
    {
        CKivEmbeddedFixture::SetUp();
        CKivEmbeddedForm form;
        form.name = "Ticket";
        // The 20 caps the length of a Summary text, and a longer one is refused. The order in this
        // list matters as well, since the range below is set on fields[1], which is Priority.
        form.fields = {{kSummary, "Summary", KIV_DATA_TYPE_CHAR, 20}, {kPriority, "Priority", KIV_DATA_TYPE_INTEGER},
            {kAmount, "Amount", KIV_DATA_TYPE_CURRENCY}, {kFile, "File", KIV_DATA_TYPE_ATTACH}};
        // Priority takes 0 to 9. The tests below store 2 and 5, while 12 is refused as out of
        // limits.
        form.fields[1].hasRange = true;
        form.fields[1].rangeLow = 0;
        form.fields[1].rangeHigh = 9;
        CKivEmbeddedServer& server = MakeServer();
        server.Lock()->PutForm(form);
        // This text goes in through the model and not through a call, so the named-text test can
        // check that the list call also finds names it did not see being stored by a client.
        server.Lock()->SetNamedText("greeting", "hello");
    }

    // The value only points at the text, so the text must outlive every use of the value. The
    // callers pass string literals, which last as long as the program. The cast is there because
    // charVal is a pointer to writable characters.
    static KivValueStruct Text(const char* text)
    {
        KivValueStruct value{};
        value.dataType = KIV_DATA_TYPE_CHAR;
        value.u.charVal = const_cast<char*>(text);
        return value;
    }

    static KivValueStruct Integer(int32_t number)
    {
        KivValueStruct value{};
        value.dataType = KIV_DATA_TYPE_INTEGER;
        value.u.intVal = number;
        return value;
    }

    // Makes an entry of one value; its id.
    std::string Create(uint32_t field, const KivValueStruct& value)
    {
        // The item and the list are locals that point at one another, which is enough because they
        // only have to last for the call.
        KivFieldValueStruct item{field, value};
        const KivFieldValueList values{1, &item};
        KivEntryIdStruct id{};
        KivStatusList status{};
        // The check is an EXPECT because gtest's ASSERT macros return without a value, which a
        // function that answers a string cannot do. After a failure the helper goes on and answers
        // an empty id.
        EXPECT_EQ(ClientApiCreateEntry(&m_control, "Ticket", &values, &id, &status), 0);
        // The id is copied into a string before the free call below releases the list it sits in.
        // strnlen stops at 15 characters, so the copy does not depend on a terminator within them.
        const std::string text = id.numItems == 1 ? std::string(id.entryIdList[0], strnlen(id.entryIdList[0], 15)) : "";
        ClientApiFreeEntryId(&id, false);
        ClientApiFreeStatusList(&status, false);
        return text;
    }

    // Initialised when the fixture object is constructed, thus before SetUp has made the server.
    // The calls take it by address.
    CKivControlStruct m_control = Control();
};

// An entry keeps a value of every kind its fields hold, currencies and attachments with their
// whole payload.
TEST_F(EmbeddedEntriesTest, AnEntryKeepsCurrenciesAndAttachmentsWhole)
{
    // The amount of 2.00 EUR carries a second amount of 2.20 USD in its list, two pointers deep. A
    // server that kept only the outer structure would fail on the inner checks below.
    KivFuncCurrencyStruct functional{const_cast<char*>("2.20"), "USD"};
    KivCurrencyStruct currency{const_cast<char*>("2.00"), "EUR", 1700000000, {1, &functional}};
    // The two sizes differ, 12 and 6, so the checks on origSize and compSize would notice if they
    // were exchanged on the way.
    KivAttachStruct attachment{const_cast<char*>("notes.txt"), 12, 6, 1, const_cast<char*>("/tmp/notes.txt"), 0};
    KivFieldValueStruct items[2] = {{kAmount, {}}, {kFile, {}}};
    // The data type tells which member of the union is in use, so it has to be set together with
    // the pointer that follows it.
    items[0].value.dataType = KIV_DATA_TYPE_CURRENCY;
    items[0].value.u.currencyVal = &currency;
    items[1].value.dataType = KIV_DATA_TYPE_ATTACH;
    items[1].value.u.attachVal = &attachment;
    const KivFieldValueList values{2, items};
    KivEntryIdStruct id{};
    KivStatusList status{};
    ASSERT_EQ(ClientApiCreateEntry(&m_control, "Ticket", &values, &id, &status), 0);

    KivFieldValueList got{};
    // No field list is given, and the form has four fields, yet two values are expected: such a
    // read answers the fields the entry holds and leaves out Summary and Priority. The checks
    // below go by position, Amount (10) first and File (11) second.
    ASSERT_EQ(ClientApiGetEntry(&m_control, "Ticket", &id, nullptr, &got, &status), 0);
    ASSERT_EQ(got.numItems, 2u);
    // A reference into the answer, as is the one for the file below: both are valid only until
    // ClientApiFreeFieldValueList runs.
    const KivCurrencyStruct& amount = *got.fieldValueList[0].value.u.currencyVal;
    EXPECT_STREQ(amount.value, "2.00");
    EXPECT_STREQ(amount.currencyCode, "EUR");
    EXPECT_EQ(amount.conversionDate, 1700000000);
    // An assertion, because the next line reads the first element and must not do so on an empty
    // list.
    ASSERT_EQ(amount.funcList.numItems, 1u);
    EXPECT_STREQ(amount.funcList.funcCurrencyList[0].value, "2.20");
    const KivAttachStruct& file = *got.fieldValueList[1].value.u.attachVal;
    EXPECT_STREQ(file.name, "notes.txt");
    EXPECT_STREQ(file.filePath, "/tmp/notes.txt");
    EXPECT_EQ(file.origSize, 12);
    EXPECT_EQ(file.compSize, 6);
    ClientApiFreeFieldValueList(&got, false);
    ClientApiFreeEntryId(&id, false);
    ClientApiFreeStatusList(&status, false);
}

// Stores one text by a call, lists the names, then reads the new text back. The names are expected
// in alphabetical order: "farewell" was stored after "greeting" from SetUp and still comes first.
TEST_F(EmbeddedEntriesTest, NamedTextsAreListedReadAndKept)
{
    KivStatusList status{};
    ASSERT_EQ(ClientApiServerCall174(&m_control, "farewell", "bye", &status), 0);
    KivNameList names{};
    ASSERT_EQ(ClientApiServerCall172(&m_control, &names, &status), 0);
    EXPECT_EQ(Names(names), (std::vector<std::string>{"farewell", "greeting"}));
    ClientApiFreeNameList(&names, false);
    // The text is written into this array of the caller, so unlike the list of names it needs no
    // free call.
    char text[256];
    ASSERT_EQ(ClientApiServerCall173(&m_control, "farewell", text, &status), 0);
    EXPECT_STREQ(text, "bye");
    ClientApiFreeStatusList(&status, false);
}

// Each case pairs a call with the message number it must answer, and is built so that one thing
// alone is wrong with it. The count at the end shows that no refused call added or removed an
// entry.
TEST_F(EmbeddedEntriesTest, RefusalsAnswerTheirMessages)
{
    // One entry has to exist: it gives the cases a valid id, and lets the unknown id be missed in
    // a form that is not empty.
    const std::string made = Create(kSummary, Text("first"));
    KivEntryIdPart part{};
    // Only the characters of the id are copied, without a terminator. The zeroes the array was
    // initialised with end the text.
    std::memcpy(part, made.data(), made.size());
    const KivEntryIdStruct known{1, &part};
    KivEntryIdPart missingPart = "999";
    const KivEntryIdStruct missing{1, &missingPart};

    // This text has 34 bytes, against the 20 that Summary takes.
    const KivValueStruct tooLong = Text("a summary longer than twenty bytes");
    const KivValueStruct tooHigh = Integer(12);
    // The number 1 would fit the range of Priority. It is sent to Summary, a text field, so its
    // type is the only reason to refuse it.
    const KivValueStruct wrongType = Integer(1);
    // Differs from Create in that it expects nothing: it passes on the call's code and leaves the
    // status list to the caller, who has to look at the message in it. The id starts zeroed and is
    // freed whatever the code is.
    const auto withValue = [&](uint32_t field, const KivValueStruct& value, KivStatusList* status) {
        KivFieldValueStruct item{field, value};
        const KivFieldValueList values{1, &item};
        KivEntryIdStruct id{};
        const int32_t code = ClientApiCreateEntry(&m_control, "Ticket", &values, &id, status);
        ClientApiFreeEntryId(&id, false);
        return code;
    };
    // The form's fields have the ids 8 to 11, so 77 names none of them, here and in the sort
    // below.
    uint32_t unknownField[] = {77};
    const KivInternalIdList unknownFields{1, unknownField};
    // A qualifier of an operation that the server does not evaluate, and one comparing an
    // attachment.
    KivQualifierStruct fromField{KIV_COND_OP_FROM_FIELD, {}};
    KivAttachStruct attachment{};
    // The field and the value are both attachments, so the two sides agree in type and the refusal
    // is about comparing attachments at all.
    KivRelOpStruct relation{KIV_REL_OP_EQUAL, {}, {}};
    relation.operandLeft.tag = KIV_OPERAND_FIELD;
    relation.operandLeft.u.fieldId = kFile;
    relation.operandRight.tag = KIV_OPERAND_VALUE;
    relation.operandRight.u.value.dataType = KIV_DATA_TYPE_ATTACH;
    relation.operandRight.u.value.u.attachVal = &attachment;
    KivQualifierStruct byAttachment{KIV_COND_OP_REL_OP, {}};
    byAttachment.u.relOp = &relation;
    KivSortStruct byUnknown{77, KIV_SORT_ASCENDING};
    const KivSortList unknownSort{1, &byUnknown};
    // Lists with either a qualifier or a sort, null for the one a case leaves out. The entries are
    // freed here, since only the code and the status matter to the cases.
    const auto list = [&](const KivQualifierStruct* qualifier, const KivSortList* sort, KivStatusList* status) {
        KivEntryListList out{};
        const int32_t code =
            ClientApiGetListEntry(&m_control, "Ticket", qualifier, nullptr, sort, 0, 0, 0, &out, nullptr, status);
        ClientApiFreeEntryList(&out, false);
        return code;
    };
    // At 15 bytes this text fits Summary and has the right type. Sent to field 77 it is refused
    // for the field alone, and searched for in Summary it is refused because the one entry holds
    // "first".
    const KivValueStruct summary = Text("nothing like it");
    KivFieldValueStruct byValue{kSummary, summary};
    const KivFieldValueList noMatch{1, &byValue};
    const KivEntryIdStruct noId{0, nullptr};

    // The lambdas capture the structures above by reference, so those must stay alive until the
    // whole table has run. Places for results are null in many cases, as a refused call has no
    // result to give.
    ExpectRefusals({
        {"read on an unknown form",
            [&](KivStatusList* s) { return ClientApiGetEntry(&m_control, "Nope", &known, nullptr, nullptr, s); },
            KIV_MSG_NO_SUCH_FORM},
        {"list of an unknown form",
            [&](KivStatusList* s) {
                return ClientApiGetListEntry(&m_control, "Nope", nullptr, nullptr, nullptr, 0, 0, 0, nullptr, nullptr, s);
            },
            KIV_MSG_NO_SUCH_FORM},
        {"read of an unknown field",
            [&](KivStatusList* s) { return ClientApiGetEntry(&m_control, "Ticket", &known, &unknownFields, nullptr, s); },
            KIV_EMBEDDED_MSG_NO_FIELD},
        {"a value for an unknown field", [&](KivStatusList* s) { return withValue(77, summary, s); },
            KIV_EMBEDDED_MSG_NO_FIELD},
        {"a sort by an unknown field", [&](KivStatusList* s) { return list(nullptr, &unknownSort, s); },
            KIV_EMBEDDED_MSG_NO_FIELD},
        {"read of an unknown entry",
            [&](KivStatusList* s) { return ClientApiGetEntry(&m_control, "Ticket", &missing, nullptr, nullptr, s); },
            KIV_EMBEDDED_MSG_NO_ENTRY},
        {"change of an unknown entry",
            [&](KivStatusList* s) { return ClientApiSetEntry(&m_control, "Ticket", &missing, &noMatch, 0, 0, s); },
            KIV_EMBEDDED_MSG_NO_ENTRY},
        {"deletion of an unknown entry",
            [&](KivStatusList* s) { return ClientApiDeleteEntry(&m_control, "Ticket", &missing, 0, s); },
            KIV_EMBEDDED_MSG_NO_ENTRY},
        {"values that no entry holds",
            [&](KivStatusList* s) {
                return ClientApiGetEntryByValues(&m_control, "Ticket", &noId, &noMatch, nullptr, nullptr, s);
            },
            KIV_EMBEDDED_MSG_NO_ENTRY},
        {"a value of another data type", [&](KivStatusList* s) { return withValue(kSummary, wrongType, s); },
            KIV_EMBEDDED_MSG_WRONG_TYPE},
        {"a text longer than its field", [&](KivStatusList* s) { return withValue(kSummary, tooLong, s); },
            KIV_EMBEDDED_MSG_OUT_OF_LIMITS},
        {"a number outside its range", [&](KivStatusList* s) { return withValue(kPriority, tooHigh, s); },
            KIV_EMBEDDED_MSG_OUT_OF_LIMITS},
        {"a qualifier operation not evaluated", [&](KivStatusList* s) { return list(&fromField, nullptr, s); },
            KIV_EMBEDDED_MSG_BAD_QUALIFIER},
        {"a comparison of attachments", [&](KivStatusList* s) { return list(&byAttachment, nullptr, s); },
            KIV_EMBEDDED_MSG_BAD_QUALIFIER},
        {"a text name not held",
            [&](KivStatusList* s) {
                char text[256];
                return ClientApiServerCall173(&m_control, "unknown", text, s);
            },
            KIV_EMBEDDED_MSG_NO_NAME},
    });
    // The one entry is the "first" made at the start of the test. It is counted in the model
    // itself, not through another call.
    EXPECT_EQ(CKivEmbeddedDirectory::Instance().FindServer("alpha")->Lock()->GetForms().CountEntries("Ticket"), 1u);
}

// An equality between a text field and a text, alone or AND-ed with other parts, is answered
// from the form's index; the answer (entries, their order, the count, the window) is the one
// the scan gives for the same qualifier under a double NOT, before and after the entries
// change through the calls and directly in the model.
TEST_F(EmbeddedEntriesTest, TextEqualitiesAnswerAsTheScanDoes)
{
    // Sends only the values given; the others of the entry stay. That is how e3 below gets a
    // priority and still counts as an "alpha".
    const auto setValues = [&](const std::string& entry, const std::vector<KivFieldValueStruct>& items) {
        KivEntryIdPart part{};
        std::memcpy(part, entry.data(), entry.size());
        const KivEntryIdStruct id{1, &part};
        const KivFieldValueList values{static_cast<uint32_t>(items.size()), const_cast<KivFieldValueStruct*>(items.data())};
        KivStatusList status{};
        EXPECT_EQ(ClientApiSetEntry(&m_control, "Ticket", &id, &values, 0, 0, &status), 0);
        ClientApiFreeStatusList(&status, false);
    };
    // After these lines e1 is alpha with priority 5, e2 is beta without a priority, e3 is alpha
    // with priority 2, and a fourth entry has priority 2 but no summary. The fourth matches one
    // half of the AND-ed qualifiers, so it shows whether both halves are applied.
    const std::string e1 = Create(kSummary, Text("alpha"));
    const std::string e2 = Create(kSummary, Text("beta"));
    const std::string e3 = Create(kSummary, Text("alpha"));
    Create(kPriority, Integer(2));
    setValues(e3, {{kPriority, Integer(2)}});
    setValues(e1, {{kPriority, Integer(5)}});

    KivRelOpStruct isAlpha{KIV_REL_OP_EQUAL, {}, {}};
    isAlpha.operandLeft.tag = KIV_OPERAND_FIELD;
    isAlpha.operandLeft.u.fieldId = kSummary;
    isAlpha.operandRight.tag = KIV_OPERAND_VALUE;
    isAlpha.operandRight.u.value = Text("alpha");
    // The same comparison with its sides exchanged, "alpha" = field. It must be recognised in this
    // form too.
    KivRelOpStruct alphaIs{KIV_REL_OP_EQUAL, isAlpha.operandRight, isAlpha.operandLeft};
    // A copy of the structure, so the new text on the next line leaves isAlpha as it was.
    KivRelOpStruct isNone = isAlpha;
    isNone.operandRight.u.value = Text("none");
    KivRelOpStruct isTwo{KIV_REL_OP_EQUAL, {}, {}};
    isTwo.operandLeft.tag = KIV_OPERAND_FIELD;
    isTwo.operandLeft.u.fieldId = kPriority;
    isTwo.operandRight.tag = KIV_OPERAND_VALUE;
    isTwo.operandRight.u.value = Integer(2);
    // The qualifier keeps the address of the relation, which is why the parameter is a reference:
    // with a parameter by value the pointer would dangle once the lambda returned.
    const auto relation = [](KivRelOpStruct& r) {
        KivQualifierStruct q{KIV_COND_OP_REL_OP, {}};
        q.u.relOp = &r;
        return q;
    };
    KivQualifierStruct alpha = relation(isAlpha);
    KivQualifierStruct alphaLeft = relation(alphaIs);
    KivQualifierStruct none = relation(isNone);
    KivQualifierStruct two = relation(isTwo);
    // Both AND qualifiers share the parts alpha and two by pointer and differ only in their order,
    // so the text equality is met once as the left part and once as the right.
    KivQualifierStruct alphaAndTwo{KIV_COND_OP_AND, {}};
    alphaAndTwo.u.andOr = {&alpha, &two};
    KivQualifierStruct twoAndAlpha{KIV_COND_OP_AND, {}};
    twoAndAlpha.u.andOr = {&two, &alpha};
    KivSortStruct byPriority{kPriority, KIV_SORT_DESCENDING};
    const KivSortList sort{1, &byPriority};

    // What one listing answered, reduced to what can be compared: the ids in their order and the
    // number of matches. The defaulted operator compares both, so a wrong count fails even when
    // the ids agree.
    struct Answer
    {
        std::vector<std::string> ids;
        uint32_t matches = 0;
        bool operator==(const Answer&) const = default;
    };
    // Runs one listing. With scan set, the qualifier is wrapped in two NOTs, which leaves its
    // meaning alone but hides the equality at its top. A maximum of 0 sets no limit: the calls
    // below with 0 and 0 expect all matches.
    const auto list = [&](KivQualifierStruct* qualifier, bool scan, const KivSortList* order, uint32_t first,
                          uint32_t maximum) {
        KivQualifierStruct inner{KIV_COND_OP_NOT, {}};
        inner.u.notQual = qualifier;
        KivQualifierStruct outer{KIV_COND_OP_NOT, {}};
        outer.u.notQual = &inner;
        KivEntryListList out{};
        KivStatusList status{};
        Answer answer;
        EXPECT_EQ(ClientApiGetListEntry(&m_control, "Ticket", scan ? &outer : qualifier, nullptr, order, first,
                      maximum, 0, &out, &answer.matches, &status),
            0);
        for (uint32_t i = 0; i < out.numItems; ++i) {
            // Copies the id out of the answer, which is freed right after the loop.
            answer.ids.emplace_back(out.entryList[i].entryId.entryIdList[0]);
        }
        ClientApiFreeEntryList(&out, false);
        ClientApiFreeStatusList(&status, false);
        return answer;
    };
    struct Case
    {
        const char* what;
        KivQualifierStruct* qualifier;
        const KivSortList* order;
        uint32_t first;
        uint32_t maximum;
    };
    // The table holds pointers to the qualifiers, so the same seven listings can be repeated after
    // each change to the entries.
    const Case cases[] = {
        {"field = text", &alpha, nullptr, 0, 0},
        {"text = field", &alphaLeft, nullptr, 0, 0},
        {"a text no entry holds", &none, nullptr, 0, 0},
        {"AND-ed after", &alphaAndTwo, nullptr, 0, 0},
        {"AND-ed before", &twoAndAlpha, nullptr, 0, 0},
        {"sorted", &alpha, &sort, 0, 0},
        {"a window", &alpha, nullptr, 1, 1},
    };
    // Agreement alone would also hold if both ways were wrong in the same manner. Therefore each
    // stage below follows it with a check of ids that are spelled out.
    const auto expectSame = [&](const char* when) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(when) + ": " + c.what);
            EXPECT_EQ(list(c.qualifier, false, c.order, c.first, c.maximum),
                list(c.qualifier, true, c.order, c.first, c.maximum));
        }
    };

    expectSame("as made");
    EXPECT_EQ(list(&alpha, false, nullptr, 0, 0).ids, (std::vector<std::string>{e1, e3}));
    // Descending by priority puts e1 (5) before e3 (2), which here is also the order without a
    // sort.
    EXPECT_EQ(list(&alpha, false, &sort, 0, 0).ids, (std::vector<std::string>{e1, e3}));
    // e1 is alpha but has priority 5, and the fourth entry has priority 2 but no summary, so e3
    // alone passes both parts.
    EXPECT_EQ(list(&alphaAndTwo, false, nullptr, 0, 0).ids, (std::vector<std::string>{e3}));

    // One entry joins the matches and one leaves them: e2 turns from beta to alpha, and the zeroed
    // value takes the summary away from e1. The answer moves from e1, e3 to e2, e3.
    setValues(e2, {{kSummary, Text("alpha")}});
    setValues(e1, {{kSummary, KivValueStruct{}}});
    expectSame("changed by the calls");
    EXPECT_EQ(list(&alpha, false, nullptr, 0, 0).ids, (std::vector<std::string>{e2, e3}));

    KivEntryIdPart part{};
    std::memcpy(part, e3.data(), e3.size());
    const KivEntryIdStruct third{1, &part};
    KivStatusList status{};
    // The deletion takes a match out of the middle of the entries and the creation adds one at the
    // end, so positions noted earlier no longer fit. The matches become e2 and e5.
    ASSERT_EQ(ClientApiDeleteEntry(&m_control, "Ticket", &third, 0, &status), 0);
    ClientApiFreeStatusList(&status, false);
    const std::string e5 = Create(kSummary, Text("alpha"));
    expectSame("after a deletion and a creation");
    EXPECT_EQ(list(&alpha, false, nullptr, 0, 0).ids, (std::vector<std::string>{e2, e5}));

    {
        auto model = CKivEmbeddedDirectory::Instance().FindServer("alpha")->Lock();
        CKivEmbeddedForm* form = model->GetForms().Find("Ticket");
        ASSERT_NE(form, nullptr);
        // Positions 0 and 1 are e1 and e2. The order of the two lines counts: e1 takes over
        // "alpha" before e2 is given "gamma". The number of entries stays at four, so a stale
        // index could not be told by the count, and the answer must change from e2, e5 to e1, e5.
        form->entries[0].values[kSummary] = form->entries[1].values[kSummary];
        form->entries[1].values[kSummary].text = "gamma";
    }
    expectSame("changed in the model");
    EXPECT_EQ(list(&alpha, false, nullptr, 0, 0).ids, (std::vector<std::string>{e1, e5}));
}

// The reads by id find each entry from the form's index: the entry of the id, before and after
// entries are made, deleted and reordered through the calls and directly in the model, and
// "no entry" for an id that is gone.
TEST_F(EmbeddedEntriesTest, ReadsByIdFindTheEntryAsTheEntriesChange)
{
    // The returned structure points at the caller's part, which therefore has to live as long as
    // the id is used. The array is cleared first because callers hand it over uninitialised and
    // the copy brings no terminator.
    const auto idOf = [](const std::string& entry, KivEntryIdPart& part) {
        std::memset(part, 0, sizeof part);
        std::memcpy(part, entry.data(), entry.size());
        return KivEntryIdStruct{1, &part};
    };
    // The summary that GetEntry answers for the entry, or "none" with the refusal's number.
    const auto summary = [&](const std::string& entry) {
        KivEntryIdPart part;
        const KivEntryIdStruct id = idOf(entry, part);
        KivFieldValueList values{};
        KivStatusList status{};
        std::string answer = "none";
        if (ClientApiGetEntry(&m_control, "Ticket", &id, nullptr, &values, &status) == 0) {
            for (uint32_t i = 0; i < values.numItems; ++i) {
                if (values.fieldValueList[i].fieldId == kSummary) {
                    answer = values.fieldValueList[i].value.u.charVal;
                }
            }
        } else {
            EXPECT_EQ(status.numItems, 1u);
            EXPECT_EQ(status.statusList[0].messageNum, KIV_EMBEDDED_MSG_NO_ENTRY);
        }
        ClientApiFreeFieldValueList(&values, false);
        ClientApiFreeStatusList(&status, false);
        return answer;
    };
    // Which of the entries GetMultipleEntries finds.
    const auto exist = [&](const std::vector<std::string>& entries) {
        // Sized in full before the loop, because each id points into this vector and growing it
        // would move the parts away from under those pointers.
        std::vector<KivEntryIdPart> parts(entries.size());
        std::vector<KivEntryIdStruct> ids;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            ids.push_back(idOf(entries[i], parts[i]));
        }
        const KivEntryIdList list{static_cast<uint32_t>(ids.size()), ids.data()};
        KivBooleanList found{};
        KivFieldValueListList values{};
        KivStatusList status{};
        // The call succeeds even when some of the ids have no entry. Such a gap shows as 0 at its
        // position in the boolean list.
        EXPECT_EQ(ClientApiGetMultipleEntries(&m_control, "Ticket", &list, nullptr, &found, &values, &status), 0);
        std::vector<int> answer(found.booleanList, found.booleanList + found.numItems);
        ClientApiFreeBooleanList(&found, false);
        ClientApiFreeFieldValueListList(&values, false);
        ClientApiFreeStatusList(&status, false);
        return answer;
    };

    const std::string e1 = Create(kSummary, Text("one"));
    const std::string e2 = Create(kSummary, Text("two"));
    const std::string e3 = Create(kSummary, Text("three"));
    EXPECT_EQ(summary(e2), "two");
    EXPECT_EQ(summary(e3), "three");
    EXPECT_EQ(summary("999"), "none");

    KivEntryIdPart part;
    const KivEntryIdStruct second = idOf(e2, part);
    KivStatusList status{};
    // Deleting the middle entry moves e3 from position 1 to position 0 + 1 of the remaining pair's
    // end, that is from third to second place, and e4 then brings the count back to three. An
    // index that watched only the count would now look for e3 in the wrong place.
    ASSERT_EQ(ClientApiDeleteEntry(&m_control, "Ticket", &second, 0, &status), 0);
    ClientApiFreeStatusList(&status, false);
    const std::string e4 = Create(kSummary, Text("four"));
    EXPECT_EQ(summary(e2), "none");
    EXPECT_EQ(summary(e3), "three");
    EXPECT_EQ(summary(e4), "four");
    EXPECT_EQ(exist({e1, e2, e4}), (std::vector<int>{1, 0, 1}));

    {
        auto model = CKivEmbeddedDirectory::Instance().FindServer("alpha")->Lock();
        CKivEmbeddedForm* form = model->GetForms().Find("Ticket");
        ASSERT_NE(form, nullptr);
        // The entries stand as e1, e3, e4. The swap makes that e4, e3, e1, and the next line gives
        // e3 another id, all without a change in their number. So e1 and e4 must be found at new
        // places, the old id of e3 must be gone, and the new id must answer "three".
        std::swap(form->entries[0], form->entries[2]);
        form->entries[1].id = "000000000000077";
    }
    EXPECT_EQ(summary(e1), "one");
    EXPECT_EQ(summary(e4), "four");
    EXPECT_EQ(summary(e3), "none");
    EXPECT_EQ(summary("000000000000077"), "three");
}

} // namespace kivops_entry_test
