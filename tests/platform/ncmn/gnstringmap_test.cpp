#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ncmn/gnalloc.h"
#include "platform/ncmn/gnarena.h"
#include "platform/ncmn/gnstringmap.h"

namespace gnstringmap_test {

// Makes the nth allocation through the run-time's gate from now fail (0: none), and counts
// the allocations asked for; the gate in force before is put back at the end.
class CFailingGate {
public:
    CFailingGate() : m_previous(GNSetAllocationGate(&Allow)) { Arm(0); }
    ~CFailingGate() { GNSetAllocationGate(m_previous); }
    CFailingGate(const CFailingGate&) = delete;
    CFailingGate& operator=(const CFailingGate&) = delete;

    static void Arm(std::size_t nth)
    {
        s_left = nth;
        s_failed = false;
    }
    static bool Failed() { return s_failed; }

private:
    static bool Allow()
    {
        if (s_left == 0 || --s_left != 0)
            return true;
        s_failed = true;
        return false;
    }

    static inline std::size_t s_left = 0;
    static inline bool s_failed = false;
    const GNAllocationGate m_previous;
};

// A value that counts the live ones, so that a test sees each destroyed once.
struct CCounted {
    CCounted() { ++s_live; }
    ~CCounted() { --s_live; }
    CCounted(const CCounted&) = delete;
    CCounted& operator=(const CCounted&) = delete;
    std::string text;
    static inline int s_live = 0;
};

TEST(CGNArena, HandsOutAlignedZeroedBytesAndTextsThatStay)
{
    CGNArena arena;
    EXPECT_EQ(arena.GetBlockBytes(), 0u);
    std::vector<const char*> texts;
    // Far more than one block, with requests of every alignment and one larger than a block.
    for (int i = 0; i < 2000; ++i) {
        const std::size_t align = std::size_t{1} << (i % 5);
        auto* bytes = static_cast<unsigned char*>(arena.Allocate(static_cast<std::size_t>(i % 37), align));
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bytes) % align, 0u);
        for (int j = 0; j < i % 37; ++j)
            ASSERT_EQ(bytes[j], 0) << i;
        texts.push_back(arena.Keep("text " + std::to_string(i)));
    }
    const std::string large(20000, 'x');
    const char* kept = arena.Keep(large);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept, large);
    for (int i = 0; i < 2000; ++i)
        ASSERT_STREQ(texts[static_cast<std::size_t>(i)], ("text " + std::to_string(i)).c_str());
    EXPECT_STREQ(arena.Keep(std::string_view()), "");
    // An alignment that is no power of two, or larger than any request can need, is refused.
    EXPECT_EQ(arena.Allocate(8, 3), nullptr);
    EXPECT_EQ(arena.Allocate(8, 2 * alignof(std::max_align_t)), nullptr);
    EXPECT_GT(arena.GetBlockBytes(), large.size());
    arena.Clear();
    EXPECT_EQ(arena.GetBlockBytes(), 0u);
    EXPECT_STREQ(arena.Keep("again"), "again");
}

TEST(CGNArena, ARequestThatCannotBeMetIsNullAndTheArenaGoesOn)
{
    CFailingGate gate;
    CGNArena arena;
    CFailingGate::Arm(1);
    EXPECT_EQ(arena.Keep("first"), nullptr);
    EXPECT_TRUE(CFailingGate::Failed());
    EXPECT_EQ(arena.GetBlockBytes(), 0u);
    EXPECT_STREQ(arena.Keep("second"), "second");
    // A request whose size overflows with the block's header.
    EXPECT_EQ(arena.Allocate(static_cast<std::size_t>(-1) - 4, 1), nullptr);
}

TEST(CGNStringMap, FindsInsertsAndErasesByText)
{
    CGNStringMap<int> map;
    EXPECT_EQ(map.Find("none"), nullptr);
    EXPECT_FALSE(map.Erase("none"));
    // Keys that differ only past a terminator, in case or by a prefix are different keys.
    const std::string_view keys[] = {"", "a", "A", "ab", std::string_view("a\0b", 3), std::string_view("a\0c", 3)};
    for (int i = 0; i < 6; ++i) {
        const auto [value, made] = map.Insert(keys[i]);
        ASSERT_NE(value, nullptr);
        EXPECT_TRUE(made);
        *value = i;
    }
    for (int i = 0; i < 6; ++i) {
        const auto [value, made] = map.Insert(keys[i]);
        EXPECT_FALSE(made);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(*value, i);
        EXPECT_EQ(map.Find(keys[i]), value);
    }
    EXPECT_EQ(map.GetCount(), 6u);
    std::map<std::string, int> visited;
    map.ForEach([&](std::string_view key, int value) { visited[std::string(key)] = value; });
    EXPECT_EQ(visited.size(), 6u);
    EXPECT_EQ(visited[std::string(keys[5])], 5);
}

// Many keys, erased in every order against a reference: each lookup agrees with it, and every
// value keeps its address while its key is held.
TEST(CGNStringMap, AgreesWithAReferenceThroughGrowthAndErasure)
{
    CGNStringMap<std::size_t> map;
    std::map<std::string, std::size_t*> reference;
    for (std::size_t i = 0; i < 5000; ++i) {
        const std::string key = "key " + std::to_string(i * 7919 % 5000);
        const auto [value, made] = map.Insert(key);
        ASSERT_NE(value, nullptr);
        ASSERT_TRUE(made);
        *value = i;
        reference[key] = value;
        // Erase every third key as it goes, so that erasure runs at every fill of the table.
        if (i % 3 == 0) {
            ASSERT_TRUE(map.Erase(key));
            reference.erase(key);
        }
    }
    ASSERT_EQ(map.GetCount(), reference.size());
    for (const auto& [key, value] : reference) {
        ASSERT_EQ(map.Find(key), value) << key;
    }
    for (std::size_t i = 0; i < 5000; ++i) {
        const std::string key = "key " + std::to_string(i);
        const bool held = reference.count(key) != 0;
        EXPECT_EQ(map.Find(key) != nullptr, held) << key;
        EXPECT_EQ(map.Erase(key), held) << key;
    }
    EXPECT_EQ(map.GetCount(), 0u);
}

TEST(CGNStringMap, ValuesAreDestroyedOnceByEraseClearOrTheMapsEnd)
{
    {
        CGNStringMap<CCounted> map;
        for (int i = 0; i < 100; ++i) {
            CCounted* value = map.Insert(std::to_string(i)).first;
            ASSERT_NE(value, nullptr);
            value->text = std::string(40, 'v');
        }
        EXPECT_EQ(CCounted::s_live, 100);
        EXPECT_TRUE(map.Erase("7"));
        EXPECT_EQ(CCounted::s_live, 99);
        map.Clear();
        EXPECT_EQ(CCounted::s_live, 0);
        EXPECT_EQ(map.Find("8"), nullptr);
        ASSERT_NE(map.Insert("after").first, nullptr);
    }
    EXPECT_EQ(CCounted::s_live, 0);
}

// Keys far longer than a block of entries, among short ones: each long key's entry has a
// block of its own, and every key is found with its value, through erasure and the moving of
// the held entries into fresh blocks, and visited once.
TEST(CGNStringMap, LongKeysAmongShortOnesKeepTheirValuesThroughErasure)
{
    const std::size_t lengths[] = {0, 1, 200, 239, 240, 241, 248, 300, 4000, 33000, 70000};
    CGNStringMap<std::size_t> map;
    std::map<std::string, std::size_t> reference;
    for (std::size_t round = 0; round < 3; ++round) {
        for (std::size_t i = 0; i < 400; ++i) {
            const std::size_t length = i % 4 == 0 ? lengths[(i / 4 + round) % std::size(lengths)] : i % 13;
            std::string key(length, static_cast<char>('a' + (i + round) % 26));
            key += std::to_string(round * 1000 + i);
            const auto [value, made] = map.Insert(key);
            ASSERT_NE(value, nullptr) << key.size();
            ASSERT_TRUE(made);
            *value = round * 1000 + i;
            reference[key] = *value;
        }
        // Most of the keys go, the long ones among them, so that the rest are moved.
        std::size_t n = 0;
        for (auto it = reference.begin(); it != reference.end();) {
            if (++n % 5 != 0) {
                ASSERT_TRUE(map.Erase(it->first));
                it = reference.erase(it);
            } else {
                ++it;
            }
        }
        ASSERT_EQ(map.GetCount(), reference.size());
        for (const auto& [key, number] : reference) {
            const std::size_t* value = map.Find(key);
            ASSERT_NE(value, nullptr) << round << " " << key.size();
            EXPECT_EQ(*value, number);
        }
    }
    std::size_t visited = 0;
    map.ForEach([&](std::string_view key, std::size_t value) {
        ++visited;
        const auto it = reference.find(std::string(key));
        ASSERT_NE(it, reference.end());
        EXPECT_EQ(value, it->second);
    });
    EXPECT_EQ(visited, reference.size());
}

// Each allocation of a run of insertions fails in turn: the insertion it belongs to answers
// null and leaves the map as it was, and every other key is held as ever.
TEST(CGNStringMap, EveryAllocationFailingInTurnLosesOnlyItsInsertion)
{
    CFailingGate gate;
    bool allPassed = false;
    for (std::size_t nth = 1; !allPassed; ++nth) {
        ASSERT_LT(nth, 1000u);
        CGNStringMap<CCounted> map;
        CFailingGate::Arm(nth);
        std::vector<std::string> held;
        for (int i = 0; i < 200; ++i) {
            const std::string key(static_cast<std::size_t>(i % 50 + 1), static_cast<char>('a' + i % 26));
            const std::string unique = key + std::to_string(i);
            const auto [value, made] = map.Insert(unique);
            if (value == nullptr) {
                EXPECT_FALSE(made);
                EXPECT_EQ(map.Find(unique), nullptr);
                continue;
            }
            value->text = unique;
            held.push_back(unique);
        }
        allPassed = !CFailingGate::Failed();
        EXPECT_EQ(map.GetCount(), held.size());
        EXPECT_EQ(held.size(), allPassed ? 200u : 199u) << nth;
        for (const std::string& key : held) {
            const CCounted* value = map.Find(key);
            ASSERT_NE(value, nullptr) << nth << " " << key;
            EXPECT_EQ(value->text, key);
        }
        CFailingGate::Arm(0);
    }
    EXPECT_EQ(CCounted::s_live, 0);
}

// Erasing and adding in turn, as a list does that takes its last item away and adds another:
// the memory stays in proportion to what is held, and the values held keep their contents.
TEST(CGNStringMap, ErasingAndAddingInTurnKeepsTheMemoryInProportionToWhatIsHeld)
{
    CGNStringMap<std::size_t> map;
    for (std::size_t i = 0; i < 10; ++i) {
        std::size_t* value = map.Insert("held " + std::to_string(i)).first;
        ASSERT_NE(value, nullptr);
        *value = i;
    }
    const std::size_t before = map.GetArenaBytes();
    for (std::size_t i = 0; i < 100000; ++i) {
        const std::string key = "passing item of a long name " + std::to_string(i);
        const auto [value, made] = map.Insert(key);
        ASSERT_TRUE(made);
        ASSERT_NE(value, nullptr);
        *value = i;
        ASSERT_TRUE(map.Erase(key));
        ASSERT_LE(map.GetArenaBytes(), before + 4096) << i;
    }
    for (std::size_t i = 0; i < 10; ++i) {
        const std::size_t* value = map.Find("held " + std::to_string(i));
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(*value, i);
    }
    // A value that cannot be moved without throwing is never moved: its place stays.
    CGNStringMap<CCounted> fixed;
    CCounted* kept = fixed.Insert("kept").first;
    ASSERT_NE(kept, nullptr);
    kept->text = "kept";
    for (int i = 0; i < 2000; ++i) {
        const std::string key = "passing " + std::to_string(i);
        ASSERT_NE(fixed.Insert(key).first, nullptr);
        ASSERT_TRUE(fixed.Erase(key));
    }
    EXPECT_EQ(fixed.Find("kept"), kept);
    EXPECT_EQ(kept->text, "kept");
}

// Each allocation of a run of additions and erasures fails in turn, the reclaiming of the
// erased keys' bytes among them: every key held is found with its value.
TEST(CGNStringMap, EveryAllocationFailingInTurnWhileErasingKeepsTheKeysHeld)
{
    CFailingGate gate;
    bool allPassed = false;
    for (std::size_t nth = 1; !allPassed; ++nth) {
        ASSERT_LT(nth, 1000u);
        CGNStringMap<std::size_t> map;
        std::map<std::string, std::size_t> reference;
        CFailingGate::Arm(nth);
        for (std::size_t i = 0; i < 600; ++i) {
            const std::string key = std::string(i % 40 + 1, static_cast<char>('a' + i % 26)) + std::to_string(i);
            const auto [value, made] = map.Insert(key);
            if (value != nullptr) {
                *value = i;
                reference[key] = i;
            }
            // Keep about twenty keys, the oldest erased first.
            while (reference.size() > 20) {
                const auto oldest = std::min_element(reference.begin(), reference.end(),
                    [](const auto& a, const auto& b) { return a.second < b.second; });
                ASSERT_TRUE(map.Erase(oldest->first));
                reference.erase(oldest);
            }
        }
        allPassed = !CFailingGate::Failed();
        CFailingGate::Arm(0);
        ASSERT_EQ(map.GetCount(), reference.size()) << nth;
        for (const auto& [key, number] : reference) {
            const std::size_t* value = map.Find(key);
            ASSERT_NE(value, nullptr) << nth << " " << key;
            EXPECT_EQ(*value, number);
        }
    }
}

}  // namespace gnstringmap_test
