#include "objectmodel/definitions/kvfactn.h"

#include <cstring>
#include <new>

#include "platform/ncmn/gnassert.h"

namespace {

const char* const kSource = "kvfactn";

// Lines that the assertion reports name for the refused codes and types.
constexpr int kLineActiveLinkCode = 328;
constexpr int kLineFilterCode = 398;
constexpr int kLineServerCommandExport = 1707;
constexpr int kLineReservedExport = 1743;
constexpr int kLineReservedFilterExport = 1848;
constexpr int kLineFilterExport = 1873;

void Report(int line)
{
    CGNAssert::Instance()->cgnassert(0, kSource, line);
}

// Access options: the record's 1 to 3 (0 no change) against the action's 0 to 3 (3 no change).
uint32_t AccessFromApi(uint32_t option)
{
    switch (option) {
    case 1:
        return 0;
    case 3:
        return 1;
    case 2:
        return 2;
    default:
        return 3;
    }
}

uint32_t AccessToApi(uint32_t option)
{
    switch (option) {
    case 0:
        return 1;
    case 1:
        return 3;
    case 2:
        return 2;
    default:
        return 0;
    }
}

char* Text(const CGNString& text)
{
    return const_cast<char*>(text.CStr());
}

// A text of a DDE payload, null for any other action.
template <class Getter>
const char* DdeText(const CKivDDEStruct* dde, Getter getter)
{
    return dde != nullptr ? (dde->*getter)().CStr() : nullptr;
}

} // namespace

// ---- CKivGotoActionStruct ----

void CKivGotoActionStruct::CopyTo(KivGotoActionStruct* record) const
{
    if (record != nullptr) {
        record->tag = m_tag;
        record->fieldIdOrValue = m_value;
    }
}

// ---- CKivServerCommandAction ----

CKivServerCommandAction::CKivServerCommandAction(const CKivServerCommandAction& other)
{
    Set(other.m_server.GetName(), other.m_command, other.m_parts.IsHeld());
}

bool CKivServerCommandAction::Set(const char* server, const CGNString& command, bool decodeParts)
{
    m_server.SetName(server);
    m_command = command;
    m_parts.Release();
    return !decodeParts || m_parts.Decode(m_command, CKivCommandParts::kMaxNumbers);
}

// ---- CKivActionStruct ----

CKivActionStruct::CKivActionStruct()
    : CKivListItemStruct(0)
    , m_type(KIV_ACTION_NONE)
    , m_filterForm(false)
    , m_definitionVersion(0)
    , m_scrambleKey(0)
{
}

CKivActionStruct::CKivActionStruct(const KivActiveLinkAction* record)
    : CKivActionStruct()
{
    if (record != nullptr) {
        SetFromActiveLinkRecord(*record);
    }
}

CKivActionStruct::CKivActionStruct(const KivFilterAction* record, bool filterForm)
    : CKivActionStruct()
{
    m_filterForm = filterForm;
    if (record != nullptr) {
        SetFromFilterRecord(*record);
    }
}

CKivActionStruct::CKivActionStruct(const CKivActionStruct& other)
    : CKivListItemStruct(other)
    , m_type(KIV_ACTION_NONE)
    , m_filterForm(false)
    , m_definitionVersion(0)
    , m_scrambleKey(0)
{
    CopyFrom(other);
}

CKivActionStruct& CKivActionStruct::operator=(const CKivActionStruct& other)
{
    if (this != &other) {
        CopyFrom(other);
    }
    return *this;
}

CKivActionStruct::~CKivActionStruct() = default;

void CKivActionStruct::CopyFrom(const CKivActionStruct& other)
{
    // The copy is made before the held payload goes: other may hold this action's parts.
    Payload copy;
    std::visit(
        [&copy](const auto& held) {
            using Held = std::decay_t<decltype(held)>;
            if constexpr (!std::is_same_v<Held, std::monostate>) {
                if (held) {
                    copy = std::make_unique<typename Held::element_type>(*held);
                }
            }
        },
        other.m_payload);
    m_payload = std::move(copy);
    m_type = other.m_type;
    m_filterForm = other.m_filterForm;
    m_definitionVersion = other.m_definitionVersion;
    m_scrambleKey = other.m_scrambleKey;
}

void CKivActionStruct::Clear()
{
    m_payload = std::monostate();
    m_type = KIV_ACTION_NONE;
}

bool CKivActionStruct::SetNone()
{
    Clear();
    return true;
}

bool CKivActionStruct::SetMessage(const CKivMessageStruct& message)
{
    m_filterForm = false;
    return Hold(KIV_ACTION_MESSAGE, std::make_unique<CKivMessageStruct>(message));
}

bool CKivActionStruct::SetFilterMessage(uint32_t type, uint32_t number, const char* text)
{
    auto message = std::make_unique<CKivMessageStruct>();
    message->SetMessageType(type);
    message->SetMessageNumber(number);
    message->SetMessageText(text);
    m_filterForm = true;
    return Hold(KIV_ACTION_MESSAGE, std::move(message));
}

bool CKivActionStruct::SetFieldAssignments(const CKivFieldAssignList& list)
{
    return Hold(KIV_ACTION_SET_FIELDS, std::make_unique<CKivFieldAssignList>(list));
}

bool CKivActionStruct::SetProcessCommand(const char* command)
{
    return Hold(KIV_ACTION_PROCESS, std::make_unique<CGNString>(command));
}

bool CKivActionStruct::SetChangeField(uint32_t fieldId, const char* charMenu, const CKivPropList& props,
                                      uint32_t focus, uint32_t accessOption, uint32_t option)
{
    auto change = std::make_unique<CKivChangeFieldAction>();
    change->fieldId.SetId(fieldId);
    change->charMenu.SetName(charMenu);
    change->props = props;
    change->focus = focus;
    change->accessOption = accessOption;
    change->option = option;
    return Hold(KIV_ACTION_CHANGE_FIELD, std::move(change));
}

bool CKivActionStruct::SetDde(const char* service, const char* topic, const char* item, uint32_t action,
                              const char* file, const char* command)
{
    auto dde = std::make_unique<CKivDDEStruct>();
    dde->SetService(service);
    dde->SetTopic(topic);
    dde->SetItem(item);
    dde->SetAction(action);
    dde->SetFile(file);
    dde->SetCommand(command);
    return Hold(KIV_ACTION_DDE, std::move(dde));
}

bool CKivActionStruct::SetMacro(const char* name, const char* text, const CKivMacroParmList& parms)
{
    auto macro = std::make_unique<CKivMacroAction>();
    macro->name.SetName(name);
    macro->text = text;
    if (macro->parms.CKivCoreList::operator=(parms) == nullptr) {
        // A parameter could not be copied: the macro keeps its name only.
        macro->parms.Free(true);
        macro->text.Empty();
        Hold(KIV_ACTION_MACRO, std::move(macro));
        return false;
    }
    return Hold(KIV_ACTION_MACRO, std::move(macro));
}

bool CKivActionStruct::SetServerCommand(const char* server, const char* command)
{
    auto serverCommand = std::make_unique<CKivServerCommandAction>();
    const bool decoded =
        serverCommand->Set(server, command, m_definitionVersion >= KIV_ACTION_COMMAND_PARTS_VERSION);
    Hold(KIV_ACTION_SERVER_COMMAND, std::move(serverCommand));
    return decoded;
}

bool CKivActionStruct::SetPushFields(const CKivPushFieldsList& list)
{
    return Hold(KIV_ACTION_PUSH_FIELDS, std::make_unique<CKivPushFieldsList>(list));
}

bool CKivActionStruct::SetDirectSql(const CKivSQLStruct& sql)
{
    return Hold(KIV_ACTION_DIRECT_SQL, std::make_unique<CKivSQLStruct>(sql));
}

bool CKivActionStruct::SetOpenWindow(const CKivOpenDlgStruct& openDlg)
{
    return Hold(KIV_ACTION_OPEN_WINDOW, std::make_unique<CKivOpenDlgStruct>(openDlg));
}

bool CKivActionStruct::SetCommitChanges(const CKivCommitChangesStruct& commit)
{
    return Hold(KIV_ACTION_COMMIT_CHANGES, std::make_unique<CKivCommitChangesStruct>(commit));
}

bool CKivActionStruct::SetCloseWindow(const CKivCloseWndStruct& closeWnd)
{
    return Hold(KIV_ACTION_CLOSE_WINDOW, std::make_unique<CKivCloseWndStruct>(closeWnd));
}

bool CKivActionStruct::SetAutomation(const CKivAutomationStruct& automation)
{
    return Hold(KIV_ACTION_AUTOMATION, std::make_unique<CKivAutomationStruct>(automation));
}

bool CKivActionStruct::SetGotoGuideLabel(const CKivGotoGuideLabelStruct& label)
{
    return Hold(KIV_ACTION_GOTO_GUIDE_LABEL, std::make_unique<CKivGotoGuideLabelStruct>(label));
}

bool CKivActionStruct::SetCallGuide(const CKivCallGuideStruct& callGuide)
{
    return Hold(KIV_ACTION_CALL_GUIDE, std::make_unique<CKivCallGuideStruct>(callGuide));
}

bool CKivActionStruct::SetWait(const CKivWaitStruct& wait)
{
    return Hold(KIV_ACTION_WAIT, std::make_unique<CKivWaitStruct>(wait));
}

bool CKivActionStruct::SetExitGuide(const CKivExitGuideStruct& exitGuide)
{
    return Hold(KIV_ACTION_EXIT_GUIDE, std::make_unique<CKivExitGuideStruct>(exitGuide));
}

bool CKivActionStruct::SetGotoAction(const CKivGotoActionStruct& gotoAction)
{
    return Hold(KIV_ACTION_GOTO_ACTION, std::make_unique<CKivGotoActionStruct>(gotoAction));
}

bool CKivActionStruct::SetService(const CKivServiceStruct& service)
{
    return Hold(KIV_ACTION_SERVICE, std::make_unique<CKivServiceStruct>(service));
}

// ---- from the client API's records ----

bool CKivActionStruct::SetFromActiveLinkRecord(const KivActiveLinkAction& record)
{
    const auto& u = record.u;
    switch (record.action) {
    case KIV_AL_ACTION_NONE:
        return SetNone();
    case KIV_AL_ACTION_MACRO: {
        CKivMacroParmList parms;
        for (uint32_t i = 0; u.macro.macroParms.parms != nullptr && i < u.macro.macroParms.numItems; ++i) {
            CKivMacroParmStruct parm;
            parm.SetName(u.macro.macroParms.parms[i].name);
            parm.SetValue(u.macro.macroParms.parms[i].value);
            parms.Add(parm);
        }
        return SetMacro(u.macro.macroName, u.macro.macroText, parms);
    }
    case KIV_AL_ACTION_SET_FIELDS:
        return Hold(KIV_ACTION_SET_FIELDS, std::make_unique<CKivFieldAssignList>(u.setFields));
    case KIV_AL_ACTION_PROCESS:
        return SetProcessCommand(u.process);
    case KIV_AL_ACTION_MESSAGE: {
        auto message = std::make_unique<CKivMessageStruct>();
        message->SetFromApi(&u.message);
        return Hold(KIV_ACTION_MESSAGE, std::move(message));
    }
    case KIV_AL_ACTION_CHANGE_FIELD: {
        auto change = std::make_unique<CKivChangeFieldAction>();
        change->option = u.characteristics.option;
        change->fieldId.SetId(u.characteristics.fieldId);
        change->charMenu.SetName(u.characteristics.charMenu);
        change->props.SetFromApi(u.characteristics.props);
        change->focus = u.characteristics.focus != 0 ? 1 : 0;
        change->accessOption = AccessFromApi(u.characteristics.accessOption);
        return Hold(KIV_ACTION_CHANGE_FIELD, std::move(change));
    }
    case KIV_AL_ACTION_DDE: {
        auto dde = std::make_unique<CKivDDEStruct>();
        dde->SetFromApi(u.dde);
        return Hold(KIV_ACTION_DDE, std::move(dde));
    }
    case KIV_AL_ACTION_PUSH_FIELDS:
        return Hold(KIV_ACTION_PUSH_FIELDS, std::make_unique<CKivPushFieldsList>(u.pushFields));
    case KIV_AL_ACTION_SQL:
        return Hold(KIV_ACTION_DIRECT_SQL, std::make_unique<CKivSQLStruct>(u.sqlCommand));
    case KIV_AL_ACTION_AUTOMATION:
        return Hold(KIV_ACTION_AUTOMATION, std::make_unique<CKivAutomationStruct>(u.automation));
    case KIV_AL_ACTION_OPEN_WINDOW:
        return Hold(KIV_ACTION_OPEN_WINDOW, std::make_unique<CKivOpenDlgStruct>(u.openDlg));
    case KIV_AL_ACTION_COMMIT_CHANGES:
        return Hold(KIV_ACTION_COMMIT_CHANGES, std::make_unique<CKivCommitChangesStruct>(u.commitChanges.schemaName));
    case KIV_AL_ACTION_CLOSE_WINDOW:
        return Hold(KIV_ACTION_CLOSE_WINDOW, std::make_unique<CKivCloseWndStruct>(u.closeWnd.closeAll));
    case KIV_AL_ACTION_CALL_GUIDE:
        return Hold(KIV_ACTION_CALL_GUIDE, std::make_unique<CKivCallGuideStruct>(u.callGuide));
    case KIV_AL_ACTION_EXIT_GUIDE:
        return Hold(KIV_ACTION_EXIT_GUIDE, std::make_unique<CKivExitGuideStruct>(u.exitGuide.closeAll));
    case KIV_AL_ACTION_GOTO_GUIDE_LABEL:
        return Hold(KIV_ACTION_GOTO_GUIDE_LABEL, std::make_unique<CKivGotoGuideLabelStruct>(u.gotoGuide));
    case KIV_AL_ACTION_WAIT:
        return Hold(KIV_ACTION_WAIT, std::make_unique<CKivWaitStruct>(u.waitAction));
    case KIV_AL_ACTION_GOTO_ACTION: {
        auto gotoAction = std::make_unique<CKivGotoActionStruct>();
        gotoAction->SetTag(u.gotoAction.tag);
        gotoAction->SetValue(u.gotoAction.fieldIdOrValue);
        return Hold(KIV_ACTION_GOTO_ACTION, std::move(gotoAction));
    }
    case KIV_AL_ACTION_SERVICE:
        return Hold(KIV_ACTION_SERVICE, std::make_unique<CKivServiceStruct>(u.service));
    default:
        Report(kLineActiveLinkCode);
        return SetNone();
    }
}

bool CKivActionStruct::SetFromFilterRecord(const KivFilterAction& record)
{
    const auto& u = record.u;
    switch (record.action) {
    case KIV_FILTER_ACTION_NONE:
    case KIV_FILTER_ACTION_CODE_1:
        return SetNone();
    case KIV_FILTER_ACTION_MESSAGE:
        return SetFilterMessage(u.message.messageType, u.message.messageNum, u.message.messageText);
    case KIV_FILTER_ACTION_SET_FIELDS:
        return Hold(KIV_ACTION_SET_FIELDS, std::make_unique<CKivFieldAssignList>(u.setFields));
    case KIV_FILTER_ACTION_PROCESS:
        return SetProcessCommand(u.process);
    case KIV_FILTER_ACTION_PUSH_FIELDS:
        return Hold(KIV_ACTION_PUSH_FIELDS, std::make_unique<CKivPushFieldsList>(u.pushFields));
    case KIV_FILTER_ACTION_SQL:
        return Hold(KIV_ACTION_DIRECT_SQL, std::make_unique<CKivSQLStruct>(u.sqlCommand));
    case KIV_FILTER_ACTION_GOTO_ACTION: {
        auto gotoAction = std::make_unique<CKivGotoActionStruct>();
        gotoAction->SetTag(u.gotoAction.tag);
        gotoAction->SetValue(u.gotoAction.fieldIdOrValue);
        return Hold(KIV_ACTION_GOTO_ACTION, std::move(gotoAction));
    }
    case KIV_FILTER_ACTION_CALL_GUIDE:
        return Hold(KIV_ACTION_CALL_GUIDE, std::make_unique<CKivCallGuideStruct>(u.callGuide));
    case KIV_FILTER_ACTION_EXIT_GUIDE:
        return Hold(KIV_ACTION_EXIT_GUIDE, std::make_unique<CKivExitGuideStruct>(u.exitGuide.closeAll));
    case KIV_FILTER_ACTION_GOTO_GUIDE_LABEL:
        return Hold(KIV_ACTION_GOTO_GUIDE_LABEL, std::make_unique<CKivGotoGuideLabelStruct>(u.gotoGuide));
    default:
        Report(kLineFilterCode);
        return SetNone();
    }
}

// ---- into the client API's records ----

bool CKivActionStruct::HoldsPayload() const
{
    // Only an empty action and a commit-changes action read from definition text have none.
    return m_type == KIV_ACTION_NONE || m_type == KIV_ACTION_COMMIT_CHANGES ||
           !std::holds_alternative<std::monostate>(m_payload);
}

bool CKivActionStruct::ExportToActiveLinkApi(KivActiveLinkAction* record)
{
    if (record == nullptr) {
        return false;
    }
    std::memset(record, 0, sizeof *record);
    if (!HoldsPayload()) {
        return false;
    }
    auto& u = record->u;
    bool written = true;
    switch (m_type) {
    case KIV_ACTION_NONE:
        record->action = KIV_AL_ACTION_NONE;
        break;
    case KIV_ACTION_MESSAGE:
        record->action = KIV_AL_ACTION_MESSAGE;
        written = GetPayload<CKivMessageStruct>()->CopyTo(&u.message);
        break;
    case KIV_ACTION_SET_FIELDS:
        record->action = KIV_AL_ACTION_SET_FIELDS;
        written = GetPayload<CKivFieldAssignList>()->ToApi(&u.setFields);
        break;
    case KIV_ACTION_PROCESS:
        record->action = KIV_AL_ACTION_PROCESS;
        u.process = Text(*GetPayload<CGNString>());
        break;
    case KIV_ACTION_CHANGE_FIELD: {
        CKivChangeFieldAction& change = *GetPayload<CKivChangeFieldAction>();
        record->action = KIV_AL_ACTION_CHANGE_FIELD;
        u.characteristics.option = change.option;
        u.characteristics.fieldId = change.fieldId.GetId();
        u.characteristics.charMenu = change.charMenu.GetNamePtr();
        u.characteristics.focus = change.focus;
        u.characteristics.accessOption = AccessToApi(change.accessOption);
        written = change.props.ToApi(&u.characteristics.props);
        break;
    }
    case KIV_ACTION_DDE:
        record->action = KIV_AL_ACTION_DDE;
        GetPayload<CKivDDEStruct>()->CopyTo(&u.dde);
        break;
    case KIV_ACTION_MACRO: {
        CKivMacroAction& macro = *GetPayload<CKivMacroAction>();
        record->action = KIV_AL_ACTION_MACRO;
        macro.name.CopyTo(u.macro.macroName);
        u.macro.macroText = Text(macro.text);
        written = macro.parms.ToApi(&u.macro.macroParms);
        break;
    }
    case KIV_ACTION_PUSH_FIELDS:
        record->action = KIV_AL_ACTION_PUSH_FIELDS;
        written = GetPayload<CKivPushFieldsList>()->ToApi(&u.pushFields);
        break;
    case KIV_ACTION_DIRECT_SQL:
        record->action = KIV_AL_ACTION_SQL;
        written = GetPayload<CKivSQLStruct>()->CopyTo(&u.sqlCommand);
        break;
    case KIV_ACTION_OPEN_WINDOW:
        record->action = KIV_AL_ACTION_OPEN_WINDOW;
        written = GetPayload<CKivOpenDlgStruct>()->ToApi(&u.openDlg);
        break;
    case KIV_ACTION_COMMIT_CHANGES:
        // An action read from definition text has no payload: no form name.
        record->action = KIV_AL_ACTION_COMMIT_CHANGES;
        if (const auto* commit = GetPayload<CKivCommitChangesStruct>()) {
            written = commit->CopyTo(&u.commitChanges);
        }
        break;
    case KIV_ACTION_CLOSE_WINDOW:
        record->action = KIV_AL_ACTION_CLOSE_WINDOW;
        u.closeWnd.closeAll = GetPayload<CKivCloseWndStruct>()->GetCloseAll();
        break;
    case KIV_ACTION_AUTOMATION:
        record->action = KIV_AL_ACTION_AUTOMATION;
        u.automation = GetPayload<CKivAutomationStruct>()->GetRecord();
        break;
    case KIV_ACTION_GOTO_GUIDE_LABEL:
        record->action = KIV_AL_ACTION_GOTO_GUIDE_LABEL;
        written = GetPayload<CKivGotoGuideLabelStruct>()->CopyTo(&u.gotoGuide);
        break;
    case KIV_ACTION_CALL_GUIDE:
        record->action = KIV_AL_ACTION_CALL_GUIDE;
        written = GetPayload<CKivCallGuideStruct>()->ToApi(&u.callGuide);
        break;
    case KIV_ACTION_WAIT:
        record->action = KIV_AL_ACTION_WAIT;
        u.waitAction.continueButtonTitle = Text(GetPayload<CKivWaitStruct>()->GetTitle());
        break;
    case KIV_ACTION_EXIT_GUIDE:
        record->action = KIV_AL_ACTION_EXIT_GUIDE;
        u.exitGuide.closeAll = GetPayload<CKivExitGuideStruct>()->GetCloseAll();
        break;
    case KIV_ACTION_GOTO_ACTION:
        record->action = KIV_AL_ACTION_GOTO_ACTION;
        GetPayload<CKivGotoActionStruct>()->CopyTo(&u.gotoAction);
        break;
    case KIV_ACTION_SERVICE:
        record->action = KIV_AL_ACTION_SERVICE;
        written = GetPayload<CKivServiceStruct>()->ToApi(&u.service);
        break;
    case KIV_ACTION_SERVER_COMMAND:
        // No record form carries a server command: the action is refused, never dropped.
        Report(kLineServerCommandExport);
        written = false;
        break;
    default:
        Report(kLineReservedExport);
        written = false;
        break;
    }
    if (!written) {
        std::memset(record, 0, sizeof *record);
    }
    return written;
}

bool CKivActionStruct::ExportToFilterApi(KivFilterAction* record)
{
    if (record == nullptr) {
        return false;
    }
    std::memset(record, 0, sizeof *record);
    if (!HoldsPayload()) {
        return false;
    }
    auto& u = record->u;
    bool written = true;
    switch (m_type) {
    case KIV_ACTION_NONE:
        record->action = KIV_FILTER_ACTION_NONE;
        break;
    case KIV_ACTION_MESSAGE: {
        const CKivMessageStruct& message = *GetPayload<CKivMessageStruct>();
        record->action = KIV_FILTER_ACTION_MESSAGE;
        u.message.messageType = message.GetMessageType();
        u.message.messageNum = message.GetMessageNumber();
        u.message.messageText = const_cast<char*>(message.GetMessageText());
        break;
    }
    case KIV_ACTION_SET_FIELDS:
        record->action = KIV_FILTER_ACTION_SET_FIELDS;
        written = GetPayload<CKivFieldAssignList>()->ToApi(&u.setFields);
        break;
    case KIV_ACTION_PROCESS:
        record->action = KIV_FILTER_ACTION_PROCESS;
        u.process = Text(*GetPayload<CGNString>());
        break;
    case KIV_ACTION_PUSH_FIELDS:
        record->action = KIV_FILTER_ACTION_PUSH_FIELDS;
        written = GetPayload<CKivPushFieldsList>()->ToApi(&u.pushFields);
        break;
    case KIV_ACTION_DIRECT_SQL:
        record->action = KIV_FILTER_ACTION_SQL;
        written = GetPayload<CKivSQLStruct>()->CopyTo(&u.sqlCommand);
        break;
    case KIV_ACTION_GOTO_GUIDE_LABEL:
        record->action = KIV_FILTER_ACTION_GOTO_GUIDE_LABEL;
        written = GetPayload<CKivGotoGuideLabelStruct>()->CopyTo(&u.gotoGuide);
        break;
    case KIV_ACTION_CALL_GUIDE:
        record->action = KIV_FILTER_ACTION_CALL_GUIDE;
        written = GetPayload<CKivCallGuideStruct>()->ToApi(&u.callGuide);
        break;
    case KIV_ACTION_EXIT_GUIDE:
        record->action = KIV_FILTER_ACTION_EXIT_GUIDE;
        u.exitGuide.closeAll = GetPayload<CKivExitGuideStruct>()->GetCloseAll();
        break;
    case KIV_ACTION_GOTO_ACTION:
        record->action = KIV_FILTER_ACTION_GOTO_ACTION;
        GetPayload<CKivGotoActionStruct>()->CopyTo(&u.gotoAction);
        break;
    case KIV_ACTION_RESERVED:
        Report(kLineReservedFilterExport);
        written = false;
        break;
    default:
        Report(kLineFilterExport);
        written = false;
        break;
    }
    if (!written) {
        std::memset(record, 0, sizeof *record);
    }
    return written;
}

// ---- accessors ----

const char* CKivActionStruct::GetProcessCommand() const
{
    if (const auto* command = GetPayload<CGNString>()) {
        return command->CStr();
    }
    if (const auto* serverCommand = GetPayload<CKivServerCommandAction>()) {
        return serverCommand->GetCommand().CStr();
    }
    return nullptr;
}

bool CKivActionStruct::GetChangeFieldAction(CKivInternalId& fieldId, CKivNameType& charMenu, CKivPropList& props,
                                            uint32_t& focus, uint32_t& accessOption, uint32_t& option) const
{
    const auto* change = GetPayload<CKivChangeFieldAction>();
    if (change == nullptr) {
        return false;
    }
    fieldId = change->fieldId;
    charMenu = change->charMenu;
    props = change->props;
    focus = change->focus;
    accessOption = change->accessOption;
    option = change->option;
    return true;
}

const char* CKivActionStruct::GetDdeService() const
{
    return DdeText(GetPayload<CKivDDEStruct>(), &CKivDDEStruct::GetService);
}

const char* CKivActionStruct::GetDdeTopic() const
{
    return DdeText(GetPayload<CKivDDEStruct>(), &CKivDDEStruct::GetTopic);
}

const char* CKivActionStruct::GetDdeItem() const
{
    return DdeText(GetPayload<CKivDDEStruct>(), &CKivDDEStruct::GetItem);
}

const char* CKivActionStruct::GetDdeFile() const
{
    return DdeText(GetPayload<CKivDDEStruct>(), &CKivDDEStruct::GetFile);
}

const char* CKivActionStruct::GetDdeCommand() const
{
    return DdeText(GetPayload<CKivDDEStruct>(), &CKivDDEStruct::GetCommand);
}

uint32_t CKivActionStruct::GetDdeAction() const
{
    const auto* dde = GetPayload<CKivDDEStruct>();
    return dde != nullptr ? dde->GetAction() : 0;
}

CKivListItemStruct* CKivActionStruct::Clone(const CKivListItemStruct* source) const
{
    if (source == nullptr) {
        return new (std::nothrow) CKivActionStruct;
    }
    return new (std::nothrow) CKivActionStruct(static_cast<const CKivActionStruct&>(*source));
}

bool CKivActionStruct::CopyTo(void*) const
{
    return false;
}
