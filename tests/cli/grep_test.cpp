// zunch grep: matching lines, options, counts, exit statuses, pattern errors.
#include <gtest/gtest.h>

#include <filesystem>

#include "tool_runner.h"

using clitest::runTool;
using clitest::tempFile;

namespace {

const char kPoem[] =
    "The cat sat\n"
    "on the mat;\n"
    "a Cat and a dog\n"
    "catalogue\n"
    "no feline here";

// One run over kPoem: the arguments after "grep", the exact output and the exit status. A row that
// selects nothing expects status 1, even when a count of "0" is printed.
struct GrepCase {
    const char* name;
    std::vector<std::string> args;
    std::string out;
    int status;
};
void PrintTo(const GrepCase& c, std::ostream* os) { *os << c.name; }


class GrepOutput : public testing::TestWithParam<GrepCase> {};

TEST_P(GrepOutput, PrintsWhatTheOptionsAskFor) {
    const GrepCase& c = GetParam();
    std::vector<std::string> args = {"grep"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // The poem is passed as input text and no row names a file, so the expected output carries no
    // file name in front of its lines.
    clitest::Run r = runTool(args, kPoem);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.status, c.status) << r.err;
}

// Some results come from small details of the poem. "at\b" skips "catalogue", where "at" is
// followed by another letter. The look-behind row prints five "t", one each for cat, sat, mat, Cat
// and catalogue, which works only if the "a" before the match stays visible. After "--", "-x" is a
// pattern and not an option, and no line contains it.
INSTANTIATE_TEST_SUITE_P(
    Cases, GrepOutput,
    testing::Values(
        GrepCase{"lines", {"cat"}, "The cat sat\ncatalogue\n", 0},
        GrepCase{"caseless", {"-i", "cat"}, "The cat sat\na Cat and a dog\ncatalogue\n", 0},
        GrepCase{"numbers", {"-n", "at\\b"}, "1:The cat sat\n2:on the mat;\n3:a Cat and a dog\n", 0},
        GrepCase{"count", {"-c", "-i", "cat"}, "3\n", 0},
        GrepCase{"count of none", {"-c", "zebra"}, "0\n", 1},
        GrepCase{"none", {"zebra"}, "", 1},
        GrepCase{"only matches", {"-o", "[a-z]at"}, "cat\nsat\nmat\ncat\n", 0},
        GrepCase{"only matches numbered", {"-on", "-i", "\\bc\\w+"}, "1:cat\n3:Cat\n4:catalogue\n", 0},
        // Groups do not replace the whole match in the output.
        GrepCase{"only matches with groups", {"-o", "(c)(at)"}, "cat\ncat\n", 0},
        // Every match is found in the context of its whole line.
        GrepCase{"only matches after look-behind", {"-o", "(?<=a)t"}, "t\nt\nt\nt\nt\n", 0},
        GrepCase{"empty matches are not printed", {"-o", "z*"}, "", 0},
        GrepCase{"extended syntax", {"--extended", "c a t  # a comment"}, "The cat sat\ncatalogue\n", 0},
        GrepCase{"combined flags", {"-ic", "--extended", "C A T"}, "3\n", 0},
        GrepCase{"anchors per line", {"^c"}, "catalogue\n", 0},
        GrepCase{"last line without newline", {"feline"}, "no feline here\n", 0},
        GrepCase{"empty pattern matches every line", {"-c", ""}, "5\n", 0},
        GrepCase{"option end", {"-c", "--", "-x"}, "0\n", 1}),
    [](const testing::TestParamInfo<GrepCase>& info) {
        std::string n = info.param.name;
        // The cast matters because isalnum is undefined for negative values, which a plain char
        // can hold.
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(Grep, ReadsFilesAndNamesThemWhenThereAreSeveral) {
    std::string a = tempFile("grep_a.txt", "alpha\nbeta\n");
    std::string b = tempFile("grep_b.txt", "gamma\nalphabet\n");
    clitest::Run one = runTool({"grep", "-n", "alpha", a});
    EXPECT_EQ(one.out, "1:alpha\n");
    // With one file the lines come out bare; with two, each line starts with the path and a colon.
    // Counts get the same prefix.
    clitest::Run two = runTool({"grep", "alpha", a, b});
    EXPECT_EQ(two.out, a + ":alpha\n" + b + ":alphabet\n");
    EXPECT_EQ(two.status, 0);
    // "alpha" and "beta" end in "a", which gives 2. In the second file "gamma" does but "alphabet"
    // does not, which gives 1.
    clitest::Run counts = runTool({"grep", "-c", "a$", a, b});
    EXPECT_EQ(counts.out, a + ":2\n" + b + ":1\n");
}

TEST(Grep, HandlesLinesLongerThanItsReadBuffer) {
    // One line of 300000 bytes with a match near its end, then a short one.
    std::string line = clitest::randomBytes(300000, 7, "abcdefgh ");
    // Five bytes are overwritten in place, so the length stays 300000 and five random bytes follow
    // the word. The random alphabet is lowercase, so "ZUNCH" cannot occur anywhere else in the
    // line.
    line.replace(299990, 5, "ZUNCH");
    clitest::Run r = runTool({"grep", "-c", "ZUNCH"}, line + "\nshort ZUNCH\n");
    EXPECT_EQ(r.out, "2\n");
    clitest::Run o = runTool({"grep", "-o", "Z\\w+"}, line + "\n");
    // "Z\w+" may run on into the random letters after the word, up to the next space, so just the
    // first five bytes are predictable.
    EXPECT_EQ(o.out.substr(0, 5), "ZUNCH");
    // The input has no final line break here, yet the output ends with one, as for any other
    // selected line.
    clitest::Run whole = runTool({"grep", "ZUNCH"}, line);
    EXPECT_EQ(whole.out, line + "\n");
}

TEST(Grep, StartsMatchesInsideCharactersOnlyWithBytes) {
    // As UTF-8 text, attempts step over the whole of "\xC3\xA9"; as bytes, one
    // starts at its continuation byte.
    std::string text = "caf\xC3\xA9\n";
    // As a character, "é" is U+00E9, above the class's upper end 0xBF, so the count is 0. As
    // bytes, 0xC3 is outside the class too, but 0xA9 is inside it and is printed alone.
    EXPECT_EQ(runTool({"grep", "-c", "[\\x80-\\xBF]"}, text).out, "0\n");
    EXPECT_EQ(runTool({"grep", "-o", "--bytes", "[\\x80-\\xBF]"}, text).out, "\xA9\n");
}

TEST(Grep, ReportsAPatternErrorWithStatusReasonAndCaret) {
    // The second "*" of "a**" has nothing left to repeat and stands at offset 2. The message must
    // hold the status name with its number, a reason in words, and the pattern above a caret;
    // nothing may reach the normal output.
    clitest::Run r = runTool({"grep", "a**", "-"}, "aaa\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("zunStsRegExpQuantErr (-187)"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("quantifier"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("\n  a**\n    ^ (offset 2)\n"), std::string::npos) << r.err;
}

// A pattern that must be refused, the status name expected in the message, and the byte offset of
// the caret. A negative offset leaves the position unchecked.
struct PatternErrorCase {
    const char* pattern;
    const char* status;
    int offset;
};
void PrintTo(const PatternErrorCase& c, std::ostream* os) { *os << c.pattern; }


class GrepPatternErrors : public testing::TestWithParam<PatternErrorCase> {};

TEST_P(GrepPatternErrors, NameTheStatusAndPointAtTheOffset) {
    const PatternErrorCase& c = GetParam();
    clitest::Run r = runTool({"grep", c.pattern}, "x\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.status), std::string::npos) << r.err;
    if (c.offset < 0) return;  // offset not pinned down for this case
    // The pattern is shown with two columns of indentation, so the caret line is those two, then
    // one space per byte before the fault. That holds because the patterns in the table are plain
    // ASCII; a multi-byte character would need fewer spaces than its offset.
    std::string caret = "  " + std::string(static_cast<std::size_t>(c.offset), ' ') + "^ (offset " +
                        std::to_string(c.offset) + ")";
    EXPECT_NE(r.err.find(caret), std::string::npos) << r.err;
}

// The offsets show where each kind of fault is reported: an unclosed group at the end of the
// pattern (2 for "(a"), a stray parenthesis at itself, a bad reference at its digit, an unclosed
// "\x{" at the first digit after the brace, and reversed bounds at the first number.
INSTANTIATE_TEST_SUITE_P(Cases, GrepPatternErrors,
                         testing::Values(PatternErrorCase{"(a", "zunStsRegExpGroupingErr", 2},
                                         PatternErrorCase{"a)", "zunStsRegExpGroupingErr", 1},
                                         PatternErrorCase{"\\1", "zunStsRegExpBackRefErr", 1},
                                         PatternErrorCase{"\\x{41", "zunStsRegExpEscapeErr", 3},
                                         PatternErrorCase{"a{2,1}", "zunStsRegExpQuantErr", 2},
                                         PatternErrorCase{"[z-a]", "zunStsRegExpClassErr", -1}));

TEST(Grep, StopsWithStatusTwoWhenTheMatchLimitRunsOut) {
    std::string subject(2000, 'a');
    clitest::Run r = runTool({"grep", "--match-limit", "40", "(?:a|aa)*[bc]"}, subject + "\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("zunStsMatchLimitExceeded (-188)"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("(standard input):1:"), std::string::npos) << r.err;
}

TEST(Grep, SearchesEachFolderOnceThroughLinksThatLoop) {
    // Two links back up: followed blindly, the paths multiply at each level.
    const std::string d = clitest::tempFolder("loops/sub");
    // The folder's path ends in "/sub", so dropping four characters gives the parent that the
    // search starts from.
    const std::string top = d.substr(0, d.size() - 4);
    tempFile("loops/a.txt", "cat\n");
    tempFile("loops/sub/b.txt", "cat\n");
    // A relative link target is resolved from the folder holding the link: "sub/up" leads back to
    // the top folder, and "self" leads to the folder it is in.
    std::filesystem::create_directory_symlink("..", d + "/up");
    std::filesystem::create_directory_symlink(".", top + "/self");
    clitest::Run r = runTool({"grep", "-R", "-c", "cat", top});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string a = top + "/a.txt:1\n", b = top + "/sub/b.txt:1\n";
    // The order in which a folder lists its entries is not fixed, so either order of the two files
    // is accepted. Comparing the whole output also proves that neither file is counted twice.
    EXPECT_TRUE(r.out == a + b || r.out == b + a) << r.out;
    for (const std::string& link : {top + "/self", top + "/sub/up"}) {
        const std::string warning = "zunch: grep: " + link + ": warning: recursive directory loop\n";
        const std::size_t at = r.err.find(warning);
        EXPECT_NE(at, std::string::npos) << r.err;
        // Searching again from just after the first hit shows that the warning appears once per
        // link. If the first search fails, at + 1 wraps to 0 and this search finds nothing either,
        // so only the check above reports it.
        EXPECT_EQ(r.err.find(warning, at + 1), std::string::npos) << r.err;
    }
}

TEST(Grep, ReportsMissingFilesAndBadOptionsWithStatusTwo) {
    clitest::Run missing = runTool({"grep", "a", "/nonexistent/zunch-test"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("/nonexistent/zunch-test"), std::string::npos);
    // A match elsewhere does not hide the error.
    std::string good = tempFile("grep_good.txt", "a\n");
    EXPECT_EQ(runTool({"grep", "a", good, "/nonexistent/zunch-test"}).status, 2);
    EXPECT_EQ(runTool({"grep", "--no-such-option", "a"}).status, 2);
    // Besides an unknown option, a call without a pattern and a negative limit are usage errors,
    // which give status 2 and not the 1 of a search without matches.
    EXPECT_EQ(runTool({"grep"}).status, 2);
    EXPECT_EQ(runTool({"grep", "--match-limit", "-1", "a"}).status, 2);
}

}  // namespace
