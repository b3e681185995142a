#pragma once

#include <cstdint>
#include <memory>

#include "objectmodel/core/kvfclist.h"
#include "objectmodel/core/kvflist.h"
#include "objectmodel/core/kvfpermission.h"
#include "objectmodel/core/kvfstrct.h"
#include "objectmodel/definitions/kvfassign.h"
#include "platform/kivapi/kivrec_action.h"
#include "platform/kivapi/kivrec_core.h"
#include "platform/ncmn/gnstring.h"

class CKivTextCursor;

// Payloads of workflow actions that wrap one client API structure each, so that they stand in
// core lists, clone themselves and write themselves into the API's counted arrays. CopyTo
// writes shallowly: texts and sub-records point into the wrapper, which keeps owning them.

// The message of a message action: type, number, text and whether it shows in the prompt
// pane.
class CKivMessageStruct : public CKivListItemStruct
{
public:
    CKivMessageStruct();
    CKivMessageStruct(const CKivMessageStruct& other);
    CKivMessageStruct& operator=(const CKivMessageStruct& other);

    // False for a null record (nothing changes) or when the text cannot be copied.
    [[nodiscard]] bool SetFromApi(const KivMessageStruct* record);
    // Type and number; a number other than 0 also takes the message catalogue's text.
    void SetMessage(uint32_t type, uint32_t number);
    // A copy of the text; null clears it.
    void SetMessageText(const char* text);
    void SetMessageType(uint32_t type) { m_type = type; }
    void SetMessageNumber(uint32_t number) { m_number = number; }
    void SetPaneFlag(bool flag) { m_paneFlag = flag; }

    uint32_t GetMessageType() const { return m_type; }
    uint32_t GetMessageNumber() const { return m_number; }
    // Null when there is no text.
    const char* GetMessageText() const { return m_text.get(); }
    bool GetPaneFlag() const { return m_paneFlag; }

    [[nodiscard]] CKivListItemStruct* Clone(const CKivListItemStruct* source) const override;
    [[nodiscard]] bool CopyTo(void* target) const override;

private:
    uint32_t m_type;
    uint32_t m_number;
    std::unique_ptr<char[]> m_text;
    bool m_paneFlag;
};

// One parameter of a macro: a name and a value.
class CKivMacroParmStruct : public CKivListItemStruct
{
public:
    CKivMacroParmStruct();

    const char* GetName() const { return m_name.GetName(); }
    void SetName(const char* name) { m_name.SetName(name); }
    const CGNString& GetValue() const { return m_value; }
    void SetValue(const CGNString& value) { m_value = value; }

    // "name/value".
    void GetText(CGNString& out) const override;
    [[nodiscard]] CKivListItemStruct* Clone(const CKivListItemStruct* source) const override;
    [[nodiscard]] bool CopyTo(void* target) const override;

private:
    CKivNameType m_name;
    CGNString m_value;
};

class CKivMacroParmList : public CKivCoreList
{
public:
    using CKivCoreList::Add;
    [[nodiscard]] bool Add(const CKivMacroParmStruct& parm) { return CKivCoreList::Add(&parm); }
    CKivMacroParmStruct* GetAt(int index) { return static_cast<CKivMacroParmStruct*>(CKivCoreList::GetAt(index)); }

    // Count and the list's own array, valid while the list is unchanged.
    [[nodiscard]] bool ToApi(KivMacroParmList* list) { return GetApiList(list); }
};

// One field of a set-fields action: the field that is set and where its value comes from.
class CKivFieldAssignStruct : public CKivListItemStruct
{
public:
    CKivFieldAssignStruct();
    explicit CKivFieldAssignStruct(const KivFieldAssignStruct& record);
    CKivFieldAssignStruct(const CKivFieldAssignStruct& other);
    CKivFieldAssignStruct& operator=(const CKivFieldAssignStruct& other);

    // False when the source cannot be converted (it is then empty).
    [[nodiscard]] bool SetFromApi(const KivFieldAssignStruct& record);
    // Reads "field id\assignment" at the cursor and moves it past; errors go into status.
    [[nodiscard]] bool ReadDefinition(char** cursor, CKivStatusList& status, unsigned level);
    [[nodiscard]] bool ReadDefinition(CKivTextCursor& cursor, CKivStatusList& status, unsigned level);

    uint32_t GetFieldId() const { return m_fieldId.GetId(); }
    void SetFieldId(uint32_t fieldId) { m_fieldId.SetId(fieldId); }
    const CKivAssignStruct& GetSource() const { return m_source; }
    void SetSource(const CKivAssignStruct& source) { m_source = source; }

    [[nodiscard]] CKivListItemStruct* Clone(const CKivListItemStruct* source) const override;
    // False when the source has no API form (an empty source, for one).
    [[nodiscard]] bool CopyTo(void* target) const override;

private:
    CKivInternalId m_fieldId;
    CKivAssignStruct m_source;
};

class CKivFieldAssignList : public CKivCoreList
{
public:
    CKivFieldAssignList() = default;
    explicit CKivFieldAssignList(const KivFieldAssignList& list);
    CKivFieldAssignList(const CKivFieldAssignList& other);
    CKivFieldAssignList& operator=(const CKivFieldAssignList& other);

    using CKivCoreList::Add;
    [[nodiscard]] bool Add(const CKivFieldAssignStruct& item) { return CKivCoreList::Add(&item); }
    CKivFieldAssignStruct* GetAt(int index) { return static_cast<CKivFieldAssignStruct*>(CKivCoreList::GetAt(index)); }

    // Replaces the items by those of the API list, which stays the caller's. False when an
    // entry's source cannot be converted (that item is empty).
    [[nodiscard]] bool SetFromApi(const KivFieldAssignList& list);
    // Count and the list's own array (null for an empty list), valid while the list is
    // unchanged. False when an item has no API form.
    [[nodiscard]] bool ToApi(KivFieldAssignList* list) { return GetApiList(list); }
};

// One entry of a push-fields action: the field of another form that is set, and where its
// value comes from.
class CKivPushFieldsStruct : public CKivListItemStruct
{
public:
    CKivPushFieldsStruct();
    explicit CKivPushFieldsStruct(const KivPushFieldsStruct& record);
    CKivPushFieldsStruct(const CKivPushFieldsStruct& other);
    CKivPushFieldsStruct& operator=(const CKivPushFieldsStruct& other);

    [[nodiscard]] bool SetFromApi(const KivPushFieldsStruct& record);
    // Reads the target's field part and then the source assignment at the cursor.
    [[nodiscard]] bool ReadDefinition(char** cursor, CKivStatusList& status, unsigned level);
    [[nodiscard]] bool ReadDefinition(CKivTextCursor& cursor, CKivStatusList& status, unsigned level);

    const CKivAssignFieldStruct& GetTarget() const { return m_target; }
    void SetTarget(const CKivAssignFieldStruct& target) { m_target = target; }
    const CKivAssignStruct& GetSource() const { return m_source; }
    void SetSource(const CKivAssignStruct& source) { m_source = source; }

    [[nodiscard]] CKivListItemStruct* Clone(const CKivListItemStruct* source) const override;
    // False when the target or the source has no API form.
    [[nodiscard]] bool CopyTo(void* target) const override;

private:
    CKivAssignFieldStruct m_target;
    CKivAssignStruct m_source;
};

class CKivPushFieldsList : public CKivCoreList
{
public:
    CKivPushFieldsList() = default;
    explicit CKivPushFieldsList(const KivPushFieldsList& list);
    CKivPushFieldsList(const CKivPushFieldsList& other);
    CKivPushFieldsList& operator=(const CKivPushFieldsList& other);

    using CKivCoreList::Add;
    [[nodiscard]] bool Add(const CKivPushFieldsStruct& item) { return CKivCoreList::Add(&item); }
    CKivPushFieldsStruct* GetAt(int index) { return static_cast<CKivPushFieldsStruct*>(CKivCoreList::GetAt(index)); }

    [[nodiscard]] bool SetFromApi(const KivPushFieldsList& list);
    [[nodiscard]] bool ToApi(KivPushFieldsList* list) { return GetApiList(list); }
};

// The command of a direct-SQL action and the server it runs on. The parts of the command are
// decoded on demand; a copy decodes its own.
class CKivSQLStruct : public CKivListItemStruct
{
public:
    CKivSQLStruct();
    explicit CKivSQLStruct(const KivSQLStruct& record);
    CKivSQLStruct(const CKivSQLStruct& other);
    CKivSQLStruct& operator=(const CKivSQLStruct& other);

    CKivServerNameType GetServer() const { return m_server; }
    void SetServer(const char* server) { m_server.SetName(server); }
    const CGNString& GetCommand() const { return m_command; }
    void SetCommand(const CGNString& command);

    // Reads a direct-SQL value at the cursor and moves it past; errors go into status. Before
    // definition version 6 the command runs to the next backslash and may continue over
    // further "direct-sql" lines.
    [[nodiscard]] bool ReadDirectSql(char** cursor, CKivStatusList& status, unsigned level);
    [[nodiscard]] bool ReadDirectSql(CKivTextCursor& cursor, CKivStatusList& status, unsigned level);

    // The parts of the command; empty when it does not decode.
    const CGNString& GetPartText() const;
    int32_t GetPartNumber1() const;
    int32_t GetPartNumber2() const;
    int32_t GetPartNumber3() const;
    const KivFieldValueList* GetPartList1() const;
    const KivFieldValueList* GetPartList2() const;

    // "server-##-command".
    void GetText(CGNString& out) const override;
    [[nodiscard]] CKivListItemStruct* Clone(const CKivListItemStruct* source) const override;
    [[nodiscard]] bool CopyTo(void* target) const override;

private:
    const CKivCommandParts& Parts() const;

    CKivServerNameType m_server;
    CGNString m_command;
    mutable CKivCommandParts m_parts;
};

// The form of a commit-changes action.
class CKivCommitChangesStruct : public CKivListItemStruct
{
public:
    CKivCommitChangesStruct();
    explicit CKivCommitChangesStruct(const char* schema);

    CKivNameType GetSchema() const { return m_schema; }

    // The form name.
    void GetText(CGNString& out) const override;
    [[nodiscard]] CKivListItemStruct* Clone(const CKivListItemStruct* source) const override;
    [[nodiscard]] bool CopyTo(void* target) const override;

private:
    CKivNameType m_schema;
};

