// Lenient conversion kernels between UTF-8 and UTF-16. Each converts as much
// of the source as fits, stopping only between characters, and reports what
// it consumed and wrote; malformed input converts by fixed rules and is never
// an error. `bigEndian` swaps the two bytes of every UTF-16 unit.
#pragma once

#include "core/base.h"

namespace zun {

struct UtfProgress {
    int consumed;  // source elements used
    int written;   // destination elements produced
};

UtfProgress utf8ToUtf16(const u8* src, int srcLen, u16* dst, int dstLen, bool bigEndian);
UtfProgress utf16ToUtf8(const u16* src, int srcLen, u8* dst, int dstLen, bool bigEndian);

// One character at a time, straight from the rules: the reference the fast
// kernels must agree with in every result, count and stopping point.
UtfProgress utf8ToUtf16Scalar(const u8* src, int srcLen, u16* dst, int dstLen, bool bigEndian);
UtfProgress utf16ToUtf8Scalar(const u16* src, int srcLen, u8* dst, int dstLen, bool bigEndian);

inline u16 swapUnit(u16 u) { return u16(u << 8 | u >> 8); }

}  // namespace zun
