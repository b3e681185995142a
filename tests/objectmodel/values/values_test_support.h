// Shared by the value tests: the regional settings of a region that writes numbers with a
// decimal comma.
#pragma once

#include "platform/ncmn/lclocale.h"

namespace valuestest {

// Numbers as "1.234,5", dates as dd.MM.yyyy, times as HH:mm:ss.
inline CLCRegionalSettings CommaSettings()
{
    CLCRegionalSettings settings;
    settings.m_decimalSymbol = ",";
    settings.m_thousandSeparator = ".";
    settings.m_shortDateFormat = "dd.MM.yyyy";
    settings.m_timeFormat = "HH:mm:ss";
    return settings;
}

}  // namespace valuestest
