// Messages of the tool: carets under the character at fault, the reason for
// a trailing backslash, directories, option values after "=", encoding names.
#include <gtest/gtest.h>

#include "tool_runner.h"

using clitest::runTool;

namespace {

TEST(Messages, TheCaretStandsUnderTheCharacterNotTheByte) {
    // "é" is two bytes and one column: the error at byte 3 is at column 2.
    clitest::Run r = runTool({"grep", "\xC3\xA9**", "-"}, "");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("\n  \xC3\xA9**\n    ^ (offset 3)\n"), std::string::npos) << r.err;
    clitest::Run tab = runTool({"grep", "\ta**", "-"}, "");
    // The tab of the pattern is repeated in the caret line, so both lines advance equally whatever
    // the tab width. After it come two spaces for "a" and the first "*".
    EXPECT_NE(tab.err.find("\n  \ta**\n  \t  ^ (offset 3)\n"), std::string::npos) << tab.err;
}

TEST(Messages, ABadReferenceInAFormatHasACaret) {
    // The caret stands under the "$" itself and not under what follows it. In the last row the "$"
    // is at byte 2 but in column 1, because "é" takes two bytes and one column.
    for (auto [format, caret] : {std::pair<const char*, const char*>{"x$", "\n  x$\n   ^ (offset 1)\n"},
                                 {"ab$0c", "\n  ab$0c\n    ^ (offset 2)\n"},
                                 {"\xC3\xA9$x", "\n  \xC3\xA9$x\n   ^ (offset 2)\n"}}) {
        clitest::Run r = runTool({"replace", "a", format}, "abc");
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("zunStsRegExpBackRefErr (-185)"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(caret), std::string::npos) << r.err;
    }
}

TEST(Messages, ATrailingBackslashIsNamedAsSuch) {
    clitest::Run r = runTool({"grep", "abc\\", "-"}, "");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("ends with a backslash"), std::string::npos) << r.err;
    // A trailing backslash is an escape error as well, so the message must not give the advice
    // about "\x{" that belongs to another kind of bad escape.
    EXPECT_EQ(r.err.find("\\x{"), std::string::npos) << r.err;
    // An escaped backslash at the end is no error.
    EXPECT_EQ(runTool({"grep", "-c", "c\\\\", "-"}, "c\\\n").out, "1\n");
}

TEST(Messages, ADirectoryIsADirectory) {
    const std::string dir = clitest::tempFolder("messages_dir");
    // Five commands that read files, each with the arguments it needs before the path. The system
    // may let a folder be opened and fail only on reading, and the message must name the path and
    // the reason in both cases.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"grep", "x", dir}, {"replace", "a", "b", dir}, {"hash", dir}, {"find", "x", dir},
             {"convert", "--to", "utf16le", dir}}) {
        clitest::Run r = runTool(args);
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_NE(r.err.find(dir + ": Is a directory"), std::string::npos) << r.err;
    }
}

TEST(Messages, LongOptionsTakeTheirValueAfterAnEqualsSign) {
    EXPECT_EQ(runTool({"grep", "--match-limit=100", "-c", "a"}, "a\n").out, "1\n");
    EXPECT_EQ(runTool({"replace", "--match-limit=100", "a", "b"}, "a").out, "b");
    EXPECT_EQ(runTool({"grep", "--max-count=1", "a"}, "a1\na2\n").out, "a1\n");
    // A short option takes its value directly attached, without "=".
    EXPECT_EQ(runTool({"grep", "-m1", "a"}, "a1\na2\n").out, "a1\n");
    // --count is a plain switch, so a value after "=" is an error and is not silently ignored.
    clitest::Run bad = runTool({"grep", "--count=3", "a"}, "a\n");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--count takes no value"), std::string::npos) << bad.err;
    EXPECT_EQ(runTool({"grep", "--match-limit=x", "a"}, "a\n").status, 2);
}

TEST(Messages, EncodingNamesAreCaselessWithTheUsualSpellings) {
    const std::string le = runTool({"convert", "--to", "utf16le"}, "h\xC3\xA9").out;
    // Two units, low byte first, and no byte order mark. The length 4 is needed because the
    // literal contains zeros. The check is an ASSERT because the comparisons below use this result
    // as their reference.
    ASSERT_EQ(le, std::string("h\0\xE9\0", 4));
    // Case, hyphens and underscores make no difference to the name: each spelling must give the
    // same bytes as "utf16le".
    for (const char* name : {"UTF-16LE", "utf-16le", "Utf_16LE", "UTF16LE"})
        EXPECT_EQ(runTool({"convert", "--from", "UTF-8", std::string("--to=") + name}, "h\xC3\xA9").out, le) << name;
    EXPECT_EQ(runTool({"convert", "--from=UTF-16LE", "--to", "UTF8"}, le).out, "h\xC3\xA9");
    clitest::Run bad = runTool({"convert", "--to", "latin1"}, "x");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("latin1"), std::string::npos);
}

TEST(Messages, ConvertAndHashTakeSeveralFiles) {
    const std::string a = clitest::tempFile("several_a.txt", "ab"), b = clitest::tempFile("several_b.txt", "\xC3\xA9");
    // The converted files follow one another without names or separators: "ab" gives four bytes
    // and "é" two, six in all.
    EXPECT_EQ(runTool({"convert", "--to", "utf16be", a, b}).out, std::string("\0a\0b\0\xE9", 6));
    clitest::Run h = runTool({"hash", a, b});
    EXPECT_EQ(h.status, 0);
    // With several files, each hash is followed by two spaces and its path; the hash values
    // themselves are checked elsewhere.
    EXPECT_NE(h.out.find("  " + a + "\n"), std::string::npos);
    EXPECT_NE(h.out.find("  " + b + "\n"), std::string::npos);
}

TEST(Messages, TheVersionHasNoFixedBuildDate) {
    clitest::Run r = runTool({"version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.find("built"), std::string::npos) << r.out;
}

}  // namespace
