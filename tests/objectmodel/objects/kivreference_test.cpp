/*
 * Checks how reference items and lists pass between their own form and the API structures. The
 * data type decides what a reference holds: zero means an object name, one means a value with
 * group ids, and copying and conversion follow that choice. A list keeps its API form beside its
 * items until it is rebuilt or freed, and building it supplies the groups of a permission list to
 * values that have none. Index limits, deep copies and the import of an empty list into a
 * container are checked too.
 */
#include "objectmodel/objects/kivreference.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objectmodel/definitions/kvfpayload.h"
#include "objectmodel/objects/kivcontainer.h"
#include "tests/objectmodel/objects/objects_test_support.h"
#include "tests/support/assertreports.h"

namespace kivreference_test {

// The count bounds the range, so a list of zero items gives an empty vector without its pointer
// being read.
std::vector<uint32_t> Ids(const KivInternalIdList& list)
{
    return std::vector<uint32_t>(list.internalIdList, list.internalIdList + list.numItems);
}

CKivInternalIdList IdList(const std::vector<uint32_t>& ids)
{
    CKivInternalIdList list;
    for (uint32_t id : ids) {
        EXPECT_TRUE(list.Add(CKivInternalId(&id)));
    }
    return list;
}

// The caller owns the item until a reference list takes it. An empty groups vector makes the kind
// of item that receives its groups from the permissions.
CKivReferenceItem* ValueItem(const char* text, const std::vector<uint32_t>& groups)
{
    CKivReferenceItem* item = objectstest::TextValueItem(text);
    item->SetGroupIds(IdList(groups));
    return item;
}

TEST(ReferenceItemTest, AnApiEntryGivesAnObjectNameOrAValueWithItsGroups)
{
    uint32_t groups[] = {3, 4};
    KivReferenceStruct entry{};
    entry.label = const_cast<char*>("Label");
    entry.description = const_cast<char*>("Described");
    entry.type = 32786;
    // Data type 1 says that the value part of u is in use, so the object name must come out empty
    // and not as bytes of the value.
    entry.dataType = 1;
    entry.u.valueRef.groupIds = {2, groups};
    entry.u.valueRef.value.dataType = KIV_DATA_TYPE_INTEGER;
    entry.u.valueRef.value.u.intVal = 7;
    const CKivReferenceItem value(entry);
    EXPECT_STREQ(value.GetLabel().CStr(), "Label");
    EXPECT_STREQ(value.GetDescription().CStr(), "Described");
    EXPECT_STREQ(value.GetObjectName(), "");
    EXPECT_EQ(value.GetValue().GetIntValue(), 7);
    EXPECT_EQ(value.GetGroupIds().GetCount(), 2);

    // Zeroing leaves the data type at 0, which selects the object name, and leaves the label and
    // description null; a null label must read back as an empty string.
    KivReferenceStruct named{};
    named.type = kKivRefForm;
    std::strcpy(named.u.objectName, "Orders");
    const CKivReferenceItem object(named);
    EXPECT_STREQ(object.GetObjectName(), "Orders");
    EXPECT_STREQ(object.GetLabel().CStr(), "");
    EXPECT_TRUE(object.GetValue().IsNull());
}

TEST(ReferenceItemTest, CopiesTakeValueAndGroupsOnlyForValueReferences)
{
    CKivReferenceItem object;
    object.SetObjectName("Orders");
    // The data type is still 0, so this is an object reference and the value 5 and group 3 are
    // stray data. A copy must leave them behind.
    object.GetValue().SetIntegerValue(5);
    object.SetGroupIds(IdList({3}));
    const CKivReferenceItem objectCopy(object);
    EXPECT_STREQ(objectCopy.GetObjectName(), "Orders");
    EXPECT_TRUE(objectCopy.GetValue().IsNull());
    EXPECT_EQ(objectCopy.GetGroupIds().GetCount(), 0);

    const std::unique_ptr<CKivReferenceItem> value(ValueItem("text", {3}));
    CKivReferenceItem assigned;
    assigned = *value;
    EXPECT_STREQ(assigned.GetValue().GetCharValue(), "text");
    EXPECT_EQ(assigned.GetGroupIds().GetCount(), 1);
    // Assigning an object reference over a value reference has to clear the text and the group
    // that the earlier assignment brought in.
    assigned = objectCopy;
    EXPECT_TRUE(assigned.GetValue().IsNull());
    EXPECT_EQ(assigned.GetGroupIds().GetCount(), 0);
}

TEST(ReferenceListTest, ValueReferencesWithoutGroupsGoWithThePermissionsGroups)
{
    CKivReferenceList list;
    auto* object = new CKivReferenceItem;
    object->SetObjectName("Orders");
    object->SetLabel(std::string(300, 'l').c_str());
    object->SetDescription(std::string(2500, 'd').c_str());
    ASSERT_TRUE(list.Add(object));
    // Group 9 must stay as it is, while the next item has no groups and must receive 3 and 4, the
    // first numbers of the two permissions.
    ASSERT_TRUE(list.Add(ValueItem("own groups", {9})));
    ASSERT_TRUE(list.Add(ValueItem("no groups", {})));
    CKivPermissionList permissions;
    EXPECT_TRUE(permissions.Add(CKivPermissionStruct(KivPermissionStruct{3, 1})));
    EXPECT_TRUE(permissions.Add(CKivPermissionStruct(KivPermissionStruct{4, 2})));

    // Built twice: the first form is released (the sanitizer build sees a leak otherwise).
    ASSERT_TRUE(list.ToApi(permissions));
    ASSERT_TRUE(list.ToApi(permissions));
    // This refers to the API form held by the list, so its contents are good only until
    // FreeApiList. The checks after that call ask for the list again and find it present but
    // empty.
    const KivReferenceList& api = *list.GetApiList();
    ASSERT_EQ(api.numItems, 3u);
    EXPECT_STREQ(api.referenceList[0].u.objectName, "Orders");
    // Long labels and descriptions go whole.
    EXPECT_EQ(std::strlen(api.referenceList[0].label), 300u);
    EXPECT_EQ(std::strlen(api.referenceList[0].description), 2500u);
    EXPECT_EQ(Ids(api.referenceList[1].u.valueRef.groupIds), std::vector<uint32_t>{9});
    EXPECT_STREQ(api.referenceList[1].u.valueRef.value.u.charVal, "own groups");
    EXPECT_EQ(Ids(api.referenceList[2].u.valueRef.groupIds), (std::vector<uint32_t>{3, 4}));
    list.FreeApiList();
    EXPECT_EQ(list.GetApiList()->numItems, 0u);
    EXPECT_EQ(list.GetApiList()->referenceList, nullptr);
}

TEST(ReferenceListTest, AValueThatCannotBePassedFailsTheApiForm)
{
    ExpectAssertReports();
    CKivReferenceList list;
    ASSERT_TRUE(list.Add(ValueItem("fine", {})));
    auto* field = new CKivReferenceItem;
    field->SetDataType(1);
    KivValueStruct fieldKind{};
    fieldKind.dataType = 20; // a field kind, not a value
    field->GetValue().SetFromApiValue(&fieldKind);
    // The value that fails stands behind one that converts, so the empty API list below shows that
    // no half-built form is left over.
    ASSERT_TRUE(list.Add(field));
    EXPECT_FALSE(list.ToApi(CKivPermissionList()));
    EXPECT_EQ(list.GetApiList()->numItems, 0u);
}

TEST(ReferenceListTest, DeleteAtOutsideTheItemsDoesNothing)
{
    CKivReferenceList list;
    ASSERT_TRUE(list.Add(new CKivReferenceItem));
    ASSERT_TRUE(list.InsertAt(0, ValueItem("first", {})));
    // With two items, index 2 is the first one past the end, and -1 lies before the start.
    list.DeleteAt(2);
    list.DeleteAt(-1);
    EXPECT_EQ(list.GetCount(), 2);
    list.DeleteAt(0);
    ASSERT_EQ(list.GetCount(), 1);
    // The value item was inserted in front, so a data type of 0 shows that the plain item is the
    // one left.
    EXPECT_EQ(list.GetAt(0)->GetDataType(), 0u);
    EXPECT_FALSE(list.Add(nullptr));

    // Copies are deep.
    CKivReferenceList copy(list);
    list.GetAt(0)->SetObjectName("changed");
    EXPECT_STREQ(copy.GetAt(0)->GetObjectName(), "");
}

TEST(ReferenceListTest, AnEmptyApiListLeavesTheContainerWithoutReferences)
{
    CKivContainer container;
    // One reference is there beforehand, so a count of zero proves that the import replaces the
    // old ones and that zero items count as success.
    ASSERT_TRUE(container.GetReferenceList().Add(new CKivReferenceItem));
    EXPECT_TRUE(container.SetReferencesFromApi(KivReferenceList{}));
    EXPECT_EQ(container.GetReferenceList().GetCount(), 0);
}

}  // namespace kivreference_test
