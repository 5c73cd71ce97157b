// The required literal with a barrier: the prefix walk, done from the program
// alone (at compile time, or once per search of a state without prepared
// data), and the skip the driver asks for before an attempt.
#include "regexp/literal_barrier.h"

#include "regexp/ascii_class.h"
#include "regexp/chartest.h"
#include "regexp/match.h"
#include "string/find.h"
#include "string/find_line.h"
#include "unicode/utf8.h"

namespace zun {

namespace {

bool hasSeparatorOfSlot(const RegExpMatchContext* ctx, int32_t from, int32_t limit, int32_t slot) {
    for (int32_t j = from; j < limit; ++j)
        if (ctx->nodes[j].opcode == RE_ALT_END && ctx->nodes[j].arg1 == slot) return true;
    return false;
}

const RegExpNode* quantifierAfter(const RegExpMatchContext* ctx, int32_t i) {
    if (i >= ctx->programLength) return nullptr;
    const RegExpNode* q = &ctx->nodes[i];
    return regexpIsQuantifier(q->opcode) ? q : nullptr;
}

// The literal of a node when it is case-sensitive under `flags` and not
// quantified; false otherwise.
bool caseSensitiveLiteral(const RegExpMatchContext* ctx, int32_t i, u32 flags, RegExpBarrierFacts* b) {
    const RegExpNode& n = ctx->nodes[i];
    if ((flags & RE_FLAG_CASELESS) || quantifierAfter(ctx, i + 1)) return false;
    if (n.opcode == RE_CHAR) {
        b->literal = reinterpret_cast<const u8*>(&n.arg1);  // little-endian: the low byte first
        b->literalLength = 1;
        return true;
    }
    if (n.opcode == RE_STRING && n.arg2 >= 1) {
        b->literal = static_cast<const u8*>(n.data);
        b->literalLength = n.arg2;
        return true;
    }
    return false;
}

// Adds the bytes one element of the single-character node at i may consume.
bool addElementBytes(const RegExpMatchContext* ctx, int32_t i, u32 flags, RegExpBarrierFacts* b) {
    const RegExpNode& n = ctx->nodes[i];
    switch (n.opcode) {
    case RE_CHAR:
        for (int s = 0; s < 256; ++s)
            if (regexpByteEqual(u8(s), u8(n.arg1), flags)) b->consumes[s] = 1;
        return true;
    case RE_CTYPE:
        // The high bytes all pass or all fail a type test, and so do the
        // continuation bytes of a character it takes.
        for (int s = 0; s < 256; ++s)
            if (regexpTypeTest(u8(n.arg1), u8(s), flags)) b->consumes[s] = 1;
        return true;
    case RE_CLASS: {
        RegExpAsciiSet ascii;
        const bool single = regexpSingleByteClass(&n, flags, &ascii);
        for (int s = 0; s < 0x80; ++s) {
            const u8 byte = u8(s);
            int len;
            if (single ? ascii.has(byte) : regexpClassTest(&n, &byte, 1, flags, &len)) b->consumes[s] = 1;
        }
        if (!single)
            for (int s = 0x80; s < 256; ++s) b->consumes[s] = 1;
        b->classUnits = 1;
        return true;
    }
    case RE_STRING: case RE_BACKREF: case RE_ASSERT: case RE_ALT_END: case RE_RANGE: case RE_REPEAT_LAZY:
    case RE_REPEAT: case RE_LOOKBEHIND: case RE_NLOOKBEHIND: case RE_LOOKAHEAD: case RE_NLOOKAHEAD:
    case RE_GROUP_OPTS: case RE_COND: case RE_CAPTURE: case RE_GROUP: case RE_ONCE: case RE_GROUP_END:
    case RE_SET_OPTS: case RE_ANYBYTE: case RE_CODEPOINT: case RE_CATEGORY: case RE_CPRANGE: case RE_RANGESET:
    case RE_EXTCHAR:
    default: return false;
    }
}

// Where the occurrences that a start at p can reach begin: p + m, or the
// end when fewer bytes are left.
inline const u8* reachFrom(const RegExpBarrierFacts* x, const u8* p, int rem) {
    return rem < x->minimum ? p + rem : p + x->minimum;
}

// The first occurrence of L in from[0..len), or -1; the stretch is often one
// line of a line-by-line search.
inline int findLiteral(const RegExpBarrierFacts* x, const u8* from, int len) {
    return x->literalLength == 1 ? findByteInLine(from, len, x->literal[0])
                                 : findBytesInLine(from, len, x->literal, x->literalLength);
}

// Finds the first occurrence at or after p + m before p + rem, and r for it.
__attribute__((always_inline)) inline void lookFrom(RegExpLiteralBarrier* b, const u8* p, int rem) {
    const RegExpBarrierFacts* x = b->facts;
    const u8* from = reachFrom(x, p, rem);
    const int at = findLiteral(x, from, int(p + rem - from));
    b->searchedFrom = from;
    b->searchedAt = p;
    b->found = at < 0 ? nullptr : from + at;
    if (b->found) {
        const u8* r = b->found;
        while (r > p && x->consumes[r[-1]]) --r;
        b->runStart = r;
    }
}

}  // namespace

void regexpLiteralBarrier(const RegExpMatchContext* ctx, RegExpBarrierFacts* b) {
    b->usable = 0;
    b->literal = nullptr;
    b->literalLength = 0;
    b->minimum = 0;
    b->prefixNodes = 0;
    b->classUnits = 0;
    for (u8& x : b->consumes) x = 0;
    if (regexpHasTopSeparator(ctx)) return;
    u32 flags = ctx->flags;
    int64_t minimum = 0;
    for (int32_t i = 0; i < ctx->programLength;) {
        const RegExpNode& n = ctx->nodes[i];
        b->prefixNodes = i;
        switch (n.opcode) {
        case RE_SET_OPTS:
            flags = u32(n.arg1);
            ++i;
            continue;
        case RE_ASSERT:
            i += quantifierAfter(ctx, i + 1) ? 2 : 1;
            continue;
        case RE_CAPTURE:
        case RE_GROUP:
        case RE_GROUP_OPTS: {
            const int32_t c = i + n.arg2 + 1;
            if (quantifierAfter(ctx, c + 1) || hasSeparatorOfSlot(ctx, i + 1, c, n.arg1)) return;
            if (n.opcode == RE_GROUP_OPTS) flags = u32(n.arg3);
            ++i;
            continue;
        }
        case RE_GROUP_END:
            flags = u32(n.arg2);
            ++i;
            continue;
        case RE_LOOKAHEAD: {
            const int32_t c = i + n.arg2 + 1;
            if (n.arg2 < 1 || quantifierAfter(ctx, c + 1) || hasSeparatorOfSlot(ctx, i + 1, c, n.arg1)) return;
            if (!caseSensitiveLiteral(ctx, i + 1, flags, b)) return;
            b->minimum = minimum > RE_UNBOUNDED ? RE_UNBOUNDED : int32_t(minimum);
            b->usable = 1;
            return;
        }
        case RE_CHAR:
        case RE_STRING:
            if (caseSensitiveLiteral(ctx, i, flags, b)) {
                b->minimum = minimum > RE_UNBOUNDED ? RE_UNBOUNDED : int32_t(minimum);
                b->usable = 1;
                return;
            }
            if (n.opcode == RE_STRING) {
                if (quantifierAfter(ctx, i + 1)) return;
                const u8* bytes = static_cast<const u8*>(n.data);
                for (int32_t k = 0; k < n.arg2; ++k)
                    for (int s = 0; s < 256; ++s)
                        if (regexpByteEqual(u8(s), bytes[k], flags)) b->consumes[s] = 1;
                minimum += n.arg2;
                ++i;
                continue;
            }
            [[fallthrough]];
        case RE_CTYPE:
        case RE_CLASS: {
            if (!addElementBytes(ctx, i, flags, b)) return;
            const int32_t after = n.opcode == RE_CLASS ? i + n.arg2 + 1 : i + 1;
            const RegExpNode* q = quantifierAfter(ctx, after);
            minimum += q ? q->arg1 : 1;
            i = q ? after + 1 : after;
            continue;
        }
        case RE_BACKREF: case RE_ALT_END: case RE_RANGE: case RE_REPEAT_LAZY: case RE_REPEAT:
        case RE_LOOKBEHIND: case RE_NLOOKBEHIND: case RE_NLOOKAHEAD: case RE_COND: case RE_ONCE:
        case RE_ANYBYTE: case RE_CODEPOINT: case RE_CATEGORY: case RE_CPRANGE: case RE_RANGESET:
        case RE_EXTCHAR:
        default: return;
        }
    }
}

bool regexpBarrierFirstLook(RegExpLiteralBarrier* b, const RegExpBarrierFacts* facts, const u8* p, int rem,
                            int64_t depthLeft) {
    regexpBarrierBegin(b, facts);
    b->end = p + rem;
    lookFrom(b, p, rem);
    return !b->found && depthLeft >= regexpBarrierUnits(facts) + (facts->classUnits ? rem : 0);
}

bool regexpBarrierRulesOut(const RegExpBarrierFacts* facts, const u8* p, int rem, int64_t depthLeft) {
    // The allowance first: it is cheaper than the search and seldom short.
    if (depthLeft < regexpBarrierUnits(facts) + (facts->classUnits ? rem : 0)) return false;
    const u8* from = reachFrom(facts, p, rem);
    return findLiteral(facts, from, int(p + rem - from)) < 0;
}

bool regexpBarrierSkip(RegExpLiteralBarrier* b, const RegExpMatchContext* ctx, RegExpAnchorMode anchorMode, const u8** pp,
                       int* prem) {
    const RegExpBarrierFacts* x = b->facts;
    const u8* p = *pp;
    const int rem = *prem;
    const u8* end = p + rem;
    if (b->end != end || !b->searchedFrom || p < b->searchedAt) {
        b->end = end;
        b->searchedFrom = nullptr;
        b->found = nullptr;
    }
    const u8* from = rem < x->minimum ? end : p + x->minimum;
    if (!b->searchedFrom || (b->found && b->found < from)) lookFrom(b, p, rem);
    const int64_t units = regexpBarrierUnits(x);
    if (!b->found) {
        // No start from p on can reach an occurrence; a class holds at most a
        // unit per byte up to the end.
        return ctx->depthLeft < units + (x->classUnits ? rem : 0);
    }
    const u8* r = b->runStart;
    // A class of a skipped attempt stops before the byte ahead of r.
    if (r <= p || ctx->depthLeft < units + (x->classUnits ? int64_t(r - p) : 0)) return true;
    const u8* q = r;
    if (anchorMode == RE_ANCHOR_LINE_STARTS) {
        if (r[-1] != 0x0A) {
            const int nl = findByte(r, int(end - r), 0x0A);
            if (nl < 0) return false;  // every line start from p on lies before r
            q = r + nl + 1;
        }
    } else if (ctx->utf8Subject && *r >= 0x80 && *r < 0xC0) {
        // r may lie inside a character: go on at the next character start.
        q = p;
        while (q < r) {
            int32_t cp;
            q += *q < 0x80 ? 1 : decodeUtf8(q, int(end - q), &cp);
        }
    }
    *pp = q;
    *prem = int(end - q);
    return true;
}

}  // namespace zun
