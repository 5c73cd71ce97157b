// Results that a literal reading of the construction rules gets wrong, each
// pinned to the sound answer (the one Perl gives as well). Every search runs
// on the plain and the default engine, which must agree.
#include <gtest/gtest.h>

#include <string>

#include "regexp/compile_support.h"
#include "regexp/match_support.h"

namespace {

using zuntest::Compiled;
using zuntest::searchBoth;
using zuntest::SearchResult;

struct Case {
    const char* pattern;
    const char* options;
    std::string subject;
    ZunStatus status;
    const char* records;
    int capacity = 16;
};

void runTable(const Case* cases, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const Case& c = cases[i];
        Compiled re(c.pattern, c.options);
        ASSERT_EQ(re.status(), zunStsOk) << "pattern " << c.pattern;
        // The expectation is the plain matcher's behind the literal hints;
        // where it stops at the limit, the default engine keeps the contract
        // (searchBoth checks it) and may answer instead.
        const SearchResult expected{c.status, c.records};
        const SearchResult fast = searchBoth(re.state(), c.subject, c.capacity);
        if (expected.status != zunStsMatchLimitExceeded) EXPECT_EQ(fast, expected);
        EXPECT_EQ(zuntest::searchOnce(re.state(), c.subject, c.capacity, 1), expected)
            << "pattern \"" << c.pattern << "\" options \"" << c.options << "\" subject \"" << c.subject.substr(0, 40)
            << (c.subject.size() > 40 ? "...\"" : "\"");
    }
}

#define RUN_TABLE(cases) runTable(cases, sizeof(cases) / sizeof(cases[0]))

TEST(PosixPunct, StartsAfterTheSpace) {
    const Case cases[] = {
        {"([[:punct:]]+)", "", "__--  x", zunStsOk, "0+4 0+4"},
        {"[[:punct:]]", "", " ", zunStsOk, ""},
        {"[[:punct:]]", "", "!", zunStsOk, "0+1"},
        {"[[:punct:]]", "", "~", zunStsOk, "0+1"},
        {"[[:punct:]]", "i", " ", zunStsOk, ""},
        {"[[:^punct:]]", "", "! ", zunStsOk, "1+1"},
        {"[[:^punct:]]", "i", "!a", zunStsOk, "1+1"},
        {"[^[:punct:]]", "", "! ", zunStsOk, "1+1"},
    };
    RUN_TABLE(cases);
}

TEST(ClassEscapes, EightAndNineAreTheDigits) {
    const Case cases[] = {
        {"[\\8\\9]", "", std::string("\0", 1), zunStsOk, ""},
        {"[\\8\\9]+", "", std::string("\0" "98", 3), zunStsOk, "1+2"},
        {"[\\8]", "", "8", zunStsOk, "0+1"},
        {"[0-\\9]+", "", "x0459", zunStsOk, "1+4"},
    };
    RUN_TABLE(cases);
}

TEST(BackReferenceDigits, EightOrNineNamingNoGroupIsRefused) {
    struct ErrorCase {
        const char* pattern;
        ZunStatus status;
        int offset;
    };
    const ErrorCase cases[] = {
        {"\\87", zunStsRegExpBackRefErr, 1},
        {"a\\97", zunStsRegExpBackRefErr, 2},
        {"(a)\\899", zunStsRegExpBackRefErr, 4},
        {"[x]\\90", zunStsRegExpBackRefErr, 4},
    };
    for (const ErrorCase& e : cases) {
        zuntest::compiler::Compiled c;
        zuntest::compiler::compileInto(c, e.pattern, "");
        EXPECT_EQ(c.status, e.status) << e.pattern;
        EXPECT_EQ(c.errorOffset, e.offset) << e.pattern;
    }
    // Digits that name a group, and octal fallbacks from 1 to 7, stay.
    std::string groups;
    for (int i = 0; i < 90; ++i) groups += "(a)";
    const Case kept[] = {
        {"\\12", "", "\n", zunStsOk, "0+1"},
        {"\\18", "", "\x01" "8", zunStsOk, "0+2"},
        {"\\101", "", "A", zunStsOk, "0+1"},
    };
    RUN_TABLE(kept);
    Compiled re(groups + "\\89", "");
    EXPECT_EQ(re.status(), zunStsOk);
}

TEST(LazySkipHint, OptionalFollowingLiteralIsNotRequired) {
    const Case cases[] = {
        {"b+?y?", "", "b", zunStsOk, "0+1"},
        {".*?A*", "", "", zunStsOk, "0+0"},
        {"a*?b*", "", "aab", zunStsOk, "0+0"},
        {"\\w*?x{0,2}", "", "ab", zunStsOk, "0+0"},
        {"(a)\\1*?b?", "", "aac", zunStsOk, "0+1 0+1"},
        {"\\C*?z?", "", "q", zunStsOk, "0+0"},
        // A literal that must be there still works as the hint.
        {"a*?b", "", "aab", zunStsOk, "0+3"},
        {"a*?b+", "", "aabb", zunStsOk, "0+4"},
    };
    RUN_TABLE(cases);
}

TEST(LeadingAnything, LaterSearchesOfFindAllAreNotAnchored) {
    const Case cases[] = {
        {".*", "g", "ab", zunStsOk, "0+2 2+0"},
        {".{0,}", "g", "ab", zunStsOk, "0+2 2+0"},
        {".*", "g", "ab\ncd\n", zunStsOk, "0+2 2+0 3+2 5+0 6+0"},
        {".+", "g", "ab\ncd", zunStsOk, "0+2 3+2"},
        {"(?:.*)", "g", "ab", zunStsOk, "0+2 2+0"},
        {".*b", "g", "abab", zunStsOk, "0+4"},
        {".*?b", "g", "abab", zunStsOk, "0+2 2+2"},
        {".+x|y", "g", "ayax", zunStsOk, "0+4"},
        {".*,", "gs", "a,b,", zunStsOk, "0+4"},
        // The first search keeps the anchor: still the leftmost match.
        {".*c", "", "ab\nxc", zunStsOk, "3+2"},
    };
    RUN_TABLE(cases);
}

TEST(TypeMerge, LazyRepeatsStayLazy) {
    const Case cases[] = {
        {"\\S\\S*?", "g", "xb", zunStsOk, "0+1 1+1"},
        {"\\d\\d+?", "g", "1234", zunStsOk, "0+2 2+2"},
        {"..*?", "g", "ab", zunStsOk, "0+1 1+1"},
        {"\\d+?\\d*?", "", "123", zunStsOk, "0+1"},
        {"\\d?\\d*?", "", "12", zunStsOk, "0+1"},
        {"\\d*?\\d?", "", "12", zunStsOk, "0+1"},
        {"\\d+?\\d", "", "123", zunStsOk, "0+2"},
        {"\\d\\d\\d+?", "", "12345", zunStsOk, "0+3"},
        {"\\d\\d+", "", "1234", zunStsOk, "0+4"},
    };
    RUN_TABLE(cases);
}

TEST(LazyGroup, ZeroIterationsLeaveTheCaptureUnset) {
    const Case cases[] = {
        {"(x)*?", "", "", zunStsOk, "0+0 x"},
        {"()??", "", "", zunStsOk, "0+0 x"},
        {"(x)*?$", "", "", zunStsOk, "0+0 x"},
        {"(x)*?y", "", "y", zunStsOk, "0+1 x"},
        {"(x)*?y", "", "xy", zunStsOk, "0+2 0+1"},
        {"(?:(a)|b)(x)??\\2?", "", "a", zunStsOk, "0+1 0+1 x"},
    };
    RUN_TABLE(cases);
}

TEST(OnceOnlyRepeat, GivenBackIterationLeavesNoCapture) {
    const Case cases[] = {
        {"(?>(\\D))*y", "i", "Y", zunStsOk, "0+1 x"},
        {"(?>().)+c", "", ".c", zunStsOk, "0+2 0+0"},
        {"(?>(a))*a", "", "aaa", zunStsOk, "0+3 1+1"},
        {"(?>(a)|b)*b", "", "ab", zunStsOk, "0+2 0+1"},
        {"(?>(.))*(?(1)y|z)", "", "xz", zunStsOk, "1+1 x"},
        {"(?>(.))*(?(1)y|z)", "", "z", zunStsOk, "0+1 x"},
        // Beyond the levels one frame unrolls.
        {"(?>(.))*.", "", std::string(40, 'q'), zunStsOk, "0+40 38+1"},
        {"(?>(.))*\\1", "", std::string(40, 'q'), zunStsOk, "0+40 38+1"},
    };
    RUN_TABLE(cases);
}

TEST(RequiredLiteralCut, SkippedWhereTheAnswerDependsOnTextAfterTheMatch) {
    const std::string run(5000, 'a');
    const Case cases[] = {
        // Once-only group: its greedy loop must see the whole subject.
        {"(?>\\D+[a-a_])\\.\\w.,", "", "ba.A.,_", zunStsOk, ""},
        {"(?>a+)b", "", "aab", zunStsOk, "0+3"},
        {"(?>\\w+[b_])c", "", "abc_", zunStsOk, ""},
        // Word boundaries look at the byte after their position; with the
        // cut skipped the long class run aborts instead of being cut away.
        {"(?>[a-y]*)z", "", run, zunStsMatchLimitExceeded, ""},
        {"\\b[a-y]*z", "", run, zunStsMatchLimitExceeded, ""},
        {"\\B[a-y]*z", "", run, zunStsMatchLimitExceeded, ""},
        {"a\\bc", "", "a c", zunStsOk, ""},
        {"\\w+\\bc", "", "ab cd", zunStsOk, ""},
        // Ordinary patterns keep the cut: no "z", so one attempt on an
        // empty stretch instead of the class loop too long for the limit.
        {"[a-y]*z", "", run, zunStsOk, ""},
        {"^[a-y]*z", "", run, zunStsOk, ""},
        {"(?:x|[a-y])*z", "", run, zunStsOk, ""},
    };
    RUN_TABLE(cases);
}

// A literal hint alone gives what the plain engine gives without any.
void expectHintChangesNothing(uint32_t hint, const Case* cases, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const Case& c = cases[i];
        Compiled re(c.pattern, c.options);
        ASSERT_EQ(re.status(), zunStsOk) << "pattern " << c.pattern;
        const SearchResult expected{c.status, c.records};
        EXPECT_EQ(zuntest::searchUsing(re.state(), c.subject, c.capacity, zun::RE_SHORTCUTS_NONE), expected)
            << "plain engine, pattern \"" << c.pattern << "\" subject \"" << c.subject << "\"";
        EXPECT_EQ(zuntest::searchUsing(re.state(), c.subject, c.capacity, hint), expected)
            << "hint alone, pattern \"" << c.pattern << "\" subject \"" << c.subject << "\"";
    }
}

TEST(RequiredLiteralCut, AloneGivesThePlainAnswer) {
    const Case cases[] = {
        {"(?>\\D+[a-a_])\\.\\w.,", "", "ba.A.,_", zunStsOk, ""},
        {"(?>\\D+[a-a_])\\.\\w.,", "", "ba.A.,", zunStsOk, "0+6"},
        {"(?>\\w+[b_])c", "", "abc_", zunStsOk, ""},
        {"(?>\\w+[b_])c", "", "abc", zunStsOk, "0+3"},
        {"\\bab", "", "xab ab", zunStsOk, "4+2"},
        {"\\w\\B\\w*b", "", "ab ab", zunStsOk, "0+2"},
        {"a\\b.*c", "", "ab c a cc", zunStsOk, "5+4"},
        {"x\\d+y", "", "x12y x3y", zunStsOk, "0+4"},
        // A literal that ends inside a character: the element before it
        // must still see the whole character (U+20AC is E2 82 AC; U+0301 is
        // CC 81, a mark that \X takes with the "e").
        {".\\x82", "", "\xE2\x82\xAC", zunStsOk, ""},
        {"[^a]\\x82", "", "\xE2\x82\xAC", zunStsOk, ""},
        {"\\W\\x82", "", "\xE2\x82\xAC", zunStsOk, ""},
        {"\\X\\x82", "", "\xE2\x82\xAC", zunStsOk, ""},
        {"\\X\\xCC", "", "e\xCC\x81", zunStsOk, ""},
        {"\\X\\xCC", "", "e\xCC\x81\xCC", zunStsOk, "0+4"},
        {"\\C\\x82", "", "\xE2\x82\xAC", zunStsOk, "0+2"},
    };
    expectHintChangesNothing(zun::RE_SHORTCUT_REQUIRED_CUT, cases, sizeof(cases) / sizeof(cases[0]));
}

TEST(LiteralAlternatives, AloneGiveThePlainAnswer) {
    const Case cases[] = {
        {"1|-(?=())?", "", "1", zunStsOk, "0+1 x"},
        {"1|-(?=())?", "", "1", zunStsSubMatchesTruncated, "0+1", 1},
        {"ab|c(?=(x)(y))*", "", "zc", zunStsOk, "1+1 x x"},
        {"ab|cd", "", "xcd", zunStsOk, "1+2"},
    };
    expectHintChangesNothing(zun::RE_SHORTCUT_LITERAL_ALTERNATIVES, cases, sizeof(cases) / sizeof(cases[0]));
}

TEST(LiteralAlternatives, ReportEveryGroupRecord) {
    const Case cases[] = {
        {"1|-(?=())?", "", "1", zunStsOk, "0+1 x"},
        {"1|-(?=())?", "", "x-", zunStsOk, "1+1 x"},
        {"1|-(?=())?", "", "x", zunStsOk, ""},
        {"1|-(?=())?", "", "1", zunStsSubMatchesTruncated, "0+1", 1},
        {"ab|c(?=(x)(y))*", "", "zc", zunStsOk, "1+1 x x"},
        {"ab|c(?=(x)(y))*", "", "zc", zunStsSubMatchesTruncated, "1+1 x", 2},
        {"ab|cd", "", "xcd", zunStsOk, "1+2"},
    };
    RUN_TABLE(cases);
}

}  // namespace
