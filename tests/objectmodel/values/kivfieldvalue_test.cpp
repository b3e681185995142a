/*
 * Checks that field value lists turn into API records and back with the right ownership. Values go
 * into a list, ToApi builds an array of records from them, and the tests compare raw pointers as
 * well as texts to tell a borrowed text from a copied one. The last test goes the other way:
 * FromApiList reads records in, then the source text is changed or the table freed to show who
 * owns what.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "objectmodel/values/kivfieldvalue.h"
#include "objectmodel/values/kvffunccurr.h"
#include "platform/kivapi/kivalloc.h"
#include "tests/support/currencyvalue.h"

namespace kivfieldvalue_test {

CKivValueStruct Text(const char* text)
{
    CKivValueStruct value;
    value.SetCharValue(text, false);
    return value;
}

CKivValueStruct Integer(int32_t number)
{
    CKivValueStruct value;
    value.SetIntegerValue(number);
    return value;
}

// A currency value of 10.50 USD held also in two functional currencies.
CKivValueStruct Currency()
{
    return currencytest::Currency("10.50", "USD", 1234, {{"EUR", "9.70"}, {"GBP", "8.30"}});
}

TEST(KivFieldValueListTest, ApiFormOfPlainValuesPointsIntoTheValues)
{
    CKivFieldValueList list;
    // A list without items still gives an API record, with a count of zero and a null array.
    KivFieldValueList* api = list.ToApi();
    EXPECT_EQ(api->numItems, 0u);
    EXPECT_EQ(api->fieldValueList, nullptr);

    EXPECT_TRUE(list.AddItem(CKivFieldValue(7, Text("seven"))));
    EXPECT_TRUE(list.AddItem(CKivFieldValue(8, Integer(8))));
    // A default value has the null type; it still takes a record of its own, so positions in the
    // array match positions in the list.
    EXPECT_TRUE(list.AddItem(CKivFieldValue(9, CKivValueStruct())));
    api = list.ToApi();
    ASSERT_EQ(api->numItems, 3u);
    EXPECT_EQ(api->fieldValueList[0].fieldId, 7u);
    EXPECT_EQ(api->fieldValueList[0].value.dataType, KIV_DATA_TYPE_CHAR);
    // This compares addresses, not characters: the record borrows the text of the value held in
    // the list, so it must not be used once that value is gone.
    EXPECT_EQ(api->fieldValueList[0].value.u.charVal, list.GetAt(0)->GetValue()->GetCharValue());
    EXPECT_EQ(api->fieldValueList[1].value.u.intVal, 8);
    EXPECT_EQ(api->fieldValueList[2].value.dataType, KIV_DATA_TYPE_NULL);
}

TEST(KivFieldValueListTest, CurrencyAndAttachmentGetRecordsOfTheListsOwn)
{
    CKivValueStruct attachment;
    attachment.SetAttachValue("/tmp/report.txt", 120, 80, 1);
    const CKivValueStruct currency = Currency();

    CKivFieldValueList list;
    EXPECT_TRUE(list.AddItem(CKivFieldValue(1, currency)));
    EXPECT_TRUE(list.AddItem(CKivFieldValue(2, attachment)));
    // The addresses are noted before the first ToApi, since equal texts alone could not show
    // whether a record was copied or shared.
    KivValueStruct* ownCurrency = list.GetAt(0)->GetValue()->GetApiValue();
    KivCurrencyStruct* ownRecord = ownCurrency->u.currencyVal;
    char* ownAmount = ownRecord->value;

    // Rebuilt three times: the earlier records are released each time.
    list.ToApi();
    list.ToApi();
    KivFieldValueList* api = list.ToApi();
    ASSERT_EQ(api->numItems, 2u);

    const KivCurrencyStruct* sent = api->fieldValueList[0].value.u.currencyVal;
    ASSERT_NE(sent, nullptr);
    EXPECT_NE(sent, ownRecord);
    EXPECT_STREQ(sent->value, "10.50");
    EXPECT_STREQ(sent->currencyCode, "USD");
    EXPECT_EQ(sent->conversionDate, 1234);
    ASSERT_EQ(sent->funcList.numItems, 2u);
    EXPECT_STREQ(sent->funcList.funcCurrencyList[0].currencyCode, "EUR");
    EXPECT_STREQ(sent->funcList.funcCurrencyList[1].value, "8.30");
    // The value's own record is what it was.
    EXPECT_EQ(ownCurrency->u.currencyVal, ownRecord);
    EXPECT_EQ(ownRecord->value, ownAmount);

    const KivAttachStruct* file = api->fieldValueList[1].value.u.attachVal;
    ASSERT_NE(file, nullptr);
    // The one path given to SetAttachValue fills both name and filePath.
    EXPECT_STREQ(file->name, "/tmp/report.txt");
    EXPECT_STREQ(file->filePath, "/tmp/report.txt");
    EXPECT_EQ(file->origSize, 120);
    EXPECT_EQ(file->compSize, 80);
    EXPECT_EQ(file->locType, 1);
}

TEST(KivFieldValueListTest, FormatConversionTouchesOnlyCharacterAndDiaryTexts)
{
    CKivValueStruct diary;
    diary.SetDiaryValue("d1\r\nd2");
    // The decimal is read from a hand-built record so that it can hold a line break, which shows
    // that the conversion goes by type and not by content.
    KivValueStruct decimalRecord{};
    char decimalText[] = "1\r\n";
    decimalRecord.dataType = KIV_DATA_TYPE_DECIMAL;
    decimalRecord.u.decimalVal = decimalText;
    CKivValueStruct decimal;
    decimal.SetFromApiValue(&decimalRecord);

    CKivFieldValueList list;
    EXPECT_TRUE(list.AddItem(CKivFieldValue(1, Text("a\r\nb"))));
    EXPECT_TRUE(list.AddItem(CKivFieldValue(2, diary)));
    EXPECT_TRUE(list.AddItem(CKivFieldValue(3, decimal)));
    // An API form is built before the conversion, so the ToApi call at the end would show the old
    // line break if it reused that form.
    list.ToApi();
    list.ToClientFormat();
    EXPECT_STREQ(list.GetAt(0)->GetValue()->GetCharValue(), "a\nb");
    EXPECT_STREQ(list.GetAt(1)->GetValue()->GetCharValue(), "d1\nd2");
    EXPECT_EQ(list.GetAt(1)->GetValue()->GetDataType(), KIV_DATA_TYPE_DIARY);
    EXPECT_STREQ(list.GetAt(2)->GetValue()->GetCharValue(), "1\r\n");
    // The API form is built anew from the converted texts.
    EXPECT_STREQ(list.ToApi()->fieldValueList[0].value.u.charVal, "a\nb");
}

TEST(KivFieldValueListTest, ApiListsAreCopiedDeepAndRowsWithoutValuesAreEmpty)
{
    char text[] = "from server";
    KivFieldValueStruct records[2] = {};
    records[0].fieldId = 4;
    records[0].value.dataType = KIV_DATA_TYPE_CHAR;
    records[0].value.u.charVal = text;
    records[1].fieldId = 5;
    records[1].value.dataType = KIV_DATA_TYPE_INTEGER;
    records[1].value.u.intVal = -3;
    KivFieldValueList values{2, records};

    CKivFieldValueList list;
    // This item must be gone after FromApiList: the count is then 2, not 3.
    EXPECT_TRUE(list.AddItem(CKivFieldValue(1, Integer(1))));
    EXPECT_TRUE(list.FromApiList(values));
    ASSERT_EQ(list.GetCount(), 2);
    // Writing into the source buffer tells a deep copy from a borrowed one: the list keeps the
    // small f, while the records still point at the buffer, so the table filled from them later
    // reads the capital.
    text[0] = 'F';
    EXPECT_STREQ(list.GetAt(0)->GetValue()->GetCharValue(), "from server");
    EXPECT_EQ(list.GetAt(1)->GetValue()->GetIntValue(), -3);

    CKivEntryId id;
    id.FromText("E1");
    KivEntryListFieldValueStruct rows[2] = {{*id.GetApi(), &values}, {*id.GetApi(), nullptr}};
    CKivEntryListFieldValueList table;
    EXPECT_TRUE(table.FromApiList(KivEntryListFieldValueList{2, rows}));
    ASSERT_EQ(table.GetCount(), 2);
    EXPECT_EQ(table.GetAt(0)->GetFieldValueList()->GetCount(), 2);
    EXPECT_EQ(table.GetAt(1)->GetFieldValueList()->GetCount(), 0);
    EXPECT_TRUE(table.GetAt(1)->GetEntryId() == id);

    CKivEntryListFieldValueList copy;
    copy.CopyFrom(table);
    // The source is freed before the copy is read, so the copy must hold values of its own.
    table.Free();
    EXPECT_STREQ(copy.GetAt(0)->GetFieldValueList()->GetAt(0)->GetValue()->GetCharValue(), "From server");
}

}  // namespace kivfieldvalue_test
