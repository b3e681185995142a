// HTTP GET in the shape of the Internet calls, over libcurl. Secure requests verify the server's
// certificate and host name against the system's certificate authorities and never fall back to
// an unverified connection. Redirects are followed (from https only to https). A reply body is
// kept in memory up to 16 MiB; a longer one fails the send.
#pragma once

#include "platform/win32/wintypes.h"

using HINTERNET = void*;
using INTERNET_PORT = WORD;

constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG = 0;
constexpr DWORD INTERNET_OPEN_TYPE_DIRECT = 1;
constexpr DWORD INTERNET_SERVICE_HTTP = 3;
constexpr INTERNET_PORT INTERNET_DEFAULT_HTTP_PORT = 80;
constexpr INTERNET_PORT INTERNET_DEFAULT_HTTPS_PORT = 443;
constexpr DWORD INTERNET_FLAG_SECURE = 0x00800000;
constexpr DWORD INTERNET_FLAG_RELOAD = 0x80000000;

// The session; only direct access (or the preconfigured one, which is direct here) is offered.
HINTERNET InternetOpenA(LPCSTR agent, DWORD accessType, LPCSTR proxy, LPCSTR proxyBypass, DWORD flags);
HINTERNET InternetConnectA(HINTERNET session, LPCSTR server, INTERNET_PORT port, LPCSTR user, LPCSTR password,
                           DWORD service, DWORD flags, DWORD_PTR context);
// Only GET (a null verb) is offered; INTERNET_FLAG_SECURE makes the request https.
HINTERNET HttpOpenRequestA(HINTERNET connection, LPCSTR verb, LPCSTR object, LPCSTR version, LPCSTR referrer,
                           LPCSTR* acceptTypes, DWORD flags, DWORD_PTR context);
// Performs the request and keeps the reply's body. A refused certificate gives
// ERROR_INTERNET_SECURE_FAILURE, a failed connection ERROR_INTERNET_CANNOT_CONNECT.
BOOL HttpSendRequestA(HINTERNET request, LPCSTR headers, DWORD headersLength, LPVOID optional,
                      DWORD optionalLength);
// Reads the next bytes of the body; 0 bytes read means the end.
BOOL InternetReadFile(HINTERNET request, LPVOID buffer, DWORD toRead, LPDWORD read);
BOOL InternetCloseHandle(HINTERNET handle);

// For tests: a file of certificate authorities to trust in place of the system's (null: the
// system's again).
void SetInternetCertificateAuthorities(LPCSTR file);

inline constexpr auto& InternetOpen = InternetOpenA;
inline constexpr auto& InternetConnect = InternetConnectA;
inline constexpr auto& HttpOpenRequest = HttpOpenRequestA;
inline constexpr auto& HttpSendRequest = HttpSendRequestA;
