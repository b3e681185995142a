/*
 * Builds, copies and links table fields and their column fields, and moves their limits between
 * these objects and the API's limit records. A table reaches its columns through pointers into a
 * field list that it does not own, so a copy has no columns until LinkToFieldList has run on it.
 * SetLimitFromApi fills the members that FillApiLimit later writes back; the column pointers and
 * the limit field ids take no part in that exchange.
 */
#include "objectmodel/definitions/kvftable.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "objectmodel/core/kvfmemory.h"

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
        // The old pointers belong to the list this table was linked in before, and other's columns
        // name other's list, so neither set is kept.
        m_columns.Free();
        m_subFields = other.m_subFields;
    }
    return *this;
}

CKivBaseField* CKivTableField::Clone() const
{
    return KivNew<CKivTableField>(*this);
}

bool CKivTableField::LinkToFieldList(CKivBaseFieldList* fields, void*)
{
    // Starting from an empty list keeps a second linking from adding the same columns twice. A
    // null fields therefore just unlinks the table and returns true, while a failed AddItem leaves
    // the columns found so far.
    m_columns.Free();
    for (int i = 0; fields != nullptr && i < fields->GetCount(); ++i) {
        CKivColumnField* column = fields->GetAt(i)->AsColumnField();
        if (column != nullptr && column->GetParentId() == GetFieldId() && !m_columns.AddItem(column)) {
            return false;
        }
    }
    return true;
}

CKivColumnField::CKivColumnField()
    : CKivBaseField(KIV_FIELD_COLUMN)
{
}

// m_dataField is copied as a bare pointer, so both columns then refer to the same field object.
// m_attached is absent from the list and starts null.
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
    // The target's own attached object survives the assignment, since m_attached is not touched.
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
    // The data field is only referred to and is not deleted here; the attached object goes with
    // its unique_ptr.
    m_dataField = nullptr;
}

CKivBaseField* CKivColumnField::Clone() const
{
    return KivNew<CKivColumnField>(*this);
}

bool CKivTableField::SetLimitFromApi(const KivTableLimitsStruct& limit)
{
    m_columnCount = limit.numColumns;
    // A query that cannot be read does not stop the method: the remaining members are still
    // filled, and the failure is reported at the end.
    const bool read = m_qualifier.SetFromApi(&limit.qualifier);
    m_maxRows = limit.maxRetrieve;
    // strnlen bounds each copy by the size of the record's array, so a name that fills it without
    // a terminating zero is not read past its end.
    m_sourceServer.SetName(std::string(limit.server, strnlen(limit.server, sizeof limit.server)).c_str());
    m_sourceForm.SetName(std::string(limit.schema, strnlen(limit.schema, sizeof limit.schema)).c_str());
    m_refServer.SetName(
        std::string(limit.sampleServer, strnlen(limit.sampleServer, sizeof limit.sampleServer)).c_str());
    m_refForm.SetName(std::string(limit.sampleSchema, strnlen(limit.sampleSchema, sizeof limit.sampleSchema)).c_str());
    return read;
}

bool CKivTableField::FillApiLimit(KivTableLimitsStruct& limit, const CGNString& serverAlias,
    const CGNString& formName)
{
    limit.numColumns = m_columnCount;
    // The query is fetched before the names are written, so on failure only numColumns has been
    // changed in the record.
    const KivQualifierStruct* qualifier = m_qualifier.GetApiQualifier();
    if (qualifier == nullptr) {
        return false;
    }
    limit.qualifier = *qualifier;
    limit.maxRetrieve = m_maxRows;
    std::snprintf(limit.schema, sizeof limit.schema, "%s", m_sourceForm.GetName());
    std::snprintf(limit.server, sizeof limit.server, "%s", m_sourceServer.GetName());
    // With formName "Orders", a second form "Orders" becomes "@" but "orders" is written as it
    // stands. The source form and server above are written by name even when they are the same.
    const bool sameForm = std::strcmp(m_refForm.GetName(), formName.CStr()) == 0;
    std::snprintf(limit.sampleSchema, sizeof limit.sampleSchema, "%s", sameForm ? "@" : m_refForm.GetName());
    const bool sameServer = CGNString(m_refServer.GetName()).IsEqualNoCase(serverAlias.CStr());
    std::snprintf(limit.sampleServer, sizeof limit.sampleServer, "%s", sameServer ? "@" : m_refServer.GetName());
    return true;
}

void CKivColumnField::SetLimitFromApi(const KivColumnLimitsStruct& limit)
{
    m_parentId = limit.parent;
    m_dataFieldId = limit.dataField;
    m_dataSource = limit.dataSource;
    m_columnLength = limit.colLength;
    m_attached.reset();
}

void CKivColumnField::FillApiLimit(KivColumnLimitsStruct& limit) const
{
    limit.parent = m_parentId;
    limit.dataField = m_dataFieldId;
    limit.dataSource = m_dataSource;
    limit.colLength = m_columnLength;
}
