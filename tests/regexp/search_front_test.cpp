// The export answers some searches before the pass begins (a prepared
// program of one literal; a first start the filter cannot find or a barrier
// literal that is absent): its answers must be exactly those of the pass with
// every shortcut, and keep the contract with the plain engine, whatever the
// match limit, subject format, options and record capacity.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "regexp/match_support.h"

namespace {

using zuntest::Compiled;
using zuntest::SearchResult;

std::string randomSubject(std::mt19937& rng) {
    static const char* const pieces[] = {"a",  "b",  "ly", "y",        "Holmes", "Holme", "1",  "22",  " ",
                                         "\n", "x",  "ing", "\xC3\xA9", "\xA9",   "ab",    "l",  "_",   "H",
                                         "aaaaaaaaaaaaaaaa", "abababababababab"};
    constexpr int kPieces = sizeof pieces / sizeof pieces[0];
    std::string s;
    const int n = int(rng() % 24);
    for (int i = 0; i < n; ++i) s += pieces[rng() % kPieces];
    return s;
}

TEST(SearchFront, ExportAnswersAsThePassWithEveryShortcut) {
    static const char* const patterns[] = {
        // One literal (node 0 only), a continuation byte first among them.
        "Holmes", "a", "ly", "\xA9", "\xC3\xA9", "(?:ab)",
        // No literal hint, no anchor: the first start and the barrier decide.
        "\\b\\w+ly\\b", "[0-9]+", "\\d+x", "[a-z]+ing", "\\w+ab", "[ab]+y", "\\s\\w*l", "(\\w)+ly", "(?=\\w+ly)\\w",
        "[^a]+ly", "\\xA9+b", ".+ly", "\\w*ly",
        // Classes in the prefix, whose attempts may hold a unit per character.
        "[a-z]+ly", "[a-b_]*ing", "(?:a|b)*ly",
        // Hints or anchors that keep the export out of its front.
        "x\\d+", "a|b", "(a)b", "^\\w+ly", "\\w+ly$", "H(?i)olmes"};
    static const char* const options[] = {"", "i", "g", "s"};
    static const int limits[] = {10000, 0, 3, 4, 8, 12, 20, 40, 100, 160};
    std::mt19937 rng(2412);
    for (const char* pattern : patterns) {
        for (const char* option : options) {
            Compiled re(pattern, option);
            ASSERT_EQ(re.status(), zunStsOk) << pattern;
            for (int format = 0; format <= 1; ++format) {
                ASSERT_EQ(zunsRegExpSetFormat(format, re.state()), zunStsOk);
                for (int limit : limits) {
                    ASSERT_EQ(zunsRegExpSetMatchLimit(limit, re.state()), zunStsOk);
                    for (int k = 0; k < 40; ++k) {
                        const std::string subject = randomSubject(rng);
                        const int capacity = 1 + int(rng() % 3);
                        const SearchResult got = zuntest::searchExport(re.state(), subject, capacity);
                        const SearchResult pass = zuntest::searchUsing(re.state(), subject, capacity, zun::RE_SHORTCUTS_ALL);
                        ASSERT_EQ(got, pass) << "pattern " << pattern << " options " << option << " format " << format
                                             << " limit " << limit << " subject \"" << subject << "\"";
                        const SearchResult plain = zuntest::searchOnce(re.state(), subject, capacity, 1);
                        if (got != plain) {
                            const SearchResult unlimited = zuntest::searchUnbounded(re.state(), subject, capacity);
                            ASSERT_TRUE(zuntest::keepsContract(got, plain, unlimited))
                                << "pattern " << pattern << " limit " << limit << " subject \"" << subject
                                << "\": export " << got << ", plain " << plain << ", unlimited " << unlimited;
                        }
                    }
                }
            }
        }
    }
}

}  // namespace
