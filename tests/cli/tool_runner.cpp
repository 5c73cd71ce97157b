/*
 * Runs command lines through the shell and hands back their exit status and both output streams.
 * runTool and runProgram quote each word, runShell takes shell text as it is, and all of them end
 * in runCommand, which passes input and output through files. Those files share one temporary
 * folder, made on first use.
 */
#include "tool_runner.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

namespace clitest {

namespace {

// A fresh folder, removed with everything in it when the program ends.
class TempFolder {
public:
    TempFolder() {
        // mkdtemp writes the final name over the X characters, so this must be a writable array.
        // If it fails, path_ stays empty.
        char pattern[] = "/tmp/zunch-cli-XXXXXX";
        if (mkdtemp(pattern)) path_ = pattern;
    }
    ~TempFolder() {
        // The error_code overload reports a failed removal here instead of throwing out of the
        // destructor.
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

std::string folder() {
    static TempFolder dir;
    return dir.path();
}

std::string quote(const std::string& s) {
    std::string q = "'";
    // A single quote can't be escaped inside single quotes, so the string is closed, an escaped
    // quote added and the string reopened: it's becomes 'it'\''s'.
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// A file that can't be opened reads as an empty string.
std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

}  // namespace

std::string tempFile(const std::string& name, const std::string& content) {
    std::string path = folder() + "/" + name;
    // The unnamed stream closes at the end of this statement, so the content is written out before
    // a command opens the file.
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

namespace {

Run runCommand(const std::string& commandLine, const std::string& input) {
    static int counter = 0;
    std::string base = folder() + "/run" + std::to_string(getpid()) + "_" + std::to_string(counter++);
    // tempFile puts the folder in front again, so only the name is passed, such as run12_0.in for
    // process 12.
    std::string in = tempFile(base.substr(folder().size() + 1) + ".in", input);
    // The parentheses make the redirections cover the whole line, including pipelines and lists
    // from runShell.
    std::string cmd = "(" + commandLine + ") <" + quote(in) + " >" + quote(base + ".out") + " 2>" + quote(base + ".err");
    int raw = std::system(cmd.c_str());
    Run r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = slurp(base + ".out");
    r.err = slurp(base + ".err");
    std::remove(in.c_str());
    std::remove((base + ".out").c_str());
    std::remove((base + ".err").c_str());
    return r;
}

}  // namespace

Run runTool(const std::vector<std::string>& args, const std::string& input) {
    std::string cmd = quote(ZUNCH_TOOL);
    for (const std::string& a : args) cmd += " " + quote(a);
    return runCommand(cmd, input);
}

Run runProgram(const std::string& program, const std::vector<std::string>& args, const std::string& input) {
    std::string cmd = quote(program);
    for (const std::string& a : args) cmd += " " + quote(a);
    return runCommand(cmd, input);
}

Run runShell(const std::string& commandLine) {
    // "$@" hands the arguments on unsplit. Standard input is an empty file, so a command reading
    // it meets the end at once.
    return runCommand("zunch() { " + quote(ZUNCH_TOOL) + " \"$@\"; }; " + commandLine, std::string());
}

bool haveProgram(const std::string& program) {
    return std::system(("command -v " + quote(program) + " >/dev/null 2>&1").c_str()) == 0;
}

std::string tempFolder(const std::string& name) {
    std::string path = folder() + "/" + name;
    std::filesystem::create_directories(path);
    return path;
}

std::string randomBytes(std::size_t n, std::uint32_t seed, const std::string& alphabet) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    // An empty alphabet selects from all 256 byte values.
    for (char& c : s)
        c = alphabet.empty() ? static_cast<char>(gen() & 0xFF) : alphabet[gen() % alphabet.size()];
    return s;
}

}  // namespace clitest
