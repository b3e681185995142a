/*
 * Holds the out-of-line half of the cursor: its construction, the number conversions and the
 * uncommon forms of fields, counted texts and hexadecimal bytes. The inline readers try their
 * short path first and come here on a copy of the cursor. Reads here work between m_pos and m_end
 * and do nothing once an error is recorded. A field or counted text that fails puts m_pos back
 * where it began, so the position still names the bad part.
 */
#include "objectmodel/core/kvfcursor.h"

#include <cstring>
#include <string>

#include "platform/ncmn/gnnumber.h"
#include "platform/utf8.h"

namespace {

int HexDigit(char c, CKivTextCursor::HexCase digits)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    // Upper-case digits count only under kAnyCase; under kLowerCase they fall through to -1 like
    // any other character.
    if (c >= 'A' && c <= 'F' && digits == CKivTextCursor::kAnyCase)
        return c - 'A' + 10;
    return -1;
}

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether the text starts (after white space and a sign) with "inf" or "nan" in any case.
bool SpellsNonFinite(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    // The index never passes the size, so this subtraction cannot wrap.
    if (text.size() - i < 3)
        return false;
    const char word[] = {Lower(text[i]), Lower(text[i + 1]), Lower(text[i + 2])};
    return std::memcmp(word, "inf", 3) == 0 || std::memcmp(word, "nan", 3) == 0;
}

}  // namespace

CKivTextCursor::CKivTextCursor(const char* text)
    : m_begin(text != nullptr ? text : "")
    , m_pos(m_begin)
    , m_end(m_begin + std::strlen(m_begin))
    , m_error(0)
    , m_levels(0)
{
}

CKivTextCursor::CKivTextCursor(const char* text, std::size_t length)
    : m_begin(text != nullptr ? text : "")
    , m_pos(m_begin)
    , m_end(m_begin + (text != nullptr ? strnlen(text, length) : 0))
    , m_error(0)
    , m_levels(0)
{
}

int32_t CKivTextCursor::ReadInt32(bool* overflow)
{
    if (overflow != nullptr)
        *overflow = false;
    if (!IsOk())
        return 0;
    const char* end = m_pos;
    const int32_t value = OSStrToInt32N(m_pos, GetLeft(), &end, overflow);
    m_pos = end;
    return value;
}

uint32_t CKivTextCursor::ReadUInt32(bool* overflow)
{
    if (overflow != nullptr)
        *overflow = false;
    if (!IsOk())
        return 0;
    const char* end = m_pos;
    const uint32_t value = OSStrToUInt32N(m_pos, GetLeft(), &end, overflow);
    m_pos = end;
    return value;
}

double CKivTextCursor::ReadReal(const char* otherPoint)
{
    if (!IsOk())
        return 0.0;
    // Refused before the conversion, which could otherwise give an infinity or NaN without
    // reporting an overflow.
    if (SpellsNonFinite(GetRest()))
        return Fail(), 0.0;
    const char* end = m_pos;
    bool overflow = false;
    const double value = OSStrToDoubleEitherPointN(m_pos, GetLeft(), otherPoint != nullptr ? otherPoint : ".", &end,
                                                   &overflow);
    if (overflow)
        return Fail(), 0.0;
    m_pos = end;
    return value;
}

template <class Number>
Number CKivTextCursor::EndField(const char* start, Number value)
{
    // Whatever stands between the number and its backslash is dropped: "12abc\7\" gives 12 and
    // leaves the cursor at the 7.
    if (SkipPast('\\'))
        return value;
    m_pos = start;
    return Number();
}

int32_t CKivTextCursor::ReadLongInt32Field()
{
    const char* start = m_pos;
    return EndField(start, ReadInt32());
}

uint32_t CKivTextCursor::ReadLongUInt32Field()
{
    const char* start = m_pos;
    return EndField(start, ReadUInt32());
}

double CKivTextCursor::ReadRealField(const char* otherPoint)
{
    const char* start = m_pos;
    return EndField(start, ReadReal(otherPoint));
}

std::string_view CKivTextCursor::ReadField()
{
    const char* start = m_pos;
    if (!SkipPast('\\'))
        return {};
    // SkipPast went over the backslash too, so one is taken off: "ab\" moves three bytes and gives
    // two.
    return std::string_view(start, static_cast<std::size_t>(m_pos - start - 1));
}

std::string_view CKivTextCursor::ReadBytes(std::size_t count)
{
    const char* start = m_pos;
    if (!SkipBytes(count))
        return {};
    return std::string_view(start, count);
}

std::string_view CKivTextCursor::ReadAnyCounted()
{
    const char* start = m_pos;
    const int32_t length = ReadInt32Field();
    if (!IsOk())
        return {};
    const auto count = static_cast<std::size_t>(length);
    // The order matters: the sign and the space left are tested before any byte is looked at. Only
    // a text that is not plain ASCII needs the character boundary test.
    if (length < 0 || count > GetLeft() ||
        (!AllPlainAscii(m_pos, count) && utf8::BoundaryAtOrBelow(m_pos, GetLeft(), count) != count)) {
        m_pos = start;
        Fail();
        return {};
    }
    return ReadBytes(count);
}

bool CKivTextCursor::ReadHexDigits(unsigned char* out, std::size_t count, HexCase digits)
{
    if (!IsOk())
        return false;
    // The rest is halved rather than count doubled, which could overflow; five characters left
    // hold two bytes.
    if (count > GetLeft() / 2)
        return Fail();
    for (std::size_t i = 0; i < count; ++i) {
        const int high = HexDigit(m_pos[2 * i], digits);
        const int low = HexDigit(m_pos[2 * i + 1], digits);
        if (high < 0 || low < 0)
            return Fail();
        out[i] = static_cast<unsigned char>(high << 4 | low);
    }
    // Moved only when all the digits were good, so a failure leaves the cursor at the first digit.
    m_pos += 2 * count;
    return true;
}

CGNString KivTextOf(std::string_view bytes)
{
    // The copy ends before the first NUL; without one, find gives npos and substr takes
    // everything.
    return CGNString(std::string(bytes.substr(0, bytes.find('\0'))));
}
