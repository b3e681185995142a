#include "objectmodel/values/kvfdecimal.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "objectmodel/core/kvfmemory.h"
#include "platform/kivapi/kivalloc.h"
#include "platform/ncmn/gnnumber.h"

// The digits are worked on in fixed areas on the stack: texts digit by digit for sums,
// differences and comparisons; limbs of nine digits for products and quotients.

namespace {

constexpr uint32_t kBase = 1000000000u;
constexpr int kLimbDigits = 9;
// A scaled dividend: an operand's digits and the 29 places; a scaled divisor: an operand's
// digits and up to 124 places.
constexpr int kMaxDigits = 2 * KIV_DECIMAL_MAX_OPERAND + KIV_DECIMAL_DIVIDE_PLACES + 8;
constexpr int kMaxLimbs = kMaxDigits / kLimbDigits + 2;
// The longest text a result is built in: a sum's digits, its point and its sign.
constexpr int kMaxTextLength = 2 * KIV_DECIMAL_MAX_OPERAND + 8;
// The digits of a sum in whole words of eight.
constexpr int kMaxSumDigits = (2 * KIV_DECIMAL_MAX_OPERAND + 7) / 8 * 8;
constexpr int kMaxRoundPlaces = 120;
constexpr int kMaxQuotientIntegerDigits = 97;
constexpr int kMaxCharacterText = 79;
constexpr int kMaxExponent = 77;

const char kZeroDigit[] = "0";

// A decimal text in operand form, pointing into the text: the integer digits without leading
// zeros (maybe none) and the fraction digits without trailing zeros (at least one).
struct Operand {
    bool negative = false;
    const char* integer = kZeroDigit;
    int integerLength = 0;
    const char* fraction = kZeroDigit;
    int fractionLength = 1;
    // The text after its sign, its length, and where its point is (the length without one).
    const char* magnitude = kZeroDigit;
    int length = 0;
    int pointAt = 0;

    bool IsZero() const { return integerLength == 0 && fractionLength == 1 && fraction[0] == '0'; }
};

constexpr bool kLittleEndian = std::endian::native == std::endian::little;

uint64_t LoadWord(const char* at)
{
    uint64_t word;
    std::memcpy(&word, at, 8);
    return word;
}

// Whether a word of eight characters holds anything but decimal digits: a byte below '0'
// borrows into its top bit, one above '9' carries into it; the first such byte gets no borrow
// or carry from those before it.
bool HasNonDigit(uint64_t bytes)
{
    return ((bytes - 0x3030303030303030u) | (bytes + 0x4646464646464646u)) & 0x8080808080808080u;
}

// Whether all count bytes at text are decimal digits but a point at offset point (count when
// there is none). Eight at a time on a little-endian machine, the last word read where it ends:
// the bytes from text - before on may be read, and those not asked about count as digits, as
// does the point.
bool AllDigits(const char* text, size_t count, size_t before, size_t point)
{
    size_t at = 0;
    if constexpr (kLittleEndian) {
        // The word at the offset (which may be below 0, down to -before), the point in it made
        // a '0'.
        const auto word = [&](std::ptrdiff_t offset) {
            uint64_t bytes = LoadWord(text + offset);
            const std::ptrdiff_t inWord = static_cast<std::ptrdiff_t>(point) - offset;
            if (inWord >= 0 && inWord < 8)
                bytes ^= uint64_t{'.' ^ '0'} << (8 * inWord);
            return bytes;
        };
        for (; at + 8 <= count; at += 8) {
            if (HasNonDigit(word(static_cast<std::ptrdiff_t>(at))))
                return false;
        }
        const size_t rest = count - at;
        if (rest == 0)
            return true;
        if (before + count >= 8) {
            const uint64_t asked = ~uint64_t{0} << (8 * (8 - rest));
            return !HasNonDigit((word(static_cast<std::ptrdiff_t>(count) - 8) & asked) | (0x3030303030303030u & ~asked));
        }
    }
    for (; at < count; ++at) {
        if (at != point && static_cast<unsigned char>(text[at] - '0') > 9)
            return false;
    }
    return true;
}

// Takes the operand form of a text that may be a decimal, its characters not yet checked to be
// digits: false for a null text, one over the limit or a point alone (out is then not all
// set). Every character that the form leaves out is a zero, the sign or the first point.
[[gnu::always_inline]] inline bool SplitOperand(const char* text, Operand& out)
{
    if (text == nullptr)
        return false;
    const char* start = text;
    out.negative = *start == '-';
    if (out.negative)
        ++start;
    const size_t length = std::strlen(start);
    if (length > KIV_DECIMAL_MAX_OPERAND)
        return false;
    const char* const end = start + length;
    const char* point = static_cast<const char*>(std::memchr(start, '.', length));
    const char* const integerEnd = point != nullptr ? point : end;
    if (point != nullptr && length == 1)
        return false;
    out.magnitude = start;
    out.length = static_cast<int>(length);
    out.pointAt = static_cast<int>(integerEnd - start);
    const char* i = start;
    while (i < integerEnd && *i == '0')
        ++i;
    out.integer = i;
    out.integerLength = static_cast<int>(integerEnd - i);
    out.fraction = kZeroDigit;
    out.fractionLength = 1;
    if (point != nullptr) {
        const char* fractionEnd = end;
        while (fractionEnd > point + 1 && fractionEnd[-1] == '0')
            --fractionEnd;
        if (fractionEnd > point + 1) {
            out.fraction = point + 1;
            out.fractionLength = static_cast<int>(fractionEnd - point - 1);
        }
    }
    return true;
}

// Validates a decimal text and takes its operand form.
bool ReadOperand(const char* text, Operand& out)
{
    return SplitOperand(text, out) &&
           AllDigits(out.magnitude, static_cast<size_t>(out.length), out.negative ? 1 : 0, static_cast<size_t>(out.pointAt));
}

const char* DecimalText(const KivValueStruct* value)
{
    return value != nullptr && value->dataType == KIV_DATA_TYPE_DECIMAL ? value->u.decimalVal : nullptr;
}

bool ReadValue(const KivValueStruct* value, Operand& out) { return ReadOperand(DecimalText(value), out); }

// A result text being built.
class TextOut
{
public:
    void Add(char c) { m_text[m_length++] = c; }
    void Add(const char* digits, int count)
    {
        std::memcpy(m_text + m_length, digits, static_cast<size_t>(count));
        m_length += count;
    }
    void AddZeros(int count)
    {
        std::memset(m_text + m_length, '0', static_cast<size_t>(count));
        m_length += count;
    }
    const char* Text() const { return m_text; }
    int Length() const { return m_length; }
    void Truncate(int length) { m_length = length; }

private:
    char m_text[kMaxTextLength];
    int m_length = 0;
};

int Store(KivValueStruct* result, const char* text, size_t length)
{
    char* copy = KivHeapStrNDup(text, length);
    if (copy == nullptr)
        return KIV_MSG_NO_MEMORY;
    result->u.decimalVal = copy;
    result->dataType = KIV_DATA_TYPE_DECIMAL;
    return 0;
}

int Store(KivValueStruct* result, const TextOut& text)
{
    return Store(result, text.Text(), static_cast<size_t>(text.Length()));
}

// Writes the operand's own form: ".0" for zero, "12.5", ".25".
void AddOperand(TextOut& out, const Operand& x)
{
    out.Add(x.integer, x.integerLength);
    out.Add('.');
    out.Add(x.fraction, x.fractionLength);
}

int FractionDigit(const Operand& x, int k) { return k < x.fractionLength ? x.fraction[k] - '0' : 0; }
int IntegerDigit(const Operand& x, int fromRight)
{
    return fromRight < x.integerLength ? x.integer[x.integerLength - 1 - fromRight] - '0' : 0;
}

int CompareMagnitudes(const Operand& x, const Operand& y)
{
    if (x.integerLength != y.integerLength)
        return x.integerLength < y.integerLength ? -1 : 1;
    const int integer = std::memcmp(x.integer, y.integer, static_cast<size_t>(x.integerLength));
    if (integer != 0)
        return integer < 0 ? -1 : 1;
    const int fraction = std::max(x.fractionLength, y.fractionLength);
    for (int k = 0; k < fraction; ++k) {
        const int dx = FractionDigit(x, k);
        const int dy = FractionDigit(y, k);
        if (dx != dy)
            return dx < dy ? -1 : 1;
    }
    return 0;
}

bool SumFits(const Operand& x, const Operand& y)
{
    return std::max(x.integerLength, y.integerLength) + std::max(x.fractionLength, y.fractionLength)
        <= KIV_DECIMAL_MAX_OPERAND;
}

// Eight digit characters as a word of digit values, the last character in the lowest byte;
// and back.
uint64_t LoadDigits(const char* text)
{
    uint64_t word;
    std::memcpy(&word, text, 8);
    if constexpr (kLittleEndian)
        word = __builtin_bswap64(word);
    return word - 0x3030303030303030u;
}

void StoreDigits(char* text, uint64_t word)
{
    word += 0x3030303030303030u;
    if constexpr (kLittleEndian)
        word = __builtin_bswap64(word);
    std::memcpy(text, &word, 8);
}

// The digits of |x| placed for a sum: integer digits ending integerEnd places in, fraction
// digits after them, '0' everywhere else in the length given.
void PlaceDigits(char* text, int length, int integerEnd, const Operand& x)
{
    std::memset(text, '0', static_cast<size_t>(length));
    std::memcpy(text + integerEnd - x.integerLength, x.integer, static_cast<size_t>(x.integerLength));
    std::memcpy(text + integerEnd, x.fraction, static_cast<size_t>(x.fractionLength));
}

// |x| + |y| into out, fraction as long as the longer one.
void AddMagnitudes(TextOut& out, const Operand& x, const Operand& y)
{
    const int fraction = std::max(x.fractionLength, y.fractionLength);
    const int integer = std::max(x.integerLength, y.integerLength);
    // Eight digits a word, from the right; the leading places of the first word stay zero but
    // for a carry.
    const int length = (integer + fraction + 7) / 8 * 8;
    const int lead = length - integer - fraction;
    char a[kMaxSumDigits];
    char b[kMaxSumDigits];
    char sum[kMaxSumDigits];
    PlaceDigits(a, length, lead + integer, x);
    PlaceDigits(b, length, lead + integer, y);
    bool carry = false;
    for (int at = length - 8; at >= 0; at -= 8) {
        // Each byte sums to at most 19; with 246 more, those of 10 and above pass a carry on
        // to the next byte and keep their last digit; the others take the 246 back.
        const uint64_t digits = LoadDigits(a + at) + LoadDigits(b + at) + (carry ? 1 : 0);
        uint64_t biased;
        carry = __builtin_add_overflow(digits, 0xF6F6F6F6F6F6F6F6u, &biased);
        const uint64_t below10 = (biased >> 7) & 0x0101010101010101u;
        StoreDigits(sum + at, biased - below10 * 0xF6);
    }
    if (carry)
        out.Add('1');
    const int start = !carry && lead > 0 && sum[lead - 1] != '0' ? lead - 1 : lead;
    out.Add(sum + start, lead + integer - start);
    out.Add('.');
    out.Add(sum + lead + integer, fraction);
}

// |x| - |y| into out, for |x| >= |y|; no leading zeros before the point.
void SubtractMagnitudes(TextOut& out, const Operand& x, const Operand& y)
{
    const int fraction = std::max(x.fractionLength, y.fractionLength);
    const int integer = x.integerLength;
    char digits[2 * KIV_DECIMAL_MAX_OPERAND + 2];
    int position = integer + fraction;
    int borrow = 0;
    for (int k = fraction - 1; k >= 0; --k) {
        int d = FractionDigit(x, k) - FractionDigit(y, k) - borrow;
        borrow = d < 0;
        digits[--position] = static_cast<char>('0' + d + 10 * borrow);
    }
    for (int k = 0; k < integer; ++k) {
        int d = IntegerDigit(x, k) - IntegerDigit(y, k) - borrow;
        borrow = d < 0;
        digits[--position] = static_cast<char>('0' + d + 10 * borrow);
    }
    int start = 0;
    while (start < integer && digits[start] == '0')
        ++start;
    out.Add(digits + start, integer - start);
    out.Add('.');
    out.Add(digits + integer, fraction);
}

// Signed sum of x and y (the signs are the operands' own).
void AddSigned(TextOut& out, const Operand& x, const Operand& y)
{
    if (x.negative == y.negative) {
        if (x.negative)
            out.Add('-');
        AddMagnitudes(out, x, y);
        return;
    }
    const Operand& positive = x.negative ? y : x;
    const Operand& negative = x.negative ? x : y;
    if (CompareMagnitudes(positive, negative) >= 0) {
        SubtractMagnitudes(out, positive, negative);
    } else {
        out.Add('-');
        SubtractMagnitudes(out, negative, positive);
    }
}

// ---- Limbs: little-endian base 10^9 ----

constexpr uint32_t kPowersOfTen[kLimbDigits] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// The number that eight digit characters stand for, loaded as a little-endian word: pairs, then
// fours, then the eight.
uint32_t EightDigits(uint64_t bytes)
{
    bytes -= 0x3030303030303030u;
    bytes = bytes * 10 + (bytes >> 8);
    bytes = ((bytes & 0x000000FF000000FFu) * (100 + (1000000ull << 32)) +
             ((bytes >> 16) & 0x000000FF000000FFu) * (1 + (10000ull << 32))) >>
            32;
    return static_cast<uint32_t>(bytes);
}

// The readers of limbs below take the digits of an operand split but not checked, and set
// nonDigit when a character they read is no digit.

// The number that count digits (at most nine) stand for.
uint32_t ReadDigits(const char* digits, int count, bool& nonDigit)
{
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        const uint32_t digit = static_cast<unsigned char>(digits[i]) - uint32_t{'0'};
        nonDigit |= digit > 9;
        value = value * 10 + digit;
    }
    return value;
}

// The number that a digit and a word of eight digits after it stand for.
[[gnu::always_inline]] inline uint32_t ReadNine(char first, uint64_t eight, bool& nonDigit)
{
    const uint32_t digit = static_cast<unsigned char>(first) - uint32_t{'0'};
    nonDigit |= HasNonDigit(eight) | (digit > 9);
    return digit * 100000000u + EightDigits(eight);
}

// The number that nine digits stand for.
[[gnu::always_inline]] inline uint32_t ReadLimb(const char* digits, bool& nonDigit)
{
    if constexpr (kLittleEndian)
        return ReadNine(digits[0], LoadWord(digits + 1), nonDigit);
    else
        return ReadDigits(digits, kLimbDigits, nonDigit);
}

// The number that nine digits stand for of which the first integerDigits (1 to 8) stand before
// a point and the others after it, in a text (little-endian): the words on both sides of the
// point joined.
[[gnu::always_inline]] inline uint32_t ReadLimbAcrossPoint(const char* digits, int integerDigits, bool& nonDigit)
{
    const uint64_t before = LoadWord(digits + 1);
    const uint64_t after = LoadWord(digits + 2);
    const uint64_t low = (uint64_t{1} << (8 * (integerDigits - 1))) - 1;
    return ReadNine(digits[0], (before & low) | (after & ~low), nonDigit);
}

// The number that the first count (1 to 8) of eight characters of a text stand for
// (little-endian): the digits moved to the end of the word, zeros before them.
[[gnu::always_inline]] inline uint32_t ReadShortDigits(const char* digits, int count, bool& nonDigit)
{
    const int shift = 8 * (kLimbDigits - 1 - count);
    const uint64_t zeros = shift == 0 ? 0 : 0x3030303030303030u >> (64 - shift);
    const uint64_t word = LoadWord(digits) << shift | zeros;
    nonDigit |= HasNonDigit(word);
    return EightDigits(word);
}

// The number that the digits at places start to end (end not included) of |x| without its
// point stand for: its integer digits, then its fraction digits, zeros before the first.
uint32_t ReadCoefficientDigits(const Operand& x, int start, int end, bool& nonDigit)
{
    uint32_t limb = 0;
    const auto add = [&](char c) {
        const uint32_t digit = static_cast<unsigned char>(c) - uint32_t{'0'};
        nonDigit |= digit > 9;
        limb = limb * 10 + digit;
    };
    for (int k = std::max(start, 0); k < std::min(end, x.integerLength); ++k)
        add(x.integer[k]);
    for (int k = std::max(start, x.integerLength); k < end; ++k)
        add(x.fraction[k - x.integerLength]);
    return limb;
}

// The limbs of the integer |x| × 10^(x's fraction digits + zeros), without high zero limbs (none
// for zero); the count, or -1 when x's text holds anything but digits and its point (x is split
// but not checked: every character that its operand form leaves out is valid).
[[gnu::always_inline]] inline int ReadLimbs(const Operand& x, int zeros, uint32_t* limbs)
{
    // The zeros: whole limbs of them at the low end; the others follow the digits in the limbs.
    int count = 0;
    for (; count < zeros / kLimbDigits; ++count)
        limbs[count] = 0;
    const int digits = x.integerLength + x.fractionLength;
    const int integer = x.integerLength;
    bool nonDigit = false;
    // Each limb straight from the operand's text, from its end, a word at a time where the
    // text has the characters for that: nine digits together in the fraction, the ones on both
    // sides of the point, nine together in the integer part, the top one's with zeros before
    // them. Digit by digit for the lowest limb when zeros follow the digits in it, and where
    // the text has no point or the number is short.
    int end = digits + zeros % kLimbDigits;
    if (end > digits) {
        limbs[count++] = ReadCoefficientDigits(x, end - kLimbDigits, digits, nonDigit) * kPowersOfTen[end - digits];
        end -= kLimbDigits;
    }
    for (; end > 0 && end - kLimbDigits >= integer; end -= kLimbDigits)
        limbs[count++] = ReadLimb(x.fraction + (end - kLimbDigits - integer), nonDigit);
    if (end > 0 && end > integer) {
        const int start = end - kLimbDigits;
        const bool aroundPoint = x.fraction == x.integer + integer + 1;
        limbs[count++] = kLittleEndian && start >= 0 && aroundPoint
            ? ReadLimbAcrossPoint(x.integer + start, integer - start, nonDigit)
            : ReadCoefficientDigits(x, start, end, nonDigit);
        end -= kLimbDigits;
    }
    for (; end >= kLimbDigits; end -= kLimbDigits)
        limbs[count++] = ReadLimb(x.integer + end - kLimbDigits, nonDigit);
    if (end > 0)
        limbs[count++] = kLittleEndian && x.magnitude + x.length - x.integer >= 7 ? ReadShortDigits(x.integer, end, nonDigit)
                                                                                   : ReadDigits(x.integer, end, nonDigit);
    if (nonDigit)
        return -1;
    while (count > 0 && limbs[count - 1] == 0)
        --count;
    return count;
}

// The digits of two numbers below 10^4, the first in the low 32 bits of fours, as the bytes of a
// word in the order they are written (little-endian): four pairs in 16-bit lanes, then eight
// digits in bytes, each step dividing every lane at once by a multiplication and a shift.
[[gnu::always_inline]] inline uint64_t FoursText(uint64_t fours)
{
    const uint64_t hundreds = (fours * 10486u >> 20) & 0x0000007F0000007Fu;
    const uint64_t pairs = hundreds | (fours - hundreds * 100u) << 16;
    const uint64_t tens = (pairs * 103u >> 10) & 0x000F000F000F000Fu;
    return (tens | (pairs - tens * 10u) << 8) + 0x3030303030303030u;
}

// The eight digits of a number below 10^8, as FoursText gives them.
[[gnu::always_inline]] inline uint64_t EightDigitsText(uint32_t eight)
{
    return FoursText(eight / 10000u | uint64_t{eight % 10000u} << 32);
}

// A limb's first digit, and the text of its other eight as FoursText gives it: the first digit
// and the first five are both divided off the limb itself, so that neither waits for the other.
[[gnu::always_inline]] inline uint64_t SplitLimbText(uint32_t limb, char& first)
{
    const uint32_t digit = limb / 100000000u;
    const uint32_t five = limb / 10000u;
    first = static_cast<char>('0' + digit);
    return FoursText((five - digit * 10000u) | uint64_t{limb - five * 10000u} << 32);
}

// The nine digits of a limb, leading zeros included.
[[gnu::always_inline]] inline void PutLimb(char* out, uint32_t limb)
{
    if constexpr (kLittleEndian) {
        const uint64_t text = SplitLimbText(limb, out[0]);
        std::memcpy(out + 1, &text, 8);
    } else {
        out[0] = static_cast<char>('0' + limb / 100000000u);
        uint32_t eight = limb % 100000000u;
        for (int k = kLimbDigits - 1; k >= 1; --k, eight /= 10)
            out[k] = static_cast<char>('0' + eight % 10);
    }
}

#if defined(__SSE2__)
// The eight digits of a number below 10^8 in the 16-bit lanes of a vector, the first in the
// lowest: its two fours each in four lanes, divided there at once by 1000, 100, 10 and 1 (a
// multiplication that keeps the high half, on four times the number for the precision, then
// one by a power of two that shifts), less ten times the lane before.
[[gnu::always_inline]] inline __m128i EightDigitLanes(uint32_t eight)
{
    const uint32_t high = eight / 10000u;
    const uint32_t low = eight - high * 10000u;
    const __m128i pair = _mm_cvtsi32_si128(static_cast<int>(high | low << 16));
    const __m128i twice = _mm_unpacklo_epi16(pair, pair);
    const __m128i fours = _mm_slli_epi16(_mm_unpacklo_epi32(twice, twice), 2);
    const __m128i divisors = _mm_setr_epi16(8389, 5243, 3277, -32768, 8389, 5243, 3277, -32768);
    const __m128i shifts = _mm_setr_epi16(128, 2048, -32768, -32768, 128, 2048, -32768, -32768);
    const __m128i quotients = _mm_mulhi_epu16(_mm_mulhi_epu16(fours, divisors), shifts);
    return _mm_sub_epi16(quotients, _mm_slli_epi64(_mm_mullo_epi16(quotients, _mm_set1_epi16(10)), 16));
}
#endif

// The nine digits of each of count limbs from limbs[top] down; where they end. Two limbs at a
// time in a vector where there is one.
[[gnu::always_inline]] inline char* PutLimbRun(char* out, const uint32_t* limbs, int top, int count)
{
    int i = top;
#if defined(__SSE2__)
    for (; i > top - count + 1; i -= 2, out += 2 * kLimbDigits) {
        const uint32_t firstDigit = limbs[i] / 100000000u;
        const uint32_t secondDigit = limbs[i - 1] / 100000000u;
        const __m128i digits = _mm_packus_epi16(EightDigitLanes(limbs[i] - firstDigit * 100000000u),
                                                EightDigitLanes(limbs[i - 1] - secondDigit * 100000000u));
        const __m128i text = _mm_add_epi8(digits, _mm_set1_epi8('0'));
        out[0] = static_cast<char>('0' + firstDigit);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 1), text);
        out[kLimbDigits] = static_cast<char>('0' + secondDigit);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + kLimbDigits + 1), _mm_srli_si128(text, 8));
    }
#endif
    for (; i > top - count; --i, out += kLimbDigits)
        PutLimb(out, limbs[i]);
    return out;
}

// The number of digits of a limb without its leading zeros (at least one).
int LimbDigits(uint32_t limb)
{
    int digits = 1;
    for (int k = 1; k < kLimbDigits; ++k)
        digits += limb >= kPowersOfTen[k] ? 1 : 0;
    return digits;
}

// The digits of a limb without its leading zeros; where they end. Up to eight bytes from out
// on are written.
char* PutTopLimb(char* out, uint32_t limb, int digits)
{
    if (digits == kLimbDigits) {
        PutLimb(out, limb);
    } else if constexpr (kLittleEndian) {
        // Fewer than nine digits: the limb is below 10^8.
        const uint64_t text = EightDigitsText(limb) >> (8 * (kLimbDigits - 1 - digits));
        std::memcpy(out, &text, 8);
    } else {
        char nine[kLimbDigits];
        PutLimb(nine, limb);
        std::memcpy(out, nine + kLimbDigits - digits, static_cast<size_t>(digits));
    }
    return out + digits;
}

// The nine digits of a limb with a point after the first before (1 to 8) of them: ten bytes.
void PutLimbWithPoint(char* out, uint32_t limb, int before)
{
    if constexpr (kLittleEndian) {
        // The digits after the first: those before the point in their places, the point, and
        // the others a byte on.
        const uint64_t text = SplitLimbText(limb, out[0]);
        const int shift = 8 * (before - 1);
        const uint64_t kept = (uint64_t{1} << shift) - 1;
        const uint64_t moved = before == kLimbDigits - 1 ? 0 : ~((uint64_t{1} << (shift + 8)) - 1);
        const uint64_t word = (text & kept) | uint64_t{'.'} << shift | ((text << 8) & moved);
        std::memcpy(out + 1, &word, 8);
        out[9] = static_cast<char>(text >> 56);
    } else {
        char nine[kLimbDigits];
        PutLimb(nine, limb);
        std::memcpy(out, nine, static_cast<size_t>(before));
        out[before] = '.';
        std::memcpy(out + before + 1, nine + before, static_cast<size_t>(kLimbDigits - before));
    }
}

// The text of the number on the limbs with places fraction digits: '-' when negative, its
// integer digits (none below one), the point and the places.
struct ScaledText {
    int topDigits = 0;
    int digits = 0;
    int integerDigits = 0;
    int length = 0;

    ScaledText(bool negative, const uint32_t* limbs, int count, int places)
    {
        topDigits = count > 0 ? LimbDigits(limbs[count - 1]) : 0;
        digits = count > 0 ? kLimbDigits * (count - 1) + topDigits : 0;
        integerDigits = std::max(digits - places, 0);
        length = (negative ? 1 : 0) + integerDigits + 1 + places;
    }
};

// Writes that text into a block that has room for a limb past its end: the digits in whole
// limbs straight into place, with the point between them.
void WriteScaled(char* text, const ScaledText& shape, bool negative, const uint32_t* limbs, int count, int places)
{
    const int sign = negative ? 1 : 0;
    const int integerDigits = shape.integerDigits;
    const int topDigits = shape.topDigits;
    text[0] = '-';
    char* at = text + sign;
    if (integerDigits == 0) {
        *at++ = '.';
        std::memset(at, '0', static_cast<size_t>(places - shape.digits));
        at += places - shape.digits;
    }
    if (count > 0)
        at = PutTopLimb(at, limbs[count - 1], topDigits);
    if (integerDigits > 0 && integerDigits < topDigits) {
        // The point inside the top limb: the other limbs after it, and the digits after the
        // point moved over for it.
        for (int i = count - 2; i >= 0; --i, at += kLimbDigits)
            PutLimb(at, limbs[i]);
        char* point = text + sign + integerDigits;
        std::memmove(point + 1, point, static_cast<size_t>(places));
        *point = '.';
    } else {
        int i = count - 2;
        if (integerDigits > 0) {
            // The limbs before the point, then the point after them or inside the next one.
            const int before = std::min(i + 1, (integerDigits - topDigits) / kLimbDigits);
            at = PutLimbRun(at, limbs, i, before);
            i -= before;
            const int written = topDigits + kLimbDigits * before;
            if (i >= 0 && integerDigits > written) {
                PutLimbWithPoint(at, limbs[i--], integerDigits - written);
                at += kLimbDigits + 1;
            } else {
                *at++ = '.';
            }
        }
        PutLimbRun(at, limbs, i, i + 1);
    }
    text[shape.length] = '\0';
}

void SetDecimalText(KivValueStruct* result, char* text)
{
    result->u.decimalVal = text;
    result->dataType = KIV_DATA_TYPE_DECIMAL;
}

// Stores the number on the limbs with places fraction digits as the result's text.
// KIV_DECIMAL_ERROR_INVALID for more than maxIntegerDigits integer digits.
int StoreScaled(KivValueStruct* result, bool negative, const uint32_t* limbs, int count, int places,
                int maxIntegerDigits)
{
    const ScaledText shape(negative, limbs, count, places);
    if (shape.integerDigits > maxIntegerDigits)
        return KIV_DECIMAL_ERROR_INVALID;
    char* text = static_cast<char*>(KivHeapAllocUnfilled(static_cast<size_t>(shape.length + kLimbDigits)));
    if (text == nullptr)
        return KIV_MSG_NO_MEMORY;
    WriteScaled(text, shape, negative, limbs, count, places);
    SetDecimalText(result, text);
    return 0;
}

// The product of two numbers of at most four limbs each, with every loop unrolled: the columns
// stay in registers, below 4 × 10^18 with the carry into them.
void MultiplyFourLimbs(const uint32_t* x, int xCount, const uint32_t* y, int yCount, uint32_t* product)
{
    uint64_t a[4];
    uint64_t b[4];
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
        a[i] = i < xCount ? x[i] : 0;
        b[i] = i < yCount ? y[i] : 0;
    }
    uint64_t columns[8] = {};
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
#pragma GCC unroll 4
        for (int j = 0; j < 4; ++j)
            columns[i + j] += a[i] * b[j];
    }
    // The carries in two rounds in which no column waits for another: each column is split
    // into a limb and a carry below 4 × 10^9 that goes to the next, and each sum into a limb
    // and a carry of at most 4. A limb may then reach the base, which passes one on in turn,
    // as seldom as a limb ends within four units of it.
    uint64_t sums[8];
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k) {
        const uint64_t high = columns[k] / kBase;
        sums[k] = columns[k] - high * kBase;
        columns[k] = high;
    }
#pragma GCC unroll 8
    for (int k = 7; k > 0; --k)
        sums[k] += columns[k - 1];
    uint32_t reached = 0;
    uint64_t carry = 0;
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k) {
        const uint64_t high = sums[k] / kBase;
        const uint32_t limb = static_cast<uint32_t>(sums[k] - high * kBase + carry);
        product[k] = limb;
        reached |= limb >= kBase;
        carry = high;
    }
    if (reached != 0) [[unlikely]] {
        for (int k = 0; k < 7; ++k) {
            const bool over = product[k] >= kBase;
            product[k] -= over ? kBase : 0;
            product[k + 1] += over ? 1 : 0;
        }
    }
}

int MultiplyLimbs(const uint32_t* x, int xCount, const uint32_t* y, int yCount, uint64_t* columns, uint32_t* product)
{
    if (xCount == 0 || yCount == 0)
        return 0;
    if (xCount <= 4 && yCount <= 4) {
        MultiplyFourLimbs(x, xCount, y, yCount, product);
        // The top limbs are not zero: the product has all their limbs but one, or all of them.
        const int most = xCount + yCount;
        return product[most - 1] == 0 ? most - 1 : most;
    }
    // Every product into its column first: a column holds at most min(xCount, yCount) products
    // below 10^18, at most seven for operands within the limit, so that a column and the carry
    // into it stay below 2^64.
    const int count = xCount + yCount;
    std::fill_n(columns, count, uint64_t{0});
    for (int i = 0; i < xCount; ++i) {
        for (int j = 0; j < yCount; ++j)
            columns[i + j] += uint64_t{x[i]} * y[j];
    }
    uint64_t carry = 0;
    for (int k = 0; k < count; ++k) {
        const uint64_t column = columns[k] + carry;
        carry = column / kBase;
        product[k] = static_cast<uint32_t>(column - carry * kBase);
    }
    int used = count;
    while (used > 0 && product[used - 1] == 0)
        --used;
    return used;
}

// r[0 .. n] -= factor × v (factor below the base), where it may go below zero; the borrow out of
// the top limb (0 or more). Each limb takes 10^18 more than it gives, which keeps it above zero
// (a product is at most 10^18 - 2 × 10^9 + 1), and passes the units it took on as a debt of at
// most the base to the next limb, so that the limbs do not wait for each other's divisions:
// only a borrow of one passes from limb to limb.
int64_t SubtractMultiple(uint32_t* r, const uint32_t* v, int n, uint64_t factor)
{
    constexpr uint64_t kLent = uint64_t{kBase} * kBase;
    uint64_t debt = 0;
    for (int i = 0; i < n; ++i) {
        const uint64_t lifted = r[i] + kLent - factor * v[i];
        const uint64_t units = lifted / kBase;
        const uint64_t low = lifted - units * kBase;
        const uint64_t borrow = low < debt ? 1 : 0;
        r[i] = static_cast<uint32_t>(low + borrow * kBase - debt);
        debt = kBase - units + borrow;
    }
    const int64_t top = int64_t{r[n]} - static_cast<int64_t>(debt);
    const int64_t borrow = top < 0 ? (-top + int64_t{kBase} - 1) / int64_t{kBase} : 0;
    r[n] = static_cast<uint32_t>(top + borrow * int64_t{kBase});
    return borrow;
}

// r[0 .. n] += v, with the carry out of the top limb dropped.
void AddBack(uint32_t* r, const uint32_t* v, int n)
{
    uint32_t carry = 0;
    for (int i = 0; i < n; ++i) {
        const uint32_t s = r[i] + v[i] + carry;
        carry = s >= kBase ? 1 : 0;
        r[i] = s - carry * kBase;
    }
    r[n] = (r[n] + carry) % kBase;
}

// floor(u / v) into q; v has at least two limbs and no high zero limb. u becomes the remainder
// in place, and has room for m + 1 limbs. Long division in base 10^9: each quotient limb
// is estimated in floating point from the top limbs of the remainder and of the divisor (no
// division instruction, which takes tens of cycles, and no scaling of both sides first). The
// estimate is off by less than 2 × 10^-6 (the limbs left out weigh less than 10^-9, the
// roundings less than 10^-6 of a limb below 10^9); raised by 10^-4, it is the limb or one more,
// which the remainder's borrow shows, so that no step compares the remainder with the divisor.
int DivideLimbs(uint32_t* u, int m, const uint32_t* v, int n, uint32_t* q)
{
    if (m < n)
        return 0;
    const int quotientCount = m - n + 1;
    constexpr double kB = kBase;
    uint32_t* const r = u;
    r[m] = 0;
    // The divisor's top three limbs and the window's top four, in units of the divisor's
    // third limb from the top (a zero limb below a divisor of two): each short of what it
    // stands for by less than one part in 10^18, as the divisor's top limb is not zero.
    const double divisor = (static_cast<double>(v[n - 1]) * kB + v[n - 2]) * kB + (n >= 3 ? v[n - 3] : 0);
    const double reciprocal = 1.0 / divisor;
    const double highReciprocal = kB * kB * reciprocal;
    for (int j = m - n; j >= 0; --j) {
        uint32_t* window = r + j;
        // In two halves, which do not wait for each other, each scaled by the divisor.
        const double high = static_cast<double>(window[n]) * kB + window[n - 1];
        const double low = static_cast<double>(window[n - 2]) * kB + (n >= 3 ? window[n - 3] : 0);
        const double scaled = high * highReciprocal + (low * reciprocal + 1e-4);
        // Below the base, the estimate is a signed number's conversion.
        uint64_t estimate = scaled >= kB ? kBase - 1 : static_cast<uint64_t>(static_cast<int64_t>(scaled));
        if (SubtractMultiple(window, v, n, estimate) != 0) {
            // One too large: the divisor goes back.
            --estimate;
            AddBack(window, v, n);
        }
        q[j] = static_cast<uint32_t>(estimate);
    }
    int count = quotientCount;
    while (count > 0 && q[count - 1] == 0)
        --count;
    return count;
}

// ---- Quotients by a divisor of at most four limbs, in binary ----

using Wide = unsigned __int128;

// The divisors of at most this many limbs are below 10^36 < 2^120.
constexpr int kShortDivisorLimbs = 4;
constexpr uint64_t kBaseSquared = uint64_t{kBase} * kBase;

// (high, low) / divisor for high < divisor, and the remainder: one hardware division where
// there is one for 128 bits by 64.
uint64_t DivideWide(uint64_t high, uint64_t low, uint64_t divisor, uint64_t& remainder)
{
#if defined(__x86_64__)
    uint64_t quotient;
    __asm__("divq %[divisor]" : "=a"(quotient), "=d"(remainder) : [divisor] "rm"(divisor), "a"(low), "d"(high) : "cc");
    return quotient;
#else
    const Wide number = Wide{high} << 64 | low;
    remainder = static_cast<uint64_t>(number % divisor);
    return static_cast<uint64_t>(number / divisor);
#endif
}

// floor((2^192 - 1) / (d1, d0)) - 2^64 for a divisor whose top bit is set: the reciprocal that
// lets three words be divided by two with multiplications only (Moller and Granlund, "Improved
// division by invariant integers", 2011).
uint64_t ReciprocalOfTwoWords(uint64_t d1, uint64_t d0)
{
    uint64_t unused;
    uint64_t v = DivideWide(~d1, ~uint64_t{0}, d1, unused);
    uint64_t p = d1 * v + d0;
    if (p < d0) {
        --v;
        if (p >= d1) {
            --v;
            p -= d1;
        }
        p -= d1;
    }
    const Wide t = Wide{v} * d0;
    const uint64_t t1 = static_cast<uint64_t>(t >> 64);
    p += t1;
    if (p < t1) {
        --v;
        if (p > d1 || (p == d1 && static_cast<uint64_t>(t) >= d0))
            --v;
    }
    return v;
}

// (n2, n1, n0) / d for (n2, n1) < d, d's top bit set and reciprocal its ReciprocalOfTwoWords:
// the quotient word, and the remainder in place of (n1, n0).
uint64_t DivideThreeByTwo(uint64_t n2, Wide& n10, Wide d, uint64_t reciprocal)
{
    const uint64_t d1 = static_cast<uint64_t>(d >> 64);
    const uint64_t d0 = static_cast<uint64_t>(d);
    const uint64_t n1 = static_cast<uint64_t>(n10 >> 64);
    const Wide estimate = Wide{n2} * reciprocal + (Wide{n2} << 64 | n1);
    uint64_t q = static_cast<uint64_t>(estimate >> 64);
    const uint64_t fraction = static_cast<uint64_t>(estimate);
    // The two words of n - q d, from the top word of q d and the whole of q d0.
    const uint64_t r1 = n1 - d1 * q;
    Wide r = (Wide{r1} << 64 | static_cast<uint64_t>(n10)) - d - Wide{d0} * q;
    ++q;
    if (static_cast<uint64_t>(r >> 64) >= fraction) {
        --q;
        r += d;
    }
    if (r >= d) {
        ++q;
        r -= d;
    }
    n10 = r;
    return q;
}

// Stores a step's quotient below 10^(9 limbs) as its limbs from q on.
void PutQuotientStep(uint32_t* q, int limbs, uint64_t quotient)
{
    if (limbs == 2) {
        const uint64_t high = quotient / kBase;
        q[1] = static_cast<uint32_t>(high);
        q[0] = static_cast<uint32_t>(quotient - high * kBase);
    } else {
        q[0] = static_cast<uint32_t>(quotient);
    }
}

// floor(u / v) into q, for v of one to four limbs without a high zero limb; the count of
// quotient limbs. Long division in steps of two limbs (one limb first when m is odd), with the
// divisor and the remainder held as binary numbers: each step divides remainder × 10^18 plus
// the next two limbs, which is below divisor × 10^18, so that its quotient is two limbs. A
// divisor below 2^64 takes one hardware division a step; a larger one is shifted until its top
// bit is set, and each step divides three words by its two with its reciprocal.
int DivideByShortDivisor(const uint32_t* u, int m, const uint32_t* v, int n, uint32_t* q)
{
    if (m < n)
        return 0;
    Wide divisor = 0;
    for (int k = n - 1; k >= 0; --k)
        divisor = divisor * kBase + v[k];
    int i = m - (m % 2 == 1 ? 1 : 2);
    const auto chunk = [&](int at, int limbs) {
        return limbs == 2 ? uint64_t{u[at + 1]} * kBase + u[at] : uint64_t{u[at]};
    };
    if (divisor >> 64 == 0) {
        const uint64_t d = static_cast<uint64_t>(divisor);
        uint64_t remainder = 0;
        for (int limbs = m - i; i >= 0; i -= 2, limbs = 2) {
            const Wide number = Wide{remainder} * (limbs == 2 ? kBaseSquared : kBase) + chunk(i, limbs);
            const uint64_t quotient =
                DivideWide(static_cast<uint64_t>(number >> 64), static_cast<uint64_t>(number), d, remainder);
            PutQuotientStep(q + i, limbs, quotient);
        }
    } else {
        const int shift = std::countl_zero(static_cast<uint64_t>(divisor >> 64));
        const Wide d = divisor << shift;
        const uint64_t reciprocal = ReciprocalOfTwoWords(static_cast<uint64_t>(d >> 64), static_cast<uint64_t>(d));
        // The first step's number is below 10^18 < 2^64 <= divisor: its quotient is 0.
        Wide remainder = Wide{chunk(i, m - i)} << shift;
        PutQuotientStep(q + i, m - i, 0);
        for (i -= 2; i >= 0; i -= 2) {
            // remainder × 10^18 + the chunk, shifted as the divisor is: three words.
            const Wide low = Wide{static_cast<uint64_t>(remainder)} * kBaseSquared;
            const Wide high = Wide{static_cast<uint64_t>(remainder >> 64)} * kBaseSquared;
            const Wide added = Wide{chunk(i, 2)} << shift;
            // Below 2^124 and 2^123: the sum does not carry out.
            const Wide sum = low + added;
            const Wide top = high + (sum >> 64);
            Wide rest = top << 64 | static_cast<uint64_t>(sum);
            PutQuotientStep(q + i, 2, DivideThreeByTwo(static_cast<uint64_t>(top >> 64), rest, d, reciprocal));
            remainder = rest;
        }
    }
    int count = m;
    while (count > 0 && q[count - 1] == 0)
        --count;
    return count;
}

bool StartArithmetic(const KivValueStruct* a, const KivValueStruct* b, KivValueStruct* result, Operand& x,
                     Operand& y)
{
    if (a == nullptr || b == nullptr || result == nullptr)
        return false;
    result->dataType = KIV_DATA_TYPE_NULL;
    return ReadValue(a, x) && ReadValue(b, y);
}

// As StartArithmetic, for a caller whose ReadLimbs checks the operands' digits.
bool StartLimbArithmetic(const KivValueStruct* a, const KivValueStruct* b, KivValueStruct* result, Operand& x,
                         Operand& y)
{
    if (a == nullptr || b == nullptr || result == nullptr)
        return false;
    result->dataType = KIV_DATA_TYPE_NULL;
    return SplitOperand(DecimalText(a), x) && SplitOperand(DecimalText(b), y);
}

int RoundOperand(const Operand& x, uint32_t places, KivValueStruct* result)
{
    if (places > kMaxRoundPlaces)
        return KIV_DECIMAL_ERROR_INVALID;
    char halfDigits[kMaxRoundPlaces + 1];
    std::memset(halfDigits, '0', places);
    halfDigits[places] = '5';
    Operand half;
    half.integerLength = 0;
    half.fraction = halfDigits;
    half.fractionLength = static_cast<int>(places) + 1;
    Operand magnitude = x;
    magnitude.negative = false;
    if (!SumFits(magnitude, half))
        return KIV_DECIMAL_ERROR_INVALID;
    TextOut sum;
    if (x.negative)
        sum.Add('-');
    const int start = sum.Length();
    AddMagnitudes(sum, magnitude, half);
    const char* point = static_cast<const char*>(std::memchr(sum.Text() + start, '.', static_cast<size_t>(sum.Length() - start)));
    const int pointAt = static_cast<int>(point - sum.Text());
    sum.Truncate(places == 0 ? pointAt : pointAt + 1 + static_cast<int>(places));
    if (sum.Length() == start)
        sum.Add('0');
    return Store(result, sum);
}

// ---- Conversions ----

int32_t ToInt32(const Operand& x)
{
    if (x.integerLength > 10)
        return x.negative ? INT32_MIN : INT32_MAX;
    int64_t magnitude = 0;
    for (int i = 0; i < x.integerLength; ++i)
        magnitude = magnitude * 10 + (x.integer[i] - '0');
    const int64_t value = x.negative ? -magnitude : magnitude;
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

bool IsIntegerLike(uint32_t type)
{
    return type == KIV_DATA_TYPE_INTEGER || type == KIV_DATA_TYPE_ENUM || type == KIV_DATA_TYPE_TIME
        || type == KIV_DATA_TYPE_DATE || type == KIV_DATA_TYPE_TIME_OF_DAY;
}

// The override texts ever set live on, so a pointer handed out stays valid.
std::mutex g_overrideMutex;
std::set<std::string>* g_overrideTexts = nullptr;
std::atomic<const char*> g_override{nullptr};

// A character text (maybe with an exponent) as a decimal into to.
int ConvertCharacter(const char* text, KivValueStruct* to)
{
    if (text == nullptr || std::strlen(text) > kMaxCharacterText)
        return KIV_DECIMAL_ERROR_INVALID;
    std::string number = text;
    if (const char* override = g_override.load()) {
        const size_t length = std::strlen(override);
        for (size_t at = number.find(override); at != std::string::npos; at = number.find(override, at + 1))
            number.replace(at, length, ".");
    }
    size_t exponentAt = number.find('e');
    if (exponentAt == std::string::npos)
        exponentAt = number.find('E');
    if (exponentAt == std::string::npos) {
        Operand check;
        if (!ReadOperand(number.c_str(), check))
            return KIV_DECIMAL_ERROR_INVALID;
        return Store(to, number.c_str(), number.size());
    }
    const char* exponentText = number.c_str() + exponentAt + 1;
    const bool negative = *exponentText == '-';
    if (*exponentText == '-' || *exponentText == '+')
        ++exponentText;
    if (*exponentText == '\0' || std::strspn(exponentText, "0123456789") != std::strlen(exponentText))
        return KIV_DECIMAL_ERROR_INVALID;
    const int32_t exponent = OSAtoi32(exponentText);
    if (exponent > kMaxExponent)
        return KIV_DECIMAL_ERROR_INVALID;
    number.resize(exponentAt);
    std::string factor = "1";
    if (negative && exponent > 0)
        factor = "0." + std::string(static_cast<size_t>(exponent - 1), '0') + "1";
    else
        factor += std::string(static_cast<size_t>(exponent), '0');
    KivValueStruct mantissa{};
    mantissa.dataType = KIV_DATA_TYPE_DECIMAL;
    mantissa.u.decimalVal = number.data();
    KivValueStruct scale{};
    scale.dataType = KIV_DATA_TYPE_DECIMAL;
    scale.u.decimalVal = factor.data();
    return DecimalMultiply(&mantissa, &scale, to);
}

int ConvertToDecimal(const KivValueStruct* from, KivValueStruct* to)
{
    char text[32];
    switch (from->dataType) {
    case KIV_DATA_TYPE_INTEGER:
    case KIV_DATA_TYPE_TIME:
    case KIV_DATA_TYPE_DATE:
    case KIV_DATA_TYPE_TIME_OF_DAY:
        std::snprintf(text, sizeof text, "%d", from->u.intVal);
        return Store(to, text, std::strlen(text));
    case KIV_DATA_TYPE_ENUM:
        std::snprintf(text, sizeof text, "%u", from->u.enumVal);
        return Store(to, text, std::strlen(text));
    case KIV_DATA_TYPE_REAL: {
        if (!std::isfinite(from->u.realVal))
            return KIV_DECIMAL_ERROR_INVALID;
        const CGNString real = OSFormatReal(from->u.realVal, 'g', 17);
        if (std::strpbrk(real, "eE") != nullptr)
            return ConvertCharacter(real, to);
        return Store(to, real.CStr(), static_cast<size_t>(real.GetLength()));
    }
    case KIV_DATA_TYPE_CHAR:
        return ConvertCharacter(from->u.charVal, to);
    default:
        return KIV_DECIMAL_ERROR_INVALID;
    }
}

int ConvertFromDecimal(const KivValueStruct* from, KivValueStruct* to)
{
    Operand x;
    if (!ReadValue(from, x))
        return KIV_DECIMAL_ERROR_INVALID;
    if (IsIntegerLike(to->dataType)) {
        to->u.intVal = ToInt32(x);
        return 0;
    }
    if (to->dataType == KIV_DATA_TYPE_REAL) {
        to->u.realVal = OSStrToDouble(from->u.decimalVal);
        return 0;
    }
    if (to->dataType == KIV_DATA_TYPE_CHAR) {
        char* copy = KivHeapStrDup(from->u.decimalVal);
        if (copy == nullptr)
            return KIV_MSG_NO_MEMORY;
        to->u.charVal = copy;
        return 0;
    }
    return KIV_DECIMAL_ERROR_INVALID;
}

}  // namespace

int DecimalAdd(const KivValueStruct* a, const KivValueStruct* b, KivValueStruct* result)
{
    Operand x;
    Operand y;
    if (!StartArithmetic(a, b, result, x, y) || !SumFits(x, y))
        return KIV_DECIMAL_ERROR_INVALID;
    TextOut out;
    AddSigned(out, x, y);
    return Store(result, out);
}

int DecimalSubtract(const KivValueStruct* a, const KivValueStruct* b, KivValueStruct* result)
{
    Operand x;
    Operand y;
    if (!StartArithmetic(a, b, result, x, y) || !SumFits(x, y))
        return KIV_DECIMAL_ERROR_INVALID;
    // A negated zero counts as negative, as in the comparison.
    y.negative = !y.negative;
    TextOut out;
    AddSigned(out, x, y);
    return Store(result, out);
}

int DecimalMultiply(const KivValueStruct* a, const KivValueStruct* b, KivValueStruct* result)
{
    Operand x;
    Operand y;
    if (!StartLimbArithmetic(a, b, result, x, y))
        return KIV_DECIMAL_ERROR_INVALID;
    uint32_t lx[kMaxLimbs];
    uint32_t ly[kMaxLimbs];
    const int xCount = ReadLimbs(x, 0, lx);
    const int yCount = ReadLimbs(y, 0, ly);
    if (xCount < 0 || yCount < 0 ||
        x.integerLength + x.fractionLength + y.integerLength + y.fractionLength > KIV_DECIMAL_MAX_OPERAND)
        return KIV_DECIMAL_ERROR_INVALID;
    // A product has at most the integer digits of both operands, fewer than the limit: its
    // block is made for that many ahead of the product, which does not wait for it.
    const bool negative = x.negative != y.negative;
    const int places = x.fractionLength + y.fractionLength;
    const int longest = (negative ? 1 : 0) + x.integerLength + y.integerLength + 1 + places;
    char* text = static_cast<char*>(KivHeapAllocUnfilled(static_cast<size_t>(longest + kLimbDigits)));
    if (text == nullptr)
        return KIV_MSG_NO_MEMORY;
    uint64_t columns[2 * kMaxLimbs];
    uint32_t product[2 * kMaxLimbs];
    const int count = MultiplyLimbs(lx, xCount, ly, yCount, columns, product);
    WriteScaled(text, ScaledText(negative, product, count, places), negative, product, count, places);
    SetDecimalText(result, text);
    return 0;
}

int DecimalDivide(const KivValueStruct* a, const KivValueStruct* b, KivValueStruct* result)
{
    Operand x;
    Operand y;
    if (!StartLimbArithmetic(a, b, result, x, y))
        return KIV_DECIMAL_ERROR_INVALID;
    // quotient = floor(|a| * 10^29 / |b|) with both coefficients made integers.
    const int shift = KIV_DECIMAL_DIVIDE_PLACES + y.fractionLength - x.fractionLength;
    // The dividend has room for the limb that the division puts above it.
    uint32_t u[kMaxLimbs + 1];
    uint32_t v[kMaxLimbs];
    const int uCount = ReadLimbs(x, std::max(shift, 0), u);
    const int vCount = ReadLimbs(y, std::max(-shift, 0), v);
    if (uCount < 0 || vCount < 0)
        return KIV_DECIMAL_ERROR_INVALID;
    if (vCount == 0)
        return KIV_DECIMAL_ERROR_DIVIDE_BY_ZERO;
    if (uCount == 0) {
        TextOut out;
        AddOperand(out, x);
        return Store(result, out);
    }
    uint32_t q[kMaxLimbs];
    const int count = vCount <= kShortDivisorLimbs ? DivideByShortDivisor(u, uCount, v, vCount, q)
                                                   : DivideLimbs(u, uCount, v, vCount, q);
    return StoreScaled(result, x.negative != y.negative, q, count, KIV_DECIMAL_DIVIDE_PLACES,
                       kMaxQuotientIntegerDigits);
}

int DecimalCompare(const KivValueStruct* a, const KivValueStruct* b)
{
    Operand x;
    Operand y;
    if (!ReadValue(a, x) || !ReadValue(b, y))
        return 0;
    if (x.negative != y.negative)
        return x.negative ? -1 : 1;
    const int magnitude = CompareMagnitudes(x, y);
    return x.negative ? -magnitude : magnitude;
}

int DecimalNegate(const KivValueStruct* a, KivValueStruct* result)
{
    if (result == nullptr)
        return KIV_DECIMAL_ERROR_INVALID;
    result->dataType = KIV_DATA_TYPE_NULL;
    Operand x;
    if (!ReadValue(a, x))
        return KIV_DECIMAL_ERROR_INVALID;
    const char* text = a->u.decimalVal;
    TextOut out;
    if (*text == '-')
        ++text;
    else
        out.Add('-');
    out.Add(text, static_cast<int>(std::strlen(text)));
    return Store(result, out);
}

int DecimalRound(const KivValueStruct* a, uint32_t places, KivValueStruct* result)
{
    if (result == nullptr)
        return KIV_DECIMAL_ERROR_INVALID;
    result->dataType = KIV_DATA_TYPE_NULL;
    Operand x;
    if (!ReadValue(a, x))
        return KIV_DECIMAL_ERROR_INVALID;
    return RoundOperand(x, places, result);
}

int DecimalTruncate(const KivValueStruct* a, int32_t places, KivValueStruct* result)
{
    if (result == nullptr)
        return KIV_DECIMAL_ERROR_INVALID;
    result->dataType = KIV_DATA_TYPE_NULL;
    Operand x;
    if (!ReadValue(a, x))
        return KIV_DECIMAL_ERROR_INVALID;
    const char* text = a->u.decimalVal;
    size_t length = std::strlen(text);
    const char* point = std::strchr(text, '.');
    if (places >= 0 && point != nullptr)
        length = std::min(length, static_cast<size_t>(point - text) + 1 + static_cast<size_t>(places));
    return Store(result, text, length);
}

int DecimalFit(const KivValueStruct* a, int32_t precision, int32_t scale, KivValueStruct* result)
{
    if (result == nullptr)
        return KIV_DECIMAL_ERROR_INVALID;
    result->dataType = KIV_DATA_TYPE_NULL;
    Operand x;
    if (!ReadValue(a, x) || *a->u.decimalVal == '\0')
        return KIV_DECIMAL_ERROR_INVALID;
    const char* rest = a->u.decimalVal + (x.negative ? 1 : 0);
    while (*rest == '0')
        ++rest;
    TextOut copy;
    if (*rest == '\0' || std::strcmp(rest, ".") == 0) {
        copy.Add('0');
        rest = "0";
    } else {
        if (x.negative)
            copy.Add('-');
        copy.Add(rest, static_cast<int>(std::strlen(rest)));
    }
    const char* point = std::strchr(rest, '.');
    const int64_t integerDigits = point != nullptr ? point - rest : static_cast<int64_t>(std::strlen(rest));
    const int64_t fromPoint = point != nullptr ? static_cast<int64_t>(std::strlen(point)) : 0;
    if (fromPoint > scale || integerDigits + fromPoint > precision) {
        const int64_t places = std::max<int64_t>(std::min<int64_t>(std::max<int64_t>(precision - integerDigits, 0), scale), 0);
        const std::string text(copy.Text(), static_cast<size_t>(copy.Length()));
        Operand fitted;
        ReadOperand(text.c_str(), fitted);
        return RoundOperand(fitted, static_cast<uint32_t>(places), result);
    }
    return Store(result, copy);
}

int DecimalGetScale(const KivValueStruct* a, uint32_t* scale)
{
    Operand x;
    if (scale == nullptr || !ReadValue(a, x))
        return KIV_DECIMAL_ERROR_INVALID;
    const char* point = std::strchr(a->u.decimalVal, '.');
    *scale = point != nullptr ? static_cast<uint32_t>(std::strlen(point + 1)) : 0;
    return 0;
}

int IsDecimalValue(const KivValueStruct* a)
{
    Operand x;
    return ReadValue(a, x) ? 0 : KIV_DECIMAL_ERROR_INVALID;
}

int DecimalConvert(const KivValueStruct* from, KivValueStruct* to)
{
    if (from == nullptr || to == nullptr)
        return KIV_DECIMAL_ERROR_INVALID;
    const bool fromDecimal = from->dataType == KIV_DATA_TYPE_DECIMAL;
    const bool toDecimal = to->dataType == KIV_DATA_TYPE_DECIMAL;
    if (!fromDecimal && !toDecimal)
        return 0;
    int error = 0;
    if (fromDecimal && toDecimal) {
        *to = *from;
        to->dataType = KIV_DATA_TYPE_NULL;
        to->u.decimalVal = nullptr;
        error = from->u.decimalVal != nullptr
            ? Store(to, from->u.decimalVal, std::strlen(from->u.decimalVal))
            : KIV_DECIMAL_ERROR_INVALID;
    } else if (fromDecimal) {
        error = ConvertFromDecimal(from, to);
    } else {
        to->dataType = KIV_DATA_TYPE_NULL;
        error = ConvertToDecimal(from, to);
    }
    if (error != 0)
        to->dataType = KIV_DATA_TYPE_NULL;
    return error;
}

int SetDecimalPointOverride(const char* text)
{
    if (text == nullptr || *text == '\0') {
        g_override.store(nullptr);
        return 0;
    }
    // The texts are kept for the life of the process in a standard set.
    return KivOnOutOfMemory(static_cast<int>(KIV_MSG_NO_MEMORY), [&] {
        std::lock_guard<std::mutex> lock(g_overrideMutex);
        if (g_overrideTexts == nullptr)
            g_overrideTexts = new std::set<std::string>();
        g_override.store(g_overrideTexts->insert(text).first->c_str());
        return 0;
    });
}

const char* GetDecimalPointOverride() { return g_override.load(); }

int DecimalFormatFixed(const char* text, std::size_t length, char* out, std::size_t outSize, uint32_t places)
{
    if (text == nullptr || out == nullptr || outSize == 0)
        return KIV_DECIMAL_ERROR_NOT_FIT;
    const char* end = static_cast<const char*>(std::memchr(text, '\0', length));
    if (end == nullptr)
        end = text + length;
    const char* p = text;
    while (p < end && *p == ' ')
        ++p;
    while (end > p && end[-1] == ' ')
        --end;
    const std::string number(p, end);
    Operand check;
    if (!ReadOperand(number.c_str(), check))
        return KIV_DECIMAL_ERROR_INVALID;

    const bool negative = !number.empty() && number[0] == '-';
    const char* digits = number.c_str() + (negative ? 1 : 0);
    while (*digits == '0')
        ++digits;
    const char* point = std::strchr(digits, '.');
    const size_t integerLength = point != nullptr ? static_cast<size_t>(point - digits) : std::strlen(digits);
    std::string fraction = point != nullptr ? std::string(point + 1) : std::string();
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    bool cut = false;
    if (fraction.size() > places) {
        fraction.resize(places);
        cut = true;
    }
    out[0] = '\0';
    if (places >= outSize || integerLength > outSize - places)
        return KIV_DECIMAL_ERROR_NOT_FIT;

    std::string written = negative ? "-" : "";
    written.append(digits, integerLength);
    if (places > 0) {
        written += '.';
        written += fraction;
        written.append(places - fraction.size(), '0');
    }
    if (negative && written.find_first_not_of("-0.") == std::string::npos)
        written.erase(0, 1);
    if (written.size() > outSize - 1) {
        written.resize(outSize - 1);
        cut = true;
    }
    std::memcpy(out, written.c_str(), written.size() + 1);
    return cut ? KIV_DECIMAL_ERROR_NOT_FIT : 0;
}
