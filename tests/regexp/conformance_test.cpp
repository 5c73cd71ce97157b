// End-to-end behaviour of the regular-expression exports as a caller sees it:
// compile statuses and offsets, what patterns find, what replacements write,
// and hostile input that must give a status without reading or writing
// outside the caller's buffers. Only the exported functions are used.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "regexp/conformance_support.h"

namespace {

using namespace std::string_view_literals;
using zuntest::conformance::find;
using zuntest::conformance::Format;
using zuntest::conformance::Found;
using zuntest::conformance::Regex;
using zuntest::conformance::replace;
using zuntest::conformance::Replaced;

// --- Compilation: statuses and error offsets ---------------------------------

struct CompileCase {
    // Printed with a failed check to name the row; it never reaches the compiler.
    const char* what;
    const char* pattern;
    const char* options;
    ZunStatus status;
    // For a refused pattern it is a byte offset counted from 0, and it may equal the pattern's
    // length when the text ends too early: "(?" expects 2.
    int offset;  // -1: not written (success)
};

// Compiles each row into a state of its own and checks status and offset with EXPECT, so a wrong
// row does not hide the rows after it.
void checkCompiles(const CompileCase* cases, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const CompileCase& c = cases[i];
        // Regex first asks for the size. If that call already refuses the pattern, the status is
        // kept but the offset stays -1, so a row that expects an offset of 0 or more also requires
        // the size call to accept the pattern.
        Regex re(c.pattern, c.options);
        EXPECT_EQ(re.status(), c.status) << c.what << ": \"" << c.pattern << "\"";
        EXPECT_EQ(re.errorOffset(), c.offset) << c.what << ": \"" << c.pattern << "\"";
    }
}
// Takes the row count from the array itself. It has to be a macro or a template, because the array
// decays to a pointer when it is passed and sizeof inside checkCompiles would measure the pointer.
#define CHECK_COMPILES(cases) checkCompiles(cases, sizeof(cases) / sizeof(cases[0]))

// The offset names the place where the rule is broken, not the start of the construct. In
// "a{0,65536}" the bytes before the upper count are a, the brace, 0 and the comma, so its first
// digit is at 4. In "a{1}?+" the lazy mark at 4 still belongs to the count, and the plus at 5 is
// the one too many.
TEST(ConformanceCompile, QuantifierPlacementAndCounts) {
    const CompileCase cases[] = {
        {"a count of exactly 65535 is accepted", "a{65535}", "", zunStsOk, -1},
        {"an upper count just above 65535 fails at its first digit", "a{0,65536}", "", zunStsRegExpQuantErr, 4},
        {"an omitted lower count with a too large upper count", "a{,65536}", "", zunStsRegExpQuantErr, 3},
        {"a quantifier after a lazy mark", "a{1}?+", "", zunStsRegExpQuantErr, 5},
        {"a counted quantifier after an optional mark", "a?{2}", "", zunStsRegExpQuantErr, 2},
        {"a quantifier right after a bar inside a group", "(a|+)", "", zunStsRegExpQuantErr, 3},
        {"a quantifier right after a group with options", "(?i-s:?)", "", zunStsRegExpQuantErr, 6},
        {"assertions may be quantified", "^*\\b+$?\\A{2}", "", zunStsOk, -1},
    };
    CHECK_COMPILES(cases);
}

// Many rows come in pairs that differ only in whether a parenthesis is hidden. In "(?:#)\n)" the
// one at 4 closes the group and the one at 6 is left over; with "(?x:" the hash starts a comment
// up to the newline, so only the last one closes. A second bar in a conditional is reported where
// the group closes: "(?(?=a)b|c|d)" has its bars at 8 and 10 but expects 12.
TEST(ConformanceCompile, GroupsConditionsAndLookBehind) {
    const CompileCase cases[] = {
        {"a group opening cut off by the end", "(?", "", zunStsRegExpGroupingErr, 2},
        {"a condition cut off by the end", "(?(", "", zunStsRegExpGroupingErr, 3},
        {"a condition without its body", "(?(1)", "", zunStsRegExpGroupingErr, 5},
        {"a named-group form is not in the language", "(?P<n>x)", "", zunStsRegExpGroupingErr, 2},
        {"g is no inline option letter", "(?ig)", "", zunStsRegExpGroupingErr, 3},
        {"a second closing parenthesis", "())", "", zunStsRegExpGroupingErr, 2},
        {"an extended-mode comment hides a parenthesis", "(?x:#)\n)", "", zunStsOk, -1},
        {"without extended mode the same parenthesis counts", "(?:#)\n)", "", zunStsRegExpGroupingErr, 6},
        {"bracket classes hide parentheses", "[(][)]", "", zunStsOk, -1},
        {"a comment ends at its first closing parenthesis", "(?#(()", "", zunStsOk, -1},
        {"an escaped control byte hides the backslash after it", "(\\c\\)", "", zunStsOk, -1},
        {"quoted text hides parentheses", "\\Q(\\E)", "", zunStsRegExpGroupingErr, 5},
        {"a condition number need not name a group", "(?(7)a|b)", "", zunStsOk, -1},
        {"a bar inside a nested group is not the conditional's", "(?(1)(a|b)|c)", "", zunStsOk, -1},
        {"a look-behind alternative may not be empty beside a longer one", "(?<=a|)x", "", zunStsRegExpGroupingErr, 6},
        {"a look-behind counts classes, types, code points and properties as one character",
         "(?<=[ab]\\d.\\x{100}\\pL)x", "", zunStsOk, -1},
        {"a look-behind may hold captures and look-aheads", "(?<=(a)(?=b)b)c", "", zunStsOk, -1},
        {"a look-around condition left open", "(?(?=a)b", "", zunStsRegExpGroupingErr, 8},
        {"a comment as a condition is no condition", "(?(?#c)b)", "", zunStsRegExpGroupingErr, 8},
        {"a second bar in a look-around conditional", "(?(?=a)b|c|d)", "", zunStsRegExpGroupingErr, 12},
        {"an inline extended mode hides a comment's parenthesis", "(?x)#(\n", "", zunStsOk, -1},
        {"an escaped hash is no comment", "(?x)\\#(", "", zunStsRegExpGroupingErr, 7},
        {"a group inherits extended mode", "(?x)(#)", "", zunStsRegExpGroupingErr, 7},
        {"extended mode switched off reveals the parenthesis", "(?x)(?-x)#)", "", zunStsRegExpGroupingErr, 10},
        {"extended mode ends with its group", "(?x:a)#)", "", zunStsRegExpGroupingErr, 7},
    };
    CHECK_COMPILES(cases);
}

// Offsets show how far a name or number was read. "\p{Anything}" expects 6, right after "Any",
// because a known name must be followed by the brace, while "\p{latin}" expects 3, where the name
// starts. In "[[:]](" the class ends at the bracket at 3, the one at 4 is text and the open group
// is reported at 6, the end of the pattern.
TEST(ConformanceCompile, EscapesPropertiesAndClasses) {
    const CompileCase cases[] = {
        {"a bad property inside a class reports its own offset", "[a\\p{Lux}]", "", zunStsRegExpEscapeErr, 7},
        {"property names are case-sensitive", "\\p{latin}", "", zunStsRegExpEscapeErr, 3},
        {"a recognised name must end at the brace", "\\p{Anything}", "", zunStsRegExpEscapeErr, 6},
        {"a script name cut off by the end", "\\p{Greek", "", zunStsRegExpEscapeErr, 3},
        {"a category cut off by the end", "\\p{Lu", "", zunStsRegExpEscapeErr, 5},
        {"an empty property name", "\\p{}", "", zunStsRegExpEscapeErr, 3},
        {"a negation without a name", "\\p{^}", "", zunStsRegExpEscapeErr, 4},
        {"an unknown block", "\\p{InFoo}", "", zunStsRegExpEscapeErr, 3},
        {"a block name longer than every row", "\\p{InBasicLatinX}", "", zunStsRegExpEscapeErr, 3},
        {"an eight-digit code point", "\\x{0010FFFF}", "", zunStsOk, -1},
        {"nine digits fail even as leading zeros", "\\x{000000041}", "", zunStsRegExpEscapeErr, 3},
        {"counts are values: leading zeros do not count against the limit", "a{000000000002,0000000000000000003}", "",
         zunStsOk, -1},
        {"an unrecognised POSIX name with colons", "[[:a:]]", "", zunStsRegExpClassErr, 1},
        {"a name open with [: before a ] is plain members, so ( opens a group", "[[:]](", "",
         zunStsRegExpGroupingErr, 6},
        {"the same with [.", "[[.].])", "", zunStsRegExpGroupingErr, 6},
        {"name delimiters as a class of their own", "[=a=]", "", zunStsRegExpClassErr, 1},
        {"name delimiters are members of a negated class", "[^:a:]", "", zunStsOk, -1},
        {"an unknown name with equals delimiters", "[[=a=]]", "", zunStsRegExpClassErr, 1},
        {"a name without its closing delimiter is plain members", "[[:alpha]", "", zunStsOk, -1},
        {"a name whose delimiter is followed by text is plain members", "[[:alpha:x]", "", zunStsOk, -1},
        {"a reversed code-point range fails at the closing brace", "[\\x{10FFFF}-\\x{0}]", "", zunStsRegExpClassErr, 16},
    };
    CHECK_COMPILES(cases);
}

// Nesting at 999 must still compile, for captures and for look-aheads, and one missing parenthesis
// at that depth must be noticed.
TEST(ConformanceCompile, NestingAndGroupLimitsAtTheirEdges) {
    const std::string deep999 = std::string(999, '(') + "a" + std::string(999, ')');
    // 999 openings and 998 closings make 1997 bytes. The missing parenthesis is noticed only when
    // the text runs out, so the expected offset is that length.
    const std::string unclosed = std::string(999, '(') + std::string(998, ')');
    const std::string lookarounds999 = [] {
        std::string s;
        for (int i = 0; i < 999; ++i) s += "(?=";
        return s + "a" + std::string(999, ')');
    }();
    struct {
        const char* what;
        // A reference to one of the strings above, not a copy, so those strings have to be
        // declared before the table and live as long as it does.
        const std::string& pattern;
        ZunStatus status;
        int offset;
    } cases[] = {
        {"999 nested captures", deep999, zunStsOk, -1},
        {"one parenthesis left open", unclosed, zunStsRegExpGroupingErr, 1997},
        {"999 nested look-aheads", lookarounds999, zunStsOk, -1},
    };
    for (auto& c : cases) {
        // The std::string converts to a string_view, and Regex copies it with a terminator into
        // its own guarded buffer. No options are given.
        Regex re(c.pattern);
        EXPECT_EQ(re.status(), c.status) << c.what;
        EXPECT_EQ(re.errorOffset(), c.offset) << c.what;
    }
}

// --- Matching -----------------------------------------------------------------

struct MatchCase {
    // Names the row in the failure message, next to the pattern, the options and the format.
    const char* what;
    const char* pattern;
    const char* options;
    int format;  // subject format: 1 UTF-8, 0 bytes
    // A subject with a zero byte needs the sv suffix: a plain literal is converted by looking for
    // the terminator, so "a\0b" without it would be cut to "a".
    std::string_view subject;
    // An empty match is not the same as no match: "0+0" is a match of length 0 at the start, ""
    // means nothing was found. Groups follow the whole match in order, with "x" for one that took
    // no part; with the option g the records of each further match are appended.
    const char* records;  // "" for no match
    // Stands last with a default, so rows that expect success can leave it out.
    ZunStatus status = zunStsOk;
};

// Compiles, sets the subject format and searches once for each row. The ASSERT lines return from
// this helper and so skip the rest of the table, while a wrong match is an EXPECT and lets the
// next row run.
void checkMatches(const MatchCase* cases, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const MatchCase& c = cases[i];
        Regex re(c.pattern, c.options);
        ASSERT_EQ(re.status(), zunStsOk) << c.what << ": \"" << c.pattern << "\" at " << re.errorOffset();
        // The format belongs to the compiled state, not to the pattern text, so it is set after
        // compiling and before the search.
        ASSERT_EQ(zunsRegExpSetFormat(c.format, re.state()), zunStsOk);
        // find has room for 16 records here, which limits a row to 15 groups, or to fewer when the
        // option g adds matches. The parentheses around Found keep the macro from splitting its
        // arguments at the comma inside the braces.
        EXPECT_EQ(find(re.state(), c.subject), (Found{c.status, c.records}))
            << c.what << ": \"" << c.pattern << "\" /" << c.options << " format " << c.format;
    }
}
#define CHECK_MATCHES(cases) checkMatches(cases, sizeof(cases) / sizeof(cases[0]))

// A number after a backslash is a back-reference or octal depending on the group count, which
// includes the whole match. With ten groups the count is 11, so "\10" refers to group 10; with one
// group it is 2, so "\11" is octal 11, the tab.
TEST(ConformanceMatch, EscapesOutsideBrackets) {
    // In the first row "\cA" and "\ca" both give 0x01: the letter is taken as a capital and its
    // bit 0x40 is flipped. The same flip turns "{" (0x7B) into ";" (0x3B) and "?" (0x3F) into
    // 0x7F. Literals such as "\x01" "8" are split because a C++ hex escape would otherwise take
    // the digit after it.
    const MatchCase cases[] = {
        {"control escapes map each range of bytes", "\\cA\\ca\\c?\\c{\\c \\cz", "", 1, "\x01\x01\x7F;`\x1A", "0+6"},
        {"\\c@ is the zero byte", "a\\c@b", "", 1, "a\0b"sv, "0+3"},
        {"an escaped control byte may be a backslash", "(\\c\\)", "", 1, "\x1C", "0+1 0+1"},
        {"single-letter byte escapes", "\\a\\e\\f\\n\\r\\t\\v", "", 1, "\x07\x1B\x0C\n\r\t\x0B", "0+7"},
        {"a hex escape without digits is the zero byte", "\\xg", "", 1, "\0g"sv, "0+2"},
        {"an empty braced hex escape is code point 0", "a\\x{}", "", 1, "a\0"sv, "0+2"},
        {"eight hex digits in braces", "\\x{00000041}", "", 1, "A", "0+1"},
        {"an octal escape takes the leading zero and two digits", "\\0123", "", 1, "\n3", "0+2"},
        {"\\08 is the zero byte followed by 8", "\\08", "", 1, "\0" "8"sv, "0+2"},
        {"two digits with too few groups are octal", "\\12", "", 1, "\n", "0+1"},
        {"three digits with too few groups are octal", "\\101", "", 1, "A", "0+1"},
        {"a fourth digit is text", "\\1010", "", 1, "A0", "0+2"},
        {"octal stops before an 8", "\\18", "", 1, "\x01" "8", "0+2"},
        {"two digits below the group count refer back",
         "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)\\10", "", 1, "abcdefghijj",
         "0+11 0+1 1+1 2+1 3+1 4+1 5+1 6+1 7+1 8+1 9+1"},
        {"two digits not below the group count are octal", "(a)\\11", "", 1, "a\t", "0+2 0+1"},
        {"a forward reference to a group not yet set fails", "\\2(a)(b)", "", 1, "ab", ""},
        {"other escaped bytes are themselves", "\\y\\#\\.\\[\\}", "", 1, "y#.[}", "0+5"},
        {"quoted text is literal", "\\Qa.b\\E.", "", 1, "axb a.bc", "4+4"},
        {"quoted text runs to the end when not closed", "\\Qa.(", "", 1, "a.(", "0+3"},
        {"\\E alone is nothing", "a\\Eb", "", 1, "ab", "0+2"},
        {"a quantifier after a quote repeats its last byte", "\\Qab\\E+", "", 1, "abbb", "0+4"},
        {"a quantifier after an empty quote repeats the element before it", "a\\Q\\E*b", "", 1, "aaab", "0+4"},
        {"\\C takes one byte of a character", "\\C\\xA9", "", 1, "\xC3\xA9", "0+2"},
        {"\\X takes a base and every mark after it", "\\X", "", 1, "e\xCC\x81\xCC\x82x", "0+5"},
        {"\\X does not start at a mark", "\\X", "", 1, "\xCC\x81" "a", "2+1"},
        {"leading zeros in counts", "a{0002}", "", 1, "aaa", "0+2"},
        {"]} and a lone { are literal", "{a}]", "", 1, "{a}]", "0+4"},
        {"a condition number with leading zeros", "(a)?(?(001)b|c)", "", 1, "ab", "0+2 0+1"},
    };
    CHECK_MATCHES(cases);
}

// Separated quantifiers are added up, not nested: "a?(?#c)?" becomes 0 to 2 and takes two bytes of
// "aaa". In "a* +" the minimums 0 and 1 add to 1, so the match in "baa" cannot be empty at 0 and
// starts at 1. "(?:a|b){2,3}?c" on "abac" tries c after two iterations, meets an a, and only then
// takes the third.
TEST(ConformanceMatch, QuantifierForms) {
    const MatchCase cases[] = {
        {"{,m} has minimum 0", "a{,3}", "", 1, "aaaa", "0+3"},
        {"{} repeats zero times", "a{}b", "", 1, "ab", "1+1"},
        {"{,} is unbounded", "a{,}", "", 1, "aaa", "0+3"},
        {"lazy {,} takes nothing", "a{,}?", "", 1, "aaa", "0+0"},
        {"a brace with a letter is text", "a{x}", "", 1, "a{x}", "0+4"},
        {"an unclosed count is text", "a{1,2", "", 1, "a{1,2", "0+5"},
        {"a count with a space is text", "a{ 1}", "", 1, "a{ 1}", "0+5"},
        {"a quantifier after a run repeats the last byte", "abc+", "", 1, "abcc", "0+4"},
        {"a lazy quantifier after a repeated type stays lazy", "\\d\\d+?", "", 1, "12345", "0+2"},
        {"repeated dots merge", "..+", "", 1, "abc", "0+3"},
        {"a type after a counted type adds one", "\\d{2}\\d", "", 1, "12a123", "3+3"},
        {"quantifiers separated by a comment add their counts", "a?(?#c)?", "", 1, "aaa", "0+2"},
        {"quantifiers separated by white space add their minimums", "a* +", "x", 1, "baa", "1+2"},
        {"a counted non-capturing group", "(?:ab){2}", "", 1, "ababab", "0+4"},
        {"a lazy group repeat takes a third iteration only when needed", "(?:a|b){2,3}?c", "", 1, "abac", "0+4"},
        {"a counted capture reports its last iteration", "(a|b){2}", "", 1, "ab", "0+2 1+1"},
        {"a repeated empty group matches the empty string", "(?:)+a", "", 1, "a", "0+1"},
    };
    CHECK_MATCHES(cases);
}

// An inline option lasts to the end of its group and crosses bars on the way, so "a(?i)b|c" finds
// "C". A repeated capture keeps its last iteration: "(a|b\1)+" on "aba" takes a, then b with the a
// captured before, and reports 1+2.
TEST(ConformanceMatch, GroupsConditionsAndOptionScopes) {
    // The rows with twelve groups need 13 records, which still fits the 16 that find offers. In
    // "(?<=\xA9)x" the step back covers both bytes of the character before the x and lands on
    // 0xC3, so the second byte alone is never compared and nothing is found.
    const MatchCase cases[] = {
        {"a look-behind of equal-length alternatives", "(?<=ab|cd)x", "", 1, "cdx", "2+1"},
        {"a look-behind with a counted capture", "(?<=a(bc){2})x", "", 1, "abcbcx", "5+1 3+2"},
        {"a condition on group 12 when it is unset", "()()()()()()()()()()()(x)?(?(12)a|b)", "", 1, "b",
         "0+1 0+0 0+0 0+0 0+0 0+0 0+0 0+0 0+0 0+0 0+0 0+0 x"},
        {"a condition on group 12 when it is set", "()()()()()()()()()()()(x)?(?(12)a|b)", "", 1, "xa",
         "0+2 0+0 0+0 0+0 0+0 0+0 0+0 0+0 0+0 0+0 0+0 0+0 0+1"},
        {"a condition on a group that does not exist is false", "(?(1)a|b)", "", 1, "ab", "1+1"},
        {"a yes-branch holding a group with alternatives", "(a)?(?(1)(b|c)|d)", "", 1, "ac", "0+2 0+1 1+1"},
        {"the no-branch leaves the inner group unset", "(a)?(?(1)(b|c)|d)", "", 1, "d", "0+1 x x"},
        {"extended mode set in a removed group ends with it", "(?:(?x)a b)c d", "", 1, "abc d", "0+5"},
        {"extended mode ends with its group", "(?x: a )b c", "", 1, "ab c", "0+4"},
        {"extended mode switched off again", "(?x)a b(?-x) c", "", 1, "ab c", "0+4"},
        {"a case change in an alternative holds for the later ones", "a(?i)b|c", "", 1, "C", "0+1"},
        {"a case change inside a group ends with the group", "(?:a(?i)b|c)d", "", 1, "CD Cd", "3+2"},
        {"a capture of a caseless later alternative", "(a(?i)b|c)", "", 1, "C", "0+1 0+1"},
        {"a group with options applies only inside", "(?i:a)b", "", 1, "AB Ab", "3+2"},
        {"inline dot-all", "(?s)a.b", "", 1, "a\nb", "0+3"},
        {"inline multi-line", "(?m)^b", "", 1, "a\nb", "2+1"},
        {"an inline setting clears an option of the option string", "(?-i)a", "i", 1, "A a", "2+1"},
        {"later letters after a minus clear", "(?i-i)a", "", 1, "A", ""},
        {"a group clearing case inside a caseless pattern", "(?i)(?-i:a)", "", 1, "A", ""},
        {"several inline options at once", "(?is)a.b", "", 1, "A\nB", "0+3"},
        {"a trailing empty alternative matches the empty string", "ab|cd|", "", 1, "xcd", "0+0"},
        {"extended mode set in an alternative holds for the next", "(?:(?x) a| b)c", "", 1, "bc", "0+2"},
        {"extended mode cleared inline", "a (?-x) b", "x", 1, "a b", "0+3"},
        {"a back-reference inside its own group is empty", "(a\\1)", "", 1, "a", "0+1 0+1"},
        {"a back-reference in a later iteration sees the last one", "(a|b\\1)+", "", 1, "aba", "0+3 1+2"},
        {"a caseless back-reference compares non-ASCII bytes exactly", "(\xC3\xA9)\\1", "i", 1,
         "\xC3\xA9\xC3\x89", ""},
        {"a negative look-behind condition", "(?(?<!a)b|c)", "", 1, "ac", "1+1"},
        {"nested look-behinds", "(?<=(?<=a)b)c", "", 1, "abc", "2+1"},
        {"a look-behind is measured in characters in byte format too", "(?<=\xC3\xA9)x", "", 0, "\xC3\xA9x", "2+1"},
        {"a look-behind steps back whole characters, not bytes", "(?<=\\xA9)x", "", 1, "\xC3\xA9x", ""},
        {"a later literal in a caseless setting is cut caselessly", "a(?i)bc", "", 1, "xaBC", "1+3"},
        {"a leading literal skip looks back before the skipped text", "ab(?<=xab)", "", 1, "yabxab", "4+2"},
        {"literal alternatives", "ab|cd", "", 1, "xcd", "1+2"},
    };
    CHECK_MATCHES(cases);
}

// A count is recognised in the raw text, before white space is dropped. "a{1, 2}" is therefore no
// count; its bytes become literals, the space among them is ignored, and the pattern finds the
// text "a{1,2}". Inside brackets and in quoted text the space stays a member or a literal.
TEST(ConformanceMatch, ExtendedSyntax) {
    const MatchCase cases[] = {
        {"a comment runs to the newline", "a #comment\nb", "x", 1, "ab", "0+2"},
        {"white space inside brackets stays", "[ ]", "x", 1, " ", "0+1"},
        {"an escaped space is literal", "a\\ b", "x", 1, "a b", "0+3"},
        {"an escaped hash is literal", "a\\#b", "x", 1, "a#b", "0+3"},
        {"the vertical tab is not white space", "a\x0B" "b", "x", 1, "a\x0B" "b", "0+3"},
        {"quoted text keeps its white space", "\\Qa b\\E", "x", 1, "a b", "0+3"},
        {"a count with a space is text, the space ignored", "a{1, 2}", "x", 1, "a{1,2}", "0+6"},
        {"white space ends a run before a quantifier", "ab c+", "x", 1, "abcc", "0+4"},
        {"tab, carriage return, form feed and newline are white space", "a\t\r\f\nb", "x", 1, "ab", "0+2"},
        {"a comment may run to the end of the pattern", "a#b", "x", 1, "ab", "0+1"},
        {"a count is read without white space", "a{2 }", "x", 1, "a{2}", "0+4"},
    };
    CHECK_MATCHES(cases);
}

// A search that goes on after a match still sees the whole subject. "(?<=a)b" finds the second b
// at 3 because it can look at the a at 2, and "\Aa" finds only the first a of "aa" because
// position 1 is not the start. "\Z" accepts the place before a final newline, 1 in "a\n", while
// "\z" waits for 2.
TEST(ConformanceMatch, AnchorsAndStartPositions) {
    const MatchCase cases[] = {
        {"an optional start anchor", "^*a", "", 1, "ba", "1+1"},
        {"a start anchor tested once", "^+a", "", 1, "ba", ""},
        {"an optional start anchor with ?", "^?a", "", 1, "ba", "1+1"},
        {"$ before a final newline", "$", "", 1, "a\n", "1+0"},
        {"$ at an inner newline in multi-line mode", "$", "m", 1, "a\nb", "1+0"},
        {"\\Z before a final newline", "\\Z", "", 1, "a\n", "1+0"},
        {"\\z only at the very end", "\\z", "", 1, "a\n", "2+0"},
        {"\\B on an empty subject", "\\B", "", 1, "", "0+0"},
        {"\\b on an empty subject", "\\b", "", 1, "", ""},
        {"\\A matches once in find-all", "\\Aa", "g", 1, "aa", "0+1"},
        {"a look-behind sees before a later match start", "(?<=a)b", "g", 1, "abab", "1+1 3+1"},
        {"\\B sees the byte before a later match start", "\\Bb", "g", 1, "abb", "1+1 2+1"},
        {"^ does not match after a final newline in multi-line mode", "^", "gm", 1, "a\n", "0+0"},
        {"a leading match-anything with dot-all spans lines", ".+b", "s", 1, "a\nb", "0+3"},
        {"a multi-line start anchor in find-all", "^a", "gm", 1, "a\na", "0+1 2+1"},
        {"an optional start anchor without multi-line", "^?b", "", 1, "ab", "1+1"},
        {"the dot takes a whole character in byte format", "a.c", "", 0, "a\xC3\xA9" "c", "0+4"},
    };
    CHECK_MATCHES(cases);
}

// An optional start anchor is not tested, so it must not restrict where a
// match may start, with or without multi-line mode.
TEST(ConformanceMatch, OptionalStartAnchorInMultiLineModeMatchesAnywhere) {
    // In "ab" the b stands at 1, which is no line start, so a search that tried line starts only
    // would miss it. In "ab\nb" the find-all row needs both the b inside the first line and the
    // one that begins the second.
    const MatchCase cases[] = {
        {"an optional start anchor with ?", "^?b", "m", 1, "ab", "1+1"},
        {"an optional start anchor with *", "^*b", "m", 1, "ab", "1+1"},
        {"a lazy optional start anchor", "^*?b", "m", 1, "ab", "1+1"},
        {"an optional start anchor in find-all", "^?b", "gm", 1, "ab\nb", "1+1 3+1"},
    };
    CHECK_MATCHES(cases);
}

// In byte format every byte is a start position, also one inside a character
// that a leading loop took whole from an earlier start.
TEST(ConformanceMatch, ByteFormatTriesStartsInsideACharacter) {
    // In the first row the loop takes both bytes from start 0 and no 0xA9 is left; giving the
    // character back returns to 0, where the byte is 0xC3. Only a start at 1, with no iteration,
    // finds the 0xA9. In the last row position 2 lies between two bytes that are not word
    // characters, so the empty match there is the first that holds.
    const MatchCase cases[] = {
        {"a negated class loop, then the second byte", "[^x]*\\xA9", "", 0, "\xC3\xA9", "1+1"},
        {"a capital type loop, then the second byte", "\\W*\\xA9", "", 0, "a\xC3\xA9", "2+1"},
        {"a negated property loop, then the second byte", "\\P{Lu}*\\xA9", "", 0, "a\xC3\xA9", "2+1"},
        {"a negated class loop, then a non-boundary", "[^a]*\\B", "", 0, "a\xC3\xA9" "b", "2+0"},
    };
    CHECK_MATCHES(cases);
}

// Most rows decide whether a character is syntax or a member. "[!--]+" is the range from 0x21 to
// 0x2D, so ",!-." matches three bytes and stops at the dot, 0x2E. "[[:alpha]+" lacks the closing
// delimiter, so its members are the bracket, the colon and the letters a, l, p and h, and "x:ph"
// gives 1+3.
TEST(ConformanceMatch, BracketClasses) {
    // A code point and a byte of the same value are kept apart: "[\x{E9}]" refuses the lone byte
    // 0xE9, and its negation takes it as one byte. In the range up to "\x{100}" the subject holds
    // U+0101 first, just outside, then U+0100, so the match is 2+2.
    const MatchCase cases[] = {
        {"a leading ] is a member", "[]a]+", "", 1, "x]a]", "1+3"},
        {"a leading ] after ^ is a member", "[^]a]", "", 1, "]a b", "2+1"},
        {"a trailing - is a member", "[a-]+", "", 1, "x-a-", "1+3"},
        {"a leading - is a member", "[-a]+", "", 1, "x-a-", "1+3"},
        {"a - after a range is a member", "[a-z-9]+", "", 1, "Aq-9", "1+3"},
        {"a range may end at -", "[!--]+", "", 1, ",!-.", "0+3"},
        {"\\b is the backspace", "[\\b]", "", 1, "b\x08", "1+1"},
        {"\\1 is octal", "[\\1]", "", 1, "1\x01", "1+1"},
        {"\\8 is the digit 8", "[\\8]+", "", 1, "\0" "8"sv, "1+1"},
        {"a three-byte member is one character", "[\xE2\x82\xAC]", "", 1, "a\xE2\x82\xAC", "1+3"},
        {"quoted members", "[\\Qa]\\E]+", "", 1, "]a", "0+2"},
        {"an empty quote after a range", "[a-z\\Q\\E]", "", 1, "-q", "1+1"},
        {"white space is a member in extended mode", "[ a]", "x", 1, "b ", "1+1"},
        {"[[:] holds [ and :", "[[:]+", "", 1, "a:[", "1+2"},
        {"a name and a range", "[[:alpha:]0-9]+", "", 1, "a5-", "0+2"},
        {"a negated digit name", "[[:^digit:]]", "", 1, "5a", "1+1"},
        {"space holds the vertical tab", "[[:space:]]", "", 1, "\x0B", "0+1"},
        {"\\s does not hold the vertical tab", "\\s", "", 1, "\x0B", ""},
        {"punct does not hold the space", "[[:punct:]]", "", 1, "a !", "2+1"},
        {"cntrl stops before 0x7F", "[[:cntrl:]]", "", 1, "\x7F", ""},
        {"graph takes a two-byte character", "[[:graph:]]", "", 1, "\xC3\xA9", "0+2"},
        {"xdigit", "[[:xdigit:]]+", "", 1, "fG", "0+1"},
        {"blank holds the tab", "[[:blank:]]", "", 1, "a\t", "1+1"},
        {"delimiters in a negated class are members", "[^:a:]", "", 1, ":ab", "2+1"},
        {"a name without its closing delimiter is plain members", "[[:alpha]+", "", 1, "x:ph", "1+3"},
        {"a name followed by text is plain members", "[[:alpha:x]", "", 1, "bx", "1+1"},
        {"a range up to a code point holds its end", "[a-\\x{100}]", "", 1, "\xC4\x81\xC4\x80", "2+2"},
        {"a negated class refuses a caseless member", "[^a]", "i", 1, "A", ""},
        {"a negated range refuses a caseless letter", "[^a-z]", "i", 1, "Q", ""},
        {"a negated class takes a whole character in byte format", "[^a]", "", 0, "\xC3\xA9", "0+2"},
        {"anchor and type letters are plain members", "[\\X\\C\\A\\z]+", "", 1, "XCAz", "0+4"},
        {"an escaped - is a member, not a range", "[a\\-z]+", "", 1, "b-az", "1+3"},
        {"a caseless range of Greek letters", "[\xCE\xB1-\xCF\x89]", "i", 1, "\xCE\xA3", "0+2"},
        {"a caseless code-point member", "[\\x{3A3}]", "i", 1, "\xCF\x83", "0+2"},
        {"a code-point member never matches an invalid byte", "[\\x{E9}]", "", 1, "\xE9", ""},
        {"a negated code-point member takes an invalid byte", "[^\\x{E9}]", "", 1, "\xE9", "0+1"},
    };
    CHECK_MATCHES(cases);
}

// Lengths are in bytes while counts are in characters: ".{2}" takes a two-byte character and an a,
// so 0+3. The option i folds letters and code points but leaves categories alone, so "\p{Lu}"
// refuses an a even then. A property, unlike a code-point member of a class, reads an invalid byte
// by its value: 0xE9 counts as a lower-case letter.
TEST(ConformanceMatch, CaseAndCharacterTypes) {
    const MatchCase cases[] = {
        {"a braced code point folds", "\\x{41}", "i", 1, "a", "0+1"},
        {"a braced code point above 0x7F folds", "\\x{C9}", "i", 1, "\xC3\xA9", "0+2"},
        {"a category does not fold", "\\p{Lu}", "i", 1, "a", ""},
        {"a category inside a class does not fold", "[\\p{Lu}]", "i", 1, "a", ""},
        {"\\W takes a whole character in byte format", "\\W", "", 0, "\xC3\xA9", "0+2"},
        {"\\w refuses the lead byte in byte format", "\\w", "", 0, "\xC3\xA9", ""},
        {"an invalid byte is the character of its value", "\\p{Ll}", "", 1, "\xE9", "0+1"},
        {"a capital type takes multi-byte characters", "\\D+", "", 1, "\xC3\xA9" "a1", "0+3"},
        {"a counted dot counts characters", ".{2}", "", 1, "\xC3\xA9" "a", "0+3"},
        {"a counted capital type stops before a cut-off character", "\\W{2}", "", 1, "\xC3\xA9\xC3", "0+3"},
    };
    CHECK_MATCHES(cases);
}

// Each subject puts a character that must be refused before the one that must be found, where a
// row tests a limit. For "\p{InArabic}" U+0750 comes first, from the supplement, then U+0600, so
// 2+2. For the ideograph block U+A000 comes before U+9FFF, so 3+3 shows that the block ends
// between them.
TEST(ConformanceMatch, UnicodeProperties) {
    const MatchCase cases[] = {
        {"a major category without braces", "\\pL", "", 1, "1a", "1+1"},
        {"a negated major category", "\\PL", "", 1, "a1", "1+1"},
        {"L& takes cased letters only", "\\p{L&}", "", 1, "\xD7\x90" "a", "2+1"},
        {"private use is Co", "\\p{Co}", "", 1, "a\xEE\x80\x80", "1+3"},
        {"digits are Common", "\\p{Common}", "", 1, "a1", "1+1"},
        {"a combining mark is Inherited", "\\p{Inherited}", "", 1, "a\xCC\x81", "1+2"},
        {"a block prefix names the first block it begins", "\\p{InGreek}", "", 1, "a\xCE\xB1", "1+2"},
        {"In alone names the first block", "\\p{In}", "", 1, "\xC3\xA9" "a", "2+1"},
        {"InArabic is not InArabicSupplement", "\\p{InArabic}", "", 1, "\xDD\x90\xD8\x80", "2+2"},
        {"Any takes the last code point", "\\p{Any}", "", 1, "\xF4\x8F\xBF\xBF", "0+4"},
        {"not Any takes nothing", "\\P{Any}", "", 1, "a\xC3\xA9", ""},
        {"a script list", "\\p{Han}", "", 1, "a\xE4\xB8\x80", "1+3"},
        {"Greek letters", "\\p{Greek}", "", 1, "a\xCE\xB1", "1+2"},
        {"a caret negates inside the braces", "\\p{^Lu}", "", 1, "Aa", "1+1"},
        {"an unassigned code point is Cn", "\\p{Cn}", "", 1, "a\xCD\xB8", "1+2"},
        {"a surrogate value is Cs", "\\p{Cs}", "", 1, "a\xED\xA0\x80", "1+3"},
        {"the space separator", "\\p{Zs}", "", 1, "a b", "1+1"},
        {"decimal digits of another script", "\\p{Nd}+", "", 1, "x\xD9\xA1\xD9\xA2", "1+4"},
        {"the ideograph block ends at 9FFF", "\\p{InCJKUnifiedIdeographs}", "", 1, "\xEA\x80\x80\xE9\xBF\xBF", "3+3"},
        {"the last row of the block table", "\\p{InSupplementaryPrivateUseAreaB}", "", 1, "a\xF4\x80\x80\x80", "1+4"},
        {"a block row in the middle", "\\p{InSpecials}", "", 1, "a\xEF\xBF\xBF", "1+3"},
    };
    CHECK_MATCHES(cases);
}

// --- Replacement ---------------------------------------------------------------

struct ReplaceCase {
    const char* what;
    const char* pattern;
    const char* options;
    // Replacement text in which "$1" stands for a group and "$&" for the whole match.
    const char* format;
    std::string_view source;
    // Number of find records the call may use. Each match takes one for itself and one for each
    // group, so two matches of "(a)(b)" fill six of the seven given.
    int records;
    // Size of the destination in bytes. The buffer is allocated with this size and ends at a guard
    // page.
    int capacity;
    const char* output;
    // Number of source bytes dealt with, read back from the length argument. When the output is
    // cut short it tells the caller where to go on.
    int consumed;
    ZunStatus status = zunStsOk;
};

// The output is built from gaps, the source text between matches, and replacements, and each piece
// is written whole or not at all. For "XY" into "abab" with 5 bytes the gap, the replacement and
// the next gap make "aXYa"; the second XY would need 6, so three source bytes count as consumed.
// Output cut short in this way still expects zunStsOk.
TEST(ConformanceReplace, OutputsAndConsumedLengths) {
    // In the first row the gap "a" would fill the single byte exactly, and it is expected to stay
    // unwritten; the later gap with 3 bytes behaves alike. The group number 4294967297 is 2 to the
    // power 32 plus 1: cut to 32 bits it would name group 1 and insert an a, so the expected "<>"
    // shows that it does not wrap.
    const ReplaceCase cases[] = {
        {"a gap that does not fit stops before anything", "(b+)", "", "[$1]", "abbbc", 2, 1, "", 0},
        {"a replacement that does not fit leaves the gap alone", "(b+)", "", "[$1]", "abbbc", 2, 3, "a", 1},
        {"an empty match at the start inserts before the source", "^", "", "> ", "ab", 1, 10, "> ab", 2},
        {"leading zeros and text after a reference", "(b)", "", "$01$1a", "abc", 2, 10, "abbac", 3},
        {"caseless matches in find-all", "B", "gi", "<$&>", "abB", 4, 20, "a<b><B>", 3},
        {"multi-byte matches in find-all", "\xC3\xA9", "g", "e", "\xC3\xA9" "a\xC3\xA9", 4, 10, "eae", 5},
        {"groups and the whole match of every match", "(a)(b)", "g", "$2$1$&", "abab", 7, 20, "baabbaab", 4},
        {"a group number beyond any int inserts nothing", "(a)", "", "<$4294967297>", "a", 2, 10, "<>", 1},
        {"a later gap that does not fit", "b", "g", "X", "abab", 4, 3, "aX", 2},
        {"a later replacement that does not fit", "b", "g", "XY", "abab", 4, 5, "aXYa", 3},
        {"a group that took no part inserts nothing", "(x)?b", "", "[$1]", "ab", 2, 10, "a[]", 2},
    };
    for (const ReplaceCase& c : cases) {
        Regex re(c.pattern, c.options);
        ASSERT_EQ(re.status(), zunStsOk) << c.what;
        // Has to live until replace returns, because it owns both the format text and the block
        // compiled from it.
        Format f(c.format);
        ASSERT_EQ(f.status(), zunStsOk) << c.what;
        EXPECT_EQ(replace(re.state(), f.state(), c.source, c.records, c.capacity),
                  (Replaced{c.status, c.output, c.consumed}))
            << c.what;
    }
}

// --- Search hints never change a result -----------------------------------

// A pattern and the same pattern behind an empty look-ahead, inside a
// non-capturing group, or with its options written inline must find the same
// matches: the rewrites switch off the literal hints, the anchor modes and the
// matcher-free alternatives. Patterns that begin with "^" or "." are left out
// (their start rules are covered by the tables above).
TEST(ConformanceHints, RewrittenPatternsFindTheSameMatches) {
    // Fragments, not whole patterns. Lone parentheses, bars and quantifiers make many combinations
    // that do not compile and are skipped. There is no "\Q" and no extended mode among them, so a
    // parenthesis appended after the pattern still closes a group.
    const char* const tokens[] = {
        "a",   "b",      "ab",    "ba",     "\xC3\xA9", "x",     ".",     "\\d",   "\\w",    "\\W",   "[ab]",  "[^a]",
        "[a-c]", "^",    "$",     "\\b",    "\\B",    "(",     ")",     "|",     "*",     "+",     "?",     "{2}",
        "{1,3}", "*?",   "+?",    "(?:",    "(?i)",   "(?i:",  "\\1",   "(?=",   "(?!",   "(?<=a)", "(?<!b)", "(?>",
        "\\A",   "\\z",    "\\Z",    "a*",     "b+",     "\\n",   "(a)",   "(?-i)", "(?m)",  "(?s)",  "\\x{E9}",
        "\\p{L}", "\\X",   "\\C",    "A",      "B",      "cat|dog", "AB|b"};
    // The last piece is a lead byte without its continuation, so subjects also hold invalid UTF-8,
    // at the end or before other text.
    const char* const pieces[] = {"a", "b", "x", "A", "B", "\xC3\xA9", "\n", " ", "1", "\xC3"};
    const char* const optionSets[] = {"", "g", "i", "gi", "m", "gm", "s", "gims"};
    // A fixed seed gives the same patterns and subjects on each run, so a reported failure can be
    // repeated. Adding a token or changing the order of the draws changes all the cases that
    // follow.
    uint32_t seed = 12345;
    // A linear congruential step that wraps at 32 bits. The low bits of such a generator repeat
    // after a short cycle, so they are shifted out before the remainder is taken. n must not be 0.
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    int compared = 0;
    for (int iteration = 0; iteration < 8000; ++iteration) {
        std::string pattern;
        const uint32_t length = 1 + next(6);
        for (uint32_t i = 0; i < length; ++i) pattern += tokens[next(sizeof(tokens) / sizeof(tokens[0]))];
        // Reading pattern[0] needs no check for an empty string: at least one token was appended
        // and none of them is empty.
        if (pattern[0] == '^' || pattern[0] == '.') continue;
        std::string subject;
        const uint32_t subjectLength = next(9);
        for (uint32_t i = 0; i < subjectLength; ++i) subject += pieces[next(sizeof(pieces) / sizeof(pieces[0]))];
        const std::string options = optionSets[next(sizeof(optionSets) / sizeof(optionSets[0]))];
        const int format = int(next(2));

        Regex plain(pattern, options.c_str());
        // A random sequence that does not compile has no result to compare with. From here on the
        // pattern is known to be valid, so its rewritten forms must compile too.
        if (plain.status() != zunStsOk) continue;
        ASSERT_EQ(zunsRegExpSetFormat(format, plain.state()), zunStsOk);
        // Room for 64 records instead of 16, because find-all with several groups adds a full set
        // for each match. If even that is too few, the status is compared along with the records.
        const Found expected = find(plain.state(), subject, 64);
        // A search that ran out of allowance says nothing about what the pattern matches. The
        // rewritten forms have other nodes and may use another amount, so the same skip is applied
        // to them below.
        if (expected.status == zunStsMatchLimitExceeded) continue;

        std::string inlineOptions, rest;
        // The conditional picks the string that the letter is appended to. "g" is no inline option
        // letter, so it stays in the option string: "gims" becomes "(?ims)" before the pattern and
        // "g" as its options.
        for (char c : options) (c == 'g' ? rest : inlineOptions) += c;
        // None of the three forms adds a capturing group. That keeps the number of records for
        // each match and the meaning of "\1" unchanged, and without it the results could not be
        // compared directly. With no inline letters the third form is the pattern itself, since
        // "(?)" would add nothing.
        const std::string rewritten[][2] = {
            {"(?=)" + pattern, options},
            {"(?:" + pattern + ")", options},
            {inlineOptions.empty() ? pattern : "(?" + inlineOptions + ")" + pattern, rest},
        };
        for (const auto& r : rewritten) {
            Regex other(r[0], r[1].c_str());
            ASSERT_EQ(other.status(), zunStsOk) << r[0];
            ASSERT_EQ(zunsRegExpSetFormat(format, other.state()), zunStsOk);
            const Found got = find(other.state(), subject, 64);
            if (got.status == zunStsMatchLimitExceeded) continue;
            ++compared;
            EXPECT_EQ(got, expected) << "\"" << r[0] << "\" /" << r[1] << " against \"" << pattern << "\" /" << options
                                     << " format " << format << " on \"" << subject << "\"";
        }
    }
    // Guards against a test that passes because nearly everything was skipped. At most 24000
    // comparisons are possible, three for each of the 8000 iterations.
    EXPECT_GT(compared, 5000);
}

// --- Threads -------------------------------------------------------------------

// Distinct states share nothing: searching them from several threads at once
// gives what one thread gets.
TEST(ConformanceThreads, DistinctStatesSearchedAtOnceAgreeWithOneThread) {
    const char* const patterns[] = {"(a|b)*c", "\\p{L}+", "(?i)cat|dog", "(?<=a)b", "[^x]{2,}?y", "(\\w)\\1"};
    const std::string subject = "xxaabbc Dog abab \xC3\xA9\xC3\xA9zy ll";
    constexpr int kThreads = 4;
    std::vector<Found> expected;
    for (const char* p : patterns) {
        Regex re(p, "g");
        ASSERT_EQ(re.status(), zunStsOk);
        // The reference results come from one thread before any other is started, with the same
        // subject and the same 32 records that the threads use.
        expected.push_back(find(re.state(), subject, 32));
    }
    // Sized before the threads start, so each thread writes to an element of its own and the outer
    // vector is never reallocated under them. That is why no lock is needed.
    std::vector<std::vector<Found>> got(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it while the thread runs. The
        // rest is captured by reference, which holds because the threads are joined before the
        // function leaves.
        threads.emplace_back([&, t] {
            std::vector<std::unique_ptr<Regex>> own;
            // Each thread compiles its own states, so compiling runs side by side as well, and no
            // state is ever searched by two threads.
            for (const char* p : patterns) own.push_back(std::make_unique<Regex>(p, "g"));
            for (int round = 0; round < 50; ++round)
                for (size_t i = 0; i < own.size(); ++i) {
                    Found f = find(own[i]->state(), subject, 32);
                    // Round 0 stores the results and the 49 later rounds compare with them. A
                    // difference overwrites the stored entry with status -1, which cannot equal a
                    // reference whose search went well, so a change in a middle round still shows
                    // in the final comparison.
                    if (round == 0) got[size_t(t)].push_back(f);
                    else if (!(f == got[size_t(t)][i])) got[size_t(t)][i] = Found{-1, "changed between rounds"};
                }
        });
    }
    // Has to come before got is read: joining makes the results written by the threads visible
    // here.
    for (std::thread& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(got[size_t(t)], expected) << "thread " << t;
}

}  // namespace

// --- Hostile input -------------------------------------------------------------

bool isSearchStatus(ZunStatus s) {
    return s == zunStsOk || s == zunStsSubMatchesTruncated || s == zunStsMatchLimitExceeded;
}

// Success or one of the regular-expression errors. The range check relies on those errors being
// numbered in a row from zunStsRegExpQuantErr to zunStsRegExpEscapeErr.
bool isCompileStatus(ZunStatus s) {
    return s == zunStsOk || (s >= zunStsRegExpQuantErr && s <= zunStsRegExpEscapeErr);
}

// Patterns that reach every family of nodes; their prefixes end inside every
// construct.
const char* const hostilePatterns[] = {
    "(?<=\xC3\xA9|\\x{20AC})\\X+?(?>[^\\p{L}\\d]{2,}|\\1)*$",
    "^(?i)(a|\\x{E9})(?(1)[[:^alpha:]\xE2\x82\xAC-\xF0\x9F\x98\x80]|\\C)\\b",
    "(?x) a # c\n (?<!\\p{Greek}) [\\Q]\\E-\\x{FF}]* \\P{^InBasicLatin}",
    "(?s).*?(?=(\\w)\\1{3,65535})(?(?!x)\\S|\\W)\\Z",
    "[\\p{Han}\\w\xC3-]+\\G(?m:^$)?\\z|(?:)|\\Aab\\E\\Q*",
    "(\xFF\xFE[\xC0\xAF\xED\xA0\x80])\\x{110000}[\\x{7FFFFFFF}-\\x{FFFFFFFF}]",
};

// Subjects that end in the middle of a character, hold invalid sequences, or
// are empty.
const std::string_view hostileSubjects[] = {
    ""sv, "\xC3"sv, "a\xE2\x82"sv, "\xF0\x9F\x98"sv, "\xCC\x81"sv, "e\xCC"sv, "\xFF\xFE"sv,
    "\xC0\xAF"sv, "\xED\xA0\x80"sv, "\xF4\x90\x80\x80"sv, "\xFD\xBF\xBF\xBF\xBF\xBF"sv,
    "ab\nAB\n\xC3\xA9\xC3"sv, "aaaa\xE2\x82\xAC"sv, "\0\0a\0"sv,
};

// Each prefix ends right before a guard page, so a compiler that looks for one more byte after the
// terminator faults at once instead of reading on unnoticed.
TEST(ConformanceHostile, PatternPrefixesCompileOrFailWithinTheirText) {
    for (const char* full : hostilePatterns) {
        const std::string pattern(full);
        // The bounds take in both ends: length 0 is the empty pattern and the last round is the
        // full one. Prefixes are cut by bytes, so some end inside a multi-byte character.
        for (size_t length = 0; length <= pattern.size(); ++length) {
            const std::string prefix = pattern.substr(0, length);
            // The option "x" changes where comments hide text, so the same prefix can end inside
            // another construct than it does without options.
            for (const char* options : {"", "x", "gimsx"}) {
                Regex re(prefix, options);
                ASSERT_TRUE(isCompileStatus(re.status())) << re.status() << " for \"" << prefix << "\"";
                if (re.status() != zunStsOk) {
                    // The lower bound also rules out the -1 that Regex keeps when no offset was
                    // written, so each refused prefix must come with an offset. The upper bound
                    // allows the length itself, for errors noticed at the end of the text.
                    EXPECT_GE(re.errorOffset(), 0) << prefix;
                    EXPECT_LE(re.errorOffset(), int(length)) << prefix;
                    continue;
                }
                for (int format : {0, 1}) {
                    ASSERT_EQ(zunsRegExpSetFormat(format, re.state()), zunStsOk);
                    for (std::string_view subject : hostileSubjects) {
                        // Only 4 records, so patterns with groups or find-all can run out of them.
                        // isSearchStatus accepts the truncated status for that reason.
                        const Found f = find(re.state(), subject, 4);
                        EXPECT_TRUE(isSearchStatus(f.status)) << f << " for \"" << prefix << "\"";
                        // Ordinary records hold digits, plus signs, spaces and "x" only. The word
                        // "record" appears just when describeRecords met a record outside the
                        // subject or find got back an impossible count.
                        EXPECT_EQ(f.records.find("record"), std::string::npos) << "\"" << prefix << "\"";
                    }
                }
            }
        }
    }
}

TEST(ConformanceHostile, SubjectsEndingInsideACharacterAtAGuardPage) {
    // Every element that decodes or steps over characters, at the very end.
    const char* patterns[] = {
        ".",     "\\X",     "\\p{L}",       "[^a]",   "\\x{E9}",      "\xC3\xA9", "[\xC3\xA9]", "(?<=.)$",
        "(?<!\\xC3)$", ".*",   "\\X*?$", "[^a]{2}", "\\W+",     "\\C\\C", "(?i)[\\x{E9}-\\x{FF}]", "x*|.",
        "(.)\\1",  "\\b",       "(?=.$)",   "\\P{Cn}+",
    };
    for (const char* pattern : patterns) {
        // With "g" the search goes on after a match, so the elements also meet the cut-off bytes
        // from later starts. With "s" the dot takes newlines as well and runs on to the end of the
        // subject.
        for (const char* options : {"", "g", "gs"}) {
            Regex re(pattern, options);
            ASSERT_EQ(re.status(), zunStsOk) << pattern;
            for (int format : {0, 1}) {
                ASSERT_EQ(zunsRegExpSetFormat(format, re.state()), zunStsOk);
                for (std::string_view subject : hostileSubjects) {
                    // The subject ends at the guard page, so a decoder that trusts the length
                    // announced by a lead byte, such as 0xE2 with only one byte after it, would
                    // fault here.
                    const Found f = find(re.state(), subject, 8);
                    EXPECT_TRUE(isSearchStatus(f.status)) << f << " for \"" << pattern << "\"";
                    EXPECT_EQ(f.records.find("record"), std::string::npos) << "\"" << pattern << "\"";
                }
            }
        }
    }
}

TEST(ConformanceHostile, SmallAndHugeMatchLimits) {
    // Limits 0 to 3 either abort or give the default result; the largest limit
    // gives the default result on short subjects.
    const char* patterns[] = {"", "a", "(a|b)*c", "[a-c]+", "(?=a)a", "(?>a+)b", "(a)\\1", "x*"};
    const std::string_view subjects[] = {""sv, "a"sv, "abcab"sv, "aab"sv};
    for (const char* pattern : patterns) {
        for (const char* options : {"", "g"}) {
            for (std::string_view subject : subjects) {
                // Compiled anew for each subject, because the limit set further down stays in the
                // state. Without this the reference search for the next subject would run with the
                // limit left by the previous one.
                Regex re(pattern, options);
                ASSERT_EQ(re.status(), zunStsOk);
                // Has to run before any limit is set, so that the reference comes from the default
                // allowance.
                const Found expected = find(re.state(), subject);
                ASSERT_EQ(expected.status, zunStsOk) << pattern;
                for (int limit : {0, 1, 2, 3, INT_MAX}) {
                    ASSERT_EQ(zunsRegExpSetMatchLimit(limit, re.state()), zunStsOk);
                    const Found f = find(re.state(), subject);
                    // Only the small limits may abort. If the search with INT_MAX aborts, it falls
                    // through to the comparison and fails there, which also catches arithmetic on
                    // the limit that overflows.
                    if (limit != INT_MAX && f.status == zunStsMatchLimitExceeded) {
                        // An aborted search must not hand out records from the part it had done.
                        EXPECT_EQ(f.records, "") << pattern;
                        continue;
                    }
                    EXPECT_EQ(f, expected) << pattern << " limit " << limit << " on \"" << subject << "\"";
                }
            }
        }
    }
}

TEST(ConformanceHostile, ThousandRecordsAndDeepNesting) {
    // 999 groups in a row: each group end holds allowance while the rest of
    // the program runs, so the default limit may run out; a larger one does not.
    std::string groups999;
    for (int i = 0; i < 999; ++i) groups999 += "(a)";
    const std::string subject(999, 'a');
    Regex many(groups999);
    ASSERT_EQ(many.status(), zunStsOk);
    // Either result is allowed under the default limit. What counts is that the search comes back
    // with a proper status.
    EXPECT_TRUE(isSearchStatus(find(many.state(), subject, 1000).status));
    ASSERT_EQ(zunsRegExpSetMatchLimit(100000, many.state()), zunStsOk);
    // The whole match and then one byte for each group, "0+999 0+1 1+1" and so on up to "998+1",
    // 1000 records in all.
    std::string all = "0+999";
    for (int i = 0; i < 999; ++i) all += " " + std::to_string(i) + "+1";
    const Found full = find(many.state(), subject, 1000);
    EXPECT_EQ(full.status, zunStsOk);
    // Compared inside EXPECT_TRUE so that a failure prints the short message and not two strings
    // of several thousand characters.
    EXPECT_TRUE(full.records == all) << "999 groups: records differ";
    // One record more than needed: the count handed back must shrink to 1000, or the spare record
    // would be described as well and spoil the text.
    const Found roomy = find(many.state(), subject, 1001);
    EXPECT_EQ(roomy.status, zunStsOk);
    EXPECT_TRUE(roomy.records == all) << "999 groups with a spare record: records differ";
    // One record too few. The status has to tell, and the records that fit must still be right:
    // cutting the expected text at its last space removes just " 998+1", the record of the last
    // group.
    const Found cut = find(many.state(), subject, 999);
    EXPECT_EQ(cut.status, zunStsSubMatchesTruncated);
    EXPECT_TRUE(cut.records == all.substr(0, all.rfind(' '))) << "999 groups into 999 records";

    // The 1000th group is one more than the compiler takes. Only the status is checked, so it does
    // not matter whether the size call or the compile refuses it.
    Regex tooMany(groups999 + "(a)");
    EXPECT_EQ(tooMany.status(), zunStsRegExpGroupingErr);

    // 999 nested captures around one byte.
    Regex nested(std::string(999, '(') + "a" + std::string(999, ')'));
    ASSERT_EQ(nested.status(), zunStsOk);
    EXPECT_TRUE(isSearchStatus(find(nested.state(), "a", 1000).status));
    ASSERT_EQ(zunsRegExpSetMatchLimit(100000, nested.state()), zunStsOk);
    // All 999 nested groups enclose the same byte, so each record equals that of the whole match.
    std::string ones = "0+1";
    for (int i = 0; i < 999; ++i) ones += " 0+1";
    const Found inner = find(nested.state(), "a", 1000);
    EXPECT_EQ(inner.status, zunStsOk);
    EXPECT_TRUE(inner.records == ones) << "999 nested groups: records differ";
}

TEST(ConformanceHostile, HugeRepeatCountsOnShortAndLongSubjects) {
    // As long as the largest count that can be written, so "a{65535}" takes it exactly. Two such
    // runs give the 131070 bytes that the merged count needs.
    const std::string run(65535, 'a');
    const std::string twoRuns = run + run;
    const std::string longBehind = std::string(4000, 'a') + "b";
    // The table holds views of the strings above, so they must outlive it. "a{65535} {65535}" in
    // extended mode adds its counts to 131070: one run of 65535 is too short for it and two runs
    // are taken whole. In "(?:a{0,65535}?){65535}b" the inner loop may take nothing, so the outer
    // count can be met on "aab" with only two bytes before the b.
    const MatchCase cases[] = {
        {"a count longer than the subject", "a{65535}", "", 1, "aaa", ""},
        {"a count exactly the subject", "a{65535}", "", 1, run, "0+65535"},
        {"a counted group of counted bytes", "(?:a{65535}){65535}", "", 1, run, ""},
        {"a lazy counted group", "(?:a{0,65535}?){65535}b", "", 1, "aab", "0+3"},
        {"a look-behind longer than the text before it", "(?<=a{65535})b", "", 1, "aab", ""},
        {"a look-behind exactly the text before it", "(?<=a{4000})b", "", 1, longBehind, "4000+1"},
        {"a look-ahead with a huge count", "(?=a{65535})", "", 1, "aa", ""},
        {"merged counts may pass 65535", "a{65535} {65535}", "x", 1, run, ""},
        {"merged counts taken in full", "a{65535} {65535}", "x", 1, twoRuns, "0+131070"},
    };
    CHECK_MATCHES(cases);
}
