/*
 * Tests the bases that server objects share: the information block with its help text and diary,
 * the named object that carries such a block, the error object, and two containers that own what
 * they hold. The buffer tests compare pointers to tell a reused buffer from a new one. The
 * container tests use TestRule, which can log its name when destroyed, to see what was deleted and
 * in which order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "objectmodel/core/kvflist.h"
#include "objectmodel/core/kvfobject.h"
#include "objectmodel/core/kvfobjlist.h"

namespace kvfobject_test {

// ---- object information ----

TEST(KivObjectInfoTest, TextBuffersOnlyGrow)
{
    CKivObjectInfo info;
    EXPECT_EQ(info.GetHelpText(), nullptr);
    ASSERT_TRUE(info.SetHelpText("0123456789"));
    const char* buffer = info.GetHelpText();
    ASSERT_TRUE(info.SetHelpText("abcde"));
    EXPECT_EQ(info.GetHelpText(), buffer) << "a shorter text reuses the buffer";
    EXPECT_STREQ(info.GetHelpText(), "abcde");
    // The buffer still has room for ten characters although it last held five: capacity follows
    // the longest text so far, not the current one.
    ASSERT_TRUE(info.SetHelpText("ABCDEFGHIJ"));
    EXPECT_EQ(info.GetHelpText(), buffer) << "the buffer holds ten characters";
    ASSERT_TRUE(info.SetHelpText("ABCDEFGHIJK"));
    EXPECT_NE(info.GetHelpText(), buffer);
    EXPECT_STREQ(info.GetHelpText(), "ABCDEFGHIJK");

    // Null removes the text altogether; the getter then answers null and not an empty string.
    ASSERT_TRUE(info.SetHelpText(nullptr));
    EXPECT_EQ(info.GetHelpText(), nullptr);
}

TEST(KivObjectInfoTest, ATextCanBeSetFromItsOwnBuffer)
{
    CKivObjectInfo info;
    ASSERT_TRUE(info.SetChangeDiary("entry one"));
    ASSERT_TRUE(info.SetChangeDiary(info.GetChangeDiary()));
    EXPECT_STREQ(info.GetChangeDiary(), "entry one");
    // The source now starts inside the destination buffer and overlaps it: "one" sits at offset 6
    // of "entry one". The setter has to move the characters without freeing or overwriting them
    // first.
    ASSERT_TRUE(info.SetChangeDiary(info.GetChangeDiary() + 6));
    EXPECT_STREQ(info.GetChangeDiary(), "one");
}

TEST(KivObjectInfoTest, CopiesHoldTheirOwnTightBuffers)
{
    CKivObjectInfo info;
    // The owner name has a fixed limit: of these 300 characters, 254 are kept, as the loop below
    // checks.
    info.SetUserName1(std::string(300, 'o').c_str());
    info.SetUserName2("editor");
    info.SetTimestamp(1700000000);
    // Setting 49 characters first makes the source buffer larger than its final ten-character
    // text, so a copy that took over the capacity instead of the text length would be noticed.
    ASSERT_TRUE(info.SetHelpText(std::string(49, 'h').c_str()));
    ASSERT_TRUE(info.SetHelpText("0123456789"));
    ASSERT_TRUE(info.SetChangeDiary("diary"));

    CKivObjectInfo copy(info);
    CKivObjectInfo assigned;
    // The target already holds a shorter text, so the assignment has to replace a buffer and not
    // just fill an empty object.
    ASSERT_TRUE(assigned.SetHelpText("old"));
    assigned = info;
    // Self-assignment must not release the texts before copying them; the loop then checks that
    // they are all still there.
    assigned = assigned;
    for (CKivObjectInfo* other : {&copy, &assigned}) {
        EXPECT_EQ(std::strlen(other->GetOwner()), 254u);
        EXPECT_STREQ(other->GetLastChangedBy(), "editor");
        EXPECT_EQ(other->GetTimestamp(), 1700000000u);
        EXPECT_STREQ(other->GetChangeDiary(), "diary");
        EXPECT_NE(other->GetHelpText(), info.GetHelpText());

        // The copy's help buffer fits its ten characters and no more.
        const char* buffer = other->GetHelpText();
        ASSERT_TRUE(other->SetHelpText("9876543210"));
        EXPECT_EQ(other->GetHelpText(), buffer);
        ASSERT_TRUE(other->SetHelpText("98765432100"));
        EXPECT_NE(other->GetHelpText(), buffer);
    }
    EXPECT_STREQ(info.GetHelpText(), "0123456789");
}

// ---- server-object bases ----

// A workflow rule as the rule classes will be: a named object with an execution order.
class TestRule : public CKivNamedObject
{
public:
    // The vector, when given, must outlive the rule, because the destructor writes to it. A copied
    // rule shares the pointer and would log its name as well.
    TestRule(uint32_t order, const char* name, std::vector<std::string>* deleted = nullptr)
        : CKivNamedObject(name)
        , m_order(order)
        , m_deleted(deleted)
    {
    }
    TestRule(const TestRule&) = default;
    ~TestRule() override
    {
        if (m_deleted != nullptr) {
            // The base part is destroyed after this body runs, so the name can still be read here.
            m_deleted->emplace_back(GetName());
        }
    }
    bool Reset() override { return true; }
    uint32_t GetOrder() const { return m_order; }

private:
    uint32_t m_order;
    std::vector<std::string>* m_deleted;
};

TEST(KivNamedObjectTest, KeepsItsNamesAndInformation)
{
    TestRule rule(1, std::string(260, 'r').c_str());
    EXPECT_EQ(std::strlen(rule.GetName()), 254u);
    EXPECT_STREQ(rule.GetStoredName(), "");
    rule.SetName("Rule A");
    rule.SetStoredName("Rule A stored");
    rule.SetText(CGNString("help"));
    ASSERT_TRUE(rule.GetObjectInfo().SetHelpText("info help"));

    TestRule copy(rule);
    // Changing the source after the copy shows that the copy has its own help text and does not
    // share the buffer.
    ASSERT_TRUE(rule.GetObjectInfo().SetHelpText("changed"));
    EXPECT_STREQ(copy.GetName(), "Rule A");
    EXPECT_STREQ(copy.GetStoredName(), "Rule A stored");
    EXPECT_EQ(copy.GetText(), "help");
    EXPECT_STREQ(copy.GetObjectInfo().GetHelpText(), "info help");
}

TEST(KivErrorTest, PointsAtTheLastStatusAndAnswersZero)
{
    CKivError error;
    EXPECT_EQ(error.GetStatusList(), nullptr);
    EXPECT_EQ(error.GetStatusType(), 2u);
    EXPECT_EQ(error.GetCode(), 0);
    CKivStatusList status;
    error.SetStatusList(&status);
    EXPECT_EQ(error.GetStatusList(), &status);
}

// ---- owner lists ----

std::vector<std::string> RuleNames(const CKivRuleList<TestRule>& list)
{
    // An empty entry is shown as "(null)", which lets a test compare the whole list, gaps
    // included, in one step.
    std::vector<std::string> names;
    for (int i = 0; i < list.GetCount(); ++i) {
        names.emplace_back(list.GetAt(i) != nullptr ? list.GetAt(i)->GetName() : "(null)");
    }
    return names;
}

TEST(KivRuleListTest, SortsByOrderThenNameWithEmptyEntriesLast)
{
    CKivRuleList<TestRule> list;
    EXPECT_TRUE(list.AddItem(new TestRule(2, "c")));
    EXPECT_TRUE(list.AddItem(new TestRule(1, "b")));
    EXPECT_TRUE(list.AddItem(nullptr));
    EXPECT_TRUE(list.AddItem(new TestRule(1, "a")));
    // Orders compare as numbers: 1000 comes after 2, although as text it would come before it. The
    // name decides only between equal orders, as with "a" and "b".
    EXPECT_TRUE(list.AddItem(new TestRule(1000, "B")));
    EXPECT_TRUE(list.AddItem(new TestRule(0, "z")));
    list.Sort();
    EXPECT_EQ(RuleNames(list), (std::vector<std::string>{"z", "a", "b", "c", "B", "(null)"}));

    CKivRuleList<TestRule> empty;
    empty.Sort();
    EXPECT_EQ(empty.GetCount(), 0);
}

TEST(KivRuleListTest, OwnsTheObjectsItHolds)
{
    std::vector<std::string> deleted;
    {
        CKivRuleList<TestRule> list;
        ASSERT_TRUE(list.AddItem(new TestRule(1, "one", &deleted)));
        ASSERT_TRUE(list.InsertItem(0, new TestRule(1, "zero", &deleted)));
        ASSERT_TRUE(list.AddItem(new TestRule(1, "two", &deleted)));

        // The count is one past the last index, so this is refused and nothing is deleted.
        EXPECT_FALSE(list.DeleteItem(list.GetCount()));
        EXPECT_TRUE(deleted.empty());
        EXPECT_TRUE(list.DeleteItem(1));
        EXPECT_EQ(deleted, (std::vector<std::string>{"one"}));
        EXPECT_EQ(RuleNames(list), (std::vector<std::string>{"zero", "two"}));

        list.Free();
        EXPECT_EQ(list.GetCount(), 0);
        // Free deletes the two rules that were left, which makes three with "one". The list stays
        // usable, and its destructor deletes what is added afterwards.
        EXPECT_EQ(deleted.size(), 3u);
        EXPECT_TRUE(list.AddItem(new TestRule(1, "last", &deleted)));
    }
    EXPECT_EQ(deleted.back(), "last");
}

TEST(KivPtrArrayTest, HoldsUpToItsCapacityAndDeletesFromTheLast)
{
    std::vector<std::string> deleted;
    {
        CKivPtrArray<TestRule> array(2);
        EXPECT_TRUE(array.IsEmpty());
        // Null is refused and takes up no place: both pushes below still fit the capacity of 2.
        EXPECT_FALSE(array.Push(nullptr));
        ASSERT_TRUE(array.Push(new TestRule(1, "first", &deleted)));
        ASSERT_TRUE(array.Push(new TestRule(1, "second", &deleted)));
        // This rule lives on the stack. A refused push must leave ownership with the caller, or
        // the array's destructor would delete an object that was never allocated with new.
        TestRule extra(1, "extra");
        EXPECT_FALSE(array.Push(&extra));
        EXPECT_FALSE(array.IsEmpty());
        EXPECT_STREQ(array.GetAt(1)->GetName(), "second");
        EXPECT_EQ(array.GetAt(2), nullptr);
        EXPECT_EQ(array.GetAt(-1), nullptr);
    }
    EXPECT_EQ(deleted, (std::vector<std::string>{"second", "first"}));
}

}  // namespace kvfobject_test
