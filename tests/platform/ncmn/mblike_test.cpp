/*
 * Checks a LIKE-style matcher, in which '%' stands for a run of characters, '_' for one character
 * and brackets for a class of characters. A table fixes the answer for chosen pairs, and a plain
 * recursive matcher then serves as the reference for every small pattern and text that can be
 * built from two short alphabets. The reference leaves brackets to mblikeclass, so a separate test
 * checks that function directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ncmn/mblike.h"
#include "platform/ncmn/mbstring.h"

namespace mblike_test {

TEST(MbLike, PatternTable)
{
    struct Case {
        const char* text;
        const char* pattern;
        bool match;
    };
    const Case cases[] = {
        {"abc", "%b%", true},
        {"abc", "a_c", true},
        {"abc", "[a-b]bc", true},
        {"abc", "[^a]bc", false},
        {"xbc", "[^a]bc", true},
        {"abc", "ab", false},
        {"abc", "abc%", true},
        {"", "%", true},
        {"", "%%", true},
        {"", "", true},
        {"a", "", false},
        {"", "_", false},
        {"", "[a]", false},
        {"abc", "%%c", true},
        {"abc", "%b", false},
        {"abcb", "%b", true},
        {"aXbXc", "a%b%c", true},
        {"ac", "a%b%c", false},
        {"abc", "a[bc", false},       // a class without ']' matches nothing
        {"abc", "%[bc", false},
        {"a-", "a[-x]", true},         // '-' first in the class
        {"a-", "a[x-]", true},         // '-' before the ']'
        {"a-", "a[^-]", false},
        {"m", "[a-cx-z]", false},
        {"y", "[a-cx-z]", true},
        {"d", "[a-c-e]", true},        // a range that starts at the last bound
        {"]", "[]]", false},           // ']' always ends a class
        {"ab", "[]ab", false},
        {"%", "%", true},
        {"a%b", "a[%]b", true},        // no escape: a class holds the wildcard
        {"a_b", "a[_]b", true},
        {"axb", "a[_]b", false},
        // Characters, not bytes: '_' takes a whole character, a class compares characters.
        {"\xC3\xA9", "_", true},
        {"\xC3\xA9", "__", false},
        {"x\xC3\xA9y", "x_y", true},
        {"\xC3\xA9", "[\xC3\xA0-\xC3\xAB]", true},
        {"\xC3\xA9", "[^\xC3\xA9]", false},
        {"\xE2\x82\xAC" "5", "%5", true},
        {"\xE2\x82\xAC" "5", "\xE2\x82\xAC%", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mblike(c.text, c.pattern), c.match) << c.text << " LIKE " << c.pattern;
    // A null pointer counts as an empty string on either side: null matches "%" as "" does, and a
    // null pattern rejects "a" as "" does.
    EXPECT_TRUE(mblike(nullptr, nullptr));
    EXPECT_TRUE(mblike(nullptr, "%"));
    EXPECT_FALSE(mblike(nullptr, "a"));
    EXPECT_FALSE(mblike("a", nullptr));
}

TEST(MbLike, ClassAlone)
{
    const char* end = nullptr;
    // On a match, end is set just past the ']', where the rest of the pattern goes on.
    EXPECT_TRUE(mblikeclass("b", "[a-c]x", &end));
    EXPECT_STREQ(end, "x");
    EXPECT_FALSE(mblikeclass("b", "[^a-c]x", &end));
    // The end pointer is optional, so a caller that wants only the answer passes null.
    EXPECT_FALSE(mblikeclass("b", "[a-c", nullptr));
    // A class has to take one character, so even a negated one fails at the end of the text.
    EXPECT_FALSE(mblikeclass("", "[^a]", nullptr));
    EXPECT_TRUE(mblikeclass("b", "[^]", nullptr));  // an empty class, negated
}

// The matcher as first written: recursive, each '%' trying every length of its run.
bool RecursiveLike(const char* t, const char* p)
{
    if (*p == '\0')
        return *t == '\0';
    if (*p == '%') {
        while (*p == '%')
            ++p;
        if (*p == '\0')
            return true;
        // Tries the rest of the pattern at each character. For "abcb" and "%b" the 'b' fails at
        // "abcb", matches at "bcb" but leaves "cb" over, fails at "cb" and succeeds at the last
        // "b".
        for (;; t = mbnextchar(t)) {
            if (RecursiveLike(t, p))
                return true;
            // mbnextchar stays where it is on the terminator, so without this exit the loop would
            // never end.
            if (*t == '\0')
                return false;
        }
    }
    if (*t == '\0')
        return false;
    // The default step is one whole pattern character; for a class, mblikeclass moves next past
    // the ']' instead.
    const char* next = p + mb_mblen(p, 6);
    if (*p == '_')
        next = p + 1;
    else if (*p == '[') {
        if (!mblikeclass(t, p, &next))
            return false;
    } else if (mbcharcmp(p, t) != 0)
        return false;
    return RecursiveLike(mbnextchar(t), next);
}

void Words(const std::vector<std::string>& alphabet, size_t length, std::vector<std::string>& out)
{
    // Each pass lengthens only the words of the previous pass, so out gets every word once,
    // shortest first, starting with the empty one.
    std::vector<std::string> level{""};
    out = level;
    for (size_t n = 0; n < length; ++n) {
        std::vector<std::string> longer;
        for (const std::string& w : level)
            for (const std::string& a : alphabet)
                longer.push_back(w + a);
        out.insert(out.end(), longer.begin(), longer.end());
        level = std::move(longer);
    }
}

// Every pattern of up to four elements against every text of up to five characters.
TEST(MbLike, AgreesWithTheRecursiveMatcher)
{
    std::vector<std::string> patterns;
    std::vector<std::string> texts;
    // Seven elements up to length 4 give 1 + 7 + 49 + 343 + 2401 = 2801 patterns, and three
    // characters up to length 5 give 364 texts, about a million pairs. A longer limit multiplies
    // the run time.
    Words({"a", "b", "%", "_", "[ab]", "[^a]", "\xC3\xA9"}, 4, patterns);
    Words({"a", "b", "\xC3\xA9"}, 5, texts);
    // Every mismatch is counted, but only the first nine are printed.
    int mismatches = 0;
    for (const std::string& p : patterns)
        for (const std::string& t : texts)
            if (mblike(t.c_str(), p.c_str()) != RecursiveLike(t.c_str(), p.c_str()) && ++mismatches < 10)
                ADD_FAILURE() << t << " LIKE " << p;
    EXPECT_EQ(mismatches, 0);
}

}  // namespace mblike_test
