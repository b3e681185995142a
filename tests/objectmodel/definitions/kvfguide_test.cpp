/*
 * Feeds definition text to the guide and service payload types and checks what they hold, where
 * the cursor stops and which status numbers are reported. One helper builds single-entry mapping
 * lists from a field id and an integer, and another flattens a list into plain pairs, so that
 * whole lists compare in one line. The first tests cover the readers, from one-line payloads to
 * the line-by-line call guide and the service with its fixed line order. The later ones cover
 * copies, API records and lists, where a member dropped on the way or storage shared with the
 * source would show.
 */
#include "objectmodel/definitions/kvfguide.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kivapi/kivalloc.h"
#include "tests/support/exactcopy.h"
#include "tests/support/kivembeddedfixture.h"

namespace kvfguide_test {

// The one-line readers and the call guide reader stop in front of this line and leave it in the
// text, so the expected rest of a successful read starts with it.
const std::string kEnd = "   }\n";

// Each test leaves no client API block unreleased.
class KivGuidePayloads : public CKivEmbeddedFixture
{
};

// Field id and integer of each assignment of a mapping list.
std::vector<std::pair<uint32_t, int32_t>> Pairs(CKivFieldAssignList& list)
{
    std::vector<std::pair<uint32_t, int32_t>> pairs;
    for (int i = 0; i < list.GetCount(); ++i) {
        // A source that holds no plain value has a null value pointer. It is shown as -1, so a
        // wrong kind of source fails the comparison and does not crash the test.
        const CKivValueStruct* value = list.GetAt(i)->GetSource().GetValue();
        pairs.emplace_back(list.GetAt(i)->GetFieldId(), value != nullptr ? value->GetIntValue() : -1);
    }
    return pairs;
}

// Builds the nested structures from the inside out, each setter taking the finished inner part:
// Mapping(1, 42) gives a list whose one item assigns the integer 42 to field 1.
CKivFieldAssignList Mapping(uint32_t fieldId, int32_t number)
{
    CKivValueStruct value;
    value.SetIntegerValue(number);
    CKivAssignStruct source;
    source.SetValue(value);
    CKivFieldAssignStruct item;
    item.SetFieldId(fieldId);
    item.SetSource(source);
    CKivFieldAssignList list;
    // EXPECT and not ASSERT, because a fatal assertion can only stand in a function that returns
    // void.
    EXPECT_TRUE(list.Add(item));
    return list;
}

TEST_F(KivGuidePayloads, OneLineReadersNeedTheClosingLineNext)
{
    struct Case
    {
        const char* name;
        std::string text;
        bool ok;
        std::string value; // label or title; the exit flag as "0" or "1"
    };
    // Longer than the 254 bytes a title keeps, so the cut is visible: 300 go in and the first 254
    // come out.
    const std::string longTitle(300, 'w');
    const std::vector<Case> cases = {
        {"exit 0", "      exit guide  : 0\n" + kEnd, true, "0"},
        {"exit 1", "      exit guide  : 1\n" + kEnd, true, "1"},
        {"exit other", "      exit guide  : x\n" + kEnd, true, "1"},
        {"label", "      goto guide  : Step 2\n" + kEnd, true, "Step 2"},
        {"closing line ends the text", "      goto guide  : Step 2\n   }", true, "Step 2"},
        {"wait title cut", "      wait        : " + longTitle + "\n" + kEnd, true, longTitle.substr(0, 254)},
        {"wait not last", "      wait        : Go on\n      other       : x\n" + kEnd, false, "Go on"},
        {"nothing after", "      wait        : Go on\n", false, "Go on"},
        {"no line feed", "      wait        : Go on", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto text = ExactCopy(c.text);
        char* cursor = text.get();
        std::string value;
        bool ok = false;
        // The key at the cursor picks the reader, so each text also checks that the key test
        // recognises its own line.
        if (CKivExitGuideStruct::IsDefinitionKey(cursor)) {
            CKivExitGuideStruct exit;
            ok = exit.ReadDefinition(&cursor);
            value = std::to_string(exit.GetCloseAll());
        } else if (CKivGotoGuideLabelStruct::IsDefinitionKey(cursor)) {
            CKivGotoGuideLabelStruct label;
            ok = label.ReadDefinition(&cursor);
            value = label.GetLabel().CStr();
        } else {
            // The last branch takes what the other two keys did not match. A text with an unknown
            // key ends the test here and is not read as a wait.
            ASSERT_TRUE(CKivWaitStruct::IsDefinitionKey(cursor));
            CKivWaitStruct wait;
            ok = wait.ReadDefinition(&cursor);
            value = wait.GetTitle().CStr();
        }
        EXPECT_EQ(ok, c.ok);
        // Compared after a failed read too. With "Go on" followed by another line the title is
        // already stored when the read fails, while a line without its line feed stores nothing.
        EXPECT_EQ(value, c.value);
        if (ok) {
            // Four characters are compared because the closing line may be the very end of the
            // text, without a line feed.
            EXPECT_EQ(std::string(cursor).substr(0, 4), "   }") << "the closing line is left to the action reader";
        }
    }
}

TEST_F(KivGuidePayloads, CallGuideReadsItsLinesUpToTheClosingLine)
{
    // The count at the head of the first call-input line covers both of them: 2 entries, field 1
    // with 42 on the first line and field 2 with 43 on the second. The second line carries no
    // count of its own. The unknown line in the middle must be passed over without a status.
    const std::string text = "      call-server : alpha\n"
                             "      call-guide  : Order guide\n"
                             "      unknown     : skipped\n"
                             "      call-tableid: 536870920\n"
                             "      call-input  : 2\\1\\101\\2\\42\\\n"
                             "      call-input  : 2\\101\\2\\43\\\n"
                             "      call-output : 1\\7\\101\\2\\9\\\n" +
                             kEnd + "   action {\n";
    const auto copy = ExactCopy(text);
    char* cursor = copy.get();
    CKivStatusList status;
    CKivCallGuideStruct guide;
    // Mode and input list are filled beforehand to tell apart what a read leaves and what it
    // replaces: the mode survives, while the entry for field 99 must be gone afterwards.
    guide.SetMode(9);
    guide.GetInputList() = Mapping(99, 99);
    ASSERT_TRUE(guide.ReadDefinition(&cursor, &status, 6));
    EXPECT_STREQ(cursor, (kEnd + "   action {\n").c_str());
    EXPECT_STREQ(guide.GetServerName().GetName(), "alpha");
    EXPECT_STREQ(guide.GetGuideName().GetName(), "Order guide");
    EXPECT_EQ(guide.GetMode(), 9u) << "without a call-mode line the mode stays";
    EXPECT_EQ(guide.GetTableId(), 536870920u);
    EXPECT_EQ(Pairs(guide.GetInputList()), (std::vector<std::pair<uint32_t, int32_t>>{{1, 42}, {2, 43}}));
    EXPECT_EQ(Pairs(guide.GetOutputList()), (std::vector<std::pair<uint32_t, int32_t>>{{7, 9}}));
    EXPECT_EQ(status.GetCount(), 0);

    // Malformed mapping lists.
    struct Case
    {
        const char* name;
        std::string input;
        std::vector<int32_t> status;
    };
    // A count without its backslash fails silently; the other cases leave exactly one status. In
    // the third case the count promises 2 assignments, the text ends after the first, and 193 is
    // reported.
    const std::vector<Case> cases = {
        {"no backslash after the count", "      call-input  : 2\n", {}},
        {"negative count", "      call-input  : -1\\1\\101\\2\\42\\\n", {402}},
        {"count beyond the assignments", "      call-input  : 2\\1\\101\\2\\42\\\n", {193}},
        {"assignment refused", "      call-input  : 1\\1\\99\\\n", {191}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bad = ExactCopy("      call-server : alpha\n" + c.input + kEnd);
        char* at = bad.get();
        CKivStatusList errors;
        EXPECT_FALSE(CKivCallGuideStruct().ReadDefinition(&at, &errors, 6));
        EXPECT_EQ(Numbers(errors), c.status);
    }
}

TEST_F(KivGuidePayloads, ServiceLinesComeInTheirFixedOrder)
{
    // The order of this list is the order the reader insists on; the loop below relies on it when
    // it puts a foreign line in place of one entry.
    const std::vector<std::string> lines = {
        "   service-schema : Quotes\n",
        "   svc-rqstId-map : 536870999\n",
        "   svc-InFld-map  : 1\\1\\101\\2\\42\\\n",
        "   svc-OutFld-map : 1\\2\\101\\2\\43\\\n",
    };
    std::string text = "alpha\n";
    for (const std::string& line : lines) {
        text += line;
    }
    const auto whole = ExactCopy(text);
    CKivServiceStruct service;
    CKivStatusList status;
    // This reader takes the text pointer itself, not the address of a cursor, so the caller learns
    // nothing about where reading stopped.
    ASSERT_TRUE(service.ReadDefinition(whole.get(), &status, 6));
    EXPECT_STREQ(service.GetServerName().GetName(), "alpha");
    EXPECT_STREQ(service.GetSchema().GetName(), "Quotes");
    EXPECT_EQ(service.GetRequestId(), 536870999u);
    EXPECT_EQ(Pairs(service.GetInputList()), (std::vector<std::pair<uint32_t, int32_t>>{{1, 42}}));
    EXPECT_EQ(Pairs(service.GetOutputList()), (std::vector<std::pair<uint32_t, int32_t>>{{2, 43}}));

    // Each line left out in turn: 190, and what was read before stays.
    for (std::size_t missing = 0; missing < lines.size(); ++missing) {
        SCOPED_TRACE(missing);
        std::string cut = "beta\n";
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // The foreign line stands exactly where the expected one belongs. With missing == 1
            // the server and the schema are read, then the request id line is not found and the
            // read fails.
            cut += i == missing ? "   other          : x\n" : lines[i];
        }
        const auto text = ExactCopy(cut);
        CKivServiceStruct partial;
        CKivStatusList errors;
        EXPECT_FALSE(partial.ReadDefinition(text.get(), &errors, 6));
        EXPECT_EQ(Numbers(errors), std::vector<int32_t>{190});
        EXPECT_STREQ(partial.GetServerName().GetName(), "beta");
        // Only when the schema line itself is missing (index 0) is the schema still empty; for
        // later gaps it was read before the failure.
        EXPECT_STREQ(partial.GetSchema().GetName(), missing > 0 ? "Quotes" : "");
    }
    CKivStatusList errors;
    // A null text is reported with the same number as a missing line.
    EXPECT_FALSE(service.ReadDefinition(nullptr, &errors, 6));
    EXPECT_EQ(Numbers(errors), std::vector<int32_t>{190});
}

TEST_F(KivGuidePayloads, RecordsAndCopiesKeepEveryMember)
{
    CKivServiceStruct service;
    service.SetServerName("alpha");
    service.SetSchema("Quotes");
    service.SetRequestId(77);
    service.GetInputList() = Mapping(1, 42);
    // The values pass through copy construction, assignment, the API record and back, so a member
    // forgotten in any one of these steps is lost by the end.
    CKivServiceStruct copy(service);
    CKivServiceStruct assigned;
    assigned = copy;
    KivServiceStruct record;
    ASSERT_TRUE(assigned.ToApi(&record));
    EXPECT_EQ(record.requestId, 77u);
    const CKivServiceStruct back(record);
    EXPECT_EQ(back.GetRequestId(), 77u) << "a copy keeps the request id";
    EXPECT_STREQ(back.GetSchema().GetName(), "Quotes");
    EXPECT_EQ(back.GetInputList().GetCount(), 1);

    CKivCallGuideStruct guide;
    guide.SetServerName("alpha");
    guide.SetGuideName("Guide");
    guide.SetMode(2);
    guide.SetTableId(536870920);
    guide.GetOutputList() = Mapping(3, 4);
    KivCallGuideStruct guideRecord;
    ASSERT_TRUE(guide.ToApi(&guideRecord));
    const CKivCallGuideStruct guideBack(guideRecord);
    EXPECT_EQ(guideBack.GetTableId(), 536870920u);
    EXPECT_EQ(guideBack.GetOutputList().GetCount(), 1);
    // The list machinery's copy writes the names and numbers only.
    ASSERT_TRUE(guide.CopyTo(&guideRecord));
    EXPECT_EQ(guideRecord.guideTableId, 536870920u);
    EXPECT_EQ(guideRecord.outputValueFieldPairs.numItems, 0u);
    EXPECT_EQ(guide.GetSize(), sizeof(KivCallGuideStruct));

    // The pointer starts as a non-null marker that must not be dereferenced; only a real write by
    // CopyTo can turn it into null.
    KivGotoGuideLabelStruct label{reinterpret_cast<char*>(1)};
    EXPECT_TRUE(CKivGotoGuideLabelStruct().CopyTo(&label));
    EXPECT_EQ(label.label, nullptr) << "an empty label is written as null";
    EXPECT_FALSE(CKivWaitStruct().CopyTo(&label));
    EXPECT_FALSE(CKivExitGuideStruct().CopyTo(&label));
}

TEST_F(KivGuidePayloads, CallGuideListsOwnTheirCopies)
{
    CKivCallGuideStructList list;
    CKivCallGuideStruct guide;
    for (const char* name : {"first", "third"}) {
        // One guide object is renamed and added repeatedly. If the list kept a reference to it,
        // the entries would end up with the same name.
        guide.SetGuideName(name);
        ASSERT_TRUE(list.AddCopy(guide));
    }
    guide.SetGuideName("second");
    ASSERT_TRUE(list.InsertCopy(1, guide));
    // Index 9 lies beyond the three entries present, so nothing is inserted and the later count
    // stays 3.
    EXPECT_FALSE(list.InsertCopy(9, guide));
    CKivCallGuideStructList copy(list);
    // Entries are removed from the source list after copying; the copy must still hold three, with
    // "second" between the other two.
    list.DeleteItem(0);
    list.Free();
    ASSERT_EQ(copy.GetCount(), 3);
    EXPECT_STREQ(copy.GetItem(1)->GetGuideName().GetName(), "second");
    // Assigning a list to itself must not release the entries before they are copied.
    copy = copy;
    EXPECT_EQ(copy.GetCount(), 3);
}

}  // namespace kvfguide_test
