// Whole-pattern checks for the character and property tests: compile through
// the public interface and report the first match of a subject that ends
// right before a guard page.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/guarded_buffer.h"
#include "zunch.h"

namespace chartest {

// "start+length" of the whole match, "none" when nothing matched, or
// "status N" for a failed compile or search.
inline std::string firstMatch(const std::string& pattern, const char* options, const std::string& subject,
                              int utf8Format = 1) {
    int size = 0;
    ZunStatus st = zunsRegExpGetSize(pattern.c_str(), &size);
    if (st != zunStsOk) return "status " + std::to_string(st);
    std::vector<uint64_t> block((size_t)size / 8 + 1);
    ZunRegExpState* state = reinterpret_cast<ZunRegExpState*>(block.data());
    int errOffset = 0;
    st = zunsRegExpInit(pattern.c_str(), options, state, &errOffset);
    if (st != zunStsOk) return "status " + std::to_string(st);
    st = zunsRegExpSetFormat(utf8Format, state);
    if (st != zunStsOk) return "status " + std::to_string(st);
    zuntest::GuardedBuffer buf(subject.size() + 1);
    const uint8_t* p = buf.placeAtEnd(subject.data(), subject.size());
    ZunRegExpFind records[4];
    int n = 4;
    st = zunsRegExpFind_8u(p, (int)subject.size(), state, records, &n);
    if (st < 0) return "status " + std::to_string(st);
    if (n == 0 || records[0].length < 0) return "none";
    return std::to_string(records[0].start - p) + "+" + std::to_string(records[0].length);
}

struct PatternCase {
    const char* pattern;
    const char* options;
    const char* subject;
    const char* expected;  // as firstMatch reports it
};

inline void expectMatches(const PatternCase* cases, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const PatternCase& c = cases[i];
        EXPECT_EQ(firstMatch(c.pattern, c.options, c.subject), c.expected)
            << "pattern \"" << c.pattern << "\" options \"" << c.options << "\" subject \"" << c.subject << "\"";
    }
}

}  // namespace chartest
