// Runs the zunch tool with arguments and standard input, capturing its output
// and exit status.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace clitest {

struct Run {
    int status = -1;  // exit status, or -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// zunch ARGS < input
Run runTool(const std::vector<std::string>& args, const std::string& input = std::string());

// PROGRAM ARGS < input (a program found on the PATH, such as GNU grep).
Run runProgram(const std::string& program, const std::vector<std::string>& args,
               const std::string& input = std::string());

// A shell command line, with "zunch" in it standing for the tool under test.
Run runShell(const std::string& commandLine);

// Whether a program is on the PATH.
bool haveProgram(const std::string& program);

// A folder of the temporary folder (made when missing).
std::string tempFolder(const std::string& name);

// A file in a fresh temporary folder that lives as long as the test program.
std::string tempFile(const std::string& name, const std::string& content);

std::string randomBytes(std::size_t n, std::uint32_t seed, const std::string& alphabet = std::string());

}  // namespace clitest
