// Field definition text: the blocks of every field class and their display lines.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "objectmodel/core/kvflist.h"
#include "objectmodel/definitions/kvfatt.h"
#include "objectmodel/definitions/kvfdeftext.h"
#include "objectmodel/definitions/kvffield.h"
#include "objectmodel/definitions/kvffieldtext.h"
#include "objectmodel/definitions/kvfpropstore.h"
#include "objectmodel/definitions/kvfschma.h"
#include "objectmodel/definitions/kvftable.h"
#include "tests/support/exactcopy.h"
#include "tests/support/formtext.h"

namespace kvffieldtext_test {

// ---- field blocks ----

// A "field {" block of the key lines given (each a key of 20 characters and its value).
std::string Block(const std::vector<std::string>& lines, const char* end = "}\n")
{
    std::string text = "field {\n";
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text + end;
}

std::unique_ptr<CKivBaseField> ReadField(std::string text, CKivStatusList* status = nullptr, char** end = nullptr)
{
    // The reader works on a writable buffer, and the cursor handed back through end points into
    // it, so the text has to outlive this call. The next ReadField replaces the text, so such a
    // pointer holds only until then.
    static std::string kept;
    kept = std::move(text);
    char* cursor = kept.data();
    std::unique_ptr<CKivBaseField> field(ReadFieldDefinition(&cursor, nullptr, 0, status));
    if (end != nullptr) {
        *end = cursor;
    }
    return field;
}

// Each case pairs one block with a check of the field read from it. The loop at the end tests what
// the classes share, that the block is accepted and that the cursor stops at its closing brace,
// and leaves the values to the case's lambda.
TEST(FieldBlock, ReadsTheKeysOfEachClass)
{
    using Check = std::function<void(CKivBaseField&)>;
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        Check check;
    };
    // The table case cuts this text after ten characters to fill two lines. It must hold at least
    // ten, as substr(10) throws std::out_of_range on a shorter string.
    const std::string query = formtext::OpenQuery();
    const Case cases[] = {
        {"character",
         {"   id             : 536870913", "   name           : Short Description", "   datatype       : 4",
          "   timestamp      : -12", "   help-text      : two\x01lines", "   maxlength      : 30",
          "   char-menu      : Menu", "   menu-style     : 2", "   qbe-match-op   : 2", "   pattern        : [a-z]",
          "   option         : 1", "   create-mode    : 2", "   default        : abc\x01" "def", "   unknown-key    : 1"},
         [](CKivBaseField& f) {
             CKivDataField& d = *f.AsDataField();
             EXPECT_EQ(f.GetKind(), KIV_FIELD_CHAR);
             EXPECT_EQ(f.GetFieldId(), 536870913u);
             EXPECT_STREQ(f.GetName(), "Short Description");
             EXPECT_EQ(f.GetTimestamp(), -12);
             EXPECT_STREQ(f.GetHelpText(), "two\nlines");
             EXPECT_EQ(d.GetMaxLength(), 30);
             CKivNameType menu;
             EXPECT_TRUE(d.GetCharMenuName(menu));
             EXPECT_STREQ(menu.GetName(), "Menu");
             EXPECT_EQ(d.GetLimits().GetMenuStyle(), 2u);
             // Not every number is held as the text has it: qbe-match-op 2 comes back as 1, and so
             // does create-mode 2 below, while menu-style 2 stays 2.
             EXPECT_EQ(d.GetLimits().GetQbeMatchOp(), 1u);
             EXPECT_STREQ(d.GetLimits().GetApiLimit()->u.charLimits.pattern, "[a-z]");
             EXPECT_EQ(d.GetOption(), KIV_FIELD_OPTION_REQUIRED);
             EXPECT_EQ(f.GetCreateMode(), 1);
             // Byte 1 in the text reads as a line break. The default is given as two literals
             // because a hex escape takes in all hex digits after it, so d, e and f would become
             // part of "\x01"; the l after it in the help text is no hex digit and needs no split.
             EXPECT_STREQ(d.GetDefaultValue().GetCharValue(), "abc\ndef");
         }},
        {"keyword default of a character field stays text",
         {"   datatype       : 4", "   default        : $-5$"},
         [](CKivBaseField& f) { EXPECT_STREQ(f.AsDataField()->GetDefaultValue().GetCharValue(), "$-5$"); }},
        {"integer",
         {"   datatype       : 2", "   range-low      : -5", "   range-high     : 99", "   default        : $-5$",
          "   option         : 5"},
         [](CKivBaseField& f) {
             CKivDataField& d = *f.AsDataField();
             EXPECT_EQ(d.GetLimits().GetApiLimit()->u.intLimits.rangeLow, -5);
             EXPECT_EQ(d.GetLimits().GetApiLimit()->u.intLimits.rangeHigh, 99);
             // For an integer field "$-5$" is a keyword, held by its code 5 without the minus
             // sign. The case above keeps the same four characters as plain text, so the data type
             // decides how a default is read.
             EXPECT_EQ(d.GetDefaultValue().GetDataType(), KIV_DATA_TYPE_KEYWORD);
             EXPECT_EQ(d.GetDefaultValue().GetIntValue(), 5);
             // An option of 5 does not refuse the block; the field comes out optional.
             EXPECT_EQ(d.GetOption(), KIV_FIELD_OPTION_OPTIONAL);
         }},
        {"real",
         {"   datatype       : 3", "   range-low      : 1.5", "   range-high     : 2.5", "   precision      : 3",
          "   default        : 2.25"},
         [](CKivBaseField& f) {
             const KivRealLimitsStruct& r = f.AsDataField()->GetLimits().GetApiLimit()->u.realLimits;
             // Exact comparison works here because 1.5, 2.5 and the default 2.25 all have exact
             // binary forms. A value such as 0.1 would tie the test to the rounding of the text
             // conversion.
             EXPECT_EQ(r.rangeLow, 1.5);
             EXPECT_EQ(r.rangeHigh, 2.5);
             EXPECT_EQ(r.precision, 3);
             KivValueStruct v{};
             // A failed ASSERT inside a lambda returns from the lambda only, so the loop still
             // goes on to the next case.
             ASSERT_TRUE(f.AsDataField()->GetDefaultValue().CopyToApiValue(&v));
             EXPECT_EQ(v.u.realVal, 2.25);
         }},
        {"selection with numbers",
         {"   datatype       : 6", "   enum-value-num : 5\\Low", "   enum-value-num :  10\\High ",
          "   enum-value-num : \\X", "   default        : 10"},
         [](CKivBaseField& f) {
             std::unique_ptr<CKivEnumValueList> items(f.AsDataField()->GetLimits().CreateEnumValueList());
             // Three lines give two items: "\X" has no number before its backslash and is dropped.
             // The spaces around 10 and High are trimmed, which the lookup by name below relies
             // on.
             ASSERT_EQ(items->GetCount(), 2);
             bool found = false;
             EXPECT_STREQ(items->GetNameByValue(5, &found), "Low");
             EXPECT_STREQ(items->GetNameByValue(10, &found), "High");
             EXPECT_EQ(f.AsDataField()->GetDefaultValue().GetULongValue(), 10u);
         }},
        {"a numbered name cut to its room ends in no space, as reading it back would trim one",
         {"   datatype       : 6", "   enum-value-num : 5\\" + std::string(253, 'a') + " tail"},
         [](CKivBaseField& f) {
             std::unique_ptr<CKivEnumValueList> items(f.AsDataField()->GetLimits().CreateEnumValueList());
             bool found = false;
             // The name given has 258 bytes: 253 letters, a space and "tail". A cut at 254 bytes
             // would leave the space as the last byte, so that goes too and 253 letters remain.
             EXPECT_EQ(std::string(items->GetNameByValue(5, &found)), std::string(253, 'a'));
         }},
        {"selection with numbers written unsigned",
         {"   datatype       : 6", "   enum-value-num : 4294967286\\High", "   enum-value-num : -1\\Low"},
         [](CKivBaseField& f) {
             std::unique_ptr<CKivEnumValueList> items(f.AsDataField()->GetLimits().CreateEnumValueList());
             bool found = false;
             // Item numbers are unsigned 32-bit values: 4294967286 is kept whole instead of
             // stopping at the signed maximum, and -1 wraps to 4294967295.
             EXPECT_STREQ(items->GetNameByValue(4294967286u, &found), "High");
             EXPECT_STREQ(items->GetNameByValue(4294967295u, &found), "Low");
         }},
        {"selection by position",
         {"   datatype       : 6", "   enum-value     : New", "   enum-value     : Closed"},
         [](CKivBaseField& f) {
             std::unique_ptr<CKivEnumValueList> items(f.AsDataField()->GetLimits().CreateEnumValueList());
             bool found = false;
             // Without numbers the items count from 0 in the order of their lines, so New is 0 and
             // Closed is 1.
             EXPECT_STREQ(items->GetNameByValue(1, &found), "Closed");
         }},
        {"attachment",
         {"   datatype       : 11", "   maxsize        : 4096", "   attachtype     : 2", "   fulltext-optns : 1",
          "   option         : 4"},
         [](CKivBaseField& f) {
             uint32_t size = 0, type = 0, options = 0;
             f.AsAttachField()->GetAttachLimit().GetAttachLimits(size, type, options);
             EXPECT_EQ(size, 4096u);
             EXPECT_EQ(type, 2u);
             EXPECT_EQ(options, 1u);
             // Attachments read the option key by a rule of their own: 4 gives display only, while
             // the 1 of the next case, which makes a character field required, leaves an
             // attachment optional.
             EXPECT_EQ(f.AsAttachField()->GetOption(), KIV_FIELD_OPTION_DISPLAY_ONLY);
         }},
        {"attachment option other than 4",
         {"   datatype       : 11", "   option         : 1"},
         [](CKivBaseField& f) { EXPECT_EQ(f.AsAttachField()->GetOption(), KIV_FIELD_OPTION_OPTIONAL); }},
        {"table with a query continued over lines",
         {"   datatype       : 33", "tablefield-server : @", "tablefield-schema : Source",
          "tablefield-query  : " + query.substr(0, 10), "tablefield-query  : " + query.substr(10),
          "tablefield-maxret : 50", "tablefield-numcols: 3"},
         [](CKivBaseField& f) {
             CKivTableField& t = *f.AsTableField();
             EXPECT_STREQ(t.GetSourceServer(), "@");
             EXPECT_STREQ(t.GetSourceForm(), "Source");
             EXPECT_EQ(t.GetMaxRows(), 50u);
             // The encoded query is split at an arbitrary point, so the lines have to be joined
             // before decoding. A relational operation at the top shows that the whole text was
             // decoded.
             EXPECT_EQ(t.GetQualifier().GetOperation(), KIV_COND_OP_REL_OP);
         }},
        {"column",
         {"   datatype       : 34", "colfield-parent   : 100", "colfield-datafield: 8", "colfield-collength: 30",
          "colfield-datasrc  : 1"},
         [](CKivBaseField& f) {
             CKivColumnField& c = *f.AsColumnField();
             EXPECT_EQ(c.GetParentId(), 100u);
             EXPECT_EQ(c.GetDataFieldId(), 8u);
             EXPECT_EQ(c.GetDataSource(), 1u);
         }},
        {"reserved id",
         {"   id             : 2005", "   datatype       : 2"},
         [](CKivBaseField& f) {
             // The id decides before the data type does: 2005 makes the field reserved, and its
             // type becomes character although the block says 2, the integer type.
             EXPECT_EQ(f.GetKind(), KIV_FIELD_RESERVED);
             EXPECT_EQ(f.GetApiDataType(), KIV_DATA_TYPE_CHAR);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        char* end = nullptr;
        std::unique_ptr<CKivBaseField> field = ReadField(Block(c.lines), nullptr, &end);
        ASSERT_NE(field, nullptr);
        // The cursor is left on the closing brace, not after it, so the caller can see how the
        // block ended.
        EXPECT_TRUE(DefLineStartsWith(end, "}"));
        c.check(*field);
    }
}

// A refused block gives a null field and exactly one status. Each case below breaks one rule and
// names the status that rule reports.
TEST(FieldBlock, RefusesMalformedBlocksWithAStatusAndReadsNothingPastTheText)
{
    struct Case {
        const char* what;
        std::string text;
        int32_t status;
    };
    const Case cases[] = {
        {"no data type", Block({"   id             : 8"}), KIV_DEF_UNKNOWN_FIELD_TAG},
        {"a data type of no kind", Block({"   datatype       : 40"}), KIV_DEF_UNKNOWN_FIELD_TAG},
        {"a query that does not decode", Block({"   datatype       : 33", "tablefield-query  : 4\\99\\"}),
         KIV_DEF_MALFORMED_VALUE},
        {"names and numbers that do not pair up",
         Block({"   datatype       : 6", "   enum-value-num : 5\\Low", "   enum-value     : High"}),
         KIV_DEF_MALFORMED_VALUE},
        {"a second data type of another class", Block({"   datatype       : 4", "   datatype       : 11"}),
         KIV_DEF_MALFORMED_VALUE},
        // Lines read for one kind would be written for another.
        {"a second data type of another kind", Block({"   datatype       : 10", "   datatype       : 4"}),
         KIV_DEF_MALFORMED_VALUE},
        {"a currency default that does not decode", Block({"   datatype       : 12", "   default        : 12\\"}),
         KIV_DEF_MALFORMED_VALUE},
        // Written as "$-180$", it would not read back as a keyword.
        {"a currency default keyword of no known code", Block({"   datatype       : 12", "   default        : 1\\180\\"}),
         KIV_DEF_MALFORMED_VALUE},
        {"a real bound beyond the range of a real", Block({"   datatype       : 3", "   range-low      : 1.5e999"}),
         KIV_DEF_MALFORMED_VALUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CKivStatusList status;
        EXPECT_EQ(ReadField(c.text, &status), nullptr);
        // The list is new for each case, so a count of 1 shows that reading stopped at the first
        // fault and did not add a second message for the same block.
        ASSERT_EQ(status.GetCount(), 1);
        EXPECT_EQ(status.GetAt(0)->GetMessageNum(), c.status);
    }

    // A block that the text ends inside reads to the end; exact-size copies show any read past it.
    for (const char* text : {"field {\n   datatype       : 4\n   name           : cut", "field {\n   datatype       : 4"}) {
        std::unique_ptr<char[]> exact = ExactCopy(text);
        char* cursor = exact.get();
        // The second text ends on the digit of the data type itself, so the number reader has to
        // stop at the terminator without looking for a line end.
        std::unique_ptr<CKivBaseField> field(ReadFieldDefinition(&cursor, nullptr, 0));
        EXPECT_NE(field, nullptr) << text;
        // A null cursor tells that the text ran out before a closing brace; the field read so far
        // is still returned.
        EXPECT_EQ(cursor, nullptr);
    }
}

TEST(FieldBlock, WritesItsHeader)
{
    CKivDataField field(KIV_FIELD_CHAR);
    field.SetId(8);
    // Only id, data type and timestamp appear, the timestamp even at 0. The name and the other
    // keys of this new field were not set and get no line.
    EXPECT_STREQ(field.GetDefinitionText(),
        "field {\n   id             : 8\n   datatype       : 4\n   timestamp      : 0\n}\n");
    // Written again first: the cached text is the new one.
    const std::string written = field.GetDefinitionText();
    EXPECT_EQ(field.GetCachedDefinitionText(), written);
    CKivDataField other;
    // Asking for the cached text does not write the block: a field never written gives an empty
    // string, not null.
    EXPECT_STREQ(other.GetCachedDefinitionText(), "");
}

TEST(FieldBlock, AReservedIdOfAnotherDataTypeWritesACharBlockThatReadsBackTheSame)
{
    for (const char* type : {"6", "2", "4"}) {
        SCOPED_TRACE(type);
        std::unique_ptr<CKivBaseField> field = ReadField(
            Block({"   id             : 2030", std::string("   datatype       : ") + type, "   default        : 5"}));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->GetKind(), KIV_FIELD_RESERVED);
        // The limits have to change to character along with the kind. The types 6 and 2 given here
        // would otherwise leave a field whose type and limits disagree.
        EXPECT_EQ(field->AsDataField()->GetLimits().GetDataType(), static_cast<uint32_t>(KIV_DATA_TYPE_CHAR));
        CGNString written;
        field->WriteDefinition(written);
        std::unique_ptr<CKivBaseField> back = ReadField(written.CStr());
        ASSERT_NE(back, nullptr);
        CGNString again;
        back->WriteDefinition(again);
        // The two written texts are compared with each other, not with the block given, whose data
        // type may be 6 or 2. Equal texts show that nothing is lost or changed by a second pass.
        EXPECT_STREQ(again.CStr(), written.CStr());
    }
}

// A field whose id and timestamp lines both hold the text.
std::unique_ptr<CKivBaseField> ReadIdAndTimestamp(const char* text)
{
    // The data type line has to be there, as a block without one is refused and no number could be
    // looked at.
    return ReadField(Block({std::string("   id             : ") + text, "   datatype       : 4",
                            std::string("   timestamp      : ") + text}));
}

TEST(FieldBlock, NumbersReadAsThe32BitPlatformReadsThem)
{
    // A signed value (the timestamp) reads as atol and an unsigned one (the id) as strtoul:
    // ten digits and more saturate, a minus sign negates an unsigned value modulo 2^32.
    struct Case {
        // The limits are those of 32 bits even where long has 64. For "-2147483649" the timestamp
        // stops at INT32_MIN, while the id is 4294967296 - 2147483649 = 2147483647. For
        // "-4294967296" the digits alone overflow, so the id saturates at UINT32_MAX and the sign
        // is not applied.
        const char* text;
        int32_t timestamp;
        uint32_t id;
    };
    const Case cases[] = {
        {"2147483647", INT32_MAX, 2147483647u},
        {"2147483648", INT32_MAX, 2147483648u},
        {"-2147483648", INT32_MIN, 2147483648u},
        {"-2147483649", INT32_MIN, 2147483647u},
        {"4294967295", INT32_MAX, UINT32_MAX},
        {"4294967296", INT32_MAX, UINT32_MAX},
        {"9999999999", INT32_MAX, UINT32_MAX},
        {"12345678901", INT32_MAX, UINT32_MAX},
        {"-1", -1, UINT32_MAX},
        {"-4294967295", INT32_MIN, 1u},
        {"-4294967296", INT32_MIN, UINT32_MAX},
        {" +17x", 17, 17u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::unique_ptr<CKivBaseField> field = ReadIdAndTimestamp(c.text);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->GetTimestamp(), c.timestamp);
        EXPECT_EQ(field->GetFieldId(), c.id);
    }
}

TEST(FieldBlock, NumbersOfEightDigitsAndMoreReadAsDigitByDigit)
{
    // Eight bytes of a long value are tested and read at once: a byte just outside the digits
    // in any of them ends the number there, as atol and strtoul end it.
    struct Case {
        const char* text;
        int32_t number;
    };
    // In ASCII "/" comes just before "0" and ":" just after "9"; ":" and "?" also share their
    // upper four bits with the digits, so testing those bits alone would let them through. Leading
    // zeros do not mean octal: "0000000042" is 42. The bytes C3 and A9 test values above 127,
    // which are negative where char is signed.
    const Case cases[] = {
        {"12345678", 12345678},
        {"0000000042", 42},
        {"1234567/", 1234567},
        {"1234567:", 1234567},
        {"/2345678", 0},
        {"123:5678", 123},
        {"1234567?9", 1234567},
        {"12345678:", 12345678},
        {"123456789/", 123456789},
        {"98765432\xC3\xA9", 98765432},
        {"-87654321", -87654321},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::unique_ptr<CKivBaseField> field = ReadIdAndTimestamp(c.text);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->GetTimestamp(), c.number);
        // The cast gives the unsigned reading of a negative number: -87654321 becomes 4294967296 -
        // 87654321 = 4207312975.
        EXPECT_EQ(field->GetFieldId(), static_cast<uint32_t>(c.number));
    }
}

TEST(FieldBlock, ANameLineIsCutAsTheFieldsNamesAreCut)
{
    // At most 254 bytes, never inside a character, whatever follows the line.
    const std::string wide = std::string(253, 'a') + "\xC3\xA9";
    // The wide name has 255 bytes, with its last character in bytes 254 and 255. Cutting at 254
    // would keep half of it, so the cut moves back to 253. The name of exactly 254 bytes must stay
    // whole.
    for (const auto& [given, kept] : {std::pair{std::string(300, 'n'), std::string(254, 'n')},
                                      std::pair{wide, std::string(253, 'a')},
                                      std::pair{std::string(254, 'm'), std::string(254, 'm')}}) {
        SCOPED_TRACE(given.size());
        // The name stands once in the middle of a closed block and once at the very end of an
        // unclosed text, so the cut cannot depend on finding a line break after the name.
        for (const std::string& text :
             {Block({"   name           : " + given, "   datatype       : 4"}), "field {\n   datatype       : 4\n   name           : " + given}) {
            std::unique_ptr<CKivBaseField> field = ReadField(text);
            ASSERT_NE(field, nullptr);
            EXPECT_EQ(std::string(field->GetName()), kept);
        }
    }
}

TEST(FieldBlock, UnsignedLimitsReadBackAsTheyAreWritten)
{
    // The first two blocks hold the same 32 bits, as -2 is 4294967294 modulo 2^32. In the third,
    // -1 and -3 become 4294967295 and 4294967293.
    for (const std::vector<std::string>& lines :
        {std::vector<std::string>{"   datatype       : 4", "   maxlength      : -2"},
            std::vector<std::string>{"   datatype       : 4", "   maxlength      : 4294967294"},
            std::vector<std::string>{"   datatype       : 11", "   attachtype     : -1", "   fulltext-optns : -3"}}) {
        SCOPED_TRACE(lines.back());
        std::unique_ptr<CKivBaseField> field = ReadField(Block(lines));
        ASSERT_NE(field, nullptr);
        CGNString written;
        field->WriteDefinition(written);
        std::unique_ptr<CKivBaseField> back = ReadField(written.CStr());
        ASSERT_NE(back, nullptr);
        CGNString again;
        back->WriteDefinition(again);
        // Either spelling of the number may be written; what must hold is that reading the written
        // text and writing it again gives the same text.
        EXPECT_STREQ(again.CStr(), written.CStr());
    }
}

TEST(FieldBlock, ACurrencyFieldWritesItsDefaultAsItReadsIt)
{
    CKivValueStruct amount;
    amount.SetCurrencyFromString("10.00 USD", 0, false);
    CGNString encoded;
    // The currency default is encoded by the value class itself, so the test follows whatever form
    // EncodeText gives and does not spell it out.
    ASSERT_TRUE(amount.EncodeText(encoded));
    // A number, a keyword, a text with a line break and a currency, each written as it stood.
    // Empty texts too: an empty diary read must not be written as no value.
    for (const std::string& value : {std::string("2\\3"), std::string("$-3$"), std::string("4\\3\\a\x01" "b"),
                                    std::string("4\\0\\"), std::string("5\\0\\"), std::string(encoded.CStr())}) {
        SCOPED_TRACE(value);
        const std::string line = "   default        : " + value;
        std::unique_ptr<CKivBaseField> field = ReadField(Block({"   datatype       : 12", line}));
        ASSERT_NE(field, nullptr);
        CGNString written;
        field->WriteDefinition(written);
        // The line breaks on both sides make this a match of the whole line. Without them a
        // default written with extra characters at its end would still be found. In the text
        // "4\3\a, byte 1, b" the 3 counts the line break as one byte.
        EXPECT_NE(std::string(written.CStr()).find("\n" + line + "\n"), std::string::npos) << written.CStr();
    }

    // A text of the client's line breaks is counted as the reader will see it.
    CKivDataField field(KIV_FIELD_CURRENCY);
    CKivValueStruct text;
    // This value has four bytes but is read back as three. A length of 4 in front of the text
    // would no longer fit what the reader finds there.
    text.SetCharValue("a\r\nb", false);
    field.SetDefaultValue(text);
    CGNString written;
    field.WriteDefinition(written);
    std::unique_ptr<CKivBaseField> back = ReadField(written.CStr());
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->AsDataField()->GetDefaultValue().GetCharValue(), "a\nb");
}

TEST(FieldBlock, ReadsDisplayLinesIntoTheFieldOrTheFormsStore)
{
    // These properties belong to no single view and apply to all views of the field. Property 220
    // is set only here, so finding it through view 4 below proves that the common list was read.
    CKivPropList common;
    ASSERT_NE(common.SetPropText(20, "common label"), KIV_PROP_FAILED);
    ASSERT_NE(common.SetPropULong(220, 7), KIV_PROP_FAILED);
    const std::string commonText = common.GetDefinitionText();
    const size_t half = commonText.size() / 2;
    // A display-instance line holds the view, the number of properties and then, for each, its id,
    // type, length and text: view 3 has one property, 20, of type 4 with the 5 bytes "three". The
    // common list is cut in half, with "&" marking the line that goes on, and stands between two
    // views to show that the order does not matter.
    const std::string text = Block({"   id             : 536870913", "   datatype       : 4",
        " display-instance : 3\\1\\20\\4\\5\\three\\", "   display-prop   : " + commonText.substr(0, half) + "&",
        "   display-prop   : " + commonText.substr(half), " display-instance : 4\\1\\20\\4\\4\\four\\"});

    for (int32_t mode : {KIV_DISPLAY_IN_FIELDS, KIV_DISPLAY_IN_STORE}) {
        SCOPED_TRACE(mode);
        // The form is declared before the field, so it is destroyed after it and the pointer set
        // below stays valid for the field's whole life.
        CKivSchema form;
        form.SetDisplayMode(mode);
        std::unique_ptr<CKivBaseField> field = ReadField(text);
        ASSERT_NE(field, nullptr);
        // This has to come before the display lines are read: the form holds both the display mode
        // and the store that the lines may go to.
        field->SetSchema(&form);
        // The display lines are read in a second pass over the same block, from its first line, so
        // the cursor needs a fresh writable copy.
        std::string copy = text;
        char* cursor = copy.data();
        CKivStatusList status;
        ASSERT_TRUE(field->ReadDisplayDefinition(&cursor, status, false));
        EXPECT_TRUE(DefLineStartsWith(cursor, "}"));
        // Sorting comes after all lines are read and before the first lookup; keep that order when
        // adding steps. In the other mode the store has no view of this field, as the next check
        // shows.
        form.GetPropStore()->Sort();
        EXPECT_EQ(form.GetPropStore()->HasView(536870913, 3), mode == KIV_DISPLAY_IN_STORE);

        char label[32] = {};
        // The lookups are the same for both modes, as callers should not notice where the
        // properties are kept. View 4 has its own label, which wins over "common label".
        EXPECT_EQ(field->GetPropText(3, 20, label, sizeof label), KIV_PROP_READ);
        EXPECT_STREQ(label, "three");
        EXPECT_EQ(field->GetPropText(4, 20, label, sizeof label), KIV_PROP_READ);
        EXPECT_STREQ(label, "four");
        uint32_t width = 0;
        EXPECT_EQ(field->GetPropULong(4, 220, &width), KIV_PROP_READ);
        EXPECT_EQ(width, 7u);
    }
}

TEST(FieldBlock, ReadsACommonPropertiesLineWhereItStands)
{
    // A line of its own, with or without the "&" of a continued line, last in the block or last
    // in the text.
    CKivPropList common;
    ASSERT_NE(common.SetPropULong(220, 7), KIV_PROP_FAILED);
    const std::string line = "   display-prop   : " + std::string(common.GetDefinitionText());
    const std::string head = "field {\n   id             : 536870913\n   datatype       : 4\n"
                             " display-instance : 4\\1\\20\\4\\4\\four\\\n";
    // In the second text "&" announces a further line but the brace follows; the list must still
    // be taken as complete. In the third the text ends with the list, without even a line break.
    for (const std::string& text : {head + line + "\n}\n", head + line + "&\n}\n", head + line}) {
        for (int32_t mode : {KIV_DISPLAY_IN_FIELDS, KIV_DISPLAY_IN_STORE}) {
            SCOPED_TRACE(text + " in mode " + std::to_string(mode));
            CKivSchema form;
            form.SetDisplayMode(mode);
            std::unique_ptr<CKivBaseField> field = ReadField(text);
            ASSERT_NE(field, nullptr);
            field->SetSchema(&form);
            std::string copy = text;
            char* cursor = copy.data();
            CKivStatusList status;
            ASSERT_TRUE(field->ReadDisplayDefinition(&cursor, status, false));
            // The cursor is null for the text that just ends and on the brace for the other two.
            // Testing for null first keeps a null cursor out of DefLineStartsWith.
            EXPECT_TRUE(cursor == nullptr || DefLineStartsWith(cursor, "}"));
            form.GetPropStore()->Sort();
            uint32_t width = 0;
            EXPECT_EQ(field->GetPropULong(4, 220, &width), KIV_PROP_READ);
            EXPECT_EQ(width, 7u);
        }
    }
}

TEST(FieldBlock, ReportsAMalformedDisplayLine)
{
    // The line announces two properties for view 3 but holds only one, so the reader runs out of
    // text while looking for the second.
    const std::string text = Block({"   datatype       : 4", " display-instance : 3\\2\\20\\4\\5\\three\\"});
    for (int32_t mode : {KIV_DISPLAY_IN_FIELDS, KIV_DISPLAY_IN_STORE}) {
        CKivSchema form;
        form.SetDisplayMode(mode);
        // The first pass does not check display lines, so the field is created all the same and
        // the fault is reported only by ReadDisplayDefinition, with the same status in both modes.
        std::unique_ptr<CKivBaseField> field = ReadField(text);
        field->SetSchema(&form);
        std::string copy = text;
        char* cursor = copy.data();
        CKivStatusList status;
        EXPECT_FALSE(field->ReadDisplayDefinition(&cursor, status, false)) << mode;
        ASSERT_EQ(status.GetCount(), 1) << mode;
        EXPECT_EQ(status.GetAt(0)->GetMessageNum(), KIV_DEF_BAD_DISPLAY_INSTANCE) << mode;
    }
}

}  // namespace kvffieldtext_test
