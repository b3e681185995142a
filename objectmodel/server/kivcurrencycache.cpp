/*
 * Holds a server's ratio text for the refresh interval and converts currencies with it. Convert
 * does not refresh, so a caller that wants current ratios calls Refresh first.
 */
#include "objectmodel/server/kivcurrencycache.h"

#include <ctime>

#include "objectmodel/core/kvflist.h"
#include "objectmodel/server/kivserver.h"
#include "platform/kivapi/kivalloc.h"

bool CKivCurrencyCache::Refresh()
{
    return Refresh(static_cast<int64_t>(std::time(nullptr)));
}

bool CKivCurrencyCache::Refresh(int64_t now)
{
    if (m_server == nullptr) {
        return false;
    }
    const int64_t interval = static_cast<int64_t>(m_server->GetCurrencyRefreshMinutes()) * 60;
    // With an interval of 10 minutes, a text fetched at 1000 still serves at 1600 and is fetched
    // again from 1601 on.
    if (interval <= 0 || (m_fetchTime != 0 && m_fetchTime + interval >= now)) {
        return true;
    }
    // Emptied before the fetch, so that a failure leaves fetch time 0 and the next call does not
    // take an outdated text for a current one.
    Clear();
    KivTimestampList times{1, KivHeapNewArray<uint32_t>(1)};
    if (times.timestampList == nullptr) {
        return false;
    }
    times.timestampList[0] = static_cast<uint32_t>(now);
    CGNStringList texts;
    CKivStatusList status;
    if (!m_server->GetCurrencyRatioTexts(times, texts, &status) || texts.GetCount() == 0) {
        return false;
    }
    m_ratioText = *texts.GetItem(0);
    m_fetchTime = now;
    return true;
}

bool CKivCurrencyCache::Convert(const CGNString& fromCurrency, const CGNString& toCurrency, CKivValueStruct* result)
{
    if (fromCurrency.IsEmpty() || toCurrency.IsEmpty() || m_server == nullptr) {
        return false;
    }
    CKivStatusList status;
    return m_server->GetCurrencyRatio(m_ratioText, fromCurrency, toCurrency, result, &status);
}

void CKivCurrencyCache::Clear()
{
    m_ratioText = CGNString();
    m_fetchTime = 0;
}
