/*
 * Checks how value objects compare, calculate, negate, copy into API records and print as
 * expression text. Small builder functions make one value each, so a table row can hold its
 * operands directly. Results are flattened to strings: one helper writes a value's type and
 * contents, another lists every relation that holds between two values, and the tables compare
 * those strings with the expected ones. Some tests go below the value class and call the record
 * functions directly, and there the test itself must free what a record owns. The last test
 * crosses one value of each listed type with all the others and checks rules instead of fixed
 * results.
 */
#include "objectmodel/values/kvfvaluearith.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "objectmodel/core/kvfbytes.h"
#include "objectmodel/values/kvfvalue.h"
#include "platform/kivapi/kivrec_qual.h"
#include "tests/support/currencyvalue.h"

namespace kvfvaluearith_test {

// A default-constructed value is the null operand used throughout the tables.
CKivValueStruct Null() { return CKivValueStruct(); }

// Starts from a default value, lets the setter fill it in and returns it by value. This turns the
// setter calls, which are statements, into expressions that fit in an initializer list.
template <class Setter>
CKivValueStruct Make(Setter set)
{
    CKivValueStruct value;
    set(value);
    return value;
}

CKivValueStruct Int(int32_t n) { return Make([n](CKivValueStruct& v) { v.SetIntegerValue(n); }); }
CKivValueStruct Real(double x) { return Make([x](CKivValueStruct& v) { v.SetRealValue(x); }); }
CKivValueStruct Char(const char* s) { return Make([s](CKivValueStruct& v) { v.SetCharValue(s, false); }); }
CKivValueStruct Diary(const char* s) { return Make([s](CKivValueStruct& v) { v.SetDiaryValue(s); }); }
CKivValueStruct Enum(uint32_t n) { return Make([n](CKivValueStruct& v) { v.SetEnumValue(n); }); }
CKivValueStruct Time(int32_t n) { return Make([n](CKivValueStruct& v) { v.SetTimeValue(n); }); }
CKivValueStruct Date(int32_t n) { return Make([n](CKivValueStruct& v) { v.SetDateValue(n); }); }
CKivValueStruct TimeOfDay(int32_t n) { return Make([n](CKivValueStruct& v) { v.SetTimeOfDayValue(n); }); }
CKivValueStruct Bitmask(uint32_t n) { return Make([n](CKivValueStruct& v) { v.SetBitmaskValue(n); }); }
CKivValueStruct ULong(uint32_t n) { return Make([n](CKivValueStruct& v) { v.SetULongValue(n); }); }
CKivValueStruct Keyword(int32_t n) { return Make([n](CKivValueStruct& v) { v.SetKeywordValue(n); }); }
// The size 10 given here is the one that comes back as origSize in the ValueCopy test, so change
// both together.
CKivValueStruct Attach(const char* path)
{
    return Make([path](CKivValueStruct& v) { v.SetAttachValue(CGNString(path), 10, 5, 1); });
}
// The length comes from strlen, so the bytes end before the first zero byte of the text. A failed
// Set is reported but does not stop the builder.
CKivValueStruct Bytes(const char* s)
{
    return Make([s](CKivValueStruct& v) {
        CKivByteList bytes;
        EXPECT_TRUE(bytes.Set(0, static_cast<uint32_t>(std::strlen(s)), reinterpret_cast<const unsigned char*>(s)));
        v.SetByteListValue(bytes);
    });
}

// Builds a value through an API record, for types that have no builder of their own. The text goes
// into charVal whatever the type is, so a decimal made this way relies on charVal and decimalVal
// sharing storage in u. The const_cast only satisfies the field's type: callers pass string
// literals, which must not be written to.
CKivValueStruct Typed(uint32_t type, const char* text)
{
    KivValueStruct record{};
    record.dataType = type;
    record.u.charVal = const_cast<char*>(text);
    CKivValueStruct value;
    value.SetFromApiValue(&record);
    return value;
}
// Takes text instead of a number, so that rows can tell "1.50" from "1.5" and can hold text that
// is no decimal, such as "abc".
CKivValueStruct Decimal(const char* s) { return Typed(KIV_DATA_TYPE_DECIMAL, s); }

using currencytest::Currency;
using currencytest::Func;

// The type and the contents of a value, to compare results.
std::string Describe(const CKivValueStruct& value)
{
    // The record is asked of a copy, leaving the value under test alone. The pointer is used only
    // while the copy is in scope.
    CKivValueStruct copy(value);
    const KivValueStruct* record = copy.GetApiValue();
    std::string text = std::to_string(value.GetDataType()) + ":";
    // The type number in front keeps equal contents of different types apart: the integer 2 gives
    // "2:2", the decimal 2.0 gives "10:2.0". A null has no number, just "null".
    switch (value.GetDataType()) {
    case KIV_DATA_TYPE_NULL:
        return "null";
    case KIV_DATA_TYPE_REAL: {
        char buffer[64];
        // %g keeps six significant digits and drops trailing zeros, so 3.5 stays "3.5", but a
        // difference beyond the sixth digit does not show.
        std::snprintf(buffer, sizeof buffer, "%g", record->u.realVal);
        return text + buffer;
    }
    case KIV_DATA_TYPE_CURRENCY: {
        CGNString amount;
        CGNString code;
        int32_t date = 0;
        // Only the amount, code and date are written, as in "12:12.5 USD @7". The list of further
        // currencies is left out, so a test about that list must look at the record.
        value.GetCurrencyParts(amount, code, date);
        return text + amount.CStr() + " " + code.CStr() + " @" + std::to_string(date);
    }
    case KIV_DATA_TYPE_CHAR:
    case KIV_DATA_TYPE_DIARY:
    case KIV_DATA_TYPE_DECIMAL:
    case KIV_DATA_TYPE_VIEW:
    case KIV_DATA_TYPE_DISPLAY:
        return text + value.GetCharValue();
    // Attachments, byte lists and keywords end up here too, so for them only GetIntValue is shown
    // and not their own contents.
    default:
        return text + std::to_string(value.GetIntValue());
    }
}

// How two values relate: E equal, G greater, L less (each with the relations that follow), N
// not comparable (only "!=" holds), Q two nulls (every relation but "!="), K a keyword equal to
// another (only "="), X nothing holds.
std::string Relations(char order)
{
    // The names must stand in the same order as in the table of Holding, because the two strings
    // are compared whole.
    switch (order) {
    case 'E': return "= >= <=";
    case 'G': return "> >= !=";
    case 'L': return "< <= !=";
    case 'N': return "!=";
    case 'Q': return "= > >= < <=";
    case 'K': return "=";
    // 'X' lands here, as does any letter without a case of its own, so a new letter needs its own
    // case above.
    default: return "";
    }
}

// Evaluates all six relations instead of just the expected one. A row therefore also fails when a
// relation holds that should not.
std::string Holding(const CKivValueStruct& a, const CKivValueStruct& b)
{
    const std::pair<const char*, bool> relations[] = {
        {"=", a.IsEqual(b)}, {">", a.IsGreater(b)}, {">=", a.IsGreaterOrEqual(b)},
        {"<", a.IsLess(b)}, {"<=", a.IsLessOrEqual(b)}, {"!=", a.IsNotEqual(b)},
    };
    std::string out;
    // The separating space goes in front of each name but the first, so the result has none at
    // either end.
    for (const auto& [name, holds] : relations)
        if (holds)
            out += (out.empty() ? "" : " ") + std::string(name);
    return out;
}

// The order of operands is part of each case: several pairs appear both ways round, since either
// side may be the one that is converted.
TEST(ValueCompare, EveryKindOfPair)
{
    struct Case {
        const char* name;
        CKivValueStruct a;
        CKivValueStruct b;
        char order;
    };
    // Decimals compare by value, so "1.50" equals "1.5". An integer -1 is less than the unsigned
    // 4294967295, yet an enum 4294967295 is greater than the integer -1. Currencies need a common
    // code, taken from the main amounts or from the lists: 10 EUR is greater than 11 USD that also
    // lists 9 EUR, because 10 is compared with 9. With GBP listed on both sides, 8 against 8.5
    // decides, although the main amounts are 10 and 5. Without a common code nothing holds, not
    // even "!=".
    const std::vector<Case> cases = {
        {"null null", Null(), Null(), 'Q'},
        {"null int", Null(), Int(0), 'N'},
        {"int null", Int(0), Null(), 'N'},
        {"int real", Int(2), Real(2.0), 'E'},
        {"real int", Real(2.5), Int(2), 'G'},
        {"real real", Real(-1), Real(1), 'L'},
        {"int decimal", Int(3), Decimal("2.50"), 'G'},
        {"decimal real", Decimal("2.5"), Real(2.5), 'E'},
        {"decimal decimal", Decimal("1.50"), Decimal("1.5"), 'E'},
        {"invalid decimal", Decimal("abc"), Decimal("1"), 'N'},
        {"decimal text", Decimal("1.5"), Char("1.5"), 'N'},
        {"decimal enum", Decimal("2"), Enum(2), 'N'},
        {"int text", Int(5), Char("5"), 'N'},
        {"text int", Char("5"), Int(5), 'N'},
        {"int unsigned", Int(-1), ULong(4294967295u), 'L'},
        {"unsigned int", ULong(4294967295u), Int(-1), 'G'},
        {"unsigned unsigned", ULong(7), ULong(9), 'L'},
        {"bitmask bitmask", Bitmask(5), Bitmask(5), 'E'},
        {"enum int", Enum(2), Int(2), 'E'},
        // Item numbers are written and read unsigned: those above 2^31 are the larger ones.
        {"enum above 2^31", Enum(4000000000u), Enum(1), 'G'},
        {"enum int of the same bits", Enum(4294967295u), Int(-1), 'G'},
        {"date time", Date(10), Time(5), 'G'},
        {"time real", Time(5), Real(5.0), 'N'},
        {"real time", Real(5.0), Time(5), 'N'},
        {"time of day int", TimeOfDay(60), Int(61), 'L'},
        {"keyword same", Keyword(3), Keyword(3), 'K'},
        {"keyword other", Keyword(3), Keyword(4), 'N'},
        {"keyword int", Keyword(3), Int(3), 'X'},
        {"text text", Char("abc"), Char("abd"), 'L'},
        {"text diary", Char("abc"), Diary("abc"), 'E'},
        {"view text", Typed(KIV_DATA_TYPE_VIEW, "v"), Char("v"), 'E'},
        {"display view", Typed(KIV_DATA_TYPE_DISPLAY, "b"), Typed(KIV_DATA_TYPE_VIEW, "a"), 'G'},
        {"text real", Char("1"), Real(1), 'N'},
        {"attach attach", Attach("/tmp/a.txt"), Attach("/tmp/b.txt"), 'L'},
        {"attach text", Attach("/tmp/a.txt"), Char("/tmp/a.txt"), 'N'},
        {"bytes bytes", Bytes("ab"), Bytes("ab"), 'X'},
        {"currency same", Currency("10.00", "USD"), Currency("10", "USD"), 'E'},
        {"currency greater", Currency("10.00", "USD"), Currency("9.99", "USD"), 'G'},
        {"currency int", Currency("10.00", "USD"), Int(10), 'E'},
        {"int currency", Int(10), Currency("12.00", "USD"), 'L'},
        {"text currency", Char("11 USD"), Currency("12.00", "USD"), 'L'},
        {"currency null", Currency("10.00", "USD"), Null(), 'N'},
        {"currencies without amounts", Currency("", "USD"), Currency("", "USD"), 'Q'},
        {"currency without amount", Currency("", "USD"), Currency("1", "USD"), 'N'},
        {"no common currency", Currency("10", "USD"), Currency("10", "EUR"), 'X'},
        {"b's code among a's", Currency("10", "EUR", 0, {{"USD", "12"}}), Currency("12", "USD"), 'E'},
        {"a's code among b's", Currency("10", "EUR"), Currency("11", "USD", 0, {{"EUR", "9"}}), 'G'},
        {"shared functional", Currency("10", "EUR", 0, {{"GBP", "8"}}), Currency("5", "JPY", 0, {{"GBP", "8.5"}}), 'L'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Holding(c.a, c.b), Relations(c.order)) << c.name;
    }
}

TEST(ValueCompare, CaseAndLike)
{
    EXPECT_TRUE(Char("abc").IsEqualNoCase(Char("ABC")));
    EXPECT_FALSE(Char("abc").IsEqual(Char("ABC")));
    EXPECT_TRUE(Char("abc").IsNotEqual(Char("ABC")));
    EXPECT_TRUE(Char("abd").IsGreaterNoCase(Char("ABC")));
    EXPECT_TRUE(Char("ABC").IsLessNoCase(Char("abd")));
    // Accented letters written as UTF-8 bytes. The two cases differ in the second byte, A9 against
    // 89, so folding only ASCII letters would not make them equal.
    EXPECT_TRUE(Char("\xC3\xA9t\xC3\xA9").IsEqualNoCase(Char("\xC3\x89T\xC3\x89")));

    // Compares through API records, which gives access to the LIKE operator and the ignoreCase
    // flag. Both copies are freed before returning; the answer is a plain bool and does not depend
    // on them. It starts as false, so a comparison that sets no result counts as not holding.
    const auto records = [](int op, const CKivValueStruct& x, const CKivValueStruct& y, bool ignoreCase) {
        KivValueStruct a{};
        KivValueStruct b{};
        x.MakeApiCopy(&a);
        y.MakeApiCopy(&b);
        bool result = false;
        CompareValueRecords(op, &a, &b, &result, ignoreCase);
        ClientApiFreeValue(&a, false);
        ClientApiFreeValue(&b, false);
        return result;
    };
    // Ignoring case applies to "not equal" as well: "abc" and "ABC" then count as the same.
    EXPECT_FALSE(records(KIV_REL_OP_NOT_EQUAL, Char("abc"), Char("ABC"), true));
    EXPECT_TRUE(records(KIV_REL_OP_NOT_EQUAL, Char("abc"), Char("abd"), true));
    // The second operand is the pattern, and % stands for any run of characters, at the end as in
    // "a%" or at the start as in "%diary".
    EXPECT_TRUE(records(KIV_REL_OP_LIKE, Char("abc"), Char("a%"), false));
    EXPECT_FALSE(records(KIV_REL_OP_LIKE, Char("abc"), Char("A%"), false));
    EXPECT_TRUE(records(KIV_REL_OP_LIKE, Char("abc"), Char("A%"), true));
    EXPECT_TRUE(records(KIV_REL_OP_LIKE, Diary("a long diary"), Char("%diary"), false));
    EXPECT_TRUE(records(KIV_REL_OP_LIKE, Attach("/tmp/a.txt"), Attach("%.txt"), false));
    // LIKE needs text on both sides: an integer does not match even an equal integer, nor the text
    // "5" the integer 5.
    EXPECT_FALSE(records(KIV_REL_OP_LIKE, Int(5), Int(5), false));
    EXPECT_FALSE(records(KIV_REL_OP_LIKE, Char("5"), Int(5), false));
}

TEST(ValueCompare, OperandsStayAsTheyWere)
{
    const CKivValueStruct integer = Int(2);
    const CKivValueStruct decimal = Decimal("2.0");
    const CKivValueStruct null;
    // An integer and a decimal have to be brought to one type to be compared. The descriptions
    // below show that this leaves both operands with their own type and text.
    EXPECT_TRUE(integer.IsEqual(decimal));
    EXPECT_TRUE(integer.IsNotEqual(null));
    EXPECT_EQ(Describe(integer), "2:2");
    EXPECT_EQ(Describe(decimal), "10:2.0");
}

// Rows depend on the operand order as well as the types: time minus integer is allowed, integer
// minus time is not, and an integer plus an enum works where an enum plus an integer fails.
TEST(ValueArithmetic, EveryKindOfPair)
{
    struct Case {
        const char* name;
        int op;
        CKivValueStruct a;
        CKivValueStruct b;
        // Expected return code. Each row with a code other than 0 expects a null result, but 0
        // does not rule out null: null + null succeeds and stays null.
        int code;
        std::string result;
    };
    // Short names for the operators, so that most rows fit on one line.
    const int add = KIV_VALUE_OP_ADD, sub = KIV_VALUE_OP_SUBTRACT, mul = KIV_VALUE_OP_MULTIPLY,
              div = KIV_VALUE_OP_DIVIDE, mod = KIV_VALUE_OP_MODULO;
    // Some results need working out. 65536 * 65536 is 2^32, which leaves 0 in 32 bits. The text
    // "4294967297" is held at the largest integer, 2147483647, so subtracting 1 gives 2147483646;
    // wrapping would have given 0. If one text is no number, the two are joined whatever the
    // operator, so "10" - "x" is "10x". A time plus 2.9 gains 2, the fraction being dropped. 10
    // EUR listing 12 USD, plus 3 USD, is 15.0 USD with a's date. A null next to an integer counts
    // as 0.
    const std::vector<Case> cases = {
        // Integers wrap in 32 bits; a quotient is a real.
        {"int wraps up", add, Int(INT_MAX), Int(1), 0, "2:-2147483648"},
        {"int wraps down", sub, Int(INT_MIN), Int(1), 0, "2:2147483647"},
        {"int product wraps", mul, Int(65536), Int(65536), 0, "2:0"},
        {"int quotient", div, Int(7), Int(2), 0, "3:3.5"},
        {"int by zero", div, Int(1), Int(0), 1, "null"},
        {"int remainder", mod, Int(-7), Int(3), 0, "2:-1"},
        {"min remainder -1", mod, Int(INT_MIN), Int(-1), 0, "2:0"},
        {"int remainder by zero", mod, Int(5), Int(0), 1, "null"},
        {"int with enum", add, Int(2), Enum(3), 0, "2:5"},
        {"int with unsigned", add, Int(-1), ULong(4294967295u), 0, "2:-2"},
        {"enum first", add, Enum(3), Int(2), 3, "null"},
        {"int with keyword", add, Int(2), Keyword(3), 3, "null"},
        // Reals; an integer meets a real as a real.
        {"real int", add, Real(1.5), Int(1), 0, "3:2.5"},
        {"int real", add, Int(1), Real(1.5), 0, "3:2.5"},
        {"real remainder", mod, Real(7.5), Int(2), 0, "3:1.5"},
        {"real by zero", div, Real(1), Real(0), 1, "null"},
        {"real remainder by zero", mod, Real(1), Real(0), 1, "null"},
        {"real with enum", add, Real(1), Enum(1), 3, "null"},
        // Decimals; their errors are passed on.
        {"decimal int", add, Decimal("1.5"), Int(1), 0, "10:2.5"},
        {"int decimal", sub, Int(1), Decimal("1.5"), 0, "10:-.5"},
        {"decimal real", mul, Decimal("2"), Real(0.5), 0, "10:1.00"},
        {"decimal quotient", div, Decimal("1"), Decimal("4"), 0, "10:.25000000000000000000000000000"},
        {"decimal by zero", div, Decimal("1"), Decimal("0.00"), 1, "null"},
        {"decimal remainder", mod, Decimal("7"), Decimal("2"), 5, "null"},
        {"invalid decimal", add, Decimal("abc"), Decimal("1"), 5, "null"},
        {"decimal with keyword", add, Decimal("1"), Keyword(1), 3, "null"},
        {"decimal + text", add, Decimal("1"), Char("1"), 0, "4:11"},
        // Dates and times.
        {"time + int", add, Time(1000), Int(10), 0, "7:1010"},
        {"time + real", add, Time(1000), Real(2.9), 0, "7:1002"},
        {"time - real", sub, Time(1000), Real(-2.9), 0, "7:1002"},
        {"time + decimal", add, Time(1000), Decimal("2.9"), 0, "7:1002"},
        {"time + currency", add, Time(1000), Currency("5", "USD"), 0, "7:1005"},
        {"time - time", sub, Time(1000), Time(400), 0, "2:600"},
        {"time - date", sub, Time(1000), Date(1), 0, "2:999"},
        {"int + time", add, Int(10), Time(1000), 0, "7:1010"},
        {"int - time", sub, Int(10), Time(1), 5, "null"},
        {"time of day + time", add, TimeOfDay(5), Time(1000), 0, "7:1005"},
        {"date + time", add, Date(5), Time(1000), 5, "null"},
        {"time of day + date", add, TimeOfDay(100), Date(2), 0, "14:102"},
        {"time of day - date", sub, TimeOfDay(100), Date(2), 5, "null"},
        {"time of day - time of day", sub, TimeOfDay(100), TimeOfDay(40), 0, "2:60"},
        {"int - time of day", sub, Int(1), TimeOfDay(1), 5, "null"},
        {"date + time of day", add, Date(1), TimeOfDay(1), 5, "null"},
        {"date - int", sub, Date(10), Int(3), 0, "13:7"},
        {"int + date", add, Int(3), Date(10), 0, "13:13"},
        {"int - date", sub, Int(3), Date(10), 5, "null"},
        {"date - date", sub, Date(10), Date(3), 0, "2:7"},
        {"date * date", mul, Date(3), Date(4), 5, "null"},
        {"date + keyword", add, Date(3), Keyword(1), 5, "null"},
        {"time wraps", add, Time(INT_MAX), Int(1), 0, "7:-2147483648"},
        // Texts.
        {"text + text", add, Char("ab"), Char("cd"), 0, "4:abcd"},
        {"number texts", sub, Char("10"), Char("4"), 0, "2:6"},
        {"number texts past 32 bits", sub, Char("4294967297"), Char("1"), 0, "2:2147483646"},
        {"number and word", sub, Char("10"), Char("x"), 0, "4:10x"},
        {"text * text", mul, Char("ab"), Char("cd"), 0, "4:abcd"},
        {"diary + text", add, Diary("ab"), Char("cd"), 0, "5:abcd"},
        {"text + int", add, Char("ab"), Int(5), 0, "4:ab5"},
        {"int + text", add, Int(5), Char("ab"), 0, "4:5ab"},
        {"text + bytes", add, Char("ab"), Bytes("x"), 3, "null"},
        // Nulls.
        {"null + int", add, Null(), Int(5), 0, "2:5"},
        {"int + null", add, Int(5), Null(), 0, "2:5"},
        {"null + null", add, Null(), Null(), 0, "null"},
        {"null + enum", add, Null(), Enum(1), 2, "null"},
        {"null - decimal", sub, Null(), Decimal("2"), 0, "10:-2.0"},
        {"null + currency", add, Null(), Currency("10.50", "USD", 99), 0, "12:10.5 USD @99"},
        // Currencies.
        {"same code", add, Currency("10.00", "USD", 7), Currency("2.50", "USD", 8), 0, "12:12.5 USD @7"},
        {"common code", add, Currency("10", "EUR", 7, {{"USD", "12"}}), Currency("3", "USD", 8), 0,
         "12:15.0 USD @7"},
        {"no common code", add, Currency("10", "USD"), Currency("10", "EUR"), 5, "null"},
        {"product keeps a's code", mul, Currency("2", "USD"), Currency("3", "EUR"), 0, "12:6.00 USD @0"},
        {"currency * int", mul, Currency("2.5", "USD", 3), Int(3), 0, "12:7.50 USD @3"},
        {"int * currency", mul, Int(3), Currency("2.5", "USD", 3), 0, "12:7.50 USD @3"},
        {"currency / currency", div, Currency("10", "USD"), Currency("4", "USD"), 0,
         "10:2.50000000000000000000000000000"},
        {"currency / zero", div, Currency("10", "USD"), Int(0), 1, "null"},
        {"currency remainder", mod, Currency("10", "USD"), Currency("4", "USD"), 5, "null"},
        {"currency without amount", add, Currency("", "USD"), Currency("4", "USD"), 0, "12:4.0 USD @0"},
    };
    for (const Case& c : cases) {
        // The result starts as a text, so a failing operation must really replace it with null.
        // Starting from null would hide a result that was left untouched.
        CKivValueStruct result = Char("stale");
        EXPECT_EQ(c.a.Arithmetic(c.op, c.b, result), c.code) << c.name;
        EXPECT_EQ(Describe(result), c.result) << c.name;
    }
}

TEST(ValueArithmetic, Negation)
{
    struct Case {
        CKivValueStruct value;
        int code;
        std::string result;
    };
    // The smallest integer stays as it is, because 2147483648 does not fit in 32 signed bits and
    // wraps back. A currency keeps its code, date and decimal places, and one without an amount
    // becomes zero. Null succeeds and stays null, while text, dates and enums fail.
    const std::vector<Case> cases = {
        {Int(5), 0, "2:-5"},
        {Int(INT_MIN), 0, "2:-2147483648"},
        {Real(1.5), 0, "3:-1.5"},
        {Decimal("1.5"), 0, "10:-1.5"},
        {Currency("10.00", "USD", 4), 0, "12:-10.00 USD @4"},
        {Currency("", "USD"), 0, "12:0.0 USD @0"},
        {Null(), 0, "null"},
        {Char("ab"), 5, "null"},
        {Date(3), 5, "null"},
        {Enum(3), 3, "null"},
    };
    for (const Case& c : cases) {
        CKivValueStruct result;
        // These rows have no name, so the described operand identifies the row in a failure
        // message.
        EXPECT_EQ(c.value.Negate(result), c.code) << Describe(c.value);
        EXPECT_EQ(Describe(result), c.result) << Describe(c.value);
    }
}

TEST(ValueArithmetic, RecordsAndZeros)
{
    // A null b gives a null result when asked.
    KivValueStruct a{};
    a.dataType = KIV_DATA_TYPE_INTEGER;
    a.u.intVal = 5;
    // Left zero-initialized to serve as the null operand.
    KivValueStruct b{};
    KivValueStruct result{};
    // The last argument asks for a null b to make the result null. The table above shows the other
    // behaviour through the value class, where 5 + null is 5.
    EXPECT_EQ(ValueArithmetic(KIV_VALUE_OP_ADD, &a, &b, &result, true), 0);
    EXPECT_EQ(result.dataType, KIV_DATA_TYPE_NULL);

    // An enum has no zero to stand in for a null operand, which fits the table's null + enum row
    // failing.
    EXPECT_EQ(MakeZeroValue(KIV_DATA_TYPE_ENUM, &result), KIV_ARITH_NO_ZERO_VALUE);
    EXPECT_EQ(MakeZeroValue(KIV_DATA_TYPE_CURRENCY, &result), 0);
    // The zero amount has two decimals and an empty currency code, while the decimal zero below is
    // "0.0".
    EXPECT_STREQ(result.u.currencyVal->value, "0.00");
    EXPECT_STREQ(result.u.currencyVal->currencyCode, "");
    // The zero currency owns allocated parts, so it is freed before the same record is filled
    // again.
    ClientApiFreeValue(&result, false);
    EXPECT_EQ(MakeZeroValue(KIV_DATA_TYPE_DECIMAL, &result), 0);
    EXPECT_STREQ(result.u.decimalVal, "0.0");
    ClientApiFreeValue(&result, false);
}

TEST(ValueArithmetic, PlainNumbers)
{
    // Accepted are an optional leading minus, digits and at most one point. Empty text and a lone
    // minus also pass, but a lone point does not. A plus sign, an exponent and a leading space are
    // refused.
    const std::pair<const char*, bool> cases[] = {
        {"12", true}, {"-1.5", true}, {".5", true}, {"", true}, {"-", true},
        {".", false}, {"1.2.3", false}, {"1e5", false}, {"+1", false}, {" 1", false},
    };
    for (const auto& [text, plain] : cases) {
        KivValueStruct value{};
        value.dataType = KIV_DATA_TYPE_DECIMAL;
        // The record only borrows the literal, so it must not be passed to ClientApiFreeValue.
        value.u.decimalVal = const_cast<char*>(text);
        EXPECT_EQ(IsPlainNumber(&value), plain) << text;
    }
    // Far longer than any work buffer.
    std::string longNumber(1000, '9');
    KivValueStruct value{};
    value.dataType = KIV_DATA_TYPE_CHAR;
    // The record points into longNumber, which keeps ownership of the characters and must outlive
    // the check.
    value.u.charVal = longNumber.data();
    EXPECT_TRUE(IsPlainNumber(&value));
}

TEST(ValueCopy, ApiCopiesOwnTheirParts)
{
    const CKivValueStruct currency = Currency("10.50", "EUR", 86400, {{"USD", "12.00"}});
    KivValueStruct record{};
    // The copy owns its amounts and codes, and ClientApiFreeValue has to release them before the
    // record is used again for the attachment.
    currency.MakeApiCopy(&record);
    // This check and the next are ASSERTs because the lines after them read through currencyVal;
    // carrying on after a failure would follow a wrong pointer.
    ASSERT_EQ(record.dataType, KIV_DATA_TYPE_CURRENCY);
    ASSERT_NE(record.u.currencyVal, nullptr);
    EXPECT_STREQ(record.u.currencyVal->value, "10.50");
    EXPECT_STREQ(record.u.currencyVal->currencyCode, "EUR");
    EXPECT_EQ(record.u.currencyVal->conversionDate, 86400);
    // Stops the test unless there is exactly one entry, since the next line reads entry 0.
    ASSERT_EQ(record.u.currencyVal->funcList.numItems, 1u);
    EXPECT_STREQ(record.u.currencyVal->funcList.funcCurrencyList[0].value, "12.00");
    ClientApiFreeValue(&record, false);

    const CKivValueStruct attach = Attach("/tmp/dir/a.txt");
    attach.MakeApiCopy(&record);
    ASSERT_NE(record.u.attachVal, nullptr);
    // The name and the file path both hold the full path; the name is not cut down to "a.txt".
    EXPECT_STREQ(record.u.attachVal->name, "/tmp/dir/a.txt");
    EXPECT_STREQ(record.u.attachVal->filePath, "/tmp/dir/a.txt");
    EXPECT_EQ(record.u.attachVal->origSize, 10);
    ClientApiFreeValue(&record, false);

    Null().MakeApiCopy(&record);
    EXPECT_EQ(record.dataType, KIV_DATA_TYPE_NULL);
    Char("").MakeApiCopy(&record);
    // An empty text must come back as an empty string and not as a null pointer, which
    // EXPECT_STREQ tells apart.
    EXPECT_STREQ(record.u.charVal, "");
    ClientApiFreeValue(&record, false);
}

TEST(ValueExpression, Literals)
{
    // Each value has three written forms: text for an expression, text for display, and the
    // expression text without its outer quotes.
    struct Case {
        CKivValueStruct value;
        std::string text;
        std::string display;
        std::string unquoted;
    };
    // The forms treat special characters differently. Expression text puts a backslash before a
    // quote and writes a newline as \n; display doubles the quote and turns the newline into a
    // space; the unquoted form leaves quotes bare but still writes \n. A currency is amount, code,
    // date, number of further currencies, then an amount and code for each, so GBP without an
    // amount leaves two separators in a row. The literals are split after \x04 because a hex
    // escape would swallow a following digit or the E of EUR.
    const std::vector<Case> cases = {
        {Null(), "", "", ""},
        {Char("say \"hi\"\nnow"), "\"say \\\"hi\\\"\\nnow\"", "\"say \"\"hi\"\" now\"", "say \"hi\"\\nnow"},
        {Decimal("1.50"), "\"1.50\"", "1.50", "1.50"},
        {Int(-5), "-5", "-5", "-5"},
        {Enum(4000000000u), "4000000000", "\"4000000000\"", "4000000000"},
        {Date(12), "12", "", "12"},
        {Real(0.1), "0.100000000000000", "0.1", "0.100000000000000"},
        {Currency("10.50", "EUR", 7, {{"USD", "12"}, {"GBP", ""}}),
         "\"10.50\x04" "EUR\x04" "7\x04" "2\x04" "12\x04USD\x04\x04GBP\x04\"", "\"10.50 EUR 7 2 12 USD   GBP\"",
         "10.50\x04" "EUR\x04" "7\x04" "2  12 USD   GBP\x04"},
        {Keyword(3), "TODO:", "TODO:", "TODO:"},
    };
    for (const Case& c : cases) {
        // One string serves all three calls, so each call has to replace the earlier text and not
        // append to it.
        CGNString out;
        c.value.GetExpressionText(out);
        EXPECT_EQ(std::string(out.CStr()), c.text) << Describe(c.value);
        c.value.GetExpressionTextForDisplay(out, nullptr);
        // The display text of a date is not compared, so the display field in its row has no
        // effect.
        if (c.value.GetDataType() != KIV_DATA_TYPE_DATE) {
            EXPECT_EQ(std::string(out.CStr()), c.display) << Describe(c.value);
        }
        c.value.GetExpressionTextUnquoted(out);
        EXPECT_EQ(std::string(out.CStr()), c.unquoted) << Describe(c.value);
    }
}

// One value of every data type.
std::vector<CKivValueStruct> EveryType()
{
    // The pair test covers only the types listed here, so a new data type must be added. The text
    // "12 USD" is chosen so that it can also be read as an amount when it meets a currency.
    return {Null(), Keyword(3), Int(-2), Real(2.5), Char("12 USD"), Diary("abc"), Enum(2), Time(1000),
            Bitmask(6), Bytes("ab"), Decimal("1.5"), Attach("/tmp/a.txt"), Currency("3.00", "USD", 5, {{"EUR", "2.75"}}),
            Date(20), TimeOfDay(30), ULong(7), Typed(KIV_DATA_TYPE_VIEW, "v"), Typed(KIV_DATA_TYPE_DISPLAY, "d")};
}

// Over every pair of types: the comparisons agree with each other both ways round, and every
// operation gives a code of the table with a null result after a failure.
TEST(ValueArithmetic, EveryPairOfTypesIsConsistent)
{
    const std::vector<CKivValueStruct> values = EveryType();
    for (const CKivValueStruct& a : values) {
        for (const CKivValueStruct& b : values) {
            // Names both operands in each failure message, as the loops have no row names.
            const std::string pair = Describe(a) + " with " + Describe(b);
            // Swapping the operands must swap the relation: a equals b exactly when b equals a,
            // and a is greater exactly when b is less.
            EXPECT_EQ(a.IsEqual(b), b.IsEqual(a)) << pair;
            EXPECT_EQ(a.IsGreater(b), b.IsLess(a)) << pair;
            EXPECT_EQ(a.IsGreaterOrEqual(b), b.IsLessOrEqual(a)) << pair;
            // Greater or less implies "not equal". Null is excepted, because two nulls satisfy
            // both "greater" and "less" but not "not equal".
            EXPECT_TRUE(!(a.IsGreater(b) || a.IsLess(b)) || a.IsNotEqual(b) || a.IsNull()) << pair;
            // Equality rules out "not equal", "greater" and "less", again except for two nulls.
            EXPECT_TRUE(!a.IsEqual(b) || a.IsNull() || !(a.IsNotEqual(b) || a.IsGreater(b) || a.IsLess(b))) << pair;
            // Counting from one operator to the next relies on the operator constants being
            // consecutive, with addition first and modulo last.
            for (int op = KIV_VALUE_OP_ADD; op <= KIV_VALUE_OP_MODULO; ++op) {
                CKivValueStruct result = Char("stale");
                const int code = a.Arithmetic(op, b, result);
                EXPECT_GE(code, KIV_ARITH_DONE) << pair << " op " << op;
                EXPECT_LE(code, KIV_ARITH_UNDEFINED) << pair << " op " << op;
                // Checked in one direction only: a failure must leave null, but a null result may
                // also come from a success, as with null + null.
                EXPECT_TRUE(code == KIV_ARITH_DONE || result.IsNull()) << pair << " op " << op;
            }
        }
        // Negation takes a single operand, so it runs once for each a, outside the loop over b.
        CKivValueStruct result;
        const int code = a.Negate(result);
        EXPECT_TRUE(code == KIV_ARITH_DONE || result.IsNull()) << Describe(a);
    }
}

}  // namespace kvfvaluearith_test
