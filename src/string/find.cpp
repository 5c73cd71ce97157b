// Substring and byte search. Byte searches compare 16-byte blocks and, once
// the scan is aligned, test 128 bytes per mask extraction. Substring searches
// filter 16 or 32 candidates per vector step by two needle bytes, the last and
// the first (the long kernel takes a UTF-8 needle's second byte instead of a
// lead byte); sources under 16 bytes use a 32-bit prefix filter instead.
// Candidates that pass are compared in full, last four bytes before the middle.
// No load leaves the source or the needle: vector loads cover whole 16-byte
// blocks inside the data, word loads stop at the last candidate.
#include "string/find.h"
#include "string/find_line.h"

#include "core/bits.h"
#include "core/sse.h"

namespace zun {

namespace {

inline int distance(const u8* p, const u8* base) { return int(p - base); }

// Scalar scans for the ends, four bytes per step.
int scanForward(const u8* s, int from, int to, u8 v) {
    int i = from;
    for (; i + 4 <= to; i += 4) {
        if (s[i] == v) return i;
        if (s[i + 1] == v) return i + 1;
        if (s[i + 2] == v) return i + 2;
        if (s[i + 3] == v) return i + 3;
    }
    for (; i < to; ++i)
        if (s[i] == v) return i;
    return -1;
}

int scanBackward(const u8* s, int to, u8 v) {  // s[0 .. to-1], last first
    int i = to;
    for (; i >= 4; i -= 4) {
        if (s[i - 1] == v) return i - 1;
        if (s[i - 2] == v) return i - 2;
        if (s[i - 3] == v) return i - 3;
        if (s[i - 4] == v) return i - 4;
    }
    for (; i > 0; --i)
        if (s[i - 1] == v) return i - 1;
    return -1;
}

// Masks of four consecutive blocks as one 64-bit word, block 0 lowest.
inline u64 joinMasks(Vec a, Vec b, Vec c, Vec d) {
    return u64(laneMask(a)) | u64(laneMask(b)) << 16 | u64(laneMask(c)) << 32 | u64(laneMask(d)) << 48;
}

// ---- substring pieces ----

// Bytes [from, to) of a candidate against the needle, eight at a time.
inline bool sameRange(const u8* c, const u8* f, int from, int to) {
    int i = from;
    for (; i + 8 <= to; i += 8)
        if (load64(c + i) != load64(f + i)) return false;
    for (; i < to; ++i)
        if (c[i] != f[i]) return false;
    return true;
}

int findPair(const u8* s, int n, const u8* f) {
    const u16 needle = load16(f);
    const int cands = n - 1;
    for (int c = 0; c < cands; ++c)
        if (load16(s + c) == needle) return c;
    return -1;
}

int findTriple(const u8* s, int n, const u8* f) {
    const u32 needle = u32(f[0]) | u32(f[1]) << 8 | u32(f[2]) << 16;
    const int last = n - 3;
    for (int c = 0; c < last; ++c)  // a 32-bit load here ends at most at the last byte
        if ((load32(s + c) & 0xFFFFFF) == needle) return c;
    if (s[last] == f[0] && s[last + 1] == f[1] && s[last + 2] == f[2]) return last;
    return -1;
}

// The lowest candidate of `hits` (bit k for s + c + k; its last byte and its
// first or, from four bytes on, its second known to match) that matches in
// full, or -1. Out of line, so that the long kernel's scan loop keeps its
// values in registers and is one short run of code with one taken branch.
__attribute__((noinline)) int firstFullMatch(const u8* s, int c, u64 hits, const u8* f, int m) {
    for (; hits != 0; hits &= hits - 1) {
        const int k = lowestBit64(hits);
        if (candidateMatches(s + c + k, f, m)) return c + k;
    }
    return -1;
}

}  // namespace

// Four blocks compared with one byte each, and whether any lane matched.
struct Quad {
    Vec a, b, c, d;
    Quad(const u8* p, Vec needle, bool aligned) {
        a = _mm_cmpeq_epi8(aligned ? loadAligned(p) : loadUnaligned(p), needle);
        b = _mm_cmpeq_epi8(aligned ? loadAligned(p + 16) : loadUnaligned(p + 16), needle);
        c = _mm_cmpeq_epi8(aligned ? loadAligned(p + 32) : loadUnaligned(p + 32), needle);
        d = _mm_cmpeq_epi8(aligned ? loadAligned(p + 48) : loadUnaligned(p + 48), needle);
    }
    Vec any() const { return _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d)); }
    u64 mask() const { return joinMasks(a, b, c, d); }
};

// Bodies of the byte searches, inlined into the exports so that a short
// search costs one call.
__attribute__((always_inline)) inline int findByteBody(const u8* s, int srcLen, u8 value) {
    if (srcLen < 16) return scanForward(s, 0, srcLen, value);
    const Vec needle = broadcastByte(value);
    u32 m = equalMask(loadUnaligned(s), needle);
    if (m) return lowestBit(m);
    if (srcLen <= 32) {  // the first and the last 16 bytes cover it all
        m = equalMask(loadUnaligned(s + srcLen - 16), needle);
        return m ? srcLen - 16 + lowestBit(m) : -1;
    }

    // Aligned blocks from the first boundary above s; the up to 15 bytes this
    // re-tests are known to hold no match. Two groups of four blocks per
    // step share one mask extraction while nothing matches.
    const u8* end = s + srcLen;
    const u8* p = s + 16 - misalignDown(s);
    for (; end - p >= 128; p += 128) {
        const Quad lo(p, needle, true), hi(p + 64, needle, true);
        if (laneMask(_mm_or_si128(lo.any(), hi.any()))) {
            const u64 first = lo.mask();
            return first ? distance(p, s) + lowestBit64(first) : distance(p, s) + 64 + lowestBit64(hi.mask());
        }
    }
    if (end - p >= 64) {
        const Quad q(p, needle, true);
        if (laneMask(q.any())) return distance(p, s) + lowestBit64(q.mask());
        p += 64;
    }
    if (p == end) return -1;
    // The last 1 to 63 bytes: the final 64 (or 16) bytes of the data, whose
    // bytes before p are already known to hold no match.
    if (srcLen >= 64) {
        const Quad q(end - 64, needle, false);
        return laneMask(q.any()) ? distance(end - 64, s) + lowestBit64(q.mask()) : -1;
    }
    for (; end - p >= 16; p += 16) {
        m = equalMask(loadAligned(p), needle);
        if (m) return distance(p, s) + lowestBit(m);
    }
    if (p < end) {
        m = equalMask(loadUnaligned(end - 16), needle);
        if (m) return distance(end - 16, s) + lowestBit(m);
    }
    return -1;
}

__attribute__((always_inline)) inline int findByteRevBody(const u8* s, int srcLen, u8 value) {
    if (srcLen < 16) return scanBackward(s, srcLen, value);
    const Vec needle = broadcastByte(value);
    const u8* end = s + srcLen;
    u32 m = equalMask(loadUnaligned(end - 16), needle);
    if (m) return distance(end - 16, s) + highestBit(m);
    if (srcLen <= 32) {
        m = equalMask(loadUnaligned(s), needle);
        return m ? highestBit(m) : -1;
    }

    // Aligned blocks downward from the boundary below end - 16 ... end.
    const u8* p = end - misalignDown(end);
    if (p == end) p -= 16;
    for (; p - s >= 128;) {
        p -= 128;
        const Quad lo(p, needle, true), hi(p + 64, needle, true);
        if (laneMask(_mm_or_si128(lo.any(), hi.any()))) {
            const u64 last = hi.mask();
            return last ? distance(p, s) + 64 + highestBit64(last) : distance(p, s) + highestBit64(lo.mask());
        }
    }
    if (p - s >= 64) {
        p -= 64;
        const Quad q(p, needle, true);
        if (laneMask(q.any())) return distance(p, s) + highestBit64(q.mask());
    }
    if (p == s) return -1;
    // The first 1 to 63 bytes: the first 64 (or 16) bytes of the data, whose
    // bytes from p on are already known to hold no match.
    if (srcLen >= 64) {
        const Quad q(s, needle, false);
        return laneMask(q.any()) ? highestBit64(q.mask()) : -1;
    }
    for (; p - s >= 16;) {
        p -= 16;
        m = equalMask(loadAligned(p), needle);
        if (m) return distance(p, s) + highestBit(m);
    }
    if (p > s) {
        m = equalMask(loadUnaligned(s), needle);
        if (m) return highestBit(m);
    }
    return -1;
}

int findByte(const u8* s, int srcLen, u8 value) { return findByteBody(s, srcLen, value); }
int findByteRev(const u8* s, int srcLen, u8 value) { return findByteRevBody(s, srcLen, value); }

namespace {

// Sources under 16 bytes, where no block fits: a 32-bit prefix filter per
// candidate.
int findUnderABlock(const u8* s, int n, const u8* f, int m) {
    if (m == 2) return findPair(s, n, f);
    if (m == 3) return findTriple(s, n, f);
    const u32 prefix = load32(f);
    const int cands = n - m + 1;
    for (int c = 0; c < cands; ++c)
        if (load32(s + c) == prefix && sameRange(s + c, f, 4, m)) return c;
    return -1;
}

// The lowest candidate base + k, k a bit of hits, that matches in full;
// inline, for the short kernel, whose blocks are few.
inline int lowestMatchInBlock(const u8* s, int base, u32 hits, const u8* f, int m) {
    for (; hits != 0; hits &= hits - 1) {
        const int k = lowestBit(hits);
        if (candidateMatches(s + base + k, f, m)) return base + k;
    }
    return -1;
}

}  // namespace

// Short sources: the first/last-byte filter with no set-up beyond two
// broadcasts, 32 candidates per step, then one block of 16. The last 1 to 15
// candidates take one more block placed to end at the last candidate, its
// lanes already tried masked off, so every load stays inside the source.
int findBytesShort(const u8* s, int n, const u8* f, int m) {
    if (m == 0 || m > n) return -1;
    if (m == 1) return findByte(s, n, f[0]);
    if (n < 16) return findUnderABlock(s, n, f, m);
    const Vec first = broadcastByte(f[0]), last = broadcastByte(f[m - 1]);
    const int cands = n - m + 1;
    if (cands < 16) {
        // Fewer candidates than lanes: first bytes from the first 16 source
        // bytes, last bytes from the last 16, where candidate c's last byte
        // is lane c + 16 - cands.
        const u32 hits = equalMask(loadUnaligned(s), first) & equalMask(loadUnaligned(s + n - 16), last) >> (16 - cands);
        return lowestMatchInBlock(s, 0, hits, f, m);
    }
    int c = 0;
    for (; cands - c >= 32; c += 32) {
        const u32 hits = endsMask(s, c, m, first, last) | endsMask(s, c + 16, m, first, last) << 16;
        if (hits != 0) {
            const int at = lowestMatchInBlock(s, c, hits, f, m);
            if (at >= 0) return at;
        }
    }
    if (cands - c >= 16) {
        const int at = lowestMatchInBlock(s, c, endsMask(s, c, m, first, last), f, m);
        if (at >= 0) return at;
        c += 16;
    }
    if (c == cands) return -1;
    const int base = cands - 16;
    return lowestMatchInBlock(s, base, endsMask(s, base, m, first, last) & 0xFFFFu << (c - base), f, m);
}

// Long sources: 32 candidates per step are filtered by two needle bytes with
// vector compares (on text most positions fail one of the two), and the
// survivors are compared in full, lowest first. The filter bytes are the
// last one and the first, or, when the needle starts with a UTF-8 lead byte
// and a continuation byte, that continuation byte: a lead byte is shared by
// every letter of a script and so passes almost everywhere in such text.
int findBytesLong(const u8* s, int n, const u8* f, int m) {
    if (m == 0 || m > n) return -1;
    if (m == 1) return findByte(s, n, f[0]);
    const int at = m >= 4 && f[0] >= 0xC0 && (f[1] & 0xC0) == 0x80 ? 1 : 0;
    const Vec probe = broadcastByte(f[at]), last = broadcastByte(f[m - 1]);
    const int gap = m - 1 - at;
    const int cands = n - m + 1;
    int c = 0;
    if (cands >= 32) {
        // One mask extraction and one branch per step while nothing passes;
        // the survivors are handled out of line.
        const u8* const lastStep = s + at + (cands - 32);
        const u8* p = s + at;
        do {
            const Vec lo = _mm_and_si128(_mm_cmpeq_epi8(loadUnaligned(p), probe),
                                         _mm_cmpeq_epi8(loadUnaligned(p + gap), last));
            const Vec hi = _mm_and_si128(_mm_cmpeq_epi8(loadUnaligned(p + 16), probe),
                                         _mm_cmpeq_epi8(loadUnaligned(p + gap + 16), last));
            if (__builtin_expect(laneMask(_mm_or_si128(lo, hi)) != 0, 0)) {
                const u64 hits = u64(laneMask(lo)) | u64(laneMask(hi)) << 16;
                const int found = firstFullMatch(s, distance(p, s) - at, hits, f, m);
                if (found >= 0) return found;
            }
            p += 32;
        } while (p <= lastStep);
        c = distance(p, s) - at;
    }
    if (cands - c >= 16) {
        const u8* const p = s + c + at;
        const u32 hits = laneMask(_mm_and_si128(_mm_cmpeq_epi8(loadUnaligned(p), probe),
                                                _mm_cmpeq_epi8(loadUnaligned(p + gap), last)));
        const int found = firstFullMatch(s, c, hits, f, m);
        if (found >= 0) return found;
        c += 16;
    }
    for (; c < cands; ++c)
        if (s[c] == f[0] && s[c + m - 1] == f[m - 1] && candidateMatches(s + c, f, m)) return c;
    return -1;
}

int findBytes(const u8* s, int n, const u8* f, int m) {
    return n < findLongKernelFrom ? findBytesShort(s, n, f, m) : findBytesLong(s, n, f, m);
}

// Backward, for every source length: the mirror of the long kernel, 16
// candidates per step ending at the highest one left, highest first.
int findBytesRev(const u8* s, int n, const u8* f, int m) {
    if (m == 0 || m > n) return -1;
    if (m == 1) return findByteRev(s, n, f[0]);
    const Vec first = broadcastByte(f[0]), last = broadcastByte(f[m - 1]);
    int c = n - m;  // highest candidate not yet tried
    for (; c >= 15; c -= 16) {
        const int base = c - 15;
        for (u32 hits = endsMask(s, base, m, first, last); hits != 0;) {
            const int k = highestBit(hits);
            if (candidateMatches(s + base + k, f, m)) return base + k;
            hits &= ~(1u << k);
        }
    }
    for (; c >= 0; --c)
        if (s[c] == f[0] && s[c + m - 1] == f[m - 1] && candidateMatches(s + c, f, m)) return c;
    return -1;
}

}  // namespace zun

using namespace zun;

namespace {

// Length of a zero-terminated string, counted no further than the int range
// that indices can express.
int measured(const u8* s) {
    int n = 0;
    // Each byte is tested before the next is read; the unrolled steps only
    // spare the bound check and the loop branch.
    for (; n <= 0x7FFFFFFF - 8; n += 8) {
        const u8* p = s + n;
        if (!p[0]) return n;
        if (!p[1]) return n + 1;
        if (!p[2]) return n + 2;
        if (!p[3]) return n + 3;
        if (!p[4]) return n + 4;
        if (!p[5]) return n + 5;
        if (!p[6]) return n + 6;
        if (!p[7]) return n + 7;
    }
    while (n < 0x7FFFFFFF && s[n] != 0) ++n;
    return n;
}

}  // namespace

ZunStatus zunsFind_8u(const u8* pSrc, int srcLen, const u8* pFind, int findLen, int* pIndex) {
    if (!pSrc || !pFind || !pIndex) return zunStsNullPtr;
    if (srcLen < 0 || findLen < 0) return zunStsBadLength;
    *pIndex = findBytes(pSrc, srcLen, pFind, findLen);
    return zunStsOk;
}

ZunStatus zunsFindRev_8u(const u8* pSrc, int srcLen, const u8* pFind, int findLen, int* pIndex) {
    if (!pSrc || !pFind || !pIndex) return zunStsNullPtr;
    if (srcLen < 0 || findLen < 0) return zunStsBadLength;
    *pIndex = findBytesRev(pSrc, srcLen, pFind, findLen);
    return zunStsOk;
}

ZunStatus zunsFindC_8u(const u8* pSrc, int srcLen, u8 value, int* pIndex) {
    if (!pSrc || !pIndex) return zunStsNullPtr;
    if (srcLen < 0) return zunStsBadLength;
    *pIndex = findByteBody(pSrc, srcLen, value);
    return zunStsOk;
}

ZunStatus zunsFindRevC_8u(const u8* pSrc, int srcLen, u8 value, int* pIndex) {
    if (!pSrc || !pIndex) return zunStsNullPtr;
    if (srcLen < 0) return zunStsBadLength;
    *pIndex = findByteRevBody(pSrc, srcLen, value);
    return zunStsOk;
}

// The zero-terminated forms read byte by byte up to the terminator and never
// past it: a block read beyond it could not fault, but it would touch bytes
// that are not the caller's.
ZunStatus zunsFind_Z_8u(const u8* pSrc, const u8* pFind, int* pIndex) {
    if (!pSrc || !pFind || !pIndex) return zunStsNullPtr;
    const int findLen = measured(pFind);
    *pIndex = findLen == 0 ? -1 : findBytes(pSrc, measured(pSrc), pFind, findLen);
    return zunStsOk;
}

ZunStatus zunsFindC_Z_8u(const u8* pSrc, u8 value, int* pIndex) {
    if (!pSrc || !pIndex) return zunStsNullPtr;
    const int len = measured(pSrc);
    *pIndex = value == 0 ? len : findByte(pSrc, len, value);
    return zunStsOk;
}
