// Internal block primitives used by the editing operations, trimming, the
// regular-expression compiler and replacement. They return zunStsNullPtr for a
// null pointer and zunStsBadSize for len < 1 (writing nothing); callers rely on
// a zero length doing nothing and ignore the status.
//
// The kernels behind them are inline here, so that callers which have checked
// their own arguments (the editing exports) copy without a call and without a
// second check: blocks up to 128 bytes go in a few overlapping loads and
// stores (all loads first, which also makes them safe for moves), blocks up to
// repCopyFrom in 64-byte steps of four loads then four aligned stores, and
// longer ones out of line, with `rep movsb` (faster than any 16-byte loop on
// the processors this build targets) or, for blocks large against the cache,
// cache-bypassing stores.
#pragma once

#include "core/base.h"
#include "core/sse.h"

namespace zun {

// Forward copy of len bytes; the ranges must not overlap.
ZunStatus copyBytes(const u8* pSrc, u8* pDst, int len);
// Copy of len bytes that is correct for any overlap.
ZunStatus moveBytes(const u8* pSrc, u8* pDst, int len);
// Sets len bytes of pDst to value.
ZunStatus fillBytes(u8 value, u8* pDst, int len);

// Copy and fill ask `cache` for the cache size (0: none) only for blocks large
// enough to consider cache-bypassing stores; a null `cache` means none. Tests
// pass synthetic sizes to force either store path.
using CacheSizeSource = u32 (*)();

// Above these sizes copies and fills use the string instructions. Measured
// on this core against the 64-byte steps: `rep movsb` is level at 1 KiB and
// 1.2 to 1.5x faster from 1.5 KiB; `rep stosb` is level from 2 KiB to 64 KiB
// and 1.3x faster at 4 MiB, slower below 2 KiB.
inline constexpr size_t repCopyFrom = 1024;
inline constexpr size_t repFillFrom = 2048;

// The out-of-line parts: more than repCopyFrom / repFillFrom bytes, and
// overlapping moves of more than 128.
void copyLong(const u8* s, u8* d, size_t n, CacheSizeSource cache);
void fillLong(u8 value, u8* d, size_t n, CacheSizeSource cache);
void moveOverlapping(const u8* s, u8* d, size_t n);

// ---- inline kernels ----

// 0 to 16 bytes, every load before any store.
__attribute__((always_inline)) inline void moveUpTo16(const u8* s, u8* d, size_t n) {
    if (n >= 8) {
        const u64 a = load64(s), b = load64(s + n - 8);
        store64(d, a);
        store64(d + n - 8, b);
    } else if (n >= 4) {
        const u32 a = load32(s), b = load32(s + n - 4);
        store32(d, a);
        store32(d + n - 4, b);
    } else if (n > 0) {
        const u8 a = s[0], b = s[n / 2], c = s[n - 1];
        d[0] = a;
        d[n / 2] = b;
        d[n - 1] = c;
    }
}

// 0 to 128 bytes, every load before any store: pieces from both ends that
// overlap in the middle.
__attribute__((always_inline)) inline void moveUpTo128(const u8* s, u8* d, size_t n) {
    if (n <= 16) {
        moveUpTo16(s, d, n);
    } else if (n <= 32) {
        const Vec a = loadUnaligned(s), b = loadUnaligned(s + n - 16);
        storeUnaligned(d, a);
        storeUnaligned(d + n - 16, b);
    } else if (n <= 64) {
        const Vec a = loadUnaligned(s), b = loadUnaligned(s + 16);
        const Vec c = loadUnaligned(s + n - 32), e = loadUnaligned(s + n - 16);
        storeUnaligned(d, a); storeUnaligned(d + 16, b);
        storeUnaligned(d + n - 32, c); storeUnaligned(d + n - 16, e);
    } else {
        const Vec a = loadUnaligned(s), b = loadUnaligned(s + 16), c = loadUnaligned(s + 32), e = loadUnaligned(s + 48);
        const Vec f = loadUnaligned(s + n - 64), g = loadUnaligned(s + n - 48);
        const Vec h = loadUnaligned(s + n - 32), k = loadUnaligned(s + n - 16);
        storeUnaligned(d, a); storeUnaligned(d + 16, b); storeUnaligned(d + 32, c); storeUnaligned(d + 48, e);
        storeUnaligned(d + n - 64, f); storeUnaligned(d + n - 48, g);
        storeUnaligned(d + n - 32, h); storeUnaligned(d + n - 16, k);
    }
}

// More than 64 bytes that do not overlap: an unaligned head, 64-byte steps of
// four loads then four aligned stores, and the last 64 bytes unaligned.
__attribute__((always_inline)) inline void copySteps64(const u8* s, u8* d, size_t n) {
    const Vec head = loadUnaligned(s);
    const Vec t0 = loadUnaligned(s + n - 64), t1 = loadUnaligned(s + n - 48);
    const Vec t2 = loadUnaligned(s + n - 32), t3 = loadUnaligned(s + n - 16);
    storeUnaligned(d, head);
    for (size_t i = misalignUp(d); n - i > 64; i += 64) {
        const Vec a = loadUnaligned(s + i), b = loadUnaligned(s + i + 16);
        const Vec c = loadUnaligned(s + i + 32), e = loadUnaligned(s + i + 48);
        storeAligned(d + i, a); storeAligned(d + i + 16, b);
        storeAligned(d + i + 32, c); storeAligned(d + i + 48, e);
    }
    storeUnaligned(d + n - 64, t0); storeUnaligned(d + n - 48, t1);
    storeUnaligned(d + n - 32, t2); storeUnaligned(d + n - 16, t3);
}

// Forward copy of n bytes (0 allowed); the ranges must not overlap.
__attribute__((always_inline)) inline void copyInline(const u8* s, u8* d, size_t n, CacheSizeSource cache) {
    if (n <= 128) moveUpTo128(s, d, n);
    else if (n <= repCopyFrom) copySteps64(s, d, n);
    else copyLong(s, d, n, cache);
}

// Copy of n bytes (0 allowed) correct for any overlap.
__attribute__((always_inline)) inline void moveInline(const u8* s, u8* d, size_t n) {
    if (n <= 128) {
        moveUpTo128(s, d, n);
        return;
    }
    const uintptr_t from = reinterpret_cast<uintptr_t>(s), to = reinterpret_cast<uintptr_t>(d);
    if (from + n <= to || to + n <= from) {
        // Apart: a plain copy, but never with cache-bypassing stores.
        if (n <= repCopyFrom) copySteps64(s, d, n);
        else copyLong(s, d, n, nullptr);
        return;
    }
    moveOverlapping(s, d, n);
}

// n bytes (0 allowed) set to value.
__attribute__((always_inline)) inline void fillInline(u8 value, u8* d, size_t n, CacheSizeSource cache) {
    const u64 v8 = u64(value) * 0x0101010101010101ull;
    if (n < 16) {
        if (n >= 8) {
            store64(d, v8); store64(d + n - 8, v8);
        } else if (n >= 4) {
            store32(d, u32(v8)); store32(d + n - 4, u32(v8));
        } else if (n > 0) {
            d[0] = value; d[n / 2] = value; d[n - 1] = value;
        }
        return;
    }
    if (n > repFillFrom) {
        fillLong(value, d, n, cache);
        return;
    }
    const Vec v = broadcastByte(value);
    storeUnaligned(d, v);
    storeUnaligned(d + n - 16, v);
    if (n <= 32) return;
    if (n <= 64) {
        storeUnaligned(d + 16, v);
        storeUnaligned(d + n - 32, v);
        return;
    }
    u8* p = d + misalignUp(d);
    u8* const end = d + n;
    for (; end - p >= 64; p += 64) {
        storeAligned(p, v); storeAligned(p + 16, v); storeAligned(p + 32, v); storeAligned(p + 48, v);
    }
    for (; end - p >= 16; p += 16) storeAligned(p, v);
}

// The kernels as functions, for tests and benchmarks.
void copyKernel(const u8* pSrc, u8* pDst, size_t len, CacheSizeSource cache);
void fillKernel(u8 value, u8* pDst, size_t len, CacheSizeSource cache);
void moveKernel(const u8* pSrc, u8* pDst, size_t len);

// Plain references the kernels must agree with.
inline void copyBytesScalar(const u8* pSrc, u8* pDst, size_t len) {
    for (size_t i = 0; i < len; ++i) pDst[i] = pSrc[i];
}
inline void moveBytesScalar(const u8* pSrc, u8* pDst, size_t len) {
    if (pSrc < pDst)
        for (size_t i = len; i-- > 0;) pDst[i] = pSrc[i];
    else if (pSrc > pDst)
        for (size_t i = 0; i < len; ++i) pDst[i] = pSrc[i];
}
inline void fillBytesScalar(u8 value, u8* pDst, size_t len) {
    for (size_t i = 0; i < len; ++i) pDst[i] = value;
}

}  // namespace zun
