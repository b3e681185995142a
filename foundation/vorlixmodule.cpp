#include "foundation/vorlixmodule.h"

#include <atomic>
#include <cctype>
#include <clocale>
#include <cstring>
#include <mutex>
#include <string>

#include "foundation/vorlixglobals.h"
#include "objectmodel/core/kvfmessagecatalog.h"
#include "platform/mfc/afxmodule.h"
#include "platform/ncmn/osutil.h"
#include "platform/win32/winmodule.h"
#include "resources/restables.h"

namespace {

void ReportStep(const char* step)
{
    if (NModuleLifecycleHook != nullptr) {
        NModuleLifecycleHook(step);
    }
}

// Stands right after a global object: reports it built, and reports that it goes next when the
// objects are destroyed in the reverse order.
class NModuleMark
{
public:
    explicit NModuleMark(const char* name)
        : m_name(name)
    {
        ReportStep((std::string("built ") + m_name).c_str());
    }

    ~NModuleMark()
    {
        ReportStep((std::string("destroying ") + m_name).c_str());
    }

    NModuleMark(const NModuleMark&) = delete;
    NModuleMark& operator=(const NModuleMark&) = delete;

private:
    const char* m_name;
};

} // namespace

// ---- The global objects, in their order (vorlixglobals.h) ----------------------------------------

const CString g_strFolderPickerFileName("dwr");
static const NModuleMark s_markFolderPickerFileName("folder picker file name");
CGNString g_strHelpCopyPath;
static const NModuleMark s_markHelpCopyPath("help copy path");
NMessageStation g_MessageStation(250);
static const NModuleMark s_markMessageStation("message-pump station");
CGNString g_strWhatsThisHelpPath;
static const NModuleMark s_markWhatsThisHelpPath("What's-This help path");
CGNString g_strHelpFilePath;
static const NModuleMark s_markHelpFilePath("help file path");
NTrace g_Trace(1, NTRACE_LEVEL_ALL, "Debug", "Trace", 1);
static const NModuleMark s_markTrace("trace");
// Asked for here, the catalogue is built in its place and so destroyed in its place, before the trace.
[[maybe_unused]] static CKivMessageCatalog* const s_catalogue = CKivMessageCatalog::Instance();
static const NModuleMark s_markCatalogue("message catalogue");

int g_nClientType = 0;

// ---- Module state --------------------------------------------------------------------------------

namespace {

AFX_EXTENSION_MODULE g_extensionModule = {};
std::atomic<HINSTANCE> g_ownModule{nullptr};
std::atomic<HINSTANCE> g_localizedModule{nullptr};

// Serializes the loads of the localized resource library; guards its chain entry.
std::mutex& LocalizedLock()
{
    static std::mutex lock;
    return lock;
}

// The chain entry that carries the localized resource library, in front of the library's own
// entry, which keeps the library's own resources as the fall-back.
CDynLinkLibrary* g_localizedLink = nullptr;

void SwitchToUserLocale()
{
    const char* current = std::setlocale(LC_ALL, nullptr);
    if (current != nullptr && std::strcmp(current, "C") == 0) {
        std::setlocale(LC_ALL, "");
    }
}

BOOL ModuleEntry(HINSTANCE module, DWORD reason, void*)
{
    SwitchToUserLocale();
    if (reason == DLL_PROCESS_ATTACH) {
        if (!AfxInitExtensionModule(g_extensionModule, module)) {
            return FALSE;
        }
        new CDynLinkLibrary(g_extensionModule);
        g_ownModule = module;
        vorlixres::RegisterLibraryResources(module, false);
        NLoadLocalizedResourceDll(module, 0);
        ReportStep("attach");
    } else if (reason == DLL_PROCESS_DETACH) {
        ReportStep("detach");
        {
            std::lock_guard lock(LocalizedLock());
            // Deletes the library's chain entries, the localized one included.
            AfxTermExtensionModule(g_extensionModule);
            g_localizedLink = nullptr;
        }
        if (HINSTANCE localized = g_localizedModule.exchange(nullptr)) {
            FreeLibrary(localized);
        }
        vorlixres::UnregisterLibraryResources(module);
        g_ownModule = nullptr;
    }
    return TRUE;
}

// Runs the entry routine as the system's loader maps and unmaps the library. Defined after the
// global objects, it is built after them and destroyed before them.
class NModuleStartup
{
public:
    NModuleStartup()
        : m_module(AttachLoadedModule(&g_extensionModule, &ModuleEntry))
    {
    }

    ~NModuleStartup()
    {
        if (m_module != nullptr) {
            DetachLoadedModule(m_module);
        }
    }

    NModuleStartup(const NModuleStartup&) = delete;
    NModuleStartup& operator=(const NModuleStartup&) = delete;

private:
    HMODULE m_module;
};

const NModuleStartup s_startup;

} // namespace

extern "C" BOOL DllMain(HINSTANCE module, DWORD reason, void* reserved)
{
    return ModuleEntry(module, reason, reserved);
}

CString GetLocalizedResourceDllName(const char* moduleTitle)
{
    const std::string title = moduleTitle != nullptr ? moduleTitle : "";
    size_t digit = 0;
    while (digit < title.size() && !std::isdigit(static_cast<unsigned char>(title[digit]))) {
        ++digit;
    }
    return CString(title.substr(0, digit) + "Res" + title.substr(digit));
}

HINSTANCE NLoadLocalizedResourceDll(HINSTANCE module, ULONG languageId)
{
    std::lock_guard lock(LocalizedLock());
    if (module == nullptr) {
        module = g_ownModule;
    }
    const CString name = GetLocalizedResourceDllName(GetModuleFileTitle(module));
    // No chain entry may point at the library that is detached (freed) now.
    delete g_localizedLink;
    g_localizedLink = nullptr;
    if (HINSTANCE previous = g_localizedModule.exchange(nullptr)) {
        OSDetachLocaleResDLL(previous);
    }
    CGNString path;
    HINSTANCE found = OSAttachLocaleResDLL(module, name, path, languageId);
    g_localizedModule = found;
    if (found != nullptr && g_ownModule != nullptr) {
        g_localizedLink = new CDynLinkLibrary(g_ownModule, found);
    }
    return found;
}

HINSTANCE GetLocalizedResourceHandle()
{
    HINSTANCE localized = g_localizedModule;
    return localized != nullptr ? localized : g_ownModule.load();
}

HINSTANCE GetLibraryModuleHandle()
{
    return g_ownModule;
}

CString GetModuleFilePath(HINSTANCE module)
{
    // A path may be longer than MAX_PATH here: a buffer that was filled whole is made larger.
    std::string path(MAX_PATH, '\0');
    for (;;) {
        const DWORD length = GetModuleFileNameA(module, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            return CString(std::move(path));
        }
        path.resize(path.size() * 2);
    }
}

CString GetModuleFileTitle(HINSTANCE module)
{
    const std::string path = GetModuleFilePath(module).str();
    const size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? CString(path) : CString(path.substr(separator + 1));
}
