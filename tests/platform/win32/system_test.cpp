/*
 * Checks the system information calls of the Win32 layer: some answers are compared with the
 * host's own data, some with fixed values, and some with answers planted through the headless
 * functions. Many of these calls share a size protocol, in which a first call with no buffer or a
 * short one fails but reports the size that a second call then needs. The environment, the planted
 * answers and the count of socket starts belong to the whole process, so tests that change them
 * also put them back, and LanguageTest does this for the locale variables.
 */
#include "platform/win32/winkernel.h"
#include "platform/win32/winsys.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace system_test {

TEST(SystemTest, TheUserNameIsTheProcessUsersWithTheSizeProtocol)
{
    // The expected name comes from the password entry of the effective user, so the test holds for
    // whichever account runs it.
    passwd* entry = getpwuid(geteuid());
    ASSERT_NE(entry, nullptr);
    std::string expected = entry->pw_name;
    DWORD size = 0;
    EXPECT_FALSE(GetUserNameA(nullptr, &size));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // The size counts the terminating null: a five-letter name asks for 6.
    EXPECT_EQ(size, expected.size() + 1);
    std::vector<char> buffer(size);
    EXPECT_TRUE(GetUserNameA(buffer.data(), &size));
    EXPECT_EQ(std::string(buffer.data()), expected);
}

TEST(SystemTest, TheTokensUserSidIsMadeFromTheUserId)
{
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    DWORD needed = 0;
    EXPECT_FALSE(GetTokenInformation(token, TokenUser, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // More than the bare struct is needed because the SID that it points to has to fit in the same
    // buffer.
    ASSERT_GT(needed, sizeof(TOKEN_USER));

    // An unaligned buffer, as a byte array of the caller may be.
    alignas(8) BYTE storage[257];
    // The array is aligned to 8, so one byte further is sure to be misaligned; the 257 bytes leave
    // exactly the 256 passed below.
    BYTE* buffer = storage + 1;
    DWORD length = 0;
    ASSERT_TRUE(GetTokenInformation(token, TokenUser, buffer, 256, &length));
    EXPECT_EQ(length, needed);
    TOKEN_USER user;
    // Copied out because reading a TOKEN_USER through a misaligned pointer is undefined behaviour;
    // the sub-authorities below are copied for the same reason.
    std::memcpy(&user, buffer, sizeof user);
    PSID sid = user.User.Sid;
    ASSERT_TRUE(IsValidSid(sid));
    // The authority is six bytes with the highest first, so this is 22. With the sub-authorities 1
    // and the user id, user 1000 gets S-1-22-1-1000.
    const BYTE authority[6] = {0, 0, 0, 0, 0, 22};
    EXPECT_EQ(std::memcmp(GetSidIdentifierAuthority(sid)->Value, authority, 6), 0);
    ASSERT_EQ(*GetSidSubAuthorityCount(sid), 2);
    DWORD first, second;
    std::memcpy(&first, GetSidSubAuthority(sid, 0), sizeof first);
    std::memcpy(&second, GetSidSubAuthority(sid, 1), sizeof second);
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(second, geteuid());
    // Eight bytes of header and authority plus two sub-authorities of four bytes each.
    EXPECT_EQ(GetLengthSid(sid), 16u);
    EXPECT_TRUE(CloseHandle(token));

    // A closed token must be refused even though the buffer is large enough.
    EXPECT_FALSE(GetTokenInformation(token, TokenUser, buffer, 256, &length));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(OpenProcessToken(reinterpret_cast<HANDLE>(0x1234), TOKEN_QUERY, &token));
    // The first byte is the revision, and 1 is the one valid value; the second announces one
    // sub-authority.
    BYTE bad[8] = {2, 1};
    EXPECT_FALSE(IsValidSid(bad));
}

TEST(SystemTest, MemoryStatusIsConsistent)
{
    MEMORYSTATUS status{};
    GlobalMemoryStatus(&status);
    EXPECT_EQ(status.dwLength, sizeof status);
    EXPECT_GT(status.dwTotalPhys, 0u);
    EXPECT_LE(status.dwAvailPhys, status.dwTotalPhys);
    // The page file total has to cover physical memory as well, so it cannot be the smaller one.
    EXPECT_GE(status.dwTotalPageFile, status.dwTotalPhys);
    EXPECT_LE(status.dwMemoryLoad, 100u);
    EXPECT_GT(status.dwAvailVirtual, 0u);
    // Strictly less, since the running process already occupies part of its address space.
    EXPECT_LT(status.dwAvailVirtual, status.dwTotalVirtual);
}

TEST(SystemTest, TheVersionIsAFixedWindowsXpProfessionalAnswer)
{
    OSVERSIONINFOEXA extended{};
    extended.dwOSVersionInfoSize = sizeof extended;
    // Both record types go through the same pointer type; dwOSVersionInfoSize tells the call which
    // one it was given, so it must be set first.
    ASSERT_TRUE(GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&extended)));
    EXPECT_EQ(extended.dwPlatformId, VER_PLATFORM_WIN32_NT);
    EXPECT_EQ(extended.dwMajorVersion, 5u);
    EXPECT_EQ(extended.dwMinorVersion, 1u);
    EXPECT_EQ(extended.dwBuildNumber, 2600u);
    EXPECT_STREQ(extended.szCSDVersion, "Service Pack 3");
    EXPECT_EQ(extended.wProductType, VER_NT_WORKSTATION);
    // The personal suite bit marks the Home edition, so it has to be clear for Professional.
    EXPECT_EQ(extended.wSuiteMask & VER_SUITE_PERSONAL, 0);

    OSVERSIONINFOA basic{};
    basic.dwOSVersionInfoSize = sizeof basic;
    // Five DWORDs and 128 characters make 148 bytes; the extended record adds three WORDs and two
    // BYTEs, which makes 156. Callers pass these sizes, so the layout must not change.
    EXPECT_EQ(sizeof basic, 148u);
    EXPECT_EQ(sizeof extended, 156u);
    EXPECT_TRUE(GetVersionExA(&basic));
    // A size that fits neither record is refused.
    basic.dwOSVersionInfoSize = 100;
    EXPECT_FALSE(GetVersionExA(&basic));
}

// Takes the locale variables out of the environment before a test and restores them afterwards, so
// that the host's own language cannot decide a result. An empty optional marks a variable that was
// not set, which differs from one set to an empty text.
class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* value = std::getenv(name);
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
    }
    void TearDown() override
    {
        // Must keep the order used in SetUp, because saved values are matched to names by index.
        const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
        for (size_t i = 0; i < 3; ++i)
            saved_[i] ? (void)setenv(names[i], saved_[i]->c_str(), 1) : (void)unsetenv(names[i]);
    }
    std::vector<std::optional<std::string>> saved_;
};

TEST_F(LanguageTest, TheLanguageComesFromTheLocaleVariables)
{
    // LC_ALL wins over LANG, and the encoding and modifier after the country are ignored. A
    // country without an entry falls back to the language's main one, so de_LU gives 0x0407, and
    // an unknown language gives US English. An id holds the language in its low ten bits and the
    // variant above them: German 7 with variant 2 is 0x0807.
    struct Case {
        const char* lang;
        const char* all;
        LANGID id;
        const char* name;
    } cases[] = {
        {nullptr, nullptr, 0x0409, "English (United States)"},
        {"C", nullptr, 0x0409, "English (United States)"},
        {"de_DE.UTF-8", nullptr, 0x0407, "German (Germany)"},
        {"de_CH.UTF-8@euro", nullptr, 0x0807, "German (Switzerland)"},
        {"de_LU.UTF-8", nullptr, 0x0407, "German (Germany)"},
        {"en_US.UTF-8", "ja_JP.UTF-8", 0x0411, "Japanese (Japan)"},
        {"xx_YY", nullptr, 0x0409, "English (United States)"},
    };
    for (const auto& c : cases) {
        c.lang ? setenv("LANG", c.lang, 1) : unsetenv("LANG");
        // Removed for rows without a value, or the Japanese setting would still win in the row
        // after it.
        c.all ? setenv("LC_ALL", c.all, 1) : unsetenv("LC_ALL");
        EXPECT_EQ(GetUserDefaultLangID(), c.id) << (c.lang ? c.lang : "(none)");
        char name[64];
        EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SLANGUAGE, name, sizeof name),
                  static_cast<int>(std::strlen(c.name) + 1));
        EXPECT_STREQ(name, c.name);
    }
    char name[4];
    // A size of 0 asks for the length: "German" and its null make 7, which is more than the four
    // bytes offered next.
    EXPECT_EQ(GetLocaleInfoA(0x0407, LOCALE_SENGLANGUAGE, nullptr, 0), 7);
    EXPECT_EQ(GetLocaleInfoA(0x0407, LOCALE_SENGLANGUAGE, name, sizeof name), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(GetLocaleInfoA(0x7777, LOCALE_SLANGUAGE, name, sizeof name), 0);
}

TEST(SystemTest, AdaptersAreListedWithTheSizeProtocolAndWithoutLoopback)
{
    ULONG size = 0;
    DWORD result = GetAdaptersInfo(nullptr, &size);
    if (result == ERROR_NO_DATA)
        GTEST_SKIP() << "this machine has no network adapter with an IPv4 address";
    ASSERT_EQ(result, ERROR_BUFFER_OVERFLOW);
    ASSERT_GE(size, sizeof(IP_ADAPTER_INFO));
    // The reported size is taken as a whole number of records; the count at the end checks that
    // the linked list has exactly as many.
    std::vector<IP_ADAPTER_INFO> adapters(size / sizeof(IP_ADAPTER_INFO));
    // One byte too few must already fail. A separate variable is passed so that size keeps the
    // full value for the real call.
    ULONG small = size - 1;
    EXPECT_EQ(GetAdaptersInfo(adapters.data(), &small), ERROR_BUFFER_OVERFLOW);
    ASSERT_EQ(GetAdaptersInfo(adapters.data(), &size), ERROR_SUCCESS);
    int count = 0;
    for (IP_ADAPTER_INFO* adapter = adapters.data(); adapter; adapter = adapter->Next, ++count) {
        in_addr address{};
        ASSERT_EQ(inet_pton(AF_INET, adapter->IpAddressList.IpAddress.String, &address), 1);
        // Searching backwards from position 0 can match at the start alone, so this asks whether
        // the address begins with 127.
        EXPECT_NE(std::string(adapter->IpAddressList.IpAddress.String).rfind("127.", 0), 0u);
        EXPECT_LE(adapter->AddressLength, MAX_ADAPTER_ADDRESS_LENGTH);
        EXPECT_GT(adapter->Index, 0u);
    }
    EXPECT_EQ(count, static_cast<int>(adapters.size()));
}

TEST(SystemTest, SocketStartUpIsCounted)
{
    WSADATA data;
    // A refused version must not count as a start. The two successful calls below allow two
    // clean-ups, and the third one fails.
    EXPECT_EQ(WSAStartup(MAKEWORD(1, 0), &data), WSAVERNOTSUPPORTED);
    ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
    EXPECT_EQ(data.wVersion, MAKEWORD(1, 1));
    EXPECT_EQ(data.wHighVersion, MAKEWORD(2, 2));
    EXPECT_STREQ(data.szSystemStatus, "Running");
    EXPECT_GT(data.iMaxSockets, 0);
    // A request above the highest supported version succeeds and is brought down to 2.2.
    ASSERT_EQ(WSAStartup(MAKEWORD(3, 0), &data), 0);
    EXPECT_EQ(data.wVersion, MAKEWORD(2, 2));
    EXPECT_EQ(WSACleanup(), 0);
    EXPECT_EQ(WSACleanup(), 0);
    EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
}

TEST(SystemTest, EnvironmentVariablesAreReadSetAndExpanded)
{
    ASSERT_TRUE(SetEnvironmentVariableA("VORLIX_TEST_VAR", "on"));
    char buffer[64];
    EXPECT_EQ(GetEnvironmentVariableA("VORLIX_TEST_VAR", buffer, sizeof buffer), 2u);
    EXPECT_STREQ(buffer, "on");
    // When the value fits, the result is its length without the null, here 2; when it does not,
    // the result is the size needed with the null, here 3.
    EXPECT_EQ(GetEnvironmentVariableA("VORLIX_TEST_VAR", buffer, 2), 3u);

    // Names that are not set and percent signs without a partner are copied through unchanged.
    struct Case {
        const char* text;
        const char* expanded;
    } cases[] = {
        {"%VORLIX_TEST_VAR%", "on"},
        {"a%VORLIX_TEST_VAR%b%VORLIX_TEST_VAR%", "aonbon"},
        {"%QA_VORLIX_UNSET%", "%QA_VORLIX_UNSET%"},
        {"100%", "100%"},
        {"%%", "%%"},
    };
    for (const auto& c : cases) {
        DWORD size = ExpandEnvironmentStringsA(c.text, buffer, sizeof buffer);
        EXPECT_STREQ(buffer, c.expanded) << c.text;
        // Unlike GetEnvironmentVariableA, the count includes the null even on success.
        EXPECT_EQ(size, std::strlen(c.expanded) + 1);
    }
    EXPECT_EQ(ExpandEnvironmentStringsA("%VORLIX_TEST_VAR%", buffer, 2), 3u);

    // A null value deletes the variable.
    ASSERT_TRUE(SetEnvironmentVariableA("VORLIX_TEST_VAR", nullptr));
    EXPECT_EQ(GetEnvironmentVariableA("VORLIX_TEST_VAR", buffer, sizeof buffer), 0u);
    EXPECT_EQ(GetLastError(), ERROR_ENVVAR_NOT_FOUND);
    EXPECT_FALSE(SetEnvironmentVariableA("A=B", "x"));
}

TEST(SystemTest, TestAnswersStandForTheSystemUntilReset)
{
    OSVERSIONINFOEXA record{};
    record.dwMajorVersion = 4;
    record.dwMinorVersion = 0;
    record.dwBuildNumber = 1381;
    record.dwPlatformId = VER_PLATFORM_WIN32_NT;
    std::strcpy(record.szCSDVersion, "Service Pack 6");
    record.wProductType = VER_NT_SERVER;
    // The flags let the query with the basic record succeed and make the one with the extended
    // record fail.
    const headless::VERSIONANSWER basicOnly{record, true, false};
    headless::SetVersionAnswer(&basicOnly);
    OSVERSIONINFOEXA extended{};
    extended.dwOSVersionInfoSize = sizeof extended;
    EXPECT_FALSE(GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&extended))) << "the basic record only";
    OSVERSIONINFOA basic{};
    basic.dwOSVersionInfoSize = sizeof basic;
    ASSERT_TRUE(GetVersionExA(&basic));
    // The planted record has 0 in this field, so the caller's own size must survive the copy.
    EXPECT_EQ(basic.dwOSVersionInfoSize, sizeof basic);
    EXPECT_EQ(basic.dwMajorVersion, 4u);
    EXPECT_EQ(basic.dwBuildNumber, 1381u);
    EXPECT_STREQ(basic.szCSDVersion, "Service Pack 6");
    headless::SetVersionAnswer(nullptr);
    ASSERT_TRUE(GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&extended)));
    EXPECT_EQ(extended.dwMajorVersion, 5u) << "the fixed answer is back";

    MEMORYSTATUS memory{};
    // 3 GiB does not fit a signed 32-bit number, so this also shows that the value stays unsigned
    // on its way through.
    memory.dwAvailPhys = 3221225472u;
    headless::SetMemoryStatusAnswer(&memory);
    MEMORYSTATUS read{};
    GlobalMemoryStatus(&read);
    EXPECT_EQ(read.dwLength, sizeof read);
    EXPECT_EQ(read.dwAvailPhys, 3221225472u);
    headless::SetMemoryStatusAnswer(nullptr);
    GlobalMemoryStatus(&read);
    EXPECT_GT(read.dwTotalPhys, 0u);

    // Counts are compared with this starting value, so starts left open elsewhere do not matter.
    const int starts = headless::OutstandingSocketStarts();
    headless::SetSocketStartupFailure(10091);
    WSADATA data{};
    // A marker that shows whether the failing call writes to the record.
    data.wVersion = 0x4242;
    EXPECT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 10091);
    EXPECT_EQ(data.wVersion, 0x4242) << "the record is left as it was";
    EXPECT_EQ(headless::OutstandingSocketStarts(), starts);
    headless::SetSocketStartupFailure(0);
    ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
    EXPECT_EQ(headless::OutstandingSocketStarts(), starts + 1);
    WSACleanup();
}

}  // namespace system_test
