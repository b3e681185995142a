/*
 * Exercises CKivApplication, whose attributes, form groups, slots and named byte lists all live as
 * typed items in one ordered reference list. Helpers turn plain vectors into the object model's
 * list types and back, so expectations can be written as literals. Fill gives an application a
 * broad set of contents and Describe flattens it to texts, which is how copies, round trips and
 * refused calls are compared. The client object and Embedded() reach the same embedded server, so
 * a test can save through one and count calls, plant values or script failures through the other.
 * Reading can change an application: permission lists are decoded from a text attribute when first
 * asked for.
 */
#include "objectmodel/objects/kivapplication.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objectmodel/core/kvfcursor.h"
#include "objectmodel/server/kivserver.h"
#include "platform/ncmn/gnassert.h"
#include "tests/support/assertreports.h"
#include "tests/support/kivembeddedfixture.h"

namespace kivapplication_test {

// The checks here and in Permissions are EXPECT, not ASSERT, because a fatal gtest assertion needs
// a function that returns void. A failed Set is therefore reported and the test goes on with
// whatever the list holds.
CKivByteList Bytes(std::vector<unsigned char> data)
{
    CKivByteList list;
    EXPECT_TRUE(list.Set(1, static_cast<uint32_t>(data.size()), data.data()));
    return list;
}

// The braces pick the iterator-pair constructor, since pointers cannot convert to unsigned char
// elements. The result is a copy that stays valid after the list changes.
std::vector<unsigned char> Data(const CKivByteList& list)
{
    return {list.GetData(), list.GetData() + list.GetLength()};
}

CGNStringList StringList(const std::vector<std::string>& texts)
{
    CGNStringList list;
    for (const std::string& text : texts) {
        list.AddItem(text.c_str());
    }
    return list;
}

// Each pair is a group id followed by a permission, the order in which Pairs reads them back, so
// {3, 1} is group 3 with permission 1.
CKivPermissionList Permissions(const std::vector<KivPermissionStruct>& pairs)
{
    CKivPermissionList list;
    for (const KivPermissionStruct& pair : pairs) {
        EXPECT_TRUE(list.Add(CKivPermissionStruct(pair)));
    }
    return list;
}

// Plain pairs can be compared and printed by EXPECT_EQ, and list order is kept, so a reordered
// list counts as different.
std::vector<std::pair<uint32_t, uint32_t>> Pairs(CKivPermissionList& list)
{
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    for (int i = 0; i < list.GetCount(); ++i) {
        pairs.emplace_back(list.GetAt(i)->GetGroupId(), list.GetAt(i)->GetPermission());
    }
    return pairs;
}

// Makes a value to plant in the server's object value table. The byte type is 1, the same one that
// Bytes gives, and the id keeps its default because the table is keyed separately.
CKivEmbeddedProp BytesProp(std::vector<unsigned char> data)
{
    CKivEmbeddedProp prop;
    prop.dataType = KIV_DATA_TYPE_BYTES;
    prop.byteType = 1;
    prop.bytes = std::move(data);
    return prop;
}

class ApplicationTest : public CKivEmbeddedFixture
{
protected:
    void SetUp() override
    {
        CKivEmbeddedFixture::SetUp();
        MakeServer();
    }

    // The lookup result is dereferenced unchecked, so this may be called only once SetUp has made
    // the server named "alpha".
    static CKivEmbeddedServer& Embedded() { return *CKivEmbeddedDirectory::Instance().FindServer("alpha"); }

    // Looks at the stored reference directly instead of through GetAppPermissionList, so checking
    // the text does not itself decode it. The "(none)" result keeps a missing attribute apart from
    // one with an empty text.
    static std::string PermissionText(CKivApplication& app)
    {
        CKivReferenceItem* item = app.GetReferenceList().FindType(kKivAppPermissionText);
        return item != nullptr ? item->GetValue().GetTextRef().CStr() : "(none)";
    }

    // The types come in list order, so tests can check where references stand as well as which
    // ones exist.
    static std::vector<uint32_t> Types(const CKivContainer& container)
    {
        std::vector<uint32_t> types;
        for (int i = 0; i < container.GetReferenceList().GetCount(); ++i) {
            types.push_back(container.GetReferenceList().GetAt(i)->GetType());
        }
        return types;
    }

    // An application with an attribute of every kind, two forms, form entries, containers,
    // slot texts and bytes, and permission lists.
    static void Fill(CKivApplication& app)
    {
        app.SetName("Shop");
        app.SetLabel("Shop floor");
        app.SetDescription("Sells");
        CKivNameList owners;
        EXPECT_TRUE(owners.Add(CKivNameType("Orders")));
        app.SetOwnerNames(owners);
        // These are the container's own permissions; they are separate from the numbered
        // application lists set further down.
        app.SetPermissionList(Permissions({{3, 1}}));
        app.SetAttributeText(kKivAppText1, "first text");
        app.SetAttributeFlag(kKivAppFlag, true);
        app.SetInverseFlag(false);
        app.SetAttributeNumber(7);
        // The form names and their labels are parallel lists matched by index: "Items" goes with
        // "Item form" and "Stock" with "Stock form".
        app.SetForms("Orders", "Order form", StringList({"Items", "Stock"}), StringList({"Item form", "Stock form"}));
        app.SetFormEntries(StringList({"Items"}), StringList({"one"}), StringList({"two"}), StringList({"12"}));
        app.SetContainerNames(StringList({"Entry guide"}));
        // In these tests columns 1, 2 and 5 carry texts and columns 0 and 3 carry byte lists. Slot
        // 1 gets nothing but bytes here, which lets a later test remove the whole slot without
        // losing a described text.
        app.SetSlotText(0, 1, "slot text");
        app.SetSlotText(2, 5, "last column");
        app.SetAppPermissionList(0, Permissions({{3, 1}}), false);
        // List 3 is the one whose flag is stored; the true given here must come back from Describe
        // as "list 3 flag 1".
        app.SetAppPermissionList(3, Permissions({{5, 2}, {6, 1}}), true);
        app.SetSlotBytes(1, 3, Bytes({1, 2, 3}));
        app.AddNamedBytes("Logo", Bytes({9, 9}));
    }

    // What the filled application holds, as texts, for comparing copies.
    static std::vector<std::string> Describe(CKivApplication& app)
    {
        // Label, description, owners and byte lists are left out on purpose of the comparison, so
        // a test that cares about them checks them itself. Leaving out the bytes is also what lets
        // a copy made through definition text, which has none, compare equal.
        std::vector<std::string> out;
        CGNString text;
        app.GetAttributeText(kKivAppText1, text);
        out.push_back(std::string("text ") + text.CStr());
        bool flag = false;
        app.GetAttributeFlag(kKivAppFlag, flag);
        out.push_back("flag " + std::to_string(flag) + " inverse " + std::to_string(app.GetInverseFlag()));
        // The getter adds the number with 1 when it is missing. Fill has stored 7, so describing a
        // filled application adds nothing.
        out.push_back("number " + std::to_string(app.GetAttributeNumber()));
        CGNString mainForm;
        CGNString mainLabel;
        CGNStringList forms;
        CGNStringList labels;
        app.GetForms(mainForm, mainLabel, forms, labels);
        out.push_back(std::string("main ") + mainForm.CStr() + "/" + mainLabel.CStr());
        for (const std::vector<std::string>& list : {Texts(forms), Texts(labels)}) {
            for (const std::string& name : list) {
                out.push_back("form " + name);
            }
        }
        CGNStringList names;
        CGNStringList first;
        CGNStringList second;
        CGNStringList numbers;
        app.GetFormEntries(names, first, second, numbers);
        // Pointers are listed so that the four string lists are not copied into the initializer
        // list.
        for (const CGNStringList* list : {&names, &first, &second, &numbers}) {
            for (const std::string& entry : Texts(*list)) {
                out.push_back("entry " + entry);
            }
        }
        app.GetContainerNames(names);
        for (const std::string& name : Texts(names)) {
            out.push_back("container " + name);
        }
        // These are the two slot texts that Fill sets. A text added to Fill must be added here
        // too, or comparisons will not notice its loss.
        for (const auto& [slot, column] : {std::pair{0, 1}, std::pair{2, 5}}) {
            CGNString slotText;
            app.GetSlotText(slot, column, slotText);
            out.push_back(std::string("slot ") + slotText.CStr());
        }
        // Asking for a list decodes the stored text if that has not happened yet, so this function
        // needs a mutable application and may change its decoded state.
        for (int i = 0; i < CKivApplication::kPermissionListCount; ++i) {
            bool list3 = false;
            for (const auto& [group, permission] : Pairs(*app.GetAppPermissionList(i, &list3))) {
                // Group 5 with permission 2 in list 3 becomes "list 3: 5/2".
                out.push_back("list " + std::to_string(i) + ": " + std::to_string(group) + "/"
                    + std::to_string(permission));
            }
            // The flag is passed for each index but recorded just for list 3. It gets its own line
            // because list 3 may be empty and still have the flag set.
            if (i == 3) {
                out.push_back("list 3 flag " + std::to_string(list3));
            }
        }
        return out;
    }

    // The name must match the one Embedded() looks up; otherwise planted values and scripted
    // failures would not reach the calls made through this object.
    CKivServer m_server{"alpha", "demo", "secret"};
};

// In the stored text each list is a part ended by ";", starting with its index, and fields are
// ended by "/". The part "0/3/1/" is list 0 with group 3 and permission 1. List 3 has its flag
// right after the index, so "3/1/" means flag set and no pairs.
TEST_F(ApplicationTest, PermissionListsEncodeAndDecode)
{
    CKivApplication app;
    app.SetAppPermissionList(0, Permissions({{3, 1}}), false);
    bool flag = false;
    // An empty list with the flag set must still leave a trace, so the flag cannot depend on there
    // being pairs.
    app.SetAppPermissionList(3, CKivPermissionList(), true);
    app.EncodePermissionLists();
    EXPECT_EQ(PermissionText(app), "0/3/1/;1/;2/;3/1/;4/;5/;6/;7/;");

    CKivApplication empty;
    // Asking for a list first makes the application decode an absent text into empty lists.
    // Encoding then writes all eight parts, with list 3's flag as 0.
    empty.GetAppPermissionList(3, &flag);
    empty.EncodePermissionLists();
    EXPECT_EQ(PermissionText(empty), "0/;1/;2/;3/0/;4/;5/;6/;7/;");

    // Stored text from a server: parts that name no list and fields without their pair are
    // passed over.
    struct Case
    {
        const char* text;
        std::vector<std::pair<uint32_t, uint32_t>> list0;
        std::vector<std::pair<uint32_t, uint32_t>> list3;
        bool flag;
    };
    // In the second row, 4 and 6 have no permission after them and are dropped. In the third, 8,
    // -1 and x name no list and the empty part is skipped, yet the final "0/7/1" counts although
    // nothing closes it. In the fourth, list 3 comes twice: its pairs add up in order and the
    // later flag 0 replaces the earlier 1.
    const std::vector<Case> cases{
        {"0/3/1/;1/;2/;3/1/;4/;5/;6/;7/;", {{3, 1}}, {}, true},
        {"0/3/1/4/;3/0/5/2/6;", {{3, 1}}, {{5, 2}}, false},
        {"8/1/1/;-1/2/2/;x/1/1/;;0/7/1", {{7, 1}}, {}, false},
        {"3/1/9/9/;3/0/8/8/;", {}, {{9, 9}, {8, 8}}, false},
        {"", {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new application for each row keeps lists decoded from the previous text out of this
        // one.
        CKivApplication read;
        read.SetAttributeText(kKivAppPermissionText, c.text);
        EXPECT_EQ(Pairs(*read.GetAppPermissionList(0)), c.list0);
        // The flag variable is shared by all rows. The first row leaves it true, so the false
        // expected next shows that the getter writes it each time.
        EXPECT_EQ(Pairs(*read.GetAppPermissionList(3, &flag)), c.list3);
        EXPECT_EQ(flag, c.flag);
        // 8 and -1 lie just outside the valid indexes 0 to 7 and give null instead of an empty
        // list.
        EXPECT_EQ(read.GetAppPermissionList(8), nullptr);
        EXPECT_EQ(read.GetAppPermissionList(-1), nullptr);
    }

    // Decoded lists encode back to the text they came from.
    CKivApplication back;
    back.SetAttributeText(kKivAppPermissionText, "0/3/1/;1/;2/4/2/;3/1/5/1/;4/;5/;6/;7/9/3/;");
    // One request decodes the whole text. Lists 2, 3 and 7 are never asked for, yet the encoded
    // text below still has their pairs.
    back.GetAppPermissionList(0);
    back.EncodePermissionLists();
    EXPECT_EQ(PermissionText(back), "0/3/1/;1/;2/4/2/;3/1/5/1/;4/;5/;6/;7/9/3/;");
}

TEST_F(ApplicationTest, SingleAttributes)
{
    CKivApplication app;
    EXPECT_EQ(app.GetType(), kKivContainerApplication);
    // Without the references: the inverse flag reads as set, the number is made with 1.
    EXPECT_TRUE(app.GetInverseFlag());
    EXPECT_EQ(app.GetAttributeNumber(), 1);
    // The getter call above has stored the number, so a plain read can make the application gain a
    // reference.
    EXPECT_TRUE(app.HasAttribute(kKivAppNumber));
    // Starting from true shows that the getter clears its output when the attribute is missing.
    // The text getter below behaves differently and leaves its output alone.
    bool flag = true;
    EXPECT_FALSE(app.GetAttributeFlag(kKivAppFlag2, flag));
    EXPECT_FALSE(flag);

    app.SetInverseFlag(true);
    // The stored integer is the opposite of the flag: true is stored as 0 and false as 1. Code
    // that reads the reference directly must turn it round.
    EXPECT_EQ(app.GetReferenceList().FindType(kKivAppInverseFlag)->GetValue().GetIntValue(), 0);
    EXPECT_TRUE(app.GetInverseFlag());
    app.SetInverseFlag(false);
    EXPECT_EQ(app.GetReferenceList().FindType(kKivAppInverseFlag)->GetValue().GetIntValue(), 1);
    EXPECT_FALSE(app.GetInverseFlag());

    app.SetAttributeFlag(kKivAppFlag3, true);
    EXPECT_TRUE(app.GetAttributeFlag(kKivAppFlag3, flag));
    EXPECT_TRUE(flag);
    app.SetAttributeNumber(5);
    EXPECT_EQ(app.GetAttributeNumber(), 5);

    // A text attribute replaces every reference of its code.
    app.SetAttributeText(kKivAppText2, "a");
    // The duplicate is put straight into the list, so that the next SetAttributeText meets two
    // references of one code. Replacing just the first would leave a stale "a" behind, and the
    // count below would be 2.
    EXPECT_TRUE(app.GetReferenceList().Add(new CKivReferenceItem(*app.GetReferenceList().FindType(kKivAppText2))));
    app.SetAttributeText(kKivAppText2, "b");
    CGNString text("unchanged");
    EXPECT_FALSE(app.GetAttributeText(kKivAppText3, text));
    EXPECT_STREQ(text.CStr(), "unchanged");
    ASSERT_TRUE(app.GetAttributeText(kKivAppText2, text));
    EXPECT_STREQ(text.CStr(), "b");
    int texts = 0;
    for (uint32_t type : Types(app)) {
        texts += type == kKivAppText2 ? 1 : 0;
    }
    EXPECT_EQ(texts, 1);

    CKivByteList bytes;
    EXPECT_FALSE(app.GetAttributeBytes(kKivAppBytes2, bytes));
    app.SetAttributeBytes(kKivAppBytes2, Bytes({4, 5}));
    ASSERT_TRUE(app.GetAttributeBytes(kKivAppBytes2, bytes));
    EXPECT_EQ(Data(bytes), (std::vector<unsigned char>{4, 5}));
    app.RemoveAttribute(kKivAppBytes2);
    EXPECT_FALSE(app.HasAttribute(kKivAppBytes2));
    EXPECT_FALSE(app.GetAttributeBytes(kKivAppText2, bytes)) << "a text is no byte list";
}

TEST_F(ApplicationTest, ReferenceGroups)
{
    CKivApplication app;
    app.SetAttributeText(kKivAppText1, "kept");
    app.SetForms("Orders", "Order form", StringList({"Items", "Stock"}), StringList({"Item form"}));
    // Setting the forms again replaces the groups, wherever they stand.
    app.SetAttributeText(kKivAppText2, "between");
    app.SetForms("Orders", "Main", StringList({"Items", "Stock"}), StringList({"Item form"}));
    // The two text attributes come first because the second SetForms took the old groups out and
    // appended new ones. Each group is three references: a marker, the form as type 2, and a label
    // of type 32778. The main form's marker is 32777 and the other forms' is 32771.
    EXPECT_EQ(Types(app), (std::vector<uint32_t>{32831, 32832, 32777, 2, 32778, 32771, 2, 32778, 32771, 2, 32778}));
    CGNString mainForm;
    CGNString mainLabel;
    CGNStringList forms;
    CGNStringList labels;
    app.GetForms(mainForm, mainLabel, forms, labels);
    EXPECT_STREQ(mainForm.CStr(), "Orders");
    EXPECT_STREQ(mainLabel.CStr(), "Main");
    EXPECT_EQ(Texts(forms), (std::vector<std::string>{"Items", "Stock"}));
    // Two forms were given with one label. The second form still gets a label reference, and its
    // text reads back empty, so the lists stay parallel.
    EXPECT_EQ(Texts(labels), (std::vector<std::string>{"Item form", ""}));
    // A first form marker that carries a text gives nothing.
    app.GetReferenceList().FindType(kKivAppFormMarker)->GetValue().SetCharValue("x", false);
    // The outputs still hold the previous answer, so the empty results also show that the getter
    // clears them when it finds nothing usable.
    app.GetForms(mainForm, mainLabel, forms, labels);
    EXPECT_TRUE(mainForm.IsEmpty());
    EXPECT_EQ(forms.GetCount(), 0);

    // Form entries: lists shorter than the form names give empty texts and 0.
    CKivApplication entries;
    entries.SetFormEntries(StringList({"A", "B"}), StringList({"one"}), StringList({}), StringList({"12"}));
    // The same call is repeated so that the total checked below would double if old entries were
    // not removed first.
    entries.SetFormEntries(StringList({"A", "B"}), StringList({"one"}), StringList({}), StringList({"12"}));
    CGNStringList names;
    CGNStringList first;
    CGNStringList second;
    CGNStringList numbers;
    entries.GetFormEntries(names, first, second, numbers);
    EXPECT_EQ(Texts(names), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(Texts(first), (std::vector<std::string>{"one", ""}));
    EXPECT_EQ(Texts(second), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(Texts(numbers), (std::vector<std::string>{"12", "0"}));
    // Two entries with four references each make 8.
    EXPECT_EQ(entries.GetReferenceList().GetCount(), 8);
    // A number past 32 bits saturates; it never wraps to 1.
    CKivApplication wide;
    // 4294967297 is 2 to the power 32 plus 1, so keeping just the low 32 bits would give 1. The
    // expected 2147483647 is the largest signed 32-bit value.
    wide.SetFormEntries(StringList({"A"}), StringList({}), StringList({}), StringList({"4294967297"}));
    wide.GetFormEntries(names, first, second, numbers);
    EXPECT_EQ(Texts(numbers), std::vector<std::string>{"2147483647"});

    entries.SetContainerNames(StringList({"Guide", "Pack"}));
    // Setting a shorter list must drop "Pack"; the names replace the old ones and are not merged
    // with them.
    entries.SetContainerNames(StringList({"Guide"}));
    entries.GetContainerNames(names);
    EXPECT_EQ(Texts(names), std::vector<std::string>{"Guide"});

    // Named byte lists compare their names without case.
    entries.AddNamedBytes("Logo", Bytes({1}));
    entries.AddNamedBytes("Icon", Bytes({2}));
    CKivByteList bytes;
    ASSERT_TRUE(entries.GetNamedBytes("ICON", bytes));
    EXPECT_EQ(Data(bytes), std::vector<unsigned char>{2});
    EXPECT_TRUE(entries.RenameNamedBytes("logo", "Banner"));
    EXPECT_TRUE(entries.RemoveNamedBytes("icon"));
    // The first removal took the entry away, so the second finds nothing and says so.
    EXPECT_FALSE(entries.RemoveNamedBytes("icon"));
    // The list still holds "Guide" from the container names, so the single "Banner" expected also
    // shows that the getter empties its output first.
    entries.GetByteNames(names);
    EXPECT_EQ(Texts(names), std::vector<std::string>{"Banner"});

    // The form image and the image bytes replace each other.
    CKivApplication image;
    image.SetAttributeBytes(kKivAppImageBytes, Bytes({1}));
    // A second image reference is added by hand, so that SetFormImage must remove both and not
    // stop at the first.
    EXPECT_TRUE(image.GetReferenceList().Add(new CKivReferenceItem(*image.GetReferenceList().FindType(kKivAppImageBytes))));
    image.SetFormImage("Orders");
    EXPECT_FALSE(image.HasAttribute(kKivAppImageBytes));
    CGNString formImage;
    ASSERT_TRUE(image.GetFormImage(formImage));
    EXPECT_STREQ(formImage.CStr(), "Orders");
    image.SetAttributeBytes(kKivAppImageBytes, Bytes({2}));
    // The full type list is compared: the form image must leave no reference of its own behind
    // once bytes are set.
    EXPECT_EQ(Types(image), std::vector<uint32_t>{kKivAppImageBytes});
    EXPECT_FALSE(image.GetFormImage(formImage));
    image.SetFormImage("Items");
    image.RemoveImages();
    EXPECT_EQ(image.GetReferenceList().GetCount(), 0);
}

TEST_F(ApplicationTest, SlotTextsAndBytes)
{
    CKivApplication app;
    EXPECT_EQ(CKivApplication::GetSlotCode(4, 5), 32827u);
    // Slot 4 is valid and slot 5 is past the end, for which the code is 0.
    EXPECT_EQ(CKivApplication::GetSlotCode(5, 0), 0u);
    CGNString text;
    EXPECT_FALSE(app.GetSlotText(1, 2, text));
    app.SetSlotText(1, 2, "shown");
    ASSERT_TRUE(app.GetSlotText(1, 2, text));
    EXPECT_STREQ(text.CStr(), "shown");
    // An empty text is stored as a null value and reads back empty, unreported.
    app.SetSlotText(1, 2, "");
    // 32804 is slot 1, column 2, while 32805 used below is column 0: codes do not follow the
    // column order, so they should be taken from GetSlotCode and not computed.
    EXPECT_TRUE(app.GetReferenceList().FindType(32804)->GetValue().IsNull());
    ASSERT_TRUE(app.GetSlotText(1, 2, text));
    EXPECT_STREQ(text.CStr(), "");
    EXPECT_FALSE(app.GetSlotText(1, 0, text)) << "column 0 holds bytes";

    CKivByteList bytes;
    EXPECT_FALSE(app.GetSlotBytes(1, 0, bytes));
    EXPECT_FALSE(app.IsSlotFetched(1, 0));
    app.SetSlotBytes(1, 0, Bytes({7}));
    // Storing bytes marks the slot as known, so a later fetch has no reason to ask the server.
    EXPECT_TRUE(app.IsSlotFetched(1, 0));
    ASSERT_TRUE(app.GetSlotBytes(1, 0, bytes));
    EXPECT_EQ(Data(bytes), std::vector<unsigned char>{7});

    // A value of another type is reported under the getter's line.
    ExpectAssertReports();
    // Earlier reports are cleared so that the count of two below covers just the two getter calls.
    CGNAssert::Instance()->ResetReports();
    // Giving both references an integer makes each getter meet a type it cannot return. The bytes
    // getter runs first, so its report is number 0 and the text getter's is number 1.
    app.GetReferenceList().FindType(32805)->GetValue().SetIntegerValue(1);
    app.GetReferenceList().FindType(32804)->GetValue().SetIntegerValue(1);
    EXPECT_FALSE(app.GetSlotBytes(1, 0, bytes));
    EXPECT_FALSE(app.GetSlotText(1, 2, text));
    const std::vector<CGNAssertReport> reports = CGNAssert::Instance()->GetReports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].m_sourceName, "kvfapp");
    // The reported line is a fixed part of the expected result, so a getter that reports another
    // number fails here.
    EXPECT_EQ(reports[0].m_line, 1480);
    EXPECT_EQ(reports[1].m_line, 1340);

    app.RemoveSlot(1);
    for (uint32_t type : Types(app)) {
        EXPECT_TRUE(type < 32803 || type > 32807) << type;
    }
    // Column 3 of this slot was never set, yet it counts as fetched after the removal. Without
    // that mark, a later fetch could bring back bytes that the user had removed.
    EXPECT_TRUE(app.IsSlotFetched(1, 3));
}

// A partial read leaves the slots' byte lists on the server; each is fetched once when first
// asked for, unless the application holds it already or its slot was removed.
TEST_F(ApplicationTest, SlotBytesAreFetchedOnceWhenFirstAskedFor)
{
    CKivApplication made;
    Fill(made);
    // On top of Fill, these give slots 0 and 2 first-column bytes to look for on the server, and
    // slot 0 the column-2 text that HasFirstSlotBytes depends on.
    made.SetSlotBytes(0, 0, Bytes({1}));
    made.SetSlotText(0, 2, "with bytes");
    made.SetSlotBytes(2, 0, Bytes({2}));
    // The last argument chooses the operation: true creates the container, false updates the
    // stored one.
    ASSERT_TRUE(made.SaveToServer(&m_server, nullptr, true));

    CKivApplication app;
    ASSERT_TRUE(app.LoadFromServerPartial(&m_server, "Shop", nullptr));
    EXPECT_FALSE(app.HasAttribute(CKivApplication::GetSlotCode(1, 3)));
    EXPECT_TRUE(app.HasAttribute(CKivApplication::GetSlotCode(0, 1)));
    CKivByteList bytes;
    EXPECT_FALSE(app.GetSlotBytes(1, 3, bytes));
    // Without a server nothing can be asked. The call must not mark the slot as known either, or
    // the fetch below would find nothing.
    EXPECT_FALSE(app.FetchSlotBytes(nullptr, bytes, nullptr, 1, 3));

    const std::size_t before = Calls("GetContainer");
    // Starting from true shows that a fetch of the slot's own bytes clears the flag.
    bool localized = true;
    ASSERT_TRUE(app.FetchSlotBytes(&m_server, bytes, &localized, 1, 3));
    EXPECT_FALSE(localized);
    EXPECT_EQ(Data(bytes), (std::vector<unsigned char>{1, 2, 3}));
    ASSERT_TRUE(app.FetchSlotBytes(&m_server, bytes, &localized, 1, 3));
    EXPECT_TRUE(app.GetSlotBytes(1, 3, bytes));
    // Two fetches and one local read cost a single server call, because the first fetch stored the
    // bytes in the application.
    EXPECT_EQ(Calls("GetContainer"), before + 1);

    // Slot 0's bytes: asked for because its column-2 text is there.
    EXPECT_TRUE(app.HasFirstSlotBytes(&m_server));
    EXPECT_TRUE(app.HasFirstSlotBytes(&m_server));
    EXPECT_EQ(Calls("GetContainer"), before + 2);

    // A removed slot is not asked for; a slot the server has no bytes for is asked each time.
    app.RemoveSlot(2);
    EXPECT_FALSE(app.FetchSlotBytes(&m_server, bytes, nullptr, 2, 0));
    EXPECT_FALSE(app.FetchSlotBytes(&m_server, bytes, nullptr, 3, 0));
    // Only the request for slot 3 reached the server; the removed slot 2 was answered without a
    // call.
    EXPECT_EQ(Calls("GetContainer"), before + 3);

    // A refused fetch leaves the slot unknown.
    Embedded().FailNext("GetContainer", 2, {{2, 8901, "refused", ""}});
    EXPECT_FALSE(app.FetchSlotBytes(&m_server, bytes, nullptr, 4, 3));
    // Had the refusal marked the slot as fetched, a passing server error would hide its bytes for
    // the rest of the object's life.
    EXPECT_FALSE(app.IsSlotFetched(4, 3));

    // The server's localized bytes come first.
    Embedded().Lock()->GetObjectValues().Set({13, "Shop", 0}, BytesProp({8, 8}), 1);
    // Two localized values are planted: the one under 13 answers for slot 1, column 3, and this
    // one under 12 answers for the image bytes.
    Embedded().Lock()->GetObjectValues().Set({12, "Shop", 0}, BytesProp({6}), 1);
    ASSERT_TRUE(app.FetchSlotBytes(&m_server, bytes, &localized, 1, 3));
    EXPECT_TRUE(localized);
    EXPECT_EQ(Data(bytes), (std::vector<unsigned char>{8, 8}));
    ASSERT_TRUE(app.GetLocalizedSlotBytes(&m_server, bytes, 1, 3));
    EXPECT_EQ(Data(bytes), (std::vector<unsigned char>{8, 8}));
    // With no server the application's own bytes come back. They are still 1, 2, 3, so the
    // localized answer did not overwrite them.
    ASSERT_TRUE(app.GetLocalizedSlotBytes(nullptr, bytes, 1, 3));
    EXPECT_EQ(Data(bytes), (std::vector<unsigned char>{1, 2, 3}));
    ASSERT_TRUE(app.GetImageBytes(bytes, &m_server));
    EXPECT_EQ(Data(bytes), std::vector<unsigned char>{6});
    // Fill sets no image bytes, so once the localized value is refused there is nothing to fall
    // back on.
    Embedded().FailNext("GetObjectValue", 2, {{2, 8901, "refused", ""}});
    EXPECT_FALSE(app.GetImageBytes(bytes, &m_server));
}

// Bytes that the application holds however they came (from text, from a multiple read) are
// never fetched again, so no save sends a reference twice.
TEST_F(ApplicationTest, HeldBytesAreNotFetchedAgain)
{
    CKivApplication made;
    Fill(made);
    ASSERT_TRUE(made.SaveToServer(&m_server, nullptr, true));
    CKivApplication read;
    ASSERT_TRUE(read.LoadFromServerPartial(&m_server, "Shop", nullptr));
    // What a text would hold: the partial members plus the slot's bytes.
    EXPECT_TRUE(read.GetReferenceList().Add(new CKivReferenceItem(*made.GetReferenceList().FindType(32807))));
    const std::size_t before = Calls("GetContainer");
    CKivByteList bytes;
    ASSERT_TRUE(read.FetchSlotBytes(&m_server, bytes, nullptr, 1, 3));
    EXPECT_EQ(Calls("GetContainer"), before);
    // Counting the references catches a fetch that appended a second copy of bytes already held,
    // which reading the value alone would not show.
    int count = 0;
    for (uint32_t type : Types(read)) {
        count += type == 32807 ? 1 : 0;
    }
    EXPECT_EQ(count, 1);

    // A fetch keeps permission lists that were changed and not yet saved.
    read.SetAppPermissionList(5, Permissions({{8, 1}}), false);
    ASSERT_TRUE(read.FetchSlotBytes(&m_server, bytes, nullptr, 1, 3));
    // The change to list 5 is still pending here, so the save has to encode it before sending; the
    // fresh full read below proves that it arrived.
    ASSERT_TRUE(read.SaveToServer(&m_server, nullptr, false));
    CKivApplication back;
    ASSERT_TRUE(back.LoadFromServer(&m_server, "Shop", nullptr));
    EXPECT_EQ(Pairs(*back.GetAppPermissionList(5)), (std::vector<std::pair<uint32_t, uint32_t>>{{8, 1}}));
}

TEST_F(ApplicationTest, RoundTripsThroughTheServerAndDefinitionText)
{
    CKivApplication made;
    Fill(made);
    // The expected texts are taken before the save, so a save that altered the application could
    // not hide it by altering both sides.
    const std::vector<std::string> expected = Describe(made);
    CKivStatusList status;
    ASSERT_TRUE(made.SaveToServer(&m_server, &status, true));

    CKivApplication read;
    ASSERT_TRUE(read.LoadFromServer(&m_server, "Shop", &status));
    EXPECT_EQ(Describe(read), expected);
    // Label, owners and byte lists are checked one by one, because Describe does not cover them.
    EXPECT_STREQ(read.GetLabel().CStr(), "Shop floor");
    EXPECT_EQ(Names(read.GetOwnerList()), std::vector<std::string>{"Orders"});
    CKivByteList bytes;
    ASSERT_TRUE(read.GetSlotBytes(1, 3, bytes));
    EXPECT_EQ(Data(bytes), (std::vector<unsigned char>{1, 2, 3}));
    ASSERT_TRUE(read.GetNamedBytes("logo", bytes));
    EXPECT_EQ(Data(bytes), (std::vector<unsigned char>{9, 9}));

    // Byte lists have no text form: the text carries the rest.
    read.RemoveSlot(1);
    // With the slot and the named list gone, no byte list is left in the application when it is
    // written as text. Describe covers neither, so the same expected texts still apply.
    read.RemoveNamedBytes("Logo");
    CGNString text;
    ASSERT_TRUE(read.WriteDefinition(text));
    CKivApplication fromText;
    CKivTextCursor cursor(text.CStr());
    ASSERT_TRUE(fromText.ReadDefinition(cursor));
    EXPECT_EQ(fromText.GetType(), kKivContainerApplication);
    EXPECT_STREQ(fromText.GetDescription().CStr(), "Sells");
    EXPECT_EQ(Describe(fromText), expected);

    // Saved again with lists it never decoded: attribute 32835 goes as it was.
    CKivApplication plain;
    ASSERT_TRUE(plain.LoadFromServer(&m_server, "Shop", &status));
    ASSERT_TRUE(plain.SaveToServer(&m_server, &status, false));
    // The other object is read again, and its lists are compared after a save by an application
    // that never decoded them.
    ASSERT_TRUE(read.LoadFromServer(&m_server, "Shop", &status));
    EXPECT_EQ(Describe(read), expected);

    ASSERT_TRUE(read.DeleteFromServer(&m_server, "Shop", 0, &status));
    EXPECT_FALSE(read.LoadFromServer(&m_server, "Shop", &status));
}

TEST_F(ApplicationTest, RefusedCallsLeaveTheApplicationAsItWas)
{
    CKivApplication app;
    Fill(app);
    // The application is stored first, so the reads below would succeed if they were not refused.
    ASSERT_TRUE(app.SaveToServer(&m_server, nullptr, true));
    const std::vector<std::string> expected = Describe(app);
    // The reads go into a separate object, so they cannot disturb the one whose contents are
    // compared.
    CKivApplication loaded;
    // Each row pairs the server operation to refuse with the call that uses it; the last lambda
    // holds what must be true after a refusal.
    ExpectEachRefused(Embedded(), {
        {"GetContainer", [&](CKivStatusList& s) { return loaded.LoadFromServer(&m_server, "Shop", &s); }},
        {"GetContainer", [&](CKivStatusList& s) { return loaded.LoadFromServerPartial(&m_server, "Shop", &s); }},
        {"SetContainer", [&](CKivStatusList& s) { return app.SaveToServer(&m_server, &s, false); }},
        {"CreateContainer", [&](CKivStatusList& s) { return app.SaveToServer(&m_server, &s, true); }},
    }, [&] {
        EXPECT_EQ(Describe(app), expected);
        // A failed read marks no slot as known.
        EXPECT_FALSE(loaded.IsSlotFetched(0, 0));
    });
}

TEST_F(ApplicationTest, ASummaryCopyPutsTheFormGroupsLast)
{
    CKivApplication app;
    Fill(app);
    // Something has to follow the form groups in the source; otherwise finding them last in the
    // copy would prove nothing.
    app.SetAttributeText(kKivAppText3, "after the forms");
    app.SetSkipFlag(true);
    const CKivApplication summary(app, kKivFromSummary);
    EXPECT_EQ(summary.GetType(), kKivContainerApplication);
    EXPECT_STREQ(summary.GetStoredName(), app.GetStoredName());
    EXPECT_TRUE(summary.GetSkipFlag());
    const std::vector<uint32_t> types = Types(summary);
    // Three groups of three references make 9. The fatal check must come first, because stepping
    // back 9 from the end of a shorter vector is undefined.
    ASSERT_GE(types.size(), 9u);
    EXPECT_EQ(std::vector<uint32_t>(types.end() - 9, types.end()),
        (std::vector<uint32_t>{32777, 2, 32778, 32771, 2, 32778, 32771, 2, 32778}));
    // Permission lists changed and not yet encoded go with the copy.
    CKivApplication copy(summary);
    // The summary is const and Describe needs a mutable object, so a second copy is described.
    EXPECT_EQ(Describe(copy), Describe(app));

    // Lists that were never decoded are decoded from the copy's attribute.
    app.EncodePermissionLists();
    CKivApplication encoded;
    // Just the references are handed over, so the new application has the encoded text but no
    // decoded lists.
    encoded.GetReferenceList() = app.GetReferenceList();
    CKivApplication fromEncoded(encoded, kKivFromSummary);
    // This has to be checked before Describe, which decodes the lists as it reads them.
    EXPECT_FALSE(fromEncoded.IsPermissionListsDecoded());
    EXPECT_EQ(Describe(fromEncoded), Describe(app));
}

}  // namespace kivapplication_test
