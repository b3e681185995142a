#pragma once

#include <cstdint>
#include <memory>

#include "objectmodel/core/kvflist.h"
#include "objectmodel/core/kvfobject.h"
#include "objectmodel/core/kvfprop.h"
#include "objectmodel/core/kvfstrct.h"
#include "objectmodel/definitions/kvfactn.h"
#include "objectmodel/values/kvfqual.h"
#include "platform/kivapi/kivrec_workflow.h"
#include "platform/ncmn/gnstring.h"

class CKivServer;
class CKivStatusList;
class CKivTextCursor;

// The client API's field display record in a list item: two names, a kind, a placement and an
// option. A setter given a value out of range reports it and stores nothing.
class CKivDisplayStruct : public CKivListItemStruct
{
public:
    CKivDisplayStruct();
    CKivDisplayStruct(const CKivDisplayStruct& other);
    CKivDisplayStruct& operator=(const CKivDisplayStruct& other);
    ~CKivDisplayStruct() override;

    // At most 254 bytes; a longer text is reported and cut.
    void SetFirstName(const char* text);
    void SetSecondName(const char* text);
    // 1 or 2.
    [[nodiscard]] bool SetKind(uint32_t kind);
    // 0 to 6.
    [[nodiscard]] bool SetPlacement(uint32_t placement);
    void SetOption(bool flag) { m_record.option = flag ? 1 : 2; }
    const KivFieldDisplayStruct& GetRecord() const { return m_record; }

    [[nodiscard]] CKivListItemStruct* Clone(const CKivListItemStruct* source) const override;
    [[nodiscard]] bool CopyTo(void* target) const override;

private:
    KivFieldDisplayStruct m_record;
};

// A workflow rule: a named server object with an execution order, an execute-on mask, a
// run-if qualifier and the actions run when it holds or does not, and the single form that a
// definition text names. The stored name is the name on the server (empty until a load or a
// save succeeds).
class CKivRuleBasedObject : public CKivNamedObject
{
public:
    static constexpr uint32_t kMaxOrder = 1000;

    explicit CKivRuleBasedObject(const char* name = nullptr);
    CKivRuleBasedObject(const CKivRuleBasedObject& other);
    CKivRuleBasedObject& operator=(const CKivRuleBasedObject& other);
    ~CKivRuleBasedObject() override;

    [[nodiscard]] virtual bool LoadFromServer(CKivServer* server, const char* name) = 0;
    [[nodiscard]] virtual bool SaveToServer(CKivServer* server, bool forceCreate) = 0;

    // An order above kMaxOrder is reported and refused (the order stays).
    [[nodiscard]] bool SetOrder(uint32_t order);
    uint32_t GetOrder() const { return m_order; }
    // Sets (on) or clears the given bits of the execute-on mask.
    bool SetExecuteMaskBits(uint32_t bits, bool on);
    uint32_t GetExecuteMask() const { return m_executeMask; }
    const char* GetFormName() const { return m_formName.GetName(); }
    void SetFormName(const char* name) { m_formName.SetName(name); }

protected:
    uint32_t m_order;
    uint32_t m_executeMask;
    uint32_t m_enabled;
    CKivQualifierStruct m_qualifier;
    CKivActionList m_actions;
    CKivActionList m_elseActions;
    CKivNameType m_formName;
};

// An active link: a rule that runs on client events, attached to forms, run by the groups it
// names, loaded from and saved to a server, and read from definition text.
class CKivActiveLink : public CKivRuleBasedObject
{
public:
    // The client events of the execute-on conditions.
    static constexpr int kLastCondition = 24;

    explicit CKivActiveLink(const char* name = nullptr);
    // The copy holds its own form list; its text cache is dropped.
    CKivActiveLink(const CKivActiveLink& other);
    CKivActiveLink& operator=(const CKivActiveLink& other);
    ~CKivActiveLink() override;

    // Not a reloadable object: reports an internal error and answers true.
    bool Reset() override;

    void SetEnable(unsigned char enable) { m_enabled = enable; }
    uint32_t GetEnable() const { return m_enabled; }
    void SetQualifier(const CKivQualifierStruct& qualifier) { m_qualifier = qualifier; }
    CKivQualifierStruct& GetQualifier() { return m_qualifier; }
    CKivActionList& GetIfActions() { return m_actions; }
    CKivActionList& GetElseActions() { return m_elseActions; }
    CKivInternalIdList& GetGroupList() { return m_groups; }
    bool SetFocusFieldId(uint32_t id)
    {
        m_focusField = id;
        return true;
    }
    bool SetControlFieldId(uint32_t id)
    {
        m_controlField = id;
        return true;
    }
    uint32_t GetFocusFieldId() const { return m_focusField; }
    uint32_t GetControlFieldId() const { return m_controlField; }
    int32_t GetTimestamp() const { return m_definitionTimestamp; }

    // Copies the connect type and the form names; a later save sends them. False (nothing
    // changed) when memory runs out.
    [[nodiscard]] bool SetFormList(const KivWorkflowConnect& forms);
    uint32_t GetConnectType() const { return m_forms.type; }
    int GetFormCount() const;
    // The 255-byte form names; null when there are none.
    const KivNameType* GetFormNames() const;

    // The properties; a save sends them once they were set here or loaded.
    CKivPropList& GetProperties() { return m_props; }
    void SetProperties(const CKivPropList& props);
    bool ArePropertiesSet() const { return m_propsSet; }

    // The version of the definition text to be read; the host sets it before reading.
    void SetDefinitionVersion(uint32_t version) { m_definitionVersion = version; }
    uint32_t GetDefinitionVersion() const { return m_definitionVersion; }
    uint32_t GetInterval() const { return m_interval; }
    void SetErrorHandler(uint32_t option, const char* name);
    uint32_t GetErrorHandlerOption() const { return m_errorHandlerOption; }
    const char* GetErrorHandlerName() const { return m_errorHandlerName.GetName(); }

    // Not served: reports an internal error and answers an empty text.
    const CGNString& GetCachedText();

    // ---- execute-on conditions
    // Whether the mask selects the condition; false for one above kLastCondition.
    bool TestExecuteCondition(unsigned condition) const;
    // As TestExecuteCondition; for a condition bound to a field also whether fieldId is that
    // field (the control field for condition 1, the focus field for the others).
    bool TestExecuteConditionForField(int condition, unsigned fieldId) const;

    // ---- server (kvfruleserver.cpp); messages go to the server's last status
    // Loads the named link (null: the link's own name). A failed load changes nothing.
    [[nodiscard]] bool LoadFromServer(CKivServer* server, const char* name) override;
    // Creates the link, or changes it under its stored name; forceCreate always creates.
    // False, before any call, when a part cannot be put into record form.
    [[nodiscard]] bool SaveToServer(CKivServer* server, bool forceCreate) override;
    [[nodiscard]] bool DeleteFromServer(CKivServer* server, uint32_t option);
    // The help text of the named link: the value the server keeps for it, else its own help
    // text. The call's messages replace status.
    bool GetHelpText(const CKivNameType& name, CKivServer* server, CGNString& out, CKivStatusList* status);

    // ---- definition text (kvfruletext.cpp)
    // Reads a "begin active link" block up to its "end" line, which the cursor then passes
    // (null at the end of the text). Members the block does not name keep their values;
    // actions are appended. Problems go into status.
    [[nodiscard]] bool ReadDefinition(char** cursor, CKivStatusList* status);
    [[nodiscard]] bool ReadDefinition(CKivTextCursor& cursor, CKivStatusList* status);

private:
    void CopyMembers(const CKivActiveLink& other);
    void FreeForms();
    // The key of the enciphered values of the link's actions: the timestamp and the name.
    uint32_t GetScrambleKey() const;
    [[nodiscard]] bool ReadActionBlock(CKivTextCursor& cursor, CKivActionList& list, CKivStatusList& status);

    int32_t m_definitionTimestamp;
    KivWorkflowConnect m_forms;
    bool m_formsChanged;
    CKivPropList m_props;
    bool m_propsSet;
    uint32_t m_definitionVersion;
    CKivInternalIdList m_groups;
    uint32_t m_focusField;
    uint32_t m_controlField;
    std::unique_ptr<CGNString> m_textCache;
    uint32_t m_interval;
    uint32_t m_errorHandlerOption;
    CKivNameType m_errorHandlerName;
};
