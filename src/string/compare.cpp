// Comparison and equality of two byte arrays of one common length.
//
// The kernels compare 16 lanes at a time. Inputs up to 256 bytes go straight
// through in 64-byte groups; longer ones read one source with aligned loads
// (the one already aligned, else the second after one unaligned block), 128
// bytes per step. The last group always ends at the last byte, re-reading
// bytes already known to be equal, so no kernel touches a byte outside the
// first len bytes of either source.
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

// AND of the lane equalities of 64 bytes; b is read with aligned loads when Aligned.
template <bool Aligned>
inline __m128i equal64(const u8* a, const u8* b) {
    auto lb = [](const u8* p) { return Aligned ? loada(p) : loadu(p); };
    __m128i e0 = _mm_cmpeq_epi8(loadu(a), lb(b));
    __m128i e1 = _mm_cmpeq_epi8(loadu(a + 16), lb(b + 16));
    __m128i e2 = _mm_cmpeq_epi8(loadu(a + 32), lb(b + 32));
    __m128i e3 = _mm_cmpeq_epi8(loadu(a + 48), lb(b + 48));
    return _mm_and_si128(_mm_and_si128(e0, e1), _mm_and_si128(e2, e3));
}

inline bool allLanes(__m128i e) { return _mm_movemask_epi8(e) == 0xFFFF; }

// Compares 64 bytes; when they differ, true with the difference of the first
// differing pair in *result. The equality masks are kept for locating it.
inline bool differs64(const u8* a, const u8* b, int* result) {
    __m128i e0 = _mm_cmpeq_epi8(loadu(a), loadu(b));
    __m128i e1 = _mm_cmpeq_epi8(loadu(a + 16), loadu(b + 16));
    __m128i e2 = _mm_cmpeq_epi8(loadu(a + 32), loadu(b + 32));
    __m128i e3 = _mm_cmpeq_epi8(loadu(a + 48), loadu(b + 48));
    if (allLanes(_mm_and_si128(_mm_and_si128(e0, e1), _mm_and_si128(e2, e3)))) return false;
    u64 eq = u64(u32(_mm_movemask_epi8(e0))) | u64(u32(_mm_movemask_epi8(e1))) << 16 |
             u64(u32(_mm_movemask_epi8(e2))) << 32 | u64(u32(_mm_movemask_epi8(e3))) << 48;
    *result = byteDiff(a, b, lowestBit64(~eq));
    return true;
}

// Difference at the first differing lane of 64 bytes known to differ. The
// bytes are read again rather than kept, so the loops need no spare registers.
inline int firstDiff64(const u8* a, const u8* b) {
    for (int k = 0; k < 48; k += 16)
        if (u32 m = diffMask(loadu(a + k), loadu(b + k))) return byteDiff(a + k, b + k, lowestBit(m));
    return byteDiff(a + 48, b + 48, lowestBit(diffMask(loadu(a + 48), loadu(b + 48))));
}

}  // namespace

// Scalar reference: the difference of the first differing pair, or 0.
int compareBytesScalar(const u8* a, const u8* b, int len) {
    for (int i = 0; i < len; ++i)
        if (a[i] != b[i]) return int(a[i]) - int(b[i]);
    return 0;
}

namespace {

// More than 64 bytes, b read aligned after one unaligned block.
inline int compareLong(const u8* a, const u8* b, int len) {
    int i = 0;
    if (uintptr_t mis = reinterpret_cast<uintptr_t>(b) & 15) {
        if (u32 m = diffMask(loadu(a), loadu(b))) return byteDiff(a, b, lowestBit(m));
        i = 16 - int(mis);
    }
    for (; i + 128 <= len; i += 128) {
        if (!allLanes(_mm_and_si128(equal64<true>(a + i, b + i), equal64<true>(a + i + 64, b + i + 64)))) {
            if (!allLanes(equal64<true>(a + i, b + i))) return firstDiff64(a + i, b + i);
            return firstDiff64(a + i + 64, b + i + 64);
        }
    }
    if (i + 64 <= len) {
        if (!allLanes(equal64<true>(a + i, b + i))) return firstDiff64(a + i, b + i);
        i += 64;
    }
    if (i == len) return 0;
    // The rest (1 to 63 bytes) inside the last 64, whose earlier bytes are known equal.
    int r;
    return differs64(a + len - 64, b + len - 64, &r) ? r : 0;
}

}  // namespace

// The kernels' bodies, inlined into the exports so that a call costs one
// call; the kernel functions below serve the tests.
__attribute__((always_inline)) inline int compareBody(const u8* a, const u8* b, int len) {
    if (len < 16) return compareShort(a, b, len);
    if (len <= 64) {
        // Blocks at 0, 16, 32 as far as they fit, then the block ending at the end.
        if (u32 m = diffMask(loadu(a), loadu(b))) return byteDiff(a, b, lowestBit(m));
        if (len > 32) {
            if (u32 m = diffMask(loadu(a + 16), loadu(b + 16))) return byteDiff(a + 16, b + 16, lowestBit(m));
            if (len > 48)
                if (u32 m = diffMask(loadu(a + 32), loadu(b + 32))) return byteDiff(a + 32, b + 32, lowestBit(m));
        }
        const int last = len - 16;
        if (u32 m = diffMask(loadu(a + last), loadu(b + last))) return byteDiff(a + last, b + last, lowestBit(m));
        return 0;
    }
    if (len <= 256) {
        // Straight through in 64-byte groups, the last one ending at the end;
        // no alignment step, which would cost more than it saves here.
        int r;
        if (differs64(a, b, &r)) return r;
        if (len > 128) {
            if (differs64(a + 64, b + 64, &r)) return r;
            if (len > 192 && differs64(a + 128, b + 128, &r)) return r;
        }
        const int last = len - 64;
        if (differs64(a + last, b + last, &r)) return r;
        return 0;
    }
    // An aligned first source saves the unaligned start: compare the other
    // way round and turn the sign.
    if ((reinterpret_cast<uintptr_t>(b) & 15) && !(reinterpret_cast<uintptr_t>(a) & 15))
        return -compareLong(b, a, len);
    return compareLong(a, b, len);
}

int equalBytesScalar(const u8* a, const u8* b, int len) {
    for (int i = 0; i < len; ++i)
        if (a[i] != b[i]) return 0;
    return 1;
}

__attribute__((always_inline)) inline int equalBody(const u8* a, const u8* b, int len) {
    if (len < 16) {
        if (len >= 8) return (load64(a) == load64(b)) & (load64(a + len - 8) == load64(b + len - 8));
        for (int i = 0; i < len; ++i)
            if (a[i] != b[i]) return 0;
        return 1;
    }
    if (len <= 64) {
        // First, last and (for more than 32) the two blocks after the first and before the last.
        __m128i e = _mm_and_si128(_mm_cmpeq_epi8(loadu(a), loadu(b)),
                                  _mm_cmpeq_epi8(loadu(a + len - 16), loadu(b + len - 16)));
        if (len > 32)
            e = _mm_and_si128(e, _mm_and_si128(_mm_cmpeq_epi8(loadu(a + 16), loadu(b + 16)),
                                               _mm_cmpeq_epi8(loadu(a + len - 32), loadu(b + len - 32))));
        return _mm_movemask_epi8(e) == 0xFFFF;
    }
    // Equality is symmetric: let an aligned source be the one read aligned.
    if ((reinterpret_cast<uintptr_t>(b) & 15) && !(reinterpret_cast<uintptr_t>(a) & 15)) {
        const u8* t = a;
        a = b;
        b = t;
    }
    int i = 0;
    if (uintptr_t mis = reinterpret_cast<uintptr_t>(b) & 15) {
        if (diffMask(loadu(a), loadu(b))) return 0;
        i = 16 - int(mis);
    }
    for (; i + 128 <= len; i += 128)
        if (!allLanes(_mm_and_si128(equal64<true>(a + i, b + i), equal64<true>(a + i + 64, b + i + 64)))) return 0;
    if (i + 64 <= len) {
        if (!allLanes(equal64<true>(a + i, b + i))) return 0;
        i += 64;
    }
    if (i == len) return 1;
    return allLanes(equal64<false>(a + len - 64, b + len - 64));
}

int compareBytes(const u8* a, const u8* b, int len) { return compareBody(a, b, len); }
int equalBytes(const u8* a, const u8* b, int len) { return equalBody(a, b, len); }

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
    // 64 bytes folded at once; true with *result set when they differ.
    auto folded64 = [&](const u8* pa, const u8* pb, int* result) {
        __m128i f0 = _mm_cmpeq_epi8(fold(loadu(pa)), fold(loadu(pb)));
        __m128i f1 = _mm_cmpeq_epi8(fold(loadu(pa + 16)), fold(loadu(pb + 16)));
        __m128i f2 = _mm_cmpeq_epi8(fold(loadu(pa + 32)), fold(loadu(pb + 32)));
        __m128i f3 = _mm_cmpeq_epi8(fold(loadu(pa + 48)), fold(loadu(pb + 48)));
        __m128i all = _mm_and_si128(_mm_and_si128(f0, f1), _mm_and_si128(f2, f3));
        if (_mm_movemask_epi8(all) == 0xFFFF) return false;
        u64 eq = u64(u32(_mm_movemask_epi8(f0))) | u64(u32(_mm_movemask_epi8(f1))) << 16 |
                 u64(u32(_mm_movemask_epi8(f2))) << 32 | u64(u32(_mm_movemask_epi8(f3))) << 48;
        int k = lowestBit64(~eq);
        *result = finish(pa + (k & ~15), pb + (k & ~15), 1u << (k & 15));
        return true;
    };
    int i = 0;
    if (uintptr_t mis = reinterpret_cast<uintptr_t>(b) & 15) {
        if (u32 m = foldedDiff(loadu(a), loadu(b))) return finish(a, b, m);
        i = 16 - int(mis);
    }
    // Steps are compared raw first, as fast as the plain compare; only a step
    // with a raw difference is read again and folded.
    for (; i + 64 <= len; i += 64) {
        __m128i e0 = _mm_cmpeq_epi8(loadu(a + i), loada(b + i));
        __m128i e1 = _mm_cmpeq_epi8(loadu(a + i + 16), loada(b + i + 16));
        __m128i e2 = _mm_cmpeq_epi8(loadu(a + i + 32), loada(b + i + 32));
        __m128i e3 = _mm_cmpeq_epi8(loadu(a + i + 48), loada(b + i + 48));
        __m128i all = _mm_and_si128(_mm_and_si128(e0, e1), _mm_and_si128(e2, e3));
        int result;
        if (_mm_movemask_epi8(all) != 0xFFFF && folded64(a + i, b + i, &result)) return result;
    }
    for (; i + 16 <= len; i += 16) {
        __m128i x = loadu(a + i), y = loada(b + i);
        if (diffMask(x, y))
            if (u32 m = foldedDiff(x, y)) return finish(a + i, b + i, m);
    }
    if (i == len) return 0;
    const int last = len - 16;
    if (u32 m = foldedDiff(loadu(a + last), loadu(b + last))) return finish(a + last, b + last, m);
    return 0;
}

}  // namespace zun

using zun::u8;

ZunStatus zunsCompare_8u(const uint8_t* pSrc1, const uint8_t* pSrc2, int len, int* pResult) {
    if (!pSrc1 || !pSrc2 || !pResult) return zunStsNullPtr;
    if (len < 0) return zunStsBadLength;
    *pResult = zun::compareBody(pSrc1, pSrc2, len);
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
    *pResult = zun::equalBody(pSrc1, pSrc2, len);
    return zunStsOk;
}
