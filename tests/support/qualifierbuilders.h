/*
 * Builds qualifier trees from nested calls, each returning a finished node by value. Field, Value
 * and Arith yield operands, Relation turns two operands into a condition, and And, Or and Not
 * combine conditions. The trees therefore grow from the leaves up, as in And(Relation(op,
 * Field(7), Value(v)), Not(other)).
 */
#pragma once

// Builders of qualifier trees for tests: operands, relations and the logical nodes.

#include <cstdint>

#include <gtest/gtest.h>

#include "objectmodel/values/kvfqual.h"

namespace qualtest {

inline CKivFieldValueOrArithStruct Field(uint32_t id)
{
    CKivFieldValueOrArithStruct operand;
    operand.SetField(id);
    return operand;
}

inline CKivFieldValueOrArithStruct Value(const CKivValueStruct& value)
{
    CKivFieldValueOrArithStruct operand;
    operand.SetValue(value);
    return operand;
}

// The result is itself an operand, so arithmetic nests: Arith(a, Arith(b, x, y), z) applies b to x
// and y first.
inline CKivFieldValueOrArithStruct Arith(uint32_t op, const CKivFieldValueOrArithStruct& left,
                                         const CKivFieldValueOrArithStruct& right)
{
    CKivArithOpStruct arith;
    arith.SetOperation(op);
    arith.SetLeft(left);
    arith.SetRight(right);
    CKivFieldValueOrArithStruct operand;
    operand.SetArith(arith);
    return operand;
}

// An operation that Set refuses is recorded as a test failure, but the node is still built and
// returned.
inline CKivQualifierStruct Relation(uint32_t op, const CKivFieldValueOrArithStruct& left,
                                    const CKivFieldValueOrArithStruct& right)
{
    CKivRelOpStruct relation;
    EXPECT_TRUE(relation.Set(op, left, right));
    CKivQualifierStruct node;
    node.SetRelOp(relation);
    return node;
}

inline CKivQualifierStruct And(const CKivQualifierStruct& left, const CKivQualifierStruct& right)
{
    CKivQualifierStruct node;
    node.SetAnd(left, right);
    return node;
}

inline CKivQualifierStruct Or(const CKivQualifierStruct& left, const CKivQualifierStruct& right)
{
    CKivQualifierStruct node;
    node.SetOr(left, right);
    return node;
}

inline CKivQualifierStruct Not(const CKivQualifierStruct& operand)
{
    CKivQualifierStruct node;
    node.SetNot(operand);
    return node;
}

} // namespace qualtest
