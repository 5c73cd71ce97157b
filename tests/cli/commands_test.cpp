// The tool's command dispatch, help texts and version record.
#include <gtest/gtest.h>

#include "tool_runner.h"

using clitest::runTool;

namespace {

TEST(Commands, HelpListsEveryCommand) {
    clitest::Run r = runTool({"--help"});
    EXPECT_EQ(r.status, 0);
    // The spaces around each name tie it to an entry of the command list, so a longer word that
    // merely contains "find" does not count.
    for (const char* cmd : {"grep", "replace", "convert", "hash", "find", "version"})
        EXPECT_NE(r.out.find(std::string("  ") + cmd + " "), std::string::npos) << cmd;
}

TEST(Commands, EachCommandHasItsOwnHelp) {
    for (const char* cmd : {"grep", "replace", "convert", "hash", "find", "version"}) {
        clitest::Run r = runTool({cmd, "--help"});
        EXPECT_EQ(r.status, 0) << cmd;
        // Searching backwards from position 0 can match only at the very start, so this checks a
        // prefix.
        EXPECT_EQ(r.out.rfind(std::string("usage: zunch ") + cmd, 0), 0u) << r.out;
    }
}

TEST(Commands, HelpThatCannotBeWrittenExitsWithTwo) {
    // The empty entry tests the general help. The others bring their own leading space, which
    // keeps the joined command line well formed.
    for (const char* cmd : {"", " grep", " replace", " convert", " hash", " find", " version"}) {
        // On Linux, writes to /dev/full fail with a full-disk error, so the tool has to notice
        // failed output and not just exit with 0.
        clitest::Run r = clitest::runShell(std::string("zunch") + cmd + " --help >/dev/full");
        EXPECT_EQ(r.status, 2) << cmd;
        EXPECT_NE(r.err.find("cannot write the output"), std::string::npos) << cmd << ": " << r.err;
    }
}

TEST(Commands, UnknownOrMissingCommandsExitWithTwo) {
    clitest::Run none = runTool({});
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.err.find("usage: zunch"), std::string::npos);
    clitest::Run bad = runTool({"frobnicate"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("unknown command \"frobnicate\""), std::string::npos);
}

TEST(Commands, VersionPrintsTheLibraryRecord) {
    clitest::Run r = runTool({"version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "zunCH Vesk (n8) 2021.2 (r0xf3439343)\n"
              "version 2021.2.0, build 0xf3439343, target n8\n");
}

TEST(Commands, FindPrintsOffsetsAndLinesOfALiteral) {
    std::string path = clitest::tempFile("find.txt", "one two\nthree two two\n");
    clitest::Run r = runTool({"find", "two", path});
    // Offsets count from the start of the file: the first line takes 8 bytes, so the matches in
    // the second are at 8 + 6 = 14 and 8 + 10 = 18. A line with two matches is printed twice.
    EXPECT_EQ(r.out, path + ":4: one two\n" + path + ":14: three two two\n" + path + ":18: three two two\n");
    EXPECT_EQ(r.status, 0);
    // No match gives 1, a missing literal 2.
    EXPECT_EQ(runTool({"find", "four", path}).status, 1);
    EXPECT_EQ(runTool({"find"}).status, 2);
    // Several files, and standard input by default.
    std::string other = clitest::tempFile("find2.txt", "two\n");
    // Offsets start again at 0 for each file, and a file named twice is searched twice.
    EXPECT_EQ(runTool({"find", "two", other, other}).out, other + ":0: two\n" + other + ":0: two\n");
    EXPECT_EQ(runTool({"find", "wo"}, "a two\n").out, "-:3: a two\n");
}

}  // namespace
