/*
 * Finds the help file by language, keeps its path in the library's global strings and passes help
 * requests to the HTML Help control. The client type decides the route: type 3 is given the path
 * that UpdateVorlixHelpLocation stored, while other types trigger a new search on each request.
 * For type 3 the host therefore has to set the type first, then update the location, and clean up
 * at the end. The path getters return pointers into global strings, so a caller should use the
 * result before the next call changes the string.
 */
#include "foundation/vorlixhelp.h"

#include "foundation/nresource.h"
#include "foundation/vorlixglobals.h"
#include "platform/mfc/afxmodule.h"
#include "platform/ncmn/lclocale.h"
#include "platform/ncmn/osutil.h"
#include "platform/win32/htmlhelp.h"
#include "platform/win32/winfile.h"
#include "platform/win32/winmodule.h"
#include "platform/win32/winreg.h"
#include "platform/win32/winsys.h"
#include "resources/resource.h"

namespace {

constexpr int kClientTypeWithHelpCopy = 3;
// The user-default language, which the help search takes as "no language".
constexpr ULONG kUserDefaultLanguage = 0x0400;

// The in-process server of the HTML Help control.
constexpr char kHtmlHelpServerKey[] = "CLSID\\{ADB880A6-D8FF-11CF-9377-00AA003B7A11}\\InprocServer32";

// The copy that UpdateVorlixHelpLocation made last; the only file CleanUpVorlixHelpFile deletes,
// so that the installed help file is never taken for the copy.
CGNString g_strHelpCopyMade;

CString LoadLibraryString(UINT id)
{
    return NResource(AfxGetResourceHandle(), 0).LoadStringA(id);
}

// Finds the help file for the language into path; emptied when there is none.
bool LocateHelpFile(CGNString& path, ULONG languageId)
{
    const CString name = LoadLibraryString(IDS_HELP_FILE);
    if (!name.IsEmpty() && OSSetUpHelpPath(AfxGetInstanceHandle(), name, path, languageId)) {
        return true;
    }
    // Clears whatever an earlier search left, so a failed search can't pass off an old path as a
    // result.
    path.Empty();
    return false;
}

CString RegisteredHtmlHelpServer()
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, kHtmlHelpServerKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return CString();
    }
    // One byte longer than the size passed to the query, which leaves room for the terminator
    // written below.
    char path[MAX_PATH + 1] = "";
    DWORD size = MAX_PATH;
    DWORD type = 0;
    const LONG status = RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(path), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
        return CString();
    }
    // Registry strings may be stored without a terminator. The index is capped at MAX_PATH, the
    // array's last element, so a value that fills all 260 bytes is still ended inside the buffer.
    path[size < MAX_PATH ? size : MAX_PATH] = 0;
    return CString(path);
}

HTMLHELPPROCA LoadHtmlHelp()
{
    HMODULE module = nullptr;
    const CString registered = RegisteredHtmlHelpServer();
    if (!registered.IsEmpty()) {
        module = LoadLibraryA(registered);
    }
    if (module == nullptr) {
        module = LoadLibraryA("hhctrl.ocx");
    }
    if (module == nullptr) {
        return nullptr;
    }
    // Once loaded, the module stays loaded until the process ends.
    return reinterpret_cast<HTMLHELPPROCA>(GetProcAddress(module, "HtmlHelpA"));
}

} // namespace

HWND NHtmlHelp(HWND caller, const char* file, UINT command, DWORD_PTR data)
{
    // A local static is initialized once, even when several threads make the first call together.
    static const HTMLHELPPROCA htmlHelp = LoadHtmlHelp();
    return htmlHelp != nullptr ? htmlHelp(caller, file, command, data) : nullptr;
}

const char* GetHelpFilePath()
{
    if (g_nClientType == kClientTypeWithHelpCopy) {
        return g_strHelpCopyPath.CStr();
    }
    return LocateHelpFile(g_strHelpFilePath, GetUserDefaultLangID()) ? g_strHelpFilePath.CStr() : nullptr;
}

const char* GetWhatsThisHelpPath()
{
    if (g_nClientType == kClientTypeWithHelpCopy) {
        return nullptr;
    }
    if (!LocateHelpFile(g_strWhatsThisHelpPath, GetUserDefaultLangID())) {
        return nullptr;
    }
    // Appends in place, which relies on the search above having just replaced the path; otherwise
    // the suffix would pile up from call to call.
    g_strWhatsThisHelpPath += LoadLibraryString(IDS_WHATS_THIS_HELP);
    return g_strWhatsThisHelpPath.CStr();
}

void SetClientType(int type)
{
    g_nClientType = type;
}

int GetClientType()
{
    return g_nClientType;
}

void UpdateVorlixHelpLocation(ULONG& languageId, int useUserLanguage)
{
    if (g_nClientType != kClientTypeWithHelpCopy) {
        return;
    }
    const ULONG wanted = useUserLanguage ? GetUserDefaultLangID() : CLCGlobalLocale::Instance()->GetLanguageId();
    if (wanted == languageId) {
        return;
    }
    CGNString found;
    // The value 0x0400 is passed on as 0; another id, such as 0x0407, goes through unchanged.
    if (!LocateHelpFile(found, wanted == kUserDefaultLanguage ? 0 : wanted)) {
        return;
    }
    // Set before copying, so that if a later step fails, type 3 clients still get the file just
    // found.
    g_strHelpCopyPath = found;
    char folder[MAX_PATH] = "";
    const DWORD length = GetTempPathA(MAX_PATH, folder);
    // GetTempPathA gives 0 on failure and the needed size when the buffer is too small.
    if (length == 0 || length >= MAX_PATH) {
        return;
    }
    CGNString copy(folder);
    copy += LoadLibraryString(IDS_HELP_FILE);
    // FALSE lets the copy replace a file of the same name left in the temporary folder.
    if (CopyFileA(found.CStr(), copy.CStr(), FALSE)) {
        g_strHelpCopyPath = copy;
        g_strHelpCopyMade = copy;
        languageId = wanted;
    }
}

void CleanUpVorlixHelpFile()
{
    // Both strings start out empty and would compare equal, hence the separate test for an empty
    // path.
    if (g_nClientType == kClientTypeWithHelpCopy && !g_strHelpCopyPath.IsEmpty() &&
        g_strHelpCopyPath == g_strHelpCopyMade) {
        DeleteFileA(g_strHelpCopyPath.CStr());
    }
}
