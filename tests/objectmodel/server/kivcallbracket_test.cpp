#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "objectmodel/server/kivcallbracket.h"
#include "objectmodel/server/kivserver.h"
#include "platform/kivapi/server/kivembeddedcall.h"
#include "tests/support/kivembeddedfixture.h"
#include "tests/support/threadedsuite.h"

namespace kivcallbracket_test {

class CallBracketTest : public CKivEmbeddedFixture
{
protected:
    // An API status list of warnings with the given numbers.
    static KivStatusList ApiStatus(const std::vector<int32_t>& numbers)
    {
        std::vector<CKivEmbeddedStatus> entries;
        for (int32_t number : numbers) {
            entries.push_back({1, number, "text", ""});
        }
        KivStatusList list{};
        EXPECT_TRUE(KivEmbeddedPutStatus(entries, &list));
        return list;
    }

    // A call that answers the code and the status numbers.
    static auto Answer(int32_t code, std::vector<int32_t> numbers)
    {
        return [code, numbers](KivStatusList* status) {
            *status = ApiStatus(numbers);
            return code;
        };
    }

    static std::vector<int32_t> ApiNumbers(const KivStatusList& list)
    {
        std::vector<int32_t> numbers;
        for (uint32_t i = 0; i < list.numItems; ++i) {
            numbers.push_back(list.statusList[i].messageNum);
        }
        return numbers;
    }
};

struct RuleCase
{
    KivStatusRule rule;
    int32_t code;
    std::vector<int32_t> caller;     // the caller's list afterwards
    std::vector<int32_t> lastStatus; // the server's last-status list afterwards
};

VORLIX_THREADED_SUITE(CallBracketTest);

// Each rule, for a caller's list and for the server's last-status list, which held 5 and 7
// before a call that answers 5 and 6. Appending to the last status adds each number once.
TEST_F(CallBracketTest, EachRuleHandsTheStatusToEitherTarget)
{
    const RuleCase cases[] = {
        {KivStatusRule::kReplace, 1, {5, 6}, {5, 6}},
        {KivStatusRule::kReplace, 2, {5, 6}, {5, 6}},
        {KivStatusRule::kAppend, 0, {5, 7, 5, 6}, {5, 7, 6}},
        {KivStatusRule::kOnFailure, 1, {5, 7}, {5, 7}},
        {KivStatusRule::kOnFailure, 2, {5, 6}, {5, 6}},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.rule) * 10 + c.code);
        KivStatusList before = ApiStatus({5, 7});
        CKivStatusList caller;
        caller.SetFromApi(before);
        CKivServer server;
        ASSERT_TRUE(server.SetLastStatus(&before));

        EXPECT_EQ(KivCallApi({&caller, c.rule}, Answer(c.code, {5, 6})), c.code);
        EXPECT_EQ(Numbers(caller), c.caller);
        EXPECT_EQ(KivCallApi(CKivStatusTarget::LastStatus(server, c.rule), Answer(c.code, {5, 6})), c.code);
        EXPECT_EQ(Numbers(*server.GetLastStatus()), c.lastStatus);
        EXPECT_EQ(KivApiOutstandingBlocks(), 0u);
    }
}

// Without a target the status is dropped; an API list of the caller gives up what it held
// and takes the call's list, which the caller then frees.
TEST_F(CallBracketTest, AnApiTargetTakesTheListAndNoTargetDropsIt)
{
    EXPECT_EQ(KivCallApi(nullptr, Answer(2, {9})), 2);
    EXPECT_EQ(KivApiOutstandingBlocks(), 0u);

    KivStatusList kept = ApiStatus({1, 2});
    EXPECT_EQ(KivCallApi(CKivStatusTarget::ApiList(&kept), Answer(1, {3})), 1);
    EXPECT_EQ(ApiNumbers(kept), std::vector<int32_t>{3});
    ClientApiFreeStatusList(&kept, false);
    EXPECT_EQ(KivCallApi(CKivStatusTarget::ApiList(nullptr), Answer(0, {4})), 0);
}

// The thread's counter grows by the time spent in the call, and a thread's calls do not
// count on another thread.
TEST_F(CallBracketTest, TheTimeSpentInTheCallIsCountedOnTheCallingThread)
{
    CGNCummPerf::UseTestClock(true);
    const auto slow = [](KivStatusList*) {
        CGNCummPerf::AdvanceTestClock(30);
        return 0;
    };
    int32_t* counter = KivApiTimeCounter();
    const int32_t before = *counter;
    int32_t otherThread = -1;
    std::thread other([&] {
        otherThread = *KivApiTimeCounter();
        static_cast<void>(KivCallApi(nullptr, slow));
    });
    other.join();
    EXPECT_EQ(*counter, before);
    EXPECT_EQ(otherThread, 0);
    static_cast<void>(KivCallApi(nullptr, slow));
    CGNCummPerf::UseTestClock(false);
    EXPECT_EQ(*counter - before, 30);
}

}  // namespace kivcallbracket_test
