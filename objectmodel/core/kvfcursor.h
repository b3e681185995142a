#pragma once

#include <cstddef>
#include <cstring>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/ncmn/gnmessages.h"
#include "platform/ncmn/gnstring.h"

// A bounded cursor over an encoded text: the one way the library reads outside text (definition
// text, encoded values, server answers). It knows where its text ends and never reads past it.
// It keeps the first error: once a read has failed, every further read fails at once, gives 0
// or an empty result, and neither moves nor touches the text. A reader hands the cursor itself
// to its sub-readers and checks IsOk() (or a read's result) when it needs to; no sub-reader can
// run on from a position that another one gave up.
//
// The reads of fields, counted texts and hexadecimal bytes are inline and run their rare,
// out-of-line parts on a copy of the cursor: a reader of many fields can then work on a cursor
// of its own ("CKivTextCursor text = cursor; ... cursor = text;"), which the compiler keeps in
// registers since its address is never handed out.
//
// Encoded texts are fields that end with a backslash: numbers, counted texts ("length\bytes")
// and hexadecimal bytes. Numbers read as the 32-bit platform's atol, strtoul and strtod read
// them: white space, a sign and digits, the rest of the field ignored, nothing read giving 0.
//
//     CKivTextCursor cursor(text);
//     const int32_t count = cursor.ReadInt32Field();
//     if (count < 0 || !cursor.CanHold(count, 4))
//         return cursor.Fail();
//     for (int32_t i = 0; i < count && cursor.IsOk(); ++i)
//         item[i].Read(cursor);
//     return cursor.IsOk();
class CKivTextCursor
{
public:
    // The error a read records when the text is malformed.
    static constexpr int32_t kMalformed = KIV_DEF_MALFORMED_VALUE;

    // The text up to its terminator; a null text is empty.
    explicit CKivTextCursor(const char* text);
    // At most length bytes of text, fewer when a terminator comes first.
    CKivTextCursor(const char* text, std::size_t length);

    // ---- State
    bool IsOk() const { return m_error == 0; }
    // The first error recorded; 0 while the cursor is sound.
    int32_t GetError() const { return m_error; }
    // Records error unless an earlier one stands; always false, so that a reader can
    // "return cursor.Fail();".
    bool Fail(int32_t error = kMalformed)
    {
        if (m_error == 0)
            m_error = error != 0 ? error : kMalformed;
        return false;
    }

    // Where the next read starts: after an error, where the failed read started.
    const char* GetPos() const { return m_pos; }
    std::size_t GetOffset() const { return static_cast<std::size_t>(m_pos - m_begin); }
    std::size_t GetLeft() const { return static_cast<std::size_t>(m_end - m_pos); }
    bool AtEnd() const { return m_pos == m_end; }
    // The unread text; empty after an error.
    std::string_view GetRest() const { return IsOk() ? std::string_view(m_pos, GetLeft()) : std::string_view(); }
    // The next byte; '\0' at the end and after an error.
    char Peek() const { return IsOk() && m_pos != m_end ? *m_pos : '\0'; }
    bool StartsWith(std::string_view text) const
    {
        return IsOk() && GetLeft() >= text.size() && std::memcmp(m_pos, text.data(), text.size()) == 0;
    }
    // Whether the unread text can hold count items of at least itemSize bytes each; false for
    // a negative count and after an error.
    bool CanHold(int64_t count, std::size_t itemSize) const
    {
        if (!IsOk() || count < 0)
            return false;
        return itemSize == 0 || static_cast<uint64_t>(count) <= GetLeft() / itemSize;
    }

    // A cursor over the next count bytes alone (all that is left when fewer are), which reads
    // them on its own while this one stays where it is; it has failed when this one has. The
    // bytes are not scanned for a terminator: a cursor's text holds none.
    CKivTextCursor Head(std::size_t count) const
    {
        CKivTextCursor head = *this;
        head.m_begin = m_pos;
        head.m_end = m_pos + (count < GetLeft() ? count : GetLeft());
        return head;
    }

    // ---- Nesting: how deep the nested forms of the text go (the qualifiers and arithmetic of
    // encoded values, the assignments of definition text). A reader enters a level for each
    // nested part it reads and leaves it after (CKivTextCursor::CLevel keeps the pair); the
    // budget travels with the cursor and its copies.
    static constexpr int32_t kMaxLevels = 64;
    // Enters a level; false beyond kMaxLevels, where the reader refuses the part (each with its
    // own error). The level counts either way, so that LeaveLevel always follows.
    [[nodiscard]] bool EnterLevel() { return ++m_levels <= kMaxLevels; }
    void LeaveLevel() { --m_levels; }
    int32_t GetLevel() const { return m_levels; }
    // A level entered for the life of the object.
    class CLevel
    {
    public:
        explicit CLevel(CKivTextCursor& cursor) : m_cursor(cursor), m_ok(cursor.EnterLevel()) {}
        ~CLevel() { m_cursor.LeaveLevel(); }
        CLevel(const CLevel&) = delete;
        CLevel& operator=(const CLevel&) = delete;
        // False beyond the budget.
        bool Ok() const { return m_ok; }

    private:
        CKivTextCursor& m_cursor;
        bool m_ok;
    };

    // ---- Moving
    // SkipPast and SkipBytes leave their error in the cursor like any read, and the reads after
    // them fail on it, so a reader may move without checking and test IsOk or a later read.
    // Over c when it is the next byte; false (and no error) otherwise.
    bool Skip(char c)
    {
        if (Peek() != c || m_pos == m_end)
            return false;
        ++m_pos;
        return true;
    }
    // Past the next c; an error when none is left.
    bool SkipPast(char c = '\\')
    {
        if (!IsOk())
            return false;
        const void* found = std::memchr(m_pos, c, GetLeft());
        if (found == nullptr)
            return Fail();
        m_pos = static_cast<const char*>(found) + 1;
        return true;
    }
    // Past the next c, or to the end when none is left: the field read was the text's last.
    void SkipPastOrEnd(char c = '\\')
    {
        if (!IsOk())
            return;
        const void* found = std::memchr(m_pos, c, GetLeft());
        m_pos = found != nullptr ? static_cast<const char*>(found) + 1 : m_end;
    }
    // Over count bytes; an error when fewer are left.
    bool SkipBytes(std::size_t count)
    {
        if (!IsOk())
            return false;
        if (count > GetLeft())
            return Fail();
        m_pos += count;
        return true;
    }

    // ---- Numbers at the position; the cursor moves past the characters read
    // As atol: out of the 32-bit range saturates and sets *overflow (when given).
    int32_t ReadInt32(bool* overflow = nullptr);
    // As strtoul: '-' negates modulo 2^32; above 4294967295 saturates and sets *overflow.
    uint32_t ReadUInt32(bool* overflow = nullptr);
    // As strtod with "." or otherPoint (when given) as the point, whichever reads further; no
    // hexadecimal forms. A value beyond the range of a double, or an infinity or NaN written
    // out, is an error: no real read from text is infinite.
    double ReadReal(const char* otherPoint = nullptr);

    // ---- Fields: the number as above, then past the backslash that ends its field (an error
    // when none is left)
    int32_t ReadInt32Field()
    {
        uint32_t value = 0;
        if (ReadShortField(value))
            return static_cast<int32_t>(value);
        return OnCopy([](CKivTextCursor& copy) { return copy.ReadLongInt32Field(); });
    }
    uint32_t ReadUInt32Field()
    {
        uint32_t value = 0;
        if (ReadShortField(value))
            return value;
        return OnCopy([](CKivTextCursor& copy) { return copy.ReadLongUInt32Field(); });
    }
    double ReadRealField(const char* otherPoint = nullptr);

    // ---- Texts and bytes
    // The bytes up to the next backslash, which is passed; an error when none is left.
    std::string_view ReadField();
    // The bytes up to the next line feed, which is passed, or to the end of the text; a
    // carriage return before the line feed stays in the line. Empty at the end.
    std::string_view ReadLine()
    {
        const char* start = m_pos;
        SkipPastOrEnd('\n');
        std::string_view line(start, static_cast<std::size_t>(m_pos - start));
        if (!line.empty() && line.back() == '\n')
            line.remove_suffix(1);
        return line;
    }
    // count bytes; an error when fewer are left.
    std::string_view ReadBytes(std::size_t count);
    // A counted text: a length field ("length\") and that many bytes, which must end on a whole
    // character. The cursor stands right after the bytes. An error for a negative length or
    // one that the text cannot hold or that splits a character.
    std::string_view ReadCounted()
    {
        // The usual text: a short length and plain ASCII bytes.
        const char* start = m_pos;
        uint32_t length = 0;
        if (ReadShortField(length) && length <= GetLeft() && AllPlainAscii(m_pos, length)) {
            m_pos += length;
            return std::string_view(m_pos - length, length);
        }
        m_pos = start;
        return OnCopy([](CKivTextCursor& copy) { return copy.ReadAnyCounted(); });
    }
    // count bytes from 2 × count hexadecimal digits into out; an error when a digit is
    // missing or not one that the case allows (out may then be partly written).
    enum HexCase { kAnyCase, kLowerCase };
    [[nodiscard]] bool ReadHexBytes(unsigned char* out, std::size_t count, HexCase digits = kAnyCase)
    {
        return OnCopy([&](CKivTextCursor& copy) { return copy.ReadHexDigits(out, count, digits); });
    }

private:
    // Runs read(CKivTextCursor&) on a copy of the cursor and takes the copy's state back, so
    // that the cursor's own address stays unknown to the out-of-line reads.
    template <class Read>
    std::invoke_result_t<Read, CKivTextCursor&> OnCopy(Read read)
    {
        CKivTextCursor copy = *this;
        const auto result = read(copy);
        *this = copy;
        return result;
    }
    // Whether the bytes are all ASCII characters other than NUL, each a whole character: eight
    // bytes at a time, the last eight overlapping the ones before.
    static bool AllPlainAscii(const char* bytes, std::size_t count)
    {
        constexpr uint64_t kOnes = 0x0101010101010101u;
        constexpr uint64_t kHigh = kOnes * 0x80;
        // A byte with its top bit set, or a NUL.
        const auto plain = [](const char* at) {
            uint64_t word;
            std::memcpy(&word, at, 8);
            return ((word | ((word - kOnes) & ~word)) & kHigh) == 0;
        };
        if (count < 8) {
            for (std::size_t i = 0; i < count; ++i) {
                if (static_cast<signed char>(bytes[i]) <= 0)
                    return false;
            }
            return true;
        }
        for (std::size_t i = 0; i + 8 < count; i += 8) {
            if (!plain(bytes + i))
                return false;
        }
        return plain(bytes + count - 8);
    }
    std::string_view ReadAnyCounted();
    [[nodiscard]] bool ReadHexDigits(unsigned char* out, std::size_t count, HexCase digits);

    // The usual field, at most nine digits and its backslash, read at once (nine digits cannot
    // leave either 32-bit range); false, nothing moved, for any other field. Where ten bytes
    // are left, the first digits are read with no test of the end.
    [[nodiscard]] bool ReadShortField(uint32_t& value)
    {
        constexpr std::ptrdiff_t kMaxDigits = 9;
        if (m_error != 0)
            return false;
        const char* p = m_pos;
        uint32_t number;
        if (m_end - p > kMaxDigits) {
            number = static_cast<unsigned char>(*p - '0');
            if (number >= 10)
                return false;
            std::ptrdiff_t i = 1;
#pragma GCC unroll 8
            for (; i < kMaxDigits; ++i) {
                const uint32_t digit = static_cast<unsigned char>(p[i] - '0');
                if (digit >= 10)
                    break;
                number = number * 10 + digit;
            }
            p += i;
            if (*p != '\\')
                return false;
        } else {
            const char* limit = m_end;
            number = 0;
            for (; p != limit && static_cast<unsigned char>(*p - '0') < 10; ++p)
                number = number * 10 + static_cast<uint32_t>(*p - '0');
            if (p == m_pos || p == m_end || *p != '\\')
                return false;
        }
        m_pos = p + 1;
        value = number;
        return true;
    }
    // The fields that the short read leaves: signs, blanks, long numbers, other endings.
    int32_t ReadLongInt32Field();
    uint32_t ReadLongUInt32Field();
    // Past the backslash that ends a field begun at start; on failure back at start.
    template <class Number>
    Number EndField(const char* start, Number value);

    const char* m_begin;
    const char* m_pos;
    const char* m_end;
    int32_t m_error;
    int32_t m_levels;
};

// The bytes that a read gave as a text. (CGNString::CopyNBytes looks past its count for the
// end of a character, which a cursor's text may not have.)
CGNString KivTextOf(std::string_view bytes);

// Where a public entry point over a C text (char** or const char**) leaves its caller's cursor
// after the reader ran (KivReadAt). "Past" is past what the reader read; "where stopped" is
// past what was read, or where the read that failed began.
enum class KivCursorEnd {
    // Past on success; as it was on failure.
    kPastOnSuccess,
    // Past on success, null when no text is left; as it was on failure.
    kPastOnSuccessNullAtEnd,
    // Past on success, null when the reader says that what it read ended the text (a value
    // whose last field has no backslash); as it was on failure.
    kPastOnSuccessNullWhenEnded,
    // Where stopped, success or not.
    kWhereStopped,
    // Where stopped, success or not; null when no text is left.
    kWhereStoppedNullAtEnd,
    // Where stopped, success or not; null when the reader says that what it read ended the text.
    kWhereStoppedNullWhenEnded,
    // Where stopped, null when no text is left; as it was when the reader read nothing.
    kWhereStoppedIfMovedNullAtEnd,
};

// The one entry adapter of the readers: reads the C text at *cursor with read(CKivTextCursor&)
// (read(CKivTextCursor&, bool* ended) for the rules that ask whether the text ended) and moves
// *cursor by the rule End. Gives what read gives; for a null cursor or text, without reading,
// the empty result (false, null). The rules that depend on success take a result that tests
// as a bool.
template <KivCursorEnd End, class Char, class Read>
auto KivReadAt(Char** cursor, Read read)
{
    constexpr bool asksEnded = End == KivCursorEnd::kPastOnSuccessNullWhenEnded ||
                               End == KivCursorEnd::kWhereStoppedNullWhenEnded;
    constexpr bool onSuccess = End == KivCursorEnd::kPastOnSuccess || End == KivCursorEnd::kPastOnSuccessNullAtEnd ||
                               End == KivCursorEnd::kPastOnSuccessNullWhenEnded;
    constexpr bool nullAtEnd = End == KivCursorEnd::kPastOnSuccessNullAtEnd ||
                               End == KivCursorEnd::kWhereStoppedNullAtEnd ||
                               End == KivCursorEnd::kWhereStoppedIfMovedNullAtEnd;
    const auto run = [&read](CKivTextCursor& text, [[maybe_unused]] bool* ended) {
        if constexpr (asksEnded)
            return read(text, ended);
        else
            return read(text);
    };
    using Result = decltype(run(std::declval<CKivTextCursor&>(), nullptr));
    if (cursor == nullptr || *cursor == nullptr)
        return Result{};
    CKivTextCursor text(*cursor);
    bool ended = false;
    const Result result = run(text, &ended);
    bool moves = true;
    if constexpr (onSuccess)
        moves = static_cast<bool>(result);
    if constexpr (End == KivCursorEnd::kWhereStoppedIfMovedNullAtEnd)
        moves = text.GetOffset() > 0;
    if (moves) {
        if ((nullAtEnd && text.AtEnd()) || ended)
            *cursor = nullptr;
        else
            *cursor += text.GetOffset();
    }
    return result;
}
