#pragma once

#include <cstddef>

#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivrec_qual.h"

// Records shaped as the server hands them out: every block made with the API's allocator.

template <class T>
T* ApiArray(std::size_t count)
{
    return static_cast<T*>(KivApiAllocArray(count, sizeof(T)));
}

template <class T>
T* ApiRecord()
{
    return static_cast<T*>(KivApiAlloc(sizeof(T)));
}

// A relation node: left operation right.
inline KivQualifierStruct* ApiRelation(uint32_t operation, const KivFieldValueOrArithStruct& left,
                                       const KivFieldValueOrArithStruct& right)
{
    auto* node = ApiRecord<KivQualifierStruct>();
    node->operation = KIV_COND_OP_REL_OP;
    node->u.relOp = ApiRecord<KivRelOpStruct>();
    node->u.relOp->operation = operation;
    node->u.relOp->operandLeft = left;
    node->u.relOp->operandRight = right;
    return node;
}
