/*
 * Checks what the encryption layer writes to its trace file, and what it must keep out of it. The
 * tests name the file and the level through two environment variables, run real cipher calls and
 * then read the whole file back. The layer reads the environment once, on first use, so the
 * variables have to be set after a reset and before the first call. The fixture resets the layer
 * and clears the variables around each of its tests; the one test without it uses a child process
 * instead.
 */
#include "crypt/cryptotrace.h"

#include "crypt/crypterrors.h"
#include "crypt/enciphertext.h"
#include "crypt/passwordprotect.h"
#include "tests/crypt/cryptstate_test_support.h"
#include "tests/support/threadedsuite.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <atomic>
#include <regex>
#include <thread>
#include <vector>

namespace cryptotrace_test {

// The first eight characters are the DES key and the next eight the initialisation vector. The
// last four, "01: ", lie past the sixteen that count.
constexpr const char* kKeyText = "  test-key-text-01: ";

void EncipherAndFail()
{
    char* enciphered = nullptr;
    ASSERT_EQ(EncryptCharData(1, "traced text", kKeyText, &enciphered), 0);
    char* plain = nullptr;
    EXPECT_EQ(DecryptCharData(1, enciphered, kKeyText, &plain), 0);
    free(plain);
    // The changed letter is the ninth character, so the DES key stays right and only the
    // initialisation vector is wrong. In CBC mode that spoils just the first block: the padding in
    // the last block still checks out, and the call fails at the comparison of the MACs, which is
    // the step LevelSelectsTheLines looks for.
    EXPECT_EQ(DecryptCharData(1, enciphered, "  test-kEy-text-01: ", &plain), kCryptBadSealedData);
    free(enciphered);
}

size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    // The search moves on by one character, so overlapping finds count too: "aa" is found twice in
    // "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The environment is read once per process: a fresh process shows it without a reset's help.
TEST(CryptoTrace, NothingIsWrittenWithoutTheVariable)
{
    const CTempFolder folder;
    InFreshProcess([&] {
        unsetenv("KIVCRYPTOTRACE");
        // The highest level is set so that the missing file name alone accounts for the silence.
        setenv("KIVCRYPTOTRACELEVEL", "65535", 1);
        // Should the layer write to some file with a relative name, it would land in the watched
        // folder. The parent's own directory does not change.
        ASSERT_EQ(chdir(folder.Path().c_str()), 0);
        EncipherAndFail();
        // EncipherAndFail has already made the layer read the environment, so a name set now comes
        // too late and the line below must vanish.
        setenv("KIVCRYPTOTRACE", folder.File("late.log").c_str(), 1);
        CryptoTrace(kTraceFailure, "late\n");
    });
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

VORLIX_THREADED_SUITE(CCleanLayerTest);

TEST_F(CCleanLayerTest, LevelSelectsTheLines)
{
    struct Case
    {
        const char* level;
        int expectedLevel;
        bool entries;
        bool dumps;
    };
    // Without a level, or with an empty one, the opening line shows 3; otherwise it shows 19 more
    // than the given number: 256 gives 275 and 192 gives 211. Entry lines and dumps are selected
    // independently of each other.
    const Case cases[] = {{nullptr, 3, false, false},
                          {"", 3, false, false},
                          {"256", 275, true, false},
                          {"192", 211, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level ? c.level : "unset");
        // Without this reset the second case would still run with the file and level that the
        // first one made the layer read.
        CryptResetForTests();
        const CTempFolder folder;
        const std::string file = folder.File("crypt.log");
        setenv("KIVCRYPTOTRACE", file.c_str(), 1);
        if (c.level)
            setenv("KIVCRYPTOTRACELEVEL", c.level, 1);
        else
            unsetenv("KIVCRYPTOTRACELEVEL");
        EncipherAndFail();
        const std::string trace = ReadWholeFile(file);
        const std::regex opening(R"(^\w{3} \w{3} \d{2} \d{4} \d{2}:\d{2}:\d{2} Trace file Opened TraceLevel\()" +
                                 std::to_string(c.expectedLevel) + R"(\)\n-{57}\n)");
        EXPECT_TRUE(std::regex_search(trace, opening)) << trace;
        // Failure lines appear at each of the tested levels, and exactly once, because only the
        // last of the three calls in EncipherAndFail fails.
        EXPECT_EQ(Count(trace, " -->DecryptCharData Failed:(9004)\n"), 1u);
        EXPECT_EQ(Count(trace, " DecryptData: macVerifierLocal <> macVerifierRemote\n"), 1u);
        EXPECT_EQ(Count(trace, " EncryptCharData\n") > 0, c.entries);
        EXPECT_EQ(Count(trace, " Encrypted: ") > 0, c.dumps);
        EXPECT_EQ(Count(trace, " CipherText: ") > 0, c.dumps);
    }
}

TEST_F(CCleanLayerTest, DumpFormat)
{
    const CTempFolder folder;
    const std::string file = folder.File("dump.log");
    setenv("KIVCRYPTOTRACE", file.c_str(), 1);
    setenv("KIVCRYPTOTRACELEVEL", "512", 1);
    const std::string fifty(50, 'f');
    const std::string twoHundred(200, 't');
    // Each byte takes one character in the dump, so control characters cannot break the line: zero
    // becomes _, line feed N, carriage return R and bell B.
    const unsigned char special[] = {'x', 0, '\n', '\r', '\a', 'y'};
    CryptoTraceBuffer(fifty.data(), 50, "Fifty:", kTraceDataFlow);
    CryptoTraceBuffer(twoHundred.data(), 200, "Long:", kTraceDataFlow);
    CryptoTraceBuffer(special, sizeof special, "Special:", kTraceDataFlow);
    CryptoTraceBuffer(special, 0, "Empty:", kTraceDataFlow);
    // Level 512 selects kTraceDataFlow but not kTraceEncrypted, so this call must leave nothing
    // behind.
    CryptoTraceBuffer(special, sizeof special, "Masked:", kTraceEncrypted);
    const std::string trace = ReadWholeFile(file);
    EXPECT_EQ(Count(trace, " Fifty: [" + std::string(50, 'f') + "]\n"), 1u);
    // A long dump starts on a line of its own and is cut every 82 characters: 200 = 82 + 82 + 36.
    // A row of 57 dashes closes it, whereas the 50 characters above stay on one line.
    const std::string longDump = " Long: \n[" + std::string(82, 't') + "\n" + std::string(82, 't') + "\n" +
                                 std::string(36, 't') + "]\n" + std::string(57, '-') + "\n";
    EXPECT_EQ(Count(trace, longDump), 1u) << trace;
    EXPECT_EQ(Count(trace, " Special: [x_NRBy]\n"), 1u);
    EXPECT_EQ(Count(trace, " Empty: [<-- Zero Length -->]\n"), 1u);
    EXPECT_EQ(Count(trace, "Masked:"), 0u);
}

TEST_F(CCleanLayerTest, NeverHoldsClearTextsPasswordsOrKeys)
{
    const std::string keyText = "Kq7Zp2LxVb9Nw4TyTail";  // DES key, initialisation vector, rest
    const std::string plain = "PlainMarker-Hz5Q";
    const std::string password = "PwMarker-Jd8R";
    const CTempFolder folder;
    const std::string file = folder.File("secrets.log");
    setenv("KIVCRYPTOTRACE", file.c_str(), 1);
    setenv("KIVCRYPTOTRACELEVEL", "65535", 1);
    char* enciphered = nullptr;
    ASSERT_EQ(EncryptCharData(1, plain.c_str(), keyText.c_str(), &enciphered), 0);
    char* back = nullptr;
    EXPECT_EQ(DecryptCharData(1, enciphered, keyText.c_str(), &back), 0);
    free(back);
    // Only the sixteenth character differs, so this failure path also runs with nearly the whole
    // secret in use.
    EXPECT_EQ(DecryptCharData(1, enciphered, "Kq7Zp2LxVb9Nw4TZ", &back), kCryptBadSealedData);
    free(enciphered);

    // The buffer borrows keyText's storage, so it must not be freed and keyText must outlive it.
    const CryptBuffer keyData{20, reinterpret_cast<unsigned char*>(const_cast<char*>(keyText.c_str()))};
    char encipheredPassword[121];
    ASSERT_EQ(EncryptCharPasswordEx(password.c_str(), &keyData, encipheredPassword), 0);
    EXPECT_EQ(DecryptPasswordExInPlace(&keyData, encipheredPassword), 0);
    char text[31];
    strcpy(text, password.c_str());
    EXPECT_EQ(HashPassword(text), 0);
    EXPECT_EQ(CheckHashedPassword(password.c_str(), text, 1), 0);
    strcpy(text, password.c_str());
    EXPECT_EQ(ObfuscatePassword(text), 0);
    ASSERT_EQ(EncryptFunction(plain.c_str(), password.c_str(), &enciphered), 0);
    free(enciphered);
    // The obfuscated password is the key text of EncryptFunction.
    const std::string trace = ReadWholeFile(file);
    EXPECT_EQ(trace.find(text), std::string::npos);
    // An empty trace would hold no secrets either; the size shows that the search had something to
    // look through.
    EXPECT_GT(trace.size(), 1000u);
    // The key and the vector are searched for separately, so a leak of either half is found.
    for (const std::string& secret : {plain, password, keyText.substr(0, 8), keyText.substr(8, 8)})
        EXPECT_EQ(trace.find(secret), std::string::npos) << secret;
}

TEST_F(CCleanLayerTest, AFileThatCannotBeOpenedLeavesTracingOff)
{
    const CTempFolder folder;
    // The folder "missing" does not exist, and the layer must not create it. EncipherAndFail
    // itself checks that the cipher calls work on regardless.
    setenv("KIVCRYPTOTRACE", folder.File("missing/crypt.log").c_str(), 1);
    EncipherAndFail();
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

TEST_F(CCleanLayerTest, MissingLegacyProviderIsReported)
{
    const CTempFolder folder;
    const std::string file = folder.File("providers.log");
    std::filesystem::create_directory(folder.Path() / "modules");
    setenv("KIVCRYPTOTRACE", file.c_str(), 1);
    // An empty module folder becomes the place where providers are looked for, so the legacy
    // provider that brings single DES cannot be loaded.
    CryptResetForTests((folder.Path() / "modules").c_str());
    char* out = nullptr;
    EXPECT_EQ(EncryptCharData(1, "text", kKeyText, &out), kCryptAlgorithmRefused);
    EXPECT_EQ(out, nullptr);
    // With digest 0 no digest is compared first, so the call gets as far as the refused cipher;
    // with 1 it would end in kCryptBadDigest.
    EXPECT_EQ(DecryptCharData(0, "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", kKeyText, &out),
              kCryptAlgorithmRefused);
    const std::string trace = ReadWholeFile(file);
    EXPECT_NE(trace.find("OpenSSL legacy provider not loaded"), std::string::npos) << trace;
    EXPECT_NE(trace.find("-->EncryptCharData Failed:(9007)"), std::string::npos);

    // With the providers found again, single DES is back.
    CryptResetForTests();
    ASSERT_EQ(EncryptCharData(1, "text", kKeyText, &out), 0);
    free(out);
}

// The layer loads its providers into a library context of its own: the process's default
// context sees no more algorithms than it did before.
TEST_F(CCleanLayerTest, TheDefaultContextGainsNoLegacyAlgorithm)
{
    const auto available = [](const char* cipher) {
        EVP_CIPHER* fetched = EVP_CIPHER_fetch(nullptr, cipher, nullptr);
        EVP_CIPHER_free(fetched);
        ERR_clear_error();
        return fetched != nullptr;
    };
    // Whether the default context knows single DES depends on the host's OpenSSL configuration, so
    // the test compares before and after instead of expecting a fixed answer.
    const bool before = available("DES-CBC");
    EncipherAndFail();
    EXPECT_EQ(available("DES-CBC"), before);
}

TEST_F(CCleanLayerTest, ConcurrentFirstUse)
{
    const CTempFolder folder;
    const std::string file = folder.File("threads.log");
    // The variables are set before any thread starts, because changing the environment while other
    // threads read it is not thread-safe.
    setenv("KIVCRYPTOTRACE", file.c_str(), 1);
    setenv("KIVCRYPTOTRACELEVEL", "256", 1);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            const std::string text = "thread " + std::to_string(t);
            for (int i = 0; i < 20; ++i) {
                char* enciphered = nullptr;
                char* plain = nullptr;
                // The order matters: the comparison runs only when both calls have succeeded, so
                // plain is not null there.
                if (EncryptCharData(1, text.c_str(), kKeyText, &enciphered) != 0 ||
                    DecryptCharData(1, enciphered, kKeyText, &plain) != 0 || text != plain)
                    ++failures;
                free(enciphered);
                free(plain);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, 0);
    const std::string trace = ReadWholeFile(file);
    EXPECT_EQ(Count(trace, "Trace file Opened"), 1u);
    // 8 threads x 20 rounds. A line torn apart by another thread would not match, so the count
    // also shows that lines are written whole.
    EXPECT_EQ(Count(trace, " EncryptCharData\n"), 160u);
}

}  // namespace cryptotrace_test
