// Bounded work and long inputs: pathological families answer with the
// plain engine's answer where the failure memo covers them, a search with
// back-references that the memo cannot cover stops on its work budget, long
// subjects that ordinary patterns walk element by element answer at the
// default limit, and random nested repetitions keep the contract between the
// default engine and the plain engine with an unlimited allowance.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "regexp/match_support.h"

namespace {

using zuntest::Compiled;
using zuntest::SearchResult;

std::string rep(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

struct Family {
    const char* pattern;
    std::string (*subject)(int n);
};

const Family kFamilies[] = {
    {"(a+)+b", [](int n) { return rep("a", n) + "!b"; }},
    {"^(a+)+$", [](int n) { return rep("a", n) + "!"; }},
    {"^(a*)*$", [](int n) { return rep("a", n) + "!"; }},
    {"^(a|a)*$", [](int n) { return rep("a", n) + "!"; }},
    {"^(a|aa)*$", [](int n) { return rep("a", n) + "!"; }},
    {"^(a|a?)+$", [](int n) { return rep("a", n) + "!"; }},
    {"^(\\w|\\d)+$", [](int n) { return rep("1", n) + "!"; }},
    {"^(.*a){12}$", [](int n) { return rep("a", n) + "!"; }},
    {"(\\w+\\s?)+$", [](int n) { return rep("a", n) + "!"; }},
    {"(x+x+)+y", [](int n) { return rep("x", n); }},
    {"^(([a-z])+.)+[A-Z]([a-z])+$", [](int n) { return rep("a", n) + "!"; }},
    {"^([a-zA-Z0-9])(([\\-.]|[_]+)?([a-zA-Z0-9]+))*(@){1}[a-z0-9]+[.]{1}(([a-z]{2,3})|([a-z]{2,3}[.]{1}[a-z]{2,3}))$",
     [](int n) { return rep("a", n) + "!"; }},
    {"^(https?://)?([\\da-z.-]+)\\.([a-z.]{2,6})([/\\w .-]*)*/?$", [](int n) { return "http://x.io/" + rep("a", n) + "!"; }},
    {"(a+?)+?b", [](int n) { return rep("a", n) + "!b"; }},
    {"^(?=(a+)+$)", [](int n) { return rep("a", n) + "!"; }},
    {"(?:a+)+b", [](int n) { return rep("a", n) + "!b"; }},
    {"^(\\d+)*$", [](int n) { return rep("1", n) + "x"; }},
    {".X(.+)+[X]", [](int n) { return "bbbbXcX" + rep("a", n); }},
    {".X(.+)+[XY]", [](int n) { return "bbbbXcX" + rep("a", n); }},
    {".[X](.+)+[X]", [](int n) { return "bbbbXcX" + rep("a", n); }},
    {"(?:(a+)+b|(a+)+c)x", [](int n) { return rep("a", n) + "c!"; }},
};

// The answer at n = 12, where the plain engine finishes without a budget, is
// the answer at n = 36 too (each family only grows its run); the default
// engine gives it at 36 at the default limit.
TEST(MatchBounded, PathologicalFamiliesAnswerAtTheDefaultLimit) {
    for (const Family& f : kFamilies) {
        Compiled re(f.pattern);
        ASSERT_EQ(re.status(), zunStsOk) << f.pattern;
        const SearchResult small = zuntest::searchUnbounded(re.state(), f.subject(12), 16);
        ASSERT_NE(small.status, zunStsMatchLimitExceeded) << f.pattern;
        EXPECT_EQ(zuntest::searchUsing(re.state(), f.subject(12), 16, zun::RE_SHORTCUTS_ALL), small) << f.pattern;
        const SearchResult big = zuntest::searchUsing(re.state(), f.subject(36), 16, zun::RE_SHORTCUTS_ALL);
        EXPECT_EQ(big.status, small.status) << f.pattern << " gave " << big;
        // No match in both, or a match whose records move with the run.
        if (small.records.empty()) EXPECT_EQ(big.records, "") << f.pattern;
        else EXPECT_FALSE(big.records.empty()) << f.pattern;
    }
}

// The twelve-byte answers above are checked once more with the memo alone
// against the memo off, at a size where both finish.
TEST(MatchBounded, FailureMemoAloneAgreesWithNoMemo) {
    for (const Family& f : kFamilies) {
        Compiled re(f.pattern);
        for (int n : {1, 2, 5, 9, 14}) {
            const std::string s = f.subject(n);
            EXPECT_EQ(zuntest::searchUnbounded(re.state(), s, 16, zun::RE_SHORTCUT_FAILURE_MEMO),
                      zuntest::searchUnbounded(re.state(), s, 16))
                << f.pattern << " n " << n;
        }
    }
}

// Back-references keep the memo out; the work budget ends the search.
TEST(MatchBounded, BackReferencesStopOnTheWorkBudget) {
    Compiled re("^(a+)+\\1$");
    const std::string s = rep("a", 40) + "!";
    EXPECT_EQ(zuntest::searchOnce(re.state(), s, 4, 0).status, zunStsMatchLimitExceeded);
    EXPECT_EQ(zuntest::searchOnce(re.state(), s, 4, 1).status, zunStsMatchLimitExceeded);
    // A lower limit is a smaller budget, and still the same contract.
    zunsRegExpSetMatchLimit(100, re.state());
    EXPECT_EQ(zuntest::searchOnce(re.state(), s, 4, 0).status, zunStsMatchLimitExceeded);
}

// Long subjects at the default limit answer with the right match.
TEST(MatchBounded, LongSubjectsAnswerAtTheDefaultLimit) {
    const int mib = 1 << 20;
    struct LongCase {
        const char* pattern;
        std::string subject;
        std::string records;
    };
    std::string quoted = "say \"" + rep("ab\\\"c", (mib - 8) / 5) + "\" ok";
    const int quotedLength = int(quoted.size()) - 7;
    const LongCase cases[] = {
        {"\"(?:[^\"\\\\]|\\\\.)*\"", quoted, "4+" + std::to_string(quotedLength)},
        {"(a|b)*c", rep("ab", mib / 2) + "c", "0+" + std::to_string(mib + 1) + " " + std::to_string(mib - 1) + "+1"},
        {"[a-z]*b", rep("a", mib) + "b", "0+" + std::to_string(mib + 1)},
        {"(a)*b", rep("a", 100 * 1024) + "b", "0+102401 102399+1"},
        {"(?:ab?)*b", rep("a", 100 * 1024) + "b", "0+102401"},
        {"(?:ab?)*b", rep("ab", 50 * 1024) + "b", "0+102401"},
        {"\\X+P", rep("e\xCC\x81", 100000) + "P", "0+300001"},
        {"\\X+P", rep("a", 100000) + "\xCD\xB8P", ""},
    };
    for (const LongCase& c : cases) {
        Compiled re(c.pattern);
        ASSERT_EQ(re.status(), zunStsOk) << c.pattern;
        ZunRegExpFind rec[4];
        int n = 4;
        const ZunStatus s = zunsRegExpFind_8u(reinterpret_cast<const uint8_t*>(c.subject.data()),
                                              int(c.subject.size()), re.state(), rec, &n);
        EXPECT_EQ(s, zunStsOk) << c.pattern;
        EXPECT_EQ(zuntest::describe(reinterpret_cast<const uint8_t*>(c.subject.data()), rec, n), c.records)
            << c.pattern;
    }
}

// Nested repetitions over a tiny alphabet: the default engine at the default
// limit against the plain engine without any bound, and the memo on against
// the memo off.
std::string nestedPattern(std::mt19937& rng, int depth) {
    static const char* const atoms[] = {"a", "b", "a?", "[ab]", ".", "a*", "b+", "\\w", "(?=a)", "$"};
    static const char* const quantifiers[] = {"*", "+", "?", "{2}", "{1,3}", "*?", "+?", "{0,2}"};
    std::string s;
    const int parts = 1 + int(rng() % 2);
    for (int i = 0; i < parts; ++i) {
        if (depth < 3 && rng() % (depth + 2) == 0) {
            std::string inner = nestedPattern(rng, depth + 1);
            if (rng() % 3 == 0) inner += "|" + nestedPattern(rng, depth + 1);
            s += (rng() % 2 ? "(" : "(?:") + inner + ")" + quantifiers[rng() % 8];
        } else {
            s += atoms[rng() % 10];
        }
    }
    return s;
}

TEST(MatchBounded, NestedRepetitionsKeepTheContract) {
    std::mt19937 rng(160);
    int compared = 0;
    for (int iteration = 0; iteration < 2500; ++iteration) {
        const std::string pattern = nestedPattern(rng, 0) + (rng() % 2 ? "b" : "$");
        Compiled re(pattern, rng() % 4 == 0 ? "g" : "");
        if (re.status() != zunStsOk) continue;
        std::string subject;
        const int n = int(rng() % 9);
        for (int i = 0; i < n; ++i) subject += "aab!"[rng() % 4];
        const SearchResult unlimited = zuntest::searchUnbounded(re.state(), subject, 8);
        ASSERT_NE(unlimited.status, zunStsMatchLimitExceeded) << pattern;
        const SearchResult fast = zuntest::searchUsing(re.state(), subject, 8, zun::RE_SHORTCUTS_ALL);
        const SearchResult plain = fast == unlimited
                                       ? fast
                                       : zuntest::searchUsing(re.state(), subject, 8, zun::RE_SHORTCUTS_NONE);
        ASSERT_TRUE(fast == unlimited || (fast.status == zunStsMatchLimitExceeded &&
                                          plain.status == zunStsMatchLimitExceeded))
            << "pattern \"" << pattern << "\" subject \"" << subject << "\": fast " << fast << ", unlimited "
            << unlimited << ", plain " << plain;
        const SearchResult noMemo = zuntest::searchUnbounded(re.state(), subject, 8,
                                                             zun::RE_SHORTCUTS_ALL & ~zun::RE_SHORTCUT_FAILURE_MEMO);
        const SearchResult memo = zuntest::searchUnbounded(re.state(), subject, 8, zun::RE_SHORTCUTS_ALL);
        ASSERT_EQ(memo, noMemo) << "pattern \"" << pattern << "\" subject \"" << subject << "\"";
        ASSERT_EQ(memo, unlimited) << "pattern \"" << pattern << "\" subject \"" << subject << "\"";
        ++compared;
    }
    EXPECT_GT(compared, 1500);
}

}  // namespace
