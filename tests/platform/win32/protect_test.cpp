/*
 * Checks that sealed data opens again just with the same key file, the same entropy and unaltered
 * bytes. The key lives in protect.key in the settings folder, so the tests change keys by pointing
 * the library at another folder or by editing that file. The fixture's helpers turn strings into
 * blobs, copy each result into a string and free the library's buffer.
 */
#include "platform/win32/wincrypt.h"

#include "tests/platform/win32/settings_test_support.h"

#include <sys/stat.h>

namespace protect_test {

class ProtectTest : public SettingsTest {
protected:
    // The blob points into the string's own buffer and copies nothing, so the string must outlive
    // it. The const_cast is there because the field takes a non-const pointer.
    static DATA_BLOB Blob(const std::string& text)
    {
        return DATA_BLOB{static_cast<DWORD>(text.size()), reinterpret_cast<BYTE*>(const_cast<char*>(text.data()))};
    }

    // The protected form of text, or "" when protecting failed.
    static std::string Protect(const std::string& text, const DATA_BLOB* entropy = nullptr)
    {
        DATA_BLOB in = Blob(text), out{};
        if (!CryptProtectData(&in, nullptr, entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
            return {};
        // Copies by length, as sealed bytes may contain NULs, and does so before the buffer is
        // freed.
        std::string sealed(reinterpret_cast<char*>(out.pbData), out.cbData);
        LocalFree(out.pbData);
        return sealed;
    }

    // Leaves text as it was when opening fails.
    static bool Unprotect(const std::string& sealed, std::string& text, const DATA_BLOB* entropy = nullptr)
    {
        DATA_BLOB in = Blob(sealed), out{};
        if (!CryptUnprotectData(&in, nullptr, entropy, nullptr, nullptr, 0, &out))
            return false;
        text.assign(reinterpret_cast<char*>(out.pbData), out.cbData);
        LocalFree(out.pbData);
        return true;
    }
};

TEST_F(ProtectTest, SecretsRoundTripUnderAKeyOnlyTheUserCanRead)
{
    // The empty secret and the one with a NUL and a 0xFF byte show that the length counts, not a
    // terminator.
    for (std::string secret : {std::string("pa55word"), std::string(), std::string("\0bin\xFF", 5)}) {
        std::string sealed = Protect(secret);
        ASSERT_FALSE(sealed.empty());
        EXPECT_EQ(sealed.find("pa55word"), std::string::npos);
        std::string text;
        ASSERT_TRUE(Unprotect(sealed, text));
        EXPECT_EQ(text, secret);
    }
    struct stat info{};
    ASSERT_EQ(stat((settings_ / "protect.key").c_str(), &info), 0);
    // The mask drops the file type bits, leaving the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 32);
    EXPECT_NE(Protect("same"), Protect("same")) << "every sealing uses a fresh nonce";
}

TEST_F(ProtectTest, DataSealedUnderAnotherKeyOrEntropyOrAlteredIsRefused)
{
    // Kept in a named variable because the entropy blob points into it until the end of the test.
    std::string entropyText = "LastPassword";
    DATA_BLOB entropy = Blob(entropyText);
    std::string sealed = Protect("pa55word", &entropy);
    std::string text;
    EXPECT_TRUE(Unprotect(sealed, text, &entropy));
    EXPECT_FALSE(Unprotect(sealed, text));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);

    std::string altered = sealed;
    // One flipped bit in the middle is enough for a refusal.
    altered[sealed.size() / 2] ^= 1;
    EXPECT_FALSE(Unprotect(altered, text, &entropy));
    EXPECT_FALSE(Unprotect("pa55word", text)) << "clear text is no protected form";
    EXPECT_FALSE(Unprotect(sealed.substr(0, 20), text, &entropy));

    // The new folder does not hold the key that sealed the data, so even the right entropy does
    // not help.
    UseSettings(root_ / "other");
    EXPECT_FALSE(Unprotect(sealed, text, &entropy));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
}

TEST_F(ProtectTest, TheKeySurvivesAndAKeyOthersMayReadIsRefused)
{
    std::string sealed = Protect("pa55word");
    std::string text;
    // Copying the folder carries the key over, so data sealed before the copy still opens.
    std::filesystem::copy(settings_, root_ / "copy");
    UseSettings(root_ / "copy");
    EXPECT_TRUE(Unprotect(sealed, text));

    chmod((root_ / "copy" / "protect.key").c_str(), 0644);
    EXPECT_FALSE(Unprotect(sealed, text));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // Sealing is refused as well, not just opening.
    EXPECT_TRUE(Protect("x").empty());

    // Restores the mode first, so the next refusal comes from the content: 5 bytes where the key
    // has 32.
    chmod((root_ / "copy" / "protect.key").c_str(), 0600);
    WriteText(root_ / "copy" / "protect.key", "short");
    EXPECT_FALSE(Unprotect(sealed, text));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
}

TEST_F(ProtectTest, AMachineWideKeyIsNotOffered)
{
    std::string secret = "x";
    DATA_BLOB in = Blob(secret), out{};
    // The flag fails the call instead of being ignored, so a caller cannot mistake a per-user seal
    // for a machine-wide one.
    EXPECT_FALSE(CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_LOCAL_MACHINE, &out));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace protect_test
