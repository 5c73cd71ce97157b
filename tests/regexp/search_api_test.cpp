// zunsRegExpFind_8u as callers see it: argument checks, the record array and
// its warning, find-all with empty matches, the match limit, foreign memory,
// and the literal hints of the compiled state (where they apply and where
// they must not change a result).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "regexp/match_support.h"

namespace {

using zuntest::Compiled;
using zuntest::searchBoth;
using zuntest::searchOnce;
using zuntest::SearchResult;

const uint8_t* bytes(const char* s) { return reinterpret_cast<const uint8_t*>(s); }

TEST(SearchArguments, ChecksInOrderAndWritesNothingOnFailure) {
    Compiled re("a");
    ASSERT_EQ(re.status(), zunStsOk);
    std::vector<uint8_t> foreign(60000, 0x5A);
    ZunRegExpState* bad = reinterpret_cast<ZunRegExpState*>(foreign.data());
    const uint8_t* src = bytes("xa");
    struct Case {
        bool nullSrc, nullState, nullMatch, nullNum;
        int srcLen, numMatch;
        bool foreignState;
        ZunStatus expected;
    };
    const Case cases[] = {
        {true, false, false, false, 2, 4, false, zunStsNullPtr},
        {false, true, false, false, 2, 4, false, zunStsNullPtr},
        {false, false, true, false, 2, 4, false, zunStsNullPtr},
        {false, false, false, true, 2, 4, false, zunStsNullPtr},
        {true, false, false, false, -1, 0, true, zunStsNullPtr},   // a null pointer wins over everything
        {false, false, false, false, -1, 4, false, zunStsBadLength},
        {false, false, false, false, -1, 0, true, zunStsBadLength},  // length before count and magic
        {false, false, false, false, 2, 0, false, zunStsBadSize},
        {false, false, false, false, 2, -3, false, zunStsBadSize},
        {false, false, false, false, 2, 0, true, zunStsBadSize},     // count before magic
        {false, false, false, false, 2, 4, true, zunStsBadRegExpState},
        {false, false, false, false, 0, 1, true, zunStsBadRegExpState},
    };
    for (const Case& c : cases) {
        ZunRegExpFind records[4];
        std::memset(records, 0xCD, sizeof(records));
        int num = c.numMatch;
        const ZunStatus s = zunsRegExpFind_8u(c.nullSrc ? nullptr : src, c.srcLen,
                                              c.nullState ? nullptr : (c.foreignState ? bad : re.state()),
                                              c.nullMatch ? nullptr : records, c.nullNum ? nullptr : &num);
        EXPECT_EQ(s, c.expected);
        EXPECT_EQ(num, c.numMatch) << "count written on failure " << c.expected;
        const uint8_t* raw = reinterpret_cast<const uint8_t*>(records);
        for (size_t i = 0; i < sizeof(records); ++i) ASSERT_EQ(raw[i], 0xCD) << "record written on failure";
    }
    // Foreign memory is left as it was.
    for (uint8_t b : foreign) ASSERT_EQ(b, 0x5A);
}

struct Case {
    const char* pattern;
    const char* options;
    int format;
    const char* subject;
    ZunStatus status;
    const char* records;
    int capacity = 16;
};

void runTable(const Case* cases, size_t count, int includeWhole = 0) {
    for (size_t i = 0; i < count; ++i) {
        const Case& c = cases[i];
        Compiled re(c.pattern, c.options);
        ASSERT_EQ(re.status(), zunStsOk) << c.pattern;
        zunsRegExpSetFormat(c.format, re.state());
        // The expectation is the plain engine's; where it stops at the limit
        // the fast one may give the answer of an unlimited search instead.
        const SearchResult expected{c.status, c.records};
        const SearchResult fast = searchOnce(re.state(), c.subject, c.capacity, 0, includeWhole);
        const SearchResult plain = searchOnce(re.state(), c.subject, c.capacity, 1, includeWhole);
        const SearchResult unlimited = zuntest::searchUnbounded(re.state(), c.subject, c.capacity,
                                                                zun::RE_SHORTCUTS_NONE, includeWhole);
        EXPECT_EQ(plain, expected) << "plain engine, pattern \"" << c.pattern << "\" options \"" << c.options
                                   << "\" format " << c.format << " subject \"" << c.subject << "\"";
        EXPECT_TRUE(zuntest::keepsContract(fast, plain, unlimited))
            << "fast " << fast << ", plain " << plain << ", pattern \"" << c.pattern << "\"";
    }
}
#define RUN_TABLE(cases, ...) runTable(cases, sizeof(cases) / sizeof(cases[0]), ##__VA_ARGS__)

TEST(SearchRecords, ShortArraysWarnAndUnsetGroupsAreNull) {
    const Case cases[] = {
        {"(a)(b)", "", 1, "ab", zunStsSubMatchesTruncated, "0+2", 1},
        {"(a)(b)", "", 1, "ab", zunStsSubMatchesTruncated, "0+2 0+1", 2},
        {"(a)(b)", "", 1, "ab", zunStsOk, "0+2 0+1 1+1", 3},
        {"(a)(b)", "", 1, "ab", zunStsOk, "0+2 0+1 1+1", 9},
        {"(a)|(b)", "", 1, "b", zunStsOk, "0+1 x 0+1"},
        {"(a)(b)", "g", 1, "ab", zunStsSubMatchesTruncated, "0+1", 1},
        {"(a)(b)", "g", 1, "abab", zunStsOk, "0+1 1+1 2+1", 3},
        {"(a)(b)", "", 1, "xy", zunStsOk, "", 1},
        // The group of an absorbed look-ahead is dropped from a program of one
        // literal, yet it has its record, as not taking part.
        {"(?=a(b|))*d", "", 1, "abd", zunStsOk, "2+1 x", 5},
        {"(?=a(b|))*d", "", 1, "abd", zunStsSubMatchesTruncated, "2+1", 1},
    };
    RUN_TABLE(cases);
}

TEST(SearchFindAll, SuccessiveMatchesAndEmptyMatches) {
    const Case cases[] = {
        {"(a)(b)", "g", 1, "abab", zunStsOk, "0+1 1+1 2+1 3+1"},
        {"ab", "g", 1, "abab", zunStsOk, "0+2 2+2"},
        {"a*", "g", 1, "baaa", zunStsOk, "0+0 1+3 4+0"},
        {"\\Gx", "g", 1, "xx", zunStsOk, "0+1"},
        {"", "g", 1, "", zunStsOk, "0+0"},
        {"", "", 1, "", zunStsOk, "0+0"},
        {"(?:)|a", "g", 1, "a", zunStsOk, "0+0 0+1 1+0"},
        {"a*?", "g", 1, "aa", zunStsOk, "0+0 0+1 1+0 1+1 2+0"},
        {"x*", "g", 1, "ab", zunStsOk, "0+0 1+0 2+0"},
        {"a|", "g", 1, "ba", zunStsOk, "0+0 1+1 2+0"},
        {"\\b", "g", 1, "ab cd", zunStsOk, "0+0 2+0 3+0 5+0"},
        {"a", "g", 1, "aaaa", zunStsOk, "0+1 1+1", 2},
        // An empty match never moves the search into a character.
        {"", "g", 1, "\xC3\xA9", zunStsOk, "0+0 2+0"},
        {"", "g", 0, "\xC3\xA9", zunStsOk, "0+0 1+0 2+0"},
        {"x*|.", "g", 1, "\xC3\xA9", zunStsOk, "0+0 0+2 2+0"},
        // Each search starts from the pattern's own options.
        {"a(?i)b", "g", 1, "aBAB", zunStsOk, "0+2"},
        // Look-around bodies may be empty while the whole match may not.
        {"b*|(?=)a", "g", 1, "a", zunStsOk, "0+0 0+1 1+0"},
        {"b*|(?!x)a", "g", 1, "a", zunStsOk, "0+0 0+1 1+0"},
        // The one-character match after an empty one is judged by the real
        // subject around it, not by a subject that ends after that character.
        {"(?:a$)?", "g", 1, "ab", zunStsOk, "0+0 1+0 2+0"},
        {"x*|a\\b", "g", 1, "ab", zunStsOk, "0+0 1+0 2+0"},
        {"x*|a\\b", "g", 1, "a b", zunStsOk, "0+0 0+1 1+0 2+0 3+0"},
        {"x*|a(?=b)", "g", 1, "ab", zunStsOk, "0+0 0+1 1+0 2+0"},
        {"x*|a(?!b)", "g", 1, "ab", zunStsOk, "0+0 1+0 2+0"},
        {"(?:a$)?", "g", 1, "a", zunStsOk, "0+1 1+0"},
    };
    RUN_TABLE(cases);
}

TEST(SearchFindAll, ReplacementViewIncludesWholeMatches) {
    const Case cases[] = {
        {"(a)(b)", "g", 1, "abab", zunStsOk, "0+2 0+1 1+1 2+2 2+1 3+1"},
        {"a", "g", 1, "aa", zunStsOk, "0+1 1+1"},
    };
    RUN_TABLE(cases, 1);
}

TEST(SearchHints, RequiredLiteralCutAppliesOnlyWhereNoMatchCanReachPastIt) {
    const std::string run(5000, 'a');
    const Case cases[] = {
        // Cut: no 'z' at all, so one attempt on an empty stretch instead of a
        // class loop too long for the limit.
        {"[a-y]*z", "", 1, run.c_str(), zunStsOk, ""},
        // A look-ahead reads past the literal: no cut, and the long class run aborts.
        {"(?=a)[a-y]*z", "", 1, run.c_str(), zunStsMatchLimitExceeded, ""},
        {"(?=.*z)a", "", 1, "az", zunStsOk, "0+1"},
        {"(?=a$)a", "", 1, "ab", zunStsOk, ""},
        {"(?(?=.*z)a|b)", "", 1, "az", zunStsOk, "0+1"},
        // "$" before a final newline literal must see the real end of the subject.
        {"a$\\n", "", 1, "a\nb", zunStsOk, ""},
        {"a$\\n", "", 1, "a\n", zunStsOk, "0+2"},
        {"a\\Z\\n", "", 1, "a\nb", zunStsOk, ""},
        {"a*b", "", 1, "aaa", zunStsOk, ""},
        {"x\\d+y", "", 1, "x12y x3y", zunStsOk, "0+4"},
        {"abc+", "i", 1, "xABCC", zunStsOk, "1+4"},
    };
    RUN_TABLE(cases);
}

TEST(SearchHints, LeadingLiteralAndAlternativesStayOnCharacterBoundaries) {
    const Case cases[] = {
        {"\\xA9b", "", 1, "\xC3\xA9" "b", zunStsOk, ""},
        {"\\xA9b", "", 0, "\xC3\xA9" "b", zunStsOk, "1+2"},
        {"\\xA9b", "", 1, "\xC3\xA9\xA9" "b", zunStsOk, "2+2"},
        {"\\xA9|z", "", 1, "\xC3\xA9", zunStsOk, ""},
        {"\\xA9|z", "", 0, "\xC3\xA9", zunStsOk, "1+1"},
        {"\\xA9|z", "", 1, "\xC3\xA9z\xA9", zunStsOk, "2+1"},
        // The skip still lands where it is safe.
        {"\xC3\xA9" "b", "", 1, "xx\xC3\xA9" "b", zunStsOk, "2+3"},
        {"abc", "", 1, "xxabcx", zunStsOk, "2+3"},
        {"abc", "i", 1, "xxaBcx", zunStsOk, "2+3"},
        {"cat|dog|bird", "", 1, "a bird, a dog", zunStsOk, "2+4"},
        {"cat|dog", "i", 1, "a DOG", zunStsOk, "2+3"},
        {"a*?b", "", 1, "xbab", zunStsOk, "1+1"},
    };
    RUN_TABLE(cases);
}

TEST(SearchAnchors, OptionalAnchorsAnchorNothing) {
    const Case cases[] = {
        {"^?b", "m", 1, "ab", zunStsOk, "1+1"},
        {"^*b", "m", 1, "ab", zunStsOk, "1+1"},
        {"^*?b", "m", 1, "ab", zunStsOk, "1+1"},
        {"^?b", "gm", 1, "ab\nb", zunStsOk, "1+1 3+1"},
        {"^?b", "", 1, "ab", zunStsOk, "1+1"},
        {"\\A?b", "", 1, "ab", zunStsOk, "1+1"},
        {"^b", "m", 1, "ab\nb", zunStsOk, "3+1"},
    };
    RUN_TABLE(cases);
}

TEST(SearchStarts, ByteSubjectsTryStartsInsideCharacters) {
    // A leading loop that took a multi-byte character whole from an earlier
    // start says nothing about the start at the character's second byte.
    const Case cases[] = {
        {"[^x]*\\xA9", "", 0, "\xC3\xA9", zunStsOk, "1+1"},
        {"\\W*\\xA9", "", 0, "a\xC3\xA9", zunStsOk, "2+1"},
        {"\\P{Lu}*\\xA9", "", 0, "a\xC3\xA9", zunStsOk, "2+1"},
        {"[^a]*\\B", "", 0, "a\xC3\xA9" "b", zunStsOk, "2+0"},
        {"[^x]*\\xA9", "", 1, "\xC3\xA9", zunStsOk, ""},
        {"\\w+\\s+x", "", 0, "ab  cd x", zunStsOk, "4+4"},
    };
    RUN_TABLE(cases);
}

TEST(SearchLimit, SmallLimitsAbortAndDiscardMatches) {
    struct LimitCase {
        const char* pattern;
        const char* options;
        const char* subject;
        int limit;
        ZunStatus status;
    };
    const LimitCase cases[] = {
        {"", "", "", 0, zunStsMatchLimitExceeded},  {"", "", "", 3, zunStsMatchLimitExceeded},
        {"a", "", "a", 0, zunStsMatchLimitExceeded}, {"a", "", "a", 1, zunStsMatchLimitExceeded},
        {"a", "", "a", 2, zunStsMatchLimitExceeded}, {"a", "", "a", 3, zunStsMatchLimitExceeded},
        {"", "", "", 4, zunStsOk},                   {"a", "", "a", 7, zunStsMatchLimitExceeded},
        {"a", "", "a", 8, zunStsOk},                 {"a+", "", "aaa", 8, zunStsMatchLimitExceeded},
        {"a+", "", "aaa", 12, zunStsOk},
    };
    for (const LimitCase& c : cases) {
        Compiled re(c.pattern, c.options);
        ASSERT_EQ(zunsRegExpSetMatchLimit(c.limit, re.state()), zunStsOk);
        const SearchResult r = searchBoth(re.state(), c.subject);
        EXPECT_EQ(r.status, c.status) << c.pattern << " limit " << c.limit;
    }
    // In the plain engine a long greedy class run holds one unit per
    // character and a type loop does not; the default engine's class loop
    // holds one unit for the whole run and answers.
    const std::string letters(3000, 'q');
    Compiled cls("[a-z]*");
    EXPECT_EQ(searchOnce(cls.state(), letters, 16, 1).status, zunStsMatchLimitExceeded);
    EXPECT_EQ(searchBoth(cls.state(), letters), (SearchResult{zunStsOk, "0+3000"}));
    Compiled word("\\w*");
    EXPECT_EQ(searchBoth(word.state(), letters), (SearchResult{zunStsOk, "0+3000"}));
    // An abort in find-all discards the matches found before it: a repeated
    // once-only group holds a unit per iteration in every engine.
    Compiled all("a|(?>[b-z])*", "g");
    const SearchResult aborted = searchBoth(all.state(), "a" + letters);
    EXPECT_EQ(aborted, (SearchResult{zunStsMatchLimitExceeded, ""}));
    ZunRegExpFind rec[4];
    int n = 4;
    const std::string subject = "a" + letters;
    EXPECT_EQ(zunsRegExpFind_8u(bytes(subject.c_str()), int(subject.size()), all.state(), rec, &n),
              zunStsMatchLimitExceeded);
    EXPECT_EQ(n, 0);
}

TEST(SearchState, PatternBufferMayBeFreedAfterCompiling) {
    std::string pattern = "abc";
    Compiled re(pattern);
    pattern.assign("xyz");
    EXPECT_EQ(searchBoth(re.state(), "--abc"), (SearchResult{zunStsOk, "2+3"}));
}

}  // namespace
