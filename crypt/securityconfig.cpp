/*
 * Keeps one process-wide set of encryption settings behind a mutex and answers questions about it
 * by option number. InitializeSecurity stores the configured set and copies it to a current set;
 * the later setters, and some functions that look like plain queries, change the current set
 * alone. The readers pick one set or the other depending on the option. The last error number
 * lives outside the lock, and the algorithm tests do not look at the configuration.
 */
#include "crypt/securityconfig.h"

#include "crypt/crypterrors.h"
#include "crypt/cryptotrace.h"

#include <atomic>
#include <mutex>

namespace
{
// InitializeSecurity fills this by position, so the order of the fields must match its
// initialiser.
struct SecuritySet
{
    int32_t required = 0;
    // Used as an index into kEncryptionTexts. No range is checked when it is stored, so the
    // readers must cope with odd numbers.
    int32_t encryption = 0;
    int32_t optionA = 0;
    int32_t publicKey = 0;
    int32_t optionB = 0;
    int32_t policy = -1; // 0 optional, 1 required, 2 disabled, -1 not set
};

// Guards both sets and g_initialised. It is not recursive: a function that holds it must not call
// another one here that takes it.
std::mutex g_configLock;
SecuritySet g_configured;
SecuritySet g_current; // a copy of the configured set that the setters may change
bool g_initialised = false;
// Atomic because the algorithm tests write it and GetLastCryptError reads it without the lock.
std::atomic<int32_t> g_lastError{0};

constexpr int32_t kPolicyRequired = 1;
constexpr int32_t kPolicyDisabled = 2;

// The position is the encryption number. Each FIPS AES entry stands two places after its plain AES
// entry (6 and 8, 7 and 9), and the conversions by 2 below rely on that.
const char* const kEncryptionTexts[] = {"Disabled",   "DES",       "RC4 (128)", "RC4 (2048)",     "RC4 (64)",
                                        "RC4 (56)",   "AES (128)", "AES (256)", "FIPS AES (128)", "FIPS AES (256)"};
const char* const kPolicyTexts[] = {"Optional", "Required", "Disabled"};
const char* const kPublicKeyTexts[] = {"Disabled",         "Obsolete ECC 163", "Obsolete ECC 239", "Obsolete ECC 571",
                                       "RSA 512-bit",      "RSA 1024-bit",     "RSA 2048-bit"};
const char* const kLevelTexts[] = {"Disabled", "Basic", "Enhanced", "Strong"};

// N comes from the array itself, so a longer table needs no change here. An index outside the
// table, such as the unset policy -1, gives an empty text.
template <size_t N>
const char* TextOf(const char* const (&texts)[N], int32_t index)
{
    return index >= 0 && static_cast<size_t>(index) < N ? texts[index] : "";
}

bool IsFips(int32_t encryption)
{
    return encryption == 8 || encryption == 9;
}

bool IsAes(int32_t encryption)
{
    return encryption == 6 || encryption == 7;
}

// The result stays within 0 to 3, so it can index kLevelTexts directly. Numbers 4 and 5 and
// unknown ones fall to 0.
int32_t LevelOf(int32_t encryption)
{
    switch (encryption) {
    case 1: return 1;
    case 2: case 6: case 8: return 2;
    case 3: case 7: case 9: return 3;
    default: return 0;
    }
}

// A disabled policy wins over the algorithm: encryption 9 gives 3, but 0 under policy 2.
int32_t LevelIfEnabled(const SecuritySet& set)
{
    return set.policy == kPolicyDisabled ? 0 : LevelOf(set.encryption);
}

const char* TrueFalse(bool value)
{
    return value ? "True" : "False";
}
} // namespace

void ResetSecurityConfig()
{
    std::lock_guard<std::mutex> guard(g_configLock);
    g_configured = SecuritySet{};
    g_current = SecuritySet{};
    g_initialised = false;
    g_lastError = 0;
}

int32_t InitializeSecurity(int32_t, int32_t encryption, int32_t optionA, int32_t publicKey, int32_t optionB,
                           int32_t policy)
{
    CryptoTrace(kTraceEntry, "InitializeSecurity(Policy:%d Enc:%d PK:%d)\n", policy, encryption, publicKey);
    // Policy 1 or 0 with encryption 8 gives 1; policy 2 with encryption 8, or encryption 6 under
    // any policy, gives 0.
    const int32_t required = policy != kPolicyDisabled && IsFips(encryption);
    std::lock_guard<std::mutex> guard(g_configLock);
    if (g_initialised) {
        // Once encryption is required, a repeated call must require it too and must also pass
        // policy 1; encryption 8 with policy 0 is refused. A refusal returns before either set is
        // touched.
        if (g_configured.required && (!required || policy != kPolicyRequired)) {
            g_lastError = kCryptNotRequiredConflict;
            return kCryptNotRequiredConflict;
        }
        if (!g_configured.required && required) {
            g_lastError = kCryptRequiredConflict;
            return kCryptRequiredConflict;
        }
    }
    // An accepted repeat replaces both sets, so changes made through the setters since the first
    // call are lost.
    g_configured = SecuritySet{required, encryption, optionA, publicKey, optionB, policy};
    g_current = g_configured;
    g_initialised = true;
    return 0;
}

// Judges only its arguments and hands the error back as the result, without recording it for
// GetLastCryptError. Numbers other than 8 and 9 pass under any policy.
int32_t CheckEncryptionPolicy(int32_t policy, int32_t encryption, int32_t publicKey)
{
    CryptoTrace(kTraceEntry, "CheckEncryptionPolicy(Policy:%d Enc:%d PK:%d)\n", policy, encryption, publicKey);
    if (!IsFips(encryption))
        return 0;
    if (policy == 0)
        return kCryptPolicyConflict;
    if (policy == kPolicyRequired && publicKey == 4)
        return kCryptPublicKeyRefused;
    return 0;
}

bool IsDataEncryptAlgSupported(int32_t algorithm)
{
    const bool supported = algorithm == 1;
    // Success clears the number too, so an error left by an earlier refused configuration is gone
    // after this test.
    g_lastError = supported ? 0 : kCryptAlgorithmRefused;
    CryptoTrace(kTraceEntry, "IsDataEncryptAlgSupported (%d) Return:%s\n", algorithm, TrueFalse(supported));
    return supported;
}

bool IsNewDataEncryptAlgSupported(int32_t algorithm)
{
    const bool supported = algorithm == 1;
    g_lastError = supported ? 0 : kCryptAlgorithmRefused;
    CryptoTrace(kTraceEntry, "IsNewDataEncryptAlgSupported (%d) Return:%s\n", algorithm, TrueFalse(supported));
    return supported;
}

// Unlike the two data algorithm tests, this one leaves the last error as it was.
bool IsPublicKeyAlgSupported(int32_t algorithm)
{
    CryptoTrace(kTraceEntry, "IsPublicKeyAlgSupported(%d)\n", algorithm);
    const bool supported = algorithm == 4;
    CryptoTrace(kTraceEntry, "IsPublicKeyAlgSupported (%d) Return:%s\n", algorithm, TrueFalse(supported));
    return supported;
}

int32_t GetLastCryptError()
{
    return g_lastError;
}

int32_t GetPublicKeyAlgorithm()
{
    CryptoTrace(kTraceEntry, "GetPublicKeyAlgorithm\n");
    std::lock_guard<std::mutex> guard(g_configLock);
    // This query also writes: a missing algorithm, or any algorithm while encryption is required,
    // becomes 4 in the current set, and option 16 reports it from then on.
    if (g_current.publicKey == 0 || g_current.required)
        g_current.publicKey = 4;
    return g_current.publicKey;
}

// Takes no lock, which lets the option readers call it while they hold g_configLock.
int32_t EncryptionLevel()
{
    return 1;
}

int32_t SetEncryptLevel(int32_t level, int32_t* out)
{
    CryptoTrace(kTraceEntry, "SetEncryptLevel\n");
    // A level outside 1 to 3 is reported as -1 through out while the result stays 0. Nothing is
    // stored.
    if (out)
        *out = level >= 1 && level <= 3 ? level : -1;
    return 0;
}

int32_t SetDefaultSecurityPolicy()
{
    CryptoTrace(kTraceEntry, "SetDefaultSecurityPolicy\n");
    // An unset policy becomes 1, and so does any policy while encryption is required; otherwise
    // the present one is kept and returned.
    std::lock_guard<std::mutex> guard(g_configLock);
    if (g_current.required || g_current.policy == -1)
        g_current.policy = kPolicyRequired;
    return g_current.policy;
}

int32_t determineEncryptionValue(int32_t* out)
{
    CryptoTrace(kTraceEntry, "determineEncryptionValue\n");
    std::lock_guard<std::mutex> guard(g_configLock);
    // A reference, so the current set itself is changed. With encryption required 6 becomes 8;
    // without it 9 becomes 7. A second call changes nothing more.
    int32_t& value = g_current.encryption;
    if (g_current.required && IsAes(value))
        value += 2;
    else if (!g_current.required && IsFips(value))
        value -= 2;
    if (out)
        *out = value;
    return 0;
}

const char* GetEncryptConfig(int32_t option)
{
    CryptoTrace(kTraceEntry, "GetEncryptConfig\n");
    std::lock_guard<std::mutex> guard(g_configLock);
    const bool disabled = g_configured.policy == kPolicyDisabled;
    const bool currentDisabled = g_current.policy == kPolicyDisabled;
    // The texts returned are static, so they stay valid after the lock is released.
    switch (option) {
    case 1: case 2: case 3:
        return "Disabled";
    case 4: case 5:
        return disabled ? "Disabled" : TextOf(kEncryptionTexts, g_configured.encryption);
    case 7:
        return TextOf(kPolicyTexts, g_configured.policy);
    case 9:
        return disabled ? "Disabled" : TextOf(kPublicKeyTexts, g_configured.publicKey);
    case 12: case 13:
        return currentDisabled ? "Disabled" : TextOf(kEncryptionTexts, g_current.encryption);
    case 16:
        return currentDisabled ? "Disabled" : TextOf(kPublicKeyTexts, g_current.publicKey);
    case 18:
        return kLevelTexts[LevelOf(g_configured.encryption)];
    case 19:
        return kLevelTexts[EncryptionLevel()];
    default:
        return "Invalid Option";
    }
}

int32_t GetEncryptConfigInt(int32_t option)
{
    CryptoTrace(kTraceEntry, "GetEncryptConfigInt\n");
    std::lock_guard<std::mutex> guard(g_configLock);
    const bool currentDisabled = g_current.policy == kPolicyDisabled;
    switch (option) {
    case 4: return LevelIfEnabled(g_configured);
    case 7: return g_configured.policy;
    case 8: return g_configured.optionA;
    case 9: return g_configured.publicKey;
    case 10: return g_configured.optionB;
    case 12: return LevelIfEnabled(g_current);
    // Options 13 and 20 show the same number in two forms: a stored 8 reads as 6 through 13, and a
    // stored 6 reads as 8 through 20.
    case 13:
        if (currentDisabled)
            return 0;
        return IsFips(g_current.encryption) ? g_current.encryption - 2 : g_current.encryption;
    case 20:
        if (currentDisabled)
            return 0;
        return IsAes(g_current.encryption) ? g_current.encryption + 2 : g_current.encryption;
    case 14: return g_current.policy;
    case 15: return g_current.optionA;
    case 16: return currentDisabled ? 0 : g_current.publicKey;
    case 17: return g_current.optionB;
    case 19: return EncryptionLevel();
    default: return 0;
    }
}

int32_t SetEncryptConfigInt(int32_t option, int32_t, int32_t value)
{
    CryptoTrace(kTraceEntry, "SetEncryptConfigInt\n");
    std::lock_guard<std::mutex> guard(g_configLock);
    // Values are stored as given, without a range check, and an unknown option is ignored with
    // result 0. Options 13 and 20 convert only when read, not here.
    switch (option) {
    case 11: g_current.required = value; break;
    case 13: case 20: g_current.encryption = value; break;
    case 14: g_current.policy = value; break;
    case 15: g_current.optionA = value; break;
    case 16: g_current.publicKey = value; break;
    case 17: g_current.optionB = value; break;
    default: break;
    }
    return 0;
}

int32_t GetEncryptConfigValue(int32_t option, int32_t flags, int32_t encryption)
{
    CryptoTrace(kTraceEntry, "GetEncryptConfigValue\n");
    // Works from the arguments alone, so it needs no lock. Flag bit 1 forces option 1 to 1, and
    // flag bit 2 does the same for option 6.
    switch (option) {
    case 1: return (flags & 1) || IsFips(encryption) ? 1 : IsAes(encryption);
    case 2: return IsFips(encryption);
    case 4: return encryption;
    case 6: return (flags & 2) ? 1 : IsAes(encryption);
    default: return 0;
    }
}

bool FipsRequired()
{
    CryptoTrace(kTraceEntry, "FipsRequired\n");
    return false;
}

bool EnableFipsMode()
{
    CryptoTrace(kTraceEntry, "EnableFipsMode\n");
    return false;
}

bool SelfTestFailed()
{
    CryptoTrace(kTraceEntry, "SelfTestFailed()\n");
    return false;
}
