/*
 * Loads a folder of signed definition files into a server. LoadFolder collects the files, has
 * ReadVerified check each one and find its kind by its first line, then sorts them by kind and
 * passes each to the loader for that kind. A loader parses the text through a cursor, refuses
 * trailing text or a missing name, creates the object on the server and describes it in a
 * CDemoLoaded. Loaders report a failure as false with a reason, which LoadFolder records before
 * going on to the next file.
 */
#include "demoloader.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>

#include "objectmodel/core/kvfcursor.h"
#include "objectmodel/core/kvflist.h"
#include "objectmodel/definitions/kvffield.h"
#include "objectmodel/definitions/kvffieldlist.h"
#include "objectmodel/definitions/kvfrule.h"
#include "objectmodel/definitions/kvfschma.h"
#include "objectmodel/objects/kivcontainer.h"
#include "objectmodel/objects/kvfmenu.h"
#include "objectmodel/server/kivcallbracket.h"
#include "objectmodel/server/kivdefchecksum.h"
#include "objectmodel/server/kivserver.h"
#include "platform/kivapi/kivcalls_filter.h"
#include "platform/kivapi/kivcalls_form.h"
#include "platform/kivapi/kivdatatype.h"
#include "platform/kivapi/kivrec_workflow.h"

namespace {

// The loaders ask this even after a reader has returned true, since the status list can hold
// errors all the same. Entries below kError do not stop a load.
bool HasErrors(CKivStatusList& status)
{
    for (int i = 0; i < status.GetCount(); ++i) {
        if (status.GetAt(i)->GetMessageType() >= CKivStatusStruct::kError) {
            return true;
        }
    }
    return false;
}

// The field's definition for the form call: id, name, data type and the limits the server
// checks (a character field's length, a number's range).
KivFieldDefStruct FieldDef(CKivBaseField& field)
{
    // Zeroed first, so whatever is not filled in below reaches the server as zero. The name is cut
    // to the size of its array and always ends with a NUL.
    KivFieldDefStruct def{};
    def.fieldId = field.GetFieldId();
    std::snprintf(def.fieldName, sizeof def.fieldName, "%s", field.GetName());
    def.dataType = field.GetApiDataType();
    CKivDataField* data = field.AsDataField();
    // A field that is not a data field has no limits to pass on; id, name and type are enough.
    if (data == nullptr) {
        return def;
    }
    const KivFieldLimitStruct& limit = *data->GetLimits().GetApiLimit();
    // The limits are a union read according to their own type. If that type differs from the
    // field's, they are left out rather than read as the wrong member.
    if (limit.dataType != def.dataType) {
        return def;
    }
    switch (limit.dataType) {
    case KIV_DATA_TYPE_CHAR:
        def.limit.dataType = limit.dataType;
        // Only the length is taken from the character limits; their other members stay zero.
        def.limit.u.charLimits.maxLength = limit.u.charLimits.maxLength;
        break;
    case KIV_DATA_TYPE_INTEGER:
        def.limit.dataType = limit.dataType;
        def.limit.u.intLimits = limit.u.intLimits;
        break;
    case KIV_DATA_TYPE_REAL:
        def.limit.dataType = limit.dataType;
        def.limit.u.realLimits = limit.u.realLimits;
        break;
    default:
        break;
    }
    return def;
}

// Whether nothing but white space follows the object's block: a file holds one object, and
// one that holds more is refused rather than loaded in part.
bool OnlyBlankLeft(CKivTextCursor& cursor)
{
    // An empty rest passes as well, since the search then finds nothing. A cursor that has already
    // failed does not pass, whatever text is left.
    const std::string_view rest = cursor.GetRest();
    return cursor.IsOk() && rest.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// A form: its "begin schema" block read whole with its fields and views, then made on the
// server with the fields that hold values, and its views saved.
bool LoadForm(CKivServer& admin, CKivTextCursor& cursor, CDemoLoaded& loaded, std::string& error)
{
    CKivSchema form;
    CKivBaseFieldList fields;
    CKivStatusList status;
    // Both tests are needed: the reader may fail without a status entry, in which case the
    // fallback text is shown, or succeed with errors in the list.
    if (!form.ReadDefinition(cursor, fields, &admin, status) || HasErrors(status)) {
        error = "not a readable form: " + DemoStatusText(status, "malformed definition text");
        return false;
    }
    if (!OnlyBlankLeft(cursor)) {
        error = "text follows the form's \"end\" line";
        return false;
    }
    const std::string name = form.GetName();
    if (name.empty()) {
        error = "the form has no name";
        return false;
    }

    // Owns the records that the API list points to, so nothing may be added once list has been
    // built from it.
    std::vector<KivFieldDefStruct> defs;
    int layoutOnly = 0;
    for (int i = 0; i < fields.GetCount(); ++i) {
        CKivBaseField* field = fields.GetAt(i);
        // Fields whose type holds no value are not sent in the create call; they are counted for
        // the summary only.
        if (field == nullptr || !KivEntryHoldsType(field->GetApiDataType())) {
            ++layoutOnly;
            continue;
        }
        defs.push_back(FieldDef(*field));
    }
    KivFieldDefList list{static_cast<uint32_t>(defs.size()), defs.data()};
    CKivStatusList answer;
    // A result of 2 or more is taken as a refusal; 0 and 1 carry on.
    if (KivCallApi(&answer, [&](KivStatusList* apiStatus) {
            return ClientApiCreateSchema(admin.GetControl(), name.c_str(), &list, apiStatus);
        }) >= 2) {
        error = "form " + name + " refused: " + DemoStatusText(answer, "no reason given");
        return false;
    }
    CKivApiStatus viewStatus;
    // The views are saved under the form's name, so the form has to be created first. If this step
    // fails the form stays on the server, which is why the message says that it was made.
    if (form.GetVuiList()->SaveToServer(&admin, name.c_str(), admin.GetControl(), viewStatus.Get()) >= 2) {
        answer.SetFromApi(*viewStatus);
        error = "form " + name + " made, but its views were refused: " + DemoStatusText(answer, "no reason given");
        return false;
    }

    loaded.kind = "form";
    loaded.name = name;
    // With 12 fields, 3 of them without a value, and one view, the detail reads "12 fields (3 in
    // the layout only), 1 view".
    loaded.detail = DemoCounted(fields.GetCount(), "field", "fields");
    if (layoutOnly > 0) {
        loaded.detail += " (" + std::to_string(layoutOnly) + " in the layout only)";
    }
    loaded.detail += ", " + DemoCounted(form.GetVuiList()->GetViewCount(), "view", "views");
    // Holds only the fields that were sent to the server, so it can be shorter than the count
    // given in the detail.
    loaded.fields = defs;
    return true;
}

// The sample texts are written at definition version 4, where field assignments of actions
// stand in plain text.
constexpr uint32_t kActiveLinkTextVersion = 4;

// An active link: its "begin active link" block, attached to the form the block names, then
// created on the server.
bool LoadActiveLink(CKivServer& admin, CKivTextCursor& cursor, CDemoLoaded& loaded, std::string& error)
{
    CKivActiveLink link;
    // Must come before ReadDefinition, because the version decides how the action texts are read.
    link.SetDefinitionVersion(kActiveLinkTextVersion);
    CKivStatusList status;
    if (!link.ReadDefinition(cursor, &status) || HasErrors(status)) {
        error = "not a readable active link: " + DemoStatusText(status, "malformed definition text");
        return false;
    }
    if (!OnlyBlankLeft(cursor)) {
        error = "text follows the active link's \"end\" line";
        return false;
    }
    const std::string name = link.GetName();
    if (name.empty() || link.GetFormName()[0] == '\0') {
        // When both are missing, the message speaks of the name only.
        error = "the active link names no " + std::string(name.empty() ? "name" : "form");
        return false;
    }
    // One name serves as a list of one. The three locals point to one another and live until the
    // function returns, so they are still valid during the save. A form name too long for the
    // array is cut.
    KivNameType form{};
    std::snprintf(form, sizeof form, "%s", link.GetFormName());
    KivNameList forms{1, &form};
    const KivWorkflowConnect connect{1, &forms};
    // The reason for a refusal is taken from the server object's last status; the local status
    // holds only what the reader reported.
    if (!link.SetFormList(connect) || !link.SaveToServer(&admin, true)) {
        error = "active link " + name + " refused: " + DemoStatusText(*admin.GetLastStatus(), "no reason given");
        return false;
    }
    loaded.kind = "active link";
    loaded.name = name;
    loaded.detail = "on " + std::string(link.GetFormName()) + ", " +
        DemoCounted(link.GetIfActions().GetCount(), "action", "actions");
    if (link.GetElseActions().GetCount() > 0) {
        loaded.detail += " and " + DemoCounted(link.GetElseActions().GetCount(), "else action", "else actions");
    }
    return true;
}

// A guide, application or packing list: its "begin container" block, created on the server.
bool LoadContainer(CKivServer& admin, CKivTextCursor& cursor, CDemoLoaded& loaded, std::string& error)
{
    CKivContainer container;
    // This reader takes no status list, so the error has a fixed text.
    if (!container.ReadDefinition(cursor)) {
        error = "not a readable container: malformed definition text";
        return false;
    }
    if (!OnlyBlankLeft(cursor)) {
        error = "text follows the container's \"end\" line";
        return false;
    }
    const std::string name = container.GetName();
    if (name.empty()) {
        error = "the container has no name";
        return false;
    }
    const std::pair<uint32_t, const char*> kinds[] = {
        {kKivContainerGuide, "guide"}, {kKivContainerApplication, "application"},
        {kKivContainerPackingList, "packing list"}, {kKivContainerFilterGuide, "filter guide"},
        {kKivContainerWebService, "web service"}};
    // The type is looked up before the save, so a container of an unknown type is refused here and
    // never sent to the server.
    const auto kind = std::find_if(std::begin(kinds), std::end(kinds),
        [&](const auto& known) { return known.first == container.GetType(); });
    if (kind == std::end(kinds)) {
        error = "container " + name + " has no known type (" + std::to_string(container.GetType()) + ")";
        return false;
    }
    CKivStatusList status;
    if (!container.SaveToServer(&admin, &status, true)) {
        error = std::string(kind->second) + " " + name + " refused: " + DemoStatusText(status, "no reason given");
        return false;
    }
    loaded.kind = kind->second;
    loaded.name = name;
    loaded.detail = DemoCounted(container.GetReferenceList().GetCount(), "reference", "references");
    return true;
}

// A character menu: its "begin char menu" block, created on the server.
bool LoadMenu(CKivServer& admin, CKivTextCursor& cursor, CDemoLoaded& loaded, std::string& error)
{
    CKivMenu menu;
    CKivStatusList status;
    // A reader that returns true is not enough: the menu must also be held before its name and
    // type are used.
    if (!menu.ReadDefinition(cursor, &status) || !menu.IsHeld() || HasErrors(status)) {
        error = "not a readable character menu: " + DemoStatusText(status, "malformed definition text");
        return false;
    }
    // The menu's reader leaves the cursor on its "end" line.
    if (cursor.StartsWith("end")) {
        cursor.ReadLine();
    }
    if (!OnlyBlankLeft(cursor)) {
        error = "text follows the menu's \"end\" line";
        return false;
    }
    const std::string name = menu.GetName();
    if (name.empty()) {
        error = "the menu has no name";
        return false;
    }
    // Indexed by the menu type. The empty first entry keeps the numbers aligned, so type 2 gives
    // "query menu"; type 0 and types from 7 up are refused before the table is read.
    static const char* const kinds[] = {"", "list", "query", "file", "SQL", "defined", "data dictionary"};
    const uint32_t kind = menu.GetMenuType();
    if (kind == 0 || kind >= std::size(kinds)) {
        error = "menu " + name + " has no known kind (" + std::to_string(kind) + ")";
        return false;
    }
    if (!menu.SaveToServer(&admin, &status, true)) {
        error = "menu " + name + " refused: " + DemoStatusText(status, "no reason given");
        return false;
    }
    loaded.kind = "menu";
    loaded.name = name;
    loaded.detail = std::string(kinds[kind]) + " menu";
    return true;
}

// A filter: its "begin filter" block, laid out as an active link's block (the same keys and
// action blocks; the actions are those a filter runs), created on the server.
bool LoadFilter(CKivServer& admin, CKivTextCursor& cursor, CDemoLoaded& loaded, std::string& error)
{
    constexpr std::string_view kFilterStart = "begin filter";
    // The first line is swapped in a copy so that the active link reader accepts the block.
    // Cutting a fixed 12 characters relies on ReadVerified having matched "begin filter" at the
    // start of the text.
    std::string text(cursor.GetRest());
    text.replace(0, kFilterStart.size(), "begin active link");
    // Reads from the copy, so text must stay unchanged while this cursor is in use. The caller's
    // cursor does not advance; the check for trailing text therefore looks at this one.
    CKivTextCursor rule(text.data(), text.size());
    CKivActiveLink link;
    link.SetDefinitionVersion(kActiveLinkTextVersion);
    CKivStatusList status;
    if (!link.ReadDefinition(rule, &status) || HasErrors(status)) {
        error = "not a readable filter: " + DemoStatusText(status, "malformed definition text");
        return false;
    }
    if (!OnlyBlankLeft(rule)) {
        error = "text follows the filter's \"end\" line";
        return false;
    }
    const std::string name = link.GetName();
    if (name.empty() || link.GetFormName()[0] == '\0') {
        error = "the filter names no " + std::string(name.empty() ? "name" : "form");
        return false;
    }
    // The filter's action records; they point into the rule's actions, which own their parts.
    struct CActions
    {
        std::vector<KivFilterAction> records;
        bool Export(CKivActionList& list)
        {
            // Sized once and zeroed before any record is filled, so the records do not move while
            // they are exported.
            records.assign(list.GetCount(), KivFilterAction{});
            for (int i = 0; i < list.GetCount(); ++i) {
                if (!list.GetAt(i)->ExportToFilterApi(&records[i])) {
                    return false;
                }
            }
            return true;
        }
        // Points into records without copying, so the result is good only while this object lives
        // and records keeps its size.
        KivFilterActionList List() { return {static_cast<uint32_t>(records.size()), records.data()}; }
    } actions, elseActions;
    // Both lists are exported before the server is called, so a filter with an unusable action
    // creates nothing. The first action that cannot be exported ends the attempt.
    if (!actions.Export(link.GetIfActions()) || !elseActions.Export(link.GetElseActions())) {
        error = "filter " + name + " holds an action a filter cannot run";
        return false;
    }
    // The names are passed as in LoadActiveLink, as a list holding one form.
    KivNameType form{};
    std::snprintf(form, sizeof form, "%s", link.GetFormName());
    KivNameList forms{1, &form};
    const KivWorkflowConnect connect{1, &forms};
    const KivFilterActionList ifList = actions.List();
    const KivFilterActionList elseList = elseActions.List();
    CKivStatusList answer;
    // The link object only served to read the block. Its parts go to the filter call directly,
    // because its own save would create an active link.
    if (KivCallApi(&answer, [&](KivStatusList* apiStatus) {
            return ClientApiCreateFilter(admin.GetControl(), name.c_str(), link.GetOrder(), &connect,
                link.GetExecuteMask(), link.GetEnable(), link.GetQualifier().GetApiQualifier(), &ifList, &elseList,
                nullptr, nullptr, nullptr, nullptr, 0, nullptr, apiStatus);
        }) >= 2) {
        error = "filter " + name + " refused: " + DemoStatusText(answer, "no reason given");
        return false;
    }
    loaded.kind = "filter";
    loaded.name = name;
    loaded.detail = "on " + std::string(link.GetFormName()) + ", " +
        DemoCounted(link.GetIfActions().GetCount(), "action", "actions");
    return true;
}

// The kinds of definition file the demo loads, by the first line of the file.
struct CDemoKind
{
    const char* firstLine;
    bool (*load)(CKivServer& admin, CKivTextCursor& cursor, CDemoLoaded& loaded, std::string& error);
};

// The order here is also the load order, since LoadFolder sorts by the position of the entry. An
// entry for objects that others refer to belongs before those others.
constexpr CDemoKind kKinds[] = {
    {"begin schema", LoadForm},
    {"begin active link", LoadActiveLink},
    {"begin container", LoadContainer},
    {"begin char menu", LoadMenu},
    {"begin filter", LoadFilter},
};

// A definition file whose checksum holds: its text before the trailer and its kind.
struct CVerifiedFile
{
    std::filesystem::path path;
    std::string text;
    // Points into kKinds, and is set only when ReadVerified succeeds.
    const CDemoKind* kind;
};

// Reads the file once and verifies its checksum trailer on those bytes; false with the reason.
bool ReadVerified(CVerifiedFile& file, std::string& error)
{
    std::error_code failure;
    // The form with an error code does not throw: a path that is missing or cannot be examined
    // simply counts as not a file.
    if (!std::filesystem::is_regular_file(file.path, failure)) {
        error = "not a file";
        return false;
    }
    // Binary mode, because the checksum is taken over the exact bytes and a translation of line
    // ends would alter them.
    std::ifstream in(file.path, std::ios::binary);
    if (!in) {
        error = std::string("cannot be opened: ") + std::strerror(errno);
        return false;
    }
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    // Reaching the end of the file is normal here; bad() singles out a real read error, so that a
    // partly read file is not reported as a damaged one.
    if (in.bad()) {
        error = "cannot be read";
        return false;
    }
    // A file that ends without a trailer (empty, cut short, never signed) is told from one whose
    // text changed under its trailer.
    std::string trailer;
    if (bytes.empty()) {
        error = "empty: it holds no definition and no checksum trailer; skipped";
        return false;
    }
    if (!KivFindChecksumTrailer(bytes.c_str(), bytes.size(), trailer)) {
        error = "damaged: it does not end with a checksum trailer (cut short, or never signed: --sign); skipped";
        return false;
    }
    if (!KivVerifyDefinitionChecksum(bytes.c_str(), bytes.size(), GetStoredValueKey().CStr())) {
        error = "damaged: its checksum does not match its text; skipped";
        return false;
    }
    // The checksum covers the text up to its first NUL and before its trailer: exactly that is
    // read.
    file.text = bytes.c_str();
    // The last marker is the one cut at, so the same characters earlier in the definition stay
    // part of its text.
    file.text.erase(file.text.rfind("CKSUM{"));
    const std::string_view text = file.text;
    for (const CDemoKind& kind : kKinds) {
        const std::string_view line = kind.firstLine;
        // The whole first line must match: "begin schema" followed by a line feed or the end of
        // the text is a form, while "begin schemas" is not. A carriage return before the line feed
        // does not match either.
        if (text.substr(0, line.size()) == line && (text.size() == line.size() || text[line.size()] == '\n')) {
            file.kind = &kind;
            return true;
        }
    }
    error = "holds no kind of definition the demo loads (its first line: \"" +
        std::string(text.substr(0, text.find('\n'))) + "\")";
    return false;
}

} // namespace

// A count of 1 with "view" and "views" gives "1 view"; 0 and 2 give "0 views" and "2 views".
std::string DemoCounted(std::size_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Joins the entries in the order of their first appearance, for example "Bad value [9]: Status;
// Too long [12]". The fallback is returned when the list is empty and must not be null, as it is
// turned into a string.
std::string DemoStatusText(CKivStatusList& status, const char* fallback)
{
    std::vector<std::string> messages;
    for (int i = 0; i < status.GetCount(); ++i) {
        const CKivStatusStruct* entry = status.GetAt(i);
        std::string message = entry->GetMessageText() != nullptr ? entry->GetMessageText() : "message";
        message += " [" + std::to_string(entry->GetMessageNum()) + "]";
        if (entry->GetAppendedText() != nullptr && entry->GetAppendedText()[0] != '\0') {
            message += std::string(": ") + entry->GetAppendedText();
        }
        // A message repeated (one per field, say) is said once.
        if (std::find(messages.begin(), messages.end(), message) == messages.end()) {
            messages.push_back(message);
        }
    }
    std::string text;
    for (const std::string& message : messages) {
        text += (text.empty() ? "" : "; ") + message;
    }
    return text.empty() ? fallback : text;
}

// False means that the folder could not be read or holds no definition file. True says nothing
// about the single files: even if all of them fail, the result is true and the reasons are in
// m_errors. Both result lists are added to, not cleared.
bool CDemoLoader::LoadFolder(const std::string& folder, std::string& error)
{
    std::error_code failure;
    std::vector<std::filesystem::path> files;
    // Opening and stepping both report through failure instead of throwing. The loop ends on an
    // error as it does at the end of the folder, so failure has to be checked afterwards.
    for (std::filesystem::directory_iterator it(folder, failure), end; !failure && it != end; it.increment(failure)) {
        // The extension is compared exactly, so a file ending in ".DEF" is passed over.
        if (it->path().extension() == ".def") {
            files.push_back(it->path());
        }
    }
    if (failure) {
        error = failure.message();
        return false;
    }
    if (files.empty()) {
        error = "holds no definition file (*.def)";
        return false;
    }
    // A folder is listed in no particular order; sorting makes the load order the same on each
    // run.
    std::sort(files.begin(), files.end());

    // Every file is read and verified first; then the kinds load in the table's order, so that
    // forms are on the server before the objects that name them.
    std::vector<CVerifiedFile> verified;
    for (const std::filesystem::path& file : files) {
        CVerifiedFile one{file, {}, nullptr};
        std::string reason;
        if (ReadVerified(one, reason)) {
            verified.push_back(std::move(one));
        } else {
            m_errors.push_back(file.string() + ": " + reason);
        }
    }
    // The kinds are pointers into one array, so comparing them compares table positions. The
    // stable sort keeps path order within a kind: a filter in a.def loads after a form in b.def,
    // and two forms load by path.
    std::stable_sort(verified.begin(), verified.end(),
        [](const CVerifiedFile& a, const CVerifiedFile& b) { return a.kind < b.kind; });
    for (const CVerifiedFile& file : verified) {
        CDemoLoaded loaded;
        std::string reason;
        // The cursor refers to the file's text, so it is made only now, after the sort has
        // finished moving the entries.
        CKivTextCursor cursor(file.text.data(), file.text.size());
        if (file.kind->load(m_admin, cursor, loaded, reason)) {
            // The loaders do not know the path, so the file name is filled in here; errors carry
            // the full path instead.
            loaded.file = file.path.filename().string();
            m_loaded.push_back(loaded);
        } else {
            m_errors.push_back(file.path.string() + ": " + reason);
        }
    }
    return true;
}
