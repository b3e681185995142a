#pragma once

#include <cstdint>

#include "platform/ncmn/gnstring.h"

class CKivServer;
class CKivValueStruct;

// The currency-ratio cache of one server connection, bound to it for its whole life: the
// server's ratio text, fetched again only when it is older than the server's refresh interval,
// and handed to the server's conversion call.
class CKivCurrencyCache
{
public:
    explicit CKivCurrencyCache(CKivServer* server) : m_server(server) {}
    virtual ~CKivCurrencyCache() = default;
    CKivCurrencyCache(const CKivCurrencyCache&) = delete;
    CKivCurrencyCache& operator=(const CKivCurrencyCache&) = delete;

    CKivServer* GetServer() const { return m_server; }
    const CGNString& GetRatioText() const { return m_ratioText; }
    // When the ratio text was fetched, in seconds since 1970; 0: never.
    int64_t GetFetchTime() const { return m_fetchTime; }

    // Fetches the ratio text valid now when none was fetched or the one held is older than the
    // refresh interval; with an interval of 0 nothing is ever fetched. False without a server
    // or when the fetch fails (the cache is then empty and the next call tries again).
    [[nodiscard]] bool Refresh();
    // As Refresh at the given time.
    [[nodiscard]] bool Refresh(int64_t now);
    // The ratio that converts fromCurrency into toCurrency, asked of the server with the ratio
    // text held (possibly empty). False for an empty currency or without a server.
    [[nodiscard]] bool Convert(const CGNString& fromCurrency, const CGNString& toCurrency, CKivValueStruct* result);
    void Clear();

private:
    CKivServer* m_server;
    int64_t m_fetchTime = 0;
    CGNString m_ratioText;
};
