// Identity and system information answered from the real machine: the user, the process token's
// SID, memory, language, network adapters, sockets and environment variables.
#pragma once

#include "platform/win32/wintypes.h"

#include <ctime>

// ---- user and security identifier ------------------------------------------------------------

// The name of the effective user; a buffer that is too small gives ERROR_INSUFFICIENT_BUFFER and
// the size needed (NUL included) in *size.
BOOL GetUserNameA(LPSTR buffer, LPDWORD size);

constexpr DWORD TOKEN_QUERY = 0x0008;

struct SID_IDENTIFIER_AUTHORITY {
    BYTE Value[6];
};
using PSID_IDENTIFIER_AUTHORITY = SID_IDENTIFIER_AUTHORITY*;

constexpr BYTE SID_REVISION = 1;
constexpr BYTE SID_MAX_SUB_AUTHORITIES = 15;

struct SID {
    BYTE Revision;
    BYTE SubAuthorityCount;
    SID_IDENTIFIER_AUTHORITY IdentifierAuthority;
    DWORD SubAuthority[1];
};
using PSID = void*;

struct SID_AND_ATTRIBUTES {
    PSID Sid;
    DWORD Attributes;
};

struct TOKEN_USER {
    SID_AND_ATTRIBUTES User;
};

enum TOKEN_INFORMATION_CLASS { TokenUser = 1 };

// Only the current process (GetCurrentProcess()) has a token.
BOOL OpenProcessToken(HANDLE process, DWORD access, PHANDLE token);
// TokenUser only: a TOKEN_USER followed by the SID it points to. The user's SID is S-1-22-1-uid
// (authority 22, the authority of Unix users, and the sub-authorities 1 and the user id).
// A buffer that is too small gives ERROR_INSUFFICIENT_BUFFER and the size needed.
BOOL GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS infoClass, LPVOID info, DWORD length,
                         PDWORD returnLength);
BOOL IsValidSid(PSID sid);
DWORD GetLengthSid(PSID sid);
PSID_IDENTIFIER_AUTHORITY GetSidIdentifierAuthority(PSID sid);
PUCHAR GetSidSubAuthorityCount(PSID sid);
PDWORD GetSidSubAuthority(PSID sid, DWORD index);

// ---- memory and version ----------------------------------------------------------------------

struct MEMORYSTATUS {
    DWORD dwLength;
    DWORD dwMemoryLoad;
    SIZE_T dwTotalPhys;
    SIZE_T dwAvailPhys;
    SIZE_T dwTotalPageFile;
    SIZE_T dwAvailPageFile;
    SIZE_T dwTotalVirtual;
    SIZE_T dwAvailVirtual;
};
using LPMEMORYSTATUS = MEMORYSTATUS*;

// Physical memory and swap from the system; the page file is memory plus swap; the virtual space
// is the 128 TiB of a 64-bit process, less what the process has mapped.
void GlobalMemoryStatus(LPMEMORYSTATUS status);

struct OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
};
struct OSVERSIONINFOEXA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
};
using OSVERSIONINFO = OSVERSIONINFOA;
using OSVERSIONINFOEX = OSVERSIONINFOEXA;
using LPOSVERSIONINFOA = OSVERSIONINFOA*;

constexpr DWORD VER_PLATFORM_WIN32s = 0;
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;
constexpr BYTE VER_NT_WORKSTATION = 1;
constexpr BYTE VER_NT_DOMAIN_CONTROLLER = 2;
constexpr BYTE VER_NT_SERVER = 3;
constexpr WORD VER_SUITE_ENTERPRISE = 0x0002;
constexpr WORD VER_SUITE_DATACENTER = 0x0080;
constexpr WORD VER_SUITE_SINGLEUSERTS = 0x0100;
constexpr WORD VER_SUITE_PERSONAL = 0x0200;
constexpr WORD VER_SUITE_BLADE = 0x0400;

// A fixed answer, whatever the system: Windows XP Professional with Service Pack 3, that is
// platform NT, version 5.1, build 2600, "Service Pack 3" (3.0), suite mask
// VER_SUITE_SINGLEUSERTS and product type VER_NT_WORKSTATION. The size field must be that of
// OSVERSIONINFOA (148) or OSVERSIONINFOEXA (156).
BOOL GetVersionExA(LPOSVERSIONINFOA info);

// ---- language --------------------------------------------------------------------------------

constexpr LANGID MAKELANGID(WORD primary, WORD sub) { return static_cast<LANGID>((sub << 10) | primary); }
constexpr WORD PRIMARYLANGID(LANGID id) { return id & 0x3FF; }
constexpr WORD SUBLANGID(LANGID id) { return id >> 10; }
constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
constexpr LCTYPE LOCALE_SLANGUAGE = 0x0002;
constexpr LCTYPE LOCALE_SENGLANGUAGE = 0x1001;

// From LC_ALL, LC_MESSAGES or LANG ("de_DE.UTF-8" gives German (Germany), 0x0407); a language the
// layer does not know, "C" or nothing gives English (United States), 0x0409.
LANGID GetUserDefaultLangID();
LANGID GetSystemDefaultLangID();
LCID GetUserDefaultLCID();
// LOCALE_SLANGUAGE ("German (Germany)") and LOCALE_SENGLANGUAGE ("German"); the result counts the
// NUL; a size of 0 asks for the size.
int GetLocaleInfoA(LCID locale, LCTYPE type, LPSTR buffer, int size);

// ---- network adapters and sockets ------------------------------------------------------------

constexpr DWORD MAX_ADAPTER_NAME_LENGTH = 256;
constexpr DWORD MAX_ADAPTER_DESCRIPTION_LENGTH = 128;
constexpr DWORD MAX_ADAPTER_ADDRESS_LENGTH = 8;
constexpr UINT MIB_IF_TYPE_ETHERNET = 6;

struct IP_ADDRESS_STRING {
    char String[16];
};
using IP_MASK_STRING = IP_ADDRESS_STRING;

struct IP_ADDR_STRING {
    IP_ADDR_STRING* Next;
    IP_ADDRESS_STRING IpAddress;
    IP_MASK_STRING IpMask;
    DWORD Context;
};

struct IP_ADAPTER_INFO {
    IP_ADAPTER_INFO* Next;
    DWORD ComboIndex;
    char AdapterName[MAX_ADAPTER_NAME_LENGTH + 4];
    char Description[MAX_ADAPTER_DESCRIPTION_LENGTH + 4];
    UINT AddressLength;
    BYTE Address[MAX_ADAPTER_ADDRESS_LENGTH];
    DWORD Index;
    UINT Type;
    UINT DhcpEnabled;
    IP_ADDR_STRING* CurrentIpAddress;
    IP_ADDR_STRING IpAddressList;
    IP_ADDR_STRING GatewayList;
    IP_ADDR_STRING DhcpServer;
    BOOL HaveWins;
    IP_ADDR_STRING PrimaryWinsServer;
    IP_ADDR_STRING SecondaryWinsServer;
    time_t LeaseObtained;
    time_t LeaseExpires;
};
using PIP_ADAPTER_INFO = IP_ADAPTER_INFO*;

// The network adapters that carry an IPv4 address, loopback excepted, in interface order, each
// with its hardware address and its first IPv4 address and mask. Returns ERROR_SUCCESS,
// ERROR_BUFFER_OVERFLOW with the size needed in *size, or ERROR_NO_DATA when there is none.
// Also exported by the built-in module "Iphlpapi.dll".
DWORD GetAdaptersInfo(PIP_ADAPTER_INFO adapters, PULONG size);

constexpr int WSADESCRIPTION_LEN = 256;
constexpr int WSASYS_STATUS_LEN = 128;
constexpr int WSAVERNOTSUPPORTED = 10092;
constexpr int WSANOTINITIALISED = 10093;
constexpr int SOCKET_ERROR = -1;

struct WSADATA {
    WORD wVersion;
    WORD wHighVersion;
    char szDescription[WSADESCRIPTION_LEN + 1];
    char szSystemStatus[WSASYS_STATUS_LEN + 1];
    unsigned short iMaxSockets;
    unsigned short iMaxUdpDg;
    char* lpVendorInfo;
};
using LPWSADATA = WSADATA*;

// Versions 1.1 to 2.2 are offered; POSIX sockets need no start-up, so these only count.
int WSAStartup(WORD versionRequested, LPWSADATA data);
int WSACleanup();
int WSAGetLastError();

// ---- environment -----------------------------------------------------------------------------

// The length without the NUL, or the size needed with it when the buffer is too small; 0 with
// ERROR_ENVVAR_NOT_FOUND for a missing variable. Names are case-sensitive, as on POSIX.
DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size);
// A null value removes the variable.
BOOL SetEnvironmentVariableA(LPCSTR name, LPCSTR value);
// Replaces each %NAME% of a set variable by its value and leaves the others as they are; returns
// the size of the result with its NUL (the size needed when the buffer is too small).
DWORD ExpandEnvironmentStringsA(LPCSTR source, LPSTR destination, DWORD size);

// ---- test answers ------------------------------------------------------------------------------
// Tests stand in for the system: each answer holds until it is replaced or reset with null (0).
namespace headless {

// GetVersionExA copies the record (its size field excepted) into the forms marked; a form not
// marked fails, as on systems that know only the basic record.
struct VERSIONANSWER {
    OSVERSIONINFOEXA record;
    bool basic;
    bool extended;
};
void SetVersionAnswer(const VERSIONANSWER* answer);
// GlobalMemoryStatus answers this record.
void SetMemoryStatusAnswer(const MEMORYSTATUS* status);
// WSAStartup fails with this error, leaving the record as it was.
void SetSocketStartupFailure(int error);
// WSAStartup calls not yet ended by WSACleanup.
int OutstandingSocketStarts();

}  // namespace headless

inline constexpr auto& GetUserName = GetUserNameA;
inline constexpr auto& GetVersionEx = GetVersionExA;
inline constexpr auto& GetLocaleInfo = GetLocaleInfoA;
inline constexpr auto& GetEnvironmentVariable = GetEnvironmentVariableA;
inline constexpr auto& SetEnvironmentVariable = SetEnvironmentVariableA;
inline constexpr auto& ExpandEnvironmentStrings = ExpandEnvironmentStringsA;
