// zunch replace: first or every match, formats, and outputs larger than the
// fixed output buffer.
#include <gtest/gtest.h>

#include "tool_runner.h"

using clitest::runTool;

namespace {

// Every occurrence of a literal replaced, as a reference.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text is not replaced again. The searched text must not be empty: it would be found at each
    // position and the loop would not end.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// One successful run: the arguments after "replace", the input and the exact output. The status is
// not a field because these rows all expect 0.
struct ReplaceCase {
    const char* name;
    std::vector<std::string> args;
    std::string input, out;
};
void PrintTo(const ReplaceCase& c, std::ostream* os) { *os << c.name; }


class ReplaceOutput : public testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceOutput, WritesTheReplacedText) {
    const ReplaceCase& c = GetParam();
    std::vector<std::string> args = {"replace"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    clitest::Run r = runTool(args, c.input);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.status, 0) << r.err;
}

// Rows worth knowing before a change: "x*" on "abc" matches before each letter and at the end,
// hence four dashes, yet an empty input stays empty even though "a*" could match there. A group
// that took no part inserts nothing. In the backslash row the "$1" is still a reference, and the
// two backslashes at the end leave nothing in the output.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceOutput,
    testing::Values(
        ReplaceCase{"first only", {"o", "0"}, "foo boo", "f0o boo"},
        ReplaceCase{"every", {"-g", "o", "0"}, "foo boo", "f00 b00"},
        ReplaceCase{"groups", {"-g", "(\\w+)@(\\w+)", "$2 at $1"}, "me@here, you@there", "here at me, there at you"},
        ReplaceCase{"whole match", {"-g", "\\d+", "<$&>"}, "a1b22c333", "a<1>b<22>c<333>"},
        // A backslash is dropped and the byte after it read as usual.
        ReplaceCase{"backslashes", {"(b)", "<\\$1>\\\\"}, "abc", "a<b>c"},
        ReplaceCase{"group that took no part", {"-g", "(x)|y", "[$1]"}, "xy", "[x][]"},
        ReplaceCase{"caseless multi-line", {"-gim", "^a", "A"}, "abc\naXa\nbab", "Abc\nAXa\nbab"},
        ReplaceCase{"dot matches newline", {"-gs", "a.b", "X"}, "a\nb a-b", "X X"},
        ReplaceCase{"dot stops at newline", {"-g", "a.b", "X"}, "a\nb a-b", "a\nb X"},
        ReplaceCase{"extended", {"-gx", "a b # letters", "X"}, "ab a b", "X a b"},
        ReplaceCase{"no match", {"-g", "z", "Z"}, "abc\n", "abc\n"},
        ReplaceCase{"empty input", {"-g", "a*", "-"}, "", ""},
        ReplaceCase{"empty matches", {"-g", "x*", "-"}, "abc", "-a-b-c-"},
        ReplaceCase{"removal", {"-g", "\\s+", ""}, " a  b\tc \n", "abc"}),
    [](const testing::TestParamInfo<ReplaceCase>& info) {
        std::string n = info.param.name;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

// The output buffer is much smaller than the output: the tool resumes the
// replacement where the previous call stopped, whatever the piece sizes.
class SmallBuffer : public testing::TestWithParam<int> {};

TEST_P(SmallBuffer, EveryMatchOfALongTextIsReplacedOnce) {
    // Twelve possible characters over 20000 bytes make "abc" turn up at irregular distances, so
    // the matches meet the buffer's end at varying places. A replacement is 14 bytes, more than
    // the sizes from 1 to 13 can hold at once.
    std::string text = clitest::randomBytes(20000, 11, "abcdefghij \n");
    std::string expected = replaceAll(text, "abc", "<ABC-REPLACED>");
    clitest::Run r = runTool({"replace", "-g", "--buffer-size", std::to_string(GetParam()), "abc", "<ABC-REPLACED>"},
                             text);
    EXPECT_EQ(r.status, 0) << r.err;
    // The sizes are compared first for a short hint; EXPECT_TRUE then keeps two long texts out of
    // a failure message.
    EXPECT_EQ(r.out.size(), expected.size());
    EXPECT_TRUE(r.out == expected);
}

TEST_P(SmallBuffer, AReplacementOrAGapLargerThanTheBufferStillComesOut) {
    std::string big(300, 'R');
    // With a buffer of 64, both gaps and the 300-byte replacement are too large to fit; with 1000
    // only the first gap is. Each must come out in pieces, without a match being lost or repeated.
    std::string text = std::string(5000, '.') + "x" + std::string(700, '.') + "x";
    std::string expected = std::string(5000, '.') + big + std::string(700, '.') + big;
    clitest::Run r = runTool({"replace", "-g", "--buffer-size", std::to_string(GetParam()), "x", big}, text);
    EXPECT_TRUE(r.out == expected);
    clitest::Run first = runTool({"replace", "--buffer-size", std::to_string(GetParam()), "x", big}, text);
    // Without -g the second "x" must survive, even though the tool has to resume many times after
    // the first replacement.
    EXPECT_TRUE(first.out == std::string(5000, '.') + big + std::string(700, '.') + "x");
}

TEST_P(SmallBuffer, EmptyMatchesAreReplacedExactlyOnce) {
    clitest::Run r = runTool({"replace", "-g", "--buffer-size", std::to_string(GetParam()), "x*", "-"}, "abxxc");
    // The matches are empty at 0 and 1, "xx" at 2, and empty again at 4 and 5. The two dashes
    // before "c" stand for "xx" and the empty match right after it.
    EXPECT_EQ(r.out, "-a-b--c-");
    clitest::Run ahead = runTool({"replace", "-g", "--buffer-size", std::to_string(GetParam()), "(?=c)", "-"}, "abcabc");
    // The match is empty and depends on the "c" behind it, so a resumed call must still see the
    // text ahead and must not find the same position again.
    EXPECT_EQ(ahead.out, "ab-cab-c");
    clitest::Run first = runTool({"replace", "--buffer-size", std::to_string(GetParam()), "x*", "<>"}, "abc");
    EXPECT_EQ(first.out, "<>abc");
    clitest::Run lazy = runTool({"replace", "-g", "--buffer-size", std::to_string(GetParam()), "b??", "[$&]"}, "abc");
    // The expected text comes from the tool itself with its default buffer, so this checks
    // agreement between buffer sizes and not the result as such.
    EXPECT_EQ(lazy.out, runTool({"replace", "-g", "b??", "[$&]"}, "abc").out);
}

TEST_P(SmallBuffer, OnlyTheFirstMatchIsReplacedWithoutG) {
    std::string text = std::string(100, 'a') + "XYZ" + std::string(100, 'b') + "XYZ";
    // Six references to a one-letter group write 6 bytes, more than the buffers of 1 to 5 hold, so
    // the stop falls inside a replacement. Resuming must finish it and then leave the second "XYZ"
    // alone.
    clitest::Run r = runTool({"replace", "--buffer-size", std::to_string(GetParam()), "X(Y)Z", "$1$1$1$1$1$1"}, text);
    EXPECT_EQ(r.out, std::string(100, 'a') + "YYYYYY" + std::string(100, 'b') + "XYZ");
}

// The sizes run from a single byte to 65536, which holds each of the outputs above in one piece
// and so serves as the plain case.
INSTANTIATE_TEST_SUITE_P(Sizes, SmallBuffer, testing::Values(1, 2, 3, 5, 8, 13, 64, 1000, 65536));

TEST(Replace, ProcessesEachFileOnItsOwn) {
    std::string a = clitest::tempFile("replace_a.txt", "one two\n");
    std::string b = clitest::tempFile("replace_b.txt", "two three\n");
    // Without -g, "first match" is counted per file: the "two" of the second file is replaced as
    // well.
    clitest::Run r = runTool({"replace", "two", "2", a, b});
    EXPECT_EQ(r.out, "one 2\n2 three\n");
}

TEST(Replace, ReportsFormatAndPatternErrors) {
    // "$0" is not the whole match, which is written "$&", so it is an error like a "$" with
    // nothing usable after it. The format is checked before any text is written, hence the empty
    // output.
    for (const char* format : {"$0", "$", "ab$", "$x"}) {
        clitest::Run r = runTool({"replace", "a", format}, "abc");
        EXPECT_EQ(r.status, 2) << format;
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("format error zunStsRegExpBackRefErr (-185)"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(std::string("\n  ") + format + "\n"), std::string::npos) << r.err;
    }
    clitest::Run p = runTool({"replace", "a{70000}", "b"}, "abc");
    EXPECT_EQ(p.status, 2);
    EXPECT_NE(p.err.find("zunStsRegExpQuantErr"), std::string::npos);
    // The repeat count is too large, and the caret points at its first digit, at offset 2.
    EXPECT_NE(p.err.find("\n  a{70000}\n    ^ (offset 2)"), std::string::npos) << p.err;
    EXPECT_EQ(runTool({"replace", "a"}).status, 2);
    // A buffer of 0 bytes could never make progress, so it is refused; the call before it lacks
    // the format.
    EXPECT_EQ(runTool({"replace", "--buffer-size", "0", "a", "b"}).status, 2);
}

TEST(Replace, StopsWithStatusTwoWhenTheMatchLimitRunsOut) {
    // No "b" or "c" exists for the pattern to end on, so the attempts to divide the 2000 letters
    // use up the limit of 40. That must be reported as an error and not taken for a text without
    // matches.
    clitest::Run r = runTool({"replace", "--match-limit", "40", "(?:a|aa)*[bc]", "x"}, std::string(2000, 'a'));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("zunStsMatchLimitExceeded"), std::string::npos) << r.err;
}

}  // namespace

namespace {

// A pattern and a format without an expected text: the run with the default buffer supplies it.
struct AnyBufferCase {
    const char* pattern;
    const char* format;
};
void PrintTo(const AnyBufferCase& c, std::ostream* os) { *os << c.pattern << " -> " << c.format; }

class AnyBuffer : public testing::TestWithParam<AnyBufferCase> {};

// For patterns that do not look outside their match, the output cannot depend
// on where the fixed buffer made the replacement stop and resume.
TEST_P(AnyBuffer, GivesTheSameOutputAsOneLargeBuffer) {
    const AnyBufferCase& c = GetParam();
    // "a" and "b" are listed twice in the alphabet, which makes them twice as likely and gives the
    // patterns runs and neighbours to match.
    const std::string text = clitest::randomBytes(400, 21, "aabbcx \n");
    // "-g" replaces each match and "-i" just the first, so both ways of ending are covered. The
    // text is lowercase already, so ignoring case changes nothing else.
    for (const char* mode : {"-g", "-i"}) {
        const std::string whole = runTool({"replace", mode, c.pattern, c.format}, text).out;
        // A failed run would leave an empty output, and the comparisons below could then pass
        // without showing anything.
        ASSERT_FALSE(whole.empty());
        for (int size = 1; size <= 24; ++size) {
            clitest::Run r = runTool({"replace", mode, "--buffer-size", std::to_string(size), c.pattern, c.format}, text);
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_TRUE(r.out == whole) << mode << " buffer " << size;
        }
    }
}

// The patterns differ in what a wrong resume would break. In "aba", "ab|ba" must take "ab" and
// leave the last "a"; "x*" and "c?" can match nothing; "[ \n]+" only removes text; and in the last
// row one group is always unset, so "b" stays "b" while "c" becomes "cc".
INSTANTIATE_TEST_SUITE_P(Patterns, AnyBuffer,
                         testing::Values(AnyBufferCase{"b", "BB"}, AnyBufferCase{"ab|ba", "<$&>"},
                                         AnyBufferCase{"(a+)(b*)", "[$2$1]"}, AnyBufferCase{"x*", "-"},
                                         AnyBufferCase{"c?", "()"}, AnyBufferCase{"[ \\n]+", ""},
                                         AnyBufferCase{"(b)|(c)", "$2$1$2"}));

}  // namespace
