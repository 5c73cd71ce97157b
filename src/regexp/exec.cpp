// regexpExec: the leftmost-first driver. Start positions from left to right,
// at each the top-level alternatives in order; the first attempt that matches
// wins.
//
// Start filter. An attempt whose first element cannot match the byte at its
// start fails without calling further into the engine and without touching
// the allowance beyond what the same attempt at the first position already
// needed, so skipping such positions changes no result, capture or abort.
// The filter is only worked out for alternatives whose way to their first
// element is fixed (option changes, groups of one alternative entered at least
// once) and whose first element must consume.
#include "regexp/caseless_find.h"
#include "regexp/chartest.h"
#include "regexp/match.h"
#include "string/find.h"
#include "string/find_any.h"
#include "unicode/utf8.h"

#include <emmintrin.h>
#include <tmmintrin.h>

#include "core/bits.h"

namespace zun {

namespace {

int32_t topSeparator(const RegExpMatchContext* ctx, int32_t from) {
    for (int32_t j = from; j < ctx->programLength; ++j)
        if (ctx->nodes[j].opcode == RE_ALT_END && ctx->nodes[j].arg1 == 0) return j;
    return -1;
}

bool hasSeparatorOfSlot(const RegExpMatchContext* ctx, int32_t from, int32_t limit, int32_t slot) {
    for (int32_t j = from; j < limit; ++j)
        if (ctx->nodes[j].opcode == RE_ALT_END && ctx->nodes[j].arg1 == slot) return true;
    return false;
}

// The class at index c has a property item, whose test looks up tables.
bool classAsksProperties(const RegExpMatchContext* ctx, int32_t c) {
    for (int32_t j = 1; j <= ctx->nodes[c].arg2; ++j) {
        const u32 op = ctx->nodes[c + j].opcode;
        if (op == RE_CATEGORY || op == RE_CPRANGE || op == RE_RANGESET) return true;
    }
    return false;
}

// First element of the alternative at `start`: adds the bytes it may begin
// with to `member`, or says the alternative gives no filter.
int32_t firstElement(const RegExpMatchContext* ctx, int32_t i, u32 flags, u8* member, const u8** literal,
                     int32_t* literalLength, RegExpStartFilter* deferTo, int32_t* second) {
    *second = -1;
    for (;;) {
        if (i >= ctx->programLength) return RE_FILTER_NONE;
        const RegExpNode& n = ctx->nodes[i];
        switch (n.opcode) {
        case RE_SET_OPTS:
            flags = u32(n.arg1);
            ++i;
            continue;
        case RE_CAPTURE:
        case RE_GROUP:
        case RE_GROUP_OPTS: {
            const int32_t c = i + n.arg2 + 1;
            const RegExpNode* q = regexpQuantifierAt(ctx, c + 1);
            if ((q && q->arg1 == 0) || hasSeparatorOfSlot(ctx, i + 1, c, n.arg1)) return RE_FILTER_NONE;
            if (n.opcode == RE_GROUP_OPTS) flags = u32(n.arg3);
            ++i;
            continue;
        }
        case RE_CHAR: {
            const RegExpNode* q = regexpQuantifierAt(ctx, i + 1);
            if (q && q->arg1 == 0) return RE_FILTER_NONE;
            for (int b = 0; b < 256; ++b)
                if (regexpByteEqual(u8(b), u8(n.arg1), flags)) member[b] = 1;
            *literal = reinterpret_cast<const u8*>(&n.arg1);  // little-endian: the low byte first
            *literalLength = 1;
            return (q || (flags & RE_FLAG_CASELESS)) ? RE_FILTER_BYTES : RE_FILTER_LITERAL;
        }
        case RE_STRING: {
            const u8* bytes = static_cast<const u8*>(n.data);
            for (int b = 0; b < 256; ++b)
                if (regexpByteEqual(u8(b), bytes[0], flags)) member[b] = 1;
            *literal = bytes;
            *literalLength = n.arg2;
            if (n.arg2 >= 2 && !(flags & RE_FLAG_CASELESS)) *second = bytes[1];
            return (flags & RE_FLAG_CASELESS) ? RE_FILTER_BYTES : RE_FILTER_LITERAL;
        }
        case RE_CTYPE: {
            const RegExpNode* q = regexpQuantifierAt(ctx, i + 1);
            if (q && q->arg1 == 0) return RE_FILTER_NONE;
            for (int b = 0; b < 256; ++b)
                if (regexpTypeTest(u8(n.arg1), u8(b), flags)) member[b] = 1;
            return RE_FILTER_BYTES;
        }
        case RE_CLASS: {
            const RegExpNode* q = regexpQuantifierAt(ctx, i + n.arg2 + 1);
            if (q && q->arg1 == 0) return RE_FILTER_NONE;
            RegExpAsciiSet ascii;
            if (regexpSingleByteClass(&n, flags, &ascii)) {
                // No character of such a class begins with a byte of 0x80 or more.
                for (int b = 0; b < 0x80; ++b)
                    if (ascii.has(u8(b))) member[b] = 1;
                return RE_FILTER_BYTES;
            }
            if (deferTo && classAsksProperties(ctx, i)) {
                // Asking such a class about all of ASCII costs more than most
                // searches that stop at their first match spend matching.
                for (int b = 0; b < 256; ++b) member[b] = b >= 0x80 ? 1 : 2;
                deferTo->pendingClass = &n;
                deferTo->pendingFlags = flags;
                return RE_FILTER_BYTES;
            }
            for (int b = 0; b < 256; ++b) {
                const u8 byte = u8(b);
                int len;
                if (b >= 0x80 || regexpClassTest(&n, &byte, 1, flags, &len)) member[b] = 1;
            }
            return RE_FILTER_BYTES;
        }
        case RE_ASSERT: {
            const RegExpNode* q = regexpQuantifierAt(ctx, i + 1);
            if (q && q->arg1 == 0) return RE_FILTER_NONE;
            const u8 kind = u8(n.arg1);
            if (kind == RE_ASSERT_LINE_START || (kind == '^' && (flags & RE_FLAG_MULTILINE)))
                return RE_FILTER_LINE_START;
            return RE_FILTER_NONE;
        }
        default: return RE_FILTER_NONE;
        }
    }
}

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

// First byte of p[0..len) in an ASCII-only member set, or len. Each byte's low
// nibble selects a mask of the high nibbles (0 to 7) that hold a member with
// it; bytes of 0x80 and more get no high-nibble bit and never pass.
int findAsciiMember(const RegExpStartFilter* filter, const u8* p, int len) {
    int i = 0;
    const __m128i lowTable = _mm_loadu_si128(reinterpret_cast<const __m128i*>(filter->lowNibble));
    const __m128i highTable = _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m128i nibble = _mm_set1_epi8(0x0F);
    for (; i + 16 <= len; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i low = _mm_shuffle_epi8(lowTable, _mm_and_si128(v, nibble));
        const __m128i high = _mm_shuffle_epi8(highTable, _mm_and_si128(_mm_srli_epi16(v, 4), nibble));
        const __m128i none = _mm_cmpeq_epi8(_mm_and_si128(low, high), _mm_setzero_si128());
        const u32 hits = u32(~_mm_movemask_epi8(none)) & 0xFFFF;
        if (hits) return i + int(lowestBit(hits));
    }
    while (i < len && !filter->member[p[i]]) ++i;
    return i;
}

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
    const __m128i highTable = _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m128i nibble = _mm_set1_epi8(0x0F);
    for (; i + 17 <= len; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 1));
        const __m128i low = _mm_shuffle_epi8(lowTable, _mm_and_si128(v, nibble));
        const __m128i high = _mm_shuffle_epi8(highTable, _mm_and_si128(_mm_srli_epi16(v, 4), nibble));
        const __m128i none = _mm_cmpeq_epi8(_mm_and_si128(low, high), _mm_setzero_si128());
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

inline int charStep(const u8* p, int remaining, bool utf8) {
    if (!utf8 || p[0] < 0x80) return 1;
    int32_t cp;
    return decodeUtf8(p, remaining, &cp);
}

// Moves p to the next start position the filter lets through (p itself when
// it passes); false when none is left before the end of the subject.
bool skipToCandidate(const RegExpStartFilter* filter, const RegExpMatchContext* ctx, const u8** pp, int* prem) {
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
    default: {
        if (filter->doubled && ctx->depthLeft >= 16) {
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
            int i = findAsciiMember(filter, p, rem);
            if (i == rem) return false;
            p += i;
            rem -= i;
            break;
        }
        while (rem > 0 && !regexpFilterPasses(filter, p[0])) {
            const int step = charStep(p, rem, utf8);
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

}  // namespace

// The program is "(x)\k" for capture k of one unquantified ASCII byte test x
// (a \w, \s, \d or a literal below 0x80), without option changes or
// caseless matching, and the filter holds only ASCII bytes.
static bool doubledByte(const RegExpMatchContext* ctx, int members) {
    const RegExpNode* n = ctx->nodes;
    if (members == 0 || ctx->programLength != 4 || (ctx->flags & RE_FLAG_CASELESS)) return false;
    if (n[0].opcode != RE_CAPTURE || n[0].arg2 != 1 || n[2].opcode != RE_GROUP_END || n[3].opcode != RE_BACKREF ||
        n[3].arg1 != n[0].arg3 || n[0].arg3 < 1 || n[0].arg3 >= ctx->captureCount)
        return false;
    if (n[1].opcode == RE_CHAR) return u8(n[1].arg1) < 0x80;
    if (n[1].opcode != RE_CTYPE) return false;
    const u8 type = u8(n[1].arg1);
    return type == 'w' || type == 's' || type == 'd';
}

// Node 0 as a greedy unbounded loop of single characters in a program of one
// alternative.
static bool leadsWithRepeat(const RegExpMatchContext* ctx) {
    if (ctx->programLength < 2 || topSeparator(ctx, 0) >= 0) return false;
    const RegExpNode& n = ctx->nodes[0];
    int32_t q = 1;
    // Every start the driver would try inside the run must begin one of its
    // elements. UTF-8 starts step by characters, as the elements do; byte
    // starts also fall inside multi-byte elements, so there only loops whose
    // elements are single bytes qualify.
    const bool byteStarts = ctx->utf8Subject == 0;
    switch (n.opcode) {
    case RE_CHAR: break;
    case RE_CTYPE: {
        const u8 type = u8(n.arg1);
        if (byteStarts && type != 'w' && type != 's' && type != 'd') return false;
        break;
    }
    case RE_CODEPOINT:
    case RE_CATEGORY:
    case RE_CPRANGE:
    case RE_RANGESET:
        if (byteStarts) return false;
        break;
    case RE_EXTCHAR:
        // Inside a run of extended characters every character start is the
        // start of one of them or a mark, at which none begins.
        if (byteStarts) return false;
        break;
    case RE_CLASS: {
        // A single-byte class takes one byte per element in both formats.
        RegExpAsciiSet ascii;
        if (byteStarts && !regexpSingleByteClass(&n, ctx->flags, &ascii)) return false;
        for (int32_t i = 1; i <= n.arg2; ++i)
            if (ctx->nodes[i].opcode == RE_EXTCHAR) return false;
        q = n.arg2 + 1;
        break;
    }
    default: return false;
    }
    return q < ctx->programLength && ctx->nodes[q].opcode == RE_REPEAT && ctx->nodes[q].arg2 == RE_UNBOUNDED;
}

bool regexpFilterResolve(const RegExpStartFilter* filter, u8 b) {
    int len;
    const bool yes = regexpClassTest(filter->pendingClass, &b, 1, filter->pendingFlags, &len);
    filter->member[b] = yes ? 1 : 0;
    return yes;
}

void regexpStartFilter(const RegExpMatchContext* ctx, RegExpStartFilter* filter) {
    filter->kind = RE_FILTER_NONE;
    filter->pendingClass = nullptr;
    filter->literal = nullptr;
    filter->literalLength = 0;
    filter->listLength = 0;
    filter->secondLength = 0;
    filter->doubled = 0;
    filter->leadRepeat = leadsWithRepeat(ctx) ? 1 : 0;
    filter->flags = ctx->flags;
    for (int b = 0; b < 256; ++b) filter->member[b] = 0;
    int32_t start = 0;
    u32 flags = ctx->flags;
    int32_t kinds = 0;  // bit per kind seen
    int32_t alternatives = 0;
    bool secondKnown = true;  // every alternative gave the second byte of its literal
    u8 seconds[8];
    int32_t secondCount = 0;
    const u8* literal = nullptr;
    int32_t literalLength = 0;
    for (;;) {
        // Only the single alternative of a program may leave its class's
        // ASCII answers to be asked later: then they are the whole set.
        RegExpStartFilter* deferTo = (start == 0 && topSeparator(ctx, 0) < 0) ? filter : nullptr;
        int32_t second;
        const int32_t kind = firstElement(ctx, start, flags, filter->member, &literal, &literalLength, deferTo, &second);
        if (kind == RE_FILTER_NONE) return;
        if (second < 0) {
            secondKnown = false;
        } else if (secondKnown) {
            bool seen = false;
            for (int32_t k = 0; k < secondCount; ++k) seen = seen || seconds[k] == u8(second);
            if (!seen && secondCount == 8) secondKnown = false;
            else if (!seen) seconds[secondCount++] = u8(second);
        }
        kinds |= 1 << kind;
        ++alternatives;
        const int32_t sep = topSeparator(ctx, start);
        if (sep < 0) break;
        flags = u32(ctx->nodes[sep].arg2);
        start = sep + 1;
    }
    if (kinds == (1 << RE_FILTER_LINE_START)) {
        filter->kind = RE_FILTER_LINE_START;
        return;
    }
    if (kinds & (1 << RE_FILTER_LINE_START)) return;
    // A case-sensitive literal whose first byte never lies inside a character.
    const bool literalStarts = literal && (!ctx->utf8Subject || literal[0] < 0x80 || literal[0] >= 0xC0);
    if (alternatives == 1 && kinds == (1 << RE_FILTER_LITERAL) && literalStarts) {
        filter->kind = RE_FILTER_LITERAL;
        filter->literal = literal;
        filter->literalLength = literalLength;
        return;
    }
    int members = 0;
    u8 first[2] = {0, 0};
    bool boundaryBytes = true;
    for (int b = 0; b < 256; ++b) {
        if (!filter->member[b]) continue;
        if (members < 2) first[members] = u8(b);
        ++members;
        if (ctx->utf8Subject && b >= 0x80 && b < 0xC0) boundaryBytes = false;
    }
    if (filter->pendingClass) {
        // Every byte of 0x80 and more passes: only the per-byte scan applies.
        filter->kind = RE_FILTER_BYTES;
        filter->highMembers = 1;
        return;
    }
    if (members > 200) return;  // nearly every byte passes: not worth a check per position
    filter->kind = RE_FILTER_BYTES;
    filter->highMembers = 0;
    for (int b = 0x80; b < 256; ++b) filter->highMembers |= filter->member[b];
    for (int lo = 0; lo < 16; ++lo) {
        u8 mask = 0;
        for (int hi = 0; hi < 8; ++hi)
            if (filter->member[hi * 16 + lo]) mask = u8(mask | (1 << hi));
        filter->lowNibble[lo] = mask;
    }
    filter->doubled = (!filter->highMembers && doubledByte(ctx, members)) ? 1 : 0;
    if (members <= 2 && boundaryBytes) {
        filter->pair[0] = first[0];
        filter->pair[1] = first[1];
        filter->literal = filter->pair;
        filter->literalLength = members;
        if (secondKnown) {
            for (int32_t k = 0; k < secondCount; ++k) filter->second[k] = seconds[k];
            filter->secondLength = secondCount;
        }
    } else if (members <= 16 && boundaryBytes) {
        for (int b = 0; b < 256; ++b)
            if (filter->member[b]) filter->list[filter->listLength++] = u8(b);
    }
}

#ifdef ZUNCH_COUNT_ATTEMPTS
thread_local int64_t regexpAttempts = 0;
#endif

int regexpExec(const u8* p, int remaining, RegExpMatchContext* ctx, int anchorMode, int firstAlternativeEnd) {
    if (ctx->depthLeft < 0) return RE_ABORTED;
    --ctx->depthLeft;
    const u32 flags = ctx->flags;
    const RegExpStartFilter* filter = anchorMode == 0 ? ctx->startFilter : nullptr;
    const bool leadRepeat = filter && filter->leadRepeat && !ctx->notEmpty && regexpUses(ctx, RE_SHORTCUT_LEADING_RUN);
    if (!regexpUses(ctx, RE_SHORTCUT_START_FILTER)) filter = nullptr;
    // Where the first alternative ends is the same at every start position.
    const int32_t firstSeparator = topSeparator(ctx, firstAlternativeEnd);
    if (filter && filter->kind == RE_FILTER_NONE) filter = nullptr;
    // The barrier leaves out whole stretches of starts, so it also vouches for
    // the allowance the start filter counts on from an attempt at the first
    // position: it skips only while more than any first element needs is left.
    RegExpLiteralBarrier* barrier =
        (anchorMode != 2 && !ctx->notEmpty && ctx->tailBytes == 0) ? ctx->barrier : nullptr;
    // Refines the start filter: a start it lets through passes the filter too.
    RegExpPropertyStart* propertyStart = anchorMode == 0 ? ctx->propertyStart : nullptr;
    const bool utf8 = ctx->utf8Subject != 0;
    // Starts without an occurrence of the leading caseless string fail on
    // their first node, with the one unit the attempt at the first position
    // took as well.
    const RegExpNode* caselessLead = anchorMode == 0 ? ctx->caselessLead : nullptr;
    for (;;) {
        if (barrier) {
            const u8* at = p;
            if (!regexpBarrierSkip(barrier, ctx, anchorMode, &p, &remaining)) break;
            if (p != at && filter && !skipToCandidate(filter, ctx, &p, &remaining)) break;
            if (p != at && propertyStart && !regexpPropertyStartSkip(propertyStart, utf8, &p, &remaining)) break;
        }
        for (int32_t k = 1; k < ctx->captureCount; ++k) ctx->captures[k] = RegExpCapture{nullptr, -1};
        int32_t start = 0;
        u32 altFlags = flags;
        for (;;) {
            ctx->captures[0] = RegExpCapture{p, 0};
            ctx->leadRun = -1;
#ifdef ZUNCH_COUNT_ATTEMPTS
            ++regexpAttempts;
#endif
            const int r = regexpAttempt(p, remaining, ctx, start, altFlags);
            if (r == RE_ABORTED) return r;
            if (r == RE_MATCHED) {
                ++ctx->depthLeft;
                return r;
            }
            const int32_t from = firstAlternativeEnd > start ? firstAlternativeEnd : start;
            const int32_t sep = start == 0 ? firstSeparator : topSeparator(ctx, from);
            if (sep < 0) break;
            altFlags = u32(ctx->nodes[sep].arg2);
            start = sep + 1;
        }
        if (remaining == 0 || anchorMode == 2) break;
        if (anchorMode == 1) {
            const int nl = findByte(p, remaining, 0x0A);
            if (nl < 0) break;
            p += nl + 1;
            remaining -= nl + 1;
            continue;
        }
        if (leadRepeat) {
            // Every start inside the run just tried would retry a subset of
            // the continuations that failed, at no smaller allowance.
            const int run = ctx->leadRun;
            if (run > 0) {
                if (run == remaining) break;
                p += run;
                remaining -= run;
            }
        }
        const int step = charStep(p, remaining, ctx->utf8Subject != 0);
        p += step;
        remaining -= step;
        if (filter && !skipToCandidate(filter, ctx, &p, &remaining)) break;
        if (propertyStart && !regexpPropertyStartSkip(propertyStart, utf8, &p, &remaining)) break;
        if (caselessLead) {
            const int at = regexpFindCaseless(p, remaining, static_cast<const u8*>(caselessLead->data), caselessLead->arg2);
            if (at < 0) break;
            p += at;
            remaining -= at;
        }
    }
    ctx->flags = flags;
    ++ctx->depthLeft;
    return RE_NO_MATCH;
}

}  // namespace zun
