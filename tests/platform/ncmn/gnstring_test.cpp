/*
 * Pins down the behaviour of CGNString and its free helpers: assignment, formatting, searching,
 * splitting, trimming, case, line ends, paths and wiping. Texts are treated as UTF-8 where
 * characters matter, while lengths and positions are in bytes, and null is accepted as an empty
 * text in several places. Several tests pass a string its own content as the source or target,
 * because an operation that changes its buffer too early would then read spoiled data. Split
 * delivers its pieces into a CGNStringList; otherwise each test works on local strings alone.
 */
#include <algorithm>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/ncmn/gnlist.h"
#include "platform/ncmn/gnstring.h"

namespace gnstring_test {

// One character of three bytes, which makes byte and character counts differ.
const char kEuro[] = "\xE2\x82\xAC";

TEST(CGNString, AssignAppendCompareAndLengths)
{
    CGNString s;
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_STREQ(s.CStr(), "");

    s = "ab";
    s += CGNString(kEuro);
    s += 'c';
    EXPECT_TRUE(s == "ab\xE2\x82\xAC" "c");
    // Two letters, three bytes for the euro sign and one more letter make 6 bytes but 4
    // characters.
    EXPECT_EQ(s.GetLength(), 6);
    EXPECT_EQ(s.GetNumChars(), 4);
    EXPECT_TRUE(CGNString("x") == CGNString("x"));
    EXPECT_FALSE(CGNString("x") == CGNString("X"));
    EXPECT_TRUE(CGNString() == nullptr);
    EXPECT_EQ(std::strcmp(CGNString("ab") + "cd", "abcd"), 0);

    CGNString nullText(nullptr);
    EXPECT_TRUE(nullText.IsEmpty());
}

TEST(CGNString, AssignsFromItsOwnView)
{
    CGNString s("abcdef");
    // The source lies inside the string's own buffer, so it must be read before that buffer is
    // overwritten or released.
    s = s.CStr() + 2;
    EXPECT_STREQ(s.CStr(), "cdef");
    // Appending may need a larger block, and the source must stay readable until it has been
    // copied there.
    s += s.CStr();
    EXPECT_STREQ(s.CStr(), "cdefcdef");
}

TEST(CGNString, CopiesAreIndependent)
{
    CGNString a("one");
    CGNString b(a);
    b += "two";
    a = a;  // self-assignment keeps the text
    EXPECT_STREQ(a.CStr(), "one");
    EXPECT_STREQ(b.CStr(), "onetwo");
}

TEST(CGNString, SprintfReplacesAndGrowsBeyondSmallBuffers)
{
    CGNString s("old");
    // The result is the length of the new text, 6 for "42-x-7"; "old" is gone.
    EXPECT_EQ(s.sprintf("%d-%s-%lu", 42, "x", 7ul), 6);
    EXPECT_STREQ(s.CStr(), "42-x-7");

    const std::string longText(1000, 'z');
    // 1000 letters and two brackets give 1002 bytes, and the appended digit makes 1003.
    s.sprintf("<%s>", longText.c_str());
    EXPECT_EQ(s.GetLength(), 1002);
    s.AppendFormat("%u", 5u);
    EXPECT_EQ(s.GetLength(), 1003);
}

TEST(CGNString, SearchAndReplace)
{
    CGNString s("a\\b\\c");
    EXPECT_EQ(s.Find("\\"), 1);
    // The search starts at index 2, past the match at 1, but the result still counts from the
    // start of the text.
    EXPECT_EQ(s.Find('\\', 2), 3);
    EXPECT_EQ(s.Find("x"), -1);
    // A start past the end finds nothing.
    EXPECT_EQ(s.Find("a", 99), -1);
    // StrChr and StrStr return pointers into the string's own text, hence the comparison by
    // address.
    EXPECT_EQ(s.StrChr('b'), s.CStr() + 2);
    EXPECT_EQ(s.StrChr('x'), nullptr);
    EXPECT_EQ(s.StrStr("b\\"), s.CStr() + 2);

    EXPECT_EQ(s.Replace("\\", "--"), 2);
    EXPECT_STREQ(s.CStr(), "a--b--c");
    // An empty search text would match everywhere, so it replaces nothing.
    EXPECT_EQ(s.Replace("", "x"), 0);
    EXPECT_EQ(s.Replace('-', '+'), 4);
    EXPECT_STREQ(s.CStr(), "a++b++c");
    // The replacement text may hold what it replaces.
    CGNString t("aa");
    // The search goes on after the inserted text, so each original letter is replaced once;
    // searching the new text again would never end.
    EXPECT_EQ(t.Replace("a", "aa"), 2);
    EXPECT_STREQ(t.CStr(), "aaaa");
}

TEST(CGNString, SplitKeepsEmptyPiecesAndGivesNoneForAnEmptyText)
{
    // A separator at the end leaves an empty last piece, so "a||b|" gives four pieces, while an
    // empty text gives none rather than one empty piece.
    struct Case {
        const char* text;
        const char* separator;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {"", "|", {}},
        {"abc", "|", {"abc"}},
        {"a|b|c", "|", {"a", "b", "c"}},
        {"a||b|", "|", {"a", "", "b", ""}},
        {"1\\2\\x y", "\\", {"1", "2", "x y"}},
        {"a::b", "::", {"a", "b"}},
    };
    for (const Case& c : cases) {
        CGNStringList out;
        // Must be gone afterwards: Split replaces the content of the list it is given.
        out.AddItem("stale");
        const int count = CGNString(c.text).Split(c.separator, out);
        // Stops the test on a wrong count, as the loop below would otherwise dereference null for
        // a missing item.
        ASSERT_EQ(count, static_cast<int>(c.pieces.size())) << c.text;
        ASSERT_EQ(out.GetCount(), count);
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(out.GetItem(i)->CStr(), c.pieces[static_cast<size_t>(i)]) << c.text;
    }
}

TEST(CGNString, Trims)
{
    CGNString s(" \t a b \r\n");
    CGNString both;
    // The trimmed text goes to the argument and the string itself is unchanged.
    s.LeftRightTrim(both);
    EXPECT_STREQ(both.CStr(), "a b");
    EXPECT_STREQ(s.CStr(), " \t a b \r\n");

    CGNString left(s);
    left.LeftTrim();
    EXPECT_STREQ(left.CStr(), "a b \r\n");
    CGNString right(s);
    right.RightTrim();
    EXPECT_STREQ(right.CStr(), " \t a b");

    CGNString blanks("   ");
    blanks.Trim();
    EXPECT_TRUE(blanks.IsEmpty());

    // Source and target are the same object here, so the result must not be cleared before the
    // text is read.
    s.LeftRightTrim(s);
    EXPECT_STREQ(s.CStr(), "a b");
}

TEST(CGNString, TrimsTakeTheSixSpacesAndNothingElse)
{
    struct Case
    {
        const char* label;
        std::string text;
        const char* trimmed;
    };
    // The six are the space and the bytes 0x09 to 0x0D. The bytes 0x08 and 0x0E lie just outside
    // that range, and the non-breaking space is two bytes in UTF-8, neither of them among the six.
    const Case cases[] = {
        {"each of the six", "\v\f\t\r\n x \v\f\t\r\n ", "x"},
        {"the bytes beside the range stay", "\b\x0e x \x0e\b", "\b\x0e x \x0e\b"},
        {"a non-breaking space stays", "\xc2\xa0x\xc2\xa0", "\xc2\xa0x\xc2\xa0"},
        {"a long padded column", "name" + std::string(250, ' '), "name"},
        {"nothing but spaces", std::string(20, ' '), ""},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CGNString text(c.text.c_str());
        text.Trim();
        EXPECT_STREQ(text.CStr(), c.trimmed);
    }
}

TEST(CGNString, CaseCoversMoreThanAscii)
{
    CGNString s("abc \xC3\xA9\xCE\xB1\xD0\xB4 \xE2\x82\xAC");  // e acute, alpha, de, euro
    // The three accented or non-Latin letters change only their second byte, and the euro sign has
    // no case.
    s.ToUpper();
    EXPECT_STREQ(s.CStr(), "ABC \xC3\x89\xCE\x91\xD0\x94 \xE2\x82\xAC");
    s.ToLower();
    EXPECT_STREQ(s.CStr(), "abc \xC3\xA9\xCE\xB1\xD0\xB4 \xE2\x82\xAC");
    // The sharp s matches itself, while the letters around it, e acute included, match across
    // case.
    EXPECT_TRUE(CGNString("Stra\xC3\x9F" "E \xC3\x89").IsEqualNoCase("STRA\xC3\x9F" "e \xC3\xA9"));
    EXPECT_FALSE(CGNString("abc").IsEqualNoCase("abd"));

    // A byte that is no valid character survives a case change unchanged.
    CGNString raw("a\xFF" "b");
    // The byte 0xFF can't occur in UTF-8, yet the letters on both sides of it are still converted.
    raw.ToUpper();
    EXPECT_STREQ(raw.CStr(), "A\xFF" "B");
}

TEST(CGNString, NumberReadsA32BitValue)
{
    // Values out of range are held at the nearest 32-bit limit, and a text without digits gives 0.
    struct Case {
        const char* text;
        int32_t value;
    };
    const Case cases[] = {
        {"42", 42},        {"  -7x", -7},           {"", 0},
        {"abc", 0},        {"2147483647", INT32_MAX}, {"2147483648", INT32_MAX},
        {"-2147483649", INT32_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CGNString(c.text).Number(), c.value) << c.text;
}

TEST(CGNString, CopyHelpers)
{
    CGNString s;
    s.CopyNBytes("abcdef", 3);
    EXPECT_STREQ(s.CStr(), "abc");
    s.CopyNBytes("ab", 10);  // never past the source's end
    EXPECT_STREQ(s.CStr(), "ab");
    // A null source empties the string instead of leaving the old text.
    s.CopyNBytes(nullptr, 3);
    EXPECT_TRUE(s.IsEmpty());

    s = "x";
    // Copies up to the stop character but not the character itself; without one, as in the next
    // call, the whole text is appended.
    s.AppendUntil("line one\nline two", '\n');
    EXPECT_STREQ(s.CStr(), "xline one");
    s.AppendUntil("rest", '\n');
    EXPECT_STREQ(s.CStr(), "xline onerest");

    char buffer[4];
    // Four bytes hold three characters and the terminator; a shortened copy still counts as
    // success.
    EXPECT_TRUE(CGNString("abcdef").GetString(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "abc");
    // A size of 0 leaves no room even for the terminator, so this fails.
    EXPECT_FALSE(CGNString("a").GetString(buffer, 0));
    EXPECT_FALSE(CGNString("a").GetString(nullptr, 4));
}

TEST(CGNString, ClientFormatGivesLineFeedsAndServerFormatKeepsTheText)
{
    CGNString s("a\r\nb\nc\r");
    // Only a CR directly before an LF is dropped, so the lone one at the end stays.
    s.ClientFormat();
    EXPECT_STREQ(s.CStr(), "a\nb\nc\r");
    s.ServerFormat();
    EXPECT_STREQ(s.CStr(), "a\nb\nc\r");

    // A second pass changes nothing: no CR LF pair is left behind.
    CGNString runs("a\r\r\nb\r\r\r\n");
    // The whole run of CRs before an LF goes: removing just one from CR CR LF would leave a new
    // pair.
    runs.ClientFormat();
    EXPECT_STREQ(runs.CStr(), "a\nb\n");
}

TEST(CGNString, ExpandSpecialsAndQuotes)
{
    EXPECT_STREQ(ExpandSpecials("a\"b\\c\nd\re\tf").CStr(), "a\\\"b\\\\c\\nd\\re\\tf");
    EXPECT_STREQ(ExpandSpecials(nullptr).CStr(), "");
    // Doubles the given quote character, where ExpandSpecials puts a backslash before it.
    EXPECT_STREQ(ExpandQuotes("say \"hi\"", '"').CStr(), "say \"\"hi\"\"");
    EXPECT_STREQ(ExpandQuotes("it's", '\'').CStr(), "it''s");
}

TEST(CGNStringPaths, MakeFilePathJoinsWithOneSeparator)
{
    EXPECT_STREQ(CGNString::MakeFilePath("C:\\home", "KIV"), "C:\\home\\KIV");
    EXPECT_STREQ(CGNString::MakeFilePath("C:\\home\\", "kivcmds"), "C:\\home\\kivcmds");
    // A forward slash at the end also counts as a separator, so no backslash is added.
    EXPECT_STREQ(CGNString::MakeFilePath("/home/", "KIV"), "/home/KIV");
    // An empty directory adds no separator, which would otherwise turn a relative name into a
    // rooted one.
    EXPECT_STREQ(CGNString::MakeFilePath("", "KIV"), "KIV");
    EXPECT_STREQ(CGNString::MakeFilePath(nullptr, nullptr), "");
}

TEST(CGNStringPaths, ConvertToUTF8KeepsValidTextAndReplacesStrayBytes)
{
    EXPECT_STREQ(CGNString("caf\xC3\xA9").ConvertToUTF8(), "caf\xC3\xA9");
    // The lone byte 0xE9 is not valid UTF-8 and becomes U+FFFD, three bytes long.
    EXPECT_STREQ(CGNString("a\xE9z").ConvertToUTF8(), "a\xEF\xBF\xBDz");
}

// Wiping overwrites every byte of the block, also past a shorter text that replaced a longer
// one, and leaves the text empty. The block stays the text's own, so it can be looked at.
TEST(CGNString, WipeZeroesTheWholeBlock)
{
    for (const char* shorter : {"", "ab"}) {
        CGNString secret("a password long enough for a block of its own");
        // Taken before the shorter text goes in, since the tail of the longer one must be wiped
        // too.
        const int longest = secret.GetLength();
        secret = shorter;
        const char* bytes = secret.CStr();
        secret.Wipe();
        EXPECT_TRUE(secret.IsEmpty());
        // Has to stop the test on failure: if the block had been replaced, the count below would
        // read released memory.
        ASSERT_EQ(secret.CStr(), bytes) << "the block is kept";
        EXPECT_EQ(std::count(bytes, bytes + longest, '\0'), longest) << shorter;
    }
}

}  // namespace gnstring_test
