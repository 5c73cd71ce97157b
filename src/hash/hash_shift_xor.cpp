// Shift-XOR hash: h = (h << 1) ^ c from 0, over bytes or 16-bit units.
//
// Element i of n ends up shifted left by n - 1 - i bits, so nothing before the
// last 32 elements survives in a 32-bit result. The byte kernel reads only the
// last 32 bytes, which makes its cost the same for every length from 32 up.
#include "core/base.h"

#include <emmintrin.h>

namespace zun {
namespace {

// The plain recurrence over a run of N bytes.
template <int N>
inline u32 shiftXorRun(const u8* p) {
    u32 h = 0;
    for (int i = 0; i < N; ++i) h = (h << 1) ^ p[i];
    return h;
}

// A piece of M bytes as two independent half runs joined by a shift, appended
// to the hash of what came before it.
template <int M>
inline u32 appendPiece(u32 h, const u8* p) {
    const u32 a = shiftXorRun<M / 2>(p);
    const u32 b = shiftXorRun<M / 2>(p + M / 2);
    return (h << M) ^ (a << (M / 2)) ^ b;
}

// Fewer than 32 bytes: pieces of 1, 2, 4, 8 and 16 bytes as the length's bits
// demand, in order.
u32 shiftXorShort(const u8* p, int n) {
    u32 h = 0;
    if (n & 1) h = *p++;
    if (n & 2) {
        h = (h << 2) ^ (u32(p[0]) << 1) ^ p[1];
        p += 2;
    }
    if (n & 4) {
        h = appendPiece<4>(h, p);
        p += 4;
    }
    if (n & 8) {
        h = appendPiece<8>(h, p);
        p += 8;
    }
    if (n & 16) h = appendPiece<16>(h, p);
    return h;
}

// The last 32 bytes: lane j of eight 32-bit lanes holds the bytes 7 - j, 15 - j,
// 23 - j and 31 - j from the end (nearest in the low byte), so the hash is the
// XOR of lane j shifted left by 7 - j, folded in three halving steps.
u32 shiftXorLast32(const u8* end) {
    const __m128i w0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(end - 32));
    const __m128i w1 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(end - 24));
    const __m128i w2 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(end - 16));
    const __m128i w3 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(end - 8));
    const __m128i near = _mm_unpacklo_epi8(w3, w2);  // w3[j], w2[j] pairs
    const __m128i far = _mm_unpacklo_epi8(w1, w0);   // w1[j], w0[j] pairs
    const __m128i lanes03 = _mm_unpacklo_epi16(near, far);
    const __m128i lanes47 = _mm_unpackhi_epi16(near, far);
    const __m128i four = _mm_xor_si128(_mm_slli_epi32(lanes03, 4), lanes47);
    const __m128i two = _mm_xor_si128(_mm_slli_epi32(four, 2), _mm_srli_si128(four, 8));
    const __m128i one = _mm_xor_si128(_mm_slli_epi32(two, 1), _mm_srli_si128(two, 4));
    return u32(_mm_cvtsi128_si32(one));
}

}  // namespace

u32 hashShiftXor8(const u8* p, int n) {
    return n < 32 ? shiftXorShort(p, n) : shiftXorLast32(p + n);
}

// Units are at most 16 bits wide, so the same 32-element window decides.
u32 hashShiftXor16(const u16* p, int n) {
    int i = n > 32 ? n - 32 : 0;
    u32 h = 0;
    for (; i < n; ++i) h = (h << 1) ^ p[i];
    return h;
}

}  // namespace zun

ZunStatus zunsHash_8u32u(const uint8_t* pSrc, int len, uint32_t* pHash) {
    if (!pSrc || !pHash) return zunStsNullPtr;
    if (len < 0) return zunStsBadLength;
    *pHash = zun::hashShiftXor8(pSrc, len);
    return zunStsOk;
}

ZunStatus zunsHash_16u32u(const uint16_t* pSrc, int len, uint32_t* pHash) {
    if (!pSrc || !pHash) return zunStsNullPtr;
    if (len < 0) return zunStsBadLength;
    *pHash = zun::hashShiftXor16(pSrc, len);
    return zunStsOk;
}
