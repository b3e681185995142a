// Decimal arithmetic against GMP on every input. The input is a byte of places and two operand
// texts split at the first line feed. Each operation's result is checked against exact rational
// arithmetic: sum, difference and product exactly, the quotient truncated to 29 places, rounding
// half away from zero; texts that are no decimal are refused, and short operands never meet a
// limit. Results must be in the written form: no zero before the point, a digit after it.

#include <gmp.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/support/fuzzinput.h"
#include "objectmodel/values/kvfdecimal.h"
#include "platform/kivapi/kivrec_values.h"

namespace {

// An exact rational with RAII.
class CRational
{
public:
    CRational() { mpq_init(m_value); }
    ~CRational() { mpq_clear(m_value); }
    CRational(const CRational&) = delete;
    CRational& operator=(const CRational&) = delete;
    mpq_ptr Get() { return m_value; }
    mpq_srcptr Get() const { return m_value; }

private:
    mpq_t m_value;
};

// A decimal text as the functions take it ("-", digits, at most one point, not the point
// alone; no blanks, '+' or exponent), as a rational; false when it is none.
bool ReadDecimal(const std::string& text, CRational& out, bool* negative = nullptr)
{
    size_t at = 0;
    const bool minus = at < text.size() && text[at] == '-';
    if (minus)
        ++at;
    std::string digits;
    int scale = 0;
    bool point = false;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            digits += c;
            scale += point ? 1 : 0;
        } else {
            return false;
        }
    }
    // A point alone is no number.
    if (point && digits.empty())
        return false;
    if (negative != nullptr)
        *negative = minus;
    std::string fraction = (minus ? "-" : "") + (digits.empty() ? std::string("0") : digits);
    fraction += "/1" + std::string(static_cast<size_t>(scale), '0');
    mpq_set_str(out.Get(), fraction.c_str(), 10);
    mpq_canonicalize(out.Get());
    return true;
}

// The written form of a result: '-' for a negative, digits without a leading zero, a point and
// at least one digit; or, rounded to no places, digits without a point.
bool IsWrittenForm(const char* text, bool integer)
{
    const char* p = text;
    if (*p == '-')
        ++p;
    if (integer) {
        const char* digits = p;
        while (*p >= '0' && *p <= '9')
            ++p;
        return p > digits && *p == '\0';
    }
    if (*p == '0')
        return false;
    while (*p >= '0' && *p <= '9')
        ++p;
    if (*p++ != '.' || !(*p >= '0' && *p <= '9'))
        return false;
    while (*p >= '0' && *p <= '9')
        ++p;
    return *p == '\0';
}

KivValueStruct Decimal(const std::string& text)
{
    KivValueStruct value;
    std::memset(static_cast<void*>(&value), 0, sizeof value);
    value.dataType = KIV_DATA_TYPE_DECIMAL;
    value.u.decimalVal = const_cast<char*>(text.c_str());
    return value;
}

[[noreturn]] void Wrong(const char* what, const std::string& a, const std::string& b, const std::string& got)
{
    fuzz::Mismatch(what, a + " | " + b, got);
}

// Checks a result against the exact value; digits (when above -1) is its count of fraction digits.
void CheckResult(const char* what, int code, const KivValueStruct& result, const CRational& expected,
                 const std::string& a, const std::string& b, int digits = -1, bool integer = false)
{
    if (code != 0)
        Wrong(what, a, b, "error " + std::to_string(code));
    if (result.dataType != KIV_DATA_TYPE_DECIMAL || result.u.decimalVal == nullptr)
        Wrong(what, a, b, "no decimal result");
    const std::string text = result.u.decimalVal;
    if (!IsWrittenForm(text.c_str(), integer))
        Wrong(what, a, b, "not in the written form: " + text);
    CRational got;
    ReadDecimal(text, got);
    if (!mpq_equal(got.Get(), expected.Get())) {
        char* exact = mpq_get_str(nullptr, 10, expected.Get());
        Wrong(what, a, b, text + " instead of " + exact);
    }
    if (digits >= 0 && !integer && text.size() - text.find('.') - 1 != static_cast<size_t>(digits))
        Wrong(what, a, b, text + " has not " + std::to_string(digits) + " fraction digits");
}

// x truncated toward zero, or rounded half away from zero, to places fraction digits.
void ToPlaces(const CRational& x, unsigned places, bool round, CRational& out)
{
    mpz_t scale, numerator;
    mpz_init(scale);
    mpz_init(numerator);
    mpz_ui_pow_ui(scale, 10, places);
    CRational scaled;
    mpq_set_z(scaled.Get(), scale);
    mpq_mul(scaled.Get(), scaled.Get(), x.Get());
    const bool negative = mpq_sgn(scaled.Get()) < 0;
    mpq_abs(scaled.Get(), scaled.Get());
    if (round) {
        CRational half;
        mpq_set_ui(half.Get(), 1, 2);
        mpq_add(scaled.Get(), scaled.Get(), half.Get());
    }
    mpz_fdiv_q(numerator, mpq_numref(scaled.Get()), mpq_denref(scaled.Get()));
    if (negative)
        mpz_neg(numerator, numerator);
    mpq_set_num(out.Get(), numerator);
    mpq_set_den(out.Get(), scale);
    mpq_canonicalize(out.Get());
    mpz_clear(scale);
    mpz_clear(numerator);
}

struct CResult {
    KivValueStruct value;
    CResult()
    {
        fuzz::FillGarbage(value, 0xC3);
    }
    ~CResult()
    {
        if (value.dataType == KIV_DATA_TYPE_DECIMAL)
            ClientApiFreeValue(&value, false);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const unsigned places = data[0] % 32;
    const std::string rest(reinterpret_cast<const char*>(data + 1), strnlen(reinterpret_cast<const char*>(data + 1), size - 1));
    const size_t split = rest.find('\n');
    const std::string a = rest.substr(0, split);
    const std::string b = split == std::string::npos ? std::string("1") : rest.substr(split + 1);

    CRational x, y;
    bool negativeA = false;
    bool negativeB = false;
    const bool validA = ReadDecimal(a, x, &negativeA);
    const bool validB = ReadDecimal(b, y, &negativeB);
    const bool shortOperands = a.size() <= 40 && b.size() <= 40;
    KivValueStruct va = Decimal(a);
    KivValueStruct vb = Decimal(b);

    // Valid short operands are taken; anything else that is taken must be valid.
    auto expectTaken = [&](const char* what, int code, bool valid) {
        if (code == KIV_DECIMAL_ERROR_INVALID && valid && shortOperands)
            Wrong(what, a, b, "refused");
        if (code != KIV_DECIMAL_ERROR_INVALID && !valid)
            Wrong(what, a, b, "taken, though no decimal");
        return code != KIV_DECIMAL_ERROR_INVALID;
    };

    {
        CResult r;
        const int code = DecimalAdd(&va, &vb, &r.value);
        if (expectTaken("add", code, validA && validB)) {
            CRational sum;
            mpq_add(sum.Get(), x.Get(), y.Get());
            CheckResult("add", code, r.value, sum, a, b);
        }
    }
    {
        CResult r;
        const int code = DecimalSubtract(&va, &vb, &r.value);
        if (expectTaken("subtract", code, validA && validB)) {
            CRational difference;
            mpq_sub(difference.Get(), x.Get(), y.Get());
            CheckResult("subtract", code, r.value, difference, a, b);
        }
    }
    {
        CResult r;
        const int code = DecimalMultiply(&va, &vb, &r.value);
        if (expectTaken("multiply", code, validA && validB)) {
            CRational product;
            mpq_mul(product.Get(), x.Get(), y.Get());
            CheckResult("multiply", code, r.value, product, a, b);
        }
    }
    {
        CResult r;
        const int code = DecimalDivide(&va, &vb, &r.value);
        if (expectTaken("divide", code, validA && validB)) {
            if (mpq_sgn(y.Get()) == 0) {
                // 0 / 0 gives zero, as it is kept; any other dividend is an error.
                if (code != KIV_DECIMAL_ERROR_DIVIDE_BY_ZERO && !(code == 0 && mpq_sgn(x.Get()) == 0))
                    Wrong("divide by zero", a, b, "error " + std::to_string(code));
            } else {
                CRational quotient, truncated;
                mpq_div(quotient.Get(), x.Get(), y.Get());
                ToPlaces(quotient, KIV_DECIMAL_DIVIDE_PLACES, false, truncated);
                // A zero dividend comes back in its own form.
                CheckResult("divide", code, r.value, truncated, a, b,
                            mpq_sgn(x.Get()) == 0 ? -1 : KIV_DECIMAL_DIVIDE_PLACES);
            }
        }
    }
    {
        CResult r;
        const int code = DecimalRound(&va, places, &r.value);
        if (expectTaken("round", code, validA)) {
            CRational rounded;
            ToPlaces(x, places, true, rounded);
            CheckResult("round", code, r.value, rounded, a, std::to_string(places), -1, places == 0);
        }
    }
    {
        CResult r;
        const int code = DecimalNegate(&va, &r.value);
        expectTaken("negate", code, validA);
    }
    // Operands over the limit of 124 characters compare as invalid (0).
    const bool withinLimit = a.size() - (negativeA ? 1 : 0) <= KIV_DECIMAL_MAX_OPERAND &&
                             b.size() - (negativeB ? 1 : 0) <= KIV_DECIMAL_MAX_OPERAND;
    if (validA && validB && withinLimit) {
        const bool negativeZero = (negativeA && mpq_sgn(x.Get()) == 0) || (negativeB && mpq_sgn(y.Get()) == 0);
        const int expected = mpq_cmp(x.Get(), y.Get());
        const int got = DecimalCompare(&va, &vb);
        if (!negativeZero && got != (expected > 0) - (expected < 0))
            Wrong("compare", a, b, std::to_string(got));
    }
    {
        CResult r;
        DecimalTruncate(&va, static_cast<int32_t>(places) - 1, &r.value);
        CResult fit;
        DecimalFit(&va, static_cast<int32_t>(places), static_cast<int32_t>(places / 2), &fit.value);
        uint32_t scale = 0;
        DecimalGetScale(&va, &scale);
        IsDecimalValue(&va);
        char fixed[64];
        DecimalFormatFixed(a.c_str(), a.size(), fixed, sizeof fixed, places);
    }
    return 0;
}
