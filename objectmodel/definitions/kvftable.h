#pragma once

#include <cstdint>
#include <memory>

#include "objectmodel/core/kvfstrct.h"
#include "objectmodel/definitions/kvffield.h"
#include "objectmodel/definitions/kvffieldlist.h"
#include "objectmodel/values/kvfqual.h"
#include "platform/kivapi/kivrec_limit.h"

// Table fields (9), which show rows of entries of a source form that match a query, and their
// column fields (10).

class CKivTableField : public CKivBaseField
{
public:
    CKivTableField();
    // Copies carry everything but the column pointers, which point into the field list of the
    // table they were linked in (LinkToFieldList links them anew).
    CKivTableField(const CKivTableField& other);
    CKivTableField& operator=(const CKivTableField& other);

    CKivBaseField* Clone() const override;
    // Rebuilds the column list: the column fields of the list whose parent is this table, in
    // list order.
    bool LinkToFieldList(CKivBaseFieldList* fields, void* arg) override;
    CKivTableField* AsTableField() override { return this; }
    using CKivBaseField::ParseDefinitionLine;
    bool ParseDefinitionLine(CKivTextCursor& cursor, int flag, CKivStatusList* status = nullptr) override;

    const char* GetSourceServer() const { return m_sourceServer.GetName(); }
    void SetSourceServer(const char* name) { m_sourceServer.SetName(name); }
    const char* GetSourceForm() const { return m_sourceForm.GetName(); }
    void SetSourceForm(const char* name) { m_sourceForm.SetName(name); }
    const char* GetRefServer() const { return m_refServer.GetName(); }
    void SetRefServer(const char* name) { m_refServer.SetName(name); }
    const char* GetRefForm() const { return m_refForm.GetName(); }
    void SetRefForm(const char* name) { m_refForm.SetName(name); }
    CKivQualifierStruct& GetQualifier() { return m_qualifier; }
    const CKivQualifierStruct& GetQualifier() const { return m_qualifier; }
    uint32_t GetLimitFieldId() const { return m_limitFieldId; }
    void SetLimitFieldId(uint32_t id) { m_limitFieldId = id; }
    uint32_t GetMaxRows() const { return m_maxRows; }
    void SetMaxRows(uint32_t rows) { m_maxRows = rows; }
    uint32_t GetColumnCount() const { return m_columnCount; }
    void SetColumnCount(uint32_t count) { m_columnCount = count; }
    CKivColumnFieldPtrList& GetColumns() { return m_columns; }
    CKivBaseFieldList& GetSubFields() { return m_subFields; }

protected:
    void WriteDefinitionLines(CGNString& out) const override;

private:
    CKivServerNameType m_sourceServer;
    CKivNameType m_sourceForm;
    CKivServerNameType m_refServer;
    CKivNameType m_refForm;
    CKivQualifierStruct m_qualifier;
    uint32_t m_limitFieldId = 0;
    uint32_t m_maxRows = 0;
    uint32_t m_columnCount = 0;
    CKivColumnFieldPtrList m_columns;
    CKivBaseFieldList m_subFields;
};

// An object that the owner of a column attaches to it; the column deletes it.
class CKivColumnAttachment
{
public:
    virtual ~CKivColumnAttachment() = default;
};

class CKivColumnField : public CKivBaseField
{
public:
    CKivColumnField();
    // Copies carry everything but the attached object, which stays with its column.
    CKivColumnField(const CKivColumnField& other);
    CKivColumnField& operator=(const CKivColumnField& other);
    ~CKivColumnField() override;

    CKivBaseField* Clone() const override;
    CKivColumnField* AsColumnField() override { return this; }
    using CKivBaseField::ParseDefinitionLine;
    bool ParseDefinitionLine(CKivTextCursor& cursor, int flag, CKivStatusList* status = nullptr) override;

    uint32_t GetParentId() const { return m_parentId; }
    void SetParentId(uint32_t id) { m_parentId = id; }
    uint32_t GetDataFieldId() const { return m_dataFieldId; }
    void SetDataFieldId(uint32_t id) { m_dataFieldId = id; }
    uint32_t GetLimitFieldId() const { return m_limitFieldId; }
    void SetLimitFieldId(uint32_t id) { m_limitFieldId = id; }
    bool IsInUse() const { return m_inUse; }
    void SetInUse(bool inUse) { m_inUse = inUse; }
    uint32_t GetColumnLength() const { return m_columnLength; }
    void SetColumnLength(uint32_t length) { m_columnLength = length; }
    uint32_t GetDataSource() const { return m_dataSource; }
    void SetDataSource(uint32_t source) { m_dataSource = source; }
    CKivBaseField* GetDataField() const { return m_dataField; }
    void SetDataField(CKivBaseField* field) { m_dataField = field; }
    CKivColumnAttachment* GetAttached() const { return m_attached.get(); }
    void SetAttached(CKivColumnAttachment* attached) { m_attached.reset(attached); }

protected:
    void WriteDefinitionLines(CGNString& out) const override;

private:
    uint32_t m_parentId = 0;
    uint32_t m_dataFieldId = 0;
    uint32_t m_limitFieldId = 0;
    bool m_inUse = false;
    uint32_t m_columnLength = 0;
    std::unique_ptr<CKivColumnAttachment> m_attached;
    uint32_t m_dataSource = 0;
    CKivBaseField* m_dataField = nullptr;
};
