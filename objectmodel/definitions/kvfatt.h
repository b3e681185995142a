/*
 * Defines the two attachment-related field kinds on top of the common base field, and a small
 * holder of six words. An attachment field carries its own limit and option, while a pool refers
 * to attachment fields that live elsewhere. A pool is filled through AddAttachField after the
 * fields exist. Because copies and clones of a pool start without these references, they have to
 * be added again from the field list that the copy belongs to.
 */
#pragma once

#include <cstdint>

#include "objectmodel/core/kvfstrct.h"
#include "objectmodel/definitions/kvffield.h"
#include "objectmodel/definitions/kvffieldname.h"
#include "objectmodel/definitions/kvffieldlist.h"
#include "objectmodel/values/kvflimit.h"

// Attachment fields (11) and the attachment pools (16) that group them.

// Six words kept for the host tools.
class CKivAttachStruct
{
public:
    CKivAttachStruct() = default;
    // The parameter is a reference to an array of exactly six words, so an array of another length
    // does not compile.
    explicit CKivAttachStruct(const uint32_t (&words)[6]);
    virtual ~CKivAttachStruct() = default;

    // An index outside 0 to 5 gives 0, which cannot be told from a stored word of 0.
    uint32_t GetWord(int index) const { return index >= 0 && index < 6 ? m_words[index] : 0; }

private:
    uint32_t m_words[6] = {};
};

// A field that holds attachments, with its attachment limit (maximum size, attachment type,
// full-text options) and option.
class CKivAttachField : public CKivBaseField
{
public:
    CKivAttachField();
    CKivAttachField(const CKivAttachField& other) = default;
    CKivAttachField& operator=(const CKivAttachField& other) = default;

    [[nodiscard]] CKivBaseField* Clone() const override;
    [[nodiscard]] bool LinkToFieldList(CKivBaseFieldList* fields, void* arg) override;
    CKivAttachField* AsAttachField() override { return this; }
    using CKivBaseField::ParseDefinitionLine;
    // The using-declaration above keeps the base class's other overloads visible; this override
    // would otherwise hide them from callers that hold a CKivAttachField.
    [[nodiscard]] bool ParseDefinitionLine(CKivTextCursor& cursor, int flag, CKivStatusList* status = nullptr) override;
    virtual int32_t GetOption() const { return m_option; }
    virtual void SetOption(int32_t option) { m_option = option; }

    const CKivFieldLimit& GetAttachLimit() const { return m_attachLimit; }
    // Changes made through this reference go straight into the field's own limit.
    CKivFieldLimit& GetAttachLimit() { return m_attachLimit; }
    uint32_t GetHostValue() const { return m_hostValue; }
    void SetHostValue(uint32_t value) { m_hostValue = value; }
    const char* GetHostName() const { return m_hostName.GetName(); }
    void SetHostName(const char* name) { m_hostName.SetName(name); }

protected:
    void WriteDefinitionLines(CGNString& out) const override;

private:
    uint32_t m_hostValue = 0;
    CKivFieldName<KIV_NAME_SIZE> m_hostName;
    CKivFieldLimit m_attachLimit;
    int32_t m_option = KIV_FIELD_OPTION_OPTIONAL;
};

// A pool of attachment fields, held as pointers into the form's field list that the pool
// does not own (a copy starts without them); and names and words for the host tools.
class CKivAttachPoolField : public CKivBaseField
{
public:
    CKivAttachPoolField();
    CKivAttachPoolField(const CKivAttachPoolField& other);
    CKivAttachPoolField& operator=(const CKivAttachPoolField& other);

    [[nodiscard]] CKivBaseField* Clone() const override;
    CKivAttachPoolField* AsAttachPoolField() override { return this; }

    // Stores the pointer alone, so the field must stay alive for as long as the pool may hand it
    // out. The result has to be checked, as the list may refuse the item.
    [[nodiscard]] bool AddAttachField(CKivAttachField* field) { return m_attachFields.AddItem(field); }
    int GetAttachFieldCount() const { return m_attachFields.GetCount(); }
    CKivAttachField* GetAttachFieldAt(int index) const { return m_attachFields.GetAt(index); }

    const char* GetHostServerName() const { return m_hostServerName.GetName(); }
    void SetHostServerName(const char* name) { m_hostServerName.SetName(name); }
    const char* GetHostName() const { return m_hostName.GetName(); }
    void SetHostName(const char* name) { m_hostName.SetName(name); }
    uint32_t GetHostValue0() const { return m_hostValue0; }
    void SetHostValue0(uint32_t value) { m_hostValue0 = value; }
    uint32_t GetHostValue1() const { return m_hostValue1; }
    void SetHostValue1(uint32_t value) { m_hostValue1 = value; }
    uint32_t GetHostValue2() const { return m_hostValue2; }
    void SetHostValue2(uint32_t value) { m_hostValue2 = value; }

private:
    CKivFieldName<KIV_SERVER_NAME_SIZE> m_hostServerName;
    CKivFieldName<KIV_NAME_SIZE> m_hostName;
    uint32_t m_hostValue0 = 0;
    uint32_t m_hostValue1 = 0;
    uint32_t m_hostValue2 = 0;
    // Pointers to fields owned elsewhere; copying them along would tie a copied pool to the fields
    // of the source's form.
    CKivAttachFieldPtrList m_attachFields;
};
