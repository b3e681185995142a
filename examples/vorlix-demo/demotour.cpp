/*
 * Runs a demo against embedded servers that live in this process: it makes them, loads definition
 * files as administrator, logs an ordinary user in, and then lists, exports, enters and searches
 * over that user's connection. A step returns false after storing its reason in m_error, and its
 * output lines go through Report. StartServers comes first because it makes the passwords and
 * server names, LoadDefinitions fills m_loaded, and Login sets m_server, which the later steps use
 * without a null check. ExportForm picks the form that MakeAndQueryEntries writes to. Finish takes
 * everything down and then counts the heap blocks still held.
 */
#include "demotour.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <stdlib.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "demologin.h"
#include "objectmodel/core/kvflist.h"
#include "objectmodel/core/kvfstrct.h"
#include "objectmodel/definitions/kvfschma.h"
#include "objectmodel/objects/kivcontainerinfo.h"
#include "objectmodel/objects/kvfmenu.h"
#include "objectmodel/server/kivserver.h"
#include "objectmodel/server/kivsession.h"
#include "objectmodel/values/kiventryid.h"
#include "objectmodel/values/kiventrylist.h"
#include "objectmodel/values/kivfieldvalue.h"
#include "objectmodel/values/kvfqual.h"
#include "objectmodel/values/kvfvalue.h"
#include "picker/relatedobjects.h"
#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/server/kivembedded.h"

namespace {

// The group of the administrator, and the ordinary users' group.
constexpr uint32_t kAdministratorGroup = 1;
constexpr uint32_t kStaffGroup = 1000;

// A password of 16 letters and digits, made afresh for every run: the demo has no built-in one.
std::string RandomPassword()
{
    // Leaves out l, o, I, O, 0 and 1, which are easily misread: 24 small letters, 24 capitals and
    // 8 digits remain.
    static const char kChars[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::random_device device;
    // The distribution includes both ends and sizeof counts the closing NUL: 57 bytes give the
    // indexes 0 to 55, so the NUL is never picked.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kChars - 2);
    std::string password;
    for (int i = 0; i < 16; ++i) {
        password += kChars[pick(device)];
    }
    return password;
}

// The count, then the names: "2: A, B" for two names and a bare "0" for an empty list, since the
// colon comes with the first name.
std::string Joined(const CKivNameList& names)
{
    std::string text;
    for (int i = 0; i < names.GetCount(); ++i) {
        text += (i == 0 ? ": " : ", ") + std::string(names.GetItemAt(i)->GetName());
    }
    return std::to_string(names.GetCount()) + text;
}

// A file name made of the object's name: letters, digits, "-" and "_"; anything else "_".
std::string FileNameOf(const std::string& name)
{
    // Works byte by byte: "Demo:Form 1" gives "Demo_Form_1.def", and a letter of two bytes in
    // UTF-8 gives two underscores. Different names can therefore share one file name, so exporting
    // several forms to one folder would need more than this.
    std::string file = name;
    std::replace_if(file.begin(), file.end(), [](char c) {
        return !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_');
    }, '_');
    return file + ".def";
}

// Why no file can be written into the folder, in the system's words; empty when one can.
std::string FolderProblem(const std::string& folder)
{
    struct stat info{};
    if (stat(folder.c_str(), &info) != 0) {
        return std::strerror(errno);
    }
    // stat succeeded here, so errno says nothing about the mistake; the text for "not a directory"
    // is asked for by its code.
    if (!S_ISDIR(info.st_mode)) {
        return std::strerror(ENOTDIR);
    }
    // Creating a file in a folder takes both write and search permission on it, hence the two
    // flags together.
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        return std::strerror(errno);
    }
    return {};
}

CKivFieldValueOrArithStruct FieldOperand(uint32_t id)
{
    CKivFieldValueOrArithStruct operand;
    operand.SetField(id);
    return operand;
}

CKivFieldValueOrArithStruct ValueOperand(const CKivValueStruct& value)
{
    CKivFieldValueOrArithStruct operand;
    operand.SetValue(value);
    return operand;
}

CKivValueStruct TextValue(const std::string& text)
{
    CKivValueStruct value;
    value.SetCharValue(text.c_str(), false);
    return value;
}

CKivValueStruct NumberValue(int32_t number)
{
    CKivValueStruct value;
    value.SetIntegerValue(number);
    return value;
}

// The search's progress messages, while a search runs.
std::vector<std::string>* g_progress = nullptr;

// The callback receives only the text and no context of the caller's, so it finds its list through
// g_progress. With no list set, the text is dropped.
void CALLBACK CollectProgress(CString& text)
{
    if (g_progress != nullptr && !text.IsEmpty()) {
        g_progress->emplace_back(text.str());
    }
}

CKivEntryListField Column(uint32_t id, uint32_t width)
{
    CKivEntryListField column;
    column.SetFieldId(id);
    column.SetWidth(width);
    column.SetSeparator(" ");
    return column;
}

} // namespace

CDemoTour::CDemoTour() = default;

CDemoTour::~CDemoTour()
{
    // Finish may already have been called: it resets what it releases, so a second run finds no
    // session, servers or temporary folder and only counts the blocks again. Its result is dropped
    // here.
    Finish();
}

// Always returns false, so that a step can end with "return Fail(...)". One reason is kept: a
// later failure, one from Finish included, replaces the earlier text.
bool CDemoTour::Fail(const std::string& step, const std::string& what)
{
    m_error = step + ": " + what;
    return false;
}

void CDemoTour::Report(const std::string& label, const std::string& text)
{
    // The login's status lines come from the status window's thread.
    std::lock_guard lock(m_reportLock);
    // Cuts trailing blanks. For a text that is empty or all blanks the search gives npos, and npos
    // + 1 wraps to 0, which leaves an empty string.
    m_report.emplace_back(label, text.substr(0, text.find_last_not_of(' ') + 1));
    // The printer is called with the lock held, so lines from two threads are printed one at a
    // time and in the order in which m_report keeps them.
    if (m_printer) {
        m_printer(m_report.back().first, m_report.back().second);
    }
}

// Makes at least one server, even for a count of 0 or less. The first bears kServerName and the
// others add a number from 2 up, so a count of 3 ends in "2" and "3". With refuse set, the last
// one made refuses the ordinary user; with a single server that is the preference server itself.
bool CDemoTour::StartServers(int count, bool refuse, std::chrono::milliseconds latency)
{
    m_adminPassword = RandomPassword();
    m_userPassword = RandomPassword();
    m_refuse = refuse;
    std::string names;
    for (int i = 0; i < std::max(count, 1); ++i) {
        m_serverNames.push_back(i == 0 ? std::string(kServerName) : kServerName + std::to_string(i + 1));
        const bool refusing = refuse && i + 1 == std::max(count, 1);
        auto embedded = CKivEmbeddedDirectory::Instance().CreateServer(m_serverNames.back());
        embedded->SetLatency(latency);
        auto model = embedded->Lock();
        model->SetUser(kAdministrator, m_adminPassword);
        // The refusing server gets a password that is kept nowhere, so the one that Login sends
        // cannot match it. The administrator's password is the same on each server.
        model->SetUser(kUser, refusing ? RandomPassword() : m_userPassword);
        model->GetAccess().PutGroup({kAdministratorGroup, 0, {"Administrator"}, 0});
        model->GetAccess().PutGroup({kStaffGroup, 0, {"Staff"}, 0});
        model->GetAccess().SetUserGroups(kAdministrator, {kAdministratorGroup});
        model->GetAccess().SetUserGroups(kUser, {kStaffGroup});
        if (i == 0) {
            // Its preference-server option: the role is settled on it.
            model->SetInfoItem(216, CKivEmbeddedValue::Integer(2));
        }
        names += (i == 0 ? "" : ", ") + m_serverNames.back();
    }
    Report(m_serverNames.size() == 1 ? "server" : "servers", names + " (embedded, in this process; " + kServerName +
        " the preference server): administrator " + kAdministrator + ", ordinary user " + kUser +
        (refuse ? "; " + m_serverNames.back() + " knows " + kUser + " by another password" : std::string()) +
        (latency.count() > 0 ? "; each call waits " + std::to_string(latency.count()) + " ms" : std::string()));
    return true;
}

// Uses a connection of its own as administrator, so it needs no Login before it. Only the first
// server receives the definitions. A file that is skipped is counted and kept in m_fileErrors but
// does not fail the step; a folder that cannot be listed or has no definition file does.
bool CDemoTour::LoadDefinitions(const std::string& folder)
{
    CKivServer admin(kServerName, kAdministrator, m_adminPassword.c_str());
    CDemoLoader loader(admin);
    std::string error;
    if (!loader.LoadFolder(folder, error)) {
        return Fail("definitions folder " + folder, error);
    }
    // Copied, because the loader and its lists end with this method, while ChooseEntryForm still
    // needs the loaded forms and their fields.
    m_loaded = loader.GetLoaded();
    m_fileErrors = loader.GetErrors();
    Report("definitions", folder + ": " + std::to_string(m_loaded.size()) + " loaded as " + kAdministrator + ", " +
        std::to_string(m_fileErrors.size()) + " skipped");
    for (const CDemoLoaded& loaded : m_loaded) {
        Report("", loaded.kind + " " + loaded.name + ": " + loaded.detail + " (" + loaded.file + ")");
    }
    return true;
}

// Starts the client session, runs the login driver over all the server names and then takes the
// connection that the later steps work on. One accepting server is enough for the driver's part,
// so a refusal by another is reported without failing the step.
bool CDemoTour::Login(const std::string& user, bool prefDown)
{
    const std::string step = "login as " + user;
    m_session = std::make_unique<CKivSession>();
    CKivStatusList status;
    if (m_session->Initialize(&status, 3, 0, false) >= 2) {
        return Fail(step, "the client API session did not start: " + DemoStatusText(status, "no reason given"));
    }
    // The server is removed only after the session has started, so it is the login and not
    // Initialize that meets the missing server.
    if (prefDown) {
        CKivEmbeddedDirectory::Instance().RemoveServer(kServerName);
    }
    Report("login", user + " through the login driver, credentials from single sign-on, preference server " +
        kServerName + (prefDown ? " (stopped)" : ""));
    // The callback runs on the status window's thread while Run is still busy on this one, which
    // is why Report takes a lock.
    m_login = std::make_unique<CDemoLogin>(*m_session, [this](const std::string& line) { Report("", "... " + line); });
    std::string error;
    const bool done = m_login->Run(user, m_userPassword, kServerName, m_serverNames, error);
    for (const CDemoServerLogin& server : m_login->GetServers()) {
        // The stopped server has left this process, so the client API knows no server of its name:
        // to a user, a server that does not answer.
        if (prefDown && !server.loggedIn && server.server == kServerName) {
            const std::string stopped = "does not answer (stopped before the login)";
            // Puts the same wording into the combined reason that Fail may show below. The test
            // for an empty message matters: find gives 0 for an empty string, and replace would
            // then insert the text at the very front.
            if (const std::size_t at = error.find(server.error); at != std::string::npos && !server.error.empty()) {
                error.replace(at, server.error.size(), stopped);
            }
            Report("", server.server + ": " + stopped);
            continue;
        }
        Report("", server.server + (server.loggedIn ? ": logged in" : ": refused: " + server.error));
    }
    if (!m_login->GetReportTitle().empty()) {
        Report("", "the driver's report \"" + m_login->GetReportTitle() + "\", closed by the demo");
    }
    if (!done) {
        return Fail(step, error);
    }
    // The pointer is borrowed from the session: it is not deleted here, and Finish sets it to null
    // when the session goes.
    m_server = m_session->GetServer(kServerName, user.c_str(), m_userPassword.c_str());
    if (m_server == nullptr) {
        return Fail(step, std::string("no connection to ") + kServerName + " could be made");
    }
    return true;
}

// Asks for each kind of object over the ordinary user's connection and stops at the first list
// that is refused. An empty list is no failure and is reported as a count of 0.
bool CDemoTour::ListObjects()
{
    CKivNameList forms;
    if (!m_server->GetAllFormNames(forms, nullptr, false)) {
        return Fail("list forms", DemoStatusText(*m_server->GetLastStatus(), "refused"));
    }
    Report("forms", Joined(forms));
    CKivNameList links;
    if (!m_server->GetActiveLinkNames(links, nullptr, 0, true)) {
        return Fail("list active links", DemoStatusText(*m_server->GetLastStatus(), "refused"));
    }
    Report("active links", Joined(links));
    struct CKind
    {
        uint32_t type;
        const char* one;
        const char* many;
    };
    // The number is the container type handed to GetContainerList; the two nouns serve the count,
    // as in "1 guide" and "2 guides".
    const CKind kinds[] = {{1, "guide", "guides"}, {2, "application", "applications"},
        {3, "packing list", "packing lists"}};
    std::string containers;
    for (const CKind& kind : kinds) {
        CKivContainerInfoList list;
        if (!m_server->GetContainerList(list, kind.type, 0, nullptr, 0, true)) {
            return Fail(std::string("list ") + kind.many, DemoStatusText(*m_server->GetLastStatus(), "refused"));
        }
        containers += (containers.empty() ? "" : ", ") + std::to_string(list.GetCount()) + " " +
            (list.GetCount() == 1 ? kind.one : kind.many);
        for (int i = 0; i < list.GetCount(); ++i) {
            // The brackets come with the first and the last name, so an empty list has none: "1
            // guide (Intro), 0 applications".
            containers += (i == 0 ? " (" : ", ") + std::string(list.GetAt(i)->GetName()) +
                (i + 1 == list.GetCount() ? ")" : "");
        }
    }
    Report("containers", containers);
    CKivNameList menus;
    if (!m_server->GetMenuNames(menus, nullptr, nullptr, 0, true)) {
        return Fail("list menus", DemoStatusText(*m_server->GetLastStatus(), "refused"));
    }
    Report("menus", Joined(menus));
    CKivNameList filters;
    if (!m_server->GetFilterNames(filters, nullptr, 0, true)) {
        return Fail("list filters", DemoStatusText(*m_server->GetLastStatus(), "refused"));
    }
    Report("filters", Joined(filters));
    // The first list menu, read back and expanded by the server.
    for (int i = 0; i < menus.GetCount(); ++i) {
        CKivMenu menu(menus.GetItemAt(i)->GetName());
        CKivStatusList status;
        if (!menu.LoadFromServer(m_server, &status)) {
            return Fail(std::string("read menu ") + menu.GetName(), DemoStatusText(status, "refused"));
        }
        // The type is known only once the menu has been read, so menus of other kinds before the
        // first list menu are loaded as well and then passed over.
        if (menu.GetMenuType() != KIV_CHAR_MENU_LIST) {
            continue;
        }
        CKivExpandedMenu expanded;
        if (!menu.Expand(m_server, expanded, &status)) {
            return Fail(std::string("expand menu ") + menu.GetName(), DemoStatusText(status, "refused"));
        }
        std::string items;
        const KivCharMenuList* list = expanded.GetListPart();
        // An expansion without a list part is shown as a menu of 0 items.
        for (uint32_t item = 0; list != nullptr && item < list->numItems; ++item) {
            const KivCharMenuItemStruct& entry = list->charMenuList[item];
            items += (item == 0 ? ": " : ", ") + std::string(entry.label);
            // The value is added only when it differs from the label: "High = 3", but plain "High"
            // when both are "High". Making one side a std::string compares the characters, not the
            // pointers.
            if (entry.itemType == KIV_MENU_ITEM_VALUE && entry.u.value != nullptr && entry.label != std::string(entry.u.value)) {
                items += " = " + std::string(entry.u.value);
            }
        }
        Report("list menu", std::string(menu.GetName()) + ", " +
            DemoCounted(list != nullptr ? list->numItems : 0, "item", "items") + items);
        // One menu is enough. When there is no list menu the loop runs out, nothing is reported
        // and the step still succeeds.
        break;
    }
    return true;
}

// Makes two passes over the loaded forms: the first wants a character and an integer field, the
// second settles for a character field. If A has only text and B has both, B is chosen although A
// comes first. Within a pass, load order decides.
bool CDemoTour::ChooseEntryForm()
{
    for (bool needNumber : {true, false}) {
        for (const CDemoLoaded& loaded : m_loaded) {
            const KivFieldDefStruct* text = nullptr;
            const KivFieldDefStruct* number = nullptr;
            for (const KivFieldDefStruct& field : loaded.fields) {
                // The first field of each type wins; later ones of the same type are ignored.
                if (field.dataType == KIV_DATA_TYPE_CHAR && text == nullptr) {
                    text = &field;
                } else if (field.dataType == KIV_DATA_TYPE_INTEGER && number == nullptr) {
                    number = &field;
                }
            }
            if (loaded.kind != "form" || text == nullptr || (needNumber && number == nullptr)) {
                continue;
            }
            m_entryForm = loaded.name;
            m_textField = text->fieldId;
            m_textFieldName = text->fieldName;
            if (number != nullptr) {
                m_numberField = number->fieldId;
                m_numberFieldName = number->fieldName;
                // The integer limits are read only when the limit's own type says that this part
                // of the union is in use. Without them the range is 1 to INT32_MAX.
                const bool ranged = number->limit.dataType == KIV_DATA_TYPE_INTEGER;
                m_numberLow = ranged ? number->limit.u.intLimits.rangeLow : 1;
                m_numberHigh = ranged ? number->limit.u.intLimits.rangeHigh : INT32_MAX;
            }
            return true;
        }
    }
    return false;
}

bool CDemoTour::ExportForm(const std::string& folder)
{
    if (!ChooseEntryForm()) {
        Report("read back", "no form with a character field was loaded: nothing to read, export or enter");
        // Having no suitable form is not a failure. m_entryForm stays empty, which makes
        // MakeAndQueryEntries return at once.
        return true;
    }
    const CKivNameType name(m_entryForm.c_str());
    CKivSchema form;
    CKivStatusList status;
    if (!form.LoadFromServer(name, m_server, &status)) {
        return Fail("read form " + m_entryForm + " back", DemoStatusText(status, "refused"));
    }
    CKivInternalIdList fieldIds;
    if (!m_server->GetFormFieldIds(name, fieldIds, 0, 0)) {
        return Fail("read the fields of " + m_entryForm, DemoStatusText(*m_server->GetLastStatus(), "refused"));
    }
    Report("read back", m_entryForm + " as " + kUser + ": " + DemoCounted(fieldIds.GetCount(), "field", "fields") +
        ", " + DemoCounted(form.GetVuiList()->GetViewCount(), "view", "views"));

    m_exportFolder = folder;
    // Without a folder from the caller one is made; mkdtemp writes the final name over the X's in
    // pattern. The flag is set only after that has worked, so Finish deletes a folder made here
    // and never one that the caller named.
    if (m_exportFolder.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "vorlix-demo-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            return Fail("export", "no temporary folder could be made in " + std::filesystem::temp_directory_path().string());
        }
        m_exportFolder = pattern;
        m_removeExportFolder = true;
    }
    const std::string path = (std::filesystem::path(m_exportFolder) / FileNameOf(m_entryForm)).string();
    // Checked ahead of the export so that a bad folder is reported in the system's own words.
    if (const std::string problem = FolderProblem(m_exportFolder); !problem.empty()) {
        return Fail("export " + m_entryForm + " to " + path, problem);
    }
    if (!m_server->ExportDefinitionsC(name, path.c_str(), &status, false)) {
        return Fail("export " + m_entryForm + " to " + path, DemoStatusText(status, "the file cannot be written"));
    }
    // Works from the path, so it checks the file as it was written and not the form in memory.
    if (!CKivServer::VerifyDefinitionChecksum(path.c_str())) {
        return Fail("verify " + path, "its checksum does not match its text");
    }
    Report("export", path + ": the form with its views, checksum verified" +
        (m_removeExportFolder ? std::string(" (a temporary folder; --export DIR keeps it)") : std::string()));
    return true;
}

// Makes three entries and then finds them again by a query over the same fields. It relies on the
// fields and range that ChooseEntryForm stored; a m_numberField of 0 means that the form has no
// number to fill or ask for.
bool CDemoTour::MakeAndQueryEntries()
{
    if (m_entryForm.empty()) {
        return true;
    }
    const CKivNameType form(m_entryForm.c_str());
    // Counts up from the low limit and stops at the high one: from 1 the entries get 1, 2 and 3,
    // while a range of 5 to 6 gives 5, 6 and 6.
    const auto numberOf = [&](int32_t n) { return std::clamp(m_numberLow + n - 1, m_numberLow, m_numberHigh); };
    CKivStatusList status;
    for (int32_t n = 1; n <= 3; ++n) {
        CKivFieldValueList values;
        if (!values.AddItem(CKivFieldValue(m_textField, TextValue("Demo entry " + std::to_string(n))))
            || (m_numberField != 0 && !values.AddItem(CKivFieldValue(m_numberField, NumberValue(numberOf(n)))))) {
            return Fail("make entry " + std::to_string(n) + " in " + m_entryForm, "out of memory");
        }
        CKivEntryId id;
        if (!m_server->CreateEntry(form, values, id, &status)) {
            return Fail("make entry " + std::to_string(n) + " in " + m_entryForm, DemoStatusText(status, "refused"));
        }
    }
    Report("entries", "3 made in " + m_entryForm + " as " + kUser);

    CKivRelOpStruct like;
    like.SetLike(FieldOperand(m_textField), ValueOperand(TextValue("Demo entry %")));
    CKivQualifierStruct qualifier;
    qualifier.SetRelOp(like);
    std::string described = "'" + m_textFieldName + "' LIKE \"Demo entry %\"";
    CKivEntryListFieldList columns;
    bool columnsMade = columns.AddItem(Column(m_textField, 16));
    if (m_numberField != 0) {
        CKivRelOpStruct atLeast;
        // The bound is the second entry's number, so of the three new entries the first drops out:
        // with 1, 2 and 3 the query asks for 2 or more. If the range holds a single value, all
        // three match.
        atLeast.SetGreaterEqual(FieldOperand(m_numberField), ValueOperand(NumberValue(numberOf(2))));
        CKivQualifierStruct second;
        second.SetRelOp(atLeast);
        CKivQualifierStruct both;
        // Joined in a third structure, since qualifier is itself an operand and can be overwritten
        // only once the AND has been built from it.
        both.SetAnd(qualifier, second);
        qualifier = both;
        described += " AND '" + m_numberFieldName + "' >= " + std::to_string(numberOf(2));
        // AddItem stands before the && so that it is called whatever came of the first column; an
        // earlier failure still keeps the result false.
        columnsMade = columns.AddItem(Column(m_numberField, 6)) && columnsMade;
    }
    if (!columnsMade) {
        return Fail("find entries in " + m_entryForm, "out of memory");
    }
    CKivEntryListList rows;
    uint32_t matches = 0;
    if (!m_server->GetEntryList(form, qualifier, rows, &status, nullptr, 0, &columns, &matches, 0, false)) {
        return Fail("query " + m_entryForm, DemoStatusText(status, "refused"));
    }
    Report("query", described + ": " + std::to_string(rows.GetCount()) + " found");
    for (int i = 0; i < rows.GetCount(); ++i) {
        Report("", rows.GetAt(i)->GetText().CStr());
    }
    return true;
}

// Releases in a fixed order: the session and the pointer borrowed from it, the login with its
// settings folder, the servers, and last the temporary export folder. It can be called at any
// stage, as each part is skipped or empty if its step never ran.
bool CDemoTour::Finish()
{
    if (m_session != nullptr) {
        CKivStatusList status;
        // The tour ends whatever the session's end gives.
        static_cast<void>(m_session->Terminate(&status));
        m_session.reset();
        m_server = nullptr;
    }
    // The settings folder goes once the login's threads and the session are gone.
    m_login.reset();
    // The list still names a server that Login has stopped, so that one is removed a second time
    // here.
    for (const std::string& name : m_serverNames) {
        CKivEmbeddedDirectory::Instance().RemoveServer(name);
    }
    m_serverNames.clear();
    if (m_removeExportFolder) {
        std::error_code ignored;
        std::filesystem::remove_all(m_exportFolder, ignored);
        m_removeExportFolder = false;
    }
    // Counted last, so that blocks freed by the steps above are no longer in the sum. Anything
    // left fails the step, even when the tour itself went well.
    const std::size_t left = KivApiOutstandingBlocks() + KivHeapOutstandingBlocks();
    if (left != 0) {
        return Fail("shutdown", DemoCounted(left, "C-heap block", "C-heap blocks") + " left unreleased");
    }
    return true;
}

// Searches for the objects related to a form and reports them grouped by type. The flag named
// decides what a missing form means: a failure when it is set, otherwise a reported line and
// success without a search.
bool CDemoTour::FindRelatedObjects(const std::string& form, bool named, bool verbose)
{
    const std::string step = "related objects of " + form;
    CKivNameList forms;
    if (!m_server->GetAllFormNames(forms, nullptr, false)) {
        return Fail(step, DemoStatusText(*m_server->GetLastStatus(), "the forms cannot be listed"));
    }
    bool known = false;
    for (int i = 0; i < forms.GetCount() && !known; ++i) {
        known = form == forms.GetItemAt(i)->GetName();
    }
    if (!known && !named) {
        Report("related", "no form " + form + " on " + kServerName + ": no search (--related FORM names another)");
        return true;
    }
    if (!known) {
        return Fail(step, std::string("no form of that name on ") + kServerName);
    }

    CRelatedObjects related;
    CRelatedItem start;
    start.Set(form.c_str(), KivObjectType::FORM);
    if (related.AddItem(start) == 0) {
        return Fail(step, "out of memory");
    }
    std::vector<std::string> progress;
    // Points at a local list, so it must be null again before this method returns; that happens
    // right after the search, ahead of the error check, and so on both outcomes. Being one global,
    // it serves one search at a time.
    g_progress = &progress;
    related.SetStatusCallback(CollectProgress);
    CString error;
    const int done = related.GetRelatedItems(m_server, 0, &error);
    g_progress = nullptr;
    if (!done) {
        return Fail(step, error.IsEmpty() ? std::string("the search failed") : std::string(error.str()));
    }

    // The list still holds the form that the search began with as item 0; hence the 1 taken off
    // here and the loop below that starts at 1.
    Report("related", form + " as " + kUser + ": " + DemoCounted(related.GetCount() - 1, "object", "objects"));
    if (verbose) {
        for (const std::string& line : progress) {
            Report("", "... " + line);
        }
    }
    struct CGroup
    {
        int type;
        const char* label;
    };
    // The order of the table is the order of the printed lines. An object whose type is not in it
    // counts in the total above but gets no line of its own.
    static const CGroup kGroups[] = {{KivObjectType::FORM, "forms"}, {KivObjectType::ACTIVE_LINK, "active links"},
        {KivObjectType::FILTER, "filters"}, {KivObjectType::ESCALATION, "escalations"},
        {KivObjectType::ACTIVE_LINK_GUIDE, "active link guides"}, {KivObjectType::FILTER_GUIDE, "filter guides"},
        {KivObjectType::APPLICATION, "applications"}, {KivObjectType::PACKING_LIST, "packing lists"},
        {KivObjectType::MENU, "menus"}, {KivObjectType::DIST_MAP, "mappings"},
        {KivObjectType::WEB_SERVICE, "web services"}};
    for (const CGroup& group : kGroups) {
        std::vector<std::string> names;
        for (int i = 1; i < related.GetCount(); ++i) {
            if (related.GetItem(i)->GetType() == static_cast<ULONG>(group.type)) {
                names.emplace_back(related.GetItem(i)->GetName());
            }
        }
        if (names.empty()) {
            continue;
        }
        // Sorted by character code, so capitals come before small letters.
        std::sort(names.begin(), names.end());
        std::string text = std::string(group.label) + " " + std::to_string(names.size());
        for (std::size_t i = 0; i < names.size(); ++i) {
            text += (i == 0 ? ": " : ", ") + names[i];
        }
        Report("", text);
    }
    return true;
}
