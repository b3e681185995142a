#include "objectmodel/values/kvfvalue.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>

#include "objectmodel/core/kvfbytes.h"
#include "objectmodel/core/kvflist.h"
#include "objectmodel/values/kvffunccurr.h"
#include "platform/kivapi/kivapi.h"
#include "platform/ncmn/gnassert.h"
#include "tests/support/assertreports.h"

namespace kvfvalue_test {

// Records as the client API hands them out: every block is the API's own, so a conversion
// that forgets to copy, or frees what it does not own, shows in the outstanding count.
KivValueStruct ApiText(uint32_t type, const char* text)
{
    KivValueStruct v{};
    v.dataType = type;
    v.u.charVal = KivApiStrDup(text);
    return v;
}

KivValueStruct ApiNumber(uint32_t type, uint32_t number)
{
    KivValueStruct v{};
    v.dataType = type;
    v.u.ulongVal = number;
    return v;
}

KivValueStruct ApiBytes(uint32_t type, const std::string& bytes)
{
    KivValueStruct v{};
    v.dataType = KIV_DATA_TYPE_BYTES;
    auto* list = static_cast<KivByteList*>(KivApiAlloc(sizeof(KivByteList)));
    list->type = type;
    list->numItems = static_cast<uint32_t>(bytes.size());
    list->bytes = static_cast<unsigned char*>(KivApiAlloc(bytes.size()));
    std::memcpy(list->bytes, bytes.data(), bytes.size());
    v.u.byteListVal = list;
    return v;
}

KivValueStruct ApiAttach(const char* name, int32_t orig, int32_t comp)
{
    KivValueStruct v{};
    v.dataType = KIV_DATA_TYPE_ATTACH;
    auto* record = static_cast<KivAttachStruct*>(KivApiAlloc(sizeof(KivAttachStruct)));
    record->name = KivApiStrDup(name);
    record->origSize = orig;
    record->compSize = comp;
    record->locType = 7;
    v.u.attachVal = record;
    return v;
}

struct Func
{
    const char* amount;
    const char* code;
};

KivValueStruct ApiCurrency(const char* amount, const char* code, int32_t date, std::initializer_list<Func> funcs)
{
    KivValueStruct v{};
    v.dataType = KIV_DATA_TYPE_CURRENCY;
    auto* record = static_cast<KivCurrencyStruct*>(KivApiAlloc(sizeof(KivCurrencyStruct)));
    record->value = KivApiStrDup(amount);
    std::memcpy(record->currencyCode, code, std::min<size_t>(std::strlen(code), KIV_CURRENCY_CODE_SIZE));
    record->conversionDate = date;
    if (funcs.size() > 0) {
        record->funcList.funcCurrencyList =
            static_cast<KivFuncCurrencyStruct*>(KivApiAllocArray(funcs.size(), sizeof(KivFuncCurrencyStruct)));
        for (const Func& f : funcs) {
            KivFuncCurrencyStruct& entry = record->funcList.funcCurrencyList[record->funcList.numItems++];
            entry.value = KivApiStrDup(f.amount);
            std::memcpy(entry.currencyCode, f.code, std::min<size_t>(std::strlen(f.code), KIV_CURRENCY_CODE_SIZE));
        }
    }
    v.u.currencyVal = record;
    return v;
}

class ValueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_blocks = KivApiOutstandingBlocks();
    }
    void TearDown() override { EXPECT_EQ(KivApiOutstandingBlocks(), m_blocks) << "client API blocks leaked"; }

    size_t m_blocks = 0;
};

TEST_F(ValueTest, NewValueIsNullWithEmptyTexts)
{
    CKivValueStruct v;
    EXPECT_TRUE(v.IsNull());
    EXPECT_STREQ(v.GetCharValue(), "");
    EXPECT_EQ(v.GetEnumNames().GetCount(), 0);
    EXPECT_EQ(v.GetConversionError(), 0u);
    CGNString display;
    v.GetDisplayText(display);
    EXPECT_STREQ(display, "");
}

// Every kind of value survives the round trip from an API record (freed right after) into the
// object, through a copy and an assignment, and back to an API record.
TEST_F(ValueTest, EveryDataTypeRoundTripsThroughTheApiRecord)
{
    struct Case
    {
        const char* name;
        std::function<KivValueStruct()> make;
        std::function<void(const KivValueStruct&)> check;
    };
    const double real = 0.1 + 0.2;
    const Case cases[] = {
        {"null", [] { return KivValueStruct{}; }, [](const KivValueStruct& r) { EXPECT_EQ(r.dataType, 0u); }},
        {"keyword", [] { return ApiNumber(1, static_cast<uint32_t>(-1)); },
         [](const KivValueStruct& r) { EXPECT_EQ(r.u.keyNum, -1); }},
        {"integer", [] { return ApiNumber(2, static_cast<uint32_t>(-42)); },
         [](const KivValueStruct& r) { EXPECT_EQ(r.u.intVal, -42); }},
        {"real",
         [real] {
             KivValueStruct v{};
             v.dataType = 3;
             v.u.realVal = real;
             return v;
         },
         [real](const KivValueStruct& r) { EXPECT_EQ(r.u.realVal, real); }},
        {"character", [] { return ApiText(4, "a\\b"); }, [](const KivValueStruct& r) { EXPECT_STREQ(r.u.charVal, "a\\b"); }},
        {"diary", [] { return ApiText(5, "entry"); }, [](const KivValueStruct& r) { EXPECT_STREQ(r.u.charVal, "entry"); }},
        {"enumeration", [] { return ApiNumber(6, 3); }, [](const KivValueStruct& r) { EXPECT_EQ(r.u.enumVal, 3u); }},
        {"date and time", [] { return ApiNumber(7, 1000); }, [](const KivValueStruct& r) { EXPECT_EQ(r.u.timeVal, 1000); }},
        {"bitmask", [] { return ApiNumber(8, 0x81); }, [](const KivValueStruct& r) { EXPECT_EQ(r.u.maskVal, 0x81u); }},
        {"byte list", [] { return ApiBytes(5, std::string("\x00\xff\x10", 3)); },
         [](const KivValueStruct& r) {
             ASSERT_NE(r.u.byteListVal, nullptr);
             EXPECT_EQ(r.u.byteListVal->type, 5u);
             EXPECT_EQ(std::string(reinterpret_cast<char*>(r.u.byteListVal->bytes), r.u.byteListVal->numItems),
                       std::string("\x00\xff\x10", 3));
         }},
        {"decimal", [] { return ApiText(10, "12.50"); }, [](const KivValueStruct& r) { EXPECT_STREQ(r.u.charVal, "12.50"); }},
        {"attachment", [] { return ApiAttach("/data/files/report.pdf", 300, 120); },
         [](const KivValueStruct& r) {
             ASSERT_NE(r.u.attachVal, nullptr);
             EXPECT_STREQ(r.u.attachVal->filePath, "/data/files/report.pdf");
         }},
        {"currency", [] { return ApiCurrency("10.00", "EUR", 77, {{"11.00", "USD"}, {"9.00", "GBP"}}); },
         [](const KivValueStruct& r) {
             ASSERT_NE(r.u.currencyVal, nullptr);
             EXPECT_STREQ(r.u.currencyVal->value, "10.00");
             EXPECT_STREQ(r.u.currencyVal->currencyCode, "EUR");
             ASSERT_EQ(r.u.currencyVal->funcList.numItems, 2u);
             EXPECT_STREQ(r.u.currencyVal->funcList.funcCurrencyList[1].value, "9.00");
             EXPECT_STREQ(r.u.currencyVal->funcList.funcCurrencyList[1].currencyCode, "GBP");
         }},
        {"date", [] { return ApiNumber(13, 2451545); }, [](const KivValueStruct& r) { EXPECT_EQ(r.u.dateVal, 2451545); }},
        {"time of day", [] { return ApiNumber(14, 3600); }, [](const KivValueStruct& r) { EXPECT_EQ(r.u.timeOfDayVal, 3600); }},
        {"unsigned", [] { return ApiNumber(40, 4000000000u); }, [](const KivValueStruct& r) { EXPECT_EQ(r.u.ulongVal, 4000000000u); }},
        {"view", [] { return ApiText(42, "<p>x</p>"); }, [](const KivValueStruct& r) { EXPECT_STREQ(r.u.charVal, "<p>x</p>"); }},
        {"display", [] { return ApiText(43, "shown"); }, [](const KivValueStruct& r) { EXPECT_STREQ(r.u.charVal, "shown"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KivValueStruct api = c.make();
        CKivValueStruct value;
        value.SetFromApiValue(&api);
        const uint32_t type = api.dataType;
        ClientApiFreeValue(&api, false);
        EXPECT_EQ(value.GetDataType(), type);

        CKivValueStruct copy(value);
        CKivValueStruct assigned;
        assigned.SetIntegerValue(5);
        assigned = copy;
        value.SetNull();
        copy.SetNull();
        EXPECT_EQ(assigned.GetDataType(), type);
        c.check(*assigned.GetApiValue());

        KivValueStruct out{};
        ASSERT_TRUE(assigned.CopyToApiValue(&out));
        EXPECT_EQ(out.dataType, type);
        if (type != KIV_DATA_TYPE_ATTACH) {
            c.check(out);
        }
        if (type == KIV_DATA_TYPE_CURRENCY) {
            ClientApiFreeValue(&out, false); // the caller owns the currency record
        }
    }
    EXPECT_EQ(CGNAssert::Instance()->GetReportCount(), 0);
}

TEST_F(ValueTest, CopiesAreIndependentOfTheirSource)
{
    KivValueStruct api = ApiCurrency("10.00", "EUR", 5, {{"11.00", "USD"}, {"9.00", "GBP"}});
    auto* original = new CKivValueStruct;
    original->SetFromApiValue(&api);
    ClientApiFreeValue(&api, false);
    CKivValueStruct copy(*original);
    delete original;
    CKivFuncCurrencyList funcs;
    copy.GetFuncCurrencyList(funcs);
    ASSERT_EQ(funcs.GetCount(), 2);
    EXPECT_STREQ(funcs.GetValueForCode("USD"), "11.00");
    EXPECT_STREQ(funcs.GetValueForCode("GBP"), "9.00");

    // A text copy owns its characters: its record never points into the source.
    auto* text = new CKivValueStruct;
    text->SetCharValue("hello", false);
    const char* sourceChars = text->GetApiValue()->u.charVal;
    CKivValueStruct textCopy(*text);
    EXPECT_EQ(textCopy.GetULongValue(), 0u);
    delete text;
    EXPECT_NE(textCopy.GetApiValue()->u.charVal, sourceChars);
    EXPECT_STREQ(textCopy.GetApiValue()->u.charVal, "hello");

    // Enumeration names and numbers are copied too.
    CKivNameList names;
    for (const char* n : {"Low", "Mid", "High"}) {
        EXPECT_TRUE(names.Add(CKivNameType(n)));
    }
    auto* enumValue = new CKivValueStruct;
    enumValue->SetEnumInfo(names, new int32_t[3]{10, 20, 30});
    enumValue->SetEnumValue(20);
    CKivValueStruct enumCopy;
    enumCopy = *enumValue;
    delete enumValue;
    CGNString name;
    enumCopy.GetEnumName(name);
    EXPECT_STREQ(name, "Mid");
}

TEST_F(ValueTest, SelfAssignmentAndReadingOwnRecordKeepTheValue)
{
    CKivValueStruct v;
    KivValueStruct api = ApiCurrency("3.50", "USD", 0, {{"3.00", "EUR"}});
    v.SetFromApiValue(&api);
    ClientApiFreeValue(&api, false);
    CKivValueStruct& alias = v;
    v = alias;
    CGNString amount, code;
    int32_t date = -1;
    v.GetCurrencyParts(amount, code, date);
    EXPECT_STREQ(amount, "3.50");
    EXPECT_STREQ(code, "USD");

    v.SetCharValue("own", false);
    v.SetFromApiValue(v.GetApiValue());
    EXPECT_EQ(v.GetDataType(), KIV_DATA_TYPE_CHAR);
    EXPECT_STREQ(v.GetCharValue(), "own");
    v.SetCharValue(v.GetCharValue(), false);
    EXPECT_STREQ(v.GetCharValue(), "own");
}

TEST_F(ValueTest, CopyToApiValueNeverFollowsThePointerTheCallerHeld)
{
    KivValueStruct api = ApiCurrency("10.00", "EUR", 99, {});
    CKivValueStruct v;
    v.SetFromApiValue(&api);
    ClientApiFreeValue(&api, false);

    KivCurrencyStruct callersRecord{};
    callersRecord.conversionDate = 1234;
    KivValueStruct out{};
    out.u.currencyVal = &callersRecord;
    ASSERT_TRUE(v.CopyToApiValue(&out));
    EXPECT_NE(out.u.currencyVal, &callersRecord);
    EXPECT_EQ(callersRecord.conversionDate, 1234);
    EXPECT_EQ(out.u.currencyVal->conversionDate, 0); // the stored date is not sent
    EXPECT_STREQ(out.u.currencyVal->value, "10.00");
    ClientApiFreeValue(&out, false);

    CKivValueStruct attach;
    attach.SetAttachValue("/tmp/a.txt", 1, 1, 1);
    char marker = 0;
    out.u.charVal = &marker;
    ASSERT_TRUE(attach.CopyToApiValue(&out));
    EXPECT_EQ(out.dataType, KIV_DATA_TYPE_ATTACH);
    EXPECT_EQ(out.u.attachVal, nullptr);
}

TEST_F(ValueTest, CopyToApiValueRefusesFieldKinds)
{
    ExpectAssertReports();
    for (uint32_t type : {15u, 27u, 39u, 44u}) {
        KivValueStruct api = ApiNumber(type, 1);
        CKivValueStruct v;
        v.SetFromApiValue(&api);
        EXPECT_EQ(v.GetDataType(), type);
        CGNAssert::Instance()->ResetReports();
        KivValueStruct out{};
        EXPECT_FALSE(v.CopyToApiValue(&out)) << type;
        EXPECT_EQ(CGNAssert::Instance()->GetReportCount(), 1);
    }
    CKivValueStruct v;
    EXPECT_FALSE(v.CopyToApiValue(nullptr));
}

TEST_F(ValueTest, ApiRecordsOfAttachmentsAndCurrenciesAreRebuiltWithoutLeaks)
{
    KivValueStruct api = ApiAttach("/srv/docs/plan.txt", 40, 20);
    CKivValueStruct attach;
    attach.SetFromApiValue(&api);
    ClientApiFreeValue(&api, false);
    EXPECT_STREQ(attach.GetAttachPath(), "/srv/docs/plan.txt");
    CGNString name, path;
    int32_t orig = 0, comp = 0, loc = 0;
    attach.GetAttachInfo(name, orig, comp, loc, path);
    EXPECT_STREQ(name, "plan.txt");
    EXPECT_EQ(orig, 40);
    EXPECT_EQ(comp, 20);
    EXPECT_EQ(loc, 1);
    attach.GetApiValue();
    KivValueStruct* record = attach.GetApiValue();
    EXPECT_STREQ(record->u.attachVal->name, "/srv/docs/plan.txt");

    struct Case
    {
        const char* amount;
        const char* code;
        const char* text;
    };
    for (const Case& c : {Case{"10", "EUR", "10 EUR"}, Case{"10", "", "10"}, Case{"7.25", "EURO", "7.25 EUR"}}) {
        KivValueStruct currencyApi = ApiCurrency(c.amount, c.code, 0, {});
        CKivValueStruct currency;
        currency.SetFromApiValue(&currencyApi);
        ClientApiFreeValue(&currencyApi, false);
        EXPECT_STREQ(currency.GetCharValue(), c.text);
        currency.GetApiValue();
        KivValueStruct* rebuilt = currency.GetApiValue();
        EXPECT_STREQ(rebuilt->u.currencyVal->value, c.amount);
        EXPECT_EQ(std::strlen(rebuilt->u.currencyVal->currencyCode), std::min<size_t>(std::strlen(c.code), 3));
    }
}

TEST_F(ValueTest, RefusedSettersKeepTheValueAndRecordTheError)
{
    struct Case
    {
        const char* name;
        std::function<void(CKivValueStruct&)> set;
        uint32_t error;
    };
    const Case cases[] = {
        {"date and time", [](CKivValueStruct& v) { v.SetTimeValue(-1); }, KIV_ERROR_BAD_DATE_TIME},
        {"time of day", [](CKivValueStruct& v) { v.SetTimeOfDayValue(-1); }, KIV_ERROR_BAD_TIME_OF_DAY},
        {"conversion date", [](CKivValueStruct& v) { v.SetCurrencyConversionDate(-5); }, KIV_ERROR_BAD_DATE_TIME},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CKivValueStruct v;
        v.SetIntegerValue(17);
        c.set(v);
        EXPECT_EQ(v.GetDataType(), KIV_DATA_TYPE_INTEGER);
        EXPECT_EQ(v.GetIntValue(), 17);
        EXPECT_EQ(v.GetConversionError(), c.error);
        EXPECT_STREQ(v.GetConversionErrorText(), "");
        v.SetIntegerValue(3);
        EXPECT_EQ(v.GetConversionError(), 0u);
    }
}

TEST_F(ValueTest, TextSettersTurnMissingTextsIntoNull)
{
    CKivValueStruct v;
    v.SetCharValue("", true);
    EXPECT_TRUE(v.IsNull());
    v.SetCharValue("", false);
    EXPECT_EQ(v.GetDataType(), KIV_DATA_TYPE_CHAR);
    EXPECT_STREQ(v.GetCharValue(), "");
    v.SetCharValue(nullptr, false);
    EXPECT_TRUE(v.IsNull());
    v.SetDiaryValue("");
    EXPECT_TRUE(v.IsNull());
    v.SetEnumFromString("");
    EXPECT_TRUE(v.IsNull());
    v.SetEnumFromString("4294967296");
    EXPECT_EQ(v.GetULongValue(), 4294967295u);
}

TEST_F(ValueTest, EnumerationNumbersDecideValidityAndIndex)
{
    CKivNameList names;
    for (const char* n : {"New", "Open", "Closed"}) {
        EXPECT_TRUE(names.Add(CKivNameType(n)));
    }
    CKivValueStruct plain;
    EXPECT_FALSE(plain.IsValidEnumValue(0));
    plain.SetEnumNames(names);
    EXPECT_TRUE(plain.IsValidEnumValue(2));
    EXPECT_FALSE(plain.IsValidEnumValue(3));
    EXPECT_EQ(plain.GetEnumIndex(2), 2);

    CKivValueStruct numbered;
    numbered.SetEnumInfo(names, new int32_t[3]{10, 20, 30});
    EXPECT_FALSE(numbered.IsValidEnumValue(2));
    EXPECT_TRUE(numbered.IsValidEnumValue(30));
    EXPECT_EQ(numbered.GetEnumIndex(20), 1);
    EXPECT_EQ(numbered.GetEnumIndex(25), -1);
    int32_t* numbers = nullptr;
    ASSERT_TRUE(numbered.CopyEnumNumbers(numbers));
    EXPECT_EQ(numbers[2], 30);
    delete[] numbers;

    CGNString name;
    numbered.SetEnumValue(30);
    numbered.GetEnumName(name);
    EXPECT_STREQ(name, "Closed");
    numbered.SetEnumValue(25);
    numbered.GetEnumName(name);
    EXPECT_STREQ(name, "");
    numbered.SetIntegerValue(12);
    numbered.GetEnumName(name);
    EXPECT_STREQ(name, "12");
}

TEST_F(ValueTest, FunctionalCurrenciesAndConversionDate)
{
    CKivValueStruct integer;
    integer.SetIntegerValue(1);
    CKivFuncCurrencyList list;
    KivFuncCurrencyStruct entry{};
    entry.value = const_cast<char*>("1.00");
    std::memcpy(entry.currencyCode, "USD", 3);
    EXPECT_TRUE(list.AddItem(CKivFuncCurrencyStruct(entry)));
    integer.GetFuncCurrencyList(list);
    EXPECT_EQ(list.GetCount(), 0);

    // A conversion date makes the value a currency, which then takes functional amounts.
    integer.SetCurrencyConversionDate(12);
    EXPECT_EQ(integer.GetDataType(), KIV_DATA_TYPE_CURRENCY);
    EXPECT_TRUE(list.AddItem(CKivFuncCurrencyStruct(entry)));
    std::memcpy(entry.currencyCode, "CHF", 3);
    entry.value = const_cast<char*>("0.95");
    EXPECT_TRUE(list.AddItem(CKivFuncCurrencyStruct(entry)));
    integer.SetFuncCurrencyList(list);
    integer.SetFuncCurrencyList(list);
    CGNString code, amount;
    integer.GetFirstFuncCurrencyCode(code);
    EXPECT_STREQ(code, "USD");
    integer.GetFuncCurrencyValue("CHF", amount);
    EXPECT_STREQ(amount, "0.95");
    integer.GetFuncCurrencyValue("JPY", amount);
    EXPECT_STREQ(amount, "");
    EXPECT_EQ(integer.GetApiValue()->u.currencyVal->conversionDate, 12);
}

TEST_F(ValueTest, CopyKivValueStructGivesTheTargetItsOwnPayload)
{
    const std::function<KivValueStruct()> makers[] = {
        [] { return ApiText(4, "text"); },
        [] { return ApiBytes(1, "abc"); },
        [] { return ApiAttach("/x/y.bin", 3, 2); },
        [] { return ApiCurrency("1.00", "USD", 4, {{"2.00", "EUR"}}); },
        [] {
            KivValueStruct v{};
            v.dataType = KIV_DATA_TYPE_COORDS;
            auto* list = static_cast<KivCoordList*>(KivApiAlloc(sizeof(KivCoordList)));
            list->numItems = 2;
            list->coords = static_cast<KivCoordStruct*>(KivApiAllocArray(2, sizeof(KivCoordStruct)));
            list->coords[1] = {30, 110};
            v.u.coordListVal = list;
            return v;
        },
    };
    for (const auto& make : makers) {
        KivValueStruct source = make();
        KivValueStruct copy{};
        CopyKivValueStruct(&copy, &source);
        EXPECT_NE(copy.u.charVal, source.u.charVal);
        ClientApiFreeValue(&source, false);
        switch (copy.dataType) {
        case KIV_DATA_TYPE_CHAR: EXPECT_STREQ(copy.u.charVal, "text"); break;
        case KIV_DATA_TYPE_BYTES: EXPECT_EQ(std::memcmp(copy.u.byteListVal->bytes, "abc", 3), 0); break;
        case KIV_DATA_TYPE_ATTACH: EXPECT_STREQ(copy.u.attachVal->name, "/x/y.bin"); break;
        case KIV_DATA_TYPE_CURRENCY: EXPECT_STREQ(copy.u.currencyVal->funcList.funcCurrencyList[0].value, "2.00"); break;
        case KIV_DATA_TYPE_COORDS: EXPECT_EQ(copy.u.coordListVal->coords[1].y, 110); break;
        default: ADD_FAILURE() << copy.dataType;
        }
        ClientApiFreeValue(&copy, false);
    }
}

TEST_F(ValueTest, AttachmentsFromPathsFilesAndOtherValues)
{
    CKivValueStruct v;
    v.SetAttachValue("", 1, 1, 1);
    EXPECT_TRUE(v.IsNull());

    char path[] = "/tmp/kvfvalueXXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "12345", 5), 5);
    close(fd);
    v.SetAttachFromFile(path);
    CGNString name, shownPath;
    int32_t orig = 0, comp = 0, loc = 0;
    v.GetAttachInfo(name, orig, comp, loc, shownPath);
    EXPECT_EQ(orig, 5);
    EXPECT_EQ(comp, 5);
    EXPECT_EQ(loc, 1);
    EXPECT_STREQ(name, std::strrchr(path, '/') + 1);
    unlink(path);

    KivValueStruct source = ApiAttach("ignored", 8, 4);
    v.SetAttachFromValue("/new/file.doc", &source);
    ClientApiFreeValue(&source, false);
    v.GetAttachInfo(name, orig, comp, loc, shownPath);
    EXPECT_STREQ(shownPath, "/new/file.doc");
    EXPECT_EQ(orig, 8);
    EXPECT_EQ(loc, 7);
    // The value's own record as the source.
    v.SetAttachFromValue("/other.doc", v.GetApiValue());
    v.GetAttachInfo(name, orig, comp, loc, shownPath);
    EXPECT_STREQ(name, "other.doc");
    EXPECT_EQ(comp, 4);

    KivValueStruct integer = ApiNumber(KIV_DATA_TYPE_INTEGER, 3);
    v.SetAttachFromValue("/ignored", &integer);
    EXPECT_STREQ(v.GetAttachPath(), "/other.doc");
}

TEST_F(ValueTest, ByteListValuesCopyTheBytes)
{
    CKivByteList bytes;
    const unsigned char data[] = {0x0a, 0xff};
    ASSERT_TRUE(bytes.Set(3, 2, data));
    CKivValueStruct v;
    v.SetByteListValue(bytes);
    bytes.Free();
    CKivByteList out;
    v.GetByteList(out);
    ASSERT_EQ(out.GetLength(), 2u);
    EXPECT_EQ(out.GetData()[1], 0xff);
    EXPECT_EQ(out.GetType(), 3u);

    CKivValueStruct integer;
    integer.SetIntegerValue(1);
    integer.GetByteList(out);
    EXPECT_EQ(out.GetLength(), 2u); // left as it was
}

}  // namespace kvfvalue_test
