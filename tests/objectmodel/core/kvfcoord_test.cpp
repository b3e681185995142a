/*
 * Tests a list of 32-bit points that can be read as a rectangle, a line or a box, moved as a
 * whole, and written to or read from backslash-separated text. Expected points are written as
 * plain pairs: one helper builds a list from them and another turns a list back into them for
 * comparison. The shape getters return false when the points do not form the shape, and the text
 * reader moves the caller's cursor only when it succeeds.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "objectmodel/core/kvfcoord.h"
#include "platform/ncmn/gnassert.h"

namespace kvfcoord_test {

using Points = std::vector<std::pair<int32_t, int32_t>>;

// Pairs are used because they have the equality that EXPECT_EQ needs.
Points PointsOf(const CKivCoordList& list)
{
    Points points;
    for (uint32_t i = 0; i < list.GetCount(); ++i) {
        points.emplace_back(list.GetPoints()[i].x, list.GetPoints()[i].y);
    }
    return points;
}

// The raw array dies when this returns, so the tests rely on the list holding its own copy of the
// points.
CKivCoordList MakeList(const Points& points)
{
    std::vector<KivCoordStruct> raw;
    for (const auto& [x, y] : points) {
        raw.push_back({x, y});
    }
    return CKivCoordList(KivCoordList{static_cast<uint32_t>(raw.size()), raw.data()});
}

TEST(KivCoordListTest, RectanglesKeepTheirCornerAndExtent)
{
    CKivCoordList list;
    int32_t x, y, w, h;
    ASSERT_TRUE(list.SetRect(10, 10, 20, 100));
    EXPECT_EQ(PointsOf(list), (Points{{10, 10}, {30, 110}}));
    ASSERT_TRUE(list.GetRect(x, y, w, h));
    EXPECT_EQ(std::vector<int32_t>({x, y, w, h}), std::vector<int32_t>({10, 10, 20, 100}));

    // An extent of -1 by -1 means a lone point: one point is stored, and a list of one point reads
    // back with -1 for both extents.
    ASSERT_TRUE(list.SetRect(5, 5, -1, -1));
    EXPECT_EQ(PointsOf(list), (Points{{5, 5}}));
    ASSERT_TRUE(list.GetRect(x, y, w, h));
    EXPECT_EQ(std::vector<int32_t>({x, y, w, h}), std::vector<int32_t>({5, 5, -1, -1}));

    // A second corner above and left of the first still gives a positive extent.
    list = MakeList({{30, 40}, {10, 20}});
    ASSERT_TRUE(list.GetRect(x, y, w, h));
    // The corner stays the first point, 30,40, and is not moved to the smaller one; the extents
    // are the distances |10 - 30| = 20 and |20 - 40| = 20.
    EXPECT_EQ(std::vector<int32_t>({x, y, w, h}), std::vector<int32_t>({30, 40, 20, 20}));
    EXPECT_FALSE(MakeList({}).GetRect(x, y, w, h));
    EXPECT_FALSE(MakeList({{1, 1}, {2, 2}, {3, 3}}).GetRect(x, y, w, h));
}

TEST(KivCoordListTest, LinesLieOnOneAxis)
{
    struct Case
    {
        Points points;
        bool found;
        int32_t x, y, length;
        bool vertical;
    };
    const Case cases[] = {
        {{{0, 0}, {3, 4}}, false, 0, 0, 0, false},
        {{{0, 5}, {0, 1}}, true, 0, 1, 4, true},
        {{{9, 2}, {4, 2}}, true, 4, 2, 5, false},
        {{{1, 1}}, false, 0, 0, 0, false},
    };
    // A found line starts at its smaller end whichever way its points run: 0,5 to 0,1 gives the
    // start 0,1, length 4 and vertical. A slanted pair or a single point is no line, and the
    // output values are then not compared.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.points));
        int32_t x = 0, y = 0, length = 0;
        bool vertical = false;
        ASSERT_EQ(MakeList(c.points).GetLine(x, y, length, vertical), c.found);
        if (c.found) {
            EXPECT_EQ(std::vector<int32_t>({x, y, length}), std::vector<int32_t>({c.x, c.y, c.length}));
            EXPECT_EQ(vertical, c.vertical);
        }
    }

    CKivCoordList list;
    ASSERT_TRUE(list.SetLine(2, 3, 7, true));
    EXPECT_EQ(PointsOf(list), (Points{{2, 3}, {2, 10}}));
    ASSERT_TRUE(list.SetLine(2, 3, 7, false));
    EXPECT_EQ(PointsOf(list), (Points{{2, 3}, {9, 3}}));
}

TEST(KivCoordListTest, BoxesAreFourAxisAlignedCorners)
{
    CKivCoordList list;
    ASSERT_TRUE(list.SetBox(1, 2, 30, 40));
    // The corners run around the box from x,y: first along the width to 1 + 30 = 31, then along
    // the height to 2 + 40 = 42, then back to x.
    EXPECT_EQ(PointsOf(list), (Points{{1, 2}, {31, 2}, {31, 42}, {1, 42}}));
    int32_t x, y, w, h;
    ASSERT_TRUE(list.GetBox(x, y, w, h));
    EXPECT_EQ(std::vector<int32_t>({x, y, w, h}), std::vector<int32_t>({1, 2, 30, 40}));

    EXPECT_FALSE(MakeList({{0, 0}, {0, 0}, {0, 5}, {0, 5}}).GetBox(x, y, w, h)) << "no width";
    EXPECT_FALSE(MakeList({{0, 0}, {5, 0}, {5, 0}, {0, 0}}).GetBox(x, y, w, h)) << "no height";
    EXPECT_FALSE(MakeList({{0, 0}, {5, 1}, {5, 5}, {0, 5}}).GetBox(x, y, w, h)) << "slanted side";
    EXPECT_FALSE(MakeList({{0, 0}, {5, 0}, {5, 5}}).GetBox(x, y, w, h));
}

TEST(KivCoordListTest, MovesAndOffsetsPoints)
{
    CKivCoordList list = MakeList({{30, 40}, {10, 20}});
    ASSERT_TRUE(list.MoveTo(100, 100));
    // The extent is kept, not the direction between the points. The list reads as a rectangle at
    // 30,40 of 20 by 20, so the second point lands at 120,120, where a plain shift by 70,60 would
    // put it at 80,80.
    EXPECT_EQ(PointsOf(list), (Points{{100, 100}, {120, 120}}));

    list.Offset(-100, 5);
    EXPECT_EQ(PointsOf(list), (Points{{0, 105}, {20, 125}}));
    // Sums wrap in 32 bits instead of overflowing.
    list.Offset(INT32_MAX, 0);
    // The second x was 20 after the first offset; INT32_MAX + 1 wraps to INT32_MIN, and the other
    // 19 are added to that.
    EXPECT_EQ(list.GetPoints()[1].x, INT32_MIN + 19);

    CKivCoordList single = MakeList({{1, 2}});
    ASSERT_TRUE(single.MoveTo(7, 8));
    EXPECT_EQ(PointsOf(single), (Points{{7, 8}}));
    ASSERT_TRUE(single.SetFirstPoint(3, 4));
    int32_t x, y;
    ASSERT_TRUE(single.GetFirstPoint(x, y));
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(3, 4));

    CKivCoordList empty;
    EXPECT_FALSE(empty.MoveTo(1, 1));
    EXPECT_FALSE(empty.SetFirstPoint(1, 1));
    EXPECT_FALSE(empty.GetFirstPoint(x, y));
    EXPECT_EQ(empty.GetPoint(0), nullptr);
    EXPECT_EQ(single.GetPoint(-1), nullptr);
    EXPECT_EQ(single.GetPoint(1), nullptr);
}

TEST(KivCoordListTest, CopiesOwnTheirPoints)
{
    CKivCoordList list = MakeList({{1, 2}, {3, 4}});
    CKivCoordList copy(list);
    CKivCoordList assigned;
    assigned = list;
    // Assigning a list to itself must not free or lose the points it is about to copy.
    assigned = assigned;
    list.Offset(1, 1);
    EXPECT_EQ(PointsOf(copy), (Points{{1, 2}, {3, 4}}));
    EXPECT_TRUE(copy == assigned);
    EXPECT_FALSE(copy == list);

    KivCoordList api{};
    ASSERT_TRUE(copy.CopyTo(&api));
    // The API struct points at the list's own array, not at a duplicate, so it may be used only as
    // long as the list keeps that array.
    EXPECT_EQ(api.coords, copy.GetPoints());
    EXPECT_EQ(copy.GetApiList()->numItems, 2u);

    // A count without points carries nothing.
    CKivCoordList hollow(KivCoordList{3, nullptr});
    EXPECT_EQ(hollow.GetCount(), 0u);
}

TEST(KivCoordListTest, EncodedTextRoundTrips)
{
    const std::pair<Points, std::string> cases[] = {
        {{}, "0\\\\"},
        {{{10, 20}}, "1\\10\\20\\"},
        {{{1, 2}, {-3, 4}, {INT32_MAX, INT32_MIN}}, "3\\1\\2\\-3\\4\\2147483647\\-2147483648\\"},
    };
    for (const auto& [points, text] : cases) {
        SCOPED_TRACE(text);
        CKivCoordList list = MakeList(points);
        EXPECT_EQ(std::string(list.GetEncodedText()), text);

        // The added bytes show that reading stops right after the last backslash; for the empty
        // list that means after both backslashes behind the 0.
        std::string buffer = text + "rest";
        char* cursor = buffer.data();
        // The list starts with a point, so the case without points also shows that reading
        // replaces the old content.
        CKivCoordList read = MakeList({{9, 9}});
        ASSERT_TRUE(read.ReadText(&cursor));
        EXPECT_EQ(PointsOf(read), points);
        EXPECT_STREQ(cursor, "rest");
    }
}

TEST(KivCoordListTest, MalformedTextIsRefusedWithoutMovingTheCursor)
{
    const char* const cases[] = {
        "",                                 // no count
        "2",                                // no backslash after the count
        "-1\\1\\2\\",                       // negative count
        "3\\1\\2\\3\\4\\",                  // more points than the text holds
        "2147483648\\1\\2\\",               // count beyond 32 bits
        "99999999999999999999\\1\\2\\",     // count beyond any range
        "1000000\\1\\2\\",                  // huge count, short text
        "2\\1\\2\\3\\4",                    // last point without its backslash
    };
    // Taken before the loop, because the counter may already hold reports from elsewhere; only its
    // growth matters.
    const int reports = CGNAssert::Instance()->GetReportCount();
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        std::string buffer = text;
        char* cursor = buffer.data();
        CKivCoordList list;
        EXPECT_FALSE(list.ReadText(&cursor));
        EXPECT_EQ(cursor, buffer.data());
    }
    // Bad counts are refused before anything is allocated for them.
    EXPECT_EQ(CGNAssert::Instance()->GetReportCount(), reports);
    CKivCoordList list;
    EXPECT_FALSE(list.ReadText(nullptr));
}

}  // namespace kvfcoord_test
