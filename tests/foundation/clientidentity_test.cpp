// Client identity: the process user's SID as binary and text, the text form of given SIDs, the
// size protocol of the text, and the user name.
#include "foundation/clientidentity.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/testnames.h"

namespace clientidentity_test {

// A SID record of its parts.
std::vector<BYTE> MakeSid(std::vector<BYTE> authority, std::vector<DWORD> subAuthorities)
{
    // One byte of revision, one of sub-authority count, six of authority, then four for each
    // sub-authority: five of them make 28 bytes.
    std::vector<BYTE> sid(8 + 4 * subAuthorities.size());
    sid[0] = SID_REVISION;
    sid[1] = static_cast<BYTE>(subAuthorities.size());
    // Reads six bytes whatever the vector holds, so every caller has to pass exactly six. They
    // stand with the highest byte first.
    std::memcpy(sid.data() + 2, authority.data(), 6);
    // The data pointer of an empty vector may be null, which memcpy must not be given even for a
    // length of 0.
    if (!subAuthorities.empty()) {
        std::memcpy(sid.data() + 8, subAuthorities.data(), 4 * subAuthorities.size());
    }
    return sid;
}

struct SidCase
{
    std::vector<BYTE> authority;
    std::vector<DWORD> subAuthorities;
    const char* text;
};

class ClientTextSidTest : public ::testing::TestWithParam<SidCase>
{
};

TEST_P(ClientTextSidTest, FormatsAsTheSystemDoes)
{
    std::vector<BYTE> sid = MakeSid(GetParam().authority, GetParam().subAuthorities);
    char text[256] = "";
    ULONG size = sizeof text;
    ASSERT_TRUE(ClientFormatTextSid(sid.data(), text, &size));
    EXPECT_STREQ(text, GetParam().text);
    // On input the size is the room in the buffer; on success it becomes the length of the text
    // without its terminating null.
    EXPECT_EQ(size, std::strlen(GetParam().text));
}

// The authority is written in decimal while its first two bytes are zero, so 12 34 56 78 gives
// 305419896. Otherwise it becomes 0x and twelve hex digits.
INSTANTIATE_TEST_SUITE_P(
    Sids, ClientTextSidTest,
    ::testing::Values(SidCase{{0, 0, 0, 0, 0, 5}, {21, 1004336348, 1177238915, 682003330, 512},
                              "S-1-5-21-1004336348-1177238915-682003330-512"},
                      SidCase{{0, 0, 0, 0, 0, 22}, {1, 1000}, "S-1-22-1-1000"},
                      SidCase{{0, 0, 0x12, 0x34, 0x56, 0x78}, {}, "S-1-305419896"},
                      SidCase{{0, 1, 0, 0, 0, 0xAB}, {7}, "S-1-0x0001000000ab-7"},
                      SidCase{{0x80, 0, 0, 0, 0, 0}, {4294967295u}, "S-1-0x800000000000-4294967295"}),
    [](const auto& info) { return TestNameOf(info.param.text); });

TEST(ClientIdentity, ATooSmallBufferTellsTheSizeNeeded)
{
    std::vector<BYTE> sid = MakeSid({0, 0, 0, 0, 0, 5}, {21, 1, 2, 3});
    char text[128];
    ULONG size = 0;
    SetLastError(0);
    EXPECT_FALSE(ClientFormatTextSid(sid.data(), text, &size));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // An upper bound taken from the number of sub-authorities, not the exact length: 28 + 12 * 4
    // is 76, while the text has 14 characters.
    EXPECT_EQ(size, 28u + 12u * 4u);
    ULONG exact = size;
    EXPECT_TRUE(ClientFormatTextSid(sid.data(), text, &exact));
    EXPECT_STREQ(text, "S-1-5-21-1-2-3");

    // One less than the fixed part alone; the answer is 28 + 24 = 52.
    ULONG small = 27;
    EXPECT_FALSE(ClientGetTextSid(text, &small));
    EXPECT_EQ(small, 28u + 12u * 2u) << "the process user's SID has two sub-authorities";
}

TEST(ClientIdentity, NullArgumentsAndInvalidSidsFail)
{
    char text[64];
    ULONG size = sizeof text;
    EXPECT_FALSE(ClientGetBinarySid(nullptr));
    EXPECT_FALSE(ClientGetTextSid(nullptr, &size));
    EXPECT_FALSE(ClientGetTextSid(text, nullptr));
    std::vector<BYTE> bad = MakeSid({0, 0, 0, 0, 0, 5}, {1});
    // Only the revision is changed, so the refusal comes from that byte and not from the layout.
    bad[0] = 2;
    EXPECT_FALSE(ClientFormatTextSid(bad.data(), text, &size));
    EXPECT_FALSE(ClientFormatTextSid(nullptr, text, &size));
}

TEST(ClientIdentity, TheTextIsTheProcessUsersAndTheSidStaysValidAcrossCalls)
{
    void* first = nullptr;
    ASSERT_TRUE(ClientGetBinarySid(&first));
    // Keeps the bytes, not just the pointer, so that a later call overwriting the SID in place
    // would show.
    const std::vector<BYTE> copy(static_cast<BYTE*>(first), static_cast<BYTE*>(first) + GetLengthSid(first));
    char text[64] = "";
    ULONG size = sizeof text;
    ASSERT_TRUE(ClientGetTextSid(text, &size));
    // The user's SID is authority 22 with the sub-authorities 1 and the effective user id.
    EXPECT_EQ(std::string(text), "S-1-22-1-" + std::to_string(geteuid()));
    EXPECT_EQ(size, std::strlen(text));

    void* second = nullptr;
    ASSERT_TRUE(ClientGetBinarySid(&second));
    EXPECT_EQ(second, first) << "one copy of the same SID";
    ASSERT_TRUE(IsValidSid(first));
    EXPECT_EQ(std::vector<BYTE>(static_cast<BYTE*>(first), static_cast<BYTE*>(first) + copy.size()), copy);
}

TEST(ClientIdentity, TheUserNameIsTheProcessUsers)
{
    const passwd* user = getpwuid(geteuid());
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(ClientGetOSUserName(), user->pw_name);
}

} // namespace clientidentity_test
