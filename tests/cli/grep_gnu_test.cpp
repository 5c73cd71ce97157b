// zunch grep beside GNU grep: the same options give the same output, exit
// status and messages (bar the program's name) on the same files. Runs where
// GNU grep is installed; patterns are ones both syntaxes read alike.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tool_runner.h"

namespace {

// The lines hold "cat" as a whole word, inside a longer word, in capitals and not at all, so -w,
// -x, -i and -v each select a different set. One line is empty, and the last has no line break,
// which shows how each tool ends its output there.
const char kA[] =
    "the cat sat\n"
    "on the mat\n"
    "a.b and a-b\n"
    "concatenate\n"
    "the dog\n"
    "\n"
    "CAT in capitals\n"
    "cat\n"
    "last line, no cat\n"
    "tail";
const char kB[] = "dog\ncat dog\n\ncats\n";

// The folder is built on the first call only, and later calls return the same path. All cases
// share these files, so a case must not change them.
std::string fixtures() {
    static const std::string dir = [] {
        const std::string d = clitest::tempFolder("gnu");
        // Each stream is a temporary that closes at the end of its statement, so the contents are
        // on disk before a grep starts.
        std::ofstream(d + "/a.txt", std::ios::binary) << kA;
        std::ofstream(d + "/b.txt", std::ios::binary) << kB;
        std::ofstream(d + "/pats.txt", std::ios::binary) << "dog\nmat\n";
        std::ofstream(d + "/pairs.txt", std::ios::binary) << "aa\nbb\nab\nba\nabb\nxaax\n";
        // The zero byte makes the file binary to grep, and the explicit length keeps the literal
        // from ending there. The 20 bytes include the literal's own terminator, so "cat again"
        // comes after a second zero byte.
        std::ofstream(d + "/bin.dat", std::ios::binary) << std::string("head\nzero\0here cat\n", 20) << "cat again\n";
        clitest::tempFolder("gnu/sub");
        std::ofstream(d + "/sub/c.txt", std::ios::binary) << "a cat\nno\n";
        std::ofstream(d + "/sub/d.log", std::ios::binary) << "cat log\n";
        // A link back up makes a loop for -R.
        clitest::tempFolder("gnu/loop/sub");
        std::ofstream(d + "/loop/sub/e.txt", std::ios::binary) << "cat\n";
        // A relative target is resolved from the folder that holds the link, so "up" leads to
        // "loop" and a walk that follows it would come back to "sub" without end. The call throws
        // if the link already exists.
        std::filesystem::create_directory_symlink("..", d + "/loop/sub/up");
        return d;
    }();
    return dir;
}

// Inside single quotes the shell changes nothing, so backslashes, globs and the empty pattern
// arrive as written. A single quote itself has to close the string, stand escaped and open it
// again: a'b becomes 'a'\''b'.
std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

struct GnuCase {
    std::vector<std::string> args;
};
// GoogleTest finds this overload through the argument's type and uses it to show the options of a
// failing case instead of raw bytes.
void PrintTo(const GnuCase& c, std::ostream* os) {
    for (const std::string& a : c.args) *os << a << ' ';
}

class BesideGnuGrep : public testing::TestWithParam<GnuCase> {};

TEST_P(BesideGnuGrep, GivesTheSameOutputStatusAndMessages) {
    // Without the reference program there is nothing to compare, so the case is skipped rather
    // than failed.
    if (!clitest::haveProgram("grep")) GTEST_SKIP() << "GNU grep is not installed";
    const GnuCase& c = GetParam();
    std::string args;
    bool fixed = false;
    for (const std::string& a : c.args) {
        args += " " + quote(a);
        // GNU grep gets -E unless the case asks for fixed strings, since the two options choose
        // different syntaxes. Only a separate "-F" is recognised, so a case must not fold it into
        // a group such as "-Fx".
        if (a == "-F") fixed = true;
    }
    // Both tools run inside the fixture folder, so file names in output and messages are the same
    // short relative ones, and a recursive search without a path covers just the fixtures.
    const std::string cd = "cd " + quote(fixtures()) + " && ";
    clitest::Run ours = clitest::runShell(cd + "zunch grep" + args);
    // The C locale keeps GNU grep's messages untranslated and its character classes independent of
    // the user's settings.
    clitest::Run gnu = clitest::runShell(cd + "LC_ALL=C grep" + std::string(fixed ? "" : " -E") + args);
    EXPECT_EQ(ours.out, gnu.out);
    EXPECT_EQ(ours.status, gnu.status) << ours.err;
    std::string err = ours.err;
    // The prefix searched for is 13 characters long. One run can report several files, so every
    // occurrence is replaced; the loop ends because the shorter prefix does not contain the longer
    // one.
    for (std::size_t at; (at = err.find("zunch: grep: ")) != std::string::npos;) err.replace(at, 13, "grep: ");
    EXPECT_EQ(err, gnu.err);
}

// Output is compared exactly, so recursive cases also pin the order in which files are visited.
// Option order matters too: "-A1 -C3" and "-C3 -B0" test how a specific context count and a
// general one combine. In the last case "--" makes "-n" a file name, and as no such file exists,
// the error message and status are compared.
INSTANTIATE_TEST_SUITE_P(
    Options, BesideGnuGrep,
    testing::Values(
        GnuCase{{"-n", "the", "a.txt"}}, GnuCase{{"-c", "cat", "a.txt", "b.txt"}}, GnuCase{{"-v", "cat", "a.txt"}},
        GnuCase{{"-vc", "cat", "a.txt"}}, GnuCase{{"-l", "dog", "a.txt", "b.txt", "sub/c.txt"}},
        GnuCase{{"-L", "dog", "a.txt", "b.txt", "sub/c.txt"}}, GnuCase{{"-q", "cat", "a.txt"}},
        GnuCase{{"-q", "zebra", "a.txt"}}, GnuCase{{"-q", "cat", "missing.txt", "a.txt"}},
        GnuCase{{"-w", "cat", "a.txt", "b.txt"}}, GnuCase{{"-w", "ca.", "a.txt"}}, GnuCase{{"-wo", "[a-z]+", "b.txt"}},
        GnuCase{{"-wc", "a", "a.txt"}}, GnuCase{{"-xv", "cat", "b.txt"}}, GnuCase{{"-F", "-w", "a.b", "a.txt"}}, GnuCase{{"-x", "cat", "a.txt", "b.txt"}},
        GnuCase{{"-x", "-e", "cat", "-e", "dog", "b.txt"}}, GnuCase{{"-F", "a.b", "a.txt"}},
        GnuCase{{"-F", "-x", "cat", "a.txt"}}, GnuCase{{"-e", "cat", "-e", "dog", "a.txt"}},
        GnuCase{{"-f", "pats.txt", "a.txt", "b.txt"}}, GnuCase{{"-i", "CAT", "a.txt"}},
        GnuCase{{"-ic", "CAT", "a.txt"}}, GnuCase{{"-H", "cat", "a.txt"}},
        GnuCase{{"-hn", "cat", "a.txt", "b.txt"}}, GnuCase{{"-b", "cat", "a.txt"}},
        GnuCase{{"-ob", "ca.", "a.txt"}}, GnuCase{{"-on", "[a-z]+t\\b", "a.txt"}},
        GnuCase{{"-n", "-A1", "cat", "a.txt"}}, GnuCase{{"-B2", "dog", "a.txt"}},
        GnuCase{{"-C1", "-n", "cat", "a.txt", "b.txt"}}, GnuCase{{"-2", "dog", "a.txt"}},
        GnuCase{{"--context=1", "mat", "a.txt"}}, GnuCase{{"-nv", "-B1", "cat", "a.txt"}},
        GnuCase{{"-m2", "cat", "a.txt"}}, GnuCase{{"-m", "1", "-A2", "cat", "a.txt"}},
        GnuCase{{"--max-count=2", "-c", "cat", "a.txt"}}, GnuCase{{"-m0", "cat", "a.txt"}},
        GnuCase{{"-nv", "-m2", "cat", "a.txt"}}, GnuCase{{"-s", "cat", "missing.txt"}},
        GnuCase{{"cat", "missing.txt", "b.txt"}}, GnuCase{{"cat", "sub"}}, GnuCase{{"-s", "cat", "sub", "b.txt"}},
        GnuCase{{"-c", "cat", "sub", "b.txt"}}, GnuCase{{"-c", "cat", "sub"}}, GnuCase{{"-L", "cat", "sub", "b.txt"}},
        GnuCase{{"-l", "cat", "sub", "b.txt"}}, GnuCase{{"-q", "cat", "sub", "b.txt"}}, GnuCase{{"-vc", "cat", "sub"}},
        GnuCase{{"cat", "bin.dat"}}, GnuCase{{"-c", "cat", "bin.dat"}}, GnuCase{{"-a", "cat", "bin.dat"}},
        GnuCase{{"-I", "cat", "bin.dat", "b.txt"}}, GnuCase{{"--binary-files=without-match", "cat", "bin.dat"}},
        GnuCase{{"--binary-files=text", "-n", "here", "bin.dat"}}, GnuCase{{"-l", "cat", "bin.dat"}},
        GnuCase{{"-I", "-c", "cat", "bin.dat", "b.txt"}}, GnuCase{{"-I", "-L", "cat", "bin.dat"}},
        GnuCase{{"-I", "-l", "cat", "bin.dat", "b.txt"}},
        GnuCase{{"-r", "cat", "sub"}}, GnuCase{{"-r", "log", "."}}, GnuCase{{"-rh", "cat", "sub"}},
        GnuCase{{"-rc", "cat", "sub"}}, GnuCase{{"-r", "--include=*.log", "cat", "sub"}},
        GnuCase{{"-r", "--exclude=*.log", "cat", "sub"}}, GnuCase{{"-r", "--exclude-dir=sub", "cat", "sub", "b.txt"}},
        GnuCase{{"-R", "log"}}, GnuCase{{"-r", "--include=?.txt", "cat", "."}},
        GnuCase{{"-r", "--exclude=[!c].*", "cat", "."}}, GnuCase{{"-r", "--include=*.[lt]*", "-l", "cat"}}, GnuCase{{"-lZ", "cat", "a.txt", "b.txt"}},
        GnuCase{{"--color=always", "-n", "cat", "a.txt", "b.txt"}},
        GnuCase{{"--color=always", "-C1", "dog", "a.txt"}}, GnuCase{{"--color=never", "cat", "b.txt"}},
        GnuCase{{"-e", "(a)\\1", "-e", "(b)\\1", "pairs.txt"}}, GnuCase{{"-o", "-e", "(a)\\1", "-e", "(b)\\1", "pairs.txt"}},
        GnuCase{{"-x", "-e", "(a)\\1", "-e", "(b)\\1", "pairs.txt"}}, GnuCase{{"-w", "-e", "(a)\\1", "-e", "(b)\\1", "pairs.txt"}},
        GnuCase{{"-c", "-e", "(a)", "-e", "(b)\\1", "-e", "(a)(b)\\2", "pairs.txt"}},
        GnuCase{{"-c", "-l", "dog", "a.txt", "b.txt", "sub/c.txt"}}, GnuCase{{"-L", "-c", "dog", "a.txt", "b.txt", "sub/c.txt"}},
        GnuCase{{"-cvlZ", "cat", "a.txt", "b.txt"}}, GnuCase{{"-q", "-c", "cat", "a.txt"}}, GnuCase{{"-c", "-q", "zebra", "a.txt"}},
        GnuCase{{"-n", "-A1", "-C3", "dog", "a.txt"}}, GnuCase{{"-n", "-C3", "-B0", "dog", "a.txt"}},
        GnuCase{{"-n", "-B1", "-2", "dog", "a.txt"}},
        GnuCase{{"-n", "-C0", "mat|dog", "a.txt"}}, GnuCase{{"-A0", "cat", "a.txt"}}, GnuCase{{"-vB0", "cat", "a.txt"}},
        GnuCase{{"-R", "cat", "loop"}}, GnuCase{{"-R", "zebra", "loop/sub"}}, GnuCase{{"-r", "cat", "loop"}},
        GnuCase{{"cat", "-n", "b.txt"}}, GnuCase{{"-c", "", "a.txt"}}, GnuCase{{"-e", "cat", "--", "-n"}}));

}  // namespace

namespace {

// A text of lines of every length from 0 to past two 64-byte steps, with the
// words the line-by-line search is measured on; `big` repeats it beyond the
// size from which the tool maps a file rather than reading it.
std::string lineFixture(bool finalBreak, bool big) {
    // The empty word adds a lone space, so double spaces occur, and the accented word brings in
    // bytes outside ASCII.
    static const char* const words[] = {"Holmes", "quickly", "ly", "2024", "7", "the", "\xC3\xA9t\xC3\xA9", "fly", "",
                                        "Holmes,", "x1y", "only."};
    std::string text;
    // The counter runs on from line to line, so lines start at different words of the list.
    unsigned k = 0;
    for (int length = 0; length <= 200; ++length) {
        std::string line;
        while (line.size() < std::size_t(length)) {
            line += words[k++ % (sizeof words / sizeof words[0])];
            line += ' ';
        }
        // Cutting to the exact length can split the last word, or even the two bytes of an
        // accented letter.
        line.resize(std::size_t(length));
        text += line + "\n";
    }
    // One round of lines is 20100 bytes of text plus 201 line breaks, 20301 in all. Doubling
    // passes 5 MiB at the ninth step, which leaves about 10.4 million bytes.
    if (big)
        while (text.size() < (5u << 20)) text += text;
    // This tail contains a match for several of the patterns, so a search that dropped an
    // unterminated last line would give a different result.
    if (!finalBreak) text += "last line quickly Holmes 42";
    return text;
}

}  // namespace

TEST(BesideGnuGrep, LineByLineSelectsTheLinesGnuGrepSelects) {
    if (!clitest::haveProgram("grep")) GTEST_SKIP() << "GNU grep is not installed";
    const std::string dir = clitest::tempFolder("gnu-lines");
    const char* const files[] = {"broken.txt", "ended.txt", "big.txt"};
    std::ofstream(dir + "/broken.txt", std::ios::binary) << lineFixture(false, false);
    std::ofstream(dir + "/ended.txt", std::ios::binary) << lineFixture(true, false);
    std::ofstream(dir + "/big.txt", std::ios::binary) << lineFixture(false, true);
    // The cases mix literals, classes, anchors and word boundaries with counting, numbering,
    // offsets and inversion. "zebra" occurs nowhere and checks the exit status for no match, while
    // "^$" selects just the empty lines.
    const std::vector<std::vector<std::string>> cases = {
        {"-c", "Holmes"}, {"-n", "Holmes"}, {"-c", "\\b\\w+ly\\b"}, {"-nb", "\\b\\w+ly\\b"}, {"-c", "[0-9]+"},
        {"-vc", "[0-9]+"}, {"-o", "[0-9]+"}, {"-c", "^$"}, {"-c", "zebra"}, {"-n", "y$"}, {"-c", "e"}};
    for (const char* file : files) {
        for (const auto& c : cases) {
            std::string args;
            for (const std::string& a : c) args += " " + quote(a);
            args += std::string(" ") + file;
            const std::string cd = "cd " + quote(dir) + " && ";
            // The option goes to zunch alone, as GNU grep has none by that name. No case uses -F,
            // so -E can stay fixed in the other command.
            const clitest::Run ours = clitest::runShell(cd + "zunch grep --line-by-line" + args);
            const clitest::Run gnu = clitest::runShell(cd + "LC_ALL=C grep -E" + args);
            EXPECT_EQ(ours.status, gnu.status) << args << ": " << ours.err;
            // The big file can yield megabytes of output, so a mismatch reports the arguments and
            // file name, not the two texts.
            EXPECT_TRUE(ours.out == gnu.out) << args;
        }
    }
}
