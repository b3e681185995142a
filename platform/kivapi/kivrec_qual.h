#pragma once

#include <cstdint>

#include "platform/kivapi/kivrec_core.h"
#include "platform/kivapi/kivrec_values.h"

// Client API records of qualifiers (query expressions): a tree of nodes whose leaves
// compare two operands. Every pointer in a tree that the API hands out is the API's.

// Qualifier trees nest at most this deep (nodes and arithmetic expressions each count one
// level); readers and copies refuse deeper ones.
constexpr int KIV_QUALIFIER_MAX_DEPTH = 64;

struct KivRelOpStruct;
struct KivArithOpStruct;
struct KivQueryValueStruct;

// Qualifier node operations.
enum : uint32_t {
    KIV_COND_OP_NONE = 0,
    KIV_COND_OP_AND = 1,
    KIV_COND_OP_OR = 2,
    KIV_COND_OP_NOT = 3,
    KIV_COND_OP_REL_OP = 4,
    KIV_COND_OP_FROM_FIELD = 5,
};

// Operand tags. The value, arithmetic, value-set and query operands own their payload;
// the field tags hold a field id, the status history a pair and the number tag a number;
// the currency tags point to a currency part.
enum : uint32_t {
    KIV_OPERAND_FIELD = 1,
    KIV_OPERAND_VALUE = 2,
    KIV_OPERAND_ARITH = 3,
    KIV_OPERAND_STAT_HISTORY = 4,
    KIV_OPERAND_VALUE_SET = 5,
    KIV_OPERAND_CURRENCY_FIELD = 6,
    KIV_OPERAND_FIELD_TAG50 = 50,
    KIV_OPERAND_FIELD_TAG51 = 51,
    KIV_OPERAND_NUMBER = 52,
    KIV_OPERAND_QUERY = 53,
    KIV_OPERAND_CURRENCY_TAG54 = 54,
    KIV_OPERAND_CURRENCY_TAG55 = 55,
    KIV_OPERAND_CURRENCY_TAG56 = 56,
    KIV_OPERAND_CURRENT_FIELD = 99,
};

// Relational operations of a relation record.
enum : uint32_t {
    KIV_REL_OP_EQUAL = 1,
    KIV_REL_OP_GREATER = 2,
    KIV_REL_OP_GREATER_EQUAL = 3,
    KIV_REL_OP_LESS = 4,
    KIV_REL_OP_LESS_EQUAL = 5,
    KIV_REL_OP_NOT_EQUAL = 6,
    KIV_REL_OP_LIKE = 7,
    KIV_REL_OP_IN = 8,
};

struct KivQualifierStruct
{
    uint32_t operation;
    union {
        struct {
            KivQualifierStruct* operandLeft;
            KivQualifierStruct* operandRight;
        } andOr;
        KivQualifierStruct* notQual;
        KivRelOpStruct* relOp;
        uint32_t fieldId;
    } u;
};

struct KivStatHistoryValue
{
    uint32_t enumVal;
    uint32_t index;
};

struct KivCurrencyPartStruct
{
    uint32_t fieldId;
    uint32_t partTag;
    char currencyCode[KIV_CURRENCY_CODE_SIZE];
};

struct KivFieldValueOrArithStruct
{
    uint32_t tag;
    union {
        uint32_t fieldId;
        KivValueStruct value;
        KivArithOpStruct* arithOp;
        KivStatHistoryValue statHistory;
        KivValueList valueSet;
        uint32_t number;
        KivQueryValueStruct* queryValue;
        KivCurrencyPartStruct* currencyField;
    } u;
};

struct KivRelOpStruct
{
    uint32_t operation; // KIV_REL_OP_*
    KivFieldValueOrArithStruct operandLeft;
    KivFieldValueOrArithStruct operandRight;
};

struct KivArithOpStruct
{
    uint32_t operation; // 1 add, 2 subtract, 3 multiply, 4 divide, 5 modulo, 6 unary minus
    KivFieldValueOrArithStruct operandLeft;
    KivFieldValueOrArithStruct operandRight;
};

struct KivQueryValueStruct
{
    KivNameType schema;
    KivServerNameType server;
    KivQualifierStruct* qualifier;
    uint32_t valueField;
    uint32_t multiMatchCode; // 1 to 3
};

// Consecutive qualifier records, each a tree of its own.
struct KivQualifierList
{
    uint32_t numItems;
    KivQualifierStruct* qualifierList;
};

// Each routine releases the tree below the record and leaves it empty, so a second call is
// harmless; with freeStruct set it also releases the record itself.
void ClientApiFreeQualifier(KivQualifierStruct* qualifier, bool freeStruct);
void ClientApiFreeQualifierOperand(KivFieldValueOrArithStruct* operand, bool freeStruct);
void ClientApiFreeQualifierList(KivQualifierList* list, bool freeStruct);

// Copy routines, each the inverse of the free routine of its record (see kivrec_core.h). A
// tree nested deeper than KIV_QUALIFIER_MAX_DEPTH is refused like a failed allocation.
[[nodiscard]] bool KivCopyQualifier(KivQualifierStruct* target, const KivQualifierStruct* source, KivPool pool = KivPool::Library);
[[nodiscard]] bool KivCopyQualifierOperand(KivFieldValueOrArithStruct* target, const KivFieldValueOrArithStruct* source,
                             KivPool pool = KivPool::Library);
