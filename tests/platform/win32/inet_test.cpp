/*
 * Exercises the Internet calls against a server on the loopback address, over plain HTTP and over
 * TLS. Fetch runs a whole exchange in its constructor, and the tests then compare its outcome with
 * what the server received. The server must be finished before its request is examined.
 * Certificate authorities are set outside the handles and outlast a fetch, so the fixture that
 * changes them resets them. A last test checks handles and arguments without sending anything.
 */
#include "platform/win32/wininet.h"
#include "tests/support/kivhttptestserver.h"
#include "tests/support/threadedsuite.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <netinet/in.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <csignal>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace inet_test {

using kivtest::Certificate;
using kivtest::TestServer;

// The configuration page fetch: one GET through the Internet calls.
struct Fetch {
    bool sent = false;
    // Read right after the send; it is meaningful only when sent is false.
    DWORD error = 0;
    std::string body;
    // Bytes returned by each successful read, in order, so that a test can check how the body was
    // split.
    std::vector<DWORD> blocks;

    Fetch(const char* host, INTERNET_PORT port, const char* path, bool secure)
    {
        HINTERNET session = InternetOpenA("HTTPGET", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
        HINTERNET connection = InternetConnectA(session, host, port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
        HINTERNET request = HttpOpenRequestA(connection, nullptr, path, nullptr, nullptr, nullptr,
                                             secure ? INTERNET_FLAG_SECURE : 0, 0);
        sent = HttpSendRequestA(request, nullptr, 0, nullptr, 0);
        error = GetLastError();
        char block[1024];
        DWORD read = 0;
        // The end of the body is a successful read of 0 bytes, so both the result and the count
        // are checked. Nothing is read if the send failed.
        while (sent && InternetReadFile(request, block, sizeof block, &read) && read > 0) {
            blocks.push_back(read);
            body.append(block, read);
        }
        // Closed from the innermost out: the request belongs to the connection, the connection to
        // the session.
        for (HINTERNET handle : {request, connection, session})
            InternetCloseHandle(handle);
    }
};

VORLIX_THREADED_SUITE(InternetTest);

TEST(InternetTest, AGetReadsThePageFromALocalServerInBlocks)
{
    // 2000 + 34 + 466 = 2500 characters, which the 1024 byte buffer splits into 1024, 1024 and
    // 452.
    std::string page = std::string(2000, 'x') + "textCategoryHeading <B>a;value</B>" + std::string(466, 'y');
    TestServer server(page);
    Fetch fetch("127.0.0.1", server.Port(), "/app/shared/config/config.jsp", false);
    server.Finish();
    ASSERT_TRUE(fetch.sent) << fetch.error;
    EXPECT_EQ(fetch.body, page);
    EXPECT_EQ(fetch.blocks, (std::vector<DWORD>{1024, 1024, 452}));
    // Searching backwards from position 0 can only match at the start, so this tests for a prefix.
    EXPECT_EQ(server.Request().rfind("GET /app/shared/config/config.jsp HTTP/1.1\r\n", 0), 0u) << server.Request();
    // The agent name is the one given to InternetOpenA.
    EXPECT_NE(server.Request().find("User-Agent: HTTPGET\r\n"), std::string::npos);
}

TEST(InternetTest, APortWithoutAServerFailsTheSend)
{
    // A port that was free a moment ago: bound, then released without listening.
    int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still 0 here, so the system picks a free one; getsockname then reads it back.
    bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    close(probe);
    Fetch refused("127.0.0.1", ntohs(address.sin_port), "/", false);
    EXPECT_FALSE(refused.sent);
    EXPECT_EQ(refused.error, ERROR_INTERNET_CANNOT_CONNECT);
}

TEST(InternetTest, AServerWhoseCertificateDoesNotVerifyIsRefused)
{
    // The certificate names the right host, so the refusal comes from its issuer being unknown,
    // not from the name.
    Certificate self("IP:127.0.0.1");
    TestServer server("secret page", &self);
    Fetch fetch("127.0.0.1", server.Port(), "/app/shared/config/config.jsp", true);
    server.Finish();
    // The server was reached, so the failure belongs to the TLS handshake rather than to the
    // connection.
    EXPECT_TRUE(server.Connected());
    EXPECT_FALSE(fetch.sent);
    EXPECT_EQ(fetch.error, ERROR_INTERNET_SECURE_FAILURE);
    EXPECT_TRUE(server.Request().empty()) << "nothing was sent over the refused connection";
}

class TrustedCertificateTest : public ::testing::Test {
protected:
    // Without this reset, an authority set by one test would still apply to the next.
    void TearDown() override { SetInternetCertificateAuthorities(nullptr); }
};

VORLIX_THREADED_SUITE(TrustedCertificateTest);

TEST_F(TrustedCertificateTest, ATrustedCertificateForTheHostReadsThePage)
{
    Certificate trusted("IP:127.0.0.1");
    // The certificate is made its own authority. It names the same host as the refused one above,
    // so this call is what makes the fetch succeed.
    SetInternetCertificateAuthorities(trusted.Path().c_str());
    TestServer server("secure page", &trusted);
    Fetch fetch("127.0.0.1", server.Port(), "/app/shared/config/config.jsp", true);
    server.Finish();
    ASSERT_TRUE(fetch.sent) << fetch.error;
    EXPECT_EQ(fetch.body, "secure page");
}

TEST_F(TrustedCertificateTest, ATrustedCertificateForAnotherHostIsRefused)
{
    Certificate other("DNS:config.example");
    SetInternetCertificateAuthorities(other.Path().c_str());
    TestServer server("page", &other);
    Fetch fetch("127.0.0.1", server.Port(), "/", true);
    server.Finish();
    EXPECT_FALSE(fetch.sent);
    EXPECT_EQ(fetch.error, ERROR_INTERNET_SECURE_FAILURE);
}

TEST(InternetTest, HandlesAndArgumentsAreChecked)
{
    HINTERNET session = InternetOpenA("HTTPGET", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    ASSERT_NE(session, nullptr);
    // A host containing path or query characters is rejected before any connection is tried.
    EXPECT_EQ(InternetConnectA(session, "evil.example/x?", 80, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_INVALID_URL);
    HINTERNET connection = InternetConnectA(session, "127.0.0.1", 0, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    ASSERT_NE(connection, nullptr);
    // POST is refused, and so is a path with a space, which would break up the request line.
    EXPECT_EQ(HttpOpenRequestA(connection, "POST", "/", nullptr, nullptr, nullptr, 0, 0), nullptr);
    EXPECT_EQ(HttpOpenRequestA(connection, nullptr, "/a b", nullptr, nullptr, nullptr, 0, 0), nullptr);
    // A session handle is valid, but not where a connection is needed.
    EXPECT_EQ(HttpOpenRequestA(session, nullptr, "/", nullptr, nullptr, nullptr, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    HINTERNET request = HttpOpenRequestA(connection, "GET", "/", nullptr, nullptr, nullptr, 0, 0);
    ASSERT_NE(request, nullptr);
    char buffer[8];
    DWORD read = 0;
    EXPECT_FALSE(InternetReadFile(request, buffer, sizeof buffer, &read)) << "nothing was sent yet";
    for (HINTERNET handle : {request, connection, session})
        EXPECT_TRUE(InternetCloseHandle(handle));
    // Closing ends the handle, so closing it a second time is an error.
    EXPECT_FALSE(InternetCloseHandle(session));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

}  // namespace inet_test
