// The search for localized resource libraries and help files beside a module.
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/ncmn/osutil.h"
#include "platform/win32/winmodule.h"

namespace {

// The places to look, in order: the module's folder, then its language subfolder.
std::vector<std::string> Candidates(HINSTANCE module, const char* name, unsigned long languageId)
{
    std::vector<std::string> candidates;
    // An empty list stands for failure throughout, so both searches end without a match when there
    // is no name or no module path.
    if (name == nullptr || *name == 0)
        return candidates;
    char file[MAX_PATH + 1] = "";
    DWORD length = GetModuleFileNameA(module, file, sizeof file);
    // A result that fills the buffer may be a cut-off path, so it is rejected like a failed call.
    if (length == 0 || length >= sizeof file - 1)
        return candidates;
    std::string folder(file, length);
    folder.resize(folder.find_last_of("/\\") == std::string::npos ? 0 : folder.find_last_of("/\\"));
    candidates.push_back(folder + "/" + name);
    // For a module in /opt/app, the name help.chm and the id 1031 this gives /opt/app/help.chm,
    // then /opt/app/1031/help.chm; id 0 leaves just the first.
    if (languageId != 0)
        candidates.push_back(folder + "/" + std::to_string(languageId) + "/" + name);
    return candidates;
}

}  // namespace

HINSTANCE OSAttachLocaleResDLL(HINSTANCE module, const char* name, CGNString& path, unsigned long languageId)
{
    // A candidate that fails to load is passed over for the next one, and path stays unchanged
    // when none loads.
    for (const std::string& candidate : Candidates(module, name, languageId))
        if (HMODULE library = LoadLibraryA(candidate.c_str())) {
            char file[MAX_PATH + 1] = "";
            DWORD length = GetModuleFileNameA(library, file, sizeof file);
            // The loader's own name for the library is preferred; the candidate stands in when
            // that name is missing or may be cut.
            path = length > 0 && length < sizeof file - 1 ? file : candidate.c_str();
            return library;
        }
    return nullptr;
}

void OSDetachLocaleResDLL(HINSTANCE library)
{
    if (library != nullptr)
        FreeLibrary(library);
}

int OSSetUpHelpPath(HINSTANCE module, const char* name, CGNString& path, unsigned long languageId)
{
    for (const std::string& candidate : Candidates(module, name, languageId)) {
        struct stat info{};
        // A folder of the same name does not count as a match.
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            path = candidate.c_str();
            return 1;
        }
    }
    return 0;
}
