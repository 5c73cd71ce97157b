// Whole-pattern checks for the character and property tests: compile through
// the public interface and report the first match of a subject that ends
// right before a guard page.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "regexp/chartest.h"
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

// Views of the character tests that only the tests take.
namespace zun {

// The code-point test on the character decoded at p; an invalid sequence
// never equals a code point. On yes stores the character's length.
inline bool regexpCodePointAt(int32_t nodeCp, const u8* p, int remaining, u32 flags, int* charLen) {
    if (remaining <= 0) return false;
    int32_t v;
    const int length = decodeUtf8(p, remaining, &v);
    if ((length == 1 && v >= 0x80) || !regexpCodePointTest(nodeCp, v, flags)) return false;
    *charLen = length;
    return true;
}

// Marks: general categories Mn, Mc, Me; a base: a listed character that is
// not a mark (what the extended character is built from).
inline bool regexpIsMark(int32_t cp) { return ucdIsMark(cp); }
inline bool regexpIsBase(int32_t cp) { return ucdIsBase(cp); }

}  // namespace zun
