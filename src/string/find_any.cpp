// Search for the first or last byte of a string that belongs to a set.
//
// The method follows the sizes: short sources go through a plain double loop;
// sets of one to nine bytes are broadcast into that many vectors and every
// 16-byte block is compared with each; larger sets are turned into a 256-entry
// flag table, one lookup per source byte. All methods give the same index.
#include "core/base.h"
#include "core/bits.h"
#include "string/find_any.h"

#include <emmintrin.h>

namespace zun {
namespace {

inline __m128i loadu(const u8* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

int findAnyLoop(const u8* pSrc, int srcLen, const u8* pAnyOf, int anyOfLen) {
    for (int i = 0; i < srcLen; ++i)
        for (int k = 0; k < anyOfLen; ++k)
            if (pSrc[i] == pAnyOf[k]) return i;
    return -1;
}

int findAnyRevLoop(const u8* pSrc, int srcLen, const u8* pAnyOf, int anyOfLen) {
    for (int i = srcLen - 1; i >= 0; --i)
        for (int k = 0; k < anyOfLen; ++k)
            if (pSrc[i] == pAnyOf[k]) return i;
    return -1;
}

// N set bytes, each broadcast into its own vector.
template <int N>
struct SetVectors {
    __m128i v[N];
    explicit SetVectors(const u8* pAnyOf) {
        for (int k = 0; k < N; ++k) v[k] = _mm_set1_epi8(char(pAnyOf[k]));
    }
    u32 members(__m128i block) const {
        __m128i m = _mm_cmpeq_epi8(block, v[0]);
        for (int k = 1; k < N; ++k) m = _mm_or_si128(m, _mm_cmpeq_epi8(block, v[k]));
        return u32(_mm_movemask_epi8(m));
    }
};

// srcLen >= 16. The bytes after the whole blocks are covered by one block
// ending at the last byte; its lanes before them are known not to match.
template <int N>
int findAnyBlocks(const u8* pSrc, int srcLen, const u8* pAnyOf) {
    const SetVectors<N> set(pAnyOf);
    const int whole = srcLen & ~15;
    int i = 0;
    for (; i + 32 <= whole; i += 32) {
        u32 m0 = set.members(loadu(pSrc + i));
        u32 m1 = set.members(loadu(pSrc + i + 16));
        if (m0 | m1) return m0 ? i + lowestBit(m0) : i + 16 + lowestBit(m1);
    }
    if (i < whole) {
        if (u32 m = set.members(loadu(pSrc + i))) return i + lowestBit(m);
    }
    if (whole < srcLen) {
        int last = srcLen - 16;
        if (u32 m = set.members(loadu(pSrc + last))) return last + lowestBit(m);
    }
    return -1;
}

template <int N>
int findAnyRevBlocks(const u8* pSrc, int srcLen, const u8* pAnyOf) {
    const SetVectors<N> set(pAnyOf);
    const int rest = srcLen & 15;
    int end = srcLen;  // blocks end here and run downward
    for (; end - 32 >= rest; end -= 32) {
        u32 m1 = set.members(loadu(pSrc + end - 16));
        u32 m0 = set.members(loadu(pSrc + end - 32));
        if (m0 | m1) return m1 ? end - 16 + highestBit(m1) : end - 32 + highestBit(m0);
    }
    if (end - 16 >= rest) {
        if (u32 m = set.members(loadu(pSrc + end - 16))) return end - 16 + highestBit(m);
    }
    if (rest) {
        if (u32 m = set.members(loadu(pSrc))) return highestBit(m);
    }
    return -1;
}

struct alignas(16) FlagTable {
    u8 flag[256];
    FlagTable(const u8* pAnyOf, int anyOfLen) {
        const __m128i zero = _mm_setzero_si128();
        for (int k = 0; k < 256; k += 16) _mm_store_si128(reinterpret_cast<__m128i*>(flag + k), zero);
        int k = 0;
        for (; k + 2 <= anyOfLen; k += 2) {
            flag[pAnyOf[k]] = 1;
            flag[pAnyOf[k + 1]] = 1;
        }
        if (k < anyOfLen) flag[pAnyOf[k]] = 1;
    }
};

int findAnyTable(const u8* pSrc, int srcLen, const u8* pAnyOf, int anyOfLen) {
    const FlagTable t(pAnyOf, anyOfLen);
    int i = 0;
    for (; i + 4 <= srcLen; i += 4) {
        if (t.flag[pSrc[i]] | t.flag[pSrc[i + 1]] | t.flag[pSrc[i + 2]] | t.flag[pSrc[i + 3]]) break;
    }
    for (; i < srcLen; ++i)
        if (t.flag[pSrc[i]]) return i;
    return -1;
}

int findAnyRevTable(const u8* pSrc, int srcLen, const u8* pAnyOf, int anyOfLen) {
    const FlagTable t(pAnyOf, anyOfLen);
    int i = srcLen;
    for (; i >= 4; i -= 4) {
        if (t.flag[pSrc[i - 1]] | t.flag[pSrc[i - 2]] | t.flag[pSrc[i - 3]] | t.flag[pSrc[i - 4]]) break;
    }
    for (--i; i >= 0; --i)
        if (t.flag[pSrc[i]]) return i;
    return -1;
}

}  // namespace

int findAnyScalar(const u8* pSrc, int srcLen, const u8* pAnyOf, int anyOfLen) {
    return findAnyLoop(pSrc, srcLen, pAnyOf, anyOfLen);
}

int findAnyRevScalar(const u8* pSrc, int srcLen, const u8* pAnyOf, int anyOfLen) {
    return findAnyRevLoop(pSrc, srcLen, pAnyOf, anyOfLen);
}

int findAny(const u8* pSrc, int srcLen, const u8* pAnyOf, int anyOfLen) {
    if (srcLen == 0 || anyOfLen == 0) return -1;
    if (srcLen < 16) return findAnyLoop(pSrc, srcLen, pAnyOf, anyOfLen);
    switch (anyOfLen) {
    case 1: return findAnyBlocks<1>(pSrc, srcLen, pAnyOf);
    case 2: return findAnyBlocks<2>(pSrc, srcLen, pAnyOf);
    case 3: return findAnyBlocks<3>(pSrc, srcLen, pAnyOf);
    case 4: return findAnyBlocks<4>(pSrc, srcLen, pAnyOf);
    case 5: return findAnyBlocks<5>(pSrc, srcLen, pAnyOf);
    case 6: return findAnyBlocks<6>(pSrc, srcLen, pAnyOf);
    case 7: return findAnyBlocks<7>(pSrc, srcLen, pAnyOf);
    case 8: return findAnyBlocks<8>(pSrc, srcLen, pAnyOf);
    case 9: return findAnyBlocks<9>(pSrc, srcLen, pAnyOf);
    default: return findAnyTable(pSrc, srcLen, pAnyOf, anyOfLen);
    }
}

int findAnyRev(const u8* pSrc, int srcLen, const u8* pAnyOf, int anyOfLen) {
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

}  // namespace zun

ZunStatus zunsFindCAny_8u(const uint8_t* pSrc, int srcLen, const uint8_t* pAnyOf, int anyOfLen, int* pIndex) {
    if (!pSrc || !pAnyOf || !pIndex) return zunStsNullPtr;
    if (srcLen < 0 || anyOfLen < 0) return zunStsBadLength;
    *pIndex = zun::findAny(pSrc, srcLen, pAnyOf, anyOfLen);
    return zunStsOk;
}

ZunStatus zunsFindRevCAny_8u(const uint8_t* pSrc, int srcLen, const uint8_t* pAnyOf, int anyOfLen, int* pIndex) {
    if (!pSrc || !pAnyOf || !pIndex) return zunStsNullPtr;
    if (srcLen < 0 || anyOfLen < 0) return zunStsBadLength;
    *pIndex = zun::findAnyRev(pSrc, srcLen, pAnyOf, anyOfLen);
    return zunStsOk;
}
