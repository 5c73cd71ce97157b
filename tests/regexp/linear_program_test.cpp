// Linear programs: which programs are tried over their loop counts in one
// frame, and that such attempts answer exactly as the plain engine does, the
// aborts of small match limits included, alone and beside the start skips
// that read what the attempt reports (the leading run).
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "regexp/linear_program.h"
#include "regexp/match_support.h"
#include "regexp/prepared.h"

namespace {

using zuntest::Compiled;
using zuntest::SearchResult;

// The selections that run linear attempts, with their names.
struct Selection {
    uint32_t bits;
    const char* name;
};
const Selection kSelections[] = {
    {zun::RE_SHORTCUT_LINEAR_PROGRAM, "linear-program"},
    {zun::RE_SHORTCUT_LINEAR_PROGRAM | zun::RE_SHORTCUT_START_FILTER | zun::RE_SHORTCUT_LEADING_RUN,
     "linear-program+start-filter+leading-run"},
    {zun::RE_SHORTCUT_LINEAR_PROGRAM | zun::RE_SHORTCUT_LITERAL_BARRIER | zun::RE_SHORTCUT_START_FILTER,
     "linear-program+literal-barrier+start-filter"},
    {zun::RE_SHORTCUTS_EXACT_ABORTS, "all that keep the aborts"},
};

// Every selection against the plain engine with the same limit (the work
// budget left out: it may end the plain engine earlier); false with a failure
// recorded on the first disagreement.
bool agreeOn(ZunRegExpState* state, const std::string& pattern, const char* options, int format, int limit,
             const std::string& subject) {
    zunsRegExpSetFormat(format, state);
    zunsRegExpSetMatchLimit(limit, state);
    const SearchResult plain = zuntest::searchWithoutBudget(state, subject, 16, zun::RE_SHORTCUTS_NONE);
    for (const Selection& s : kSelections) {
        const SearchResult r = zuntest::searchWithoutBudget(state, subject, 16, s.bits);
        if (r == plain) continue;
        ADD_FAILURE() << s.name << " gives " << r << ", plain " << plain << "; pattern \"" << pattern
                      << "\" options \"" << options << "\" format " << format << " limit " << limit << " subject \""
                      << subject << "\"";
        return false;
    }
    // With the budget, as the export runs: every shortcut keeps the contract.
    const SearchResult all = zuntest::searchUsing(state, subject, 16, zun::RE_SHORTCUTS_ALL);
    const SearchResult plainBudget = zuntest::searchUsing(state, subject, 16, zun::RE_SHORTCUTS_NONE);
    if (all != plainBudget &&
        !zuntest::keepsContract(all, plainBudget, zuntest::searchUnbounded(state, subject, 16))) {
        ADD_FAILURE() << "all shortcuts give " << all << ", plain " << plainBudget << "; pattern \"" << pattern
                      << "\" subject \"" << subject << "\"";
        return false;
    }
    return true;
}

bool isLinear(const char* pattern, const char* options = "") {
    Compiled re(pattern, options);
    EXPECT_EQ(re.status(), zunStsOk) << pattern;
    return zun::regexpPrepared(re.state())->linear.usable == 1;
}

TEST(LinearProgram, RecognisesProgramsWhoseOnlyChoicesAreLoopCounts) {
    struct Case {
        const char* pattern;
        const char* options;
        bool linear;
    };
    static const Case cases[] = {
        {"(\\w+)@(\\w+)\\.com", "", true},
        {"[0-9]+", "", true},
        {"Holmes", "", true},
        {"ab+?c*d{2,3}", "", true},
        {"(?:ab)(c(d))\\C", "", true},
        {"\\s*\\d+", "gi", true},
        {"[abc_]+x", "i", true},
        {"()", "", true},
        {"a|b", "", false},          // a top-level alternation
        {"(a|b)c", "", false},       // an alternation in a group
        {"(ab)+", "", false},        // a repeated group
        {"(?:ab)?", "", false},
        {"\\W+", "", false},         // takes whole multi-byte characters
        {".*x", "", false},
        {"[^a]+", "", false},
        {"[\\x{E9}a]+", "", false},  // a member above ASCII
        {"(?i)[a-z]+", "", false},   // a caseless range folds code points
        {"(?i)ab", "", false},       // an option change
        {"a\\b", "", false},         // an assertion
        {"^ab", "", false},
        {"(a)\\1", "", false},       // a back-reference
        {"a(?=b)", "", false},       // a look-around
        {"(?>a+)b", "", false},      // a once-only group
        {"\\p{L}+", "", false},      // a property
        {"\\x{E9}", "", false},      // a code point
        {"", "", false},             // nothing to try
    };
    for (const Case& c : cases) EXPECT_EQ(isLinear(c.pattern, c.options), c.linear) << c.pattern;
    // Steps are bounded: a longer program runs the engine.
    EXPECT_TRUE(isLinear(std::string(31, 'a').append("b+").append(std::string(1, 'c')).c_str()));
    std::string many;
    for (int i = 0; i < 33; ++i) many += "a+";
    EXPECT_FALSE(isLinear(many.c_str()));
}

// Greedy and lazy loops, captures of every count and a continuation that
// shares bytes with the loop before it (so that shorter runs are tried), on
// subjects made to need backtracking, at limits from 0 to 120: the
// attempts stop with the limit exceeded exactly where the engine's do.
TEST(LinearProgram, ShapesAgreeWithThePlainEngineAtSmallLimits) {
    static const char* const patterns[] = {
        "(\\w+)@(\\w+)\\.com", "(\\w+)(\\w+)", "(\\w*?)(\\d+)", "a*a*b", "(a+?)(a*?)b", "([a-c]+)(c)",
        "\\w+\\s+\\w+x",       "(\\d{2,3})(\\d)", "(a*)",       "\\C+?b",  "(ab)+?",      "((a)(b+))c",
        "[ab]*[bc]+c",         "x?y??z",          "\\d*",       "(?:a+)b"};
    static const char* const subjects[] = {"mail a@b.com x@y.co", "aaaa", "ab1234", "aaab", "aaaaab", "abcabc",
                                           "one two  threex", "12345", "", "\xC3\xA9\xC3\xA9" "b", "ababab",
                                           "aabbbc", "abcbcbc", "xyz yz z", "a1b22", "aaa\xE2\x84\xAA" "b"};
    static const char* const options[] = {"", "gi"};
    for (const char* pattern : patterns)
        for (const char* opts : options) {
            Compiled re(pattern, opts);
            ASSERT_EQ(re.status(), zunStsOk) << pattern;
            for (const char* subject : subjects)
                for (int format = 0; format <= 1; ++format)
                    for (int limit = 0; limit <= 120; limit += 4)
                        if (!agreeOn(re.state(), pattern, opts, format, limit, subject)) return;
        }
}

// Random linear shapes over a small alphabet in random subjects.
std::string linearPattern(std::mt19937& rng) {
    static const char* const atoms[] = {"a", "b", "ab", "\\w", "\\d", "\\s", "[ab]", "[a-c ]", "\\C", "1", " ",
                                        "B"};
    static const char* const counts[] = {"", "", "+", "*", "?", "{1,3}", "{2}", "+?", "*?", "??", "{0,2}?"};
    std::string p;
    const int n = 1 + int(rng() % 5);
    for (int i = 0; i < n; ++i) {
        std::string a = std::string(atoms[rng() % 12]) + counts[rng() % 11];
        if (rng() % 4 == 0) a = "(" + a + ")";
        if (rng() % 8 == 0) a = "(?:" + a + ")";
        p += a;
    }
    if (rng() % 6 == 0) p = "(" + p + ")";
    return p;
}

TEST(LinearProgram, RandomShapesAgreeWithThePlainEngine) {
    std::mt19937 rng(5150);
    static const char* const pieces[] = {"a", "b", "ab", "A", "B", "1", "22", " ", "\xC3\xA9", "\xA9", "\n", "aab"};
    static const char* const options[] = {"", "g", "i", "gi"};
    static const int limits[] = {10000, 10000, 0, 4, 8, 12, 16, 24, 32, 48};
    int linear = 0;
    for (int iteration = 0; iteration < 2500; ++iteration) {
        const std::string pattern = linearPattern(rng);
        const char* opts = options[rng() % 4];
        Compiled re(pattern, opts);
        ASSERT_EQ(re.status(), zunStsOk) << pattern;
        linear += zun::regexpPrepared(re.state())->linear.usable;
        for (int s = 0; s < 3; ++s) {
            std::string subject;
            const int n = int(rng() % 12);
            for (int i = 0; i < n; ++i) subject += pieces[rng() % 12];
            if (!agreeOn(re.state(), pattern, opts, int(rng() % 2), limits[rng() % 10], subject)) return;
        }
    }
    // The shapes are linear programs, so the attempts were made.
    EXPECT_GT(linear, 2200);
}

// The steps prepared at compile time are the ones a search of a state
// without them works out.
TEST(LinearProgram, PreparedStepsEqualThePerCallOnes) {
    std::mt19937 rng(77);
    static const char* const options[] = {"", "i", "g", "gi"};
    for (int iteration = 0; iteration < 500; ++iteration) {
        const std::string pattern = linearPattern(rng);
        const char* opts = options[rng() % 4];
        Compiled re(pattern, opts);
        ASSERT_EQ(re.status(), zunStsOk) << pattern;
        const ZunRegExpState* state = re.state();
        const zun::RegExpLinearProgram& a = zun::regexpPrepared(state)->linear;
        zun::RegExpLinearProgram b;
        zun::regexpLinearProgram(zun::regexpNodes(state), state->programLength, state->flags, state->captureCount, &b);
        ASSERT_EQ(a.usable, b.usable) << pattern;
        ASSERT_EQ(a.steps, b.steps) << pattern;
        ASSERT_EQ(a.fixedUnits, b.fixedUnits) << pattern;
        ASSERT_EQ(a.classNodes, b.classNodes) << pattern;
        ASSERT_EQ(a.flags, b.flags) << pattern;
        ASSERT_EQ(a.captures, b.captures) << pattern;
        for (int k = 0; k < a.captures; ++k) {
            ASSERT_EQ(a.capture[k].number, b.capture[k].number) << pattern;
            ASSERT_EQ(a.capture[k].open, b.capture[k].open) << pattern;
            ASSERT_EQ(a.capture[k].close, b.capture[k].close) << pattern;
        }
        for (int k = 0; k < a.steps; ++k) {
            const zun::RegExpLinearStep& x = a.step[k];
            const zun::RegExpLinearStep& y = b.step[k];
            ASSERT_TRUE(x.kind == y.kind && x.lazy == y.lazy && x.leading == y.leading &&
                        x.onlyLongest == y.onlyLongest && x.nextKnown == y.nextKnown && x.single == y.single && x.min == y.min &&
                        x.max == y.max && x.length == y.length && x.bytes == y.bytes)
                << pattern << " step " << k;
        }
        for (int c = 0; c < 256; ++c) ASSERT_EQ(a.member[c], b.member[c]) << pattern << " byte " << c;
    }
}

// Find-all with empty matches: after an empty match only a match of the one
// character there may follow, and the refusal of an empty match is kept.
TEST(LinearProgram, EmptyMatchesInFindAllAsThePlainEngine) {
    struct Case {
        const char* pattern;
        const char* subject;
        const char* records;
    };
    static const Case cases[] = {
        {"a*", "baaa", "0+0 1+3 4+0"},
        {"\\d*?", "12", "0+0 0+1 1+0 1+1 2+0"},
        {"(a?)", "ab", "0+1 1+0 2+0"},
        {"x??", "x", "0+0 0+1 1+0"},
    };
    for (const Case& c : cases) {
        Compiled re(c.pattern, "g");
        ASSERT_EQ(re.status(), zunStsOk) << c.pattern;
        ASSERT_TRUE(zun::regexpPrepared(re.state())->linear.usable) << c.pattern;
        const SearchResult r = zuntest::searchUsing(re.state(), c.subject, 16, zun::RE_SHORTCUT_LINEAR_PROGRAM);
        EXPECT_EQ(r.status, zunStsOk) << c.pattern;
        EXPECT_EQ(r.records, c.records) << c.pattern;
        EXPECT_EQ(r, zuntest::searchUsing(re.state(), c.subject, 16, zun::RE_SHORTCUTS_NONE)) << c.pattern;
    }
}

}  // namespace

namespace {

// The units of an attempt grow with the subject: on a subject of a gigabyte
// or more they pass 32 bits, and the allowance (at most a quarter of the
// largest limit) never holds them.
TEST(LinearProgram, UnitsOfLongSubjectsDoNotWrap) {
    Compiled re("[ab]+[bc]+[cd]+[de]+x");
    ASSERT_EQ(re.status(), zunStsOk);
    const zun::RegExpLinearProgram& lp = zun::regexpPrepared(re.state())->linear;
    ASSERT_EQ(lp.usable, 1);
    ASSERT_EQ(lp.classNodes, 4);
    for (int remaining : {600000000, 1 << 30, INT32_MAX - 1, INT32_MAX}) {
        EXPECT_GT(zun::regexpLinearUnits(&lp, remaining), int64_t(4) * remaining) << remaining;
        EXPECT_FALSE(zun::regexpLinearHolds(&lp, INT32_MAX / 4, remaining)) << remaining;
    }
    // Where they fit, the allowance holds them exactly from their count on.
    const int64_t units = zun::regexpLinearUnits(&lp, 1000);
    EXPECT_TRUE(zun::regexpLinearHolds(&lp, int32_t(units - 1), 1000));
    EXPECT_FALSE(zun::regexpLinearHolds(&lp, int32_t(units - 2), 1000));
}

}  // namespace
