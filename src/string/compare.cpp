// Comparison and equality of two byte arrays of one common length.
//
// The kernels compare 16 lanes at a time and align the second source so that
// its blocks are read with aligned loads; the first source is read unaligned.
// Inputs of 16 bytes or more finish with one block that ends at the last byte
// (re-reading bytes already known to be equal), so no kernel ever touches a
// byte outside the first len bytes of either source.
#include "core/base.h"
#include "core/bits.h"
#include "string/compare.h"
#include "string/range_fold.h"

#include <emmintrin.h>

namespace zun {
namespace {

inline __m128i loadu(const u8* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline __m128i loada(const u8* p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p)); }

inline u64 load64(const u8* p) {
    u64 v;
    __builtin_memcpy(&v, p, 8);
    return v;
}

// Mask of lanes that differ (bit i set when lane i differs).
inline u32 diffMask(__m128i a, __m128i b) {
    return ~static_cast<u32>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b))) & 0xFFFFu;
}

inline int byteDiff(const u8* a, const u8* b, int i) { return int(a[i]) - int(b[i]); }

// Fewer than 16 bytes: one 8-byte step, then byte by byte.
int compareShort(const u8* a, const u8* b, int len) {
    if (len >= 8) {
        u64 x = load64(a) ^ load64(b);
        if (x) return byteDiff(a, b, lowestBit64(x) >> 3);
        a += 8;
        b += 8;
        len -= 8;
    }
    for (int i = 0; i < len; ++i) {
        int d = byteDiff(a, b, i);
        if (d) return d;
    }
    return 0;
}

}  // namespace

// Scalar reference: the difference of the first differing pair, or 0.
int compareBytesScalar(const u8* a, const u8* b, int len) {
    for (int i = 0; i < len; ++i)
        if (a[i] != b[i]) return int(a[i]) - int(b[i]);
    return 0;
}

int compareBytes(const u8* a, const u8* b, int len) {
    if (len < 16) return compareShort(a, b, len);
    const u8* const lastA = a + len - 16;
    const u8* const lastB = b + len - 16;
    if (reinterpret_cast<uintptr_t>(b) & 15) {
        if (u32 m = diffMask(loadu(a), loadu(b))) return byteDiff(a, b, lowestBit(m));
        int skip = 16 - int(reinterpret_cast<uintptr_t>(b) & 15);
        a += skip;
        b += skip;
        len -= skip;
    }
    while (len >= 64) {
        __m128i e0 = _mm_cmpeq_epi8(loadu(a), loada(b));
        __m128i e1 = _mm_cmpeq_epi8(loadu(a + 16), loada(b + 16));
        __m128i e2 = _mm_cmpeq_epi8(loadu(a + 32), loada(b + 32));
        __m128i e3 = _mm_cmpeq_epi8(loadu(a + 48), loada(b + 48));
        __m128i all = _mm_and_si128(_mm_and_si128(e0, e1), _mm_and_si128(e2, e3));
        if (_mm_movemask_epi8(all) != 0xFFFF) {
            // The first block with a difference decides.
            u32 m0 = ~u32(_mm_movemask_epi8(e0)) & 0xFFFFu;
            u32 m1 = ~u32(_mm_movemask_epi8(e1)) & 0xFFFFu;
            u32 m2 = ~u32(_mm_movemask_epi8(e2)) & 0xFFFFu;
            u32 m3 = ~u32(_mm_movemask_epi8(e3)) & 0xFFFFu;
            u64 m = u64(m0) | (u64(m1) << 16) | (u64(m2) << 32) | (u64(m3) << 48);
            return byteDiff(a, b, lowestBit64(m));
        }
        a += 64;
        b += 64;
        len -= 64;
    }
    while (len >= 16) {
        if (u32 m = diffMask(loadu(a), loada(b))) return byteDiff(a, b, lowestBit(m));
        a += 16;
        b += 16;
        len -= 16;
    }
    if (len == 0) return 0;
    if (u32 m = diffMask(loadu(lastA), loadu(lastB))) return byteDiff(lastA, lastB, lowestBit(m));
    return 0;
}

int equalBytesScalar(const u8* a, const u8* b, int len) {
    for (int i = 0; i < len; ++i)
        if (a[i] != b[i]) return 0;
    return 1;
}

int equalBytes(const u8* a, const u8* b, int len) {
    if (len < 16) {
        if (len >= 8) {
            if (load64(a) != load64(b)) return 0;
            return load64(a + len - 8) == load64(b + len - 8);
        }
        for (int i = 0; i < len; ++i)
            if (a[i] != b[i]) return 0;
        return 1;
    }
    // Equality is symmetric: let the aligned source be the one read aligned.
    if ((reinterpret_cast<uintptr_t>(b) & 15) && !(reinterpret_cast<uintptr_t>(a) & 15)) {
        const u8* t = a;
        a = b;
        b = t;
    }
    const u8* const lastA = a + len - 16;
    const u8* const lastB = b + len - 16;
    if (reinterpret_cast<uintptr_t>(b) & 15) {
        if (diffMask(loadu(a), loadu(b))) return 0;
        int skip = 16 - int(reinterpret_cast<uintptr_t>(b) & 15);
        a += skip;
        b += skip;
        len -= skip;
    }
    while (len >= 64) {
        __m128i e0 = _mm_cmpeq_epi8(loadu(a), loada(b));
        __m128i e1 = _mm_cmpeq_epi8(loadu(a + 16), loada(b + 16));
        __m128i e2 = _mm_cmpeq_epi8(loadu(a + 32), loada(b + 32));
        __m128i e3 = _mm_cmpeq_epi8(loadu(a + 48), loada(b + 48));
        __m128i all = _mm_and_si128(_mm_and_si128(e0, e1), _mm_and_si128(e2, e3));
        if (_mm_movemask_epi8(all) != 0xFFFF) return 0;
        a += 64;
        b += 64;
        len -= 64;
    }
    while (len >= 16) {
        if (diffMask(loadu(a), loada(b))) return 0;
        a += 16;
        b += 16;
        len -= 16;
    }
    if (len == 0) return 1;
    return diffMask(loadu(lastA), loadu(lastB)) == 0;
}

namespace {

// Up to 16 bytes into lane 0 upward, lanes beyond len zero; reads only p[0..len-1].
inline __m128i gather(const u8* p, int len) {
    u64 lo = 0, hi = 0;
    int i = 0;
    if (len >= 8) {
        lo = load64(p);
        i = 8;
    }
    u64 part = 0;
    int n = len - i;
    const u8* q = p + i;
    if (n >= 4) {
        u32 w;
        __builtin_memcpy(&w, q, 4);
        part = w;
        for (int k = 4; k < n; ++k) part |= u64(q[k]) << (8 * k);
    } else {
        for (int k = 0; k < n; ++k) part |= u64(q[k]) << (8 * k);
    }
    if (i == 0)
        lo = part;
    else
        hi = part;
    return _mm_set_epi64x(static_cast<long long>(hi), static_cast<long long>(lo));
}

}  // namespace

// Scalar reference of the folded compare. delta is added in 32-bit arithmetic
// for the final difference, as the vector kernel does.
int compareFoldedScalar(const u8* a, const u8* b, int len, u8 lo, u8 hi, int delta) {
    for (int i = 0; i < len; ++i) {
        int x = a[i], y = b[i];
        if (x >= lo && x <= hi) x += delta;
        if (y >= lo && y <= hi) y += delta;
        if (u8(x) != u8(y)) return x - y;
    }
    return 0;
}

int compareFolded(const u8* a, const u8* b, int len, u8 lo, u8 hi, int delta) {
    if (len == 0) return 0;
    const RangeFold fold(lo, hi, u8(delta));
    // Lanes are equal after folding: zero lanes of a short gather fold alike.
    auto foldedDiff = [&](__m128i x, __m128i y) { return diffMask(fold(x), fold(y)); };
    auto finish = [&](const u8* pa, const u8* pb, u32 m) {
        int i = lowestBit(m);
        int x = pa[i], y = pb[i];
        if (x >= lo && x <= hi) x += delta;
        if (y >= lo && y <= hi) y += delta;
        return x - y;
    };
    if (len <= 16) {
        if (u32 m = foldedDiff(gather(a, len), gather(b, len))) return finish(a, b, m);
        return 0;
    }
    const u8* const lastA = a + len - 16;
    const u8* const lastB = b + len - 16;
    if (reinterpret_cast<uintptr_t>(b) & 15) {
        if (u32 m = foldedDiff(loadu(a), loadu(b))) return finish(a, b, m);
        int skip = 16 - int(reinterpret_cast<uintptr_t>(b) & 15);
        a += skip;
        b += skip;
        len -= skip;
    }
    // Blocks are compared raw first; only a block with a raw difference is folded.
    while (len >= 64) {
        __m128i a0 = loadu(a), a1 = loadu(a + 16), a2 = loadu(a + 32), a3 = loadu(a + 48);
        __m128i b0 = loada(b), b1 = loada(b + 16), b2 = loada(b + 32), b3 = loada(b + 48);
        __m128i all = _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(a0, b0), _mm_cmpeq_epi8(a1, b1)),
                                    _mm_and_si128(_mm_cmpeq_epi8(a2, b2), _mm_cmpeq_epi8(a3, b3)));
        if (_mm_movemask_epi8(all) != 0xFFFF) {
            if (u32 m = foldedDiff(a0, b0)) return finish(a, b, m);
            if (u32 m = foldedDiff(a1, b1)) return finish(a + 16, b + 16, m);
            if (u32 m = foldedDiff(a2, b2)) return finish(a + 32, b + 32, m);
            if (u32 m = foldedDiff(a3, b3)) return finish(a + 48, b + 48, m);
        }
        a += 64;
        b += 64;
        len -= 64;
    }
    while (len >= 16) {
        __m128i x = loadu(a), y = loada(b);
        if (diffMask(x, y))
            if (u32 m = foldedDiff(x, y)) return finish(a, b, m);
        a += 16;
        b += 16;
        len -= 16;
    }
    if (len == 0) return 0;
    if (u32 m = foldedDiff(loadu(lastA), loadu(lastB))) return finish(lastA, lastB, m);
    return 0;
}

}  // namespace zun

using zun::u8;

ZunStatus zunsCompare_8u(const uint8_t* pSrc1, const uint8_t* pSrc2, int len, int* pResult) {
    if (!pSrc1 || !pSrc2 || !pResult) return zunStsNullPtr;
    if (len < 0) return zunStsBadLength;
    *pResult = zun::compareBytes(pSrc1, pSrc2, len);
    return zunStsOk;
}

ZunStatus zunsCompareIgnoreCaseLatin_8u(const uint8_t* pSrc1, const uint8_t* pSrc2, int len, int* pResult) {
    if (!pSrc1 || !pSrc2 || !pResult) return zunStsNullPtr;
    if (len < 0) return zunStsBadLength;
    *pResult = zun::compareFolded(pSrc1, pSrc2, len, 0x41, 0x5A, 32);
    return zunStsOk;
}

ZunStatus zunsEqual_8u(const uint8_t* pSrc1, const uint8_t* pSrc2, int len, int* pResult) {
    if (!pSrc1 || !pSrc2 || !pResult) return zunStsNullPtr;
    if (len < 0) return zunStsBadLength;
    *pResult = zun::equalBytes(pSrc1, pSrc2, len);
    return zunStsOk;
}
