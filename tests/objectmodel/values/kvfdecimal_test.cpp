// Exact decimal arithmetic on decimal value records.

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objectmodel/values/kvfdecimal.h"
#include "platform/kivapi/kivapi.h"
#include "platform/ncmn/lclocale.h"

namespace kvfdecimal_test {

// The record borrows the text: it must outlive the record, and the record must not be passed to
// ClientApiFreeValue. The cast is there because the API field is a plain char pointer.
KivValueStruct Decimal(const char* text)
{
    KivValueStruct value{};
    value.dataType = KIV_DATA_TYPE_DECIMAL;
    value.u.decimalVal = const_cast<char*>(text);
    return value;
}

// A result record that releases what it was given.
struct Result {
    KivValueStruct value{};

    // Type 99 marks a record that no operation has written yet. A failing operation is expected to
    // set the null type, and without the mark a zeroed record could not show that it did.
    Result() { value.dataType = 99; }
    ~Result() { ClientApiFreeValue(&value, false); }
    // A copy would hold the same text pointer, and both destructors would release it.
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;

    std::string Text() const
    {
        // The union is read as a decimal text just when the type says so. Otherwise the type
        // number is returned as text, so that a failed comparison shows what came back instead of
        // reading the wrong member.
        return value.dataType == KIV_DATA_TYPE_DECIMAL ? value.u.decimalVal : "<type " + std::to_string(value.dataType) + ">";
    }
};

std::string Repeat(char c, size_t n) { return std::string(n, c); }

using Binary = int (*)(const KivValueStruct*, const KivValueStruct*, KivValueStruct*);

// One table row. The operation is a function pointer, so a single loop can run rows of different
// operations, and the texts are owned strings because many rows are put together with Repeat.
struct BinaryCase {
    Binary operation;
    std::string a;
    std::string b;
    std::string expected;  // the result text, or empty when error is set
    int error = 0;
};

// Runs one row and checks the code together with the result. On success the exact text counts, not
// just the number, so 2 in place of 2.0 would fail; on an error the result record must have been
// set to the null type. The operand records borrow the strings of the row, which outlives the
// call.
void RunBinary(const BinaryCase& c)
{
    const KivValueStruct a = Decimal(c.a.c_str());
    const KivValueStruct b = Decimal(c.b.c_str());
    Result result;
    EXPECT_EQ(c.operation(&a, &b, &result.value), c.error) << c.a << " , " << c.b;
    if (c.error == 0) {
        EXPECT_EQ(result.Text(), c.expected) << c.a << " , " << c.b;
    } else {
        EXPECT_EQ(result.value.dataType, KIV_DATA_TYPE_NULL) << c.a << " , " << c.b;
    }
}

// The expected texts fix the written form of a sum. Zeros around an operand are dropped and at
// least one fraction digit is kept; the result then has as many places as the longer operand
// fraction, without a zero before the point. So 007.250 plus 0 gives 7.25 and 5 minus 5.00 gives
// .0, but 99.99 plus 0.01 gives 100.00, because the result itself is not trimmed. A negative zero
// survives when both parts are negative, as in -0 plus -0.
TEST(DecimalArithmetic, AddAndSubtractSignsZerosCarriesAndBorrows)
{
    const BinaryCase cases[] = {
        {DecimalAdd, "0.1", "0.2", ".3"},
        {DecimalAdd, "1", "1", "2.0"},
        {DecimalAdd, "-1.5", "1.5", ".0"},
        {DecimalAdd, "99.99", "0.01", "100.00"},
        {DecimalAdd, ".5", ".5", "1.0"},
        {DecimalAdd, "-5", "3", "-2.0"},
        {DecimalAdd, "3", "-5", "-2.0"},
        {DecimalAdd, "-2.5", "-2.5", "-5.0"},
        {DecimalAdd, "007.250", "0", "7.25"},
        {DecimalAdd, "0", "-1.50", "-1.5"},
        {DecimalAdd, "", "-", ".0"},
        {DecimalAdd, "-0", "-0", "-.0"},
        {DecimalAdd, "1.", "2", "3.0"},
        {DecimalAdd, "9999999999", "1", "10000000000.0"},
        {DecimalSubtract, "1", "0.001", ".999"},
        {DecimalSubtract, "1000", "999.999", ".001"},
        {DecimalSubtract, "-1", "2", "-3.0"},
        {DecimalSubtract, "1", "-2", "3.0"},
        {DecimalSubtract, "-1", "-3", "2.0"},
        {DecimalSubtract, "2", "5", "-3.0"},
        {DecimalSubtract, "5", "5.00", ".0"},
        {DecimalSubtract, "-0", "0", "-.0"},
    };
    for (const BinaryCase& c : cases)
        RunBinary(c);
}

// A product has the places of both operands added up, where a whole number counts as having one: 1
// times 1 is 1.00, and .05 times 12 has 2 + 1 places, .600. A quotient is cut, not rounded, at 29
// places and filled up with zeros. A zero dividend is the exception: it gives a plain .0, and its
// minus sign is lost, whereas 0 times -5 keeps the sign as -.00.
TEST(DecimalArithmetic, MultiplyAndDivide)
{
    const std::string threes = "." + Repeat('3', 29);
    const BinaryCase cases[] = {
        {DecimalMultiply, "1", "1", "1.00"},
        {DecimalMultiply, ".5", ".5", ".25"},
        {DecimalMultiply, "-1.5", "2", "-3.00"},
        {DecimalMultiply, "-1", "-1", "1.00"},
        {DecimalMultiply, "0", "-5", "-.00"},
        {DecimalMultiply, ".05", "12", ".600"},
        {DecimalMultiply, "123456789.123456789", "987654321.987654321", "121932631356500531.347203169112635269"},
        // Columns whose carries bring a limb to the base itself.
        {DecimalMultiply, "200000000000000000150000000", "99999999999999999999999999850000000",
         "20000000000000000014999999969999999999999999977500000000000000.00"},
        {DecimalDivide, "1", "3", threes},
        {DecimalDivide, "10", "4", "2.5" + Repeat('0', 28)},
        {DecimalDivide, "-1", "3", "-" + threes},
        {DecimalDivide, "2", "-0.5", "-4." + Repeat('0', 29)},
        {DecimalDivide, "1", "7", ".14285714285714285714285714285"},
        {DecimalDivide, "12345678901234567890.123456789", "98765.4321", "124999998873437.49990158203123985522460950180"},
        // A quotient limb whose first estimate is one too large.
        {DecimalDivide, "499999.999500000000000000001000000001", "50000000000000000027109279.3",
         ".00000000000000000000999999998"},
        // Quotients on a whole limb and just to either side of one, where the first estimate
        // may fall short of the limb by its roundings.
        {DecimalDivide, "121932631356500531.347203169112635269", "987654321.987654321",
         "123456789.12345678900000000000000000000"},
        {DecimalDivide, "121932631356500531.347203169112635268", "987654321.987654321",
         "123456789.12345678899999999999999999898"},
        {DecimalDivide, "121932631356500531.347203169112635270", "987654321.987654321",
         "123456789.12345678900000000000000000101"},
        {DecimalDivide, "0", "5", ".0"},
        {DecimalDivide, "-0.00", "0.1", ".0"},
        {DecimalDivide, "1", "0.00", "", KIV_DECIMAL_ERROR_DIVIDE_BY_ZERO},
        {DecimalDivide, "1", "", "", KIV_DECIMAL_ERROR_DIVIDE_BY_ZERO},
    };
    for (const BinaryCase& c : cases)
        RunBinary(c);
}

// Divisors up to 36 digits are divided in binary, by one word below 2^64 and by two above:
// quotients by divisors beside 2^64, exact ones and those a last unit short of one, the largest
// operands on either side of the 36 digits, and signs.
TEST(DecimalArithmetic, QuotientsByDivisorsOfOneAndTwoWords)
{
    // 124 digits is the longest operand these tests expect to be accepted; one nine more would go
    // over the limit.
    const std::string nines124 = Repeat('9', 124);
    // The product of two factors with 9 fraction digits each has 18. The second text is smaller by
    // one in the 18th place, so its quotient must drop just below the exact one, from ...999999999
    // followed by zeros to ...999999998 followed by nines.
    const std::string product = "12345678901234567890123456776654321098.765432109876543211";
    const std::string productLess = "12345678901234567890123456776654321098.765432109876543210";
    // The first three divisors are neighbours, yet share one expected text: their reciprocals
    // differ by about 3e-39, far below the 29 places that are kept.
    const BinaryCase cases[] = {
        {DecimalDivide, "1", "18446744073709551615", ".00000000000000000005421010862"},
        {DecimalDivide, "1", "18446744073709551616", ".00000000000000000005421010862"},
        {DecimalDivide, "1", "18446744073709551617", ".00000000000000000005421010862"},
        // (2^128 - 1) / (2^64 - 1) = 2^64 + 1, and 2^128 / 2^64 with the divisor's point moved.
        {DecimalDivide, "-340282366920938463463374607431768211455", "18446744073709551615",
         "-18446744073709551617." + Repeat('0', 29)},
        {DecimalDivide, "340282366920938463463374607431768211456", "-1844674407.3709551616",
         "-184467440737095516160000000000." + Repeat('0', 29)},
        {DecimalDivide, "-340282366920938463463374607431768211455", "-18446744073709551616",
         "18446744073709551615.99999999999999999994578989137"},
        // A divisor of nines, whose reciprocal takes every adjustment.
        {DecimalDivide, "9999999999.9999", "-999999999.9999999999999", "-9.99999999999990000000099999999"},
        // 36 nines, then 10^36, which has a fifth limb.
        {DecimalDivide, nines124, Repeat('9', 36),
         "10000000000000000000000000000000000010000000000000000000000000000000000010000000000000000."
         "00000000000000000000999999999"},
        {DecimalDivide, nines124, "1" + Repeat('0', 36), Repeat('9', 88) + "." + Repeat('9', 29)},
        {DecimalDivide, "-" + Repeat('9', 86) + "." + Repeat('9', 36), "." + Repeat('9', 36),
         "-100000000000000000000000000000000000100000000000000000000000000000000000100000000000000."
         "00000000000000000000009999999"},
        // 97 integer digits, and 98.
        {DecimalDivide, "18446744073709551616" + Repeat('0', 96), "18446744073709551616",
         "1" + Repeat('0', 96) + "." + Repeat('0', 29)},
        {DecimalDivide, "18446744073709551616" + Repeat('0', 97), "18446744073709551616", "", KIV_DECIMAL_ERROR_INVALID},
        // 12345678901234567890.123456789 × 999999999999999999.999999999, and a last unit less.
        {DecimalDivide, product, "12345678901234567890.123456789", "999999999999999999.99999999900000000000000000000"},
        {DecimalDivide, productLess, "12345678901234567890.123456789", "999999999999999999.99999999899999999999999999999"},
        {DecimalDivide, "-" + product, "-12345678901234567890.123456789", "999999999999999999.99999999900000000000000000000"},
        // A step whose quotient word is first estimated two short.
        {DecimalDivide, "961899802468210.473819526637503876716287307387", "15495107291780900013361449.7",
         ".00000000006207764711499822027"},
        {DecimalDivide, "1000000000000000000000000000000000000.000000001", "10000000000000000000.3",
         "99999999999999999.99700000000000000000009000009"},
        {DecimalDivide, "-12345678901234567890.123456789", "9876543210.9876543210987654321",
         "-1249999988.60937500014238281249822021484"},
    };
    for (const BinaryCase& c : cases)
        RunBinary(c);
}

TEST(DecimalArithmetic, RefusesBadOperandsAndOperandsOverTheLimits)
{
    // The texts sit on both sides of the limits. Sums and products may have 124 digits: 100
    // integer digits with 24 fraction digits pass and with 25 they do not, and 62 + 62 places pass
    // in a product where 63 + 62 do not. A quotient may have 97 integer digits beside its 29
    // places, so 1 followed by 96 zeros can be divided by 1, but not with 97 zeros.
    const std::string digits124 = Repeat('1', 124);
    const std::string fraction62 = "." + Repeat('1', 62);
    const std::string fraction63 = "." + Repeat('1', 63);
    const BinaryCase cases[] = {
        // A sum counts the operand forms' digits: 124 integer digits and the ".0" are too many.
        {DecimalAdd, "-" + digits124.substr(1), "0", "-" + digits124.substr(1) + ".0"},
        {DecimalAdd, "-" + digits124, "0", "", KIV_DECIMAL_ERROR_INVALID},
        {DecimalAdd, digits124 + "1", "0", "", KIV_DECIMAL_ERROR_INVALID},
        {DecimalAdd, Repeat('9', 100), "." + Repeat('1', 24), Repeat('9', 100) + "." + Repeat('1', 24)},
        {DecimalAdd, Repeat('9', 100), "." + Repeat('1', 25), "", KIV_DECIMAL_ERROR_INVALID},
        {DecimalSubtract, Repeat('9', 100), "." + Repeat('1', 25), "", KIV_DECIMAL_ERROR_INVALID},
        {DecimalMultiply, fraction62, fraction62, "." + std::string("0123456790123456790123456790123456790123456790123456790123456787654320987654320987654320987654320987654320987654320987654321")},
        {DecimalMultiply, fraction63, fraction62, "", KIV_DECIMAL_ERROR_INVALID},
        {DecimalDivide, "1" + Repeat('0', 96), "1", "1" + Repeat('0', 96) + "." + Repeat('0', 29)},
        {DecimalDivide, "1" + Repeat('0', 97), "1", "", KIV_DECIMAL_ERROR_INVALID},
        {DecimalDivide, "1", "." + Repeat('0', 96) + "1", "", KIV_DECIMAL_ERROR_INVALID},
        {DecimalAdd, "1.2.3", "1", "", KIV_DECIMAL_ERROR_INVALID},
        {DecimalAdd, "1", "1 ", "", KIV_DECIMAL_ERROR_INVALID},
        {DecimalAdd, "+1", "1", "", KIV_DECIMAL_ERROR_INVALID},
        {DecimalMultiply, "1e5", "1", "", KIV_DECIMAL_ERROR_INVALID},
        {DecimalDivide, ".", "1", "", KIV_DECIMAL_ERROR_INVALID},
        {DecimalSubtract, "-.", "1", "", KIV_DECIMAL_ERROR_INVALID},
    };
    for (const BinaryCase& c : cases)
        RunBinary(c);

    // These calls break the rules on records rather than on digits: an operand of another type, a
    // null operand, a null result and a decimal without a text. Each must come back with the error
    // code instead of following the pointer.
    const KivValueStruct one = Decimal("1");
    KivValueStruct integer{};
    integer.dataType = KIV_DATA_TYPE_INTEGER;
    Result result;
    EXPECT_EQ(DecimalAdd(&one, &integer, &result.value), KIV_DECIMAL_ERROR_INVALID);
    EXPECT_EQ(result.value.dataType, KIV_DATA_TYPE_NULL);
    EXPECT_EQ(DecimalAdd(nullptr, &one, &result.value), KIV_DECIMAL_ERROR_INVALID);
    EXPECT_EQ(DecimalDivide(&one, &one, nullptr), KIV_DECIMAL_ERROR_INVALID);
    const KivValueStruct nullText = Decimal(nullptr);
    EXPECT_EQ(DecimalMultiply(&one, &nullText, &result.value), KIV_DECIMAL_ERROR_INVALID);
}

// Digit-string product, the schoolbook way, as a reference for the limb arithmetic.
std::string ReferenceProduct(const std::string& x, const std::string& y)
{
    // A product of n and m digits has at most n + m digits, so there is one slot for each. Digit i
    // of x times digit j of y belongs in slot i + j + 1, which leaves slot 0 for the last carry.
    // The callers pass digits without sign or point, and at least one of them.
    std::vector<int> sum(x.size() + y.size(), 0);
    for (size_t i = 0; i < x.size(); ++i)
        for (size_t j = 0; j < y.size(); ++j)
            sum[i + j + 1] += (x[i] - '0') * (y[j] - '0');
    // Going from right to left, each slot has received its carry before it is split itself. For 12
    // times 5 the slots 0, 5, 10 become 0, 6, 0.
    for (size_t k = sum.size() - 1; k > 0; --k) {
        sum[k - 1] += sum[k] / 10;
        sum[k] %= 10;
    }
    // Leading zeros are kept on purpose: the length is then known to be x.size() + y.size(), and
    // the caller can count the place of the point from the end.
    std::string out;
    for (int d : sum)
        out += static_cast<char>('0' + d);
    return out;
}

std::string RandomDigits(std::mt19937& random, size_t count)
{
    std::string digits;
    for (size_t i = 0; i < count; ++i)
        digits += static_cast<char>('0' + random() % 10);
    return digits;
}

// Drops leading zeros of a number text without sign.
std::string Plain(const std::string& number)
{
    // A text of zeros leaves nothing, which matches the results under test: they have no digit
    // before the point when the integer part is zero.
    const size_t first = number.find_first_not_of('0');
    return first == std::string::npos ? "" : number.substr(first);
}

TEST(DecimalArithmetic, ProductsAndQuotientsAgreeWithReferences)
{
    // The seed is fixed and the sequence of mt19937 is set by the standard, so a failing round
    // fails again on the next run.
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        const std::string ai = Plain(RandomDigits(random, random() % 31));
        // Each fraction ends in 1 or 7. That keeps both operands away from zero, so the division
        // cannot fail for that reason, and leaves no trailing zeros that the operation would drop
        // and the expected text would not.
        const std::string af = RandomDigits(random, random() % 30) + "1";
        const std::string bi = Plain(RandomDigits(random, random() % 31));
        const std::string bf = RandomDigits(random, random() % 30) + "7";
        const std::string aText = ai + "." + af;
        // The first operand is never negative, so the sign of the second, negative in odd rounds,
        // is the sign of both the product and the quotient.
        const std::string bText = (round % 2 ? "-" : "") + bi + "." + bf;
        const KivValueStruct a = Decimal(aText.c_str());
        const KivValueStruct b = Decimal(bText.c_str());

        Result product;
        ASSERT_EQ(DecimalMultiply(&a, &b, &product.value), 0);
        // The digits are multiplied as whole numbers and the point is put back afterwards, as many
        // places from the end as both fractions have together. For 1.1 times 2.7 that is 11 times
        // 27 = 0297, then 02.97, then 2.97 once Plain has dropped the zero.
        std::string expected = ReferenceProduct(ai + af, bi + bf);
        expected = expected.substr(0, expected.size() - af.size() - bf.size()) + "." + expected.substr(expected.size() - af.size() - bf.size());
        expected = (round % 2 ? "-" : "") + Plain(expected.substr(0, expected.find('.'))) + expected.substr(expected.find('.'));
        EXPECT_EQ(product.Text(), expected) << aText << " * " << bText;

        // q = a / b truncated to 29 places: |q * b| <= |a| < |(q + 1e-29) * b|.
        Result quotient;
        ASSERT_EQ(DecimalDivide(&a, &b, &quotient.value), 0) << aText << " / " << bText;
        const std::string q = quotient.Text();
        ASSERT_EQ(q.size() - q.find('.') - 1, 29u) << q;
        // The unit takes the sign of the quotient, so that adding it moves one last place away
        // from zero in both cases.
        const KivValueStruct unit = Decimal(round % 2 ? "-.00000000000000000000000000001" : ".00000000000000000000000000001");
        Result next;
        ASSERT_EQ(DecimalAdd(&quotient.value, &unit, &next.value), 0);
        Result low;
        Result high;
        ASSERT_EQ(DecimalMultiply(&quotient.value, &b, &low.value), 0);
        ASSERT_EQ(DecimalMultiply(&next.value, &b, &high.value), 0);
        // Quotient and divisor have the same sign, so both products are positive and can be
        // compared with the positive dividend directly, without taking absolute values. The upper
        // bound is strict: if the next quotient still fitted, the division would have stopped one
        // unit short.
        EXPECT_LE(DecimalCompare(&low.value, &a), 0) << aText << " / " << bText << " = " << q;
        EXPECT_GT(DecimalCompare(&high.value, &a), 0) << aText << " / " << bText << " = " << q;
    }
}

// An operand text in a block of its own size, so that a read past its terminator is caught by
// the address checker.
struct ExactText {
    std::unique_ptr<char[]> bytes;
    explicit ExactText(const std::string& text) : bytes(new char[text.size() + 1])
    {
        std::memcpy(bytes.get(), text.c_str(), text.size() + 1);
    }
};

// Runs an operation on operands in blocks of exact size. Both blocks must stay alive until the
// call returns, since the records just point into them, and the result is copied into text before
// the local Result releases it. On an error text is cleared, so a result from an earlier call
// cannot be taken for this one.
int RunOn(Binary operation, const std::string& a, const std::string& b, std::string& text)
{
    const ExactText x(a);
    const ExactText y(b);
    const KivValueStruct va = Decimal(x.bytes.get());
    const KivValueStruct vb = Decimal(y.bytes.get());
    Result result;
    const int code = operation(&va, &vb, &result.value);
    text = code == 0 ? result.Text() : "";
    return code;
}

// Operands of every length to 40 characters with the point at every place or none, a sign,
// leading and trailing zeros: the digits are read eight and nine at a time, so words end at
// every place in the integer digits, the fraction, across the point and beyond the text's end.
// Each is multiplied and divided by 1 and added to 0, whose results are the operand's own
// digits. Then a byte at every place of the shorter ones is made a non-digit, which every
// operation refuses.
TEST(DecimalArithmetic, OperandTextsOfEveryLengthAndPointPlace)
{
    // The slash and the colon stand directly before 0 and after 9 in ASCII, so they catch a range
    // check that is off by one. 0xB9 and 0xBA are 9 and the colon with the top bit set, which a
    // check that loses that bit would confuse with them.
    const char kBad[] = {'/', ':', ' ', 'a', '\x01', '\x80', '\xB9', '\xBA', '\xFF'};
    for (int length = 1; length <= 40; ++length) {
        // Here -1 means no point, 0 puts it before the first digit and length puts it after the
        // last, so texts such as .18 and 18. are covered too.
        for (int point = -1; point <= length; ++point) {
            // The two bits of form give four variants: plain, negative, padded with zeros, and
            // both.
            for (int form = 0; form < 4; ++form) {
                const bool negative = form % 2 == 1;
                const bool padded = form >= 2;
                std::string integer;
                std::string fraction;
                // The digits run 1, 8, 6, 4, 2, 9, 7, 5, 3 and then repeat. None is zero, so
                // nothing is trimmed from the expected text, and neighbours differ, so digits that
                // were swapped or read twice would show.
                for (int k = 0; k < length; ++k)
                    (point >= 0 && k >= point ? fraction : integer) += static_cast<char>('1' + k * 7 % 9);
                // Zeros are added at the end just when there is a point; after a whole number they
                // would change its value. None of the added zeros may appear in the results.
                const std::string text = std::string(negative ? "-" : "") + (padded ? "00" : "") + integer +
                                         (point >= 0 ? "." : "") + fraction + (padded && point >= 0 ? "00" : "");
                const std::string sign = negative ? "-" : "";
                std::string got;
                EXPECT_EQ(RunOn(DecimalMultiply, text, "1", got), 0) << text;
                // The extra zero comes from the factor 1, which counts as having one place: 1.8
                // times 1 is 1.80, and a whole 18 gives 18.00.
                EXPECT_EQ(got, sign + integer + "." + (fraction.empty() ? "0" : fraction) + "0") << text;
                EXPECT_EQ(RunOn(DecimalDivide, text, "1", got), 0) << text;
                // Fractions here reach 40 digits, so the expected text is both filled up and cut
                // to the 29 places of a quotient.
                EXPECT_EQ(got, sign + integer + "." + (fraction + Repeat('0', 29)).substr(0, 29)) << text;
                EXPECT_EQ(RunOn(DecimalAdd, text, "0", got), 0) << text;
                EXPECT_EQ(got, sign + integer + "." + (fraction.empty() ? "0" : fraction)) << text;
                // The loops below try nine bytes with three operations at each position, so the
                // work grows quickly with the length; longer texts are tested in their good form
                // alone.
                if (length > 20)
                    continue;
                // The position runs over the whole text, so the sign, the point and the padding
                // zeros are replaced as well, not just the digits.
                for (size_t at = 0; at < text.size(); ++at) {
                    for (char bad : kBad) {
                        std::string spoiled = text;
                        spoiled[at] = bad;
                        for (Binary operation : {DecimalMultiply, DecimalDivide, DecimalAdd})
                            EXPECT_EQ(RunOn(operation, spoiled, "1", got), KIV_DECIMAL_ERROR_INVALID) << spoiled;
                    }
                    // A second point.
                    if (point >= 0 && text[at] != '.' && text[at] != '-') {
                        std::string twice = text;
                        twice[at] = '.';
                        EXPECT_EQ(RunOn(DecimalMultiply, "3", twice, got), KIV_DECIMAL_ERROR_INVALID) << twice;
                        EXPECT_EQ(RunOn(DecimalDivide, twice, "3", got), KIV_DECIMAL_ERROR_INVALID) << twice;
                    }
                }
            }
        }
    }
}

TEST(DecimalArithmetic, Compare)
{
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    // Zero does not prove that two values are equal, because operands that cannot be read also
    // compare as 0, as 5 and x do. Values that differ just in trailing zeros are equal, while -0
    // sorts below 0. The pair -2 and -10 shows that the order of the digits is turned round for
    // negative numbers.
    const Case cases[] = {
        {"-0", "0", -1}, {"0", "-0", 1},  {"-0", "-0", 0},    {"1.50", "1.5", 0}, {"-2", "-10", 1},
        {"10", "9.99", 1}, {".05", ".5", -1}, {"0.10", ".1", 0}, {"", "0", 0},     {"1.2.3", "5", 0},
        {"5", "x", 0},
    };
    for (const Case& c : cases) {
        const KivValueStruct a = Decimal(c.a);
        const KivValueStruct b = Decimal(c.b);
        EXPECT_EQ(DecimalCompare(&a, &b), c.expected) << c.a << " , " << c.b;
    }
    EXPECT_EQ(DecimalCompare(nullptr, nullptr), 0);
}

TEST(DecimalArithmetic, NegateRoundAndTruncate)
{
    struct Case {
        const char* a;
        int places;  // -100: negate
        // Tells DecimalTruncate from DecimalRound when nonzero; it has no effect on a row that
        // negates.
        int truncate;
        const char* expected;  // null: 8735
    };
    // The string needs a name because the table keeps a pointer to its characters, which must stay
    // valid until the loop has ended.
    const std::string round120 = "5." + Repeat('0', 120);
    // The three operations treat the text differently. Negating just adds or removes the minus
    // sign, so 007.50 keeps its zeros. Rounding takes halves away from zero, 12.345 to 12.35 and
    // -2.5 to -3, and fills up to the places asked for, 1.2 to 1.200. Truncating merely cuts: 12.9
    // at 0 places keeps its point as 12., a number with fewer places is not filled up, and -1
    // places leave the value as it is.
    const Case cases[] = {
        {"0", -100, 0, "-0"},
        {"-7.5", -100, 0, "7.5"},
        {"", -100, 0, "-"},
        {"007.50", -100, 0, "-007.50"},
        {"1..", -100, 0, nullptr},
        {"12.345", 2, 0, "12.35"},
        {"-2.5", 0, 0, "-3"},
        {".4", 0, 0, "0"},
        {"0.5", 0, 0, "1"},
        {"1.2", 3, 0, "1.200"},
        {"9.995", 2, 0, "10.00"},
        {"-0.001", 2, 0, "-.00"},
        {"5", 120, 0, round120.c_str()},
        {"5", 121, 0, nullptr},
        {"12.9", 0, 1, "12."},
        {"12.9", 1, 1, "12.9"},
        {"12.987", 2, 1, "12.98"},
        {"12", 2, 1, "12"},
        {"-1.55", -1, 1, "-1.55"},
        {"1.5x", 1, 1, nullptr},
    };
    for (const Case& c : cases) {
        const KivValueStruct a = Decimal(c.a);
        Result result;
        int error = 0;
        // The marker is tested first, since -100 is no number of places and must not reach the
        // cast to unsigned below.
        if (c.places == -100)
            error = DecimalNegate(&a, &result.value);
        else if (c.truncate)
            error = DecimalTruncate(&a, c.places, &result.value);
        else
            error = DecimalRound(&a, static_cast<uint32_t>(c.places), &result.value);
        // A row without an expected text is one that must be refused.
        EXPECT_EQ(error, c.expected ? 0 : KIV_DECIMAL_ERROR_INVALID) << c.a << " " << c.places;
        if (c.expected) {
            EXPECT_EQ(result.Text(), c.expected) << c.a << " " << c.places;
        } else {
            EXPECT_EQ(result.value.dataType, KIV_DATA_TYPE_NULL) << c.a;
        }
    }
}

TEST(DecimalArithmetic, FitScaleAndValidity)
{
    struct Case {
        const char* a;
        int32_t precision;
        int32_t scale;
        const char* expected;  // null: 8735
    };
    // The scale limits the places and the precision limits the digits in total. 123.456 with 5 and
    // 2 has room for both places and becomes 123.46. 99999.9 already uses its 5 digits before the
    // point, so it is rounded to a whole number, and the carry to 100000 is accepted although that
    // has 6 digits.
    const Case cases[] = {
        {"123.456", 5, 2, "123.46"}, {"00012.5", 10, 2, "12.5"}, {"-0", 5, 2, "0"},  {"-00.0", 5, 2, "-.0"},
        {"99999.9", 5, 2, "100000"}, {"-.5", 3, 1, "-.5"},       {"-.56", 3, 1, "-.6"}, {"", 5, 2, nullptr},
    };
    for (const Case& c : cases) {
        const KivValueStruct a = Decimal(c.a);
        Result result;
        EXPECT_EQ(DecimalFit(&a, c.precision, c.scale, &result.value), c.expected ? 0 : KIV_DECIMAL_ERROR_INVALID) << c.a;
        if (c.expected) {
            EXPECT_EQ(result.Text(), c.expected) << c.a;
        }
    }

    // The start value 99 is none of the expected scales, so a call that did not write its result
    // would be noticed.
    uint32_t scale = 99;
    // Trailing zeros count towards the scale: 12.340 has 3 places, not 2.
    const KivValueStruct withScale = Decimal("12.340");
    EXPECT_EQ(DecimalGetScale(&withScale, &scale), 0);
    EXPECT_EQ(scale, 3u);
    const KivValueStruct pointOnly = Decimal("12.");
    EXPECT_EQ(DecimalGetScale(&pointOnly, &scale), 0);
    EXPECT_EQ(scale, 0u);
    const KivValueStruct bad = Decimal("1,5");
    EXPECT_EQ(DecimalGetScale(&bad, &scale), KIV_DECIMAL_ERROR_INVALID);

    EXPECT_EQ(IsDecimalValue(&withScale), 0);
    EXPECT_EQ(IsDecimalValue(&bad), KIV_DECIMAL_ERROR_INVALID);
    const KivValueStruct empty = Decimal("");
    EXPECT_EQ(IsDecimalValue(&empty), 0);
    // The digits are fine here; it is the character type that makes the check refuse the record.
    KivValueStruct text = Decimal("12");
    text.dataType = KIV_DATA_TYPE_CHAR;
    EXPECT_EQ(IsDecimalValue(&text), KIV_DECIMAL_ERROR_INVALID);
    EXPECT_EQ(IsDecimalValue(nullptr), KIV_DECIMAL_ERROR_INVALID);
}

TEST(DecimalArithmetic, FormatFixed)
{
    struct Case {
        const char* text;
        size_t outSize;
        uint32_t places;
        const char* expected;
        int error;
    };
    // Extra places are cut, never rounded, and the code tells whether something was lost: 1.239 at
    // 2 places gives 1.23 with the error, while 12.3400 loses just zeros and succeeds. The size
    // includes the terminator, so 12345 in 5 bytes leaves 1234. Blanks around the number are
    // accepted, and a negative zero loses its sign.
    const Case cases[] = {
        {"  -0012.3400 ", 20, 2, "-12.34", 0},
        {"12", 20, 3, "12.000", 0},
        {"1.239", 20, 2, "1.23", KIV_DECIMAL_ERROR_NOT_FIT},
        {"1.5", 20, 0, "1", KIV_DECIMAL_ERROR_NOT_FIT},
        {"-0.00", 20, 2, ".00", 0},
        {"12345", 5, 0, "1234", KIV_DECIMAL_ERROR_NOT_FIT},
        {"123", 4, 2, "", KIV_DECIMAL_ERROR_NOT_FIT},
        {"abc", 20, 2, "", KIV_DECIMAL_ERROR_INVALID},
    };
    for (const Case& c : cases) {
        char out[20] = "unchanged";
        EXPECT_EQ(DecimalFormatFixed(c.text, std::strlen(c.text), out, c.outSize, c.places), c.error) << c.text;
        // For a text that is no number the contents of the buffer are left open, so they are not
        // compared.
        if (c.error != KIV_DECIMAL_ERROR_INVALID) {
            EXPECT_STREQ(out, c.expected) << c.text;
        }
    }
    char out[8];
    EXPECT_EQ(DecimalFormatFixed("12.5xyz", 4, out, sizeof out, 1), 0);  // only the given length is read
    EXPECT_STREQ(out, "12.5");
}

TEST(DecimalConvert, BetweenDecimalsAndOtherKinds)
{
    // The settings swap the roles of comma and point. The expectations below must hold all the
    // same: 12.5 is read and 1,5 is refused.
    CLCRegionalSettings comma;
    comma.m_decimalSymbol = ",";
    comma.m_thousandSeparator = ".";
    CLCScopedSettings regional(comma);  // conversions read and write the C locale's numbers

    struct ToDecimal {
        KivValueStruct from;
        const char* expected;  // null: 8735
    };
    // The record borrows the text like Decimal does; a null pointer is allowed, as one row tests a
    // character value without text.
    auto character = [](const char* text) {
        KivValueStruct v{};
        v.dataType = KIV_DATA_TYPE_CHAR;
        v.u.charVal = const_cast<char*>(text);
        return v;
    };
    auto real = [](double x) {
        KivValueStruct v{};
        v.dataType = KIV_DATA_TYPE_REAL;
        v.u.realVal = x;
        return v;
    };
    KivValueStruct integer{};
    integer.dataType = KIV_DATA_TYPE_INTEGER;
    integer.u.intVal = -42;
    KivValueStruct selection{};
    selection.dataType = KIV_DATA_TYPE_ENUM;
    // The largest 32-bit number shows that a selection is converted as unsigned; read as signed it
    // would come out as -1.
    selection.u.enumVal = 4294967295u;
    KivValueStruct bitmask{};
    bitmask.dataType = KIV_DATA_TYPE_BITMASK;
    // Exponents are written out in full, so 1.5e+003 becomes 1500.00 and 2.5e-002 becomes .025.
    // The real 0.1 shows its 17 significant digits, 0.10000000000000001, rather than a shortened
    // form. An incomplete exponent, characters after it, a value as large as 1e78, a NaN and a
    // bitmask are refused.
    const ToDecimal toDecimal[] = {
        {character("1.5e+003"), "1500.00"},
        {character("2.5e-002"), ".025"},
        {character("1e5"), "100000.00"},
        {character("12.5"), "12.5"},
        {character("1,5"), nullptr},
        {character("abc"), nullptr},
        {character("1e78"), nullptr},
        {character("1e+"), nullptr},
        {character("12.5e1x"), nullptr},
        {character(nullptr), nullptr},
        {integer, "-42"},
        {selection, "4294967295"},
        {real(1.5), "1.5"},
        {real(0.1), "0.10000000000000001"},
        {real(1e20), "100000000000000000000.00"},
        {real(NAN), nullptr},
        {bitmask, nullptr},
    };
    for (const ToDecimal& c : toDecimal) {
        Result to;
        // The type of the target is an input: DecimalConvert reads from it what to convert to, so
        // it has to be set before each call. After a refusal the type is the null type, which
        // Text() shows as type 0.
        to.value.dataType = KIV_DATA_TYPE_DECIMAL;
        EXPECT_EQ(DecimalConvert(&c.from, &to.value), c.expected ? 0 : KIV_DECIMAL_ERROR_INVALID) << c.expected;
        EXPECT_EQ(to.Text(), c.expected ? c.expected : "<type 0>");
    }
    // This text is worth just 1 but is 80 characters long; it is refused for its length, not its
    // value.
    const std::string longText = "1." + Repeat('0', 78);
    const KivValueStruct tooLong = character(longText.c_str());
    Result refused;
    refused.value.dataType = KIV_DATA_TYPE_DECIMAL;
    EXPECT_EQ(DecimalConvert(&tooLong, &refused.value), KIV_DECIMAL_ERROR_INVALID);

    struct FromDecimal {
        const char* text;
        uint32_t type;
        int32_t integer;
    };
    // The fraction is cut towards zero, 12.9 to 12 and -12.9 to -12. Numbers outside the 32-bit
    // range do not fail but stop at its ends, so 99999999999 gives INT32_MAX with code 0. The date
    // and time types are checked through the same integer member.
    const FromDecimal fromDecimal[] = {
        {"12.9", KIV_DATA_TYPE_INTEGER, 12},           {"-12.9", KIV_DATA_TYPE_DATE, -12},
        {"99999999999", KIV_DATA_TYPE_TIME, INT32_MAX}, {"-99999999999", KIV_DATA_TYPE_INTEGER, INT32_MIN},
        {"2147483647.9", KIV_DATA_TYPE_INTEGER, INT32_MAX}, {"", KIV_DATA_TYPE_TIME_OF_DAY, 0},
    };
    for (const FromDecimal& c : fromDecimal) {
        const KivValueStruct from = Decimal(c.text);
        KivValueStruct to{};
        to.dataType = c.type;
        EXPECT_EQ(DecimalConvert(&from, &to), 0) << c.text;
        EXPECT_EQ(to.dataType, c.type);
        EXPECT_EQ(to.u.intVal, c.integer) << c.text;
    }
    const KivValueStruct twelveFive = Decimal("12.5");
    KivValueStruct toReal{};
    toReal.dataType = KIV_DATA_TYPE_REAL;
    EXPECT_EQ(DecimalConvert(&twelveFive, &toReal), 0);
    // 12.5 can be held exactly in binary, so an exact comparison is sound here.
    EXPECT_EQ(toReal.u.realVal, 12.5);

    // A conversion to text hands over a text that has to be released, hence a Result and not a
    // plain record as for the numbers above.
    Result toText;
    toText.value.dataType = KIV_DATA_TYPE_CHAR;
    EXPECT_EQ(DecimalConvert(&twelveFive, &toText.value), 0);
    EXPECT_STREQ(toText.value.u.charVal, "12.5");

    Result copy;
    copy.value.dataType = KIV_DATA_TYPE_DECIMAL;
    EXPECT_EQ(DecimalConvert(&twelveFive, &copy.value), 0);
    EXPECT_EQ(copy.Text(), "12.5");
    // Decimal to decimal must give a new text. A shared pointer would make Result release the
    // string literal behind twelveFive.
    EXPECT_NE(copy.value.u.decimalVal, twelveFive.u.decimalVal);

    KivValueStruct toBitmask{};
    toBitmask.dataType = KIV_DATA_TYPE_BITMASK;
    EXPECT_EQ(DecimalConvert(&twelveFive, &toBitmask), KIV_DECIMAL_ERROR_INVALID);
    // The type asked for is replaced by the null type on failure, so a caller must set it again
    // before using the record for another conversion.
    EXPECT_EQ(toBitmask.dataType, KIV_DATA_TYPE_NULL);
    const KivValueStruct badDecimal = Decimal("1,5");
    toReal.dataType = KIV_DATA_TYPE_REAL;
    EXPECT_EQ(DecimalConvert(&badDecimal, &toReal), KIV_DECIMAL_ERROR_INVALID);

    // With no decimal on either side the call reports success and the target still holds -42, so
    // code 0 alone does not mean that a conversion took place.
    KivValueStruct neither = integer;
    EXPECT_EQ(DecimalConvert(&integer, &neither), 0);
    EXPECT_EQ(neither.u.intVal, -42);
}

// The override is state that lives outside this test, so the order of calls matters: it is set,
// used in a conversion, replaced, and finally cleared so that conversions in later tests see the
// ordinary point again.
TEST(DecimalConvert, DecimalPointOverrideStandsForThePointInTexts)
{
    ASSERT_EQ(SetDecimalPointOverride(","), 0);
    const char* first = GetDecimalPointOverride();
    EXPECT_STREQ(first, ",");
    KivValueStruct text{};
    text.dataType = KIV_DATA_TYPE_CHAR;
    // The comma is now read as the point, also in front of an exponent: 1,5e1 is 1.5 times 10,
    // which gives 15.00.
    text.u.charVal = const_cast<char*>("1,5e1");
    Result to;
    to.value.dataType = KIV_DATA_TYPE_DECIMAL;
    EXPECT_EQ(DecimalConvert(&text, &to.value), 0);
    EXPECT_EQ(to.Text(), "15.00");

    ASSERT_EQ(SetDecimalPointOverride("'"), 0);
    EXPECT_STREQ(first, ",");  // an earlier override text stays readable
    EXPECT_STREQ(GetDecimalPointOverride(), "'");
    ASSERT_EQ(SetDecimalPointOverride(""), 0);
    // A null pointer, not a text, is what tells that no override is set.
    EXPECT_EQ(GetDecimalPointOverride(), nullptr);
}

}  // namespace kvfdecimal_test
