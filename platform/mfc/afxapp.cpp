/*
 * Keeps one process-wide application pointer and sends profile reads and writes either to an INI
 * file or to the registry. The constructor derives the names from the module's path, then
 * publishes the object as application and current thread; the destructor withdraws it. A null
 * m_pszRegistryKey is the switch: the profile methods then use the INI calls, otherwise they open
 * a key, use it and close it before returning. Message boxes go through the virtual DoMessageBox
 * when an application exists, so an override sees them.
 */
#include "platform/mfc/afxapp.h"

#include <atomic>
#include <cstring>
#include <vector>

#include "platform/mfc/afxmodule.h"
#include "platform/mfc/afxwnd.h"
#include "platform/win32/winmodule.h"
#include "platform/win32/winprofile.h"
#include "platform/win32/winreg.h"

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

namespace {
std::atomic<CWinApp*> g_app{nullptr};
}  // namespace

CWinApp* AfxGetApp() { return g_app.load(); }

CWnd* AfxGetMainWnd() {
    if (CWinThread* thread = AfxGetThread(); thread && thread->m_pMainWnd) return thread->m_pMainWnd;
    CWinApp* app = AfxGetApp();
    return app ? app->m_pMainWnd : nullptr;
}

CWinApp::CWinApp(LPCSTR appName) {
    m_hInstance = ::GetModuleHandleA(nullptr);
    char path[MAX_PATH] = "";
    ::GetModuleFileNameA(nullptr, path, sizeof path);
    std::string file(path);
    // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
    // string.
    exeName_ = file.substr(file.find_last_of("/\\") + 1);
    // Cuts at the first dot, not the last: "edit.v2.exe" becomes "edit".
    exeName_ = exeName_.substr(0, exeName_.find('.'));
    appName_ = appName ? appName : exeName_;
    profileName_ = appName_ + ".INI";
    // These pointers alias the strings' own buffers, so they are set after the last change to the
    // strings; whoever changes a string later must set its pointer again, as SetRegistryKey does.
    m_pszAppName = appName_.c_str();
    m_pszExeName = exeName_.c_str();
    m_pszProfileName = profileName_.c_str();
    m_bAutoDelete = FALSE;
    m_nThreadID = ::GetCurrentThreadId();
    g_app.store(this);
    afx::SetInstanceHandle(m_hInstance);
    afx::SetCurrentThread(this);
}

CWinApp::~CWinApp() {
    CWinApp* self = this;
    // Clears the pointer only while it still names this object, so a later application stays
    // registered. The exchange needs a local because it overwrites it on a mismatch.
    g_app.compare_exchange_strong(self, nullptr);
    if (AfxGetThread() == this) afx::SetCurrentThread(nullptr);
    afx::SetInstanceHandle(nullptr);
}

void CWinApp::SetRegistryKey(LPCSTR registryKey) {
    registryKey_ = registryKey ? registryKey : "";
    m_pszRegistryKey = registryKey ? registryKey_.c_str() : nullptr;
    profileName_ = appName_;
    m_pszProfileName = profileName_.c_str();
}

HKEY CWinApp::GetAppRegistryKey() {
    if (!m_pszRegistryKey || !m_pszProfileName) return nullptr;
    std::string path = std::string("Software\\") + m_pszRegistryKey + "\\" + m_pszProfileName;
    HKEY key = nullptr;
    if (::RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                          KEY_READ | KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

HKEY CWinApp::GetSectionKey(LPCSTR section) {
    HKEY app = GetAppRegistryKey();
    if (!app || !section) {
        // The application key may be open although the section is null, so it is closed on this
        // path too.
        if (app) ::RegCloseKey(app);
        return nullptr;
    }
    HKEY key = nullptr;
    LONG error = ::RegCreateKeyExA(app, section, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                                   nullptr, &key, nullptr);
    ::RegCloseKey(app);
    return error == ERROR_SUCCESS ? key : nullptr;
}

UINT CWinApp::GetProfileInt(LPCSTR section, LPCSTR entry, int defaultValue) {
    if (!m_pszRegistryKey) return ::GetPrivateProfileIntA(section, entry, defaultValue, m_pszProfileName);
    HKEY key = GetSectionKey(section);
    if (!key) return static_cast<UINT>(defaultValue);
    DWORD type = REG_NONE, value = 0, size = sizeof value;
    LONG error = ::RegQueryValueExA(key, entry, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
    ::RegCloseKey(key);
    // The size went in as capacity and came back as bytes stored; anything but a four-byte
    // REG_DWORD yields the default.
    return error == ERROR_SUCCESS && type == REG_DWORD && size == sizeof value ? value : static_cast<UINT>(defaultValue);
}

BOOL CWinApp::WriteProfileInt(LPCSTR section, LPCSTR entry, int value) {
    if (!m_pszRegistryKey)
        return ::WritePrivateProfileStringA(section, entry, std::to_string(value).c_str(), m_pszProfileName);
    HKEY key = GetSectionKey(section);
    if (!key) return FALSE;
    // A negative number keeps its bits: -1 is stored as 0xFFFFFFFF.
    DWORD number = static_cast<DWORD>(value);
    LONG error = ::RegSetValueExA(key, entry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
    ::RegCloseKey(key);
    return error == ERROR_SUCCESS;
}

CString CWinApp::GetProfileString(LPCSTR section, LPCSTR entry, LPCSTR defaultValue) {
    if (m_pszRegistryKey) {
        HKEY key = GetSectionKey(section);
        DWORD type = REG_NONE, size = 0;
        std::vector<char> text;
        // The first query asks only for type and size; a key that failed to open takes the same
        // path to the default.
        LONG error = key ? ::RegQueryValueExA(key, entry, nullptr, &type, nullptr, &size) : ERROR_FILE_NOT_FOUND;
        if (error == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) {
            // The extra byte stays zero, since only size bytes are offered to the query, and so
            // ends a text stored without its NUL.
            text.resize(size + 1);
            error = ::RegQueryValueExA(key, entry, nullptr, &type, reinterpret_cast<LPBYTE>(text.data()), &size);
        }
        if (key) ::RegCloseKey(key);
        if (error == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) return CString(text.data());
        return CString(defaultValue ? defaultValue : "");
    }
    std::vector<char> buffer(256);
    for (;;) {
        // With 256 bytes a length up to 247 is accepted; 248 or more doubles the buffer to 512 and
        // asks again.
        DWORD length = ::GetPrivateProfileStringA(section, entry, defaultValue ? defaultValue : "", buffer.data(),
                                                  static_cast<DWORD>(buffer.size()), m_pszProfileName);
        // A value that filled the buffer may have been cut: ask again with room to spare.
        if (length + 8 < buffer.size()) return CString(buffer.data());
        buffer.resize(buffer.size() * 2);
    }
}

BOOL CWinApp::WriteProfileString(LPCSTR section, LPCSTR entry, LPCSTR value) {
    if (!m_pszRegistryKey) return ::WritePrivateProfileStringA(section, entry, value, m_pszProfileName);
    if (!section) return FALSE;
    if (!entry) {
        // The section goes with everything in it.
        HKEY app = GetAppRegistryKey();
        if (!app) return FALSE;
        // Works from the application key because GetSectionKey would first create a missing
        // section.
        LONG error = ::RegDeleteTreeA(app, section);
        ::RegCloseKey(app);
        return error == ERROR_SUCCESS;
    }
    HKEY key = GetSectionKey(section);
    if (!key) return FALSE;
    LONG error = value ? ::RegSetValueExA(key, entry, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                                          static_cast<DWORD>(std::strlen(value) + 1))
                       : ::RegDeleteValueA(key, entry);
    ::RegCloseKey(key);
    return error == ERROR_SUCCESS;
}

int CWinApp::DoMessageBox(LPCSTR prompt, UINT type, UINT) {
    return ::MessageBoxA(::GetActiveWindow(), prompt, m_pszAppName, type);
}

int AfxMessageBox(LPCSTR text, UINT type, UINT helpId) {
    if (CWinApp* app = AfxGetApp()) return app->DoMessageBox(text, type, helpId);
    return ::MessageBoxA(::GetActiveWindow(), text, nullptr, type);
}

int AfxMessageBox(UINT id, UINT type, UINT helpId) {
    CString text;
    text.LoadString(id);
    // With the default help id of -1 the string's own id serves as the help id.
    return AfxMessageBox(text, type, helpId == static_cast<UINT>(-1) ? id : helpId);
}
