/*
 * Tests how a value is read from an application's configuration page, first in its two steps and
 * then as a whole. KivSplitConfigPageUrl turns the application's URL into the address of the page,
 * and KivReadConfigPageValue cuts the value out of the reply. CKivServer::FetchConfigPage is then
 * run against local test servers, plain and secure. It answers an empty string for every failure
 * tried here, so a caller cannot tell a failure from a page without a value.
 */
#include <string>

#include <gtest/gtest.h>

#include "objectmodel/server/kivconfigpage.h"
#include "objectmodel/server/kivserver.h"
#include "tests/support/kivhttptestserver.h"
#include "tests/support/threadedsuite.h"

namespace kivconfigpage_test {

using kivtest::Certificate;
using kivtest::TestServer;

TEST(ConfigPageTest, TheAddressOfThePageFollowsTheApplicationsUrl)
{
    struct Case
    {
        const char* url;
        bool split;
        bool secure;
        const char* host;
        uint16_t port;
        const char* path;
    };
    // Only the first path segment is kept: /app/home gives /app, and a bare slash gives an empty
    // segment and thus a double slash. An empty port or 0 means the default, 443 for https and 80
    // otherwise. Refused are a URL without scheme, host or a slash after the host, and a port with
    // letters or above 65535, such as 70000.
    const Case cases[] = {
        {"https://server.example/app/home", true, true, "server.example", 443, "/app/shared/config/config.jsp"},
        {"http://10.1.2.3/app", true, false, "10.1.2.3", 80, "/app/shared/config/config.jsp"},
        {"HTTPS://server.example:8443/app/", true, true, "server.example", 8443, "/app/shared/config/config.jsp"},
        {"http://server.example:0/app/x", true, false, "server.example", 80, "/app/shared/config/config.jsp"},
        {"https://server.example:/app", true, true, "server.example", 443, "/app/shared/config/config.jsp"},
        {"ftp://server.example/", true, false, "server.example", 80, "//shared/config/config.jsp"},
        // A colon in the path is not the port's.
        {"http://server.example/app/a:b", true, false, "server.example", 80, "/app/shared/config/config.jsp"},
        {"server.example/app", false, false, "", 0, ""},
        {"http://server.example", false, false, "", 0, ""},
        {"http:///app", false, false, "", 0, ""},
        {"http://:8080/app", false, false, "", 0, ""},
        {"http://server.example:80a/app", false, false, "", 0, ""},
        {"http://server.example:70000/app", false, false, "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        CKivConfigPageAddress address;
        ASSERT_EQ(KivSplitConfigPageUrl(c.url, address), c.split);
        // The address is looked at only after a successful split, so the last columns of the
        // refused cases are mere fillers.
        if (c.split) {
            EXPECT_EQ(address.secure, c.secure);
            EXPECT_EQ(address.host, c.host);
            EXPECT_EQ(address.port, c.port);
            EXPECT_EQ(address.path, c.path);
        }
    }
}

TEST(ConfigPageTest, TheValueFollowsTheFirstSemicolonOfTheBoldTextAfterTheHeading)
{
    struct Case
    {
        std::string reply;
        const char* value;
    };
    // Bold text before the heading is skipped, and only the first semicolon separates, so "a;b;c"
    // gives "b;c". The closing tag must come after the opening one; without it, the heading or a
    // semicolon, the value is empty.
    const Case cases[] = {
        {"<td class=textCategoryHeading><B>Version;7.5.00</B></td>", "7.5.00"},
        {"<B>x;early</B> textCategoryHeading <B>a;b;c</B>", "b;c"},
        {"textCategoryHeading <B>no separator</B>", ""},
        {"textCategoryHeading <B></B>", ""},
        {"textCategoryHeading <B>a;value", ""},
        {"textCategoryHeading </B> <B>a;value", ""},
        {"<B>a;value</B>", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        EXPECT_EQ(KivReadConfigPageValue(c.reply.data(), c.reply.size()), c.value);
    }
}

class ConfigPageFetchTest : public ::testing::Test
{
protected:
    // The authorities are a setting outside the fixture, so they are reset here to keep one test's
    // trust from reaching the next.
    void TearDown() override { SetInternetCertificateAuthorities(nullptr); }

    static std::string Url(const char* scheme, const TestServer& server)
    {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(server.Port()) + "/app/home";
    }
};

VORLIX_THREADED_SUITE(ConfigPageFetchTest);

TEST_F(ConfigPageFetchTest, ThePageOfALocalServerIsFetchedAndCut)
{
    TestServer server("<html><td class=textCategoryHeading><B>Server;alpha:2020</B></td></html>");
    const CGNString value = CKivServer::FetchConfigPage(Url("http", server).c_str());
    server.Finish();
    EXPECT_STREQ(value.CStr(), "alpha:2020");
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // request begins with this line.
    EXPECT_EQ(server.Request().rfind("GET /app/shared/config/config.jsp HTTP/1.1\r\n", 0), 0u) << server.Request();
    EXPECT_NE(server.Request().find("User-Agent: HTTPGET\r\n"), std::string::npos);

    // Only the first 1,024 bytes of the reply are read.
    TestServer late(std::string(1024, 'x') + "textCategoryHeading <B>a;value</B>");
    // The filler alone uses up the 1,024 bytes, so the heading lies beyond what is read.
    EXPECT_STREQ(CKivServer::FetchConfigPage(Url("http", late).c_str()).CStr(), "");
}

TEST_F(ConfigPageFetchTest, ASecurePageIsReadOnlyFromAServerWhoseCertificateVerifies)
{
    const char* page = "textCategoryHeading <B>a;secure value</B>";
    Certificate certificate("IP:127.0.0.1");
    {
        TestServer untrusted(page, &certificate);
        EXPECT_STREQ(CKivServer::FetchConfigPage(Url("https", untrusted).c_str()).CStr(), "");
        untrusted.Finish();
        // No request arrived at all: the certificate is checked before anything is asked for.
        EXPECT_TRUE(untrusted.Request().empty());
    }
    // The certificate is named as its own authority, and now the same page is read. It is issued
    // for the loopback address that Url puts into the host.
    SetInternetCertificateAuthorities(certificate.Path().c_str());
    TestServer trusted(page, &certificate);
    EXPECT_STREQ(CKivServer::FetchConfigPage(Url("https", trusted).c_str()).CStr(), "secure value");
}

TEST_F(ConfigPageFetchTest, AnAddressWithoutAPageGivesNothing)
{
    EXPECT_STREQ(CKivServer::FetchConfigPage("no address").CStr(), "");
    // A page with nothing in it.
    TestServer silent("");
    // The exchange itself works here, but an empty reply has no heading to find.
    EXPECT_STREQ(CKivServer::FetchConfigPage(Url("http", silent).c_str()).CStr(), "");
}

}  // namespace kivconfigpage_test
