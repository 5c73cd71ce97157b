// Shared pieces of the zunch tool: input files, output, chunked and line
// reading, and the messages for statuses and pattern errors.
#pragma once

#include <zunch.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace cli {

// Default size of read chunks and fixed output buffers.
constexpr std::size_t kChunk = 64 * 1024;

// An open input: a named file, or standard input for "-".
struct Input {
    std::FILE* file = nullptr;
    std::string name;
    bool owned = false;
    int error = 0;  // errno of a failed read
};

void setBinaryStdio();
// Opens path ("-" is standard input); prints why on failure.
bool openInput(const char* cmd, const std::string& path, Input& in);
void closeInput(Input& in);
// Reads the rest of in into text; prints why on failure.
bool readAll(const char* cmd, Input& in, std::string& text);
// Reads up to n bytes; false at the end or on a read error (then error is set).
std::size_t readChunk(Input& in, std::uint8_t* buf, std::size_t n, bool& error);
// "NAME: reason" for a failed read.
std::string readErrorText(const Input& in);

// Writes to standard output; false (and a message, once) when that fails.
bool writeOut(const void* p, std::size_t n);
inline bool writeOut(const std::string& s) { return writeOut(s.data(), s.size()); }
bool outputFailed();
// Prints a help text: exit status 0, or 2 when it could not be written.
int printHelp(const char* text);

// "zunch: CMD: CONTEXT: zunStsX (-n): message"
void reportStatus(const char* cmd, const std::string& context, zun::Status s);
// Status, reason, the pattern and a caret under the error offset.
void reportPatternError(const char* cmd, const char* what, const std::string& pattern, zun::Status s,
                        int offset);
void reportError(const char* cmd, const std::string& message);

// A decimal number from min to max.
bool parseNumber(const char* text, long long min, long long max, long long& value);

// Lines of any length, without their newline byte.
class LineReader {
public:
    explicit LineReader(Input& in) : in_(in) {}
    // The next line; hadNewline tells whether it ended with "\n".
    bool next(std::string& line, bool& hadNewline);
    bool failed() const { return error_; }

private:
    Input& in_;
    std::vector<std::uint8_t> buf_ = std::vector<std::uint8_t>(kChunk);
    std::size_t pos_ = 0, end_ = 0;
    bool eof_ = false, error_ = false;
};

// Subcommands: argv[0] is the subcommand's name.
int runGrep(int argc, char** argv);
int runReplace(int argc, char** argv);
int runConvert(int argc, char** argv);
int runHash(int argc, char** argv);
int runFind(int argc, char** argv);

}  // namespace cli
