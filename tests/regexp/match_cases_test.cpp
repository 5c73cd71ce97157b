// Matching behaviour through the public search, as tables of (pattern,
// options, subject format, subject, status, records). Records are
// "start+length" offsets into the subject, "x" for a group that took no part.
// Every case also runs on the plain engine, which must agree.
#include <gtest/gtest.h>

#include <string>

#include "regexp/match_support.h"

namespace {

using zuntest::Compiled;
using zuntest::searchBoth;
using zuntest::SearchResult;

// One row of a table. Strings are plain C strings, so a subject here can't hold a NUL byte. Empty
// records together with zunStsOk mean that the search ran to its end and found nothing, as for
// "(?<!a)b" on "ab". Rows are filled in member order, so a new member belongs at the end with a
// default.
struct Case {
    const char* pattern;
    const char* options;
    int format;  // 1 UTF-8, 0 bytes
    const char* subject;
    ZunStatus status;
    const char* records;
    // Counts records, not matches: the whole match and its groups take one place apiece. No row in
    // this file sets it, and the longest list expected here has four records.
    int capacity = 16;
};

// A pattern that fails to compile leaves this function at once and the later rows of its table
// don't run, while a wrong search result is only noted and the loop goes on. After a compile
// failure, the rows below it have therefore not been checked.
void runTable(const Case* cases, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const Case& c = cases[i];
        // Compiled afresh for every row, so the format set below can't carry over into the next
        // one.
        Compiled re(c.pattern, c.options);
        ASSERT_EQ(re.status(), zunStsOk) << "pattern " << c.pattern;
        ASSERT_EQ(zunsRegExpSetFormat(c.format, re.state()), zunStsOk);
        const SearchResult expected{c.status, c.records};
        EXPECT_EQ(searchBoth(re.state(), c.subject, c.capacity), expected)
            << "pattern \"" << c.pattern << "\" options \"" << c.options << "\" format " << c.format
            << " subject \"" << c.subject << "\"";
    }
}

// A macro because an array passed to a function decays to a pointer and loses its length. The
// argument must be a real array: a pointer would still compile, but its size divided by that of a
// Case gives zero rows and a test that checks nothing.
#define RUN_TABLE(cases) runTable(cases, sizeof(cases) / sizeof(cases[0]))

// A repeated group reports its last iteration, and a group inside the repetition keeps an older
// value when the last iteration didn't enter it. With "((a)|(b))+" on "ab" the second iteration
// takes "b", so the outer group moves to 1+1 while the "a" group stays at 0+1.
TEST(MatchCaptures, RepeatedNestedAndAlternatedGroups) {
    // An empty iteration counts too: "(a*)+b" on "aab" takes "aa", then nothing at 2, hence 2+0.
    // In "(a\\1?){3}" the group grows: the reference is unset at first, so the iterations take
    // 0+1, then 1+2 ("a" plus "a"), then 3+3 ("a" plus "aa"), six bytes in all.
    const Case cases[] = {
        {"(a|ab)(c|bcd)(d*)", "", 1, "abcd", zunStsOk, "0+4 0+1 1+3 4+0"},
        {"(a)*", "", 1, "aaa", zunStsOk, "0+3 2+1"},
        {"(a)*", "", 1, "b", zunStsOk, "0+0 x"},
        {"(a*)*", "", 1, "b", zunStsOk, "0+0 0+0"},
        {"(a*)+b", "", 1, "aab", zunStsOk, "0+3 2+0"},
        {"(?:x(a)|y)", "", 1, "y", zunStsOk, "0+1 x"},
        {"(a){0}b", "", 1, "ab", zunStsOk, "1+1 x"},
        {"((a)|(b))+", "", 1, "ab", zunStsOk, "0+2 1+1 0+1 1+1"},
        {"(a(b)?)+", "", 1, "aba", zunStsOk, "0+3 2+1 1+1"},
        {"(ab|a)(bc|c)?", "", 1, "abc", zunStsOk, "0+3 0+2 2+1"},
        {"(a+)(a+)", "", 1, "aaaa", zunStsOk, "0+4 0+3 3+1"},
        {"(a+?)(a+)", "", 1, "aaaa", zunStsOk, "0+4 0+1 1+3"},
        {"(a|b)*?c", "", 1, "abc", zunStsOk, "0+3 1+1"},
        {"(?:(a)|b)*", "", 1, "ab", zunStsOk, "0+2 0+1"},
        {"(a)|b", "", 1, "b", zunStsOk, "0+1 x"},
        {"a|b|", "", 1, "c", zunStsOk, "0+0"},
        {"(\\d+)-(\\d+)", "", 1, "x12-345y", zunStsOk, "1+6 1+2 4+3"},
        {"(a)(?:b(c))?d", "", 1, "ad", zunStsOk, "0+2 0+1 x"},
        // A group entered again through an enclosing repetition.
        {"(?:(a|b)*c)+", "", 1, "abcbac", zunStsOk, "0+6 4+1"},
        {"(?:(a|b)*?c)+d", "", 1, "abcbacd", zunStsOk, "0+7 4+1"},
        {"(?:x(a)*)*y", "", 1, "xaaxay", zunStsOk, "0+6 4+1"},
        {"(a\\1?){3}", "", 1, "aaaaaa", zunStsOk, "0+6 3+3"},
    };
    RUN_TABLE(cases);
}

// A capture made inside an assertion that holds stays set, but is undone when the branch around it
// is given up: "(?=(a))x|ab" sets group 1, fails at "x", and the second alternative must report it
// as "x". Lookbehind steps back by characters, not bytes. Before the "a" in "\xC3\xA9" "a" there
// are two bytes but one character, so "(?<=..)a" fails there and succeeds at 3 once a "b" is
// added.
TEST(MatchLookaround, RestoresCapturesAndPosition) {
    const Case cases[] = {
        {"(?=(a))a", "", 1, "a", zunStsOk, "0+1 0+1"},
        {"(?=(a))x|ab", "", 1, "ab", zunStsOk, "0+2 x"},
        {"(?>(a))b|ac", "", 1, "ac", zunStsOk, "0+2 x"},
        {"(?!(a))b|ab", "", 1, "ab", zunStsOk, "0+2 x"},
        {"(?<=ab)c", "", 1, "abc", zunStsOk, "2+1"},
        {"(?<!a)b", "", 1, "ab", zunStsOk, ""},
        {"(?<!a)b", "", 1, "cb", zunStsOk, "1+1"},
        {"(?<=\xC3\xA9)x", "", 1, "\xC3\xA9x", zunStsOk, "2+1"},
        {"(?<=..)a", "", 1, "\xC3\xA9" "a", zunStsOk, ""},
        {"(?<=..)a", "", 1, "\xC3\xA9" "ba", zunStsOk, "3+1"},
        {"(?<=a|b)c", "", 1, "bc", zunStsOk, "1+1"},
        {"(?<=x|,)\\w", "", 1, "x,y", zunStsOk, "2+1"},
        {"\\w(?=,)", "", 1, "x,y", zunStsOk, "0+1"},
        {"\\w(?!,)", "", 1, "x,y", zunStsOk, "2+1"},
        {"(?=.*z)a", "", 1, "az", zunStsOk, "0+1"},
        {"(?=a$)a", "", 1, "ab", zunStsOk, ""},
        {"(?!.*z)a", "", 1, "az", zunStsOk, ""},
        {"a(?=b)", "", 1, "ab", zunStsOk, "0+1"},
        {"x(?<=x)y", "", 1, "xy", zunStsOk, "0+2"},
    };
    RUN_TABLE(cases);
}

// A once-only group keeps the first way it matched. "(?>a|ab)c" on "abc" settles on "a", finds "b"
// where "c" is needed, and can't go back for "ab"; with the alternatives swapped it matches 0+3. A
// condition without a second branch matches empty when it is false, so "(a)?(?(1)b)c" accepts a
// bare "c".
TEST(MatchOnceAndConditional, CommitAndChooseBranches) {
    const Case cases[] = {
        {"(?>a*)a", "", 1, "aaa", zunStsOk, ""},
        {"(?>a*?)a", "", 1, "a", zunStsOk, "0+1"},
        {"(?>a|ab)c", "", 1, "abc", zunStsOk, ""},
        {"(?>ab|a)c", "", 1, "abc", zunStsOk, "0+3"},
        {"(?>a)+b", "", 1, "aab", zunStsOk, "0+3"},
        {"(?>a)*?b", "", 1, "aab", zunStsOk, "0+3"},
        {"(?>(a)|b)+c", "", 1, "abc", zunStsOk, "0+3 0+1"},
        {"(a)?(?(1)b|c)", "", 1, "ab", zunStsOk, "0+2 0+1"},
        {"(a)?(?(1)b|c)", "", 1, "c", zunStsOk, "0+1 x"},
        {"(?(?=x)xy|z)", "", 1, "xy", zunStsOk, "0+2"},
        {"(?(?=x)xy|z)", "", 1, "z", zunStsOk, "0+1"},
        {"(?(?!x)z|xy)", "", 1, "xy", zunStsOk, "0+2"},
        {"(a)?(?(1)b)c", "", 1, "c", zunStsOk, "0+1 x"},
        {"(?(?<=a)b|c)", "", 1, "ab", zunStsOk, "1+1"},
    };
    RUN_TABLE(cases);
}

// Lazy loops take the minimum and add one item whenever the rest fails. "\\d{2,3}?5" on "12345"
// tries "12" and "123" from 0, meets "3" and "4" instead of "5", and has reached its maximum; from
// 1 it tries "23", then "234", and ends at 1+4. Greedy loops over multi-byte text must give back
// whole characters, except \\C, which counts bytes.
TEST(MatchLoops, GreedyLazyAndMultiByteCharacters) {
    // Repeating an assertion matters only through its minimum: between "a" and "b" there is no
    // word boundary, so "\\b*" and "\\b?" pass with zero repeats while "\\b+" fails. In the same
    // way zero repeats of a reference to an unset group succeed.
    const Case cases[] = {
        {"a{2,3}", "", 1, "aaaa", zunStsOk, "0+3"},
        {"a{2,3}?", "", 1, "aaaa", zunStsOk, "0+2"},
        {"a{2,3}?b", "", 1, "aaab", zunStsOk, "0+4"},
        {"\xC3\xA9*?x", "", 1, "\xC3\xA9y", zunStsOk, ""},
        {"\\p{L}*?1", "", 1, "ab1", zunStsOk, "0+3"},
        {"\\p{Lu}*?x", "", 1, "x", zunStsOk, "0+1"},
        {".*\xC3\xA9\xC3\xA9", "", 1, "a\xC3\xA9\xC3\xA9", zunStsOk, "0+5"},
        {".*?\xC3\xA9", "", 1, "a\xC3\xA9\xC3\xA9", zunStsOk, "0+3"},
        {"\\p{L}+\xC3\xA9", "", 1, "\xC3\xA9\xC3\xA9\xC3\xA9", zunStsOk, "0+6"},
        {"[^x]+\xC3\xA9", "", 1, "\xC3\xA9\xC3\xA9\xC3\xA9", zunStsOk, "0+6"},
        {"[^x]*?\xC3\xA9", "", 1, "a\xC3\xA9\xC3\xA9", zunStsOk, "0+3"},
        {"\\W+\xC3\xA9", "", 1, "\xC3\xA9\xC3\xA9", zunStsOk, "0+4"},
        {"\\X+a", "", 1, "e\xCC\x81" "ea", zunStsOk, "0+5"},
        {"\\X*?a", "", 1, "e\xCC\x81" "a", zunStsOk, "0+4"},
        {"\\x{E9}+", "", 1, "\xC3\xA9\xC3\xA9", zunStsOk, "0+4"},
        {"\\x{E9}{2}?", "", 1, "\xC3\xA9\xC3\xA9\xC3\xA9", zunStsOk, "0+4"},
        {"(a)?\\1*b", "", 1, "b", zunStsOk, "0+1 x"},
        {"()\\1*?x", "", 1, "yx", zunStsOk, "1+1 1+0"},
        {"(ab)\\1+", "", 1, "ababab", zunStsOk, "0+6 0+2"},
        {"(ab)\\1*?c", "", 1, "abababc", zunStsOk, "0+7 0+2"},
        {"(a)\\1{2}", "", 1, "aaaa", zunStsOk, "0+3 0+1"},
        {"a*?b", "", 1, "xbab", zunStsOk, "1+1"},
        {"a*?b", "i", 1, "xBab", zunStsOk, "1+1"},
        {"\\C+?b", "", 1, "aab", zunStsOk, "0+3"},
        {"\\C{2}", "", 1, "\xC3\xA9", zunStsOk, "0+2"},
        {"\\C*b", "", 1, "aab", zunStsOk, "0+3"},
        {"[a-c]{2,}?d", "", 1, "abcd", zunStsOk, "0+4"},
        {"[a-c]{1,2}", "", 1, "abc", zunStsOk, "0+2"},
        {"\\d{2,3}?5", "", 1, "12345", zunStsOk, "1+4"},
        {"\\b+a", "", 1, "a", zunStsOk, "0+1"},
        {"a\\b*b", "", 1, "ab", zunStsOk, "0+2"},
        {"a\\b?b", "", 1, "ab", zunStsOk, "0+2"},
        {"a\\b+b", "", 1, "ab", zunStsOk, ""},
    };
    RUN_TABLE(cases);
}

// How a character was written in the pattern decides how it folds: an escape or a class compares
// characters, so both find the capital of U+00E9. An inline (?i) holds from its place to the end
// of its group and starts anew with the next iteration, so "(?:a(?i)b)*" on "abAb" stops after 0+2
// because the "a" is still case-sensitive.
TEST(MatchCaseless, AsciiAndNonAsciiText) {
    const Case cases[] = {
        {"k", "i", 1, "K", zunStsOk, "0+1"},
        {"k", "i", 1, "\xE2\x84\xAA", zunStsOk, ""},
        {"[\xE2\x84\xAA]", "i", 1, "k", zunStsOk, "0+1"},
        {"\xC3\xA9", "i", 1, "\xC3\x89", zunStsOk, ""},  // a literal run compares bytes
        {"\\x{E9}", "i", 1, "\xC3\x89", zunStsOk, "0+2"},
        {"[\xC3\xA9]", "i", 1, "\xC3\x89", zunStsOk, "0+2"},
        {"[\xC3\xA9]", "", 1, "\xC3\xA9", zunStsOk, "0+2"},
        {"[\xC3\xA9" "a]", "", 1, "\xC3\xA9", zunStsOk, "0+2"},
        {"[\xC3\xA9]", "", 1, "\xE9", zunStsOk, ""},
        {"[a-z]", "i", 1, "Q", zunStsOk, "0+1"},
        {"[\xC3\x80-\xC3\x9E]", "i", 1, "\xC3\xA9", zunStsOk, "0+2"},
        {"(?i)abc", "", 1, "xABC", zunStsOk, "1+3"},
        {"(?i:a)*?b", "", 1, "aB", zunStsOk, ""},
        {"(?i:a)*?b", "", 1, "ab", zunStsOk, "0+2"},
        {"(?:a(?i)b)*", "", 1, "abab", zunStsOk, "0+4"},
        {"(?:a(?i)b)*", "", 1, "abAb", zunStsOk, "0+2"},
        {"x|(?i)z", "", 1, "aX", zunStsOk, ""},
        {"(a)\\1", "i", 1, "aA", zunStsOk, "0+2 0+1"},
        {"holmes", "i", 1, "Mr HOLMES", zunStsOk, "3+6"},
    };
    RUN_TABLE(cases);
}

// \\w covers ASCII only, so a two-byte letter is one \\W of length 2. Bytes that form no valid
// character are taken singly: ".." covers the two bytes C0 AF. The row with format 0 still expects
// "." to take both bytes of the character.
TEST(MatchCharacters, TypesClassesPropertiesAndFormats) {
    const Case cases[] = {
        {"\\w", "", 1, "\xC3\xA9", zunStsOk, ""},
        {"\\W", "", 1, "\xC3\xA9", zunStsOk, "0+2"},
        {".", "", 0, "\xC3\xA9", zunStsOk, "0+2"},
        {"\\C", "", 1, "\xFF", zunStsOk, "0+1"},
        {".", "", 1, "\xFF", zunStsOk, "0+1"},
        {"[\\x80-\\xFF]", "", 1, "\xFF", zunStsOk, "0+1"},
        {"\\x{FF}", "", 1, "\xFF", zunStsOk, ""},
        {"\\p{Cn}", "", 1, "\xE4\xB8\x80", zunStsOk, ""},
        {"\\P{Lu}", "", 1, "\xCD\xB8", zunStsOk, "0+2"},
        {"[^a]", "", 1, "a", zunStsOk, ""},
        {"[^a]", "", 1, "\xC3\xA9", zunStsOk, "0+2"},
        {"[[:^alpha:]]", "", 1, "aZ1", zunStsOk, "2+1"},
        {"[[:^alnum:]x]", "", 1, "b-", zunStsOk, "1+1"},
        {"[[:^alnum:]x]", "", 1, "bx", zunStsOk, "1+1"},
        {"[\\P{InBasicLatin}]", "", 1, "a\xC3\xA9", zunStsOk, "1+2"},
        {"[^\\P{InBasicLatin}]", "", 1, "\xC3\xA9" "a", zunStsOk, "2+1"},
        {"\\p{InCJKUnifiedIdeographs}", "", 1, "a\xE4\xB8\x80", zunStsOk, "1+3"},
        {"\xC0\xAF", "", 1, "\xC0\xAF", zunStsOk, "0+2"},
        {"..", "", 1, "\xC0\xAF", zunStsOk, "0+2"},
        {"\\d+", "", 1, "ab123", zunStsOk, "2+3"},
        {"\\s\\S", "", 1, "a b", zunStsOk, "1+2"},
        {"a.c", "", 1, "a\nc", zunStsOk, ""},
        {"a.c", "s", 1, "a\nc", zunStsOk, "0+3"},
    };
    RUN_TABLE(cases);
}

// With "m", ^ matches after a newline unless that newline ends the subject, which is why "^$"
// finds nothing in "a\n". Without "m", $ matches before a final newline as well as at the very
// end, hence two empty matches at 1 and 2 under "g".
TEST(MatchAnchors, BothLineModes) {
    const Case cases[] = {
        {"^b", "m", 1, "a\nb", zunStsOk, "2+1"},
        {"^b", "", 1, "a\nb", zunStsOk, ""},
        {"^$", "m", 1, "a\n", zunStsOk, ""},
        {"a$", "", 1, "a\n", zunStsOk, "0+1"},
        {"a$", "", 1, "a\nb", zunStsOk, ""},
        {"a$", "m", 1, "a\nb", zunStsOk, "0+1"},
        {"$", "g", 1, "a\n", zunStsOk, "1+0 2+0"},
        {"^", "g", 1, "a\nb", zunStsOk, "0+0"},
        {"^", "gm", 1, "a\nb", zunStsOk, "0+0 2+0"},
        {"a\\Z", "", 1, "a\n", zunStsOk, "0+1"},
        {"a\\z", "", 1, "a\n", zunStsOk, ""},
        {"\\Aa", "", 1, "ba", zunStsOk, ""},
        {"\\bfoo\\b", "", 1, "foo", zunStsOk, "0+3"},
        {"\\bfoo\\b", "", 1, "afoo foo", zunStsOk, "5+3"},
        {"\\Boo", "", 1, "foo", zunStsOk, "1+2"},
        {".*b", "", 1, "a\nab", zunStsOk, "2+2"},
        {".+", "g", 1, "ab\ncd", zunStsOk, "0+2 3+2"},
        {"(?:.*)x", "", 1, "ab\nx", zunStsOk, "3+1"},
        {"^", "", 1, "", zunStsOk, "0+0"},
        {"a*", "", 1, "", zunStsOk, "0+0"},
        {"^a|b", "", 1, "cb", zunStsOk, "1+1"},
        {"^a*", "", 1, "baa", zunStsOk, "0+0"},
    };
    RUN_TABLE(cases);
}

// The start position outranks the order of alternatives, which counts only among matches from the
// same start. "b|ab" on "ab" gives 0+2, as the second alternative already matches at 0, while
// "a|ab" gives 0+1 because the first one that fits wins, not the longest.
TEST(MatchOrder, LeftmostFirstAlternatives) {
    const Case cases[] = {
        {"a|ab", "", 1, "ab", zunStsOk, "0+1"},
        {"ab|a", "", 1, "ab", zunStsOk, "0+2"},
        {"cat|dog", "", 1, "hotdog cat", zunStsOk, "3+3"},
        {"ab|abc", "", 1, "xabc", zunStsOk, "1+2"},
        {"b|ab", "", 1, "ab", zunStsOk, "0+2"},
        {"a|b+c", "", 1, "a", zunStsOk, "0+1"},
        {"CAT|dog", "i", 1, "a Dog cat", zunStsOk, "2+3"},
        {"x+|y", "", 1, "zyxx", zunStsOk, "1+1"},
    };
    RUN_TABLE(cases);
}

}  // namespace
