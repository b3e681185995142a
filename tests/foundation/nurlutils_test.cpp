// The URL routines: encoding (every byte round-trips, nothing is cut), opening a web page through
// the shell or the registered program (the URL is one argument whatever it holds), posting form
// fields (every value encoded, the body as the browser receives it) and the URLs that are refused.
#include "foundation/nurlutils.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/exdisp.h"
#include "platform/win32/winreg.h"
#include "platform/win32/winshell.h"
#include "tests/support/tempfolder.h"

namespace nurlutils_test {

// The text with every "%XX" turned back into its byte; "?" marks a '%' without two hex digits.
std::string PercentDecode(const std::string& text)
{
    // A decoder independent of the code under test, so that the round trips do not rest on the
    // encoder's own idea of its format.
    std::string decoded;
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '%') {
            decoded += text[at];
        } else if (at + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[at + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(text[at + 2]))) {
            // For example "%C3" gives "C3", read in base 16 as 195, which becomes the single byte
            // 0xC3.
            decoded += static_cast<char>(std::stoi(text.substr(at + 1, 2), nullptr, 16));
            // Together with the loop's own step this passes over all three characters of the
            // sequence.
            at += 2;
        } else {
            // Only the '%' is replaced and the scan goes on with the next character, so "%4" at
            // the end becomes "?4".
            decoded += '?';
        }
    }
    return decoded;
}

// ---- Encoding ------------------------------------------------------------------------------------

TEST(NEncodeURL, ReplacesAllButLettersDigitsAndSlashes)
{
    // With encode 1 a replaced byte becomes "%XX"; with 0 it becomes a plain 'x'. The result is 1
    // if anything was replaced and 0 if the text was left as it was.
    struct EncodeCase
    {
        const char* text;
        int encode;
        const char* expected;
        int result;
    };
    // The work is done byte by byte, so the two bytes of one UTF-8 character become "%C3%A4" or
    // "xx". A dot is replaced too, and a '%' in the text is encoded again as "%25", not taken for
    // an existing escape.
    const EncodeCase cases[] = {
        {"", 1, "", 0},
        {"a b/c", 1, "a%20b/c", 1},
        {"Az09/xY/", 1, "Az09/xY/", 0},
        {"my file.txt", 0, "myxfilextxt", 1},
        {"my file.txt", 1, "my%20file%2Etxt", 1},
        // The output is never cut short.
        {"  ", 1, "%20%20", 1},
        {"a&b=c?d#e", 1, "a%26b%3Dc%3Fd%23e", 1},
        {"\xC3\xA4", 1, "%C3%A4", 1},
        {"\xC3\xA4", 0, "xx", 1},
        {"%", 1, "%25", 1},
    };
    for (const EncodeCase& test : cases) {
        CString text = test.text;
        EXPECT_EQ(NEncodeURL(&text, test.encode), test.result) << test.text;
        EXPECT_EQ(text.str(), test.expected) << test.text;
    }
    EXPECT_EQ(NEncodeURL(nullptr, 1), 0);
}

TEST(NEncodeURL, EveryByteRoundTrips)
{
    std::string all;
    // The counter is an int because a byte-sized one would wrap and never reach 256.
    for (int byte = 0; byte < 256; ++byte) {
        all += static_cast<char>(byte);
    }
    // Every byte twice over, so that a text far longer than the bytes it replaces is kept whole.
    const std::string text = all + all;
    // The zero byte comes first, so the text is handed over as a std::string with its length; as a
    // C string it would end at once.
    CString encoded(text);
    EXPECT_EQ(NEncodeURL(&encoded, 1), 1);
    const std::string& out = encoded.str();
    for (size_t at = 0; at < out.size(); ++at) {
        if (out[at] == '%') {
            // Fatal, because the next checks index the two characters after the '%'.
            ASSERT_LT(at + 2, out.size());
            EXPECT_NE(std::string("0123456789ABCDEF").find(out[at + 1]), std::string::npos);
            EXPECT_NE(std::string("0123456789ABCDEF").find(out[at + 2]), std::string::npos);
            at += 2;
        } else {
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(out[at])) || out[at] == '/') << out[at];
        }
    }
    EXPECT_EQ(PercentDecode(encoded.str()), text);
    // The 62 letters and digits and the slash stay one byte each, and the other 256 - 63 = 193
    // bytes grow to three: 2 * (63 + 579) = 1284.
    EXPECT_EQ(encoded.GetLength(), 2 * (62 + 1 + 3 * 193));
}

TEST(EncodeDvURLParameterValue, UnquotesRestoresEscapesAndEncodesUTF8)
{
    struct ValueCase
    {
        const char* value;
        const char* expected;
    };
    // One outer pair of quotes is removed, then "%2C" and "%3D" are turned back into ',' and '=',
    // then the whole is encoded. So "a%3Db" becomes "a=b" and again "a%3Db"; without the middle
    // step it would come out as "a%253Db". A quote at the start without one at the end stays and
    // is encoded.
    const ValueCase cases[] = {
        {"", ""},
        {"abc123", "abc123"},
        {"\"a%3Db\"", "a%3Db"},
        {"1%2C2", "1%2C2"},
        {"a,b=c", "a%2Cb%3Dc"},
        // Only the exact upper-case sequences are restored.
        {"%2c%3d", "%252c%253d"},
        {"\xC3\xA4", "%C3%A4"},
        {"a b", "a%20b"},
        {"\"", ""},
        {"\"\"", ""},
        {"\"x\"y\"", "x%22y"},
        {"\"only first", "%22only%20first"},
        {"\"\"nested\"\"", "%22nested%22"},
        // A byte that starts no UTF-8 character is sent as the replacement character.
        {"\xFF", "%EF%BF%BD"},
    };
    for (const ValueCase& test : cases) {
        char* encoded = EncodeDvURLParameterValue(test.value);
        ASSERT_NE(encoded, nullptr);
        EXPECT_STREQ(encoded, test.expected) << test.value;
        // The result is an array made with new[] that belongs to the caller.
        delete[] encoded;
    }
    // A null value gives an empty string, not a null pointer, and that string has to be deleted
    // like any other.
    char* empty = EncodeDvURLParameterValue(nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty, "");
    delete[] empty;
}

TEST(EncodeDvURLParameterValue, UTF8TextRoundTrips)
{
    // Holds characters of two, three and four bytes. It has no outer quotes and no "%2C" or "%3D",
    // which the function would change before encoding, so decoding must give back exactly this
    // text.
    const std::string text = "K\xC3\xB6ln & Z\xC3\xBCrich: 50% = \xE2\x82\xAC 3,5 / \xF0\x9F\x98\x80 'quoted' <tag>";
    char* encoded = EncodeDvURLParameterValue(text.c_str());
    ASSERT_NE(encoded, nullptr);
    EXPECT_EQ(PercentDecode(encoded), text);
    delete[] encoded;
}

// ---- URLs that are refused -----------------------------------------------------------------------

const char* const kRefusedURLs[] = {
    "",
    "notepad",
    "/usr/bin/xterm",
    "C:\\Windows\\system32\\cmd.exe",
    "\\\\server\\share\\run.exe",
    "file:///etc/passwd",
    "FILE://localhost/etc/passwd",
    "javascript:alert(1)",
    "mailto:someone@example.com",
    "ftp://example.com/file",
    "ms-settings:privacy",
    "http:/example.com",
    "http:example.com",
    "http://",
    "https:///path",
    "http:///etc/passwd",
    "http://\\\\server\\share",
    " http://example.com",
    "-e http://example.com",
    "xdg-open http://example.com",
    "http://example.com/\n--new-window",
    "http://example.com/\r",
    "http://exa\tmple.com",
    "http://example.com/\x7F",
    "https\x01://example.com",
    "httpx://example.com",
};

// ---- Opening a URL -------------------------------------------------------------------------------

using Argv = std::vector<std::string>;

// Records what the shell's launcher is asked; the desktop's opener ("xdg-open") can be made to
// fail so that the registered program is tried.
class OpenURL : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fixture is made anew for each test, so each one starts with a settings folder of its
        // own.
        setenv("VORLIX_SETTINGS_DIR", m_settings.Path().c_str(), 1);
        SetShellLauncher([this](const Argv& argv) {
            // The attempt is recorded before it is answered, so a launch that is made to fail
            // shows up in the list too.
            m_launched.push_back(argv);
            return !(m_openerFails && argv[0] == "xdg-open");
        });
        headless::ClearBrowserLog();
    }
    void TearDown() override
    {
        // The launcher holds a pointer to this fixture and must be gone before the fixture is
        // destroyed.
        SetShellLauncher(nullptr);
        unsetenv("VORLIX_SETTINGS_DIR");
    }

    // The default value of a key of the classes root.
    static void SetClassValue(const char* key, const char* value)
    {
        // A fatal assertion in a helper only leaves the helper; the calling test goes on.
        ASSERT_EQ(RegSetValueA(HKEY_CLASSES_ROOT, key, REG_SZ, value, static_cast<DWORD>(std::strlen(value))),
                  ERROR_SUCCESS);
    }

    // The handle is really a number, as with ShellExecute: values above 32 mean success, smaller
    // ones are error codes such as SE_ERR_NOASSOC.
    static intptr_t Open(const std::string& url)
    {
        CString text(url);
        return reinterpret_cast<intptr_t>(NGotoURL(text, SW_SHOWNORMAL));
    }

    CTempFolder m_settings{"vorlix-url"};
    std::vector<Argv> m_launched;
    bool m_openerFails = false;
};

TEST_F(OpenURL, AWebPageOpensThroughTheShell)
{
    // The scheme counts in any letter case. The space and the quote in the fourth URL must reach
    // the opener unchanged, within one argument.
    for (const char* url : {"http://example.com/", "https://example.com/a?b=c&d=e#f", "HTTPS://Example.COM",
                            "http://example.com/a b\"c", "http://[::1]:8080/"}) {
        m_launched.clear();
        EXPECT_GT(Open(url), 32) << url;
        EXPECT_EQ(m_launched, (std::vector<Argv>{{"xdg-open", url}})) << url;
    }
}

TEST_F(OpenURL, WithoutTheShellTheRegisteredProgramGetsTheURLAsItsOneArgument)
{
    // With the opener failing, each call leaves two entries: the failed "xdg-open" and then the
    // registered program.
    m_openerFails = true;
    SetClassValue(".htm", "htmlfile");
    // The program is found in two steps, from ".htm" to the class "htmlfile" and from there to its
    // open command. Only the program's path is taken from the command: "-url" does not appear
    // among the expected arguments.
    SetClassValue("htmlfile\\shell\\open\\command", "\"/opt/web browser/bin/browse\" -url \"%1\"");
    // Quotes, spaces, trailing backslashes and placeholders would each split or alter the URL if
    // it were pasted into the command line and parsed again.
    for (const char* url : {"http://example.com/", "http://example.com/a\" --remote-debugging \"b",
                            "http://example.com/\\\"x\\", "http://example.com/a b c", "http://example.com/%1 %2",
                            "https://example.com/\\\\\\"}) {
        m_launched.clear();
        // The bound is 31 here, the limit in WinExec's convention, where the shell's own success
        // lies above 32.
        EXPECT_GT(Open(url), 31) << url;
        EXPECT_EQ(m_launched, (std::vector<Argv>{{"xdg-open", url}, {"/opt/web browser/bin/browse", url}})) << url;
    }
}

TEST_F(OpenURL, TheProgramIsTheCommandLinesFirstPart)
{
    m_openerFails = true;
    struct CommandCase
    {
        const char* command;
        const char* program;
    };
    // A quoted program ends at its closing quote, an unquoted one at the space or at a "%1" joined
    // to it. A command without a placeholder still gets the URL as its argument.
    const CommandCase cases[] = {
        {"\"/opt/b/browse\" %1", "/opt/b/browse"},
        {"/usr/bin/browse %1", "/usr/bin/browse"},
        {"/usr/bin/browse%1", "/usr/bin/browse"},
        {"browse", "browse"},
    };
    SetClassValue(".htm", "htmlfile");
    for (const CommandCase& test : cases) {
        SetClassValue("htmlfile\\shell\\open\\command", test.command);
        m_launched.clear();
        EXPECT_GT(Open("http://example.com/"), 31) << test.command;
        // Fatal, because the next line reads the second entry.
        ASSERT_EQ(m_launched.size(), 2U) << test.command;
        EXPECT_EQ(m_launched[1], (Argv{test.program, "http://example.com/"})) << test.command;
    }
}

TEST_F(OpenURL, TheAssociationIsFollowedAtMostFiveTimes)
{
    m_openerFails = true;
    // .htm -> c1 -> ... -> c5; only the key reached after five reads is looked at.
    SetClassValue(".htm", "c1");
    SetClassValue("c1", "c2");
    SetClassValue("c2", "c3");
    SetClassValue("c3", "c4");
    SetClassValue("c4", "c5");
    // The five reads go .htm to c1, c1 to c2, c2 to c3, c3 to c4 and c4 to c5, so the command
    // under c5 is just within reach.
    SetClassValue("c5\\shell\\open\\command", "/usr/bin/five %1");
    EXPECT_GT(Open("http://example.com/"), 31);
    ASSERT_EQ(m_launched.size(), 2U);
    EXPECT_EQ(m_launched[1][0], "/usr/bin/five");

    SetClassValue("c5", "c6");
    // The command under c5 has to go, or the lookup would stop there and still find a program.
    RegDeleteTreeA(HKEY_CLASSES_ROOT, "c5\\shell");
    SetClassValue("c6\\shell\\open\\command", "/usr/bin/six %1");
    m_launched.clear();
    // Reaching c6 would take a sixth read. The lookup ends at c5, which now has no command, and
    // the shell's error is returned.
    EXPECT_EQ(Open("http://example.com/"), SE_ERR_NOASSOC);
    EXPECT_EQ(m_launched, (std::vector<Argv>{{"xdg-open", "http://example.com/"}}));
}

TEST_F(OpenURL, WithNoRegisteredProgramTheShellsFailureIsTheResult)
{
    m_openerFails = true;
    EXPECT_EQ(Open("http://example.com/"), SE_ERR_NOASSOC);
    SetClassValue(".htm", "htmlfile");
    // The key exists this time, but its 300 characters count as no program at all.
    SetClassValue("htmlfile\\shell\\open\\command", std::string(300, 'p').c_str());
    EXPECT_EQ(Open("http://example.com/"), SE_ERR_NOASSOC) << "a command line too long to read";
    // The list is not cleared between the two calls: each added its "xdg-open" attempt and neither
    // started a program.
    EXPECT_EQ(m_launched.size(), 2U);
}

TEST_F(OpenURL, AnythingButAWebPageIsRefusedAndNothingRuns)
{
    // A working association is set up and the opener is made to fail, so both routes would leave
    // an entry. The empty list at the end shows that the refusal comes before either is tried.
    m_openerFails = true;
    SetClassValue(".htm", "htmlfile");
    SetClassValue("htmlfile\\shell\\open\\command", "/usr/bin/browse %1");
    for (const char* url : kRefusedURLs) {
        EXPECT_EQ(Open(url), SE_ERR_ACCESSDENIED) << url;
    }
    EXPECT_TRUE(m_launched.empty());
}

// ---- Posting -------------------------------------------------------------------------------------

const char kPostHeaders[] = "Content-Type: application/x-www-form-urlencoded; charset=UTF-8\r\npragma: no-cache\r\n";

CGNStringList Items(std::initializer_list<const char*> texts)
{
    CGNStringList items;
    for (const char* text : texts) {
        items.AddItem(text);
    }
    return items;
}

TEST_F(OpenURL, PostedItemsReachTheBrowserEncoded)
{
    struct PostCase
    {
        const char* name;
        std::vector<const char*> items;
        // 0 leaves the field out; anything else is appended as "&CH=" with the value written as a
        // signed number.
        ULONG CH;
        // With 0 only the value of the item named exactly "pwd" is unquoted and has its escapes
        // restored before encoding; with 1 this is done for every value.
        int encodeAll;
        // Without the closing "&enc=UTF-8", which the comparison below adds for every case.
        const char* body;
    };
    // An item is split at its first '=', so "note=a=b" has the value "a=b" and is sent as
    // "note=a%3Db". The '&' and '=' inside values are encoded and cannot be read as separators.
    const PostCase cases[] = {
        // An item without '=' adds nothing, but the "&" after the item before it stays.
        {"password and an item without '='", {"user=jo", "pwd=a b", "mode"}, 7, 0, "user=jo&pwd=a%20b&&CH=7"},
        {"an item without '=' in the middle", {"a=1", "mode", "b=2"}, 0, 0, "a=1&b=2"},
        {"nothing", {}, 0, 0, ""},
        {"only CH", {}, 12, 0, "&CH=12"},
        {"CH as a signed number", {"a=1"}, 0xFFFFFFFF, 0, "a=1&CH=-1"},
        // A value can add no field of its own.
        {"values that would add fields", {"user=x&admin=1", "note=a=b", "c=%41"}, 0, 0,
         "user=x%26admin%3D1&note=a%3Db&c=%2541"},
        {"the password unquoted and unescaped", {"pwd=\"s3cr%3Dt\"", "q=\"x\""}, 0, 0, "pwd=s3cr%3Dt&q=%22x%22"},
        {"the password's name is exact", {"Pwd=\"x\""}, 0, 0, "Pwd=%22x%22"},
        {"every value unquoted and unescaped", {"q=\"a%3Db\"", "list=1%2C2"}, 0, 1, "q=a%3Db&list=1%2C2"},
        {"an empty name and value", {"=v", "k="}, 0, 1, "=v&k="},
        {"UTF-8", {"city=K\xC3\xB6ln"}, 0, 0, "city=K%C3%B6ln"},
    };
    for (const PostCase& test : cases) {
        SCOPED_TRACE(test.name);
        headless::ClearBrowserLog();
        m_launched.clear();
        CGNStringList items;
        for (const char* text : test.items) {
            items.AddItem(text);
        }
        // No browser is passed, so the call has to get one itself, and what that one is asked
        // appears in the headless log.
        EXPECT_EQ(URLNavigateByPOST("https://example.com/login", items, nullptr, test.CH, test.encodeAll), S_OK);
        const auto log = headless::GetBrowserLog();
        ASSERT_EQ(log.size(), 1U);
        EXPECT_EQ(log[0].url, "https://example.com/login");
        EXPECT_EQ(log[0].postData, std::string(test.body) + "&enc=UTF-8");
        EXPECT_EQ(log[0].headers, kPostHeaders);
        EXPECT_TRUE(log[0].opened) << "the browser was made visible";
        // The opener is given the address alone; the posted fields, the password among them, are
        // not on its command line.
        EXPECT_EQ(m_launched, (std::vector<Argv>{{"xdg-open", "https://example.com/login"}}));
    }
}

TEST_F(OpenURL, APostBodyIsSentAsGiven)
{
    // Unlike the item list, a ready body is not encoded: the bytes of the umlaut arrive raw, and
    // only the encoding field is added.
    EXPECT_EQ(URLNavigateByPOST("http://example.com/form", "a=1&b=K\xC3\xB6ln", nullptr), S_OK);
    // The cast selects the overload that takes a body; a null body counts as an empty one.
    EXPECT_EQ(URLNavigateByPOST("http://example.com/form", static_cast<const char*>(nullptr), nullptr), S_OK);
    const auto log = headless::GetBrowserLog();
    ASSERT_EQ(log.size(), 2U);
    EXPECT_EQ(log[0].postData, "a=1&b=K\xC3\xB6ln&enc=UTF-8");
    EXPECT_EQ(log[1].postData, "&enc=UTF-8");
}

TEST_F(OpenURL, PostingToAnythingButAWebPageIsRefused)
{
    for (const char* url : kRefusedURLs) {
        // Both overloads must refuse the same URLs, and the logs checked after the loop show that
        // no browser was asked to load anything.
        EXPECT_EQ(URLNavigateByPOST(url, "a=1", nullptr), E_INVALIDARG) << url;
        EXPECT_EQ(URLNavigateByPOST(url, Items({"pwd=secret"}), nullptr, 0, 1), E_INVALIDARG) << url;
    }
    EXPECT_EQ(URLNavigateByPOST(nullptr, "a=1", nullptr), E_INVALIDARG);
    EXPECT_TRUE(headless::GetBrowserLog().empty());
    EXPECT_TRUE(m_launched.empty());
}

// A browser of the caller's: what it was asked, and its references.
class CRecordingBrowser : public IWebBrowserApp
{
public:
    HRESULT QueryInterface(REFIID, void** object) override
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The references are only counted. The object lives on the test's stack, so reaching zero must
    // not delete it.
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override { return --m_references; }
    HRESULT Navigate(BSTR url, VARIANT* flags, VARIANT* target, VARIANT* postData, VARIANT* headers) override
    {
        m_calls.push_back("Navigate");
        m_urlLength = SysStringLen(url);
        // The flags and the target must be passed as pointers to empty variants; null pointers
        // would not count.
        m_flagsEmpty = flags != nullptr && flags->vt == VT_EMPTY && target != nullptr && target->vt == VT_EMPTY;
        m_postType = postData != nullptr ? postData->vt : VT_EMPTY;
        // The elements are single bytes, so the size of the array's first dimension is the length
        // of the body. It is noted during the call because the array belongs to the caller.
        m_postBytes = postData != nullptr && postData->parray != nullptr ? postData->parray->rgsabound[0].cElements : 0;
        m_headersType = headers != nullptr ? headers->vt : VT_EMPTY;
        return m_navigateResult;
    }
    HRESULT put_Visible(VARIANT_BOOL visible) override
    {
        m_calls.push_back(visible == VARIANT_TRUE ? "Visible" : "Hidden");
        return S_OK;
    }
    HRESULT get_Visible(VARIANT_BOOL*) override { return E_NOTIMPL; }

    // Starts at 1 for the test's own reference, so a balanced call leaves it at 1.
    ULONG m_references = 1;
    HRESULT m_navigateResult = S_OK;
    std::vector<std::string> m_calls;
    UINT m_urlLength = 0;
    bool m_flagsEmpty = false;
    VARTYPE m_postType = VT_EMPTY;
    ULONG m_postBytes = 0;
    VARTYPE m_headersType = VT_EMPTY;
};

TEST_F(OpenURL, AGivenBrowserIsAskedOnceAndShownWhateverNavigateSays)
{
    // A failure of Navigate is returned to the caller, yet the browser is made visible all the
    // same.
    for (const HRESULT answer : {S_OK, E_FAIL}) {
        CRecordingBrowser browser;
        browser.m_navigateResult = answer;
        EXPECT_EQ(URLNavigateByPOST("https://example.com/x", "a=1", &browser), answer);
        EXPECT_EQ(browser.m_calls, (std::vector<std::string>{"Navigate", "Visible"}));
        EXPECT_EQ(browser.m_urlLength, 21U);
        EXPECT_TRUE(browser.m_flagsEmpty);
        EXPECT_EQ(browser.m_postType, VT_ARRAY | VT_UI1);
        // The 3 bytes of "a=1" and the 10 of "&enc=UTF-8"; no terminating zero is sent.
        EXPECT_EQ(browser.m_postBytes, 13U);
        EXPECT_EQ(browser.m_headersType, VT_BSTR);
        EXPECT_EQ(browser.m_references, 1U) << "the call's reference is released";
    }
    CRecordingBrowser refused;
    // A refused URL leaves the caller's browser alone: it is neither navigated nor shown, and no
    // reference to it is kept.
    EXPECT_EQ(URLNavigateByPOST("file:///etc/passwd", "a=1", &refused), E_INVALIDARG);
    EXPECT_TRUE(refused.m_calls.empty());
    EXPECT_EQ(refused.m_references, 1U);
}

} // namespace nurlutils_test
