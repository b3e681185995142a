/*
 * Compares and calculates with tagged value records of mixed types: words, reals, decimals,
 * currencies, date kinds, texts, attachments and nulls. The CKivValueStruct methods make API
 * copies of their operands, pass these to CompareValueRecords or ValueArithmetic and free them
 * afterwards, because those functions swap, promote and replace operands in place. Both bring
 * mixed numbers to one type first and then pick a family of rules by type. Currencies go through a
 * stage of their own that looks for a code both sides share and works on decimal amounts.
 * Arithmetic reports a KIV_ARITH_ code, comparison only true or false.
 */
#include "objectmodel/values/kvfvaluearith.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "objectmodel/values/kvfdecimal.h"
#include "objectmodel/values/kvffunccurr.h"
#include "objectmodel/values/kvfvalue.h"
#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivdatatype.h"
#include "platform/kivapi/kivrec_qual.h"
#include "platform/ncmn/gndecimal.h"
#include "platform/ncmn/mblike.h"
#include "platform/ncmn/mbstring.h"
#include "platform/ncmn/osutil.h"
#include "platform/ncmn/gnnumber.h"

namespace {

// The 32-bit numbers that take part in arithmetic and comparison; a keyword is a code.
bool IsWord(uint32_t type)
{
    // Leaving keywords out means that a keyword to the right of an integer counts as incomparable
    // in CompareValueRecords and as a type mismatch in IntegerArithmetic.
    return KivValueHoldsWord(type) && type != KIV_DATA_TYPE_KEYWORD;
}

// The number a word holds: signed or unsigned as its kind says.
int64_t WordOf(const KivValueStruct& value)
{
    // Widening to 64 bits keeps signed and unsigned words apart: an integer -1 stays -1 and an
    // unsigned 4294967295 stays positive, so the first compares as less although both have the
    // same 32 bits.
    return KivValueHoldsUnsignedWord(value.dataType) ? int64_t{value.u.ulongVal} : int64_t{value.u.intVal};
}

// The low 32 bits as a signed word, without undefined behaviour.
int32_t Wrap(int64_t value)
{
    // Sums that leave the 32-bit range come back at the other end: 2147483647 + 1 is 2147483648 in
    // 64 bits and becomes -2147483648 here.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

// A decimal function's error as an arithmetic code.
int CodeOfDecimalError(int error)
{
    switch (error) {
    case 0:
        return KIV_ARITH_DONE;
    case KIV_DECIMAL_ERROR_DIVIDE_BY_ZERO:
        return KIV_ARITH_DIVIDE_BY_ZERO;
    case KIV_MSG_NO_MEMORY:
        return KIV_ARITH_NO_MEMORY;
    default:
        return KIV_ARITH_UNDEFINED;
    }
}

// Frees what the record owns and blanks it, so the same record can be released again or filled
// anew. A record whose content was handed to another owner must be blanked before it gets here, or
// the new owner is left with freed memory.
void Release(KivValueStruct* value)
{
    ClientApiFreeValue(value, false);
    *value = KivValueStruct{};
}

// Whether the comparison c (-1, 0, 1) of two values stands in the relation.
bool Holds(int op, int c)
{
    // LIKE has no case here and gives false, so numbers and currencies never match a pattern.
    switch (op) {
    case KIV_REL_OP_EQUAL:
        return c == 0;
    case KIV_REL_OP_GREATER:
        return c > 0;
    case KIV_REL_OP_GREATER_EQUAL:
        return c >= 0;
    case KIV_REL_OP_LESS:
        return c < 0;
    case KIV_REL_OP_LESS_EQUAL:
        return c <= 0;
    case KIV_REL_OP_NOT_EQUAL:
        return c != 0;
    default:
        return false;
    }
}

// Reals are compared directly and not through a sign of -1, 0 or 1, because NaN has no order: here
// it satisfies NOT_EQUAL alone, while a computed sign of 0 would make it equal to every number.
bool HoldsReal(int op, double x, double y)
{
    switch (op) {
    case KIV_REL_OP_EQUAL:
        return x == y;
    case KIV_REL_OP_GREATER:
        return x > y;
    case KIV_REL_OP_GREATER_EQUAL:
        return x >= y;
    case KIV_REL_OP_LESS:
        return x < y;
    case KIV_REL_OP_LESS_EQUAL:
        return x <= y;
    case KIV_REL_OP_NOT_EQUAL:
        return x != y;
    default:
        return false;
    }
}

// What two values that cannot be compared give: they are unequal and nothing else.
bool Incomparable(int op)
{
    return op == KIV_REL_OP_NOT_EQUAL;
}

// Replaces an integer-like or real record by its decimal form; 0 or a decimal error.
int MakeDecimal(KivValueStruct* value)
{
    // The decimal is built in a separate record, so a failed conversion leaves the operand as it
    // was. The type set beforehand is the one DecimalConvert is asked for.
    KivValueStruct decimal{};
    decimal.dataType = KIV_DATA_TYPE_DECIMAL;
    const int error = DecimalConvert(value, &decimal);
    if (error != 0) {
        Release(&decimal);
        return error;
    }
    // The old content goes first; then the assignment moves the decimal's text to the operand,
    // which is why the local record is not released on this path.
    Release(value);
    *value = decimal;
    return 0;
}

bool IsIntegerOrReal(uint32_t type)
{
    return type == KIV_DATA_TYPE_INTEGER || type == KIV_DATA_TYPE_REAL;
}

// Real with integer: the integer becomes a real.
void PromoteToReal(KivValueStruct* a, KivValueStruct* b)
{
    // Just the pair of integer and real is changed. Another word kind beside a real stays as it
    // is, and the callers then treat the pair as incomparable or as a type mismatch.
    if (a->dataType == KIV_DATA_TYPE_REAL && b->dataType == KIV_DATA_TYPE_INTEGER) {
        b->u.realVal = b->u.intVal;
        b->dataType = KIV_DATA_TYPE_REAL;
    } else if (a->dataType == KIV_DATA_TYPE_INTEGER && b->dataType == KIV_DATA_TYPE_REAL) {
        a->u.realVal = a->u.intVal;
        a->dataType = KIV_DATA_TYPE_REAL;
    }
}

// Integer or real with decimal: that operand becomes a decimal. 0 or a decimal error.
int PromoteToDecimal(KivValueStruct* a, KivValueStruct* b)
{
    // Runs after PromoteToReal in both callers. A pair without a decimal, or with two of them,
    // passes through unchanged and returns 0, so 0 does not mean that the two types now agree.
    if (IsIntegerOrReal(a->dataType) && b->dataType == KIV_DATA_TYPE_DECIMAL)
        return MakeDecimal(a);
    if (a->dataType == KIV_DATA_TYPE_DECIMAL && IsIntegerOrReal(b->dataType))
        return MakeDecimal(b);
    return 0;
}

const char* TextOf(const char* text)
{
    return text != nullptr ? text : "";
}

int Sign(int c)
{
    // For example -7 gives 0 - 1 = -1, and 0 gives 0 - 0 = 0.
    return (c > 0) - (c < 0);
}

// Equality and order use different rules: EQUAL and NOT_EQUAL compare the characters, while the
// order relations use collation. If the collation ranks two different texts alike, GREATER_EQUAL
// and LESS_EQUAL both hold although EQUAL does not. A null text makes every relation false,
// NOT_EQUAL included.
bool CompareTexts(int op, const char* x, const char* y, bool ignoreCase)
{
    if (x == nullptr || y == nullptr)
        return false;
    switch (op) {
    case KIV_REL_OP_EQUAL:
        return (ignoreCase ? mbstricmp(x, y) : std::strcmp(x, y)) == 0;
    case KIV_REL_OP_NOT_EQUAL:
        return (ignoreCase ? mbstricmp(x, y) : std::strcmp(x, y)) != 0;
    case KIV_REL_OP_LIKE:
    case KIV_REL_OP_GREATER:
    case KIV_REL_OP_GREATER_EQUAL:
    case KIV_REL_OP_LESS:
    case KIV_REL_OP_LESS_EQUAL: {
        std::string left(x);
        std::string right(y);
        // Upper case is made in place, so it is done on the local strings; the callers' texts stay
        // unchanged.
        if (ignoreCase) {
            mbstrtoupper(left.data());
            mbstrtoupper(right.data());
        }
        // The right operand is the pattern, so LIKE is not symmetric.
        if (op == KIV_REL_OP_LIKE)
            return mblike(left.c_str(), right.c_str());
        return Holds(op, Sign(mbstrcoll(left.c_str(), right.c_str())));
    }
    default:
        return false;
    }
}

// The name stays owned by the record. Null is a possible answer, so the caller passes it through
// TextOf.
const char* AttachName(const KivValueStruct& value)
{
    return value.u.attachVal != nullptr ? value.u.attachVal->name : nullptr;
}

// ---- currencies ----

bool SameCode(const char* x, const char* y)
{
    // Two empty codes count as the same, so amounts that carry no currency at all are still
    // compared and added directly.
    return std::strncmp(x, y, KIV_CURRENCY_CODE_SIZE - 1) == 0;
}

bool HasCode(const char* code)
{
    return code[0] != '\0';
}

// The returned text is borrowed from the record and must not be freed. Null means no currency
// record or no amount, which CurrencyAmountToDecimal accepts as an empty amount.
const char* AmountOf(const KivValueStruct& value)
{
    return value.dataType == KIV_DATA_TYPE_CURRENCY && value.u.currencyVal != nullptr ? value.u.currencyVal->value
                                                                                      : nullptr;
}

// A currency operand as a record of its own (an empty one when the record has none); a
// non-currency operand turned into one in the partner's code and date. False when memory runs
// out.
bool AsCurrency(const KivValueStruct* operand, const KivValueStruct* partner, KivValueStruct* out)
{
    // The result is separate from the operand because the callers go on to fill in missing codes
    // and dates, and the operand must not change through that.
    if (operand->dataType != KIV_DATA_TYPE_CURRENCY) {
        const KivCurrencyStruct* other = partner->dataType == KIV_DATA_TYPE_CURRENCY ? partner->u.currencyVal : nullptr;
        return CurrencyFromOperand(operand, out, other);
    }
    CopyKivValueStruct(out, operand);
    // After a true return currencyVal is set, and the callers read it without a check of their
    // own.
    if (out->u.currencyVal == nullptr)
        out->u.currencyVal = KivHeapNew<KivCurrencyStruct>();
    return out->u.currencyVal != nullptr;
}

// The zero decimal in place of a null amount.
bool ZeroIfNull(KivValueStruct* amount)
{
    // MakeZeroValue runs just for a null amount. With this type and a valid pointer it can fail
    // for want of memory alone, so the caller reports false as KIV_ARITH_NO_MEMORY.
    return amount->dataType != KIV_DATA_TYPE_NULL || MakeZeroValue(KIV_DATA_TYPE_DECIMAL, amount) == 0;
}

// ---- arithmetic by families ----

// The 32-bit word of an operand of a date kind's arithmetic; false when it has none.
int DateWord(const KivValueStruct& value, uint32_t kind, int32_t& word)
{
    // Success is 0 with the word set; otherwise the return is a KIV_ARITH_ code and the word must
    // not be used. A text, for instance, ends in KIV_ARITH_UNDEFINED.
    switch (value.dataType) {
    case KIV_DATA_TYPE_INTEGER:
    case KIV_DATA_TYPE_TIME:
    case KIV_DATA_TYPE_DATE:
    case KIV_DATA_TYPE_TIME_OF_DAY:
        word = value.u.intVal;
        return 0;
    case KIV_DATA_TYPE_REAL: {
        // Truncated toward zero, held to the 32-bit range.
        const double real = std::trunc(value.u.realVal);
        // The limits are tested before the cast because casting a double outside the range of
        // int32_t is undefined. So 2.9 gives 2, -2.9 gives -2, 3e9 gives INT32_MAX and NaN gives
        // 0.
        word = std::isnan(real) ? 0 : real >= 2147483647.0 ? INT32_MAX : real <= -2147483648.0 ? INT32_MIN
                                                                                                : static_cast<int32_t>(real);
        return 0;
    }
    case KIV_DATA_TYPE_DECIMAL:
    case KIV_DATA_TYPE_CURRENCY: {
        // For a decimal operand this record is a plain copy that shares the operand's text; for a
        // currency it owns a text made from the amount.
        KivValueStruct decimal{};
        if (value.dataType == KIV_DATA_TYPE_DECIMAL)
            decimal = value;
        else if (!CurrencyAmountToDecimal(AmountOf(value), &decimal))
            return KIV_ARITH_NO_MEMORY;
        KivValueStruct target{};
        // The wanted date kind is the target type, so the conversion to a word follows the rules
        // of that kind. A currency without an amount skips the conversion and counts as the 0 in
        // the blank target.
        target.dataType = kind;
        const int error = decimal.dataType == KIV_DATA_TYPE_NULL ? 0 : DecimalConvert(&decimal, &target);
        // Just the text made for a currency is freed. Freeing the one of a decimal operand would
        // take it from the caller, who still owns it.
        if (value.dataType == KIV_DATA_TYPE_CURRENCY)
            Release(&decimal);
        word = target.u.intVal;
        return CodeOfDecimalError(error);
    }
    default:
        return KIV_ARITH_UNDEFINED;
    }
}

// The plain numbers that may stand beside a date kind. DateWord has a case for each of them, so a
// type added here needs one there as well.
bool IsDateNumber(uint32_t type)
{
    return type == KIV_DATA_TYPE_INTEGER || type == KIV_DATA_TYPE_REAL || type == KIV_DATA_TYPE_DECIMAL ||
           type == KIV_DATA_TYPE_CURRENCY;
}

// The type of a sum (op 1) or difference (op 2) where a date kind takes part; 0 where there is
// none. Date and time comes before time of day, and that before date.
uint32_t DateResultType(int op, uint32_t ta, uint32_t tb)
{
    // The order of the operands counts. DATE + 1 and 1 + DATE are both DATE, DATE - 1 is DATE, but
    // 1 - DATE has no type; DATE - DATE is an INTEGER.
    const bool add = op == KIV_VALUE_OP_ADD;
    // The sum's type, and none for the difference; the sum's type, and an integer difference.
    const auto sumOnly = [add](uint32_t type) -> uint32_t { return add ? type : 0u; };
    const auto bothWays = [add](uint32_t type) -> uint32_t { return add ? type : uint32_t{KIV_DATA_TYPE_INTEGER}; };
    // With TIME on the left, a number gives TIME for both operations, and another date kind gives
    // TIME for the sum and INTEGER for the difference.
    if (ta == KIV_DATA_TYPE_TIME) {
        if (IsDateNumber(tb))
            return KIV_DATA_TYPE_TIME;
        return KivIsTimeValueType(tb) ? bothWays(KIV_DATA_TYPE_TIME) : 0u;
    }
    // TIME on the right takes part in a sum alone, with a number or a time of day before it. A
    // DATE on the left gives no type here, although TIME + DATE has one.
    if (tb == KIV_DATA_TYPE_TIME)
        return IsDateNumber(ta) || ta == KIV_DATA_TYPE_TIME_OF_DAY ? sumOnly(KIV_DATA_TYPE_TIME) : 0;
    if (ta == KIV_DATA_TYPE_TIME_OF_DAY) {
        if (IsDateNumber(tb))
            return KIV_DATA_TYPE_TIME_OF_DAY;
        if (tb == KIV_DATA_TYPE_TIME_OF_DAY)
            return bothWays(KIV_DATA_TYPE_TIME_OF_DAY);
        return tb == KIV_DATA_TYPE_DATE ? sumOnly(KIV_DATA_TYPE_TIME_OF_DAY) : 0;
    }
    if (tb == KIV_DATA_TYPE_TIME_OF_DAY)
        return IsDateNumber(ta) ? sumOnly(KIV_DATA_TYPE_TIME_OF_DAY) : 0;
    if (ta == KIV_DATA_TYPE_DATE) {
        if (IsDateNumber(tb))
            return KIV_DATA_TYPE_DATE;
        return tb == KIV_DATA_TYPE_DATE ? bothWays(KIV_DATA_TYPE_DATE) : 0u;
    }
    // One operand is known to be of a date kind, and the cases above have used up the others, so
    // the right one is a DATE here. A left operand that is no plain number gives 0.
    return IsDateNumber(ta) ? sumOnly(KIV_DATA_TYPE_DATE) : 0;
}

// Works on the 32-bit words of both operands and stores the word under the type that
// DateResultType chose. That type is settled first, so a pair without one is refused before
// anything is converted.
int DateArithmetic(int op, const KivValueStruct& a, const KivValueStruct& b, KivValueStruct* result)
{
    if (op != KIV_VALUE_OP_ADD && op != KIV_VALUE_OP_SUBTRACT)
        return KIV_ARITH_UNDEFINED;
    const uint32_t type = DateResultType(op, a.dataType, b.dataType);
    if (type == 0)
        return KIV_ARITH_UNDEFINED;
    // The left operand's type wins if it is a date kind. It serves as the conversion target for a
    // decimal or currency operand and can differ from the result type, as with DATE - DATE.
    const uint32_t kind = KivIsTimeValueType(a.dataType) ? a.dataType : b.dataType;
    int32_t x = 0;
    int32_t y = 0;
    int code = DateWord(a, kind, x);
    if (code == 0)
        code = DateWord(b, kind, y);
    if (code != 0)
        return code;
    // Added in 64 bits, because a 32-bit overflow of signed words is undefined; the word then
    // wraps. Two dates with the words 23 and 20 differ by the integer 3.
    const int64_t word = op == KIV_VALUE_OP_ADD ? int64_t{x} + y : int64_t{x} - y;
    result->dataType = type;
    result->u.intVal = Wrap(word);
    return KIV_ARITH_DONE;
}

// The left operand is an INTEGER, as ValueArithmetic chooses this family by it; the right one may
// be another word kind. Date kinds have gone to DateArithmetic before.
int IntegerArithmetic(int op, const KivValueStruct& a, const KivValueStruct& b, KivValueStruct* result)
{
    if (!IsWord(b.dataType) || KivIsTimeValueType(b.dataType))
        return KIV_ARITH_TYPE_MISMATCH;
    const int64_t x = WordOf(a);
    const int64_t y = WordOf(b);
    // The type is set before the operation, so an error return leaves a typed result behind;
    // ValueArithmetic blanks it.
    result->dataType = KIV_DATA_TYPE_INTEGER;
    switch (op) {
    case KIV_VALUE_OP_ADD:
        result->u.intVal = Wrap(x + y);
        return KIV_ARITH_DONE;
    case KIV_VALUE_OP_SUBTRACT:
        result->u.intVal = Wrap(x - y);
        return KIV_ARITH_DONE;
    case KIV_VALUE_OP_MULTIPLY:
        // A signed 32-bit number times a 32-bit number of either kind stays within 64 bits, so the
        // product is exact before it wraps.
        result->u.intVal = Wrap(x * y);
        return KIV_ARITH_DONE;
    case KIV_VALUE_OP_DIVIDE:
        if (y == 0)
            return KIV_ARITH_DIVIDE_BY_ZERO;
        // Division of integers leaves the integers: 7 / 2 is the real 3.5, and 6 / 2 is the real
        // 3.0.
        result->dataType = KIV_DATA_TYPE_REAL;
        result->u.realVal = static_cast<double>(x) / static_cast<double>(y);
        return KIV_ARITH_DONE;
    case KIV_VALUE_OP_MODULO:
        if (y == 0)
            return KIV_ARITH_DIVIDE_BY_ZERO;
        // In 64 bits -2147483648 % -1 is 0, as it should be.
        result->u.intVal = Wrap(x % y);
        return KIV_ARITH_DONE;
    default: // negation of b
        // Taken in 64 bits, so that even the smallest integer can be negated: -2147483648 becomes
        // 2147483648, which wraps back to -2147483648.
        result->u.intVal = Wrap(-y);
        return KIV_ARITH_DONE;
    }
}

// An integer partner has already become a real in PromoteToReal, so another type on the right
// means that the pair cannot be calculated. Nothing is stored in the result before the operation
// has succeeded.
int RealArithmetic(int op, const KivValueStruct& a, const KivValueStruct& b, KivValueStruct* result)
{
    if (b.dataType != KIV_DATA_TYPE_REAL)
        return KIV_ARITH_TYPE_MISMATCH;
    const double x = a.u.realVal;
    const double y = b.u.realVal;
    double value = 0.0;
    switch (op) {
    case KIV_VALUE_OP_ADD:
        value = x + y;
        break;
    case KIV_VALUE_OP_SUBTRACT:
        value = x - y;
        break;
    case KIV_VALUE_OP_MULTIPLY:
        value = x * y;
        break;
    case KIV_VALUE_OP_DIVIDE:
        if (y == 0.0)
            return KIV_ARITH_DIVIDE_BY_ZERO;
        value = x / y;
        break;
    case KIV_VALUE_OP_MODULO:
        if (y == 0.0)
            return KIV_ARITH_DIVIDE_BY_ZERO;
        // The remainder takes the sign of the left operand: fmod(-7.5, 2.0) is -1.5.
        value = std::fmod(x, y);
        break;
    default:
        value = -y;
        break;
    }
    result->dataType = KIV_DATA_TYPE_REAL;
    result->u.realVal = value;
    return KIV_ARITH_DONE;
}

// The decimal operations on two decimal records (either may be null only for negation).
int DecimalOperation(int op, const KivValueStruct* a, const KivValueStruct* b, KivValueStruct* result)
{
    // Negation reads the right operand alone, in line with ValueArithmetic, which takes the value
    // to negate from there.
    int error = 0;
    switch (op) {
    case KIV_VALUE_OP_ADD:
        error = DecimalAdd(a, b, result);
        break;
    case KIV_VALUE_OP_SUBTRACT:
        error = DecimalSubtract(a, b, result);
        break;
    case KIV_VALUE_OP_MULTIPLY:
        error = DecimalMultiply(a, b, result);
        break;
    case KIV_VALUE_OP_DIVIDE:
        error = DecimalDivide(a, b, result);
        break;
    case KIV_VALUE_OP_NEGATE:
        error = DecimalNegate(b, result);
        break;
    default:
        // A remainder of decimals is not defined.
        return KIV_ARITH_UNDEFINED;
    }
    return CodeOfDecimalError(error);
}

// The leading integer of a text as "%ld" reads it, held to the 32-bit range; false when the
// text does not begin with one.
bool LeadingInteger(const char* text, int64_t& out)
{
    const char* end = nullptr;
    const int32_t value = OSStrToInt32(text, &end);
    // No character was read, so the text has no leading number. Text after the number does no
    // harm: "12 apples" gives 12, while "apples 12" gives false.
    if (end == text)
        return false;
    out = value;
    return true;
}

// Joins two texts, except that a difference of two texts with leading numbers is a number. Null
// texts count as empty.
int TextArithmetic(int op, const KivValueStruct& a, const KivValueStruct& b, KivValueStruct* result)
{
    if (!KivIsTextValueType(a.dataType) || !KivIsTextValueType(b.dataType))
        return KIV_ARITH_TYPE_MISMATCH;
    // A text has no negative.
    if (op == KIV_VALUE_OP_NEGATE)
        return KIV_ARITH_UNDEFINED;
    const char* x = TextOf(a.u.charVal);
    const char* y = TextOf(b.u.charVal);
    int64_t left = 0;
    int64_t right = 0;
    // Both texts must begin with a number: "12 apples" - "5" is the integer 7, while "12" - "x"
    // falls through and is joined to "12x".
    if (op == KIV_VALUE_OP_SUBTRACT && LeadingInteger(x, left) && LeadingInteger(y, right)) {
        result->dataType = KIV_DATA_TYPE_INTEGER;
        result->u.intVal = Wrap(left - right);
        return KIV_ARITH_DONE;
    }
    // A sum joins even texts that look like numbers: "1" + "2" is "12".
    const std::string joined = std::string(x) + y;
    char* text = KivHeapStrDup(joined.c_str());
    if (text == nullptr)
        return KIV_ARITH_NO_MEMORY;
    // The type is set after the copy has succeeded, so running out of memory leaves the result
    // blank. The joined text takes the kind of the left operand.
    result->dataType = a.dataType;
    result->u.charVal = text;
    return KIV_ARITH_DONE;
}

} // namespace

// ---- comparison ----

void CompareValueRecords(int op, KivValueStruct* a, KivValueStruct* b, bool* result, bool ignoreCase)
{
    // Answers false first and then narrows down. Both records may be swapped or converted on the
    // way, so a caller passes copies it can do without and still has to free them.
    if (result == nullptr)
        return;
    *result = false;
    if (a == nullptr || b == nullptr)
        return;

    if ((a->dataType == KIV_DATA_TYPE_REAL && b->dataType == KIV_DATA_TYPE_INTEGER) ||
        (a->dataType == KIV_DATA_TYPE_INTEGER && b->dataType == KIV_DATA_TYPE_REAL)) {
        PromoteToReal(a, b);
    } else if (a->dataType != KIV_DATA_TYPE_NULL && b->dataType == KIV_DATA_TYPE_NULL) {
        // Moving a null to the left lets the single null branch below serve both orders. The swap
        // cannot turn GREATER into LESS, as that branch looks at nothing but how many nulls there
        // are.
        std::swap(*a, *b);
    }
    if (PromoteToDecimal(a, b) != 0) {
        *result = Incomparable(op);
        return;
    }
    // Tested before the type of the left operand, because a currency on either side decides the
    // rules: the integer 5 against a currency must not end up in the word branch.
    if (a->dataType == KIV_DATA_TYPE_CURRENCY || b->dataType == KIV_DATA_TYPE_CURRENCY) {
        CompareCurrencyRecords(op, a, b, result);
        return;
    }

    const uint32_t type = a->dataType;
    if (type == KIV_DATA_TYPE_NULL) {
        // Two nulls satisfy every relation but NOT_EQUAL, GREATER and LESS included. A null beside
        // a value satisfies NOT_EQUAL alone.
        const bool bothNull = b->dataType == KIV_DATA_TYPE_NULL;
        *result = op == KIV_REL_OP_NOT_EQUAL ? !bothNull : bothNull;
    } else if (type == KIV_DATA_TYPE_KEYWORD) {
        // Keywords have no order, so other relations stay false. With a keyword on the left and
        // another type on the right, EQUAL and NOT_EQUAL are both false.
        const bool keyword = b->dataType == KIV_DATA_TYPE_KEYWORD;
        if (op == KIV_REL_OP_EQUAL)
            *result = keyword && a->u.keyNum == b->u.keyNum;
        else if (op == KIV_REL_OP_NOT_EQUAL)
            *result = keyword && a->u.keyNum != b->u.keyNum;
    } else if (IsWord(type)) {
        if (!IsWord(b->dataType))
            *result = Incomparable(op);
        else
            *result = Holds(op, (WordOf(*a) > WordOf(*b)) - (WordOf(*a) < WordOf(*b)));
    } else if (type == KIV_DATA_TYPE_REAL) {
        *result = b->dataType == KIV_DATA_TYPE_REAL ? HoldsReal(op, a->u.realVal, b->u.realVal) : Incomparable(op);
    } else if (KivIsTextValueType(type)) {
        *result = KivIsTextValueType(b->dataType) ? CompareTexts(op, a->u.charVal, b->u.charVal, ignoreCase) : Incomparable(op);
    } else if (type == KIV_DATA_TYPE_DECIMAL) {
        // An invalid decimal equals nothing.
        if (b->dataType != KIV_DATA_TYPE_DECIMAL || IsDecimalValue(a) != 0 || IsDecimalValue(b) != 0)
            *result = Incomparable(op);
        else
            *result = Holds(op, DecimalCompare(a, b));
    } else if (type == KIV_DATA_TYPE_ATTACH) {
        // Attachments are compared by name, with case respected whatever the caller asked for;
        // sizes and paths do not count. If a record is absent, the answer stays false for every
        // relation.
        if (b->dataType != KIV_DATA_TYPE_ATTACH)
            *result = Incomparable(op);
        else if (a->u.attachVal != nullptr && b->u.attachVal != nullptr)
            *result = CompareTexts(op, TextOf(AttachName(*a)), TextOf(AttachName(*b)), false);
    }
}

// Brings both sides to amounts in one currency and compares these as decimals. A number or text
// operand takes the code and date of its partner, so 5 against 5 EUR is a comparison in EUR. The
// operands themselves are not changed.
void CompareCurrencyRecords(int op, KivValueStruct* a, KivValueStruct* b, bool* result)
{
    if (result == nullptr)
        return;
    *result = false;
    if (a == nullptr || b == nullptr)
        return;
    if (a->dataType == KIV_DATA_TYPE_NULL || b->dataType == KIV_DATA_TYPE_NULL) {
        *result = Incomparable(op);
        return;
    }
    // Noted from the operands, since after AsCurrency both working records are currencies and the
    // difference is gone.
    const bool bothCurrencies = a->dataType == KIV_DATA_TYPE_CURRENCY && b->dataType == KIV_DATA_TYPE_CURRENCY;
    KivValueStruct ca{};
    KivValueStruct cb{};
    KivValueStruct da{};
    KivValueStruct db{};
    if (AsCurrency(a, b, &ca) && AsCurrency(b, a, &cb)) {
        KivCurrencyStruct* x = ca.u.currencyVal;
        KivCurrencyStruct* y = cb.u.currencyVal;
        // Each call fills empty fields alone, so after the pair of calls a code or date found on
        // one side stands on both, and a code that was already there is never replaced.
        FillCurrencyDefaults(x, y);
        FillCurrencyDefaults(y, x);
        bool found = true;
        const bool sameCode = SameCode(x->currencyCode, y->currencyCode);
        if (sameCode) {
            found = CurrencyAmountToDecimal(x->value, &da) && CurrencyAmountToDecimal(y->value, &db);
        } else {
            char code[KIV_CURRENCY_CODE_SIZE] = {};
            // Passed in reverse order, so the right operand's list is searched first for the left
            // one's code. The outputs are reversed too, and each amount still lands in its own
            // record.
            found = FindCommonCurrency(y, x, &db, &da, code);
        }
        if (found) {
            // With an empty amount moved to da, one test of da tells whether both amounts are
            // there. Amounts are compared by size only when neither is empty, so the swap cannot
            // reverse an order.
            if (da.dataType != KIV_DATA_TYPE_NULL && db.dataType == KIV_DATA_TYPE_NULL)
                std::swap(da, db);
            if (da.dataType != KIV_DATA_TYPE_NULL) {
                // An amount in another notation, such as "1e5", leaves the answer false for every
                // relation, NOT_EQUAL included.
                if (IsPlainNumber(&da) && IsPlainNumber(&db) && IsDecimalValue(&da) == 0 && IsDecimalValue(&db) == 0)
                    *result = Holds(op, DecimalCompare(&da, &db));
            } else if (bothCurrencies && sameCode) {
                // Two currencies of the same code without amounts count as equal, much as two
                // nulls do in CompareValueRecords.
                const bool bothEmpty = db.dataType == KIV_DATA_TYPE_NULL;
                *result = op == KIV_REL_OP_NOT_EQUAL ? !bothEmpty : bothEmpty;
            } else {
                *result = Incomparable(op);
            }
        }
    }
    // Reached by success and failure alike. A record that was never filled is blank and is
    // released in the same way.
    Release(&ca);
    Release(&cb);
    Release(&da);
    Release(&db);
}

bool MatchLikePattern(const char* text, const char* pattern)
{
    return mblike(text, pattern);
}

bool MatchBracketClass(const char* text, const char* pattern)
{
    return mblikeclass(text, pattern, nullptr);
}

// ---- arithmetic ----

int MakeZeroValue(uint32_t dataType, KivValueStruct* out)
{
    // The output is overwritten and not freed, so it must own nothing on entry; the callers pass
    // null records. On success the caller owns the new content.
    if (out == nullptr)
        return KIV_ARITH_NO_ZERO_VALUE;
    *out = KivValueStruct{};
    switch (dataType) {
    case KIV_DATA_TYPE_INTEGER:
    case KIV_DATA_TYPE_TIME:
    case KIV_DATA_TYPE_DATE:
    case KIV_DATA_TYPE_TIME_OF_DAY:
        break;
    case KIV_DATA_TYPE_REAL:
        out->u.realVal = 0.0;
        break;
    case KIV_DATA_TYPE_CHAR:
    case KIV_DATA_TYPE_DIARY:
    case KIV_DATA_TYPE_VIEW:
    case KIV_DATA_TYPE_DISPLAY:
    case KIV_DATA_TYPE_DECIMAL:
        // A decimal is kept as text, so it shares this branch with the text kinds.
        out->u.charVal = KivHeapStrDup(dataType == KIV_DATA_TYPE_DECIMAL ? "0.0" : "");
        if (out->u.charVal == nullptr)
            return KIV_ARITH_NO_MEMORY;
        break;
    case KIV_DATA_TYPE_CURRENCY: {
        // No code is set, so FillCurrencyDefaults can later give this zero the code of its
        // partner.
        auto* currency = KivHeapNew<KivCurrencyStruct>();
        char* amount = KivHeapStrDup("0.00");
        if (currency == nullptr || amount == nullptr) {
            // One of the two allocations may have succeeded, so both are released.
            KivApiRelease(currency);
            KivApiRelease(amount);
            return KIV_ARITH_NO_MEMORY;
        }
        currency->value = amount;
        out->u.currencyVal = currency;
        break;
    }
    default:
        return KIV_ARITH_NO_ZERO_VALUE;
    }
    // Set last, so every failure above leaves a record that still reads as null.
    out->dataType = dataType;
    return KIV_ARITH_DONE;
}

// Replaces nulls by zeros, promotes mixed numbers and hands the pair to one family. The operands
// are changed and stay the caller's to free. The result is overwritten without being freed, so it
// must own nothing on entry; the caller owns it after success and finds it blank after an error.
int ValueArithmetic(int op, KivValueStruct* a, KivValueStruct* b, KivValueStruct* result, bool nullGivesNull)
{
    if (a == nullptr || b == nullptr || result == nullptr)
        return KIV_ARITH_TYPE_MISMATCH;
    *result = KivValueStruct{};
    if (op < KIV_VALUE_OP_ADD || op > KIV_VALUE_OP_NEGATE)
        return KIV_ARITH_UNDEFINED;
    if (op == KIV_VALUE_OP_NEGATE) {
        // A negation has one operand, b. Copying it to a lets the choice by a's type below work
        // for this operation as well; whatever a held is dropped.
        Release(a);
        CopyKivValueStruct(a, b);
        if (b->dataType == KIV_DATA_TYPE_NULL)
            return KIV_ARITH_DONE;
    } else if (a->dataType == KIV_DATA_TYPE_NULL && b->dataType == KIV_DATA_TYPE_NULL) {
        return KIV_ARITH_DONE;
    } else if (a->dataType == KIV_DATA_TYPE_NULL) {
        // Null counts as the zero of its partner's type: null - 5 is 0 - 5 = -5, and null + "ab"
        // is "ab". A partner type without a zero ends with KIV_ARITH_NO_ZERO_VALUE.
        if (const int code = MakeZeroValue(b->dataType, a))
            return code;
    } else if (b->dataType == KIV_DATA_TYPE_NULL) {
        // The flag matters for a null on the right alone; a null on the left has become a zero
        // above whatever it says.
        if (nullGivesNull)
            return KIV_ARITH_DONE;
        if (const int code = MakeZeroValue(a->dataType, b))
            return code;
    }

    PromoteToReal(a, b);
    int code = CodeOfDecimalError(PromoteToDecimal(a, b));
    if (code == KIV_ARITH_DONE) {
        // The order of these tests matters. Date kinds and currencies are looked for on both sides
        // before the left type decides, so INTEGER + DATE reaches DateArithmetic, and 3 * 10 EUR
        // reaches CurrencyArithmetic and not IntegerArithmetic, which would refuse it.
        if (KivIsTimeValueType(a->dataType) || KivIsTimeValueType(b->dataType))
            code = DateArithmetic(op, *a, *b, result);
        else if (a->dataType == KIV_DATA_TYPE_CURRENCY || b->dataType == KIV_DATA_TYPE_CURRENCY)
            code = CurrencyArithmetic(op, a, b, result,
                                      b->dataType == KIV_DATA_TYPE_CURRENCY && op == KIV_VALUE_OP_DIVIDE);
        else if (a->dataType == KIV_DATA_TYPE_INTEGER)
            code = IntegerArithmetic(op, *a, *b, result);
        else if (a->dataType == KIV_DATA_TYPE_REAL)
            code = RealArithmetic(op, *a, *b, result);
        else if (a->dataType == KIV_DATA_TYPE_DECIMAL)
            code = b->dataType == KIV_DATA_TYPE_DECIMAL ? DecimalOperation(op, a, b, result) : KIV_ARITH_TYPE_MISMATCH;
        else
            code = TextArithmetic(op, *a, *b, result);
    }
    if (code != KIV_ARITH_DONE)
        Release(result);
    return code;
}

// Works on copies and builds a new currency, or a bare decimal if quotient is set: 10 EUR / 2 EUR
// is the number 5, while 10 EUR / 2 stays 5 EUR. The result must own nothing on entry, as it is
// overwritten.
int CurrencyArithmetic(int op, KivValueStruct* a, KivValueStruct* b, KivValueStruct* result, bool quotient)
{
    if (a == nullptr || b == nullptr || result == nullptr)
        return KIV_ARITH_TYPE_MISMATCH;
    *result = KivValueStruct{};
    const bool aCurrency = a->dataType == KIV_DATA_TYPE_CURRENCY;
    KivValueStruct ca{};
    KivValueStruct cb{};
    KivValueStruct da{};
    KivValueStruct db{};
    KivValueStruct amount{};
    char code[KIV_CURRENCY_CODE_SIZE] = {};
    // Holds as long as AsCurrency has not succeeded for both operands, so that failure needs no
    // branch of its own.
    int status = KIV_ARITH_NO_MEMORY;
    if (AsCurrency(a, b, &ca) && AsCurrency(b, a, &cb)) {
        KivCurrencyStruct* x = ca.u.currencyVal;
        KivCurrencyStruct* y = cb.u.currencyVal;
        FillCurrencyDefaults(x, y);
        FillCurrencyDefaults(y, x);
        status = KIV_ARITH_DONE;
        // These operations make sense only for amounts in one currency. A product or negation
        // takes the amounts as they stand.
        const bool convert = op == KIV_VALUE_OP_ADD || op == KIV_VALUE_OP_SUBTRACT || op == KIV_VALUE_OP_DIVIDE;
        if (convert && !SameCode(x->currencyCode, y->currencyCode)) {
            if (!FindCommonCurrency(x, y, &da, &db, code))
                status = KIV_ARITH_UNDEFINED;
        } else {
            // The result's code comes from the operand that is a currency: in 3 * 10 USD that is
            // the right one. For the converting operations both codes are the same here, so either
            // will do.
            KivCopyCurrencyCode(code, (aCurrency || convert ? x : y)->currencyCode);
            if (!CurrencyAmountToDecimal(x->value, &da) || !CurrencyAmountToDecimal(y->value, &db))
                status = KIV_ARITH_NO_MEMORY;
        }
        // A missing amount counts as zero, so a division by an empty currency becomes a division
        // by a zero decimal. Negation is left out because its empty amount is dealt with below.
        if (status == KIV_ARITH_DONE && op != KIV_VALUE_OP_NEGATE && (!ZeroIfNull(&da) || !ZeroIfNull(&db)))
            status = KIV_ARITH_NO_MEMORY;
        if (status == KIV_ARITH_DONE) {
            // No amount negates to the zero amount below.
            if (op != KIV_VALUE_OP_NEGATE || db.dataType != KIV_DATA_TYPE_NULL)
                status = DecimalOperation(op, &da, &db, &amount);
        }
        if (status == KIV_ARITH_DONE && quotient) {
            *result = amount;
            // The decimal now belongs to the result. Without this blanking, the release at the end
            // would free the text the caller is about to read.
            amount = KivValueStruct{};
        } else if (status == KIV_ARITH_DONE) {
            auto* currency = KivHeapNew<KivCurrencyStruct>();
            char* value = KivHeapStrDup(amount.dataType == KIV_DATA_TYPE_DECIMAL ? amount.u.decimalVal : "0.0");
            if (currency == nullptr || value == nullptr) {
                KivApiRelease(currency);
                KivApiRelease(value);
                status = KIV_ARITH_NO_MEMORY;
            } else {
                currency->value = value;
                KivCopyCurrencyCode(currency->currencyCode, code);
                // The date is copied from a currency operand, the left one if both are.
                currency->conversionDate = (aCurrency ? x : y)->conversionDate;
                result->dataType = KIV_DATA_TYPE_CURRENCY;
                result->u.currencyVal = currency;
            }
        }
    }
    Release(&ca);
    Release(&cb);
    Release(&da);
    Release(&db);
    Release(&amount);
    return status;
}

// Frees what out held, so out must be blank or valid and must not share content with the operand.
// True means that out has a currency record, not that it has an amount: an unsupported type or a
// failed conversion leaves the amount unset.
bool CurrencyFromOperand(const KivValueStruct* operand, KivValueStruct* out, const KivCurrencyStruct* currency)
{
    if (out == nullptr)
        return false;
    Release(out);
    auto* record = KivHeapNew<KivCurrencyStruct>();
    if (record == nullptr)
        return false;
    out->dataType = KIV_DATA_TYPE_CURRENCY;
    out->u.currencyVal = record;
    if (currency != nullptr) {
        KivCopyCurrencyCode(record->currencyCode, currency->currencyCode);
        record->conversionDate = currency->conversionDate;
    }
    if (operand == nullptr)
        return true;
    switch (operand->dataType) {
    case KIV_DATA_TYPE_INTEGER:
    case KIV_DATA_TYPE_REAL:
    case KIV_DATA_TYPE_ENUM:
    case KIV_DATA_TYPE_DECIMAL: {
        KivValueStruct decimal{};
        decimal.dataType = KIV_DATA_TYPE_DECIMAL;
        if (DecimalConvert(operand, &decimal) == 0) {
            // The text passes to the currency record, and the decimal is blanked so that the
            // release below does not free it.
            record->value = decimal.u.decimalVal;
            decimal = KivValueStruct{};
        }
        Release(&decimal);
        break;
    }
    case KIV_DATA_TYPE_CHAR:
    case KIV_DATA_TYPE_DIARY: {
        const CGNCurrency text(TextOf(operand->u.charVal));
        // A code in the text replaces the partner's code copied above, so this must come after
        // that copy; a text without a code keeps the partner's.
        if (!text.GetDecimalPortion().IsEmpty())
            record->value = KivHeapStrDup(text.GetDecimalPortion().CStr());
        if (!text.GetCodePortion().IsEmpty())
            KivCopyCurrencyCode(record->currencyCode, text.GetCodePortion().CStr());
        break;
    }
    default:
        break;
    }
    return true;
}

// Fills gaps alone: an empty code and a conversion date of 0 count as not set. The amount and the
// list of further currencies are left as they are.
void FillCurrencyDefaults(KivCurrencyStruct* currency, const KivCurrencyStruct* other)
{
    if (currency == nullptr || other == nullptr)
        return;
    if (!HasCode(currency->currencyCode))
        KivCopyCurrencyCode(currency->currencyCode, other->currencyCode);
    if (currency->conversionDate == 0)
        currency->conversionDate = other->conversionDate;
}

// A null or empty amount is no error: it returns true and leaves the record null, so callers test
// its type before they use it. False means that the copy failed or out is null. The text is copied
// without a check that it is a number.
bool CurrencyAmountToDecimal(const char* amount, KivValueStruct* out)
{
    if (out == nullptr)
        return false;
    Release(out);
    if (amount == nullptr || *amount == '\0')
        return true;
    out->u.decimalVal = KivHeapStrDup(amount);
    if (out->u.decimalVal == nullptr)
        return false;
    out->dataType = KIV_DATA_TYPE_DECIMAL;
    return true;
}

bool FindCommonCurrency(const KivCurrencyStruct* a, const KivCurrencyStruct* b, KivValueStruct* outA,
                        KivValueStruct* outB, char (&code)[KIV_CURRENCY_CODE_SIZE])
{
    // Tries three ways in turn: b's code in a's list, a's code in b's list, then a code found in
    // both lists. If a is 10 USD with EUR 9 in its list and b is 5 EUR, the first way gives 9 and
    // 5 in EUR.
    if (a == nullptr || b == nullptr || outA == nullptr || outB == nullptr)
        return false;
    Release(outA);
    Release(outB);
    const KivFuncCurrencyList& fa = a->funcList;
    const KivFuncCurrencyList& fb = b->funcList;
    // A null list counts as empty whatever its item count says.
    const uint32_t na = fa.funcCurrencyList != nullptr ? fa.numItems : 0;
    const uint32_t nb = fb.funcCurrencyList != nullptr ? fb.numItems : 0;
    const char* amountA = nullptr;
    const char* amountB = nullptr;
    const char* common = nullptr;
    for (uint32_t i = 0; common == nullptr && HasCode(b->currencyCode) && i < na; ++i) {
        if (SameCode(fa.funcCurrencyList[i].currencyCode, b->currencyCode)) {
            amountA = fa.funcCurrencyList[i].value;
            amountB = b->value;
            common = b->currencyCode;
        }
    }
    for (uint32_t i = 0; common == nullptr && HasCode(a->currencyCode) && i < nb; ++i) {
        if (SameCode(fb.funcCurrencyList[i].currencyCode, a->currencyCode)) {
            amountA = a->value;
            amountB = fb.funcCurrencyList[i].value;
            common = a->currencyCode;
        }
    }
    // Searched only if neither currency's own code was found. The loops run to their end, so with
    // several shared codes the last match in b's list decides.
    if (common == nullptr) {
        for (uint32_t j = 0; j < nb; ++j) {
            for (uint32_t i = 0; i < na; ++i) {
                const char* shared = fb.funcCurrencyList[j].currencyCode;
                if (HasCode(shared) && SameCode(fa.funcCurrencyList[i].currencyCode, shared)) {
                    amountA = fa.funcCurrencyList[i].value;
                    amountB = fb.funcCurrencyList[j].value;
                    common = shared;
                }
            }
        }
    }
    if (common == nullptr)
        return false;
    KivCopyCurrencyCode(code, common);
    // The chosen amounts may be empty, which still counts as success with a null output record. If
    // a copy fails, both outputs are blanked so that no half result is left.
    if (!CurrencyAmountToDecimal(amountA, outA) || !CurrencyAmountToDecimal(amountB, outB)) {
        Release(outA);
        Release(outB);
        return false;
    }
    return true;
}

// Checks the plain notation: a minus at the start at most, digits and no more than one point. So
// "-12.5" passes, while "1e5", "+3" and "1.2.3" do not.
bool IsPlainNumber(const KivValueStruct* value)
{
    if (value == nullptr)
        return false;
    std::string text;
    switch (value->dataType) {
    case KIV_DATA_TYPE_INTEGER:
        text = std::to_string(value->u.intVal);
        break;
    case KIV_DATA_TYPE_REAL: {
        CGNString real;
        // This format writes no exponent, so a large real such as 1e20 still passes as digits;
        // infinity and NaN are written with letters and fail.
        real.sprintf("%f", value->u.realVal);
        text = real.CStr();
        break;
    }
    case KIV_DATA_TYPE_CHAR:
    case KIV_DATA_TYPE_DECIMAL:
        text = TextOf(value->u.charVal);
        break;
    case KIV_DATA_TYPE_ULONG:
        text = std::to_string(value->u.ulongVal);
        break;
    default:
        break;
    }
    if (text == ".")
        return false;
    size_t at = text.size() > 0 && text[0] == '-' ? 1 : 0;
    bool point = false;
    for (; at < text.size(); ++at) {
        if (text[at] == '.' && !point)
            point = true;
        else if (text[at] < '0' || text[at] > '9')
            return false;
    }
    return true;
}

// If exactly one of the two is a text, the other is turned into one. This is how a text and a
// number can be calculated: "No. " + 5 becomes "No. 5", and "12" - 5 becomes "12" - "5", which
// TextArithmetic makes the integer 7.
void MakeComparableTexts(CKivValueStruct& a, CKivValueStruct& b)
{
    if (a.IsCharType() == b.IsCharType())
        return;
    CKivValueStruct& other = a.IsCharType() ? b : a;
    // Byte and coordinate lists have no text; the arithmetic refuses them.
    if (other.GetDataType() == KIV_DATA_TYPE_BYTES || other.GetDataType() == KIV_DATA_TYPE_COORDS)
        return;
    CGNString text;
    if (other.GetDataType() == KIV_DATA_TYPE_ENUM)
        other.GetEnumName(text);
    // An enumeration is shown by its name where it has one; otherwise the display text is used, as
    // for the other types. A null has an empty display text and so adds nothing to a joined text.
    if (text.IsEmpty())
        other.GetDisplayText(text);
    other.SetCharValue(text.CStr(), false);
}

// ---- CKivValueStruct ----

void CKivValueStruct::MakeApiCopy(KivValueStruct* out) const
{
    // The characters of text-based kinds are taken from m_text. The assignment below shares this
    // object's pointers, so each case must put copies in their place: the caller frees the record,
    // and a pointer left shared would be freed with it.
    if (out == nullptr)
        return;
    *out = m_value;
    const char* text = m_text ? m_text->CStr() : "";
    switch (m_value.dataType) {
    case KIV_DATA_TYPE_CHAR:
    case KIV_DATA_TYPE_DIARY:
    case KIV_DATA_TYPE_DECIMAL:
    case KIV_DATA_TYPE_VIEW:
    case KIV_DATA_TYPE_DISPLAY:
        out->u.charVal = KivHeapStrDup(text);
        break;
    case KIV_DATA_TYPE_ATTACH: {
        auto* record = KivHeapNew<KivAttachStruct>();
        if (record != nullptr) {
            if (const KivAttachStruct* own = m_value.u.attachVal) {
                record->origSize = own->origSize;
                record->compSize = own->compSize;
                record->locType = own->locType;
            }
            // Both fields get the same text, each in an allocation of its own, because each is
            // freed separately.
            record->name = KivHeapStrDup(text);
            record->filePath = KivHeapStrDup(text);
        }
        out->u.attachVal = record;
        break;
    }
    case KIV_DATA_TYPE_CURRENCY: {
        auto* record = KivHeapNew<KivCurrencyStruct>();
        if (record != nullptr) {
            CGNString amount;
            CGNString code;
            // The text "12.50 EUR" is split at its first blank into the amount "12.50" and the
            // code "EUR"; without a blank all of it is the amount.
            KivSplitCurrencyText(CGNString(text), amount, code);
            record->value = KivHeapStrDup(amount.CStr());
            KivCopyCurrencyCode(record->currencyCode, code.CStr());
            if (const KivCurrencyStruct* own = m_value.u.currencyVal) {
                record->conversionDate = own->conversionDate;
                // A temporary currency that holds nothing but the list lets CopyKivValueStruct
                // copy the list without the amount. It borrows the list from this object, so it is
                // never freed.
                KivCurrencyStruct funcs{};
                funcs.funcList = own->funcList;
                KivValueStruct source{};
                source.dataType = KIV_DATA_TYPE_CURRENCY;
                source.u.currencyVal = &funcs;
                KivValueStruct copy{};
                CopyKivValueStruct(&copy, &source);
                if (copy.u.currencyVal != nullptr) {
                    record->funcList = copy.u.currencyVal->funcList;
                    // The copied list now belongs to the new record. Emptying it here keeps the
                    // free below from taking it along.
                    copy.u.currencyVal->funcList = KivFuncCurrencyList{};
                }
                ClientApiFreeValue(&copy, false);
            }
        }
        // Null if memory ran out; AsCurrency then makes an empty currency of it.
        out->u.currencyVal = record;
        break;
    }
    default:
        // Byte and coordinate lists get copies of their own; the other kinds are their word.
        CopyKivValueStruct(out, &m_value);
        break;
    }
}

// CompareValueRecords may swap and convert its operands, so it is given copies and both objects
// stay as they are.
bool CKivValueStruct::Compare(int op, const CKivValueStruct& other, bool ignoreCase) const
{
    OSKeepAwake awake(1);
    KivValueStruct a{};
    KivValueStruct b{};
    MakeApiCopy(&a);
    other.MakeApiCopy(&b);
    bool result = false;
    CompareValueRecords(op, &a, &b, &result, ignoreCase);
    ClientApiFreeValue(&a, false);
    ClientApiFreeValue(&b, false);
    return result;
}

// All these go through Compare. For types that cannot be compared, IsLess and IsGreaterOrEqual are
// both false, so one cannot be replaced by the negation of the other.
bool CKivValueStruct::IsEqual(const CKivValueStruct& other) const { return Compare(KIV_REL_OP_EQUAL, other, false); }
bool CKivValueStruct::IsEqualNoCase(const CKivValueStruct& other) const { return Compare(KIV_REL_OP_EQUAL, other, true); }
bool CKivValueStruct::IsGreater(const CKivValueStruct& other) const { return Compare(KIV_REL_OP_GREATER, other, false); }
bool CKivValueStruct::IsGreaterNoCase(const CKivValueStruct& other) const { return Compare(KIV_REL_OP_GREATER, other, true); }
bool CKivValueStruct::IsGreaterOrEqual(const CKivValueStruct& other) const
{
    return Compare(KIV_REL_OP_GREATER_EQUAL, other, false);
}
bool CKivValueStruct::IsLess(const CKivValueStruct& other) const { return Compare(KIV_REL_OP_LESS, other, false); }
bool CKivValueStruct::IsLessNoCase(const CKivValueStruct& other) const { return Compare(KIV_REL_OP_LESS, other, true); }
bool CKivValueStruct::IsLessOrEqual(const CKivValueStruct& other) const
{
    return Compare(KIV_REL_OP_LESS_EQUAL, other, false);
}
// This is not always the opposite of IsEqual: for a keyword against an integer both are false.
bool CKivValueStruct::IsNotEqual(const CKivValueStruct& other) const { return Compare(KIV_REL_OP_NOT_EQUAL, other, false); }

// The operands are copied before the result is written, so the result may be the same object as
// either of them. The object copies are needed because MakeComparableTexts may rewrite one.
int CKivValueStruct::Arithmetic(int op, const CKivValueStruct& other, CKivValueStruct& result) const
{
    OSKeepAwake awake(1);
    CKivValueStruct left(*this);
    CKivValueStruct right(other);
    MakeComparableTexts(left, right);
    KivValueStruct a{};
    KivValueStruct b{};
    KivValueStruct answer{};
    left.MakeApiCopy(&a);
    right.MakeApiCopy(&b);
    // With the last argument false, a null right operand counts as zero here, just as a left one
    // does.
    const int code = ValueArithmetic(op, &a, &b, &answer, false);
    ClientApiFreeValue(&a, false);
    ClientApiFreeValue(&b, false);
    // Also done after an error, when the answer is blank, so the result does not keep its former
    // value. Callers must look at the code.
    result.SetFromApiValue(&answer);
    ClientApiFreeValue(&answer, false);
    return code;
}

int CKivValueStruct::Add(const CKivValueStruct& other, CKivValueStruct& result) const
{
    return Arithmetic(KIV_VALUE_OP_ADD, other, result);
}
int CKivValueStruct::Subtract(const CKivValueStruct& other, CKivValueStruct& result) const
{
    return Arithmetic(KIV_VALUE_OP_SUBTRACT, other, result);
}
int CKivValueStruct::Multiply(const CKivValueStruct& other, CKivValueStruct& result) const
{
    return Arithmetic(KIV_VALUE_OP_MULTIPLY, other, result);
}
int CKivValueStruct::Divide(const CKivValueStruct& other, CKivValueStruct& result) const
{
    return Arithmetic(KIV_VALUE_OP_DIVIDE, other, result);
}
// Decimals, currencies and date kinds have no remainder and give KIV_ARITH_UNDEFINED.
int CKivValueStruct::Modulo(const CKivValueStruct& other, CKivValueStruct& result) const
{
    return Arithmetic(KIV_VALUE_OP_MODULO, other, result);
}

// Passes the value as the right operand, where ValueArithmetic expects it. The left record starts
// blank but receives a copy on the way, so it has to be freed too. A null stays null without an
// error, and a text gives KIV_ARITH_UNDEFINED.
int CKivValueStruct::Negate(CKivValueStruct& result) const
{
    OSKeepAwake awake(1);
    KivValueStruct a{};
    KivValueStruct b{};
    KivValueStruct answer{};
    MakeApiCopy(&b);
    const int code = ValueArithmetic(KIV_VALUE_OP_NEGATE, &a, &b, &answer, false);
    ClientApiFreeValue(&a, false);
    ClientApiFreeValue(&b, false);
    result.SetFromApiValue(&answer);
    ClientApiFreeValue(&answer, false);
    return code;
}
