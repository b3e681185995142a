// CString: slicing and searching at the edges, editing, formatting, the lent buffer, and texts
// loaded from the current resource module.
#include "platform/mfc/afxmodule.h"
#include "platform/mfc/afxstring.h"
#include "platform/win32/winmodule.h"
#include "platform/win32/winres.h"
#include "platform/win32/winuser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace afxstring_test {

const STRINGRESOURCE kStrings[] = {
    {6001, "plain text"},
    {6002, "%s has %d items"},
    {6003, "Replace %1 with %2, 100%"},
};

// Registers the strings under the instance handle, which is also the resource handle a thread
// starts with, so LoadString finds them with no further setup. Each test registers and removes
// them anew.
class CStringResources : public testing::Test {
protected:
    void SetUp() override { RegisterStringResources(AfxGetInstanceHandle(), kStrings, 3); }
    void TearDown() override { UnregisterModuleResources(AfxGetInstanceHandle()); }
};

TEST(CString, SlicesClampToTheText) {
    const CString text("abcdef");
    struct Case {
        CString got;
        const char* want;
    } cases[] = {
        {text.Mid(2), "cdef"},   {text.Mid(2, 2), "cd"},  {text.Mid(4, 10), "ef"},
        {text.Mid(9), ""},       {text.Mid(-3, 2), "ab"}, {text.Left(3), "abc"},
        {text.Left(99), "abcdef"}, {text.Left(-1), ""},   {text.Right(2), "ef"},
        {text.Right(99), "abcdef"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(CString, FindsAndCompares) {
    CString text("a.b.c");
    EXPECT_EQ(text.Find('.'), 1);
    // The result counts from the start of the text, not from the start position: the dots are at 1
    // and 3, and a search from 2 gives 3.
    EXPECT_EQ(text.Find('.', 2), 3);
    EXPECT_EQ(text.Find('.', 9), -1);
    EXPECT_EQ(text.Find(".c"), 3);
    EXPECT_EQ(text.Find(nullptr), -1);
    EXPECT_EQ(text.ReverseFind('.'), 3);
    // The earliest match in the text wins, not the first character of the set: 'b' is at 2 and 'c'
    // at 4.
    EXPECT_EQ(text.FindOneOf("cb"), 2);
    // An index past the end reads as zero.
    EXPECT_EQ(text.GetAt(99), 0);
    EXPECT_EQ(CString("Abc").CompareNoCase("aBC"), 0);
    EXPECT_LT(CString("abc").CompareNoCase("ABD"), 0);
    // A null pointer compares as an empty text, so any character makes the left side greater.
    EXPECT_GT(CString("abc").Compare(nullptr), 0);
    EXPECT_TRUE(CString("b") > "a");
    EXPECT_TRUE("a" == CString("a"));
    EXPECT_EQ(CString(static_cast<const char*>(nullptr)), "");
}

TEST(CString, Edits) {
    CString text("  aXa  ");
    text.Trim();
    EXPECT_EQ(text, "aXa");
    // Inserted text is not searched again, so replacing "a" with the longer "aa" ends after two
    // replacements.
    EXPECT_EQ(text.Replace("a", "aa"), 2);
    EXPECT_EQ(text, "aaXaa");
    // An empty search text matches nowhere; the call returns 0 and leaves the text alone.
    EXPECT_EQ(text.Replace("", "x"), 0);
    EXPECT_EQ(text.Remove('a'), 4);
    // Insert returns the new length, not a position. The index 99 on the next call is cut to the
    // end, so '>' is appended and the length becomes 3.
    EXPECT_EQ(text.Insert(0, "<"), 2);
    EXPECT_EQ(text.Insert(99, '>'), 3);
    EXPECT_EQ(text, "<X>");
    EXPECT_EQ(text.Delete(1, 99), 1);
    text = "--x--";
    text.TrimLeft("-");
    EXPECT_EQ(text, "x--");
    text.TrimRight("-");
    EXPECT_EQ(text, "x");
    // The accented letters are two-byte UTF-8 sequences. MakeUpper changes the ASCII letters and
    // has to leave those bytes as they are.
    text = "\xC3\xA9t\xC3\xA9 Ok";
    EXPECT_EQ(text.MakeUpper(), "\xC3\xA9T\xC3\xA9 OK");
}

TEST(CString, FormatsTextsLongerThanAnyFirstGuess) {
    std::string big(5000, 'x');
    CString text;
    text.Format("%s-%d", big.c_str(), 42);
    EXPECT_EQ(text.str(), big + "-42");
    text.Format("%s", "");
    EXPECT_TRUE(text.IsEmpty());
}

TEST(CString, LendsItsBuffer) {
    CString text("abc");
    // The length asked for does not count the terminator, so ten characters leave room for the
    // eleven bytes that snprintf may write.
    char* buffer = text.GetBuffer(10);
    std::snprintf(buffer, 11, "%s", "0123456789");
    text.ReleaseBuffer();
    EXPECT_EQ(text, "0123456789");
    // Asking for 0 characters still lends the whole current text. ReleaseBuffer without a length
    // then measures up to the first zero, so a zero at index 2 leaves "01".
    text.GetBuffer(0)[2] = 0;
    text.ReleaseBuffer();
    EXPECT_EQ(text, "01");
    // The copy writes no terminator, so the length has to be given on release: 3 of the 4
    // characters are kept.
    std::memcpy(text.GetBufferSetLength(4), "wxyz", 4);
    text.ReleaseBuffer(3);
    EXPECT_EQ(text, "wxy");
}

TEST_F(CStringResources, LoadsAndFormatsFromTheResourceModule) {
    CString text;
    EXPECT_TRUE(text.LoadString(6001));
    EXPECT_EQ(text, "plain text");
    // A failed load also clears the text left by the load before it.
    EXPECT_FALSE(text.LoadString(6999));
    EXPECT_TRUE(text.IsEmpty());
    text.Format(6002u, "list", 3);
    EXPECT_EQ(text, "list has 3 items");
    // The constructor takes a pointer made from a resource id as a request to load that string,
    // not as the address of characters.
    EXPECT_EQ(CString(MAKEINTRESOURCEA(6001)), "plain text");
}

TEST_F(CStringResources, SubstitutesArgumentsOnce) {
    CString text;
    // The first argument is itself "%2". It must survive as text, which would fail if the second
    // argument were put in by a later pass over the result.
    AfxFormatString2(text, 6003, "%2", "b");
    EXPECT_EQ(text, "Replace %2 with b, 100%");
    AfxFormatString1(text, 6003, "a");
    EXPECT_EQ(text, "Replace a with %2, 100%");
}

TEST_F(CStringResources, FollowsTheThreadsResourceHandle) {
    HINSTANCE before = AfxGetResourceHandle();
    // With no resource handle on this thread the registered strings are out of reach. The earlier
    // handle is put back before the last check and for the tests that follow.
    AfxSetResourceHandle(nullptr);
    CString text;
    EXPECT_FALSE(text.LoadString(6001));
    AfxSetResourceHandle(before);
    EXPECT_TRUE(text.LoadString(6001));
}

}  // namespace afxstring_test
