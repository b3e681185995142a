// The bounded cursor of the encoded-text readers.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objectmodel/core/kvfcursor.h"
#include "tests/support/exactcopy.h"

namespace kvfcursor_test {

// A heap copy of the bytes without a terminator, so that a read past them shows under the
// address sanitizer.
std::unique_ptr<char[]> Unterminated(const std::string& text)
{
    auto copy = std::make_unique<char[]>(text.size());
    std::memcpy(copy.get(), text.data(), text.size());
    return copy;
}

// One text goes through the different reads in order, so each read depends on the one before it
// stopping at the right byte.
TEST(TextCursor, ReadsFieldsInTurn)
{
    const auto text = ExactCopy(" -12\\4294967295\\1.5\\junk7\\3\\a\\b\\0aFf\\last");
    CKivTextCursor cursor(text.get());
    EXPECT_EQ(cursor.ReadInt32Field(), -12);
    EXPECT_EQ(cursor.ReadUInt32Field(), 4294967295u);
    EXPECT_EQ(cursor.ReadRealField(), 1.5);
    // The whole of junk7 is passed over up to its backslash and the cursor stays without an error,
    // so the next field still lines up.
    EXPECT_EQ(cursor.ReadInt32Field(), 0) << "a field that holds no number reads as 0";
    EXPECT_EQ(cursor.ReadCounted(), "a\\b") << "a counted text may hold the separator";
    // A counted read takes its 3 bytes and stops on the backslash after them; the caller must step
    // over that one itself.
    EXPECT_TRUE(cursor.Skip('\\'));
    unsigned char bytes[2] = {};
    ASSERT_TRUE(cursor.ReadHexBytes(bytes, 2));
    EXPECT_EQ(bytes[0], 0x0a);
    EXPECT_EQ(bytes[1], 0xff);
    // The hex read also stops on its separator, so this read finds an empty field and only moves
    // past the backslash.
    EXPECT_EQ(cursor.ReadField(), "");
    EXPECT_TRUE(cursor.StartsWith("last"));
    // No backslash follows last, and this call then goes to the end without an error, unlike the
    // field reads, which fail when the separator is absent.
    cursor.SkipPastOrEnd();
    EXPECT_TRUE(cursor.AtEnd());
    EXPECT_TRUE(cursor.IsOk());
    EXPECT_EQ(cursor.GetOffset(), std::strlen(text.get()));

    // Lines are cut at the newline alone, so a carriage return before it stays in the result. The
    // last line needs no newline, and reading at the end gives an empty text.
    CKivTextCursor lines("one\r\ntwo\nlast");
    EXPECT_EQ(lines.ReadLine(), "one\r");
    EXPECT_EQ(lines.ReadLine(), "two");
    EXPECT_EQ(lines.ReadLine(), "last");
    EXPECT_TRUE(lines.AtEnd());
    EXPECT_EQ(lines.ReadLine(), "");
}

TEST(TextCursor, NumbersReadAsThe32BitPlatformReadsThem)
{
    struct Case {
        const char* text;
        int32_t signedValue;
        uint32_t unsignedValue;
    };
    // Signed reads stop at the nearer limit. Unsigned reads stop at UINT32_MAX, but a negative
    // number wraps: -2147483649 becomes 4294967296 - 2147483649 = 2147483647, and -1 becomes
    // UINT32_MAX.
    const Case cases[] = {
        {"2147483648\\", INT32_MAX, 2147483648u},
        {"-2147483649\\", INT32_MIN, 2147483647u},
        {"4294967296\\", INT32_MAX, UINT32_MAX},
        {"-1\\", -1, UINT32_MAX},
        {"+7x\\", 7, 7},
    };
    for (const Case& c : cases) {
        CKivTextCursor signedCursor(c.text);
        CKivTextCursor unsignedCursor(c.text);
        EXPECT_EQ(signedCursor.ReadInt32Field(), c.signedValue) << c.text;
        EXPECT_EQ(unsignedCursor.ReadUInt32Field(), c.unsignedValue) << c.text;
        EXPECT_TRUE(signedCursor.AtEnd() && unsignedCursor.AtEnd()) << c.text;
    }
    bool overflow = false;
    CKivTextCursor cursor("99999999999");
    // The flag tells a saturated value from a real 4294967295, which the returned number alone
    // could not do.
    cursor.ReadUInt32(&overflow);
    EXPECT_TRUE(overflow);
    EXPECT_TRUE(cursor.AtEnd()) << "a number alone moves the cursor past its digits only";
}

TEST(TextCursor, NumberFieldsReadTheSameWhereverTheTextEnds)
{
    // Runs of 1 to 11 digits, each followed by a backslash and 0 to 9 more bytes, by other bytes
    // before the backslash, or by no backslash: the field reads as the digits' value, saturated,
    // however many bytes are left after it. The bytes have no terminator.
    const std::string digits = "49876543210";
    for (size_t length = 1; length <= digits.size(); ++length) {
        // Takes the last digits of the run: 0, then 10, then 210. Nine digits give 876543210,
        // which fits both types, so only the runs of ten and eleven digits reach the limits.
        const std::string number = digits.substr(digits.size() - length);
        const unsigned long long whole = std::stoull(number);
        std::vector<std::string> tails = {"x\\", "", "x"};
        for (size_t more = 0; more <= 9; ++more) {
            tails.push_back("\\" + std::string(more, '5'));
        }
        for (const std::string& tail : tails) {
            const std::string text = number + tail;
            SCOPED_TRACE(text);
            // The tails x and the empty one hold no backslash, so nothing is found for them and
            // both reads must fail.
            const size_t separator = text.find('\\');
            const auto bytes = Unterminated(text);
            CKivTextCursor unsignedCursor(bytes.get(), text.size());
            CKivTextCursor signedCursor(bytes.get(), text.size());
            const uint32_t unsignedValue = unsignedCursor.ReadUInt32Field();
            const int32_t signedValue = signedCursor.ReadInt32Field();
            if (separator == std::string::npos) {
                EXPECT_FALSE(unsignedCursor.IsOk() || signedCursor.IsOk());
                // Offsets are unsigned, so a sum of 0 means that neither cursor moved.
                EXPECT_EQ(unsignedCursor.GetOffset() + signedCursor.GetOffset(), 0u);
                continue;
            }
            EXPECT_EQ(unsignedValue, std::min<unsigned long long>(whole, UINT32_MAX));
            EXPECT_EQ(signedValue, std::min<unsigned long long>(whole, INT32_MAX));
            EXPECT_EQ(unsignedCursor.GetOffset(), separator + 1);
            EXPECT_EQ(signedCursor.GetOffset(), separator + 1);
        }
    }
}

TEST(TextCursor, RealsBeyondADoubleAreErrors)
{
    // Values too large for a double and the spelled-out infinities and NaN are refused alike: the
    // result is 0, and the cursor stays at the start with the error set.
    for (const char* text : {"1e700\\", "-1e999\\", "inf\\", " -INF\\", "nan\\"}) {
        CKivTextCursor cursor(text);
        EXPECT_EQ(cursor.ReadRealField(), 0.0) << text;
        EXPECT_EQ(cursor.GetError(), CKivTextCursor::kMalformed) << text;
        EXPECT_EQ(cursor.GetOffset(), 0u) << text;
    }
    // The argument names the decimal separator for this one read. The second number is too small
    // for a double and counts as a valid 0, where one that is too large is an error.
    CKivTextCursor comma("2,5\\1e-400\\");
    EXPECT_EQ(comma.ReadRealField(","), 2.5);
    EXPECT_EQ(comma.ReadRealField(), 0.0) << "underflow reads as zero";
    EXPECT_TRUE(comma.IsOk());
}

TEST(TextCursor, CountedTextsReadAlikeWhateverTheirLengthField)
{
    // The usual text (a few digits, plain ASCII) and every other form: a length with a blank
    // or leading zeros, bytes of several-byte characters.
    struct Case {
        const char* text;
        const char* read;
        size_t after; // where the cursor stands: right after the bytes
    };
    // The length counts bytes, not characters, so the two-byte character has length 2. The end
    // offset is the length field, its backslash and the bytes: ten digits + 1 + 3 = 14 for the
    // zero-padded case. The closing backslash is not taken.
    const Case cases[] = {
        {"3\\abc\\", "abc", 5},
        {"0\\\\", "", 2},
        {" 3\\abc\\", "abc", 6},
        {"0000000003\\abc\\", "abc", 14},
        {"2\\\xC3\xA9\\", "\xC3\xA9", 4},
        {"9\\a\\b\\c\\d\\e", "a\\b\\c\\d\\e", 11},
    };
    for (const Case& c : cases) {
        const std::string text = c.text;
        const auto bytes = Unterminated(text);
        // The explicit size is required, since these bytes have no terminator to find the end by.
        CKivTextCursor cursor(bytes.get(), text.size());
        EXPECT_EQ(cursor.ReadCounted(), c.read) << c.text;
        EXPECT_TRUE(cursor.IsOk()) << c.text;
        EXPECT_EQ(cursor.GetOffset(), c.after) << c.text;
    }
}

TEST(TextCursor, AHeadReadsItsBytesAlone)
{
    const std::string text = "12\\34\\56\\";
    const auto bytes = Unterminated(text);
    CKivTextCursor cursor(bytes.get(), text.size());
    // Moves past 12 and its backslash to offset 3, so that a head of 3 bytes covers exactly 34 and
    // its backslash.
    cursor.ReadInt32Field();
    CKivTextCursor head = cursor.Head(3);
    EXPECT_EQ(head.GetLeft(), 3u);
    EXPECT_EQ(head.ReadInt32Field(), 34);
    EXPECT_TRUE(head.AtEnd());
    EXPECT_EQ(head.ReadInt32Field(), 0) << "the head ends before 56";
    EXPECT_FALSE(head.IsOk());
    EXPECT_TRUE(cursor.IsOk()) << "the head's error is its own";
    EXPECT_EQ(cursor.GetOffset(), 3u) << "the cursor stays where it was";
    EXPECT_EQ(cursor.Head(100).GetLeft(), text.size() - 3) << "no further than the text";
    EXPECT_EQ(cursor.Head(0).ReadInt32Field(), 0);

    // A head takes over the error of the cursor it is made from, while an error in the head does
    // not travel back.
    cursor.Fail();
    EXPECT_FALSE(cursor.Head(3).IsOk()) << "a failed cursor's head has failed";
    EXPECT_EQ(cursor.Head(3).ReadInt32Field(), 0);
}

TEST(TextCursor, RefusesWhatTheTextCannotHold)
{
    struct Case {
        const char* text;
        const char* why;
    };
    // A length is refused when its last byte would fall inside a character. In the longer cases
    // the cut comes after 8 or 16 plain bytes, so a check that handles plain bytes in blocks must
    // still look at the byte behind them.
    const Case cases[] = {
        {"4\\abc", "a counted text longer than the text"},
        {"-1\\abc", "a negative length"},
        {"1\\\xC3\xA9", "a length that splits a character"},
        {"9\\abcdefgh\xC3\xA9", "a length that splits a character after eight plain bytes"},
        {"17\\abcdefghijklmnop\xC3\xA9", "a length that splits a character after sixteen plain bytes"},
        {"3abc", "a length without its backslash"},
        {"", "nothing at all"},
    };
    for (const Case& c : cases) {
        const auto text = ExactCopy(c.text);
        CKivTextCursor cursor(text.get());
        EXPECT_EQ(cursor.ReadCounted(), "") << c.why;
        EXPECT_FALSE(cursor.IsOk()) << c.why;
        // The length has already been parsed when most of these cases fail, so the read must go
        // back to its own start and not stop behind the length.
        EXPECT_EQ(cursor.GetPos(), text.get()) << c.why << ": the cursor stays where the read began";
    }
    // A byte takes two hex digits, so a wrong second digit and a text of one digit both fail.
    // Capitals are accepted unless the caller asks for lower case only.
    CKivTextCursor hex("0g\\");
    unsigned char byte = 0;
    EXPECT_FALSE(hex.ReadHexBytes(&byte, 1));
    CKivTextCursor shortHex("0");
    EXPECT_FALSE(shortHex.ReadHexBytes(&byte, 1));
    CKivTextCursor upper("0A");
    EXPECT_FALSE(upper.ReadHexBytes(&byte, 1, CKivTextCursor::kLowerCase));
    CKivTextCursor noSeparator("12");
    EXPECT_EQ(noSeparator.ReadInt32Field(), 0);
    EXPECT_FALSE(noSeparator.IsOk());
    EXPECT_EQ(noSeparator.GetOffset(), 0u);
}

TEST(TextCursor, NeverReadsPastItsLength)
{
    // Every read of a cursor over bytes with no terminator stops at its length.
    const std::string text = "12\\3\\abc\\ff\\7";
    const auto bytes = Unterminated(text);
    CKivTextCursor cursor(bytes.get(), text.size());
    EXPECT_EQ(cursor.ReadInt32Field(), 12);
    EXPECT_EQ(cursor.ReadCounted(), "abc");
    unsigned char byte = 0;
    // The counted and hex reads leave their separators in place, so each is skipped by hand before
    // the next read.
    EXPECT_TRUE(cursor.Skip('\\') && cursor.ReadHexBytes(&byte, 1) && cursor.Skip('\\'));
    // The final 7 has no backslash; the plain number read accepts that, while the field read would
    // refuse it.
    EXPECT_EQ(cursor.ReadInt32(), 7);
    EXPECT_TRUE(cursor.AtEnd());
    EXPECT_EQ(cursor.ReadInt32Field(), 0);
    EXPECT_FALSE(cursor.IsOk());

    // Each tail ends where a reader might look one byte further: after a sign, after an exponent
    // letter, after a digit, or with a length of 5 and only 3 bytes left. The values read are not
    // checked; a read beyond the buffer is what would show.
    for (const std::string tail : {"  -", "1.5e", "12", "5\\abc"}) {
        const auto part = Unterminated(tail);
        CKivTextCursor number(part.get(), tail.size());
        number.ReadReal();
        CKivTextCursor counted(part.get(), tail.size());
        counted.ReadCounted();
        CKivTextCursor field(part.get(), tail.size());
        field.SkipPastOrEnd();
        // The second call is needed for the tail with a backslash, where the first stops behind
        // it; on the others it must stay at the end.
        field.SkipPastOrEnd();
        EXPECT_TRUE(field.AtEnd()) << tail;
    }

    // A text made of a read's bytes takes those bytes alone.
    const auto tail = Unterminated("ab\xC3");
    EXPECT_STREQ(KivTextOf(std::string_view(tail.get(), 3)), "ab\xC3");

    // A terminator inside the length ends the text there.
    CKivTextCursor cut("ab\0cd", 5);
    EXPECT_EQ(cut.GetLeft(), 2u);
}

TEST(TextCursor, AfterTheFirstErrorNothingIsRead)
{
    // Held on the heap so that it can be freed in the middle of the test while the cursor still
    // points into it.
    auto text = std::make_unique<char[]>(16);
    std::strcpy(text.get(), "x\\5\\2\\ab");
    CKivTextCursor cursor(text.get());
    cursor.ReadField();
    // The first field was x, so 5 is taken as the length, and only the 4 bytes of 2\\ab follow it.
    EXPECT_EQ(cursor.ReadCounted(), "") << "5 bytes are not left";
    // Fail returns false, so a reader can end with it as its result; the code given here does not
    // replace the earlier error.
    EXPECT_FALSE(cursor.Fail(193));
    EXPECT_EQ(cursor.GetError(), CKivTextCursor::kMalformed) << "the first error stays";
    const char* stopped = cursor.GetPos();

    // The text is gone: a read that touched it would show under the address sanitizer.
    text.reset();
    unsigned char byte = 0;
    EXPECT_EQ(cursor.ReadInt32Field(), 0);
    EXPECT_EQ(cursor.ReadUInt32(), 0u);
    EXPECT_EQ(cursor.ReadReal(), 0.0);
    EXPECT_EQ(cursor.ReadField(), "");
    EXPECT_EQ(cursor.ReadCounted(), "");
    EXPECT_EQ(cursor.ReadBytes(1), "");
    EXPECT_EQ(cursor.ReadLine(), "");
    EXPECT_FALSE(cursor.ReadHexBytes(&byte, 1));
    EXPECT_FALSE(cursor.SkipPast());
    cursor.SkipPastOrEnd();
    EXPECT_FALSE(cursor.Skip('2'));
    // Even the empty prefix, which any text starts with, is refused once the cursor has failed,
    // and so is room for zero items below.
    EXPECT_FALSE(cursor.StartsWith(""));
    EXPECT_EQ(cursor.Peek(), '\0');
    EXPECT_TRUE(cursor.GetRest().empty());
    EXPECT_FALSE(cursor.CanHold(0, 1));
    EXPECT_EQ(cursor.GetPos(), stopped);
}

TEST(TextCursor, CanHoldBoundsCountsByTheTextLeft)
{
    CKivTextCursor cursor("12345678");
    // The 8 bytes left hold 2 items of at least 4 bytes, but not 3, which need 12. Negative counts
    // are refused, and so is a huge one, so a count taken from the text can be checked before
    // memory is reserved for it.
    EXPECT_TRUE(cursor.CanHold(2, 4));
    EXPECT_FALSE(cursor.CanHold(3, 4));
    EXPECT_FALSE(cursor.CanHold(-1, 4));
    EXPECT_FALSE(cursor.CanHold(INT64_MAX, 1));
    EXPECT_TRUE(CKivTextCursor(nullptr).AtEnd());
}


// The end rules of the one char** entry adapter. The reader of a case reads one field (unless
// it reads nothing), then succeeds or fails, and says whether the text ended with it.
struct EndCase
{
    const char* text;
    bool succeeds;
    bool readsNothing;
    bool ends;
    int expected; // kUnchanged, kNull, or the offset the cursor moves to
};
// Both marks are negative, so they cannot be mistaken for an offset.
constexpr int kUnchanged = -1;
constexpr int kNull = -2;

// Runs every case under one end rule, then checks that a null text and a null pointer to the
// cursor are refused without a read.
template <KivCursorEnd End>
void ExpectEndRule(const char* rule, const std::vector<EndCase>& cases)
{
    for (const EndCase& c : cases) {
        const std::string text = c.text;
        const char* start = text.c_str();
        const char* cursor = start;
        bool called = false;
        // The default argument lets this one reader serve both callback forms, with and without
        // the ended flag.
        const auto read = [&](CKivTextCursor& at, bool* ended = nullptr) {
            called = true;
            if (!c.readsNothing)
                at.ReadField();
            if (ended != nullptr)
                *ended = c.ends;
            // Fail marks the cursor and gives false, so a failing case has both the error and the
            // result of a real failed reader.
            return c.succeeds || at.Fail();
        };
        bool result = false;
        // The two rules that go by the ended flag hand it to their callback as a second argument.
        // The choice must be made at compile time, because each form of the call fits only its own
        // rules.
        if constexpr (End == KivCursorEnd::kPastOnSuccessNullWhenEnded ||
                      End == KivCursorEnd::kWhereStoppedNullWhenEnded)
            result = KivReadAt<End>(&cursor, [&](CKivTextCursor& at, bool* ended) { return read(at, ended); });
        else
            result = KivReadAt<End>(&cursor, [&](CKivTextCursor& at) { return read(at); });
        SCOPED_TRACE(std::string(rule) + " on \"" + c.text + "\"" + (c.succeeds ? ", succeeding" : ", failing"));
        EXPECT_TRUE(called);
        EXPECT_EQ(result, c.succeeds);
        if (c.expected == kNull)
            EXPECT_EQ(cursor, nullptr);
        else if (c.expected == kUnchanged)
            EXPECT_EQ(cursor, start);
        else
            EXPECT_EQ(cursor, start + c.expected);
    }
    // No text: nothing is read and the cursor stays null.
    const char* none = nullptr;
    // The callback would return true, so a false result shows that it did not decide the outcome.
    EXPECT_FALSE(KivReadAt<KivCursorEnd::kWhereStopped>(&none, [](CKivTextCursor&) { return true; })) << rule;
    EXPECT_FALSE(KivReadAt<KivCursorEnd::kWhereStopped>(static_cast<const char**>(nullptr),
                                                         [](CKivTextCursor&) { return true; }))
        << rule;
    EXPECT_EQ(none, nullptr);
}

TEST(TextCursorEntry, EachEndRuleLeavesTheCallersCursorWhereItSays)
{
    // Reading the one field ab moves to offset 3, behind its backslash. With this rule the caller
    // sees that move only on success, even when nothing is left after it.
    ExpectEndRule<KivCursorEnd::kPastOnSuccess>("past on success", {
        {"ab\\cd\\", true, false, false, 3},
        {"ab\\", true, false, false, 3},
        {"ab\\cd\\", false, false, false, kUnchanged},
    });
    ExpectEndRule<KivCursorEnd::kPastOnSuccessNullAtEnd>("past on success, null at the end", {
        {"ab\\cd\\", true, false, false, 3},
        {"ab\\", true, false, false, kNull},
        {"ab\\", false, false, false, kUnchanged},
    });
    ExpectEndRule<KivCursorEnd::kPastOnSuccessNullWhenEnded>("past on success, null when ended", {
        {"ab\\", true, false, false, 3},
        {"ab\\cd", true, false, true, kNull},
        {"ab\\cd", false, false, true, kUnchanged},
    });
    // The move is kept on failure too, so the caller can go on from the place where reading
    // stopped.
    ExpectEndRule<KivCursorEnd::kWhereStopped>("where stopped", {
        {"ab\\cd\\", true, false, false, 3},
        {"ab\\cd\\", false, false, false, 3},
        {"ab\\", false, false, false, 3},
    });
    ExpectEndRule<KivCursorEnd::kWhereStoppedNullAtEnd>("where stopped, null at the end", {
        {"ab\\cd\\", false, false, false, 3},
        {"ab\\", false, false, false, kNull},
        {"ab\\", true, false, false, kNull},
    });
    ExpectEndRule<KivCursorEnd::kWhereStoppedNullWhenEnded>("where stopped, null when ended", {
        {"ab\\cd", false, false, true, kNull},
        {"ab\\cd", false, false, false, 3},
        {"ab\\", true, false, false, 3},
    });
    // A reader that fails before taking anything leaves the caller's cursor at the start; once it
    // has taken a field, the new place counts, even on failure.
    ExpectEndRule<KivCursorEnd::kWhereStoppedIfMovedNullAtEnd>("where stopped if moved, null at the end", {
        {"ab\\cd\\", false, true, false, kUnchanged},
        {"ab\\cd\\", false, false, false, 3},
        {"ab\\", true, false, false, kNull},
    });
}

TEST(TextCursorLevels, TheNestingBudgetTravelsWithTheCursorAndItsCopies)
{
    CKivTextCursor cursor("1\\");
    for (int i = 0; i < CKivTextCursor::kMaxLevels; ++i)
        ASSERT_TRUE(cursor.EnterLevel()) << i;
    // Made after all levels are used, so the copy starts with a full count and has no level left
    // to give.
    CKivTextCursor copy = cursor;
    {
        const CKivTextCursor::CLevel beyond(copy);
        EXPECT_FALSE(beyond.Ok());
        EXPECT_TRUE(copy.IsOk()) << "each reader refuses the part with its own error";
    }
    // The refused level was not counted, and the end of its scope must not take one off; otherwise
    // the copy would now stand one below the limit.
    EXPECT_EQ(copy.GetLevel(), CKivTextCursor::kMaxLevels);
    // Frees a single level on the original, which is enough for the guard below to succeed; the
    // copy keeps its own count.
    cursor.LeaveLevel();
    const CKivTextCursor::CLevel last(cursor);
    EXPECT_TRUE(last.Ok());
    EXPECT_EQ(cursor.ReadInt32Field(), 1);
}

}  // namespace kvfcursor_test
