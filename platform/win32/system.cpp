/*
 * Answers Win32 questions about the user, memory, version, language, network adapters, socket
 * startup and environment from Linux sources such as the password database, /proc and getifaddrs,
 * or from fixed values. GlobalMemoryStatus, GetVersionExA and WSAStartup first look for an answer
 * planted through the headless functions and use it in place of the normal one. g_answerLock
 * guards the planted version and memory answers, g_environmentLock the environment variable calls,
 * and the socket counters are atomic. A SID built by GetTokenInformation is meant to be read with
 * the SID functions after it, which rely on the same byte layout.
 */
#include "platform/win32/winsys.h"

#include "platform/win32/w32kernel.h"
#include "platform/win32/w32util.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <map>
#include <mutex>
#include <net/if.h>
#include <pwd.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

// Carries no data: its type alone lets GetTokenInformation tell a token from other kernel handles.
class TokenObject : public w32::KernelObject {};

constexpr BYTE kUnixUserAuthority = 22;
constexpr size_t kSidHeader = 8;  // revision, count and the six authority bytes

// Held while a getenv result is in use, because a setenv or unsetenv on another thread could
// invalidate the returned pointer.
std::mutex g_environmentLock;
std::atomic<int> g_socketStarts{0};

// Test answers of the system-information calls (headless::Set...Answer).
std::mutex g_answerLock;
bool g_versionAnswered = false;
headless::VERSIONANSWER g_versionAnswer{};
bool g_memoryAnswered = false;
MEMORYSTATUS g_memoryAnswer{};
// Zero means that WSAStartup runs normally; any other value is the error it returns.
std::atomic<int> g_socketStartFailure{0};

// /proc/meminfo values in bytes.
std::map<std::string, uint64_t> MemoryInfo()
{
    std::map<std::string, uint64_t> values;
    std::ifstream file("/proc/meminfo");
    std::string name;
    uint64_t kilobytes;
    std::string unit;
    // Each pass takes a name and a number, and getline then drops the unit. "MemTotal: 16384 kB"
    // is stored as 16777216 under "MemTotal". If the file cannot be opened the map stays empty,
    // and the caller's lookups yield 0.
    while (file >> name >> kilobytes) {
        std::getline(file, unit);
        if (!name.empty() && name.back() == ':')
            name.pop_back();
        values[name] = kilobytes * 1024;
    }
    return values;
}

struct Language {
    LANGID id;
    const char* code;
    const char* territory;
    const char* name;
    const char* english;
};

// The order of rows matters: GetUserDefaultLangID falls back to the first row of a language when
// the territory is not listed, so the main variant has to come first.
constexpr Language kLanguages[] = {
    {0x0409, "en", "US", "English (United States)", "English"},
    {0x0809, "en", "GB", "English (United Kingdom)", "English"},
    {0x0407, "de", "DE", "German (Germany)", "German"},
    {0x0C07, "de", "AT", "German (Austria)", "German"},
    {0x0807, "de", "CH", "German (Switzerland)", "German"},
    {0x040C, "fr", "FR", "French (France)", "French"},
    {0x0410, "it", "IT", "Italian (Italy)", "Italian"},
    {0x0C0A, "es", "ES", "Spanish (Spain)", "Spanish"},
    {0x0416, "pt", "BR", "Portuguese (Brazil)", "Portuguese"},
    {0x0816, "pt", "PT", "Portuguese (Portugal)", "Portuguese"},
    {0x0413, "nl", "NL", "Dutch (Netherlands)", "Dutch"},
    {0x041D, "sv", "SE", "Swedish (Sweden)", "Swedish"},
    {0x0411, "ja", "JP", "Japanese (Japan)", "Japanese"},
    {0x0412, "ko", "KR", "Korean (Korea)", "Korean"},
    {0x0804, "zh", "CN", "Chinese (PRC)", "Chinese"},
    {0x0404, "zh", "TW", "Chinese (Taiwan)", "Chinese"},
};

const Language* FindLanguage(LANGID id)
{
    for (const auto& language : kLanguages)
        if (language.id == id)
            return &language;
    return nullptr;
}

struct Adapter {
    std::string name;
    unsigned index = 0;
    std::string address;  // hardware address bytes
    std::string ip;
    std::string mask;
};

std::string Ipv4Text(const sockaddr* address)
{
    char text[INET_ADDRSTRLEN] = "0.0.0.0";
    if (address)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
    return text;
}

// getifaddrs reports the hardware address and the IPv4 address of an interface as separate entries
// in no promised order, so they are collected by name and joined after the loop. Interfaces
// without an IPv4 address are left out, and of several IPv4 addresses only the first is kept.
std::vector<Adapter> ListAdapters()
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return {};
    std::map<std::string, Adapter> byName;
    std::map<std::string, std::string> hardware;
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // An entry may have no address at all, so this test has to come before the family is read.
        if (!entry->ifa_addr || (entry->ifa_flags & IFF_LOOPBACK))
            continue;
        if (entry->ifa_addr->sa_family == AF_PACKET) {
            auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
            // The limit keeps the bytes within the Address array that GetAdaptersInfo copies them
            // to.
            size_t length = std::min<size_t>(link->sll_halen, MAX_ADAPTER_ADDRESS_LENGTH);
            hardware[entry->ifa_name].assign(reinterpret_cast<const char*>(link->sll_addr), length);
        } else if (entry->ifa_addr->sa_family == AF_INET && !byName.count(entry->ifa_name)) {
            Adapter& adapter = byName[entry->ifa_name];
            adapter.name = entry->ifa_name;
            adapter.index = if_nametoindex(entry->ifa_name);
            adapter.ip = Ipv4Text(entry->ifa_addr);
            adapter.mask = Ipv4Text(entry->ifa_netmask);
        }
    }
    freeifaddrs(list);
    std::vector<Adapter> adapters;
    for (auto& [name, adapter] : byName) {
        // An interface without a hardware entry gets an empty address here, which becomes
        // AddressLength 0.
        adapter.address = hardware[name];
        adapters.push_back(adapter);
    }
    // The map is ordered by name, which would put "eth10" before "eth2"; callers get the order of
    // the interface indexes instead.
    std::sort(adapters.begin(), adapters.end(), [](const Adapter& a, const Adapter& b) { return a.index < b.index; });
    return adapters;
}

// Clearing the whole entry first also clears its link to a next address, so each list has one
// element.
void SetAddress(IP_ADDR_STRING& entry, const std::string& ip, const std::string& mask)
{
    entry = IP_ADDR_STRING{};
    w32::CopyText(ip, entry.IpAddress.String, sizeof entry.IpAddress.String);
    w32::CopyText(mask, entry.IpMask.String, sizeof entry.IpMask.String);
}

}  // namespace

// The size counts the terminating zero on the way in and out. For "root" a size of 4 fails and is
// set to 5, and a size of 5 succeeds.
BOOL GetUserNameA(LPSTR buffer, LPDWORD size)
{
    if (!size)
        return w32::Fail(ERROR_INVALID_PARAMETER);
    std::string name;
    passwd entry{};
    passwd* found = nullptr;
    char scratch[4096];
    // getpwuid_r also returns 0 when the user has no entry, so found must be tested as well. Then
    // USER is tried, and last the numeric user id, so a name is always produced.
    if (getpwuid_r(geteuid(), &entry, scratch, sizeof scratch, &found) == 0 && found && found->pw_name)
        name = found->pw_name;
    else if (const char* user = std::getenv("USER"); user && *user)
        name = user;
    else
        name = std::to_string(geteuid());
    if (!buffer || *size <= name.size()) {
        *size = static_cast<DWORD>(name.size() + 1);
        return w32::Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    *size = static_cast<DWORD>(name.size() + 1);
    return TRUE;
}

// Only the handle that GetCurrentProcess returns is accepted, and each successful call adds a new
// token handle.
BOOL OpenProcessToken(HANDLE process, DWORD, PHANDLE token)
{
    if (!token)
        return w32::Fail(ERROR_INVALID_PARAMETER);
    if (process != GetCurrentProcess())
        return w32::Fail(ERROR_INVALID_HANDLE);
    w32::KernelLock lock(w32::KernelMutex());
    *token = w32::AddHandle(std::make_shared<TokenObject>());
    return TRUE;
}

BOOL GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS infoClass, LPVOID info, DWORD length,
                         PDWORD returnLength)
{
    {
        // The lock covers only the handle check, because the answer comes from the effective user
        // id and not from the token object.
        w32::KernelLock lock(w32::KernelMutex());
        if (!w32::FindHandleAs<TokenObject>(token))
            return w32::Fail(ERROR_INVALID_HANDLE);
    }
    if (infoClass != TokenUser || !returnLength)
        return w32::Fail(ERROR_INVALID_PARAMETER);
    // For user id 1000 the SID reads S-1-22-1-1000. Two sub-authorities of four bytes after the
    // eight-byte header make it 16 bytes long.
    const DWORD subAuthorities[] = {1, static_cast<DWORD>(geteuid())};
    const DWORD sidLength = static_cast<DWORD>(kSidHeader + sizeof subAuthorities);
    const DWORD needed = static_cast<DWORD>(sizeof(TOKEN_USER)) + sidLength;
    *returnLength = needed;
    // The needed length has already been stored, so a caller can pass a null buffer first,
    // allocate, and call again.
    if (!info || length < needed)
        return w32::Fail(ERROR_INSUFFICIENT_BUFFER);
    // The caller's buffer need not be aligned, so both parts are copied in as bytes.
    auto* bytes = static_cast<BYTE*>(info);
    // The SID lies directly behind the TOKEN_USER, whose pointer leads into this same buffer. A
    // caller that copies the bytes elsewhere still has a pointer to the old place.
    BYTE* sid = bytes + sizeof(TOKEN_USER);
    // The count byte 2 must match the number of sub-authorities, since GetLengthSid works out the
    // length from it.
    const BYTE header[kSidHeader] = {SID_REVISION, 2, 0, 0, 0, 0, 0, kUnixUserAuthority};
    std::memcpy(sid, header, sizeof header);
    std::memcpy(sid + kSidHeader, subAuthorities, sizeof subAuthorities);
    TOKEN_USER user{SID_AND_ATTRIBUTES{sid, 0}};
    std::memcpy(bytes, &user, sizeof user);
    return TRUE;
}

// Looks only at the revision and the count; it cannot tell whether the memory behind them is long
// enough.
BOOL IsValidSid(PSID sid)
{
    auto* bytes = static_cast<const BYTE*>(sid);
    return bytes && bytes[0] == SID_REVISION && bytes[1] <= SID_MAX_SUB_AUTHORITIES;
}

// A count of 2 gives 8 + 4 * 2 = 16 bytes. The SID is read without a null check, so it must be
// valid.
DWORD GetLengthSid(PSID sid)
{
    return static_cast<DWORD>(kSidHeader + sizeof(DWORD) * static_cast<const BYTE*>(sid)[1]);
}

PSID_IDENTIFIER_AUTHORITY GetSidIdentifierAuthority(PSID sid)
{
    return reinterpret_cast<PSID_IDENTIFIER_AUTHORITY>(static_cast<BYTE*>(sid) + 2);
}

PUCHAR GetSidSubAuthorityCount(PSID sid)
{
    return static_cast<BYTE*>(sid) + 1;
}

// The result points into the caller's SID, and the index must be below its count byte.
PDWORD GetSidSubAuthority(PSID sid, DWORD index)
{
    return reinterpret_cast<PDWORD>(static_cast<BYTE*>(sid) + kSidHeader + sizeof(DWORD) * index);
}

void GlobalMemoryStatus(LPMEMORYSTATUS status)
{
    if (!status)
        return;
    {
        std::lock_guard lock(g_answerLock);
        if (g_memoryAnswered) {
            *status = g_memoryAnswer;
            // Set here so that a planted answer need not fill in its own length.
            status->dwLength = sizeof(MEMORYSTATUS);
            return;
        }
    }
    auto memory = MemoryInfo();
    uint64_t total = memory["MemTotal"];
    // MemAvailable also counts memory the kernel can reclaim; MemFree serves where that line is
    // absent.
    uint64_t available = memory.count("MemAvailable") ? memory["MemAvailable"] : memory["MemFree"];
    *status = MEMORYSTATUS{};
    status->dwLength = sizeof(MEMORYSTATUS);
    // With 8000 total and 2000 available the load is 100 - 25 = 75. The test for zero avoids a
    // division by zero when /proc/meminfo gave nothing.
    status->dwMemoryLoad = total ? static_cast<DWORD>(100 - available * 100 / total) : 0;
    status->dwTotalPhys = total;
    status->dwAvailPhys = available;
    status->dwTotalPageFile = total + memory["SwapTotal"];
    status->dwAvailPageFile = available + memory["SwapFree"];
    constexpr uint64_t kVirtualSpace = uint64_t{1} << 47;
    uint64_t mappedPages = 0;
    // The first number in statm is the size of the process in pages; if it cannot be read,
    // mappedPages stays 0.
    std::ifstream("/proc/self/statm") >> mappedPages;
    uint64_t mapped = mappedPages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    status->dwTotalVirtual = kVirtualSpace;
    status->dwAvailVirtual = mapped < kVirtualSpace ? kVirtualSpace - mapped : 0;
}

// The caller must set dwOSVersionInfoSize first, as it decides whether the basic or the extended
// structure is filled.
BOOL GetVersionExA(LPOSVERSIONINFOA info)
{
    if (!info)
        return w32::Fail(ERROR_INVALID_PARAMETER);
    DWORD size = info->dwOSVersionInfoSize;
    if (size != sizeof(OSVERSIONINFOA) && size != sizeof(OSVERSIONINFOEXA))
        return w32::Fail(ERROR_INSUFFICIENT_BUFFER);
    {
        std::lock_guard lock(g_answerLock);
        if (g_versionAnswered) {
            const bool extended = size == sizeof(OSVERSIONINFOEXA);
            // A planted answer can refuse either form by itself, so a caller's fallback from the
            // extended to the basic structure can be tried out.
            if (extended ? !g_versionAnswer.extended : !g_versionAnswer.basic)
                return w32::Fail(ERROR_INVALID_PARAMETER);
            OSVERSIONINFOEXA record = g_versionAnswer.record;
            record.dwOSVersionInfoSize = size;
            // The extended structure begins with the fields of the basic one, so copying only size
            // bytes serves both forms.
            std::memcpy(info, &record, size);
            return TRUE;
        }
    }
    info->dwMajorVersion = 5;
    info->dwMinorVersion = 1;
    info->dwBuildNumber = 2600;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    w32::CopyText("Service Pack 3", info->szCSDVersion, sizeof info->szCSDVersion);
    if (size == sizeof(OSVERSIONINFOEXA)) {
        // The cast is allowed only because the size check showed that the caller's structure is
        // the extended one.
        auto* extended = reinterpret_cast<OSVERSIONINFOEXA*>(info);
        extended->wServicePackMajor = 3;
        extended->wServicePackMinor = 0;
        extended->wSuiteMask = VER_SUITE_SINGLEUSERTS;
        extended->wProductType = VER_NT_WORKSTATION;
        extended->wReserved = 0;
    }
    return TRUE;
}

// Takes the first non-empty variable and drops the encoding and modifier, so "de_AT.UTF-8" becomes
// "de" and "AT". A locale such as "C" that matches no row gives 0x0409.
LANGID GetUserDefaultLangID()
{
    std::string locale;
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(variable); value && *value) {
            locale = value;
            break;
        }
    size_t end = locale.find_first_of(".@");
    if (end != std::string::npos)
        locale.resize(end);
    size_t underscore = locale.find('_');
    std::string code = locale.substr(0, underscore);
    std::string territory = underscore == std::string::npos ? "" : locale.substr(underscore + 1);
    const Language* match = nullptr;
    for (const auto& language : kLanguages)
        if (code == language.code && (territory == language.territory || !match)) {
            match = &language;
            if (territory == language.territory)
                break;
        }
    return match ? match->id : LANGID{0x0409};
}

LANGID GetSystemDefaultLangID()
{
    return GetUserDefaultLangID();
}

LCID GetUserDefaultLCID()
{
    return GetUserDefaultLangID();
}

int GetLocaleInfoA(LCID locale, LCTYPE type, LPSTR buffer, int size)
{
    if (locale == LOCALE_USER_DEFAULT || locale == LOCALE_SYSTEM_DEFAULT)
        locale = GetUserDefaultLCID();
    // The low 16 bits of a locale are its language id; the sort order bits above them are ignored.
    const Language* language = FindLanguage(static_cast<LANGID>(locale & 0xFFFF));
    if (!language || (type != LOCALE_SLANGUAGE && type != LOCALE_SENGLANGUAGE) || size < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string_view text = type == LOCALE_SLANGUAGE ? language->name : language->english;
    int needed = static_cast<int>(text.size() + 1);
    // Size 0 asks for the length, terminator included, and needs no buffer: "German" gives 7.
    if (size == 0)
        return needed;
    if (!buffer || size < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return needed;
}

// Errors are returned directly and not through SetLastError. The adapters are listed afresh on
// each call, so the size is checked again even after an earlier call reported it.
DWORD GetAdaptersInfo(PIP_ADAPTER_INFO adapters, PULONG size)
{
    if (!size)
        return ERROR_INVALID_PARAMETER;
    std::vector<Adapter> found = ListAdapters();
    if (found.empty())
        return ERROR_NO_DATA;
    ULONG needed = static_cast<ULONG>(found.size() * sizeof(IP_ADAPTER_INFO));
    if (!adapters || *size < needed) {
        *size = needed;
        return ERROR_BUFFER_OVERFLOW;
    }
    for (size_t i = 0; i < found.size(); ++i) {
        IP_ADAPTER_INFO& info = adapters[i];
        const Adapter& adapter = found[i];
        info = IP_ADAPTER_INFO{};
        // The links point into the caller's own array, so the list holds only while that array
        // stays in place.
        info.Next = i + 1 < found.size() ? &adapters[i + 1] : nullptr;
        info.ComboIndex = adapter.index;
        w32::CopyText(adapter.name, info.AdapterName, sizeof info.AdapterName);
        w32::CopyText(adapter.name, info.Description, sizeof info.Description);
        info.AddressLength = static_cast<UINT>(adapter.address.size());
        std::memcpy(info.Address, adapter.address.data(), adapter.address.size());
        info.Index = adapter.index;
        info.Type = MIB_IF_TYPE_ETHERNET;
        SetAddress(info.IpAddressList, adapter.ip, adapter.mask);
        SetAddress(info.GatewayList, "0.0.0.0", "0.0.0.0");
        SetAddress(info.DhcpServer, "0.0.0.0", "0.0.0.0");
        SetAddress(info.PrimaryWinsServer, "0.0.0.0", "0.0.0.0");
        SetAddress(info.SecondaryWinsServer, "0.0.0.0", "0.0.0.0");
    }
    return ERROR_SUCCESS;
}

int WSAStartup(WORD versionRequested, LPWSADATA data)
{
    // The low byte is the major version: 0x0101 is 1.1 and is given back as asked, while a request
    // for 3.0 is answered with 2.2. Version 1.0 is refused.
    BYTE major = LOBYTE(versionRequested), minor = HIBYTE(versionRequested);
    if (major < 1 || (major == 1 && minor < 1)) {
        SetLastError(WSAVERNOTSUPPORTED);
        return WSAVERNOTSUPPORTED;
    }
    if (!data)
        return ERROR_INVALID_PARAMETER;
    // A planted failure returns before the counter goes up, so no WSACleanup is owed for it.
    if (int failure = g_socketStartFailure.load()) {
        SetLastError(static_cast<DWORD>(failure));
        return failure;
    }
    *data = WSADATA{};
    data->wVersion = major > 2 || (major == 2 && minor > 2) ? MAKEWORD(2, 2) : versionRequested;
    data->wHighVersion = MAKEWORD(2, 2);
    w32::CopyText("POSIX sockets", data->szDescription, sizeof data->szDescription);
    w32::CopyText("Running", data->szSystemStatus, sizeof data->szSystemStatus);
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    // The limit on open files may be unlimited, so it is capped to fit an unsigned short.
    data->iMaxSockets = static_cast<unsigned short>(std::min<rlim_t>(files.rlim_cur, 0xFFFF));
    data->iMaxUdpDg = 65507;
    ++g_socketStarts;
    return 0;
}

int WSACleanup()
{
    // A failed exchange reloads starts, so the loop tries again with the current count. Testing
    // and lowering in one step keeps the count from going below zero when several threads clean
    // up.
    for (int starts = g_socketStarts.load(); starts > 0;)
        if (g_socketStarts.compare_exchange_weak(starts, starts - 1))
            return 0;
    SetLastError(WSANOTINITIALISED);
    return SOCKET_ERROR;
}

// Socket errors share the value of GetLastError, so another call that sets it in between replaces
// them.
int WSAGetLastError()
{
    return static_cast<int>(GetLastError());
}

DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size)
{
    std::string value;
    {
        std::lock_guard lock(g_environmentLock);
        const char* found = name ? std::getenv(name) : nullptr;
        if (!found) {
            SetLastError(ERROR_ENVVAR_NOT_FOUND);
            return 0;
        }
        value = found;
    }
    // The length includes the terminator only when the value does not fit. For "abc" a size of 3
    // returns 4, and a size of 4 copies the text and returns 3.
    if (!buffer || size <= value.size())
        return static_cast<DWORD>(value.size() + 1);
    std::memcpy(buffer, value.c_str(), value.size() + 1);
    // An empty value also returns 0, so the cleared error is what tells it from a missing
    // variable.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(value.size());
}

BOOL SetEnvironmentVariableA(LPCSTR name, LPCSTR value)
{
    if (!name || !*name || std::strchr(name, '='))
        return w32::Fail(ERROR_INVALID_PARAMETER);
    std::lock_guard lock(g_environmentLock);
    // A null value removes the variable, while an empty string keeps it with an empty value.
    if (value ? setenv(name, value, 1) != 0 : unsetenv(name) != 0)
        return w32::FailFromErrno();
    return TRUE;
}

DWORD ExpandEnvironmentStringsA(LPCSTR source, LPSTR destination, DWORD size)
{
    std::string_view text = source ? source : "";
    std::string result;
    {
        std::lock_guard lock(g_environmentLock);
        while (!text.empty()) {
            size_t open = text.find('%');
            size_t close = open == std::string_view::npos ? open : text.find('%', open + 1);
            // Without a closing percent sign the rest of the text is copied as it stands.
            if (close == std::string_view::npos) {
                result += text;
                break;
            }
            result += text.substr(0, open);
            std::string name(text.substr(open + 1, close - open - 1));
            const char* value = name.empty() ? nullptr : std::getenv(name.c_str());
            // An unknown name stays in the text with both percent signs, and so does "%%", whose
            // name is empty.
            result += value ? std::string_view(value) : text.substr(open, close - open + 1);
            text.remove_prefix(close + 1);
        }
    }
    // A destination that is too small is left untouched; the returned length, terminator included,
    // tells the caller what is needed.
    if (destination && size > result.size())
        std::memcpy(destination, result.c_str(), result.size() + 1);
    return static_cast<DWORD>(result.size() + 1);
}

namespace headless {

// A null answer brings back the built-in version; otherwise the answer is copied, so the caller's
// structure need not live on.
void SetVersionAnswer(const VERSIONANSWER* answer)
{
    std::lock_guard lock(g_answerLock);
    g_versionAnswered = answer != nullptr;
    g_versionAnswer = answer ? *answer : VERSIONANSWER{};
}

void SetMemoryStatusAnswer(const MEMORYSTATUS* status)
{
    std::lock_guard lock(g_answerLock);
    g_memoryAnswered = status != nullptr;
    g_memoryAnswer = status ? *status : MEMORYSTATUS{};
}

void SetSocketStartupFailure(int error)
{
    g_socketStartFailure = error;
}

// Counts the successful WSAStartup calls not yet matched by a WSACleanup, so a test can check that
// they balance.
int OutstandingSocketStarts()
{
    return g_socketStarts.load();
}

}  // namespace headless
