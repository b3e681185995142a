#include "platform/mfc/afxapp.h"

#include <atomic>
#include <vector>

#include "platform/mfc/afxmodule.h"
#include "platform/mfc/afxwnd.h"
#include "platform/win32/winmodule.h"
#include "platform/win32/winprofile.h"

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
    exeName_ = file.substr(file.find_last_of("/\\") + 1);
    exeName_ = exeName_.substr(0, exeName_.find('.'));
    appName_ = appName ? appName : exeName_;
    profileName_ = appName_ + ".INI";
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
    g_app.compare_exchange_strong(self, nullptr);
    if (AfxGetThread() == this) afx::SetCurrentThread(nullptr);
    afx::SetInstanceHandle(nullptr);
}

UINT CWinApp::GetProfileInt(LPCSTR section, LPCSTR entry, int defaultValue) {
    return ::GetPrivateProfileIntA(section, entry, defaultValue, m_pszProfileName);
}

BOOL CWinApp::WriteProfileInt(LPCSTR section, LPCSTR entry, int value) {
    return ::WritePrivateProfileStringA(section, entry, std::to_string(value).c_str(), m_pszProfileName);
}

CString CWinApp::GetProfileString(LPCSTR section, LPCSTR entry, LPCSTR defaultValue) {
    std::vector<char> buffer(256);
    for (;;) {
        DWORD length = ::GetPrivateProfileStringA(section, entry, defaultValue ? defaultValue : "", buffer.data(),
                                                  static_cast<DWORD>(buffer.size()), m_pszProfileName);
        // A value that filled the buffer may have been cut: ask again with room to spare.
        if (length + 8 < buffer.size()) return CString(buffer.data(), static_cast<int>(length));
        buffer.resize(buffer.size() * 2);
    }
}

BOOL CWinApp::WriteProfileString(LPCSTR section, LPCSTR entry, LPCSTR value) {
    return ::WritePrivateProfileStringA(section, entry, value, m_pszProfileName);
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
    return AfxMessageBox(text, type, helpId == static_cast<UINT>(-1) ? id : helpId);
}
