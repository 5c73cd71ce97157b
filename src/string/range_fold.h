// The 16-lane range rule shared by Latin case conversion and the case-blind
// compare: every byte from lo to hi gets delta added (8-bit wrap-around).
#pragma once

#include "core/base.h"

#include <emmintrin.h>

namespace zun {

struct RangeFold {
    __m128i lo, span, delta;
    RangeFold(u8 loByte, u8 hiByte, u8 deltaByte)
        : lo(_mm_set1_epi8(char(loByte))),
          span(_mm_set1_epi8(char(u8(hiByte - loByte)))),
          delta(_mm_set1_epi8(char(deltaByte))) {}
    // A lane is in range when (c - lo) mod 256 <= hi - lo, true for any lo <= hi.
    __m128i operator()(__m128i v) const {
        __m128i t = _mm_sub_epi8(v, lo);
        __m128i in = _mm_cmpeq_epi8(_mm_min_epu8(t, span), t);
        return _mm_add_epi8(v, _mm_and_si128(in, delta));
    }
};

inline u8 foldByte(u8 c, u8 lo, u8 hi, u8 delta) {
    return (c >= lo && c <= hi) ? u8(c + delta) : c;
}

}  // namespace zun
