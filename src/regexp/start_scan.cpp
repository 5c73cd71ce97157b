// Start scanners: given a start filter, the next start position it lets
// through, by vector compares where the filter is small. They only move the
// start; the driver then tries it as it would without the filter.
#include "regexp/match.h"
#include "regexp/start_filter.h"
#include "string/find.h"
#include "string/find_any.h"

#include <emmintrin.h>
#include <tmmintrin.h>

#include "core/bits.h"

namespace zun {

namespace {

// Next position from p (inclusive) whose byte is b or c, or -1.
int findEither(const u8* p, int len, u8 b, u8 c) {
    int i = 0;
    const __m128i vb = _mm_set1_epi8(char(b));
    const __m128i vc = _mm_set1_epi8(char(c));
    for (; i + 16 <= len; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, vb), _mm_cmpeq_epi8(v, vc)));
        if (mask) return i + int(lowestBit(u32(mask)));
    }
    for (; i < len; ++i)
        if (p[i] == b || p[i] == c) return i;
    return -1;
}

// 0xFF in every lane of v whose byte is not in the ASCII member set whose
// per-low-nibble masks of high nibbles are `lowTable`: each byte's low nibble
// selects the high nibbles (0 to 7) that hold a member with it, and bytes of
// 0x80 and more get no high-nibble bit.
inline __m128i nonMembers(__m128i v, __m128i lowTable) {
    const __m128i highTable = _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i low = _mm_shuffle_epi8(lowTable, _mm_and_si128(v, nibble));
    const __m128i high = _mm_shuffle_epi8(highTable, _mm_and_si128(_mm_srli_epi16(v, 4), nibble));
    return _mm_cmpeq_epi8(_mm_and_si128(low, high), _mm_setzero_si128());
}


}  // namespace

namespace {

// Lanes of v whose byte passes: an ASCII member, or any byte of 0x80 and
// more when highMask is 0xFFFF.
inline u32 passingLanes(__m128i v, __m128i lowTable, u32 highMask) {
    return (u32(~_mm_movemask_epi8(nonMembers(v, lowTable))) & 0xFFFF) | (u32(_mm_movemask_epi8(v)) & highMask);
}

}  // namespace

int regexpFindFilterByte(const RegExpStartFilter* filter, const u8* p, int len) {
    int i = 0;
    if (!filter->pendingClass && len >= 16) {  // no nibble table while a class is still to be asked
        const __m128i lowTable = _mm_loadu_si128(reinterpret_cast<const __m128i*>(filter->lowNibble));
        const u32 highMask = filter->highMembers ? 0xFFFF : 0;
        for (; i + 16 <= len; i += 16) {
            const u32 hits = passingLanes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), lowTable, highMask);
            if (hits) return i + int(lowestBit(hits));
        }
        if (i == len) return len;
        // The last 1 to 15 bytes: the block that ends the data, its lanes
        // already tried masked off.
        const int base = len - 16;
        const u32 hits = passingLanes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + base)), lowTable, highMask) &
                         (0xFFFFu << (i - base));
        return hits ? base + int(lowestBit(hits)) : len;
    }
    while (i < len && !filter->member[p[i]]) ++i;  // a class not asked yet (2) counts as passing
    return i;
}

namespace {

// Next position from p (inclusive) whose byte is first[0] or first[nFirst - 1]
// and whose next byte is one of second[0..nSecond), or -1.
int findPairStart(const u8* p, int len, const u8* first, int nFirst, const u8* second, int nSecond) {
    const u8 f0 = first[0];
    const u8 f1 = first[nFirst - 1];
    const __m128i vf0 = _mm_set1_epi8(char(f0));
    const __m128i vf1 = _mm_set1_epi8(char(f1));
    __m128i vs[8];
    for (int k = 0; k < 8; ++k) vs[k] = _mm_set1_epi8(char(second[k < nSecond ? k : 0]));
    int i = 0;
    for (; i + 17 <= len; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 1));
        const __m128i lead = _mm_or_si128(_mm_cmpeq_epi8(a, vf0), _mm_cmpeq_epi8(a, vf1));
        if (!_mm_movemask_epi8(lead)) continue;
        __m128i next = _mm_cmpeq_epi8(b, vs[0]);
        for (int k = 1; k < nSecond; ++k) next = _mm_or_si128(next, _mm_cmpeq_epi8(b, vs[k]));
        const int mask = _mm_movemask_epi8(_mm_and_si128(lead, next));
        if (mask) return i + int(lowestBit(u32(mask)));
    }
    for (; i + 1 < len; ++i) {
        if (p[i] != f0 && p[i] != f1) continue;
        for (int k = 0; k < nSecond; ++k)
            if (p[i + 1] == second[k]) return i;
    }
    return -1;
}

// Next position from p (inclusive) whose byte is an ASCII member and equals
// the byte after it, or -1.
int findDoubledMember(const RegExpStartFilter* filter, const u8* p, int len) {
    int i = 0;
    const __m128i lowTable = _mm_loadu_si128(reinterpret_cast<const __m128i*>(filter->lowNibble));
    for (; i + 17 <= len; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 1));
        const __m128i none = nonMembers(v, lowTable);
        const u32 hits = u32(_mm_movemask_epi8(_mm_andnot_si128(none, _mm_cmpeq_epi8(v, w))));
        if (hits) return i + int(lowestBit(hits));
    }
    for (; i + 1 < len; ++i)
        if (p[i] == p[i + 1] && filter->member[p[i]]) return i;
    return -1;
}

inline bool secondPasses(const RegExpStartFilter* filter, const u8* p, int rem) {
    if (rem < 2) return false;
    for (int32_t k = 0; k < filter->secondLength; ++k)
        if (p[1] == filter->second[k]) return true;
    return false;
}

}  // namespace

// Moves p to the next start position the filter lets through (p itself when
// it passes); false when none is left before the end of the subject.
bool regexpSkipToCandidate(const RegExpStartFilter* filter, const RegExpMatchContext* ctx, const u8** pp, int* prem) {
    const u8* p = *pp;
    int rem = *prem;
    const bool utf8 = ctx->utf8Subject != 0;
    switch (filter->kind) {
    case RE_FILTER_LINE_START: {
        if (p[-1] == 0x0A) return true;
        const int nl = findByte(p, rem, 0x0A);
        if (nl < 0) return false;
        p += nl + 1;
        rem -= nl + 1;
        break;
    }
    case RE_FILTER_LITERAL: {
        const int at = filter->literalLength == 1 ? findByte(p, rem, filter->literal[0])
                                                  : findBytes(p, rem, filter->literal, filter->literalLength);
        if (at < 0) return false;
        p += at;
        rem -= at;
        break;
    }
    case RE_FILTER_NONE: case RE_FILTER_BYTES:
    default: {
        if (filter->doubled &&
            regexpAllowanceHolds(ctx->depthLeft, RE_DOUBLED_ATTEMPT_UNITS + RE_DOUBLED_ATTEMPT_MARGIN)) {
            // Such an attempt elsewhere fails at the reference after a few
            // units, far fewer than are left: skipping it changes nothing.
            const int at = findDoubledMember(filter, p, rem);
            if (at < 0) return false;
            p += at;
            rem -= at;
            break;
        }
        if (rem > 0 && regexpFilterPasses(filter, p[0]) && (filter->secondLength == 0 || secondPasses(filter, p, rem)))
            return true;  // dense sets: most positions pass at once
        if (filter->literalLength > 0) {  // one or two members that are always start positions
            const int at = filter->secondLength > 0
                               ? findPairStart(p, rem, filter->literal, filter->literalLength, filter->second,
                                               filter->secondLength)
                           : filter->literalLength == 1 ? findByte(p, rem, filter->literal[0])
                                                      : findEither(p, rem, filter->literal[0], filter->literal[1]);
            if (at < 0) return false;
            p += at;
            rem -= at;
            break;
        }
        if (filter->listLength > 0) {
            const int at = findAny(p, rem, filter->list, filter->listLength);
            if (at < 0) return false;
            p += at;
            rem -= at;
            break;
        }
        if (!filter->highMembers) {
            // Only ASCII bytes pass, and an ASCII byte always starts a character.
            int i = regexpFindFilterByte(filter, p, rem);
            if (i == rem) return false;
            p += i;
            rem -= i;
            break;
        }
        while (rem > 0 && !regexpFilterPasses(filter, p[0])) {
            const int step = regexpCharStep(p, rem, utf8);
            p += step;
            rem -= step;
        }
        if (rem == 0) return false;
        break;
    }
    }
    *pp = p;
    *prem = rem;
    return true;
}

}  // namespace zun
