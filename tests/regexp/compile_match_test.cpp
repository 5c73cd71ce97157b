// What compiled programs find when searched: the places where the compiler's
// encoding decides the result (look-behind lengths in characters, class
// members and names, quantifiers that extended-mode text separates from
// their element). Each search runs the fast and the plain engine.
#include <gtest/gtest.h>

#include "regexp/match_support.h"

namespace {

struct FindCase {
    const char* pattern;
    const char* options;
    const char* subject;
    const char* records;  // "start+length" of the whole match and each group; "" for none
};

void PrintTo(const FindCase& c, std::ostream* os) {
    *os << "\"" << c.pattern << "\" /" << c.options << " on \"" << c.subject << "\"";
}

class CompiledSearch : public ::testing::TestWithParam<FindCase> {};

TEST_P(CompiledSearch, FindsTheExpectedMatch) {
    const FindCase& f = GetParam();
    zuntest::Compiled c(f.pattern, f.options);
    ASSERT_EQ(c.status(), zunStsOk);
    const zuntest::SearchResult r = zuntest::searchBoth(c.state(), f.subject);
    EXPECT_GE(r.status, 0);
    EXPECT_EQ(r.records, f.records);
}

const FindCase findCases[] = {
    // Look-behind steps back by characters: a literal run and single bytes
    // are measured as UTF-8.
    {"(?<=\xC3\xA9)x", "", "\xC3\xA9x", "2+1"},
    {"(?<=\xC3\xA9)x", "", "ex", ""},
    {"(?<=\\xC3\\xA9)x", "", "\xC3\xA9x", "2+1"},
    {"(?<=\xE2\x82\xAC|a)x", "", "\xE2\x82\xACx", "3+1"},
    {"(?<!\xC3\xA9)x", "", "\xC3\xA9x ax", "5+1"},
    {"(?<=a{0}b)x", "", "abx", "2+1"},
    {"(?<=(?:ab){0}c)x", "", "cx", "1+1"},
    {"(?<=a\\b{2} )x", "", "a x", "2+1"},
    // Negated POSIX names and "[[:^word:]]".
    {"[[:^alpha:]]+", "", "aZ1-b", "2+2"},
    {"[[:^alnum:]x]+", "", "b-xq", "1+2"},
    {"[[:^alpha:]]", "i", "aZ\xE2\x82\xAC", "2+3"},
    {"[[:^word:]]+", "", "ab-.\xC3\xA9z", "2+4"},
    // Members written in UTF-8 match the character, byte escapes the byte.
    {"[\xC3\xA9]", "", "\xE9\xC3\xA9", "1+2"},
    {"[\xC3\xA9" "a]+", "", "\xE9\xC3\xA9" "a", "1+3"},
    {"[\xC3\xA9]", "i", "\xC3\x89", "0+2"},
    {"[\\xE9]", "", "\xC3\xA9\xE9", "2+1"},
    // Property negation applies once inside a class.
    {"[\\P{InBasicLatin}]", "", "a\xC3\xA9", "1+2"},
    {"[^\\P{InBasicLatin}]", "", "\xC3\xA9" "a", "2+1"},
    // A POSIX name does not begin a range; "[a-\E]" keeps "a" and "-".
    {"[[:blank:]-z]+", "", "m -z", "1+3"},
    {"[a-\\E]+", "", "xb-a", "2+2"},
    // Extended-mode white space or a comment between an element and its quantifier.
    {"ab +", "x", "abbb", "0+4"},
    {"(?:ab) +", "x", "ababab", "0+6"},
    {"\\d\\d +", "x", "1 234", "2+3"},
    {"ab(?#c)+", "", "abbb", "0+4"},
    {"(?:ab)\\E(?)+", "", "abab", "0+4"},
};
INSTANTIATE_TEST_SUITE_P(All, CompiledSearch, ::testing::ValuesIn(findCases));

}  // namespace
