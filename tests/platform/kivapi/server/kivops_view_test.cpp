/*
 * Checks the API's view calls against a server inside the process, from creating, reading and
 * changing a form's views to the messages of refused calls and the label of the default view. Each
 * test starts with the form "Orders" on the server "alpha" and sends its requests through one
 * shared control record and one shared status list. Results are checked twice where it matters: in
 * what the API answers, and in the server's own model, reached through FindServer and Lock.
 * Because the status list is shared, it has to be freed after each refusal before the next call
 * fills it.
 */
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kivapi/kivapi.h"
#include "platform/kivapi/server/kivembedded.h"
#include "tests/support/kivembeddedfixture.h"

namespace kivops_view_test {

// The control record is built with the fixture object, before SetUp has made the server, so it can
// only name the server and cannot depend on its being there.
class EmbeddedViewTest : public CKivEmbeddedFixture
{
protected:
    void SetUp() override
    {
        CKivEmbeddedFixture::SetUp();
        MakeServer().Lock()->GetForms().AddForm("Orders");
    }

    // The status goes first, while the base fixture is still up. It starts zeroed, so a test that
    // never had a status entry frees an empty list.
    void TearDown() override
    {
        ClientApiFreeStatusList(&m_status, false);
        CKivEmbeddedFixture::TearDown();
    }

    // Answers 0 when there is no entry, so a call that failed without a message shows up as a
    // plain mismatch instead of a read through a null list.
    int32_t FirstMessage() const { return m_status.numItems > 0 ? m_status.statusList[0].messageNum : 0; }

    CKivControlStruct m_control = Control();
    KivStatusList m_status{};
};

// Sends one property each of text, coordinates, bytes and a real number, reads them back, then
// changes the type alone.
TEST_F(EmbeddedViewTest, ViewsKeepEveryPropertyKindTheyAreGiven)
{
    KivCoordStruct points[] = {{1, 2}, {3, 4}};
    KivCoordList coords{2, points};
    // The leading 0 shows that the bytes are counted and not ended at a zero, and 255 shows that
    // they stay unsigned, since a signed char would give -1.
    unsigned char raw[] = {0, 255, 7};
    KivByteList bytes{1, 3, raw};
    char label[] = "Main";
    KivPropStruct props[4] = {};
    props[0].prop = 20;
    // The data type tells which member of the union is valid, so the two have to be set as a pair.
    // With a wrong type, the coordinate pointer below would be read as something else.
    props[0].value.dataType = KIV_DATA_TYPE_CHAR;
    props[0].value.u.charVal = label;
    props[1].prop = 3;
    props[1].value.dataType = KIV_DATA_TYPE_COORDS;
    props[1].value.u.coordListVal = &coords;
    props[2].prop = 100;
    props[2].value.dataType = KIV_DATA_TYPE_BYTES;
    props[2].value.u.byteListVal = &bytes;
    props[3].prop = 90003;
    props[3].value.dataType = KIV_DATA_TYPE_REAL;
    props[3].value.u.realVal = 2.5;
    KivPropList list{4, props};

    uint32_t id = 0;
    ASSERT_EQ(ClientApiCreateView(&m_control, "Orders", &id, "main", "de_DE", 2, &list, &m_status), 0);
    EXPECT_EQ(id, 1u) << "a view id of 0 lets the server choose";

    char name[KIV_NAME_SIZE];
    char locale[KIV_LOCALE_TEXT_SIZE];
    uint32_t type = 0;
    KivPropList out{};
    int32_t timestamp = 0;
    ASSERT_EQ(ClientApiGetView(&m_control, "Orders", id, name, locale, &type, &out, &timestamp, &m_status), 0);
    EXPECT_STREQ(name, "main");
    EXPECT_STREQ(locale, "de_DE");
    EXPECT_EQ(type, 2u);
    EXPECT_NE(timestamp, 0);
    ASSERT_EQ(out.numItems, 4u);
    EXPECT_STREQ(out.props[0].value.u.charVal, "Main");
    EXPECT_NE(out.props[0].value.u.charVal, label) << "answers are fresh copies";
    ASSERT_EQ(out.props[1].value.u.coordListVal->numItems, 2u);
    // The second point went in as {3, 4}, so its y is 4. Reading the last value of the last point
    // shows that the whole array was copied.
    EXPECT_EQ(out.props[1].value.u.coordListVal->coords[1].y, 4);
    ASSERT_EQ(out.props[2].value.u.byteListVal->numItems, 3u);
    EXPECT_EQ(out.props[2].value.u.byteListVal->bytes[1], 255);
    EXPECT_EQ(out.props[3].value.u.realVal, 2.5);
    ClientApiFreePropList(&out, false);

    // The type is passed by address so that null can mean "leave it alone", which a plain number
    // could not express.
    const uint32_t newType = 5;
    ASSERT_EQ(ClientApiSetView(&m_control, "Orders", id, nullptr, nullptr, &newType, nullptr, &m_status), 0);
    // The vector is a copy and the temporary lock handle ends with this statement, so the checks
    // below run without holding it.
    const std::vector<CKivEmbeddedView> views = CKivEmbeddedDirectory::Instance().FindServer("alpha")->Lock()->GetForms().GetViews("Orders");
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0].type, 5u);
    EXPECT_EQ(views[0].name, "main") << "null parts stay as they are";
    EXPECT_EQ(views[0].props.size(), 4u);
}

TEST_F(EmbeddedViewTest, RefusalsAnswerTheirMessages)
{
    // An id other than 0 is the caller's own choice. The server keeps 42, which the "id in use"
    // case below relies on.
    uint32_t id = 42;
    ASSERT_EQ(ClientApiCreateView(&m_control, "Orders", &id, "a", "", 1, nullptr, &m_status), 0);
    ClientApiFreeStatusList(&m_status, false);

    char label[KIV_NAME_SIZE];
    int dummy = 0;

    // The calls are kept as functions so that each runs only in the loop. They capture by
    // reference, so the variables they use must outlive the array.
    struct Case {
        const char* name;
        std::function<int32_t()> call;
        int32_t message;
    };
    uint32_t taken = 42;
    const Case cases[] = {
        {"unknown form", [&] { return ClientApiGetListView(&m_control, "Nope", 0, nullptr, &m_status); },
            KIV_MSG_NO_SUCH_FORM},
        {"unknown view", [&] { return ClientApiDeleteView(&m_control, "Orders", 7, &m_status); }, KIV_MSG_NO_SUCH_VIEW},
        {"set of an unknown view",
            [&] { return ClientApiSetView(&m_control, "Orders", 7, "x", nullptr, nullptr, nullptr, &m_status); },
            KIV_MSG_NO_SUCH_VIEW},
        {"id in use",
            [&] { return ClientApiCreateView(&m_control, "Orders", &taken, "b", "", 1, nullptr, &m_status); },
            KIV_MSG_VIEW_EXISTS},
        {"form part not kept",
            [&] {
                // The label alone can be answered, as the next test shows, so it is the part
                // behind dummy that brings the refusal. One part that is not kept refuses the
                // whole request.
                return ClientApiGetSchema(&m_control, "Orders", nullptr, nullptr, nullptr, nullptr, nullptr, &dummy,
                    nullptr, nullptr, nullptr, label, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &m_status);
            },
            KIV_EMBEDDED_MSG_NOT_KEPT},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(), 2) << c.name;
        EXPECT_EQ(FirstMessage(), c.message) << c.name;
        ClientApiFreeStatusList(&m_status, false);
    }
    // The refused create and delete must have left the model alone: still the one view, 42.
    EXPECT_EQ(CKivEmbeddedDirectory::Instance().FindServer("alpha")->Lock()->GetForms().GetViews("Orders").size(), 1u);
}

TEST_F(EmbeddedViewTest, TheDefaultViewLabelIsAPartOfTheForm)
{
    ASSERT_EQ(ClientApiSetSchema(&m_control, "Orders", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                  nullptr, nullptr, nullptr, "Main view", nullptr, nullptr, nullptr, nullptr, nullptr, &m_status),
        0);
    // The buffer starts with another text, so a call that succeeds without writing to it is
    // noticed.
    char label[KIV_NAME_SIZE] = "stale";
    ASSERT_EQ(ClientApiGetSchema(&m_control, "Orders", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                  nullptr, nullptr, label, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &m_status),
        0);
    EXPECT_STREQ(label, "Main view");
    EXPECT_EQ(CKivEmbeddedDirectory::Instance().FindServer("alpha")->Lock()->GetForms().GetDefaultViewLabel("Orders"),
        "Main view");
}

}  // namespace kivops_view_test
