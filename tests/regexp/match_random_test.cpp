// Random patterns from a small grammar over a tiny alphabet, searched in short
// random subjects that end at a guard page: the fast engine and the plain
// engine must give the same status and records in both subject formats, with
// and without "g", at small and default match limits. Under ASan this also
// checks that no search reads outside the subject or the state.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "regexp/match_support.h"

namespace {

using zuntest::Compiled;
using zuntest::searchOnce;
using zuntest::SearchResult;

// The fast engine against the plain one at the same limit: equal, or the
// fast one answers as an unlimited search would where the plain one stops,
// or both stop. The unlimited answer is worked out only where they differ.
::testing::AssertionResult contractHolds(ZunRegExpState* state, const std::string& subject, int capacity,
                                         const SearchResult& fast, const SearchResult& plain) {
    if (fast == plain) return ::testing::AssertionSuccess();
    // Takes the same capacity as the other two searches, so that all three lists of records have
    // the same room.
    const SearchResult unlimited = zuntest::searchUnbounded(state, subject, capacity);
    if (zuntest::keepsContract(fast, plain, unlimited)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "fast " << fast << ", plain " << plain << ", unlimited " << unlimited;
}

// Builds a pattern by recursive descent: alternation calls sequence, sequence calls quantified,
// quantified calls atom, and atom calls back with a greater depth. Every choice draws from rng_,
// so adding, removing or reordering a draw changes all the patterns that follow it. The result
// needn't be valid; callers skip what doesn't compile.
class PatternGenerator {
public:
    explicit PatternGenerator(uint32_t seed) : rng_(seed) {}

    // The group count starts again because groups are numbered within one pattern, while rng_ runs
    // on so that the next call gives a different one.
    std::string pattern() {
        groups_ = 0;
        return alternation(0);
    }

private:
    // Gives 0 to n - 1. n must be positive, since zero would divide by zero; the caller that
    // passes groups_ checks it first.
    int pick(int n) { return int(rng_() % uint32_t(n)); }

    // Another alternative follows with a chance of one in five, so long lists are rare and the
    // loop ends.
    std::string alternation(int depth) {
        std::string s = sequence(depth);
        while (pick(5) == 0) s += "|" + sequence(depth);
        return s;
    }
    std::string sequence(int depth) {
        std::string s;
        // Zero to three items. Zero is wanted as well: it yields empty alternatives and empty
        // groups such as "()".
        const int n = pick(4);
        for (int i = 0; i < n; ++i) s += quantified(depth);
        return s;
    }
    // Adds a quantifier by the shape of the atom: one in three for atoms without a parenthesis,
    // one in six for capturing groups, one in eight for "(?:" and "(?>". Lookarounds, conditionals
    // and "(?i)" fall through all the branches and stay bare. In each test the draw comes before
    // the shape check, so numbers are used up even where the shape doesn't fit. After the atom
    // "ab" the quantifier applies to the "b" alone.
    std::string quantified(int depth) {
        std::string a = atom(depth);
        static const char* const quantifiers[] = {"*", "+", "?", "{1,2}", "*?", "+?", "??", "{0,2}?", "{2}"};
        if (pick(3) == 0 && a[0] != '(' ) a += quantifiers[pick(9)];
        else if (pick(6) == 0 && a.size() > 1 && a[0] == '(' && a[1] != '?') a += quantifiers[pick(9)];
        else if (pick(8) == 0 && a.rfind("(?:", 0) == 0) a += quantifiers[pick(9)];
        else if (pick(8) == 0 && a.rfind("(?>", 0) == 0) a += quantifiers[pick(9)];
        return a;
    }
    // Never returns an empty string, which quantified relies on when it looks at the first
    // character.
    std::string atom(int depth) {
        // The number passed to pick must equal the length of the list it indexes, here 26; a
        // larger one would read past the end. "a" and "b" stand twice to make plain letters more
        // likely.
        static const char* const simple[] = {"a", "b", "a", "b", ".", "[ab]", "[^a]", "\\w", "\\W", "\xC3\xA9",
                                             "^", "$", "\\b", "\\B", "\\C", "[a\xC3\xA9]", "\\x{E9}", "\\p{L}",
                                             "\\X", "(?i)", "ab", "\\Z", "\\z", "\\A", "\\G", "\\s"};
        // Ends the recursion: from depth 3 on only simple atoms come out, so groups nest at most
        // three deep. No number is drawn in that case.
        const int choice = depth >= 3 ? 0 : pick(10);
        switch (choice) {
        // Counted before the contents are built, so numbers follow the opening parentheses and a
        // reference inside may name the group that encloses it, as in "(a\\1)".
        case 1: ++groups_; return "(" + alternation(depth + 1) + ")";
        case 2: return "(?:" + alternation(depth + 1) + ")";
        case 3: return "(?=" + alternation(depth + 1) + ")";
        case 4: return "(?!" + alternation(depth + 1) + ")";
        case 5: return "(?>" + alternation(depth + 1) + ")";
        case 6: {
            // Each alternative in these has a fixed length, which a randomly built body wouldn't
            // ensure.
            static const char* const behind[] = {"(?<=a)", "(?<!b)", "(?<=\xC3\xA9)", "(?<=.)", "(?<!a|b)", "(?<=ab)"};
            return behind[pick(6)];
        }
        case 7:
            // Picks from 1 to groups_. Without a group there is nothing to name, and the plain "a"
            // below is used instead.
            if (groups_ > 0) return "\\" + std::to_string(1 + pick(groups_));
            return "a";
        case 8:
            // Branches come from sequence, not alternation, because a bar at this level would give
            // the conditional a third branch.
            if (groups_ > 0 && pick(2) == 0) return "(?(1)" + sequence(depth + 1) + "|" + sequence(depth + 1) + ")";
            return "(?(?=a)" + sequence(depth + 1) + "|b)";
        default: return simple[pick(26)];
        }
    }

    std::mt19937 rng_;
    // Capturing groups opened so far in the current pattern.
    int groups_ = 0;
};

// Zero to eight pieces. The lone byte A9 is a UTF-8 continuation byte, so many subjects are
// malformed on purpose of the list, and "e" with its combining mark gives \\X something longer
// than one character.
std::string randomSubject(std::mt19937& rng) {
    static const char* const pieces[] = {"a", "b", "a", "b", "A", "\xC3\xA9", "\n", " ", "\xA9", "e\xCC\x81"};
    std::string s;
    const int n = int(rng() % 9);
    for (int i = 0; i < n; ++i) s += pieces[rng() % 10];
    return s;
}

// Patterns and subjects have separate generators, so changing how many subjects are drawn leaves
// the patterns as they were. Up to 4000 patterns meet six subjects apiece, and the first
// disagreement ends the test.
TEST(MatchRandom, FastAndPlainEnginesAgree) {
    PatternGenerator patterns(12345);
    std::mt19937 rng(777);
    static const char* const options[] = {"", "g", "i", "m", "s", "gi", "gm"};
    // The repeated 10000 is a weight: three draws in ten use it, and the others are small enough
    // to make searches stop early.
    static const int limits[] = {10000, 10000, 10000, 0, 4, 8, 12, 20, 40, 80};
    int compiled = 0;
    for (int iteration = 0; iteration < 4000; ++iteration) {
        const std::string pattern = patterns.pattern();
        const char* opts = options[rng() % 7];
        Compiled re(pattern, opts);
        if (re.status() != zunStsOk) continue;
        ++compiled;
        for (int s = 0; s < 6; ++s) {
            const std::string subject = randomSubject(rng);
            const int format = int(rng() % 2);
            const int limit = limits[rng() % 10];
            // One to six records, so a "g" search or a pattern with groups often has more to
            // report than fits, and the truncated results are compared too.
            const int capacity = 1 + int(rng() % 6);
            // Format and limit stay in the state between searches, so both are set again for every
            // subject; the two searches below then run under the same settings.
            zunsRegExpSetFormat(format, re.state());
            zunsRegExpSetMatchLimit(limit, re.state());
            // The last argument chooses the engine: 0 is the fast one, 1 the plain one.
            const auto fast = searchOnce(re.state(), subject, capacity, 0);
            const auto plain = searchOnce(re.state(), subject, capacity, 1);
            ASSERT_TRUE(contractHolds(re.state(), subject, capacity, fast, plain)) << "pattern \"" << pattern << "\" options \"" << opts << "\" format " << format
                                   << " limit " << limit << " capacity " << capacity << " subject \"" << subject
                                   << "\"";
        }
    }
    // Guards against a test that passes because it did nothing: if a change made most patterns
    // fail to compile, the loop would skip them without a word.
    EXPECT_GT(compiled, 2000);
}

// Each shortcut alone, and all of them, against none: a disagreement names
// the shortcut that caused it.
TEST(MatchRandom, EachShortcutAloneAgreesWithPlain) {
    PatternGenerator patterns(8086);
    std::mt19937 rng(1984);
    static const char* const options[] = {"", "g", "i", "m", "gi", "gm"};
    static const int limits[] = {10000, 10000, 10000, 0, 8, 20, 40};
    for (int iteration = 0; iteration < 1500; ++iteration) {
        const std::string pattern = patterns.pattern();
        const char* opts = options[rng() % 6];
        Compiled re(pattern, opts);
        if (re.status() != zunStsOk) continue;
        for (int s = 0; s < 4; ++s) {
            std::string subject;
            // The first of the four subjects joins one to three random subjects, the others up to
            // twelve, so short and long texts both occur for every pattern.
            const int pieces = 1 + int(rng() % (s == 0 ? 3 : 12));
            for (int i = 0; i < pieces; ++i) subject += randomSubject(rng);
            const int format = int(rng() % 2);
            const int limit = limits[rng() % 7];
            zunsRegExpSetFormat(format, re.state());
            zunsRegExpSetMatchLimit(limit, re.state());
            const auto plain = zuntest::searchUsing(re.state(), subject, 16, zun::RE_SHORTCUTS_NONE);
            // Worked out up front, unlike in contractHolds, because one answer serves the check of
            // all shortcuts together and of each one alone.
            const SearchResult unlimited = zuntest::searchUnbounded(re.state(), subject, 16);
            // The shortcuts that keep the plain engine's aborts must give
            // exactly its answer; the others keep the contract.
            const auto agrees = [&](const SearchResult& r, uint32_t shortcuts) {
                // True when the mask has no bit outside the exact set. If that set were binary
                // 011, a mask of 001 would leave nothing and need an equal result, while 101 would
                // leave 100 and be held to the looser contract.
                if ((shortcuts & ~zun::RE_SHORTCUTS_EXACT_ABORTS) == 0) return r == plain;
                return zuntest::keepsContract(r, plain, unlimited);
            };
            const auto all = zuntest::searchUsing(re.state(), subject, 16, zun::RE_SHORTCUTS_ALL);
            ASSERT_TRUE(agrees(all, zun::RE_SHORTCUTS_ALL))
                << "all shortcuts give " << all << ", plain " << plain << ", unlimited " << unlimited << "; pattern \"" << pattern << "\" options \""
                << opts << "\" format " << format << " limit " << limit << " subject \"" << subject << "\"";
            // Walks the table of names, so a shortcut added there is tested here without a change.
            for (const auto& shortcut : zun::RE_SHORTCUT_NAMES) {
                const auto alone = zuntest::searchUsing(re.state(), subject, 16, shortcut.bit);
                ASSERT_TRUE(agrees(alone, shortcut.bit))
                    << shortcut.name << " alone gives " << alone << ", plain " << plain << "; pattern \"" << pattern
                    << "\" options \"" << opts << "\" format " << format << " limit " << limit << " subject \""
                    << subject << "\"";
            }
        }
    }
}

// Longer subjects over the alphabet, where the start filter and the backward
// stepping of the loops have room to skip.
TEST(MatchRandom, FastAndPlainAgreeOnLongerSubjects) {
    PatternGenerator patterns(999);
    std::mt19937 rng(4242);
    for (int iteration = 0; iteration < 1500; ++iteration) {
        const std::string pattern = patterns.pattern();
        // The match limit isn't set in this test, so the searches run with the one the compiled
        // state came with.
        Compiled re(pattern, rng() % 2 ? "g" : "");
        if (re.status() != zunStsOk) continue;
        std::string subject;
        // Joins 10 to 49 random subjects of up to eight pieces each.
        const int pieces = 10 + int(rng() % 40);
        for (int i = 0; i < pieces; ++i) subject += randomSubject(rng);
        zunsRegExpSetFormat(int(rng() % 2), re.state());
        const auto fast = searchOnce(re.state(), subject, 64, 0);
        const auto plain = searchOnce(re.state(), subject, 64, 1);
        ASSERT_TRUE(contractHolds(re.state(), subject, 64, fast, plain)) << "pattern \"" << pattern << "\" subject \"" << subject << "\"";
    }
}

// Word-loop shapes: a greedy or lazy loop followed by a continuation whose
// first test may or may not share bytes with the loop, in text of words,
// spaces, digits and multi-byte characters, at small and default limits.
TEST(MatchRandom, FastAndPlainAgreeOnWordLoops) {
    // Whether the loop must give text back depends on the continuation. On "singing", "\\w+ing"
    // first takes all seven bytes, steps back to 4 and matches 0+7, while "\\w+?ing" stops at 0+4.
    // With "\\w+\\s" no byte fits both parts, so stepping back can't help. The words are chosen to
    // join into such text.
    static const char* const loops[] = {"\\w", "\\W", "\\s", "\\S", "\\d", "\\D", ".", "[a-z]", "[^ ]", "a",
                                        "[\\p{L}\\p{N}]", "\\p{L}", "(\\w)", "\\C"};
    static const char* const counts[] = {"+", "*", "{2,}", "{1,3}", "+?", "*?", "{0,}"};
    static const char* const continuations[] = {
        "\\s+Ab", "\\s", "\\w", "\\d", "ing", "ing\\b", "(?=ing\\b)", "(?=\\s)", "(?!\\w)", "A",
        "a", "\\1", "$", "\\b", "\\S+", "\\W", " ", "\xC3\xA9", "", "[0-9]", "(?i)ING", "\\x{E9}", "(ab|c)", "(?=a)",
        "(?=ab|s)", "(?=(i)n)", "(?=i+)", "(?=\xC3\xA9)", "(?=ing)\\w", "(?=s(?=i))"};
    static const char* const words[] = {"sing", "ing", "Ab", "ab", " ", "  ", "\t", "12", "a1", "_", ".", "\n",
                                        "\xC3\xA9", "\xD0\x96", "\xA9", "ING", "ringing"};
    static const char* const options[] = {"", "g", "gi", "gs"};
    static const int limits[] = {10000, 10000, 0, 4, 8, 12, 20, 40};
    std::mt19937 rng(2026);
    for (int iteration = 0; iteration < 3000; ++iteration) {
        std::string pattern = std::string(loops[rng() % 14]) + counts[rng() % 7] + continuations[rng() % 29];
        // One pattern in four gets a second loop in front. Before "\\s" or "\\W" the two compete
        // for the same spaces, so the start of the main loop can move as well.
        if (rng() % 4 == 0) pattern = "\\s*" + pattern;
        const char* opts = options[rng() % 4];
        Compiled re(pattern, opts);
        if (re.status() != zunStsOk) continue;
        std::string subject;
        const int n = int(rng() % 24);
        for (int i = 0; i < n; ++i) subject += words[rng() % 17];
        const int format = int(rng() % 2);
        const int limit = limits[rng() % 8];
        zunsRegExpSetFormat(format, re.state());
        zunsRegExpSetMatchLimit(limit, re.state());
        const auto fast = searchOnce(re.state(), subject, 64, 0);
        const auto plain = searchOnce(re.state(), subject, 64, 1);
        ASSERT_TRUE(contractHolds(re.state(), subject, 64, fast, plain)) << "pattern \"" << pattern << "\" options \"" << opts << "\" format " << format
                               << " limit " << limit << " subject \"" << subject << "\"";
    }
}

// Alternatives that begin with literals sharing their first byte (as words of
// one script do in UTF-8), so that the second byte decides the start positions.
TEST(MatchRandom, FastAndPlainAgreeOnLiteralAlternatives) {
    // U+00E9 and U+00E8 are C3 A9 and C3 A8, so their alternatives differ only in the second byte.
    // "(?i)ab", "a+b" and "\\w" are mixed in because they aren't plain literals.
    static const char* const words[] = {"ab", "a\xC3\xA9", "\xC3\xA9" "a", "\xC3\xA9\xC3\xA9", "\xC3\xA8" "b", "ba", "a", "abc",
                                        "aab", "\xC3\xA9", "(?i)ab", "a+b", "\\w", "ac", "ad", "ae", "af", "ag",
                                        "ah", "ai", "aj"};
    // The bytes C3 and A9 also occur singly: side by side they form a whole character, elsewhere
    // they leave a first byte without its second.
    static const char* const pieces[] = {"a", "b", "c", "\xC3\xA9", "\xC3\xA8", "\xC3", "\xA9", " ", "A", "j"};
    static const char* const options[] = {"", "g", "gi", "gm"};
    std::mt19937 rng(31337);
    for (int iteration = 0; iteration < 3000; ++iteration) {
        std::string pattern = words[rng() % 21];
        const int alternatives = int(rng() % 10);
        for (int i = 0; i < alternatives; ++i) pattern += std::string("|") + words[rng() % 21];
        if (rng() % 4 == 0) pattern = "(" + pattern + ")";
        // Without the parentheses added above, "b?" belongs to the last alternative only; with
        // them it follows whichever one matched.
        if (rng() % 4 == 0) pattern += "b?";
        const char* opts = options[rng() % 4];
        Compiled re(pattern, opts);
        if (re.status() != zunStsOk) continue;
        std::string subject;
        const int n = int(rng() % 60);
        for (int i = 0; i < n; ++i) subject += pieces[rng() % 10];
        const int format = int(rng() % 2);
        zunsRegExpSetFormat(format, re.state());
        // Two searches in three get 10000, the rest a limit from 0 to 11.
        zunsRegExpSetMatchLimit(rng() % 3 ? 10000 : int(rng() % 12), re.state());
        const auto fast = searchOnce(re.state(), subject, 64, 0);
        const auto plain = searchOnce(re.state(), subject, 64, 1);
        ASSERT_TRUE(contractHolds(re.state(), subject, 64, fast, plain)) << "pattern \"" << pattern << "\" options \"" << opts << "\" format " << format
                               << " subject \"" << subject << "\"";
    }
}

// A captured byte followed by a reference to it: starts need that byte twice,
// also at limits around the allowance the skipped attempts would need.
TEST(MatchRandom, FastAndPlainAgreeOnDoubledBytes) {
    // Some patterns match without a doubled byte at the start: "(\\w)\\1|b" accepts a single "b",
    // and "(\\w)(\\w)\\2" on "baa" has its pair one byte later. Where the group takes a two-byte
    // character, the repeat lies two bytes on, so the first byte isn't followed by itself. With
    // "i" the pair may differ in case, as in "aA".
    static const char* const patterns[] = {"(\\w)\\1", "(a)\\1", "(\\s)\\1", "(\\d)\\1", "(\\W)\\1", "(.)\\1",
                                           "(\\w)\\1+", "(\\w)?\\1", "(\\w)(\\w)\\2", "(\\w)\\1|b", "(?i)(a)\\1",
                                           "(\\w+)\\1", "(\\w)\\1\\b", "(\xC3\xA9)\\1"};
    static const char* const pieces[] = {"a", "A", "aa", "aA", "1", "11", " ", "  ", "\xC3\xA9", "\xA9", "b", "_"};
    static const char* const options[] = {"", "g", "gi"};
    std::mt19937 rng(4711);
    for (int iteration = 0; iteration < 3000; ++iteration) {
        const std::string pattern = patterns[rng() % 14];
        const char* opts = options[rng() % 3];
        Compiled re(pattern, opts);
        // The patterns are a fixed list, so one that doesn't compile is a failure here and not a
        // reason to skip.
        ASSERT_EQ(re.status(), zunStsOk) << pattern;
        std::string subject;
        const int n = int(rng() % 40);
        for (int i = 0; i < n; ++i) subject += pieces[rng() % 12];
        const int format = int(rng() % 2);
        // Half of the searches draw a limit from 0 to 119, which spreads the stopping point over
        // many places in the subject.
        const int limit = rng() % 2 ? 10000 : int(rng() % 120);
        zunsRegExpSetFormat(format, re.state());
        zunsRegExpSetMatchLimit(limit, re.state());
        const auto fast = searchOnce(re.state(), subject, 64, 0);
        const auto plain = searchOnce(re.state(), subject, 64, 1);
        ASSERT_TRUE(contractHolds(re.state(), subject, 64, fast, plain)) << "pattern \"" << pattern << "\" options \"" << opts << "\" format " << format
                               << " limit " << limit << " subject \"" << subject << "\"";
    }
}

}  // namespace
