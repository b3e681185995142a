#pragma once

#include <cstdint>
#include <cstring>

#include "objectmodel/core/kvflist.h"
#include "platform/kivapi/kivrec_core.h"
#include "platform/ncmn/gnlclst.h"

// Pieces of the bracket around every client API call: the per-thread time counter and an
// owner that frees an API result exactly once.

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

// An API out record, zeroed at first, that its free routine releases when the owner goes,
// unless it was released earlier. The free routines leave the record empty, so releasing
// it early (or handing it to a routine that releases it) leaves nothing for the destructor.
template <class Record, void (*FreeRecord)(Record*, bool)>
class CKivApiResult
{
public:
    CKivApiResult() { std::memset(&m_record, 0, sizeof m_record); }
    ~CKivApiResult() { FreeRecord(&m_record, false); }
    CKivApiResult(const CKivApiResult&) = delete;
    CKivApiResult& operator=(const CKivApiResult&) = delete;

    Record* Get() { return &m_record; }
    Record* operator->() { return &m_record; }
    Record& operator*() { return m_record; }
    void Release() { FreeRecord(&m_record, false); }

private:
    Record m_record;
};

// The status list that a call fills in.
using CKivApiStatus = CKivApiResult<KivStatusList, ClientApiFreeStatusList>;

// The call's status entries replace those of target, when a target is given.
void KivTakeApiStatus(CKivStatusList* target, const KivStatusList& status);
