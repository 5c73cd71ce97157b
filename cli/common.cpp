/*
 * Opens and reads the tool's inputs, writes standard output and prints messages on standard error.
 * An Input goes from openInput through readChunk, on which readAll and LineReader are built, to
 * closeInput. A read that gives fewer bytes than asked for is the end of the input; a failed one
 * also sets the error flag and keeps its errno for readErrorText. writeOut and outputFailed share
 * one flag, so a failed output is reported once, and outputFailed also flushes, which is why
 * callers ask it before they choose an exit status.
 */
#include "common.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

namespace cli {

namespace {
// Set by the first failed write or flush and not cleared again: writeOut then drops what follows,
// and outputFailed keeps returning true.
bool outputError = false;
}

void setBinaryStdio() {
#if defined(_WIN32)
    // Byte-exact output: no newline translation.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
#endif
}

bool openInput(const char* cmd, const std::string& path, Input& in) {
    in = Input{};
    in.name = path;
    if (path == "-") {
        in.file = stdin;
        return true;
    }
    in.file = std::fopen(path.c_str(), "rb");
    if (!in.file) {
        reportError(cmd, path + ": " + std::strerror(errno));
        return false;
    }
    in.owned = true;
    struct stat info;
    // On POSIX systems fopen can open a folder for reading, and the failure would come with the
    // first read. owned is already set here, so closeInput does close the file.
    if (fstat(fileno(in.file), &info) == 0 && S_ISDIR(info.st_mode)) {
        reportError(cmd, path + ": " + std::strerror(EISDIR));
        closeInput(in);
        return false;
    }
    return true;
}

void closeInput(Input& in) {
    if (in.owned && in.file) std::fclose(in.file);
    in.file = nullptr;
}

std::size_t readChunk(Input& in, std::uint8_t* buf, std::size_t n, bool& error) {
    // fread need not set errno, so a stale value is cleared first; a failure that leaves it 0 is
    // recorded as EIO.
    errno = 0;
    std::size_t got = std::fread(buf, 1, n, in.file);
    if (got < n && std::ferror(in.file)) {
        error = true;
        in.error = errno ? errno : EIO;
    }
    return got;
}

std::string readErrorText(const Input& in) {
    return in.name + ": " + std::strerror(in.error ? in.error : EIO);
}

bool readAll(const char* cmd, Input& in, std::string& text) {
    text.clear();
    std::vector<std::uint8_t> buf(kChunk);
    bool error = false;
    for (;;) {
        std::size_t got = readChunk(in, buf.data(), buf.size(), error);
        text.append(reinterpret_cast<const char*>(buf.data()), got);
        if (got < buf.size()) break;
    }
    if (error) reportError(cmd, readErrorText(in));
    return !error;
}

bool writeOut(const void* p, std::size_t n) {
    if (outputError) return false;
    if (n && std::fwrite(p, 1, n, stdout) != n) {
        outputError = true;
        std::fprintf(stderr, "zunch: cannot write the output: %s\n", std::strerror(errno));
        return false;
    }
    return true;
}

bool outputFailed() {
    // stdout is buffered, so a full disk may show up at the flush and not in fwrite.
    if (!outputError && std::fflush(stdout) != 0) {
        outputError = true;
        std::fprintf(stderr, "zunch: cannot write the output: %s\n", std::strerror(errno));
    }
    return outputError;
}

int printHelp(const char* text) {
    writeOut(text, std::strlen(text));
    return outputFailed() ? 2 : 0;
}

void reportError(const char* cmd, const std::string& message) {
    std::fprintf(stderr, "zunch: %s: %s\n", cmd, message.c_str());
}

void reportStatus(const char* cmd, const std::string& context, zun::Status s) {
    std::fprintf(stderr, "zunch: %s: %s%s%s (%d): %s\n", cmd, context.c_str(), context.empty() ? "" : ": ",
                 zun::name(s), static_cast<int>(s), zun::message(s));
}

void reportPatternError(const char* cmd, const char* what, const std::string& pattern, zun::Status s,
                        int offset) {
    // A lone backslash at the end is not the escape the status describes.
    std::size_t slashes = 0;
    while (slashes < pattern.size() && pattern[pattern.size() - 1 - slashes] == '\\') ++slashes;
    const bool trailingBackslash = std::strcmp(what, "pattern") == 0 && slashes % 2 == 1 &&
                                   offset >= static_cast<int>(pattern.size()) - 1;
    std::fprintf(stderr, "zunch: %s: %s error %s (%d): %s\n", cmd, what, zun::name(s), static_cast<int>(s),
                 trailingBackslash ? "the pattern ends with a backslash that escapes nothing" : zun::message(s));
    std::fprintf(stderr, "  %s\n", pattern.c_str());
    if (offset < 0 || static_cast<std::size_t>(offset) > pattern.size()) return;
    // One column per character (UTF-8 continuation bytes take none); tabs
    // stay tabs so that the caret lines up under the offending character.
    std::string pad;
    for (int i = 0; i < offset; ++i) {
        const unsigned char c = static_cast<unsigned char>(pattern[static_cast<std::size_t>(i)]);
        if ((c & 0xC0) == 0x80) continue;
        pad += c == '\t' ? '\t' : ' ';
    }
    std::fprintf(stderr, "  %s^ (offset %d)\n", pad.c_str(), offset);
}

bool parseNumber(const char* text, long long min, long long max, long long& value) {
    if (!text || !*text) return false;
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(text, &end, 10);
    // strtoll stops at the first byte it cannot use, so "12x" leaves end on the "x" and is
    // refused, as is text without digits. Overflow shows in errno. value is left alone on failure.
    if (errno || *end || v < min || v > max) return false;
    value = v;
    return true;
}

bool LineReader::next(std::string& line, bool& hadNewline) {
    line.clear();
    hadNewline = false;
    for (;;) {
        if (pos_ == end_) {
            // Text after the last line break is still a line, given with hadNewline false; an
            // input that ends with a break gives no extra empty line.
            if (eof_) return !line.empty();
            pos_ = 0;
            end_ = readChunk(in_, buf_.data(), buf_.size(), error_);
            if (end_ < buf_.size()) eof_ = true;
            if (end_ == 0) return !line.empty();
        }
        const void* nl = std::memchr(buf_.data() + pos_, '\n', end_ - pos_);
        if (nl) {
            std::size_t index = static_cast<std::size_t>(static_cast<const std::uint8_t*>(nl) - (buf_.data() + pos_));
            line.append(reinterpret_cast<const char*>(buf_.data() + pos_), index);
            pos_ += index + 1;
            hadNewline = true;
            return true;
        }
        // The rest of the chunk is kept in line before the buffer is refilled, so a line may span
        // several chunks.
        line.append(reinterpret_cast<const char*>(buf_.data() + pos_), end_ - pos_);
        pos_ = end_;
    }
}

}  // namespace cli
