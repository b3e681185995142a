#include <cstring>
#include <set>

#include <gtest/gtest.h>

#include "objectmodel/server/kivnamecache.h"

namespace kivnamecache_test {

CKivControlStruct Login(const char* server, const char* user)
{
    CKivControlStruct control{};
    std::strncpy(control.server, server, sizeof control.server - 1);
    std::strncpy(control.user, user, sizeof control.user - 1);
    return control;
}

TEST(NameCacheTest, EachKindAndFormTypeHasAListOfItsOwn)
{
    CKivNameCache cache;
    std::set<const void*> lists;
    for (const KivKeptNameKind kind : {KivKeptNameKind::kActiveLinks, KivKeptNameKind::kFilters,
             KivKeptNameKind::kEscalations, KivKeptNameKind::kMenus, KivKeptNameKind::kDistMaps,
             KivKeptNameKind::kDistPools}) {
        EXPECT_TRUE(lists.insert(&cache.Get(kind)).second);
        EXPECT_FALSE(cache.Get(kind).valid);
    }
    for (const uint32_t type : CKivNameCache::kFormTypes) {
        CKivFormNamePair* pair = cache.GetFormNames(type);
        ASSERT_NE(pair, nullptr) << type;
        EXPECT_EQ(pair->typeCode, type);
        EXPECT_TRUE(lists.insert(pair).second) << type;
    }
    for (const uint32_t type : {0u, 4u, 5u, 7u, 9u, 0x400u}) {
        EXPECT_EQ(cache.GetFormNames(type), nullptr) << type;
    }
    EXPECT_FALSE(cache.HasValid());
}

TEST(NameCacheTest, TheFormNamePairsAnswerTheirQueryUnderTheirLoginOnly)
{
    CKivNameCache cache;
    const CKivControlStruct alpha = Login("alpha", "demo");
    EXPECT_EQ(cache.GetFormNameQuery(alpha), nullptr);

    ASSERT_TRUE(cache.GetFormNames(2)->names.Add(CKivNameType("Form A")));
    ASSERT_TRUE(cache.GetFormNames(2)->names2.Add(CKivNameType("Second A")));
    cache.SetFormNameQuery({true, false, true, 5, 7}, alpha);
    const CKivFormNameQuery* query = cache.GetFormNameQuery(alpha);
    ASSERT_NE(query, nullptr);
    EXPECT_TRUE(query->hidden);
    EXPECT_TRUE(query->withProp);
    EXPECT_EQ(query->changedSince, 5u);
    EXPECT_EQ(query->extra, 7);
    EXPECT_TRUE(cache.HasValid());
    EXPECT_EQ(cache.GetFormNameQuery(Login("alpha", "other")), nullptr);
    EXPECT_EQ(cache.GetFormNameQuery(Login("beta", "demo")), nullptr);

    cache.ClearFormNames();
    EXPECT_EQ(cache.GetFormNameQuery(alpha), nullptr);
    EXPECT_EQ(cache.GetFormNames(2)->names.GetCount(), 0);
    EXPECT_EQ(cache.GetFormNames(2)->names2.GetCount(), 0);
    EXPECT_FALSE(cache.HasValid());
}

TEST(NameCacheTest, AKeptListMakesTheTableValid)
{
    CKivNameCache cache;
    cache.Get(KivKeptNameKind::kDistPools).valid = true;
    EXPECT_TRUE(cache.HasValid());
    // Clearing the form names leaves the kept lists alone.
    cache.ClearFormNames();
    EXPECT_TRUE(cache.HasValid());
}

} // namespace kivnamecache_test
