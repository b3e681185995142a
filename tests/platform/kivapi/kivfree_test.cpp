/*
 * Proves that the free and copy routines of the API's nested records release and duplicate every
 * block exactly once, and that the allocator beneath them keeps exact counts. The fill helpers
 * build records with the API's allocator, FreeCases wraps each record kind with its fill, free and
 * optional copy routine, and the tests run the same steps over that table. They judge mainly by
 * the counts of outstanding blocks in the three pools, taken before and after. The later tests
 * work on the allocator directly: its failure switch, its strict check of foreign blocks, and its
 * table of addresses. Both switches are shared state and must be switched off again by whoever set
 * them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "platform/kivapi/kivapi.h"
#include "platform/kivapi/kivrec_limit.h"
#include "tests/support/apirecords.h"
#include "tests/support/kivoutofmemory.h"
#include "tests/support/threadedsuite.h"

namespace kivfree_test {

// Records shaped as the server will hand them out: every block made with the API's
// allocator, nested as deep as the record kinds allow.

void FillText(KivValueStruct& value, uint32_t type, const char* text)
{
    // The type must be one whose value is held as a text, since the union member set below is read
    // according to it.
    value.dataType = type;
    value.u.charVal = KivApiStrDup(text);
}

// Two blocks, the list record and its bytes. A free that released only the first would show in the
// count.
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

// Three blocks: the record and two texts that it owns separately.
void FillAttach(KivValueStruct& value)
{
    value.dataType = KIV_DATA_TYPE_ATTACH;
    value.u.attachVal = ApiRecord<KivAttachStruct>();
    value.u.attachVal->name = KivApiStrDup("a.txt");
    value.u.attachVal->filePath = KivApiStrDup("/tmp/a.txt");
}

// The deepest of the single values, with four blocks: the record, its amount, the array of
// functional currencies and the amount of the first of them.
void FillCurrency(KivValueStruct& value)
{
    value.dataType = KIV_DATA_TYPE_CURRENCY;
    KivCurrencyStruct* currency = ApiRecord<KivCurrencyStruct>();
    currency->value = KivApiStrDup("10.50");
    std::strcpy(currency->currencyCode, "EUR");
    currency->funcList.numItems = 2;
    currency->funcList.funcCurrencyList = ApiArray<KivFuncCurrencyStruct>(2);
    currency->funcList.funcCurrencyList[0].value = KivApiStrDup("11.00");
    // An entry without an amount, so that free and copy both meet a null text in the middle of a
    // list.
    currency->funcList.funcCurrencyList[1].value = nullptr;
    value.u.currencyVal = currency;
}

// One value of each kind that owns something, then a plain number.
void FillValues(KivValueStruct* values)
{
    // Writes elements 0 to 6, so the array needs room for kValueCount values. Together they take
    // 13 allocations: 1, 1, 2, 2, 3, 4 and none for the number.
    FillText(values[0], KIV_DATA_TYPE_CHAR, "text");
    FillText(values[1], KIV_DATA_TYPE_DECIMAL, "1.25");
    FillBytes(values[2]);
    FillCoords(values[3]);
    FillAttach(values[4]);
    FillCurrency(values[5]);
    values[6].dataType = KIV_DATA_TYPE_INTEGER;
    values[6].u.intVal = 7;
}
// Must match the elements that FillValues writes; a smaller number would make it write past the
// arrays allocated with this count.
constexpr uint32_t kValueCount = 7;

KivFieldValueOrArithStruct MakeValueOperand(const char* text)
{
    KivFieldValueOrArithStruct operand{};
    operand.tag = KIV_OPERAND_VALUE;
    FillText(operand.u.value, KIV_DATA_TYPE_CHAR, text);
    // The operand is returned by plain copy, and the text it points to now belongs to the record
    // that receives it.
    return operand;
}

// The smallest complete condition, field 8 compared with the text "abc". It makes three blocks:
// the node, the relation and the text.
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
    // The nodes are built from the inside out, and the outer record is filled in place because it
    // is often a member of another record and has no block of its own.
    KivRelOpStruct* relation = ApiRecord<KivRelOpStruct>();
    relation->operation = 8;
    relation->operandLeft.tag = KIV_OPERAND_ARITH;
    KivArithOpStruct* arith = ApiRecord<KivArithOpStruct>();
    arith->operation = 1;
    // The tag decides which member of the union is valid. Tag 6 goes with a currency part, which
    // is a block of its own, while the relation above used tag 1 with a plain field id.
    arith->operandLeft.tag = 6;
    arith->operandLeft.u.currencyField = ApiRecord<KivCurrencyPartStruct>();
    arith->operandRight.tag = KIV_OPERAND_QUERY;
    arith->operandRight.u.queryValue = ApiRecord<KivQueryValueStruct>();
    // A query holds a whole qualifier again, so the routines have to recurse from a qualifier
    // through an arithmetic and a query back into a qualifier.
    arith->operandRight.u.queryValue->qualifier = MakeRelation();
    relation->operandLeft.u.arithOp = arith;
    relation->operandRight.tag = KIV_OPERAND_VALUE_SET;
    // The count and the array are set together, and both use kValueCount so that each kind of
    // value occurs inside a qualifier too.
    relation->operandRight.u.valueSet.numItems = kValueCount;
    relation->operandRight.u.valueSet.valueList = ApiArray<KivValueStruct>(kValueCount);
    FillValues(relation->operandRight.u.valueSet.valueList);

    KivQualifierStruct* inner = ApiRecord<KivQualifierStruct>();
    inner->operation = KIV_COND_OP_REL_OP;
    inner->u.relOp = relation;
    KivQualifierStruct* negation = ApiRecord<KivQualifierStruct>();
    negation->operation = KIV_COND_OP_NOT;
    negation->u.notQual = inner;

    // The two branches of AND differ in depth: the left is a bare relation, the right runs through
    // NOT to the relation with the arithmetic.
    qualifier.operation = KIV_COND_OP_AND;
    qualifier.u.andOr.operandLeft = MakeRelation();
    qualifier.u.andOr.operandRight = negation;
}

void FillAssignField(KivAssignFieldStruct& field, uint32_t tag)
{
    std::strcpy(field.schema, "Form");
    FillQualifier(field.qualifier);
    field.tag = tag;
    // Only these two tags carry a block behind the union; with any other the union holds a field
    // id and there is nothing to release. The tag and the member must agree, or a number would be
    // taken for a pointer.
    if (tag == 6 || tag == 56) {
        field.u.currencyField = ApiRecord<KivCurrencyPartStruct>();
    } else {
        field.u.fieldId = 536870913;
    }
}

// Every kind of assignment source, nested through the arithmetic and function kinds.
void FillAssign(KivAssignStruct& assign, uint32_t kind, int depth = 0)
{
    // The kind is stored first and the switch then fills the union member that belongs to it. A
    // kind without a case keeps just its number and owns nothing.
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
        // Arithmetic and function call each other until depth 2 and then end in a process text.
        // Starting with arithmetic at depth 0 gives function at 1, arithmetic at 2 and a process
        // at 3. Without the limit the recursion would not end.
        FillAssign(assign.u.arithOp->operandLeft, depth < 2 ? KIV_ASSIGN_TYPE_FUNCTION : KIV_ASSIGN_TYPE_PROCESS, depth + 1);
        FillAssign(assign.u.arithOp->operandRight, KIV_ASSIGN_TYPE_VALUE, depth + 1);
        break;
    case KIV_ASSIGN_TYPE_FUNCTION:
        assign.u.function = ApiRecord<KivFunctionAssignStruct>();
        assign.u.function->numItems = 2;
        assign.u.function->parameterList = ApiArray<KivAssignStruct>(2);
        FillAssign(assign.u.function->parameterList[0], depth < 2 ? KIV_ASSIGN_TYPE_ARITH : KIV_ASSIGN_TYPE_PROCESS, depth + 1);
        // The second parameter is a kind that does not nest, so each function has one deep and one
        // shallow branch.
        FillAssign(assign.u.function->parameterList[1], KIV_ASSIGN_TYPE_SQL, depth + 1);
        break;
    case KIV_ASSIGN_TYPE_DDE:
        assign.u.dde = ApiRecord<KivDDEStruct>();
        assign.u.dde->serviceName = KivApiStrDup("service");
        assign.u.dde->topic = KivApiStrDup("topic");
        // One text is missing on purpose, so the routines must treat each of the five on its own.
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

// One record kind with its types erased, so that a single loop can run over records of different
// types. The pointers passed to free and copy must be records of the kind that the case was made
// for, since they are cast back without a check.
struct FreeCase
{
    const char* name;
    // Lets the tests allocate a target and check that it is zero without knowing the record's
    // type.
    std::size_t recordSize;
    std::function<void*()> build; // a record on the API's heap, filled
    std::function<void(void*, bool)> free;
    std::function<bool(void*, const void*, KivPool)> copy; // empty for a record without a copy routine
};

// Wraps the typed routines into a FreeCase. The caller has to name Record, because a lambda cannot
// be matched to the std::function parameter by deduction; with the type given, it is simply
// converted.
template <class Record>
FreeCase Case(const char* name, std::function<void(Record&)> fill, void (*freeRoutine)(Record*, bool),
              bool (*copyRoutine)(Record*, const Record*, KivPool) = nullptr)
{
    FreeCase c{
        name,
        sizeof(Record),
        [fill] {
            // The record itself is made on the API's heap too, so that a free with freeStruct set
            // can release it. The closures hold fill and the routines by value, because they are
            // called long after this function has returned.
            Record* record = ApiRecord<Record>();
            fill(*record);
            return static_cast<void*>(record);
        },
        [freeRoutine](void* record, bool freeStruct) { freeRoutine(static_cast<Record*>(record), freeStruct); },
        {},
    };
    // Without a copy routine the std::function stays empty, and the copy tests skip the case by
    // testing it as a bool.
    if (copyRoutine != nullptr) {
        c.copy = [copyRoutine](void* target, const void* source, KivPool pool) {
            return copyRoutine(static_cast<Record*>(target), static_cast<const Record*>(source), pool);
        };
    }
    return c;
}

// The table is built anew at each call and holds no records yet; a record comes into being when
// build is called. A new record kind is covered by all table tests once it has a row here. Its
// fill should give it at least one block, as the first free test insists on that.
std::vector<FreeCase> FreeCases()
{
    return {
        Case<KivStatusList>("status list", [](KivStatusList& list) {
            list.numItems = 2;
            list.statusList = ApiArray<KivStatusStruct>(2);
            // The two entries differ: the first has both texts, the second gets a message only.
            list.statusList[0].messageText = KivApiStrDup("failed");
            list.statusList[0].appendedText = KivApiStrDup("detail");
            list.statusList[1].messageText = KivApiStrDup("note");
        }, ClientApiFreeStatusList),
        Case<KivNameList>("name list", [](KivNameList& list) {
            list.numItems = 2;
            list.nameList = ApiArray<KivNameType>(2);
            // Names are stored in the array itself, so the list is a single block however long the
            // names are.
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
            list.coords[1] = {-3, 4};
        }, ClientApiFreeCoordList, KivCopyCoordList),
        Case<KivByteList>("byte list", [](KivByteList& list) {
            list.numItems = 4;
            list.type = 1;
            list.bytes = ApiArray<unsigned char>(4);
            list.bytes[3] = 0xFF;
        }, ClientApiFreeByteList, KivCopyByteList),
        Case<KivValueStruct>("value", [](KivValueStruct& value) { FillCurrency(value); }, ClientApiFreeValue,
                             KivCopyValue),
        Case<KivAttachStruct>("attachment", [](KivAttachStruct& attach) {
            attach.name = KivApiStrDup("a.txt");
            attach.filePath = KivApiStrDup("/tmp/a.txt");
            attach.origSize = 10;
        }, KivFreeAttach, KivCopyAttach),
        Case<KivAttachStruct>("attachment with inline bytes", [](KivAttachStruct& attach) {
            // Here filePath points at raw bytes, not at a text. The literal has four bytes with
            // its terminator and three without, the 3 set in reserved. A copy that treated it as a
            // string would stop after the "a".
            attach.locType = 2;
            attach.reserved = 3;
            attach.filePath = static_cast<char*>(KivApiMemDup("a\0b", 4));
        }, KivFreeAttach, KivCopyAttach),
        Case<KivCurrencyStruct>("currency", [](KivCurrencyStruct& currency) {
            KivValueStruct value{};
            FillCurrency(value);
            // The contents move out by plain copy, so the texts and the array now belong to the
            // outer record. The emptied shell is then released alone with KivApiRelease; freeing
            // it as a currency would take the contents along.
            currency = *value.u.currencyVal;
            KivApiRelease(value.u.currencyVal);
        }, KivFreeCurrency, KivCopyCurrency),
        Case<KivValueList>("value list", [](KivValueList& list) {
            list.numItems = kValueCount;
            list.valueList = ApiArray<KivValueStruct>(kValueCount);
            FillValues(list.valueList);
        }, ClientApiFreeValueList, KivCopyValueList),
        Case<KivValueListList>("value list list", [](KivValueListList& list) {
            list.numItems = 2;
            list.valueListList = ApiArray<KivValueList>(2);
            // Only the first inner list is filled. The second stays empty, which the free routine
            // must accept within the same array.
            list.valueListList[0].numItems = kValueCount;
            list.valueListList[0].valueList = ApiArray<KivValueStruct>(kValueCount);
            FillValues(list.valueListList[0].valueList);
        }, ClientApiFreeValueListList),
        Case<KivFieldValueList>("field/value list", [](KivFieldValueList& list) {
            list.numItems = 2;
            list.fieldValueList = ApiArray<KivFieldValueStruct>(2);
            // An attachment and a text side by side, so the value's type has to be looked at again
            // for each entry.
            FillAttach(list.fieldValueList[0].value);
            FillText(list.fieldValueList[1].value, KIV_DATA_TYPE_DIARY, "diary");
            list.fieldValueList[1].fieldId = 536870913;
        }, ClientApiFreeFieldValueList, KivCopyFieldValueList),
        Case<KivFuncCurrencyList>("functional currency list", [](KivFuncCurrencyList& list) {
            list.numItems = 2;
            list.funcCurrencyList = ApiArray<KivFuncCurrencyStruct>(2);
            list.funcCurrencyList[1].value = KivApiStrDup("3.00");
            std::strcpy(list.funcCurrencyList[1].currencyCode, "USD");
        }, ClientApiFreeFuncCurrencyList, KivCopyFuncCurrencyList),
        Case<KivPropList>("property list", [](KivPropList& list) {
            list.numItems = kValueCount;
            list.props = ApiArray<KivPropStruct>(kValueCount);
            // The values are made on the stack and then copied into the properties. Their blocks
            // change owner with the copy, so the local array must not be freed.
            KivValueStruct values[kValueCount] = {};
            FillValues(values);
            for (uint32_t i = 0; i < kValueCount; ++i) {
                list.props[i].prop = i + 1;
                list.props[i].value = values[i];
            }
        }, ClientApiFreePropList, KivCopyPropList),
        Case<KivDisplayInstanceList>("display instance list", [](KivDisplayInstanceList& list) {
            list.commonProps.numItems = 1;
            list.commonProps.props = ApiArray<KivPropStruct>(1);
            // The common properties own blocks apart from the instances, and the first instance
            // has none at all. A routine that walked just the instances would leave the
            // coordinates behind.
            FillCoords(list.commonProps.props[0].value);
            list.numItems = 2;
            list.dInstanceList = ApiArray<KivDisplayInstance>(2);
            list.dInstanceList[1].props.numItems = 1;
            list.dInstanceList[1].props.props = ApiArray<KivPropStruct>(1);
            FillText(list.dInstanceList[1].props.props[0].value, KIV_DATA_TYPE_CHAR, "label");
        }, ClientApiFreeDisplayInstanceList),
        Case<KivQualifierStruct>("qualifier", [](KivQualifierStruct& qualifier) { FillQualifier(qualifier); },
                                 ClientApiFreeQualifier, KivCopyQualifier),
        Case<KivFieldValueOrArithStruct>("qualifier operand", [](KivFieldValueOrArithStruct& operand) {
            operand.tag = KIV_OPERAND_QUERY;
            operand.u.queryValue = ApiRecord<KivQueryValueStruct>();
            // The query holds its qualifier by pointer, so this one needs a block of its own
            // before it can be filled.
            operand.u.queryValue->qualifier = ApiRecord<KivQualifierStruct>();
            FillQualifier(*operand.u.queryValue->qualifier);
        }, ClientApiFreeQualifierOperand, KivCopyQualifierOperand),
        Case<KivFieldLimitStruct>("character limit", [](KivFieldLimitStruct& limit) {
            limit.dataType = KIV_DATA_TYPE_CHAR;
            limit.u.charLimits.pattern = KivApiStrDup("$ALPHA$");
            // With every byte set, a search for the end of the text would run past the field.
            // Whoever copies it has to stop at the size of the array.
            std::memset(limit.u.charLimits.charMenu, 'm', sizeof limit.u.charLimits.charMenu); // unterminated
        }, ClientApiFreeFieldLimit, KivCopyFieldLimit),
        Case<KivFieldLimitStruct>("enumeration limit", [](KivFieldLimitStruct& limit) {
            limit.dataType = KIV_DATA_TYPE_ENUM;
            limit.u.enumLimits.listStyle = KIV_ENUM_STYLE_NUMBERED;
            limit.u.enumLimits.numItems = 2;
            // The numbered style keeps its entries in u.items, so listStyle has to be set to
            // match. The number goes with each name in the same array.
            limit.u.enumLimits.u.items = ApiArray<KivEnumItemStruct>(2);
            std::strcpy(limit.u.enumLimits.u.items[1].itemName, "Open");
            limit.u.enumLimits.u.items[1].itemNumber = 7;
        }, ClientApiFreeFieldLimit, KivCopyFieldLimit),
        Case<KivFieldLimitStruct>("currency limit", [](KivFieldLimitStruct& limit) {
            limit.dataType = KIV_DATA_TYPE_CURRENCY;
            limit.u.currencyLimits.rangeLow = KivApiStrDup("1");
            limit.u.currencyLimits.rangeHigh = KivApiStrDup("100");
            // Two texts and two arrays under one limit. The arrays have different lengths, 1 and
            // 2, so each must be copied with its own count.
            limit.u.currencyLimits.allowableCurrencies = {1, ApiArray<KivCurrencyDetailStruct>(1)};
            limit.u.currencyLimits.functionalCurrencies = {2, ApiArray<KivCurrencyDetailStruct>(2)};
        }, ClientApiFreeFieldLimit, KivCopyFieldLimit),
        Case<KivFieldLimitStruct>("table limit", [](KivFieldLimitStruct& limit) {
            limit.dataType = KIV_DATA_TYPE_TABLE;
            // The qualifier lies inside the limit record and is not a pointer, so its parts are
            // released but it has no block to give back.
            FillQualifier(limit.u.tableLimits.qualifier);
            std::strcpy(limit.u.tableLimits.schema, "Form");
        }, ClientApiFreeFieldLimit, KivCopyFieldLimit),
        Case<KivAssignStruct>("assignment", [](KivAssignStruct& assign) {
            // Starting with arithmetic reaches values, functions, commands and a process text
            // through the nesting.
            FillAssign(assign, KIV_ASSIGN_TYPE_ARITH);
        }, ClientApiFreeAssign, KivCopyAssign),
        Case<KivAssignFieldStruct>("assignment field", [](KivAssignFieldStruct& field) {
            FillAssignField(field, 6);
        }, ClientApiFreeAssignField, KivCopyAssignField),
        Case<KivFieldAssignList>("field assignment list", [](KivFieldAssignList& list) {
            list.numItems = 8;
            list.fieldAssignList = ApiArray<KivFieldAssignStruct>(8);
            // The numbers 0 to 7 go straight in as kinds, so the list holds one assignment for
            // each of them, and the routine has to choose anew for each element.
            for (uint32_t kind = 0; kind < 8; ++kind) {
                FillAssign(list.fieldAssignList[kind].assignment, kind);
            }
        }, ClientApiFreeFieldAssignList, KivCopyFieldAssignList),
        Case<KivPushFieldsList>("push fields list", [](KivPushFieldsList& list) {
            list.numItems = 2;
            list.pushFieldsList = ApiArray<KivPushFieldsStruct>(2);
            // Each element owns two trees, a target field and an assignment. Tag 1 carries a field
            // id and tag 56 a currency part, so both branches of the field's union occur.
            FillAssignField(list.pushFieldsList[0].field, 1);
            FillAssign(list.pushFieldsList[0].assign, KIV_ASSIGN_TYPE_DDE);
            FillAssignField(list.pushFieldsList[1].field, 56);
            FillAssign(list.pushFieldsList[1].assign, KIV_ASSIGN_TYPE_FIELD);
        }, ClientApiFreePushFieldsList, KivCopyPushFieldsList),
        Case<KivGroupInfoList>("group info list", [](KivGroupInfoList& list) {
            list.numItems = 2;
            list.groupList = ApiArray<KivGroupInfoStruct>(2);
            // Only the first group has names. Its list is a block inside an element of the outer
            // array and must be released before that array.
            list.groupList[0].groupName.numItems = 2;
            list.groupList[0].groupName.nameList = ApiArray<KivNameType>(2);
        }, ClientApiFreeGroupInfoList),
        Case<KivTimestampList>("timestamp list", [](KivTimestampList& list) {
            list.numItems = 3;
            list.timestampList = ApiArray<uint32_t>(3);
        }, ClientApiFreeTimestampList),
        Case<KivEntryIdStruct>("entry id", [](KivEntryIdStruct& id) {
            id.numItems = 2;
            id.entryIdList = ApiArray<KivEntryIdPart>(2);
            std::strcpy(id.entryIdList[1], "000000000000012");
        }, ClientApiFreeEntryId, KivCopyEntryId),
        Case<KivRoleInfoList>("role info list", [](KivRoleInfoList& list) {
            list.numItems = 2;
            list.roleList = ApiArray<KivRoleInfoStruct>(2);
            list.roleList[1].roleId = -3;
            std::strcpy(list.roleList[1].roleName, "Admin");
        }, ClientApiFreeRoleInfoList, KivCopyRoleInfoList),
        Case<KivCompoundSchema>("join form", [](KivCompoundSchema& schema) {
            // The schema type selects the join member of the union, whose qualifier lies in place
            // and owns a whole tree.
            schema.schemaType = KIV_SCHEMA_JOIN;
            std::strcpy(schema.u.join.memberA, "Orders");
            std::strcpy(schema.u.join.memberB, "Items");
            FillQualifier(schema.u.join.joinQual);
            schema.u.join.option = 1;
        }, ClientApiFreeCompoundSchema, KivCopyCompoundSchema),
        Case<KivUserList>("user list", [](KivUserList& list) {
            list.numItems = 2;
            list.userList = ApiArray<KivUserInfoStruct>(2);
            std::strcpy(list.userList[0].userName, "ann");
            // Both users have a license array, of different lengths, but only the first has an
            // address text.
            list.userList[0].licenseInfo.numItems = 2;
            list.userList[0].licenseInfo.licenseInfoList = ApiArray<KivLicenseInfoStruct>(2);
            list.userList[0].emailAddr = KivApiStrDup("ann@example.org");
            list.userList[1].licenseInfo.numItems = 1;
            list.userList[1].licenseInfo.licenseInfoList = ApiArray<KivLicenseInfoStruct>(1);
        }, ClientApiFreeLicenseList),
        Case<KivContainerOwnerList>("container owner list", [](KivContainerOwnerList& list) {
            list.numItems = 2;
            list.ownerList = ApiArray<KivContainerOwnerStruct>(2);
            list.ownerList[1].type = 2;
            std::strcpy(list.ownerList[1].ownerName, "Orders");
        }, ClientApiFreeContainerList),
        Case<KivAutomationStruct>("automation", [](KivAutomationStruct& automation) {
            automation.autoServerName = KivApiStrDup("Word");
            automation.action = KivApiStrDup("open");
            automation.numMethods = 2;
            automation.methodList = ApiArray<KivCOMMethodStruct>(2);
            // The first method is left as the array gave it, and everything below goes into the
            // second. That puts an empty method before a full one in the walk.
            KivCOMMethodStruct& method = automation.methodList[1];
            method.methodName = KivApiStrDup("Print");
            method.methodValue.valueIId = KivApiStrDup("{iid}");
            method.methodValue.valueType = KIV_COM_VALUE_VALUE;
            FillCurrency(method.methodValue.u.value);
            method.numParms = 2;
            method.parmList = ApiArray<KivCOMParmStruct>(2);
            // The parameters differ in what they own: the first has a name and a field id, the
            // second no name but a text value. The value's type must be checked before anything
            // behind the union is released.
            method.parmList[0].parmName = KivApiStrDup("copies");
            method.parmList[0].parmValue.valueType = KIV_COM_VALUE_FIELD;
            method.parmList[0].parmValue.u.fieldId = 8;
            method.parmList[1].parmValue.valueType = KIV_COM_VALUE_VALUE;
            FillText(method.parmList[1].parmValue.u.value, KIV_DATA_TYPE_CHAR, "draft");
        }, ClientApiFreeAutomation, KivCopyAutomation),
        Case<KivTextList>("text list", [](KivTextList& list) {
            list.numItems = 2;
            list.textList = ApiArray<char*>(2);
            // The list is an array of pointers, and just the second is set, so both the array and
            // each single text need a release.
            list.textList[1] = KivApiStrDup("EUR");
        }, ClientApiFreeTextList, KivCopyTextList),
        Case<KivMacroParmList>("macro parameter list", [](KivMacroParmList& list) {
            list.numItems = 2;
            list.parms = ApiArray<KivMacroParmStruct>(2);
            list.parms[0].value = KivApiStrDup("5");
        }, ClientApiFreeMacroParmList, KivCopyMacroParmList),
        Case<KivDDEStruct>("DDE record", [](KivDDEStruct& dde) {
            dde.serviceName = KivApiStrDup("service");
            dde.item = KivApiStrDup("item");
            dde.command = KivApiStrDup("go");
        }, KivFreeDde, KivCopyDde),
    };
}

// The sum over all three pools shows a leak wherever it happens, while the single counts show
// which pool a block was taken from.
std::size_t AllBlocks()
{
    return KivApiOutstandingBlocks() + KivHeapOutstandingBlocks() + KivServerOutstandingBlocks();
}

// Compares every byte, padding included, so a routine passes only when it clears the whole record
// and not just the members it released.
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
        // At least two blocks, the record and something it owns. Otherwise the case would prove
        // nothing about its contents.
        ASSERT_GT(KivApiOutstandingBlocks(), before + 1);

        c.free(record, false);
        EXPECT_EQ(KivApiOutstandingBlocks(), before + 1); // only the record itself is left
        EXPECT_TRUE(IsZero(record, c.recordSize));

        c.free(record, false); // a second free finds nothing
        EXPECT_EQ(KivApiOutstandingBlocks(), before + 1);

        // The record is empty by now, so this call releases nothing but the record itself. The
        // test can pass it again because freeStruct was false before.
        c.free(record, true);
        EXPECT_EQ(KivApiOutstandingBlocks(), before);
    }
}

TEST(ClientApiFreeRoutines, FreeStructReleasesTheRecordWithWhatItOwns)
{
    for (const FreeCase& c : FreeCases()) {
        SCOPED_TRACE(c.name);
        const std::size_t before = KivApiOutstandingBlocks();
        // Contents and record go in one call here, with no earlier free that has already emptied
        // the record.
        c.free(c.build(), true);
        EXPECT_EQ(KivApiOutstandingBlocks(), before);
    }
}

TEST(ClientApiFreeRoutines, NullRecordIsIgnored)
{
    for (const FreeCase& c : FreeCases()) {
        // Null must be accepted with and without freeStruct, since a caller may free a record that
        // was never made.
        c.free(nullptr, false);
        c.free(nullptr, true);
    }
}

TEST(ClientApiFreeRoutines, ValueOfATextKindReadsAsNullAfterwards)
{
    KivValueStruct value{};
    FillText(value, KIV_DATA_TYPE_VIEW, "view");
    ClientApiFreeValue(&value, false);
    // The type is reset along with the pointer. If it still named a text kind, a later reader
    // would take the null pointer for a text.
    EXPECT_EQ(value.dataType, KIV_DATA_TYPE_NULL);
    EXPECT_EQ(value.u.charVal, nullptr);
}

TEST(ClientApiCopyRoutines, CopyMakesTheBlocksThatFreeReleasesFromThePoolGivenAndSharesNone)
{
    for (const FreeCase& c : FreeCases()) {
        if (!c.copy) {
            continue;
        }
        SCOPED_TRACE(c.name);
        // Each pool in turn supplies the parts of the copy. The free routines get no pool as an
        // argument, so they have to find out by themselves where a block belongs.
        for (const KivPool pool : {KivPool::Library, KivPool::Api, KivPool::Server}) {
            const std::size_t before = AllBlocks();
            const std::size_t libraryBefore = KivHeapOutstandingBlocks();
            const std::size_t serverBefore = KivServerOutstandingBlocks();
            void* source = c.build();
            // Counts the record and its parts. For the currency value this is 5: the record and
            // the four blocks of the currency.
            const std::size_t made = AllBlocks() - before;

            // The records themselves are the API's; the copy's parts come from the pool.
            void* copy = KivApiAlloc(c.recordSize);
            ASSERT_TRUE(c.copy(copy, source, pool));
            // The copy needs exactly as many blocks as the source. In the example the total rises
            // from 5 to 10, and a shared block would leave it lower.
            EXPECT_EQ(AllBlocks(), before + 2 * made);
            // One less than made, because the copy's record came from KivApiAlloc whatever the
            // pool. With the Api pool neither of these two counts moves.
            EXPECT_EQ(KivHeapOutstandingBlocks(), libraryBefore + (pool == KivPool::Library ? made - 1 : 0));
            EXPECT_EQ(KivServerOutstandingBlocks(), serverBefore + (pool == KivPool::Server ? made - 1 : 0));

            // Copying the copy once the source is gone reads only the copy's own blocks.
            c.free(source, true);
            void* again = KivApiAlloc(c.recordSize);
            ASSERT_TRUE(c.copy(again, copy, pool));
            // The source is gone and a second copy has come, so there are again two complete
            // records.
            EXPECT_EQ(AllBlocks(), before + 2 * made);
            c.free(copy, true);
            c.free(again, true);
            EXPECT_EQ(AllBlocks(), before);
        }
    }
}

TEST(ClientApiCopyRoutines, NullSourceCopiesAsEmptyAndNullTargetFails)
{
    for (const FreeCase& c : FreeCases()) {
        if (!c.copy) {
            continue;
        }
        SCOPED_TRACE(c.name);
        // Filled with a pattern so that a routine which returns true without clearing the target
        // is noticed.
        std::vector<unsigned char> target(c.recordSize, 0xAB);
        EXPECT_TRUE(c.copy(target.data(), nullptr, KivPool::Library));
        EXPECT_TRUE(IsZero(target.data(), c.recordSize));
        void* source = c.build();
        // With no target the routine must fail before it makes anything. The source stays the
        // caller's and is freed below.
        EXPECT_FALSE(c.copy(nullptr, source, KivPool::Library));
        c.free(source, true);
    }
}

TEST(ClientApiCopyRoutines, RunningOutOfMemoryLeavesTheTargetEmpty)
{
    for (const FreeCase& c : FreeCases()) {
        if (!c.copy) {
            continue;
        }
        SCOPED_TRACE(c.name);
        void* source = c.build();
        std::vector<unsigned char> target(c.recordSize);
        // The lambda frees the target on every path and returns whether the copy worked, so it can
        // be run again without leaving blocks behind.
        ExpectOutOfMemoryHandled([&] {
            const bool copied = c.copy(target.data(), source, KivPool::Api);
            if (!copied) {
                // A partial copy must be undone by the routine itself. The caller is left with an
                // empty record and has nothing to clean up.
                EXPECT_TRUE(IsZero(target.data(), c.recordSize));
            }
            // Passes false because the target is the vector's storage and not a block of the
            // allocator. After a failed copy this works on an empty record.
            c.free(target.data(), false);
            return copied;
        });
        c.free(source, true);
    }
}

TEST(ClientApiCopyRoutines, CopiesHoldTheSourcesContents)
{
    KivValueStruct values[kValueCount] = {};
    FillValues(values);
    // Marks the first functional currency with a code of its own, so that the check below can tell
    // it from the main currency's "EUR".
    values[5].u.currencyVal->funcList.funcCurrencyList[0].currencyCode[0] = 'U';
    KivValueStruct copies[kValueCount] = {};
    for (uint32_t i = 0; i < kValueCount; ++i) {
        // No pool is named here, so the default of the copy routine applies.
        ASSERT_TRUE(KivCopyValue(&copies[i], &values[i]));
        EXPECT_EQ(copies[i].dataType, values[i].dataType);
    }
    EXPECT_STREQ(copies[0].u.charVal, "text");
    EXPECT_STREQ(copies[1].u.charVal, "1.25");
    EXPECT_EQ(copies[2].u.byteListVal->numItems, 3u);
    EXPECT_EQ(copies[3].u.coordListVal->numItems, 2u);
    EXPECT_STREQ(copies[4].u.attachVal->name, "a.txt");
    EXPECT_STREQ(copies[4].u.attachVal->filePath, "/tmp/a.txt");
    const KivCurrencyStruct& currency = *copies[5].u.currencyVal;
    EXPECT_STREQ(currency.value, "10.50");
    EXPECT_STREQ(currency.currencyCode, "EUR");
    ASSERT_EQ(currency.funcList.numItems, 2u);
    EXPECT_STREQ(currency.funcList.funcCurrencyList[0].value, "11.00");
    EXPECT_STREQ(currency.funcList.funcCurrencyList[0].currencyCode, "U");
    // A missing text stays missing in the copy and does not turn into an empty one.
    EXPECT_EQ(currency.funcList.funcCurrencyList[1].value, nullptr);
    EXPECT_EQ(copies[6].u.intVal, 7);
    for (uint32_t i = 0; i < kValueCount; ++i) {
        // Both arrays are on the stack, so only the contents are released. Source and copy are
        // freed apart, which works because they share nothing.
        ClientApiFreeValue(&values[i], false);
        ClientApiFreeValue(&copies[i], false);
    }
}

// Inline attachment bytes may hold zero bytes; codes and names from outside may lack their
// terminator, and a copy never ends inside a character.
TEST(ClientApiCopyRoutines, InlineBytesAndFixedTextsCopyExactly)
{
    KivAttachStruct attach{};
    attach.locType = 2;
    attach.reserved = 3;
    attach.filePath = static_cast<char*>(KivApiMemDup("a\0b", 4));
    KivAttachStruct copy{};
    ASSERT_TRUE(KivCopyAttach(&copy, &attach));
    EXPECT_EQ(copy.reserved, 3u);
    // Compares all four bytes, since a string comparison would end at the zero after the "a".
    EXPECT_EQ(std::memcmp(copy.filePath, "a\0b", 4), 0);
    KivFreeAttach(&attach, false);
    KivFreeAttach(&copy, false);

    KivCurrencyStruct currency{};
    std::memcpy(currency.currencyCode, "U\xE2\x82\xAC", 4); // "U€", unterminated
    KivCurrencyStruct currencyCopy{};
    ASSERT_TRUE(KivCopyCurrency(&currencyCopy, &currency));
    // The copy keeps the last of its four bytes for the terminator, which leaves room for three.
    // They would be the "U" and two of the three bytes of the euro sign, so the cut moves back to
    // the end of the "U".
    EXPECT_STREQ(currencyCopy.currencyCode, "U");
    // Only the copy is freed; the source was filled without making any block.
    KivFreeCurrency(&currencyCopy, false);
}

VORLIX_THREADED_SUITE(ClientApiAllocation);

TEST(ClientApiAllocation, BlocksAreZeroedAndCopiesAreExact)
{
    auto* block = static_cast<unsigned char*>(KivApiAlloc(32));
    ASSERT_NE(block, nullptr);
    // The fill helpers rely on this: a member that they don't set reads as zero or null.
    EXPECT_TRUE(IsZero(block, 32));
    KivApiRelease(block);

    char* copy = KivApiStrDup("zwölf €");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "zwölf €");
    KivApiRelease(copy);

    // Null in gives null out, so an optional text can be passed on without a check. The same
    // result also means a failed allocation, and a caller who needs to know has to look at its
    // argument.
    EXPECT_EQ(KivApiStrDup(nullptr), nullptr);
    EXPECT_EQ(KivApiAllocArray(SIZE_MAX / 2, 4), nullptr); // the size overflows
}

// A block left unfilled is registered and counted like any other, and the failure switch
// reaches it.
TEST(ClientApiAllocation, UnfilledBlocksAreCountedAndCanFail)
{
    const std::size_t before = KivHeapOutstandingBlocks();
    // A size of 0 still gives a real block, which has to be released like any other.
    void* block = KivHeapAllocUnfilled(0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(KivHeapOutstandingBlocks(), before + 1);
    // With the strict check on, the release would end the process if the block were not
    // registered.
    KivApiSetStrictRelease(true);
    KivApiRelease(block);
    KivApiSetStrictRelease(false);
    EXPECT_EQ(KivHeapOutstandingBlocks(), before);

    // The count starts at the next allocation, so 1 makes that one fail.
    KivApiFailAllocation(1);
    EXPECT_EQ(KivHeapAllocUnfilled(16), nullptr);
    // Ask before the switch is set back, because setting it to 0 also clears this answer.
    EXPECT_TRUE(KivApiAllocationFailed());
    KivApiFailAllocation(0);
    // A failed allocation must not be counted as outstanding.
    EXPECT_EQ(KivHeapOutstandingBlocks(), before);
}

TEST(ClientApiAllocation, FailSwitchFailsOnlyTheNthAllocation)
{
    // Different routines share the one counter: KivApiAlloc is the first, KivApiStrDup the second,
    // and KivApiNew fails as the third. The fourth succeeds again, so the switch works once and
    // doesn't block what follows.
    KivApiFailAllocation(3);
    void* first = KivApiAlloc(4);
    char* second = KivApiStrDup("x");
    EXPECT_FALSE(KivApiAllocationFailed());
    EXPECT_EQ(KivApiNew<KivValueStruct>(), nullptr);
    EXPECT_TRUE(KivApiAllocationFailed());
    void* fourth = KivApiAlloc(4);
    // Switched off before the checks, so that nothing later in the test process can run into it.
    KivApiFailAllocation(0);
    EXPECT_NE(first, nullptr);
    EXPECT_NE(second, nullptr);
    EXPECT_NE(fourth, nullptr);
    EXPECT_FALSE(KivApiAllocationFailed());
    KivApiRelease(first);
    KivApiRelease(second);
    KivApiRelease(fourth);
}

// The calling contract lets a host build a record on the C heap and hand it to the free
// routines: its blocks are released in every build (a block left behind shows as a leak under
// the leak checker), and our pools' counts are not touched.
TEST(ClientApiAllocation, FreeRoutinesReleaseWhatTheHostMadeOnTheCHeap)
{
    // Blocks of the C heap are in no pool, so this sum has to be the same at the end although two
    // records were freed.
    const std::size_t before = KivApiOutstandingBlocks() + KivHeapOutstandingBlocks();
    auto* owners = static_cast<KivContainerOwnerList*>(std::calloc(1, sizeof(KivContainerOwnerList)));
    ASSERT_NE(owners, nullptr);
    owners->numItems = 1;
    owners->ownerList = static_cast<KivContainerOwnerStruct*>(std::calloc(1, sizeof(KivContainerOwnerStruct)));
    owners->ownerList[0].type = 2;
    std::strcpy(owners->ownerList[0].ownerName, "Orders");
    // Releases the array alone and leaves the record usable; the second call then finds it empty
    // and releases the record.
    ClientApiFreeContainerList(owners, false);
    EXPECT_EQ(owners->numItems, 0u);
    EXPECT_EQ(owners->ownerList, nullptr);
    ClientApiFreeContainerList(owners, true);

    auto* names = static_cast<KivNameList*>(std::malloc(sizeof(KivNameList)));
    ASSERT_NE(names, nullptr);
    // malloc does not clear the record, so both members must be set before a free routine reads
    // them.
    names->numItems = 2;
    names->nameList = static_cast<KivNameType*>(std::calloc(2, sizeof(KivNameType)));
    ClientApiFreeNameList(names, true);
    EXPECT_EQ(KivApiOutstandingBlocks() + KivHeapOutstandingBlocks(), before);
}

// A test that wants to prove that only our blocks reach the free routines switches the strict
// check on.
TEST(ClientApiAllocationDeathTest, TheStrictSwitchStopsAtABlockThatNoPoolHandedOut)
{
    // In this style the child process runs the test from its start up to the statement, so it
    // makes a foreign block of its own. The switch is set inside the statement and therefore
    // changes the child only.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    void* foreign = std::malloc(8);
    EXPECT_DEATH(
        {
            KivApiSetStrictRelease(true);
            KivApiRelease(foreign);
        },
        "KivApiRelease: block .* was handed out by no pool");
    // Resizing needs the same check as releasing, since it would otherwise move a block that no
    // pool has registered.
    EXPECT_DEATH(
        {
            KivApiSetStrictRelease(true);
            KivHeapResize(foreign, 16);
        },
        "KivHeapResize: block .* was handed out by no pool");
    // The release was tried in the child, so this process still owns the block and gives it back
    // to the C heap.
    std::free(foreign);

    // Our own blocks pass while the switch is on.
    KivApiSetStrictRelease(true);
    // The resized block must be registered at its new address, or the strict release that follows
    // would stop here.
    void* ours = KivHeapResize(KivHeapAlloc(8), 16);
    ASSERT_NE(ours, nullptr);
    KivApiRelease(ours);
    KivApiRelease(KivApiAlloc(4));
    KivApiSetStrictRelease(false);
}

// Many blocks of both pools, released in an order unlike the one they were made in and some
// moved by a resize on the way: each is known to its pool until it is released, the counts stay
// exact, and a block released once is no longer known.
TEST(ClientApiAllocation, ManyBlocksAreKnownUntilReleasedInAnyOrder)
{
    const std::size_t apiBefore = KivApiOutstandingBlocks();
    const std::size_t heapBefore = KivHeapOutstandingBlocks();
    const std::size_t serverBefore = KivServerOutstandingBlocks();
    // From here on, a block that the table has lost ends the process at its release instead of
    // slipping through to the C heap.
    KivApiSetStrictRelease(true);
    constexpr std::size_t kCount = 20000;
    std::vector<void*> blocks(kCount);
    for (std::size_t i = 0; i < kCount; ++i) {
        // Even positions belong to the API and odd ones to the library, with sizes from 8 to 71
        // bytes. The positions matter again below, where only library blocks may be resized.
        blocks[i] = i % 2 == 0 ? KivApiAlloc(8 + i % 64) : KivHeapAlloc(8 + i % 64);
        ASSERT_NE(blocks[i], nullptr);
    }
    // The server's blocks, registered apart, are released as any other.
    std::vector<void*> serverBlocks(kCount / 4);
    for (std::size_t i = 0; i < serverBlocks.size(); ++i) {
        serverBlocks[i] = KivPoolAlloc(KivPool::Server, 8 + i % 64);
        ASSERT_NE(serverBlocks[i], nullptr);
    }
    EXPECT_EQ(KivApiOutstandingBlocks(), apiBefore + kCount / 2);
    EXPECT_EQ(KivHeapOutstandingBlocks(), heapBefore + kCount / 2);
    EXPECT_EQ(KivServerOutstandingBlocks(), serverBefore + kCount / 4);
    // First the even positions and then the odd ones, so the server's blocks leave in another
    // order than they came.
    for (std::size_t i = 0; i < serverBlocks.size(); i += 2) {
        KivApiRelease(serverBlocks[i]);
    }
    for (std::size_t i = 1; i < serverBlocks.size(); i += 2) {
        KivApiRelease(serverBlocks[i]);
    }
    EXPECT_EQ(KivServerOutstandingBlocks(), serverBefore);
    // Starting at 1 with a step of 6 touches odd positions only, which are library blocks. Growing
    // them to 4096 bytes makes a move likely, and the table must then follow the new address.
    for (std::size_t i = 1; i < kCount; i += 6) {
        blocks[i] = KivHeapResize(blocks[i], 4096);
        ASSERT_NE(blocks[i], nullptr);
    }
    for (std::size_t i = 0; i < kCount; i += 3) {
        KivApiRelease(blocks[i]);
        // The null marks the block as gone, so the last loop passes null to KivApiRelease for it
        // and does not release it a second time.
        blocks[i] = nullptr;
    }
    // Counts down from the end without going below zero: the test compares first and then
    // decrements, so the last pass has i at 0.
    for (std::size_t i = kCount; i-- > 0;) {
        KivApiRelease(blocks[i]);
    }
    KivApiSetStrictRelease(false);
    EXPECT_EQ(KivApiOutstandingBlocks(), apiBefore);
    EXPECT_EQ(KivHeapOutstandingBlocks(), heapBefore);
}

// Releasing blocks together does what releasing each does: blocks of all three pools and nulls,
// across more than one of the release's runs, leave every count as it was, and a block that no
// pool handed out still stops the strict switch.
TEST(ClientApiAllocation, BlocksReleasedTogetherLeaveTheCountsAsReleasedOneByOne)
{
    const std::size_t apiBefore = KivApiOutstandingBlocks();
    const std::size_t heapBefore = KivHeapOutstandingBlocks();
    const std::size_t serverBefore = KivServerOutstandingBlocks();
    KivApiSetStrictRelease(true);
    std::vector<void*> blocks;
    for (int i = 0; i < 300; ++i) {
        // The pools take turns, so neighbouring blocks never come from the same one. Six of the
        // 300 places, 7, 57 and so on to 257, hold null.
        const KivPool pool = i % 3 == 0 ? KivPool::Api : i % 3 == 1 ? KivPool::Library : KivPool::Server;
        blocks.push_back(i % 50 == 7 ? nullptr : KivPoolAlloc(pool, 16 + i % 40));
    }
    // Makes sure that the server's pool takes part, or its equal count at the end would say
    // nothing.
    ASSERT_GT(KivServerOutstandingBlocks(), serverBefore);
    KivApiReleaseBlocks(blocks.data(), blocks.size());
    // An empty release may come with a null array.
    KivApiReleaseBlocks(nullptr, 0);
    KivApiSetStrictRelease(false);
    EXPECT_EQ(KivApiOutstandingBlocks(), apiBefore);
    EXPECT_EQ(KivHeapOutstandingBlocks(), heapBefore);
    EXPECT_EQ(KivServerOutstandingBlocks(), serverBefore);
}

TEST(ClientApiAllocationDeathTest, TheStrictSwitchStopsAtAForeignBlockReleasedTogether)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    void* foreign = std::malloc(8);
    // The foreign block stands between two blocks of ours, so the check has to look at each block
    // of the array.
    std::vector<void*> blocks = {KivApiAlloc(8), foreign, KivHeapAlloc(8)};
    EXPECT_DEATH(
        {
            KivApiSetStrictRelease(true);
            KivApiReleaseBlocks(blocks.data(), blocks.size());
        },
        "KivApiRelease: block .* was handed out by no pool");
    // The child released its own copies, if any. In this process the blocks are still outstanding
    // and have to be given back one by one, the foreign one to the C heap.
    KivApiRelease(blocks[0]);
    KivApiRelease(blocks[2]);
    std::free(foreign);
}

// A host that releases our blocks with free() instead of a free routine, over and over, while the
// C heap hands the same few addresses back: each address is in the table once, taken over by
// the block that comes back at it, so every freed block counts once however often its address
// returns (an address registered again beside its stale entry made the probes of every later
// call longer by one, for good).
TEST(ClientApiAllocation, AnAddressReleasedWithFreeIsTakenOverWhenItComesBack)
{
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the sanitizer's heap holds released addresses back, and its tests share one process";
#endif
#endif
    // The two pools are added up because an address can come back in the other pool than the one
    // it was first used for.
    const std::size_t before = KivApiOutstandingBlocks() + KivHeapOutstandingBlocks();
    constexpr int kCycles = 2000;
    // Nothing else is allocated between a free and the next block.
    std::vector<void*> handedOut(kCycles);
    for (int i = 0; i < kCycles; ++i) {
        // Alternates between the pools, so a returning address is often taken over by a block of
        // the other one.
        handedOut[i] = i % 2 == 0 ? KivApiAlloc(40) : KivHeapAlloc(40);
        ASSERT_NE(handedOut[i], nullptr);
        // Goes around KivApiRelease on purpose. The table is not told and keeps an entry for an
        // address that is free again.
        std::free(handedOut[i]);
    }
    // The test's own lists are made once, in a size the blocks' addresses never come from.
    std::vector<void*> addresses = handedOut;
    // Sorting brings equal addresses together, and unique then leaves one of each.
    std::sort(addresses.begin(), addresses.end());
    addresses.erase(std::unique(addresses.begin(), addresses.end()), addresses.end());
    // The test needs a heap that reuses its addresses. With more than 200 different ones in 2000
    // rounds there is too little reuse to show anything.
    if (addresses.size() > kCycles / 10) {
        GTEST_SKIP() << "the C heap handed out " << addresses.size() << " addresses for " << kCycles << " blocks";
    }
    // Each address counts as one outstanding block, however often it was used. If the heap gave
    // the same one back 2000 times, the sum rises by 1 and not by 2000.
    EXPECT_EQ(KivApiOutstandingBlocks() + KivHeapOutstandingBlocks(), before + addresses.size());

    // A block that comes back at such an address and is released properly leaves nothing of it.
    // The blocks are held until every address has come back, so the heap hands out each of them.
    std::vector<void*> held;
    // Room for all of them is made first, so the vector does not grow in the middle and take one
    // of the awaited addresses.
    held.reserve(kCycles);
    for (int i = 0; i < kCycles && !addresses.empty(); ++i) {
        held.push_back(KivApiAlloc(40));
        ASSERT_NE(held.back(), nullptr);
        // Strikes the address off the list if it is one of those awaited. The loop ends when none
        // is left, or after kCycles blocks.
        std::erase(addresses, held.back());
    }
    for (void* block : held) {
        KivApiRelease(block);
    }
    EXPECT_TRUE(addresses.empty()) << addresses.size() << " addresses did not come back";
    // The new blocks have taken over the stale entries, so releasing them properly brings the sum
    // back to where it was before the first cycle.
    EXPECT_EQ(KivApiOutstandingBlocks() + KivHeapOutstandingBlocks(), before);
}

TEST(ClientApiAllocationDeathTest, TheStrictSwitchStopsAtABlockReleasedTwice)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            KivApiSetStrictRelease(true);
            std::vector<void*> others;
            for (int i = 0; i < 100; ++i) {
                // These stay outstanding and fill the table around the block that is released
                // twice. They vanish with the child process, so no count needs to be restored.
                others.push_back(KivApiAlloc(16));
            }
            void* block = KivApiAlloc(16);
            KivApiRelease(block);
            KivApiRelease(block);
        },
        "KivApiRelease: block .* was handed out by no pool");
}

TEST(ClientApiAllocation, CountStaysExactUnderConcurrentUse)
{
    const std::size_t before = KivApiOutstandingBlocks();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            std::vector<void*> blocks;
            for (int i = 0; i < 500; ++i) {
                // Each thread releases only what it made itself, so the threads share nothing but
                // the allocator and its counts.
                blocks.push_back(KivApiAlloc(16));
                // Of the 500 blocks 167 go back at once and 333 are kept to the end, which mixes
                // allocations with releases while the other threads do the same.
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
        // The count may be read only after all threads have ended; before that it would still be
        // moving.
        thread.join();
    }
    EXPECT_EQ(KivApiOutstandingBlocks(), before);
}

TEST(ClientApiCountedList, SetCountedListFillsAnyCountedRecord)
{
    KivNameType names[2] = {};
    KivNameList nameList{};
    // The array stays the caller's: the list receives the pointer itself, as the check below
    // shows, and must not be given to a free routine, because the names are on the stack.
    KivSetCountedList(&nameList, 2, names);
    EXPECT_EQ(nameList.numItems, 2u);
    EXPECT_EQ(nameList.nameList, names);

    KivDisplayInstance instances[1] = {};
    KivDisplayInstanceList displayList{};
    // This record also carries common properties, so the call is given the address of the count
    // and not of the record. The last check makes sure that those properties were left alone.
    KivSetCountedList(&displayList.numItems, 1, instances);
    EXPECT_EQ(displayList.numItems, 1u);
    EXPECT_EQ(displayList.dInstanceList, instances);
    EXPECT_EQ(displayList.commonProps.numItems, 0u);
}

}  // namespace kivfree_test
