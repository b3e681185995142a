// Field lists: the owning list of a form's fields and the lists that point into it.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objectmodel/definitions/kvfatt.h"
#include "objectmodel/definitions/kvffield.h"
#include "objectmodel/definitions/kvffieldlist.h"
#include "objectmodel/definitions/kvftable.h"

namespace kvffieldlist_test {

// A field that records the walk and can stop it.
class CLinkProbe : public CKivDataField
{
public:
    CLinkProbe(std::vector<uint32_t>* visits, bool answer) : m_visits(visits), m_answer(answer) {}
    CKivBaseField* Clone() const override { return new CLinkProbe(*this); }
    bool LinkToFieldList(CKivBaseFieldList*, void*) override
    {
        m_visits->push_back(GetFieldId());
        return m_answer;
    }

private:
    std::vector<uint32_t>* m_visits;
    bool m_answer;
};

CKivColumnField Column(uint32_t id, uint32_t parent)
{
    CKivColumnField column;
    column.SetId(id);
    column.SetParentId(parent);
    return column;
}

TEST(FieldList, HoldsIndependentClones)
{
    CKivDataField field;
    field.SetId(536870913);
    field.SetName("first");
    CKivBaseFieldList list;
    ASSERT_TRUE(list.AddItem(&field));
    ASSERT_TRUE(list.AddItem(&field));
    list.GetAt(0)->SetName("changed");
    field.SetName("caller's");
    EXPECT_STREQ(list.GetAt(0)->GetName(), "changed");
    EXPECT_STREQ(list.GetAt(1)->GetName(), "first");
    EXPECT_EQ(list.FindById(536870913), list.GetAt(0));
    EXPECT_EQ(list.FindById(2), nullptr);
    EXPECT_FALSE(list.AddItem(nullptr));

    CKivBaseFieldList copy(list);
    EXPECT_NE(copy.GetAt(0), list.GetAt(0));
    EXPECT_STREQ(copy.GetAt(0)->GetName(), "changed");

    list.DeleteItem(-1);
    list.DeleteItem(2);
    EXPECT_EQ(list.GetCount(), 2);
    list.DeleteItem(0);
    EXPECT_STREQ(list.GetAt(0)->GetName(), "first");
}

TEST(FieldList, DetachedFieldsBelongToWhoeverHoldsThem)
{
    CKivDataField field;
    auto list = std::make_unique<CKivBaseFieldList>();
    EXPECT_TRUE(list->AddItem(&field));
    std::unique_ptr<CKivBaseField> held(list->GetAt(0));
    list->DetachAll();
    list.reset();
    held->SetName("still alive");
    EXPECT_STREQ(held->GetName(), "still alive");
}

TEST(FieldList, LinkAllStopsAtTheFirstFieldThatRefuses)
{
    std::vector<uint32_t> visits;
    CKivBaseFieldList list;
    EXPECT_TRUE(list.LinkAll(nullptr));
    for (uint32_t id : {1u, 2u, 3u}) {
        CLinkProbe probe(&visits, id != 2);
        probe.SetId(id);
        EXPECT_TRUE(list.AddItem(&probe));
    }
    EXPECT_FALSE(list.LinkAll(nullptr));
    EXPECT_EQ(visits, (std::vector<uint32_t>{1, 2}));
}

TEST(FieldList, TablesLinkTheirOwnColumnsInListOrder)
{
    CKivTableField table;
    table.SetId(100);
    CKivBaseFieldList list;
    EXPECT_TRUE(list.AddItem(&table));
    for (const CKivColumnField& column : {Column(103, 100), Column(101, 200), Column(102, 100)}) {
        EXPECT_TRUE(list.AddItem(&column));
    }
    ASSERT_TRUE(list.LinkAll(nullptr));
    ASSERT_TRUE(list.LinkAll(nullptr));
    CKivColumnFieldPtrList& columns = list.GetAt(0)->AsTableField()->GetColumns();
    ASSERT_EQ(columns.GetCount(), 2);
    EXPECT_EQ(columns.GetAt(0)->GetFieldId(), 103u);
    EXPECT_EQ(columns.GetAt(1)->GetFieldId(), 102u);

    // The column list points into the field list and leaves its fields alive.
    {
        CKivColumnFieldPtrList pointers;
        EXPECT_TRUE(pointers.AddItem(columns.GetAt(0)));
    }
    EXPECT_EQ(list.GetAt(1)->GetFieldId(), 103u);

    // A clone of the table links anew in the list it is put into.
    std::unique_ptr<CKivBaseField> clone(list.GetAt(0)->Clone());
    EXPECT_EQ(clone->AsTableField()->GetColumns().GetCount(), 0);
}

// Freeing looks at the fields a few places on: a long list of every class, with short and long
// help texts and an empty slot among them, is freed whole and can be filled again.
TEST(FieldList, FreeingALongListReleasesEveryField)
{
    CKivBaseFieldList list;
    for (int i = 0; i < 40; ++i) {
        CKivBaseField* field = CreateFieldOfKind(1 + i % 23);
        ASSERT_NE(field, nullptr);
        field->SetHelpText(CGNString(i % 2 == 0 ? "short" : std::string(300, 'h').c_str()));
        ASSERT_TRUE(list.Adopt(field));
        if (i == 30) {
            ASSERT_TRUE(static_cast<CGNList&>(list).AddItem(nullptr));
        }
    }
    list.Free();
    EXPECT_EQ(list.GetCount(), 0);
    ASSERT_TRUE(list.Adopt(CreateFieldOfKind(KIV_FIELD_CHAR)));
    EXPECT_EQ(list.GetCount(), 1);
}

}  // namespace kvffieldlist_test
