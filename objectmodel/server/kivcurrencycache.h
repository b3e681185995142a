#pragma once

class CKivServer;

// The currency-ratio cache of one server connection, bound to it for its whole life.
class CKivCurrencyCache
{
public:
    explicit CKivCurrencyCache(CKivServer* server) : m_server(server) {}
    CKivCurrencyCache(const CKivCurrencyCache&) = delete;
    CKivCurrencyCache& operator=(const CKivCurrencyCache&) = delete;

    CKivServer* GetServer() const { return m_server; }

private:
    CKivServer* m_server;
};
