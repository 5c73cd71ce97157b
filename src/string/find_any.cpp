// Search for the first or last byte of a string that belongs to a set.
//
// The method follows the sizes. Sources below 16 bytes go through a plain
// double loop. Sets of one to four bytes are broadcast into that many
// vectors and each 16-byte block is compared with every one; below 64 source
// bytes so are sets of up to 16, loaded as one vector whose lanes are
// broadcast in turn. Larger sets become two or three 16-byte tables
// looked up with pshufb by the low and the high nibble of every source byte;
// a lane whose lookups share a bit is a member. When the different set bytes
// (16 at most) have different values of a 4-bit index (the low nibble, the
// high nibble or a fold of the byte onto its low nibble), the tables give way
// to one table holding the set byte of each index value, looked up and
// compared for equality (the indices other than the low nibble from 512
// source bytes, where their tables pay). When the set's high nibbles fall
// into distinct buckets h mod 8 (every set of ASCII bytes, every set within
// 0x80..0xFF), or when no more than eight of them occur and the source is
// long enough to pay for assigning their buckets, one table per nibble
// suffices; otherwise the low-nibble table is split by the
// top bit of the byte, which is exact for any of the 256 values. A large set
// with a short source (eight or more set bytes per source byte) is cheaper
// through a 256-entry flag table, one lookup per source byte. Every method
// gives the same index: forward the lowest, backward the highest member
// position.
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
// A matcher maps a 16-byte block to `hits`, whose member lanes are non-zero
// (all ones where the matcher says `fullLanes`, so that the byte mask reads
// them directly). The source has 16 bytes or more. The scan reads one
// unaligned block at its start unless that is aligned, then aligned blocks
// (they overlap the first by up to 15 bytes; aligned loads can be operands of
// the lookups), and covers a last partial block by the block ending at the
// last byte (forward) or starting at the first (backward). Lanes read twice
// were found to hold no member the first time, so the first hit in scan order
// is the answer.

template <class Match>
inline u32 memberLanes(Vec hits) {
    return Match::fullLanes ? laneMask(hits) : nonZeroLanes(hits);
}

// Member lanes of p[0..63] as one word, lane 0 lowest; one zero test for the
// common block without a member.
template <class Match>
inline u64 membersOf4(const Match& m, const u8* p) {
    const Vec h0 = m.hits(loadAligned(p)), h1 = m.hits(loadAligned(p + 16));
    const Vec h2 = m.hits(loadAligned(p + 32)), h3 = m.hits(loadAligned(p + 48));
    if (!memberLanes<Match>(_mm_or_si128(_mm_or_si128(h0, h1), _mm_or_si128(h2, h3)))) return 0;
    return u64(memberLanes<Match>(h0)) | u64(memberLanes<Match>(h1)) << 16 |
           u64(memberLanes<Match>(h2)) << 32 | u64(memberLanes<Match>(h3)) << 48;
}

template <class Match>
inline int firstOf4(const Match& m, const u8* p) {  // -1 or the lowest member lane of p[0..63]
    const u64 k = membersOf4(m, p);
    return k ? lowestBit64(k) : -1;
}

template <class Match>
inline int lastOf4(const Match& m, const u8* p) {  // -1 or the highest member lane of p[0..63]
    const u64 k = membersOf4(m, p);
    return k ? highestBit64(k) : -1;
}

template <class Match>
int scanForward(const Match& m, const u8* s, int n) {
    const u8* const end = s + n;
    const u8* p = s;
    if (const size_t skew = misalignDown(s)) {
        if (u32 k = memberLanes<Match>(m.hits(loadUnaligned(s)))) return lowestBit(k);
        p += 16 - skew;  // the first aligned block after the first block's start
    }
    for (; end - p >= 64; p += 64)
        if (int j = firstOf4(m, p); j >= 0) return int(p - s) + j;
    for (; end - p >= 16; p += 16)
        if (u32 k = memberLanes<Match>(m.hits(loadAligned(p)))) return int(p - s) + lowestBit(k);
    if (p < end)
        if (u32 k = memberLanes<Match>(m.hits(loadUnaligned(end - 16)))) return n - 16 + lowestBit(k);
    return -1;
}

template <class Match>
int scanBackward(const Match& m, const u8* s, int n) {
    const u8* p = s + n;  // blocks end here and run downward
    if (const size_t skew = misalignDown(p)) {
        if (u32 k = memberLanes<Match>(m.hits(loadUnaligned(s + n - 16)))) return n - 16 + highestBit(k);
        p -= skew;  // the last aligned block before the first block's end
    }
    for (; p - s >= 64; p -= 64)
        if (int j = lastOf4(m, p - 64); j >= 0) return int(p - s) - 64 + j;
    for (; p - s >= 16; p -= 16)
        if (u32 k = memberLanes<Match>(m.hits(loadAligned(p - 16)))) return int(p - s) - 16 + highestBit(k);
    if (p > s)
        if (u32 k = memberLanes<Match>(m.hits(loadUnaligned(s)))) return highestBit(k);
    return -1;
}

// ---- broadcast compares: 1 to 4 set bytes ----

template <int N>
struct BroadcastMatch {
    static constexpr bool fullLanes = true;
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

// Building the nibble tables costs two loads and ORs per set byte; the flag
// table costs a store per set byte and a lookup per source byte. Measured
// with sets of 64 to 200 bytes: the flag table is faster only while the set
// has about eight bytes or more per source byte.
inline bool flagTablePays(int srcLen, int anyOfLen) { return anyOfLen > 32 && 8 * srcLen <= anyOfLen; }

// ---- broadcast compares for short sources: up to 16 set bytes ----

// Below 64 source bytes the table set-up costs more than comparing every
// block with every set byte. The source is covered by up to four blocks at
// 0, 16, 32 (as far as they fit) and n - 16; overlapping blocks give the same
// lanes the same answer.
constexpr int shortSource = 64;

inline Vec constant(const u8* p) { return loadAligned(p); }

// Lane j everywhere: the pshufb index that broadcasts lane j.
struct alignas(16) LaneIndex {
    u8 lane[16];
};
constexpr LaneIndex makeLaneIndex(int j) {
    LaneIndex e{};
    for (auto& b : e.lane) b = u8(j);
    return e;
}
constexpr LaneIndex laneIndex[16] = {
    makeLaneIndex(0), makeLaneIndex(1), makeLaneIndex(2),  makeLaneIndex(3),  makeLaneIndex(4),  makeLaneIndex(5),
    makeLaneIndex(6), makeLaneIndex(7), makeLaneIndex(8),  makeLaneIndex(9),  makeLaneIndex(10), makeLaneIndex(11),
    makeLaneIndex(12), makeLaneIndex(13), makeLaneIndex(14), makeLaneIndex(15)};

// The set (5 to 16 bytes) is loaded into the first Lanes lanes of a vector
// (8, 12 or 16) as a piece from its front and one from its back, which
// overlap when the set is shorter; every lane is then broadcast with one
// pshufb and compared, a repeated member being harmless. A fixed count keeps
// the compares unrolled, in independent chains.
template <int Lanes>
Vec loadMembers(const u8* set, int setLen) {
    if (Lanes == 8) {
        u32 a, b;
        __builtin_memcpy(&a, set, 4);
        __builtin_memcpy(&b, set + setLen - 4, 4);
        return _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(a)), _mm_cvtsi32_si128(int(b)));
    }
    const Vec front = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(set));
    if (Lanes == 12) {
        u32 b;
        __builtin_memcpy(&b, set + setLen - 4, 4);
        return _mm_unpacklo_epi64(front, _mm_cvtsi32_si128(int(b)));
    }
    return _mm_unpacklo_epi64(front, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(set + setLen - 8)));
}

template <bool Forward, int Blocks, int Lanes>
int shortBroadcastSearch(const u8* s, int n, const u8* set, int setLen) {
    constexpr int Chains = Blocks == 1 ? 4 : 2;
    int at[Blocks];
    Vec block[Blocks], hits[Blocks][Chains];
    for (int j = 0; j < Blocks; ++j) {
        at[j] = j == Blocks - 1 ? n - 16 : (16 * j < n - 16 ? 16 * j : n - 16);
        block[j] = loadUnaligned(s + at[j]);
        for (int c = 0; c < Chains; ++c) hits[j][c] = _mm_setzero_si128();
    }
    const Vec members = loadMembers<Lanes>(set, setLen);
#pragma GCC unroll 16
    for (int k = 0; k < Lanes; ++k) {
        const Vec v = _mm_shuffle_epi8(members, constant(laneIndex[k].lane));
        for (int j = 0; j < Blocks; ++j) hits[j][k % Chains] = _mm_or_si128(hits[j][k % Chains], _mm_cmpeq_epi8(block[j], v));
    }
    for (int q = 0; q < Blocks; ++q) {
        const int j = Forward ? q : Blocks - 1 - q;
        Vec h = hits[j][0];
        for (int c = 1; c < Chains; ++c) h = _mm_or_si128(h, hits[j][c]);
        if (u32 m = laneMask(h)) return at[j] + (Forward ? lowestBit(m) : highestBit(m));
    }
    return -1;
}

template <bool Forward, int Blocks>
int shortBroadcastBlocks(const u8* s, int n, const u8* set, int setLen) {
    if (setLen <= 8) return shortBroadcastSearch<Forward, Blocks, 8>(s, n, set, setLen);
    if (setLen <= 12) return shortBroadcastSearch<Forward, Blocks, 12>(s, n, set, setLen);
    return shortBroadcastSearch<Forward, Blocks, 16>(s, n, set, setLen);
}

template <bool Forward>
int shortBroadcast(const u8* s, int n, const u8* set, int setLen) {
    if (n <= 16) return shortBroadcastBlocks<Forward, 1>(s, n, set, setLen);
    if (n <= 32) return shortBroadcastBlocks<Forward, 2>(s, n, set, setLen);
    return shortBroadcastBlocks<Forward, 4>(s, n, set, setLen);
}

// ---- nibble tables: any set ----

// What one set byte b adds to the two low-nibble tables: bit (b >> 4) mod 8
// in lane b & 15 of the table of its half (0x00..0x7F lower, 0x80..0xFF
// upper). The high-nibble table follows from the two.
struct alignas(16) SetByteBits {
    u8 lower[16], upper[16];
};
struct SetByteTable {
    SetByteBits entry[256];
};
constexpr SetByteTable makeSetByteTable() {
    SetByteTable t{};
    for (int b = 0; b < 256; ++b) {
        u8* half = b < 0x80 ? t.entry[b].lower : t.entry[b].upper;
        half[b & 15] = u8(1u << ((b >> 4) & 7));
    }
    return t;
}
constexpr SetByteTable setByteTable = makeSetByteTable();

// All lanes one bit, 1 << k; and one lane set, lane h all ones.
struct alignas(16) LaneBytes {
    u8 lane[16];
};
constexpr LaneBytes makeBitInAll(int k) {
    LaneBytes e{};
    for (auto& b : e.lane) b = u8(1u << k);
    return e;
}
constexpr LaneBytes makeOneLane(int h) {
    LaneBytes e{};
    e.lane[h] = 0xFF;
    return e;
}
constexpr LaneBytes bitInAll[8] = {makeBitInAll(0), makeBitInAll(1), makeBitInAll(2), makeBitInAll(3),
                                   makeBitInAll(4), makeBitInAll(5), makeBitInAll(6), makeBitInAll(7)};
constexpr LaneBytes oneLane[16] = {
    makeOneLane(0), makeOneLane(1), makeOneLane(2),  makeOneLane(3),  makeOneLane(4),  makeOneLane(5),
    makeOneLane(6), makeOneLane(7), makeOneLane(8),  makeOneLane(9),  makeOneLane(10), makeOneLane(11),
    makeOneLane(12), makeOneLane(13), makeOneLane(14), makeOneLane(15)};

// Form: how the low nibble is looked up. pshufb gives 0 for lanes with the
// top bit set, so a table indexed by the raw byte sees only 0x00..0x7F.
enum class LowLookup {
    LowerOnly,  // no set byte above 0x7F: the raw byte indexes `lower`
    Merged,     // distinct buckets: the low nibble indexes `lower`
    Split,      // each half its own table, `lower` and `upper`
};

// Lane l of a low-nibble table holds bit h mod 8 for every set byte h << 4 | l
// of its half; lane h of the high table holds bit h mod 8 when some set byte
// has high nibble h. A byte b is a member exactly when its low lookup AND
// high[b >> 4] is not zero: when no h and h + 8 both occur, each bucket
// stands for one high nibble and the halves can share one low table.
template <LowLookup Form>
struct NibbleMatch {
    static constexpr bool fullLanes = false;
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

// From here on a set whose high nibbles share buckets but number eight or
// fewer gets buckets of its own (measured: the split lookups cost about a
// third more per block; assigning buckets costs about one 256-byte scan).
constexpr int rebucketFrom = 512;

// Lane h of the high-nibble table when h occurs: bit h mod 8.
constexpr LaneBytes highBitOfLane = {{1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128}};
// Lanes 0..7 from byte 0, lanes 8..15 from byte 8.
constexpr LaneBytes spreadHalves = {{0, 0, 0, 0, 0, 0, 0, 0, 8, 8, 8, 8, 8, 8, 8, 8}};

// The two low-nibble tables: lane l of `lower` holds bit h for every set
// byte h << 4 | l below 0x80, `upper` bit h - 8 for those from 0x80.
struct LowTables {
    Vec lower, upper;
};

// Two loads and ORs per set byte; four accumulators per table keep the OR
// chains short.
inline LowTables lowTablesByMember(const u8* set, int setLen) {
    Vec lo[4], up[4];
    for (int j = 0; j < 4; ++j) lo[j] = up[j] = _mm_setzero_si128();
    int k = 0;
    for (; setLen - k >= 4; k += 4) {
        for (int j = 0; j < 4; ++j) {
            const SetByteBits& e = setByteTable.entry[set[k + j]];
            lo[j] = _mm_or_si128(lo[j], constant(e.lower));
            up[j] = _mm_or_si128(up[j], constant(e.upper));
        }
    }
    for (; k < setLen; ++k) {
        const SetByteBits& e = setByteTable.entry[set[k]];
        lo[0] = _mm_or_si128(lo[0], constant(e.lower));
        up[0] = _mm_or_si128(up[0], constant(e.upper));
    }
    return {_mm_or_si128(_mm_or_si128(lo[0], lo[1]), _mm_or_si128(lo[2], lo[3])),
            _mm_or_si128(_mm_or_si128(up[0], up[1]), _mm_or_si128(up[2], up[3]))};
}

// One byte store per set byte into a 256-byte membership map, then the
// tables from the map's sixteen rows: row h (the bytes h << 4 .. h << 4 | 15,
// 0xFF for members) masked to bit h mod 8 and ORed into its half's table.
// The rows cost the same for any set, so this pays for large sets only.
inline LowTables lowTablesByMap(const u8* set, int setLen) {
    alignas(16) u8 map[256];
    const Vec zero = _mm_setzero_si128();
    for (int k = 0; k < 256; k += 16) storeAligned(map + k, zero);
    int k = 0;
    for (; setLen - k >= 8; k += 8) {
        const u64 w = load64(set + k);  // eight set bytes per load
        for (int j = 0; j < 8; ++j) map[u8(w >> 8 * j)] = 0xFF;
    }
    for (; k < setLen; ++k) map[set[k]] = 0xFF;
    Vec half[2];
    for (int t = 0; t < 2; ++t) {
        Vec a = zero, b = zero;
        for (int h = 0; h < 8; h += 2) {
            a = _mm_or_si128(a, _mm_and_si128(loadAligned(map + 128 * t + 16 * h), constant(bitInAll[h].lane)));
            b = _mm_or_si128(b, _mm_and_si128(loadAligned(map + 128 * t + 16 * (h + 1)), constant(bitInAll[h + 1].lane)));
        }
        half[t] = _mm_or_si128(a, b);
    }
    return {half[0], half[1]};
}

// The rows are read back right after the byte stores, which stalls the
// loads until the stores have drained. Measured at 256 and 4096 source bytes:
// the map is 1.6x slower than member by member for 32 set bytes, 1.2x for 64,
// level at 128 and 1.3x faster for 200.
constexpr int mapBuildFrom = 128;

// ---- slots: set bytes with distinct values of a 4-bit index ----

// When no two different set bytes share a low nibble, lane l of one table
// holds the set byte with low nibble l, and a byte b is a member exactly when
// table[b & 15] == b: one lookup and one compare per block. With no set byte
// above 0x7F the raw byte is the index: pshufb gives 0 for lanes from 0x80,
// which are then no members either. Derived from the nibble tables, a lane
// without a set byte holds l ^ 1, which no byte with low nibble l equals.
template <bool RawIndex>
struct SlotMatch {
    static constexpr bool fullLanes = true;
    Vec slots;
    Vec hits(Vec block) const {
        const Vec index = RawIndex ? block : _mm_and_si128(block, _mm_set1_epi8(0x0F));
        return _mm_cmpeq_epi8(_mm_shuffle_epi8(slots, index), block);
    }
};

constexpr LaneBytes emptySlots = {{1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14}};
constexpr LaneBytes laneNumber = {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}};
// For a byte with one bit k set: k << 4, looked up by its low and its high nibble.
constexpr LaneBytes bitToHighLow = {{0, 0x00, 0x10, 0, 0x20, 0, 0, 0, 0x30, 0, 0, 0, 0, 0, 0, 0}};
constexpr LaneBytes bitToHighHigh = {{0, 0x40, 0x50, 0, 0x60, 0, 0, 0, 0x70, 0, 0, 0, 0, 0, 0, 0}};

// The slot table from the low-nibble tables, or false when a lane of them
// holds more than one set byte (a bit in both halves or two bits in one).
// The tables already fold repeated set bytes, so the test costs a few
// vector operations and the set is read only once.
inline bool slotsFromTables(Vec lower, Vec upper, Vec* table) {
    const Vec zero = _mm_setzero_si128();
    const Vec lowerEmpty = _mm_cmpeq_epi8(lower, zero), upperEmpty = _mm_cmpeq_epi8(upper, zero);
    const Vec either = _mm_or_si128(lower, upper);
    const Vec singleBit = _mm_cmpeq_epi8(_mm_and_si128(either, _mm_add_epi8(either, _mm_cmpeq_epi8(zero, zero))), zero);
    if (laneMask(_mm_and_si128(_mm_or_si128(lowerEmpty, upperEmpty), singleBit)) != 0xFFFF) return false;
    // Lane l with bit k of its half: the byte (half << 7) | k << 4 | l.
    const Vec nibble = _mm_set1_epi8(0x0F);
    const Vec high = _mm_or_si128(_mm_shuffle_epi8(constant(bitToHighLow.lane), _mm_and_si128(either, nibble)),
                                  _mm_shuffle_epi8(constant(bitToHighHigh.lane), _mm_and_si128(_mm_srli_epi16(either, 4), nibble)));
    const Vec byte = _mm_or_si128(_mm_or_si128(high, constant(laneNumber.lane)), _mm_andnot_si128(upperEmpty, _mm_set1_epi8(char(0x80))));
    const Vec empty = _mm_cmpeq_epi8(either, zero);
    *table = _mm_or_si128(_mm_andnot_si128(empty, byte), _mm_and_si128(empty, constant(emptySlots.lane)));
    return true;
}

// The slot test works with any 4-bit index that is cheap to compute in a
// vector: when the different set bytes have different indices, lane i of the
// table holds the set byte of index i and a byte b is a member exactly when
// table[index(b)] == b. Besides the low nibble, the high nibble and two folds
// of the byte onto its low nibble give most sets of up to eight bytes, and
// about one in eight sets of ten, different indices under one of them; they
// cost one or two vector operations more per block than the low nibble,
// against three or more for the nibble tables.
enum class SlotHash { Low, High, Fold4, Fold2 };
constexpr int slotHashCount = 4;

constexpr u8 slotIndex(SlotHash h, u8 b) {
    switch (h) {
    case SlotHash::Low: return u8(b & 15);
    case SlotHash::High: return u8(b >> 4);
    case SlotHash::Fold4: return u8((b ^ (b >> 4)) & 15);
    case SlotHash::Fold2: return u8((b ^ (b >> 2)) & 15);
    }
    return 0;
}

// The index of every lane. The 16-bit shifts pull bits of the next lane into
// the top bits of a lane, which the mask drops.
template <SlotHash H>
inline Vec slotIndexLanes(Vec block) {
    const Vec nibble = _mm_set1_epi8(0x0F);
    switch (H) {
    case SlotHash::Low: return _mm_and_si128(block, nibble);
    case SlotHash::High: return _mm_and_si128(_mm_srli_epi16(block, 4), nibble);
    case SlotHash::Fold4: return _mm_and_si128(_mm_xor_si128(block, _mm_srli_epi16(block, 4)), nibble);
    case SlotHash::Fold2: return _mm_and_si128(_mm_xor_si128(block, _mm_srli_epi16(block, 2)), nibble);
    }
    return block;
}

template <SlotHash H>
struct HashedSlotMatch {
    static constexpr bool fullLanes = true;
    Vec slots;
    Vec hits(Vec block) const { return _mm_cmpeq_epi8(_mm_shuffle_epi8(slots, slotIndexLanes<H>(block)), block); }
};

// Entry b, hash h: the byte b in lane index_h(b), zero elsewhere. The table
// of a hash is the OR of the entries of the set bytes, built for all hashes
// in one pass: one line of constants per set byte, kept in registers (byte
// stores into local storage and one vector load would stall the load until
// the stores drain, longer than a short search). Two different set bytes in
// one lane OR into a byte that differs from at least one of them, so the
// table is exact when looking up every set byte gives that byte back.
struct alignas(16) SlotLane {
    u8 lane[16];
};
struct alignas(64) SlotLaneEntry {
    SlotLane hash[slotHashCount];
};
struct SlotLanes {
    SlotLaneEntry entry[256];
};
constexpr SlotLanes makeSlotLanes() {
    SlotLanes t{};
    for (int b = 0; b < 256; ++b)
        for (int h = 0; h < slotHashCount; ++h) t.entry[b].hash[h].lane[slotIndex(SlotHash(h), u8(b))] = u8(b);
    return t;
}
constexpr SlotLanes slotLanes = makeSlotLanes();

// An empty lane holds 0, which only the byte 0 could match, and only in lane
// 0 (every hash maps 0 there). When 0 is not in the set, a lane 0 still 0
// gets a byte of another index.
constexpr SlotLane laneZeroFill[slotHashCount] = {{{1}}, {{0x10}}, {{1}}, {{1}}};

// The set bytes (1 to 16) in all 16 lanes, repeated as needed.
inline Vec setLanes(const u8* set, int setLen) {
    if (setLen >= 8) return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const Vec*>(set)),
                                               _mm_loadl_epi64(reinterpret_cast<const Vec*>(set + setLen - 8)));
    if (setLen >= 4) {
        const Vec v = _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(load32(set))), _mm_cvtsi32_si128(int(load32(set + setLen - 4))));
        return _mm_unpacklo_epi64(v, v);
    }
    const u32 w = u32(set[0]) | u32(set[setLen > 1 ? 1 : 0]) << 8 | u32(set[setLen - 1]) << 16 | u32(set[0]) << 24;
    return _mm_shuffle_epi32(_mm_cvtsi32_si128(int(w)), 0);
}

// The table of hash H when it separates the set bytes; false otherwise.
template <SlotHash H>
inline bool exactSlots(Vec table, Vec members, bool zeroInSet, Vec* slots) {
    if (laneMask(_mm_cmpeq_epi8(_mm_shuffle_epi8(table, slotIndexLanes<H>(members)), members)) != 0xFFFF) return false;
    if (!zeroInSet) {
        const Vec lane0 = constant(laneZeroFill[int(H)].lane);  // non-zero in lane 0 only
        table = _mm_or_si128(table, _mm_and_si128(_mm_cmpeq_epi8(table, _mm_setzero_si128()), lane0));
    }
    *slots = table;
    return true;
}

template <bool Forward, SlotHash H>
int hashedSlotScan(const u8* s, int n, Vec slots) {
    const HashedSlotMatch<H> m{slots};
    return Forward ? scanForward(m, s, n) : scanBackward(m, s, n);
}

// The search by the first hash that separates the different set bytes (1 to
// 16 set bytes), or -2 when none does; without LowToo the low nibble is left
// to the slots from the nibble tables, which cost less there.
template <bool Forward, bool LowToo>
__attribute__((noinline)) int slotSearch(const u8* s, int n, const u8* set, int setLen) {
    Vec t0 = _mm_setzero_si128(), t1 = t0, t2 = t0, t3 = t0;
    const u8* const lanes = slotLanes.entry[0].hash[0].lane;
    for (const u8* p = set; p != set + setLen; ++p) {
        const u8* e = lanes + (size_t(*p) << 6);
        if (LowToo) t0 = _mm_or_si128(t0, loadAligned(e));
        t1 = _mm_or_si128(t1, loadAligned(e + 16));
        t2 = _mm_or_si128(t2, loadAligned(e + 32));
        t3 = _mm_or_si128(t3, loadAligned(e + 48));
    }
    const Vec members = setLanes(set, setLen);
    const bool zeroInSet = laneMask(_mm_cmpeq_epi8(members, _mm_setzero_si128())) != 0;
    Vec slots;
    if (LowToo && exactSlots<SlotHash::Low>(t0, members, zeroInSet, &slots)) {
        if (laneMask(members) == 0) {  // no set byte above 0x7F: the raw byte indexes
            const SlotMatch<true> m{slots};
            return Forward ? scanForward(m, s, n) : scanBackward(m, s, n);
        }
        const SlotMatch<false> m{slots};
        return Forward ? scanForward(m, s, n) : scanBackward(m, s, n);
    }
    if (exactSlots<SlotHash::High>(t1, members, zeroInSet, &slots)) return hashedSlotScan<Forward, SlotHash::High>(s, n, slots);
    if (exactSlots<SlotHash::Fold4>(t2, members, zeroInSet, &slots)) return hashedSlotScan<Forward, SlotHash::Fold4>(s, n, slots);
    if (exactSlots<SlotHash::Fold2>(t3, members, zeroInSet, &slots)) return hashedSlotScan<Forward, SlotHash::Fold2>(s, n, slots);
    return -2;
}

// With `trySlots` (the library's choice) sets of up to 16 bytes take the
// slots when they fit: the low nibble's from the tables, which are built
// anyway, then, on sources long enough to pay for building the other
// indices' tables besides, those (measured with a 10-byte set: level at 256
// source bytes, 1.5 times faster at 512).
constexpr int slotsAfterTablesFrom = 512;
template <bool Forward>
int nibbleSearch(const u8* s, int n, const u8* set, int setLen, bool trySlots) {
    const LowTables tables = setLen >= mapBuildFrom ? lowTablesByMap(set, setLen) : lowTablesByMember(set, setLen);
    const Vec lower = tables.lower, upper = tables.upper;
    if (trySlots && setLen <= 16) {
        Vec slots;
        if (slotsFromTables(lower, upper, &slots)) {
            if (laneMask(_mm_cmpeq_epi8(upper, _mm_setzero_si128())) == 0xFFFF) {
                const SlotMatch<true> m{slots};
                return Forward ? scanForward(m, s, n) : scanBackward(m, s, n);
            }
            const SlotMatch<false> m{slots};
            return Forward ? scanForward(m, s, n) : scanBackward(m, s, n);
        }
        if (n >= slotsAfterTablesFrom)
            if (const int r = slotSearch<Forward, false>(s, n, set, setLen); r != -2) return r;
    }
    // High nibble h occurs exactly when bit h mod 8 is set in some lane of its
    // half's table: OR the lanes of each table into byte 0 (lower) and byte 8
    // (upper), then spread them over lanes 0..7 and 8..15.
    Vec any = _mm_or_si128(_mm_unpacklo_epi64(lower, upper), _mm_unpackhi_epi64(lower, upper));
    any = _mm_or_si128(any, _mm_srli_epi64(any, 32));
    any = _mm_or_si128(any, _mm_srli_epi64(any, 16));
    any = _mm_or_si128(any, _mm_srli_epi64(any, 8));
    const Vec high = _mm_and_si128(_mm_shuffle_epi8(any, constant(spreadHalves.lane)), constant(highBitOfLane.lane));  // lane h: bit h mod 8 where h occurs
    const Vec zero = _mm_setzero_si128();
    // No high nibble h occurs together with h + 8 (lanes h and h + 8 share no bit):
    // the buckets h mod 8 are distinct.
    if ((laneMask(_mm_cmpeq_epi8(_mm_and_si128(high, _mm_srli_si128(high, 8)), zero)) & 0xFF) == 0xFF) {
        if (laneMask(_mm_cmpeq_epi8(upper, zero)) == 0xFFFF) {
            const NibbleMatch<LowLookup::LowerOnly> m{lower, upper, high};
            return Forward ? scanForward(m, s, n) : scanBackward(m, s, n);
        }
        const NibbleMatch<LowLookup::Merged> m{_mm_or_si128(lower, upper), upper, high};
        return Forward ? scanForward(m, s, n) : scanBackward(m, s, n);
    }
    // At most eight high nibbles occur: give each its own bucket, so that one
    // low table serves both halves. Worth its set-up on long sources only.
    if (n >= rebucketFrom) {
        const u32 present = ~laneMask(_mm_cmpeq_epi8(high, zero)) & 0xFFFFu;
        Vec low = zero, bucketOf = zero;
        u32 rest = present;
        for (int bucket = 0; rest && bucket < 8; ++bucket, rest &= rest - 1) {
            const int h = lowestBit(rest);
            const Vec bit = constant(bitInAll[h & 7].lane), into = constant(bitInAll[bucket].lane);
            const Vec has = _mm_cmpeq_epi8(_mm_and_si128(h < 8 ? lower : upper, bit), bit);  // lanes l of h << 4 | l
            low = _mm_or_si128(low, _mm_and_si128(has, into));
            bucketOf = _mm_or_si128(bucketOf, _mm_and_si128(constant(oneLane[h].lane), into));
        }
        if (rest == 0) {
            const NibbleMatch<LowLookup::Merged> m{low, upper, bucketOf};
            return Forward ? scanForward(m, s, n) : scanBackward(m, s, n);
        }
    }
    const NibbleMatch<LowLookup::Split> m{lower, upper, high};
    return Forward ? scanForward(m, s, n) : scanBackward(m, s, n);
}

template <bool Forward>
int search(FindAnyMethod method, const u8* s, int n, const u8* set, int setLen) {
    if (n == 0 || setLen == 0) return -1;
    const bool broadcastFits = setLen <= 4 || (n < shortSource && setLen <= 16);
    if (n < 16 || (method == FindAnyMethod::Broadcast && !broadcastFits))
        return Forward ? findAnyLoop(s, n, set, setLen) : findAnyRevLoop(s, n, set, setLen);
    switch (method) {
    case FindAnyMethod::Broadcast:
        return setLen <= 4 ? broadcastSearch<Forward>(s, n, set, setLen) : shortBroadcast<Forward>(s, n, set, setLen);
    case FindAnyMethod::Slots: {
        const int r = setLen <= 16 ? slotSearch<Forward, true>(s, n, set, setLen) : -2;
        return r != -2 ? r : Forward ? findAnyLoop(s, n, set, setLen) : findAnyRevLoop(s, n, set, setLen);
    }
    case FindAnyMethod::Nibbles: return nibbleSearch<Forward>(s, n, set, setLen, false);
    case FindAnyMethod::FlagTable: break;
    }
    return Forward ? findAnyTable(s, n, set, setLen) : findAnyRevTable(s, n, set, setLen);
}

inline FindAnyMethod methodFor(int srcLen, int anyOfLen) {
    if (anyOfLen <= 4 || (srcLen < shortSource && anyOfLen <= 16)) return FindAnyMethod::Broadcast;
    return flagTablePays(srcLen, anyOfLen) ? FindAnyMethod::FlagTable : FindAnyMethod::Nibbles;
}

// The chosen method; sets of up to 16 bytes that fit the slots take them in
// place of the nibble forms. Kept out of the exports so that their
// short-source path stays lean.
template <bool Forward>
__attribute__((noinline)) int searchBySize(const u8* s, int n, const u8* set, int setLen) {
    const FindAnyMethod method = methodFor(n, setLen);
    if (method == FindAnyMethod::Nibbles && n >= 16) return nibbleSearch<Forward>(s, n, set, setLen, true);
    return search<Forward>(method, s, n, set, setLen);
}

}  // namespace

int findAnyScalar(const u8* pSrc, int srcLen, const u8* pAnyOf, int anyOfLen) {
    return findAnyLoop(pSrc, srcLen, pAnyOf, anyOfLen);
}

int findAnyRevScalar(const u8* pSrc, int srcLen, const u8* pAnyOf, int anyOfLen) {
    return findAnyRevLoop(pSrc, srcLen, pAnyOf, anyOfLen);
}

int findAnyBy(FindAnyMethod method, const u8* pSrc, int srcLen, const u8* pAnyOf, int anyOfLen) {
    return search<true>(method, pSrc, srcLen, pAnyOf, anyOfLen);
}

int findAnyRevBy(FindAnyMethod method, const u8* pSrc, int srcLen, const u8* pAnyOf, int anyOfLen) {
    return search<false>(method, pSrc, srcLen, pAnyOf, anyOfLen);
}

// Short sources with mid-sized sets are answered here, before the general
// dispatch and its stack frame: the call costs as much as the search there.
inline bool shortPath(int srcLen, int anyOfLen) {
    return srcLen >= 16 && srcLen < shortSource && anyOfLen > 4 && anyOfLen <= 16;
}

int findAny(const u8* pSrc, int srcLen, const u8* pAnyOf, int anyOfLen) {
    if (shortPath(srcLen, anyOfLen)) return shortBroadcast<true>(pSrc, srcLen, pAnyOf, anyOfLen);
    return searchBySize<true>(pSrc, srcLen, pAnyOf, anyOfLen);
}

int findAnyRev(const u8* pSrc, int srcLen, const u8* pAnyOf, int anyOfLen) {
    if (shortPath(srcLen, anyOfLen)) return shortBroadcast<false>(pSrc, srcLen, pAnyOf, anyOfLen);
    return searchBySize<false>(pSrc, srcLen, pAnyOf, anyOfLen);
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
