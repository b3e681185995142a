#pragma once

#include <cstdint>

#include "objectmodel/core/kvflist.h"
#include "platform/kivapi/kivrec_core.h"
#include "platform/kivapi/kivresult.h"
#include "platform/ncmn/gnlclst.h"

// Pieces of the bracket around every client API call: the per-thread time counter and the
// owner of the call's status list.

// The calling thread's counter of milliseconds spent in the client API.
int32_t* KivApiTimeCounter();

// Adds the time that passes while it lives to the calling thread's counter; bind it
// immediately around the call.
class CKivApiTimer
{
public:
    CKivApiTimer() : m_perf(KivApiTimeCounter()) {}

private:
    CGNCummPerf m_perf;
};

// The status list that a call fills in.
using CKivApiStatus = CKivApiResult<KivStatusList, ClientApiFreeStatusList>;

// The call's status entries replace those of target, when a target is given.
void KivTakeApiStatus(CKivStatusList* target, const KivStatusList& status);
