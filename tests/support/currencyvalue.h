#pragma once

// Currency values for tests, made from the client API's record as the API hands one over.

#include <cstdint>
#include <cstring>
#include <vector>

#include "objectmodel/values/kvfvalue.h"
#include "platform/kivapi/kivrec_values.h"

namespace currencytest {

// A functional amount of a currency value: the currency's code and the amount in it.
struct Func {
    const char* code;
    const char* amount;
};

// The value of amount in currency code, converted on date, with its functional amounts.
inline CKivValueStruct Currency(const char* amount, const char* code, int32_t date = 0, std::vector<Func> funcs = {})
{
    std::vector<KivFuncCurrencyStruct> entries;
    for (const Func& f : funcs) {
        KivFuncCurrencyStruct entry{};
        entry.value = const_cast<char*>(f.amount);
        std::strncpy(entry.currencyCode, f.code, 3);
        entries.push_back(entry);
    }
    KivCurrencyStruct currency{};
    currency.value = const_cast<char*>(amount);
    std::strncpy(currency.currencyCode, code, 3);
    currency.conversionDate = date;
    currency.funcList.numItems = static_cast<uint32_t>(entries.size());
    currency.funcList.funcCurrencyList = entries.data();
    KivValueStruct record{};
    record.dataType = KIV_DATA_TYPE_CURRENCY;
    record.u.currencyVal = &currency;
    CKivValueStruct value;
    value.SetFromApiValue(&record);
    return value;
}

}  // namespace currencytest
