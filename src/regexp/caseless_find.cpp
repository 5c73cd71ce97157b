// Caseless literal search, SSE2.
#include "regexp/caseless_find.h"

#include <emmintrin.h>

#include "core/bits.h"
#include "regexp/chartest.h"
#include "regexp/node.h"

namespace zun {

namespace {

inline bool equalAt(const u8* p, const u8* lit, int n) {
    for (int k = 0; k < n; ++k)
        if (!regexpByteEqual(p[k], lit[k], RE_FLAG_CASELESS)) return false;
    return true;
}

// The byte and the other case a subject byte may have to equal it.
inline u8 otherCase(u8 b) { return u8((b | 0x20) - 'a') < 26 ? u8(b ^ 0x20) : b; }

// Positions i of p[0..16) + i whose byte is `first` in either case and whose
// byte n - 1 further is `last` in either case.
struct PairProbe {
    __m128i f1, f2, l1, l2;
    PairProbe(u8 first, u8 last)
        : f1(_mm_set1_epi8(char(first))),
          f2(_mm_set1_epi8(char(otherCase(first)))),
          l1(_mm_set1_epi8(char(last))),
          l2(_mm_set1_epi8(char(otherCase(last)))) {}
    u32 at(const u8* p, int n) const {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 1));
        const __m128i fa = _mm_or_si128(_mm_cmpeq_epi8(a, f1), _mm_cmpeq_epi8(a, f2));
        const __m128i lb = _mm_or_si128(_mm_cmpeq_epi8(b, l1), _mm_cmpeq_epi8(b, l2));
        return u32(_mm_movemask_epi8(_mm_and_si128(fa, lb)));
    }
};

}  // namespace

int regexpFindCaseless(const u8* p, int len, const u8* lit, int n) {
    if (n <= 0 || n > len) return -1;
    const int last = len - n;  // last candidate position
    const PairProbe probe(lit[0], lit[n - 1]);
    int i = 0;
    // Both loads of a block stay inside p[0..len): the second ends at
    // i + n - 1 + 16 <= last + n = len.
    for (; i + 15 <= last; i += 16) {
        u32 mask = probe.at(p + i, n);
        while (mask) {
            const int k = int(lowestBit(mask));
            if (equalAt(p + i + k, lit, n)) return i + k;
            mask &= mask - 1;
        }
    }
    for (; i <= last; ++i)
        if (equalAt(p + i, lit, n)) return i;
    return -1;
}

int regexpFindCaselessRev(const u8* p, int len, const u8* lit, int n) {
    if (n <= 0 || n > len) return -1;
    const PairProbe probe(lit[0], lit[n - 1]);
    int i = len - n;  // candidates i - 15 .. i in the block below
    for (; i >= 15; i -= 16) {
        u32 mask = probe.at(p + i - 15, n);
        while (mask) {
            const int k = highestBit(mask);
            if (equalAt(p + i - 15 + k, lit, n)) return i - 15 + k;
            mask &= ~(1u << k);
        }
    }
    for (; i >= 0; --i)
        if (equalAt(p + i, lit, n)) return i;
    return -1;
}

}  // namespace zun
