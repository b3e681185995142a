/*
 * Checks how CKivServer reads the fields of a form and how it passes the CallEntryField calls on
 * to the server. GetFormFields takes one of two paths by server version: at 5.1 a single
 * GetMultipleFields call, at 4.4 one GetField call per id, which is also what
 * GetFormFieldsOneByOne does. The tests tell the paths apart by counting the calls the embedded
 * server recorded, then compare ids, field parts and status numbers. Version, armed failures and
 * prepared answers live in the embedded server, so they are set before the call they are meant
 * for.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objectmodel/definitions/kvffield.h"
#include "objectmodel/definitions/kvffieldlist.h"
#include "objectmodel/server/kivserver.h"
#include "platform/kivapi/kivapi.h"
#include "tests/support/kivembeddedfixture.h"

namespace kivserver_fields_test {

CKivEmbeddedField Field(uint32_t id, const char* name, uint32_t dataType)
{
    CKivEmbeddedField field;
    field.id = id;
    field.name = name;
    field.dataType = dataType;
    return field;
}

// "Orders": a character field of at most 40 bytes with a default, an integer field, and a
// field of a data type that no field kind has.
CKivEmbeddedForm OrdersForm()
{
    CKivEmbeddedForm form;
    form.name = "Orders";
    // The data type of a limit or a default says which of its values applies, so it is set
    // together with the length of 40 and the text.
    CKivEmbeddedField summary = Field(8, "Summary", KIV_DATA_TYPE_CHAR);
    summary.limit.fixed.dataType = KIV_DATA_TYPE_CHAR;
    summary.limit.fixed.u.charLimits.maxLength = 40;
    summary.defaultValue.dataType = KIV_DATA_TYPE_CHAR;
    summary.defaultValue.text = "none yet";
    form.fields = {summary, Field(536870913, "Count", KIV_DATA_TYPE_INTEGER), Field(536870914, "Future", 99)};
    return form;
}

// Keeps the order of the list, so comparisons with the result check the order of the fields as
// well as which ones were read.
std::vector<uint32_t> Ids(const CKivBaseFieldList& fields)
{
    std::vector<uint32_t> ids;
    for (int i = 0; i < fields.GetCount(); ++i) {
        ids.push_back(fields.GetAt(i)->GetFieldId());
    }
    return ids;
}

class ServerFieldsTest : public CKivEmbeddedFixture
{
protected:
    void SetUp() override
    {
        CKivEmbeddedFixture::SetUp();
        auto model = MakeServer().Lock();
        model->SetInfoItem(KIV_SERVER_INFO_VERSION, CKivEmbeddedValue::Text("5.1"));
        model->PutForm(OrdersForm());
    }

    static CKivEmbeddedServer& Embedded() { return *CKivEmbeddedDirectory::Instance().FindServer("alpha"); }
    // Replaces the 5.1 from SetUp. The test for older servers calls it before constructing its
    // CKivServer, so that object never meets the newer version.
    static void SetVersion(const char* version)
    {
        Embedded().Lock()->SetInfoItem(KIV_SERVER_INFO_VERSION, CKivEmbeddedValue::Text(version));
    }

    CKivNameType m_form{"Orders"};
};

TEST_F(ServerFieldsTest, AllFieldsComeInOneReadWithTheAskedParts)
{
    CKivServer server("alpha", "demo", "secret");
    CKivBaseFieldList fields;
    CKivStatusList status;
    // A null id list asks for all fields of the form.
    ASSERT_TRUE(server.GetFormFields(m_form, nullptr, KIV_FIELD_PART_NAME | KIV_FIELD_PART_DEFAULT |
        KIV_FIELD_PART_LIMIT, fields, &status));
    EXPECT_EQ(Calls("GetMultipleFields"), 1u);
    EXPECT_EQ(Calls("GetField"), 0u);
    // The field of an unknown data type is left out with a warning; the others are read.
    EXPECT_EQ(Ids(fields), (std::vector<uint32_t>{8, 536870913}));
    EXPECT_EQ(Numbers(status), std::vector<int32_t>{KIV_DECODE_BAD_TYPE});
    CKivDataField* summary = fields.GetAt(0)->AsDataField();
    ASSERT_NE(summary, nullptr);
    EXPECT_STREQ(summary->GetName(), "Summary");
    EXPECT_STREQ(summary->GetDefaultValue().GetCharValue(), "none yet");
    EXPECT_EQ(summary->GetLimits().GetMaxLength(), 40);
    EXPECT_EQ(fields.GetAt(1)->GetKind(), KIV_FIELD_INTEGER);

    // Parts 0: data type and id only.
    ASSERT_TRUE(server.GetFormFields(m_form, nullptr, 0, fields, &status));
    // Fetched again because the second call refilled the list, and the earlier pointer belonged to
    // the earlier contents.
    summary = fields.GetAt(0)->AsDataField();
    EXPECT_STREQ(summary->GetName(), "");
    EXPECT_EQ(summary->GetDefaultValue().GetDataType(), KIV_DATA_TYPE_NULL);
    EXPECT_EQ(summary->GetLimits().GetDataType(), KIV_DATA_TYPE_NULL);
}

TEST_F(ServerFieldsTest, ReadsAtOnceAndOneByOneAgree)
{
    CKivServer server("alpha", "demo", "secret");
    CKivInternalIdList ids;
    // Neither sorted nor complete: 404 is unknown and sits between two good ids, so the result
    // {536870913, 8} shows that the requested order is kept and the gap closed.
    for (uint32_t id : {536870913u, 404u, 8u}) {
        EXPECT_TRUE(ids.Add(CKivInternalId(&id)));
    }
    const uint32_t all = KIV_FIELD_PART_NAME | KIV_FIELD_PART_DEFAULT | KIV_FIELD_PART_LIMIT;
    CKivBaseFieldList atOnce;
    CKivStatusList status;
    ASSERT_TRUE(server.GetFormFields(m_form, &ids, all, atOnce, &status));
    // The id that the form does not have comes back with existence 0 and is left out.
    EXPECT_EQ(Ids(atOnce), (std::vector<uint32_t>{536870913, 8}));

    KivInternalIdList apiIds{};
    ASSERT_TRUE(ids.GetApiList(&apiIds));
    CKivBaseFieldList oneByOne;
    ASSERT_TRUE(server.GetFormFieldsOneByOne(m_form, &apiIds, all, oneByOne, &status));
    ASSERT_EQ(Ids(oneByOne), Ids(atOnce));
    // The refused read of 404 is reported, the others are not.
    EXPECT_EQ(Numbers(status), std::vector<int32_t>{KIV_EMBEDDED_MSG_NO_FIELD});
    // Comparing the written definitions covers the name, default and limit of a field at once,
    // without a check for each part.
    for (int i = 0; i < atOnce.GetCount(); ++i) {
        CGNString first;
        CGNString second;
        atOnce.GetAt(i)->WriteDefinition(first);
        oneByOne.GetAt(i)->WriteDefinition(second);
        EXPECT_STREQ(first.CStr(), second.CStr());
    }
}

TEST_F(ServerFieldsTest, OlderServersAreReadOneByOneAndOnlyWithIds)
{
    SetVersion("4.4");
    CKivServer server("alpha", "demo", "secret");
    CKivBaseFieldList fields;
    CKivStatusList status;
    // Reading one by one needs to know the ids. Without them the call fails on this version before
    // anything is sent, as the count of 0 calls shows.
    EXPECT_FALSE(server.GetFormFields(m_form, nullptr, KIV_FIELD_PART_NAME, fields, &status));
    EXPECT_EQ(Calls("GetField") + Calls("GetMultipleFields"), 0u);

    CKivInternalIdList ids;
    for (uint32_t id : {8u, 536870913u}) {
        EXPECT_TRUE(ids.Add(CKivInternalId(&id)));
    }
    ASSERT_TRUE(server.GetFormFields(m_form, &ids, KIV_FIELD_PART_NAME, fields, &status));
    EXPECT_EQ(Calls("GetField"), 2u);
    EXPECT_EQ(Calls("GetMultipleFields"), 0u);
    EXPECT_EQ(Ids(fields), (std::vector<uint32_t>{8, 536870913}));
    EXPECT_STREQ(fields.GetAt(1)->GetName(), "Count");
}

TEST_F(ServerFieldsTest, FailedReadsLeaveNoFields)
{
    CKivServer server("alpha", "demo", "secret");
    CKivBaseFieldList fields;
    CKivStatusList status;
    ASSERT_TRUE(server.GetFormFields(m_form, nullptr, KIV_FIELD_PART_NAME, fields, &status));

    // The list still holds two fields from the good read above, so the count of 0 proves that a
    // failed read empties it.
    Embedded().FailNext("GetMultipleFields", 2, {{2, 4711, "refused", ""}});
    EXPECT_FALSE(server.GetFormFields(m_form, nullptr, KIV_FIELD_PART_NAME, fields, &status));
    EXPECT_EQ(fields.GetCount(), 0);
    EXPECT_EQ(Numbers(status), std::vector<int32_t>{4711});

    // One by one: a warning skips its field; when every read is refused the read fails
    // with the refusals' messages.
    uint32_t idArray[] = {8, 536870913};
    const KivInternalIdList ids{2, idArray};
    // The armed result goes to the first GetField call, which asks for id 8; the second call runs
    // normally, and 536870913 is the one field left.
    Embedded().FailNext("GetField", 1, {{1, 4712, "warned", ""}});
    ASSERT_TRUE(server.GetFormFieldsOneByOne(m_form, &ids, KIV_FIELD_PART_NAME, fields, &status));
    EXPECT_EQ(Ids(fields), std::vector<uint32_t>{536870913});
    // Two failures armed for the same operation are used up in order, one per call: id 8 gets 4713
    // and id 536870913 gets 4714. Both numbers in the status show that reading goes on after a
    // refusal and collects the messages.
    Embedded().FailNext("GetField", 2, {{2, 4713, "refused", ""}});
    Embedded().FailNext("GetField", 2, {{2, 4714, "refused", ""}});
    EXPECT_FALSE(server.GetFormFieldsOneByOne(m_form, &ids, KIV_FIELD_PART_NAME, fields, &status));
    EXPECT_EQ(fields.GetCount(), 0);
    EXPECT_EQ(Numbers(status), (std::vector<int32_t>{4713, 4714}));
}

TEST_F(ServerFieldsTest, FormAndFieldCallsPassTheirArgumentsInOrder)
{
    CKivServer server("alpha", "demo", "secret");
    // Different values for the two ids, so that arguments passed in the wrong order would change
    // the recorded row.
    uint32_t first = 11;
    uint32_t second = 22;
    const CKivInternalId id1(&first);
    const CKivInternalId id2(&second);
    CKivStatusList status;
    EXPECT_TRUE(server.CallEntryFieldA(1, m_form, id1, id2, -5, &status));
    EXPECT_TRUE(server.CallEntryFieldB(2, m_form, id1, id2, 6, 7, &status));
    EXPECT_TRUE(server.CallEntryFieldC(3, m_form, id1, id2, &status));
    // The ids that call D is to return for this form; they arrive in out in the same order.
    Embedded().Lock()->GetFieldCallIds()["Orders"] = {5, 6};
    const int32_t value = 8;
    CKivInternalIdList out;
    EXPECT_TRUE(server.CallEntryFieldD(4, m_form, id1, &value, out, &status));
    ASSERT_EQ(out.GetCount(), 2);
    EXPECT_EQ(out.GetAt(1)->GetId(), 6u);
    const std::vector<CKivEmbeddedFieldCall> calls = Embedded().Lock()->GetFieldCalls();
    ASSERT_EQ(calls.size(), 4u);
    // Puts a recorded call into one string, so a mismatch prints all its values together. A value
    // the call does not take appears as 0: D has one id and one value, which gives "11 0 8 0".
    const auto row = [](const CKivEmbeddedFieldCall& c) {
        return c.call + " " + std::to_string(c.code) + " " + c.form + " " + std::to_string(c.id1) + " " +
               std::to_string(c.id2) + " " + std::to_string(c.value1) + " " + std::to_string(c.value2);
    };
    EXPECT_EQ(row(calls[0]), "A 1 Orders 11 22 -5 0");
    EXPECT_EQ(row(calls[1]), "B 2 Orders 11 22 6 7");
    EXPECT_EQ(row(calls[2]), "C 3 Orders 11 22 0 0");
    EXPECT_EQ(row(calls[3]), "D 4 Orders 11 0 8 0");

    // Refusals: false with the server's messages; D empties out when no ids come back.
    for (const char* operation : {"EntryFieldCallA", "EntryFieldCallB", "EntryFieldCallC", "EntryFieldCallD"}) {
        // All four are armed in advance, which works because a failure waits for the operation it
        // names and is not used up by the others.
        Embedded().FailNext(operation, 2, {{2, 4720, "refused", ""}});
    }
    EXPECT_FALSE(server.CallEntryFieldA(1, m_form, id1, id2, 0, &status));
    EXPECT_EQ(Numbers(status), std::vector<int32_t>{4720});
    EXPECT_FALSE(server.CallEntryFieldB(1, m_form, id1, id2, 0, 0, &status));
    EXPECT_FALSE(server.CallEntryFieldC(1, m_form, id1, id2, &status));
    EXPECT_FALSE(server.CallEntryFieldD(1, m_form, id1, &value, out, &status));
    EXPECT_EQ(out.GetCount(), 0);
    // Four refused calls shared this list and one number is left, so a call replaces the messages
    // of the one before it.
    EXPECT_EQ(Numbers(status), std::vector<int32_t>{4720});
}

}  // namespace kivserver_fields_test
