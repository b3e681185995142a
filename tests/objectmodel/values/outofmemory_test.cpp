/*
 * Runs the copying, decoding and building of values, qualifiers and field limits under
 * ExpectOutOfMemoryHandled, which is handed each piece of work as a lambda. The helpers first
 * build client API records by hand; the tests take them into the CKiv classes, copy those and turn
 * them back into records. A lambda answers true only when nothing was reported and the calls that
 * return a result succeeded. Source records and encoded texts are made before the lambda, so the
 * work under test starts from whole input. They are freed after it, by the test or by the
 * fixture's TearDown.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "objectmodel/values/kvffunccurr.h"
#include "objectmodel/values/kvflimit.h"
#include "objectmodel/values/kvfqual.h"
#include "objectmodel/values/kvfvalue.h"
#include "platform/kivapi/kivapi.h"
#include "platform/ncmn/gnassert.h"
#include "tests/support/apirecords.h"
#include "tests/support/kivoutofmemory.h"

namespace outofmemory_test {

// One API value of every kind that owns something, made as the client API hands them out.
std::vector<KivValueStruct> ApiValues()
{
    // The vector zeroes its five records, so pointers that are not filled in below stay null. The
    // order is relied on: the qualifier helpers take index 0 as the text and index 3 as the
    // currency, and a test below takes index 2 as the attachment.
    std::vector<KivValueStruct> values(5);
    values[0].dataType = KIV_DATA_TYPE_CHAR;
    values[0].u.charVal = KivApiStrDup("text");
    values[1].dataType = KIV_DATA_TYPE_BYTES;
    values[1].u.byteListVal = KivApiNew<KivByteList>();
    values[1].u.byteListVal->numItems = 2;
    values[1].u.byteListVal->bytes = KivApiNewArray<unsigned char>(2);
    values[2].dataType = KIV_DATA_TYPE_ATTACH;
    values[2].u.attachVal = KivApiNew<KivAttachStruct>();
    values[2].u.attachVal->name = KivApiStrDup("/tmp/a.txt");
    values[3].dataType = KIV_DATA_TYPE_CURRENCY;
    KivCurrencyStruct* currency = KivApiNew<KivCurrencyStruct>();
    currency->value = KivApiStrDup("1.50");
    // The code is an array inside the record and is copied in place, while the amounts are
    // separate strings that have to be allocated.
    std::strcpy(currency->currencyCode, "USD");
    currency->funcList.numItems = 2;
    currency->funcList.funcCurrencyList = KivApiNewArray<KivFuncCurrencyStruct>(2);
    currency->funcList.funcCurrencyList[0].value = KivApiStrDup("2.00");
    std::strcpy(currency->funcList.funcCurrencyList[0].currencyCode, "EUR");
    currency->funcList.funcCurrencyList[1].value = KivApiStrDup("3.00");
    values[3].u.currencyVal = currency;
    values[4].dataType = KIV_DATA_TYPE_COORDS;
    values[4].u.coordListVal = KivApiNew<KivCoordList>();
    values[4].u.coordListVal->numItems = 1;
    values[4].u.coordListVal->coords = KivApiNewArray<KivCoordStruct>(1);
    return values;
}

// A field operand holds just a number, so it owns nothing and may be copied freely.
KivFieldValueOrArithStruct FieldOperand(uint32_t fieldId)
{
    KivFieldValueOrArithStruct operand{};
    operand.tag = 1;
    operand.u.fieldId = fieldId;
    return operand;
}

// Goes through KivCopyValue instead of assigning the record: the qualifier that receives the
// operand is freed as a whole, and the fixture frees the source value on its own. Shared pointers
// would be freed twice.
KivFieldValueOrArithStruct ValueOperand(const KivValueStruct& value)
{
    KivFieldValueOrArithStruct operand{};
    operand.tag = KIV_OPERAND_VALUE;
    EXPECT_TRUE(KivCopyValue(&operand.u.value, &value));
    return operand;
}

// (currency part of code + right)
KivFieldValueOrArithStruct CurrencyPartPlus(const char* code, const KivFieldValueOrArithStruct& right)
{
    KivFieldValueOrArithStruct arith{};
    arith.tag = KIV_OPERAND_ARITH;
    arith.u.arithOp = KivApiNew<KivArithOpStruct>();
    arith.u.arithOp->operation = 1;
    arith.u.arithOp->operandLeft.tag = 6;
    arith.u.arithOp->operandLeft.u.currencyField = KivApiNew<KivCurrencyPartStruct>();
    std::strcpy(arith.u.arithOp->operandLeft.u.currencyField->currencyCode, code);
    // A plain assignment, so whatever right points to now belongs to the returned operand. The
    // caller must not free or reuse right afterwards.
    arith.u.arithOp->operandRight = right;
    return arith;
}

// AND(field 1 = text, NOT(relation))
KivQualifierStruct* TextAndNot(const KivValueStruct& text, KivQualifierStruct* relation)
{
    // Takes over relation, which is freed with the returned root. The text is copied by
    // ValueOperand and stays the caller's.
    auto* negation = KivApiNew<KivQualifierStruct>();
    negation->operation = KIV_COND_OP_NOT;
    negation->u.notQual = relation;
    auto* root = KivApiNew<KivQualifierStruct>();
    root->operation = KIV_COND_OP_AND;
    root->u.andOr.operandLeft = ApiRelation(1, FieldOperand(1), ValueOperand(text));
    root->u.andOr.operandRight = negation;
    return root;
}

// AND(field 1 = "text", NOT((currency part + query) IN a value set of a text and a currency)),
// every operand kind that owns records.
KivQualifierStruct* ApiQualifier(const std::vector<KivValueStruct>& values)
{
    KivFieldValueOrArithStruct query{};
    query.tag = KIV_OPERAND_QUERY;
    query.u.queryValue = KivApiNew<KivQueryValueStruct>();
    std::strcpy(query.u.queryValue->schema, "Form");
    query.u.queryValue->multiMatchCode = 1;
    query.u.queryValue->qualifier = ApiRelation(1, FieldOperand(8), FieldOperand(9));

    KivFieldValueOrArithStruct set{};
    set.tag = KIV_OPERAND_VALUE_SET;
    set.u.valueSet.numItems = 2;
    set.u.valueSet.valueList = KivApiNewArray<KivValueStruct>(2);
    // Both members are copies for the same reason as in ValueOperand: the set goes with the
    // qualifier, the originals with the fixture.
    EXPECT_TRUE(KivCopyValue(&set.u.valueSet.valueList[0], &values[0]));
    EXPECT_TRUE(KivCopyValue(&set.u.valueSet.valueList[1], &values[3]));

    return TextAndNot(values[0], ApiRelation(8, CurrencyPartPlus("USD", query), set));
}

// What the encoded text can hold (no value sets, no queries): AND(field 1 = "text",
// NOT(currency part + a currency value > field 2)).
KivQualifierStruct* EncodableQualifier(const std::vector<KivValueStruct>& values)
{
    return TextAndNot(values[0], ApiRelation(2, CurrencyPartPlus("", ValueOperand(values[3])), FieldOperand(2)));
}

class ValuesOutOfMemory : public CKivOutOfMemoryTest
{
protected:
    void TearDown() override
    {
        // The records themselves lie in the vector, so false is passed and the vector releases
        // them. The qualifiers below, allocated on their own with KivApiNew, are freed with true.
        for (KivValueStruct& value : m_api) {
            ClientApiFreeValue(&value, false);
        }
        CKivOutOfMemoryTest::TearDown();
    }

    std::vector<KivValueStruct> m_api = ApiValues();
};

TEST_F(ValuesOutOfMemory, TakingAnApiValueReportsWhatItCouldNotCopy)
{
    for (const KivValueStruct& source : m_api) {
        SCOPED_TRACE(source.dataType);
        // A fresh value for each run of the lambda, gone when it ends, so one run leaves nothing
        // to the next. The outcome of SetFromApiValue is judged by NothingReported alone.
        ExpectOutOfMemoryHandled([&] {
            CKivValueStruct value;
            value.SetFromApiValue(&source);
            return NothingReported();
        });
    }
}

TEST_F(ValuesOutOfMemory, ApiRecordsOfAValueAreWholeOrReported)
{
    CKivValueStruct currency;
    currency.SetFromApiValue(&m_api[3]);
    CKivValueStruct attachment;
    attachment.SetFromApiValue(&m_api[2]);
    // Both sources must be whole before the lambdas copy them, or a failure here would be taken
    // for one of the copies.
    ASSERT_TRUE(NothingReported());

    ExpectOutOfMemoryHandled([&] {
        // Zeroed first because it is freed whether or not the copy succeeded; pointers never
        // filled in are then null.
        KivValueStruct out{};
        const bool copied = currency.CopyToApiValue(&out);
        ClientApiFreeValue(&out, false);
        return NothingReported() && copied;
    });
    for (const CKivValueStruct* held : {&currency, &attachment}) {
        ExpectOutOfMemoryHandled([&] {
            // Covers the copy constructor and GetApiValue in one run. What GetApiValue gives back
            // is not freed here, unlike the record filled by CopyToApiValue above.
            CKivValueStruct copy(*held);
            copy.GetApiValue();
            return NothingReported();
        });
    }
}

TEST_F(ValuesOutOfMemory, ReadingEncodedValuesFailsWhole)
{
    CKivValueStruct currency;
    currency.SetFromApiValue(&m_api[3]);
    CGNString encoded;
    ASSERT_TRUE(currency.EncodeText(encoded));
    ExpectOutOfMemoryHandled([&] {
        CKivValueStruct value;
        // DecodeText takes the address of the cursor, so each run sets a new one to the start of
        // the text.
        char* cursor = const_cast<char*>(encoded.CStr());
        const bool read = value.DecodeText(&cursor);
        // A read that fails must leave the value null, not half filled.
        EXPECT_TRUE(read || value.IsNull());
        return NothingReported() && read;
    });
}

TEST_F(ValuesOutOfMemory, QualifiersReadAndBuildWholeOrReport)
{
    KivQualifierStruct* api = ApiQualifier(m_api);
    // A second qualifier is needed because the first has a value set and a query, which the
    // encoded text cannot hold.
    KivQualifierStruct* encodable = EncodableQualifier(m_api);
    CGNString encoded;
    {
        // The block ends this qualifier's life before the record it was taken from is freed.
        CKivQualifierStruct qualifier;
        ASSERT_TRUE(qualifier.SetFromApi(encodable));
        ASSERT_TRUE(qualifier.EncodeText(encoded));
    }
    ClientApiFreeQualifier(encodable, true);
    ASSERT_TRUE(NothingReported());

    ExpectOutOfMemoryHandled([&] {
        CKivQualifierStruct qualifier;
        const bool taken = qualifier.SetFromApi(api);
        return NothingReported() && taken;
    });
    ExpectOutOfMemoryHandled([&] {
        CKivQualifierStruct qualifier;
        char* cursor = const_cast<char*>(encoded.CStr());
        const bool read = qualifier.DecodeText(&cursor);
        return NothingReported() && read;
    });
    ExpectOutOfMemoryHandled([&] {
        CKivQualifierStruct qualifier;
        const bool taken = qualifier.SetFromApi(api);
        // The calls follow one another even when an earlier one failed, and their results are
        // joined at the end. GetApiQualifier and CopyToApi are therefore also called on a
        // qualifier that was not fully taken.
        const KivQualifierStruct* cached = qualifier.GetApiQualifier();
        KivQualifierStruct copied{};
        const bool copy = qualifier.CopyToApi(&copied);
        return NothingReported() && taken && cached != nullptr && copy;
    });
    ClientApiFreeQualifier(api, true);
}

// One limit of each kind that points to something, as the client API hands them out.
std::vector<KivFieldLimitStruct> ApiLimits()
{
    std::vector<KivFieldLimitStruct> limits(4);
    limits[0].dataType = KIV_DATA_TYPE_CHAR;
    limits[0].u.charLimits.pattern = KivApiStrDup("$ALPHA$");
    limits[1].dataType = KIV_DATA_TYPE_ENUM;
    limits[1].u.enumLimits.listStyle = KIV_ENUM_STYLE_NUMBERED;
    limits[1].u.enumLimits.numItems = 2;
    limits[1].u.enumLimits.u.items = KivApiNewArray<KivEnumItemStruct>(2);
    limits[2].dataType = KIV_DATA_TYPE_CURRENCY;
    limits[2].u.currencyLimits.rangeLow = KivApiStrDup("1");
    limits[2].u.currencyLimits.rangeHigh = KivApiStrDup("100");
    limits[2].u.currencyLimits.allowableCurrencies = {1, KivApiNewArray<KivCurrencyDetailStruct>(1)};
    limits[2].u.currencyLimits.functionalCurrencies = {2, KivApiNewArray<KivCurrencyDetailStruct>(2)};
    limits[3].dataType = KIV_DATA_TYPE_TABLE;
    // The outer NOT is part of the limit record itself, while the relation below it and its text
    // are allocated separately. Freeing the limit has to follow that chain down to the "x".
    KivQualifierStruct& qualifier = limits[3].u.tableLimits.qualifier;
    qualifier.operation = KIV_COND_OP_NOT;
    qualifier.u.notQual = KivApiNew<KivQualifierStruct>();
    qualifier.u.notQual->operation = KIV_COND_OP_REL_OP;
    qualifier.u.notQual->u.relOp = KivApiNew<KivRelOpStruct>();
    qualifier.u.notQual->u.relOp->operation = 1;
    qualifier.u.notQual->u.relOp->operandLeft.tag = 1;
    qualifier.u.notQual->u.relOp->operandRight.tag = KIV_OPERAND_VALUE;
    qualifier.u.notQual->u.relOp->operandRight.u.value.dataType = KIV_DATA_TYPE_CHAR;
    qualifier.u.notQual->u.relOp->operandRight.u.value.u.charVal = KivApiStrDup("x");
    return limits;
}

using LimitsOutOfMemory = CKivOutOfMemoryTest;

TEST_F(LimitsOutOfMemory, FieldLimitsCopyWholeOrReport)
{
    std::vector<KivFieldLimitStruct> api = ApiLimits();
    for (const KivFieldLimitStruct& record : api) {
        SCOPED_TRACE(record.dataType);
        ExpectOutOfMemoryHandled([&] {
            CKivFieldLimit limit(record);
            CKivFieldLimit copy;
            // Assigns to a limit that already exists, so this runs the assignment operator and not
            // the copy constructor.
            copy = limit;
            KivCurrencyLimitsStruct currency{};
            // Stays true for the kinds without a getter call here, whose outcome rests on
            // NothingReported alone.
            bool taken = true;
            if (record.dataType == KIV_DATA_TYPE_CURRENCY) {
                taken = copy.GetCurrencyLimit(currency);
                // The free function takes a whole field limit, so the currency record is wrapped
                // in one. The holder shares its pointers, hence a single free for both.
                KivFieldLimitStruct holder{};
                holder.dataType = KIV_DATA_TYPE_CURRENCY;
                holder.u.currencyLimits = currency;
                ClientApiFreeFieldLimit(&holder, false);
            }
            return NothingReported() && taken;
        });
    }
    for (KivFieldLimitStruct& record : api) {
        ClientApiFreeFieldLimit(&record, false);
    }
}

TEST_F(LimitsOutOfMemory, FieldLimitSettersKeepWhatTheyCannotReplace)
{
    CKivNameList names;
    EXPECT_TRUE(names.Add(CKivNameType("Open")));
    EXPECT_TRUE(names.Add(CKivNameType("Closed")));
    const uint32_t numbers[] = {1, 5};
    CKivCurrencyDetailList details;
    EXPECT_TRUE(details.AddItem(CKivCurrencyDetail("USD", 2)));
    ExpectOutOfMemoryHandled([&] {
        CKivFieldLimit limit;
        // SetPattern and SetCurrencyLow are judged by what was reported, the other two setters
        // also by their answer.
        limit.SetPattern("$DIGIT$");
        CKivFieldLimit enumeration;
        const bool named = enumeration.SetEnumItems(names, numbers, 2);
        CKivFieldLimit currency;
        currency.SetCurrencyLow("1.5");
        const bool detailed = currency.SetFunctionalCurrencies(details);
        return NothingReported() && named && detailed;
    });
}

TEST_F(LimitsOutOfMemory, FunctionalCurrenciesTakeWholeOrReport)
{
    KivFuncCurrencyList api{2, KivApiNewArray<KivFuncCurrencyStruct>(2)};
    api.funcCurrencyList[0].value = KivApiStrDup("1.00");
    std::strcpy(api.funcCurrencyList[0].currencyCode, "USD");
    api.funcCurrencyList[1].value = KivApiStrDup("2.00");
    ExpectOutOfMemoryHandled([&] {
        CKivFuncCurrencyList list;
        const bool taken = list.SetFromApiList(api);
        // Building from the copy makes the run cover taking, copying and building in turn.
        const CKivFuncCurrencyList copy(list);
        KivFuncCurrencyList back{};
        const bool built = copy.ToApiList(&back);
        ClientApiFreeFuncCurrencyList(&back, false);
        return NothingReported() && taken && built;
    });
    ClientApiFreeFuncCurrencyList(&api, false);
}

}  // namespace outofmemory_test
