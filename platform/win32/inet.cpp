/*
 * Implements WinINet's HTTP GET calls on top of libcurl. Each connection or request starts as a
 * copy of its parent, so a request holds all that its transfer needs and still works after its
 * parents are closed. HttpSendRequestA performs the whole transfer and keeps the body in the
 * request, from which InternetReadFile then hands out pieces. One mutex guards the handle table,
 * the stored results and the certificate file name, but it is released while the transfer runs.
 */
#include "platform/win32/wininet.h"

#include "platform/win32/w32util.h"

#include <algorithm>
#include <cstring>
#include <curl/curl.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace {

constexpr size_t kMaxBody = 16 * 1024 * 1024;
constexpr DWORD kIncorrectHandleState = 12019;

// One type serves all three kinds of handle; the later fields keep their defaults until the call
// that sets them.
struct InetObject {
    enum class Kind { Session, Connection, Request } kind;
    std::string agent;
    std::string host;
    INTERNET_PORT port = 0;
    std::string path;
    bool secure = false;
    // Set once a transfer has succeeded; until then InternetReadFile refuses the handle.
    bool sent = false;
    std::string body;
    size_t offset = 0;
};

std::mutex g_lock;
// Shared ownership lets a send in progress keep its request when another thread closes the handle.
std::map<uintptr_t, std::shared_ptr<InetObject>> g_handles;
// Handles are numbers to look up, not pointers: 0x1000, then 0x1004 and so on, so a closed handle
// is simply not found.
uintptr_t g_nextHandle = 0x1000;
std::string g_certificateAuthorities;

// The caller must hold g_lock, here and in Find.
HINTERNET AddHandle(std::shared_ptr<InetObject> object)
{
    uintptr_t id = g_nextHandle;
    g_nextHandle += 4;
    g_handles.emplace(id, std::move(object));
    return reinterpret_cast<HINTERNET>(id);
}

// A handle of the wrong kind gives null, just like an unknown one.
std::shared_ptr<InetObject> Find(HINTERNET handle, InetObject::Kind kind)
{
    auto found = g_handles.find(reinterpret_cast<uintptr_t>(handle));
    return found != g_handles.end() && found->second->kind == kind ? found->second : nullptr;
}

HINTERNET FailNull(DWORD error)
{
    SetLastError(error);
    return nullptr;
}

// A host name or address literal, so that it cannot change what the rest of the URL says.
bool ValidHost(std::string_view host)
{
    // The colon is let through for IPv6 literals, while characters such as '/', '@' and '?' are
    // refused.
    return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
               c == '_' || c == ':';
    });
}

bool ValidPath(std::string_view path)
{
    // The cast matters where char is signed: without it, bytes from 0x80 up would be negative and
    // be refused as control characters.
    return std::none_of(path.begin(), path.end(), [](char c) {
        return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F || c == '#';
    });
}

// libcurl may call this many times for one body. The limit is tested before appending, so the body
// never grows past kMaxBody.
size_t CollectBody(char* data, size_t size, size_t count, void* target)
{
    auto* body = static_cast<std::string*>(target);
    size_t bytes = size * count;
    if (body->size() + bytes > kMaxBody)
        return 0;  // fails the transfer with CURLE_WRITE_ERROR
    body->append(data, bytes);
    return bytes;
}

DWORD ErrorFromCurl(CURLcode code)
{
    switch (code) {
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL: return ERROR_INTERNET_INVALID_URL;
    case CURLE_COULDNT_RESOLVE_HOST: return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT: return ERROR_INTERNET_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT: return ERROR_INTERNET_TIMEOUT;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_INVALIDCERTSTATUS: return ERROR_INTERNET_SECURE_FAILURE;
    case CURLE_SSL_CONNECT_ERROR: return ERROR_INTERNET_SECURITY_CHANNEL_ERROR;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR: return ERROR_INTERNET_CONNECTION_ABORTED;
    case CURLE_WEIRD_SERVER_REPLY: return ERROR_HTTP_INVALID_SERVER_RESPONSE;
    // This is how a body over kMaxBody is reported, since CollectBody refuses the piece that would
    // exceed it.
    case CURLE_WRITE_ERROR: return ERROR_NOT_ENOUGH_MEMORY;
    default: return ERROR_INTERNET_INTERNAL_ERROR;
    }
}

// Blocks until the transfer ends, so it takes copies or references that need no lock. After a
// failure the body may hold a partial answer, which the caller must discard.
CURLcode PerformGet(const InetObject& request, const std::string& certificateAuthorities,
                    const std::string& extraHeaders, std::string& body)
{
    static std::once_flag curlReady;
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl)
        return CURLE_OUT_OF_MEMORY;
    std::string host = request.host.find(':') != std::string::npos ? "[" + request.host + "]" : request.host;
    std::string url = std::string(request.secure ? "https://" : "http://") + host + ":" + std::to_string(request.port) +
                      request.path;
    curl_slist* headers = nullptr;
    // Splits the block at each CRLF, skipping empty lines; "A: 1\r\nB: 2" gives two headers, the
    // last needing no CRLF. The list copies each string, so the temporary line may go.
    for (size_t pos = 0; pos < extraHeaders.size();) {
        size_t end = extraHeaders.find("\r\n", pos);
        std::string line = extraHeaders.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        if (!line.empty())
            headers = curl_slist_append(headers, line.c_str());
        pos = end == std::string::npos ? extraHeaders.size() : end + 2;
    }
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(handle, CURLOPT_USERAGENT, request.agent.c_str());
    curl_easy_setopt(handle, CURLOPT_PROXY, "");  // direct access, whatever the environment says
    // Keeps libcurl from using signals for timeouts, which is unsuitable in a process with several
    // threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    // A request that began with https may not be redirected to plain http.
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, request.secure ? "https" : "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!certificateAuthorities.empty()) {
        // The named file replaces the default authorities; clearing the directory keeps libcurl
        // from also accepting those found there.
        curl_easy_setopt(handle, CURLOPT_CAINFO, certificateAuthorities.c_str());
        curl_easy_setopt(handle, CURLOPT_CAPATH, nullptr);
    }
    // There is no limit on total time: connecting may take 60 seconds, and after that a transfer
    // fails once it stays below one byte per second for 60 seconds.
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, 60000L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, CollectBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
    if (headers)
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    // An HTTP error status such as 404 still counts as CURLE_OK, and its page becomes the body.
    CURLcode result = curl_easy_perform(handle);
    // libcurl uses the header list without copying it, so it can be freed only after the transfer.
    curl_slist_free_all(headers);
    return result;
}

}  // namespace

HINTERNET InternetOpenA(LPCSTR agent, DWORD accessType, LPCSTR, LPCSTR, DWORD)
{
    if (accessType != INTERNET_OPEN_TYPE_DIRECT && accessType != INTERNET_OPEN_TYPE_PRECONFIG)
        return FailNull(ERROR_INVALID_PARAMETER);
    auto session = std::make_shared<InetObject>();
    session->kind = InetObject::Kind::Session;
    session->agent = agent ? agent : "";
    std::lock_guard lock(g_lock);
    return AddHandle(session);
}

HINTERNET InternetConnectA(HINTERNET session, LPCSTR server, INTERNET_PORT port, LPCSTR, LPCSTR, DWORD service,
                           DWORD, DWORD_PTR)
{
    std::lock_guard lock(g_lock);
    auto parent = Find(session, InetObject::Kind::Session);
    if (!parent)
        return FailNull(ERROR_INVALID_HANDLE);
    if (service != INTERNET_SERVICE_HTTP)
        return FailNull(ERROR_INVALID_PARAMETER);
    if (!server || !ValidHost(server))
        return FailNull(ERROR_INTERNET_INVALID_URL);
    auto connection = std::make_shared<InetObject>(*parent);
    connection->kind = InetObject::Kind::Connection;
    connection->host = server;
    // A port of 0 is kept as it is, because the default depends on the request's secure flag.
    connection->port = port;
    return AddHandle(connection);
}

HINTERNET HttpOpenRequestA(HINTERNET connection, LPCSTR verb, LPCSTR object, LPCSTR, LPCSTR, LPCSTR*, DWORD flags,
                           DWORD_PTR)
{
    std::lock_guard lock(g_lock);
    auto parent = Find(connection, InetObject::Kind::Connection);
    if (!parent)
        return FailNull(ERROR_INVALID_HANDLE);
    // A null verb means GET; the comparison is case-sensitive, so "get" is refused.
    if (verb && std::strcmp(verb, "GET") != 0)
        return FailNull(ERROR_INVALID_PARAMETER);
    // Null or empty becomes "/", which also makes front() valid below; "a/b" becomes "/a/b".
    std::string path = object && *object ? object : "/";
    if (path.front() != '/')
        path.insert(0, "/");
    if (!ValidPath(path))
        return FailNull(ERROR_INTERNET_INVALID_URL);
    auto request = std::make_shared<InetObject>(*parent);
    request->kind = InetObject::Kind::Request;
    request->path = path;
    request->secure = flags & INTERNET_FLAG_SECURE;
    // Changes the request's copy only, so one connection with port 0 can serve both plain and
    // secure requests.
    if (request->port == 0)
        request->port = request->secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT;
    return AddHandle(request);
}

BOOL HttpSendRequestA(HINTERNET request, LPCSTR headers, DWORD headersLength, LPVOID, DWORD optionalLength)
{
    std::shared_ptr<InetObject> target;
    std::string certificateAuthorities;
    {
        std::lock_guard lock(g_lock);
        target = Find(request, InetObject::Kind::Request);
        // Copied under the lock, so a change of the file during the transfer affects later sends
        // only.
        certificateAuthorities = g_certificateAuthorities;
    }
    if (!target)
        return w32::Fail(ERROR_INVALID_HANDLE);
    if (optionalLength)
        return w32::Fail(ERROR_INVALID_PARAMETER);
    std::string extraHeaders;
    if (headers)
        extraHeaders = headersLength == static_cast<DWORD>(-1) ? std::string(headers) : std::string(headers, headersLength);
    std::string body;
    CURLcode result = PerformGet(*target, certificateAuthorities, extraHeaders, body);
    if (result != CURLE_OK)
        return w32::Fail(ErrorFromCurl(result));
    // Reached only on success, so a failed send leaves an earlier body and its read position
    // untouched.
    std::lock_guard lock(g_lock);
    target->body = std::move(body);
    target->offset = 0;
    target->sent = true;
    return TRUE;
}

BOOL InternetReadFile(HINTERNET request, LPVOID buffer, DWORD toRead, LPDWORD read)
{
    std::lock_guard lock(g_lock);
    auto target = Find(request, InetObject::Kind::Request);
    if (!target)
        return w32::Fail(ERROR_INVALID_HANDLE);
    if (!read || (!buffer && toRead))
        return w32::Fail(ERROR_INVALID_PARAMETER);
    if (!target->sent)
        return w32::Fail(kIncorrectHandleState);
    // With 10 bytes held and 8 already read, a request for 4 gives 2. The next read gives 0 and
    // still returns TRUE, which marks the end.
    size_t count = std::min<size_t>(toRead, target->body.size() - target->offset);
    if (count)
        std::memcpy(buffer, target->body.data() + target->offset, count);
    target->offset += count;
    *read = static_cast<DWORD>(count);
    return TRUE;
}

BOOL InternetCloseHandle(HINTERNET handle)
{
    // Declared before the lock so that it is destroyed after it: a large body is then freed with
    // the mutex already released.
    std::shared_ptr<InetObject> released;
    std::lock_guard lock(g_lock);
    auto found = g_handles.find(reinterpret_cast<uintptr_t>(handle));
    if (found == g_handles.end())
        return w32::Fail(ERROR_INVALID_HANDLE);
    released = std::move(found->second);
    g_handles.erase(found);
    return TRUE;
}

void SetInternetCertificateAuthorities(LPCSTR file)
{
    std::lock_guard lock(g_lock);
    g_certificateAuthorities = file ? file : "";
}
