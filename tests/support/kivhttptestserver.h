/*
 * Makes a throwaway certificate and runs a one-shot HTTP or HTTPS server on the loopback address,
 * so that a test can check what a client sends and how it takes the answer. The constructor of the
 * server opens the port and starts a thread, which accepts one connection, reads the request head,
 * sends the fixed body and closes. The thread writes the request and the connected flag without a
 * lock, so a test calls Finish before it reads either. The certificate's PEM file exists only as
 * long as its object does.
 */
#pragma once

#include <arpa/inet.h>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <netinet/in.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "platform/win32/wininet.h"

// A local HTTP server for tests of the Internet calls and their users (test programs that use
// it link OpenSSL::SSL).

namespace kivtest {

// Bounds the wait for a client and, separately, each receive on the connection, in milliseconds;
// 10000 gives the receive timeout 10 whole seconds.
constexpr int kBoundMs = 10000;

// A self-signed certificate with its key, for the names given as a subjectAltName value.
class Certificate {
public:
    explicit Certificate(const std::string& names)
        : key_(EVP_EC_gen("P-256"), EVP_PKEY_free), cert_(X509_new(), X509_free)
    {
        X509* cert = cert_.get();
        // The stored version counts from zero, so 2 means X.509 version 3, which extensions
        // require.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // Validity runs from a minute ago to a day ahead, so a certificate made just now is
        // already valid.
        X509_gmtime_adj(X509_getm_notBefore(cert), -60);
        X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
        X509_set_pubkey(cert, key_.get());
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("vorlix test"), -1,
                                   -1, 0);
        // Issuer equals subject, which together with signing by its own key makes the certificate
        // self-signed.
        X509_set_issuer_name(cert, name);
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
        for (auto [nid, value] : {std::pair{NID_basic_constraints, std::string("critical,CA:TRUE")},
                                  std::pair{NID_subject_alt_name, names}}) {
            X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
            X509_add_ext(cert, extension, -1);
            X509_EXTENSION_free(extension);
        }
        // Signing comes last because the signature covers every field and extension set above.
        X509_sign(cert, key_.get(), EVP_sha256());
        char pattern[] = "/tmp/vorlix-cert-XXXXXX";
        // mkstemp replaces the X characters in the array itself, so the path is taken from it
        // afterwards. The file receives the certificate without its key, and fclose also closes
        // the descriptor.
        int fd = mkstemp(pattern);
        path_ = pattern;
        FILE* file = fdopen(fd, "w");
        PEM_write_X509(file, cert);
        fclose(file);
    }
    ~Certificate() { std::filesystem::remove(path_); }

    EVP_PKEY* Key() const { return key_.get(); }
    X509* Cert() const { return cert_.get(); }
    const std::string& Path() const { return path_; }

private:
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key_;
    std::unique_ptr<X509, decltype(&X509_free)> cert_;
    std::string path_;
};

// A server on 127.0.0.1 that answers one connection with the body, over TLS when given a
// certificate, and records the request it read.
class TestServer {
public:
    // The certificate is needed only during construction, since the context holds its own
    // references to it and to the key.
    explicit TestServer(std::string body, const Certificate* certificate = nullptr) : body_(std::move(body))
    {
        // A client that gives up on the connection must not end the test program.
        signal(SIGPIPE, SIG_IGN);
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system choose a free port, which getsockname then reads back for Port().
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        listen(listener_, 1);
        if (certificate) {
            context_ = SSL_CTX_new(TLS_server_method());
            SSL_CTX_use_certificate(context_, certificate->Cert());
            SSL_CTX_use_PrivateKey(context_, certificate->Key());
        }
        // The thread starts after the socket listens and the context is ready, so a client may
        // connect as soon as the constructor returns.
        thread_ = std::thread([this] { Serve(); });
    }

    ~TestServer()
    {
        // The join must come before the listener and the context are released, as the thread uses
        // both.
        Finish();
        close(listener_);
        SSL_CTX_free(context_);
    }

    // Waits for the one connection to be over; afterwards the records can be read.
    void Finish()
    {
        // A second call does nothing, so the destructor may follow an explicit Finish. With no
        // client, this waits until the poll in Serve times out.
        if (thread_.joinable())
            thread_.join();
    }

    INTERNET_PORT Port() const { return port_; }
    const std::string& Request() const { return request_; }
    bool Connected() const { return connected_; }

private:
    void Serve()
    {
        pollfd waiting{listener_, POLLIN, 0};
        if (poll(&waiting, 1, kBoundMs) != 1)
            return;
        int client = accept(listener_, nullptr, nullptr);
        // Set before the handshake, so a client that rejects the certificate leaves Connected()
        // true and Request() empty.
        connected_ = true;
        timeval timeout{kBoundMs / 1000, 0};
        setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        SSL* tls = nullptr;
        if (context_) {
            tls = SSL_new(context_);
            SSL_set_fd(tls, client);
            if (SSL_accept(tls) != 1) {
                SSL_free(tls);
                close(client);
                return;
            }
        }
        auto receive = [&](char* data, int size) { return tls ? SSL_read(tls, data, size) : static_cast<int>(recv(client, data, size, 0)); };
        auto send = [&](const std::string& data) { tls ? SSL_write(tls, data.data(), static_cast<int>(data.size())) : ::send(client, data.data(), data.size(), 0); };
        char chunk[4096];
        // The head may arrive in several pieces, so the whole text so far is searched for the
        // blank line. A close, error or timeout ends the loop early, and the answer is still
        // attempted.
        while (request_.find("\r\n\r\n") == std::string::npos) {
            int got = receive(chunk, sizeof chunk);
            if (got <= 0)
                break;
            request_.append(chunk, static_cast<size_t>(got));
        }
        send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body_.size()) + "\r\nConnection: close\r\n\r\n" +
             body_);
        if (tls) {
            SSL_shutdown(tls);
            SSL_free(tls);
        }
        close(client);
    }

    std::string body_;
    int listener_ = -1;
    INTERNET_PORT port_ = 0;
    SSL_CTX* context_ = nullptr;
    std::thread thread_;
    std::string request_;
    bool connected_ = false;
};

} // namespace kivtest
