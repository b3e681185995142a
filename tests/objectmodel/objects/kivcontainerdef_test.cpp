/*
 * Checks how a CKivContainer is read from its definition text, written back to text and saved.
 * Small helpers build the text line by line, and Describe flattens what the container then holds
 * into one string, so a table case can state the outcome of a whole read. Refused texts are
 * compared as well, because the container keeps what was read before the refusal. The
 * ContainerTextTest tests work on text alone; the last test also needs the embedded server, since
 * it looks at the properties stored there after a save.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objectmodel/core/kvfcursor.h"
#include "objectmodel/objects/kivcontainer.h"
#include "objectmodel/server/kivserver.h"
#include "tests/objectmodel/objects/objects_test_support.h"
#include "tests/support/kivembeddedfixture.h"

namespace kivcontainerdef_test {

std::string Line(const char* key, const std::string& value)
{
    return std::string(key) + value + "\n";
}

// Each key carries its indent, the name padded to 15 characters (the length of owning-obj-type), a
// colon and a space. The reference lines inside the cases spell out the same layout by hand.
const char kName[] = "   name           : ";
const char kType[] = "   type           : ";
const char kOwnerCount[] = "   num-owning-obj : ";
const char kOwnerType[] = "   owning-obj-type: ";
const char kOwnerName[] = "   owning-obj-name: ";
const char kOwners[] = "   owning-obj     : ";
const char kLabel[] = "   label          : ";
const char kProps[] = "   object-prop    : ";

// The property list encodes its own text here, so the tests need no hand-written encoding.
// Failures are reported with EXPECT because the ASSERT macros return without a value, which a
// function returning a string does not allow.
std::string PropsText()
{
    CKivPropList props;
    EXPECT_NE(props.SetPropText(60020, "kept text"), KIV_PROP_FAILED);
    EXPECT_NE(props.SetPropText(60019, "shown"), KIV_PROP_FAILED);
    return props.GetDefinitionText();
}

// What a container read from text holds, in one line.
std::string Describe(const CKivContainer& container)
{
    // The result has the form name|type|owners type:[name]...|label|refs type/datatype:object, for
    // example Guide|1|owners 2:[Form A][Form B]|Label|refs. Description, timestamp, properties and
    // reference values are left out, so a test that depends on them has to check them itself.
    std::string out = std::string(container.GetName()) + "|" + std::to_string(container.GetType()) + "|owners "
        + std::to_string(container.GetOwnerType()) + ":";
    for (int i = 0; i < container.GetOwnerCount(); ++i) {
        out += std::string("[") + container.GetOwnerName(i) + "]";
    }
    out += "|" + std::string(container.GetLabel().CStr()) + "|refs";
    for (int i = 0; i < container.GetReferenceList().GetCount(); ++i) {
        const CKivReferenceItem& item = *container.GetReferenceList().GetAt(i);
        out += " " + std::to_string(item.GetType()) + "/" + std::to_string(item.GetDataType()) + ":"
            + item.GetObjectName();
    }
    return out;
}

TEST(ContainerTextTest, ReadsTheBlockLineByLine)
{
    struct Case
    {
        const char* what;
        std::string text;
        bool read;
        // Filled in for refused texts too, since a failed read does not undo the lines before it.
        // A name length of 99 leaves owners 2, as the type was already taken, while a count of
        // 999999999 leaves owners 0.
        std::string held;
    };
    const std::string begin = "begin container\n" + Line(kName, "Guide") + Line(kType, "1");
    const std::vector<Case> cases{
        {"owners packed over two lines",
            begin + Line(kOwnerCount, "2") + kOwners + "2\\2\\6\\Form A\\2\\&\n" + kOwners + "6\\Form B\\\n"
                + Line(kLabel, "Label") + "end\n",
            true, "Guide|1|owners 2:[Form A][Form B]|Label|refs"},
        {"an owner name holding a backslash", begin + kOwners + "1\\2\\3\\a\\b\\\nend\n", true,
            "Guide|1|owners 2:[a\\b]||refs"},
        {"only the count 0", begin + Line(kOwners, "0\\") + "end\n", true, "Guide|1|owners 0:||refs"},
        {"an owner of type 1 keeps no name", begin + Line(kOwners, "1\\1\\0\\\\") + "end\n", true,
            "Guide|1|owners 1:||refs"},
        {"an owner type line keeps the line after it",
            begin + Line(kOwnerType, "2") + Line(kLabel, "Kept") + "end\n", true, "Guide|1|owners 2:|Kept|refs"},
        {"an owner type line with the form's name",
            begin + Line(kOwnerCount, "1") + Line(kOwnerType, "2") + Line(kOwnerName, "Orders") + "end\n", true,
            "Guide|1|owners 2:[Orders]||refs"},
        {"a reference of only an object line",
            begin + "reference {\n   object         : Orders\n}\n" + Line(kLabel, "After") + "end\n", true,
            "Guide|1|owners 0:|After|refs 2/0:Orders"},
        {"a value reference",
            begin + "reference {\n   type           : 32800\n   datatype       : 1\n   value          : 4\\3\\abc\\\n}\nend\n",
            true, "Guide|1|owners 0:||refs 32800/1:"},
        {"no end line", begin + Line(kLabel, "Last"), true, "Guide|1|owners 0:|Last|refs"},
        {"a reference block without its close", begin + "reference {\n   object         : Orders\n", true,
            "Guide|1|owners 0:||refs 2/0:Orders"},
        {"another block", "begin char menu\n" + Line(kName, "Menu") + "end\n", false, "|0|owners 0:||refs"},
        // Outside text that announces more than it holds is refused.
        {"a name longer than its value", begin + Line(kOwners, "1\\2\\99\\Form A\\"), false,
            "Guide|1|owners 2:||refs"},
        {"a negative name length", begin + Line(kOwners, "1\\2\\-4\\Form A\\"), false, "Guide|1|owners 2:||refs"},
        {"more owners than the text holds", begin + Line(kOwners, "999999999\\2\\1\\A\\"), false,
            "Guide|1|owners 0:||refs"},
        {"a name length without its backslash", begin + Line(kOwners, "1\\2\\2ab"), false,
            "Guide|1|owners 2:||refs"},
        {"a negative owner count", begin + Line(kOwners, "-1\\"), false, "Guide|1|owners 0:||refs"},
        {"room announced beyond the text", begin + Line(kOwnerCount, "2000000000"), false,
            "Guide|1|owners 0:||refs"},
        {"an owner name without room",
            begin + Line(kOwnerType, "2") + Line(kOwnerName, "Orders") + "end\n", false, "Guide|1|owners 2:||refs"},
        {"a value line that does not decode",
            begin + "reference {\n   datatype       : 1\n   value          : 4\\99\\abc\\\n}\nend\n", false,
            "Guide|1|owners 0:||refs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new container for each case keeps values read by one case out of the held string of
        // the next.
        CKivContainer container;
        CKivTextCursor cursor(c.text.c_str());
        EXPECT_EQ(container.ReadDefinition(cursor), c.read);
        EXPECT_EQ(Describe(container), c.held);
    }
}

TEST(ContainerTextTest, JoinedPropertiesAndBoundedTexts)
{
    const std::string props = PropsText();
    // The property value is cut after its seventh character and joined again by the &. The
    // 300-character label must come out cut to 255, and byte 1 in the description must come out as
    // a line break. The escape \x01 stops before the t of two because t is no hex digit.
    const std::string text = "begin container\n" + std::string(kProps) + props.substr(0, 7) + "&\n" + kProps
        + props.substr(7) + "\n" + Line(kLabel, std::string(300, 'l')) + "   description    : line\x01two\n"
        + "end\nbegin container\n";
    CKivContainer container;
    char* cursor = const_cast<char*>(text.c_str());
    // This form of ReadDefinition moves the caller's pointer through the text. It has to stop
    // right behind the end line, so that the next block can be read from there. The pointer refers
    // into text, which must stay alive until the comparison.
    ASSERT_TRUE(container.ReadDefinition(&cursor));
    EXPECT_STREQ(cursor, "begin container\n");
    EXPECT_TRUE(container.GetPropList().HasProperty(60019));
    // The text of property 60020 is kept for a save.
    EXPECT_STREQ(container.GetProp60020Text().CStr(), "kept text");
    EXPECT_EQ(container.GetLabel().GetLength(), 255);
    EXPECT_STREQ(container.GetDescription().CStr(), "line\ntwo");
}

// A container written as text reads back the same, for each kind.
TEST(ContainerTextTest, EachKindRoundTripsThroughItsText)
{
    for (const uint32_t type : {kKivContainerGuide, kKivContainerApplication, kKivContainerPackingList,
             kKivContainerFilterGuide, kKivContainerWebService}) {
        SCOPED_TRACE(type);
        CKivContainer made;
        made.SetName("Made");
        made.SetType(type);
        // Larger than 2147483647, the highest signed 32-bit value, so a detour through a signed
        // int would change it.
        made.SetTimestamp(3000000000u);
        // The & stands inside the value, not at the end of the line, and must not be taken as a
        // join. The line break in the description needs an encoding, as a raw one would end its
        // line.
        made.SetLabel("Label & more");
        made.SetDescription("Line one\nline two");
        CKivNameList owners;
        EXPECT_TRUE(owners.Add(CKivNameType("Orders")));
        EXPECT_TRUE(owners.Add(CKivNameType("With\\backslash")));
        made.SetOwnerNames(owners);
        ASSERT_NE(made.GetPropList().SetPropText(60020, "kept"), KIV_PROP_FAILED);
        auto* member = new CKivReferenceItem;
        member->SetType(kKivRefContainer);
        member->SetLabel("Member");
        member->SetObjectName("Other guide");
        ASSERT_TRUE(made.GetReferenceList().Add(member));
        ASSERT_TRUE(made.GetReferenceList().Add(objectstest::TextValueItem("two\nlines")));

        CGNString written;
        ASSERT_TRUE(made.WriteDefinition(written));
        CKivContainer read;
        CKivTextCursor cursor(written.CStr());
        ASSERT_TRUE(read.ReadDefinition(cursor));
        EXPECT_TRUE(cursor.AtEnd());
        CGNString again;
        ASSERT_TRUE(read.WriteDefinition(again));
        // Equal texts alone would miss a value that both writes leave out. The containers are
        // therefore compared too, and values that Describe skips are checked one by one.
        EXPECT_STREQ(again.CStr(), written.CStr());
        EXPECT_EQ(Describe(read), Describe(made));
        EXPECT_EQ(read.GetTimestamp(), 3000000000u);
        EXPECT_STREQ(read.GetDescription().CStr(), "Line one\nline two");
        EXPECT_STREQ(read.GetReferenceList().GetAt(1)->GetValue().GetCharValue(), "two\nlines");
        EXPECT_STREQ(read.GetProp60020Text().CStr(), "kept");
    }
}

// Properties that no text can hold (without an id) are not written, so the text reads back the
// same.
TEST(ContainerTextTest, APropertyWithoutAnIdWritesNoPropertyLine)
{
    const std::string text = "begin container\n" + Line(kName, "Guide") + Line(kProps, "1\\0\\4\\4\\kept\\") + "end\n";
    CKivContainer container;
    CKivTextCursor cursor(text.c_str());
    ASSERT_TRUE(container.ReadDefinition(cursor));
    CGNString written;
    ASSERT_TRUE(container.WriteDefinition(written));
    // The search uses the whole padded key, so a property line with any value would be found.
    EXPECT_EQ(std::string(written.CStr()).find(kProps), std::string::npos);
}

// GoogleTest does not let one suite mix TEST and TEST_F, so the test that needs the fixture gets a
// suite name of its own.
class ContainerTextServerTest : public CKivEmbeddedFixture
{
};

// A container read from text and saved keeps the text of property 60020 it was given.
TEST_F(ContainerTextServerTest, SavingAContainerReadFromTextKeepsProperty60020)
{
    auto& embedded = MakeServer();
    const std::string text = "begin container\n" + Line(kName, "Imported") + Line(kType, "3")
        + Line(kProps, PropsText()) + "end\n";
    CKivContainer container;
    CKivTextCursor cursor(text.c_str());
    ASSERT_TRUE(container.ReadDefinition(cursor));
    CKivServer server("alpha", "demo", "secret");
    ASSERT_TRUE(container.SaveToServer(&server, nullptr, true));
    // Copied by value within the statement that takes the lock, so the loop below works on its own
    // data and not on the server's.
    const CKivEmbeddedContainer stored = *embedded.Lock()->FindContainer("Imported");
    bool found = false;
    for (const CKivEmbeddedProp& prop : stored.props) {
        found = found || (prop.id == 60020 && prop.text == "kept text");
    }
    EXPECT_TRUE(found);
}

}  // namespace kivcontainerdef_test
