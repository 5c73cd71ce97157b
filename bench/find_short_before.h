// The short-source substring search as it was before its vector filter (a
// 32-bit prefix compared at every candidate), kept in the benchmark as the
// baseline the short kernel is measured against, compiled into the same
// binary and reached through one call that is never inlined, like the
// kernel itself.
#pragma once

#include <cstdint>
#include <cstring>

#include "string/find.h"

namespace before {

inline uint16_t load16(const uint8_t* p) { uint16_t v; std::memcpy(&v, p, 2); return v; }
inline uint32_t load32(const uint8_t* p) { uint32_t v; std::memcpy(&v, p, 4); return v; }
inline uint64_t load64(const uint8_t* p) { uint64_t v; std::memcpy(&v, p, 8); return v; }

inline bool sameRange(const uint8_t* c, const uint8_t* f, int from, int to) {
    int i = from;
    for (; i + 8 <= to; i += 8)
        if (load64(c + i) != load64(f + i)) return false;
    for (; i < to; ++i)
        if (c[i] != f[i]) return false;
    return true;
}

__attribute__((noinline)) inline int findBytesShort(const uint8_t* s, int n, const uint8_t* f, int m) {
    if (m == 0 || m > n) return -1;
    if (m == 1) return zun::findByte(s, n, f[0]);
    if (m == 2) {
        const uint16_t needle = load16(f);
        for (int c = 0; c < n - 1; ++c)
            if (load16(s + c) == needle) return c;
        return -1;
    }
    if (m == 3) {
        const uint32_t needle = uint32_t(f[0]) | uint32_t(f[1]) << 8 | uint32_t(f[2]) << 16;
        const int last = n - 3;
        for (int c = 0; c < last; ++c)
            if ((load32(s + c) & 0xFFFFFF) == needle) return c;
        return s[last] == f[0] && s[last + 1] == f[1] && s[last + 2] == f[2] ? last : -1;
    }
    const uint32_t prefix = load32(f);
    const int cands = n - m + 1;
    int c = 0;
    for (; c + 8 <= cands; c += 8) {
#pragma GCC unroll 8
        for (int k = 0; k < 8; ++k)
            if (load32(s + c + k) == prefix && sameRange(s + c + k, f, 4, m)) return c + k;
    }
    for (; c < cands; ++c)
        if (load32(s + c) == prefix && sameRange(s + c, f, 4, m)) return c;
    return -1;
}

}  // namespace before
