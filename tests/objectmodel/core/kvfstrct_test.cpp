/*
 * Checks the wrapper classes for API names, internal ids, status entries and object references by
 * filling a wrapper and reading back its text or the raw record it writes. Two of the name checks
 * are templates, so the 254-byte and the 64-byte class are held to the same rules. Ownership
 * differs by direction: SetFromApi must take copies of the strings it is given, while CopyTo of a
 * status entry hands out the pointers the wrapper itself holds.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "objectmodel/core/kvfstrct.h"
#include "platform/kivapi/kivapi.h"
#include "platform/ncmn/osutil.h"

namespace kvfstrct_test {

// "é" is two bytes in UTF-8.
const std::string kTwoByte = "\xc3\xa9";

struct NameCase
{
    const char* label;
    std::string input;
    std::string expected;
};

template <class Name>
void CheckNameCases(const std::vector<NameCase>& cases)
{
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.label);
        Name name(c.input.c_str());
        EXPECT_EQ(name.GetName(), c.expected);
    }
}

// The limit counts bytes, but a cut may not split a UTF-8 character. 253 letters and a two-byte
// character make 255 bytes; keeping 254 would leave half a character, so all of it goes and 253
// bytes remain. After 252 letters the same character ends exactly at byte 254 and stays. The
// server name follows the same rule at 64 bytes.
TEST(KivNameTypeTest, NamesAreCutAtTheLastWholeCharacterThatFits)
{
    CheckNameCases<CKivNameType>({
        {"300 bytes keep 254", std::string(300, 'a'), std::string(254, 'a')},
        {"254 bytes stay whole", std::string(254, 'b'), std::string(254, 'b')},
        {"character across byte 254 is dropped", std::string(253, 'c') + kTwoByte, std::string(253, 'c')},
        {"character ending at byte 254 stays", std::string(252, 'd') + kTwoByte, std::string(252, 'd') + kTwoByte},
    });
    CheckNameCases<CKivServerNameType>({
        {"65 bytes keep 64", std::string(65, 's'), std::string(64, 's')},
        {"64 bytes stay whole", std::string(64, 't'), std::string(64, 't')},
        {"character across byte 64 is dropped", std::string(63, 'u') + kTwoByte, std::string(63, 'u')},
    });
}

TEST(KivNameTypeTest, NullLeavesTheNameEmptyAndANameCanBeSetFromItself)
{
    CKivNameType name("form");
    name.SetName(nullptr);
    EXPECT_TRUE(name.IsEmpty());

    name.SetName("abcdef");
    // The source points into the wrapper's own array. The text two bytes in has to move to the
    // front, giving "cdef"; clearing the array before copying would lose it.
    name.SetName(name.GetName() + 2);
    EXPECT_STREQ(name.GetName(), "cdef");
    name = name;
    EXPECT_STREQ(name.GetName(), "cdef");
}

// Every byte after the name is zero, whatever the array held before.
void ExpectZeroAfterName(CKivNameType& name)
{
    const char* array = name.GetNamePtr();
    for (std::size_t i = std::strlen(array); i < KIV_NAME_SIZE; ++i) {
        ASSERT_EQ(array[i], '\0') << "byte " << i;
    }
}

TEST(KivNameTypeTest, TheArrayIsZeroAfterTheName)
{
    CKivNameType name(std::string(254, 'x').c_str());
    name.SetName("ab");
    ExpectZeroAfterName(name);
    name.SetName((std::string(252, 'y') + kTwoByte + "z").c_str());
    ExpectZeroAfterName(name);
    CKivNameType copy(name);
    EXPECT_STREQ(copy.GetName(), name.GetName());
    ExpectZeroAfterName(copy);
    // Offset 250 of the 254-byte name leaves four bytes, two letters and the two-byte character.
    // They lie in the array being written, and the old bytes from index 4 on must still be cleared
    // once they have moved.
    copy.SetName(copy.GetName() + 250);
    EXPECT_EQ(copy.GetName(), "yy" + kTwoByte);
    ExpectZeroAfterName(copy);
}

// The target is eight bytes longer than the record and filled with 0xAA, which neither the name
// nor the zero fill produces. Bytes from 3 up to recordSize must turn zero after "srv" and the
// eight behind must keep 0xAA, so both a short fill and a write past the record show.
template <class Name>
void CheckCopyToFillsExactlyItsRecord(std::size_t recordSize)
{
    Name name("srv");
    ASSERT_EQ(name.GetSize(), recordSize);
    std::vector<unsigned char> target(recordSize + 8, 0xAA);
    ASSERT_TRUE(name.CopyTo(target.data()));
    EXPECT_STREQ(reinterpret_cast<const char*>(target.data()), "srv");
    for (std::size_t i = 3; i < recordSize; ++i) {
        ASSERT_EQ(target[i], 0) << "byte " << i;
    }
    for (std::size_t i = recordSize; i < target.size(); ++i) {
        ASSERT_EQ(target[i], 0xAA) << "byte " << i << " lies outside the record";
    }
    EXPECT_FALSE(name.CopyTo(nullptr));
}

TEST(KivNameTypeTest, CopyToWritesExactlyTheRecordZeroFilledAfterTheName)
{
    CheckCopyToFillsExactlyItsRecord<CKivNameType>(KIV_NAME_SIZE);
    CheckCopyToFillsExactlyItsRecord<CKivServerNameType>(KIV_SERVER_NAME_SIZE);
}

TEST(KivNameTypeTest, CloneMakesTheWrappersOwnClass)
{
    CKivServerNameType name("server1");
    // Clone returns a base pointer that the caller owns, hence the unique_ptr. The dynamic_cast
    // proves that the object behind it is the derived class.
    std::unique_ptr<CKivListItemStruct> copy(name.Clone(&name));
    auto* server = dynamic_cast<CKivServerNameType*>(copy.get());
    ASSERT_NE(server, nullptr);
    EXPECT_STREQ(server->GetName(), "server1");
    EXPECT_TRUE(*copy == name);

    std::unique_ptr<CKivListItemStruct> empty(name.Clone(nullptr));
    ASSERT_NE(dynamic_cast<CKivServerNameType*>(empty.get()), nullptr);
    EXPECT_FALSE(*empty == name);
}

TEST(KivInternalIdTest, CopiesAndWritesItsId)
{
    const uint32_t value = 536870913;
    CKivInternalId id(&value);
    CKivInternalId none(nullptr);
    EXPECT_EQ(none.GetId(), 0u);

    uint32_t target = 7;
    ASSERT_TRUE(id.CopyTo(&target));
    EXPECT_EQ(target, value);
    EXPECT_FALSE(id.CopyTo(nullptr));

    std::unique_ptr<CKivListItemStruct> copy(id.Clone(&id));
    EXPECT_TRUE(*copy == id);
    EXPECT_FALSE(*copy == none);
}

// ---- status entries ----

struct PrintCase
{
    uint32_t type;
    int32_t number;
    const char* message;
    const char* appended;
    const char* detail;
    const char* expected;
};

TEST(KivStatusStructTest, AppendTextPrintsByNumberRange)
{
    // The number picks the layout. In 1 to 999, 3000 to 3199, 4500 to 4899 and 8000 to 9199 the
    // word and number lead, as in KIVERR [302] abc; the other numbers here put them last in
    // parentheses. One trailing newline of the message is dropped, so two leave one. The number
    // prints unsigned, so -1 gives 4294967295, and type 4 has no word. The colon before appended
    // text needs a message in front of it.
    const PrintCase cases[] = {
        {2, 302, "abc\n", nullptr, "", "KIVERR [302] abc"},
        {1, 10000, "abc", "xyz", "", "abc : xyz (KIVWARN 10000)"},
        {0, 5, "m", "app", "det", "KIVNOTE [5] m : app\r\ndet\r\n"},
        {3, 20000, "", "app", "", "app (KIVFATAL 20000)"},
        {2, 1000, "m", nullptr, "det", "m\r\ndet (KIVERR 1000)"},
        {2, 1000, "m", "", "", "m (KIVERR 1000)"},
        {4, 1000, "m", nullptr, "", "m ( 1000)"},
        {2, 302, "two\n\n", nullptr, "", "KIVERR [302] two\n"},
        {2, -1, "m", nullptr, "", "m (KIVERR 4294967295)"},
        {2, 0, "m", nullptr, "", "m (KIVERR 0)"},
        {2, 1, "m", nullptr, "", "KIVERR [1] m"},
        {2, 999, "m", nullptr, "", "KIVERR [999] m"},
        {2, 2999, "m", nullptr, "", "m (KIVERR 2999)"},
        {2, 3000, "m", nullptr, "", "KIVERR [3000] m"},
        {2, 3199, "m", nullptr, "", "KIVERR [3199] m"},
        {2, 3200, "m", nullptr, "", "m (KIVERR 3200)"},
        {2, 4499, "m", nullptr, "", "m (KIVERR 4499)"},
        {2, 4500, "m", nullptr, "", "KIVERR [4500] m"},
        {2, 4899, "m", nullptr, "", "KIVERR [4899] m"},
        {2, 4900, "m", nullptr, "", "m (KIVERR 4900)"},
        {2, 7999, "m", nullptr, "", "m (KIVERR 7999)"},
        {2, 8000, "m", nullptr, "", "KIVERR [8000] m"},
        {2, 9199, "m", nullptr, "", "KIVERR [9199] m"},
        {2, 9200, "m", nullptr, "", "m (KIVERR 9200)"},
    };
    for (const PrintCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.number) + " " + c.message);
        CKivStatusStruct status;
        status.SetMessageType(c.type);
        status.SetMessageNum(c.number);
        status.SetMessageText(c.message);
        status.SetAppendedText(c.appended);
        status.SetDetailText(c.detail);
        CGNString out("before:");
        status.AppendText(out);
        EXPECT_EQ(std::string(out), std::string("before:") + c.expected);
    }
}

TEST(KivStatusStructTest, SetFromApiKeepsCopiesOfItsOwn)
{
    KivStatusStruct entry{1, 8, KivApiStrDup("message"), KivApiStrDup("appended")};
    CKivStatusStruct status;
    ASSERT_TRUE(status.SetFromApi(&entry));
    // The entry's strings are released before the wrapper is read, so a wrapper that kept these
    // pointers would read freed memory below.
    KivApiRelease(entry.messageText);
    KivApiRelease(entry.appendedText);
    EXPECT_EQ(status.GetMessageType(), 1u);
    EXPECT_EQ(status.GetMessageNum(), 8);
    EXPECT_STREQ(status.GetMessageText(), "message");
    EXPECT_STREQ(status.GetAppendedText(), "appended");

    // A null message must replace the earlier "message", not leave it standing. The literal is not
    // released here, so the const_cast does no more than satisfy the field's type.
    KivStatusStruct appendedOnly{2, 9, nullptr, const_cast<char*>("only")};
    ASSERT_TRUE(status.SetFromApi(&appendedOnly));
    EXPECT_EQ(status.GetMessageText(), nullptr);
    EXPECT_STREQ(status.GetAppendedText(), "only");

    EXPECT_FALSE(status.SetFromApi(nullptr));
}

TEST(KivStatusStructTest, SetStatusTakesTheCatalogueTextOfANonzeroNumber)
{
    CGNString local;
    ASSERT_NE(OSLoadString(local, 402), 0);
    CKivStatusStruct status;
    status.SetStatus(2, 402);
    EXPECT_EQ(status.GetMessageType(), 2u);
    EXPECT_EQ(status.GetMessageText(), local);

    status.SetStatus(1, 0);
    EXPECT_EQ(status.GetMessageNum(), 0);
    EXPECT_EQ(status.GetMessageText(), local) << "number 0 leaves the text";
}

TEST(KivStatusStructTest, CopiesAreDeepAndCopyToIsShallow)
{
    CKivStatusStruct status;
    status.SetMessageType(2);
    status.SetMessageNum(302);
    status.SetMessageText("text");
    status.SetAppendedText("more");
    status.SetDetailText("detail");

    CKivStatusStruct copy(status);
    CKivStatusStruct assigned;
    assigned = status;
    for (const CKivStatusStruct* other : {&copy, &assigned}) {
        EXPECT_TRUE(*other == status);
        EXPECT_NE(other->GetMessageText(), status.GetMessageText());
        EXPECT_EQ(other->GetDetailText(), "detail");
    }
    assigned = assigned;
    EXPECT_STREQ(assigned.GetMessageText(), "text");

    KivStatusStruct entry;
    // The 0xAA fill exposes a member that CopyTo does not write. The strings in the entry are the
    // wrapper's own pointers, so they must not be released through the entry as well.
    std::memset(&entry, 0xAA, sizeof entry);
    ASSERT_TRUE(status.CopyTo(&entry));
    EXPECT_EQ(entry.messageType, 2u);
    EXPECT_EQ(entry.messageNum, 302);
    EXPECT_EQ(entry.messageText, status.GetMessageText());
    EXPECT_EQ(entry.appendedText, status.GetAppendedText());
}

// ---- object references ----

TEST(KivObjectRefStructTest, TextNamesTheTypeWord)
{
    // Numbers 7 and 0 have no word and come out as Unknown, so a gap between known numbers is
    // handled like one below them.
    const std::pair<uint32_t, const char*> cases[] = {
        {1, "Form"},      {5, "Filter"},           {6, "Active Link"}, {8, "Menu"},  {9, "Escalation"},
        {10, "Distributed Map"}, {12, "Container"}, {7, "Unknown"},    {0, "Unknown"},
    };
    for (const auto& [type, word] : cases) {
        CKivObjectRefStruct ref(type, "Obj");
        // GetText replaces what the string held, unlike AppendText of the status entries.
        CGNString out("replaced");
        ref.GetText(out);
        EXPECT_EQ(std::string(out), std::string("Obj  Type: ") + word + "\n");
    }
}

TEST(KivObjectRefStructTest, EqualMeansSameTypeAndName)
{
    const CKivObjectRefStruct ref(1, std::string(300, 'n').c_str());
    EXPECT_EQ(std::strlen(ref.GetName()), 254u);
    EXPECT_TRUE(ref == CKivObjectRefStruct(ref));
    EXPECT_FALSE(ref == CKivObjectRefStruct(5, ref.GetName()));
    EXPECT_FALSE(ref == CKivObjectRefStruct(1, "other"));

    KivObjectRefStruct record;
    ASSERT_TRUE(ref.CopyTo(&record));
    EXPECT_EQ(record.type, 1u);
    EXPECT_STREQ(record.name, ref.GetName());
}

}  // namespace kvfstrct_test
