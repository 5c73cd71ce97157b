// The byte-set search as it was before the nibble tables (broadcast compares
// for one to nine set bytes, a 256-entry flag table above), kept in the
// benchmark as the baseline the reverse search is measured against, compiled
// into the same binary with the same optimisation (it needs only SSE2) and
// reached through one call that is never inlined, like an export.
#pragma once

#include <cstdint>

#include <emmintrin.h>

namespace before {

using u8 = uint8_t;
using u32 = uint32_t;

inline __m128i loadu(const u8* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline int lowestBit(u32 x) { return __builtin_ctz(x); }
// The argument must not be zero, because __builtin_clz is undefined there; callers test the mask
// first. A mask of 0x90 has 24 leading zeros and gives 31 - 24 = 7.
inline int highestBit(u32 x) { return 31 - __builtin_clz(x); }

// Walks down from the end, so the first hit is the last index. It serves sources under 16 bytes,
// where a vector load would run past the end.
inline int findAnyRevLoop(const u8* pSrc, int srcLen, const u8* pAnyOf, int anyOfLen) {
    for (int i = srcLen - 1; i >= 0; --i)
        for (int k = 0; k < anyOfLen; ++k)
            if (pSrc[i] == pAnyOf[k]) return i;
    return -1;
}

template <int N>
struct SetVectors {
    __m128i v[N];
    explicit SetVectors(const u8* pAnyOf) {
        for (int k = 0; k < N; ++k) v[k] = _mm_set1_epi8(char(pAnyOf[k]));
    }
    // Bit i of the result is set when byte i of the block equals some set byte, so the highest set
    // bit marks the last member in the block.
    u32 members(__m128i block) const {
        __m128i m = _mm_cmpeq_epi8(block, v[0]);
        for (int k = 1; k < N; ++k) m = _mm_or_si128(m, _mm_cmpeq_epi8(block, v[k]));
        return u32(_mm_movemask_epi8(m));
    }
};

template <int N>
int findAnyRevBlocks(const u8* pSrc, int srcLen, const u8* pAnyOf) {
    const SetVectors<N> set(pAnyOf);
    // Whole blocks are taken from the end down to rest, which leaves the first rest bytes. With
    // srcLen 53, rest is 5: the pair loop covers 21..52, the single block 5..20, and the final
    // load 0..15.
    const int rest = srcLen & 15;
    int end = srcLen;
    for (; end - 32 >= rest; end -= 32) {
        u32 m1 = set.members(loadu(pSrc + end - 16));
        u32 m0 = set.members(loadu(pSrc + end - 32));
        // m1 covers the higher addresses, so it decides whenever it is not zero.
        if (m0 | m1) return m1 ? end - 16 + highestBit(m1) : end - 32 + highestBit(m0);
    }
    if (end - 16 >= rest) {
        if (u32 m = set.members(loadu(pSrc + end - 16))) return end - 16 + highestBit(m);
    }
    if (rest) {
        // This load overlaps bytes already searched without a hit, so any bit found lies below
        // rest. It needs srcLen >= 16.
        if (u32 m = set.members(loadu(pSrc))) return highestBit(m);
    }
    return -1;
}

struct alignas(16) FlagTable {
    u8 flag[256];
    FlagTable(const u8* pAnyOf, int anyOfLen) {
        const __m128i zero = _mm_setzero_si128();
        // The aligned store relies on the alignas(16) of the struct.
        for (int k = 0; k < 256; k += 16) _mm_store_si128(reinterpret_cast<__m128i*>(flag + k), zero);
        int k = 0;
        for (; k + 2 <= anyOfLen; k += 2) {
            flag[pAnyOf[k]] = 1;
            flag[pAnyOf[k + 1]] = 1;
        }
        if (k < anyOfLen) flag[pAnyOf[k]] = 1;
    }
};

inline int findAnyRevTable(const u8* pSrc, int srcLen, const u8* pAnyOf, int anyOfLen) {
    const FlagTable t(pAnyOf, anyOfLen);
    int i = srcLen;
    // Leaves i unchanged on a hit, so the byte loop below finds which of the four it was;
    // otherwise 0 to 3 bytes remain for it.
    for (; i >= 4; i -= 4) {
        if (t.flag[pSrc[i - 1]] | t.flag[pSrc[i - 2]] | t.flag[pSrc[i - 3]] | t.flag[pSrc[i - 4]]) break;
    }
    for (--i; i >= 0; --i)
        if (t.flag[pSrc[i]]) return i;
    return -1;
}

inline int findAnyRev(const u8* pSrc, int srcLen, const u8* pAnyOf, int anyOfLen) {
    if (srcLen == 0 || anyOfLen == 0) return -1;
    if (srcLen < 16) return findAnyRevLoop(pSrc, srcLen, pAnyOf, anyOfLen);
    switch (anyOfLen) {
    case 1: return findAnyRevBlocks<1>(pSrc, srcLen, pAnyOf);
    case 2: return findAnyRevBlocks<2>(pSrc, srcLen, pAnyOf);
    case 3: return findAnyRevBlocks<3>(pSrc, srcLen, pAnyOf);
    case 4: return findAnyRevBlocks<4>(pSrc, srcLen, pAnyOf);
    case 5: return findAnyRevBlocks<5>(pSrc, srcLen, pAnyOf);
    case 6: return findAnyRevBlocks<6>(pSrc, srcLen, pAnyOf);
    case 7: return findAnyRevBlocks<7>(pSrc, srcLen, pAnyOf);
    case 8: return findAnyRevBlocks<8>(pSrc, srcLen, pAnyOf);
    case 9: return findAnyRevBlocks<9>(pSrc, srcLen, pAnyOf);
    default: return findAnyRevTable(pSrc, srcLen, pAnyOf, anyOfLen);
    }
}

// The export's checks and call, out of line.
__attribute__((noinline)) inline int findRevCAny(const u8* pSrc, int srcLen, const u8* pAnyOf, int anyOfLen, int* pIndex) {
    // Both checks return before *pIndex is written, so a rejected call leaves the caller's value
    // as it was.
    if (!pSrc || !pAnyOf || !pIndex) return -8;
    if (srcLen < 0 || anyOfLen < 0) return -15;
    *pIndex = findAnyRev(pSrc, srcLen, pAnyOf, anyOfLen);
    return 0;
}

}  // namespace before
