#pragma once

// Definition text of forms for tests: key lines, labels, field blocks with display instances in
// two views, and the field blocks of a form with a field of every kind that definition text holds.

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "objectmodel/core/kvfprop.h"
#include "objectmodel/values/kvfqual.h"
#include "objectmodel/values/kvfvalue.h"
#include "platform/ncmn/gnstring.h"

namespace formtext {

// The two views that every field block shows its field in.
constexpr uint32_t kFirstView = 536870912;
constexpr uint32_t kSecondView = 536870913;

// A key line: the key with its padding, then the value.
inline std::string Line(const char* key, const std::string& value)
{
    return std::string(key) + value + "\n";
}

// The display properties that give a field its label.
inline std::string Labels(const std::string& label)
{
    CKivPropList props;
    EXPECT_NE(props.SetPropText(20, label.c_str()), KIV_PROP_FAILED);
    return props.GetDefinitionText();
}

// A "field {" block of field "F<id>": head and lines after the data type, display instances
// labelled "F<id> one" and "F<id> two" in the two views, and a common display property.
inline std::string FieldBlock(uint32_t id, uint32_t dataType, const std::string& lines, const std::string& head = "")
{
    const std::string name = "F" + std::to_string(id);
    CKivPropList common;
    EXPECT_NE(common.SetPropULong(220, id % 100), KIV_PROP_FAILED);
    return "field {\n" + Line("   id             : ", std::to_string(id)) + Line("   name           : ", name) +
           Line("   datatype       : ", std::to_string(dataType)) + head + lines + " display-instance : " +
           std::to_string(kFirstView) + "\\" + Labels(name + " one") + "\n" + " display-instance : " +
           std::to_string(kSecondView) + "\\" + Labels(name + " two") + "\n" +
           Line("   display-prop   : ", common.GetDefinitionText()) + "}\n";
}

// The encoded text of the query that field 536870913 is "open".
inline std::string OpenQuery()
{
    CKivRelOpStruct relation;
    CKivFieldValueOrArithStruct left;
    left.SetField(536870913);
    CKivFieldValueOrArithStruct right;
    CKivValueStruct open;
    open.SetCharValue("open", false);
    right.SetValue(open);
    relation.SetEqual(left, right);
    CKivQualifierStruct query;
    query.SetRelOp(relation);
    CGNString text;
    EXPECT_TRUE(query.EncodeText(text));
    return text.CStr();
}

// The encoded text of 10.00 USD.
inline std::string TenDollars()
{
    CKivValueStruct amount;
    amount.SetCurrencyFromString("10.00 USD", 0, false);
    CGNString text;
    EXPECT_TRUE(amount.EncodeText(text));
    return text.CStr();
}

// What the forms of the tests that use every kind of field add to it.
struct EveryFieldExtras {
    std::string fieldHead{};      // lines of every field block, right after its data type
    std::string characterLines{}; // lines of the character field before its default
    std::string tableQuery{};     // the table field's query, encoded
    std::string currencyLines{};  // lines of the currency field before its default
};

// The field blocks of a form with a field of every kind that definition text holds, 536870913 to
// 536870932 and the reserved 60005; the table field reads form "Lines", the column field is
// its column.
inline std::string EveryKindOfField(const EveryFieldExtras& extras)
{
    const auto block = [&](uint32_t id, uint32_t dataType, const std::string& lines) {
        return FieldBlock(id, dataType, lines, extras.fieldHead);
    };
    std::string text;
    text += block(536870913, 4, "   maxlength      : 30\n   char-menu      : Menu\n" + extras.characterLines +
                                    "   default        : a\x01" "b\n");
    text += block(536870914, 5, "   default        : diary\n");
    text += block(536870915, 6, "   enum-value-num : 5\\Low\n   enum-value-num : 10\\High\n   default        : 10\n");
    text += block(536870916, 2, "   range-low      : -5\n   range-high     : 99\n   default        : $-5$\n");
    text += block(536870917, 3, "   range-low      : 0.5\n   range-high     : 2.25\n   precision      : 2\n"
                                "   default        : 1.75\n");
    text += block(536870918, 31, "");
    text += block(536870919, 32, "");
    text += block(536870920, 7, "   default        : 1700000000\n");
    text += block(536870921, 33, "tablefield-server : @\ntablefield-schema : Lines\ntablefield-query  : " +
                                     extras.tableQuery + "\ntablefield-maxret : 50\n");
    text += block(536870922, 34, "colfield-parent   : 536870921\ncolfield-datafield: 8\ncolfield-datasrc  : 0\n");
    text += block(536870923, 11, "   maxsize        : 4096\n   attachtype     : 2\n   option         : 4\n");
    text += block(60005, 4, "   default        : reserved\n");
    text += block(536870924, 35, "");
    text += block(536870925, 36, "");
    text += block(536870926, 10, "   range-low      : 1.00\n   range-high     : 9.99\n   precision      : 2\n"
                                 "   default        : 2.50\n");
    text += block(536870927, 37, "");
    text += block(536870928, 42, "");
    text += block(536870929, 43, "");
    text += block(536870930, 12, extras.currencyLines + "   default        : " + TenDollars() + "\n");
    text += block(536870931, 13, "   default        : 20000\n");
    text += block(536870932, 14, "   default        : 3600\n");
    return text;
}

}  // namespace formtext
