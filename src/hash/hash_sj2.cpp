// SJ2 hash: h = h * 31 + c from 0, over bytes or 16-bit units.
//
// The recurrence is linear: a block of k elements adds its own weighted sum
// (element i weighted 31^(k-1-i)) to h * 31^k. The vector kernels form that sum
// for 16 bytes or 8 units with multiply-adds, leaving one scalar multiply and
// add per block on the dependency chain. All arithmetic is modulo 2^32.
#include "core/base.h"

#include <emmintrin.h>

namespace zun {
namespace {

constexpr u32 pow31(int k) {
    u32 r = 1;
    while (k-- > 0) r *= 31;
    return r;
}

// The plain recurrence; also the tail of the kernels.
template <typename T>
u32 sj2Scalar(u32 h, const T* p, int n) {
    int i = 0;
    for (; i + 2 <= n; i += 2) h = (h * 31 + p[i]) * 31 + p[i + 1];
    if (i < n) h = h * 31 + p[i];
    return h;
}

// Four 32-bit lanes v0..v3 to v0*w0 + v1*w1 + v2*w2 + v3*w3. SSE2 has no 32-bit
// lane multiply, so the even and odd lanes go through the 32x32->64 one.
inline u32 weightedSum4(__m128i v, __m128i weightsEven, __m128i weightsOdd) {
    const __m128i even = _mm_mul_epu32(v, weightsEven);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(v, 32), weightsOdd);
    const __m128i s = _mm_add_epi32(even, odd);
    return u32(_mm_cvtsi128_si32(_mm_add_epi32(s, _mm_srli_si128(s, 8))));
}

}  // namespace

static u32 hashSj2_8(const u8* p, int n) {
    // Pairs weighted (31, 1) stay below 2^13 and quads, as pairs weighted
    // (961, 1), below 2^23, so both multiply-add steps are exact in their lanes.
    // The first element of a pair sits in the low half of its 32-bit lane.
    const __m128i zero = _mm_setzero_si128();
    const __m128i pairWeights = _mm_set1_epi32(1 << 16 | 31);
    const __m128i quadWeights = _mm_set1_epi32(1 << 16 | 961);
    const __m128i even = _mm_set_epi32(0, int(pow31(4)), 0, int(pow31(12)));
    const __m128i odd = _mm_set_epi32(0, 1, 0, int(pow31(8)));
    constexpr u32 kBlock = pow31(16);
    u32 h = 0;
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i lo = _mm_madd_epi16(_mm_unpacklo_epi8(x, zero), pairWeights);
        const __m128i hi = _mm_madd_epi16(_mm_unpackhi_epi8(x, zero), pairWeights);
        const __m128i quads = _mm_madd_epi16(_mm_packs_epi32(lo, hi), quadWeights);
        h = h * kBlock + weightedSum4(quads, even, odd);
    }
    return sj2Scalar(h, p + i, n - i);
}

static u32 hashSj2_16(const u16* p, int n) {
    // Units are biased by -0x8000 to fit the signed multiply-add; each pair
    // then lacks 0x8000 * (31 + 1), added back in 32-bit lanes.
    const __m128i bias = _mm_set1_epi16(int16_t(0x8000));
    const __m128i pairWeights = _mm_set1_epi32(1 << 16 | 31);
    const __m128i pairBias = _mm_set1_epi32(0x8000 * 32);
    const __m128i even = _mm_set_epi32(0, int(pow31(2)), 0, int(pow31(6)));
    const __m128i odd = _mm_set_epi32(0, 1, 0, int(pow31(4)));
    constexpr u32 kBlock = pow31(8);
    u32 h = 0;
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i pairs = _mm_add_epi32(_mm_madd_epi16(_mm_xor_si128(x, bias), pairWeights), pairBias);
        h = h * kBlock + weightedSum4(pairs, even, odd);
    }
    return sj2Scalar(h, p + i, n - i);
}

}  // namespace zun

// The hash is formed in a register and stored once, so *pHash never holds a
// partial value (which would also change the input if pHash pointed into it).
ZunStatus zunsHashSJ2_8u32u(const uint8_t* pSrc, int len, uint32_t* pHash) {
    if (!pSrc || !pHash) return zunStsNullPtr;
    if (len < 0) return zunStsBadLength;
    *pHash = zun::hashSj2_8(pSrc, len);
    return zunStsOk;
}

ZunStatus zunsHashSJ2_16u32u(const uint16_t* pSrc, int len, uint32_t* pHash) {
    if (!pSrc || !pHash) return zunStsNullPtr;
    if (len < 0) return zunStsBadLength;
    *pHash = zun::hashSj2_16(pSrc, len);
    return zunStsOk;
}
