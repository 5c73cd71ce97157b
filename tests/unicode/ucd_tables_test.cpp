// The generated Unicode 5.1.0 tables: row counts, the rows everybody knows,
// and, when the data files are at hand, every row against the files and the
// committed source against a fresh run of the generator.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "unicode/ucd.h"
#include "unicode/ucd_data_files.h"

namespace {

using namespace zun;

// Binary search for the first row not below cp, valid because the rows ascend strictly, which a
// test below checks. Returns null for code points without a row of their own, including those
// covered by a range row.
const UcdCharacter* findRow(uint32_t cp) {
    int lo = 0, hi = UCD_CHARACTER_COUNT;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (ucdCharacters[mid].codePoint < cp)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < UCD_CHARACTER_COUNT && ucdCharacters[lo].codePoint == cp ? &ucdCharacters[lo] : nullptr;
}

// Script names are stored with a closing brace, as in "Latin}", so the brace is added to the plain
// name before comparing. Returns null for an unknown name.
const UcdScript* findScript(const char* name) {
    std::string braced = std::string(name) + "}";
    for (const UcdScript& s : ucdScripts)
        if (braced == s.name) return &s;
    return nullptr;
}

// Block names carry the "In" prefix and, unlike script names, no brace, so they are compared as
// given.
const UcdBlock* findBlock(const char* name) {
    for (const UcdBlock& b : ucdBlocks)
        if (std::strcmp(b.name, name) == 0) return &b;
    return nullptr;
}

// Strict order is what the binary searches in findRow and in the lookup test depend on, and it
// also rules out duplicates. Keeping the two tables disjoint means that the order in which they
// are consulted cannot change an answer.
TEST(UnicodeCharacterTable, RowsAscendStrictlyAndNeverOverlapTheRangeRows) {
    for (int i = 1; i < UCD_CHARACTER_COUNT; ++i)
        ASSERT_LT(ucdCharacters[i - 1].codePoint, ucdCharacters[i].codePoint) << i;
    for (const UcdCharacter& row : ucdCharacters)
        for (const UcdRange& r : ucdRanges)
            ASSERT_FALSE(row.codePoint >= r.low && row.codePoint <= r.high) << std::hex << row.codePoint;
}

// A 0 in upper or lower stands for no mapping. The table stores upper only for rows without a
// lower mapping, which is why 0x01C5 is expected with upper 0 and lower 0x1C6.
TEST(UnicodeCharacterTable, TellingRowsHoldTheirCategoryAndMappings) {
    struct Row {
        uint32_t cp, word, upper, lower;
    };
    const Row rows[] = {
        {0x0000, 0x2001, 0, 0},      {0x0041, 0x82, 0, 0x61},  {0x0061, 0x81, 0x41, 0},
        {0x01C5, 0x84, 0, 0x1C6},    {0x0345, 0x101, 0x399, 0}, {0x1E9E, 0x82, 0, 0xDF},
        {0xFFFD, 0x408, 0, 0},       {0xE01EF, 0x101, 0, 0},   {0x0130, 0x82, 0, 0x69},
        {0x0131, 0x81, 0x49, 0},
    };
    for (const Row& r : rows) {
        const UcdCharacter* row = findRow(r.cp);
        ASSERT_NE(row, nullptr) << std::hex << r.cp;
        EXPECT_EQ(row->category, r.word) << std::hex << r.cp;
        EXPECT_EQ(row->upper, r.upper) << std::hex << r.cp;
        EXPECT_EQ(row->lower, r.lower) << std::hex << r.cp;
    }
    EXPECT_EQ(ucdCharacters[0].codePoint, 0u);
    // Assigned code points above this one belong to the private-use range rows, so they have no
    // row here.
    EXPECT_EQ(ucdCharacters[UCD_CHARACTER_COUNT - 1].codePoint, 0xE01EFu);
    // The last two lie one past the ends of the range rows 0x4E00 to 0x9FC3 and 0x20000 to
    // 0x2A6D6.
    for (uint32_t unassigned : {0x0524u, 0x2C70u, 0xFFFEu, 0xFFFFu, 0x9FC4u, 0x2A6D7u})
        EXPECT_EQ(findRow(unassigned), nullptr) << std::hex << unassigned;
}

TEST(UnicodeCharacterTable, RangeRowsCoverTheBlocksListedOnlyByTheirEnds) {
    // The array is sized by the table's own count: more initializers than that do not compile, and
    // missing ones become zero rows that fail the comparison. The surrogates take three rows,
    // because the data lists them as three separate ranges.
    const UcdRange expected[UCD_RANGE_COUNT] = {
        {0x3400, 0x4DB5, 0x90},    {0x4E00, 0x9FC3, 0x90},    {0xAC00, 0xD7A3, 0x90},     {0xD800, 0xDB7F, 0x2008},
        {0xDB80, 0xDBFF, 0x2008},  {0xDC00, 0xDFFF, 0x2008},  {0xE000, 0xF8FF, 0x2004},   {0x20000, 0x2A6D6, 0x90},
        {0xF0000, 0xFFFFD, 0x2004}, {0x100000, 0x10FFFD, 0x2004},
    };
    for (int i = 0; i < UCD_RANGE_COUNT; ++i) {
        EXPECT_EQ(ucdRanges[i].low, expected[i].low) << i;
        EXPECT_EQ(ucdRanges[i].high, expected[i].high) << i;
        EXPECT_EQ(ucdRanges[i].category, expected[i].category) << i;
    }
}

// Position matters here, not just presence: a script's index in the table must match its place in
// this list, so a new script has to be entered at the same position in both.
TEST(UnicodeScriptTable, NamesComeInParserOrderWithTheirBraces) {
    const char* names[UCD_SCRIPT_COUNT] = {
        "Common", "Latin", "Greek", "Cyrillic", "Armenian", "Hebrew", "Arabic", "Syriac", "Thaana", "Devanagari",
        "Bengali", "Gurmukhi", "Gujarati", "Oriya", "Tamil", "Telugu", "Kannada", "Malayalam", "Sinhala", "Thai",
        "Lao", "Tibetan", "Myanmar", "Georgian", "Hangul", "Ethiopic", "Cherokee", "Canadian_Aboriginal", "Ogham",
        "Runic", "Khmer", "Mongolian", "Hiragana", "Katakana", "Bopomofo", "Han", "Yi", "Old_Italic", "Gothic",
        "Deseret", "Inherited", "Tagalog", "Hanunoo", "Buhid", "Tagbanwa", "Limbu", "Tai_Le", "Linear_B",
        "Ugaritic", "Shavian", "Osmanya", "Cypriot", "Braille", "Buginese", "Coptic", "New_Tai_Lue", "Glagolitic",
        "Tifinagh", "Syloti_Nagri", "Old_Persian", "Kharoshthi", "Balinese", "Cuneiform", "Phoenician", "Phags_Pa",
        "Nko", "Sundanese", "Lepcha", "Ol_Chiki", "Vai", "Saurashtra", "Kayah_Li", "Rejang", "Lycian", "Carian",
        "Lydian", "Cham",
    };
    // Running sum of the pair counts. Common has 530 pairs and Latin 42, so Latin must start at
    // pair 530 and Greek at 572.
    int next = 0;
    for (int i = 0; i < UCD_SCRIPT_COUNT; ++i) {
        EXPECT_EQ(std::string(ucdScripts[i].name), std::string(names[i]) + "}") << i;
        EXPECT_EQ(ucdScripts[i].firstPair, next) << names[i];  // lists are laid end to end
        next += ucdScripts[i].pairCount;
    }
    // The lists together use up the whole pair array, so no pair is left without a script.
    EXPECT_EQ(next, UCD_SCRIPT_PAIR_COUNT);
}

TEST(UnicodeScriptTable, TellingListsHaveTheirPairs) {
    struct Count {
        const char* name;
        int pairs;
    };
    // Just the first element names its type; the element type of the list is deduced from it, and
    // the other braces convert to it.
    for (Count c : {Count{"Common", 530}, {"Latin", 42}, {"Han", 15}, {"Cham", 13}, {"Cherokee", 1},
                    {"Deseret", 1}, {"Shavian", 1}, {"Braille", 1}, {"Lycian", 1}, {"Carian", 1}}) {
        const UcdScript* s = findScript(c.name);
        // This stops the test on a missing script. Latin, Han, Cham and the six single-pair
        // scripts are all in this list, so the code further down can use their findScript results
        // without checking for null again.
        ASSERT_NE(s, nullptr) << c.name;
        EXPECT_EQ(s->pairCount, c.pairs) << c.name;
    }
    const UcdScript* latin = findScript("Latin");
    // 0xF8 to 0x1BA and 0x1BB are adjacent but stay two pairs: the table follows the lines of the
    // data file and does not merge neighbours.
    const int32_t latinStart[8][2] = {{0x41, 0x5A}, {0x61, 0x7A}, {0xAA, 0xAA},   {0xBA, 0xBA},
                                      {0xC0, 0xD6}, {0xD8, 0xF6}, {0xF8, 0x1BA}, {0x1BB, 0x1BB}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(ucdScriptPairs[latin->firstPair + i][0], latinStart[i][0]) << i;
        EXPECT_EQ(ucdScriptPairs[latin->firstPair + i][1], latinStart[i][1]) << i;
    }
    const UcdScript* han = findScript("Han");
    // Each comparison adds 1 when it holds, so the final 2 says that both ideograph ranges occur,
    // wherever they stand in the list.
    int seen = 0;
    for (int i = 0; i < han->pairCount; ++i) {
        const int32_t* p = ucdScriptPairs[han->firstPair + i];
        seen += (p[0] == 0x4E00 && p[1] == 0x9FC3) + (p[0] == 0x20000 && p[1] == 0x2A6D6);
    }
    EXPECT_EQ(seen, 2);
    const UcdScript* cham = findScript("Cham");
    EXPECT_EQ(ucdScriptPairs[cham->firstPair][0], 0xAA00);
    EXPECT_EQ(ucdScriptPairs[cham->firstPair][1], 0xAA28);
    // With 13 pairs, index 12 is the last one, so this checks that the list ends where it should
    // as well as where it starts.
    EXPECT_EQ(ucdScriptPairs[cham->firstPair + 12][0], 0xAA5C);
    EXPECT_EQ(ucdScriptPairs[cham->firstPair + 12][1], 0xAA5F);
    struct Single {
        const char* name;
        int32_t lo, hi;
    };
    // These scripts have a pair count of 1, checked above, so their first pair is the whole
    // script.
    for (Single s : {Single{"Cherokee", 0x13A0, 0x13F4}, {"Deseret", 0x10400, 0x1044F}, {"Shavian", 0x10450, 0x1047F},
                     {"Braille", 0x2800, 0x28FF}, {"Lycian", 0x10280, 0x1029C}, {"Carian", 0x102A0, 0x102D0}}) {
        const UcdScript* sc = findScript(s.name);
        EXPECT_EQ(ucdScriptPairs[sc->firstPair][0], s.lo) << s.name;
        EXPECT_EQ(ucdScriptPairs[sc->firstPair][1], s.hi) << s.name;
    }
}

// Ranges within a script may touch, as 0x1BA and 0x1BB do in Latin, but not overlap. Order is
// required inside each list and not from one script to the next.
TEST(UnicodeScriptTable, EveryListAscendsWithoutOverlap) {
    for (const UcdScript& s : ucdScripts) {
        for (int i = 0; i < s.pairCount; ++i) {
            const int32_t* p = ucdScriptPairs[s.firstPair + i];
            EXPECT_LE(p[0], p[1]) << s.name << i;
            if (i > 0) EXPECT_LT(ucdScriptPairs[s.firstPair + i - 1][1], p[0]) << s.name << i;
        }
    }
}

TEST(UnicodeBlockTable, TellingRowsAndOrder) {
    struct Row {
        const char* name;
        uint32_t lo, hi;
    };
    // Block limits are not assignment limits: InCJKUnifiedIdeographs runs to 0x9FFF, although the
    // last ideograph covered by a range row is 0x9FC3.
    for (Row r : {Row{"InBasicLatin", 0, 0x7F}, {"InLatin1Supplement", 0x80, 0xFF}, {"InGreekandCoptic", 0x370, 0x3FF},
                  {"InNKo", 0x7C0, 0x7FF}, {"InCJKUnifiedIdeographs", 0x4E00, 0x9FFF},
                  {"InHighSurrogates", 0xD800, 0xDB7F}, {"InSpecials", 0xFFF0, 0xFFFF},
                  {"InDominoTiles", 0x1F030, 0x1F09F}, {"InSupplementaryPrivateUseAreaB", 0x100000, 0x10FFFF}}) {
        const UcdBlock* b = findBlock(r.name);
        ASSERT_NE(b, nullptr) << r.name;
        EXPECT_EQ(b->range[0], r.lo) << r.name;
        EXPECT_EQ(b->range[1], r.hi) << r.name;
    }
    EXPECT_STREQ(ucdBlocks[0].name, "InBasicLatin");
    EXPECT_STREQ(ucdBlocks[UCD_BLOCK_COUNT - 1].name, "InSupplementaryPrivateUseAreaB");
    // Fixed positions in the middle of the table catch a row inserted or lost before them, which
    // the checks of the first and last rows would miss.
    EXPECT_STREQ(ucdBlocks[12].name, "InArabic");
    EXPECT_STREQ(ucdBlocks[14].name, "InArabicSupplement");
    // Strict comparison of one block's end with the next one's start: blocks may leave gaps but
    // may not share a code point.
    for (int i = 1; i < UCD_BLOCK_COUNT; ++i) EXPECT_LT(ucdBlocks[i - 1].range[1], ucdBlocks[i].range[0]) << i;
}

// --- against the data files ---

TEST(UnicodeCharacterTable, EqualsTheDataFileRowByRow) {
    std::vector<ucdtest::DataEntry> entries;
    if (!ucdtest::readUnicodeData(&entries)) GTEST_SKIP() << "Unicode data files not present";
    // The file's entries are split the way the tables are: ordinary entries should match the
    // character rows, and First/Last pairs should match the range rows.
    std::vector<ucdtest::DataEntry> singles;
    std::vector<UcdRange> ranges;
    for (size_t i = 0; i < entries.size(); ++i) {
        const ucdtest::DataEntry& e = entries[i];
        if (e.name.find(", First>") != std::string::npos) {
            // A First entry needs its partner right behind it; the check comes before entries[i +
            // 1] is read.
            ASSERT_LT(i + 1, entries.size());
            ranges.push_back({e.codePoint, entries[i + 1].codePoint, ucdtest::categoryWord(e.category)});
            // Steps over the Last entry, which would otherwise be counted as a single character.
            ++i;
        } else {
            singles.push_back(e);
        }
    }
    // Must be fatal: the loop below indexes singles by the table's count and would run past the
    // end if the file had fewer entries.
    ASSERT_EQ(singles.size(), (size_t)UCD_CHARACTER_COUNT);
    for (int i = 0; i < UCD_CHARACTER_COUNT; ++i) {
        const ucdtest::DataEntry& e = singles[i];
        const UcdCharacter& row = ucdCharacters[i];
        ASSERT_EQ(row.codePoint, e.codePoint) << i;
        EXPECT_EQ(row.category, ucdtest::categoryWord(e.category)) << std::hex << e.codePoint;
        EXPECT_EQ(row.lower, e.lower) << std::hex << e.codePoint;
        // Upper is expected just where lower is absent: 0x0061 keeps its upper 0x41, while 0x01C5,
        // having a lower mapping, is expected to store 0.
        EXPECT_EQ(row.upper, e.lower ? 0 : e.upper) << std::hex << e.codePoint;
    }
    ASSERT_EQ(ranges.size(), (size_t)UCD_RANGE_COUNT);
    for (int i = 0; i < UCD_RANGE_COUNT; ++i) {
        EXPECT_EQ(ucdRanges[i].low, ranges[i].low);
        EXPECT_EQ(ucdRanges[i].high, ranges[i].high);
        EXPECT_EQ(ucdRanges[i].category, ranges[i].category);
    }
}

TEST(UnicodeScriptTable, EqualsTheScriptFileLineByLine) {
    std::vector<ucdtest::RangeLine> lines;
    if (!ucdtest::readRangeFile("Scripts.txt", &lines)) GTEST_SKIP() << "Unicode data files not present";
    ASSERT_EQ(lines.size(), (size_t)UCD_SCRIPT_PAIR_COUNT);
    // Lines of one script are contiguous in the file, scripts in table order.
    int script = 0, inScript = 0;
    // Two cursors advance together: i over the file's lines, and script with inScript over the
    // table's lists. Both orders must agree, since nothing is looked up by name.
    for (size_t i = 0; i < lines.size(); ++i) {
        // A loop rather than an if, so that a script with no pairs would be passed over too. The
        // assertion stops it before the condition reads beyond the last script.
        while (inScript == ucdScripts[script].pairCount) {
            ++script;
            inScript = 0;
            ASSERT_LT(script, UCD_SCRIPT_COUNT);
        }
        // The file gives the bare script name, so the brace is added to match the stored form.
        EXPECT_EQ(std::string(ucdScripts[script].name), lines[i].value + "}") << i;
        const int32_t* p = ucdScriptPairs[ucdScripts[script].firstPair + inScript];
        EXPECT_EQ((uint32_t)p[0], lines[i].low) << i;
        EXPECT_EQ((uint32_t)p[1], lines[i].high) << i;
        ++inScript;
    }
    // Ending in the last script shows that no scripts are left over once the file's lines run out.
    EXPECT_EQ(script, UCD_SCRIPT_COUNT - 1);
}

TEST(UnicodeBlockTable, EqualsTheBlockFileWithNamesCompacted) {
    std::vector<ucdtest::RangeLine> lines;
    if (!ucdtest::readRangeFile("Blocks.txt", &lines)) GTEST_SKIP() << "Unicode data files not present";
    ASSERT_EQ(lines.size(), (size_t)UCD_BLOCK_COUNT);
    for (int i = 0; i < UCD_BLOCK_COUNT; ++i) {
        // Spaces, hyphens and underscores are dropped and letter case is kept, so "Greek and
        // Coptic" becomes "InGreekandCoptic" and "Latin-1 Supplement" becomes
        // "InLatin1Supplement".
        std::string name = "In";
        for (char ch : lines[i].value)
            if (ch != ' ' && ch != '-' && ch != '_') name += ch;
        EXPECT_EQ(std::string(ucdBlocks[i].name), name) << i;
        EXPECT_EQ(ucdBlocks[i].range[0], lines[i].low) << i;
        EXPECT_EQ(ucdBlocks[i].range[1], lines[i].high) << i;
    }
}

// Runs the generator on the data files into a temporary file and compares the result byte by byte
// with the committed source, so a hand edit of the tables or a generator change without
// regeneration fails here.
TEST(UnicodeTableSource, GeneratorReproducesTheCommittedFile) {
    std::string ucd = std::string(ZUNCH_SHARED_DIR) + "/ucd-5.1.0";
    // The lines are not used; reading them just shows whether the data files are there.
    std::vector<std::string> probe;
    if (!ucdtest::readLines(ucd + "/Blocks.txt", &probe)) GTEST_SKIP() << "Unicode data files not present";
#if defined(_WIN32)
    GTEST_SKIP() << "the generator runs on the build host";
#else
    // Runs an empty program to find out whether python3 can be started; without it the test is
    // skipped, not failed.
    if (std::system("python3 -c '' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 not available";
    std::string out = testing::TempDir() + "/ucd_tables_regenerated.cpp";
    // The paths are put in single quotes so that spaces in them reach the generator intact.
    std::string cmd = std::string("python3 '") + ZUNCH_SOURCE_DIR + "/tools/gen_unicode_tables.py' --ucd '" + ucd +
                      "' --output '" + out + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::string fresh, committed;
    ASSERT_TRUE(ucdtest::readFile(out, &fresh));
    ASSERT_TRUE(ucdtest::readFile(std::string(ZUNCH_SOURCE_DIR) + "/src/unicode/ucd_tables.cpp", &committed));
    // Removed before the comparison, because FAIL returns from the test and would leave the file
    // behind.
    std::remove(out.c_str());
    if (fresh != committed) {
        // Becomes the offset of the first differing byte or, when one text is a prefix of the
        // other, the length of the shorter one.
        size_t at = 0;
        while (at < fresh.size() && at < committed.size() && fresh[at] == committed[at]) ++at;
        size_t line = 1;
        for (size_t i = 0; i < at; ++i) line += committed[i] == '\n';
        FAIL() << "regenerated source differs from the committed one at line " << line << " (sizes "
               << fresh.size() << " and " << committed.size() << ")";
    }
#endif
}

}  // namespace
