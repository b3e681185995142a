// The "   action {" and "   else {" blocks of an active link's definition text.

#include <string_view>

#include "objectmodel/core/kvfcursor.h"
#include "objectmodel/definitions/kvfactn.h"
#include "objectmodel/definitions/kvfactnline.h"
#include "objectmodel/definitions/kvfdeftext.h"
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

} // namespace

// Reads one action block line by line. Each key's handler leaves the cursor on the line to look
// at next; a handler's false refuses the block.
class CKivActionStruct::CReader
{
public:
    CReader(CKivActionStruct& action, CKivTextCursor& cursor, CKivStatusList& status)
        : m_action(action)
        , m_cursor(cursor)
        , m_status(status)
        , m_ended(false)
    {
    }

    bool Read()
    {
        if (!At(kActionBlock) && !At(kElseBlock)) {
            return m_cursor.Fail();
        }
        NextLine();
        // A block cut off after its opening line has no line to read: refused, and says so.
        if (m_cursor.AtEnd()) {
            Fail(KIV_DEF_MALFORMED_VALUE);
            return m_cursor.Fail();
        }
        m_action.Clear();
        const int entries = m_status.GetCount();
        while (!m_cursor.AtEnd() && !m_ended) {
            if (!Step() || !m_cursor.IsOk()) {
                // A refused block always says why.
                if (m_status.GetCount() == entries) {
                    Fail(KIV_DEF_MALFORMED_VALUE);
                }
                return m_cursor.Fail();
            }
        }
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
    // A payload reader that starts at the value of the key's line, on a cursor of its own.
    template <class Part, class Reader>
    bool ReadFromValue(uint32_t type, Reader read);

    bool Fail(int32_t number)
    {
        m_status.AddStatus(number, CKivStatusStruct::kError);
        return false;
    }
    bool At(const char* key) const { return !m_cursor.AtEnd() && m_cursor.StartsWith(key); }
    // The value of the line at the cursor; the cursor does not move.
    CGNString Value() const
    {
        CKivTextCursor line = m_cursor;
        CGNString value;
        GetDefLineValue(line.ReadLine(), value);
        return value;
    }
    void NextLine() { m_cursor.ReadLine(); }
    unsigned Version() const { return m_action.m_definitionVersion; }
    // A value continued over lines with the key, or the line's own value; the cursor moves past.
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
    CKivTextCursor& m_cursor;
    CKivStatusList& m_status;
    bool m_ended;
};

bool CKivActionStruct::ReadDefinition(char** cursor, CKivStatusList* status)
{
    return KivReadAt<KivCursorEnd::kPastOnSuccessNullAtEnd>(cursor, [&](CKivTextCursor& text) { return ReadDefinition(text, status); });
}

bool CKivActionStruct::ReadDefinition(CKivTextCursor& cursor, CKivStatusList* status)
{
    if (!cursor.IsOk()) {
        return false;
    }
    CKivStatusList scratch;
    return CReader(*this, cursor, status != nullptr ? *status : scratch).Read();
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
            // A flag, as the records carry it.
            change->focus = OSAtoi32(Value()) != 0 ? 1 : 0;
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
        if (!ReadFromValue<CKivOpenDlgStruct>(KIV_ACTION_OPEN_WINDOW, [this](CKivOpenDlgStruct& open, CKivTextCursor& at) {
                return open.ReadDefinition(at, &m_status, Version());
            })) {
            return false;
        }
    } else if (At(kServiceServerKey)) {
        if (!ReadFromValue<CKivServiceStruct>(KIV_ACTION_SERVICE, [this](CKivServiceStruct& service, CKivTextCursor& at) {
                return service.ReadDefinition(at, &m_status, Version());
            })) {
            return false;
        }
    } else if (At(kCommitChangesKey)) {
        // The value is not read: the action has no payload.
        if (m_action.m_type != KIV_ACTION_COMMIT_CHANGES) {
            m_action.Clear();
            m_action.m_type = KIV_ACTION_COMMIT_CHANGES;
        }
    } else if (At(kCloseWindowKey)) {
        if (!ReadFromValue<CKivCloseWndStruct>(KIV_ACTION_CLOSE_WINDOW, [this](CKivCloseWndStruct& close, CKivTextCursor& at) {
                return close.ReadDefinition(at, &m_status);
            })) {
            return false;
        }
    } else if (At(CKivCallGuideStruct::kKey)) {
        // The call-guide reader stops at the block's closing line.
        return Start<CKivCallGuideStruct>(KIV_ACTION_CALL_GUIDE)->ReadDefinition(m_cursor, &m_status, Version());
    } else if (At(CKivWaitStruct::kKey)) {
        // These readers leave the cursor on the closing line, which then ends the block.
        return Start<CKivWaitStruct>(KIV_ACTION_WAIT)->ReadDefinition(m_cursor);
    } else if (At(CKivExitGuideStruct::kKey)) {
        return Start<CKivExitGuideStruct>(KIV_ACTION_EXIT_GUIDE)->ReadDefinition(m_cursor);
    } else if (At(CKivGotoGuideLabelStruct::kKey)) {
        return Start<CKivGotoGuideLabelStruct>(KIV_ACTION_GOTO_GUIDE_LABEL)->ReadDefinition(m_cursor);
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
        return Start<CKivAutomationStruct>(KIV_ACTION_AUTOMATION)->ReadDefinition(m_cursor) ||
               Fail(KIV_DEF_MALFORMED_VALUE);
    } else if (At(kGotoActionKey)) {
        ReadGotoAction();
    }
    NextLine();
    return true;
}

template <class Part, class Reader>
bool CKivActionStruct::CReader::ReadFromValue(uint32_t type, Reader read)
{
    CKivTextCursor value = m_cursor;
    value.SkipBytes(kDefKeyWidth);
    return read(*Start<Part>(type), value);
}

CGNString CKivActionStruct::CReader::TakeContinued(const char* key)
{
    CGNString value;
    if (ReadContinuedValue(m_cursor, value, key)) {
        value = CGNString(value.CStr() + kDefKeyWidth);
    } else {
        value = Value();
        NextLine();
    }
    return value;
}

// "count\name" counted, one backslash, then the parameter's value to the end of the line.
bool CKivActionStruct::CReader::ReadMacroParameter()
{
    auto* macro = Continue<CKivMacroAction>(KIV_ACTION_MACRO);
    if (macro == nullptr) {
        return false;
    }
    const CGNString value = Value();
    CKivTextCursor fields(value.CStr(), static_cast<std::size_t>(value.GetLength()));
    const std::string_view name = fields.ReadCounted();
    if (!fields.IsOk()) {
        return Fail(KIV_DEF_MALFORMED_TEXT);
    }
    fields.Skip('\\');
    CGNString text;
    text.CopyNBytes(name.data(), static_cast<int>(name.size()));
    CKivMacroParmStruct parm;
    parm.SetName(text);
    const std::string_view rest = fields.GetRest();
    text.CopyNBytes(rest.data(), static_cast<int>(rest.size()));
    parm.SetValue(text);
    return macro->parms.Add(parm);
}

// The properties of one line's value.
bool CKivActionStruct::CReader::ReadDisplayProps()
{
    auto* change = Start<CKivChangeFieldAction>(KIV_ACTION_CHANGE_FIELD);
    const CGNString value = Value();
    CKivTextCursor props(value.CStr(), static_cast<std::size_t>(value.GetLength()));
    if (!change->props.ReadDefinition(props)) {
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
        CKivTextCursor cipher(text.CStr(), static_cast<std::size_t>(text.GetLength()));
        CGNString plain;
        if (ReadEncryptedDefValue(cipher, m_action.m_scrambleKey, nullptr, plain) != 0) {
            return Fail(KIV_DEF_MALFORMED_VALUE);
        }
        text = plain;
    } else {
        DecodeDefLineBreaks(text);
    }
    CKivTextCursor entryText(text.CStr(), static_cast<std::size_t>(text.GetLength()));
    Entry entry;
    if (!entry.ReadDefinition(entryText, m_status, Version())) {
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
    m_cursor.SkipBytes(kDefKeyWidth);
    if (!Start<CKivSQLStruct>(KIV_ACTION_DIRECT_SQL)->ReadDirectSql(m_cursor, m_status, Version())) {
        return false;
    }
    NextLine();
    return true;
}

bool CKivActionStruct::CReader::ReadEncryptedSql()
{
    CGNString plain;
    if (ReadEncryptedDefValue(m_cursor, m_action.m_scrambleKey, kEncryptSqlKey, plain) != 0 || plain.IsEmpty()) {
        return Fail(KIV_DEF_MALFORMED_VALUE);
    }
    CKivTextCursor sql(plain.CStr(), static_cast<std::size_t>(plain.GetLength()));
    return Start<CKivSQLStruct>(KIV_ACTION_DIRECT_SQL)->ReadDirectSql(sql, m_status, Version());
}

// The first command of a block is kept.
bool CKivActionStruct::CReader::ReadCommand(bool enciphered)
{
    CGNString command;
    if (enciphered) {
        if (ReadEncryptedDefValue(m_cursor, m_action.m_scrambleKey, kEncryptCommandKey, command) != 0) {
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
    if (m_action.m_type != KIV_ACTION_PROCESS && !m_action.SetProcessCommand(command)) {
        return Fail(KIV_MSG_NO_MEMORY);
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
