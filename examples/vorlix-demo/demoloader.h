#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/kivapi/kivcalls_form.h"

class CKivServer;
class CKivStatusList;

// What one definition file put on the server.
struct CDemoLoaded
{
    std::string kind;   // "form", ...
    std::string name;   // the object's name
    std::string detail; // e.g. "7 fields, 2 views"
    std::string file;   // the file's name in its folder
    std::vector<KivFieldDefStruct> fields; // a form's fields that hold values, as made
};

// Loads the definition files of a folder onto a server, each object through the library's
// own reader and create/save calls. A file is read once; its checksum trailer is verified on
// those bytes before anything of it is read, so a damaged file is refused whole, never half
// loaded. The kind of a file is its first line ("begin schema" ...): a kind is one entry of
// the table in demoloader.cpp, and the kinds load in the table's order.
class CDemoLoader
{
public:
    explicit CDemoLoader(CKivServer& admin) : m_admin(admin) {}

    // Loads every "*.def" file of the folder, kind by kind, each kind in name order. False when the
    // folder cannot be listed or holds no such file (the reason in error); a file that cannot be
    // loaded is reported in GetErrors and skipped.
    bool LoadFolder(const std::string& folder, std::string& error);

    const std::vector<CDemoLoaded>& GetLoaded() const { return m_loaded; }
    // One line per file skipped: "<path>: <reason>".
    const std::vector<std::string>& GetErrors() const { return m_errors; }

private:
    CKivServer& m_admin;
    std::vector<CDemoLoaded> m_loaded;
    std::vector<std::string> m_errors;
};

// "1 object", "2 objects": the count with the noun's form for it.
std::string DemoCounted(std::size_t count, const char* one, const char* many);

// The message texts of a status list, each once, joined by "; "; fallback when it holds none.
std::string DemoStatusText(CKivStatusList& status, const char* fallback);
