/*
 * Turns one workflow action between the client API's active-link and filter records and a held
 * form made of a type code and one payload object. Reading maps the record's code to a type,
 * builds the matching payload and passes both to Hold; exporting looks the code up again and fills
 * the record from the payload. Payloads common to both record kinds go through one pair of
 * templates, and the rest are handled in the function for their record kind. The exporters choose
 * the payload class from the type alone, so type and payload must change together. Exported
 * records can point into the action's own buffers, so the action must outlive them unchanged.
 */
#include "objectmodel/definitions/kvfactn.h"

#include <cstring>
#include <span>

#include "objectmodel/core/kvfcodes.h"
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

// Zero is a real entry in both tables, the empty action, so a failed lookup needs a marker that no
// row uses.
constexpr uint32_t kNoType = UINT32_MAX;
constexpr uint32_t kNoCode = UINT32_MAX;

// The action type of each record code; a type with two codes is written with the first.
constexpr CKivCodePair kActiveLinkCodes[] = {
    {KIV_ACTION_NONE, 0},           {KIV_ACTION_MACRO, 1},          {KIV_ACTION_SET_FIELDS, 2},
    {KIV_ACTION_PROCESS, 3},        {KIV_ACTION_MESSAGE, 4},        {KIV_ACTION_CHANGE_FIELD, 5},
    {KIV_ACTION_DDE, 6},            {KIV_ACTION_PUSH_FIELDS, 7},    {KIV_ACTION_DIRECT_SQL, 8},
    {KIV_ACTION_AUTOMATION, 9},     {KIV_ACTION_OPEN_WINDOW, 10},   {KIV_ACTION_COMMIT_CHANGES, 11},
    {KIV_ACTION_CLOSE_WINDOW, 12},  {KIV_ACTION_CALL_GUIDE, 13},    {KIV_ACTION_EXIT_GUIDE, 14},
    {KIV_ACTION_GOTO_GUIDE_LABEL, 15}, {KIV_ACTION_WAIT, 16},       {KIV_ACTION_GOTO_ACTION, 17},
    {KIV_ACTION_SERVICE, 18},
};
// Each row is type first, record code second. Codes 0 and 1 both read as KIV_ACTION_NONE, and that
// type is written back as 0. Code 3 has no row, so a record carrying it is refused on reading.
constexpr CKivCodePair kFilterCodes[] = {
    {KIV_ACTION_NONE, 0},           {KIV_ACTION_NONE, 1},           {KIV_ACTION_MESSAGE, 2},
    {KIV_ACTION_SET_FIELDS, 4},     {KIV_ACTION_PROCESS, 5},        {KIV_ACTION_PUSH_FIELDS, 6},
    {KIV_ACTION_DIRECT_SQL, 7},     {KIV_ACTION_GOTO_ACTION, 8},    {KIV_ACTION_CALL_GUIDE, 9},
    {KIV_ACTION_EXIT_GUIDE, 10},    {KIV_ACTION_GOTO_GUIDE_LABEL, 11},
};

// Zeroes the record and gives it the type's code; false (reported on refusedLine) when the
// record has no code for the type.
template <class Record>
bool StartRecord(Record* record, std::span<const CKivCodePair> codes, uint32_t type, int refusedLine)
{
    // A null record fails without a report; only a type with no code is reported.
    if (record == nullptr) {
        return false;
    }
    // Clearing comes before the lookup, so a refused record is already all zero, which both tables
    // read as an action of type none. It also means that union members an exporter does not fill
    // stay zero.
    std::memset(record, 0, sizeof *record);
    const uint32_t code = KivCodeToApi(codes, type, kNoCode);
    if (code == kNoCode) {
        CGN_REPORT_AT(kSource, refusedLine);
        return false;
    }
    record->action = code;
    return true;
}

// A record whose payload could not be written holds no action.
template <class Record>
bool FinishRecord(Record* record, bool written)
{
    if (!written) {
        // Part of the union may already be filled when a payload fails. Wiping the whole record,
        // action code included, keeps a caller from seeing a code whose payload is incomplete: a
        // set-fields record with code 2 goes back to code 0.
        std::memset(record, 0, sizeof *record);
    }
    return written;
}

// Gives the string's own buffer in the non-const form that the record members need. Nothing is
// copied, so the record's pointer holds only while the string lives and is not changed, and the
// text must not be written or freed through it.
char* Text(const CGNString& text)
{
    return const_cast<char*>(text.CStr());
}

// A text of a DDE payload, null for any other action.
template <class Getter>
const char* DdeText(const CKivDDEStruct* dde, Getter getter)
{
    // The getter is a pointer to member, so the five DDE text accessors share this one null check
    // and can be called on an action of any type.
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

// ---- CKivChangeFieldAction ----

uint32_t CKivChangeFieldAction::AccessFromRecord(uint32_t option)
{
    // The payload keeps the converted value, never the record's own code. A code missing from the
    // table is read as no change.
    return KivCodeFromApi(kKivAccessOptionCodes, option, KIV_ACCESS_NO_CHANGE);
}

// The reverse of AccessFromRecord, used only when a record is written. A value without a table
// entry goes out as 0.
uint32_t CKivChangeFieldAction::AccessToRecord(uint32_t option)
{
    return KivCodeToApi(kKivAccessOptionCodes, option, 0);
}

// ---- CKivServerCommandAction ----

CKivServerCommandAction::CKivServerCommandAction(const CKivServerCommandAction& other)
{
    // The other's command decoded when it was set, so its parts decode again.
    static_cast<void>(Set(other.m_server.GetName(), other.m_command, other.m_parts.IsHeld()));
}

// Server and command are stored whatever the decoding gives, so after a false result the command
// text is still there to read. With decodeParts false the result is true and no parts are held.
bool CKivServerCommandAction::Set(const char* server, const CGNString& command, bool decodeParts)
{
    m_server.SetName(server);
    m_command = command;
    // Parts of the earlier command must go even when the new one is not decoded; otherwise they
    // would stay beside a text they do not belong to. The decoder reads m_command, so that is
    // assigned first.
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

// The delegated constructor sets up an empty action first, so the reader starts from type none
// with no payload.
CKivActionStruct::CKivActionStruct(const KivActiveLinkAction* record)
    : CKivActionStruct()
{
    // A constructor cannot return a failure: a payload that cannot be taken is reported.
    if (record != nullptr && !SetFromActiveLinkRecord(*record)) {
        CGN_REPORT(kSource);
    }
}

CKivActionStruct::CKivActionStruct(const KivFilterAction* record, bool filterForm)
    : CKivActionStruct()
{
    // Must come before the record is read: a filter message sets m_filterForm to true by itself,
    // and assigning the parameter afterwards could undo that. For other actions the caller's value
    // stands.
    m_filterForm = filterForm;
    if (record != nullptr && !SetFromFilterRecord(*record)) {
        CGN_REPORT(kSource);
    }
}

CKivActionStruct::CKivActionStruct(const CKivActionStruct& other)
    : CKivListItemStruct(other)
    , m_type(KIV_ACTION_NONE)
    , m_filterForm(false)
    , m_definitionVersion(0)
    , m_scrambleKey(0)
{
    // CopyFrom can end in Clear, so the members above are given the empty state first and the
    // payload is taken over only there.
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

// Copies the payload by the class it really holds, then takes it over with the type in one step.
// Nothing of this action changes until the copy has succeeded or failed, and that order also makes
// it work when other lives inside this action's payload.
void CKivActionStruct::CopyFrom(const CKivActionStruct& other)
{
    // The copy is made before the held payload goes: other may hold this action's parts.
    Payload copy;
    bool copied = true;
    std::visit(
        [&copy, &copied](const auto& held) {
            using Held = std::decay_t<decltype(held)>;
            // The empty alternative is no smart pointer and has no element_type, so its branch
            // must be dropped at compile time.
            if constexpr (!std::is_same_v<Held, std::monostate>) {
                // A held pointer can be null. Then copy stays empty and copied stays true, so the
                // action takes over the type without a payload, and no failure is reported.
                if (held) {
                    auto part = KivMakeUnique<typename Held::element_type>(*held);
                    copied = part != nullptr;
                    copy = std::move(part);
                }
            }
        },
        other.m_payload);
    if (!copied) {
        // A copy cannot return a failure: an action whose payload cannot be copied is reported
        // and left empty.
        CGN_REPORT(kSource);
        Clear();
    } else {
        // The assignment destroys the old payload, so other's type and settings are read
        // afterwards from an object that must still exist. When other is a part of the old
        // payload, the reads below depend on that lifetime.
        m_payload = std::move(copy);
        m_type = other.m_type;
    }
    m_filterForm = other.m_filterForm;
    m_definitionVersion = other.m_definitionVersion;
    m_scrambleKey = other.m_scrambleKey;
}

// Resets type and payload together. The filter form flag, the definition version and the scramble
// key are settings of the action rather than of its payload, and stay as they are.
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
    // The flag tells this form of message from the one made by SetFilterMessage. Both have the
    // type KIV_ACTION_MESSAGE and the same payload class.
    m_filterForm = false;
    return Hold(KIV_ACTION_MESSAGE, KivMakeUnique<CKivMessageStruct>(message));
}

bool CKivActionStruct::SetFilterMessage(uint32_t type, uint32_t number, const char* text)
{
    auto message = KivMakeUnique<CKivMessageStruct>();
    if (message == nullptr) {
        return false;
    }
    message->SetMessageType(type);
    message->SetMessageNumber(number);
    message->SetMessageText(text);
    // Set only once the message exists, so when memory runs out the action keeps its former flag
    // and payload.
    m_filterForm = true;
    return Hold(KIV_ACTION_MESSAGE, std::move(message));
}

bool CKivActionStruct::SetFieldAssignments(const CKivFieldAssignList& list)
{
    return Hold(KIV_ACTION_SET_FIELDS, KivMakeUnique<CKivFieldAssignList>(list));
}

bool CKivActionStruct::SetProcessCommand(const char* command)
{
    return Hold(KIV_ACTION_PROCESS, KivMakeUnique<CGNString>(command));
}

// Takes accessOption as the held value and does not convert it; only the record reader goes
// through AccessFromRecord. Passing a raw record code here would have it converted wrongly on
// export.
bool CKivActionStruct::SetChangeField(uint32_t fieldId, const char* charMenu, const CKivPropList& props,
                                      uint32_t focus, uint32_t accessOption, uint32_t option)
{
    auto change = KivMakeUnique<CKivChangeFieldAction>();
    if (change == nullptr) {
        return false;
    }
    change->fieldId.SetId(fieldId);
    change->charMenu.SetName(charMenu);
    change->props = props;
    // Any nonzero focus is held as 1, so 5 and 1 give equal payloads. The record reader does the
    // same.
    change->focus = focus != 0 ? 1 : 0;
    change->accessOption = accessOption;
    change->option = option;
    return Hold(KIV_ACTION_CHANGE_FIELD, std::move(change));
}

bool CKivActionStruct::SetDde(const char* service, const char* topic, const char* item, uint32_t action,
                              const char* file, const char* command)
{
    auto dde = KivMakeUnique<CKivDDEStruct>();
    if (dde == nullptr) {
        return false;
    }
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
    auto macro = KivMakeUnique<CKivMacroAction>();
    if (macro == nullptr) {
        return false;
    }
    macro->name.SetName(name);
    macro->text = text;
    // The base list's assignment is called by its qualified name because its null result shows
    // that an element could not be copied.
    if (macro->parms.CKivCoreList::operator=(parms) == nullptr) {
        // A parameter could not be copied: the macro keeps its name only.
        macro->parms.Free(true);
        macro->text.Empty();
        // The action still becomes a macro, but the false below tells the caller that text and
        // parameters are gone.
        Hold(KIV_ACTION_MACRO, std::move(macro));
        return false;
    }
    return Hold(KIV_ACTION_MACRO, std::move(macro));
}

// The definition version must be set before this call, since it decides whether the command is
// decoded into parts. Below KIV_ACTION_COMMAND_PARTS_VERSION the text is only stored. The
// resulting type has no row in either code table, so such an action cannot be exported to a
// record.
bool CKivActionStruct::SetServerCommand(const char* server, const char* command)
{
    auto serverCommand = KivMakeUnique<CKivServerCommandAction>();
    if (serverCommand == nullptr) {
        return false;
    }
    const bool decoded =
        serverCommand->Set(server, command, m_definitionVersion >= KIV_ACTION_COMMAND_PARTS_VERSION);
    // Held even when decoding failed, so the result reports on the decoding while
    // GetProcessCommand still gives the text.
    Hold(KIV_ACTION_SERVER_COMMAND, std::move(serverCommand));
    return decoded;
}

bool CKivActionStruct::SetPushFields(const CKivPushFieldsList& list)
{
    return Hold(KIV_ACTION_PUSH_FIELDS, KivMakeUnique<CKivPushFieldsList>(list));
}

bool CKivActionStruct::SetDirectSql(const CKivSQLStruct& sql)
{
    return Hold(KIV_ACTION_DIRECT_SQL, KivMakeUnique<CKivSQLStruct>(sql));
}

bool CKivActionStruct::SetOpenWindow(const CKivOpenDlgStruct& openDlg)
{
    return Hold(KIV_ACTION_OPEN_WINDOW, KivMakeUnique<CKivOpenDlgStruct>(openDlg));
}

bool CKivActionStruct::SetCommitChanges(const CKivCommitChangesStruct& commit)
{
    return Hold(KIV_ACTION_COMMIT_CHANGES, KivMakeUnique<CKivCommitChangesStruct>(commit));
}

bool CKivActionStruct::SetCloseWindow(const CKivCloseWndStruct& closeWnd)
{
    return Hold(KIV_ACTION_CLOSE_WINDOW, KivMakeUnique<CKivCloseWndStruct>(closeWnd));
}

bool CKivActionStruct::SetAutomation(const CKivAutomationStruct& automation)
{
    return Hold(KIV_ACTION_AUTOMATION, KivMakeUnique<CKivAutomationStruct>(automation));
}

bool CKivActionStruct::SetGotoGuideLabel(const CKivGotoGuideLabelStruct& label)
{
    return Hold(KIV_ACTION_GOTO_GUIDE_LABEL, KivMakeUnique<CKivGotoGuideLabelStruct>(label));
}

bool CKivActionStruct::SetCallGuide(const CKivCallGuideStruct& callGuide)
{
    return Hold(KIV_ACTION_CALL_GUIDE, KivMakeUnique<CKivCallGuideStruct>(callGuide));
}

bool CKivActionStruct::SetWait(const CKivWaitStruct& wait)
{
    return Hold(KIV_ACTION_WAIT, KivMakeUnique<CKivWaitStruct>(wait));
}

bool CKivActionStruct::SetExitGuide(const CKivExitGuideStruct& exitGuide)
{
    return Hold(KIV_ACTION_EXIT_GUIDE, KivMakeUnique<CKivExitGuideStruct>(exitGuide));
}

bool CKivActionStruct::SetGotoAction(const CKivGotoActionStruct& gotoAction)
{
    return Hold(KIV_ACTION_GOTO_ACTION, KivMakeUnique<CKivGotoActionStruct>(gotoAction));
}

bool CKivActionStruct::SetService(const CKivServiceStruct& service)
{
    return Hold(KIV_ACTION_SERVICE, KivMakeUnique<CKivServiceStruct>(service));
}

// ---- from the client API's records ----

// The payloads that active-link and filter records both carry, under the same member names.
template <class Union>
bool CKivActionStruct::SetSharedPayload(uint32_t type, const Union& u, bool& shared)
{
    // A false result has two meanings, and this flag separates them: with shared true the payload
    // could not be built, with shared false the type is not one handled here and the caller must
    // go on.
    shared = true;
    switch (type) {
    case KIV_ACTION_NONE:
        return SetNone();
    case KIV_ACTION_SET_FIELDS:
        return Hold(type, MakeFromApi<CKivFieldAssignList>(u.setFields));
    case KIV_ACTION_PROCESS:
        return SetProcessCommand(u.process);
    case KIV_ACTION_PUSH_FIELDS:
        return Hold(type, MakeFromApi<CKivPushFieldsList>(u.pushFields));
    case KIV_ACTION_DIRECT_SQL:
        return Hold(type, KivMakeUnique<CKivSQLStruct>(u.sqlCommand));
    case KIV_ACTION_GOTO_ACTION: {
        auto gotoAction = KivMakeUnique<CKivGotoActionStruct>();
        if (gotoAction == nullptr) {
            return false;
        }
        gotoAction->SetTag(u.gotoAction.tag);
        gotoAction->SetValue(u.gotoAction.fieldIdOrValue);
        return Hold(type, std::move(gotoAction));
    }
    case KIV_ACTION_CALL_GUIDE:
        return Hold(type, KivMakeUnique<CKivCallGuideStruct>(u.callGuide));
    case KIV_ACTION_EXIT_GUIDE:
        return Hold(type, KivMakeUnique<CKivExitGuideStruct>(u.exitGuide.closeAll));
    case KIV_ACTION_GOTO_GUIDE_LABEL:
        return Hold(type, KivMakeUnique<CKivGotoGuideLabelStruct>(u.gotoGuide));
    default:
        shared = false;
        return false;
    }
}

// Tries the shared payloads first and then those that only active links carry. Where a payload
// cannot be built before Hold is reached, the function returns false and the action keeps what it
// held.
bool CKivActionStruct::SetFromActiveLinkRecord(const KivActiveLinkAction& record)
{
    const uint32_t type = KivCodeFromApi(kActiveLinkCodes, record.action, kNoType);
    if (type == kNoType) {
        CGN_REPORT_AT(kSource, kLineActiveLinkCode);
        // An unknown code is reported once and then treated as an empty action. SetNone returns
        // true, so the constructor does not add a second report.
        return SetNone();
    }
    bool shared = false;
    // The condition tests shared, not set: a shared payload that failed must return its false here
    // and not fall into the switch below.
    if (const bool set = SetSharedPayload(type, record.u, shared); shared) {
        return set;
    }
    const auto& u = record.u;
    switch (type) {
    case KIV_ACTION_MACRO: {
        CKivMacroParmList parms;
        // A null array counts as no parameters, even when numItems is not zero.
        for (uint32_t i = 0; u.macro.macroParms.parms != nullptr && i < u.macro.macroParms.numItems; ++i) {
            CKivMacroParmStruct parm;
            parm.SetName(u.macro.macroParms.parms[i].name);
            parm.SetValue(u.macro.macroParms.parms[i].value);
            if (!parms.Add(parm)) {
                return false;
            }
        }
        return SetMacro(u.macro.macroName, u.macro.macroText, parms);
    }
    case KIV_ACTION_MESSAGE: {
        auto message = KivMakeUnique<CKivMessageStruct>();
        if (message == nullptr) {
            return false;
        }
        // The message is filled before it is handed over, so a text that cannot be taken leaves
        // the action's earlier payload in place.
        if (!message->SetFromApi(&u.message)) {
            return false;
        }
        return Hold(type, std::move(message));
    }
    case KIV_ACTION_CHANGE_FIELD: {
        auto change = KivMakeUnique<CKivChangeFieldAction>();
        if (change == nullptr) {
            return false;
        }
        change->option = u.characteristics.option;
        change->fieldId.SetId(u.characteristics.fieldId);
        change->charMenu.SetName(u.characteristics.charMenu);
        change->props.SetFromApi(u.characteristics.props);
        change->focus = u.characteristics.focus != 0 ? 1 : 0;
        change->accessOption = CKivChangeFieldAction::AccessFromRecord(u.characteristics.accessOption);
        return Hold(type, std::move(change));
    }
    case KIV_ACTION_DDE: {
        auto dde = KivMakeUnique<CKivDDEStruct>();
        if (dde == nullptr) {
            return false;
        }
        dde->SetFromApi(u.dde);
        return Hold(type, std::move(dde));
    }
    case KIV_ACTION_AUTOMATION:
        return Hold(type, KivMakeUnique<CKivAutomationStruct>(u.automation));
    case KIV_ACTION_OPEN_WINDOW:
        return Hold(type, KivMakeUnique<CKivOpenDlgStruct>(u.openDlg));
    case KIV_ACTION_COMMIT_CHANGES:
        return Hold(type, KivMakeUnique<CKivCommitChangesStruct>(u.commitChanges.schemaName));
    case KIV_ACTION_CLOSE_WINDOW:
        return Hold(type, KivMakeUnique<CKivCloseWndStruct>(u.closeWnd.closeAll));
    case KIV_ACTION_WAIT:
        return Hold(type, KivMakeUnique<CKivWaitStruct>(u.waitAction));
    // Only the service type can get here: the lookup has refused unknown codes, and every other
    // type in the table has a case above or in SetSharedPayload.
    default: // KIV_ACTION_SERVICE
        return Hold(type, KivMakeUnique<CKivServiceStruct>(u.service));
    }
}

bool CKivActionStruct::SetFromFilterRecord(const KivFilterAction& record)
{
    const uint32_t type = KivCodeFromApi(kFilterCodes, record.action, kNoType);
    if (type == kNoType) {
        CGN_REPORT_AT(kSource, kLineFilterCode);
        return SetNone();
    }
    // Code 1's payload is not taken over: it gives an empty action.
    if (record.action == KIV_FILTER_ACTION_CODE_1) {
        return SetNone();
    }
    // Filter messages are handled apart because their record has the three values as separate
    // members and because the filter form flag must be set.
    if (type == KIV_ACTION_MESSAGE) {
        return SetFilterMessage(record.u.message.messageType, record.u.message.messageNum,
                                record.u.message.messageText);
    }
    bool shared = false;
    // The flag can be ignored: apart from the message, each type in kFilterCodes has a case in
    // SetSharedPayload.
    return SetSharedPayload(type, record.u, shared);
}

// ---- into the client API's records ----

template <class Union>
bool CKivActionStruct::ExportSharedPayload(Union& u, bool& written)
{
    // The roles are swapped compared with SetSharedPayload: the return value says whether the type
    // is handled here, and written says whether its payload went out. Cases that cannot fail leave
    // written alone, so callers must start it at true.
    switch (m_type) {
    case KIV_ACTION_NONE:
        return true;
    case KIV_ACTION_SET_FIELDS:
        written = GetPayload<CKivFieldAssignList>()->ToApi(&u.setFields);
        return true;
    case KIV_ACTION_PROCESS:
        // The record borrows the command text from the payload; a later change of the action makes
        // this pointer stale.
        u.process = Text(*GetPayload<CGNString>());
        return true;
    case KIV_ACTION_PUSH_FIELDS:
        written = GetPayload<CKivPushFieldsList>()->ToApi(&u.pushFields);
        return true;
    case KIV_ACTION_DIRECT_SQL:
        written = GetPayload<CKivSQLStruct>()->CopyTo(&u.sqlCommand);
        return true;
    case KIV_ACTION_GOTO_ACTION:
        GetPayload<CKivGotoActionStruct>()->CopyTo(&u.gotoAction);
        return true;
    case KIV_ACTION_CALL_GUIDE:
        written = GetPayload<CKivCallGuideStruct>()->ToApi(&u.callGuide);
        return true;
    case KIV_ACTION_EXIT_GUIDE:
        u.exitGuide.closeAll = GetPayload<CKivExitGuideStruct>()->GetCloseAll();
        return true;
    case KIV_ACTION_GOTO_GUIDE_LABEL:
        written = GetPayload<CKivGotoGuideLabelStruct>()->CopyTo(&u.gotoGuide);
        return true;
    default:
        return false;
    }
}

// Fills the record in three steps: clear and code, payload, final check. A type without an
// active-link code stops at the first step, before any payload is touched. On false a non-null
// record is all zero.
bool CKivActionStruct::ExportToActiveLinkApi(KivActiveLinkAction* record)
{
    // A server command has no record form: it is refused, never dropped.
    const int refused = m_type == KIV_ACTION_SERVER_COMMAND ? kLineServerCommandExport : kLineReservedExport;
    if (!StartRecord(record, kActiveLinkCodes, m_type, refused)) {
        return false;
    }
    auto& u = record->u;
    bool written = true;
    if (!ExportSharedPayload(u, written)) {
        switch (m_type) {
        case KIV_ACTION_MESSAGE:
            written = GetPayload<CKivMessageStruct>()->CopyTo(&u.message);
            break;
        case KIV_ACTION_CHANGE_FIELD: {
            CKivChangeFieldAction& change = *GetPayload<CKivChangeFieldAction>();
            u.characteristics.option = change.option;
            u.characteristics.fieldId = change.fieldId.GetId();
            // This points at the name array inside the payload, whereas the macro name below is
            // copied into the record's own buffer.
            u.characteristics.charMenu = change.charMenu.GetNamePtr();
            u.characteristics.focus = change.focus;
            u.characteristics.accessOption = CKivChangeFieldAction::AccessToRecord(change.accessOption);
            written = change.props.ToApi(&u.characteristics.props);
            break;
        }
        case KIV_ACTION_DDE:
            GetPayload<CKivDDEStruct>()->CopyTo(&u.dde);
            break;
        case KIV_ACTION_MACRO: {
            CKivMacroAction& macro = *GetPayload<CKivMacroAction>();
            macro.name.CopyTo(u.macro.macroName);
            u.macro.macroText = Text(macro.text);
            written = macro.parms.ToApi(&u.macro.macroParms);
            break;
        }
        case KIV_ACTION_OPEN_WINDOW:
            written = GetPayload<CKivOpenDlgStruct>()->ToApi(&u.openDlg);
            break;
        case KIV_ACTION_COMMIT_CHANGES:
            // An action read from definition text has no payload: no form name.
            if (const auto* commit = GetPayload<CKivCommitChangesStruct>()) {
                written = commit->CopyTo(&u.commitChanges);
            }
            break;
        case KIV_ACTION_CLOSE_WINDOW:
            u.closeWnd.closeAll = GetPayload<CKivCloseWndStruct>()->GetCloseAll();
            break;
        case KIV_ACTION_AUTOMATION:
            u.automation = GetPayload<CKivAutomationStruct>()->GetRecord();
            break;
        case KIV_ACTION_WAIT:
            u.waitAction.continueButtonTitle = Text(GetPayload<CKivWaitStruct>()->GetTitle());
            break;
        // StartRecord has let through only types with an active-link code, and service is the one
        // left without a case.
        default: // KIV_ACTION_SERVICE
            written = GetPayload<CKivServiceStruct>()->ToApi(&u.service);
            break;
        }
    }
    return FinishRecord(record, written);
}

bool CKivActionStruct::ExportToFilterApi(KivFilterAction* record)
{
    // The line number is used only if the type has no filter code. Types that only active links
    // know, such as KIV_ACTION_OPEN_WINDOW, are refused this way under kLineFilterExport, and so
    // is a server command.
    const int refused = m_type == KIV_ACTION_RESERVED ? kLineReservedFilterExport : kLineFilterExport;
    if (!StartRecord(record, kFilterCodes, m_type, refused)) {
        return false;
    }
    auto& u = record->u;
    bool written = true;
    if (m_type == KIV_ACTION_MESSAGE) {
        const CKivMessageStruct& message = *GetPayload<CKivMessageStruct>();
        u.message.messageType = message.GetMessageType();
        u.message.messageNum = message.GetMessageNumber();
        u.message.messageText = const_cast<char*>(message.GetMessageText());
    } else {
        // The result needs no check: after StartRecord, and with the message handled above, the
        // remaining types are all shared ones. A failed payload still arrives through written.
        ExportSharedPayload(u, written);
    }
    return FinishRecord(record, written);
}

// ---- accessors ----

const char* CKivActionStruct::GetProcessCommand() const
{
    // Two payload classes can carry a command, a plain process and a server command. An action
    // with neither gives null, which differs from an empty command.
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
    // The payload is checked before any output is written, so on false the caller's six variables
    // keep their values.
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

// Like the other DDE text accessors, this gives a pointer into the payload, which ends when the
// action gets another payload or is destroyed.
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
    // Zero also stands for an action that is not DDE, so the value alone does not show which kind
    // of action this is.
    return dde != nullptr ? dde->GetAction() : 0;
}

CKivListItemStruct* CKivActionStruct::Clone(const CKivListItemStruct* source) const
{
    // The copy is made from source, not from this object, which only supplies the class to create.
    return KivCloneItem<CKivActionStruct>(source);
}

// Always refuses, because an untyped target does not say whether an active-link or a filter record
// is meant. The two export functions take the typed record instead.
bool CKivActionStruct::CopyTo(void*) const
{
    return false;
}
