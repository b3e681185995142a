// Resource handles and extension modules. Resources load from the current resource handle, which
// each thread keeps for itself (a thread starts with the instance handle), and then from the chain
// of extension modules: each CDynLinkLibrary links a module with the module that holds its
// resources, the newest first.
#pragma once
#include "platform/mfc/afxobject.h"
#include "platform/win32/dlgres.h"

// The application's module: the program's, or the one its CWinApp was given.
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE resource);

struct AFX_EXTENSION_MODULE {
    BOOL bInitialized;
    HMODULE hModule;
    HMODULE hResource;
};

// Records the module (its own resource module at first); FALSE for a null module.
BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE module);
// Unlinks and deletes every CDynLinkLibrary of the module (of every module when all is set).
void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL all = FALSE);

// One module of the chain; it links itself at construction and unlinks at destruction. The host
// may point m_hResource at another module (a localized resource library) right after creating it.
class CDynLinkLibrary : public CObject {
    DECLARE_DYNAMIC(CDynLinkLibrary)
public:
    explicit CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL system = FALSE);
    CDynLinkLibrary(HINSTANCE module, HINSTANCE resource);
    ~CDynLinkLibrary() override;
    CDynLinkLibrary(const CDynLinkLibrary&) = delete;
    CDynLinkLibrary& operator=(const CDynLinkLibrary&) = delete;

    HMODULE m_hModule;
    HMODULE m_hResource;
    BOOL m_bSystem;
};

// The first of the current resource handle and the chain's resource modules that holds the
// resource, or null.
HINSTANCE AfxFindResourceHandle(LPCSTR name, LPCSTR type);

namespace afx {
// The text of a string, found as AfxFindResourceHandle finds resources; null when none holds it.
const char* FindString(UINT id);
// A dialog template found the same way, with the module that holds it.
const DLGRESOURCE* FindDialogTemplate(LPCSTR name, HINSTANCE* module);
// Sets the instance handle of the process (the application object does at construction).
void SetInstanceHandle(HINSTANCE instance);
}  // namespace afx
