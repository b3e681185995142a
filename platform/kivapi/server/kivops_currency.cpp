// The embedded servers' answers to the currency ratio calls.

#include <ctime>
#include <string>
#include <vector>

#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivfree_util.h"
#include "platform/kivapi/kivcalls_currency.h"
#include "platform/kivapi/server/kivembeddedcall.h"

// Answers with one ratio text for each time given, in the same order, so text i belongs to time i.
// As in the call below, the output is emptied before the server runs, the work is done in a lambda
// that reads the currency part of the model, and failures go into the reply while the function
// returns what the run helper returns. A missing time list is an error, an empty one gives an
// empty result.
int32_t ClientApiGetCurrencyRatioSet(CKivControlStruct* control, const KivTimestampList* times,
    KivTextList* out, KivStatusList* status)
{
    KivEmptyRecords(out);
    return KivEmbeddedRun("GetCurrencyRatioSet", control, status, [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
        if (times == nullptr || (times->numItems > 0 && times->timestampList == nullptr)) {
            return reply.Error(KIV_MSG_BAD_ARGUMENT, "No time list");
        }
        if (out == nullptr || times->numItems == 0) {
            return;
        }
        out->textList = static_cast<char**>(KivApiAllocArray(times->numItems, sizeof(char*)));
        // The count is set before the texts are made, so the release below covers the whole array;
        // slots not reached must be null, which relies on KivApiAllocArray returning zeroed
        // memory.
        out->numItems = out->textList == nullptr ? 0 : times->numItems;
        bool made = out->textList != nullptr;
        for (uint32_t i = 0; made && i < times->numItems; ++i) {
            std::string text;
            server.GetCurrency().GetRatioText(times->timestampList[i], text);
            out->textList[i] = KivApiStrDup(text.c_str());
            made = out->textList[i] != nullptr;
        }
        if (!made) {
            ClientApiFreeTextList(out, false);
            reply.Error(KIV_MSG_NO_MEMORY, "Out of memory");
        }
    });
}

int32_t ClientApiGetCurrencyRatio(CKivControlStruct* control, const char* ratioText,
    const char* fromCurrency, const char* toCurrency, KivValueStruct* out, KivStatusList* status)
{
    KivEmptyRecords(out);
    return KivEmbeddedRun("GetCurrencyRatio", control, status, [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
        std::string ratio;
        // Null texts are passed on as empty ones, and the ratio is looked up for the present time
        // in whole seconds.
        const auto lookup = server.GetCurrency().FindRatio(ratioText == nullptr ? "" : ratioText,
            static_cast<uint32_t>(std::time(nullptr)), fromCurrency == nullptr ? "" : fromCurrency,
            toCurrency == nullptr ? "" : toCurrency, ratio);
        if (lookup == CKivEmbeddedCurrency::Lookup::kBadText) {
            return reply.Error(KIV_EMBEDDED_MSG_BAD_RATIO_TEXT, "The currency ratio text is not valid");
        }
        if (lookup == CKivEmbeddedCurrency::Lookup::kNoRatio) {
            return reply.Error(KIV_EMBEDDED_MSG_NO_RATIO, "No ratio for this pair of currencies");
        }
        if (out != nullptr && !KivEmbeddedPutValue(CKivEmbeddedValue{KIV_DATA_TYPE_DECIMAL, 0, ratio}, *out)) {
            reply.Error(KIV_MSG_NO_MEMORY, "Out of memory");
        }
    });
}
