/*
 * Builds packing lists from name lists held one per object type, splits them back and compares the
 * two, so a name that is lost or lands under another type shows up as a difference. Containers of
 * different kinds share one reference type and are told apart by the marker reference ahead of
 * them, so the order of the references carries meaning. The fixture pairs a server object with the
 * embedded server behind it, which lets a test check a saved container both by loading it and by
 * looking into storage. Definition text, refused calls and copies are held to the same split.
 */
#include "objectmodel/objects/kivpackinglist.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objectmodel/core/kvfcursor.h"
#include "objectmodel/server/kivserver.h"
#include "platform/ncmn/gnassert.h"
#include "tests/support/assertreports.h"
#include "tests/support/kivembeddedfixture.h"

namespace kivpackinglist_test {

using Lists = std::vector<std::vector<std::string>>;

// The item is allocated here and goes out as a raw pointer; callers hand it to a reference list
// and never delete it. A null name leaves the object name unset, as suits markers and also groups,
// which carry their name in the label.
CKivReferenceItem* Reference(uint32_t type, const char* name = nullptr, uint32_t dataType = 0)
{
    auto* item = new CKivReferenceItem;
    item->SetType(type);
    item->SetDataType(dataType);
    if (name != nullptr) {
        item->SetObjectName(name);
    }
    return item;
}

// The position in the outer vector is the object type, so an empty inner vector still has to hold
// its place. The outer vector must not be longer than the set of object types.
CKivPackingNameLists MakeLists(const Lists& names)
{
    CKivPackingNameLists lists;
    for (std::size_t i = 0; i < names.size(); ++i) {
        for (const std::string& name : names[i]) {
            EXPECT_TRUE(lists[i].Add(CKivNameType(name.c_str())));
        }
    }
    return lists;
}

class PackingListTest : public CKivEmbeddedFixture
{
protected:
    void SetUp() override
    {
        CKivEmbeddedFixture::SetUp();
        MakeServer();
    }

    // The form data list starts with a name in it to show that the split empties the lists it is
    // given instead of adding to them. Every expected result here has no form data, so a surviving
    // "left over" would fail the comparison.
    static Lists Split(const CKivPackingList& pack)
    {
        CKivPackingNameLists lists;
        EXPECT_TRUE(lists[KivObjectType::FORM_DATA].Add(CKivNameType("left over")));
        EXPECT_TRUE(pack.SplitReferencesByType(lists));
        Lists names;
        for (const CKivNameList& list : lists) {
            names.push_back(Names(list));
        }
        return names;
    }

    // Reduces the references to their type numbers in list order, which is enough to see where
    // markers and members stand.
    static std::vector<uint32_t> Types(const CKivContainer& container)
    {
        std::vector<uint32_t> types;
        for (int i = 0; i < container.GetReferenceList().GetCount(); ++i) {
            types.push_back(container.GetReferenceList().GetAt(i)->GetType());
        }
        return types;
    }

    // Several names in every list but form data, which the split never fills.
    static Lists Full()
    {
        // The lists stand in object type order, with form data second. The group list holds an
        // empty name on purpose: it must survive as a group reference with an empty label and not
        // be dropped.
        return {{"Orders", "Items"}, {}, {"Open"}, {"Check", "Route"}, {"Nightly"}, {"Entry guide"},
            {"Filter guide"}, {"Shop", "Stock"}, {"Inner pack"}, {"Colours"}, {"Sales", ""}, {"Mapping"},
            {"Pool"}, {"Quotes"}};
    }

    // The lookup result is dereferenced unchecked, so this may be called only once SetUp has made
    // the server. The name has to match the first argument of m_server, or the two would not speak
    // of the same server.
    static CKivEmbeddedServer& Embedded() { return *CKivEmbeddedDirectory::Instance().FindServer("alpha"); }

    CKivServer m_server{"alpha", "demo", "secret"};
};

TEST_F(PackingListTest, SplitSortsReferencesIntoTheListsOfTheirObjectTypes)
{
    CKivPackingList pack;
    EXPECT_EQ(pack.GetType(), kKivContainerPackingList);
    CKivReferenceList& references = pack.GetReferenceList();
    // The application marker sends A and B to the applications, then the web service marker sends
    // W to the web services. F is sorted by its own type, whatever marker came before it, and the
    // references of types 0 and 32800 reach no list.
    for (CKivReferenceItem* item : {Reference(kKivRefMarkerApplications, nullptr, 1), Reference(kKivRefContainer, "A"),
             Reference(kKivRefContainer, "B"), Reference(kKivRefMarkerWebServices, nullptr, 1),
             Reference(kKivRefContainer, "W"), Reference(kKivRefForm, "F"), Reference(0, "Data"),
             Reference(32800, "Attribute", 1)}) {
        ASSERT_TRUE(references.Add(item));
    }
    auto* group = Reference(kKivRefGroup, nullptr, 1);
    ASSERT_TRUE(references.Add(group));

    // One entry for each object type, because Split returns empty lists too and the vectors must
    // agree in length.
    Lists expected(KivObjectType::kFixedCount);
    expected[KivObjectType::APPLICATION] = {"A", "B"};
    expected[KivObjectType::WEB_SERVICE] = {"W"};
    expected[KivObjectType::FORM] = {"F"};
    // A group named by an empty label still gives a name.
    expected[KivObjectType::GROUP] = {""};
    EXPECT_EQ(Split(pack), expected);
    // A and B both match, and the first in list order is returned; a type that does not occur
    // gives null.
    EXPECT_EQ(pack.FindReference(kKivRefContainer)->GetObjectName(), std::string("A"));
    EXPECT_EQ(pack.FindReference(kKivRefCharMenu), nullptr);

    // A container reference before any marker reaches no list and is reported once.
    ExpectAssertReports();
    // Clears earlier reports so that the count of one below belongs to the split with the orphan.
    CGNAssert::Instance()->ResetReports();
    // Index 0 puts the orphan ahead of the application marker. Split still expects success, so a
    // misplaced container is reported without failing the call or disturbing the other names.
    ASSERT_TRUE(references.InsertAt(0, Reference(kKivRefContainer, "Orphan")));
    EXPECT_EQ(Split(pack), expected);
    const std::vector<CGNAssertReport> reports = CGNAssert::Instance()->GetReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].m_sourceName, "kvfpack");
}

TEST_F(PackingListTest, BuildWritesEachTypeInOrderWithItsMarker)
{
    CKivPackingList empty;
    // This form must be gone after the build, which replaces the references instead of appending
    // to them. The five markers are written even though every name list is empty.
    EXPECT_TRUE(empty.GetReferenceList().Add(Reference(kKivRefForm, "Dropped")));
    empty.BuildReferencesFromLists(CKivPackingNameLists{});
    EXPECT_EQ(Types(empty), (std::vector<uint32_t>{kKivRefMarkerGuides, kKivRefMarkerFilterGuides,
                                kKivRefMarkerApplications, kKivRefMarkerPackingLists, kKivRefMarkerWebServices}));

    Lists names = Full();
    names[KivObjectType::FORM_DATA] = {"Order data"};
    CKivPackingList pack;
    pack.BuildReferencesFromLists(MakeLists(names));
    // The two forms give 2, 2 and the form data gives 0. Each container list gives its marker and
    // then one 6 per name, so 32784, 6, 6 stands for Shop and Stock. Sales and the empty group
    // name give 32786 twice.
    EXPECT_EQ(Types(pack), (std::vector<uint32_t>{2, 2, 0, 5, 3, 3, 4, 32783, 6, 32793, 6, 32784, 6, 6, 32785, 6, 7,
                               32786, 32786, 32787, 32792, 32801, 6}));
    const CKivReferenceItem& group = *pack.FindReference(kKivRefGroup);
    // A group is a value reference: data type 1, the name in the label and no object name. The
    // first group found is Sales.
    EXPECT_EQ(group.GetDataType(), 1u);
    EXPECT_STREQ(group.GetLabel().CStr(), "Sales");
    EXPECT_STREQ(group.GetObjectName(), "");
    EXPECT_TRUE(pack.FindReference(kKivRefMarkerGuides)->GetValue().IsNull());

    // Everything but form data comes back from the split.
    names[KivObjectType::FORM_DATA].clear();
    EXPECT_EQ(Split(pack), names);
}

// A packing list goes to the server and back, and through definition text, with its members,
// owners and properties; every member is sent with the groups of the permissions.
TEST_F(PackingListTest, RoundTripsThroughTheServerAndDefinitionText)
{
    CKivPackingList made;
    made.SetName("Release");
    made.SetLabel("Release 2");
    made.SetDescription("What goes out");
    CKivNameList owners;
    EXPECT_TRUE(owners.Add(CKivNameType("Orders")));
    made.SetOwnerNames(owners);
    ASSERT_NE(made.GetPropList().SetPropText(60019, "shown"), KIV_PROP_FAILED);
    CKivPermissionList permissions;
    EXPECT_TRUE(permissions.Add(CKivPermissionStruct(KivPermissionStruct{3, 1})));
    EXPECT_TRUE(permissions.Add(CKivPermissionStruct(KivPermissionStruct{7, 2})));
    made.SetPermissionList(permissions);
    made.BuildReferencesFromLists(MakeLists(Full()));

    CKivStatusList status;
    // The last argument picks the server call: true creates a container, false changes an existing
    // one.
    ASSERT_TRUE(made.SaveToServer(&m_server, &status, true));
    // These are the local items, not the stored ones: after the save each of them has the two
    // groups of the permissions, object references included.
    for (int i = 0; i < made.GetReferenceList().GetCount(); ++i) {
        const CKivInternalIdList& groups = made.GetReferenceList().GetAt(i)->GetGroupIds();
        ASSERT_EQ(groups.GetCount(), 2);
    }
    // Copied by value in the statement that takes the lock, so the checks below read the copy and
    // not the live storage.
    const CKivEmbeddedContainer stored = *Embedded().Lock()->FindContainer("Release");
    EXPECT_EQ(stored.references[stored.references.size() - 1].objectName, "Quotes");
    // Without form data, Full() builds 22 references, and index 17 is the second group, the one
    // with the empty name. It carries groups 3 and 7, the first numbers of the two permissions.
    EXPECT_EQ(stored.references[17].groupIds, (std::vector<uint32_t>{3, 7}));

    CKivPackingList read;
    ASSERT_TRUE(read.LoadFromServer(&m_server, "Release", &status));
    EXPECT_EQ(read.GetType(), kKivContainerPackingList);
    EXPECT_STREQ(read.GetLabel().CStr(), "Release 2");
    EXPECT_EQ(Names(read.GetOwnerList()), std::vector<std::string>{"Orders"});
    EXPECT_EQ(Split(read), Full());

    CGNString text;
    // Written from the loaded list, not from the one built above, so whatever the server trip lost
    // would be missing from the text as well.
    ASSERT_TRUE(read.WriteDefinition(text));
    CKivPackingList fromText;
    CKivTextCursor cursor(text.CStr());
    ASSERT_TRUE(fromText.ReadDefinition(cursor));
    EXPECT_EQ(fromText.GetType(), kKivContainerPackingList);
    EXPECT_STREQ(fromText.GetName(), "Release");
    EXPECT_STREQ(fromText.GetDescription().CStr(), "What goes out");
    EXPECT_EQ(Names(fromText.GetOwnerList()), std::vector<std::string>{"Orders"});
    EXPECT_TRUE(fromText.GetPropList().HasProperty(60019));
    EXPECT_EQ(Split(fromText), Full());

    // A change saved under the stored name, then the delete.
    fromText.SetName("Release 3");
    // The name is already the new one while the server still knows the old one, so this save works
    // as a rename: the old name disappears and the delete has to use the new one.
    ASSERT_TRUE(fromText.SaveToServer(&m_server, &status, false));
    EXPECT_EQ(Embedded().Lock()->FindContainer("Release"), nullptr);
    ASSERT_TRUE(fromText.DeleteFromServer(&m_server, "Release 3", 0, &status));
    EXPECT_EQ(Embedded().Lock()->FindContainer("Release 3"), nullptr);
}

TEST_F(PackingListTest, RefusedCallsComeBackWithTheServersStatus)
{
    CKivPackingList pack;
    pack.SetName("Release");
    pack.BuildReferencesFromLists(MakeLists(Full()));
    // The container has to exist before the refusals are tried. A null status pointer is accepted
    // here.
    ASSERT_TRUE(pack.SaveToServer(&m_server, nullptr, true));
    ExpectEachRefused(Embedded(), {
        {"GetContainer", [&](CKivStatusList& s) { return pack.LoadFromServer(&m_server, "Release", &s); }},
        {"SetContainer", [&](CKivStatusList& s) { return pack.SaveToServer(&m_server, &s, false); }},
        {"CreateContainer", [&](CKivStatusList& s) { return pack.SaveToServer(&m_server, &s, true); }},
    }, [&] {
        // After a refusal the pack must still hold all its members, so a failed load may not leave
        // it emptied or half filled.
        EXPECT_EQ(Split(pack), Full());
    });
}

TEST_F(PackingListTest, ASummaryCopyIsAPackingListUnderItsOwnName)
{
    CKivPackingList pack;
    pack.SetName("Release");
    pack.SetStoredName("Older");
    pack.SetLabel("Label");
    pack.SetTimestamp(77);
    pack.SetSkipFlag(true);
    pack.SetPropNumber(4);
    ASSERT_NE(pack.GetPropList().SetPropText(60020, "kept"), KIV_PROP_FAILED);
    pack.BuildReferencesFromLists(MakeLists(Full()));
    // Clears the type so that the check below proves the summary constructor sets the packing list
    // type itself and does not copy it.
    pack.SetType(0);

    // The stored name comes from the current name, Release, and not from the source's stored name,
    // Older. Properties come along, references do not.
    const CKivPackingList summary(pack, kKivFromSummary);
    EXPECT_EQ(summary.GetType(), kKivContainerPackingList);
    EXPECT_STREQ(summary.GetStoredName(), "Release");
    EXPECT_STREQ(summary.GetLabel().CStr(), "Label");
    EXPECT_EQ(summary.GetTimestamp(), 77u);
    EXPECT_TRUE(summary.GetSkipFlag());
    EXPECT_EQ(summary.GetPropNumber(), 4u);
    EXPECT_TRUE(summary.GetPropList().HasProperty(60020));
    EXPECT_STREQ(summary.GetProp60020Text().CStr(), pack.GetProp60020Text().CStr());
    EXPECT_EQ(summary.GetReferenceList().GetCount(), 0);

    // A full copy keeps the members.
    const CKivPackingList copy(pack);
    EXPECT_EQ(Split(copy), Full());
}

}  // namespace kivpackinglist_test
