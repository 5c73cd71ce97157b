// Internal block primitives used by the editing operations, trimming, the
// regular-expression compiler and replacement. They return zunStsNullPtr for a
// null pointer and zunStsBadSize for len < 1 (writing nothing); callers rely on
// a zero length doing nothing and ignore the status.
//
// The kernels behind them are inline here, so that callers which have checked
// their own arguments (the editing exports) copy without a call and without a
// second check: blocks up to 128 bytes go in a few overlapping loads and
// stores (all loads first, which also makes them safe for moves), blocks up to
// repCopyFrom in 64-byte steps of four loads then four aligned stores, longer
// ones with `rep movsb` (faster than any 16-byte loop on the processors this
// build targets), and only blocks large enough to consider cache-bypassing
// stores go out of line.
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

// Copies of more than this many bytes may bypass the cache (when the block is
// large against the processor's cache); fills likewise above fillStreamFrom.
inline constexpr size_t copyStreamFrom = 131072;
inline constexpr size_t fillStreamFrom = 524288;

// The out-of-line parts: a copy of at least 64 bytes by the string copy, or by
// cache-bypassing stores above copyStreamFrom when the block is large against
// the cache (the inline copies call it only there); fills of more than
// repFillFrom; overlapping moves of more than 128 bytes.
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
    } else if (n >= 2) {
        const u16 a = load16(s), b = load16(s + n - 2);
        store16(d, a);
        store16(d + n - 2, b);
    } else if (n == 1) {
        d[0] = s[0];
    }
}

// 0 to 128 bytes, every load before any store: pieces from both ends that
// overlap in the middle, as few 16-byte stores as cover the block (short
// copies are bound by stores, one per cycle on this core).
__attribute__((always_inline)) inline void moveUpTo128(const u8* s, u8* d, size_t n) {
    if (n < 16) {
        moveUpTo16(s, d, n);
        return;
    }
    const u8* const se = s + n;  // the ends, so that each piece is one register and an offset
    u8* const de = d + n;
    if (n <= 32) {
        const Vec a = loadUnaligned(s), z = loadUnaligned(se - 16);
        storeUnaligned(d, a); storeUnaligned(de - 16, z);
    } else if (n <= 48) {
        const Vec a = loadUnaligned(s), b = loadUnaligned(s + 16), z = loadUnaligned(se - 16);
        storeUnaligned(d, a); storeUnaligned(d + 16, b); storeUnaligned(de - 16, z);
    } else if (n <= 64) {
        const Vec a = loadUnaligned(s), b = loadUnaligned(s + 16);
        const Vec y = loadUnaligned(se - 32), z = loadUnaligned(se - 16);
        storeUnaligned(d, a); storeUnaligned(d + 16, b);
        storeUnaligned(de - 32, y); storeUnaligned(de - 16, z);
    } else if (n <= 96) {
        const Vec a = loadUnaligned(s), b = loadUnaligned(s + 16), c = loadUnaligned(s + 32);
        const Vec x = loadUnaligned(se - 48), y = loadUnaligned(se - 32), z = loadUnaligned(se - 16);
        storeUnaligned(d, a); storeUnaligned(d + 16, b); storeUnaligned(d + 32, c);
        storeUnaligned(de - 48, x); storeUnaligned(de - 32, y); storeUnaligned(de - 16, z);
    } else {
        const Vec a = loadUnaligned(s), b = loadUnaligned(s + 16), c = loadUnaligned(s + 32), e = loadUnaligned(s + 48);
        const Vec w = loadUnaligned(se - 64), x = loadUnaligned(se - 48);
        const Vec y = loadUnaligned(se - 32), z = loadUnaligned(se - 16);
        storeUnaligned(d, a); storeUnaligned(d + 16, b); storeUnaligned(d + 32, c); storeUnaligned(d + 48, e);
        storeUnaligned(de - 64, w); storeUnaligned(de - 48, x);
        storeUnaligned(de - 32, y); storeUnaligned(de - 16, z);
    }
}

// More than 64 bytes that do not overlap: an unaligned head, 64-byte steps of
// four loads then four aligned stores, and the last 64 bytes unaligned.
__attribute__((always_inline)) inline void copySteps64(const u8* s, u8* d, size_t n) {
    const Vec head = loadUnaligned(s);
    const Vec t0 = loadUnaligned(s + n - 64), t1 = loadUnaligned(s + n - 48);
    const Vec t2 = loadUnaligned(s + n - 32), t3 = loadUnaligned(s + n - 16);
    storeUnaligned(d, head);
    u8* q = d + misalignUp(d);
    const u8* p = s + (q - d);
    for (u8* const stop = d + n - 64; q < stop; q += 64, p += 64) {
        const Vec a = loadUnaligned(p), b = loadUnaligned(p + 16), c = loadUnaligned(p + 32), e = loadUnaligned(p + 48);
        storeAligned(q, a); storeAligned(q + 16, b); storeAligned(q + 32, c); storeAligned(q + 48, e);
    }
    storeUnaligned(d + n - 64, t0); storeUnaligned(d + n - 48, t1);
    storeUnaligned(d + n - 32, t2); storeUnaligned(d + n - 16, t3);
}

// The same from the end down, for a destination a little above the source
// modulo 4 KiB: an upward loop's loads, running ahead of its stores, then
// look like reads of the stores in their low 12 address bits and wait for
// them (measured 1.1 to 1.33 times the time at 1 KiB with the destination 13
// to 253 bytes above). The first 64 bytes are loaded first and stored last.
__attribute__((always_inline)) inline void copyStepsDown64(const u8* s, u8* d, size_t n) {
    const Vec h0 = loadUnaligned(s), h1 = loadUnaligned(s + 16), h2 = loadUnaligned(s + 32), h3 = loadUnaligned(s + 48);
    storeUnaligned(d + n - 16, loadUnaligned(s + n - 16));
    u8* q = d + n - misalignDown(d + n);  // the last 16-byte boundary; what lies above it is stored
    const u8* p = s + (q - d);
    for (u8* const stop = d + 64; q > stop; q -= 64, p -= 64) {  // the last step may reach into the first 64
        const Vec e = loadUnaligned(p - 16), c = loadUnaligned(p - 32), b = loadUnaligned(p - 48), a = loadUnaligned(p - 64);
        storeAligned(q - 16, e); storeAligned(q - 32, c); storeAligned(q - 48, b); storeAligned(q - 64, a);
    }
    storeUnaligned(d, h0); storeUnaligned(d + 16, h1); storeUnaligned(d + 32, h2); storeUnaligned(d + 48, h3);
}

// Destination 1 to this many bytes above the source modulo 4 KiB: the vector
// steps go downward.
inline constexpr size_t pageAliasSpan = 256;

// 65 bytes or more that do not overlap, in 64-byte steps, in the direction
// whose loads do not wait on the stores before them.
__attribute__((always_inline)) inline void copySteps(const u8* s, u8* d, size_t n) {
    if (((reinterpret_cast<uintptr_t>(d) - reinterpret_cast<uintptr_t>(s) - 1) & 4095) < pageAliasSpan)
        copyStepsDown64(s, d, n);
    else
        copySteps64(s, d, n);
}

// Upward string copy (the direction flag is clear at every call by the ABI).
// Exact also for overlapping ranges with the destination below the source:
// its result is that of a byte-by-byte loop.
__attribute__((always_inline)) inline void repMovsb(const u8* s, u8* d, size_t n) {
    __asm__ volatile("rep movsb" : "+D"(d), "+S"(s), "+c"(n) : : "memory");
}

// At least 64 bytes with the string copy started at the destination's next
// 64-byte boundary: from there it runs 5 to 8% faster on this core than from
// a 16-byte one. The first 64 bytes go by vectors: stored before the string
// copy when the ranges do not overlap, loaded before and stored after it for
// a move down over its own source.
template <bool apart>
__attribute__((always_inline)) inline void copyRep(const u8* s, u8* d, size_t n) {
    const size_t head = size_t(-reinterpret_cast<uintptr_t>(d)) & 63;
    if (head == 0) {
        repMovsb(s, d, n);
        return;
    }
    const Vec a = loadUnaligned(s), b = loadUnaligned(s + 16), c = loadUnaligned(s + 32), e = loadUnaligned(s + 48);
    if (apart) {
        storeUnaligned(d, a); storeUnaligned(d + 16, b); storeUnaligned(d + 32, c); storeUnaligned(d + 48, e);
        repMovsb(s + head, d + head, n - head);
    } else {
        repMovsb(s + head, d + head, n - head);
        storeUnaligned(d, a); storeUnaligned(d + 16, b); storeUnaligned(d + 32, c); storeUnaligned(d + 48, e);
    }
}

// Overlapping, d below s, n > 128: upward in 64-byte steps (four loads, then
// four aligned stores; the stores only reach source bytes already loaded).
// The first 16 and the last 64 bytes are loaded first and stored last.
__attribute__((always_inline)) inline void moveForwardSteps(const u8* s, u8* d, size_t n) {
    const Vec head = loadUnaligned(s);
    const Vec t0 = loadUnaligned(s + n - 64), t1 = loadUnaligned(s + n - 48);
    const Vec t2 = loadUnaligned(s + n - 32), t3 = loadUnaligned(s + n - 16);
    u8* q = d + misalignUp(d);
    const u8* p = s + (q - d);
    for (u8* const stop = d + n - 64; q < stop; q += 64, p += 64) {
        const Vec a = loadUnaligned(p), b = loadUnaligned(p + 16), c = loadUnaligned(p + 32), e = loadUnaligned(p + 48);
        storeAligned(q, a); storeAligned(q + 16, b); storeAligned(q + 32, c); storeAligned(q + 48, e);
    }
    storeUnaligned(d, head);
    storeUnaligned(d + n - 64, t0); storeUnaligned(d + n - 48, t1);
    storeUnaligned(d + n - 32, t2); storeUnaligned(d + n - 16, t3);
}

// Overlapping, d above s, n > 128: downward in 64-byte steps from the
// highest 16-byte aligned block that ends before the last byte, while the
// block starts above d (four loads, then four aligned stores; each step reads
// only bytes below what the steps before it wrote). The first 64 and the last
// 16 bytes are loaded first and stored last, covering what the steps leave.
__attribute__((always_inline)) inline void moveBackwardSteps(const u8* s, u8* d, size_t n) {
    const Vec h0 = loadUnaligned(s), h1 = loadUnaligned(s + 16), h2 = loadUnaligned(s + 32), h3 = loadUnaligned(s + 48);
    const Vec tail = loadUnaligned(s + n - 16);
    ptrdiff_t i = ptrdiff_t(n - 65 - misalignDown(d + n - 65));  // d + i is 16-byte aligned
    do {
        const u8* p = s + i;
        u8* q = d + i;
        const Vec e = loadUnaligned(p + 48), c = loadUnaligned(p + 32), b = loadUnaligned(p + 16), a = loadUnaligned(p);
        storeAligned(q + 48, e); storeAligned(q + 32, c); storeAligned(q + 16, b); storeAligned(q, a);
        i -= 64;
    } while (i > 0);
    storeUnaligned(d, h0); storeUnaligned(d + 16, h1); storeUnaligned(d + 32, h2); storeUnaligned(d + 48, h3);
    storeUnaligned(d + n - 16, tail);
}

// Upward overlapping moves longer than this and up to overlapStepsTo take the
// 64-byte steps instead of the string copy.
inline constexpr size_t overlapStepsFrom = 2048;
inline constexpr size_t overlapStepsTo = 4608;

// Overlapping ranges, n > 128, with no call. Copy away from the overlap:
// downward when the source lies below. Upward the string copy is exact too,
// and as fast as for ranges apart up to 2 KiB and from about 5 KiB (1.6x the
// 64-byte steps at 64 KiB); in between it slows down over its own source
// (measured 1.1 to 1.3 times the steps' time at 2.5 to 4 KiB, 8 to 256 bytes
// apart), so the steps go there.
__attribute__((always_inline)) inline void moveOverlappingNear(const u8* s, u8* d, size_t n) {
    if (s < d) moveBackwardSteps(s, d, n);
    else if (s > d) {
        if (n > repCopyFrom && (n <= overlapStepsFrom || n > overlapStepsTo)) copyRep<false>(s, d, n);
        else moveForwardSteps(s, d, n);
    }
}

// Forward copy of n bytes, 0 to copyStreamFrom, with no call; the ranges must
// not overlap. Callers that copy several pieces check that each fits first,
// so that they keep nothing in saved registers.
__attribute__((always_inline)) inline void copyNear(const u8* s, u8* d, size_t n) {
    if (n <= 128) moveUpTo128(s, d, n);  // short pieces on the straight path
    else if (n <= repCopyFrom) copySteps(s, d, n);
    else copyRep<true>(s, d, n);
}

// Forward copy of n bytes (0 allowed); the ranges must not overlap.
__attribute__((always_inline)) inline void copyInline(const u8* s, u8* d, size_t n, CacheSizeSource cache) {
    if (n <= copyStreamFrom) copyNear(s, d, n);
    else copyLong(s, d, n, cache);
}

// Copy of n bytes (0 allowed) correct for any overlap; overlapping ranges of
// more than 128 bytes go out of line when `far`, else inline (no call at all).
template <bool far = true>
__attribute__((always_inline)) inline void moveInline(const u8* s, u8* d, size_t n) {
    if (n <= 128) {
        moveUpTo128(s, d, n);
        return;
    }
    const uintptr_t from = reinterpret_cast<uintptr_t>(s), to = reinterpret_cast<uintptr_t>(d);
    if (from + n <= to || to + n <= from) {
        // Apart: a plain copy, but never with cache-bypassing stores.
        if (n <= repCopyFrom) copySteps(s, d, n);
        else copyRep<true>(s, d, n);
        return;
    }
    if (far) moveOverlapping(s, d, n);
    else moveOverlappingNear(s, d, n);
}
// The same with no call on any path, for callers that are leaves otherwise.
__attribute__((always_inline)) inline void moveNear(const u8* s, u8* d, size_t n) { moveInline<false>(s, d, n); }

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
