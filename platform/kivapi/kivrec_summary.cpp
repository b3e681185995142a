/*
 * Frees an escalation summary, whose one owned pointer is its time; the other fields keep their
 * values if the record stays.
 */
#include "platform/kivapi/kivrec_summary.h"

#include "platform/kivapi/kivalloc.h"

void ClientApiFreeEscalationSummary(KivEscalationSummaryStruct* record, bool freeStruct)
{
    if (record == nullptr) {
        return;
    }
    KivApiRelease(record->time);
    record->time = nullptr;
    if (freeStruct) {
        KivApiRelease(record);
    }
}
