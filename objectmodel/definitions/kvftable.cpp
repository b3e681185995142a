#include "objectmodel/definitions/kvftable.h"

#include <new>

CKivTableField::CKivTableField()
    : CKivBaseField(KIV_FIELD_TABLE)
{
}

CKivTableField::CKivTableField(const CKivTableField& other)
    : CKivBaseField(other)
    , m_sourceServer(other.m_sourceServer)
    , m_sourceForm(other.m_sourceForm)
    , m_refServer(other.m_refServer)
    , m_refForm(other.m_refForm)
    , m_qualifier(other.m_qualifier)
    , m_limitFieldId(other.m_limitFieldId)
    , m_maxRows(other.m_maxRows)
    , m_columnCount(other.m_columnCount)
    , m_subFields(other.m_subFields)
{
}

CKivTableField& CKivTableField::operator=(const CKivTableField& other)
{
    if (this != &other) {
        CKivBaseField::operator=(other);
        m_sourceServer = other.m_sourceServer;
        m_sourceForm = other.m_sourceForm;
        m_refServer = other.m_refServer;
        m_refForm = other.m_refForm;
        m_qualifier = other.m_qualifier;
        m_limitFieldId = other.m_limitFieldId;
        m_maxRows = other.m_maxRows;
        m_columnCount = other.m_columnCount;
        m_columns.Free();
        m_subFields = other.m_subFields;
    }
    return *this;
}

CKivBaseField* CKivTableField::Clone() const
{
    return new (std::nothrow) CKivTableField(*this);
}

bool CKivTableField::LinkToFieldList(CKivBaseFieldList* fields, void*)
{
    m_columns.Free();
    for (int i = 0; fields != nullptr && i < fields->GetCount(); ++i) {
        CKivColumnField* column = fields->GetAt(i)->AsColumnField();
        if (column != nullptr && column->GetParentId() == GetFieldId()) {
            m_columns.AddItem(column);
        }
    }
    return true;
}

CKivColumnField::CKivColumnField()
    : CKivBaseField(KIV_FIELD_COLUMN)
{
}

CKivColumnField::CKivColumnField(const CKivColumnField& other)
    : CKivBaseField(other)
    , m_parentId(other.m_parentId)
    , m_dataFieldId(other.m_dataFieldId)
    , m_limitFieldId(other.m_limitFieldId)
    , m_inUse(other.m_inUse)
    , m_columnLength(other.m_columnLength)
    , m_dataSource(other.m_dataSource)
    , m_dataField(other.m_dataField)
{
}

CKivColumnField& CKivColumnField::operator=(const CKivColumnField& other)
{
    if (this != &other) {
        CKivBaseField::operator=(other);
        m_parentId = other.m_parentId;
        m_dataFieldId = other.m_dataFieldId;
        m_limitFieldId = other.m_limitFieldId;
        m_inUse = other.m_inUse;
        m_columnLength = other.m_columnLength;
        m_dataSource = other.m_dataSource;
        m_dataField = other.m_dataField;
    }
    return *this;
}

CKivColumnField::~CKivColumnField()
{
    m_dataField = nullptr;
}

CKivBaseField* CKivColumnField::Clone() const
{
    return new (std::nothrow) CKivColumnField(*this);
}
