// The driver's front: the first start the byte filter lets through, the
// barrier's first look and its cached skip, and the filter's answer at a
// start the barrier lands on, each told without its scan where it can be.
// Each selection that switches them on gives exactly the plain engine's
// records and aborts, at match limits around the units the skipped attempts
// would hold; the export gives what the pass with every shortcut gives.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "regexp/match_support.h"

namespace {

using zuntest::Compiled;
using zuntest::SearchResult;

// Subjects of a few pieces: runs of word bytes before and after the barrier
// literals, characters whose continuation bytes the prefix consumes, line
// breaks, and the required literal.
std::string randomSubject(std::mt19937& rng) {
    static const char* const pieces[] = {"a",  "b9", " ",  "@",  ".com", ".co", "\n", "mail", "\xC3\xA9", "\xA9",
                                         "_", "x@", "aa", "@@", "-",    "\xE2\x82\xAC", "1", "b"};
    constexpr int kPieces = sizeof pieces / sizeof pieces[0];
    std::string s;
    const int n = int(rng() % 12);
    for (int i = 0; i < n; ++i) s += pieces[rng() % kPieces];
    return s;
}

const uint32_t kFronts = zun::RE_SHORTCUT_FIRST_START | zun::RE_SHORTCUT_LITERAL_BARRIER | zun::RE_SHORTCUT_START_FILTER;

TEST(SearchDriverFront, FrontsKeepThePlainAnswersAndAborts) {
    static const struct {
        const char* pattern;
        const char* options;
    } cases[] = {
        {"(\\w+)@(\\w+)\\.com", ""},  // the barrier's run start after the first start
        {"\\w+@", ""},
        {"[^ ]+@x", ""},               // the run may start on a continuation byte
        {"[\\x80-\\xFF]+@", ""},
        {"\\w*@\\w", ""},              // a minimum of nothing
        {"\\w\\w\\w@", ""},            // a minimum longer than some runs
        {"^\\w+@", "m"},               // starts at line starts only
        {"(\\w)\\1@", ""},             // a doubled filter
        {"[[:alpha:]]+@", "i"},
        {"\\p{L}+@x", ""},
        {"[\\p{L}_]+@x", ""},          // a class the filter asks late
        {"[a-z]+\\.com", ""},
        {"\\d+@", ""},
    };
    // Every limit up to the units of a long run of class characters before
    // the barrier literal, and one that is never reached.
    std::vector<int> limits;
    for (int limit = 0; limit <= 240; limit += 2) limits.push_back(limit);
    limits.push_back(10000);
    const uint32_t selections[] = {zun::RE_SHORTCUT_FIRST_START | zun::RE_SHORTCUT_START_FILTER,
                                   zun::RE_SHORTCUT_LITERAL_BARRIER, zun::RE_SHORTCUT_LITERAL_BARRIER | zun::RE_SHORTCUT_START_FILTER,
                                   kFronts, kFronts | zun::RE_SHORTCUT_LINEAR_PROGRAM | zun::RE_SHORTCUT_PREPARED,
                                   zun::RE_SHORTCUTS_EXACT_ABORTS};
    std::mt19937 rng(2512);
    for (const auto& c : cases) {
        Compiled re(c.pattern, c.options);
        ASSERT_EQ(re.status(), zunStsOk) << c.pattern;
        for (int format = 0; format <= 1; ++format) {
            zunsRegExpSetFormat(format, re.state());
            for (int round = 0; round < 40; ++round) {
                static const char* const fixed[] = {"It  mail a@b.com", "abcdefghijklmnopqrstuvwxyz0123456789 x@x.com",
                                                    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa@", "b b b b b b b b b b b b@x"};
                const std::string subject = round < 4 ? std::string(fixed[round]) : randomSubject(rng);
                for (int limit : limits) {
                    zunsRegExpSetMatchLimit(limit, re.state());
                    const SearchResult plain =
                        zuntest::searchWithoutBudget(re.state(), subject, 16, zun::RE_SHORTCUTS_NONE);
                    for (uint32_t bits : selections) {
                        const SearchResult r = zuntest::searchWithoutBudget(re.state(), subject, 16, bits);
                        ASSERT_EQ(r, plain) << "shortcuts " << bits << " pattern \"" << c.pattern << "\" format "
                                            << format << " limit " << limit << " subject \"" << subject << "\"";
                    }
                    // The export's driver, with every shortcut and the public
                    // bounds, answers as the pass does for any other caller.
                    const SearchResult pass = zuntest::searchUsing(re.state(), subject, 16, zun::RE_SHORTCUTS_ALL);
                    ASSERT_EQ(zuntest::searchExport(re.state(), subject, 16), pass)
                        << "pattern \"" << c.pattern << "\" format " << format << " limit " << limit << " subject \""
                        << subject << "\"";
                    const SearchResult all = zuntest::searchUsing(re.state(), subject, 16, zun::RE_SHORTCUTS_ALL, 1);
                    const SearchResult plainAll = zuntest::searchUsing(re.state(), subject, 16, zun::RE_SHORTCUTS_LITERAL_HINTS, 1);
                    if (all != plainAll) {
                        const SearchResult unlimited = zuntest::searchUnbounded(re.state(), subject, 16, zun::RE_SHORTCUTS_NONE, 1);
                        ASSERT_TRUE(zuntest::keepsContract(all, plainAll, unlimited))
                            << "pattern \"" << c.pattern << "\" limit " << limit << " subject \"" << subject << "\"";
                    }
                }
            }
        }
    }
}

}  // namespace
