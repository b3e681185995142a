// What the embedded server keeps of a value that comes in.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kivapi/kivapi.h"
#include "platform/kivapi/kivcalls_activelink.h"
#include "platform/kivapi/server/kivembeddedsession.h"
#include "tests/support/kivembeddedfixture.h"

namespace kivembeddedvalue_test {

class EmbeddedValueTest : public CKivEmbeddedFixture
{
};

constexpr uint32_t kNoteField = 536870913;

// A character value whose text pointer is null.
KivValueStruct NullText()
{
    KivValueStruct value{};
    value.dataType = KIV_DATA_TYPE_CHAR;
    value.u.charVal = nullptr;
    return value;
}

// A text sent with a null pointer is the null value: each carrier of a value keeps no text for
// it and answers the null value.
TEST_F(EmbeddedValueTest, ATextSentWithANullPointerIsKeptAsTheNullValue)
{
    CKivEmbeddedServer& server = MakeServer();
    CKivEmbeddedForm form;
    form.name = "Orders";
    CKivEmbeddedField note;
    note.id = kNoteField;
    note.name = "Note";
    note.dataType = KIV_DATA_TYPE_CHAR;
    form.fields = {note};
    server.Lock()->PutForm(form);
    CKivControlStruct control = Control();

    // Each sends the value, reads it back and answers the data type it came back with.
    const std::vector<std::pair<const char*, std::function<uint32_t(const KivValueStruct&)>>> carriers = {
        {"object property", [&](const KivValueStruct& value) {
             KivPropStruct prop{90001, value};
             const KivPropList props{1, &prop};
             KivStatusList status{};
             EXPECT_EQ(ClientApiCreateActiveLink(&control, "Link", 1, nullptr, nullptr, 0, nullptr, nullptr, 1,
                           nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &props, 0, nullptr, &status),
                 0);
             KivPropList got{};
             EXPECT_EQ(ClientApiGetActiveLink(&control, "Link", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &got,
                           nullptr, nullptr, &status),
                 0);
             const uint32_t type = got.numItems == 1 ? got.props[0].value.dataType : 999;
             ClientApiFreePropList(&got, false);
             ClientApiFreeStatusList(&status, false);
             return type;
         }},
        {"entry value", [&](const KivValueStruct& value) {
             KivFieldValueStruct item{kNoteField, value};
             const KivFieldValueList values{1, &item};
             KivEntryIdStruct id{};
             KivStatusList status{};
             EXPECT_EQ(ClientApiCreateEntry(&control, "Orders", &values, &id, &status), 0);
             KivFieldValueList got{};
             EXPECT_EQ(ClientApiGetEntry(&control, "Orders", &id, nullptr, &got, &status), 0);
             // The entry holds no value for the field, so a read of every field skips it.
             const uint32_t type = got.numItems == 0 ? KIV_DATA_TYPE_NULL : got.fieldValueList[0].value.dataType;
             ClientApiFreeFieldValueList(&got, false);
             ClientApiFreeEntryId(&id, false);
             ClientApiFreeStatusList(&status, false);
             return type;
         }},
        {"server-information item", [&](const KivValueStruct& value) {
             KivServerInfoStruct item{55, value};
             const KivServerInfoList items{1, &item};
             KivStatusList status{};
             EXPECT_EQ(ClientApiSetServerInfo(&control, &items, &status), 0);
             uint32_t ids[] = {55};
             const KivUnsignedIntList request{1, ids};
             KivServerInfoList got{};
             EXPECT_EQ(ClientApiGetServerInfo(&control, &request, &got, &status), 0);
             const uint32_t type = got.numItems == 1 ? got.serverInfoList[0].value.dataType : 999;
             ClientApiFreeServerInfoList(&got, false);
             ClientApiFreeStatusList(&status, false);
             return type;
         }},
    };
    for (const auto& [carrier, roundTrip] : carriers) {
        SCOPED_TRACE(carrier);
        EXPECT_EQ(roundTrip(NullText()), KIV_DATA_TYPE_NULL);
    }

    // An empty text stays an empty text.
    KivValueStruct empty{};
    empty.dataType = KIV_DATA_TYPE_CHAR;
    char nothing[] = "";
    empty.u.charVal = nothing;
    const CKivEmbeddedValue kept = KivEmbeddedTakeValue(empty);
    EXPECT_EQ(kept.dataType, KIV_DATA_TYPE_CHAR);
    EXPECT_EQ(kept.text, "");
}

} // namespace kivembeddedvalue_test
