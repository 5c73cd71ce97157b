// Shift-XOR hash: h = (h << 1) ^ c from 0, over bytes or 16-bit units.
//
// Element i of n ends up shifted left by n - 1 - i bits, so nothing before the
// last 32 elements survives in a 32-bit result. The kernels read only the last
// 32 elements, which makes their cost the same for every length from 32 up.
#include "core/base.h"

#include <emmintrin.h>

namespace zun {
namespace {

// The plain recurrence over a run of N elements.
template <int N, typename T>
inline u32 shiftXorRun(const T* p) {
    u32 h = 0;
    for (int i = 0; i < N; ++i) h = (h << 1) ^ p[i];
    return h;
}

// A piece of M elements as two independent half runs joined by a shift,
// appended to the hash of what came before it.
template <int M, typename T>
inline u32 appendPiece(u32 h, const T* p) {
    const u32 a = shiftXorRun<M / 2>(p);
    const u32 b = shiftXorRun<M / 2>(p + M / 2);
    return (h << M) ^ (a << (M / 2)) ^ b;
}

// Fewer than 32 elements: pieces of 1, 2, 4, 8 and 16 as the length's bits
// demand, in order.
template <typename T>
u32 shiftXorShort(const T* p, int n) {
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

// 32 bytes in order (the last of `second` nearest the end): lane j of eight
// 32-bit lanes holds the bytes 7 - j, 15 - j, 23 - j and 31 - j from the end
// (nearest in the low byte), so the hash is the XOR of lane j shifted left by
// 7 - j, folded in three halving steps.
inline u32 shiftXorOf32(__m128i first, __m128i second) {
    const __m128i near = _mm_unpacklo_epi8(_mm_srli_si128(second, 8), second);  // bytes 7 - j, 15 - j
    const __m128i far = _mm_unpacklo_epi8(_mm_srli_si128(first, 8), first);     // bytes 23 - j, 31 - j
    const __m128i lanes03 = _mm_unpacklo_epi16(near, far);
    const __m128i lanes47 = _mm_unpackhi_epi16(near, far);
    const __m128i four = _mm_xor_si128(_mm_slli_epi32(lanes03, 4), lanes47);
    const __m128i two = _mm_xor_si128(_mm_slli_epi32(four, 2), _mm_srli_si128(four, 8));
    const __m128i one = _mm_xor_si128(_mm_slli_epi32(two, 1), _mm_srli_si128(two, 4));
    return u32(_mm_cvtsi128_si32(one));
}

inline __m128i loadVector(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }

// The last 32 units. A unit is its low byte XOR its high byte shifted left by
// 8, and the hash is linear, so it is the hash of the 32 low bytes XOR that of
// the 32 high bytes shifted left by 8.
u32 shiftXorLast32Units(const u16* end) {
    const __m128i x0 = loadVector(end - 32), x1 = loadVector(end - 24);
    const __m128i x2 = loadVector(end - 16), x3 = loadVector(end - 8);
    const __m128i lowByte = _mm_set1_epi16(0xFF);
    const __m128i lowFirst = _mm_packus_epi16(_mm_and_si128(x0, lowByte), _mm_and_si128(x1, lowByte));
    const __m128i lowSecond = _mm_packus_epi16(_mm_and_si128(x2, lowByte), _mm_and_si128(x3, lowByte));
    const __m128i highFirst = _mm_packus_epi16(_mm_srli_epi16(x0, 8), _mm_srli_epi16(x1, 8));
    const __m128i highSecond = _mm_packus_epi16(_mm_srli_epi16(x2, 8), _mm_srli_epi16(x3, 8));
    return shiftXorOf32(lowFirst, lowSecond) ^ shiftXorOf32(highFirst, highSecond) << 8;
}

}  // namespace

static u32 hashShiftXor8(const u8* p, int n) {
    return n < 32 ? shiftXorShort(p, n) : shiftXorOf32(loadVector(p + n - 32), loadVector(p + n - 16));
}

// Units are at most 16 bits wide, so the same 32-element window decides.
static u32 hashShiftXor16(const u16* p, int n) {
    return n < 32 ? shiftXorShort(p, n) : shiftXorLast32Units(p + n);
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
