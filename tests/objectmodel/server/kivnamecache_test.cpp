/*
 * Tests the table of kept name lists and form name pairs, and the sorting of name lists from the
 * API. The table tests start from a fresh CKivNameCache and check which lists exist, when the
 * table counts as valid and which login a stored query answers. The sorting test fills name slots,
 * runs SortApiNames under a chosen collation and compares the resulting order. That collation is a
 * setting outside the list, so the helper restores the previous one.
 */
#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objectmodel/server/kivnamecache.h"
#include "platform/ncmn/mbstring.h"

namespace kivnamecache_test {

CKivControlStruct Login(const char* server, const char* user)
{
    // The struct starts zeroed and one byte less than each field's size is copied, so both texts
    // stay terminated even if strncpy cuts them.
    CKivControlStruct control{};
    std::strncpy(control.server, server, sizeof control.server - 1);
    std::strncpy(control.user, user, sizeof control.user - 1);
    return control;
}

TEST(NameCacheTest, EachKindAndFormTypeHasAListOfItsOwn)
{
    CKivNameCache cache;
    // Collects the addresses of the lists; an insert that fails means that two kinds or types
    // share one.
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
    // These codes have no pair and give null, so a caller with an arbitrary code has to test the
    // result.
    for (const uint32_t type : {0u, 4u, 5u, 7u, 9u, 0x400u}) {
        EXPECT_EQ(cache.GetFormNames(type), nullptr) << type;
    }
    // Fetching the lists and pairs above has not made anything valid.
    EXPECT_FALSE(cache.HasValid());
}

TEST(NameCacheTest, TheFormNamePairsAnswerTheirQueryUnderTheirLoginOnly)
{
    CKivNameCache cache;
    const CKivControlStruct alpha = Login("alpha", "demo");
    EXPECT_EQ(cache.GetFormNameQuery(alpha), nullptr);

    ASSERT_TRUE(cache.GetFormNames(2)->names.Add(CKivNameType("Form A")));
    ASSERT_TRUE(cache.GetFormNames(2)->names2.Add(CKivNameType("Second A")));
    // Stores the query together with its login. Server and user both have to match afterwards:
    // "alpha" with another user gets null, and so does "demo" on another server.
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

    // Empties both name lists and forgets the query, but the pair itself remains and can still be
    // fetched.
    cache.ClearFormNames();
    EXPECT_EQ(cache.GetFormNameQuery(alpha), nullptr);
    EXPECT_EQ(cache.GetFormNames(2)->names.GetCount(), 0);
    EXPECT_EQ(cache.GetFormNames(2)->names2.GetCount(), 0);
    EXPECT_FALSE(cache.HasValid());
}

TEST(NameCacheTest, AKeptListMakesTheTableValid)
{
    CKivNameCache cache;
    // One valid flag is enough, with no form name query stored.
    cache.Get(KivKeptNameKind::kDistPools).valid = true;
    EXPECT_TRUE(cache.HasValid());
    // Clearing the form names leaves the kept lists alone.
    cache.ClearFormNames();
    EXPECT_TRUE(cache.HasValid());
}

// Sorts the names as an API list of name slots under the collation and reads them back, in
// lower case when fold is set (names the collation holds equal may then stand in either order).
std::vector<std::string> SortedSlots(const std::vector<std::string>& names, MbCollation collation, bool fold)
{
    std::vector<KivNameType> slots(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Clears the whole slot, so no leftover bytes stand behind the name. The strcpy does not
        // check the length, so the names in the cases have to fit a slot.
        std::memset(slots[i], 0, sizeof slots[i]);
        std::strcpy(slots[i], names[i].c_str());
    }
    // The list points into slots, so the sort reorders the vector's own elements and the result
    // can be read from there.
    KivNameList list{static_cast<uint32_t>(slots.size()), slots.data()};
    // Returns the collation that was in force, which goes back right after the sort so that later
    // tests are not affected.
    const MbCollation before = mbsetcollation(collation);
    SortApiNames(list);
    mbsetcollation(before);
    std::vector<std::string> sorted(slots.begin(), slots.end());
    for (std::string& name : sorted) {
        for (char& c : name) {
            // tolower is undefined for negative values other than EOF, hence the cast to unsigned
            // char first.
            c = fold ? static_cast<char>(std::tolower(static_cast<unsigned char>(c))) : c;
        }
    }
    return sorted;
}

TEST(NameCacheTest, ApiNamesAreSortedByTheUsersCollation)
{
    using Names = std::vector<std::string>;
    struct Case
    {
        const char* label;
        MbCollation collation;
        Names names;
        Names sorted;
    };
    // In byte order "B" (66) stands before "a" (97), so the first mbstricmp case is already sorted
    // by bytes and still has to be turned round.
    const Case cases[] = {
        {"in order stays", nullptr, {"a", "b", "c"}, {"a", "b", "c"}},
        {"reversed", nullptr, {"c", "b", "a"}, {"a", "b", "c"}},
        {"out of order only at the end", nullptr, {"a", "b", "d", "c"}, {"a", "b", "c", "d"}},
        {"one name", nullptr, {"z"}, {"z"}},
        // Case-blind: the expected names are in lower case.
        {"in byte order, not in the collation's", mbstricmp, {"B", "a"}, {"a", "b"}},
        {"names held equal are sorted with the rest", mbstricmp, {"b", "a", "B", "A"}, {"a", "a", "b", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(SortedSlots(c.names, c.collation, c.collation == mbstricmp), c.sorted);
    }
}

} // namespace kivnamecache_test
