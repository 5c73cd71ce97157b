// Search for the first or last byte of a string that belongs to a set.
//
// The method follows the sizes. Sources below 16 bytes go through a plain
// double loop. Sets of one to four bytes are broadcast into that many vectors
// and each 16-byte block is compared with every one. Larger sets become two or
// three 16-byte tables looked up with pshufb by the low and the high nibble of
// every source byte; a lane whose lookups share a bit is a member. When the
// set's high nibbles fall into distinct buckets h mod 8 (every set of ASCII
// bytes, every set within 0x80..0xFF) one table per nibble suffices; otherwise
// the low-nibble table is split by the top bit of the byte, which is exact for
// any of the 256 values. A large set with a short source is cheaper through a
// 256-entry flag table, one lookup per source byte. Every method gives the
// same index: forward the lowest, backward the highest member position.
#include "string/find_any.h"

#include "core/base.h"
#include "core/bits.h"
#include "core/sse.h"

namespace zun {
namespace {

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

// Lanes of a block that hold members, one bit per lane, from a vector whose
// member lanes are non-zero.
inline u32 nonZeroLanes(Vec hits) { return ~laneMask(_mm_cmpeq_epi8(hits, _mm_setzero_si128())) & 0xFFFFu; }

// ---- scans shared by the vector methods ----
// A matcher maps a 16-byte block to `hits`, non-zero exactly in member lanes.
// The source has 16 bytes or more. A last partial block is covered by the
// block ending at the last byte (forward) or starting at the first (backward);
// its lanes that were scanned already hold no member.

template <class Match>
int scanForward(const Match& m, const u8* s, int n) {
    int i = 0;
    for (; n - i >= 64; i += 64) {
        const Vec h0 = m.hits(loadUnaligned(s + i)), h1 = m.hits(loadUnaligned(s + i + 16));
        const Vec h2 = m.hits(loadUnaligned(s + i + 32)), h3 = m.hits(loadUnaligned(s + i + 48));
        if (nonZeroLanes(_mm_or_si128(_mm_or_si128(h0, h1), _mm_or_si128(h2, h3)))) {
            const u64 k = u64(nonZeroLanes(h0)) | u64(nonZeroLanes(h1)) << 16 | u64(nonZeroLanes(h2)) << 32 |
                          u64(nonZeroLanes(h3)) << 48;
            return i + lowestBit64(k);
        }
    }
    for (; n - i >= 16; i += 16)
        if (u32 k = nonZeroLanes(m.hits(loadUnaligned(s + i)))) return i + lowestBit(k);
    if (i < n) {
        const int last = n - 16;
        if (u32 k = nonZeroLanes(m.hits(loadUnaligned(s + last)))) return last + lowestBit(k);
    }
    return -1;
}

template <class Match>
int scanBackward(const Match& m, const u8* s, int n) {
    int end = n;  // blocks end here and run downward
    for (; end >= 64; end -= 64) {
        const u8* p = s + end - 64;
        const Vec h0 = m.hits(loadUnaligned(p)), h1 = m.hits(loadUnaligned(p + 16));
        const Vec h2 = m.hits(loadUnaligned(p + 32)), h3 = m.hits(loadUnaligned(p + 48));
        if (nonZeroLanes(_mm_or_si128(_mm_or_si128(h0, h1), _mm_or_si128(h2, h3)))) {
            const u64 k = u64(nonZeroLanes(h0)) | u64(nonZeroLanes(h1)) << 16 | u64(nonZeroLanes(h2)) << 32 |
                          u64(nonZeroLanes(h3)) << 48;
            return end - 64 + highestBit64(k);
        }
    }
    for (; end >= 16; end -= 16)
        if (u32 k = nonZeroLanes(m.hits(loadUnaligned(s + end - 16)))) return end - 16 + highestBit(k);
    if (end > 0)
        if (u32 k = nonZeroLanes(m.hits(loadUnaligned(s)))) return highestBit(k);
    return -1;
}

// ---- broadcast compares: 1 to 4 set bytes ----

template <int N>
struct BroadcastMatch {
    Vec v[N];
    explicit BroadcastMatch(const u8* pAnyOf) {
        for (int k = 0; k < N; ++k) v[k] = broadcastByte(pAnyOf[k]);
    }
    Vec hits(Vec block) const {
        Vec m = _mm_cmpeq_epi8(block, v[0]);
        for (int k = 1; k < N; ++k) m = _mm_or_si128(m, _mm_cmpeq_epi8(block, v[k]));
        return m;
    }
};

template <bool Forward>
int broadcastSearch(const u8* s, int n, const u8* set, int setLen) {
    auto run = [&](const auto& m) { return Forward ? scanForward(m, s, n) : scanBackward(m, s, n); };
    switch (setLen) {
    case 1: return run(BroadcastMatch<1>(set));
    case 2: return run(BroadcastMatch<2>(set));
    case 3: return run(BroadcastMatch<3>(set));
    default: return run(BroadcastMatch<4>(set));
    }
}

// ---- flag table: large sets over short sources ----

struct alignas(16) FlagTable {
    u8 flag[256];
    FlagTable(const u8* pAnyOf, int anyOfLen) {
        const Vec zero = _mm_setzero_si128();
        for (int k = 0; k < 256; k += 16) storeAligned(flag + k, zero);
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

// The split nibble tables take a second pass over the set, about what
// filling a flag table costs, while the flag scan costs a lookup per source
// byte: with a source below four bytes per set byte the flag table is faster
// (measured from 32 to 200 set bytes).
inline bool flagTablePays(int srcLen, int anyOfLen) { return srcLen < 4 * anyOfLen; }


// ---- nibble tables: any set ----

// For a byte b below 0x80: lane b & 15 holds bit b >> 4. A set byte adds the
// entry of its low seven bits to the low-nibble table of its half.
struct alignas(16) LaneBitTable {
    u8 bits[128][16];
};
constexpr LaneBitTable makeLaneBits() {
    LaneBitTable t{};
    for (int b = 0; b < 128; ++b) t.bits[b][b & 15] = u8(1u << (b >> 4));
    return t;
}
constexpr LaneBitTable laneBits = makeLaneBits();

// Lane h holds bit h mod 8: the bucket of high nibble h.
alignas(16) constexpr u8 bucketBits[16] = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
// Spreads a 16-bit mask over the lanes: byte 0 to lanes 0-7, byte 1 to lanes 8-15.
alignas(16) constexpr u8 spreadMaskBytes[16] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1};

// All lanes clear for the lower half of the byte values, all set for the upper.
alignas(16) constexpr u8 halfMasks[2][16] = {
    {0}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};

inline Vec laneBitsOf(u8 b) { return loadAligned(laneBits.bits[b & 0x7F]); }
inline Vec constant(const u8* p) { return loadAligned(p); }

// Low-nibble table lanes: bit h mod 8 of lane l is set when some set byte has
// low nibble l and high nibble h (Split = false: either half merged; true:
// the half given by the byte's top bit, `lower` for 0x00..0x7F and `upper`
// for 0x80..0xFF). High-nibble table lane h: bit h mod 8 when h occurs
// (Split = false) or always (Split = true). A byte b is a member exactly when
// low[b & 15] AND high[b >> 4] is not zero.
// Form: how the low nibble is looked up. pshufb gives 0 for lanes with the
// top bit set, so a table indexed by the raw byte sees only 0x00..0x7F.
enum class LowLookup {
    LowerOnly,  // no set byte above 0x7F: the raw byte indexes `lower`
    Merged,     // distinct buckets: the low nibble indexes `lower`
    Split,      // each half its own table, `lower` and `upper`
};

template <LowLookup Form>
struct NibbleMatch {
    Vec lower, upper, high;
    Vec hits(Vec block) const {
        const Vec nibble = _mm_set1_epi8(0x0F);
        const Vec hi = _mm_and_si128(_mm_srli_epi16(block, 4), nibble);
        Vec lo;
        if (Form == LowLookup::Split) {
            lo = _mm_or_si128(_mm_shuffle_epi8(lower, block),
                              _mm_shuffle_epi8(upper, _mm_xor_si128(block, _mm_set1_epi8(char(0x80)))));
        } else if (Form == LowLookup::Merged) {
            lo = _mm_shuffle_epi8(lower, _mm_and_si128(block, nibble));
        } else {
            lo = _mm_shuffle_epi8(lower, block);
        }
        return _mm_and_si128(lo, _mm_shuffle_epi8(high, hi));
    }
};

// With `mayUseFlags`, a set that needs split tables and a short source go to
// the flag table instead.
template <bool Forward>
int nibbleSearch(const u8* s, int n, const u8* set, int setLen, bool mayUseFlags) {
    // One pass merges both halves and notes the high nibbles that occur.
    Vec merged0 = _mm_setzero_si128(), merged1 = _mm_setzero_si128();
    u32 present = 0;
    int k = 0;
    for (; setLen - k >= 2; k += 2) {
        const u8 a = set[k], b = set[k + 1];
        merged0 = _mm_or_si128(merged0, laneBitsOf(a));
        merged1 = _mm_or_si128(merged1, laneBitsOf(b));
        present |= (1u << (a >> 4)) | (1u << (b >> 4));
    }
    if (k < setLen) {
        merged0 = _mm_or_si128(merged0, laneBitsOf(set[k]));
        present |= 1u << (set[k] >> 4);
    }
    if ((present & (present >> 8) & 0xFF) == 0) {
        // Distinct buckets: lane h of the high table is bit h mod 8 where h occurs.
        const Vec spread = _mm_shuffle_epi8(_mm_cvtsi32_si128(int(present)), constant(spreadMaskBytes));
        const Vec bits = constant(bucketBits);
        const Vec lower = _mm_or_si128(merged0, merged1);
        const Vec high = _mm_and_si128(bits, _mm_cmpeq_epi8(_mm_and_si128(spread, bits), bits));
        if (present < 0x100) {
            const NibbleMatch<LowLookup::LowerOnly> m{lower, lower, high};
            return Forward ? scanForward(m, s, n) : scanBackward(m, s, n);
        }
        const NibbleMatch<LowLookup::Merged> m{lower, lower, high};
        return Forward ? scanForward(m, s, n) : scanBackward(m, s, n);
    }
    // Some h and h + 8 both occur: the halves need tables of their own, built
    // in a second pass that costs about as much as a flag table.
    if (mayUseFlags && flagTablePays(n, setLen))
        return Forward ? findAnyTable(s, n, set, setLen) : findAnyRevTable(s, n, set, setLen);
    Vec lower = _mm_setzero_si128(), upper = _mm_setzero_si128();
    for (k = 0; k < setLen; ++k) {
        const u8 b = set[k];
        const Vec inUpper = constant(halfMasks[b >> 7]);
        const Vec bitsOfB = laneBitsOf(b);
        lower = _mm_or_si128(lower, _mm_andnot_si128(inUpper, bitsOfB));
        upper = _mm_or_si128(upper, _mm_and_si128(inUpper, bitsOfB));
    }
    const NibbleMatch<LowLookup::Split> m{lower, upper, constant(bucketBits)};
    return Forward ? scanForward(m, s, n) : scanBackward(m, s, n);
}

template <bool Forward>
int search(FindAnyMethod method, bool mayUseFlags, const u8* s, int n, const u8* set, int setLen) {
    if (n == 0 || setLen == 0) return -1;
    if (n < 16 || (method == FindAnyMethod::Broadcast && setLen > 4))
        return Forward ? findAnyLoop(s, n, set, setLen) : findAnyRevLoop(s, n, set, setLen);
    switch (method) {
    case FindAnyMethod::Broadcast: return broadcastSearch<Forward>(s, n, set, setLen);
    case FindAnyMethod::Nibbles: return nibbleSearch<Forward>(s, n, set, setLen, mayUseFlags);
    case FindAnyMethod::FlagTable: break;
    }
    return Forward ? findAnyTable(s, n, set, setLen) : findAnyRevTable(s, n, set, setLen);
}

inline FindAnyMethod methodFor(int anyOfLen) {
    return anyOfLen <= 4 ? FindAnyMethod::Broadcast : FindAnyMethod::Nibbles;
}

}  // namespace

int findAnyScalar(const u8* pSrc, int srcLen, const u8* pAnyOf, int anyOfLen) {
    return findAnyLoop(pSrc, srcLen, pAnyOf, anyOfLen);
}

int findAnyRevScalar(const u8* pSrc, int srcLen, const u8* pAnyOf, int anyOfLen) {
    return findAnyRevLoop(pSrc, srcLen, pAnyOf, anyOfLen);
}

int findAnyBy(FindAnyMethod method, const u8* pSrc, int srcLen, const u8* pAnyOf, int anyOfLen) {
    return search<true>(method, false, pSrc, srcLen, pAnyOf, anyOfLen);
}

int findAnyRevBy(FindAnyMethod method, const u8* pSrc, int srcLen, const u8* pAnyOf, int anyOfLen) {
    return search<false>(method, false, pSrc, srcLen, pAnyOf, anyOfLen);
}

int findAny(const u8* pSrc, int srcLen, const u8* pAnyOf, int anyOfLen) {
    return search<true>(methodFor(anyOfLen), true, pSrc, srcLen, pAnyOf, anyOfLen);
}

int findAnyRev(const u8* pSrc, int srcLen, const u8* pAnyOf, int anyOfLen) {
    return search<false>(methodFor(anyOfLen), true, pSrc, srcLen, pAnyOf, anyOfLen);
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
