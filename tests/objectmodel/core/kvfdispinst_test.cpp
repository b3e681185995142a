/*
 * Exercises a list of display instances, each holding the properties of one view, next to a common
 * property list that they share. The text form goes from AddInstance through GetDefinitionText and
 * back through ReadDefinition, including lines that are broken and continued. The fixture tests
 * then cover lookups that fall back from a view to the common list to a default, the current
 * instance and what clears it, copying between views, and the conversion to the API form.
 */
#include "objectmodel/core/kvfdispinst.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "objectmodel/core/kvfcoord.h"
#include "objectmodel/core/kvflist.h"
#include "platform/kivapi/kivapi.h"
#include "tests/support/exactcopy.h"

namespace kvfdispinst_test {

// Counts UTF-8 characters by skipping continuation bytes, whose top two bits are 10. For c3 a9 the
// first byte counts and the second doesn't, which gives one character for two bytes.
size_t CountChars(const std::string& text)
{
    size_t chars = 0;
    for (unsigned char c : text) {
        chars += (c & 0xc0) != 0x80;
    }
    return chars;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    // What follows the last newline is added even when it is empty, so "a\n" would give two lines.
    // Callers therefore strip the final newline first.
    lines.push_back(text.substr(start));
    return lines;
}

// An instance of view 1 whose text, before it is broken into lines, has exactly chars
// characters: its label (property 6) is made of copies of unit.
CKivDispInstStruct InstanceOfLength(size_t chars, const std::string& unit)
{
    // Tries ever longer labels until the total fits. The text also holds the label's length, so
    // the step from 9 to 10 adds a digit as well as a character and can jump over a total. Once
    // the text is more than 4 characters too long, no later label can fit and the search gives up.
    for (size_t n = 0;; ++n) {
        std::string label;
        for (size_t i = 0; i < n; ++i) {
            label += unit;
        }
        CKivDispInstStruct instance(1);
        EXPECT_NE(instance.SetPropText(6, label.c_str()), KIV_PROP_FAILED);
        const std::string text =
            std::string(KIV_DISPLAY_INSTANCE_KEY) + "1\\" + instance.GetProps()->GetDefinitionText();
        if (CountChars(text) == chars) {
            return instance;
        }
        if (CountChars(text) > chars + 4) {
            ADD_FAILURE() << "no label gives " << chars << " characters";
            return instance;
        }
    }
}

// Reads text (in a block of exactly its size) into list; returns the bytes consumed or -1.
long ReadDefinition(CKivDispInstList& list, const std::string& text, CKivStatusList& status, bool append = false)
{
    // The block ends where the text ends, so a read past the text leaves the allocation, where a
    // memory checker can notice it.
    const auto block = ExactCopy(text);
    char* cursor = block.get();
    if (!list.ReadDefinition(&cursor, status, append)) {
        return -1;
    }
    return cursor - block.get();
}

TEST(DispInstTest, LongInstancesAreContinuedOverLinesAndReadBack)
{
    struct Case
    {
        size_t chars;
        const char* unit;
        std::vector<size_t> lineChars;
    };
    // A line holds 325 characters. At 326 the first line takes 324 plus "&", and the second has
    // the 20 characters of the key plus the remaining 2, hence 22. At 629 the rest after the first
    // line is 305; with the key that would fill 325, yet the line is broken again and leaves 1
    // character, hence 21.
    const Case cases[] = {
        {325, "a", {325}},
        {326, "a", {325, 22}},
        {628, "a", {325, 324}},
        {629, "a", {325, 325, 21}},
        {326, "\xc3\xa9", {325, 22}}, // counted in characters, not bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.chars) + " " + c.unit);
        CKivDispInstList list;
        ASSERT_TRUE(list.AddInstance(InstanceOfLength(c.chars, c.unit)));
        const std::string text = list.GetDefinitionText();
        ASSERT_EQ(text.back(), '\n');
        const std::vector<std::string> lines = Lines(text.substr(0, text.size() - 1));
        ASSERT_EQ(lines.size(), c.lineChars.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            // Searching backwards from position 0 can match only at the start, so this says that
            // each line, continued ones included, begins with the key.
            EXPECT_EQ(lines[i].rfind(KIV_DISPLAY_INSTANCE_KEY, 0), 0u);
            EXPECT_EQ(CountChars(lines[i]), c.lineChars[i]) << "line " << i;
            // An "&" ends each line except the last one, where it would announce a continuation
            // that doesn't come.
            EXPECT_EQ(lines[i].back() == '&', i + 1 < lines.size()) << "line " << i;
        }

        CKivDispInstList read;
        CKivStatusList status;
        EXPECT_EQ(ReadDefinition(read, text, status), static_cast<long>(text.size()));
        ASSERT_EQ(read.GetCount(), 1);
        EXPECT_EQ(read.GetAt(0)->GetViewId(), 1u);
        EXPECT_TRUE(*read.GetAt(0)->GetProps() == *list.GetAt(0)->GetProps());
    }
}

TEST(DispInstTest, EveryCutOfAContinuedTextReadsWithinItsEnd)
{
    CKivDispInstList list;
    // Two-byte characters make some of the cuts below fall inside a character as well as inside a
    // number, a key or a line end.
    ASSERT_TRUE(list.AddInstance(InstanceOfLength(700, "\xc3\xa9")));
    CKivDispInstStruct second(2);
    ASSERT_NE(second.SetPropULong(7, 3), KIV_PROP_FAILED);
    ASSERT_TRUE(list.AddInstance(second));
    const std::string text = list.GetDefinitionText();
    for (size_t length = 0; length <= text.size(); ++length) {
        CKivDispInstList read;
        CKivStatusList status;
        const long consumed = ReadDefinition(read, text.substr(0, length), status);
        // The bytes consumed may never exceed what the cut text holds; a failed read gives -1 and
        // passes here, to be judged by the next check.
        EXPECT_LE(consumed, static_cast<long>(length)) << "cut at " << length;
        // Ties the result to the status list: a read that fails must leave exactly one entry
        // there, and one that succeeds must not.
        EXPECT_EQ(consumed < 0, status.GetCount() == 1) << "cut at " << length;
    }
    CKivDispInstList read;
    CKivStatusList status;
    EXPECT_EQ(ReadDefinition(read, text, status), static_cast<long>(text.size()));
    EXPECT_EQ(read.GetCount(), 2);
}

TEST(DispInstTest, ReadsSeveralInstancesAndStopsAtTheNextKey)
{
    CKivDispInstList written;
    EXPECT_TRUE(written.AddInstance(CKivDispInstStruct(4))); // no properties of its own
    EXPECT_TRUE(written.AddInstance(InstanceOfLength(700, "b")));
    // The helper builds instances of view 1, so the id is changed afterwards to keep the three ids
    // in the list distinct.
    written.GetAt(1)->SetViewId(5);
    CKivDispInstStruct small(6);
    ASSERT_NE(small.SetPropULong(7, 2), KIV_PROP_FAILED);
    EXPECT_TRUE(written.AddInstance(small));
    const std::string text = written.GetDefinitionText();

    CKivDispInstList read;
    CKivStatusList status;
    EXPECT_TRUE(read.AddInstance(CKivDispInstStruct(99)));
    // The count equals the size of the written text alone, so the cursor stops before the blanks
    // that lead in the foreign key.
    EXPECT_EQ(ReadDefinition(read, text + "   next-key : 1\n", status), static_cast<long>(text.size()));
    ASSERT_EQ(read.GetCount(), 3); // read without append starts empty
    EXPECT_EQ(read.GetAt(0)->GetViewId(), 4u);
    EXPECT_EQ(read.GetAt(0)->GetProps()->GetCount(), 0);
    EXPECT_EQ(read.GetAt(1)->GetViewId(), 5u);
    uint32_t seven = 0;
    EXPECT_EQ(read.GetPropULong(6, 7, seven), KIV_PROP_READ);
    EXPECT_EQ(seven, 2u);
    EXPECT_EQ(status.GetCount(), 0);

    EXPECT_EQ(ReadDefinition(read, " display-instance : 8\\0\\\r\n", status, true), 26);
    EXPECT_EQ(read.GetCount(), 4);
}

TEST(DispInstTest, NumbersWrittenUnsignedReadBackWhole)
{
    CKivDispInstList read;
    CKivStatusList status;
    // View 6 with two properties. Both values exceed 2147483647, the largest signed 32-bit number,
    // so a signed reading or writing would change them; the last check wants the text back
    // exactly.
    const std::string text = " display-instance : 6\\2\\7\\40\\4294967295\\9\\6\\2147483648\\\n";
    EXPECT_EQ(ReadDefinition(read, text, status), static_cast<long>(text.size()));
    uint32_t seven = 0;
    uint32_t nine = 0;
    EXPECT_EQ(read.GetPropULong(6, 7, seven), KIV_PROP_READ);
    EXPECT_EQ(read.GetPropULong(6, 9, nine), KIV_PROP_READ);
    EXPECT_EQ(seven, 4294967295u);
    EXPECT_EQ(nine, 2147483648u);
    EXPECT_EQ(read.GetDefinitionText(), text);
}

TEST(DispInstTest, MalformedInstancesEndTheReadWithStatus108)
{
    // Stands before each bad instance to show that what was read before the error stays in the
    // list, while the bad instance itself isn't added.
    const std::string good = " display-instance : 1\\1\\7\\40\\5\\\n";
    const char* bad[] = {
        " display-instance : 2\n",                                     // no backslash after the view id
        " display-instance : 2\\3\\7\\40\\5\\\n",                       // fewer properties than counted
        " display-instance : 2\\1\\6\\4\\50\\abc\\\n",                  // counted text past the end
        " display-instance : 2\\1\\6\\4\\-1\\abc\\\n",                  // negative text count
        " display-instance : 2\\1\\6\\4\\20\\abcdefg&\n   other : x\n", // continuation without the key
        " display-instance : 2\\1\\3\\41\\9\\1\\&\n",                   // continued to the end of the text
        " display-instance : 2\\1\\8\\3\\1e700\\\n",                  // a real beyond the range of a real
    };
    for (const char* b : bad) {
        SCOPED_TRACE(b);
        CKivDispInstList list;
        CKivStatusList status;
        // An infinite or truncated value must not slip through as a success, so the read as a
        // whole fails even though the first instance was complete.
        EXPECT_EQ(ReadDefinition(list, good + b, status), -1);
        EXPECT_EQ(list.GetCount(), 1);
        ASSERT_EQ(status.GetCount(), 1);
        EXPECT_EQ(status.GetAt(0)->GetMessageNum(), 108);
        EXPECT_EQ(status.GetAt(0)->GetMessageType(), 2u);
    }
}

// Sets up three views that differ on purpose: view 1 has a label (property 20) and property 7 at
// 5, view 2 has nothing of its own, and view 3 has property 7 at 9. The common list holds property
// 60 at 0, which differs from its default of 1, so a test can tell the two sources apart.
class DispInstListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CKivDispInstStruct one(1);
        EXPECT_NE(one.SetPropText(20, "own label"), KIV_PROP_FAILED);
        EXPECT_NE(one.SetPropULong(7, 5), KIV_PROP_FAILED);
        EXPECT_TRUE(m_list.AddInstance(one));
        EXPECT_TRUE(m_list.AddInstance(CKivDispInstStruct(2)));
        CKivDispInstStruct three(3);
        EXPECT_NE(three.SetPropULong(7, 9), KIV_PROP_FAILED);
        EXPECT_TRUE(m_list.AddInstance(three));
        EXPECT_NE(m_list.GetCommonProps().SetPropULong(60, 0), KIV_PROP_FAILED);
    }

    CKivDispInstList m_list;
};

TEST_F(DispInstListTest, ReadsFallBackFromTheViewToTheCommonListToTheDefault)
{
    uint32_t u = 9;
    // View 1 doesn't hold property 60, so the common 0 answers. KIV_PROP_READ covers both sources,
    // while KIV_PROP_DEFAULT below marks the built-in value.
    EXPECT_EQ(m_list.GetPropULong(1, 60, u), KIV_PROP_READ);
    EXPECT_EQ(u, 0u);
    EXPECT_EQ(m_list.GetPropULong(2, 60, u), KIV_PROP_READ); // a view with no properties of its own
    EXPECT_EQ(u, 0u);
    m_list.GetCommonProps().RemoveProp(60);
    EXPECT_EQ(m_list.GetPropULong(1, 60, u), KIV_PROP_DEFAULT);
    EXPECT_EQ(u, 1u);
    // An unknown view fails outright, although the common list or the default could have supplied
    // a value.
    EXPECT_EQ(m_list.GetPropULong(0, 60, u), KIV_PROP_FAILED);
    EXPECT_EQ(m_list.GetPropULong(42, 60, u), KIV_PROP_FAILED);

    char label[32];
    // Finds the label that view 1 alone holds at this point; the common list doesn't have one yet.
    EXPECT_EQ(m_list.GetPropTextFromAny(3, label, sizeof label), KIV_PROP_READ);
    EXPECT_STREQ(label, "own label");
    char* copy = nullptr;
    ASSERT_NE(m_list.GetCommonProps().SetPropText(20, "common"), KIV_PROP_FAILED);
    EXPECT_EQ(m_list.GetPropTextCopy(3, 20, &copy), KIV_PROP_READ);
    EXPECT_STREQ(copy, "common");
    // The copy belongs to the caller, who releases it with free.
    free(copy);

    // Storing a common text also removes view 1's own label. Had it stayed, it would go on hiding
    // the common one in the read below.
    EXPECT_EQ(m_list.SetCommonPropText(20, "everywhere"), KIV_PROP_STORED);
    EXPECT_FALSE(m_list.FindInstance(1)->GetProps()->HasProperty(20));
    EXPECT_EQ(m_list.GetPropText(1, 20, label, sizeof label), KIV_PROP_READ);
    EXPECT_STREQ(label, "everywhere");
}

TEST_F(DispInstListTest, CurrentInstanceAndPositionFollowPropertyThree)
{
    CKivCoordList rect;
    ASSERT_TRUE(rect.SetRect(5, 6, 10, 10));
    EXPECT_EQ(m_list.SetPropCoords(1, 3, rect.GetApiList()), KIV_PROP_ADDED);
    EXPECT_TRUE(m_list.SetCurrentInstance(1));
    EXPECT_EQ(m_list.GetPosX(), 5);
    EXPECT_EQ(m_list.GetPosY(), 6);
    // A failed selection doesn't keep the old choice but clears it, so the test has to select view
    // 1 again before going on.
    EXPECT_FALSE(m_list.SetCurrentInstance(42));
    EXPECT_EQ(m_list.GetCurrentItem(), nullptr);
    ASSERT_TRUE(m_list.SetCurrentInstance(1));

    // The property already exists, so this answers STORED rather than ADDED. It moves only the
    // corner: the width of 10 set above survives.
    EXPECT_EQ(m_list.SetPosition(1, 100, 100), KIV_PROP_STORED);
    int32_t x, y, w, h;
    EXPECT_EQ(m_list.FindInstance(1)->GetRect(x, y, w, h), KIV_PROP_READ);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(w, 10);
    EXPECT_EQ(m_list.GetPosX(), 100);
    EXPECT_EQ(m_list.FindInstance(2)->GetRect(x, y, w, h), KIV_PROP_FAILED);
    EXPECT_EQ(m_list.SetPosition(2, 7, 8), KIV_PROP_ADDED);
    EXPECT_EQ(m_list.FindInstance(2)->GetRect(x, y, w, h), KIV_PROP_READ);
    // View 2 had no rectangle, so giving it a position creates one whose width reads as -1.
    EXPECT_EQ(w, -1);

    const CKivDispInstList copy(m_list);
    // The copy's current instance must be its own object. A pointer taken over from the source
    // would dangle once the source deletes that instance.
    EXPECT_EQ(copy.GetCurrentItem(), copy.FindInstance(1));
    EXPECT_NE(copy.GetCurrentItem(), m_list.GetCurrentItem());

    EXPECT_TRUE(m_list.DeleteInstance(1));
    EXPECT_EQ(m_list.GetCurrentId(), 0u);
    EXPECT_EQ(m_list.GetCurrentItem(), nullptr);
    EXPECT_EQ(m_list.GetPosX(), 0);
    EXPECT_FALSE(m_list.DeleteInstance(1));
}

TEST_F(DispInstListTest, InheritedRemovalsForgetTheCurrentInstance)
{
    // Each removal takes view 1, which stands at index 0, out of the list.
    const struct {
        const char* what;
        // A plain function pointer is enough, since the lambdas capture nothing.
        void (*remove)(CKivDispInstList&);
    } rows[] = {
        {"Delete", [](CKivDispInstList& list) { EXPECT_TRUE(list.Delete(0)); }},
        {"Free", [](CKivDispInstList& list) { list.Free(true); }},
        {"Unlink",
         [](CKivDispInstList& list) {
             CKivListItem* node = nullptr;
             ASSERT_TRUE(list.Unlink(0, node));
             // Unlink hands the node over to the caller, who then has to delete it.
             delete node;
         }},
        {"ReleaseItems",
         [](CKivDispInstList& list) {
             // The unique_ptrs take over the items before ReleaseItems makes the list give them
             // up, so each is deleted once, when the lambda ends.
             std::vector<std::unique_ptr<CKivListItemStruct>> taken;
             for (int i = 0; i < list.GetCount(); ++i) {
                 taken.emplace_back(list.GetAt(i));
             }
             list.ReleaseItems();
             list.Free(true);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        CKivDispInstList list(m_list);
        ASSERT_TRUE(list.SetCurrentInstance(1));
        row.remove(list);
        EXPECT_EQ(list.GetCurrentItem(), nullptr);
        EXPECT_EQ(list.GetCurrentId(), 0u);
        uint32_t seven = 0;
        // The lookup by view id must fail as well, which shows that no remembered pointer to the
        // removed instance is still in use.
        EXPECT_EQ(list.GetPropULong(1, 7, seven), KIV_PROP_FAILED);
        EXPECT_EQ(list.SetPropULong(1, 7, 1), KIV_PROP_FAILED);
    }

    // Removing another instance keeps the current one.
    ASSERT_TRUE(m_list.SetCurrentInstance(3));
    // Deleting view 1 moves view 3 from index 2 to index 1, so the current instance must be
    // tracked by the object or its id and not by its position.
    EXPECT_TRUE(m_list.Delete(0));
    EXPECT_EQ(m_list.GetCurrentItem(), m_list.FindInstance(3));
    EXPECT_EQ(m_list.GetCurrentId(), 3u);
}

TEST_F(DispInstListTest, CopyingInstancesKeepsTheirOwnViewAndPropertySeven)
{
    // A copy is refused when the target view already exists, as 3 does, or when the source, here
    // 42, doesn't.
    EXPECT_FALSE(m_list.CopyInstance(1, 3));
    EXPECT_FALSE(m_list.CopyInstance(42, 4));
    EXPECT_TRUE(m_list.CopyInstance(1, 4));
    EXPECT_FALSE(m_list.AddInstance(CKivDispInstStruct(4)));

    EXPECT_TRUE(m_list.CopyInstanceToOthers(1));
    char label[32];
    uint32_t seven = 0;
    // View 3 keeps its own 9 for property 7. View 2 had none and receives the 5 of view 1, and
    // view 4 was copied from view 1 earlier.
    for (const auto& [view, expectedSeven] : {std::pair{2u, 5u}, std::pair{3u, 9u}, std::pair{4u, 5u}}) {
        EXPECT_EQ(m_list.FindInstance(view)->GetViewId(), view);
        EXPECT_EQ(m_list.GetPropText(view, 20, label, sizeof label), KIV_PROP_READ);
        EXPECT_STREQ(label, "own label");
        EXPECT_EQ(m_list.GetPropULong(view, 7, seven), KIV_PROP_READ);
        EXPECT_EQ(seven, expectedSeven) << "view " << view;
    }
}

TEST_F(DispInstListTest, SameDisplayComparesTheEffectiveProperties)
{
    EXPECT_FALSE(m_list.IsSameDisplay(1, 2)); // view 2 has no properties of its own
    ASSERT_NE(m_list.GetCommonProps().SetPropULong(7, 5), KIV_PROP_FAILED);
    CKivDispInstStruct four(4);
    ASSERT_NE(four.SetPropText(20, "own label"), KIV_PROP_FAILED);
    EXPECT_TRUE(m_list.AddInstance(four));
    // View 4 has only the label and takes property 7 from the common list, where it is 5, as in
    // view 1. The stored properties differ but the effective ones match. View 3 reads 9 and has no
    // label.
    EXPECT_TRUE(m_list.IsSameDisplay(1, 4));
    EXPECT_FALSE(m_list.IsSameDisplay(1, 3));
    ASSERT_NE(m_list.SetPropText(4, 20, "changed"), KIV_PROP_FAILED);
    EXPECT_FALSE(m_list.IsSameDisplay(1, 4));
}

TEST_F(DispInstListTest, ConvertsToTheApiFormAndBack)
{
    KivDisplayInstanceList api{};
    ASSERT_TRUE(m_list.ToApi(&api));
    ASSERT_EQ(api.numItems, 3u);
    EXPECT_EQ(api.dInstanceList[1].vui, 2u);
    EXPECT_EQ(api.dInstanceList[1].props.numItems, 0u); // no properties: an empty list
    EXPECT_EQ(api.dInstanceList[0].props.numItems, 2u);
    EXPECT_EQ(api.commonProps.numItems, 1u);

    const CKivDispInstList back(api);
    ASSERT_EQ(back.GetCount(), 3);
    EXPECT_TRUE(*back.FindInstance(1)->GetProps() == *m_list.FindInstance(1)->GetProps());
    EXPECT_TRUE(back.GetCommonProps() == m_list.GetCommonProps());

    CKivDispInstList assigned;
    assigned = back;
    // Assigning a list to itself must not empty it before the copy is made; the counts below would
    // then be zero.
    assigned = assigned;
    EXPECT_EQ(assigned.GetCount(), 3);
    EXPECT_EQ(assigned.FindInstance(3)->GetProps()->GetCount(), 1);
}

}  // namespace kvfdispinst_test
