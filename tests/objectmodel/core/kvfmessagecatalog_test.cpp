/*
 * Exercises where the message catalogue finds the text for a number and how arguments are put into
 * it. Without a server or server list the text is the local one; with either set, numbers in
 * certain ranges go to ReadServerText first, and the local text serves when that refuses.
 * ScriptedCatalog overrides this step, so a test can see which numbers were asked and choose the
 * answer. The server is set on a catalogue of the test's own, which leaves the shared instance
 * without one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objectmodel/core/kvfmessagecatalog.h"
#include "platform/ncmn/osutil.h"

namespace kvfmessagecatalog_test {

std::string LocalText(int32_t number)
{
    CGNString text;
    OSLoadString(text, number);
    return std::string(text);
}

TEST(KivMessageCatalogTest, AnswersLocalNumbersWithoutAServer)
{
    CKivMessageCatalog* catalog = CKivMessageCatalog::Instance();
    ASSERT_EQ(catalog, CKivMessageCatalog::Instance());
    ASSERT_EQ(catalog->GetServer(), nullptr);
    ASSERT_EQ(catalog->GetServerList(), nullptr);

    for (int32_t number : {108, 402, 1889, 8735}) {
        SCOPED_TRACE(number);
        CGNString text("stale");
        EXPECT_NE(catalog->GetMessageText(text, number), 0);
        EXPECT_FALSE(text.IsEmpty());
        EXPECT_EQ(std::string(text), LocalText(number));
    }
    CGNString text("stale");
    // An unknown number answers 0 and empties the string, so the old text cannot pass for a
    // message.
    EXPECT_EQ(catalog->GetMessageText(text, 99999), 0);
    EXPECT_TRUE(text.IsEmpty());
}

// A catalogue whose server answers from a script and records what it was asked.
class ScriptedCatalog : public CKivMessageCatalog
{
public:
    std::vector<int32_t> asked;
    bool answer = true;

protected:
    bool ReadServerText(CGNString& out, int32_t number) override
    {
        asked.push_back(number);
        if (answer) {
            out = "server text";
        }
        return answer;
    }
};

TEST(KivMessageCatalogTest, AsksTheServerOnlyForItsNumberRanges)
{
    ScriptedCatalog catalog;
    CGNString text;
    catalog.GetMessageText(text, 402);
    EXPECT_TRUE(catalog.asked.empty()) << "no server is set";

    // The catalogue only hands the server on, so any address stands for one here.
    int placeholder = 0;
    catalog.SetServer(reinterpret_cast<CKivServer*>(&placeholder));
    // These are the edges of the ranges with their outer neighbours: 1999 is asked and 2000 is
    // not, 2999 is not and 3000 is.
    const int32_t numbers[] = {0, 1, 1999, 2000, 2999, 3000, 3199, 3200, 4499, 4500, 4899, 4900, 7999, 8000, 8999, 9000};
    for (int32_t number : numbers) {
        catalog.GetMessageText(text, number);
    }
    EXPECT_EQ(catalog.asked, (std::vector<int32_t>{1, 1999, 3000, 3199, 4500, 4899, 8000, 8999}));

    EXPECT_NE(catalog.GetMessageText(text, 402), 0);
    EXPECT_EQ(text, "server text");
    // The script now refuses, so 402 must fall back to the local text.
    catalog.answer = false;
    EXPECT_NE(catalog.GetMessageText(text, 402), 0);
    EXPECT_EQ(std::string(text), LocalText(402));

    catalog.SetServer(nullptr);
    catalog.SetServerList(reinterpret_cast<CKivServerList*>(&placeholder));
    catalog.asked.clear();
    catalog.GetMessageText(text, 402);
    EXPECT_EQ(catalog.asked, (std::vector<int32_t>{402}));
}

TEST(KivMessageCatalogTest, FillArgumentsReplacesMarkersFromTheLeftAndNothingElse)
{
    struct Case
    {
        const char* text;
        std::vector<const char*> arguments;
        const char* expected;
    };
    // Filling is a single pass: with "%s%s" and the arguments "%s" and "Y", the inserted "%s" is
    // not filled again, giving "%sY". A marker without an argument stays, and a null argument
    // counts as empty.
    const Case cases[] = {
        {"a %s b", {"X"}, "a X b"},
        {"%s and %s", {"1", "2"}, "1 and 2"},
        {"%s and %s", {"1"}, "1 and %s"},
        {"%d %n %x %s", {"X"}, "%d %n %x X"},
        {"%s", {"%s"}, "%s"},
        {"%s%s", {"%s", "Y"}, "%sY"},
        {"no marker", {"X"}, "no marker"},
        {"%s.", {nullptr}, "."},
        {"100%", {"X"}, "100%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CGNString text(c.text);
        CKivMessageCatalog::FillArguments(text, c.arguments);
        EXPECT_EQ(std::string(text), c.expected);
    }
}

}  // namespace kvfmessagecatalog_test
