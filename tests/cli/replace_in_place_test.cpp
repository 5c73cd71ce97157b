// zunch replace --in-place: each file is rewritten through a temporary file
// that is renamed over it, and an error leaves the original as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include "tool_runner.h"

using clitest::runTool;

namespace {

// Reads in binary, so the bytes are compared as they are. A file that cannot be opened gives an
// empty string, which still fails the comparisons here because the expected contents are not
// empty.
std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// directory_iterator skips "." and ".." but lists hidden files, so a temporary file left behind is
// counted whatever its name.
std::size_t entries(const std::string& folder) {
    std::size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        (void)e;
        ++n;
    }
    return n;
}

TEST(ReplaceInPlace, RewritesEachFileAndKeepsItsMode) {
    const std::string dir = clitest::tempFolder("inplace_ok");
    const std::string a = dir + "/a.txt", b = dir + "/b.txt";
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the tool reads it.
    std::ofstream(a) << "one two\ntwo\n";
    std::ofstream(b) << "two three\n";
    // A new file put in place of the old one would get a mode of its own; 0640 shows whether the
    // original's mode was carried over.
    ASSERT_EQ(chmod(a.c_str(), 0640), 0);
    clitest::Run r = runTool({"replace", "-g", "--in-place", "two", "2", a, b});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(slurp(a), "one 2\n2\n");
    EXPECT_EQ(slurp(b), "2 three\n");
    struct stat info;
    ASSERT_EQ(stat(a.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(entries(dir), 2u);  // no temporary file left
}

TEST(ReplaceInPlace, KeepsTheOriginalWhenWritingFails) {
    // Files may grow to one block only, and the signal for a larger one is
    // ignored: the write of the temporary file fails.
    const std::string dir = clitest::tempFolder("inplace_full");
    const std::string path = dir + "/big.txt";
    // The result would be 80000 bytes. The limit of 16 units is 8192 or 16384 bytes, depending on
    // whether the shell counts in 512 or 1024, so it is exceeded either way. It binds the shell
    // and its children, not the test that writes the 20000 bytes here.
    const std::string original(20000, 'a');
    std::ofstream(path) << original;
    // By default the signal ends the process. Ignoring it, which child processes inherit, turns
    // the overrun into a failed write that the tool has to handle itself.
    clitest::Run r = clitest::runShell("trap '' XFSZ; ulimit -f 16; zunch replace -g --in-place a bbbb '" + path + "'");
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("big.txt"), std::string::npos) << r.err;
    EXPECT_TRUE(slurp(path) == original);
    // Only the original remains: the partly written temporary file must be removed after the
    // failure.
    EXPECT_EQ(entries(dir), 1u);
}

TEST(ReplaceInPlace, KeepsTheOriginalWhenNoTemporaryFileCanBeMade) {
    if (geteuid() == 0) GTEST_SKIP() << "folder permissions do not bind root";
    const std::string dir = clitest::tempFolder("inplace_readonly");
    const std::string path = dir + "/a.txt";
    std::ofstream(path) << "abc\n";
    // Without write permission on the folder no file can be created in it, while the file itself
    // stays writable. A tool that fell back to overwriting it directly would succeed and be caught
    // below.
    ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
    clitest::Run r = runTool({"replace", "--in-place", "b", "B", path});
    // The permission is restored before the checks, so the folder can be cleaned up whatever they
    // find.
    chmod(dir.c_str(), 0755);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(slurp(path), "abc\n");
}

TEST(ReplaceInPlace, RefusesStandardInputAndReportsMissingFiles) {
    // Without a file, or with "-", the text would come from standard input, which has no file to
    // rewrite.
    EXPECT_EQ(runTool({"replace", "--in-place", "a", "b"}, "a").status, 2);
    EXPECT_EQ(runTool({"replace", "--in-place", "a", "b", "-"}, "a").status, 2);
    clitest::Run missing = runTool({"replace", "--in-place", "a", "b", "/nonexistent/zunch-in-place"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("zunch-in-place"), std::string::npos);
}

}  // namespace
