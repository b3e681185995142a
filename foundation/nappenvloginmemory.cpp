// CAppEnv: what is remembered of the last login, in the user's own subkey of the registry.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

#include <openssl/crypto.h>

#include "crypt/cryptbase64.h"
#include "crypt/enciphertext.h"
#include "foundation/nappenvironment.h"
#include "foundation/nappenvstore.h"
#include "foundation/ntrace.h"
#include "platform/ncmn/osreg.h"
#include "platform/utf8.h"
#include "platform/win32/wincrypt.h"

namespace
{

using appenv::kRoot;

constexpr const char* kPasswordValue = "LastPassword";
constexpr const char* kAuthenticationValue = "AuthenticationStr";
constexpr const char* kUsePrefServerValue = "LastUserUsingPrefServer";
constexpr const char* kPrefServerValue = "LastPrefServer";
constexpr const char* kPrefServerTcpValue = "LastPrefServerTCP";
constexpr const char* kPrefServerRpcValue = "LastPrefServerRPC";

// The buffers of the control record: a user name of 254 bytes, a password of 30.
constexpr int kUserBufferSize = 255;
constexpr int kPasswordBufferSize = 31;
constexpr int kAuthenticationMax = 2047;
constexpr std::size_t kAuthenticationKeyLength = 20;
constexpr const char* kDefaultAuthenticationKey = "  quenfil-dax-morb: ";

std::mutex g_keyLock;
std::string g_authenticationKey = kDefaultAuthenticationKey;

// A remembered password is kept as this prefix and the Base64 of the password sealed for the
// current OS user. Earlier releases kept it in clear, and a clear password never exceeds 30
// bytes, so a longer value with the prefix is the protected form.
constexpr const char* kProtectedPrefix = "protected:";
constexpr std::size_t kClearPasswordMax = 30;

bool IsProtectedForm(std::string_view stored)
{
    return stored.size() > kClearPasswordMax && stored.substr(0, std::strlen(kProtectedPrefix)) == kProtectedPrefix;
}

bool ProtectPassword(const char* password, std::string& stored)
{
    DATA_BLOB in{static_cast<DWORD>(std::strlen(password)),
                 reinterpret_cast<BYTE*>(const_cast<char*>(password))};
    DATA_BLOB out{0, nullptr};
    if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
        return false;
    }
    stored = kProtectedPrefix + Base64Encode(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return true;
}

// The password of a stored value: the protected form unsealed, an older clear value as it is.
// The stored value is read where it stands: an older clear one is not copied on the way.
bool UnprotectPassword(std::string_view stored, std::string& password)
{
    if (!IsProtectedForm(stored)) {
        password = stored;
        return true;
    }
    unsigned char* sealed = nullptr;
    uint32_t sealedLength = 0;
    const std::string sealedText(stored.substr(std::strlen(kProtectedPrefix)));
    if (Base64Decode(sealedText.c_str(), &sealed, &sealedLength) != 0) {
        return false;
    }
    DATA_BLOB in{sealedLength, sealed};
    DATA_BLOB out{0, nullptr};
    const bool unsealed = CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out);
    std::free(sealed);
    if (!unsealed) {
        return false;
    }
    password.assign(reinterpret_cast<const char*>(out.pbData), out.cbData);
    OPENSSL_cleanse(out.pbData, out.cbData);
    LocalFree(out.pbData);
    // A NUL ends a C text; nothing after it is part of the password.
    password.resize(std::strlen(password.c_str()));
    return true;
}

bool ReadText(const std::string& path, const char* name, CGNString& value)
{
    return OSGetSystemConfigReg(value, "", path.c_str(), name, kRoot) > 0;
}

bool WriteText(const std::string& path, const char* name, const char* value)
{
    return OSSetSystemConfigReg(value, path.c_str(), name, kRoot) > 0;
}

} // namespace

CGNString CAppEnv::GetAuthenticationKeyText()
{
    std::lock_guard lock(g_keyLock);
    return CGNString(g_authenticationKey.c_str());
}

unsigned char CAppEnv::SetAuthenticationKeyText(const char* keyText)
{
    if (keyText == nullptr || std::strlen(keyText) != kAuthenticationKeyLength) {
        return 0;
    }
    std::lock_guard lock(g_keyLock);
    g_authenticationKey = keyText;
    return 1;
}

const char* CAppEnv::GetDefaultAuthenticationKeyText()
{
    return kDefaultAuthenticationKey;
}

unsigned char CAppEnv::GetLastUserAndPassword(char* user, char* password)
{
    NMethodTrace trace(appenv::kTraceFile, "CAppEnv::GetLastUserAndPassword");
    if (user == nullptr || password == nullptr) {
        return 0;
    }
    unsigned int slot = static_cast<unsigned int>(-1);
    char home[1024];
    GetLastUserAndPath(&slot, home, sizeof home - 1);
    if (static_cast<int32_t>(slot) < 0) {
        return 0;
    }
    CGNString name;
    const std::string slotName = "USER" + std::to_string(slot);
    if (OSGetSystemConfigReg(name, "", appenv::kUsersPath, slotName.c_str(), kRoot) <= 0 || name.IsEmpty()) {
        return 0;
    }
    name.GetString(user, kUserBufferSize);
    password[0] = '\0';
    std::string path;
    CGNString stored;
    if (!appenv::UserKeyPath(name, path) || !ReadText(path, kPasswordValue, stored)) {
        return 0;
    }
    std::string clear;
    const bool unsealed = UnprotectPassword(std::string_view(stored.CStr(), stored.GetLength()), clear);
    if (unsealed) {
        // Straight into the caller's buffer, cut at a whole character: no other plain copy.
        const std::size_t length =
            utf8::BoundaryAtOrBelow(clear.data(), clear.size(), static_cast<std::size_t>(kPasswordBufferSize - 1));
        std::memcpy(password, clear.data(), length);
        password[length] = '\0';
    }
    // The whole block, also what a shorter text left past its end.
    clear.resize(clear.capacity());
    OPENSSL_cleanse(clear.data(), clear.size());
    return unsealed ? 1 : 0;
}

unsigned char CAppEnv::SetLastUserAndPassword(char* user, char* password, char* /*homeDir*/)
{
    NMethodTrace trace(appenv::kTraceFile, "CAppEnv::SetLastUserAndPassword");
    CGNString name(user);
    // An empty user forgets who logged in last; there is no key of its own to write to.
    if (name.IsEmpty()) {
        return SetLastUserLoggedIn(name);
    }
    std::string path;
    std::string stored;
    if (!appenv::UserKeyPath(name, path) || !ProtectPassword(password != nullptr ? password : "", stored) ||
        !WriteText(path, kPasswordValue, stored.c_str())) {
        return 0;
    }
    return SetLastUserLoggedIn(name);
}

unsigned char CAppEnv::GetLastAuthentication(CGNString user, CGNString& authentication)
{
    authentication.Empty();
    std::string path;
    CGNString stored;
    if (!appenv::UserKeyPath(user, path) || !ReadText(path, kAuthenticationValue, stored)) {
        return 0;
    }
    char* clear = nullptr;
    if (DecryptCharData(1, stored, GetAuthenticationKeyText(), &clear) == 0 && clear != nullptr) {
        authentication = CGNString(clear, kAuthenticationMax);
    }
    if (clear != nullptr) {
        OPENSSL_cleanse(clear, std::strlen(clear));
        std::free(clear);
    }
    return 1;
}

unsigned char CAppEnv::SetLastAuthentication(CGNString user, CGNString authentication)
{
    std::string path;
    if (!appenv::UserKeyPath(user, path)) {
        return 0;
    }
    CGNString text(authentication.CStr(), kAuthenticationMax);
    authentication.Wipe();
    char* enciphered = nullptr;
    const bool sealed =
        EncryptCharData(1, text, GetAuthenticationKeyText(), &enciphered) == 0 && enciphered != nullptr;
    text.Wipe();
    if (!sealed) {
        std::free(enciphered);
        return 0;
    }
    const bool written = WriteText(path, kAuthenticationValue, enciphered);
    std::free(enciphered);
    return written ? 1 : 0;
}

unsigned char CAppEnv::GetLastUserPrefServer(CGNString user, unsigned char& usePrefServer, CGNString& server,
                                             CGNString& tcpPort, CGNString& rpcNumber)
{
    usePrefServer = 0;
    server.Empty();
    tcpPort.Empty();
    rpcNumber.Empty();
    std::string path;
    if (!appenv::UserKeyPath(user, path)) {
        return 0;
    }
    int32_t use = 0;
    const bool found = OSGetSystemConfigReg(use, 0, path.c_str(), kUsePrefServerValue, kRoot) > 0;
    usePrefServer = static_cast<unsigned char>(use);
    return found && ReadText(path, kPrefServerValue, server) && ReadText(path, kPrefServerTcpValue, tcpPort) &&
                   ReadText(path, kPrefServerRpcValue, rpcNumber)
               ? 1
               : 0;
}

unsigned char CAppEnv::SetLastUserPrefServer(CGNString user, unsigned char usePrefServer, CGNString server,
                                             CGNString tcpPort, CGNString rpcNumber)
{
    std::string path;
    if (!appenv::UserKeyPath(user, path)) {
        return 0;
    }
    if (OSSetSystemConfigReg(static_cast<int32_t>(usePrefServer), path.c_str(), kUsePrefServerValue, kRoot) <= 0) {
        return 0;
    }
    if (usePrefServer == 0) {
        return 1;
    }
    return WriteText(path, kPrefServerValue, server) && WriteText(path, kPrefServerTcpValue, tcpPort) &&
                   WriteText(path, kPrefServerRpcValue, rpcNumber)
               ? 1
               : 0;
}
