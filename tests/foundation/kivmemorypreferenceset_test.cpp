// The in-memory preference set, used through the interface as the library uses a host's set.
#include "foundation/kivmemorypreferenceset.h"

#include <gtest/gtest.h>

#include <memory>

#include "objectmodel/core/kvfstrct.h"
#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivrec_core.h"

namespace kivmemorypreferenceset_test {

// Exercises the in-memory preference set through the IKivPreferenceSet interface, and through the
// concrete class for the lookups, counters and call log that the tests inspect. A value is found
// by section and key in any case; the value stored with the profile "host.ini" is also found with
// a null profile. The second test follows ownership: Save fills a status list that the caller must
// release.
TEST(CKivMemoryPreferenceSet, ValuesBySectionAndKeyWithoutRegardToCase)
{
    auto memory = std::make_unique<CKivMemoryPreferenceSet>();
    IKivPreferenceSet* set = memory.get();
    CGNString value("stale");
    set->GetValue("StepSize", value, "8", "Move", "host.ini");
    EXPECT_EQ(value, "8") << "the default when nothing is stored";
    // The variable still holds "8" from the read before, so an empty result shows that it was
    // overwritten.
    set->GetValue("StepSize", value, nullptr, "Move", "host.ini");
    EXPECT_EQ(value, "") << "a null default is empty";

    CGNString stored("12");
    set->SetValue("StepSize", stored, "Move", "host.ini");
    set->GetValue("STEPSIZE", value, "8", "move", nullptr);
    EXPECT_EQ(value, "12");
    set->GetValue("StepSize", value, "8", "Query", nullptr);
    EXPECT_EQ(value, "8") << "another section";

    CGNString servers("#;alpha;2020;390600;\n");
    set->SetValue("ListOfServers", servers, nullptr, nullptr);
    // Stored under a null section and found under "": both name the same one.
    EXPECT_TRUE(memory->Lookup("ListOfServers", "", value));
    EXPECT_EQ(value, "#;alpha;2020;390600;\n");
    // StepSize and ListOfServers; the read that fell back to its default in "Query" stored
    // nothing.
    EXPECT_EQ(memory->GetValueCount(), 2u);
    memory->Remove("listofservers", nullptr);
    EXPECT_FALSE(memory->Lookup("ListOfServers", nullptr, value));

    const auto calls = memory->GetCalls();
    // Four GetValue and two SetValue calls. Lookup, GetValueCount and Remove leave no entry.
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[2].operation, "SetValue");
    EXPECT_EQ(calls[2].profile, "host.ini");
    EXPECT_EQ(calls[3].operation, "GetValue");
    EXPECT_EQ(calls[3].value, "12");
    EXPECT_EQ(calls[3].section, "move");
    memory->ClearCalls();
    EXPECT_TRUE(memory->GetCalls().empty());
}

TEST(CKivMemoryPreferenceSet, SaveHandsBackItsMessagesForTheCallerToRelease)
{
    // Taken before the set exists; the count must be back to this once the returned list is freed,
    // though the set is still alive then.
    const size_t before = KivHeapOutstandingBlocks();
    IKivPreferenceSet* set = new CKivMemoryPreferenceSet;
    auto* memory = static_cast<CKivMemoryPreferenceSet*>(set);
    KivStatusList status{};
    // The address is a mere marker with no object behind it, so the set may record it but must not
    // follow it.
    EXPECT_EQ(set->Save(reinterpret_cast<CKivServer*>(0x5000), &status), 1);
    EXPECT_EQ(status.numItems, 0u);

    CKivStatusList messages;
    CKivStatusStruct warning;
    warning.SetMessageType(1);
    warning.SetMessageNum(9201);
    warning.SetMessageText("Preferences saved in part");
    warning.SetAppendedText("Desktop");
    messages.Add(warning);
    memory->SetSaveMessages(messages);
    EXPECT_EQ(set->Save(reinterpret_cast<CKivServer*>(0x6000), &status), 1);
    ASSERT_EQ(status.numItems, 1u);
    EXPECT_EQ(status.statusList[0].messageType, 1u);
    EXPECT_EQ(status.statusList[0].messageNum, 9201);
    EXPECT_STREQ(status.statusList[0].messageText, "Preferences saved in part");
    EXPECT_STREQ(status.statusList[0].appendedText, "Desktop");
    ClientApiFreeStatusList(&status, false);
    EXPECT_EQ(KivHeapOutstandingBlocks(), before);

    EXPECT_EQ(memory->GetSaveCount(), 2);
    EXPECT_EQ(memory->GetLastSaveServer(), reinterpret_cast<CKivServer*>(0x6000));
    // Deleting through the interface pointer needs a virtual destructor there.
    delete set;  // through the interface, as the login driver drops a set
}

} // namespace kivmemorypreferenceset_test
