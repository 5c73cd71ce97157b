// Bit scans with the base instruction set only. The compiler's own ctz/clz
// builtins may be emitted as TZCNT/LZCNT encodings, which this build must not
// contain, so the scans are spelled out as BSF/BSR.
#pragma once

#include "core/base.h"

namespace zun {

// Index of the lowest set bit; x must not be 0.
inline int lowestBit(u32 x) {
#if defined(__x86_64__)
    u32 r;
    __asm__("bsfl %1, %0" : "=r"(r) : "rm"(x) : "cc");
    return (int)r;
#else
    return __builtin_ctz(x);
#endif
}

// Index of the highest set bit; x must not be 0.
inline int highestBit(u32 x) {
#if defined(__x86_64__)
    u32 r;
    __asm__("bsrl %1, %0" : "=r"(r) : "rm"(x) : "cc");
    return (int)r;
#else
    return 31 - __builtin_clz(x);
#endif
}

inline int lowestBit64(u64 x) {
#if defined(__x86_64__)
    u64 r;
    __asm__("bsfq %1, %0" : "=r"(r) : "rm"(x) : "cc");
    return (int)r;
#else
    return __builtin_ctzll(x);
#endif
}

inline int highestBit64(u64 x) {
#if defined(__x86_64__)
    u64 r;
    __asm__("bsrq %1, %0" : "=r"(r) : "rm"(x) : "cc");
    return (int)r;
#else
    return 63 - __builtin_clzll(x);
#endif
}

}  // namespace zun
