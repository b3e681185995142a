#pragma once

#include <cstdint>

#include "objectmodel/core/kvfclist.h"
#include "objectmodel/core/kvflist.h"
#include "objectmodel/core/kvfstrct.h"
#include "objectmodel/definitions/kvfpayload.h"
#include "platform/kivapi/kivrec_workflow.h"
#include "platform/ncmn/gnstring.h"

class CKivTextCursor;

// Payloads of the actions that steer a guide (goto label, exit, wait, call) and of the action
// that calls a service. The readers take the lines of an action block; the goto-label, exit and
// wait lines must be the last of their block.

// The label that a guide continues at.
class CKivGotoGuideLabelStruct : public CKivListItemStruct
{
public:
    CKivGotoGuideLabelStruct();
    explicit CKivGotoGuideLabelStruct(const KivGotoGuideLabelStruct& record);
    CKivGotoGuideLabelStruct(const CKivGotoGuideLabelStruct& other) = default;
    CKivGotoGuideLabelStruct& operator=(const CKivGotoGuideLabelStruct& other) = default;
    CKivGotoGuideLabelStruct& operator=(const KivGotoGuideLabelStruct& record);

    void SetLabel(const char* label) { m_label = label; }
    const CGNString& GetLabel() const { return m_label; }

    static constexpr char kKey[] = "      goto guide  : ";

    // Reads the key's line at the cursor (at most 254 bytes of label) and moves to the next line,
    // which must close the block.
    [[nodiscard]] bool ReadDefinition(char** cursor);
    [[nodiscard]] bool ReadDefinition(CKivTextCursor& cursor);
    static bool IsDefinitionKey(const char* line);

    [[nodiscard]] CKivListItemStruct* Clone(const CKivListItemStruct* source) const override;
    // The label's text, null for an empty label.
    [[nodiscard]] bool CopyTo(void* target) const override;

private:
    CGNString m_label;
};

// Leaves the guide; the flag closes all its windows.
class CKivExitGuideStruct : public CKivListItemStruct
{
public:
    CKivExitGuideStruct();
    explicit CKivExitGuideStruct(unsigned char closeAll);
    CKivExitGuideStruct(const CKivExitGuideStruct& other) = default;
    CKivExitGuideStruct& operator=(const CKivExitGuideStruct& other) = default;

    void SetCloseAll(unsigned char closeAll) { m_closeAll = closeAll; }
    unsigned char GetCloseAll() const { return m_closeAll; }

    static constexpr char kKey[] = "      exit guide  : ";

    // Reads the key's line (a value beginning with '0' clears the flag, any other sets it) and
    // moves to the next line, which must close the block.
    [[nodiscard]] bool ReadDefinition(char** cursor);
    [[nodiscard]] bool ReadDefinition(CKivTextCursor& cursor);
    static bool IsDefinitionKey(const char* line);

    [[nodiscard]] CKivListItemStruct* Clone(const CKivListItemStruct* source) const override;
    // Writes nothing: the action writes the flag.
    [[nodiscard]] bool CopyTo(void* target) const override;

private:
    unsigned char m_closeAll;
};

// Waits for the user; the title is the continue button's.
class CKivWaitStruct : public CKivListItemStruct
{
public:
    CKivWaitStruct();
    explicit CKivWaitStruct(const KivWaitStruct& record);
    CKivWaitStruct(const CKivWaitStruct& other) = default;
    CKivWaitStruct& operator=(const CKivWaitStruct& other) = default;
    CKivWaitStruct& operator=(const KivWaitStruct& record);

    void SetTitle(const char* title) { m_title = title; }
    const CGNString& GetTitle() const { return m_title; }

    static constexpr char kKey[] = "      wait        : ";

    // As the goto-label reader, for the key's line.
    [[nodiscard]] bool ReadDefinition(char** cursor);
    [[nodiscard]] bool ReadDefinition(CKivTextCursor& cursor);
    static bool IsDefinitionKey(const char* line);

    [[nodiscard]] CKivListItemStruct* Clone(const CKivListItemStruct* source) const override;
    // Writes nothing: the action writes the title.
    [[nodiscard]] bool CopyTo(void* target) const override;

private:
    CGNString m_title;
};

// Runs a guide, possibly on another server, with field mappings into and out of it.
class CKivCallGuideStruct : public CKivListItemStruct
{
public:
    CKivCallGuideStruct();
    explicit CKivCallGuideStruct(const KivCallGuideStruct& record);
    CKivCallGuideStruct(const CKivCallGuideStruct& other) = default;
    CKivCallGuideStruct& operator=(const CKivCallGuideStruct& other) = default;
    CKivCallGuideStruct& operator=(const KivCallGuideStruct& record);

    const CKivServerNameType& GetServerName() const { return m_server; }
    const CKivNameType& GetGuideName() const { return m_guide; }
    uint32_t GetMode() const { return m_mode; }
    uint32_t GetTableId() const { return m_tableId; }
    const CKivFieldAssignList& GetInputList() const { return m_input; }
    CKivFieldAssignList& GetInputList() { return m_input; }
    const CKivFieldAssignList& GetOutputList() const { return m_output; }
    CKivFieldAssignList& GetOutputList() { return m_output; }
    void SetServerName(const char* server) { m_server.SetName(server); }
    void SetGuideName(const char* guide) { m_guide.SetName(guide); }
    void SetMode(uint32_t mode) { m_mode = mode; }
    void SetTableId(uint32_t tableId) { m_tableId = tableId; }

    static constexpr char kKey[] = "      call-server : ";

    // Reads from the key's line at the cursor up to the block's closing line, where the cursor
    // stays (null, or at the end, when the text ends first).
    [[nodiscard]] bool ReadDefinition(char** cursor, CKivStatusList* status, unsigned definitionVersion);
    [[nodiscard]] bool ReadDefinition(CKivTextCursor& cursor, CKivStatusList* status, unsigned definitionVersion);
    static bool IsDefinitionKey(const char* line);

    // The whole record: names, mode, table id and both mappings (pointing into this object,
    // valid while it is unchanged). False when a mapping has no API form.
    [[nodiscard]] bool ToApi(KivCallGuideStruct* record);

    [[nodiscard]] CKivListItemStruct* Clone(const CKivListItemStruct* source) const override;
    // Names, mode and table id; the mappings are left empty.
    [[nodiscard]] bool CopyTo(void* target) const override;

private:
    CKivServerNameType m_server;
    CKivNameType m_guide;
    uint32_t m_mode;
    uint32_t m_tableId;
    CKivFieldAssignList m_input;
    CKivFieldAssignList m_output;
};

// Call-guide payloads in a list that owns its copies.
class CKivCallGuideStructList : public CKivOwnerList<CKivCallGuideStruct>
{
public:
    [[nodiscard]] bool AddCopy(const CKivCallGuideStruct& item) { return AddItem(item); }
    [[nodiscard]] bool InsertCopy(int index, const CKivCallGuideStruct& item) { return InsertItem(index, item); }
    CKivCallGuideStruct* GetItem(int index) const { return GetAt(index); }
};

// Calls a service form, possibly on another server, with a request id and field mappings into
// and out of it.
class CKivServiceStruct
{
public:
    CKivServiceStruct();
    explicit CKivServiceStruct(const KivServiceStruct& record);
    CKivServiceStruct(const CKivServiceStruct& other) = default;
    CKivServiceStruct& operator=(const CKivServiceStruct& other) = default;
    CKivServiceStruct& operator=(const KivServiceStruct& record);

    const CKivServerNameType& GetServerName() const { return m_server; }
    const CKivNameType& GetSchema() const { return m_schema; }
    uint32_t GetRequestId() const { return m_requestId.GetId(); }
    const CKivFieldAssignList& GetInputList() const { return m_input; }
    CKivFieldAssignList& GetInputList() { return m_input; }
    const CKivFieldAssignList& GetOutputList() const { return m_output; }
    CKivFieldAssignList& GetOutputList() { return m_output; }
    void SetServerName(const char* server) { m_server.SetName(server); }
    void SetSchema(const char* schema) { m_schema.SetName(schema); }
    void SetRequestId(uint32_t requestId) { m_requestId.SetId(requestId); }

    // Reads the service lines in their fixed order from value, the text after the
    // "   service-server : " key (where the cursor form's cursor stands). A missing line: status
    // 190.
    [[nodiscard]] bool ReadDefinition(const char* value, CKivStatusList* status, unsigned definitionVersion);
    [[nodiscard]] bool ReadDefinition(CKivTextCursor& cursor, CKivStatusList* status, unsigned definitionVersion);

    // The whole record (pointing into this object, valid while it is unchanged). False when a
    // mapping has no API form.
    [[nodiscard]] bool ToApi(KivServiceStruct* record);

private:
    CKivServerNameType m_server;
    CKivNameType m_schema;
    CKivInternalId m_requestId;
    CKivFieldAssignList m_input;
    CKivFieldAssignList m_output;
};
