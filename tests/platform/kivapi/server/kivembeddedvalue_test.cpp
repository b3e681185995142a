// What the embedded server keeps of a value that comes in: every data type, with its whole
// payload, through each call that keeps a value.

#include <cstring>
#include <functional>
#include <iomanip>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kivapi/kivapi.h"
#include "platform/kivapi/kivcalls_activelink.h"
#include "platform/kivapi/kivcalls_session.h"
#include "platform/kivapi/kivcalls_view.h"
#include "platform/kivapi/kivsessionids.h"
#include "tests/support/kivembeddedfixture.h"

namespace kivembeddedvalue_test {

class EmbeddedValueTest : public CKivEmbeddedFixture
{
};

// The stored form, the created entry and the read request all use this id for the Note field. They
// must agree, or the read asks for a field the entry was not given.
constexpr uint32_t kNoteField = 536870913;

// Quotes a text, so that a null pointer, null, reads differently from an empty text, '', and from
// a text spelled null, 'null'.
std::string Text(const char* text)
{
    return text != nullptr ? "'" + std::string(text) + "'" : "null";
}

// Every part of a value record, whatever its data type: what a round trip must keep.
std::string Describe(const KivValueStruct& value)
{
    std::ostringstream out;
    // The type number leads the description, so records with equal payloads but different types
    // still differ: the same text held as CHAR and as DIARY gives two strings.
    out << value.dataType << ":";
    switch (value.dataType) {
    case KIV_DATA_TYPE_NULL:
        break;
    case KIV_DATA_TYPE_REAL:
        // Seventeen significant digits tell any two different doubles apart, so a value rounded on
        // its way gives another text. The stream's default of six digits would hide that.
        out << std::setprecision(17) << value.u.realVal;
        break;
    case KIV_DATA_TYPE_CHAR:
    case KIV_DATA_TYPE_DIARY:
    case KIV_DATA_TYPE_DECIMAL:
    case KIV_DATA_TYPE_VIEW:
    case KIV_DATA_TYPE_DISPLAY:
        out << Text(value.u.charVal);
        break;
    case KIV_DATA_TYPE_BYTES:
        out << "type " << value.u.byteListVal->type;
        // Bytes are printed as numbers, zeros included, so the list that CEveryKind makes reads as
        // type 3 0 255 7 0 and a lost byte at either end shows.
        for (uint32_t i = 0; i < value.u.byteListVal->numItems; ++i) {
            out << " " << int(value.u.byteListVal->bytes[i]);
        }
        break;
    case KIV_DATA_TYPE_COORDS:
        for (uint32_t i = 0; i < value.u.coordListVal->numItems; ++i) {
            out << " " << value.u.coordListVal->coords[i].x << "," << value.u.coordListVal->coords[i].y;
        }
        break;
    case KIV_DATA_TYPE_ATTACH: {
        const KivAttachStruct& a = *value.u.attachVal;
        out << Text(a.name) << " " << a.origSize << "/" << a.compSize << " at " << a.locType << " " << a.reserved << " ";
        // With locType 2 and a nonzero reserved, filePath leads to that many bytes, which may
        // include zeros. Otherwise it is a terminated text, or null with length 0. For the b.bin
        // record the length is 4, where strlen would stop after 1.
        const std::size_t length = a.locType == 2 && a.reserved != 0 ? a.reserved : (a.filePath ? std::strlen(a.filePath) : 0);
        for (std::size_t i = 0; a.filePath != nullptr && i < length; ++i) {
            // Going through unsigned char keeps a byte of 0xFF as ff; where char is signed it
            // would widen to ffffffff. The dot keeps neighbours apart, as the bytes 1 and 2 would
            // otherwise look like 0x12.
            out << std::hex << int(static_cast<unsigned char>(a.filePath[i])) << std::dec << ".";
        }
        break;
    }
    case KIV_DATA_TYPE_CURRENCY: {
        const KivCurrencyStruct& c = *value.u.currencyVal;
        out << Text(c.value) << " " << c.currencyCode << " on " << c.conversionDate;
        // The amounts of funcList follow in their order, so a lost, added or swapped one shows:
        // the holder's record ends in ['1.60' USD] ['1.30' GBP].
        for (uint32_t i = 0; i < c.funcList.numItems; ++i) {
            out << " [" << Text(c.funcList.funcCurrencyList[i].value) << " " << c.funcList.funcCurrencyList[i].currencyCode
                << "]";
        }
        break;
    }
    default:
        // A type not named above is taken to hold its payload in intVal. A new type whose payload
        // is a pointer needs a case of its own, or the description would show part of an address
        // instead of the content.
        out << value.u.intVal;
        break;
    }
    return out.str();
}

// Value records of every data type, whose parts this holder owns.
class CEveryKind
{
public:
    // Builds twenty records, two of them attachments. The vectors behind m_byteList and
    // m_coordList are filled before their data() is taken and must not grow afterwards, since
    // growth could move the elements and leave the stored pointers stale.
    CEveryKind()
    {
        Word(KIV_DATA_TYPE_NULL, 0);
        Word(KIV_DATA_TYPE_KEYWORD, 3);
        Word(KIV_DATA_TYPE_INTEGER, -42);
        KivValueStruct& real = Add(KIV_DATA_TYPE_REAL);
        // Negative, tiny and with eight significant digits, so sign, exponent and precision must
        // all survive for the descriptions to match.
        real.u.realVal = -1234.5678e-90;
        Chars(KIV_DATA_TYPE_CHAR, "text");
        Chars(KIV_DATA_TYPE_DIARY, "diary\nlines");
        Word(KIV_DATA_TYPE_ENUM, 2);
        Word(KIV_DATA_TYPE_TIME, 1700000000);
        Word(KIV_DATA_TYPE_BITMASK, 0x0F0F);
        KivValueStruct& bytes = Add(KIV_DATA_TYPE_BYTES);
        m_bytes = {0, 255, 7, 0};
        m_byteList = {3, static_cast<uint32_t>(m_bytes.size()), m_bytes.data()};
        bytes.u.byteListVal = &m_byteList;
        Chars(KIV_DATA_TYPE_DECIMAL, "-12.3450");
        KivValueStruct& path = Add(KIV_DATA_TYPE_ATTACH);
        m_attachPath = {const_cast<char*>("a.txt"), 10, 5, 1, const_cast<char*>("/tmp/a.txt"), 0};
        path.u.attachVal = &m_attachPath;
        KivValueStruct& inlined = Add(KIV_DATA_TYPE_ATTACH);
        // The 4 in reserved makes Describe read past the zero byte at index 1 of m_inlineBytes;
        // the array's fifth byte lies outside that count. The a.txt record above has locType 1 and
        // is measured by strlen instead.
        m_inline = {const_cast<char*>("b.bin"), 4, 4, 2, m_inlineBytes, 4};
        inlined.u.attachVal = &m_inline;
        KivValueStruct& currency = Add(KIV_DATA_TYPE_CURRENCY);
        m_funcs[0] = {const_cast<char*>("1.60"), "USD"};
        m_funcs[1] = {const_cast<char*>("1.30"), "GBP"};
        m_currency = {const_cast<char*>("1.50"), "EUR", 1700000000, {2, m_funcs}};
        currency.u.currencyVal = &m_currency;
        Word(KIV_DATA_TYPE_DATE, 738000);
        Word(KIV_DATA_TYPE_TIME_OF_DAY, 86399);
        Word(KIV_DATA_TYPE_ULONG, -1);
        KivValueStruct& coords = Add(KIV_DATA_TYPE_COORDS);
        m_coords = {{1, 2}, {-3, 4}};
        m_coordList = {static_cast<uint32_t>(m_coords.size()), m_coords.data()};
        coords.u.coordListVal = &m_coordList;
        Chars(KIV_DATA_TYPE_VIEW, "<b>view</b>");
        Chars(KIV_DATA_TYPE_DISPLAY, "display");
    }
    // A copy would hold records that still point into the source's members, such as m_byteList and
    // m_currency, and they would dangle once the source is gone.
    CEveryKind(const CEveryKind&) = delete;
    CEveryKind& operator=(const CEveryKind&) = delete;

    // The records borrow this holder's members and string literals, so the holder must outlive
    // their use and none of them may be passed to a call that frees a value.
    const std::vector<KivValueStruct>& Values() const { return m_values; }

private:
    // The reference holds just until the next Add, because a growing vector moves its records. The
    // constructor therefore finishes each record before it adds another.
    KivValueStruct& Add(uint32_t type)
    {
        KivValueStruct& value = m_values.emplace_back();
        value.dataType = type;
        return value;
    }
    void Word(uint32_t type, int32_t number) { Add(type).u.intVal = number; }
    void Chars(uint32_t type, const char* text) { Add(type).u.charVal = const_cast<char*>(text); }

    std::vector<KivValueStruct> m_values;
    std::vector<unsigned char> m_bytes;
    KivByteList m_byteList{};
    KivAttachStruct m_attachPath{};
    char m_inlineBytes[5] = {'a', '\0', 'b', '\xFF', '\0'};
    KivAttachStruct m_inline{};
    KivFuncCurrencyStruct m_funcs[2]{};
    KivCurrencyStruct m_currency{};
    std::vector<KivCoordStruct> m_coords;
    KivCoordList m_coordList{};
};

// Sends a value with the carrier's set call and reads it back with its get call; the value
// read, described, or the failure.
using CRoundTrip = std::function<std::string(const KivValueStruct&)>;

// Runs each of the twenty records through each of the four carriers. Sent and answered values are
// compared as descriptions, so a mismatch prints both payloads in full instead of differing
// pointers.
TEST_F(EmbeddedValueTest, EveryKindOfValueComesBackWhole)
{
    MakeServer();
    CKivControlStruct control = Control();
    KivStatusList status{};
    ASSERT_EQ(ClientApiInitialize(&control, &status), 0);
    CKivEmbeddedForm form;
    form.name = "Orders";
    // The view property carrier creates its views on this form, so the form is stored before the
    // first carrier runs.
    CKivEmbeddedDirectory::Instance().FindServer("alpha")->Lock()->PutForm(form);

    // Describes the value before freeing it, since the text is read from its parts. A failed read
    // gives a text such as code 2, which cannot equal a description, because those begin with a
    // type number.
    const auto answer = [&](int32_t code, KivValueStruct& got) {
        std::string text = code == 0 ? Describe(got) : "code " + std::to_string(code);
        ClientApiFreeValue(&got, false);
        ClientApiFreeStatusList(&status, false);
        return text;
    };
    const std::vector<std::pair<const char*, CRoundTrip>> carriers = {
        {"session variable", [&](const KivValueStruct& value) {
             // EXPECT rather than ASSERT, because a fatal gtest assertion returns without a value
             // and does not compile in a lambda that returns a string. A failed set is reported
             // and the read still runs.
             EXPECT_EQ(ClientApiSetSessionVariable(&control, 20, &value, &status), 0);
             KivValueStruct got{};
             return answer(ClientApiGetSessionVariable(&control, 20, &got, &status), got);
         }},
        {"session option", [&](const KivValueStruct& value) {
             EXPECT_EQ(ClientApiSetSessionOption(&control, KIV_SESSION_OPTION_NUMBER, &value, &status), 0);
             KivValueStruct got{};
             return answer(ClientApiGetSessionOption(&control, KIV_SESSION_OPTION_NUMBER, &got, &status), got);
         }},
        {"server-information item", [&](const KivValueStruct& value) {
             KivServerInfoStruct item{55, value};
             // The item takes over the record's pointers, not its parts. Those stay with the
             // holder, so just the answered list is freed below and not this item.
             const KivServerInfoList items{1, &item};
             EXPECT_EQ(ClientApiSetServerInfo(&control, &items, &status), 0);
             uint32_t ids[] = {55};
             const KivUnsignedIntList request{1, ids};
             KivServerInfoList got{};
             const int32_t code = ClientApiGetServerInfo(&control, &request, &got, &status);
             KivValueStruct value0{};
             if (code == 0 && got.numItems == 1) {
                 // Swapping moves the value out and leaves an empty record in the list. Otherwise
                 // the list's free call would release parts that answer still has to describe and
                 // free.
                 std::swap(value0, got.serverInfoList[0].value);
             }
             ClientApiFreeServerInfoList(&got, false);
             return answer(code, value0);
         }},
        {"view property", [&](const KivValueStruct& value) {
             KivPropStruct prop{20, value};
             const KivPropList props{1, &prop};
             uint32_t id = 0;
             // Each value gets a view of its own, read back by the id that this call fills in, so
             // views left from earlier values do not disturb the read.
             EXPECT_EQ(ClientApiCreateView(&control, "Orders", &id, "v", "", 1, &props, &status), 0);
             KivPropList got{};
             const int32_t code = ClientApiGetView(&control, "Orders", id, nullptr, nullptr, nullptr, &got, nullptr, &status);
             KivValueStruct value0{};
             if (code == 0 && got.numItems == 1) {
                 std::swap(value0, got.props[0].value);
             }
             ClientApiFreePropList(&got, false);
             return answer(code, value0);
         }},
    };
    const CEveryKind kinds;
    for (const auto& [carrier, roundTrip] : carriers) {
        SCOPED_TRACE(carrier);
        for (const KivValueStruct& value : kinds.Values()) {
            EXPECT_EQ(roundTrip(value), Describe(value));
        }
    }
    ASSERT_EQ(ClientApiTerminate(&control, &status), 0);
}

// A text sent with a null pointer is the null value: each carrier of a value keeps no text for
// it and answers the null value; an empty text stays an empty text.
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
    // The entry value carrier needs a form with this character field before it can create entries.
    // The result of Lock is held for this one statement, not across the API calls below.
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
             // 999 marks a list that does not hold exactly one item, so a property that was
             // dropped altogether is not mistaken for one kept as the null value.
             const uint32_t type = got.numItems == 1 ? got.props[0].value.dataType : 999;
             ClientApiFreePropList(&got, false);
             // The carrier runs twice, and the server refuses a new link under a held name, so the
             // link has to go before the next round creates it again.
             EXPECT_EQ(ClientApiDeleteActiveLink(&control, "Link", 0, &status), 0);
             ClientApiFreeStatusList(&status, false);
             return type;
         }},
        {"entry value", [&](const KivValueStruct& value) {
             KivFieldValueStruct item{kNoteField, value};
             const KivFieldValueList values{1, &item};
             KivEntryIdStruct id{};
             KivStatusList status{};
             // Each round creates an entry of its own and reads it by the id answered here, so the
             // null and the empty text never meet in one entry.
             EXPECT_EQ(ClientApiCreateEntry(&control, "Orders", &values, &id, &status), 0);
             uint32_t fields[] = {kNoteField};
             const KivInternalIdList asked{1, fields};
             KivFieldValueList got{};
             EXPECT_EQ(ClientApiGetEntry(&control, "Orders", &id, &asked, &got, &status), 0);
             const uint32_t type = got.numItems == 1 ? got.fieldValueList[0].value.dataType : 999;
             ClientApiFreeFieldValueList(&got, false);
             ClientApiFreeEntryId(&id, false);
             ClientApiFreeStatusList(&status, false);
             return type;
         }},
        {"server-information item", [&](const KivValueStruct& value) {
             KivServerInfoStruct item{55, value};
             const KivServerInfoList items{1, &item};
             KivStatusList status{};
             // Both rounds set the same item, 55, so the empty text of the second has to replace
             // the null value kept from the first.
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
    char nothing[] = "";
    for (const auto& [carrier, roundTrip] : carriers) {
        SCOPED_TRACE(carrier);
        KivValueStruct value{};
        value.dataType = KIV_DATA_TYPE_CHAR;
        // The same record is sent twice with its type left at CHAR: first with a null charVal,
        // which must come back as the null type, then with a pointer to an empty text, which must
        // keep its type.
        EXPECT_EQ(roundTrip(value), KIV_DATA_TYPE_NULL);
        value.u.charVal = nothing;
        EXPECT_EQ(roundTrip(value), KIV_DATA_TYPE_CHAR);
    }
}

} // namespace kivembeddedvalue_test
