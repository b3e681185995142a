// CAppEnv: the client settings in the host's profile, the registry and the home directory's
// kiv.ini.
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/clientidentity.h"
#include "foundation/nappenvironment.h"
#include "foundation/nappenvstore.h"
#include "foundation/ntrace.h"
#include "platform/mfc/afxapp.h"
#include "platform/ncmn/osreg.h"
#include "platform/win32/winmodule.h"
#include "platform/win32/winprofile.h"
#include "platform/win32/winsys.h"

namespace
{

using appenv::kAdminPath;
using appenv::kRoot;
using appenv::kUsersPath;

constexpr const char* kShowLangValue = "ShowLangDLLNotFound";
// The caller's buffers: 255 bytes for texts of 254, 31 for a password of 30.
constexpr DWORD kTextBufferSize = 255;
constexpr DWORD kPasswordBufferSize = 31;

CGNString KivIniPath(const CGNString& homeDir)
{
    return appenv::MakeHomeFilePath(homeDir, "kiv.ini");
}

CGNString DecimalText(int value)
{
    CGNString text;
    text.sprintf("%d", value);
    return text;
}

// A host-profile number: through the host's preference set as decimal text, else the
// application's profile.
int ReadProfileNumber(const char* section, const char* key, int defaultValue)
{
    // The set takes and returns text, so the default goes in as decimal text too: 200 is passed as
    // "200", and Number turns the answer back into an integer.
    if (IKivPreferenceSet* set = appenv::HostPreferenceSet()) {
        CGNString value;
        set->GetValue(key, value, DecimalText(defaultValue), section, appenv::HostProfileName());
        return value.Number();
    }
    CWinApp* app = AfxGetApp();
    return app != nullptr ? static_cast<int>(app->GetProfileInt(section, key, defaultValue)) : defaultValue;
}

// Picks the store in the same order as ReadProfileNumber, the set first and the application's
// profile second; another order would send a value where the reader does not look. With neither of
// them the value is dropped.
void WriteProfileNumber(const char* section, const char* key, int value)
{
    if (IKivPreferenceSet* set = appenv::HostPreferenceSet()) {
        CGNString text = DecimalText(value);
        set->SetValue(key, text, section, appenv::HostProfileName());
    } else if (CWinApp* app = AfxGetApp()) {
        app->WriteProfileInt(section, key, value);
    }
}

// A number of the host's profile with its default.
struct NProfileNumber
{
    const char* section;
    const char* key;
    int defaultValue;
};

// Getter and setter of a setting share one of these records, so section, key and default cannot
// drift apart. The key text is what stored profiles contain, spaces included, so a changed
// spelling would lose values already saved.
constexpr NProfileNumber kMenuStyle{"Menus", "Style", 1};
constexpr NProfileNumber kMenuLevelThreshold{"Menus", "LevelThreshold", 4};
constexpr NProfileNumber kMenuItemsThreshold{"Menus", "ItemsThreshold", 200};
constexpr NProfileNumber kOpenListAtStart{"Menus", "OpenListAtStart", 0};
constexpr NProfileNumber kStepSize{"Move", "StepSize", 10};
constexpr NProfileNumber kMaxInQuery{"Query", "MaxInQuery", 1000};
constexpr NProfileNumber kLimitItemsReturn{"Query", "LimitItemsReturn", 1};
constexpr NProfileNumber kCloseAfterSubmit{"Submit", "CloseAfterSubmit", 0};
constexpr NProfileNumber kRPCTimeoutNormal{"Network", "RPCTimeout Normal", 0};
constexpr NProfileNumber kRPCTimeoutLong{"Network", "RPCTimeout Long", 0};
constexpr NProfileNumber kRPCTimeoutXLong{"Network", "RPCTimeout Extra Long", 0};

int ReadNumber(const NProfileNumber& setting)
{
    return ReadProfileNumber(setting.section, setting.key, setting.defaultValue);
}

void WriteNumber(const NProfileNumber& setting, int value)
{
    WriteProfileNumber(setting.section, setting.key, value);
}

// The setting, read or written inside the trace of the method that asks for it.
int ReadSetting(const char* method, const NProfileNumber& setting)
{
    NMethodTrace trace(appenv::kTraceFile, method);
    return ReadNumber(setting);
}

void WriteSetting(const char* method, const NProfileNumber& setting, int value)
{
    NMethodTrace trace(appenv::kTraceFile, method);
    WriteNumber(setting, value);
}

CGNString ReadProfileText(const char* section, const char* key)
{
    CGNString value;
    if (IKivPreferenceSet* set = appenv::HostPreferenceSet()) {
        set->GetValue(key, value, "", section, appenv::HostProfileName());
    } else if (CWinApp* app = AfxGetApp()) {
        value = app->GetProfileString(section, key, "").str().c_str();
    }
    return value;
}

// A registry text that the getter empties first; 0 when none is stored.
unsigned char ReadRegistryText(const char* path, const char* name, CGNString& value)
{
    // Cleared before the read so that a text from an earlier use of the variable cannot pass for a
    // stored one when the result is 0.
    value.Empty();
    return OSGetSystemConfigReg(value, "", path, name, kRoot) > 0 ? 1 : 0;
}

unsigned char WriteRegistryText(const char* path, const char* name, const char* value)
{
    // 1 needs both a non-null value and a registry result above 0. An empty string is not null and
    // is still handed to the registry.
    return value != nullptr && OSSetSystemConfigReg(value, path, name, kRoot) > 0 ? 1 : 0;
}

// The first adapter's address as twelve upper-case hexadecimal digits; empty when the adapter
// library, its function or an adapter is missing.
std::string FirstAdapterAddress()
{
    using GetAdaptersInfoFunction = DWORD (*)(PIP_ADAPTER_INFO, PULONG);
    std::string address;
    // Loaded at run time rather than linked, so a machine without the library gives an empty
    // address instead of keeping the program from starting.
    HMODULE module = LoadLibraryA("Iphlpapi.dll");
    if (module == nullptr) {
        return address;
    }
    auto getAdapters = reinterpret_cast<GetAdaptersInfoFunction>(GetProcAddress(module, "GetAdaptersInfo"));
    ULONG size = 0;
    // The first call passes no buffer, only to learn the size, and ERROR_BUFFER_OVERFLOW is its
    // expected answer. Another result, or a size below one record, leaves the address empty, so
    // adapters[0] below always exists.
    if (getAdapters != nullptr && getAdapters(nullptr, &size) == ERROR_BUFFER_OVERFLOW &&
        size >= sizeof(IP_ADAPTER_INFO)) {
        // Rounded up to whole records, which also gives the buffer the right alignment: with
        // records of 640 bytes, 1300 bytes give (1300 + 639) / 640 = 3 records.
        std::vector<IP_ADAPTER_INFO> adapters((size + sizeof(IP_ADAPTER_INFO) - 1) / sizeof(IP_ADAPTER_INFO));
        // This call can still fail, for instance when the list has grown since the first one; the
        // address then stays empty.
        if (getAdapters(adapters.data(), &size) == ERROR_SUCCESS) {
            const BYTE* bytes = adapters[0].Address;
            char text[13];
            std::snprintf(text, sizeof text, "%02X%02X%02X%02X%02X%02X", bytes[0], bytes[1], bytes[2], bytes[3],
                          bytes[4], bytes[5]);
            address = text;
        }
    }
    FreeLibrary(module);
    return address;
}

} // namespace

unsigned int CAppEnv::GetMenuDisplayMethod()
{
    return static_cast<unsigned int>(ReadSetting("CAppEnv::GetMenuDisplayMethod", kMenuStyle));
}

void CAppEnv::SetMenuDisplayMethod(unsigned int method)
{
    WriteSetting("CAppEnv::SetMenuDisplayMethod", kMenuStyle, static_cast<int>(method));
}

void CAppEnv::GetMenuThresholds(unsigned int& level, unsigned int& items)
{
    // Two settings are read here, so the method opens one trace around both and calls ReadNumber
    // directly; ReadSetting would open a trace for each.
    NMethodTrace trace(appenv::kTraceFile, "CAppEnv::GetMenuThresholds");
    level = static_cast<unsigned int>(ReadNumber(kMenuLevelThreshold));
    items = static_cast<unsigned int>(ReadNumber(kMenuItemsThreshold));
}

void CAppEnv::SetMenuThresholds(unsigned int level, unsigned int items)
{
    NMethodTrace trace(appenv::kTraceFile, "CAppEnv::SetMenuThresholds");
    WriteNumber(kMenuLevelThreshold, static_cast<int>(level));
    WriteNumber(kMenuItemsThreshold, static_cast<int>(items));
}

unsigned char CAppEnv::ExpandMenuItemsAtStartup()
{
    return static_cast<unsigned char>(ReadSetting("CAppEnv::ExpandMenuItemsAtStartup", kOpenListAtStart));
}

void CAppEnv::ExpandMenuItemsAtStartup(unsigned char expand)
{
    WriteSetting("CAppEnv::ExpandMenuItemsAtStartup", kOpenListAtStart, expand != 0 ? 1 : 0);
}

int CAppEnv::GetArrowKeyStepSize()
{
    return ReadSetting("CAppEnv::GetArrowKeyStepSize", kStepSize);
}

void CAppEnv::SetArrowKeyStepSize(int step)
{
    WriteSetting("CAppEnv::SetArrowKeyStepSize", kStepSize, step);
}

int CAppEnv::GetMaxInQuery()
{
    return ReadSetting("CAppEnv::GetMaxInQuery", kMaxInQuery);
}

void CAppEnv::SetMaxInQuery(int maximum)
{
    WriteSetting("CAppEnv::SetMaxInQuery", kMaxInQuery, maximum);
}

unsigned char CAppEnv::GetIsLimitedQuery()
{
    return static_cast<unsigned char>(ReadSetting("CAppEnv::GetIsLimitedQuery", kLimitItemsReturn));
}

void CAppEnv::SetIsLimitedQuery(unsigned char limited)
{
    WriteSetting("CAppEnv::SetIsLimitedQuery", kLimitItemsReturn, limited != 0 ? 1 : 0);
}

int CAppEnv::GetCloseAfterSubmitAction()
{
    return ReadSetting("CAppEnv::GetCloseAfterSubmitAction", kCloseAfterSubmit);
}

ULONG CAppEnv::GetRPCTimeoutNormal()
{
    return static_cast<ULONG>(ReadSetting("CAppEnv::GetRPCTimeoutNormal", kRPCTimeoutNormal));
}

ULONG CAppEnv::GetRPCTimeoutLong()
{
    return static_cast<ULONG>(ReadSetting("CAppEnv::GetRPCTimeoutLong", kRPCTimeoutLong));
}

ULONG CAppEnv::GetRPCTimeoutXLong()
{
    return static_cast<ULONG>(ReadSetting("CAppEnv::GetRPCTimeoutXLong", kRPCTimeoutXLong));
}

// Cuts the user's semicolon-separated text into folders, keeping their order, and replaces
// whatever the list held. The caller gets at least one folder, and the result is 1 in every case.
unsigned char CAppEnv::GetMacroPathList(const CGNString& homeDir, CGNStringList& folders)
{
    NMethodTrace trace(appenv::kTraceFile, "CAppEnv::GetMacroPathList");
    folders.Free();
    CGNStringList pieces;
    pieces.ParseFrom(ReadProfileText("User", "KivPath"), ";");
    for (int i = 0; i < pieces.GetCount(); ++i) {
        // "a;;b" names two folders; an empty piece names none.
        if (!pieces.GetItem(i)->IsEmpty()) {
            folders.AddItem(*pieces.GetItem(i));
        }
    }
    // No folder was found when the text is missing, empty or made of separators only, such as
    // ";;"; the macro folder under homeDir is used then.
    if (folders.GetCount() == 0) {
        folders.AddItem(appenv::MakeHomeFilePath(homeDir, KIV_MACRO_FOLDER));
    }
    return 1;
}

unsigned char CAppEnv::GetReportPathList(const CGNString& homeDir, CGNStringList& folders)
{
    NMethodTrace trace(appenv::kTraceFile, "CAppEnv::GetReportPathList");
    return GetMacroPathList(homeDir, folders);
}

unsigned char CAppEnv::GetShouldShowLangDLLNotFound()
{
    NMethodTrace trace(appenv::kTraceFile, "CAppEnv::GetShouldShowLangDLLNotFound");
    int32_t show = 1;
    // A result above 0 means that the registry holds the value, and it decides even when it is 0.
    // Otherwise the host's profile is asked under the same name, and 1 is the answer when that has
    // nothing either.
    if (OSGetSystemConfigReg(show, 1, kUsersPath, kShowLangValue, kRoot) > 0) {
        return show != 0 ? 1 : 0;
    }
    return static_cast<unsigned char>(ReadProfileNumber("User", kShowLangValue, 1));
}

void CAppEnv::SetShouldShowLangDLLNotFound(unsigned char show)
{
    NMethodTrace trace(appenv::kTraceFile, "CAppEnv::SetShouldShowLangDLLNotFound");
    const int value = show != 0 ? 1 : 0;
    // Follows the getter's order: the profile is written only when the registry does not take the
    // value.
    if (OSSetSystemConfigReg(value, kUsersPath, kShowLangValue, kRoot) <= 0) {
        WriteProfileNumber("User", kShowLangValue, value);
    }
}

unsigned char CAppEnv::GetLogPathKey(CGNString& path)
{
    // Read into a local so that path keeps its content when 0 is returned, unlike the getters
    // built on ReadRegistryText, which empty the caller's text.
    CGNString value;
    if (OSGetSystemConfigReg(value, "", kUsersPath, "LogPath", kRoot) <= 0) {
        return 0;
    }
    path = value;
    return 1;
}

unsigned char CAppEnv::SetLogPathKey(char* path)
{
    return WriteRegistryText(kUsersPath, "LogPath", path);
}

unsigned char CAppEnv::GetSynchSearchDBStatus(CGNString& status)
{
    NMethodTrace trace(appenv::kTraceFile, "CAppEnv::GetSynchSearchDBStatus");
    return ReadRegistryText(kAdminPath, "SyncSearchDatabase", status);
}

unsigned char CAppEnv::SetSynchSearchDBStatus(CGNString& status)
{
    NMethodTrace trace(appenv::kTraceFile, "CAppEnv::SetSynchSearchDBStatus");
    return WriteRegistryText(kAdminPath, "SyncSearchDatabase", status);
}

unsigned char CAppEnv::GetLastSyncServer(CGNString& server)
{
    NMethodTrace trace(appenv::kTraceFile, "CAppEnv::GetLastSyncServer");
    return ReadRegistryText(kAdminPath, "LastSyncServer", server);
}

unsigned char CAppEnv::SetLastSyncServer(CGNString& server)
{
    NMethodTrace trace(appenv::kTraceFile, "CAppEnv::SetLastSyncServer");
    return WriteRegistryText(kAdminPath, "LastSyncServer", server);
}

// The caller's path needs room for 255 bytes. When the setting is empty the result is 0 and path
// holds an empty string; a null path gives 0 before anything is read.
unsigned char CAppEnv::GetWorkflowLogPath(CGNString& homeDir, char* path)
{
    if (path == nullptr) {
        return 0;
    }
    const CGNString iniPath = KivIniPath(homeDir);
    if (IKivPreferenceSet* set = appenv::HostPreferenceSet()) {
        CGNString value;
        // The ini file's path takes the place of the profile name here, so the value is asked from
        // the home directory's file and not from the host's own profile.
        set->GetValue("ActiveLinkFile", value, "", "Debug", iniPath);
        value.GetString(path, kTextBufferSize);
    } else {
        GetPrivateProfileStringA("Debug", "ActiveLinkFile", "", path, kTextBufferSize, iniPath);
    }
    return path[0] != '\0' ? 1 : 0;
}

unsigned char CAppEnv::PromptForLogin(CGNString& homeDir)
{
    NMethodTrace trace(appenv::kTraceFile, "CAppEnv::PromptForLogin");
    homeDir = KivIniPath(homeDir);
    return static_cast<unsigned char>(GetPrivateProfileIntA("Desktop", "PromptForLogin", 0, homeDir));
}

// Needs 255 bytes at user and, when password is not null, 31 bytes there; longer texts are cut to
// 254 and 30 characters. A missing user name ends the method with 0 and leaves password untouched.
// A missing password does not: it gives an empty string and the result 1.
unsigned char CAppEnv::GetUserAndPassword(CGNString homeDir, char* user, char* password)
{
    NMethodTrace trace(appenv::kTraceFile, "CAppEnv::GetUserAndPassword");
    if (user == nullptr) {
        return 0;
    }
    const CGNString iniPath = KivIniPath(homeDir);
    GetPrivateProfileStringA("User", "User", "", user, kTextBufferSize, iniPath);
    if (user[0] == '\0') {
        return 0;
    }
    if (password != nullptr) {
        GetPrivateProfileStringA("User", "Password", "", password, kPasswordBufferSize, iniPath);
    }
    return 1;
}

ULONG CAppEnv::GetKivIniPasswordSeed(char* text)
{
    // Only a few thousand seeds are possible, and each can be rebuilt from what the machine
    // shows: it keeps the stored kiv.ini passwords readable, it does not protect them.
    std::string seedText = FirstAdapterAddress();
    // An address that could not be read adds nothing. The parts are only summed, so their order
    // does not affect the seed, but another adapter, user name or text can change it.
    seedText += ClientGetOSUserName().str();
    if (text != nullptr) {
        seedText += text;
    }
    ULONG sum = 0;
    for (char c : seedText) {
        // Each character counts as a signed byte widened to 32 bits, whichever signedness plain
        // char has: "AB" gives 65 + 66 = 131, while byte 0xE9 is -23 and lowers the sum by 23.
        // Counting it as 233 would give another seed for the same text.
        sum += static_cast<ULONG>(static_cast<int32_t>(static_cast<signed char>(c)));
    }
    return sum;
}
