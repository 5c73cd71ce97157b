// The vector scan of the property start: 16 positions at a time, each byte
// against the candidate set and, where it is one of the paired two-byte
// leads, the pair of lead and second byte against that lead's row. A pair
// lane that passes is a start that passes; a candidate lane is asked of the
// answers (regexpPropertyStartPasses), since its byte may not be asked yet or
// its lead has no slot. In UTF-8 subjects a continuation byte right after a
// two-byte lead lies inside that lead's character and is never reported.
// It reports exactly the positions the reference regexpPropertyStartScalar
// reports, and reads no byte outside [p - 1, p + rem) (p - 1 only past the
// first position).
#include "regexp/property_start.h"

#include <emmintrin.h>
#include <tmmintrin.h>

#include "core/bits.h"
#include "regexp/allowance.h"
#include "regexp/match.h"
#include "unicode/utf8.h"

namespace zun {

namespace {

inline __m128i load(const u8* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// The answers as vectors; reloaded whenever asking may have changed them.
struct ScanTables {
    __m128i candidatesLow;   // bytes below 0x80
    __m128i candidatesHigh;  // bytes from 0x80
    __m128i lead[RE_PAIR_LEADS];
    __m128i row[RE_PAIR_LEADS];
    int count;

    explicit ScanTables(const RegExpPropertyStart* s) { reload(s); }
    void reload(const RegExpPropertyStart* s) {
        candidatesLow = load(s->candidates[0]);
        candidatesHigh = load(s->candidates[1]);
        count = s->pairCount;
        for (int k = 0; k < RE_PAIR_LEADS; ++k) {
            // An empty slot has an all-zero row: it lets nothing through.
            lead[k] = _mm_set1_epi8(char(k < count ? s->pairLead[k] : 0));
            row[k] = k < count ? load(s->pairRow[k]) : _mm_setzero_si128();
        }
    }
};

// Lanes whose byte is in the candidate set.
inline u32 candidateLanes(const ScanTables& t, __m128i a) {
    // A lane whose index has bit 7 set shuffles to 0, so each table answers
    // only its own half of the bytes.
    const __m128i keep = _mm_set1_epi8(char(0x8F));
    const __m128i flip = _mm_set1_epi8(char(0x80));
    const __m128i entry = _mm_or_si128(_mm_shuffle_epi8(t.candidatesLow, _mm_and_si128(a, keep)),
                                       _mm_shuffle_epi8(t.candidatesHigh, _mm_and_si128(_mm_xor_si128(a, flip), keep)));
    const __m128i bitOfHigh = _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
    const __m128i high = _mm_and_si128(_mm_srli_epi16(a, 4), _mm_set1_epi8(0x0F));
    const __m128i none = _mm_cmpeq_epi8(_mm_and_si128(entry, _mm_shuffle_epi8(bitOfHigh, high)), _mm_setzero_si128());
    return ~u32(_mm_movemask_epi8(none)) & 0xFFFF;
}

// Lanes of a paired lead whose next byte (lane of b) completes a passing
// character, or, not being a continuation byte, leaves the lead alone where
// the lead alone passes.
inline u32 pairLanes(const ScanTables& t, __m128i a, __m128i b) {
    const __m128i low = _mm_and_si128(b, _mm_set1_epi8(0x0F));
    __m128i bits = _mm_and_si128(_mm_cmpeq_epi8(a, t.lead[0]), _mm_shuffle_epi8(t.row[0], low));
    bits = _mm_or_si128(bits, _mm_and_si128(_mm_cmpeq_epi8(a, t.lead[1]), _mm_shuffle_epi8(t.row[1], low)));
    if (t.count > 2) {
        bits = _mm_or_si128(bits, _mm_and_si128(_mm_cmpeq_epi8(a, t.lead[2]), _mm_shuffle_epi8(t.row[2], low)));
        bits = _mm_or_si128(bits, _mm_and_si128(_mm_cmpeq_epi8(a, t.lead[3]), _mm_shuffle_epi8(t.row[3], low)));
    }
    // High nibble of the next byte: 8 to 0xB select a row bit, anything else
    // (no continuation byte) the lone-lead bit.
    const __m128i rowBit = _mm_setr_epi8(16, 16, 16, 16, 16, 16, 16, 16, 1, 2, 4, 8, 16, 16, 16, 16);
    const __m128i high = _mm_and_si128(_mm_srli_epi16(b, 4), _mm_set1_epi8(0x0F));
    const __m128i none = _mm_cmpeq_epi8(_mm_and_si128(bits, _mm_shuffle_epi8(rowBit, high)), _mm_setzero_si128());
    return ~u32(_mm_movemask_epi8(none)) & 0xFFFF;
}

// Lanes holding a continuation byte whose previous byte (lane of prev) is a
// two-byte lead: the second byte of a character, no start in UTF-8.
inline u32 insideLanes(__m128i prev, __m128i a) {
    const __m128i cont = _mm_cmpeq_epi8(_mm_and_si128(a, _mm_set1_epi8(char(0xC0))), _mm_set1_epi8(char(0x80)));
    const __m128i lead = _mm_xor_si128(prev, _mm_set1_epi8(char(0x80)));  // 0xC2..0xDF become 0x42..0x5F
    const __m128i isLead = _mm_and_si128(_mm_cmpgt_epi8(lead, _mm_set1_epi8(0x41)), _mm_cmplt_epi8(lead, _mm_set1_epi8(0x60)));
    return u32(_mm_movemask_epi8(_mm_and_si128(cont, isLead)));
}

inline bool isTwoByteLead(u8 b) { return b >= 0xC2 && b <= 0xDF; }
inline bool isContinuation(u8 b) { return (b & 0xC0) == 0x80; }

// Scans for the first start that passes and that `accept` takes. A start it
// refuses is stepped over as the driver steps: a whole character in UTF-8
// subjects, so that no byte inside it is taken for a start.
template <class Accept>
bool scanAccepting(RegExpPropertyStart* s, bool utf8, const u8** pp, int* prem, Accept accept) {
    const u8* p = *pp;
    const int rem = *prem;
    const auto found = [&](int at) {
        *pp = p + at;
        *prem = rem - at;
        return true;
    };
    const auto charLength = [&](int at) {
        int32_t cp;
        return utf8 ? decodeUtf8(p + at, rem - at, &cp) : 1;
    };
    int i = 0;
    int nextStart = 0;  // no lane before it is a start: it lies in a character refused
    if (rem >= 32) {
        // The first position is a start whatever precedes it; past it the
        // scan knows the starts from the bytes alone.
        if (regexpPropertyStartPasses(s, p, rem)) {
            if (accept(p, rem)) return found(0);
            i = charLength(0);
        } else {
            i = (utf8 && isTwoByteLead(p[0]) && isContinuation(p[1])) ? 2 : 1;
        }
        nextStart = i;
        ScanTables t(s);
        for (; i + 17 <= rem; i += 16) {
            const __m128i a = load(p + i);
            const __m128i b = load(p + i + 1);
            const u32 pairs = pairLanes(t, a, b);
            u32 hits = pairs | candidateLanes(t, a);
            if (!hits) continue;
            if (utf8) hits &= ~insideLanes(load(p + i - 1), a);
            while (hits) {
                const int lane = lowestBit(hits);
                hits &= hits - 1;
                const int at = i + lane;
                if (at < nextStart) continue;
                if (((pairs >> lane) & 1) || regexpPropertyStartPasses(s, p + at, rem - at)) {
                    if (accept(p + at, rem - at)) return found(at);
                    nextStart = at + charLength(at);
                } else {
                    t.reload(s);  // asking may have taken a byte out or given a lead its slot
                }
            }
        }
        // The rest one character at a time, from the first start at or after i.
        if (i < nextStart)
            i = nextStart;
        else if (utf8 && i < rem && isTwoByteLead(p[i - 1]) && isContinuation(p[i]))
            ++i;
    }
    for (;;) {
        const u8* q = p + i;
        int left = rem - i;
        if (left <= 0 || !regexpPropertyStartScalar(s, utf8, &q, &left)) return false;
        const int at = int(q - p);
        if (accept(q, left)) return found(at);
        i = at + charLength(at);
    }
}

}  // namespace

bool regexpPropertyStartScan(RegExpPropertyStart* s, bool utf8, const u8** pp, int* prem) {
    return scanAccepting(s, utf8, pp, prem, [](const u8*, int) { return true; });
}

bool regexpPropertyStartScanRun(RegExpPropertyStart* s, const RegExpMatchContext* ctx, const u8** pp, int* prem) {
    const RegExpPropertyRun* run = &s->run;
    const int32_t depthLeft = ctx->depthLeft;
    return scanAccepting(s, ctx->utf8Subject != 0, pp, prem, [run, depthLeft](const u8* q, int left) {
        int32_t cp;
        const int taken = decodeUtf8(q, left, &cp);
        int examined;
        // A start is refused only while the allowance holds all that its
        // attempt could hold.
        return regexpRunMayMatch(run, q + taken, left - taken, &examined) ||
               !regexpAllowanceHolds(depthLeft, regexpRunUnits(run, taken + examined));
    });
}

}  // namespace zun
