#pragma once

#include <cstdint>
#include <memory>
#include <variant>

#include "objectmodel/core/kvfclist.h"
#include "objectmodel/core/kvfcodes.h"
#include "objectmodel/core/kvflist.h"
#include "objectmodel/core/kvfmemory.h"
#include "objectmodel/core/kvfprop.h"
#include "objectmodel/core/kvfstrct.h"
#include "objectmodel/definitions/kvfassign.h"
#include "objectmodel/definitions/kvfautomation.h"
#include "objectmodel/definitions/kvfguide.h"
#include "objectmodel/definitions/kvfpayload.h"
#include "objectmodel/definitions/kvfwindow.h"
#include "platform/kivapi/kivrec_workflow.h"
#include "platform/ncmn/gnstring.h"

class CKivTextCursor;

// Types of workflow actions.
enum : uint32_t {
    KIV_ACTION_NONE = 0,
    KIV_ACTION_MESSAGE = 1,
    KIV_ACTION_SET_FIELDS = 2,
    KIV_ACTION_PROCESS = 3,
    KIV_ACTION_CHANGE_FIELD = 4,
    KIV_ACTION_DDE = 5,
    KIV_ACTION_RESERVED = 6,
    KIV_ACTION_MACRO = 7,
    KIV_ACTION_SERVER_COMMAND = 8,
    KIV_ACTION_PUSH_FIELDS = 9,
    KIV_ACTION_DIRECT_SQL = 10,
    KIV_ACTION_OPEN_WINDOW = 11,
    KIV_ACTION_COMMIT_CHANGES = 12,
    KIV_ACTION_CLOSE_WINDOW = 13,
    KIV_ACTION_AUTOMATION = 14,
    KIV_ACTION_GOTO_GUIDE_LABEL = 15,
    KIV_ACTION_CALL_GUIDE = 16,
    KIV_ACTION_WAIT = 17,
    KIV_ACTION_EXIT_GUIDE = 18,
    KIV_ACTION_GOTO_ACTION = 19,
    KIV_ACTION_SERVICE = 20,
};

// From this definition version on the plain set-field, direct-sql and command keys are refused
// in favour of their enciphered forms.
constexpr unsigned KIV_ACTION_ENCIPHERED_KEYS_VERSION = 5;
// From this definition version on a server command carries parts.
constexpr unsigned KIV_ACTION_COMMAND_PARTS_VERSION = 6;

// Continues the workflow at another action: a tag and a value (a field id or a number).
class CKivGotoActionStruct
{
public:
    uint32_t GetTag() const { return m_tag; }
    void SetTag(uint32_t tag) { m_tag = tag; }
    uint32_t GetValue() const { return m_value; }
    void SetValue(uint32_t value) { m_value = value; }
    void CopyTo(KivGotoActionStruct* record) const;

private:
    uint32_t m_tag = 2;
    uint32_t m_value = 0;
};

// The access option that leaves a field's access alone.
constexpr uint32_t KIV_ACCESS_NO_CHANGE = 3;
// Access options 0 to 2 and the codes 1 to 3 that records and definition text write them as;
// code 0 is no change.
inline constexpr CKivCodePair kKivAccessOptionCodes[] = {{0, 1}, {1, 3}, {2, 2}, {KIV_ACCESS_NO_CHANGE, 0}};

// Changes a field's characteristics: its character menu, display properties, focus and
// access. The access option is 0 to 3 (3 leaves the access alone).
struct CKivChangeFieldAction
{
    // Records and definition text write the access option as 1 to 3 (0 for no change).
    static uint32_t AccessFromRecord(uint32_t option);
    static uint32_t AccessToRecord(uint32_t option);

    uint32_t option = 0;
    CKivInternalId fieldId;
    CKivNameType charMenu;
    CKivPropList props;
    uint32_t focus = 0;
    uint32_t accessOption = 3;
};

// Runs a macro with its parameters.
struct CKivMacroAction
{
    CKivNameType name;
    CGNString text;
    CKivMacroParmList parms;
};

// A command run on a server. From KIV_ACTION_COMMAND_PARTS_VERSION on its text carries parts.
class CKivServerCommandAction
{
public:
    CKivServerCommandAction() = default;
    CKivServerCommandAction(const CKivServerCommandAction& other);
    CKivServerCommandAction& operator=(const CKivServerCommandAction&) = delete;

    // False when decodeParts is set and the text does not decode (no parts are held).
    [[nodiscard]] bool Set(const char* server, const CGNString& command, bool decodeParts);

    const CKivServerNameType& GetServer() const { return m_server; }
    const CGNString& GetCommand() const { return m_command; }
    const CKivCommandParts& GetParts() const { return m_parts; }

private:
    CKivServerNameType m_server;
    CGNString m_command;
    CKivCommandParts m_parts;
};

// One workflow action of an active link or a filter: a type and the type's payload, built
// from the client API's action records, from definition text, by the setters or as a copy,
// and written back into the records.
class CKivActionStruct : public CKivListItemStruct
{
public:
    CKivActionStruct();
    explicit CKivActionStruct(const KivActiveLinkAction* record);
    CKivActionStruct(const KivFilterAction* record, bool filterForm);
    CKivActionStruct(const CKivActionStruct& other);
    CKivActionStruct& operator=(const CKivActionStruct& other);
    ~CKivActionStruct() override;

    // Releases the payload; type 0.
    void Clear();

    // Replaces the action by the record's, as the constructors do; false, with the action
    // empty, when memory runs out.
    [[nodiscard]] bool SetFromActiveLinkRecord(const KivActiveLinkAction& record);
    [[nodiscard]] bool SetFromFilterRecord(const KivFilterAction& record);

    // Each replaces the action by one of its type holding a copy of the argument.
    [[nodiscard]] bool SetNone();
    [[nodiscard]] bool SetMessage(const CKivMessageStruct& message);
    // The message of a filter (no prompt pane); marks the action as a filter's.
    [[nodiscard]] bool SetFilterMessage(uint32_t type, uint32_t number, const char* text);
    [[nodiscard]] bool SetFieldAssignments(const CKivFieldAssignList& list);
    [[nodiscard]] bool SetProcessCommand(const char* command);
    [[nodiscard]] bool SetChangeField(uint32_t fieldId, const char* charMenu, const CKivPropList& props, uint32_t focus,
                        uint32_t accessOption, uint32_t option);
    [[nodiscard]] bool SetDde(const char* service, const char* topic, const char* item, uint32_t action, const char* file,
                const char* command);
    [[nodiscard]] bool SetMacro(const char* name, const char* text, const CKivMacroParmList& parms);
    // From KIV_ACTION_COMMAND_PARTS_VERSION on the command is decoded into its parts; false when
    // it does not decode (the action holds the command without parts).
    [[nodiscard]] bool SetServerCommand(const char* server, const char* command);
    [[nodiscard]] bool SetPushFields(const CKivPushFieldsList& list);
    [[nodiscard]] bool SetDirectSql(const CKivSQLStruct& sql);
    [[nodiscard]] bool SetOpenWindow(const CKivOpenDlgStruct& openDlg);
    [[nodiscard]] bool SetCommitChanges(const CKivCommitChangesStruct& commit);
    [[nodiscard]] bool SetCloseWindow(const CKivCloseWndStruct& closeWnd);
    [[nodiscard]] bool SetAutomation(const CKivAutomationStruct& automation);
    [[nodiscard]] bool SetGotoGuideLabel(const CKivGotoGuideLabelStruct& label);
    [[nodiscard]] bool SetCallGuide(const CKivCallGuideStruct& callGuide);
    [[nodiscard]] bool SetWait(const CKivWaitStruct& wait);
    [[nodiscard]] bool SetExitGuide(const CKivExitGuideStruct& exitGuide);
    [[nodiscard]] bool SetGotoAction(const CKivGotoActionStruct& gotoAction);
    [[nodiscard]] bool SetService(const CKivServiceStruct& service);

    void SetScrambleKey(uint32_t key) { m_scrambleKey = key; }
    void SetDefinitionVersion(uint32_t version) { m_definitionVersion = version; }
    uint32_t GetScrambleKey() const { return m_scrambleKey; }
    uint32_t GetDefinitionVersion() const { return m_definitionVersion; }

    // Reads one "   action {" or "   else {" block at the cursor, which then stands on the line
    // after the block's closing line. Problems go into status (type error); a refused block
    // records at least one entry.
    [[nodiscard]] bool ReadDefinition(char** cursor, CKivStatusList* status);
    [[nodiscard]] bool ReadDefinition(CKivTextCursor& cursor, CKivStatusList* status);

    // Fill a record that points into the action (valid while it is unchanged). False when the
    // action has no form in the record (the record then holds no action) or a part cannot be
    // written.
    bool ExportToActiveLinkApi(KivActiveLinkAction* record);
    bool ExportToFilterApi(KivFilterAction* record);

    uint32_t GetActionType() const { return m_type; }
    // Whether the action came from a filter's record.
    bool GetFlag() const { return m_filterForm; }
    // The payload of the given class, null when the action holds another (or none).
    template <class Payload>
    const Payload* GetPayload() const
    {
        const auto* held = std::get_if<std::unique_ptr<Payload>>(&m_payload);
        return held != nullptr ? held->get() : nullptr;
    }
    template <class Payload>
    Payload* GetPayload()
    {
        auto* held = std::get_if<std::unique_ptr<Payload>>(&m_payload);
        return held != nullptr ? held->get() : nullptr;
    }

    // The command of a process or server-command action; null for any other.
    const char* GetProcessCommand() const;
    // The parts of a change-field action; false (nothing filled) for any other.
    bool GetChangeFieldAction(CKivInternalId& fieldId, CKivNameType& charMenu, CKivPropList& props, uint32_t& focus,
                              uint32_t& accessOption, uint32_t& option) const;
    // The texts of a DDE action; null for any other.
    const char* GetDdeService() const;
    const char* GetDdeTopic() const;
    const char* GetDdeItem() const;
    const char* GetDdeFile() const;
    const char* GetDdeCommand() const;
    uint32_t GetDdeAction() const;

    [[nodiscard]] CKivListItemStruct* Clone(const CKivListItemStruct* source) const override;
    // Actions are written by the exports, never by the list machinery: false.
    [[nodiscard]] bool CopyTo(void* target) const override;

private:
    using Payload = std::variant<std::monostate, std::unique_ptr<CKivMessageStruct>,
                                 std::unique_ptr<CKivFieldAssignList>, std::unique_ptr<CGNString>,
                                 std::unique_ptr<CKivChangeFieldAction>, std::unique_ptr<CKivDDEStruct>,
                                 std::unique_ptr<CKivMacroAction>, std::unique_ptr<CKivServerCommandAction>,
                                 std::unique_ptr<CKivPushFieldsList>, std::unique_ptr<CKivSQLStruct>,
                                 std::unique_ptr<CKivOpenDlgStruct>, std::unique_ptr<CKivCommitChangesStruct>,
                                 std::unique_ptr<CKivCloseWndStruct>, std::unique_ptr<CKivAutomationStruct>,
                                 std::unique_ptr<CKivGotoGuideLabelStruct>, std::unique_ptr<CKivCallGuideStruct>,
                                 std::unique_ptr<CKivWaitStruct>, std::unique_ptr<CKivExitGuideStruct>,
                                 std::unique_ptr<CKivGotoActionStruct>, std::unique_ptr<CKivServiceStruct>>;

    // Replaces the action by one of the type holding payload; false, the action as it was,
    // for a payload that could not be made.
    template <class Part>
    bool Hold(uint32_t type, std::unique_ptr<Part> payload)
    {
        if (payload == nullptr) {
            return false;
        }
        m_payload = std::move(payload);
        m_type = type;
        return true;
    }
    // A payload list made from its API record; null when memory runs out.
    template <class Part, class Record>
    static std::unique_ptr<Part> MakeFromApi(const Record& record)
    {
        std::unique_ptr<Part> part = KivMakeUnique<Part>();
        if (part == nullptr || !part->SetFromApi(record)) {
            return nullptr;
        }
        return part;
    }
    // The payloads that both kinds of record carry: shared says whether the type is one of
    // them, the result whether it was taken.
    template <class Union>
    [[nodiscard]] bool SetSharedPayload(uint32_t type, const Union& u, bool& shared);
    template <class Union>
    bool ExportSharedPayload(Union& u, bool& written);
    void CopyFrom(const CKivActionStruct& other);

    // The action reader (kvfactntext.cpp).
    class CReader;
    friend class CReader;

    uint32_t m_type;
    bool m_filterForm;
    uint32_t m_definitionVersion;
    uint32_t m_scrambleKey;
    Payload m_payload;
};

// The actions or else actions of a workflow rule.
class CKivActionList : public CKivCoreList
{
public:
    CKivActionStruct* GetAt(int index) { return static_cast<CKivActionStruct*>(CKivCoreList::GetAt(index)); }
};
