// Property escapes: which node each form writes, where parsing stops, and
// that a failed parse leaves the node array and count untouched.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "regexp/chartest_support.h"
#include "regexp/property.h"
#include "support/guarded_buffer.h"
#include "unicode/ucd.h"

namespace {

using namespace zun;
using zuntest::GuardedBuffer;

// Names in ucdScripts are stored with their closing brace, so the brace is added before comparing:
// "Greek" is looked up as "Greek}". The comparison takes the whole string, so a prefix finds
// nothing, and the result is null when no row matches.
const UcdScript* script(const char* name) {
    std::string braced = std::string(name) + "}";
    for (const UcdScript& s : ucdScripts)
        if (braced == s.name) return &s;
    return nullptr;
}

// Unlike the script table, ucdBlocks stores names without a brace, so the name is compared as
// given. This finds exact names only and does not follow the parser's prefix rule.
const UcdBlock* block(const char* name) {
    for (const UcdBlock& b : ucdBlocks)
        if (std::strcmp(b.name, name) == 0) return &b;
    return nullptr;
}

// Fill value for nodes that must not be written. The fields all differ, so a stray write to any
// one of them shows up when the whole node is compared byte by byte.
constexpr RegExpNode kUntouched = {RegExpOp(0xDEADBEEF), 11, 22, 33, nullptr};

struct Parsed {
    int result;
    int stop;  // offset of *pos from the escape letter
    int count;
    RegExpNode node;
};

// Runs the parser on text that starts at the escape letter, without the backslash. The node at
// index 1 is returned whatever the result, so a failure test can check that it still equals
// kUntouched.
Parsed parse(const char* text, int negated) {
    // The nodes on both sides of the target act as sentinels: a parser that ignored count would
    // hit index 0, and one that wrote two nodes would hit index 2.
    RegExpNode nodes[3] = {kUntouched, kUntouched, kUntouched};
    int count = 1;  // the new node goes at index 1
    const u8* pos = reinterpret_cast<const u8*>(text);
    int r = regexpParseProperty(&pos, nodes, &count, negated);
    EXPECT_EQ(std::memcmp(&nodes[0], &kUntouched, sizeof(RegExpNode)), 0) << text;
    EXPECT_EQ(std::memcmp(&nodes[2], &kUntouched, sizeof(RegExpNode)), 0) << text;
    // The position is reported after failures too, because where the parser leaves it is part of
    // what these tests fix.
    return {r, (int)(pos - reinterpret_cast<const u8*>(text)), count, nodes[1]};
}

struct CategoryCase {
    const char* text;  // from the escape letter on
    int negated;       // as passed in
    // A major category has one high bit and a subcategory adds a low bit: L is 0x80 and Lu is
    // 0x82. Low bits are reused between majors, so 1 means Ll beside 0x80 but Mn beside 0x100.
    // "L&" is 0x87, which is 0x80 with the bits of Ll (1), Lu (2) and Lt (4).
    uint32_t word;
    // The node gets -1 either from the passed-in negation or from a "^" after the brace. Both
    // together are rejected, as the "P{^Lu}" failure case shows.
    int nodeNegation;
    int stop;
};

// The short form takes exactly one letter after the escape letter, so "PZx" stops at offset 2 and
// leaves the "x" to the pattern. The braced form stops just past its brace: "p{^Lu}" is six bytes
// and stops at 6.
TEST(PropertyParser, CategoryFormsWriteTheirWordAndNegationInArg2) {
    const CategoryCase cases[] = {
        {"pL", 0, 0x80, 0, 2},         {"pC", 0, 0x2000, 0, 2},       {"pM", 0, 0x100, 0, 2},
        {"pN", 0, 0x800, 0, 2},        {"pP", 0, 0x1000, 0, 2},       {"pS", 0, 0x400, 0, 2},
        {"pZ", 0, 0x200, 0, 2},        {"PZx", -1, 0x200, -1, 2},     {"p{L}", 0, 0x80, 0, 4},
        {"p{L&}", 0, 0x87, 0, 5},      {"p{Lu}", 0, 0x82, 0, 5},      {"P{Lu}", -1, 0x82, -1, 5},
        {"p{^Lu}", 0, 0x82, -1, 6},    {"p{Co}", 0, 0x2004, 0, 5},    {"p{Cn}", 0, 0x2010, 0, 5},
        {"p{Cs}", 0, 0x2008, 0, 5},    {"p{Cc}", 0, 0x2001, 0, 5},    {"p{Cf}", 0, 0x2002, 0, 5},
        {"p{C}", 0, 0x2000, 0, 4},     {"p{Ll}", 0, 0x81, 0, 5},      {"p{Lt}", 0, 0x84, 0, 5},
        {"p{Lm}", 0, 0x88, 0, 5},      {"p{Lo}", 0, 0x90, 0, 5},      {"p{Mn}", 0, 0x101, 0, 5},
        {"p{Mc}", 0, 0x102, 0, 5},     {"p{Me}", 0, 0x104, 0, 5},     {"p{Nd}", 0, 0x801, 0, 5},
        {"p{Nl}", 0, 0x802, 0, 5},     {"p{No}", 0, 0x804, 0, 5},     {"p{Pd}", 0, 0x1001, 0, 5},
        {"p{Ps}", 0, 0x1002, 0, 5},    {"p{Pe}", 0, 0x1004, 0, 5},    {"p{Pi}", 0, 0x1008, 0, 5},
        {"p{Pf}", 0, 0x1010, 0, 5},    {"p{Pc}", 0, 0x1020, 0, 5},    {"p{Po}", 0, 0x1040, 0, 5},
        {"p{Sm}", 0, 0x401, 0, 5},     {"p{Sc}", 0, 0x402, 0, 5},     {"p{Sk}", 0, 0x404, 0, 5},
        {"p{So}", 0, 0x408, 0, 5},     {"p{Zs}", 0, 0x201, 0, 5},     {"p{Zl}", 0, 0x202, 0, 5},
        {"p{Zp}", 0, 0x204, 0, 5},     {"P{Z}", -1, 0x200, -1, 4},
    };
    for (const CategoryCase& c : cases) {
        Parsed p = parse(c.text, c.negated);
        // A failed parse leaves the sentinel in the node, so the field checks below would only add
        // noise; the assertion ends the test here instead.
        ASSERT_EQ(p.result, 0) << c.text;
        EXPECT_EQ(p.count, 2) << c.text;
        EXPECT_EQ(p.stop, c.stop) << c.text;
        EXPECT_EQ(p.node.opcode, RE_CATEGORY) << c.text;
        EXPECT_EQ((uint32_t)p.node.arg1, c.word) << c.text;
        EXPECT_EQ(p.node.arg2, c.nodeNegation) << c.text;
        EXPECT_EQ(p.node.arg3, 0) << c.text;  // left for a class item's own inversion
    }
}

struct RangeCase {
    const char* text;
    int negated;
    // Both ends belong to the range: Basic Latin is 0 to 0x7F, and Any ends at 0x10FFFF, the last
    // code point.
    uint32_t low, high;
    int nodeNegation;
    int stop;
};

// The low end is stored twice, in arg1 and as the first element of the pair behind data, while the
// high end is checked through the pair alone. Block names are tried for an exact match before a
// prefix match, so the order of table rows matters only for shortened names such as
// "InCJKUnified".
TEST(PropertyParser, BlocksAndAnyWriteACodePointRangeWithItsNegationOutOfArg3) {
    const RangeCase cases[] = {
        {"p{InBasicLatin}", 0, 0, 0x7F, 0, 15},
        {"P{InBasicLatin}", -1, 0, 0x7F, -1, 15},
        {"p{^InBasicLatin}", 0, 0, 0x7F, -1, 16},
        {"p{InGreek}", 0, 0x370, 0x3FF, 0, 10},         // a prefix of InGreekandCoptic
        {"p{In}", 0, 0, 0x7F, 0, 5},                    // a prefix of the first row
        {"p{InArabic}", 0, 0x600, 0x6FF, 0, 11},        // the row before InArabicSupplement
        {"p{InCJKUnifiedIdeographs}", 0, 0x4E00, 0x9FFF, 0, 25},  // exact name beats the earlier ExtensionA
        {"p{InCJKUnifiedIdeographsExtensionA}", 0, 0x3400, 0x4DBF, 0, 35},
        {"p{InCJKUnified}", 0, 0x3400, 0x4DBF, 0, 15},  // prefix: first row in table order
        {"p{InSupplementaryPrivateUseAreaB}", 0, 0x100000, 0x10FFFF, 0, 33},
        {"p{Any}", 0, 0, 0x10FFFF, 0, 6},
        {"P{Any}", -1, 0, 0x10FFFF, -1, 6},
    };
    for (const RangeCase& c : cases) {
        Parsed p = parse(c.text, c.negated);
        ASSERT_EQ(p.result, 0) << c.text;
        EXPECT_EQ(p.count, 2) << c.text;
        EXPECT_EQ(p.stop, c.stop) << c.text;
        EXPECT_EQ(p.node.opcode, RE_CPRANGE) << c.text;
        EXPECT_EQ((uint32_t)p.node.arg1, c.low) << c.text;
        EXPECT_EQ(p.node.arg2, c.nodeNegation) << c.text;
        EXPECT_EQ(p.node.arg3, 0) << c.text;
        const u32* pair = static_cast<const u32*>(p.node.data);
        // The pair is read on the next lines, so a null pointer has to end the test here.
        ASSERT_NE(pair, nullptr) << c.text;
        EXPECT_EQ(pair[0], c.low) << c.text;
        EXPECT_EQ(pair[1], c.high) << c.text;
    }
}

struct ScriptCase {
    const char* text;
    int negated;
    const char* script;
    int nodeNegation;
    int stop;
};

// Here arg3 carries the number of range pairs, not the zero that category and single-range nodes
// hold, so code that handles inversion must look at the opcode before it reads arg3. Negation
// stays in arg2 as in the other forms.
TEST(PropertyParser, ScriptNamesWriteARangeSetPointingAtTheScriptList) {
    const ScriptCase cases[] = {
        {"p{Common}", 0, "Common", 0, 9},        {"p{Coptic}", 0, "Coptic", 0, 9},
        {"p{Greek}", 0, "Greek", 0, 8},          {"P{Greek}", -1, "Greek", -1, 8},
        {"p{^Greek}", 0, "Greek", -1, 9},        {"p{Inherited}", 0, "Inherited", 0, 12},
        {"p{Latin}", 0, "Latin", 0, 8},          {"p{Cyrillic}", 0, "Cyrillic", 0, 11},
        {"p{Canadian_Aboriginal}", 0, "Canadian_Aboriginal", 0, 22},
        {"p{Lao}", 0, "Lao", 0, 6},              {"p{Mongolian}", 0, "Mongolian", 0, 12},
        {"p{Nko}", 0, "Nko", 0, 6},              {"p{Phags_Pa}", 0, "Phags_Pa", 0, 11},
        {"p{Sinhala}", 0, "Sinhala", 0, 10},     {"p{Cham}", 0, "Cham", 0, 7},
        {"p{Han}", 0, "Han", 0, 6},              {"p{Ol_Chiki}", 0, "Ol_Chiki", 0, 11},
        {"p{Yi}", 0, "Yi", 0, 5},                {"p{Arabic}", 0, "Arabic", 0, 9},
    };
    for (const ScriptCase& c : cases) {
        Parsed p = parse(c.text, c.negated);
        ASSERT_EQ(p.result, 0) << c.text;
        EXPECT_EQ(p.count, 2) << c.text;
        EXPECT_EQ(p.stop, c.stop) << c.text;
        // The expected row comes from the test's own search of the table, so the check does not
        // depend on the parser's lookup.
        const UcdScript* s = script(c.script);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(p.node.opcode, RE_RANGESET) << c.text;
        EXPECT_EQ(p.node.arg1, 1) << c.text;
        EXPECT_EQ(p.node.arg2, c.nodeNegation) << c.text;
        EXPECT_EQ(p.node.arg3, s->pairCount) << c.text;
        // This compares addresses, not contents: the node has to refer to the shared table itself,
        // and a copy of the list would fail.
        EXPECT_EQ(p.node.data, ucdScriptPairs[s->firstPair]) << c.text;
    }
    // The loop takes its expected counts from the same table the parser uses, so a table that lost
    // rows would still agree with itself. A literal count for one script catches that.
    EXPECT_EQ(parse("p{Common}", 0).node.arg3, 530);
}

struct FailureCase {
    const char* text;
    int negated;
    int stop;  // where *pos is left
};

// The resting place depends on which path gave up. Category letters and "Any" are consumed before
// the mismatch is seen, so "p{Cns}" stops at 4, on the "s". Script and block names are compared
// without moving, so "p{Greeks}" stays at 2, where the name starts, and "p{^}" stays at 3, after
// the "^".
TEST(PropertyParser, MalformedNamesFailWhereParsingStoppedAndWriteNothing) {
    const FailureCase cases[] = {
        {"pl", 0, 1},               // not a category letter
        {"p", 0, 1},                // pattern ends after the escape letter
        {"px", 0, 1},
        {"P{^Lu}", -1, 2},          // doubly negated: at the "^"
        {"p{Lux}", 0, 4},           // a category followed by more: at the "x"
        {"p{latin}", 0, 2},         // names are case-sensitive: at the name
        {"p{Anything}", 0, 5},      // "Any" then not the brace: at the "t"
        {"p{Any", 0, 5},            // "Any" then the end
        {"p{Greek", 0, 2},          // no closing brace: at the name
        {"p{Gree}", 0, 2},          // a prefix of a script is no script
        {"p{Greeks}", 0, 2},
        {"p{}", 0, 2},
        {"p{^}", 0, 3},
        {"p{InNoSuchBlock}", 0, 2}, // neither a block nor a script
        {"p{InBasicLatin", 0, 2},
        {"p{Cns}", 0, 4},           // Cn then not the brace
        {"p{Cox}", 0, 2},           // "Co" without its brace goes to the scripts
        {"p{L", 0, 2},
        {"p{L&x}", 0, 4},
        {"p{X}", 0, 2},
        {"p{1}", 0, 2},
    };
    for (const FailureCase& c : cases) {
        Parsed p = parse(c.text, c.negated);
        EXPECT_EQ(p.result, -1) << c.text;
        EXPECT_EQ(p.stop, c.stop) << c.text;
        // The helper starts count at 1, so 1 here means that no node was added.
        EXPECT_EQ(p.count, 1) << c.text;
        EXPECT_EQ(std::memcmp(&p.node, &kUntouched, sizeof(RegExpNode)), 0) << c.text;
    }
}

TEST(PropertyParser, NegationIsNormalisedToMinusOne) {
    // The other tests pass 0 or -1. A caller's plain 1 must also be stored as -1, the value the
    // nodes are compared against elsewhere.
    Parsed p = parse("PL", 1);
    ASSERT_EQ(p.result, 0);
    EXPECT_EQ(p.node.arg2, -1);
}

// This calls the script lookup directly, with the position on the name. On success it stops on the
// brace, not past it: "Greek}" gives 5, while the full form "p{Greek}" gives 8, which is 2 for
// "p{", 5 for the name and 1 for the brace that the property parser steps over.
TEST(ScriptParser, ExactNameMovesToTheBraceAndAnythingElseLeavesAllAlone) {
    struct Case {
        const char* text;
        int result;
        int stop;
    };
    const Case cases[] = {
        {"Greek}", 0, 5}, {"Cham}x", 0, 4}, {"Gree}", -1, 0},  {"greek}", -1, 0},
        {"Greek", -1, 0}, {"}", -1, 0},     {"Greekx}", -1, 0}, {"Old_Italic}", 0, 10},
    };
    for (const Case& c : cases) {
        RegExpNode nodes[2] = {kUntouched, kUntouched};
        // Starting from 0 puts the new node at index 0 and leaves index 1 as the sentinel for an
        // overrun.
        int count = 0;
        const u8* pos = reinterpret_cast<const u8*>(c.text);
        // Passing -1 lets the success rows show that the negation reaches arg2.
        int r = regexpParseScript(&pos, nodes, &count, -1);
        EXPECT_EQ(r, c.result) << c.text;
        EXPECT_EQ(pos - reinterpret_cast<const u8*>(c.text), c.stop) << c.text;
        EXPECT_EQ(count, c.result == 0 ? 1 : 0) << c.text;
        if (c.result == 0) {
            EXPECT_EQ(nodes[0].opcode, RE_RANGESET) << c.text;
            EXPECT_EQ(nodes[0].arg2, -1) << c.text;
        } else {
            EXPECT_EQ(std::memcmp(&nodes[0], &kUntouched, sizeof(RegExpNode)), 0) << c.text;
        }
        EXPECT_EQ(std::memcmp(&nodes[1], &kUntouched, sizeof(RegExpNode)), 0) << c.text;
    }
}

TEST(PropertyParser, EveryScriptAndBlockIsReachableByItsName) {
    for (const UcdScript& s : ucdScripts) {
        // No brace is added because the script's name already ends in one; the block loop below
        // has to add its own.
        std::string text = std::string("p{") + s.name;
        Parsed p = parse(text.c_str(), 0);
        ASSERT_EQ(p.result, 0) << text;
        EXPECT_EQ(p.node.opcode, RE_RANGESET) << text;
        EXPECT_EQ(p.node.data, ucdScriptPairs[s.firstPair]) << text;
    }
    for (const UcdBlock& b : ucdBlocks) {
        std::string text = std::string("p{") + b.name + "}";
        Parsed p = parse(text.c_str(), 0);
        ASSERT_EQ(p.result, 0) << text;
        EXPECT_EQ(p.node.opcode, RE_CPRANGE) << text;
        // Comparing the range's address proves that this very row was found, so a block whose name
        // is a prefix of another's must still resolve to itself.
        EXPECT_EQ(p.node.data, b.range) << text;
    }
    // Makes sure the table really has the row whose name is also the start of the ExtensionA name,
    // so that the loop above did exercise exact match against prefix match.
    EXPECT_NE(block("InCJKUnifiedIdeographs"), nullptr);
}

}  // namespace

namespace {

// Random names over the letters that steer the parser, each ending in the
// pattern's zero right before an inaccessible page: the parser must stop at
// the zero, and either write one node and move past a "}" or write nothing.
TEST(PropertyParser, RandomTextNeverReadsPastTheTerminatorAndFailsCleanly) {
    // The letters can spell Any, Greek, InBasicLatin, Common and Han, and repeated letters are
    // drawn more often. The draw below uses the size minus one, which keeps the literal's own zero
    // out of the text.
    const char alphabet[] = "pP{}^CLMNPSZIAnyuo&lcdfnsGreekInBasicLatinCommonHan_ 1";
    // The fixed seed gives the same texts on each run, so a reported failure can be repeated.
    std::mt19937 rng(7);
    GuardedBuffer buf(64);
    for (int iter = 0; iter < 200000; ++iter) {
        char text[40];
        // Lengths run from 1 to 30, so the terminator lands at index 30 at most, inside the
        // 40-byte array, and the copy of at most 31 bytes fits the 64-byte guarded buffer.
        int len = 1 + (int)(rng() % 30);
        text[0] = (rng() & 1) ? 'p' : 'P';
        for (int i = 1; i < len; ++i) text[i] = alphabet[rng() % (sizeof alphabet - 1)];
        // The alphabet holds "{" once among 54 characters, so without this push few texts would
        // reach the braced forms.
        if (len > 1 && (rng() & 1)) text[1] = '{';
        text[len] = 0;
        // The length includes the zero, which makes it the last readable byte; reading one byte
        // further faults at once.
        const u8* start = buf.placeAtEnd(text, (size_t)len + 1);
        RegExpNode nodes[2] = {kUntouched, kUntouched};
        int count = 0;
        const u8* pos = start;
        int r = regexpParseProperty(&pos, nodes, &count, text[0] == 'P' ? -1 : 0);
        // Even a failed parse has stepped over the escape letter, so the position is at least one
        // past the start. It may rest on the zero but not beyond it.
        ASSERT_GE(pos, start + 1) << text;
        ASSERT_LE(pos, start + len) << text;
        ASSERT_EQ(std::memcmp(&nodes[1], &kUntouched, sizeof(RegExpNode)), 0) << text;
        if (r == 0) {
            ASSERT_EQ(count, 1) << text;
            ASSERT_TRUE(nodes[0].opcode == RE_CATEGORY || nodes[0].opcode == RE_CPRANGE || nodes[0].opcode == RE_RANGESET)
                << text;
            ASSERT_TRUE(nodes[0].arg2 == 0 || nodes[0].arg2 == -1) << text;
            // A success ends in one of two ways: right after the single category letter, at offset
            // 2, or just past a closing brace.
            ASSERT_TRUE(pos == start + 2 || pos[-1] == '}') << text;
        } else {
            ASSERT_EQ(r, -1) << text;
            ASSERT_EQ(count, 0) << text;
            ASSERT_EQ(std::memcmp(&nodes[0], &kUntouched, sizeof(RegExpNode)), 0) << text;
        }
    }
}

}  // namespace

namespace {

// Expected results are byte offset and length, so the two-byte U+00E9 at the start gives "0+2".
// The parser leaves the negation in arg2 and the class adds its own inversion. If one negation
// were applied twice it would cancel out, and "[\P{InBasicLatin}]" would match "a". With a real
// second inversion, "[^\P{Greek}]" matches alpha again.
TEST(PropertiesInPatterns, NegationInsideAClassAppliesOnce) {
    const chartest::PatternCase cases[] = {
        {"[\\P{InBasicLatin}]", "", "\xC3\xA9", "0+2"},
        {"[\\P{InBasicLatin}]", "", "a", "none"},
        {"[^\\P{InBasicLatin}]", "", "a", "0+1"},
        {"[^\\P{InBasicLatin}]", "", "\xC3\xA9", "none"},
        {"[\\p{^InBasicLatin}]", "", "a", "none"},
        {"[\\P{Lu}]", "", "a", "0+1"},
        {"[\\P{Lu}]", "", "A", "none"},
        {"[^\\P{Lu}]", "", "A", "0+1"},
        {"[\\P{Greek}]", "", "\xCE\xB1", "none"},
        {"[^\\P{Greek}]", "", "\xCE\xB1", "0+2"},
        {"[\\P{Any}]", "", "a", "none"},
        {"\\P{InBasicLatin}", "", "a\xC3\xA9", "1+2"},
    };
    chartest::expectMatches(cases, sizeof cases / sizeof cases[0]);
}

TEST(PropertiesInPatterns, ExactBlockNamesAndPrefixes) {
    // In the "\p{In}" row the subject is split into two literals because a hex escape takes all
    // the hex digits that follow, and "a" is one. The match is "2+1" because U+00E9 fills bytes 0
    // and 1. The last three rows show that a bad property name makes the whole pattern fail with a
    // status instead of simply not matching.
    const chartest::PatternCase cases[] = {
        {"\\p{InCJKUnifiedIdeographs}", "", "\xE4\xB8\x80", "0+3"},      // U+4E00
        {"\\p{InCJKUnifiedIdeographs}", "", "\xE9\xBF\xBF", "0+3"},      // U+9FFF
        {"\\p{InCJKUnifiedIdeographs}", "", "\xE3\x90\x80", "none"},     // U+3400, Extension A
        {"\\p{InCJKUnifiedIdeographsExtensionA}", "", "\xE3\x90\x80", "0+3"},
        {"\\p{InGreek}", "", "\xCE\xB1", "0+2"},
        {"\\p{InGreek}", "", "\xCF\xBF", "0+2"},                           // U+03FF, end of the block
        {"\\p{In}", "", "\xC3\xA9" "a", "2+1"},                               // InBasicLatin
        {"\\p{InArabic}", "", "\xDD\x90\xD8\x80", "2+2"},                // U+0750 is ArabicSupplement
        {"\\p{Inherited}", "", "a\xCC\x81", "1+2"},
        {"\\p{Greek}+", "", "ab \xCE\xB1\xCE\xB2 c", "3+4"},
        {"\\p{Cn}", "", "\xE4\xB8\x80", "none"},
        {"\\P{Lu}", "", "\xE9\xBF\x84", "0+3"},                           // unassigned U+9FC4
        {"\\p{Co}", "", "\xEE\x80\x80", "0+3"},
        {"\\p{Common}", "", "a1", "1+1"},
        {"\\p{Lux}", "", "a", "status -183"},
        {"\\p{latin}", "", "a", "status -183"},
        {"\\p{Greek", "", "a", "status -183"},
    };
    chartest::expectMatches(cases, sizeof cases / sizeof cases[0]);
}

}  // namespace
