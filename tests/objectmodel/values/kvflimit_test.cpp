/*
 * Checks the field limit class, which holds one kind of limit at a time, together with its
 * currency detail and enumeration value lists. Typed setters turn a limit into their own kind,
 * getters answer only for the kind they belong to, and GetApiLimit hands out a record that follows
 * later changes. Helpers build limits and API records and flatten both into text, so that a copy
 * can be compared after its source is gone. Many tests rely on that order: note the expected text,
 * copy, release the source, then read. The last test asks for one limit's record from several
 * threads.
 */
#include "objectmodel/values/kvflimit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "objectmodel/core/kvflist.h"
#include "platform/kivapi/kivapi.h"
#include "platform/kivapi/kivrec_limit.h"
#include "tests/support/threadedsuite.h"

namespace kvflimit_test {

// The order is kept, which matters because an enumeration without numbers takes its values from
// the positions.
CKivNameList Names(const std::vector<std::string>& names)
{
    CKivNameList list;
    for (const std::string& name : names) {
        EXPECT_TRUE(list.Add(CKivNameType(name.c_str())));
    }
    return list;
}

// Flattens the list so that one comparison covers count, order and spelling.
std::vector<std::string> NamesOf(const CKivNameList& list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list.GetCount(); ++i) {
        out.emplace_back(list.GetItemAt(i)->GetName());
    }
    return out;
}

CKivCurrencyDetailList Details(const std::vector<std::pair<const char*, uint32_t>>& details)
{
    CKivCurrencyDetailList list;
    for (const auto& [code, precision] : details) {
        EXPECT_TRUE(list.AddItem(CKivCurrencyDetail(code, precision)));
    }
    return list;
}

// Leaves the precisions out, so a test that cares about them has to check them separately.
std::vector<std::string> CodesOf(const CKivCurrencyDetailList& list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list.GetCount(); ++i) {
        out.emplace_back(list.GetAt(i)->GetCode());
    }
    return out;
}

// A limit of each kind that points to something, so that switching away from it must free.
CKivFieldLimit CharLimitWithPattern()
{
    CKivFieldLimit limit;
    limit.SetPattern("[A-Z]*");
    limit.SetCharMenuName("Menu");
    limit.SetMaxLength(80);
    // Menu style 2 and length 80 differ from what a new character part holds, so a setter that
    // wrongly reset the part would show.
    limit.SetMenuStyle(2);
    return limit;
}

// USD is in both lists, JPY only among the functional currencies and EUR only among the allowable
// ones, so a lookup in the wrong list gives a different answer.
CKivFieldLimit CurrencyLimit()
{
    CKivFieldLimit limit;
    limit.SetCurrencyLow("1");
    limit.SetCurrencyHigh("10");
    EXPECT_TRUE((limit.SetFunctionalCurrencies(Details({{"USD", 2}, {"JPY", 0}}))));
    EXPECT_TRUE((limit.SetAllowableCurrencies(Details({{"EUR", 2}, {"USD", 2}}))));
    return limit;
}

// The numbers differ from the positions 0 to 2, so a value looked up by position cannot pass for
// one looked up by number.
CKivFieldLimit NumberedEnumLimit()
{
    CKivFieldLimit limit;
    const uint32_t numbers[] = {10, 20, 30};
    EXPECT_TRUE(limit.SetEnumItems(Names({"New", "Open", "Closed"}), numbers, 3));
    return limit;
}

// Each case starts from a limit of some kind, applies one setter and checks the resulting part. A
// setter of another type drops the old part and starts from defaults; one of the same type changes
// its own member only.
TEST(FieldLimit, TypedSettersTurnTheLimitIntoTheirTypeWithItsDefaults)
{
    struct Case
    {
        const char* name;
        std::function<CKivFieldLimit()> start;
        std::function<void(CKivFieldLimit&)> set;
        uint32_t dataType;
        std::function<void(const KivFieldLimitStruct&)> check;
    };
    const Case cases[] = {
        {"max length on a new limit", [] { return CKivFieldLimit(); }, [](CKivFieldLimit& l) { l.SetMaxLength(40); },
         KIV_DATA_TYPE_CHAR,
         [](const KivFieldLimitStruct& r) {
             EXPECT_EQ(r.u.charLimits.maxLength, 40u);
             // Nothing but the length was set, so style 1, stored match operation 1, a null
             // pattern and an empty menu name are the defaults of a new character part.
             EXPECT_EQ(r.u.charLimits.menuStyle, 1u);
             EXPECT_EQ(r.u.charLimits.qbeMatchOperation, 1u);
             EXPECT_EQ(r.u.charLimits.pattern, nullptr);
             EXPECT_STREQ(r.u.charLimits.charMenu, "");
         }},
        {"decimal precision on an integer limit",
         [] {
             CKivFieldLimit l;
             l.SetIntegerLow(-5);
             l.SetIntegerHigh(5);
             return l;
         },
         [](CKivFieldLimit& l) { l.SetDecimalPrecision(2); }, KIV_DATA_TYPE_DECIMAL,
         [](const KivFieldLimitStruct& r) {
             EXPECT_EQ(r.u.decimalLimits.precision, 2);
             // The integer bounds -5 and 5 do not carry over: the decimal part starts with null
             // bounds, which mean that no bound is set.
             EXPECT_EQ(r.u.decimalLimits.rangeLow, nullptr);
             EXPECT_EQ(r.u.decimalLimits.rangeHigh, nullptr);
         }},
        {"currency bound on a character limit", CharLimitWithPattern,
         [](CKivFieldLimit& l) { l.SetCurrencyLow("1.5"); }, KIV_DATA_TYPE_CURRENCY,
         [](const KivFieldLimitStruct& r) {
             EXPECT_STREQ(r.u.currencyLimits.rangeLow, "1.5");
             EXPECT_EQ(r.u.currencyLimits.rangeHigh, nullptr);
             // A new currency part starts with precision 10, whichever setter creates it; the next
             // case gets the same value through a currency list.
             EXPECT_EQ(r.u.currencyLimits.precision, 10);
             EXPECT_EQ(r.u.currencyLimits.allowableCurrencies.numItems, 0u);
         }},
        {"currencies on a character limit", CharLimitWithPattern,
         [](CKivFieldLimit& l) { EXPECT_TRUE((l.SetAllowableCurrencies(Details({{"EUR", 2}})))); }, KIV_DATA_TYPE_CURRENCY,
         [](const KivFieldLimitStruct& r) {
             EXPECT_EQ(r.u.currencyLimits.precision, 10);
             ASSERT_EQ(r.u.currencyLimits.allowableCurrencies.numItems, 1u);
             EXPECT_STREQ(r.u.currencyLimits.allowableCurrencies.currencyDetailList[0].currencyCode, "EUR");
             EXPECT_EQ(r.u.currencyLimits.functionalCurrencies.numItems, 0u);
         }},
        {"attachment type on an enumeration", NumberedEnumLimit, [](CKivFieldLimit& l) { l.SetAttachType(3); },
         KIV_DATA_TYPE_ATTACH,
         [](const KivFieldLimitStruct& r) {
             EXPECT_EQ(r.u.attachLimits.attachType, 3u);
             EXPECT_EQ(r.u.attachLimits.maxSize, 0u);
             EXPECT_EQ(r.u.attachLimits.fullTextOptions, 0u);
         }},
        {"real precision on a currency limit", CurrencyLimit, [](CKivFieldLimit& l) { l.SetRealPrecision(-1); },
         KIV_DATA_TYPE_REAL,
         [](const KivFieldLimitStruct& r) {
             // A precision of -1 is stored as given, while the bounds start at 0.0 because real
             // limits hold plain numbers instead of texts.
             EXPECT_EQ(r.u.realLimits.precision, -1);
             EXPECT_EQ(r.u.realLimits.rangeLow, 0.0);
             EXPECT_EQ(r.u.realLimits.rangeHigh, 0.0);
         }},
        {"currency initializer on a currency limit", CurrencyLimit, [](CKivFieldLimit& l) { l.InitCurrencyLimit(); },
         KIV_DATA_TYPE_CURRENCY,
         [](const KivFieldLimitStruct& r) {
             // The initializer clears even a limit that is a currency limit already: the bounds 1
             // and 10 and both lists are gone. The ordinary setters keep the rest in that
             // situation, so calling it after them loses what they set.
             EXPECT_EQ(r.u.currencyLimits.precision, 10);
             EXPECT_EQ(r.u.currencyLimits.rangeLow, nullptr);
             EXPECT_EQ(r.u.currencyLimits.functionalCurrencies.numItems, 0u);
             EXPECT_EQ(r.u.currencyLimits.allowableCurrencies.currencyDetailList, nullptr);
         }},
        {"a second setter of the same type keeps the rest", CharLimitWithPattern,
         [](CKivFieldLimit& l) { l.SetMaxLength(12); }, KIV_DATA_TYPE_CHAR,
         [](const KivFieldLimitStruct& r) {
             // The limit was a character limit before, so only the length moves from 80 to 12;
             // style, pattern and menu name stay.
             EXPECT_EQ(r.u.charLimits.maxLength, 12u);
             EXPECT_EQ(r.u.charLimits.menuStyle, 2u);
             EXPECT_STREQ(r.u.charLimits.pattern, "[A-Z]*");
             EXPECT_STREQ(r.u.charLimits.charMenu, "Menu");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CKivFieldLimit limit = c.start();
        c.set(limit);
        EXPECT_EQ(limit.GetDataType(), c.dataType);
        // The check reads the part belonging to the expected type, so it has meaning only when the
        // type above matches.
        c.check(*limit.GetApiLimit());
    }
}

TEST(FieldLimit, CharacterGettersMapTheApiCodes)
{
    CKivFieldLimit limit;
    // With no character part to read, the getters fall back to -1, 2 and 1. The menu name getter
    // returns false and leaves its argument as it was.
    EXPECT_EQ(limit.GetMaxLength(), -1);
    EXPECT_EQ(limit.GetQbeMatchOp(), 2u);
    EXPECT_EQ(limit.GetMenuStyle(), 1u);
    CKivNameType menu("untouched");
    EXPECT_FALSE(limit.GetCharMenuName(menu));
    EXPECT_STREQ(menu.GetName(), "untouched");

    // The stored code is one higher than the one passed in, and anything above 2 is stored as 3.
    // So 0 is stored as 1 and read back as 0, while 7 is stored as 3 and read back as 2.
    const uint32_t stored[][2] = {{0, 1}, {1, 2}, {2, 3}, {7, 3}};
    for (const auto& [set, api] : stored) {
        limit.SetQbeMatchOp(set);
        EXPECT_EQ(limit.GetApiLimit()->u.charLimits.qbeMatchOperation, api) << set;
        EXPECT_EQ(limit.GetQbeMatchOp(), set > 2 ? 2 : set);
    }
    // Style 5 reads back as 1, the same answer that a limit without a character part gives.
    limit.SetMenuStyle(5);
    EXPECT_EQ(limit.GetMenuStyle(), 1u);

    CKivFieldLimit full = CharLimitWithPattern();
    ASSERT_TRUE(full.GetCharMenuName(menu));
    EXPECT_STREQ(menu.GetName(), "Menu");
    KivCharLimitsStruct part{};
    ASSERT_TRUE(full.GetCharLimit(part));
    EXPECT_EQ(part.maxLength, 80u);
    // The limit does have a pattern, but this getter leaves the pointer null, so the caller
    // receives nothing to free and no pointer into the limit.
    EXPECT_EQ(part.pattern, nullptr);
}

// The kind has a numbering of its own, apart from the API data types: an enumeration is data type
// 6 but kind 5, and a currency is data type 12 but kind 8.
TEST(FieldLimit, LimitKindAndRange)
{
    struct Case
    {
        const char* name;
        std::function<void(CKivFieldLimit&)> set;
        int kind;
        bool hasRange;
    };
    // A range needs two bounds that differ. From 4 to 4 is none, and neither is a decimal limit
    // without a high bound. For the real limit only the high bound is set, and the default low of
    // 0.0 completes the range from 0 to 0.5.
    const Case cases[] = {
        {"empty", [](CKivFieldLimit&) {}, 0, false},
        {"integer 1 to 9", [](CKivFieldLimit& l) { l.SetIntegerLow(1); l.SetIntegerHigh(9); }, 3, true},
        {"integer 4 to 4", [](CKivFieldLimit& l) { l.SetIntegerLow(4); l.SetIntegerHigh(4); }, 3, false},
        {"real 0 to 0.5", [](CKivFieldLimit& l) { l.SetRealHigh(0.5); }, 4, true},
        {"decimal without high", [](CKivFieldLimit& l) { l.SetDecimalLow("1"); }, 6, false},
        {"decimal 1 to 2", [](CKivFieldLimit& l) { l.SetDecimalLow("1"); l.SetDecimalHigh("2"); }, 6, true},
        {"currency 3 to 3", [](CKivFieldLimit& l) { l.SetCurrencyLow("3"); l.SetCurrencyHigh("3"); }, 8, false},
        {"currency 1 to 10", [](CKivFieldLimit& l) { l = CurrencyLimit(); }, 8, true},
        {"character", [](CKivFieldLimit& l) { l.SetMaxLength(3); }, 1, false},
        {"enumeration", [](CKivFieldLimit& l) { EXPECT_TRUE((l.SetEnumNames(Names({"a"})))); }, 5, false},
        {"attachment", [](CKivFieldLimit& l) { l.SetAttachMaxSize(100); }, 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CKivFieldLimit limit;
        c.set(limit);
        EXPECT_EQ(limit.GetLimitKind(), c.kind);
        EXPECT_EQ(limit.HasRange(), c.hasRange);
    }
    // The typed setters used above each lead to another type, so the diary limit is made from a
    // record.
    KivFieldLimitStruct diary{};
    diary.dataType = KIV_DATA_TYPE_DIARY;
    EXPECT_EQ(CKivFieldLimit(diary).GetLimitKind(), 2);
}

// Every kind of limit that points to something, as the client API hands it out.
KivFieldLimitStruct ApiLimit(uint32_t dataType)
{
    // Clearing the record first leaves null in each pointer that the cases below do not fill. The
    // blocks come from the API's allocator, so the caller gives them back with
    // ClientApiFreeFieldLimit; passing false there suits a record that is itself a local variable.
    KivFieldLimitStruct limit{};
    limit.dataType = dataType;
    switch (dataType) {
    case KIV_DATA_TYPE_CHAR:
        limit.u.charLimits.maxLength = 20;
        limit.u.charLimits.pattern = KivApiStrDup("$DIGIT$");
        std::strcpy(limit.u.charLimits.charMenu, "Colours");
        break;
    case KIV_DATA_TYPE_ENUM:
        limit.u.enumLimits.listStyle = KIV_ENUM_STYLE_NUMBERED;
        limit.u.enumLimits.numItems = 2;
        limit.u.enumLimits.u.items = static_cast<KivEnumItemStruct*>(KivApiAllocArray(2, sizeof(KivEnumItemStruct)));
        std::strcpy(limit.u.enumLimits.u.items[0].itemName, "Low");
        // The numbers 5 and 9 are not the positions 0 and 1, so a copy that lost them would read
        // differently.
        limit.u.enumLimits.u.items[0].itemNumber = 5;
        std::strcpy(limit.u.enumLimits.u.items[1].itemName, "High");
        limit.u.enumLimits.u.items[1].itemNumber = 9;
        break;
    case KIV_DATA_TYPE_DECIMAL:
        limit.u.decimalLimits.rangeLow = KivApiStrDup("-1.5");
        limit.u.decimalLimits.rangeHigh = KivApiStrDup("99.25");
        limit.u.decimalLimits.precision = 2;
        break;
    case KIV_DATA_TYPE_CURRENCY: {
        KivCurrencyLimitsStruct& currency = limit.u.currencyLimits;
        currency.rangeLow = KivApiStrDup("0");
        currency.rangeHigh = KivApiStrDup("500");
        currency.precision = 2;
        currency.allowableCurrencies.numItems = 2;
        currency.allowableCurrencies.currencyDetailList =
            static_cast<KivCurrencyDetailStruct*>(KivApiAllocArray(2, sizeof(KivCurrencyDetailStruct)));
        std::strcpy(currency.allowableCurrencies.currencyDetailList[0].currencyCode, "EUR");
        // The two allowable codes differ from the functional one below, which shows in the text if
        // a copy mixes up the lists.
        std::strcpy(currency.allowableCurrencies.currencyDetailList[1].currencyCode, "CHF");
        currency.allowableCurrencies.currencyDetailList[1].precision = 2;
        currency.functionalCurrencies.numItems = 1;
        currency.functionalCurrencies.currencyDetailList =
            static_cast<KivCurrencyDetailStruct*>(KivApiAllocArray(1, sizeof(KivCurrencyDetailStruct)));
        std::strcpy(currency.functionalCurrencies.currencyDetailList[0].currencyCode, "USD");
        break;
    }
    case KIV_DATA_TYPE_TABLE: {
        KivTableLimitsStruct& table = limit.u.tableLimits;
        table.numColumns = 3;
        std::strcpy(table.schema, "Source");
        std::strcpy(table.sampleSchema, "@");
        // The qualifier is a small tree: the relation is one block, and the text "open" inside its
        // right operand is another. A deep copy has to follow both steps, and so does the release.
        table.qualifier.operation = KIV_COND_OP_REL_OP;
        table.qualifier.u.relOp = static_cast<KivRelOpStruct*>(KivApiAlloc(sizeof(KivRelOpStruct)));
        table.qualifier.u.relOp->operation = 1;
        table.qualifier.u.relOp->operandLeft.tag = 1;
        table.qualifier.u.relOp->operandLeft.u.fieldId = 7;
        table.qualifier.u.relOp->operandRight.tag = KIV_OPERAND_VALUE;
        table.qualifier.u.relOp->operandRight.u.value.dataType = KIV_DATA_TYPE_CHAR;
        table.qualifier.u.relOp->operandRight.u.value.u.charVal = KivApiStrDup("open");
        break;
    }
    default:
        break;
    }
    return limit;
}

// What each kind of limit points to, read back as plain text.
std::string Describe(const KivFieldLimitStruct& r)
{
    // The type number comes first, so limits of different types cannot read alike. The texts must
    // not be null, an enumeration must be a numbered one, and a currency limit needs at least one
    // functional currency, because these are read without a check. Precisions are left out.
    std::string out = std::to_string(r.dataType) + ":";
    switch (r.dataType) {
    case KIV_DATA_TYPE_CHAR:
        return out + std::to_string(r.u.charLimits.maxLength) + "," + r.u.charLimits.pattern + "," +
               r.u.charLimits.charMenu;
    case KIV_DATA_TYPE_ENUM:
        for (uint32_t i = 0; i < r.u.enumLimits.numItems; ++i) {
            out += std::string(r.u.enumLimits.u.items[i].itemName) + "=" +
                   std::to_string(r.u.enumLimits.u.items[i].itemNumber) + ",";
        }
        return out;
    case KIV_DATA_TYPE_DECIMAL:
        return out + r.u.decimalLimits.rangeLow + ".." + r.u.decimalLimits.rangeHigh;
    case KIV_DATA_TYPE_CURRENCY:
        out += std::string(r.u.currencyLimits.rangeLow) + ".." + r.u.currencyLimits.rangeHigh;
        for (uint32_t i = 0; i < r.u.currencyLimits.allowableCurrencies.numItems; ++i) {
            out += std::string(",") + r.u.currencyLimits.allowableCurrencies.currencyDetailList[i].currencyCode;
        }
        // Only the first functional currency is added. A limit from 1 to 10 that allows EUR and
        // USD, with USD as its first functional currency, gives "12:1..10,EUR,USD/USD".
        return out + "/" + r.u.currencyLimits.functionalCurrencies.currencyDetailList[0].currencyCode;
    case KIV_DATA_TYPE_TABLE: {
        const KivRelOpStruct* relation = r.u.tableLimits.qualifier.u.relOp;
        return out + r.u.tableLimits.schema + "," + std::to_string(relation->operandLeft.u.fieldId) + "=" +
               relation->operandRight.u.value.u.charVal;
    }
    default:
        return out;
    }
}

// Copies never share a block with their source: releasing the API record (and then the
// original limit) leaves every copy whole, and every API block goes back.
TEST(FieldLimit, DeepCopiesOutliveTheirSources)
{
    for (const uint32_t type : std::vector<uint32_t>{KIV_DATA_TYPE_CHAR, KIV_DATA_TYPE_ENUM, KIV_DATA_TYPE_DECIMAL, KIV_DATA_TYPE_CURRENCY,
                          KIV_DATA_TYPE_TABLE}) {
        SCOPED_TRACE(type);
        // Counted anew for each type, before the record is built, so that a leftover block is
        // traced to the type that caused it.
        const std::size_t before = KivApiOutstandingBlocks();
        KivFieldLimitStruct record = ApiLimit(type);
        // The text is taken while the record is still whole and owns its characters, so it remains
        // usable after the release.
        const std::string expected = Describe(record);

        auto original = std::make_unique<CKivFieldLimit>(record);
        CKivFieldLimit assigned;
        // Both targets start as character limits, so taking over another type also means dropping
        // the old part; the second one has a pattern block to free.
        assigned.SetMaxLength(5);
        CKivFieldLimit viaSetFromApi = CharLimitWithPattern();
        viaSetFromApi.SetFromApi(record);
        ClientApiFreeFieldLimit(&record, false);
        // Two limits built from the record are alive here, yet the count is back at its start, so
        // their own blocks are not counted as API blocks.
        EXPECT_EQ(KivApiOutstandingBlocks(), before);

        // The record is gone by now, so these copies can come only from what the limit holds
        // itself. The original then goes as well, before anything is read.
        CKivFieldLimit copied(*original);
        assigned = *original;
        original.reset();
        // Assigning a limit to itself must not free its blocks before copying from them; the
        // description below would show the loss.
        copied = copied;

        EXPECT_EQ(Describe(*copied.GetApiLimit()), expected);
        EXPECT_EQ(Describe(*assigned.GetApiLimit()), expected);
        EXPECT_EQ(Describe(*viaSetFromApi.GetApiLimit()), expected);
    }
}

// The record handed out is asked for before the limit is set: it stays where it is and shows
// each type's part as set, then the part of the type that the limit is turned into.
TEST(FieldLimit, TheRecordHandedOutFollowsTheLimit)
{
    // The set function makes the changes and the check reads the record. The same check is later
    // run on a copy of the limit.
    struct Case {
        const char* name;
        std::function<void(CKivFieldLimit&)> set;
        std::function<void(const KivFieldLimitStruct&)> check;
    };
    const std::vector<Case> cases = {
        {"character",
         [](CKivFieldLimit& l) {
             l.SetMaxLength(40);
             l.SetCharMenuName("Choices");
             l.SetMenuStyle(2);
             l.SetQbeMatchOp(0);
             l.SetPattern("[0-9]");
         },
         [](const KivFieldLimitStruct& r) {
             EXPECT_EQ(r.dataType, KIV_DATA_TYPE_CHAR);
             EXPECT_EQ(r.u.charLimits.maxLength, 40u);
             EXPECT_STREQ(r.u.charLimits.charMenu, "Choices");
             EXPECT_EQ(r.u.charLimits.menuStyle, 2u);
             // The setter was given 0, and the record holds the API's code for it, which is one
             // higher.
             EXPECT_EQ(r.u.charLimits.qbeMatchOperation, 1u);
             EXPECT_STREQ(r.u.charLimits.pattern, "[0-9]");
         }},
        {"integer",
         [](CKivFieldLimit& l) {
             l.SetIntegerLow(-7);
             l.SetIntegerHigh(70);
         },
         [](const KivFieldLimitStruct& r) {
             EXPECT_EQ(r.dataType, KIV_DATA_TYPE_INTEGER);
             EXPECT_EQ(r.u.intLimits.rangeLow, -7);
             EXPECT_EQ(r.u.intLimits.rangeHigh, 70);
         }},
        {"real",
         [](CKivFieldLimit& l) {
             l.SetRealLow(0.5);
             l.SetRealHigh(9.25);
             l.SetRealPrecision(3);
         },
         [](const KivFieldLimitStruct& r) {
             EXPECT_EQ(r.dataType, KIV_DATA_TYPE_REAL);
             EXPECT_EQ(r.u.realLimits.rangeLow, 0.5);
             EXPECT_EQ(r.u.realLimits.rangeHigh, 9.25);
             EXPECT_EQ(r.u.realLimits.precision, 3);
         }},
        {"decimal",
         [](CKivFieldLimit& l) {
             l.SetDecimalLow("1.5");
             l.SetDecimalHigh("99.5");
             l.SetDecimalPrecision(1);
         },
         [](const KivFieldLimitStruct& r) {
             EXPECT_EQ(r.dataType, KIV_DATA_TYPE_DECIMAL);
             EXPECT_STREQ(r.u.decimalLimits.rangeLow, "1.5");
             EXPECT_STREQ(r.u.decimalLimits.rangeHigh, "99.5");
             EXPECT_EQ(r.u.decimalLimits.precision, 1);
         }},
        {"attachment",
         [](CKivFieldLimit& l) {
             l.SetAttachMaxSize(4096);
             l.SetAttachType(2);
             l.SetAttachFullTextOptions(1);
         },
         [](const KivFieldLimitStruct& r) {
             EXPECT_EQ(r.dataType, KIV_DATA_TYPE_ATTACH);
             EXPECT_EQ(r.u.attachLimits.maxSize, 4096u);
             EXPECT_EQ(r.u.attachLimits.attachType, 2u);
             EXPECT_EQ(r.u.attachLimits.fullTextOptions, 1u);
         }},
        {"enumeration",
         [](CKivFieldLimit& l) {
             const uint32_t numbers[] = {10, 20};
             EXPECT_TRUE(l.SetEnumItems(Names({"Low", "High"}), numbers, 2));
         },
         [](const KivFieldLimitStruct& r) {
             EXPECT_EQ(r.dataType, KIV_DATA_TYPE_ENUM);
             ASSERT_EQ(r.u.enumLimits.numItems, 2u);
             EXPECT_EQ(r.u.enumLimits.listStyle, KIV_ENUM_STYLE_NUMBERED);
             EXPECT_STREQ(r.u.enumLimits.u.items[1].itemName, "High");
             EXPECT_EQ(r.u.enumLimits.u.items[1].itemNumber, 20u);
         }},
        {"currency",
         [](CKivFieldLimit& l) {
             // The initializer has to come first, because it would clear a bound or a list that
             // was set before it.
             l.InitCurrencyLimit();
             l.SetCurrencyLow("0 EUR");
             CKivCurrencyDetailList list;
             EXPECT_TRUE(list.AddItem(CKivCurrencyDetail("EUR", 2)));
             EXPECT_TRUE(l.SetAllowableCurrencies(list));
         },
         [](const KivFieldLimitStruct& r) {
             EXPECT_EQ(r.dataType, KIV_DATA_TYPE_CURRENCY);
             EXPECT_STREQ(r.u.currencyLimits.rangeLow, "0 EUR");
             EXPECT_EQ(r.u.currencyLimits.rangeHigh, nullptr);
             EXPECT_EQ(r.u.currencyLimits.precision, 10);
             ASSERT_EQ(r.u.currencyLimits.allowableCurrencies.numItems, 1u);
             EXPECT_STREQ(r.u.currencyLimits.allowableCurrencies.currencyDetailList[0].currencyCode, "EUR");
             EXPECT_EQ(r.u.currencyLimits.functionalCurrencies.currencyDetailList, nullptr);
         }},
        {"column, from a record",
         [](CKivFieldLimit& l) {
             // The column part is filled through a whole record. SetFromApi has to write into the
             // record already handed out, since the test goes on reading through the old pointer.
             KivFieldLimitStruct record{};
             record.dataType = KIV_DATA_TYPE_COLUMN;
             record.u.columnLimits = {536870913, 536870914, 1, 30};
             l.SetFromApi(record);
         },
         [](const KivFieldLimitStruct& r) {
             EXPECT_EQ(r.dataType, KIV_DATA_TYPE_COLUMN);
             EXPECT_EQ(r.u.columnLimits.parent, 536870913u);
             EXPECT_EQ(r.u.columnLimits.dataField, 536870914u);
             EXPECT_EQ(r.u.columnLimits.colLength, 30u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case begins as a character limit with a pattern, so all but the character case also
        // replace a part that owns a block.
        CKivFieldLimit limit = CharLimitWithPattern();
        // The pointer is taken before the changes and stays good as long as the limit lives, so a
        // holder sees later changes without asking again.
        const KivFieldLimitStruct* record = limit.GetApiLimit();
        c.set(limit);
        EXPECT_EQ(limit.GetApiLimit(), record);
        c.check(*record);
        // A copy made after the changes must show the same part in its own record.
        c.check(*CKivFieldLimit(limit).GetApiLimit());

        // Turned into another type, the record holds that type's part alone.
        if (record->dataType == KIV_DATA_TYPE_INTEGER) {
            // An integer limit needs a different target, because SetIntegerHigh would keep its low
            // bound of -7 and the check for 0 would fail.
            limit.SetRealHigh(3);
            EXPECT_EQ(record->dataType, KIV_DATA_TYPE_REAL);
            EXPECT_EQ(record->u.realLimits.rangeLow, 0.0);
        } else {
            limit.SetIntegerHigh(3);
            EXPECT_EQ(record->dataType, KIV_DATA_TYPE_INTEGER);
            EXPECT_EQ(record->u.intLimits.rangeLow, 0);
            EXPECT_EQ(record->u.intLimits.rangeHigh, 3);
        }
        // Freeing the limit sets the type to 0 but leaves the record in place, so reading through
        // the pointer is still allowed.
        limit.Free();
        EXPECT_EQ(record->dataType, 0u);
    }
}

// A record of a type that has no part of its own comes back byte for byte, parts and all, and
// so does a table's.
TEST(FieldLimit, RecordsOfTypesWithoutAPartComeBackAsTheyCame)
{
    KivFieldLimitStruct record{};
    record.dataType = KIV_DATA_TYPE_TIME;
    // The column part only serves to put four known values into the record; the type stays a time,
    // which has no part of its own.
    record.u.columnLimits = {1, 2, 3, 4};
    const CKivFieldLimit limit(record);
    EXPECT_EQ(limit.GetDataType(), KIV_DATA_TYPE_TIME);
    // The comparison spans the whole record, so bytes beyond the four values have to come through
    // as well. The next line asks the same of a copy of the copy.
    EXPECT_EQ(std::memcmp(limit.GetApiLimit(), &record, sizeof record), 0);
    EXPECT_EQ(std::memcmp(CKivFieldLimit(limit).GetApiLimit(), &record, sizeof record), 0);

    KivFieldLimitStruct table = ApiLimit(KIV_DATA_TYPE_TABLE);
    CKivFieldLimit tableLimit(table);
    // This reference points into the record that the limit hands out, so it is still good after
    // the limit changes type below.
    const KivFieldLimitStruct& copy = *tableLimit.GetApiLimit();
    // A table record holds a pointer to its qualifier, and the copy has its own, so the two are
    // compared by description instead of byte by byte.
    EXPECT_EQ(Describe(copy), Describe(table));
    EXPECT_EQ(std::memcmp(copy.u.tableLimits.sampleServer, table.u.tableLimits.sampleServer,
                          sizeof table.u.tableLimits.sampleServer), 0);
    EXPECT_NE(copy.u.tableLimits.qualifier.u.relOp, table.u.tableLimits.qualifier.u.relOp);
    // The source tree is released first; the switch to a character limit then makes the copy give
    // up its own tree.
    ClientApiFreeFieldLimit(&table, false);
    tableLimit.SetMaxLength(1);
    EXPECT_EQ(copy.dataType, KIV_DATA_TYPE_CHAR);
}

// A menu name is cut where the record's buffer would cut it: at the last whole character that
// fits in KIV_NAME_SIZE - 1 bytes.
TEST(FieldLimit, AMenuNameIsCutAsTheRecordCutsIt)
{
    // One byte and 127 two-byte characters make 255 bytes, which equals KIV_NAME_SIZE. With one
    // byte kept for the terminator, 254 are left for text, and that would split the last
    // character. The name is therefore cut to 253 bytes, which is KIV_NAME_SIZE - 2.
    std::string name = "a";
    for (int i = 0; i < 127; ++i) {
        name += "\xC3\xA9";
    }
    ASSERT_EQ(name.size(), KIV_NAME_SIZE);
    CKivFieldLimit limit;
    limit.SetCharMenuName(name.c_str());
    const std::string kept = name.substr(0, KIV_NAME_SIZE - 2);
    EXPECT_EQ(std::string(limit.GetApiLimit()->u.charLimits.charMenu), kept);
    // The record, the name getter and the part getter must agree on the cut name; otherwise a
    // caller would see two names for one menu.
    CKivNameType menu;
    ASSERT_TRUE(limit.GetCharMenuName(menu));
    EXPECT_EQ(std::string(menu.GetName()), kept);
    KivCharLimitsStruct part{};
    ASSERT_TRUE(limit.GetCharLimit(part));
    EXPECT_EQ(std::string(part.charMenu), kept);
}

// Limits from outside are trusted no further than they can be checked: fixed texts get
// their terminator, an enumeration of an unknown style brings no items, a code no more than
// three bytes.
TEST(FieldLimit, CopiesOfOutsideRecordsAreBounded)
{
    KivFieldLimitStruct character{};
    character.dataType = KIV_DATA_TYPE_CHAR;
    // The buffer is filled to its end, so nothing stops a read of the source but its size; the
    // copy keeps one byte less to make room for the terminator.
    std::memset(character.u.charLimits.charMenu, 'm', sizeof character.u.charLimits.charMenu);
    CKivNameType menu;
    ASSERT_TRUE(CKivFieldLimit(character).GetCharMenuName(menu));
    EXPECT_EQ(std::strlen(menu.GetName()), KIV_NAME_SIZE - 1);

    KivNameType names[2];
    std::memset(names, 'n', sizeof names);
    KivFieldLimitStruct enumeration{};
    enumeration.dataType = KIV_DATA_TYPE_ENUM;
    enumeration.u.enumLimits.listStyle = KIV_ENUM_STYLE_NAMES;
    enumeration.u.enumLimits.numItems = 2;
    enumeration.u.enumLimits.u.names = names;
    CKivNameList read;
    CKivFieldLimit(enumeration).GetEnumNames(read);
    // Both names run on without a terminator. The second one having the full length shows that
    // each entry is cut within its own buffer.
    ASSERT_EQ(read.GetCount(), 2);
    EXPECT_EQ(std::strlen(read.GetItemAt(1)->GetName()), KIV_NAME_SIZE - 1);

    // The count of 2 and the names pointer are still set. Style 3 does not tell how to read them,
    // so the copy holds no items and a null pointer.
    enumeration.u.enumLimits.listStyle = 3;
    const CKivFieldLimit unknownStyle(enumeration);
    EXPECT_EQ(unknownStyle.GetApiLimit()->u.enumLimits.numItems, 0u);
    EXPECT_EQ(unknownStyle.GetApiLimit()->u.enumLimits.u.names, nullptr);

    KivCurrencyDetailStruct codes[1];
    // The letter O sits where the terminator belongs. Both ways of copying the code, through a
    // limit and straight into a detail, have to stop after "EUR".
    std::memcpy(codes[0].currencyCode, "EURO", 4);
    codes[0].precision = 2;
    KivFieldLimitStruct currency{};
    currency.dataType = KIV_DATA_TYPE_CURRENCY;
    currency.u.currencyLimits.allowableCurrencies = {1, codes};
    const CKivFieldLimit bounded(currency);
    CKivCurrencyDetail detail;
    ASSERT_TRUE(bounded.GetAllowableCurrencyAt(0, detail));
    EXPECT_STREQ(detail.GetCode(), "EUR");
    EXPECT_STREQ(CKivCurrencyDetail(codes[0]).GetCode(), "EUR");
}

TEST(FieldLimit, EnumerationNamesWithAndWithoutNumbers)
{
    CKivFieldLimit plain;
    // Without numbers the values are the positions, so "New" is 0, "Open" 1 and "Closed" 2, and
    // value 3 does not exist.
    ASSERT_TRUE(plain.SetEnumNames(Names({"New", "Open", "Closed"})));
    std::unique_ptr<CKivEnumValueList> byPosition(plain.CreateEnumValueList());
    ASSERT_NE(byPosition, nullptr);
    bool found = false;
    EXPECT_STREQ(byPosition->GetNameByValue(2, &found), "Closed");
    EXPECT_TRUE(found);
    EXPECT_STREQ(byPosition->GetNameByValue(3, &found), "");
    EXPECT_FALSE(found);
    EXPECT_EQ(byPosition->GetValueByName("Open", &found), 1u);
    EXPECT_TRUE(found);

    const CKivFieldLimit numbered = NumberedEnumLimit();
    CKivNameList names;
    // The getter allocates this array with new[], and the caller has to release it with delete[].
    uint32_t* values = nullptr;
    ASSERT_TRUE(numbered.GetEnumNamesAndValues(names, &values));
    EXPECT_EQ(NamesOf(names), (std::vector<std::string>{"New", "Open", "Closed"}));
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(values[2], 30u);
    delete[] values;

    std::unique_ptr<CKivEnumValueList> list(numbered.CreateEnumValueList());
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list->GetNameByValue(20, &found), "Open");
    EXPECT_TRUE(found);
    // Position 1 exists, but no item has the number 1: once there are numbers, the positions no
    // longer count as values.
    EXPECT_STREQ(list->GetNameByValue(1, &found), "");
    EXPECT_FALSE(found);
    EXPECT_EQ(list->GetValueByName("Closed", &found), 30u);
    // Names are matched with their case. A miss returns 0, which is also the value of the first
    // item in a list without numbers, so only the flag tells the two apart.
    EXPECT_EQ(list->GetValueByName("closed", &found), 0u);
    EXPECT_FALSE(found);
    EXPECT_TRUE(list->HasValue(10));
    EXPECT_FALSE(list->HasValue(0));
    EXPECT_TRUE(list->HasName("New"));
    EXPECT_EQ(list->IndexOfValue(30), 2);
    EXPECT_EQ(list->IndexOfValue(31), -1);
    EXPECT_EQ(list->GetCount(), 3);
    // Indexes on either side of 0 to 2 give an empty name. For a value there is no such neutral
    // answer, so the flag has to be asked.
    EXPECT_STREQ(list->GetNameAt(3), "");
    EXPECT_STREQ(list->GetNameAt(-1), "");
    EXPECT_EQ(list->GetValueAt(1, &found), 20u);
    EXPECT_TRUE(found);
    list->GetValueAt(3, &found);
    EXPECT_FALSE(found);

    CKivEnumValueList copy(*list);
    list.reset();
    // The list it was copied from is gone, so the names must be the copy's own. The flag is
    // optional and may be null.
    EXPECT_STREQ(copy.GetNameByValue(30, nullptr), "Closed");
    copy = copy;
    EXPECT_EQ(copy.GetCount(), 3);
}

// The definition reader gathers names and numbers from two kinds of line; a block that mixes
// them has more names than numbers, and those must not pair up past the end of the numbers.
TEST(FieldLimit, NamesAndNumbersThatDoNotPairUpAreRefused)
{
    CKivFieldLimit limit = NumberedEnumLimit();
    const uint32_t twoNumbers[] = {1, 2};
    // Three names against two numbers are refused before anything changes: the limit keeps its
    // numbered style and its first number 10.
    EXPECT_FALSE(limit.SetEnumItems(Names({"a", "b", "c"}), twoNumbers, 2));
    EXPECT_EQ(limit.GetApiLimit()->u.enumLimits.listStyle, KIV_ENUM_STYLE_NUMBERED);
    EXPECT_EQ(limit.GetApiLimit()->u.enumLimits.u.items[0].itemNumber, 10u);

    // With no numbers at all the names are accepted and the style becomes names only.
    EXPECT_TRUE(limit.SetEnumItems(Names({"a", "b"}), nullptr, 0));
    EXPECT_EQ(limit.GetApiLimit()->u.enumLimits.listStyle, KIV_ENUM_STYLE_NAMES);
    // An empty list is accepted too and leaves an enumeration without items.
    EXPECT_TRUE(limit.SetEnumNames(CKivNameList()));
    EXPECT_EQ(limit.GetApiLimit()->u.enumLimits.numItems, 0u);
}

TEST(FieldLimit, EnumerationFromTheApiKeepsEitherStyle)
{
    const KivFieldLimitStruct record = ApiLimit(KIV_DATA_TYPE_ENUM);
    CKivFieldLimit limit;
    limit.SetMaxLength(3);
    // Only the enumeration part is passed, so the limit has to set the type itself while leaving
    // its character part behind.
    limit.SetEnumFromApi(record.u.enumLimits);
    EXPECT_EQ(Describe(*limit.GetApiLimit()), "6:Low=5,High=9,");

    // These names live on the stack, so the limit must copy them and may not take the array over.
    KivNameType names[1] = {"Only"};
    KivEnumLimitsStruct part{};
    part.listStyle = KIV_ENUM_STYLE_NAMES;
    part.numItems = 1;
    part.u.names = names;
    limit.SetEnumFromApi(part);
    CKivNameList read;
    limit.GetEnumNames(read);
    EXPECT_EQ(NamesOf(read), std::vector<std::string>{"Only"});

    // The release needs a record it may write to. This plain copy shares the pointers of the
    // constant one, so the blocks are freed once, and neither record may be used for its items
    // afterwards.
    KivFieldLimitStruct copy = record;
    ClientApiFreeFieldLimit(&copy, false);
}

TEST(FieldLimit, CurrencyListsAndLookups)
{
    const CKivFieldLimit limit = CurrencyLimit();
    // The list getter appends: XXX stays in front of the limit's currencies. A caller who wants
    // only those has to pass an empty list.
    CKivCurrencyDetailList functional = Details({{"XXX", 1}});
    limit.GetFunctionalCurrencies(functional);
    EXPECT_EQ(CodesOf(functional), (std::vector<std::string>{"XXX", "USD", "JPY"}));
    CKivCurrencyDetailList allowable;
    limit.GetAllowableCurrencies(allowable);
    EXPECT_EQ(CodesOf(allowable), (std::vector<std::string>{"EUR", "USD"}));

    CKivCurrencyDetail detail;
    ASSERT_TRUE(limit.GetFunctionalCurrencyAt(1, detail));
    EXPECT_STREQ(detail.GetCode(), "JPY");
    // Index 2 is just past the two allowable currencies; the detail still holds JPY from the call
    // before.
    EXPECT_FALSE(limit.GetAllowableCurrencyAt(2, detail));
    EXPECT_STREQ(detail.GetCode(), "JPY");

    // The start value 7 shows that the precision 0 of JPY was really written. A failed lookup
    // writes as well: it leaves UINT32_MAX, which cannot be mistaken for that valid 0.
    uint32_t precision = 7;
    EXPECT_TRUE(limit.FindFunctionalPrecision("JPY", &precision));
    EXPECT_EQ(precision, 0u);
    EXPECT_FALSE(limit.FindAllowablePrecision("JPY", &precision));
    EXPECT_EQ(precision, UINT32_MAX);

    // This check ignores case but compares the whole code, so "euro" is not shortened to EUR. An
    // empty code is refused, and so is any code when the limit is not a currency limit.
    EXPECT_TRUE(limit.IsAllowableCurrencyCode("eur"));
    EXPECT_TRUE(limit.IsAllowableCurrencyCode("USD"));
    EXPECT_FALSE(limit.IsAllowableCurrencyCode("JPY"));
    EXPECT_FALSE(limit.IsAllowableCurrencyCode(""));
    EXPECT_FALSE(limit.IsAllowableCurrencyCode("euro"));
    EXPECT_FALSE(CKivFieldLimit().IsAllowableCurrencyCode("EUR"));

    KivFieldLimitStruct part{};
    // The getter fills only the currency part. The type is set by hand because both the
    // description and the release choose the part by it.
    part.dataType = KIV_DATA_TYPE_CURRENCY;
    ASSERT_TRUE(limit.GetCurrencyLimit(part.u.currencyLimits));
    EXPECT_EQ(Describe(part), "12:1..10,EUR,USD/USD");
    // The part has blocks of its own, which the caller gives back with the API's release function.
    EXPECT_NE(part.u.currencyLimits.rangeLow, limit.GetApiLimit()->u.currencyLimits.rangeLow);
    ClientApiFreeFieldLimit(&part, false);
    EXPECT_FALSE(CKivFieldLimit().GetCurrencyLimit(part.u.currencyLimits));
}

TEST(FieldLimit, OtherGettersOfTheirOwnTypeOnly)
{
    CKivFieldLimit limit;
    limit.SetDecimalLow("1.5");
    limit.SetDecimalHigh("2.5");
    // The second call replaces 2.5, so only the last high bound is read back.
    limit.SetDecimalHigh("3.5");
    KivDecimalLimitsStruct decimal{};
    ASSERT_TRUE(limit.GetDecimalLimit(decimal));
    EXPECT_STREQ(decimal.rangeLow, "1.5");
    EXPECT_STREQ(decimal.rangeHigh, "3.5");
    EXPECT_NE(decimal.rangeLow, limit.GetApiLimit()->u.decimalLimits.rangeLow);
    // The getter hands out copies of the bounds on the C heap, and the caller frees each one.
    std::free(decimal.rangeLow);
    std::free(decimal.rangeHigh);

    uint32_t size = 0, type = 0, options = 0;
    // The limit is still a decimal limit here, so the attachment getter refuses. After the setters
    // below have turned it into an attachment limit, the decimal getter refuses instead.
    EXPECT_FALSE(limit.GetAttachLimits(size, type, options));
    limit.SetAttachMaxSize(1000);
    limit.SetAttachType(1);
    limit.SetAttachFullTextOptions(4);
    ASSERT_TRUE(limit.GetAttachLimits(size, type, options));
    EXPECT_EQ(size, 1000u);
    EXPECT_EQ(type, 1u);
    EXPECT_EQ(options, 4u);
    EXPECT_FALSE(limit.GetDecimalLimit(decimal));

    // Unlike the currency list getters, this one empties the list first, even when the limit is no
    // enumeration.
    CKivNameList names = Names({"stale"});
    limit.GetEnumNames(names);
    EXPECT_EQ(names.GetCount(), 0);
}

TEST(FieldLimit, DecimalAndCurrencyRangeChecks)
{
    CKivFieldLimit currency;
    currency.SetCurrencyLow("1");
    currency.SetCurrencyHigh("10");
    CKivFieldLimit decimal;
    // Only the low bound is set, so values are open upwards: 100000 passes.
    decimal.SetDecimalLow("-2.5");
    CKivFieldLimit unbounded;
    unbounded.SetDecimalPrecision(2);
    struct Case
    {
        const CKivFieldLimit* limit;
        bool currencyText;
        const char* text;
        bool inRange;
    };
    // Bounds are inclusive and compared as numbers, so "1.0" meets the bound "1". A currency text
    // may carry a code after the amount. Empty and null texts pass as having no value to check,
    // while "five USD" is not a number and fails. Exponents are not read: "1e5" fails although
    // "100000" passes.
    const Case cases[] = {
        {&currency, true, "5.00 USD", true},   {&currency, true, "10", true},
        {&currency, true, "10.01 USD", false}, {&currency, true, "0.99", false},
        {&currency, true, "", true},           {&currency, true, nullptr, true},
        {&currency, true, "five USD", false},  {&currency, false, "1.0", true},
        {&decimal, false, "-2.5", true},       {&decimal, false, "-2.51", false},
        {&decimal, false, "1e5", false},       {&decimal, false, "100000", true},
        {&unbounded, false, "-7", true},       {&unbounded, false, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text != nullptr ? c.text : "null");
        EXPECT_EQ(c.currencyText ? c.limit->IsCurrencyValueInRange(c.text) : c.limit->IsDecimalValueInRange(c.text),
                  c.inRange);
    }
    // The copy is made after the source has been used for checks. 5.00 lies within 1 to 10 but
    // below the new bound 6, so the check must use the changed bound and nothing remembered from
    // the source.
    CKivFieldLimit narrower = currency;
    narrower.SetCurrencyLow("6");
    EXPECT_FALSE(narrower.IsCurrencyValueInRange("5.00"));
}

TEST(CurrencyDetailList, CopiesFindsAndDeletes)
{
    KivCurrencyDetailStruct items[2] = {{"EUR", 2}, {"JPY", 0}};
    // The list struct is a temporary pointing at a local array, so the constructor has to copy the
    // entries.
    CKivCurrencyDetailList list(KivCurrencyDetailList{2, items});
    EXPECT_EQ(CodesOf(list), (std::vector<std::string>{"EUR", "JPY"}));
    EXPECT_TRUE(list.InsertItem(0, CKivCurrencyDetail("GBP", 2)));

    CKivCurrencyDetailList copy(list);
    list.Free();
    EXPECT_EQ(CodesOf(copy), (std::vector<std::string>{"GBP", "EUR", "JPY"}));

    // ZZZ and 9 match no entry, so it is plain to see that a hit overwrites both members.
    CKivCurrencyDetail found("ZZZ", 9);
    EXPECT_TRUE(copy.FindCurrencyDetail("JPY", found));
    EXPECT_STREQ(found.GetCode(), "JPY");
    EXPECT_EQ(found.GetPrecision(), 0u);
    // This lookup respects case, unlike the limit's check for allowable codes, and a miss leaves
    // the detail as it was.
    EXPECT_FALSE(copy.FindCurrencyDetail("jpy", found));
    EXPECT_STREQ(found.GetCode(), "JPY");

    EXPECT_FALSE(copy.DeleteItem(3));
    EXPECT_TRUE(copy.DeleteItem(0));
    EXPECT_EQ(CodesOf(copy), (std::vector<std::string>{"EUR", "JPY"}));
}

// Readers on several threads that ask a limit for its record at once get one record, the
// limit's, made once.
TEST(FieldLimitReaders, AskingOnSeveralThreadsAtOnceGivesOneRecord)
{
    // Only the first request can meet a limit whose record has not been asked for yet, so each
    // round uses a fresh limit.
    for (int round = 0; round < 50; ++round) {
        CKivFieldLimit limit;
        limit.SetMaxLength(40);
        limit.SetCharMenuName("Choices");
        const CKivFieldLimit& shared = limit;
        constexpr int kReaders = 4;
        // Each thread counts this down from 4 and spins until it reaches 0, so no thread asks
        // before all have started and the requests fall close together.
        std::atomic<int> waiting{kReaders};
        const KivFieldLimitStruct* seen[kReaders] = {};
        std::vector<std::thread> readers;
        for (int i = 0; i < kReaders; ++i) {
            // The index is captured by value, because the loop changes it while the threads run.
            // The rest is captured by reference, which holds because the threads are joined before
            // those variables go away.
            readers.emplace_back([&, i] {
                waiting.fetch_sub(1);
                while (waiting.load() > 0) {
                }
                // Each thread writes only its own slot, and the slots are read after the joins, so
                // the array needs no lock.
                seen[i] = shared.GetApiLimit();
            });
        }
        for (std::thread& reader : readers) {
            reader.join();
        }
        for (const KivFieldLimitStruct* record : seen) {
            // The main thread asks again here, so the readers must agree with one another and with
            // a later request.
            ASSERT_EQ(record, shared.GetApiLimit());
        }
        EXPECT_EQ(seen[0]->u.charLimits.maxLength, 40u);
        EXPECT_STREQ(seen[0]->u.charLimits.charMenu, "Choices");
    }
}
VORLIX_THREADED_SUITE(FieldLimitReaders);

}  // namespace kvflimit_test
