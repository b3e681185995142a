/*
 * Checks how CKivServer lists forms: by selection and filter, by the fields they contain, and from
 * the name lists it keeps between calls. MakeForms fills an embedded server of a given version
 * with forms of several types and creates the CKivServer under test. RefreshFormNameCaches fills
 * pairs of name and label lists, which GetCachedFormNames and an unforced GetFormNames may answer
 * from as long as the query matches. Whether a list was kept or asked for again cannot be seen in
 * the names, so the tests count recorded calls: GetListSchema for plain lists,
 * GetListSchemaWithProperty for the pairs.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objectmodel/core/kvfobject.h"
#include "objectmodel/core/kvfpropids.h"
#include "objectmodel/server/kivserver.h"
#include "platform/kivapi/kivapi.h"
#include "tests/support/kivembeddedfixture.h"

namespace kivserver_formnames_test {

constexpr int32_t kLabelProperty = 90005;

CKivEmbeddedProp TextProp(uint32_t id, const std::string& text)
{
    CKivEmbeddedProp prop;
    prop.id = id;
    prop.dataType = KIV_DATA_TYPE_CHAR;
    prop.text = text;
    return prop;
}

CKivEmbeddedProp NumberProp(uint32_t id, int32_t number)
{
    CKivEmbeddedProp prop;
    prop.id = id;
    prop.dataType = KIV_DATA_TYPE_INTEGER;
    prop.number = number;
    return prop;
}

// An error object that counts how often it was told of a failure.
class CountingError : public CKivError
{
public:
    // The count rises with each call of GetCode, so the totals the tests expect hold as long as
    // the server object calls it once per failed request.
    int GetCode() override
    {
        ++told;
        return 0;
    }
    int told = 0;
};

// Forms of each type: "T1 ..." of type 1, "T2 ..." of type 2 and so on, some hidden, some
// readable by group 12 only (the user is not in it), some with filter properties and a label
// (property 90005) for the second name list.
class ServerFormNamesTest : public CKivEmbeddedFixture
{
protected:
    // The order matters: version and forms are in place before the CKivServer is made, and the
    // call log is cleared last so that counts start at 0 for the test itself.
    void MakeForms(const char* version)
    {
        CKivEmbeddedServer& embedded = MakeServer();
        embedded.Lock()->SetInfoItem(KIV_SERVER_INFO_VERSION, CKivEmbeddedValue::Text(version));
        Put(embedded, "T1 Orders", 1, false, {TextProp(KIV_PROPERTY_NAME_TEXT, "sales"), TextProp(kLabelProperty, "Orders label")});
        Put(embedded, "T1 Audit", 1, true, {TextProp(KIV_PROPERTY_NAME_TEXT, "sales"), NumberProp(KIV_PROPERTY_NUMBER_FILTER, 7)});
        Put(embedded, "T1 Payroll", 1, false, {TextProp(kLabelProperty, "Payroll label")}, {12});
        Put(embedded, "T2 Joined", 2, false, {NumberProp(KIV_PROPERTY_NUMBER_FILTER, 7)});
        Put(embedded, "T3 Display", 3, false, {});
        Put(embedded, "T6 Vendor", 6, false, {TextProp(KIV_PROPERTY_NAME_TEXT, "sales")});
        Put(embedded, "T8 View", 8, false, {});
        m_server = std::make_unique<CKivServer>("alpha", "demo", "secret");
        CKivEmbeddedDirectory::Instance().ClearCallLog();
    }

    // Without groups a form stays readable for the user. "T1 Payroll" is the one form given a
    // group, which makes it the one that pruning removes.
    static void Put(CKivEmbeddedServer& embedded, const char* name, uint32_t type, bool hidden,
        std::vector<CKivEmbeddedProp> properties, std::vector<uint32_t> groups = {})
    {
        CKivEmbeddedForm form{name, type, hidden, 100};
        form.properties = std::move(properties);
        form.groups = std::move(groups);
        embedded.Lock()->PutForm(form);
    }

    void TearDown() override
    {
        // The CKivServer goes first, while the embedded server it talks to is still set up; the
        // base class cleans up afterwards.
        m_server.reset();
        CKivEmbeddedFixture::TearDown();
    }

    static CKivEmbeddedServer& Embedded() { return *CKivEmbeddedDirectory::Instance().FindServer("alpha"); }

    // For reads that are meant to succeed, since it expects true. The "stale" entry must be gone
    // from the result, which shows that GetFormNames replaces the list and does not append. The
    // prune argument is passed for both of the flags that pruning needs.
    std::vector<std::string> FormNames(unsigned selection, bool hidden = false, bool prune = false, bool force = true,
        const char* propText = nullptr, int32_t propValue = 0)
    {
        CKivNameList out;
        EXPECT_TRUE(out.Add(CKivNameType("stale")));
        EXPECT_TRUE(m_server->GetFormNames(out, selection, nullptr, hidden, prune, prune, 0, force, propText, propValue));
        return Names(out);
    }

    std::unique_ptr<CKivServer> m_server;
};

TEST_F(ServerFormNamesTest, TheSelectionDecidesTheTypesAskedByServerVersion)
{
    struct Case
    {
        const char* version;
        unsigned selection;
        std::vector<std::string> names;
    };
    // The same selection shrinks with the version. Selection 6 asks for types 1, 2, 3, 6 and 8 at
    // 5.0, for 1, 2 and 6 at 4.5, and for 1 and 2 at 3.2. Selection 4 differs from 6 by leaving
    // out type 6. A selection that matches no type, such as 7, still succeeds and gives an empty
    // list.
    const Case cases[] = {
        {"5.0", 0, {"T1 Orders", "T1 Payroll"}},
        {"5.0", 1, {"T2 Joined"}},
        {"5.0", 2, {"T8 View"}},
        {"5.0", 3, {"T3 Display"}},
        {"5.0", 4, {"T1 Orders", "T1 Payroll", "T2 Joined", "T3 Display", "T8 View"}},
        {"5.0", 5, {"T6 Vendor"}},
        {"5.0", 6, {"T1 Orders", "T1 Payroll", "T2 Joined", "T3 Display", "T6 Vendor", "T8 View"}},
        {"5.0", 7, {}},
        {"4.5", 2, {}},
        {"4.5", 4, {"T1 Orders", "T1 Payroll", "T2 Joined"}},
        {"4.5", 6, {"T1 Orders", "T1 Payroll", "T2 Joined", "T6 Vendor"}},
        {"3.2", 5, {}},
        {"3.2", 6, {"T1 Orders", "T1 Payroll", "T2 Joined"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " selection " + std::to_string(c.selection));
        // Starts each case with a new server and an empty log; otherwise the calls of earlier
        // cases would be counted in the comparison with count below.
        CKivEmbeddedDirectory::Instance().Reset();
        MakeForms(c.version);
        // Sorted, one call per type asked.
        EXPECT_EQ(FormNames(c.selection), c.names);
        uint32_t* codes = nullptr;
        CKivNameList** caches = nullptr;
        // Hands back two arrays that the caller releases with free. The lists that the second
        // array points to are not the caller's to release.
        const unsigned count = m_server->GetFormTypeSelection(c.selection, &codes, &caches);
        std::free(codes);
        std::free(caches);
        EXPECT_EQ(Calls("GetListSchema"), count);
    }
}

TEST_F(ServerFormNamesTest, HiddenFormsPropertyFiltersAndPruning)
{
    MakeForms("7.1");
    EXPECT_EQ(FormNames(0, true), (std::vector<std::string>{"T1 Audit", "T1 Orders", "T1 Payroll"}));
    // "sales" is set on Orders, Audit and Vendor, the number 7 on Audit and Joined. With both
    // filters a form has to match both, which leaves Audit. A null text and a value of 0 switch
    // the filters off.
    EXPECT_EQ(FormNames(6, true, false, true, "sales"), (std::vector<std::string>{"T1 Audit", "T1 Orders", "T6 Vendor"}));
    EXPECT_EQ(FormNames(6, true, false, true, nullptr, 7), (std::vector<std::string>{"T1 Audit", "T2 Joined"}));
    EXPECT_EQ(FormNames(6, true, false, true, "sales", 7), std::vector<std::string>{"T1 Audit"});
    // Pruning leaves out the form that the user may not read.
    EXPECT_EQ(FormNames(0, true, true), (std::vector<std::string>{"T1 Audit", "T1 Orders"}));
    // Both flags are needed.
    CKivNameList out;
    // With one of the two flags "T1 Payroll" stays in, so the count is 2, the same as without
    // pruning.
    ASSERT_TRUE(m_server->GetFormNames(out, 0, nullptr, false, true, false, 0, true, nullptr, 0));
    EXPECT_EQ(out.GetCount(), 2);
}

TEST_F(ServerFormNamesTest, KeptListsAnswerOnlyTheQueryThatFilledThem)
{
    MakeForms("7.1");
    CountingError error;
    ASSERT_TRUE(m_server->RefreshFormNameCaches(&error, false, false, false, 0, true, kLabelProperty));
    // One call for each of the types 1, 2, 3, 6 and 8; names and labels arrive together.
    EXPECT_EQ(Calls("GetListSchemaWithProperty"), 5u);
    // Compares pointers: the error object refers to the server's own last status, not to a copy of
    // it.
    EXPECT_EQ(error.GetStatusList(), m_server->GetLastStatus());
    const std::vector<std::string> all = {"T1 Orders", "T1 Payroll", "T2 Joined", "T3 Display", "T6 Vendor", "T8 View"};

    struct Case
    {
        const char* what;
        bool hidden;
        bool prune;
        bool force;
        const char* propText;
        std::vector<std::string> names;
        bool asks;
    };
    // The order of the rows matters. The last row repeats the first after four queries that had to
    // ask the server, and still needs no call, so those queries neither replaced the kept lists
    // nor made them invalid.
    const Case cases[] = {
        {"the same query", false, false, false, nullptr, all, false},
        {"a property filter", false, false, false, "sales", {"T1 Orders", "T6 Vendor"}, true},
        {"hidden forms", true, false, false, nullptr,
            {"T1 Audit", "T1 Orders", "T1 Payroll", "T2 Joined", "T3 Display", "T6 Vendor", "T8 View"}, true},
        {"pruned", false, true, false, nullptr,
            {"T1 Orders", "T2 Joined", "T3 Display", "T6 Vendor", "T8 View"}, true},
        {"forced", false, false, true, nullptr, all, true},
        {"the same query again", false, false, false, nullptr, all, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The count before the call, because the log runs on through all rows and a total would
        // not show which row asked.
        const std::size_t before = Calls("GetListSchema");
        EXPECT_EQ(FormNames(6, c.hidden, c.prune, c.force, c.propText), c.names);
        EXPECT_EQ(Calls("GetListSchema") > before, c.asks);
    }

    // None of those changed the kept pairs, which stay entry for entry.
    CKivNameList names;
    CKivNameList labels;
    ASSERT_TRUE(m_server->GetCachedFormNames(names, 0, kLabelProperty, labels, &error, false, false, false, 0, false));
    EXPECT_EQ(Names(names), (std::vector<std::string>{"T1 Orders", "T1 Payroll"}));
    EXPECT_EQ(Names(labels), (std::vector<std::string>{"Orders label", "Payroll label"}));
    // Still the 5 calls of the first refresh, so these names and labels came from the kept pairs.
    EXPECT_EQ(Calls("GetListSchemaWithProperty"), 5u);
    EXPECT_EQ(error.told, 0);

    // Another query of the kept pairs refreshes them; pruned, the second list loses the same
    // entries.
    ASSERT_TRUE(m_server->GetCachedFormNames(names, 0, kLabelProperty, labels, &error, false, true, true, 0, false));
    EXPECT_EQ(Names(names), std::vector<std::string>{"T1 Orders"});
    EXPECT_EQ(Names(labels), std::vector<std::string>{"Orders label"});
    // Five more calls although selection 0 covers type 1 alone: a refresh reads all types. That is
    // why the next request, for selection 6 with the same flags, needs no call.
    EXPECT_EQ(Calls("GetListSchemaWithProperty"), 10u);
    ASSERT_TRUE(m_server->GetCachedFormNames(names, 6, kLabelProperty, labels, &error, false, true, true, 0, false));
    // The six forms that are not hidden, less "T1 Payroll".
    EXPECT_EQ(names.GetCount(), 5);
    EXPECT_EQ(labels.GetCount(), 5);
    EXPECT_EQ(Calls("GetListSchemaWithProperty"), 10u);

    // Pruned kept lists answer a pruned GetFormNames, not an unpruned one.
    const std::size_t before = Calls("GetListSchema");
    // The kept lists were filled with the same pruning and the call is not forced, so it is
    // answered without asking the server.
    EXPECT_EQ(FormNames(0, false, true, false), std::vector<std::string>{"T1 Orders"});
    EXPECT_EQ(Calls("GetListSchema"), before);
}

TEST_F(ServerFormNamesTest, OnAVersion4ServerTheTypesItDoesNotKnowStayEmpty)
{
    MakeForms("4.5");
    CKivNameList names;
    CKivNameList labels;
    ASSERT_TRUE(m_server->GetCachedFormNames(names, 4, kLabelProperty, labels, nullptr, false, false, false, 0, false));
    EXPECT_EQ(Names(names), (std::vector<std::string>{"T1 Orders", "T1 Payroll", "T2 Joined"}));
    // "T2 Joined" has no label property and gets an empty entry. Dropping it would shift later
    // labels against their names, because the two lists are matched by position.
    EXPECT_EQ(Names(labels), (std::vector<std::string>{"Orders label", "Payroll label", ""}));
    // Types 1, 2 and 6. The refresh reads type 6 although selection 4 does not use it, and sends
    // nothing for types 3 and 8.
    EXPECT_EQ(Calls("GetListSchemaWithProperty"), 3u);
}

TEST_F(ServerFormNamesTest, AFailedReadLeavesNothingHalfDone)
{
    MakeForms("7.1");
    CountingError error;
    // The second type of the selection is refused: out is empty.
    Embedded().FailNext("GetListSchema", 0, {});
    // The result armed just before has code 0 and lets the first call through, so this refusal
    // meets the second type. The names already read for type 1 must not remain in out.
    Embedded().FailNext("GetListSchema", 2, {{2, 8900, "list refused", ""}});
    CKivNameList out;
    EXPECT_FALSE(m_server->GetFormNames(out, 6, &error, false, false, false, 0, true, nullptr, 0));
    EXPECT_EQ(out.GetCount(), 0);
    EXPECT_EQ(error.told, 1);
    EXPECT_EQ(Numbers(*error.GetStatusList()), std::vector<int32_t>{8900});

    // A refresh that fails part way leaves the pairs invalid: the next request refreshes.
    ASSERT_TRUE(m_server->RefreshFormNameCaches(&error, false, false, false, 0, true, kLabelProperty));
    Embedded().FailNext("GetListSchemaWithProperty", 0, {});
    Embedded().FailNext("GetListSchemaWithProperty", 2, {{2, 8901, "list refused", ""}});
    EXPECT_FALSE(m_server->RefreshFormNameCaches(&error, false, false, false, 0, true, kLabelProperty));
    EXPECT_EQ(error.told, 2);
    CKivNameList labels;
    // Not forced, yet the half-refreshed lists may not be used. The names come from GetListSchema
    // calls, which do not enter the total checked below.
    EXPECT_EQ(FormNames(6, false, false, false).size(), 6u);
    ASSERT_TRUE(m_server->GetCachedFormNames(out, 6, kLabelProperty, labels, nullptr, false, false, false, 0, false));
    EXPECT_EQ(out.GetCount(), 6);
    // Five calls of the good refresh, two of the failed one (one let through, one refused), and
    // five of the refresh that the invalid pairs made necessary.
    EXPECT_EQ(Calls("GetListSchemaWithProperty"), 5u + 2u + 5u);

    // One type: names and names2 stay as they were.
    CKivNameList names;
    EXPECT_TRUE(names.Add(CKivNameType("kept")));
    // Empties the list first, since it still holds the labels of the request above.
    labels.Free(true);
    EXPECT_TRUE(labels.Add(CKivNameType("kept label")));
    Embedded().FailNext("GetListSchemaWithProperty", 2, {{2, 8902, "list refused", ""}});
    EXPECT_FALSE(m_server->GetFormNamesOfType(1, names, nullptr, false, false, false, 0, true, 0, labels));
    EXPECT_EQ(Names(names), std::vector<std::string>{"kept"});
    EXPECT_EQ(Names(labels), std::vector<std::string>{"kept label"});
}

TEST_F(ServerFormNamesTest, PruningRemovesEveryFormNotReadCleanlyFromBothLists)
{
    MakeForms("7.1");
    // The first is read with a warning, the second refused (no access), the fourth unknown.
    CKivNameList names;
    CKivNameList labels;
    // Names and labels are built in step, so entry n of one belongs to entry n of the other, as
    // the removal from both lists requires.
    for (const char* name : {"T1 Orders", "T1 Payroll", "T2 Joined", "Missing"}) {
        EXPECT_TRUE(names.Add(CKivNameType(name)));
        EXPECT_TRUE(labels.Add(CKivNameType((std::string(name) + " label").c_str())));
    }
    Embedded().FailNext("GetSchema", 1, {{1, 8903, "read with a warning", ""}});
    // Returns true although three of the four entries go: a form that cannot be read is a result
    // here, not a failure.
    EXPECT_TRUE(m_server->RemoveUnreadableForms(names, true, &labels));
    EXPECT_EQ(Names(names), std::vector<std::string>{"T2 Joined"});
    EXPECT_EQ(Names(labels), (std::vector<std::string>{"T2 Joined label"}));
    EXPECT_EQ(Calls("GetSchema"), 4u);
    // The last read's status is the last status.
    EXPECT_EQ(Numbers(*m_server->GetLastStatus()), std::vector<int32_t>{303});
}

TEST_F(ServerFormNamesTest, FormsByFieldIdsAndTheFieldIdsOfAForm)
{
    MakeForms("7.1");
    CKivEmbeddedServer& embedded = Embedded();
    CKivEmbeddedForm withFields{"Tickets", 1, false, 100, {{8}, {536870913}, {2}}};
    embedded.Lock()->PutForm(withFields);
    CKivEmbeddedForm hidden{"Archive", 1, true, 100, {{2}, {8}}};
    embedded.Lock()->PutForm(hidden);

    // Both forms contain these two fields, "Tickets" as 8 then 2 with another field between,
    // "Archive" as 2 then 8. Neither the order nor additional fields keep a form from matching.
    uint32_t wanted[] = {8, 2};
    KivInternalIdList fieldIds{2, wanted};
    CKivNameList out;
    CountingError error;
    ASSERT_TRUE(m_server->GetFormNamesByFieldIds(&fieldIds, out, &error, 0));
    EXPECT_EQ(Names(out), (std::vector<std::string>{"Tickets", "Archive"})) << "the server's order, hidden too";
    embedded.FailNext("GetListSchema", 2, {{2, 8900, "list refused", ""}});
    EXPECT_FALSE(m_server->GetFormNamesByFieldIds(&fieldIds, out, &error, 0));
    // A refusal leaves the two names of the read before in place, unlike GetFormNames, which
    // empties its list.
    EXPECT_EQ(out.GetCount(), 2);
    EXPECT_EQ(error.told, 1);

    CKivInternalIdList ids;
    ASSERT_TRUE(m_server->GetFormFieldIds(CKivNameType("Tickets"), ids, 1, 0));
    ASSERT_EQ(ids.GetCount(), 3);
    EXPECT_EQ(ids.GetAt(0)->GetId(), 8u);
    EXPECT_EQ(ids.GetAt(1)->GetId(), 536870913u);
    EXPECT_EQ(ids.GetAt(2)->GetId(), 2u);

    const std::size_t before = Calls("GetListField");
    EXPECT_FALSE(m_server->GetFormFieldIds(CKivNameType(""), ids, 1, 0));
    EXPECT_EQ(Calls("GetListField"), before);
    EXPECT_EQ(ids.GetCount(), 3) << "an empty name changes nothing";
    EXPECT_FALSE(m_server->GetFormFieldIds(CKivNameType("Missing"), ids, 1, 0));
    // An unknown name does reach the server and empties the ids, whereas the empty name above was
    // turned down before any call.
    EXPECT_EQ(ids.GetCount(), 0);
    EXPECT_EQ(Numbers(*m_server->GetLastStatus()), std::vector<int32_t>{303});
    embedded.FailNext("GetListField", 2, {{2, 8900, "refused", ""}});
    EXPECT_FALSE(m_server->GetFormFieldIds(CKivNameType("Tickets"), ids, 1, 0));

    // Created without server, user or password, so its requests fail. GetFormNames still empties
    // out, which held two names until now.
    CKivServer unnamed(nullptr, nullptr, nullptr);
    EXPECT_FALSE(unnamed.GetFormNames(out, 6, nullptr, false, false, false, 0, true, nullptr, 0));
    EXPECT_EQ(out.GetCount(), 0);
    EXPECT_FALSE(unnamed.GetFormNamesByFieldIds(&fieldIds, out, nullptr, 0));
}

TEST_F(ServerFormNamesTest, CheckFormExistsAsksTheServerAndTakesItsStatus)
{
    MakeForms("7.1");
    CKivEmbeddedServer& embedded = Embedded();
    struct Case {
        const char* form;
        int32_t faultCode;  // 0: no fault armed
        bool exists;
        std::vector<int32_t> status;
    };
    // The answer follows the severity of the reply: with code 1, a warning, the form counts as
    // present and the message is passed on; with code 2 it counts as absent, even though "T1
    // Orders" is there.
    const Case cases[] = {
        {"T1 Orders", 0, true, {}},
        {"T1 Audit", 0, true, {}},  // hidden forms are there too
        {"Missing", 0, false, {303}},
        {"T1 Orders", 1, true, {8901}},
        {"T1 Orders", 2, false, {8900}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.form) + " " + std::to_string(c.faultCode));
        if (c.faultCode != 0) {
            embedded.FailNext("GetSchema", c.faultCode, {{static_cast<uint32_t>(c.faultCode), c.faultCode == 1 ? 8901 : 8900, "told", ""}});
        }
        CKivStatusList status;
        // A leftover note that must be gone afterwards, also in the rows that expect an empty
        // status.
        status.AddStatus(1, CKivStatusStruct::kNote);
        const std::size_t before = Calls("GetSchema");
        EXPECT_EQ(m_server->CheckFormExists(c.form, &status), c.exists);
        // Exactly one read per question, so the answer comes from the server and not from a kept
        // list.
        EXPECT_EQ(Calls("GetSchema"), before + 1);
        EXPECT_EQ(Numbers(status), c.status);
    }
    EXPECT_FALSE(m_server->CheckFormExists("Missing", nullptr));
    EXPECT_EQ(m_server->GetLastStatus()->GetCount(), 0) << "the last status stays out of it";
}

}  // namespace kivserver_formnames_test
