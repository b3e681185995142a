#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "picker/relatedsearchstate.h"

namespace relatednames_test {

struct CEntryText
{
    uint32_t tag;
    std::string name;
    std::string second;
};

// The list of the entries, kept in text (which must outlive it), as the search keeps one.
CRelatedNames Keep(const std::vector<CEntryText>& entries, std::string& scratch, std::vector<char>& kept)
{
    scratch.clear();
    for (const CEntryText& entry : entries) {
        CRelatedNames::Append(scratch, entry.name, entry.tag, entry.second);
    }
    kept.assign(CRelatedNames::KeptSize(scratch), '\0');
    CRelatedNames::Keep(scratch, kept.data());
    return CRelatedNames(kept.data());
}

std::vector<CEntryText> Read(const CRelatedNames& names)
{
    std::vector<CEntryText> read;
    for (const CRelatedNames::CEntry& entry : names) {
        read.push_back({entry.tag, entry.name, entry.second});
    }
    return read;
}

// Every tag, the small ones kept in a byte and the large ones beside the marks, comes back with
// its name and second text, empty ones and names of high bytes included, in order.
TEST(RelatedNamesTest, EntriesComeBackAsAppendedWhateverTheirTags)
{
    const std::vector<CEntryText> entries = {
        {0, "Form A", ""},
        {3, "", "second"},
        {0xFD, "Menu \xC3\xA9", "x"},
        {0xFE, "\xFF\xFE", ""},
        {0xFF, "Guide", "Server"},
        {0x1FE, "Web", ""},
        {UINT32_MAX, "", ""},
    };
    std::string scratch;
    std::vector<char> kept;
    const CRelatedNames names = Keep(entries, scratch, kept);
    ASSERT_FALSE(names.Empty());
    const std::vector<CEntryText> read = Read(names);
    ASSERT_EQ(read.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(read[i].tag, entries[i].tag) << i;
        EXPECT_EQ(read[i].name, entries[i].name) << i;
        EXPECT_EQ(read[i].second, entries[i].second) << i;
    }
}

TEST(RelatedNamesTest, AnEmptyListHasNoEntriesAndSharesNoName)
{
    const CRelatedNames none;
    EXPECT_TRUE(none.Empty());
    EXPECT_TRUE(Read(none).empty());
    std::string scratch;
    std::vector<char> kept;
    const CRelatedNames one = Keep({{0, "", ""}}, scratch, kept);
    EXPECT_EQ(Read(one).size(), 1u);
    EXPECT_FALSE(none.SharesNameWith(one));
    EXPECT_FALSE(one.SharesNameWith(none));
}

// Names are compared whole, not by their tags or second texts.
TEST(RelatedNamesTest, ListsShareANameOnlyWhenOneIsEqualByteForByte)
{
    std::string scratch;
    std::vector<char> firstKept;
    std::vector<char> secondKept;
    std::vector<char> thirdKept;
    const CRelatedNames first = Keep({{0xFE, "Form A", "B"}, {1, "Form B", ""}}, scratch, firstKept);
    const CRelatedNames second = Keep({{7, "Form C", "Form A"}, {0, "Form B", ""}}, scratch, secondKept);
    const CRelatedNames third = Keep({{0, "Form", ""}, {0xFE, "form a", ""}}, scratch, thirdKept);
    EXPECT_TRUE(first.SharesNameWith(second));
    EXPECT_FALSE(first.SharesNameWith(third));
    EXPECT_FALSE(third.SharesNameWith(second));
}

} // namespace relatednames_test
