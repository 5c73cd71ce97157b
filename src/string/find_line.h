// Substring search in one line of text at a time: many short sources of
// varied lengths one after another (the regular-expression export's answer
// for a program of one literal, and its barrier's literal, when a tool
// searches line by line). Up to 64 candidates, the length of most text
// lines, give one word of candidates whose first and last bytes match in a
// few vector steps with no branch on the length, where findBytesShort's steps
// of 32 and 16 candidates branch on it; inline, to save the call as well.
// Up to 128 candidates take two such words, one at each end of the source;
// longer sources go to findBytes; one-byte needles in the rest of a short
// line take two word loads. The candidate checks are shared with
// find.cpp. No load leaves the source or the needle.
#pragma once

#include "core/bits.h"
#include "core/sse.h"
#include "string/find.h"

namespace zun {

// Verification after a prefix hit in the long kernels: last four bytes first,
// then the middle; long middles align the source side for the word steps.
inline bool restMatches(const u8* c, const u8* f, int m) {
    if (m == 4) return true;
    if (load32(c + m - 4) != load32(f + m - 4)) return false;
    if (m <= 8) return true;
    int i = 4;
    const int end = m - 4;
    if (end - i >= 48) {
        for (; (reinterpret_cast<uintptr_t>(c + i) & 7) != 0; ++i)
            if (c[i] != f[i]) return false;
        for (; i + 8 <= end; i += 8)
            if (load64(c + i) != load64(f + i)) return false;
    }
    for (; i + 4 <= end; i += 4)
        if (load32(c + i) != load32(f + i)) return false;
    for (; i < end; ++i)
        if (c[i] != f[i]) return false;
    return true;
}

// Full comparison of a candidate whose first and last bytes are already
// known to match.
inline bool candidateMatches(const u8* c, const u8* f, int m) {
    if (m <= 2) return true;
    if (m == 3) return c[1] == f[1];
    return load32(c) == load32(f) && restMatches(c, f, m);
}

// Candidates whose first and last bytes equal the needle's, 16 per vector
// pair: bit k of the result for candidate c + k. Reads s[c .. c+15+m-1].
inline u32 endsMask(const u8* s, int c, int m, Vec first, Vec last) {
    return laneMask(_mm_and_si128(_mm_cmpeq_epi8(loadUnaligned(s + c), first),
                                  _mm_cmpeq_epi8(loadUnaligned(s + c + m - 1), last)));
}

// Sources of 4 to 15 bytes, where no block fits: the candidates whose first
// and last bytes match (bit c for candidate c), from two word loads that end
// inside the source (their overlap only repeats bits). Lanes 0 to 7 hold the
// first bytes, 8 to 15 the last (4 and 4 under 8 bytes, the other lanes then
// zero and masked off).
inline u32 endsUnderABlock(const u8* s, int n, const u8* f, int m) {
    Vec x;
    int half;
    if (n >= 8) {
        x = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const Vec*>(s)),
                               _mm_loadl_epi64(reinterpret_cast<const Vec*>(s + n - 8)));
        half = 8;
    } else {
        x = _mm_unpacklo_epi64(_mm_cvtsi32_si128(int(load32(s))), _mm_cvtsi32_si128(int(load32(s + n - 4))));
        half = 4;
    }
    const int tail = n - half;
    const u32 keep = (1u << half) - 1;
    const u32 mf = equalMask(x, broadcastByte(f[0])), ml = equalMask(x, broadcastByte(f[m - 1]));
    const u32 first = (mf & keep) | ((mf >> 8) & keep) << tail;
    const u32 last = (ml & keep) | ((ml >> 8) & keep) << tail;
    // Bits of `last` stop at byte n - 1, so every hit is a whole candidate.
    return first & (last >> (m - 1));
}

// The candidates of a source of up to 64 of them whose first and last bytes
// equal the needle's (bit c for candidate c); false for a source of more,
// which it leaves to the caller. 2 <= m <= n. Needs few registers, so that a
// caller that mostly finds no candidate saves none.
__attribute__((always_inline)) inline bool endsUpToAWord(const u8* s, int n, const u8* f, int m, u64* hits) {
    if (n < 16) {
        if (n < 4) {  // two or three bytes, one or two candidates
            u64 h = 0;
            for (int c = 0; c + m <= n; ++c) h |= u64(s[c] == f[0] && s[c + m - 1] == f[m - 1]) << c;
            *hits = h;
            return true;
        }
        *hits = endsUnderABlock(s, n, f, m);
        return true;
    }
    const Vec first = broadcastByte(f[0]), last = broadcastByte(f[m - 1]);
    const int cands = n - m + 1;
    if (cands < 16) {
        // Fewer candidates than lanes: first bytes from the first 16
        // source bytes, last bytes from the last 16, where candidate c's
        // last byte is lane c + 16 - cands.
        *hits = equalMask(loadUnaligned(s), first) & equalMask(loadUnaligned(s + n - 16), last) >> (16 - cands);
        return true;
    }
    if (cands > 64) return false;
    // Four blocks placed to end inside the candidates (overlaps repeat bits).
    const int top = cands - 16;
    const int b1 = top < 16 ? top : 16, b2 = top < 32 ? top : 32, b3 = top < 48 ? top : 48;
    *hits = u64(endsMask(s, 0, m, first, last)) | u64(endsMask(s, b1, m, first, last)) << b1 |
            u64(endsMask(s, b2, m, first, last)) << b2 | u64(endsMask(s, b3, m, first, last)) << b3;
    return true;
}

// The first candidate of `hits` that matches whole, -1 for none.
inline int firstWholeCandidate(const u8* s, u64 hits, const u8* f, int m) {
    for (; hits != 0; hits &= hits - 1) {
        const int c = lowestBit64(hits);
        if (candidateMatches(s + c, f, m)) return c;
    }
    return -1;
}

// What findBytesUpToAWord returns for a source of more than 64 candidates,
// which it leaves to the caller.
inline constexpr int kMoreThanAWord = -2;

// findBytesShort for sources of up to 64 candidates.
__attribute__((always_inline)) inline int findBytesUpToAWord(const u8* s, int n, const u8* f, int m) {
    if (m == 0 || m > n) return -1;
    if (m == 1) return findByte(s, n, f[0]);
    u64 hits;
    if (!endsUpToAWord(s, n, f, m, &hits)) return kMoreThanAWord;
    return firstWholeCandidate(s, hits, f, m);
}

// findBytes for a source of more than 64 candidates: up to 128 as a window
// of 64 candidates at each end (a hit of the first window comes before every
// hit of the second that the first does not hold too), more by findBytes.
inline int findBytesOverAWord(const u8* s, int n, const u8* f, int m) {
    const int cands = n - m + 1;
    if (cands > 128) return findBytes(s, n, f, m);
    const int window = 64 + m - 1;  // the source of 64 candidates
    u64 hits;
    endsUpToAWord(s, window, f, m, &hits);
    const int at = firstWholeCandidate(s, hits, f, m);
    if (at >= 0) return at;
    const u8* tail = s + cands - 64;
    endsUpToAWord(tail, window, f, m, &hits);
    const int later = firstWholeCandidate(tail, hits, f, m);
    return later < 0 ? -1 : cands - 64 + later;
}

// findByte, for one line of text: the first byte b in s[0..n), or -1.
// Sources of 8 to 16 bytes (the rest of a short line after a prefix) in two
// word loads that end inside the source, without the call; others by
// findByte.
inline int findByteInLine(const u8* s, int n, u8 b) {
    if (n < 8 || n > 16) return findByte(s, n, b);
    constexpr u64 kOnes = 0x0101010101010101ull;
    constexpr u64 kHighs = 0x8080808080808080ull;
    const u64 pattern = kOnes * b;
    // The lowest flagged byte of a word is its lowest byte equal to b: a
    // borrow only flags bytes above a true one.
    u64 word = load64(s) ^ pattern;
    u64 zero = (word - kOnes) & ~word & kHighs;
    if (zero) return lowestBit64(zero) >> 3;
    word = load64(s + n - 8) ^ pattern;
    zero = (word - kOnes) & ~word & kHighs;
    return zero ? n - 8 + (lowestBit64(zero) >> 3) : -1;
}

// findBytes, for one line of text.
__attribute__((always_inline)) inline int findBytesInLine(const u8* s, int n, const u8* f, int m) {
    const int at = findBytesUpToAWord(s, n, f, m);
    return at != kMoreThanAWord ? at : findBytesOverAWord(s, n, f, m);
}

}  // namespace zun
