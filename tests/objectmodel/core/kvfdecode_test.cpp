/*
 * Checks the decoders that turn backslash-separated text into API value records, and the encoders
 * that write such records back. Table rows pair a text with the expected return code and a compact
 * rendering of the result, which Describe() produces. DecodeApiValue moves the caller's cursor
 * past what it read, while the list decoders leave it or take the text directly. A failed decode
 * has to leave an empty record and an unmoved cursor, so the tests fill records with garbage first
 * and compare bytes and addresses afterwards.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objectmodel/core/kvfdecode.h"
#include "platform/ncmn/gnnumber.h"
#include "platform/ncmn/lclocale.h"

namespace kvfdecode_test {

// A compact rendering of a decoded value, so that a table row can state what it expects.
std::string Describe(const KivValueStruct& value)
{
    const auto& u = value.u;
    std::string out = std::to_string(value.dataType) + ":";
    switch (value.dataType) {
    case KIV_DATA_TYPE_NULL:
        break;
    case KIV_DATA_TYPE_REAL:
        // Round-trip formatting keeps the shortest form, so 2.5 renders as "2.5", where
        // std::to_string would give "2.500000" and miss the table row.
        out += OSFormatRealRoundTrip(u.realVal).CStr();
        break;
    case KIV_DATA_TYPE_ENUM:
    case KIV_DATA_TYPE_BITMASK:
    case KIV_DATA_TYPE_ULONG:
        out += std::to_string(u.ulongVal);
        break;
    case KIV_DATA_TYPE_CHAR:
    case KIV_DATA_TYPE_DIARY:
    case KIV_DATA_TYPE_DECIMAL:
    case KIV_DATA_TYPE_VIEW:
    case KIV_DATA_TYPE_DISPLAY:
        // Appended up to its terminator, so the decoder has to add one: for 4\3\a\b\next the
        // source goes on after the three counted bytes, yet the result must be a\b.
        out += u.charVal;
        break;
    case KIV_DATA_TYPE_BYTES:
        // Bytes come out in decimal, each with a comma after it, so the hex digits 0aFf10 with
        // type 5 render as "5/10,255,16,".
        out += std::to_string(u.byteListVal->type) + "/";
        for (uint32_t i = 0; i < u.byteListVal->numItems; ++i) {
            out += std::to_string(u.byteListVal->bytes[i]) + ",";
        }
        break;
    case KIV_DATA_TYPE_ATTACH: {
        const KivAttachStruct& a = *u.attachVal;
        out += std::string(a.name) + "/" + std::to_string(a.origSize) + "/" + std::to_string(a.compSize) + "/" +
               std::to_string(a.locType);
        if (a.filePath != nullptr) {
            out += "/" + std::string(a.filePath, a.reserved);
        }
        break;
    }
    case KIV_DATA_TYPE_CURRENCY: {
        const KivCurrencyStruct& c = *u.currencyVal;
        // The main amount comes first, then each further amount in brackets: a value of 1.50 USD,
        // date 7 and one extra entry give "1.50 USD 7 [2.00 EUR]".
        out += std::string(c.value) + " " + c.currencyCode + " " + std::to_string(c.conversionDate);
        for (uint32_t i = 0; i < c.funcList.numItems; ++i) {
            out += std::string(" [") + c.funcList.funcCurrencyList[i].value + " " +
                   c.funcList.funcCurrencyList[i].currencyCode + "]";
        }
        break;
    }
    case KIV_DATA_TYPE_COORDS:
        for (uint32_t i = 0; i < u.coordListVal->numItems; ++i) {
            out += "(" + std::to_string(u.coordListVal->coords[i].x) + "," +
                   std::to_string(u.coordListVal->coords[i].y) + ")";
        }
        break;
    default:
        out += std::to_string(u.intVal);
        break;
    }
    return out;
}

// Compares the whole record byte for byte, so a leftover in an unused part of the union counts as
// a failure too, which a check of dataType alone would miss.
bool IsEmptyValue(const KivValueStruct& value)
{
    static const KivValueStruct empty{};
    return std::memcmp(&value, &empty, sizeof value) == 0;
}

struct ValueCase
{
    std::string text;
    int code;
    std::string value; // Describe() of the result
    std::string rest;  // what the cursor stands on afterwards
};

TEST(KivDecodeTest, ValuesOfEveryTypeAndTheirMalformedForms)
{
    // The row that uses this name is well formed apart from its length, so the 402 it expects can
    // come from nothing but the name being too long.
    const std::string longName(256, 'n');
    // A counted text takes exactly its count, so a backslash within it is data: 4\3\a\b\next
    // yields a\b. It may also end with the string, as in 4\3\abc, whereas a number needs its
    // closing backslash, so 2\5 is refused. An unknown type such as 44 answers 110; other
    // malformed input answers 402, type 20 included.
    const std::vector<ValueCase> cases = {
        {"0\\next", 0, "0:", "next"},
        {" \t1\\7\\next", 0, "1:7", "next"},
        {"2\\-5\\next", 0, "2:-5", "next"},
        {"3\\2.5\\next", 0, "3:2.5", "next"},
        {"4\\3\\a\\b\\next", 0, "4:a\\b", "next"},
        {"5\\0\\\\next", 0, "5:", "next"},
        {"4\\3\\abc", 0, "4:abc", ""},
        {"6\\3\\next", 0, "6:3", "next"},
        {"8\\4294967295\\", 0, "8:4294967295", ""},
        {"40\\3000000000\\", 0, "40:3000000000", ""},
        {"13\\7000\\14\\5\\", 0, "13:7000", "14\\5\\"},
        {"9\\5\\3\\0aFf10\\next", 0, "9:5/10,255,16,", "next"},
        {"9\\5\\0\\\\next", 0, "9:5/", "next"},
        {"11\\100\\3\\a.txt\\2\\616263\\next", 0, "11:a.txt/100/3/2/abc", "next"},
        {"11\\10\\5\\b.txt\\1\\next", 0, "11:b.txt/10/5/1", "next"},
        {"12\\0\\4\\1.50\\3\\USD\\7\\1\\4\\2.00\\3\\EUR\\next", 0, "12:1.50 USD 7 [2.00 EUR]", "next"},
        {"12\\0\\0\\\\0\\\\0\\0\\next", 0, "12:  0", "next"},
        {"41\\2\\1\\2\\-3\\4\\next", 0, "41:(1,2)(-3,4)", "next"},
        {"41\\0\\\\next", 0, "41:", "next"},
        // malformed
        {"", 402, "", ""},
        {"x\\", 402, "", ""},
        {"4", 402, "", ""},
        {"44\\", 110, "", ""},
        {"99999999999\\", 110, "", ""},
        {"20\\1\\", 402, "", ""},
        {"2\\5", 402, "", ""},
        {"4\\5\\abc", 402, "", ""},
        {"4\\-1\\abc\\", 402, "", ""},
        {"4\\3\\\xC3\xA9\xC3\xA9\\", 402, "", ""}, // the count ends inside a character
        {"9\\0\\2\\0g00\\", 402, "", ""},
        {"9\\0\\2\\0a0\\", 402, "", ""},
        {"9\\0\\1\\0a", 402, "", ""},
        {"9\\0\\-1\\\\", 402, "", ""},
        {"11\\1\\1\\" + longName + "\\1\\", 402, "", ""},
        {"11\\1\\4\\a\\2\\6162\\", 402, "", ""},
        {"12\\0\\1\\1\\4\\ABCD\\0\\0\\", 402, "", ""},
        {"12\\0\\1\\i\\2\\us\\0\\0\\", 402, "", ""}, // kept joined, "i us" would swap its parts
        {"12\\0\\2\\ 1\\3\\USD\\0\\0\\", 402, "", ""},
        {"12\\0\\1\\1\\2\\U1\\0\\0\\", 402, "", ""},
        {"12\\0\\4\\1.50\\3\\USD\\7\\2\\4\\2.00\\3\\EUR\\", 402, "", ""},
        {"12\\0\\4\\1.50\\3\\USD\\7\\1\\4\\2.00\\3\\EUR", 402, "", ""},
        {"41\\1000000\\1\\2\\", 402, "", ""},
        {"41\\2\\1\\2\\3\\", 402, "", ""},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.text);
        const char* cursor = c.text.c_str();
        KivValueStruct value;
        // The garbage shows that the decoder sets up the record itself and doesn't count on the
        // caller having zeroed it.
        std::memset(&value, 0xAB, sizeof value);
        // ASSERT rather than EXPECT, because Describe() would follow wild pointers if the decode
        // had failed against expectation.
        ASSERT_EQ(DecodeApiValue(&cursor, &value), c.code);
        if (c.code == 0) {
            EXPECT_EQ(Describe(value), c.value);
            EXPECT_STREQ(cursor, c.rest.c_str());
        } else {
            EXPECT_TRUE(IsEmptyValue(value));
            // Both sides are const char*, so this compares addresses: the cursor must stand
            // exactly where it started, not merely on equal text.
            EXPECT_EQ(cursor, c.text.c_str());
        }
        // Runs after failed decodes as well, which works because the record is then all zero and
        // holds no pointer to release.
        ClientApiFreeValue(&value, false);
    }
}

TEST(KivDecodeTest, AFailedDecoderZeroesWhateverRecordItWasHanded)
{
    // Text values that fail after their type is known: the decoder releases what it made, so
    // no pointer left over from the caller's garbage may survive in the record.
    const char* const texts[] = {"7\\4\\5\\abc", "7\\5\\4\\ab\\", "7\\12\\0\\9\\", "7\\9\\0\\-1\\\\", "7\\11\\1\\4\\a\\2\\61\\"};
    // Three fill patterns leave different stale types and pointers in the record, so a pass can't
    // hang on one lucky garbage value.
    for (const unsigned char fill : {0xABu, 0xFFu, 0x01u}) {
        for (const char* text : texts) {
            SCOPED_TRACE(text);
            const char* cursor = text;
            KivFieldValueStruct item;
            std::memset(&item, fill, sizeof item);
            // Each text opens with field id 7 and a valid type and breaks later. In 7\4\5\abc the
            // count asks for five bytes where three remain.
            ASSERT_NE(DecodeFieldValueItem(&cursor, &item), 0);
            KivFieldValueStruct zero;
            // memset also clears padding, which the memcmp below compares along with the members.
            std::memset(&zero, 0, sizeof zero);
            EXPECT_EQ(std::memcmp(&item, &zero, sizeof item), 0);
            EXPECT_EQ(cursor, text);
        }
    }
}

TEST(KivDecodeTest, RealsReadTheRegionalDecimalSymbolToo)
{
    CLCRegionalSettings settings;
    settings.m_decimalSymbol = ",";
    // With a comma as the regional symbol both 2.5 and 2,5 must read as 2.5, so the regional form
    // is accepted in addition to the point and doesn't replace it.
    CLCScopedSettings scoped(settings);
    for (const char* text : {"3\\2.5\\", "3\\2,5\\"}) {
        const char* cursor = text;
        KivValueStruct value{};
        ASSERT_EQ(DecodeApiValue(&cursor, &value), 0) << text;
        EXPECT_DOUBLE_EQ(value.u.realVal, 2.5) << text;
    }
    // A real beyond a double is malformed, not an infinity.
    for (const char* text : {"3\\1e999\\", "3\\-inf\\"}) {
        const char* cursor = text;
        KivValueStruct value{};
        // 1e999 lies above the largest double, about 1.8e308. The decoder has to refuse it as well
        // as a spelled-out infinity, and leave the cursor in place.
        EXPECT_EQ(DecodeApiValue(&cursor, &value), 402) << text;
        EXPECT_EQ(cursor, text);
    }
}

TEST(KivDecodeTest, NullArgumentsAreRefused)
{
    const char* text = "0\\";
    // A valid pointer to a null text is a different case from a null cursor pointer, and both must
    // answer 233 before anything is read.
    const char* none = nullptr;
    KivValueStruct value{};
    KivFieldValueStruct item{};
    KivFieldValueList list{};
    KivNameList names{};
    KivQualifierList references{};
    EXPECT_EQ(DecodeApiValue(nullptr, &value), 233);
    EXPECT_EQ(DecodeApiValue(&none, &value), 233);
    EXPECT_EQ(DecodeApiValue(&text, nullptr), 233);
    EXPECT_EQ(DecodeFieldValueItem(&none, &item), 233);
    EXPECT_EQ(DecodeFieldValueList(&none, &list), 233);
    EXPECT_EQ(DecodeFieldValueList(&text, nullptr), 233);
    EXPECT_EQ(DecodeNameList(nullptr, &names), 233);
    EXPECT_EQ(DecodeFieldReferenceList(nullptr, &references), 233);
}

// For a failed decode items stays empty, since the list has to come back without entries whatever
// was read before the error.
struct ListCase
{
    std::string text;
    int code;
    std::vector<std::string> items; // "id=" + Describe() of each item
};

TEST(KivDecodeTest, EncodedValuesReadBackTheSame)
{
    // Only texts in the encoder's own spelling can match byte for byte. The hex digits are
    // therefore lower case here, although the decoder also reads 0aFf10, and 0.1 must come back
    // without extra digits.
    const std::vector<std::string> texts = {"0\\", "1\\7\\", "2\\-5\\", "3\\0.1\\", "4\\3\\a\\b\\", "5\\0\\\\",
        "8\\4294967295\\", "13\\7000\\", "9\\5\\3\\0aff10\\", "9\\5\\0\\\\", "11\\100\\3\\a.txt\\2\\616263\\",
        "11\\10\\5\\b.txt\\1\\", "12\\0\\4\\1.50\\3\\USD\\7\\1\\4\\2.00\\3\\EUR\\", "41\\2\\1\\2\\-3\\4\\",
        "41\\0\\\\"};
    for (const std::string& text : texts) {
        const char* cursor = text.c_str();
        KivValueStruct value{};
        ASSERT_EQ(DecodeApiValue(&cursor, &value), 0) << text;
        std::string encoded;
        ASSERT_TRUE(EncodeApiValue(value, encoded)) << text;
        EXPECT_EQ(encoded, text);
        ClientApiFreeValue(&value, false);
    }
    // A list, and what has no encoding.
    const std::string list = "2\\7\\4\\1\\a\\9\\2\\-1\\";
    // Two items, each a field id followed by an encoded value: field 7 holds the text "a" and
    // field 9 the integer -1.
    const char* cursor = list.c_str();
    KivFieldValueList decoded{};
    ASSERT_EQ(DecodeFieldValueList(&cursor, &decoded), 0);
    std::string encoded;
    ASSERT_TRUE(EncodeFieldValueList(decoded, encoded));
    EXPECT_EQ(encoded, list);
    // Type 20 has no encoding, so one such item makes the encoding of the whole list fail.
    decoded.fieldValueList[0].value.dataType = 20;
    EXPECT_FALSE(EncodeFieldValueList(decoded, encoded));
    // The true type goes back before the free, so that the record again matches the text it holds.
    decoded.fieldValueList[0].value.dataType = KIV_DATA_TYPE_CHAR;
    ClientApiFreeFieldValueList(&decoded, false);
}

TEST(KivDecodeTest, FieldValueListsDecodeOrLeaveNothingBehind)
{
    // The count comes first, then a field id and a value per item. Several rows break in a later
    // item, after an earlier one has already made a text, so the decoder has to drop finished
    // items too. A count such as 99999 must fail against a short text.
    const std::vector<ListCase> cases = {
        {"0\\", 0, {}},
        {"1\\7\\2\\42\\", 0, {"7=2:42"}},
        {"2\\1\\13\\100\\2\\14\\200\\", 0, {"1=13:100", "2=14:200"}},
        {"2\\8\\4\\2\\a\\\\9\\0\\", 0, {"8=4:a\\", "9=0:"}},
        {"1", 402, {}},
        {"-1\\", 402, {}},
        {"99999\\1\\2\\3\\", 402, {}},
        {"1\\7", 402, {}},
        {"1\\7\\44\\", 110, {}},
        {"2\\1\\4\\1\\x\\2\\9\\0\\1\\ag\\", 402, {}},
        {"3\\1\\4\\1\\x\\2\\4\\1\\y\\", 402, {}},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.text);
        const char* text = c.text.c_str();
        // Starts with a false count of 5, so a decoder that returns without resetting the list is
        // caught.
        KivFieldValueList list{5, nullptr};
        ASSERT_EQ(DecodeFieldValueList(&text, &list), c.code);
        EXPECT_EQ(text, c.text.c_str()) << "the caller's pointer moved";
        std::vector<std::string> items;
        for (uint32_t i = 0; i < list.numItems; ++i) {
            items.push_back(std::to_string(list.fieldValueList[i].fieldId) + "=" + Describe(list.fieldValueList[i].value));
        }
        EXPECT_EQ(items, c.items);
        if (c.code != 0 || c.items.empty()) {
            EXPECT_EQ(list.numItems, 0u);
            EXPECT_EQ(list.fieldValueList, nullptr);
        }
        ClientApiFreeFieldValueList(&list, false);
        // The second free must do nothing, which requires the first one to leave an empty list
        // behind.
        ClientApiFreeFieldValueList(&list, false);
    }
}

struct NameCase
{
    std::string text;
    int code;
    std::vector<std::string> names;
};

TEST(KivDecodeTest, NameLists)
{
    const std::string maxName(254, 'm');
    const std::string overlong(255, 'o');
    const std::vector<NameCase> cases = {
        {"", 0, {}},
        {"2\\3\\abc\\1\\x\\", 0, {"abc", "x"}},
        {"1\\254\\" + maxName + "\\", 0, {maxName}},
        {"2", 233, {}},
        {"\\1\\a\\", 233, {}},
        {"12345678901\\1\\a\\", 233, {}},
        {"0\\", 402, {}},
        {"-1\\1\\a\\", 402, {}},
        {"9999\\1\\a\\", 402, {}},
        {"1\\3\\ab\\", 402, {}},
        {"1\\0\\\\", 402, {}},
        {"1\\\\a\\", 402, {}},
        {"2\\1\\a\\1\\bc\\", 402, {}},
        {"1\\255\\" + overlong + "\\", 402, {}},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.text);
        KivNameList list{};
        ASSERT_EQ(DecodeNameList(c.text.c_str(), &list), c.code);
        std::vector<std::string> names;
        for (uint32_t i = 0; i < list.numItems; ++i) {
            names.emplace_back(list.nameList[i]);
        }
        EXPECT_EQ(names, c.names);
        if (c.code != 0) {
            EXPECT_EQ(list.nameList, nullptr);
        }
        ClientApiFreeNameList(&list, false);
    }
}

struct ReferenceCase
{
    std::string text;
    int code;
    std::vector<uint32_t> fieldIds;
};

TEST(KivDecodeTest, FieldReferenceLists)
{
    const std::vector<ReferenceCase> cases = {
        {"", 0, {}},
        {"2\\1\\5\\3\\536\\7\\5\\1\\8\\", 0, {536, 8}},
        {"x", 233, {}},
        {"0\\", 402, {}},
        {"1\\0\\5\\1\\8\\", 402, {}},
        {"1\\1\\4\\1\\8\\", 402, {}},
        {"1\\1\\5\\2\\8\\", 402, {}},
        {"1\\1\\5\\2\\8a\\", 402, {}},
        {"1\\1\\5\\11\\12345678901\\", 402, {}},
        {"1\\1\\5\\10\\9999999999\\", 402, {}},
        {"2\\1\\5\\1\\8\\1\\5\\1\\x\\", 402, {}},
    };
    for (const ReferenceCase& c : cases) {
        SCOPED_TRACE(c.text);
        KivQualifierList list{};
        ASSERT_EQ(DecodeFieldReferenceList(c.text.c_str(), &list), c.code);
        std::vector<uint32_t> ids;
        for (uint32_t i = 0; i < list.numItems; ++i) {
            EXPECT_EQ(list.qualifierList[i].operation, KIV_COND_OP_FROM_FIELD);
            ids.push_back(list.qualifierList[i].u.fieldId);
        }
        EXPECT_EQ(ids, c.fieldIds);
        ClientApiFreeQualifierList(&list, false);
    }
}

TEST(KivDecodeTest, NumberListsStopAtTheirFieldAndKeepTheirSigns)
{
    // Reading stops at the first backslash, and a text without one yields only zeros. A minus
    // counts when a digit follows it directly, so a-b-7--8 gives -7 and -8. Values past the fifth
    // are ignored, as the 6 in the first row shows.
    const std::vector<std::pair<std::string, std::vector<uint32_t>>> cases = {
        {"1,2;30 -4 5 6\\rest", {1, 2, 30, static_cast<uint32_t>(-4), 5}},
        {"a-b-7--8\\", {static_cast<uint32_t>(-7), static_cast<uint32_t>(-8), 0, 0, 0}},
        {"9\\10 11", {9, 0, 0, 0, 0}},
        {"7 8", {0, 0, 0, 0, 0}},
        {"\\", {0, 0, 0, 0, 0}},
    };
    for (const auto& [text, expected] : cases) {
        // Filled with ones so that the zeros expected in unused places prove that they were
        // written.
        uint32_t out[5] = {1, 1, 1, 1, 1};
        ParseNumberList(text.c_str(), out);
        EXPECT_EQ(std::vector<uint32_t>(out, out + 5), expected) << text;
    }
}

TEST(KivDecodeTest, CountedTextsStayInsideTheirText)
{
    struct Case
    {
        const char* text;
        bool ok;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"3\\a\\b\\", true, "a\\b"},
        {"0\\", true, ""},
        {"4\\abc", false, ""},
        {"-2\\ab", false, ""},
        {"3abc", false, ""},
    };
    for (const Case& c : cases) {
        const char* cursor = c.text;
        const char* text = nullptr;
        int32_t length = -1;
        ASSERT_EQ(KivReadCountedText(&cursor, &text, &length), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(std::string(text, static_cast<std::size_t>(length)), c.bytes);
            // The text points into the source and has no terminator of its own, so the length
            // bounds it and the cursor lands right behind its last byte.
            EXPECT_EQ(cursor, text + length);
        } else {
            EXPECT_EQ(cursor, c.text);
        }
    }
}

}  // namespace kvfdecode_test
