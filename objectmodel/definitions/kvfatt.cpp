/*
 * Sets up, copies and clones attachment fields and attachment pools. Each constructor passes its
 * own kind to the base field, and each Clone builds a new object through the copy constructor, so
 * whatever the copy rules leave out is missing from a clone too.
 */
#include "objectmodel/definitions/kvfatt.h"

#include <algorithm>

#include "objectmodel/core/kvfmemory.h"

CKivAttachStruct::CKivAttachStruct(const uint32_t (&words)[6])
{
    std::copy(std::begin(words), std::end(words), m_words);
}

CKivAttachField::CKivAttachField()
    : CKivBaseField(KIV_FIELD_ATTACH)
{
    m_attachLimit.SetAttachMaxSize(0);
    m_attachLimit.SetAttachType(1);
    m_attachLimit.SetAttachFullTextOptions(0);
}

CKivBaseField* CKivAttachField::Clone() const
{
    return KivNew<CKivAttachField>(*this);
}

bool CKivAttachField::LinkToFieldList(CKivBaseFieldList* fields, void* arg)
{
    return CKivBaseField::LinkToFieldList(fields, arg);
}

CKivAttachPoolField::CKivAttachPoolField()
    : CKivBaseField(KIV_FIELD_ATTACH_POOL)
{
}

// The list of attachment fields is left out of the initializers and so starts empty in the copy.
CKivAttachPoolField::CKivAttachPoolField(const CKivAttachPoolField& other)
    : CKivBaseField(other)
    , m_hostServerName(other.m_hostServerName)
    , m_hostName(other.m_hostName)
    , m_hostValue0(other.m_hostValue0)
    , m_hostValue1(other.m_hostValue1)
    , m_hostValue2(other.m_hostValue2)
{
}

CKivAttachPoolField& CKivAttachPoolField::operator=(const CKivAttachPoolField& other)
{
    // Without this test, assigning a pool to itself would empty its own list of attachment fields
    // below.
    if (this != &other) {
        CKivBaseField::operator=(other);
        m_hostServerName = other.m_hostServerName;
        m_hostName = other.m_hostName;
        m_hostValue0 = other.m_hostValue0;
        m_hostValue1 = other.m_hostValue1;
        m_hostValue2 = other.m_hostValue2;
        // The attachment fields are pointers into another field list: they are not taken.
        m_attachFields.Free();
    }
    return *this;
}

CKivBaseField* CKivAttachPoolField::Clone() const
{
    return KivNew<CKivAttachPoolField>(*this);
}
