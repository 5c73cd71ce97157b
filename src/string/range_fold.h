// The 16-lane range rule shared by Latin case conversion and the case-blind
// compare: every byte from lo to hi gets delta added (8-bit wrap-around).
#pragma once

#include "core/base.h"

#include <emmintrin.h>

namespace zun {

// hi - lo must be below 255 (a range of every byte needs no test).
struct RangeFold {
    __m128i bias, outside, delta;
    RangeFold(u8 loByte, u8 hiByte, u8 deltaByte)
        : bias(_mm_set1_epi8(char(u8(128 - loByte)))),
          outside(_mm_set1_epi8(char(int(u8(hiByte - loByte)) - 128))),
          delta(_mm_set1_epi8(char(deltaByte))) {}
    // c + 128 - lo, read as a signed byte, runs from -128 to -128 + (hi - lo)
    // exactly for c in lo..hi, so one add and one signed compare find the
    // lanes outside the range; the others get delta.
    __m128i operator()(__m128i v) const {
        __m128i out = _mm_cmpgt_epi8(_mm_add_epi8(v, bias), outside);
        return _mm_add_epi8(v, _mm_andnot_si128(out, delta));
    }
};

inline u8 foldByte(u8 c, u8 lo, u8 hi, u8 delta) {
    return (c >= lo && c <= hi) ? u8(c + delta) : c;
}

}  // namespace zun
