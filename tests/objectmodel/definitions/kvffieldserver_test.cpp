// Fields on the embedded server: created from definition text, read back one by one and all
// at once, changed, saved with their display instances, and deleted; every call's refusal.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objectmodel/core/kvfprop.h"
#include "objectmodel/definitions/kvfatt.h"
#include "objectmodel/definitions/kvffield.h"
#include "objectmodel/definitions/kvffieldlist.h"
#include "objectmodel/definitions/kvfschma.h"
#include "objectmodel/definitions/kvftable.h"
#include "objectmodel/server/kivserver.h"
#include "objectmodel/values/kvfqual.h"
#include "platform/kivapi/kivapi.h"
#include "tests/support/exactcopy.h"
#include "tests/support/formtext.h"
#include "tests/support/kivembeddedfixture.h"

namespace kvffieldserver_test {

using formtext::kFirstView;
using formtext::kSecondView;
using formtext::Line;

// A form with a field of every kind that definition text holds.
std::string FormText()
{
    // Only the lines passed here differ from the shared text. In the backslash lists a leading
    // count says how many pairs follow: "2\USD\2\EUR\2\" holds two pairs, "1\USD\2\" one. A count
    // that disagrees with its pairs would make the text malformed.
    return "begin schema\n" + Line("   name           : ", "Orders") +
           formtext::EveryKindOfField({
               .characterLines = "   pattern        : [a-z]\n   option         : 1\n   create-mode    : 2\n",
               .tableQuery = formtext::OpenQuery(),
               .currencyLines = "   precision      : 3\n   allow-codes    : 2\\USD\\2\\EUR\\2\\\n"
                                "   func-codes     : 1\\USD\\2\\\n",
           }) +
           "end\n";
}

// Turns a field into its definition text, so that one string comparison covers whatever
// WriteDefinition emits. Help text, permissions and create mode are compared separately by the
// caller.
std::string Written(CKivBaseField& field)
{
    CGNString text;
    field.WriteDefinition(text);
    return text.CStr();
}

// Gives each test an embedded server "alpha" whose form Orders starts without fields, and a client
// logged in as "demo". Tests act through the client and then look at the server's own records
// through Held() or Embedded(), so a mistake made the same way in saving and loading still shows.
class FieldServerTest : public CKivEmbeddedFixture
{
protected:
    void SetUp() override
    {
        // The base set-up runs before the server is made, since MakeServer() and the call counts
        // belong to the fixture.
        CKivEmbeddedFixture::SetUp();
        {
            // The locked model is let go at the end of this block, before the client for the same
            // server is built.
            auto model = MakeServer().Lock();
            model->SetInfoItem(KIV_SERVER_INFO_VERSION, CKivEmbeddedValue::Text("7.1"));
            model->GetForms().AddForm("Orders");
        }
        m_server = std::make_unique<CKivServer>("alpha", "demo", "secret");
    }

    // The result of FindServer is dereferenced unchecked, so this may be called only once SetUp
    // has made "alpha".
    static CKivEmbeddedServer& Embedded() { return *CKivEmbeddedDirectory::Instance().FindServer("alpha"); }

    // The server's own record of a field of Orders.
    static CKivEmbeddedField Held(uint32_t id)
    {
        // The record is returned by value, so it stays valid after the lock ends, but it is a
        // snapshot: call Held() again after another save. An unknown id records a failure and
        // yields a default record, and the test runs on.
        auto model = Embedded().Lock();
        for (const CKivEmbeddedField& field : model->GetForms().Find("Orders")->fields) {
            if (field.id == id) {
                return field;
            }
        }
        ADD_FAILURE() << "no field " << id;
        return {};
    }

    // The fields of FormText, read from the text.
    void ReadFields(CKivBaseFieldList& fields)
    {
        const std::string text = FormText();
        std::unique_ptr<char[]> exact = ExactCopy(text);
        // The reader advances a char pointer through a writable buffer, so it gets a copy of the
        // text. `exact` keeps ownership of the buffer, because `cursor` may no longer point at its
        // start afterwards.
        char* cursor = exact.get();
        CKivStatusList status;
        // The fields point at their form, which lives as long as the test.
        ASSERT_TRUE(m_schema.ReadDefinition(&cursor, fields, nullptr, status));
        // A fatal assertion leaves only this helper, not the test that called it. The number must
        // follow the fields in FormText, as must the count of CreateField calls expected further
        // down.
        ASSERT_EQ(fields.GetCount(), 21);
    }

    // A new character field of the id, created on the server.
    std::unique_ptr<CKivBaseField> Created(uint32_t id, const char* name)
    {
        // A field that was not loaded from the server goes out as a creation. Id 0 leaves the
        // choice of id to the server, and the field returned then carries the chosen one. A failed
        // save is recorded, yet the field is still returned.
        std::unique_ptr<CKivBaseField> field(CreateFieldOfKind(KIV_FIELD_CHAR));
        field->SetId(id);
        field->SetName(name);
        CKivStatusList status;
        EXPECT_TRUE(field->SaveToServer(m_form, m_server.get(), &status, nullptr, true, 0, true));
        return field;
    }

    // The caller owns the result, which is null when the field cannot be loaded. Without a status
    // list the messages go into a local one and are lost, so pass one wherever the reason matters.
    std::unique_ptr<CKivBaseField> Load(uint32_t id, CKivStatusList* status = nullptr)
    {
        CKivStatusList own;
        return std::unique_ptr<CKivBaseField>(LoadFieldFromServer(m_form, id, m_server.get(),
            status != nullptr ? status : &own, nullptr, true, true, true));
    }

    CKivNameType m_form{"Orders"};
    CKivSchema m_schema;
    // Held by pointer so that a test can put a new client in its place after changing what the
    // server says about itself.
    std::unique_ptr<CKivServer> m_server;
};

// Each field is read back twice, alone and within the whole list, and both copies must write the
// same definition text as the original. The list is compared by position, so it has to come back
// in the order of creation.
TEST_F(FieldServerTest, FieldsOfEveryKindComeBackAsTheyWereCreated)
{
    CKivBaseFieldList fields;
    ReadFields(fields);
    CKivStatusList status;
    for (int i = 0; i < fields.GetCount(); ++i) {
        CKivBaseField& field = *fields.GetAt(i);
        SCOPED_TRACE(field.GetName());
        // The help text contains the field's name, so a text that ended up on the wrong field
        // would be noticed.
        field.SetHelpText("help of " + CGNString(field.GetName()));
        EXPECT_TRUE(field.GetPermissions().Add(CKivPermissionStruct(KivPermissionStruct{3, 2})));
        // The message number is streamed only when the assertion fails. On success the status list
        // may be empty, and index 0 is then never touched.
        ASSERT_TRUE(field.SaveToServer(m_form, m_server.get(), &status, nullptr, true, 0, true)) << Numbers(status)[0];
        EXPECT_TRUE(field.IsLoaded());
    }
    // One creation for each field and no change call: help text and permissions travel within the
    // creation itself.
    EXPECT_EQ(Calls("CreateField"), 21u);
    EXPECT_EQ(Calls("SetField"), 0u);

    std::unique_ptr<CKivBaseFieldList> all(CKivSchema::LoadFields(m_server.get(), "Orders", &status, nullptr,
        nullptr, true, true, true));
    ASSERT_NE(all, nullptr);
    ASSERT_EQ(all->GetCount(), fields.GetCount());
    for (int i = 0; i < fields.GetCount(); ++i) {
        CKivBaseField& original = *fields.GetAt(i);
        SCOPED_TRACE(original.GetName());
        std::unique_ptr<CKivBaseField> single = Load(original.GetFieldId());
        ASSERT_NE(single, nullptr);
        // The server sets the timestamp, so the original takes it over before the comparison.
        // Otherwise the texts could differ in a value that the client never chose.
        original.SetTimestamp(single->GetTimestamp());
        EXPECT_EQ(Written(*single), Written(original));
        EXPECT_EQ(Written(*all->GetAt(i)), Written(original));
        EXPECT_EQ(single->GetKind(), original.GetKind());
        EXPECT_STREQ(single->GetHelpText().CStr(), original.GetHelpText().CStr());
        // The user name comes from the login of m_server; the test sets no owner on the fields.
        EXPECT_STREQ(single->GetUserName1(), "demo");
        ASSERT_EQ(single->GetPermissions().GetCount(), 1);
        EXPECT_EQ(single->GetPermissions().GetAt(0)->GetPermission(), 2u);
        EXPECT_EQ(all->GetAt(i)->GetPermissions().GetCount(), 1);
        EXPECT_EQ(single->GetCreateMode(), original.GetCreateMode());
        EXPECT_TRUE(single->IsLoaded());
        EXPECT_FALSE(single->IsModified());
    }
    // The currency field keeps its precision and both lists through the server.
    EXPECT_NE(Written(*Load(536870930)).find("   allow-codes    : 2\\USD\\2\\EUR\\2\\\n"), std::string::npos);
    EXPECT_NE(Written(*Load(536870930)).find("   precision      : 3\n"), std::string::npos);
    EXPECT_EQ(Load(536870913)->AsDataField()->GetOption(), KIV_FIELD_OPTION_REQUIRED);
    EXPECT_EQ(Load(536870923)->AsAttachField()->GetOption(), KIV_FIELD_OPTION_DISPLAY_ONLY);
}

// Each case goes through two saves: a creation, and then a change made after the server's option
// has been forced to 2. What the server holds after the second save tells whether the change
// carried the option at all.
TEST_F(FieldServerTest, OptionsTravelInTheServersCodes)
{
    struct Case
    {
        int32_t kind;
        int32_t option;
        uint32_t created;   // what the server holds after a creation
        uint32_t changed;   // after a change from 2 (optional)
        int32_t readBack;
    };
    // In the system row the creation stores 3, the record is set to 2, and the change leaves it at
    // 2 because no option was sent. In the last row an attachment field set to required is stored
    // as 4 and so reads back as display-only.
    const Case cases[] = {
        {KIV_FIELD_CHAR, KIV_FIELD_OPTION_REQUIRED, 1, 1, KIV_FIELD_OPTION_REQUIRED},
        {KIV_FIELD_CHAR, KIV_FIELD_OPTION_OPTIONAL, 2, 2, KIV_FIELD_OPTION_OPTIONAL},
        // The system option is sent only when the field is made.
        {KIV_FIELD_CHAR, KIV_FIELD_OPTION_SYSTEM, 3, 2, KIV_FIELD_OPTION_SYSTEM},
        {KIV_FIELD_CHAR, KIV_FIELD_OPTION_DISPLAY_ONLY, 4, 4, KIV_FIELD_OPTION_DISPLAY_ONLY},
        {KIV_FIELD_ATTACH, KIV_FIELD_OPTION_OPTIONAL, 2, 2, KIV_FIELD_OPTION_OPTIONAL},
        {KIV_FIELD_ATTACH, KIV_FIELD_OPTION_REQUIRED, 4, 4, KIV_FIELD_OPTION_DISPLAY_ONLY},
    };
    uint32_t id = 536870950;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.option));
        // Raised before use, so the first case gets 536870951. All cases share one form, and the
        // name is built from the id to keep both distinct.
        ++id;
        std::unique_ptr<CKivBaseField> field(CreateFieldOfKind(c.kind));
        field->SetId(id);
        field->SetName(("O" + std::to_string(id)).c_str());
        // Data fields and attachment fields have separate setters with no common one in use here.
        // AsDataField() gives null for an attachment field, which selects the other branch.
        const auto setOption = [&](CKivBaseField& f, int32_t option) {
            if (CKivDataField* data = f.AsDataField()) {
                data->SetOption(option);
            } else {
                f.AsAttachField()->SetOption(option);
            }
        };
        setOption(*field, c.option);
        CKivStatusList status;
        ASSERT_TRUE(field->SaveToServer(m_form, m_server.get(), &status, nullptr, false, 0, true));
        EXPECT_EQ(Held(id).option, c.created);
        // Each Load() makes a field of its own, held by a temporary that lasts to the end of the
        // full expression, so the pointers taken from it are valid while the option is read.
        const int32_t read = Load(id)->AsDataField() ? Load(id)->AsDataField()->GetOption()
                                                      : Load(id)->AsAttachField()->GetOption();
        EXPECT_EQ(read, c.readBack);

        // Written straight into the server's record, past the client. back() is the field of this
        // case, because it was the last one created.
        Embedded().Lock()->GetForms().Find("Orders")->fields.back().option = 2;
        // Needed because the field counts as unchanged after its creation, and an unchanged field
        // would not be sent.
        field->SetModified(true);
        ASSERT_TRUE(field->SaveToServer(m_form, m_server.get(), &status, nullptr, false, 0, true));
        EXPECT_EQ(Held(id).option, c.changed);
    }
}

TEST_F(FieldServerTest, ASaveSendsOnlyWhatChanged)
{
    std::unique_ptr<CKivBaseField> field = Created(536870913, "Summary");
    std::unique_ptr<CKivBaseField> loaded = Load(536870913);
    // A result of 1 lets the call go through with a warning, whereas the refusals in these tests
    // use 2.
    Embedded().FailNext("GetCharsetInfo", 1, {{1, 4700, "probe warning", ""}});
    CKivStatusList status;
    // Loaded and unchanged: nothing goes, and the probe's status comes back.
    ASSERT_TRUE(loaded->SaveToServer(m_form, m_server.get(), &status, nullptr, true, 0, true));
    // The calls are counted from the start of the test, so the single one is the creation made by
    // Created().
    EXPECT_EQ(Calls("SetField") + Calls("CreateField"), 1u);
    EXPECT_EQ(Numbers(status), std::vector<int32_t>{4700});

    // A change with a new name and a diary entry.
    loaded->SetName("Summary line");
    loaded->SetDiaryEntry("renamed");
    loaded->SetModified(true);
    ASSERT_TRUE(loaded->SaveToServer(m_form, m_server.get(), &status, nullptr, true, 0, true));
    EXPECT_EQ(Calls("SetField"), 1u);
    EXPECT_EQ(Held(536870913).name, "Summary line");
    EXPECT_EQ(Held(536870913).changeDiary, "renamed");
    // The diary entry is spent by a successful save; left in place, it would go out again with the
    // next change.
    EXPECT_TRUE(loaded->GetDiaryEntry().IsEmpty());
    EXPECT_FALSE(loaded->IsModified());

    // A new field with id 0 takes the id that the server gives.
    std::unique_ptr<CKivBaseField> fresh = Created(0, "Fresh");
    EXPECT_GT(fresh->GetFieldId(), 536870913u);
    EXPECT_EQ(Held(fresh->GetFieldId()).name, "Fresh");

    // Delete.
    ASSERT_TRUE(fresh->DeleteFromServer(m_form, m_server.get(), 0, &status));
    EXPECT_EQ(Load(fresh->GetFieldId(), &status), nullptr);
    EXPECT_EQ(Numbers(status), std::vector<int32_t>{KIV_EMBEDDED_MSG_NO_FIELD});
}

// The field starts with two display instances and gets a third. The saves then show which of them
// reach the server: one without a current view, one with it, and all through SaveDisplayInstances.
TEST_F(FieldServerTest, AUtf8ServerGetsOneInstance)
{
    Embedded().Lock()->SetCharset("UTF-8");
    CKivBaseFieldList fields;
    ReadFields(fields);
    CKivBaseField& field = *fields.FindById(536870913);
    EXPECT_TRUE(field.GetDispInstList().AddInstance(CKivDispInstStruct(536870914)));
    field.SetSingleViewId(9);
    CKivStatusList status;
    // No current view: the first instance goes as the single view's.
    ASSERT_TRUE(field.SaveToServer(m_form, m_server.get(), &status, nullptr, true, 0, true));
    ASSERT_EQ(Held(536870913).display.instances.size(), 1u);
    // The instance is stored under the single view id 9 instead of its own view. The field itself
    // is not altered and still has its three instances.
    EXPECT_EQ(Held(536870913).display.instances[0].first, 9u);
    EXPECT_EQ(field.GetDispInstList().GetCount(), 3);

    // With a current view, its instance replaces the server's one of that view; the others
    // stay.
    field.SetCurrentView(kSecondView);
    field.SetPropText(kSecondView, 20, "changed");
    field.SetModified(true);
    ASSERT_TRUE(field.SaveToServer(m_form, m_server.get(), &status, nullptr, true, 0, true));
    std::unique_ptr<CKivBaseField> loaded = Load(536870913);
    EXPECT_TRUE(loaded->HasViewInstance(9));
    char label[64] = {};
    loaded->GetPropText(kSecondView, 20, label, sizeof label);
    EXPECT_STREQ(label, "changed");
    EXPECT_FALSE(loaded->HasViewInstance(kFirstView));

    // The display instances alone replace all of the server's.
    ASSERT_TRUE(field.SaveDisplayInstances(m_form, m_server.get(), &status));
    // Merging would have left four instances, the field's three and the one of view 9. Three means
    // that view 9 is gone.
    EXPECT_EQ(Held(536870913).display.instances.size(), 3u);
}

// Saving field 7 makes a second SetField call that gives its permissions to field 15. Field 15 is
// created without permissions, so the one found there can only come from that copy.
TEST_F(FieldServerTest, TheStatusFieldFollowsTheStatusHistoryFieldsPermissions)
{
    Created(15, "Status");
    Created(7, "Status History");
    std::unique_ptr<CKivBaseField> history = Load(7);
    EXPECT_TRUE(history->GetPermissions().Add(CKivPermissionStruct(KivPermissionStruct{12, 1})));
    history->SetModified(true);
    CKivStatusList status;
    ASSERT_TRUE(history->SaveToServer(m_form, m_server.get(), &status, nullptr, true, 0, true));
    ASSERT_EQ(Held(15).permissions.size(), 1u);
    EXPECT_EQ(Held(15).permissions[0].groupId, 12u);

    // A refused copy fails the save with the server's reason.
    EXPECT_TRUE(history->GetPermissions().Add(CKivPermissionStruct(KivPermissionStruct{13, 1})));
    history->SetModified(true);
    // Queued results are used up in order. The first lets the change of field 7 itself pass, and
    // the second refuses the copy to field 15.
    Embedded().FailNext("SetField", 0, {});
    Embedded().FailNext("SetField", 2, {{2, 4701, "refused", ""}});
    EXPECT_FALSE(history->SaveToServer(m_form, m_server.get(), &status, nullptr, true, 0, true));
    EXPECT_EQ(Numbers(status), std::vector<int32_t>{4701});
    // The field stays modified although its own change went through, so saving it again repeats
    // both steps.
    EXPECT_TRUE(history->IsModified());
}

TEST_F(FieldServerTest, ANewTableIsMadeWithoutColumns)
{
    CKivTableField table;
    table.SetId(536870921);
    table.SetName("Lines");
    table.SetSourceForm("Lines");
    table.SetColumnCount(3);
    table.SetRefForm("Orders");
    table.SetRefServer("ALPHA-ALIAS");
    // The alias is set before the client is rebuilt, so the new client meets a server that already
    // has it. It differs in case from the table's reference server on purpose.
    Embedded().Lock()->SetInfoItem(KIV_SERVER_INFO_ALIAS, CKivEmbeddedValue::Text("alpha-alias"));
    m_server = std::make_unique<CKivServer>("alpha", "demo", "secret");
    CKivStatusList status;
    ASSERT_TRUE(table.SaveToServer(m_form, m_server.get(), &status, nullptr, true, 0, true));
    const KivTableLimitsStruct held = Held(536870921).limit.fixed.u.tableLimits;
    // The creation sends a column count of 0, while the table object keeps its 3.
    EXPECT_EQ(held.numColumns, 0u);
    EXPECT_EQ(table.GetColumnCount(), 3u);
    // The form being saved and the server's alias (in any case) go as "@".
    EXPECT_STREQ(held.sampleSchema, "@");
    EXPECT_STREQ(held.sampleServer, "@");
    EXPECT_STREQ(held.schema, "Lines");
}

TEST_F(FieldServerTest, TheHelpTextComesFromTheObjectValuesFirst)
{
    Created(536870913, "Summary");
    // The lambda is called on the spot to build the value. The key names the form and the field
    // id, which is how the look-up finds this text for field 536870913.
    Embedded().Lock()->GetObjectValues().Set({5, "Orders", 536870913}, [] {
        CKivEmbeddedProp text;
        text.dataType = KIV_DATA_TYPE_CHAR;
        text.text = "kept help";
        return text;
    }(), 1000);
    CKivDataField field(KIV_FIELD_CHAR);
    field.SetId(536870913);
    CGNString help;
    CKivStatusList status;
    ASSERT_TRUE(field.GetHelpText(m_form, m_server.get(), help, &status, true));
    EXPECT_STREQ(help.CStr(), "kept help");

    Embedded().Lock()->GetForms().Find("Orders")->fields[0].helpText = "field help";
    // A refused look-up among the object values falls back to the field's own.
    Embedded().FailNext("GetObjectValue", 2, {{2, 4740, "refused", ""}});
    // A second object is used because `field` has already been given a help text, and this read
    // must start without one.
    CKivDataField other(KIV_FIELD_CHAR);
    other.SetId(536870913);
    ASSERT_TRUE(other.GetHelpText(m_form, m_server.get(), help, &status, true));
    EXPECT_STREQ(help.CStr(), "field help");
    Embedded().Lock()->SetInfoItem(KIV_SERVER_INFO_OBJECT_VALUES, CKivEmbeddedValue::Integer(0));
    CKivServer noValues("alpha", "demo", "secret");
    ASSERT_TRUE(field.GetHelpText(m_form, &noValues, help, &status, true));
    EXPECT_STREQ(help.CStr(), "field help");
    ASSERT_TRUE(field.GetHelpText(m_form, &noValues, help, &status, true));
    // One call came from `other` and one from the first read through `noValues`. The repeated read
    // adds none, so the text was kept; the very first read was answered by the object values
    // without any GetField.
    EXPECT_EQ(Calls("GetField"), 2u);
}

TEST_F(FieldServerTest, AFieldOfAnUnknownDataTypeIsLeftOutWithAWarning)
{
    Created(536870913, "Summary");
    CKivEmbeddedField future;
    future.id = 536870914;
    future.name = "Future";
    future.dataType = 99;
    // The record is put directly into the server's model, as the client has no field class with
    // which to create data type 99.
    Embedded().Lock()->GetForms().Find("Orders")->fields.push_back(future);
    CKivStatusList status;
    EXPECT_EQ(Load(536870914, &status), nullptr);
    EXPECT_EQ(Numbers(status), std::vector<int32_t>{KIV_DECODE_BAD_TYPE});
    // Loaded alone, such a field gives null. Within a list it is skipped, and the load still
    // succeeds with the same message number in the status.
    std::unique_ptr<CKivBaseFieldList> all(
        CKivSchema::LoadFields(m_server.get(), "Orders", &status, nullptr, nullptr, false, false, false));
    ASSERT_NE(all, nullptr);
    ASSERT_EQ(all->GetCount(), 1);
    EXPECT_EQ(all->GetAt(0)->GetFieldId(), 536870913u);
    EXPECT_EQ(Numbers(status), std::vector<int32_t>{KIV_DECODE_BAD_TYPE});
}

// The cases run in order and share `field` and `status`. Expecting exactly one 4711 each time also
// shows that messages from the previous case do not pile up.
TEST_F(FieldServerTest, EveryRefusedCallFailsWithTheServersReason)
{
    std::unique_ptr<CKivBaseField> field = Created(536870913, "Summary");
    // A recognisable value: the refused LoadTimestampAndDiary must leave it alone, which is
    // checked after the loop.
    field->SetTimestamp(55);
    CKivStatusList status;
    struct Case
    {
        const char* operation;
        std::function<bool()> call;
    };
    const Case cases[] = {
        {"GetField", [&] { return Load(536870913, &status) != nullptr; }},
        {"GetMultipleFields",
            [&] {
                return std::unique_ptr<CKivBaseFieldList>(CKivSchema::LoadFields(m_server.get(), "Orders", &status,
                           nullptr, nullptr, true, true, true)) != nullptr;
            }},
        {"GetField", [&] { return field->LoadTimestampAndDiary(m_form, m_server.get(), &status); }},
        {"GetField",
            [&] {
                CGNString help;
                // No object value is stored for this field, so the look-up goes on to GetField,
                // the call that is refused.
                return field->GetHelpText(m_form, m_server.get(), help, &status, true);
            }},
        {"SetField",
            [&] {
                field->SetModified(true);
                return field->SaveToServer(m_form, m_server.get(), &status, nullptr, true, 0, true);
            }},
        {"CreateField",
            [&] {
                CKivDataField fresh(KIV_FIELD_CHAR);
                fresh.SetName("Fresh");
                const bool saved = fresh.SaveToServer(m_form, m_server.get(), &status, nullptr, true, 0, true);
                // A refused creation must not leave an id behind, or the field would no longer ask
                // the server for one.
                EXPECT_EQ(fresh.GetFieldId(), 0u);
                return saved;
            }},
        {"SetField", [&] { return field->SaveDisplayInstances(m_form, m_server.get(), &status); }},
        {"DeleteField", [&] { return field->DeleteFromServer(m_form, m_server.get(), 0, &status); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        // The refusal waits for the next call of that operation, so a case passes only if it
        // really makes the call it names.
        Embedded().FailNext(c.operation, 2, {{2, 4711, "refused", ""}});
        EXPECT_FALSE(c.call());
        EXPECT_EQ(Numbers(status), std::vector<int32_t>{4711});
    }
    EXPECT_EQ(field->GetTimestamp(), 55);
    // Set by the SetField case and never cleared, since no save has succeeded since. The save
    // below therefore has a change to send.
    EXPECT_TRUE(field->IsModified());
    // A refused character-set probe only means the whole list of instances goes.
    Embedded().FailNext("GetCharsetInfo", 2, {{2, 4712, "refused", ""}});
    EXPECT_TRUE(field->SaveToServer(m_form, m_server.get(), &status, nullptr, true, 0, true));
}

}  // namespace kvffieldserver_test
