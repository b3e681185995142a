/*
 * Holds a relation and the qualifier that points to it in one object, so it must outlive its use
 * in a query.
 */
#pragma once

#include <cstring>

#include "platform/kivapi/kivrec_qual.h"

// A qualifier that every entry matches: the integer 0 equals the integer 0.
struct CKivMatchAll
{
    CKivMatchAll()
    {
        std::memset(&relation, 0, sizeof relation);
        relation.operation = KIV_REL_OP_EQUAL;
        relation.operandLeft.tag = KIV_OPERAND_VALUE;
        relation.operandLeft.u.value.dataType = KIV_DATA_TYPE_INTEGER;
        relation.operandRight = relation.operandLeft;
        std::memset(&qualifier, 0, sizeof qualifier);
        qualifier.operation = KIV_COND_OP_REL_OP;
        qualifier.u.relOp = &relation;
    }
    // qualifier.u.relOp points into this same object; a member-wise copy would still point at the
    // source's relation.
    CKivMatchAll(const CKivMatchAll&) = delete;
    CKivMatchAll& operator=(const CKivMatchAll&) = delete;

    KivRelOpStruct relation;
    KivQualifierStruct qualifier;
};
