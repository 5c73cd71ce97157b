// Shared pieces of the fuzz targets: a reader that turns the fuzzer's bytes
// into arguments, and the checks every target makes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/guarded_buffer.h"
#include "zunch.h"

namespace fuzz {

// Reads small values from the front of the input; the bytes left over are the
// subject or source. Reading past the end gives zeros.
class Input {
public:
    Input(const uint8_t* data, size_t size) : p_(data), n_(size) {}
    uint8_t byte() {
        if (!n_) return 0;
        --n_;
        return *p_++;
    }
    // A zero-terminated string of at most `limit` bytes, ended early by a zero byte.
    std::string text(size_t limit) {
        std::string s;
        while (n_ && s.size() < limit) {
            uint8_t b = byte();
            if (!b) break;
            s += char(b);
        }
        return s;
    }
    // A string of the length given by the next byte (at most `limit`).
    std::string counted(size_t limit) {
        size_t len = byte() % (limit + 1);
        std::string s;
        while (n_ && s.size() < len) s += char(byte());
        return s;
    }
    std::string rest() {
        std::string s(reinterpret_cast<const char*>(p_), n_);
        p_ += n_;
        n_ = 0;
        return s;
    }

private:
    const uint8_t* p_;
    size_t n_;
};

[[noreturn]] inline void fail(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: property violated: %s\n", file, line, what);
    std::abort();
}
#define FUZZ_CHECK(cond) \
    do { \
        if (!(cond)) ::fuzz::fail(#cond, __FILE__, __LINE__); \
    } while (0)

// The option string for a byte: each of the low five bits adds a letter.
inline std::string options(uint8_t bits) {
    std::string s;
    const char letters[] = "gimsx";
    for (int i = 0; i < 5; ++i)
        if (bits & (1 << i)) s += letters[i];
    return s;
}

// A compiled pattern in a block of exactly the reported size, ending at an
// inaccessible page.
struct Pattern {
    zuntest::GuardedBuffer block;
    ZunRegExpState* state;
    ZunStatus status;

    Pattern(const std::string& pattern, const std::string& opts) : block(blockSize(pattern)) {
        state = reinterpret_cast<ZunRegExpState*>(block.data());
        int errOffset = 0;
        status = zunsRegExpInit(pattern.c_str(), opts.c_str(), state, &errOffset);
    }
    static size_t blockSize(const std::string& pattern) {
        int size = 0;
        FUZZ_CHECK(zunsRegExpGetSize(pattern.c_str(), &size) == zunStsOk);
        return size_t(size);
    }
};

// The work budget bounds every search in proportion to the match limit, so
// subjects of any length are fine at the limits a caller would choose. At
// INT_MAX the budget is in the trillions of steps: patterns that may backtrack
// exponentially get short subjects there, keeping each run inside the
// fuzzer's time limit.
inline bool mayBacktrackExponentially(const std::string& pattern) {
    int quantifiers = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        const bool quantifier = c == '*' || c == '+' || c == '?' || c == '{';
        if (quantifier) ++quantifiers;
        if (quantifier && i > 0 && pattern[i - 1] == ')') return true;
    }
    return quantifiers > 3;
}
inline constexpr size_t kShortSubject = 20;
inline bool needsShortSubject(const std::string& pattern, int matchLimit) {
    return matchLimit > 20000 && mayBacktrackExponentially(pattern);
}

// A match record lies inside the subject, or marks a group that took no part.
inline bool recordInside(const ZunRegExpFind& r, const uint8_t* src, int srcLen) {
    if (r.start == nullptr) return r.length == -1;
    return r.length >= 0 && r.start >= src && r.start + r.length <= src + srcLen;
}

}  // namespace fuzz
