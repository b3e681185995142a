/*
 * Tests the checksum trailer at the end of a definition file, through the CKivServer calls that
 * take a path and through two functions that take the bytes in memory. The path tests write a body
 * into a temporary folder, add, verify or remove the trailer and compare the file's bytes
 * afterwards. Expected checksums come from the fixture's Crc helper over the text that should be
 * covered. The key for stored values lives outside the fixture and one test changes it, so it is
 * put back after each test.
 */
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "crypt/enciphertext.h"
#include "objectmodel/server/kivdefchecksum.h"
#include "objectmodel/server/kivserver.h"
#include "platform/ncmn/osutil.h"
#include "tests/support/tempfolder.h"

namespace kivdefchecksum_test {

namespace fs = std::filesystem;

class DefinitionChecksumTest : public ::testing::Test
{
protected:
    // Runs even after a test that stopped at a failed ASSERT. Without it a changed key would stay
    // in force for later tests in the same process.
    void TearDown() override { EXPECT_TRUE(SetStoredValueKey(kDefaultKey)); }

    // The result is the path the tests go on with. A second call with the same name targets the
    // same file, so a test that needs two files at once passes a name of its own.
    std::string Write(const std::string& contents, const char* name = "export.def")
    {
        return WriteWholeFile(m_temp.File(name), contents);
    }

    static std::string Read(const std::string& path) { return ReadWholeFile(path); }

    // gencrc32 takes the running value as its first argument. Starting from all ones and inverting
    // the result is the usual CRC-32 convention, so this is the finished checksum and not the
    // running one.
    static uint32_t Crc(const std::string& text) { return gencrc32(0xFFFFFFFFu, text.data(), text.size()) ^ 0xFFFFFFFFu; }

    static std::size_t Count(const std::string& text, const std::string& part)
    {
        std::size_t count = 0;
        // Moves on by one character after a match, so overlapping matches count too: "aa" is found
        // twice in "aaa".
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
            ++count;
        }
        return count;
    }

    // A definition body of the given size.
    static std::string Body(std::size_t size)
    {
        std::string body = "begin schema\n   name           : Orders\n";
        // The id is the body's length so far, which makes the field lines differ. The loop may
        // overshoot, and the resize then cuts back to the exact size, so a body can end in the
        // middle of a line.
        while (body.size() < size) {
            body += "   field { id : " + std::to_string(body.size()) + " }\n";
        }
        body.resize(size);
        return body;
    }

    // Has to equal the key in force when the tests start: the first test deciphers a trailer with
    // it before setting any key, and TearDown restores it.
    static constexpr const char* kDefaultKey = "Vorlix#Def&Auth2026!";
    // Stands before m_dir, whose initializer calls m_temp.Path(). Members are initialized in the
    // order of declaration, so swapping the two would use a folder object that is not built yet.
    CTempFolder m_temp{"vorlix-checksum"};
    const fs::path m_dir = m_temp.Path();
};

TEST_F(DefinitionChecksumTest, AnAppendedTrailerVerifiesAndAnyChangeBeforeItFailsIt)
{
    const std::string body = Body(1000);
    const std::string path = Write(body);
    ASSERT_TRUE(CKivServer::AppendDefinitionChecksum(path.c_str()));

    // The trailer ends the file: "CKSUM{", the checksum as "%ul" enciphered with the key of
    // stored values, "}".
    const std::string written = Read(path);
    ASSERT_EQ(written.compare(0, body.size(), body), 0);
    ASSERT_EQ(written.compare(body.size(), 6, "CKSUM{"), 0);
    ASSERT_EQ(written.back(), '}');
    CGNString value;
    ASSERT_TRUE(CKivServer::ReadChecksumTrailer(path.c_str(), value));
    // The value lies between the six characters of the opening mark and the closing brace, so 6 +
    // 1 = 7 characters of the trailer do not belong to it.
    EXPECT_EQ(std::string(value.CStr()), written.substr(body.size() + 6, written.size() - body.size() - 7));
    char* plain = nullptr;
    ASSERT_EQ(DecryptCharData(1, value.CStr(), kDefaultKey, &plain), 0);
    // The "l" is part of the enciphered text: "%ul" prints an unsigned number and then a plain
    // letter l.
    EXPECT_EQ(std::string(plain), std::to_string(Crc(body)) + "l");
    std::free(plain);
    uint32_t crc = 0;
    ASSERT_TRUE(CKivServer::ComputeDefinitionChecksum(path.c_str(), &crc));
    EXPECT_EQ(crc, Crc(body));
    EXPECT_TRUE(CKivServer::VerifyDefinitionChecksum(path.c_str()));

    // Flips one bit in the first, middle and last byte of the body, here 0, 500 and 999, so a
    // checksum that missed either end would be noticed. The changed text goes to a second file,
    // which leaves the first one intact for the key check below.
    for (std::size_t at : {std::size_t{0}, body.size() / 2, body.size() - 1}) {
        SCOPED_TRACE(at);
        std::string changed = written;
        changed[at] ^= 1;
        EXPECT_FALSE(CKivServer::VerifyDefinitionChecksum(Write(changed, "changed.def").c_str()));
    }

    // Read under another key text, the trailer does not verify.
    EXPECT_FALSE(SetStoredValueKey("too short"));
    // The refused key has nine characters, this one twenty like the default. The file is
    // unchanged, so the failure comes from the key alone.
    ASSERT_TRUE(SetStoredValueKey("Another key, 20 byte"));
    EXPECT_FALSE(CKivServer::VerifyDefinitionChecksum(path.c_str()));
}

TEST_F(DefinitionChecksumTest, AddingAChecksumAgainReplacesTheTrailer)
{
    const std::string body = Body(400);
    const std::string path = Write(body);
    ASSERT_TRUE(CKivServer::AppendDefinitionChecksum(path.c_str()));
    // This call meets a file that already has a trailer. One mark and an unchanged body show that
    // the old trailer was replaced and not covered as text.
    ASSERT_TRUE(CKivServer::AppendDefinitionChecksum(path.c_str()));
    const std::string written = Read(path);
    EXPECT_EQ(Count(written, "CKSUM{"), 1u);
    EXPECT_EQ(written.compare(0, body.size(), body), 0);
    EXPECT_TRUE(CKivServer::VerifyDefinitionChecksum(path.c_str()));

    // Removing it gives the body back.
    ASSERT_TRUE(CKivServer::RemoveChecksumTrailer(path.c_str()));
    EXPECT_EQ(Read(path), body);
    // Removal succeeds when there is nothing to remove, but a file without a trailer does not
    // count as verified.
    EXPECT_TRUE(CKivServer::RemoveChecksumTrailer(path.c_str()));
    EXPECT_FALSE(CKivServer::VerifyDefinitionChecksum(path.c_str()));
}

// The three fields fail for different reasons: an empty value, a value of 300 characters whose
// start lies before the last 200 bytes, and a file of 100 + 10 = 110 bytes, which is too short for
// a trailer to be looked for.
TEST_F(DefinitionChecksumTest, AChecksumFieldThatIsNoTrailerStaysAndIsCovered)
{
    // Each file ends with a "CKSUM{" field that the reader does not take: it is part of the text.
    const std::string cases[] = {
        Body(300) + "CKSUM{}",
        Body(300) + "CKSUM{" + std::string(300, 'a') + "}",
        Body(100) + "CKSUM{abc}",
    };
    for (const std::string& original : cases) {
        SCOPED_TRACE(original.substr(original.rfind("CKSUM{"), 12));
        const std::string path = Write(original);
        ASSERT_TRUE(CKivServer::AppendDefinitionChecksum(path.c_str()));
        const std::string written = Read(path);
        ASSERT_GT(written.size(), original.size());
        EXPECT_EQ(written.substr(0, original.size()), original);
        EXPECT_TRUE(CKivServer::VerifyDefinitionChecksum(path.c_str()));

        // The field stays when the trailer is taken off again.
        ASSERT_TRUE(CKivServer::RemoveChecksumTrailer(path.c_str()));
        EXPECT_EQ(Read(path), original);
    }

    // A trailer written by itself follows the field too, and replaces only a trailer.
    const std::string path = Write(Body(300) + "CKSUM{}");
    // Takes the complete trailer text and returns a number, nonzero for success. The second write
    // replaces {one}, while the empty field before it stays.
    ASSERT_NE(CKivServer::WriteChecksumTrailer(path.c_str(), CGNString("CKSUM{one}")), 0);
    ASSERT_NE(CKivServer::WriteChecksumTrailer(path.c_str(), CGNString("CKSUM{two}")), 0);
    EXPECT_EQ(Read(path), Body(300) + "CKSUM{}CKSUM{two}");
    const std::string missing = (m_dir / "new.def").string();
    // With no file at the path, the call creates one that holds just the trailer.
    ASSERT_NE(CKivServer::WriteChecksumTrailer(missing.c_str(), CGNString("CKSUM{x}")), 0);
    EXPECT_EQ(Read(missing), "CKSUM{x}");

    // As the run-time's file routines: "\\" separates too, and a read-only file is not written.
    std::string windowsPath = path;
    // Turns every separator in the path. Reading back through the ordinary path shows that the
    // same file was reached, and not a new one with backslashes in its name.
    std::replace(windowsPath.begin(), windowsPath.end(), '/', '\\');
    ASSERT_TRUE(CKivServer::AppendDefinitionChecksum(windowsPath.c_str()));
    EXPECT_TRUE(CKivServer::VerifyDefinitionChecksum(windowsPath.c_str()));
    ASSERT_TRUE(CKivServer::RemoveChecksumTrailer(windowsPath.c_str()));
    EXPECT_EQ(Read(path), Body(300) + "CKSUM{}");
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
        fs::perm_options::remove);
    // Both calls report failure, the writer with 0 and the append with false, and the text stays
    // as it was.
    EXPECT_EQ(CKivServer::WriteChecksumTrailer(path.c_str(), CGNString("CKSUM{three}")), 0);
    EXPECT_FALSE(CKivServer::AppendDefinitionChecksum(path.c_str()));
    EXPECT_EQ(Read(path), Body(300) + "CKSUM{}");
}

TEST_F(DefinitionChecksumTest, TheTrailerIsTheLastOneInTheFilesLast200Bytes)
{
    struct Case
    {
        const char* name;
        std::string file;
        const char* value; // null: no trailer
    };
    // Long enough by itself that the size limit plays no part in the cases built on it.
    const std::string pad(200, 'x');
    // Two limits are pinned here. 190 + 10 = 200 bytes give nothing, while 191 + 10 = 201 give
    // "abc". In the window case the file has 1 + 6 + 193 + 1 = 201 bytes, so the mark starts at
    // offset 1, the first of the last 200 bytes, and is not taken either.
    const Case cases[] = {
        {"after a body", pad + "CKSUM{abc}", "abc"},
        {"exactly 200 bytes", std::string(190, 'x') + "CKSUM{abc}", nullptr},
        {"201 bytes", std::string(191, 'x') + "CKSUM{abc}", "abc"},
        {"at the window's first byte", "x" + std::string("CKSUM{") + std::string(193, 'a') + "}", nullptr},
        {"followed by a line end", pad + "CKSUM{abc}\n", nullptr},
        {"empty", pad + "CKSUM{}", nullptr},
        {"not closed", pad + "CKSUM{abc", nullptr},
        {"without its brace", pad + "CKSUMabc}", nullptr},
        // The body may hold the same characters; the last start is the trailer's.
        {"after a look-alike", pad + "CKSUM{fake} and CKSUM{real}", "real"},
        {"after a bare mark", pad + "CKSUM and CKSUM{real}", "real"},
        // The window is read as a text, which ends at its first NUL.
        {"before a NUL", pad + "CKSUM{abc}" + std::string(1, '\0') + "junk", "abc"},
        {"after a NUL", pad + std::string(1, '\0') + "CKSUM{abc}", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The preset text shows that a search without a result leaves the caller's string alone.
        std::string value = "old";
        EXPECT_EQ(KivFindChecksumTrailer(c.file.data(), c.file.size(), value), c.value != nullptr);
        EXPECT_EQ(value, c.value != nullptr ? c.value : "old");
    }
}

TEST_F(DefinitionChecksumTest, TheChecksumCoversTheTextBeforeTheTrailerOrAllOfIt)
{
    const std::string body = Body(300);
    struct Case
    {
        const char* name;
        std::string file;
        bool computed;
        std::string covered;
    };
    // In the last case the text ends at the NUL after 300 bytes, while the last 200 bytes, 190 of
    // padding and the 10 of the mark, hold a trailer beyond it. The two do not fit together, so
    // the computation is refused.
    const Case cases[] = {
        {"no trailer", body, true, body},
        {"a trailer", body + "CKSUM{abc}", true, body},
        // Not a trailer: the checksum covers it.
        {"a trailer and a line end", body + "CKSUM{abc}\n", true, body + "CKSUM{abc}\n"},
        // The text ends at its first NUL; bytes after it are not covered.
        {"a NUL after the text", body + std::string(1, '\0') + "x", true, body},
        // The window finds a trailer that does not end the text.
        {"a NUL before the trailer", body + std::string(1, '\0') + std::string(200, 'y') + "CKSUM{abc}", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t crc = 0;
        EXPECT_EQ(KivComputeDefinitionChecksum(c.file.data(), c.file.size(), crc), c.computed);
        // A refused computation sets the result to all ones, not to the zero it held before the
        // call.
        EXPECT_EQ(crc, c.computed ? Crc(c.covered) : 0xFFFFFFFFu);
    }
}

TEST_F(DefinitionChecksumTest, FilesThatCannotBeReadOrComputedGetNoTrailer)
{
    const std::string missing = (m_dir / "missing.def").string();
    uint32_t crc = 0;
    CGNString value;
    EXPECT_FALSE(CKivServer::ComputeDefinitionChecksum(missing.c_str(), &crc));
    EXPECT_EQ(crc, 0xFFFFFFFFu);
    EXPECT_FALSE(CKivServer::ReadChecksumTrailer(missing.c_str(), value));
    EXPECT_FALSE(CKivServer::AppendDefinitionChecksum(missing.c_str()));
    // Append must not create a file it could not read, although WriteChecksumTrailer does create a
    // missing one.
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_FALSE(CKivServer::VerifyDefinitionChecksum(missing.c_str()));

    // The same shape as the refused case of the test above. Append has to compute the checksum
    // before it writes, so the refusal leaves the file untouched.
    const std::string unreadable = Body(300) + std::string(1, '\0') + std::string(200, 'y') + "CKSUM{abc}";
    const std::string path = Write(unreadable);
    EXPECT_FALSE(CKivServer::AppendDefinitionChecksum(path.c_str()));
    EXPECT_EQ(Read(path), unreadable);
}

}  // namespace kivdefchecksum_test
