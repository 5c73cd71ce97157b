// The constant-time category and fold lookups against their definition: range
// row first, then the character table row, else unassigned; the fold is the
// row's lower-case mapping or the code point itself. Checked for every code
// point, for the values above U+10FFFF that decoding can give, and against
// the data file itself.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "unicode/ucd.h"
#include "unicode/ucd_data_files.h"

namespace {

using namespace zun;

// The row-by-row definition, scanning like the plainest reader would.
struct Reference {
    // The category word as stored in the tables, or UCD_UNASSIGNED when no row covers the code
    // point.
    uint32_t category;
    uint32_t fold;
    // True when a range row or a character row covers the code point. It is kept apart from the
    // category because ucdIsBase depends on being listed.
    bool listed;
};

Reference referenceLookup(uint32_t cp) {
    // Range rows carry no case mapping, so a code point inside one folds to itself.
    for (const UcdRange& r : ucdRanges)
        if (cp >= r.low && cp <= r.high) return {r.category, cp, true};
    // Finds the first row whose code point is not below cp, which relies on the rows ascending. If
    // all rows are below, lo ends at the row count, hence the bound check before the row is read.
    int lo = 0, hi = UCD_CHARACTER_COUNT;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (ucdCharacters[mid].codePoint < cp)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo < UCD_CHARACTER_COUNT && ucdCharacters[lo].codePoint == cp) {
        const UcdCharacter& row = ucdCharacters[lo];
        // A stored lower mapping of 0 means there is none, and the code point is its own fold.
        return {row.category, row.lower ? row.lower : cp, true};
    }
    return {UCD_UNASSIGNED, cp, false};
}

// Compares all four lookups with the reference for one value. An ASSERT leaves just this helper,
// so a caller's loop goes on with the next value.
void expectLookupMatchesDefinition(uint32_t cp) {
    Reference ref = referenceLookup(cp);
    // The lookups take a signed value, so inputs from 0x80000000 up reach them as negative
    // numbers; 0xFFFFFFFF arrives as -1.
    int32_t v = (int32_t)cp;
    ASSERT_EQ(ucdCategory(v), ref.category) << std::hex << cp;
    ASSERT_EQ((uint32_t)ucdFold(v), ref.fold) << std::hex << cp;
    // The three mark categories 0x101, 0x102 and 0x104 fall inside this window, while the letters
    // end at 0x90 and the separators begin at 0x201.
    bool mark = ref.category >= 0x100 && ref.category <= 0x17F;
    ASSERT_EQ(ucdIsMark(v), mark) << std::hex << cp;
    // An unlisted code point is neither mark nor base, so the two predicates are not complements
    // of each other.
    ASSERT_EQ(ucdIsBase(v), ref.listed && !mark) << std::hex << cp;
}

TEST(UnicodeLookup, EveryCodePointMatchesTheRowDefinition) {
    for (uint32_t cp = 0; cp <= 0x10FFFF; ++cp) expectLookupMatchesDefinition(cp);
}

TEST(UnicodeLookup, ValuesBeyondTheCodeSpaceAreUnassignedAndFoldToThemselves) {
    std::vector<uint32_t> values = {0x110000, 0x110001, 0x1FFFFF, 0x200000, 0x3FFFFFF, 0x4000000, 0x7FFFFFFF,
                                    0x80000000, 0xFFFFFFFF, 0x10FFFE, 0x10FFFF};
    std::mt19937 rng(5);
    // The sum runs from 0x110000 to 0x7FFFFFFF, so the random values stay non-negative after the
    // cast; the fixed list above adds the negative ones.
    for (int i = 0; i < 100000; ++i) values.push_back(0x110000 + rng() % (0x80000000u - 0x110000));
    for (uint32_t v : values) expectLookupMatchesDefinition(v);
}

TEST(UnicodeLookup, TellingCodePoints) {
    struct Case {
        int32_t cp;
        uint32_t category;
        int32_t fold;
    };
    // 0x9FC4 and 0x2A6D7 lie one past the end of a range row and must be unassigned. 0x0131 and
    // 0x0345 have an upper-case mapping but no lower-case one, so they fold to themselves, while
    // the title-case 0x01C5 folds to 0x1C6.
    const Case cases[] = {
        {0x4E00, 0x90, 0x4E00},    {0x20000, 0x90, 0x20000}, {0x9FC4, 0x2010, 0x9FC4},  {0x2A6D7, 0x2010, 0x2A6D7},
        {0x0130, 0x82, 0x69},      {0x0131, 0x81, 0x131},    {0x01C5, 0x84, 0x1C6},     {0x212A, 0x82, 0x6B},
        {0x1E9E, 0x82, 0xDF},      {0x0345, 0x101, 0x345},   {0xD800, 0x2008, 0xD800},  {0xE000, 0x2004, 0xE000},
        {0x10FFFD, 0x2004, 0x10FFFD}, {0x10FFFE, 0x2010, 0x10FFFE}, {0x0041, 0x82, 0x61}, {0x0391, 0x82, 0x3B1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ucdCategory(c.cp), c.category) << std::hex << c.cp;
        EXPECT_EQ(ucdFold(c.cp), c.fold) << std::hex << c.cp;
    }
    EXPECT_TRUE(ucdIsMark(0x0301));
    EXPECT_TRUE(ucdIsMark(0x0903));  // Mc
    EXPECT_TRUE(ucdIsMark(0x20DD));  // Me
    EXPECT_FALSE(ucdIsBase(0x0301));
    EXPECT_TRUE(ucdIsBase(0x4E00));   // range rows are bases, never marks
    EXPECT_FALSE(ucdIsBase(0x9FC4));  // listed nowhere
    EXPECT_FALSE(ucdIsBase(0x110000));
}

TEST(UnicodeLookup, EveryCodePointMatchesTheDataFile) {
    std::vector<ucdtest::DataEntry> entries;
    if (!ucdtest::readUnicodeData(&entries)) GTEST_SKIP() << "Unicode data files not present";
    // Starts with all code points unassigned and unlisted and, after the loop below, folding to
    // themselves; the file's entries then overwrite what they cover.
    std::vector<uint32_t> category(0x110000, UCD_UNASSIGNED), fold(0x110000);
    std::vector<bool> listed(0x110000, false);
    for (uint32_t cp = 0; cp < 0x110000; ++cp) fold[cp] = cp;
    for (size_t i = 0; i < entries.size(); ++i) {
        const ucdtest::DataEntry& e = entries[i];
        uint32_t last = e.codePoint;
        // A ", First>" entry is followed by the entry that closes its range. Advancing i consumes
        // that second entry, while e still refers to the first and supplies the category for the
        // whole span, such as 0x4E00 to 0x9FC3.
        if (e.name.find(", First>") != std::string::npos) last = entries[++i].codePoint;
        for (uint32_t cp = e.codePoint; cp <= last; ++cp) {
            category[cp] = ucdtest::categoryWord(e.category);
            if (e.lower) fold[cp] = e.lower;
            listed[cp] = true;
        }
    }
    for (uint32_t cp = 0; cp < 0x110000; ++cp) {
        int32_t v = (int32_t)cp;
        ASSERT_EQ(ucdCategory(v), category[cp]) << std::hex << cp;
        ASSERT_EQ((uint32_t)ucdFold(v), fold[cp]) << std::hex << cp;
        bool mark = category[cp] >= 0x100 && category[cp] <= 0x17F;
        ASSERT_EQ(ucdIsMark(v), mark) << std::hex << cp;
        ASSERT_EQ(ucdIsBase(v), listed[cp] && !mark) << std::hex << cp;
    }
}

}  // namespace
