/*
 * Checks which record two lookup caches pick when several match. The view cache compares four keys
 * in order and treats an empty third or fourth key of a record as a wildcard; the user cache
 * compares three keys with the last two crossed and breaks ties by a number. Both tests run tables
 * of records and requests through a filled list and then through a copy of it. An empty answer
 * means that nothing matched.
 */
#include "objectmodel/objects/kivactorcache.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace kivactorcache_test {

// The keys stand in the order of the item's constructor. Records are added in table order, which
// matters because it settles ties.
struct ViewRecord
{
    const char* keys[4];
    const char* result;
};

struct ViewCase
{
    const char* what;
    std::vector<ViewRecord> records;
    const char* request[4];
    const char* answer;
};

TEST(KivActorCacheTest, ViewLookupsPreferExactThenLaterWildcards)
{
    // An exact match comes first. Level 2 has an empty fourth key, level 3 an empty third key and
    // level 4 both. For A, B, C, D the record A, B, C, "" therefore beats A, B, "", D in whichever
    // order they were added.
    const std::vector<ViewCase> cases = {
        {"empty list", {}, {"A", "B", "C", "D"}, ""},
        {"level 2 beats an earlier level 4", {{{"A", "B", "", ""}, "R1"}, {{"A", "B", "C", ""}, "R2"}},
            {"A", "B", "C", "D"}, "R2"},
        {"level 2 beats level 3", {{{"A", "B", "", "D"}, "R1"}, {{"A", "B", "C", ""}, "R2"}}, {"A", "B", "C", "D"},
            "R2"},
        {"level 2 beats level 3, either order", {{{"A", "B", "C", ""}, "R2"}, {{"A", "B", "", "D"}, "R1"}},
            {"A", "B", "C", "D"}, "R2"},
        {"of two level-2 records the first wins", {{{"A", "B", "C", ""}, "R1"}, {{"A", "B", "C", ""}, "R2"}},
            {"A", "B", "C", "D"}, "R1"},
        {"an exact record ends the search",
            {{{"A", "B", "C", ""}, "R1"}, {{"A", "B", "C", "D"}, "R2"}, {{"A", "B", "C", "D"}, "R3"}},
            {"A", "B", "C", "D"}, "R2"},
        {"an empty first or second key matches no other value",
            {{{"", "B", "C", "D"}, "R1"}, {{"A", "", "C", "D"}, "R2"}}, {"A", "B", "C", "D"}, ""},
        {"the request's empty keys are values, not wildcards", {{{"A", "B", "C", "D"}, "R1"}}, {"A", "B", "", ""},
            ""},
        {"an empty key asked for matches an empty key", {{{"A", "B", "", "D"}, "R1"}}, {"A", "B", "", "D"}, "R1"},
        {"other third and fourth keys do not match", {{{"A", "B", "X", "Y"}, "R1"}}, {"A", "B", "C", "D"}, ""},
    };
    for (const ViewCase& c : cases) {
        CActorViewCacheList list;
        for (const ViewRecord& r : c.records) {
            // The item is handed to the list and not deleted here.
            auto* item = new CActorViewCacheItem(r.keys[0], r.keys[1], r.keys[2], r.keys[3], r.result);
            ASSERT_TRUE(list.AddItem(item));
        }
        EXPECT_STREQ(list.FindBestMatch(c.request[0], c.request[1], c.request[2], c.request[3]).CStr(), c.answer)
            << c.what;
        // A copy holds records of its own that answer the same.
        CActorViewCacheList copy(list);
        // The source is emptied before the copy is asked, so a copy that merely shared the records
        // would fail.
        list.Free();
        EXPECT_STREQ(copy.FindBestMatch(c.request[0], c.request[1], c.request[2], c.request[3]).CStr(), c.answer)
            << c.what;
    }
}

// The number ranks records of the same match level and is passed on to the item.
struct UserRecord
{
    const char* keys[3];
    const char* result;
    int number;
};

TEST(KivActorCacheTest, UserLookupsCrossTheLaterKeysAndRankByNumber)
{
    // The record's second key is compared with the request's third, and its third with the
    // request's second. Record A, X, "" thus answers request A, Q, X. The level is decided before
    // the number: an exact record with 0 beats a partial one with 99, and ends the search before a
    // later exact one with 50.
    const struct
    {
        const char* what;
        std::vector<UserRecord> records;
        const char* request[3];
        const char* answer;
    } cases[] = {
        {"crossed keys make an exact match", {{{"A", "X", "Y"}, "R1", 0}}, {"A", "Y", "X"}, "R1"},
        {"the natural order is no match", {{{"A", "X", "Y"}, "R1", 0}}, {"A", "X", "Y"}, ""},
        {"the record's second key answers the request's third", {{{"A", "X", ""}, "R1", 0}}, {"A", "Q", "X"}, "R1"},
        {"the better level wins over a larger number", {{{"A", "", ""}, "R1", 9}, {{"A", "X", ""}, "R2", 1}},
            {"A", "Q", "X"}, "R2"},
        {"of one level the larger number wins", {{{"A", "", ""}, "R1", 1}, {{"A", "", ""}, "R2", 5}},
            {"A", "Q", "X"}, "R2"},
        {"of one level and number the first wins", {{{"A", "", ""}, "R1", 5}, {{"A", "", ""}, "R2", 5}},
            {"A", "Q", "X"}, "R1"},
        {"an exact record wins whatever its number",
            {{{"A", "X", ""}, "R1", 99}, {{"A", "X", "Q"}, "R2", 0}, {{"A", "X", "Q"}, "R3", 50}}, {"A", "Q", "X"},
            "R2"},
        {"the first key must be equal", {{{"B", "", ""}, "R1", 0}}, {"A", "Q", "X"}, ""},
    };
    for (const auto& c : cases) {
        CUserActorCacheList list;
        for (const UserRecord& r : c.records) {
            // The last argument plays no part in the answers.
            auto* item = new CUserActorCacheItem(r.keys[0], r.keys[1], r.keys[2], r.result, r.number, "unused");
            ASSERT_TRUE(list.AddItem(item));
        }
        EXPECT_STREQ(list.FindBestMatch(c.request[0], c.request[1], c.request[2]).CStr(), c.answer) << c.what;
        CUserActorCacheList copy;
        // Here the copy is made by assignment, where the view test uses the copy constructor.
        copy = list;
        EXPECT_STREQ(copy.FindBestMatch(c.request[0], c.request[1], c.request[2]).CStr(), c.answer) << c.what;
    }
}

}  // namespace kivactorcache_test
