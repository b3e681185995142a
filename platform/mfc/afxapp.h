// CWinApp: the application object, one per process. It is the thread object of the thread that
// made it, holds the application's name and profile, and shows the library's message boxes.
// The profile is an INI file (m_pszProfileName; a name without a folder is in the settings folder)
// or, after SetRegistryKey, the registry: HKEY_CURRENT_USER\Software\<registry key>\<application
// name>\<section>, with numbers as REG_DWORD values and texts as REG_SZ values.
#pragma once
#include <string>

#include "platform/mfc/afxstring.h"
#include "platform/mfc/afxthread.h"

class CWinApp : public CWinThread {
    DECLARE_DYNAMIC(CWinApp)
public:
    // The name defaults to the program's file name without its extension; the profile to that
    // name with ".INI".
    explicit CWinApp(LPCSTR appName = nullptr);
    ~CWinApp() override;

    // Keeps the profile in the registry under the key (a company's name, say) from now on; the
    // profile's name becomes the application's name.
    void SetRegistryKey(LPCSTR registryKey);
    // With a registry profile: HKEY_CURRENT_USER\Software\<registry key>\<application name>, and
    // its subkey of the section, each made when missing; null without one. The caller closes it.
    HKEY GetAppRegistryKey();
    HKEY GetSectionKey(LPCSTR section);

    UINT GetProfileInt(LPCSTR section, LPCSTR entry, int defaultValue);
    BOOL WriteProfileInt(LPCSTR section, LPCSTR entry, int value);
    // The text up to its first NUL; a null default reads as an empty one.
    CString GetProfileString(LPCSTR section, LPCSTR entry, LPCSTR defaultValue = nullptr);
    // A null value deletes the entry, a null entry the whole section.
    BOOL WriteProfileString(LPCSTR section, LPCSTR entry, LPCSTR value);

    // Shows a message box over the active window with the application's name as its caption.
    virtual int DoMessageBox(LPCSTR prompt, UINT type, UINT helpId);

    LPCSTR m_pszAppName;
    LPCSTR m_pszExeName;
    // The host may point it at a file of its own; the object never frees it.
    LPCSTR m_pszProfileName;
    // Null: the profile is an INI file.
    LPCSTR m_pszRegistryKey = nullptr;
    HINSTANCE m_hInstance;

private:
    std::string appName_;
    std::string exeName_;
    std::string profileName_;
    std::string registryKey_;
};

CWinApp* AfxGetApp();
// The main window of the calling thread's object, else of the application.
CWnd* AfxGetMainWnd();
int AfxMessageBox(LPCSTR text, UINT type = MB_OK, UINT helpId = 0);
// The text is the string of that id (see CString::LoadString).
int AfxMessageBox(UINT id, UINT type = MB_OK, UINT helpId = static_cast<UINT>(-1));
