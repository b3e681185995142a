// The "   action {" and "   else {" blocks of an active link's definition text.

#include <cstring>
#include <string>

#include "objectmodel/definitions/kvfactn.h"
#include "objectmodel/definitions/kvfactnline.h"
#include "objectmodel/definitions/kvfdeftext.h"
#include "objectmodel/objects/kvfdecode.h"
#include "platform/kivapi/kivtext.h"
#include "platform/ncmn/gnnumber.h"

namespace {

constexpr char kActionBlock[] = "   action {";
constexpr char kElseBlock[] = "   else {";

constexpr char kMessageTypeKey[] = "      message-type: ";
constexpr char kMessageNumKey[] = "      message-num : ";
constexpr char kMessageTextKey[] = "      message-text: ";
constexpr char kMessagePaneKey[] = "      message-pane: ";
constexpr char kMacroNameKey[] = "      macro-name  : ";
constexpr char kMacroTextKey[] = "      macro-text  : ";
constexpr char kMacroParmsKey[] = "      macro-parms : ";
constexpr char kFieldIdKey[] = "      id          : ";
constexpr char kCharMenuKey[] = "      char-menu   : ";
constexpr char kFocusKey[] = "      focus       : ";
constexpr char kAccessKey[] = "      access-opt  : ";
constexpr char kOptionKey[] = "      option      : ";
constexpr char kDisplayPropKey[] = "   display-prop   : ";
constexpr char kOpenServerKey[] = "      open-server : ";
constexpr char kServiceServerKey[] = "   service-server : ";
constexpr char kCommitChangesKey[] = "    commit_changes: ";
constexpr char kCloseWindowKey[] = "      close-wnd   : ";
constexpr char kSetFieldKey[] = "      set-field   : ";
constexpr char kEncryptSetFieldKey[] = " encrypt-set-field: ";
constexpr char kPushFieldKey[] = "      push-field  : ";
constexpr char kDirectSqlKey[] = "      direct-sql  : ";
constexpr char kEncryptSqlKey[] = "      encrypt-sql : ";
constexpr char kDdeServiceKey[] = "      dde-service : ";
constexpr char kDdeTopicKey[] = "      dde-topic   : ";
constexpr char kDdeActionKey[] = "      dde-action  : ";
constexpr char kDdeFileKey[] = "      dde-file    : ";
constexpr char kDdeCommandKey[] = "      dde-command : ";
constexpr char kDdeItemKey[] = "      dde-item    : ";
constexpr char kCommandKey[] = "      command     : ";
constexpr char kEncryptCommandKey[] = "    encrypt-cmd   : ";
constexpr char kAutomationKey[] = "      auto-server : ";
constexpr char kGotoActionKey[] = "      goto action : ";

// A changeable copy of the text, for the readers that take char**.
std::string Writable(const CGNString& text)
{
    return std::string(text.CStr());
}

} // namespace

// Reads one action block line by line. Each key's handler leaves m_line on the line to look at
// next; a handler's false refuses the block.
class CKivActionStruct::CReader
{
public:
    CReader(CKivActionStruct& action, CKivStatusList& status)
        : m_action(action)
        , m_status(status)
        , m_line(nullptr)
        , m_ended(false)
    {
    }

    bool Read(char** cursor)
    {
        if (cursor == nullptr || *cursor == nullptr ||
            !(DefLineStartsWith(*cursor, kActionBlock) || DefLineStartsWith(*cursor, kElseBlock))) {
            return false;
        }
        m_line = NextDefLine(*cursor);
        if (m_line == nullptr) {
            return false;
        }
        m_action.Clear();
        const int entries = m_status.GetCount();
        while (m_line != nullptr && *m_line != '\0' && !m_ended) {
            if (!Step()) {
                // A refused block always says why.
                if (m_status.GetCount() == entries) {
                    Fail(KIV_DEF_MALFORMED_VALUE);
                }
                return false;
            }
        }
        *cursor = m_line;
        return true;
    }

private:
    bool Step();
    bool ReadMacroParameter();
    bool ReadDisplayProps();
    bool ReadSetField(bool enciphered);
    template <class List, class Entry>
    bool ReadGroupedEntry(uint32_t type, const char* key, bool enciphered);
    bool ReadDirectSql();
    bool ReadEncryptedSql();
    bool ReadCommand(bool enciphered);
    void ReadGotoAction();
    // One-line guide payloads that must end their block.
    template <class Part>
    bool ReadLastLine(uint32_t type);

    bool Fail(int32_t number)
    {
        m_status.AddStatus(number, CKivStatusStruct::kError);
        return false;
    }
    bool At(const char* key) const { return DefLineStartsWith(m_line, key); }
    CGNString Value() const
    {
        CGNString value;
        GetDefLineValue(m_line, value);
        return value;
    }
    void NextLine() { m_line = NextDefLine(m_line); }
    unsigned Version() const { return m_action.m_definitionVersion; }
    // A value continued over lines with the key, or the line's own value; m_line moves past.
    CGNString TakeContinued(const char* key);

    // The first key of a kind starts it: an action of another type is emptied and given the
    // kind's empty payload; an action of the kind keeps its payload.
    template <class Part>
    Part* Start(uint32_t type)
    {
        if (m_action.m_type != type || m_action.GetPayload<Part>() == nullptr) {
            m_action.Hold(type, std::make_unique<Part>());
        }
        return m_action.GetPayload<Part>();
    }
    // The other keys of a kind need the kind started: refused otherwise.
    template <class Part>
    Part* Continue(uint32_t type)
    {
        Part* part = m_action.m_type == type ? m_action.GetPayload<Part>() : nullptr;
        if (part == nullptr) {
            Fail(KIV_DEF_MALFORMED_VALUE);
        }
        return part;
    }

    CKivActionStruct& m_action;
    CKivStatusList& m_status;
    char* m_line;
    bool m_ended;
};

bool CKivActionStruct::ReadDefinition(char** cursor, CKivStatusList* status)
{
    CKivStatusList scratch;
    return CReader(*this, status != nullptr ? *status : scratch).Read(cursor);
}

bool CKivActionStruct::CReader::Step()
{
    if (At(kMessageTypeKey)) {
        Start<CKivMessageStruct>(KIV_ACTION_MESSAGE)->SetMessageType(static_cast<uint32_t>(OSAtoi32(Value())));
    } else if (At(kMessageNumKey) || At(kMessageTextKey) || At(kMessagePaneKey)) {
        auto* message = Continue<CKivMessageStruct>(KIV_ACTION_MESSAGE);
        if (message == nullptr) {
            return false;
        }
        if (At(kMessageNumKey)) {
            message->SetMessageNumber(static_cast<uint32_t>(OSAtoi32(Value())));
        } else if (At(kMessageTextKey)) {
            AppendDefMessageText(*message, Value());
        } else {
            message->SetPaneFlag(static_cast<unsigned char>(OSAtoi32(Value())) != 0);
        }
    } else if (At(kMacroNameKey)) {
        Start<CKivMacroAction>(KIV_ACTION_MACRO)->name.SetName(Value());
    } else if (At(kMacroTextKey)) {
        auto* macro = Continue<CKivMacroAction>(KIV_ACTION_MACRO);
        if (macro == nullptr) {
            return false;
        }
        CGNString part = Value();
        DecodeDefMacroText(part);
        macro->text += part;
    } else if (At(kMacroParmsKey)) {
        if (!ReadMacroParameter()) {
            return false;
        }
    } else if (At(kFieldIdKey)) {
        Start<CKivChangeFieldAction>(KIV_ACTION_CHANGE_FIELD)->fieldId.SetId(OSStrToUInt32(Value()));
    } else if (At(kCharMenuKey) || At(kFocusKey) || At(kAccessKey) || At(kOptionKey)) {
        auto* change = Continue<CKivChangeFieldAction>(KIV_ACTION_CHANGE_FIELD);
        if (change == nullptr) {
            return false;
        }
        if (At(kCharMenuKey)) {
            change->charMenu.SetName(Value());
        } else if (At(kFocusKey)) {
            change->focus = static_cast<uint32_t>(OSAtoi32(Value()));
        } else if (At(kAccessKey)) {
            change->accessOption = CKivChangeFieldAction::AccessFromRecord(static_cast<uint32_t>(OSAtoi32(Value())));
        } else {
            change->option = static_cast<uint32_t>(OSAtoi32(Value()));
        }
    } else if (At(kDefActionBlockEnd)) {
        NextLine();
        m_ended = true;
        return true;
    } else if (At(kDisplayPropKey)) {
        return ReadDisplayProps();
    } else if (At(kOpenServerKey)) {
        // The open-window lines that follow are skipped by this loop as lines of no key.
        if (!Start<CKivOpenDlgStruct>(KIV_ACTION_OPEN_WINDOW)->ReadDefinition(m_line + kDefKeyWidth, &m_status, Version())) {
            return false;
        }
    } else if (At(kServiceServerKey)) {
        if (!Start<CKivServiceStruct>(KIV_ACTION_SERVICE)->ReadDefinition(m_line + kDefKeyWidth, &m_status, Version())) {
            return false;
        }
    } else if (At(kCommitChangesKey)) {
        // The value is not read: the action has no payload.
        if (m_action.m_type != KIV_ACTION_COMMIT_CHANGES) {
            m_action.Clear();
            m_action.m_type = KIV_ACTION_COMMIT_CHANGES;
        }
    } else if (At(kCloseWindowKey)) {
        if (!Start<CKivCloseWndStruct>(KIV_ACTION_CLOSE_WINDOW)->ReadDefinition(m_line + kDefKeyWidth, &m_status)) {
            return false;
        }
    } else if (CKivCallGuideStruct::IsDefinitionKey(m_line)) {
        // The call-guide reader stops at the block's closing line.
        return Start<CKivCallGuideStruct>(KIV_ACTION_CALL_GUIDE)->ReadDefinition(&m_line, &m_status, Version());
    } else if (CKivWaitStruct::IsDefinitionKey(m_line)) {
        return ReadLastLine<CKivWaitStruct>(KIV_ACTION_WAIT);
    } else if (CKivExitGuideStruct::IsDefinitionKey(m_line)) {
        return ReadLastLine<CKivExitGuideStruct>(KIV_ACTION_EXIT_GUIDE);
    } else if (CKivGotoGuideLabelStruct::IsDefinitionKey(m_line)) {
        return ReadLastLine<CKivGotoGuideLabelStruct>(KIV_ACTION_GOTO_GUIDE_LABEL);
    } else if (At(kSetFieldKey) || At(kEncryptSetFieldKey)) {
        return ReadSetField(At(kEncryptSetFieldKey));
    } else if (At(kPushFieldKey)) {
        return ReadGroupedEntry<CKivPushFieldsList, CKivPushFieldsStruct>(KIV_ACTION_PUSH_FIELDS, kPushFieldKey, false);
    } else if (At(kDirectSqlKey)) {
        return ReadDirectSql();
    } else if (At(kEncryptSqlKey)) {
        return ReadEncryptedSql();
    } else if (At(kDdeServiceKey)) {
        Start<CKivDDEStruct>(KIV_ACTION_DDE)->SetService(Value());
    } else if (At(kDdeTopicKey)) {
        Start<CKivDDEStruct>(KIV_ACTION_DDE)->SetTopic(Value());
    } else if (At(kDdeActionKey)) {
        Start<CKivDDEStruct>(KIV_ACTION_DDE)->SetAction(static_cast<uint32_t>(OSAtoi32(Value())));
    } else if (At(kDdeFileKey)) {
        Start<CKivDDEStruct>(KIV_ACTION_DDE)->SetFile(TakeContinued(kDdeFileKey));
        return true;
    } else if (At(kDdeCommandKey)) {
        CGNString command = TakeContinued(kDdeCommandKey);
        DecodeDefLineBreaks(command);
        command.ClientFormat();
        Start<CKivDDEStruct>(KIV_ACTION_DDE)->SetCommand(command);
        return true;
    } else if (At(kDdeItemKey)) {
        CGNString item = Value();
        DecodeDefLineBreaks(item);
        item.ClientFormat();
        Start<CKivDDEStruct>(KIV_ACTION_DDE)->SetItem(item);
    } else if (At(kCommandKey) || At(kEncryptCommandKey)) {
        return ReadCommand(At(kEncryptCommandKey));
    } else if (At(kAutomationKey)) {
        // The automation reader leaves the cursor on the first line after its lines.
        return Start<CKivAutomationStruct>(KIV_ACTION_AUTOMATION)->ReadDefinition(&m_line) ||
               Fail(KIV_DEF_MALFORMED_VALUE);
    } else if (At(kGotoActionKey)) {
        ReadGotoAction();
    }
    NextLine();
    return true;
}

CGNString CKivActionStruct::CReader::TakeContinued(const char* key)
{
    CGNString value;
    char* line = m_line;
    if (ReadContinuedValue(&line, value, key)) {
        value = CGNString(value.CStr() + kDefKeyWidth);
        m_line = line;
    } else {
        value = Value();
        NextLine();
    }
    return value;
}

template <class Part>
bool CKivActionStruct::CReader::ReadLastLine(uint32_t type)
{
    // The reader leaves the cursor on the closing line, which then ends the block.
    return Start<Part>(type)->ReadDefinition(&m_line);
}

// "count\name" counted, one backslash, then the parameter's value to the end of the line.
bool CKivActionStruct::CReader::ReadMacroParameter()
{
    auto* macro = Continue<CKivMacroAction>(KIV_ACTION_MACRO);
    if (macro == nullptr) {
        return false;
    }
    const CGNString value = Value();
    const char* p = value.CStr();
    const char* name = nullptr;
    int32_t length = 0;
    if (!KivReadCountedText(&p, &name, &length)) {
        return Fail(KIV_DEF_BAD_COUNTED_TEXT);
    }
    CGNString parmName;
    parmName.CopyNBytes(name, length);
    if (*p == '\\') {
        ++p;
    }
    CKivMacroParmStruct parm;
    parm.SetName(parmName);
    parm.SetValue(p);
    return macro->parms.Add(parm);
}

// The properties of one line's value.
bool CKivActionStruct::CReader::ReadDisplayProps()
{
    auto* change = Start<CKivChangeFieldAction>(KIV_ACTION_CHANGE_FIELD);
    std::string value = Writable(Value());
    char* at = value.data();
    if (!change->props.ReadDefinition(&at)) {
        return Fail(KIV_DEF_MALFORMED_VALUE);
    }
    NextLine();
    return true;
}

// One field assignment; the enciphered key is taken at every version.
bool CKivActionStruct::CReader::ReadSetField(bool enciphered)
{
    if (!enciphered && Version() >= KIV_ACTION_ENCIPHERED_KEYS_VERSION) {
        return Fail(KIV_DEF_MALFORMED_VALUE);
    }
    return ReadGroupedEntry<CKivFieldAssignList, CKivFieldAssignStruct>(
        KIV_ACTION_SET_FIELDS, enciphered ? kEncryptSetFieldKey : kSetFieldKey, enciphered);
}

// One entry of a set-fields or push-fields list: the lines of the key whose values begin with
// the same group number are joined (the part after each value's first backslash), deciphered
// or given their line breaks, and read as one entry. Group 0 empties the list first.
template <class List, class Entry>
bool CKivActionStruct::CReader::ReadGroupedEntry(uint32_t type, const char* key, bool enciphered)
{
    const int32_t group = OSAtoi32(Value());
    if (group == 0 && m_action.m_type == type) {
        if (auto* list = m_action.GetPayload<List>()) {
            list->Free(true);
        }
    }
    CGNString text;
    do {
        const CGNString value = Value();
        const int separator = value.Find('\\');
        if (separator < 0) {
            return Fail(KIV_DEF_MALFORMED_VALUE);
        }
        text += value.CStr() + separator + 1;
        NextLine();
    } while (At(key) && OSAtoi32(Value()) == group);
    if (enciphered) {
        std::string cipher = Writable(text);
        char* at = cipher.data();
        if (ReadEncryptedDefValue(&at, m_action.m_scrambleKey, nullptr, text) != 0) {
            return Fail(KIV_DEF_MALFORMED_VALUE);
        }
    } else {
        DecodeDefLineBreaks(text);
    }
    std::string entryText = Writable(text);
    char* at = entryText.data();
    Entry entry;
    if (!entry.ReadDefinition(&at, m_status, Version())) {
        return false;
    }
    return Start<List>(type)->Add(entry);
}

// The older, plain direct-SQL value; its command may continue over further lines of the key.
bool CKivActionStruct::CReader::ReadDirectSql()
{
    if (Version() >= KIV_ACTION_ENCIPHERED_KEYS_VERSION) {
        return Fail(KIV_DEF_MALFORMED_VALUE);
    }
    char* at = m_line + kDefKeyWidth;
    if (!Start<CKivSQLStruct>(KIV_ACTION_DIRECT_SQL)->ReadDirectSql(&at, m_status, Version())) {
        return false;
    }
    m_line = NextDefLine(at);
    return true;
}

bool CKivActionStruct::CReader::ReadEncryptedSql()
{
    CGNString plain;
    if (ReadEncryptedDefValue(&m_line, m_action.m_scrambleKey, kEncryptSqlKey, plain) != 0 || plain.IsEmpty()) {
        return Fail(KIV_DEF_MALFORMED_VALUE);
    }
    std::string sql = Writable(plain);
    char* at = sql.data();
    return Start<CKivSQLStruct>(KIV_ACTION_DIRECT_SQL)->ReadDirectSql(&at, m_status, Version());
}

// The first command of a block is kept.
bool CKivActionStruct::CReader::ReadCommand(bool enciphered)
{
    CGNString command;
    if (enciphered) {
        if (ReadEncryptedDefValue(&m_line, m_action.m_scrambleKey, kEncryptCommandKey, command) != 0) {
            return Fail(KIV_DEF_MALFORMED_VALUE);
        }
    } else {
        if (Version() >= KIV_ACTION_ENCIPHERED_KEYS_VERSION) {
            return Fail(KIV_DEF_MALFORMED_VALUE);
        }
        command = TakeContinued(kCommandKey);
        DecodeDefLineBreaks(command);
    }
    command.ClientFormat();
    if (m_action.m_type != KIV_ACTION_PROCESS) {
        m_action.SetProcessCommand(command);
    }
    return true;
}

// "tag" or "tag\value".
void CKivActionStruct::CReader::ReadGotoAction()
{
    auto* gotoAction = Start<CKivGotoActionStruct>(KIV_ACTION_GOTO_ACTION);
    const CGNString value = Value();
    gotoAction->SetTag(OSStrToUInt32(value));
    const int separator = value.Find('\\');
    if (separator >= 0) {
        gotoAction->SetValue(OSStrToUInt32(value.CStr() + separator + 1));
    }
}
