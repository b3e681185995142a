#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/kivapi/kivapi.h"
#include "tests/support/apirecords.h"

namespace {

// Records shaped as the server will hand them out: every block made with the API's
// allocator, nested as deep as the record kinds allow.

void FillText(KivValueStruct& value, uint32_t type, const char* text)
{
    value.dataType = type;
    value.u.charVal = KivApiStrDup(text);
}

void FillBytes(KivValueStruct& value)
{
    value.dataType = KIV_DATA_TYPE_BYTES;
    value.u.byteListVal = ApiRecord<KivByteList>();
    value.u.byteListVal->numItems = 3;
    value.u.byteListVal->bytes = ApiArray<unsigned char>(3);
}

void FillCoords(KivValueStruct& value)
{
    value.dataType = KIV_DATA_TYPE_COORDS;
    value.u.coordListVal = ApiRecord<KivCoordList>();
    value.u.coordListVal->numItems = 2;
    value.u.coordListVal->coords = ApiArray<KivCoordStruct>(2);
}

void FillAttach(KivValueStruct& value)
{
    value.dataType = KIV_DATA_TYPE_ATTACH;
    value.u.attachVal = ApiRecord<KivAttachStruct>();
    value.u.attachVal->name = KivApiStrDup("a.txt");
    value.u.attachVal->filePath = KivApiStrDup("/tmp/a.txt");
}

void FillCurrency(KivValueStruct& value)
{
    value.dataType = KIV_DATA_TYPE_CURRENCY;
    KivCurrencyStruct* currency = ApiRecord<KivCurrencyStruct>();
    currency->value = KivApiStrDup("10.50");
    std::strcpy(currency->currencyCode, "EUR");
    currency->funcList.numItems = 2;
    currency->funcList.funcCurrencyList = ApiArray<KivFuncCurrencyStruct>(2);
    currency->funcList.funcCurrencyList[0].value = KivApiStrDup("11.00");
    currency->funcList.funcCurrencyList[1].value = nullptr;
    value.u.currencyVal = currency;
}

// One value of each kind that owns something, then a plain number.
void FillValues(KivValueStruct* values)
{
    FillText(values[0], KIV_DATA_TYPE_CHAR, "text");
    FillText(values[1], KIV_DATA_TYPE_DECIMAL, "1.25");
    FillBytes(values[2]);
    FillCoords(values[3]);
    FillAttach(values[4]);
    FillCurrency(values[5]);
    values[6].dataType = KIV_DATA_TYPE_INTEGER;
    values[6].u.intVal = 7;
}
constexpr uint32_t kValueCount = 7;

KivFieldValueOrArithStruct MakeValueOperand(const char* text)
{
    KivFieldValueOrArithStruct operand{};
    operand.tag = KIV_OPERAND_VALUE;
    FillText(operand.u.value, KIV_DATA_TYPE_CHAR, text);
    return operand;
}

KivQualifierStruct* MakeRelation()
{
    KivQualifierStruct* node = ApiRecord<KivQualifierStruct>();
    node->operation = KIV_COND_OP_REL_OP;
    node->u.relOp = ApiRecord<KivRelOpStruct>();
    node->u.relOp->operation = 1;
    node->u.relOp->operandLeft.tag = 1;
    node->u.relOp->operandLeft.u.fieldId = 8;
    node->u.relOp->operandRight = MakeValueOperand("abc");
    return node;
}

// AND(relation, NOT(relation of an arithmetic, a value set, a currency part and a query)).
void FillQualifier(KivQualifierStruct& qualifier)
{
    KivRelOpStruct* relation = ApiRecord<KivRelOpStruct>();
    relation->operation = 8;
    relation->operandLeft.tag = KIV_OPERAND_ARITH;
    KivArithOpStruct* arith = ApiRecord<KivArithOpStruct>();
    arith->operation = 1;
    arith->operandLeft.tag = 6;
    arith->operandLeft.u.currencyField = ApiRecord<KivCurrencyPartStruct>();
    arith->operandRight.tag = KIV_OPERAND_QUERY;
    arith->operandRight.u.queryValue = ApiRecord<KivQueryValueStruct>();
    arith->operandRight.u.queryValue->qualifier = MakeRelation();
    relation->operandLeft.u.arithOp = arith;
    relation->operandRight.tag = KIV_OPERAND_VALUE_SET;
    relation->operandRight.u.valueSet.numItems = kValueCount;
    relation->operandRight.u.valueSet.valueList = ApiArray<KivValueStruct>(kValueCount);
    FillValues(relation->operandRight.u.valueSet.valueList);

    KivQualifierStruct* inner = ApiRecord<KivQualifierStruct>();
    inner->operation = KIV_COND_OP_REL_OP;
    inner->u.relOp = relation;
    KivQualifierStruct* negation = ApiRecord<KivQualifierStruct>();
    negation->operation = KIV_COND_OP_NOT;
    negation->u.notQual = inner;

    qualifier.operation = KIV_COND_OP_AND;
    qualifier.u.andOr.operandLeft = MakeRelation();
    qualifier.u.andOr.operandRight = negation;
}

void FillAssignField(KivAssignFieldStruct& field, uint32_t tag)
{
    std::strcpy(field.schema, "Form");
    FillQualifier(field.qualifier);
    field.tag = tag;
    if (tag == 6 || tag == 56) {
        field.u.currencyField = ApiRecord<KivCurrencyPartStruct>();
    } else {
        field.u.fieldId = 536870913;
    }
}

// Every kind of assignment source, nested through the arithmetic and function kinds.
void FillAssign(KivAssignStruct& assign, uint32_t kind, int depth = 0)
{
    assign.assignType = kind;
    switch (kind) {
    case KIV_ASSIGN_TYPE_VALUE:
        FillCurrency(assign.u.value);
        break;
    case KIV_ASSIGN_TYPE_FIELD:
        assign.u.field = ApiRecord<KivAssignFieldStruct>();
        FillAssignField(*assign.u.field, 56);
        break;
    case KIV_ASSIGN_TYPE_PROCESS:
        assign.u.process = KivApiStrDup("@server:run");
        break;
    case KIV_ASSIGN_TYPE_ARITH:
        assign.u.arithOp = ApiRecord<KivArithAssignStruct>();
        FillAssign(assign.u.arithOp->operandLeft, depth < 2 ? KIV_ASSIGN_TYPE_FUNCTION : KIV_ASSIGN_TYPE_PROCESS, depth + 1);
        FillAssign(assign.u.arithOp->operandRight, KIV_ASSIGN_TYPE_VALUE, depth + 1);
        break;
    case KIV_ASSIGN_TYPE_FUNCTION:
        assign.u.function = ApiRecord<KivFunctionAssignStruct>();
        assign.u.function->numItems = 2;
        assign.u.function->parameterList = ApiArray<KivAssignStruct>(2);
        FillAssign(assign.u.function->parameterList[0], depth < 2 ? KIV_ASSIGN_TYPE_ARITH : KIV_ASSIGN_TYPE_PROCESS, depth + 1);
        FillAssign(assign.u.function->parameterList[1], KIV_ASSIGN_TYPE_SQL, depth + 1);
        break;
    case KIV_ASSIGN_TYPE_DDE:
        assign.u.dde = ApiRecord<KivDDEStruct>();
        assign.u.dde->serviceName = KivApiStrDup("service");
        assign.u.dde->topic = KivApiStrDup("topic");
        assign.u.dde->item = nullptr;
        assign.u.dde->pathToProgram = KivApiStrDup("/bin/true");
        assign.u.dde->command = KivApiStrDup("go");
        break;
    case KIV_ASSIGN_TYPE_SQL:
        assign.u.sql = ApiRecord<KivAssignSQLStruct>();
        assign.u.sql->sqlCommand = KivApiStrDup("select 1");
        break;
    default:
        break;
    }
}

struct FreeCase
{
    const char* name;
    std::size_t recordSize;
    std::function<void*()> build; // a record on the API's heap, filled
    std::function<void(void*, bool)> free;
};

template <class Record>
FreeCase Case(const char* name, std::function<void(Record&)> fill, void (*freeRoutine)(Record*, bool))
{
    return FreeCase{
        name,
        sizeof(Record),
        [fill] {
            Record* record = ApiRecord<Record>();
            fill(*record);
            return static_cast<void*>(record);
        },
        [freeRoutine](void* record, bool freeStruct) { freeRoutine(static_cast<Record*>(record), freeStruct); },
    };
}

std::vector<FreeCase> FreeCases()
{
    return {
        Case<KivStatusList>("status list", [](KivStatusList& list) {
            list.numItems = 2;
            list.statusList = ApiArray<KivStatusStruct>(2);
            list.statusList[0].messageText = KivApiStrDup("failed");
            list.statusList[0].appendedText = KivApiStrDup("detail");
            list.statusList[1].messageText = KivApiStrDup("note");
        }, ClientApiFreeStatusList),
        Case<KivNameList>("name list", [](KivNameList& list) {
            list.numItems = 2;
            list.nameList = ApiArray<KivNameType>(2);
            std::strcpy(list.nameList[1], "Form");
        }, ClientApiFreeNameList),
        Case<KivServerNameList>("server name list", [](KivServerNameList& list) {
            list.numItems = 1;
            list.nameList = ApiArray<KivServerNameType>(1);
        }, ClientApiFreeServerNameList),
        Case<KivInternalIdList>("id list", [](KivInternalIdList& list) {
            list.numItems = 3;
            list.internalIdList = ApiArray<uint32_t>(3);
        }, ClientApiFreeInternalIdList),
        Case<KivPermissionList>("permission list", [](KivPermissionList& list) {
            list.numItems = 1;
            list.permissionList = ApiArray<KivPermissionStruct>(1);
        }, ClientApiFreePermissionList),
        Case<KivCoordList>("coordinate list", [](KivCoordList& list) {
            list.numItems = 2;
            list.coords = ApiArray<KivCoordStruct>(2);
        }, ClientApiFreeCoordList),
        Case<KivByteList>("byte list", [](KivByteList& list) {
            list.numItems = 4;
            list.bytes = ApiArray<unsigned char>(4);
        }, ClientApiFreeByteList),
        Case<KivValueStruct>("value", [](KivValueStruct& value) { FillCurrency(value); }, ClientApiFreeValue),
        Case<KivValueList>("value list", [](KivValueList& list) {
            list.numItems = kValueCount;
            list.valueList = ApiArray<KivValueStruct>(kValueCount);
            FillValues(list.valueList);
        }, ClientApiFreeValueList),
        Case<KivValueListList>("value list list", [](KivValueListList& list) {
            list.numItems = 2;
            list.valueListList = ApiArray<KivValueList>(2);
            list.valueListList[0].numItems = kValueCount;
            list.valueListList[0].valueList = ApiArray<KivValueStruct>(kValueCount);
            FillValues(list.valueListList[0].valueList);
        }, ClientApiFreeValueListList),
        Case<KivFieldValueList>("field/value list", [](KivFieldValueList& list) {
            list.numItems = 2;
            list.fieldValueList = ApiArray<KivFieldValueStruct>(2);
            FillAttach(list.fieldValueList[0].value);
            FillText(list.fieldValueList[1].value, KIV_DATA_TYPE_DIARY, "diary");
        }, ClientApiFreeFieldValueList),
        Case<KivFuncCurrencyList>("functional currency list", [](KivFuncCurrencyList& list) {
            list.numItems = 2;
            list.funcCurrencyList = ApiArray<KivFuncCurrencyStruct>(2);
            list.funcCurrencyList[1].value = KivApiStrDup("3.00");
        }, ClientApiFreeFuncCurrencyList),
        Case<KivPropList>("property list", [](KivPropList& list) {
            list.numItems = kValueCount;
            list.props = ApiArray<KivPropStruct>(kValueCount);
            KivValueStruct values[kValueCount] = {};
            FillValues(values);
            for (uint32_t i = 0; i < kValueCount; ++i) {
                list.props[i].prop = i + 1;
                list.props[i].value = values[i];
            }
        }, ClientApiFreePropList),
        Case<KivDisplayInstanceList>("display instance list", [](KivDisplayInstanceList& list) {
            list.commonProps.numItems = 1;
            list.commonProps.props = ApiArray<KivPropStruct>(1);
            FillCoords(list.commonProps.props[0].value);
            list.numItems = 2;
            list.dInstanceList = ApiArray<KivDisplayInstance>(2);
            list.dInstanceList[1].props.numItems = 1;
            list.dInstanceList[1].props.props = ApiArray<KivPropStruct>(1);
            FillText(list.dInstanceList[1].props.props[0].value, KIV_DATA_TYPE_CHAR, "label");
        }, ClientApiFreeDisplayInstanceList),
        Case<KivQualifierStruct>("qualifier", [](KivQualifierStruct& qualifier) { FillQualifier(qualifier); },
                                 ClientApiFreeQualifier),
        Case<KivFieldValueOrArithStruct>("qualifier operand", [](KivFieldValueOrArithStruct& operand) {
            operand.tag = KIV_OPERAND_QUERY;
            operand.u.queryValue = ApiRecord<KivQueryValueStruct>();
            operand.u.queryValue->qualifier = ApiRecord<KivQualifierStruct>();
            FillQualifier(*operand.u.queryValue->qualifier);
        }, ClientApiFreeQualifierOperand),
        Case<KivAssignStruct>("assignment", [](KivAssignStruct& assign) {
            FillAssign(assign, KIV_ASSIGN_TYPE_ARITH);
        }, ClientApiFreeAssign),
        Case<KivAssignFieldStruct>("assignment field", [](KivAssignFieldStruct& field) {
            FillAssignField(field, 6);
        }, ClientApiFreeAssignField),
        Case<KivFieldAssignList>("field assignment list", [](KivFieldAssignList& list) {
            list.numItems = 8;
            list.fieldAssignList = ApiArray<KivFieldAssignStruct>(8);
            for (uint32_t kind = 0; kind < 8; ++kind) {
                FillAssign(list.fieldAssignList[kind].assignment, kind);
            }
        }, ClientApiFreeFieldAssignList),
        Case<KivPushFieldsList>("push fields list", [](KivPushFieldsList& list) {
            list.numItems = 2;
            list.pushFieldsList = ApiArray<KivPushFieldsStruct>(2);
            FillAssignField(list.pushFieldsList[0].field, 1);
            FillAssign(list.pushFieldsList[0].assign, KIV_ASSIGN_TYPE_DDE);
            FillAssignField(list.pushFieldsList[1].field, 56);
            FillAssign(list.pushFieldsList[1].assign, KIV_ASSIGN_TYPE_FIELD);
        }, ClientApiFreePushFieldsList),
        Case<KivGroupInfoList>("group info list", [](KivGroupInfoList& list) {
            list.numItems = 2;
            list.groupList = ApiArray<KivGroupInfoStruct>(2);
            list.groupList[0].groupName.numItems = 2;
            list.groupList[0].groupName.nameList = ApiArray<KivNameType>(2);
        }, ClientApiFreeGroupInfoList),
        Case<KivTimestampList>("timestamp list", [](KivTimestampList& list) {
            list.numItems = 3;
            list.timestampList = ApiArray<uint32_t>(3);
        }, ClientApiFreeTimestampList),
        Case<KivTextList>("text list", [](KivTextList& list) {
            list.numItems = 2;
            list.textList = ApiArray<char*>(2);
            list.textList[1] = KivApiStrDup("EUR");
        }, ClientApiFreeTextList),
        Case<KivMacroParmList>("macro parameter list", [](KivMacroParmList& list) {
            list.numItems = 2;
            list.parms = ApiArray<KivMacroParmStruct>(2);
            list.parms[0].value = KivApiStrDup("5");
        }, ClientApiFreeMacroParmList),
    };
}

bool IsZero(const void* record, std::size_t size)
{
    const std::vector<unsigned char> zero(size, 0);
    return std::memcmp(record, zero.data(), size) == 0;
}

TEST(ClientApiFreeRoutines, ReleaseEverythingAndLeaveTheRecordEmpty)
{
    for (const FreeCase& c : FreeCases()) {
        SCOPED_TRACE(c.name);
        const std::size_t before = KivApiOutstandingBlocks();
        void* record = c.build();
        ASSERT_GT(KivApiOutstandingBlocks(), before + 1);

        c.free(record, false);
        EXPECT_EQ(KivApiOutstandingBlocks(), before + 1); // only the record itself is left
        EXPECT_TRUE(IsZero(record, c.recordSize));

        c.free(record, false); // a second free finds nothing
        EXPECT_EQ(KivApiOutstandingBlocks(), before + 1);

        c.free(record, true);
        EXPECT_EQ(KivApiOutstandingBlocks(), before);
    }
}

TEST(ClientApiFreeRoutines, FreeStructReleasesTheRecordWithWhatItOwns)
{
    for (const FreeCase& c : FreeCases()) {
        SCOPED_TRACE(c.name);
        const std::size_t before = KivApiOutstandingBlocks();
        c.free(c.build(), true);
        EXPECT_EQ(KivApiOutstandingBlocks(), before);
    }
}

TEST(ClientApiFreeRoutines, NullRecordIsIgnored)
{
    for (const FreeCase& c : FreeCases()) {
        c.free(nullptr, false);
        c.free(nullptr, true);
    }
}

TEST(ClientApiFreeRoutines, ValueOfATextKindReadsAsNullAfterwards)
{
    KivValueStruct value{};
    FillText(value, KIV_DATA_TYPE_VIEW, "view");
    ClientApiFreeValue(&value, false);
    EXPECT_EQ(value.dataType, KIV_DATA_TYPE_NULL);
    EXPECT_EQ(value.u.charVal, nullptr);
}

// A record that the library filled from its own heap (as a deep copy for a call) is freed by
// the same routine; those blocks are not the API's and leave the count alone.
TEST(ClientApiAllocation, LibraryBlocksInARecordDoNotDisturbTheCount)
{
    const std::size_t before = KivApiOutstandingBlocks();
    char* apiText = KivApiStrDup("from the API");

    KivPropList list{};
    list.numItems = 2;
    list.props = static_cast<KivPropStruct*>(std::calloc(2, sizeof(KivPropStruct)));
    list.props[0].value.dataType = KIV_DATA_TYPE_CHAR;
    list.props[0].value.u.charVal = strdup("from the library");
    list.props[1].value.dataType = KIV_DATA_TYPE_BYTES;
    list.props[1].value.u.byteListVal = static_cast<KivByteList*>(std::calloc(1, sizeof(KivByteList)));
    ClientApiFreePropList(&list, false);

    EXPECT_EQ(KivApiOutstandingBlocks(), before + 1);
    KivApiRelease(apiText);
    EXPECT_EQ(KivApiOutstandingBlocks(), before);
}

TEST(ClientApiAllocation, BlocksAreZeroedAndCopiesAreExact)
{
    auto* block = static_cast<unsigned char*>(KivApiAlloc(32));
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(IsZero(block, 32));
    KivApiRelease(block);

    char* copy = KivApiStrDup("zwölf €");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "zwölf €");
    KivApiRelease(copy);

    EXPECT_EQ(KivApiStrDup(nullptr), nullptr);
    EXPECT_EQ(KivApiAllocArray(SIZE_MAX / 2, 4), nullptr); // the size overflows
}

TEST(ClientApiAllocation, CountStaysExactUnderConcurrentUse)
{
    const std::size_t before = KivApiOutstandingBlocks();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            std::vector<void*> blocks;
            for (int i = 0; i < 500; ++i) {
                blocks.push_back(KivApiAlloc(16));
                if (i % 3 == 0) {
                    KivApiRelease(blocks.back());
                    blocks.pop_back();
                }
            }
            for (void* block : blocks) {
                KivApiRelease(block);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(KivApiOutstandingBlocks(), before);
}

TEST(ClientApiCountedList, SetCountedListFillsAnyCountedRecord)
{
    KivNameType names[2] = {};
    KivNameList nameList{};
    KivSetCountedList(&nameList, 2, names);
    EXPECT_EQ(nameList.numItems, 2u);
    EXPECT_EQ(nameList.nameList, names);

    KivDisplayInstance instances[1] = {};
    KivDisplayInstanceList displayList{};
    KivSetCountedList(&displayList.numItems, 1, instances);
    EXPECT_EQ(displayList.numItems, 1u);
    EXPECT_EQ(displayList.dInstanceList, instances);
    EXPECT_EQ(displayList.commonProps.numItems, 0u);
}

} // namespace
