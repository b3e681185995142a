#pragma once

#include <cstdint>

#include "platform/kivapi/kivrec_core.h"

// Client API records of the summaries that the host keeps of a server's escalations and of a
// second kind of object.

// When an escalation runs: kind 1 an interval (the first value), kind 2 four values.
struct KivEscalationTimeStruct
{
    uint32_t kind;
    uint32_t values[4];
};

struct KivEscalationSummaryStruct
{
    KivNameType name;
    KivNameType name2;
    uint32_t number1;
    KivEscalationTimeStruct* time; // the record's own; null when unset
    uint32_t number2;
    KivNameType name3;
    uint32_t number3;
    uint32_t number4;
};

struct KivObjectSummaryStruct
{
    KivNameType name;
    uint32_t number1;
    uint32_t number2;
    uint32_t number3;
    KivNameType name2;
    uint32_t number4;
};

// Releases the record's time and leaves it null; with freeStruct set also the record.
void ClientApiFreeEscalationSummary(KivEscalationSummaryStruct* record, bool freeStruct);
