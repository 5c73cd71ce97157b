// The linear search: a linear program searched in a line without the general
// pass's set-up. Which states it serves; that it answers exactly as the plain
// engine does, alone and beside each start skip it uses, at every match limit
// around the allowance its attempts need (where it hands the search back to
// the pass), on subjects on both sides of the longest line it takes; and that
// the export, which runs it first, answers as the pass does, writes nothing
// past its records and leaves the state as it was.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "regexp/linear_search.h"
#include "regexp/match_support.h"
#include "regexp/prepared.h"

namespace {

using zuntest::Compiled;
using zuntest::SearchResult;

constexpr uint32_t kLinearSearch = zun::RE_SHORTCUT_LINEAR_SEARCH;

struct Selection {
    uint32_t bits;
    const char* name;
};
// Alone it works out the program per call; with the prepared data it reads
// it; beside the start skips it reads the filter, the leading run and the
// barrier as the driver would.
const Selection kSelections[] = {
    {kLinearSearch, "linear-search"},
    {kLinearSearch | zun::RE_SHORTCUT_PREPARED, "linear-search+prepared"},
    {kLinearSearch | zun::RE_SHORTCUT_FIRST_START | zun::RE_SHORTCUT_START_FILTER, "linear-search+first-start+start-filter"},
    {kLinearSearch | zun::RE_SHORTCUT_START_FILTER | zun::RE_SHORTCUT_LEADING_RUN | zun::RE_SHORTCUT_PREPARED,
     "linear-search+start-filter+leading-run+prepared"},
    {kLinearSearch | zun::RE_SHORTCUT_LITERAL_BARRIER | zun::RE_SHORTCUT_START_FILTER, "linear-search+literal-barrier+start-filter"},
    {zun::RE_SHORTCUTS_EXACT_ABORTS, "all that keep the aborts"},
    {zun::RE_SHORTCUTS_EXACT_ABORTS & ~kLinearSearch, "all that keep the aborts but linear-search"},
};

// Every selection against the plain engine at the state's limit (without
// the work budget, which may end the plain engine earlier), then the export
// against the pass with every shortcut; false with a failure recorded on the
// first disagreement.
bool agreeOn(ZunRegExpState* state, const std::string& pattern, const char* options, int limit,
             const std::string& subject, int capacity) {
    const auto where = [&] {
        return "pattern \"" + pattern + "\" options \"" + options + "\" format " +
               std::to_string(state->subjectFormat) + " limit " + std::to_string(limit) + " capacity " +
               std::to_string(capacity) + " subject \"" + subject + "\" (" + std::to_string(subject.size()) +
               " bytes)";
    };
    const SearchResult plain = zuntest::searchWithoutBudget(state, subject, capacity, zun::RE_SHORTCUTS_NONE);
    for (const Selection& s : kSelections) {
        const SearchResult r = zuntest::searchWithoutBudget(state, subject, capacity, s.bits);
        if (r == plain) continue;
        ADD_FAILURE() << s.name << " gives " << r << ", plain " << plain << "; " << where();
        return false;
    }
    const SearchResult pass = zuntest::searchUsing(state, subject, capacity, zun::RE_SHORTCUTS_ALL);
    const SearchResult got = zuntest::searchExport(state, subject, capacity);
    if (got != pass) {
        ADD_FAILURE() << "the export gives " << got << ", the pass " << pass << "; " << where();
        return false;
    }
    const SearchResult plainBudget = zuntest::searchUsing(state, subject, capacity, zun::RE_SHORTCUTS_NONE);
    if (got != plainBudget &&
        !zuntest::keepsContract(got, plainBudget, zuntest::searchUnbounded(state, subject, capacity))) {
        ADD_FAILURE() << "the export gives " << got << ", plain " << plainBudget << "; " << where();
        return false;
    }
    return true;
}

bool serves(const char* pattern, const char* options = "") {
    Compiled re(pattern, options);
    EXPECT_EQ(re.status(), zunStsOk) << pattern;
    return zun::regexpPrepared(re.state())->lineFacts.linearSearch == 1;
}

TEST(LinearSearch, ServesLinearProgramsOfStatesThatAreNotGlobal) {
    struct Case {
        const char* pattern;
        const char* options;
        bool served;
    };
    static const Case cases[] = {
        {"(\\w+)@(\\w+)\\.com", "", true}, {"[0-9]+", "", true},     {"(\\w+)x", "i", true},
        {"a+?b*c", "", true},              {"(\\w+)@(\\w+)", "g", false}, {"a|b", "", false},
        {"\\bx\\w+", "", false},           {"(a)+", "", false},      {"^\\d+", "", false},
        {"(a)\\1", "", false},             {"(?=a)a", "", false},    {"\\W+", "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(serves(c.pattern, c.options), c.served) << c.pattern << " " << c.options;
    // Records for up to 32 groups live in its frame; 32 groups of the
    // longest linear program still fit, since a group holds a step.
    std::string groups;
    for (int i = 0; i < 32; ++i) groups += "(a)";
    EXPECT_TRUE(serves(groups.c_str()));
}

// Subjects around the longest line the search takes, made of the pieces the
// patterns look for, with a match only at the end, in the middle or none.
std::string subjectOf(std::mt19937& rng, size_t length) {
    static const char* const pieces[] = {"a",  "b", "ab", "1", "22", " ",  "@", ".com", "x@y.co", "aaaa",
                                         "\xC3\xA9", "\xA9", "\n", "A", "_", "m@b.com", "1895", "zz9",
                                         "abcdefghij", "abcdefghiX", "abXdefghij", "bcdefgh", "ABCDEFGH",
                                         "1abcdefghijklmnopq", "2abcdefghijklmnopX"};
    constexpr size_t kPieces = sizeof pieces / sizeof pieces[0];
    std::string s;
    while (s.size() < length) s += pieces[rng() % kPieces];
    s.resize(length);
    return s;
}

TEST(LinearSearch, AgreesWithThePlainEngineAroundTheAllowanceItNeeds) {
    static const char* const patterns[] = {"(\\w+)@(\\w+)\\.com", "[0-9]+",     "(\\w+?)(\\d+)", "a*a*b",
                                           "(a+?)(a*?)b",         "\\w+\\s+\\w", "(\\d{2,3})(\\d)", "\\C+?b",
                                           "(ab)(c)?",            "x?y??z",      "\\d*",          "m@b",
                                           "[ab]*[bc]+c",         "(a)(b)(c)",   "\\Cb",         "(\\C)\\d",
                                           // Strings compared a word at a time and byte by byte.
                                           "\\w+(abcdefghij)",  "a+bcdefgh",    "[0-9]+abcdefghijklmnopq"};
    static const char* const options[] = {"", "i"};
    static const size_t lengths[] = {0, 1, 2, 15, 16, 17, 63, 200, 255, 256, 257, 320};
    std::mt19937 rng(2512);
    for (const char* pattern : patterns)
        for (const char* opts : options) {
            Compiled re(pattern, opts);
            ASSERT_EQ(re.status(), zunStsOk) << pattern;
            const zun::RegExpLinearProgram& lp = zun::regexpPrepared(re.state())->linear;
            for (size_t length : lengths) {
                const std::string subject = subjectOf(rng, length);
                // Limits on both sides of the one where the allowance first
                // holds every attempt on this subject, and some others.
                const int64_t units = zun::regexpLinearUnits(&lp, int(length));
                std::vector<int> limits = {0, 4, 8, 40, 1000000};
                for (int64_t d = units - 2; d <= units + 1; ++d)
                    for (int r = 0; r < 4; ++r)
                        if (d >= 0) limits.push_back(int(4 * d + r));
                for (int format = 0; format <= 1; ++format) {
                    ASSERT_EQ(zunsRegExpSetFormat(format, re.state()), zunStsOk);
                    for (int limit : limits) {
                        ASSERT_EQ(zunsRegExpSetMatchLimit(limit, re.state()), zunStsOk);
                        if (!agreeOn(re.state(), pattern, opts, limit, subject, 1 + int(rng() % 4))) return;
                    }
                }
            }
        }
}

// Random linear shapes in random short subjects, at limits that hold the
// attempts and at small ones.
TEST(LinearSearch, RandomShapesAgreeWithThePlainEngine) {
    static const char* const atoms[] = {"a", "b", "ab", "\\w", "\\d", "\\s", "[ab]", "[a-c ]", "\\C", "1", "@"};
    static const char* const counts[] = {"", "", "+", "*", "?", "{1,3}", "{2}", "+?", "*?", "??"};
    static const int limits[] = {10000, 10000, 10000, 0, 8, 16, 32, 64};
    std::mt19937 rng(4096);
    int served = 0;
    for (int iteration = 0; iteration < 1500; ++iteration) {
        std::string pattern;
        const int n = 1 + int(rng() % 5);
        for (int i = 0; i < n; ++i) {
            std::string a = std::string(atoms[rng() % 11]) + counts[rng() % 10];
            if (rng() % 4 == 0) a = "(" + a + ")";
            pattern += a;
        }
        const char* opts = rng() % 3 == 0 ? "i" : "";
        Compiled re(pattern, opts);
        ASSERT_EQ(re.status(), zunStsOk) << pattern;
        served += zun::regexpPrepared(re.state())->lineFacts.linearSearch;
        zunsRegExpSetFormat(int(rng() % 2), re.state());
        const int limit = limits[rng() % 8];
        zunsRegExpSetMatchLimit(limit, re.state());
        const std::string subject = subjectOf(rng, rng() % 40);
        if (!agreeOn(re.state(), pattern, opts, limit, subject, 1 + int(rng() % 4))) return;
    }
    EXPECT_GT(served, 1200);
}

// A program whose attempts backtrack without end spends the work budget:
// the search stops with the limit exceeded only where the plain engine
// stops too, and the state is left as it was.
TEST(LinearSearch, StopsOnTheWorkBudgetOnlyWhereThePlainEngineStops) {
    // Adjacent loops of overlapping sets, which the compiler keeps apart.
    Compiled re("[a-z]*\\w*[a-c]*\\w*[a-z]*\\d");
    ASSERT_EQ(re.status(), zunStsOk);
    const zun::RegExpPrepared* prepared = zun::regexpPrepared(re.state());
    ASSERT_EQ(prepared->lineFacts.linearSearch, 1);
    const int limit = 6000;
    ASSERT_EQ(zunsRegExpSetMatchLimit(limit, re.state()), zunStsOk);
    const std::vector<uint8_t> before = re.bytes();
    int stopped = 0;
    for (int length : {20, 120, 250}) {
        // The allowance holds these attempts, so the linear search runs.
        ASSERT_TRUE(zun::regexpLinearSearchHolds(&prepared->linear, limit / 4, length)) << length;
        const std::string subject(size_t(length), 'a');
        const SearchResult got = zuntest::searchExport(re.state(), subject, 2);
        const SearchResult plain = zuntest::searchUsing(re.state(), subject, 2, zun::RE_SHORTCUTS_NONE);
        EXPECT_TRUE(got == plain || plain.status == zunStsMatchLimitExceeded)
            << "length " << length << ": " << got << ", plain " << plain;
        stopped += got.status == zunStsMatchLimitExceeded;
        EXPECT_EQ(re.bytes(), before) << "length " << length;
    }
    // The longer subjects do run out.
    EXPECT_GT(stopped, 0);
}

}  // namespace
