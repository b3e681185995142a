#pragma once

#include <cstdint>

#include "objectmodel/core/kvflist.h"
#include "platform/kivapi/kivrec_core.h"
#include "platform/kivapi/kivresult.h"
#include "platform/ncmn/gnlclst.h"
#include "platform/ncmn/mbstring.h"

// Pieces of the bracket around every client API call: the per-thread time counter and the
// owner of the call's status list.

// The calling thread's counter of milliseconds spent in the client API.
[[nodiscard]] int32_t* KivApiTimeCounter();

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

// An answer that came but could not be kept whole (memory ran out while it was converted):
// the call counts as failed, and the caller's status list, when given, adds the out-of-memory
// error after the call's messages. Always false, for a caller that returns it.
[[nodiscard]] bool KivAnswerNotKept(CKivStatusList* status);
// As KivAnswerNotKept, for a caller that goes on to report the failure its own way.
void KivNoteAnswerNotKept(CKivStatusList* status);

class CKivServer;

// How a call's status reaches its target.
enum class KivStatusRule {
    kReplace,   // the target then holds exactly the call's messages
    kAppend,    // the call's messages are added after what the target holds
    kOnFailure, // as kReplace when the call failed (code 2 or more); else the target stays
};

// Where a call's status goes: a status list of the caller (none: the status is dropped), the
// server's last-status list (SetLastStatus replaces, AppendLastStatus appends each number
// once), or an API status list of the caller, which is freed and then holds the call's list.
class CKivStatusTarget
{
public:
    CKivStatusTarget(CKivStatusList* list, KivStatusRule rule = KivStatusRule::kReplace)
        : m_list(list), m_rule(rule) {}
    static CKivStatusTarget LastStatus(CKivServer& server, KivStatusRule rule = KivStatusRule::kReplace);
    static CKivStatusTarget ApiList(KivStatusList* list);

    // Hands the call's status over by the rule; what is not handed over stays in status for
    // its owner to free.
    void Take(int32_t code, KivStatusList& status) const;

private:
    CKivStatusTarget() = default;

    CKivStatusList* m_list = nullptr;
    CKivServer* m_server = nullptr;
    KivStatusList* m_apiList = nullptr;
    KivStatusRule m_rule = KivStatusRule::kReplace;
};

// Whether a call's time is added to the thread's counter: the connection's methods time theirs;
// the few reads that the related-objects search and the server information dialog make
// themselves go without the timing (and without keep-awake).
enum class KivCallTiming { kTimed, kUntimed };

// Runs one client API call inside the bracket: call(KivStatusList*) gets a fresh status list,
// the time spent in it alone is added to the thread's counter (unless untimed), the status goes
// to target and is freed, and the call's return code comes back. Keep-awake is the calling
// method's: it holds an OSKeepAwake for its whole body.
template <class Call>
[[nodiscard]] int32_t KivCallApi(const CKivStatusTarget& target, const Call& call,
    KivCallTiming timing = KivCallTiming::kTimed)
{
    CKivApiStatus status;
    int32_t code = 0;
    if (timing == KivCallTiming::kTimed) {
        CKivApiTimer timer;
        code = call(status.Get());
    } else {
        code = call(status.Get());
    }
    target.Take(code, *status);
    return code;
}

// A name buffer of the client API: at most 254 bytes and zero filled.
struct CKivNameBuffer
{
    explicit CKivNameBuffer(const char* name = nullptr)
    {
        if (name != nullptr) {
            mbstrncpy(text, name, sizeof text - 1);
        }
    }
    char text[KIV_NAME_SIZE] = {};
};
