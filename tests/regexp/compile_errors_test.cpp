// Malformed patterns with their status and error offset, argument checks,
// sizes, the setters, and what the state holds after success and failure.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "regexp/compile_support.h"
#include "regexp/prepared.h"

namespace {

using zuntest::compiler::Compiled;

// One row of the tables below. The offset counts bytes from the start of the pattern, not
// characters, and may equal the pattern's length when the error is found at its end. A row with
// zunStsOk and -1 is a pattern that has to compile; the -1 is what Compiled holds when no offset
// was written.
struct ErrorCase {
    const char* pattern;
    const char* options;
    ZunStatus status;
    int offset;
};

// googletest finds this overload by argument-dependent lookup when it prints a parameter. Without
// it a failing row would show as the raw bytes of the struct, which are mostly pointer values.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << "\"" << c.pattern << "\" /" << c.options; }

class MalformedPattern : public ::testing::TestWithParam<ErrorCase> {};

// Runs once per row of errorCases. Both checks are EXPECT, so a wrong status still lets the offset
// be reported, which helps to tell a wrong error kind from a wrong position.
TEST_P(MalformedPattern, FailsWithStatusAndOffset) {
    const ErrorCase& e = GetParam();
    Compiled c;
    zuntest::compiler::compileInto(c, e.pattern, e.options);
    EXPECT_EQ(c.status, e.status);
    EXPECT_EQ(c.errorOffset, e.offset);
}

// To check an offset, first undo the C++ escaping. "\\d\\d**" is the six bytes \d\d**, so the
// second star is at 5. For a bad count it is the number that is located, not the brace: "a{2,1}"
// gives 2, but "a{1,70000}" gives 4 because the second number is the one too large. In
// "(?<=\xE2\x82\xAC|ab)" the first branch is three bytes but one character, so the closing
// parenthesis is at 4 + 3 + 1 + 2 = 10.
const ErrorCase errorCases[] = {
    // Options.
    {"a", "y", zunStsRegExpOptionsErr, 0},
    {"a", "gimsxG", zunStsRegExpOptionsErr, 0},
    {"(", "q", zunStsRegExpOptionsErr, 0},  // options are read before the pre-scan
    // Quantifiers.
    {"*a", "", zunStsRegExpQuantErr, 0},
    {"+", "", zunStsRegExpQuantErr, 0},
    {"{1}", "", zunStsRegExpQuantErr, 0},
    {"a|*", "", zunStsRegExpQuantErr, 2},
    {"(*)", "", zunStsRegExpQuantErr, 1},
    {"(?:*)", "", zunStsRegExpQuantErr, 3},
    {"(?>+)", "", zunStsRegExpQuantErr, 3},
    {"(?=?)", "", zunStsRegExpQuantErr, 3},
    {"(?<!{2})", "", zunStsRegExpQuantErr, 4},
    {"(?i)*", "", zunStsRegExpQuantErr, 4},
    {"(?i:*)", "", zunStsRegExpQuantErr, 4},
    {"a**", "", zunStsRegExpQuantErr, 2},
    {"a*+", "", zunStsRegExpQuantErr, 2},
    {"a*?*", "", zunStsRegExpQuantErr, 3},
    {"a+?+", "", zunStsRegExpQuantErr, 3},
    {"a{2}{3}", "", zunStsRegExpQuantErr, 4},
    {"\\d\\d**", "", zunStsRegExpQuantErr, 5},
    {"a{2,1}", "", zunStsRegExpQuantErr, 2},
    {"a{70000}", "", zunStsRegExpQuantErr, 2},
    {"a{70000,1}", "", zunStsRegExpQuantErr, 2},
    {"a{1,70000}", "", zunStsRegExpQuantErr, 4},
    {"a{1,99999999999999999999}", "", zunStsRegExpQuantErr, 4},
    {"a{65536,}", "", zunStsRegExpQuantErr, 2},
    // A quantifier right after one that a look-around absorbed is still a
    // second quantifier.
    {"x(?=b)?*", "", zunStsRegExpQuantErr, 7},
    {"(?=b)*", "", zunStsOk, -1},
    // "(?x)" writes no node, but is no element a quantifier could repeat.
    {"a(?x)*", "", zunStsRegExpQuantErr, 5},
    {"a(?-x)+", "x", zunStsRegExpQuantErr, 6},
    {"a(?x) *", "", zunStsRegExpQuantErr, 6},
    {"a(?x)(?#c)b*", "", zunStsOk, -1},
    // Parentheses and group forms.
    {"(a", "", zunStsRegExpGroupingErr, 2},
    {"a)", "", zunStsRegExpGroupingErr, 1},
    {"(?#abc", "", zunStsRegExpGroupingErr, 6},
    {"(?i", "", zunStsRegExpGroupingErr, 3},
    {"(?a)", "", zunStsRegExpGroupingErr, 2},
    {"(?<a)", "", zunStsRegExpGroupingErr, 3},
    {"(?i-q)", "", zunStsRegExpGroupingErr, 4},
    {"(?ix:a(?s=)b)", "", zunStsRegExpGroupingErr, 9},
    // Conditionals.
    {"(?(1)a|b|c)", "", zunStsRegExpGroupingErr, 10},
    {"(?(0)a)", "", zunStsRegExpBackRefErr, 4},
    {"(?(000)a)", "", zunStsRegExpBackRefErr, 4},
    {"(?()a)", "", zunStsRegExpBackRefErr, 4},
    {"(?(a)x)", "", zunStsRegExpGroupingErr, 3},
    {"(?(1234)a)", "", zunStsRegExpGroupingErr, 6},
    {"(?(1x)a)", "", zunStsRegExpGroupingErr, 4},
    {"(?(?:a)b)", "", zunStsRegExpGroupingErr, 8},
    {"(?(?i)b)", "", zunStsRegExpGroupingErr, 7},
    {"(?(1)+a)", "", zunStsRegExpGroupingErr, 7},
    {"(?(?=a)+b)", "", zunStsRegExpGroupingErr, 9},
    {"(?(?=a)*b)", "", zunStsRegExpGroupingErr, 9},
    // Look-behind bodies must have one length in characters.
    {"(?<=a|bc)x", "", zunStsRegExpGroupingErr, 8},
    {"(?<=a{1,2})x", "", zunStsRegExpGroupingErr, 10},
    {"(?<=a+)", "", zunStsRegExpGroupingErr, 6},
    {"(?<=(a)\\1)", "", zunStsRegExpGroupingErr, 9},
    {"(?<=(?i:ab|c)d)x", "", zunStsRegExpGroupingErr, 14},
    {"(?<=\\C)", "", zunStsRegExpGroupingErr, 6},
    {"(?<!a\\C)", "", zunStsRegExpGroupingErr, 7},
    {"(?<=(?(1)a|b))", "", zunStsRegExpGroupingErr, 13},
    {"(?<=(?=a+)b)", "", zunStsRegExpGroupingErr, 11},
    {"(?<=\xE2\x82\xAC|ab)", "", zunStsRegExpGroupingErr, 10},
    {"(?<=(a{65535}){65535})", "", zunStsRegExpGroupingErr, 21},
    // Back-references and escapes.
    {"\\1", "", zunStsRegExpBackRefErr, 1},
    {"(a)\\2", "", zunStsRegExpBackRefErr, 4},
    {"\\9", "", zunStsRegExpBackRefErr, 1},
    {"\\81", "", zunStsRegExpBackRefErr, 1},
    {"a\\97", "", zunStsRegExpBackRefErr, 2},
    {"\\x{41", "", zunStsRegExpEscapeErr, 3},
    {"\\x{123456789}", "", zunStsRegExpEscapeErr, 3},
    {"\\x{4g}", "", zunStsRegExpEscapeErr, 3},
    {"\\p", "", zunStsRegExpEscapeErr, 2},
    {"\\pl", "", zunStsRegExpEscapeErr, 2},
    {"a\\p{Foo}", "", zunStsRegExpEscapeErr, 4},
    {"\\P{^Lu}", "", zunStsRegExpEscapeErr, 3},
    {"[\\p{Greek]", "", zunStsRegExpEscapeErr, 4},
    // A pattern cannot end inside an escape.
    {"\\", "", zunStsRegExpEscapeErr, 0},
    {"ab\\", "", zunStsRegExpEscapeErr, 2},
    {"\\c", "", zunStsRegExpEscapeErr, 0},
    {"a\\c", "", zunStsRegExpEscapeErr, 1},
    {"[\\", "", zunStsRegExpEscapeErr, 1},
    {"[a\\c", "", zunStsRegExpEscapeErr, 2},
    // Bracket classes.
    {"[", "", zunStsRegExpClassErr, 1},
    {"[a", "", zunStsRegExpClassErr, 2},
    {"[]", "", zunStsRegExpClassErr, 2},
    {"[^]", "", zunStsRegExpClassErr, 3},
    {"[[:alpha:]", "", zunStsRegExpClassErr, 10},
    {"[a\\Q", "", zunStsRegExpClassErr, 4},
    {"[a\\Qb]", "", zunStsRegExpClassErr, 6},
    {"[z-a]", "", zunStsRegExpClassErr, 3},
    {"[a--]", "", zunStsRegExpClassErr, 3},
    {"[z-\\Qa\\E]", "", zunStsRegExpClassErr, 5},
    {"[z-\\x41]", "", zunStsRegExpClassErr, 6},
    {"[z-\\x]", "", zunStsRegExpClassErr, 4},
    {"[z-\\x{41}]", "", zunStsRegExpClassErr, 8},
    {"[z-\\101]", "", zunStsRegExpClassErr, 6},
    {"[z-\\cA]", "", zunStsRegExpClassErr, 4},
    {"[z-\\t]", "", zunStsRegExpClassErr, 4},
    {"[z-\\8]", "", zunStsRegExpClassErr, 3},
    {"[z-\\.]", "", zunStsRegExpClassErr, 3},
    {"[\xC3\xA9-a]", "", zunStsRegExpClassErr, 4},
    {"[[:foo:]]", "", zunStsRegExpClassErr, 1},
    {"[[:alphax:]]", "", zunStsRegExpClassErr, 1},
    {"[x[:foo:", "", zunStsRegExpClassErr, 2},
    {"[[::]]", "", zunStsRegExpClassErr, 1},
    {"[[:^:]]", "", zunStsRegExpClassErr, 1},
    {"[:alpha:]", "", zunStsRegExpClassErr, 1},
    {"[.a.]", "", zunStsRegExpClassErr, 1},
    {"[\\E]", "", zunStsRegExpGroupingErr, 3},
    {"[\\Q\\E]", "", zunStsRegExpGroupingErr, 5},
    {"[\\^]", "", zunStsRegExpGroupingErr, 3},
    {"[\\x{41]", "", zunStsRegExpEscapeErr, 4},
};
// ValuesIn copies the rows, and the pattern pointers in them refer to string literals, so nothing
// depends on the lifetime of the array. A new row in the table becomes a test without any change
// here.
INSTANTIATE_TEST_SUITE_P(All, MalformedPattern, ::testing::ValuesIn(errorCases));

// 999 groups are accepted and the 1000th opening fails, whether the groups are nested or side by
// side. "(?:a|b)" takes 7 bytes, so its 1000th opening is at 999 * 7 = 6993; "()" takes 2, which
// gives 1998. With 1001 captures the reported offset is 2000, the 1001st opening, because the
// pre-scan stops there before the main pass could reach 1998.
TEST(MalformedPattern, NestingAndGroupCountLimits) {
    const std::string deep = std::string(1000, '(') + std::string(1000, ')');
    const std::string deepOk = std::string(999, '(') + std::string(999, ')');
    std::string manyGroups, manyCaptures, captures1000;
    for (int i = 0; i < 1000; ++i) manyGroups += "(?:a|b)";
    for (int i = 0; i < 1001; ++i) manyCaptures += "()";
    for (int i = 0; i < 1000; ++i) captures1000 += "()";
    struct {
        const std::string& pattern;
        ZunStatus status;
        int offset;
    } cases[] = {
        {deep, zunStsRegExpGroupingErr, 999},
        {deepOk, zunStsOk, -1},
        {manyGroups, zunStsRegExpGroupingErr, 999 * 7},  // the 1000th opening
        {manyCaptures, zunStsRegExpGroupingErr, 2000},   // found by the pre-scan
        {captures1000, zunStsRegExpGroupingErr, 1998},   // the 1000th opening
    };
    // Failures print the pattern's size in place of its text, since these patterns are up to 7000
    // bytes long.
    for (auto& k : cases) {
        Compiled c;
        zuntest::compiler::compileInto(c, k.pattern.c_str(), "");
        EXPECT_EQ(c.status, k.status) << k.pattern.size();
        EXPECT_EQ(c.errorOffset, k.offset) << k.pattern.size();
    }
}

// Offsets here are either the end of the input or the start of the construct left open: "[[:"
// stops at 3, its end, while "[[:alpha:" points back at the inner bracket at 1. "a{1," compiles
// because an unfinished brace is plain text.
TEST(MalformedPattern, ConditionGroupDigitsAndEscapesNeverReadPastTheEnd) {
    // Each ends in the middle of a construct; the status shows where it stopped.
    const ErrorCase cases[] = {
        {"(?(12", "", zunStsRegExpGroupingErr, 5}, {"(?<", "", zunStsRegExpGroupingErr, 3},
        {"a{1,", "", zunStsOk, -1},                {"\\x{", "", zunStsRegExpEscapeErr, 3},
        {"[[:", "", zunStsRegExpClassErr, 3},      {"[[:alpha:", "", zunStsRegExpClassErr, 1},
    };
    for (const ErrorCase& e : cases) {
        Compiled c;
        zuntest::compiler::compileInto(c, e.pattern, e.options);
        EXPECT_EQ(c.status, e.status) << e.pattern;
        EXPECT_EQ(c.errorOffset, e.offset) << e.pattern;
    }
}

// --- Arguments ---------------------------------------------------------------

TEST(RegExpInitArguments, NullPointersFailFirstAndWriteNothing) {
    // 0xAB is a fill pattern that makes any write visible. 60000 bytes are more than the 48080
    // that "a" needs, so even a full compile by mistake would stay inside the vector and be caught
    // by the comparison.
    std::vector<uint8_t> block(60000, 0xAB);
    auto* state = reinterpret_cast<ZunRegExpState*>(block.data());
    int offset = 1234;
    struct {
        const char* pattern;
        ZunRegExpState* state;
        int* offset;
    } cases[] = {{nullptr, state, &offset}, {"a", nullptr, &offset}, {"a", state, nullptr}, {nullptr, nullptr, nullptr}};
    for (auto& k : cases) {
        EXPECT_EQ(zunsRegExpInit(k.pattern, "y", k.state, k.offset), zunStsNullPtr);  // null wins over a bad option
        // The last two rows pass a null offset, so for them this shows that the variable kept its
        // value through the whole loop.
        EXPECT_EQ(offset, 1234);
        for (uint8_t b : block) ASSERT_EQ(b, 0xAB);
    }
}

TEST(RegExpInitArguments, NullOptionsMeanNone) {
    Compiled c;
    zuntest::compiler::compileInto(c, "a", nullptr);
    EXPECT_EQ(c.status, zunStsOk);
    EXPECT_EQ(c.state()->flags, 0u);
    Compiled d;
    // All five option letters in mixed order, with x three times. Repeating a letter is accepted
    // and sets the same bit again, so the result is the five low bits, 0x1F.
    zuntest::compiler::compileInto(d, "a", "xsmigxx");
    EXPECT_EQ(d.status, zunStsOk);
    EXPECT_EQ(d.state()->flags, 0x1Fu);
    EXPECT_EQ(d.errorOffset, -1);  // not written on success
}

// The nodes start at byte 48032 and take 24 bytes each. An n-byte pattern gets room for n + 1 of
// them, so the size is 48032 + 24 * (n + 1): 48056 for the empty pattern and 48080 for "a". The
// two-byte character counts twice and gives 48104.
TEST(RegExpGetSize, IsTwentyFourBytesPerPatternByteAndOneMoreNode) {
    struct {
        std::string pattern;
        int size;
    } cases[] = {{"", 48056}, {"a", 48080}, {std::string(100, 'x'), 50456}, {"\xC3\xA9", 48104}};
    for (auto& k : cases) {
        int size = -1;
        EXPECT_EQ(zunsRegExpGetSize(k.pattern.c_str(), &size), zunStsOk);
        EXPECT_EQ(size, k.size);
    }
    // A refused call has to leave the caller's variable alone, so it starts from a value that no
    // pattern could produce.
    int size = 77;
    EXPECT_EQ(zunsRegExpGetSize(nullptr, &size), zunStsNullPtr);
    EXPECT_EQ(size, 77);
    EXPECT_EQ(zunsRegExpGetSize("a", nullptr), zunStsNullPtr);
}

// The limit works out to 89476482 bytes, whose block takes 2147483624. One more byte adds 24 and
// gives 2147483648, one above INT32_MAX, so the test sits exactly on the edge. It needs a string
// of about 90 MB.
TEST(RegExpGetSize, RefusesAPatternWhoseSizeDoesNotFitAnInt) {
    // The largest pattern whose block size still fits, and one byte more.
    const size_t largest = (size_t(INT32_MAX) - 48056) / 24;
    std::string pattern(largest, 'a');
    int size = 77;
    ASSERT_EQ(zunsRegExpGetSize(pattern.c_str(), &size), zunStsOk);
    // Both sides are widened to 64 bits so that the expected value cannot itself overflow.
    EXPECT_EQ(int64_t(size), int64_t(largest) * 24 + 48056);
    // Appending may move the string's buffer, which is why c_str() is taken again in the calls
    // below.
    pattern.push_back('a');
    size = 77;
    EXPECT_EQ(zunsRegExpGetSize(pattern.c_str(), &size), zunStsBadLength);
    EXPECT_EQ(size, 77);
    // Compiling it must not write into a block sized from a wrapped value.
    std::vector<uint8_t> small(64, 0xAB);
    int offset = 77;
    // 64 bytes are far less than the fixed part of the block. The length therefore has to be
    // refused before anything is cleared or written, and the offset stays untouched as well
    // because this is not an error at a place in the pattern.
    EXPECT_EQ(zunsRegExpInit(pattern.c_str(), "", reinterpret_cast<ZunRegExpState*>(small.data()), &offset),
              zunStsBadLength);
    EXPECT_EQ(offset, 77);
    for (uint8_t b : small) ASSERT_EQ(b, 0xAB);
}

TEST(RegExpSetters, CheckThePointerThenTheValueAndWriteOneWord) {
    Compiled c;
    zuntest::compiler::compileInto(c, "a", "");
    ZunRegExpState* s = c.state();
    // Copy of the whole block, so that the comparison after the refused calls covers every byte
    // and not just the two fields.
    const std::vector<uint8_t> before = c.block;

    EXPECT_EQ(zunsRegExpSetMatchLimit(-1, s), zunStsBadLength);
    // A bad value together with a null pointer reports the pointer, which fixes the order of the
    // two checks.
    EXPECT_EQ(zunsRegExpSetMatchLimit(-1, nullptr), zunStsNullPtr);
    EXPECT_EQ(zunsRegExpSetFormat(2, s), zunStsBadArg);
    EXPECT_EQ(zunsRegExpSetFormat(-1, s), zunStsBadArg);
    EXPECT_EQ(zunsRegExpSetFormat(2, nullptr), zunStsNullPtr);
    EXPECT_EQ(c.block, before);

    EXPECT_EQ(zunsRegExpSetMatchLimit(0, s), zunStsOk);
    EXPECT_EQ(s->matchLimit, 0);
    EXPECT_EQ(zunsRegExpSetMatchLimit(INT32_MAX, s), zunStsOk);
    EXPECT_EQ(s->matchLimit, INT32_MAX);
    EXPECT_EQ(zunsRegExpSetFormat(0, s), zunStsOk);
    EXPECT_EQ(s->subjectFormat, 0);
    EXPECT_EQ(zunsRegExpSetFormat(1, s), zunStsOk);
    EXPECT_EQ(s->subjectFormat, 1);
    // The last format set was 1, which is also what compiling stores, so that word already equals
    // the snapshot. Only the match limit, now INT32_MAX, has to be put back before the comparison.
    std::vector<uint8_t> after = c.block;
    // Only the two words changed.
    after[offsetof(ZunRegExpState, matchLimit)] = before[offsetof(ZunRegExpState, matchLimit)];
    // Restores all four bytes of the word. Any other difference left in the block would mean that
    // a setter wrote outside its own field.
    std::memcpy(&after[offsetof(ZunRegExpState, matchLimit)], &before[offsetof(ZunRegExpState, matchLimit)], 4);
    EXPECT_EQ(after, before);
}

TEST(RegExpSetters, WorkOnAnyBlockAndCompilingResetsThem) {
    // 48080 is the size for a one-byte pattern, enough for the "a" compiled below. The setters are
    // called while the block is still all zero.
    std::vector<uint8_t> block(48080, 0);
    auto* s = reinterpret_cast<ZunRegExpState*>(block.data());
    EXPECT_EQ(zunsRegExpSetMatchLimit(5, s), zunStsOk);  // no magic word needed
    EXPECT_EQ(zunsRegExpSetFormat(0, s), zunStsOk);
    int offset;
    // Limits set before compiling are lost, so a caller has to use the setters after
    // zunsRegExpInit.
    ASSERT_EQ(zunsRegExpInit("a", "", s, &offset), zunStsOk);
    EXPECT_EQ(s->matchLimit, 10000);
    EXPECT_EQ(s->subjectFormat, 1);
}

// --- The state ---------------------------------------------------------------

TEST(CompiledState, EmptyPatternHeader) {
    Compiled c;
    zuntest::compiler::compileInto(c, "", "");
    ASSERT_EQ(c.status, zunStsOk);
    EXPECT_EQ(c.block.size(), 48056u);
    const ZunRegExpState* s = c.state();
    EXPECT_EQ(s->magic, 0x78456772u);
    // The same magic read as bytes. 0x78456772 is stored as 72 67 45 78 on a little-endian
    // machine, and those are the letters "rgEx".
    EXPECT_EQ(std::memcmp(c.block.data(), "rgEx", 4), 0);
    EXPECT_EQ(s->programLength, 0);
    // The count starts at 1 with no group in the pattern, and each capturing group adds one:
    // "(a)(b)" gives 3 in a later test.
    EXPECT_EQ(s->captureCount, 1);
    // -1 stands for no literal, because 0 is a valid node index.
    EXPECT_EQ(s->requiredLiteral, -1);
    EXPECT_EQ(s->searchMode, 0);
    EXPECT_EQ(s->matchLimit, 10000);
    EXPECT_EQ(s->subjectFormat, 1);
    // The room after the header holds the search's prepared data; the rest of
    // the block comes out cleared.
    EXPECT_EQ(zun::regexpPrepared(s)->mark, zun::RE_PREPARED_MARK);
    // The scan begins after the 32 bytes of header fields and the prepared data. It also covers
    // the one node slot that even an empty pattern has room for and does not use.
    for (size_t i = 32 + sizeof(zun::RegExpPrepared); i < c.block.size(); ++i) ASSERT_EQ(c.block[i], 0) << i;
}

// "x" is missing from the expected list because a single character is stored in its node and not
// in the pool. The four strings take 3 + 2 + 3 + 2 = 10 bytes.
TEST(CompiledState, StringPoolHoldsLiteralsInNodeOrderRightAfterTheProgram) {
    std::string pattern = "abc(de)x*fgh|ij";
    Compiled c;
    zuntest::compiler::compileInto(c, pattern.c_str(), "");
    ASSERT_EQ(c.status, zunStsOk);
    // The new text has the old length, so it is written into the same buffer. A node that still
    // pointed into the pattern would now read '#'.
    pattern.assign(pattern.size(), '#');  // the state no longer needs the pattern
    const uint8_t* pool = reinterpret_cast<const uint8_t*>(c.nodes() + c.length());
    const uint8_t* end = c.block.data() + c.block.size();
    const char* expected[] = {"abc", "de", "fgh", "ij"};
    int k = 0;
    for (int i = 0; i < c.length(); ++i) {
        const zun::RegExpNode& n = c.nodes()[i];
        if (n.opcode != zun::RE_STRING) continue;
        // Has to come before expected[k] is read, as a surplus string node would index past the
        // array.
        ASSERT_LT(k, 4);
        // Each string must begin where the previous one ended, so this proves both the order and
        // that there are no gaps.
        EXPECT_EQ(n.data, pool);
        ASSERT_LE(static_cast<const uint8_t*>(n.data) + n.arg2, end);
        // Pool strings have no terminating zero; the length comes from arg2 alone.
        EXPECT_EQ(std::string(static_cast<const char*>(n.data), size_t(n.arg2)), expected[k]);
        pool += n.arg2;
        ++k;
    }
    EXPECT_EQ(k, 4);
}

// The assertion for a leading ".*" is in place even though the options were then refused, while
// the header, magic included, is still zero. The second pattern has no such start, so its block
// stays zero throughout.
TEST(CompiledState, AfterAnOptionOrPreScanErrorOnlyTheLeadingAssertionIsWritten) {
    Compiled c;
    zuntest::compiler::compileInto(c, ".*a", "q");
    ASSERT_EQ(c.status, zunStsRegExpOptionsErr);
    const size_t nodeStart = 48032;
    for (size_t i = 0; i < nodeStart; ++i) ASSERT_EQ(c.block[i], 0) << i;
    zun::RegExpNode first;
    // Copied out as bytes because the block is being inspected as raw memory here.
    std::memcpy(&first, c.block.data() + nodeStart, sizeof first);
    EXPECT_EQ(first.opcode, zun::RE_ASSERT);
    EXPECT_EQ(first.arg1, 0x80);
    for (size_t i = nodeStart + 24; i < c.block.size(); ++i) ASSERT_EQ(c.block[i], 0) << i;

    Compiled d;
    zuntest::compiler::compileInto(d, "a(b", "i");
    ASSERT_EQ(d.status, zunStsRegExpGroupingErr);
    for (uint8_t b : d.block) ASSERT_EQ(b, 0);
}

// The main pass stops at the count {2,1}. The magic, flags, capture count and format are already
// stored by then, while the other four fields are filled in at the end of a successful compile. A
// magic word alone therefore does not show that a program is complete.
TEST(CompiledState, AfterAMainPassErrorTheHeaderAndNodesSoFarArePresent) {
    Compiled c;
    zuntest::compiler::compileInto(c, "(a)(b)x{2,1}", "im");
    ASSERT_EQ(c.status, zunStsRegExpQuantErr);
    const ZunRegExpState* s = c.state();
    EXPECT_EQ(s->magic, 0x78456772u);
    EXPECT_EQ(s->flags, 0x6u);
    EXPECT_EQ(s->captureCount, 3);
    EXPECT_EQ(s->subjectFormat, 1);
    EXPECT_EQ(s->programLength, 0);
    // Zero here is just the cleared field. After success it would name node 0 as the literal.
    EXPECT_EQ(s->requiredLiteral, 0);
    EXPECT_EQ(s->matchLimit, 0);
    EXPECT_EQ(s->searchMode, 0);
    // Each group takes an opening, a character and a closing node, so the two groups fill nodes 0
    // to 5 and "x" is node 6.
    EXPECT_EQ(c.nodes()[0].opcode, zun::RE_CAPTURE);
    EXPECT_EQ(c.nodes()[5].opcode, zun::RE_GROUP_END);
    EXPECT_EQ(c.nodes()[6].opcode, zun::RE_CHAR);
}

TEST(CompiledState, RecompilingIntoTheSameBlockStartsAfresh) {
    // Filled with non-zero bytes, with room for patterns of up to 40 bytes. The second pattern is
    // much shorter than the first, so leftovers of the first program or its g flag would show.
    std::vector<uint8_t> block(48056 + 24 * 40, 0xEE);
    auto* s = reinterpret_cast<ZunRegExpState*>(block.data());
    int offset;
    ASSERT_EQ(zunsRegExpInit("(a|b)c+d\\d\\d[xyz]", "g", s, &offset), zunStsOk);
    ASSERT_EQ(zunsRegExpInit("q", "", s, &offset), zunStsOk);
    EXPECT_EQ(s->programLength, 1);
    EXPECT_EQ(s->flags, 0u);
    EXPECT_EQ(s->captureCount, 1);
    EXPECT_EQ(zun::regexpNodes(s)[0].opcode, zun::RE_CHAR);
    EXPECT_EQ(zun::regexpNodes(s)[0].arg1, 'q');
}

}  // namespace
