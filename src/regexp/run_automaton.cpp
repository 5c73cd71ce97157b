// The leading run of single-byte elements: the walk that finds it (once per
// search, from the program alone), its mask table (built on the first skip),
// and the scan the driver asks for before an attempt.
#include "regexp/run_automaton.h"

#include <emmintrin.h>
#include <tmmintrin.h>

#include "core/bits.h"
#include "regexp/ascii_class.h"
#include "regexp/chartest.h"
#include "regexp/match.h"

namespace zun {

namespace {

// A type test takes one ASCII byte or nothing: \w \s \d, never \W \S \D or ".".
bool singleByteType(u8 type, u32 flags) {
    for (int b = 0x80; b < 0x100; ++b)
        if (regexpTypeTest(type, u8(b), flags)) return false;
    return true;
}

// Count of the element whose quantifier would sit at q: 1 (none, or {1}),
// 2 for one-or-more, 0 for any other count.
int elementCount(const RegExpMatchContext* ctx, int32_t q) {
    if (q >= ctx->programLength || !regexpIsQuantifier(ctx->nodes[q].opcode)) return 1;
    const RegExpNode& n = ctx->nodes[q];
    if (regexpRepeatMin(n) != 1) return 0;
    if (regexpRepeatMax(n) == 1) return 1;
    return regexpRepeatMax(n) == RE_UNBOUNDED ? 2 : 0;
}

void setBit(RegExpRunAutomaton* a, int32_t element, u8 b) { a->mask[b] |= u32(1) << element; }

void buildMasks(RegExpRunAutomaton* a, const RegExpMatchContext* ctx) {
    a->built = 1;
    for (u32& m : a->mask) m = 0;
    for (int32_t e = 0; e < a->elements; ++e) {
        const RegExpNode& n = ctx->nodes[a->node[e]];
        switch (n.opcode) {
        case RE_CHAR:
        case RE_STRING: {
            const u8 lit = n.opcode == RE_CHAR ? u8(n.arg1) : static_cast<const u8*>(n.data)[a->byte[e]];
            for (int b = 0; b < 0x100; ++b)
                if (regexpByteEqual(u8(b), lit, a->flags)) setBit(a, e, u8(b));
            break;
        }
        case RE_CTYPE:
            for (int b = 0; b < 0x80; ++b)
                if (regexpTypeTest(u8(n.arg1), u8(b), a->flags)) setBit(a, e, u8(b));
            break;
        case RE_CLASS: {
            RegExpAsciiSet set;
            regexpSingleByteClass(&n, a->flags, &set);
            for (int b = 0; b < 0x80; ++b)
                if (set.has(u8(b))) setBit(a, e, u8(b));
            break;
        }
        case RE_BACKREF: case RE_ASSERT: case RE_ALT_END: case RE_RANGE: case RE_REPEAT_LAZY: case RE_REPEAT:
        case RE_LOOKBEHIND: case RE_NLOOKBEHIND: case RE_LOOKAHEAD: case RE_NLOOKAHEAD: case RE_GROUP_OPTS:
        case RE_COND: case RE_CAPTURE: case RE_GROUP: case RE_ONCE: case RE_GROUP_END: case RE_SET_OPTS:
        case RE_ANYBYTE: case RE_CODEPOINT: case RE_CATEGORY: case RE_CPRANGE: case RE_RANGESET: case RE_EXTCHAR:
        default: break;
        }
    }
    for (u8& x : a->lowNibble) x = 0;
    a->firstHigh = 0;
    for (int b = 0; b < 0x100; ++b) {
        if (!(a->mask[b] & 1)) continue;
        if (b >= 0x80) {
            a->firstHigh = 1;
            // A start inside a character is not tried in UTF-8 subjects, and
            // whether a continuation byte is one depends on the bytes before.
            if (ctx->utf8Subject && b < 0xC0) a->usable = 0;
        } else {
            a->lowNibble[b & 15] = u8(a->lowNibble[b & 15] | (1 << (b >> 4)));
        }
    }
}

// Index of the first byte of p[0..len) the first element takes, or len.
int findFirstByte(const RegExpRunAutomaton* a, const u8* p, int len) {
    int i = 0;
    if (!a->firstHigh) {
        const __m128i lowTable = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a->lowNibble));
        const __m128i highTable = _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 0, 0, 0, 0, 0, 0, 0, 0);
        const __m128i nibble = _mm_set1_epi8(0x0F);
        for (; i + 16 <= len; i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const __m128i low = _mm_shuffle_epi8(lowTable, _mm_and_si128(v, nibble));
            const __m128i high = _mm_shuffle_epi8(highTable, _mm_and_si128(_mm_srli_epi16(v, 4), nibble));
            const __m128i none = _mm_cmpeq_epi8(_mm_and_si128(low, high), _mm_setzero_si128());
            const u32 hits = u32(~_mm_movemask_epi8(none)) & 0xFFFF;
            if (hits) return i + lowestBit(hits);
        }
    }
    while (i < len && !(a->mask[p[i]] & 1)) ++i;
    return i;
}

}  // namespace

void regexpRunAutomaton(const RegExpMatchContext* ctx, RegExpRunAutomaton* a, int stretchLength) {
    a->usable = 0;
    a->built = 0;
    a->elements = 0;
    a->classUnits = 0;
    a->assertions = 0;
    a->flags = ctx->flags;
    a->loops = 0;
    a->from = nullptr;
    a->answer = nullptr;
    a->end = nullptr;
    a->depth = 0;
    a->scanLeft = 4 * int64_t(stretchLength > 0 ? stretchLength : 0) + 4096;
    if (ctx->programLength < 2) return;
    int32_t k = 0;
    bool literalsOnly = true;
    for (int32_t i = 0; i < ctx->programLength && k < RE_RUN_MAX_ELEMENTS;) {
        const RegExpNode& n = ctx->nodes[i];
        int32_t after;
        switch (n.opcode) {
        case RE_CHAR: case RE_CTYPE: after = i + 1; break;
        case RE_CLASS: after = regexpClassEndOf(ctx->nodes, i); break;
        case RE_STRING: {
            // Every byte is an element of its own, matched once; a prefix of
            // the string still bounds the run.
            if (i + 1 < ctx->programLength && regexpIsQuantifier(ctx->nodes[i + 1].opcode)) goto done;
            for (int32_t b = 0; b < n.arg2 && k < RE_RUN_MAX_ELEMENTS; ++b, ++k) {
                a->node[k] = i;
                a->byte[k] = b;
            }
            i += 1;
            continue;
        }
        case RE_ASSERT:
            // Zero-width: the run is read as if it were not there, a weaker
            // condition, but the attempt holds its units.
            ++a->assertions;
            i += (i + 1 < ctx->programLength && regexpIsQuantifier(ctx->nodes[i + 1].opcode)) ? 2 : 1;
            continue;
        case RE_BACKREF: case RE_ALT_END: case RE_RANGE: case RE_REPEAT_LAZY: case RE_REPEAT:
        case RE_LOOKBEHIND: case RE_NLOOKBEHIND: case RE_LOOKAHEAD: case RE_NLOOKAHEAD: case RE_GROUP_OPTS:
        case RE_COND: case RE_CAPTURE: case RE_GROUP: case RE_ONCE: case RE_GROUP_END: case RE_SET_OPTS:
        case RE_ANYBYTE: case RE_CODEPOINT: case RE_CATEGORY: case RE_CPRANGE: case RE_RANGESET: case RE_EXTCHAR:
        default: goto done;
        }
        {
            const int count = elementCount(ctx, after);
            // A leading loop is the leading-run skip's: its starts are the run's.
            if (count == 0 || (k == 0 && count == 2)) goto done;
            if (n.opcode == RE_CTYPE && !singleByteType(u8(n.arg1), a->flags)) goto done;
            if (n.opcode == RE_CLASS) {
                RegExpAsciiSet set;
                if (!regexpSingleByteClass(&n, a->flags, &set)) goto done;
                a->classUnits = 1;
            }
            if (n.opcode != RE_CHAR || count == 2) literalsOnly = false;
            if (count == 2) a->loops |= u32(1) << k;
            a->node[k] = i;
            a->byte[k] = 0;
            ++k;
            i = (after < ctx->programLength && regexpIsQuantifier(ctx->nodes[after].opcode)) ? after + 1 : after;
        }
    }
done:
    // A run of literal bytes alone is left to the literal scans; another
    // alternative may match where this one's run fails.
    if (k < 2 || literalsOnly || regexpHasTopSeparator(ctx)) return;
    a->elements = k;
    a->accept = u32(1) << (k - 1);
    a->usable = 1;
}

bool regexpRunAutomatonSkip(RegExpRunAutomaton* a, const RegExpMatchContext* ctx, const u8** pp, int* prem) {
    if (!a->built) buildMasks(a, ctx);
    if (!a->usable) return true;
    const u8* p = *pp;
    const u8* const end = p + *prem;
    if (a->from && a->end == end && p >= a->from && ctx->depthLeft >= a->depth) {
        if (!a->answer) return false;
        if (p <= a->answer) {
            *pp = a->answer;
            *prem = int(end - a->answer);
            return true;
        }
    }
    if (a->scanLeft <= 0) return true;
    // Units every skipped attempt may hold apart from its class characters.
    const int64_t units = int64_t(RE_RUN_UNITS_PER_ELEMENT) * (a->elements + a->assertions) + RE_RUN_FIXED_UNITS;
    if (ctx->depthLeft < units) return true;
    // The characters a class may hold: a stretch of non-zero states longer
    // than this ends the skip at its start.
    const int64_t allowed = a->classUnits ? ctx->depthLeft - units : INT64_MAX;
    const u32* mask = a->mask;
    const u32 loops = a->loops;
    const u32 accept = a->accept;
    const u8* x = p;
    const u8* answer = nullptr;
    for (;;) {
        x += findFirstByte(a, x, int(end - x));
        if (x == end) break;  // no start from p on passes the run
        const u8* const begun = x;
        const u8* const limit = end - x > allowed ? x + allowed : end;
        u32 state = 0;
        do {
            state = (((state << 1) | 1u) | (state & loops)) & mask[*x];
            ++x;
            if (state & accept) break;
        } while (state && x < limit);
        if (state & accept) {
            answer = begun;
            break;
        }
        if (state) {
            // Alive at the end of the stretch: no start from p on passes, as
            // long as this stretch's paths fit the allowance.
            if (x == end && end - begun <= allowed) break;
            answer = begun;
            break;
        }
    }
    a->scanLeft -= x - p;
    a->from = p;
    a->end = end;
    a->answer = answer;
    a->depth = ctx->depthLeft;
    if (!answer) return false;
    *pp = answer;
    *prem = int(end - answer);
    return true;
}

}  // namespace zun
