// The compiler stays inside its buffers on any input: random and mutated
// patterns are compiled with the pattern's terminating zero right before an
// unreadable page and the state block ending right before one, so a read past
// the pattern or a write past the reported size faults at once. Programs that
// compile are checked for the structure the matcher relies on.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>

#include "regexp/compile_support.h"
#include "support/guarded_buffer.h"

namespace {

using namespace zun;
using zuntest::GuardedBuffer;

// Structure every compiled program must have, whatever the pattern.
void checkProgram(const ZunRegExpState* s, size_t blockSize, size_t patternLength, const std::string& pattern) {
    // The ASSERT macros return from this function only, not from the test that called it. Callers
    // in a loop have to look at HasFailure() themselves.
    const RegExpNode* nodes = regexpNodes(s);
    const int count = s->programLength;
    const uint8_t* blockEnd = reinterpret_cast<const uint8_t*>(s) + blockSize;
    ASSERT_GE(count, 0) << pattern;
    // The block has room for patternLength + 1 nodes, so a larger count would mean that the
    // compiler wrote past it.
    ASSERT_LE(size_t(count), patternLength + 1) << pattern;
    ASSERT_GE(s->captureCount, 1) << pattern;
    ASSERT_LE(s->captureCount, 1000) << pattern;
    const uint8_t* pool = reinterpret_cast<const uint8_t*>(nodes + count);
    int openGroups[1001];
    int depth = 0;
    for (int i = 0; i < count; ++i) {
        const RegExpNode& n = nodes[i];
        ASSERT_GE(n.opcode, RE_CHAR) << pattern;
        ASSERT_LE(n.opcode, RE_EXTCHAR) << pattern;
        if (n.opcode == RE_STRING) {
            // A string node has at least two bytes; a single one is an RE_CHAR. The pool pointer
            // moves on with each string, so the strings must lie end to end after the last node
            // and within the block.
            ASSERT_GE(n.arg2, 2) << pattern;
            ASSERT_EQ(n.data, pool) << pattern;
            pool += n.arg2;
            ASSERT_LE(pool, blockEnd) << pattern;
        } else if (n.opcode == RE_CLASS) {
            // arg2 is the number of item nodes that follow the class node: with 3, the items are i
            // + 1 to i + 3. They must all exist before they are read.
            ASSERT_GE(n.arg2, 1) << pattern;
            ASSERT_LE(i + n.arg2, count - 1) << pattern;
            for (int k = 1; k <= n.arg2; ++k) {
                const u32 item = nodes[i + k].opcode;
                ASSERT_TRUE(item == RE_CHAR || item == RE_CTYPE || item == RE_RANGE || item == RE_CODEPOINT ||
                            item == RE_CATEGORY || item == RE_CPRANGE || item == RE_RANGESET)
                    << pattern;
                if (item == RE_RANGE) ASSERT_LE(nodes[i + k].arg1, nodes[i + k].arg2) << pattern;
            }
            // Items use opcodes such as RE_CHAR that also occur on their own, so they are skipped
            // here and not checked as elements of the program.
            i += n.arg2;
        } else if (regexpIsGroupOpen(n.opcode)) {
            // arg2 counts the nodes between the opening and its close. For "(a)" at node 0 it is
            // 1, which puts the close at 0 + 1 + 1 = 2.
            const int end = i + n.arg2 + 1;
            ASSERT_LT(end, count) << pattern;
            ASSERT_EQ(nodes[end].opcode, RE_GROUP_END) << pattern;
            ASSERT_EQ(nodes[end].arg1, n.arg1) << pattern;
            ASSERT_LT(depth, 1000);
            openGroups[depth++] = end;
        } else if (n.opcode == RE_GROUP_END) {
            ASSERT_GT(depth, 0) << pattern;
            // The stack holds where each open group must end. Popping it in order proves that
            // groups nest and do not overlap.
            ASSERT_EQ(openGroups[--depth], i) << pattern;
            if (i + 1 < count && regexpIsQuantifier(nodes[i + 1].opcode)) {
                // A quantifier never follows a look-around close.
                int open = i - 1;
                while (open >= 0 && !(regexpIsGroupOpen(nodes[open].opcode) && nodes[open].arg1 == n.arg1)) --open;
                ASSERT_GE(open, 0) << pattern;
                ASSERT_FALSE(regexpIsLookaround(nodes[open].opcode)) << pattern;
            }
        } else if (regexpIsQuantifier(n.opcode)) {
            ASSERT_GE(i, 1) << pattern;
            ASSERT_LE(n.arg1, n.arg2) << pattern;
            ASSERT_LE(n.arg2, RE_UNBOUNDED) << pattern;
            const u32 before = nodes[i - 1].opcode;
            // A quantifier repeats the one element before it. After a string it would be unclear
            // what is repeated, so in "ab*" the "b" needs a node of its own.
            ASSERT_TRUE(before != RE_STRING && before != RE_ALT_END && before != RE_SET_OPTS &&
                        !regexpIsGroupOpen(before) && !regexpIsQuantifier(before))
                << pattern;
        }
    }
    ASSERT_EQ(depth, 0) << pattern;
    if (s->requiredLiteral >= 0) {
        ASSERT_LT(s->requiredLiteral, count) << pattern;
        const u32 op = nodes[s->requiredLiteral].opcode;
        ASSERT_TRUE(op == RE_CHAR || op == RE_STRING) << pattern;
        // Apart from quantifiers, the required literal is the last thing in the program.
        for (int i = s->requiredLiteral + 1; i < count; ++i) ASSERT_TRUE(regexpIsQuantifier(nodes[i].opcode)) << pattern;
    }
    // Modes 1 and 2 both depend on literals at fixed places. Mode 2 is a plain list of
    // alternatives with a literal at each even index and RE_ALT_END between them, so three
    // alternatives make five nodes.
    if (s->searchMode == 1) ASSERT_TRUE(nodes[0].opcode == RE_CHAR || nodes[0].opcode == RE_STRING) << pattern;
    if (s->searchMode == 2) {
        ASSERT_TRUE(count >= 3 && (count & 1)) << pattern;
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE((i & 1) ? nodes[i].opcode == RE_ALT_END : (nodes[i].opcode == RE_CHAR || nodes[i].opcode == RE_STRING))
                << pattern;
    }
}

// Compiles a pattern between guard pages and checks the outcome. The blocks are kept and reused by
// size without being cleared, so later compiles also run over what earlier ones left behind.
class GuardedCompiler {
public:
    // 64 KiB bounds the pattern with its terminating zero; the longest used below is 10000 bytes.
    GuardedCompiler() : patternBuffer_(1 << 16) {}

    ZunStatus compile(const std::string& pattern, const char* options) {
        const char* p = reinterpret_cast<const char*>(patternBuffer_.placeAtEnd(pattern.c_str(), pattern.size() + 1));
        int size = 0;
        EXPECT_EQ(zunsRegExpGetSize(p, &size), zunStsOk);
        // Holds only if the pattern has no zero byte inside, since the compiler stops at the first
        // one while size() counts on.
        EXPECT_EQ(size_t(size), 48056 + 24 * pattern.size());
        auto& block = blocks_[size];
        if (!block) block = std::make_unique<GuardedBuffer>(size_t(size));
        auto* state = reinterpret_cast<ZunRegExpState*>(block->data());
        // A value the compiler cannot report, so that on success it shows the offset was not
        // written.
        int offset = -7;
        ZunStatus s = zunsRegExpInit(p, options, state, &offset);
        if (s == zunStsOk) {
            EXPECT_EQ(offset, -7);
            checkProgram(state, size_t(size), pattern.size(), pattern);
        } else {
            EXPECT_GE(offset, 0) << pattern;
            // Equality is allowed: an error at the end of the pattern is reported at its
            // terminating zero.
            EXPECT_LE(size_t(offset), pattern.size()) << pattern;
        }
        return s;
    }

private:
    GuardedBuffer patternBuffer_;
    std::map<int, std::unique_ptr<GuardedBuffer>> blocks_;
};

const char* const seeds[] = {
    "abc", "a*b+c?", "(a|b)*c", "(?:ab)+", "(?<=ab|cd)x", "(?<!a{3})b", "(?=a)+b", "(?(1)a|b)", "(a)(?(1)b|c)",
    "(?(?=a)b|c)", "[a-z\\d[:alpha:]]", "[^]\\]-]", "[[:^punct:]x]", "\\p{Greek}\\P{Lu}[\\p{InBasicLatin}]",
    "\\x{20AC}\\x41\\0\\12\\18", "\\Qa.b\\E+", "(?i)a(?-i:b)(?x) c # d\n e", "a{2,3}?b{,4}c{}", ".*x",
    "(?:.+)y", "\\d\\d\\d+\\w*", "(?>a+)b", "\xC3\xA9[\xC3\xA9\xE2\x82\xAC-\xE2\x82\xAF]", "(?#c)a(?)b",
    "\\b\\B\\A\\Z\\z\\G^$", "\\C\\X", "[[.a.]][[=b=]]", "(((a)))\\3", "(?<=(?i:ab)c)", "x|y|zz",
};

// The multi-byte characters are drawn one byte at a time, so broken UTF-8 sequences come up as
// well as whole ones.
const char alphabet[] = "ab()[]{}|*+?.^$\\-:=!<>#,^ 019xpPQEdDwWsSbBcC\xC3\xA9\xE2\x82\xAC\n";

TEST(GuardedCompile, RandomPatternsStayInsideTheirBuffers) {
    // The fixed seed makes each run produce the same patterns, so a failure can be repeated.
    std::mt19937 rng(12345);
    GuardedCompiler g;
    const char* options[] = {"", "x", "i", "imsx"};
    for (int iter = 0; iter < 20000; ++iter) {
        const size_t length = rng() % 40;
        std::string pattern;
        for (size_t i = 0; i < length; ++i) {
            char b = alphabet[rng() % (sizeof alphabet - 1)];
            // About one byte in fifty is replaced by any value from 1 to 255. Zero is left out
            // because it would end the pattern early.
            if (rng() % 50 == 0) b = char(1 + rng() % 255);
            pattern.push_back(b);
        }
        g.compile(pattern, options[iter % 4]);
        // Stops at the first bad pattern; going on would bury it under thousands of further
        // messages.
        if (::testing::Test::HasFailure()) return;
    }
}

TEST(GuardedCompile, MutatedAndTruncatedPatternsStayInsideTheirBuffers) {
    std::mt19937 rng(777);
    GuardedCompiler g;
    int compiled = 0;
    for (const char* seed : seeds) {
        const std::string base = seed;
        // Tries each prefix from the empty string to the whole seed, so that the input ends inside
        // every construct the seed contains.
        for (size_t cut = 0; cut <= base.size(); ++cut) compiled += g.compile(base.substr(0, cut), "") == zunStsOk;
        for (int m = 0; m < 400; ++m) {
            std::string p = base;
            const int edits = 1 + int(rng() % 3);
            for (int e = 0; e < edits; ++e) {
                // The position may be one past the last byte. An insertion then appends, while an
                // erase or overwrite is skipped.
                const size_t at = p.empty() ? 0 : rng() % (p.size() + 1);
                const char b = alphabet[rng() % (sizeof alphabet - 1)];
                switch (rng() % 3) {
                    case 0: p.insert(p.begin() + long(at), b); break;
                    case 1: if (at < p.size()) p.erase(at, 1); break;
                    default: if (at < p.size()) p[at] = b; break;
                }
            }
            compiled += g.compile(p, m % 2 ? "x" : "") == zunStsOk;
            if (::testing::Test::HasFailure()) return;
        }
    }
    EXPECT_GT(compiled, 1000);  // the mutations exercise successful compiles too
}

TEST(GuardedCompile, WorstCaseNodeCountsFitTheBlock) {
    // Constructs that write the most nodes per pattern byte.
    GuardedCompiler g;
    std::string dots(500, '.'), types, classes, posix, ranges, conds, lookbehinds;
    for (int i = 0; i < 300; ++i) types += "\\d\\w";
    for (int i = 0; i < 200; ++i) classes += "[ab]";
    for (int i = 0; i < 100; ++i) posix += "[[:^punct:][:^alnum:]]";
    for (int i = 0; i < 100; ++i) ranges += "[a-\\d]";
    for (int i = 0; i < 100; ++i) conds += "(?(1)a|b)";
    for (int i = 0; i < 100; ++i) lookbehinds += "(?<=a|b)";
    for (const std::string* p : {&dots, &types, &classes, &posix, &ranges, &conds, &lookbehinds}) {
        // The leading ".*" adds an assertion node that no pattern byte pays for. The one spare
        // node in the block is there to hold it.
        EXPECT_EQ(g.compile(".*" + *p, ""), zunStsOk);
        // Adds elements that need splitting or a quantifier at both ends, where a literal run
        // cannot stay one string.
        EXPECT_EQ(g.compile("ab*" + *p + "c+", ""), zunStsOk);
    }
    EXPECT_EQ(g.compile("(?:.*)", ""), zunStsOk);
    EXPECT_EQ(g.compile(".+", ""), zunStsOk);
}

TEST(GuardedCompile, DeepNestingNeedsNoDeepStack) {
    GuardedCompiler g;
    EXPECT_EQ(g.compile(std::string(999, '(') + std::string(999, ')'), ""), zunStsOk);
    // 499 + 1 + 498 = 998 groups, just under the limit. The length of the look-behind body has to
    // be worked out through 498 nested levels.
    EXPECT_EQ(g.compile(std::string(499, '(') + "(?<=" + std::string(498, '(') + "a" + std::string(998, ')'), ""),
              zunStsOk);
    EXPECT_EQ(g.compile(std::string(5000, '('), ""), zunStsRegExpGroupingErr);
    EXPECT_EQ(g.compile(std::string(5000, ')'), ""), zunStsRegExpGroupingErr);
    EXPECT_EQ(g.compile(std::string(10000, '['), ""), zunStsRegExpClassErr);
}

}  // namespace
