// zunch grep with several patterns, -w or -x: each pattern keeps the meaning
// it has alone once they are joined and wrapped into one.
#include <gtest/gtest.h>

#include "tool_runner.h"

using clitest::runTool;

namespace {

// One run of grep: args follow the word "grep", input goes in as the tool's input text, and out
// and status are what must come back.
struct JoinedCase {
    const char* name;
    std::vector<std::string> args;
    std::string input, out;
    int status;
};
void PrintTo(const JoinedCase& c, std::ostream* os) { *os << c.name; }

class GrepJoined : public testing::TestWithParam<JoinedCase> {};

TEST_P(GrepJoined, MatchesAsEachPatternAlone) {
    const JoinedCase& c = GetParam();
    // The command name goes first, so a row in the table holds just the options and patterns that
    // differ.
    std::vector<std::string> args = {"grep"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    clitest::Run r = runTool(args, c.input);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.status, c.status) << r.err;
}

// Two doubled and two mixed lines. If the second "\1" were to name the first pattern's group once
// joined, "(b)\1" would no longer find "bb", and the expected "aa\nbb\n" would shrink.
const std::string kPairs = "aa\nbb\nab\nba\n";
// Eleven groups, so that two and three digits after a backslash in the next
// pattern could name one of them.
const std::string kEleven = "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)";

// The octal rows pair a pattern without groups with kEleven: "\11" must stay a tab, "\111" must
// stay "I" (octal 111 is 73), and "\19" must be byte 1 followed by the digit 9. In the condition
// row, "bc" and "d" match but "bd" does not, since a "b" taken by the pattern's own first group
// demands a "c".
INSTANTIATE_TEST_SUITE_P(
    Cases, GrepJoined,
    testing::Values(
        JoinedCase{"references stay with their pattern", {"-e", "(a)\\1", "-e", "(b)\\1"}, kPairs, "aa\nbb\n", 0},
        JoinedCase{"references under -x", {"-x", "-e", "(a)\\1", "-e", "(b)\\1"}, kPairs, "aa\nbb\n", 0},
        JoinedCase{"references under -o", {"-o", "-e", "(b)\\1", "-e", "(a)(x)?\\1"}, kPairs, "aa\nbb\n", 0},
        JoinedCase{"numbered condition", {"-x", "-e", "(a)", "-e", "(b)?(?(1)c|d)"}, "bc\nd\nbd\n", "bc\nd\n", 0},
        JoinedCase{"quoted digits", {"-e", "(x)", "-e", "(a)\\Q\\1\\E"}, "aa\na\\1\n", "a\\1\n", 0},
        JoinedCase{"octal stays octal", {"-c", "-e", kEleven, "-e", "x\\11y"}, "x\ty\nxay\n", "1\n", 0},
        JoinedCase{"three octal digits", {"-c", "-e", kEleven, "-e", "x\\111y"}, "xIy\nx\t1y\n", "1\n", 0},
        JoinedCase{"octal digits then literal", {"-c", "-e", kEleven, "-e", "x\\19y"}, "x\x01" "9y\nxay\n", "1\n", 0},
        JoinedCase{"open quote under -x", {"-x", "ab\\Q."}, "ab.\nab\nabx\n", "ab.\n", 0},
        JoinedCase{"open quote under -w", {"-w", "ab\\Q."}, "ab. x\nab.x\nab\n", "ab. x\n", 0},
        JoinedCase{"open quote among patterns", {"-e", "zz\\Q", "-e", "a"}, "zz\nz\na\n", "zz\na\n", 0},
        JoinedCase{"open quote with a parenthesis", {"-e", "\\Q(", "-e", "b"}, "(\nb\nc\n", "(\nb\n", 0},
        JoinedCase{"inline comment at the end", {"-x", "(?x)a b#c"}, "ab\nab#c\n", "ab\n", 0}),
    [](const testing::TestParamInfo<JoinedCase>& info) {
        // GoogleTest accepts just letters, digits and underscores in a parameter name, so other
        // characters become "_". Names must still differ after that: "a b" and "a-b" would
        // collide.
        std::string n = info.param.name;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

// The first pattern has one group, so "\2" must fail even though "(b)" would be the second group
// of the joined pattern. Offset 4 is the digit in "(a)\2", hence six spaces before the caret: two
// of indentation and four for the offset.
TEST(GrepJoined, RefusesAReferenceToAGroupOnlyAnotherPatternHas) {
    clitest::Run r = runTool({"grep", "-e", "(a)\\2", "-e", "(b)"}, "aa\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("zunStsRegExpBackRefErr (-185)"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("\n  (a)\\2\n      ^ (offset 4)\n"), std::string::npos) << r.err;
}

TEST(GrepJoined, PointsIntoAPatternOfTheUserWhenOnlyTheWholeFails) {
    // 600 groups compile alone; twice that is too many.
    std::string groups;
    for (int i = 0; i < 600; ++i) groups += "(a)";
    clitest::Run r = runTool({"grep", "-e", groups, "-e", groups + "b"}, "a\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("zunStsRegExpGroupingErr (-186)"), std::string::npos) << r.err;
    const std::size_t caret = r.err.find("^ (offset ");
    ASSERT_NE(caret, std::string::npos) << r.err;
    // The searched text "^ (offset " is 10 characters long, so the substring starts at the number,
    // and stoi stops at the closing parenthesis.
    const int offset = std::stoi(r.err.substr(caret + 10));
    EXPECT_GE(offset, 0);
    // The longer pattern has 600 * 3 + 1 = 1801 bytes. An offset up to its end is accepted, while
    // one counted in the joined pattern could lie beyond it.
    EXPECT_LE(offset, static_cast<int>(groups.size()) + 1);
    // Neither pattern given here contains "(?:", so finding it would mean that the wrapping had
    // leaked into the message.
    EXPECT_EQ(r.err.find("(?:"), std::string::npos) << "the joined pattern is shown";
}

}  // namespace
