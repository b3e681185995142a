/*
 * Reads and writes a menu as a text block that runs from "begin char menu" to "end". Block builds
 * the text with name, refresh code and timestamp ahead of the body, and the body lines come from
 * PlainBody or EncipheredBody. An enciphered body depends on the header, since its key is made
 * from the name and the timestamp, so both must match the menu whose key was used. The tests also
 * pin down where the cursor stands after a read, and that a failed read leaves the menu without a
 * definition.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objectmodel/core/kvfcursor.h"
#include "objectmodel/core/kvflist.h"
#include "objectmodel/objects/kvfmenu.h"
#include "platform/kivapi/kivalloc.h"
#include "tests/support/charmenus.h"
#include "tests/support/encrypteddefvalue.h"
#include "tests/support/kivoutofmemory.h"

namespace kvfmenudef_test {

// Written text is compared byte for byte with text built from this prefix, so its spacing has to
// match what WriteDefinition puts out.
const char kBody[] = "   char-menu      : ";
const char kEncrypted[] = " encrypt-char-menu: ";

class KivMenuDefTest : public ::testing::Test
{
protected:
    ~KivMenuDefTest() override
    {
        EXPECT_EQ(KivHeapOutstandingBlocks(), 0u);
        EXPECT_EQ(KivApiOutstandingBlocks(), 0u);
    }

    // The defaults for name and timestamp belong together with the menus called named in the tests
    // below. A test that enciphers a body under their key only reads back if the block carries the
    // same two values.
    static std::string Block(const std::string& body, const char* name = "Colors", uint32_t timestamp = 1700000000)
    {
        return std::string("begin char menu\n   name           : ") + name + "\n   refresh-code   : 3\n"
            + "   timestamp      : " + std::to_string(timestamp) + "\n" + body + "end\n";
    }

    static std::string PlainBody(const std::vector<std::string>& lines)
    {
        std::string body;
        for (const std::string& line : lines) {
            body += kBody + line + "\n";
        }
        return body;
    }

    // Each line enciphered under the menu's key, its value followed by a line of its own.
    static std::string EncipheredBody(const std::vector<std::string>& lines, uint32_t key, char version)
    {
        std::string body;
        for (const std::string& line : lines) {
            // The added line break leaves an empty line after the value. Without it the next
            // value, which starts with the same prefix, would be taken as a continuation of this
            // one.
            body += ContinuedLines(kEncrypted, EncryptedValue(version, key, line)) + "\n";
        }
        return body;
    }

    // Gives -1 unless there is exactly one status, so a missing status and a second one both fail
    // the comparison, and item 0 is not touched in an empty list.
    static int32_t OnlyNumber(CKivStatusList& status)
    {
        return status.GetCount() == 1 ? status.GetAt(0)->GetMessageNum() : -1;
    }
};

TEST_F(KivMenuDefTest, AMenuOfEachKindIsWrittenAndReadBack)
{
    for (const menutest::CSample& sample : menutest::Samples()) {
        CKivMenu menu;
        CKivStatusList status;
        // The line with an unknown label has to be passed over without a status. It is not kept
        // either: the text written below is compared with a block that lacks it.
        const std::string text = Block("   other          : skipped\n" + PlainBody(sample.lines));
        CKivTextCursor cursor(text.c_str());
        ASSERT_TRUE(menu.ReadDefinition(cursor, &status)) << sample.name;
        // The read stops in front of the "end" line and does not consume it. Whoever reads further
        // blocks has to step over that line first.
        EXPECT_STREQ(cursor.GetPos(), "end\n") << sample.name;
        EXPECT_EQ(status.GetCount(), 0) << sample.name;
        EXPECT_TRUE(menu.IsHeld());
        EXPECT_EQ(menu.GetMenuType(), sample.kind);
        EXPECT_STREQ(menu.GetName(), "Colors");
        EXPECT_EQ(menu.GetRefreshCode(), 3u);
        EXPECT_EQ(menu.GetTimestamp(), 1700000000u);

        CGNString written;
        ASSERT_TRUE(menu.WriteDefinition(written)) << sample.name;
        EXPECT_EQ(std::string(written.CStr()), Block(PlainBody(sample.lines))) << sample.name;
        CKivMenu back;
        CKivTextCursor again(written.CStr());
        ASSERT_TRUE(back.ReadDefinition(again, &status));
        EXPECT_EQ(menutest::Lines(back.GetRecord()), sample.lines) << sample.name;
    }
}

TEST_F(KivMenuDefTest, AnEncipheredBodyReadsUnderTheMenusKey)
{
    const std::vector<std::string> lines = menutest::Samples()[0].lines;
    CKivMenu named("Colors");
    // The bytes of "Colors" are 67, 111, 108, 111, 114 and 115, which add up to 626, so the key is
    // 1700000626.
    named.SetTimestamp(1700000000);
    // The key is the timestamp and the sum of the name's bytes.
    EXPECT_EQ(named.GetBodyKey(), 1700000000u + 'C' + 'o' + 'l' + 'o' + 'r' + 's');
    // The version character travels with each enciphered value, so the same reader has to accept
    // both forms under one key.
    for (const char version : {'0', '2'}) {
        CKivMenu menu;
        CKivStatusList status;
        const std::string text = Block(EncipheredBody(lines, named.GetBodyKey(), version));
        CKivTextCursor cursor(text.c_str());
        ASSERT_TRUE(menu.ReadDefinition(cursor, &status)) << version;
        EXPECT_STREQ(cursor.GetPos(), "end\n");
        EXPECT_EQ(menutest::Lines(menu.GetRecord()), lines) << version;
    }
    // Under another timestamp the scrambled lines do not read.
    CKivMenu other;
    CKivStatusList status;
    // The body is enciphered under 1700000626, but the block's timestamp is one higher, so the
    // reader works with 1700000627. The header itself is sound, and the failure comes from the
    // body alone.
    const std::string text = Block(EncipheredBody(lines, named.GetBodyKey(), '0'), "Colors", 1700000001);
    CKivTextCursor cursor(text.c_str());
    EXPECT_FALSE(other.ReadDefinition(cursor, &status));
    EXPECT_FALSE(other.IsHeld());
    EXPECT_EQ(status.GetCount(), 1);
}

TEST_F(KivMenuDefTest, TheReadStopsOnTheLineAfterTheBody)
{
    const std::vector<std::string> lines = menutest::Samples()[0].lines;
    // A second block follows, so a read that ran past the end of the first would show in the
    // remaining text.
    const std::string next = "begin char menu\n";
    // Through the text pointer too, which a reader of further blocks moves on with.
    std::string plain = Block(PlainBody(lines)) + next;
    // The read moves this pointer along inside the string's own buffer, so the string must not be
    // changed or destroyed while the pointer is in use.
    char* at = plain.data();
    CKivMenu menu;
    ASSERT_TRUE(menu.ReadDefinition(&at, nullptr));
    EXPECT_EQ(std::string(at), "end\n" + next);

    // The line after each enciphered value parts it from the next, whatever that line holds.
    CKivMenu named("Colors");
    named.SetTimestamp(1700000000);
    std::string enciphered;
    for (const std::string& line : lines) {
        // Here the parting line reads "end" where EncipheredBody leaves it empty. The reader uses
        // up one such line after each value, so these do not close the block, and the cursor must
        // stop at the "end" that Block adds after them.
        enciphered += ContinuedLines(kEncrypted, EncryptedValue('2', named.GetBodyKey(), line)) + "end\n";
    }
    const std::string text = Block(enciphered) + next;
    CKivTextCursor cursor(text.c_str());
    CKivStatusList status;
    ASSERT_TRUE(menu.ReadDefinition(cursor, &status));
    EXPECT_EQ(status.GetCount(), 0);
    EXPECT_EQ(menutest::Lines(menu.GetRecord()), lines);
    EXPECT_EQ(std::string(cursor.GetPos()), "end\n" + next);
}

TEST_F(KivMenuDefTest, ABodyLineGoesOnInContinuedLines)
{
    // A colon followed by a backslash, not a space, continues the line before. The parts "/tmp/m",
    // "enu.t" and "xt" have 6, 5 and 2 bytes, which together give the 13 that the first line
    // announces for the file name.
    const std::string text = Block(std::string(kBody) + "0\\3\\1\\13\\/tmp/m\n   char-menu      :\\enu.t\n"
        + "   char-menu      :\\xt\n");
    CKivMenu menu;
    CKivTextCursor cursor(text.c_str());
    ASSERT_TRUE(menu.ReadDefinition(cursor, nullptr));
    EXPECT_STREQ(menu.GetRecord().u.file.fileName, "/tmp/menu.txt");
}

TEST_F(KivMenuDefTest, RefusedTextsAndBodies)
{
    // Another block: false, no status.
    CKivMenu menu;
    CKivStatusList status;
    // The array is writable because this overload takes the address of a char pointer. False
    // without a status tells the caller that the text is another kind of block, as opposed to a
    // menu that could not be read.
    char other[] = "begin container\nend\n";
    char* at = other;
    EXPECT_FALSE(menu.ReadDefinition(&at, &status));
    EXPECT_EQ(status.GetCount(), 0);
    // No text: status 112.
    char* none = nullptr;
    EXPECT_FALSE(menu.ReadDefinition(&none, &status));
    EXPECT_EQ(OnlyNumber(status), KIV_DEF_NO_TEXT);

    // A body that fails after lines that decoded holds nothing and says why, once.
    struct Case
    {
        std::vector<std::string> lines;
        int32_t code;
    };
    // The first body has an unknown kind, 7, after two good lines. The second jumps from level 0
    // to level 2. The third is a query whose qualifier breaks off after "4\1\".
    for (const Case& c : std::vector<Case>{{{"0\\1\\1\\A\\", "1\\1\\1\\a\\1\\x", "0\\7\\"}, KIV_DECODE_BAD_MENU_KIND},
             {{"0\\1\\1\\A\\", "2\\1\\1\\a\\1\\x"}, KIV_DEF_MALFORMED_VALUE},
             {{"0\\2\\1\\F\\1\\@\\0\\1\\0\\4\\1\\"}, KIV_DECODE_BAD_QUALIFIER}}) {
        // It held a definition before.
        const std::string good = Block(PlainBody(menutest::Samples()[2].lines));
        // A good read comes before each bad one, so the checks below prove that a failed read also
        // drops the former definition and does not leave the old menu in place.
        CKivTextCursor first(good.c_str());
        ASSERT_TRUE(menu.ReadDefinition(first, nullptr));
        CKivStatusList failed;
        const std::string text = Block(PlainBody(c.lines));
        CKivTextCursor cursor(text.c_str());
        EXPECT_FALSE(menu.ReadDefinition(cursor, &failed));
        EXPECT_EQ(OnlyNumber(failed), c.code);
        EXPECT_EQ(failed.GetAt(0)->GetMessageType(), CKivStatusStruct::kError);
        EXPECT_FALSE(menu.IsHeld());
        EXPECT_EQ(menu.GetRecord().menuType, KIV_CHAR_MENU_NONE);
        CGNString written;
        EXPECT_FALSE(menu.WriteDefinition(written));
    }

    // A kind-4 line is refused from format version 5 on.
    const std::string sql = Block(PlainBody(menutest::Samples()[3].lines));
    CKivMenu later;
    // The version has to be set before the read, since it decides which body lines are accepted.
    later.SetFormatVersion(5);
    CKivTextCursor cursor(sql.c_str());
    CKivStatusList refused;
    EXPECT_FALSE(later.ReadDefinition(cursor, &refused));
    EXPECT_EQ(OnlyNumber(refused), KIV_DEF_MALFORMED_VALUE);
}

// An enciphered body reads at version 0 whatever the menu's version, so it may hold a kind-4 line
// that a plain body of that version refuses: such a menu is not written, as its text would not
// read back; at an earlier version it is written and reads back.
TEST_F(KivMenuDefTest, AMenuWhoseTextWouldNotReadBackIsNotWritten)
{
    const std::vector<std::string> lines = menutest::Samples()[3].lines;
    CKivMenu named("Colors");
    named.SetTimestamp(1700000000);
    const std::string text = Block(EncipheredBody(lines, named.GetBodyKey(), '2'));
    // The same text reads at both versions; only the writing differs. Version 7 is refused and
    // leaves the output alone, while version 4 gives a block that a menu of version 4 reads again.
    for (const uint32_t version : {7u, 4u}) {
        CKivMenu menu;
        menu.SetFormatVersion(version);
        CKivTextCursor cursor(text.c_str());
        ASSERT_TRUE(menu.ReadDefinition(cursor, nullptr)) << version;
        ASSERT_EQ(menu.GetMenuType(), static_cast<uint32_t>(KIV_CHAR_MENU_SQL));
        CGNString written("kept");
        if (version >= 5) {
            EXPECT_FALSE(menu.WriteDefinition(written));
            EXPECT_STREQ(written.CStr(), "kept");
            continue;
        }
        ASSERT_TRUE(menu.WriteDefinition(written));
        CKivMenu back;
        back.SetFormatVersion(version);
        // WriteDefinition appends to the string it is given. The output starts with the four bytes
        // of "kept", so the block begins at offset 4.
        CKivTextCursor again(written.CStr() + 4);
        ASSERT_TRUE(back.ReadDefinition(again, nullptr));
        EXPECT_EQ(menutest::Lines(back.GetRecord()), lines);
    }
}

TEST_F(KivMenuDefTest, ABlockWithoutABodyHoldsNothing)
{
    const std::string text = Block("") + "begin char menu\n";
    CKivMenu menu;
    CKivTextCursor cursor(text.c_str());
    // A true result does not mean that the menu holds anything: a block may lack a body. In that
    // case the cursor has gone past "end" and stands on the next block, unlike after a read with a
    // body.
    ASSERT_TRUE(menu.ReadDefinition(cursor, nullptr));
    EXPECT_FALSE(menu.IsHeld());
    EXPECT_TRUE(cursor.StartsWith("begin char menu"));
}

TEST_F(KivMenuDefTest, RunningOutOfMemoryFailsTheReadAndLeavesNothingBehind)
{
    for (const menutest::CSample& sample : menutest::Samples()) {
        const std::string text = Block(PlainBody(sample.lines));
        // Menu, status list and cursor are built inside the lambda, so each run starts from
        // nothing and releases what it took, whether or not the read succeeded.
        ExpectOutOfMemoryHandled([&] {
            CKivMenu menu;
            CKivStatusList status;
            CKivTextCursor cursor(text.c_str());
            const bool read = menu.ReadDefinition(cursor, &status);
            // Success, an empty status list and a held definition must agree. A failed allocation
            // may neither go unreported nor leave half a menu.
            EXPECT_EQ(read, status.GetCount() == 0) << sample.name;
            EXPECT_EQ(read, menu.IsHeld()) << sample.name;
            return read;
        });
    }
}

}  // namespace kvfmenudef_test
