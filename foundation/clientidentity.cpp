/*
 * Finds the SID of the process user through the process token, keeps a lasting copy and formats
 * SIDs as text. The text call for the process user runs the binary lookup first and hands its
 * result to the formatter. The store of kept SIDs is the only shared state, and a mutex guards it.
 */
#include "foundation/clientidentity.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/win32/winkernel.h"

namespace {

// Every SID handed out, kept until the process ends; the same SID is handed out once.
PSID KeepSid(PSID sid)
{
    // Neither the mutex nor the list is ever deleted, so static destruction at exit cannot
    // invalidate a SID that another thread still uses.
    static auto* lock = new std::mutex;
    static auto* kept = new std::vector<std::unique_ptr<BYTE[]>>;
    const DWORD length = GetLengthSid(sid);
    std::lock_guard guard(*lock);
    for (const auto& copy : *kept) {
        if (GetLengthSid(copy.get()) == length && std::memcmp(copy.get(), sid, length) == 0) {
            return copy.get();
        }
    }
    auto copy = std::make_unique<BYTE[]>(length);
    std::memcpy(copy.get(), sid, length);
    // Growing the list moves only the owning pointers; the byte arrays stay where they are, so
    // SIDs handed out earlier remain valid.
    kept->push_back(std::move(copy));
    return kept->back().get();
}

} // namespace

int ClientGetBinarySid(void** sid)
{
    if (sid == nullptr) {
        return 0;
    }
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return 0;
    }
    // The system places the SID behind the TOKEN_USER header in this same array. User.Sid
    // therefore points into the stack, and KeepSid must copy it before the return.
    alignas(TOKEN_USER) BYTE information[256];
    DWORD length = 0;
    const BOOL read = GetTokenInformation(token, TokenUser, information, sizeof information, &length);
    CloseHandle(token);
    if (!read) {
        return 0;
    }
    PSID user = reinterpret_cast<TOKEN_USER*>(information)->User.Sid;
    if (!IsValidSid(user)) {
        return 0;
    }
    *sid = KeepSid(user);
    return 1;
}

int ClientFormatTextSid(PSID sid, char* buffer, ULONG* size)
{
    if (buffer == nullptr || size == nullptr || sid == nullptr || !IsValidSid(sid)) {
        return 0;
    }
    const DWORD count = *GetSidSubAuthorityCount(sid);
    // An upper bound, not the exact length: "S-1-22-1-1000" has two sub-authorities and asks for
    // 52 characters but reports 13. A sub-authority takes at most 11, a dash and ten digits.
    const ULONG needed = 28 + 12 * count;
    if (*size < needed) {
        *size = needed;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    const BYTE* authority = GetSidIdentifierAuthority(sid)->Value;
    int length = std::snprintf(buffer, needed, "S-%lu-", static_cast<unsigned long>(SID_REVISION));
    // An authority whose top two bytes are zero fits 32 bits and is written in decimal, so bytes
    // 0,0,0,0,0,5 give "5"; a larger one is written as twelve hex digits.
    if (authority[0] != 0 || authority[1] != 0) {
        length += std::snprintf(buffer + length, needed - length, "0x%02hx%02hx%02hx%02hx%02hx%02hx",
                                static_cast<unsigned short>(authority[0]), static_cast<unsigned short>(authority[1]),
                                static_cast<unsigned short>(authority[2]), static_cast<unsigned short>(authority[3]),
                                static_cast<unsigned short>(authority[4]), static_cast<unsigned short>(authority[5]));
    } else {
        const unsigned long value = (static_cast<unsigned long>(authority[2]) << 24) |
                                    (static_cast<unsigned long>(authority[3]) << 16) |
                                    (static_cast<unsigned long>(authority[4]) << 8) | authority[5];
        length += std::snprintf(buffer + length, needed - length, "%lu", value);
    }
    for (DWORD i = 0; i < count; ++i) {
        length += std::snprintf(buffer + length, needed - length, "-%lu",
                                static_cast<unsigned long>(*GetSidSubAuthority(sid, i)));
    }
    *size = static_cast<ULONG>(length);
    return 1;
}

int ClientGetTextSid(char* buffer, ULONG* size)
{
    if (buffer == nullptr || size == nullptr) {
        return 0;
    }
    void* sid = nullptr;
    if (!ClientGetBinarySid(&sid)) {
        return 0;
    }
    return ClientFormatTextSid(sid, buffer, size);
}

CString ClientGetOSUserName()
{
    char name[257] = "";
    DWORD size = sizeof name;
    if (!GetUserNameA(name, &size)) {
        return CString();
    }
    return CString(name);
}
