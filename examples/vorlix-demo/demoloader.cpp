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
#include "objectmodel/definitions/kvfschma.h"
#include "objectmodel/server/kivcallbracket.h"
#include "objectmodel/server/kivdefchecksum.h"
#include "objectmodel/server/kivserver.h"
#include "platform/kivapi/kivcalls_form.h"

namespace {

// The data types whose values a form's entries hold; fields of other kinds (trim, control,
// table, column ...) belong to the form's layout only.
bool IsEntryDataType(uint32_t type)
{
    switch (type) {
    case KIV_DATA_TYPE_INTEGER:
    case KIV_DATA_TYPE_REAL:
    case KIV_DATA_TYPE_CHAR:
    case KIV_DATA_TYPE_DIARY:
    case KIV_DATA_TYPE_ENUM:
    case KIV_DATA_TYPE_TIME:
    case KIV_DATA_TYPE_DECIMAL:
    case KIV_DATA_TYPE_DATE:
    case KIV_DATA_TYPE_TIME_OF_DAY:
        return true;
    default:
        return false;
    }
}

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
    KivFieldDefStruct def{};
    def.fieldId = field.GetFieldId();
    std::snprintf(def.fieldName, sizeof def.fieldName, "%s", field.GetName());
    def.dataType = field.GetApiDataType();
    CKivDataField* data = field.AsDataField();
    if (data == nullptr) {
        return def;
    }
    const KivFieldLimitStruct& limit = *data->GetLimits().GetApiLimit();
    if (limit.dataType != def.dataType) {
        return def;
    }
    switch (limit.dataType) {
    case KIV_DATA_TYPE_CHAR:
        def.limit.dataType = limit.dataType;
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

std::string Counted(int count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Whether nothing but white space follows the object's block: a file holds one object, and
// one that holds more is refused rather than loaded in part.
bool OnlyBlankLeft(CKivTextCursor& cursor)
{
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

    std::vector<KivFieldDefStruct> defs;
    int layoutOnly = 0;
    for (int i = 0; i < fields.GetCount(); ++i) {
        CKivBaseField* field = fields.GetAt(i);
        if (field == nullptr || !IsEntryDataType(field->GetApiDataType())) {
            ++layoutOnly;
            continue;
        }
        defs.push_back(FieldDef(*field));
    }
    KivFieldDefList list{static_cast<uint32_t>(defs.size()), defs.data()};
    CKivStatusList answer;
    if (KivCallApi(&answer, [&](KivStatusList* apiStatus) {
            return ClientApiCreateSchema(admin.GetControl(), name.c_str(), &list, apiStatus);
        }) >= 2) {
        error = "form " + name + " refused: " + DemoStatusText(answer, "no reason given");
        return false;
    }
    CKivApiStatus viewStatus;
    if (form.GetVuiList()->SaveToServer(&admin, name.c_str(), admin.GetControl(), viewStatus.Get()) >= 2) {
        answer.SetFromApi(*viewStatus);
        error = "form " + name + " made, but its views were refused: " + DemoStatusText(answer, "no reason given");
        return false;
    }

    loaded.kind = "form";
    loaded.name = name;
    loaded.detail = Counted(fields.GetCount(), "field", "fields");
    if (layoutOnly > 0) {
        loaded.detail += " (" + std::to_string(layoutOnly) + " in the layout only)";
    }
    loaded.detail += ", " + Counted(form.GetVuiList()->GetViewCount(), "view", "views");
    loaded.fields = defs;
    return true;
}

// The kinds of definition file the demo loads, by the first line of the file.
struct CDemoKind
{
    const char* firstLine;
    bool (*load)(CKivServer& admin, CKivTextCursor& cursor, CDemoLoaded& loaded, std::string& error);
};

constexpr CDemoKind kKinds[] = {
    {"begin schema", LoadForm},
};

} // namespace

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

bool CDemoLoader::LoadFolder(const std::string& folder, std::string& error)
{
    std::error_code failure;
    std::vector<std::filesystem::path> files;
    for (std::filesystem::directory_iterator it(folder, failure), end; !failure && it != end; it.increment(failure)) {
        if (it->path().extension() == ".def") {
            files.push_back(it->path());
        }
    }
    if (failure) {
        error = failure.message();
        return false;
    }
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& file : files) {
        CDemoLoaded loaded;
        std::string reason;
        if (LoadFile(file.string(), loaded, reason)) {
            loaded.file = file.filename().string();
            m_loaded.push_back(loaded);
        } else {
            m_errors.push_back(file.string() + ": " + reason);
        }
    }
    return true;
}

bool CDemoLoader::LoadFile(const std::string& path, CDemoLoaded& loaded, std::string& error)
{
    std::error_code failure;
    if (!std::filesystem::is_regular_file(path, failure)) {
        error = "not a file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = std::string("cannot be opened: ") + std::strerror(errno);
        return false;
    }
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    if (in.bad()) {
        error = "cannot be read";
        return false;
    }
    if (!KivVerifyDefinitionChecksum(bytes.c_str(), bytes.size(), GetStoredValueKey().CStr())) {
        error = "damaged: its checksum does not match its text; skipped";
        return false;
    }
    // The checksum covers the text up to its first NUL and before its trailer: exactly that is
    // read.
    std::string text(bytes.c_str());
    text.erase(text.rfind("CKSUM{"));
    for (const CDemoKind& kind : kKinds) {
        const std::size_t length = std::strlen(kind.firstLine);
        if (text.compare(0, length, kind.firstLine) == 0 && (text.size() == length || text[length] == '\n')) {
            CKivTextCursor cursor(text.data(), text.size());
            return kind.load(m_admin, cursor, loaded, error);
        }
    }
    error = "holds no kind of definition the demo loads (its first line: \"" + text.substr(0, text.find('\n')) + "\")";
    return false;
}
