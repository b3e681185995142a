#pragma once

#include <cstdint>

#include "platform/kivapi/kivrec_values.h"

class CKivValueStruct;

// Comparison, pattern matching and arithmetic on client API value records. The records are
// the caller's copies: the engines may change them (promotions), and whatever they make is on
// the C heap, to be released with ClientApiFreeValue.

// Result codes of the arithmetic.
enum : int {
    KIV_ARITH_DONE = 0,
    KIV_ARITH_DIVIDE_BY_ZERO = 1,
    KIV_ARITH_NO_ZERO_VALUE = 2,  // a null operand whose partner's type has no zero value
    KIV_ARITH_TYPE_MISMATCH = 3,  // the operands' types cannot be combined
    KIV_ARITH_NO_MEMORY = 4,
    KIV_ARITH_UNDEFINED = 5,      // no such operation for these types, no common currency, or
                                  // a decimal result that cannot be computed
};

// Arithmetic operations of ValueArithmetic (and CKivValueStruct::Arithmetic).
enum : int {
    KIV_VALUE_OP_ADD = 1,
    KIV_VALUE_OP_SUBTRACT = 2,
    KIV_VALUE_OP_MULTIPLY = 3,
    KIV_VALUE_OP_DIVIDE = 4,
    KIV_VALUE_OP_MODULO = 5,
    KIV_VALUE_OP_NEGATE = 6,  // of b alone
};

// Sets *result to whether a stands in the relation op (KIV_REL_OP_EQUAL to KIV_REL_OP_LIKE) to
// b. An integer meets a real as a real, and an integer or real meets a decimal as a decimal; a
// currency meets any value through CompareCurrencyRecords. Otherwise values compare only with
// their own family: the integer-like kinds (integer, enumeration, date and time, bitmask, date,
// time of day, unsigned) as numbers, texts (character, diary, view, display) as texts,
// attachments by name. Any other pair holds for no relation but "!=". Null equals null for
// every relation but "!=", and a null and a value hold only "!=". LIKE holds only for texts and
// attachment names.
void CompareValueRecords(int op, KivValueStruct* a, KivValueStruct* b, bool* result, bool ignoreCase);

// The same where a or b is a currency: the other is turned into a currency in the first's code,
// and amounts in different codes compare through a functional currency that both have (no
// relation holds without one).
void CompareCurrencyRecords(int op, KivValueStruct* a, KivValueStruct* b, bool* result);

// The LIKE match of the common run-time (mblike); the class test alone.
bool MatchLikePattern(const char* text, const char* pattern);
bool MatchBracketClass(const char* text, const char* pattern);

// result (a zeroed record) = a op b, or -b for KIV_VALUE_OP_NEGATE (a is then replaced by a
// copy of b). A null operand takes the zero of its partner's type (nullGivesNull: a null b
// gives a null result). Signed integer sums, differences and products wrap in 32 bits; an
// integer quotient is a real. Dates and times add and subtract numbers and each other; texts
// concatenate, and two texts that begin with numbers subtract as integers. Returns a
// KIV_ARITH_* code; after a failure the result is null.
[[nodiscard]] int ValueArithmetic(int op, KivValueStruct* a, KivValueStruct* b, KivValueStruct* result, bool nullGivesNull);

// The zero of a data type into out (whose earlier contents are not released): 0 for the
// integer, date and time kinds, 0.0, an empty text, "0.0", a currency of "0.00" without a code.
// KIV_ARITH_NO_ZERO_VALUE (out null) for the other types, KIV_ARITH_NO_MEMORY.
[[nodiscard]] int MakeZeroValue(uint32_t dataType, KivValueStruct* out);

// The arithmetic where a or b is a currency; with quotient the result is a decimal.
int CurrencyArithmetic(int op, KivValueStruct* a, KivValueStruct* b, KivValueStruct* result, bool quotient);

// out (released first) becomes a currency in the code and conversion date of currency (which
// may be null) whose amount is the operand's number, or a text's amount (and code, when it
// has one). Other operands leave the amount null. False when memory runs out.
bool CurrencyFromOperand(const KivValueStruct* operand, KivValueStruct* out, const KivCurrencyStruct* currency);

// A currency with an empty code or a zero conversion date takes other's.
void FillCurrencyDefaults(KivCurrencyStruct* currency, const KivCurrencyStruct* other);

// out (released first) becomes a decimal record of the amount text; null for an empty amount.
// False when memory runs out.
bool CurrencyAmountToDecimal(const char* amount, KivValueStruct* out);

// A code that both currencies have, as their own code or among their functional currencies:
// b's code among a's, then a's code among b's, then the last pair of functional currencies of
// one code. outA and outB (released first) become decimal records of the two amounts in that
// code, and code the code. False when there is none (the outputs are then null).
bool FindCommonCurrency(const KivCurrencyStruct* a, const KivCurrencyStruct* b, KivValueStruct* outA,
                        KivValueStruct* outB, char (&code)[KIV_CURRENCY_CODE_SIZE]);

// Whether the value's text (integer, real, text, decimal or unsigned) is a plain number: an
// optional '-', then digits with at most one '.', not a lone '.'; the empty text passes.
bool IsPlainNumber(const KivValueStruct* value);

// When exactly one of the two values is a character or diary value, the other becomes a
// character value: an enumeration item's name, or the display text. Byte and coordinate
// lists, which have no text, stay as they are.
void MakeComparableTexts(CKivValueStruct& a, CKivValueStruct& b);
