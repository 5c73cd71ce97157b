// Quantifier loops: an element node e followed by a quantifier q. The greedy
// loops take the longest run and try the continuation from the longest count
// down to the minimum; the lazy loops try the continuation before each
// further element. All but the class loop are iterative: one frame however
// long the run. Every loop gives back what it added to the whole-match length
// and the flags of its choice point before each retry.
//
// Owns the byte, any-byte, type, character, \X and back-reference loops. The
// class loops are in class_loops.cpp, the continuation check in
// continuation_check.cpp, the shared frame in loop_frame.h.
// The handlers keep nothing in vector registers: on Windows those are saved
// in every frame that stays on the stack for the rest of a match.
#pragma GCC target("general-regs-only")

#include "regexp/chartest.h"
#include "regexp/continuation_check.h"
#include "regexp/loop_frame.h"
#include "regexp/match.h"
#include "unicode/ucd.h"
#include "unicode/utf8.h"

namespace zun {

int regexpLastCharLength(const u8* p, int len) {
    for (int n = 2; n <= 6 && n <= len; ++n) {
        const u8 lead = p[len - n];
        if (lead < 0xC0) continue;  // continuation or ASCII: keep looking further back
        int32_t cp;
        return (utf8LeadLength(lead) == n && decodeUtf8(p + len - n, n, &cp) == n) ? n : 1;
    }
    return 1;
}

namespace {
// Element families. match() returns the bytes of one element at p (rem >= 1)
// or -1; length() the bytes of an element already known to match, used to
// recount a run; byteSized elements step back by one byte.
struct CharElem {
    u8 byte;
    u32 flags;
    int match(const u8* p, int) const { return regexpByteEqual(p[0], byte, flags) ? 1 : -1; }
};
struct AnyByteElem {
    int match(const u8*, int) const { return 1; }
};
struct CharacterElem {
    const RegExpNode* node;
    u32 flags;
    int match(const u8* p, int rem) const {
        int32_t cp;
        const int len = decodeUtf8(p, rem, &cp);
        if (node->opcode == RE_CODEPOINT) {
            if (len == 1 && cp >= 0x80) return -1;
            return regexpCodePointTest(node->arg1, cp, flags) ? len : -1;
        }
        return regexpPropertyTest(node, cp) ? len : -1;
    }
    static int length(const u8* p, int rem) {
        int32_t cp;
        return decodeUtf8(p, rem, &cp);
    }
};
struct ExtCharElem {
    int match(const u8* p, int rem) const {
        const int len = regexpExtCharLength(p, rem);
        return len > 0 ? len : -1;
    }
    static int length(const u8* p, int rem) { return regexpExtCharLength(p, rem); }
    // Start of the last extended character of a run p[0..pos) of them, found
    // backwards: after its base an extended character holds only valid marks,
    // and a mark is never a base, so the last character that is not a valid
    // mark is that base.
    static int startBefore(const u8* p, int pos) {
        int at = pos;
        for (;;) {
            const int len = regexpLastCharLength(p, at);
            at -= len;
            if (at <= 0) return 0;
            int32_t cp;
            const int n = decodeUtf8(p + at, len, &cp);
            if ((n == 1 && cp >= 0x80) || !ucdIsMark(cp)) return at;
        }
    }
};

// Start of the last of `count` elements of a run p[0..pos): counted again from
// the start of the run, or found backwards when elements are single decoded
// characters (both give the same boundary).
template <class Elem>
int stepBack(RegExpMatchContext* ctx, const u8* p, int pos, int count, int remaining, bool decodeSized) {
    if (decodeSized && regexpUses(ctx, RE_SHORTCUT_BACKWARD_STEP)) return p[pos - 1] < 0x80 ? pos - 1 : pos - regexpLastCharLength(p, pos);
    if constexpr (requires { Elem::startBefore(p, pos); }) {
        if (regexpUses(ctx, RE_SHORTCUT_EXTCHAR_BACK)) return Elem::startBefore(p, pos);
    }
    regexpChargeWork(ctx, count >> 3);
    int at = 0;
    for (int k = 1; k < count; ++k) at += Elem::length(p + at, remaining - at);
    return at;
}

// The minimum-count prologue: the first `min` elements, which every attempt
// needs; false when the subject does not hold them.
template <class Elem>
inline bool takeMinimum(const Elem& elem, const u8* p, int remaining, int32_t min, int* pos, int32_t* count) {
    while (*count < min) {
        if (*pos >= remaining) return false;
        const int len = elem.match(p + *pos, remaining - *pos);
        if (len < 0) return false;
        *pos += len;
        ++*count;
    }
    return true;
}

// True when the continuation check refuses every byte an element can start
// with: then, once the longest run has failed, every shorter run puts an
// element's first byte (which the check refuses) in front of the continuation.
template <class Elem>
bool refusesElementStarts(const Elem&, const ContinuationCheck&) {
    return false;
}
inline bool refusesElementStarts(const TypeElem& e, const ContinuationCheck& c) {
    if (c.kind == 1) return !e.startsWith(c.value) && (!(c.flags & RE_FLAG_CASELESS) || !e.startsWith(u8(c.value ^ 0x20)));
    if (c.kind == 2) return e.disjointFrom(TypeElem(c.value, c.flags));
    return false;
}

// Greedy scheme for elements of varying length.
template <class Elem>
int greedyLoop(const u8* p, int remaining, RegExpMatchContext* ctx, const Elem& elem, bool decodeSized) {
    LoopFrame f;
    if (!enterLoop(ctx, ctx->node + 1, &f)) return RE_ABORTED;
    const bool shorterRunsFail = refusesElementStarts(elem, f.check);
    const int32_t bound = f.max < remaining ? f.max : remaining;
    int pos = 0;
    int32_t count = 0;
    if (!takeMinimum(elem, p, remaining, f.min, &pos, &count)) return leave(ctx, f, RE_NO_MATCH, 0);
    while (count < bound && pos < remaining) {
        const int len = elem.match(p + pos, remaining - pos);
        if (len < 0) break;
        pos += len;
        ++count;
    }
    ctx->captures[0].length += pos;
    // Extended characters cost a table lookup per character, the others far less.
    if constexpr (requires { Elem::startBefore(p, pos); }) regexpChargeWork(ctx, count);
    else regexpChargeWork(ctx, pos >> 3);
    noteLeadRun(ctx, f.next - 2, pos);
    for (;;) {
        const int r = tryContinue(p + pos, remaining - pos, ctx, f.next, f.flags, f.check);
        if (r != RE_NO_MATCH) return leave(ctx, f, r, pos);
        if (count == f.min) break;
        // The check would answer every shorter run: the allowance it needs is
        // the one the failed attempt left.
        if (shorterRunsFail && regexpAllowanceHolds(ctx->depthLeft, RE_FIRST_TEST_UNITS)) break;
        regexpChargeWork(ctx, 1);
        const int at = stepBack<Elem>(ctx, p, pos, count, remaining, decodeSized);
        ctx->captures[0].length -= pos - at;
        pos = at;
        --count;
    }
    return leave(ctx, f, RE_NO_MATCH, pos);
}

// Lazy scheme; `hinted` loops try the continuation only in front of the
// literal byte that follows them.
template <class Elem>
int lazyLoop(const u8* p, int remaining, RegExpMatchContext* ctx, const Elem& elem, bool hinted) {
    LoopFrame f;
    if (!enterLoop(ctx, ctx->node + 1, &f)) return RE_ABORTED;
    int pos = 0;
    int32_t count = 0;
    if (!takeMinimum(elem, p, remaining, f.min, &pos, &count)) return leave(ctx, f, RE_NO_MATCH, 0);
    const int32_t bound = f.max < remaining ? f.max : remaining;
    if (f.min > bound) return leave(ctx, f, RE_NO_MATCH, 0);
    const int hint = hinted ? skipHint(ctx, f) : -1;
    ctx->captures[0].length += pos;
    for (;;) {
        if (hint < 0 || (pos < remaining && p[pos] == hint)) {
            const int r = tryContinue(p + pos, remaining - pos, ctx, f.next, f.flags, f.check);
            if (r != RE_NO_MATCH) return leave(ctx, f, r, pos);
        }
        if (pos >= remaining) break;
        const int len = elem.match(p + pos, remaining - pos);
        if (len < 0) break;
        pos += len;
        ctx->captures[0].length += len;
        if (++count > bound) break;
    }
    regexpChargeWork(ctx, pos >> 3);
    return leave(ctx, f, RE_NO_MATCH, pos);
}

}  // namespace

int regexpCharLoop(const u8* p, int remaining, RegExpMatchContext* ctx) {
    LoopFrame f;
    if (!enterLoop(ctx, ctx->node + 1, &f)) return RE_ABORTED;
    const u8 byte = u8(ctx->nodes[ctx->node].arg1);
    const int32_t bound = f.max < remaining ? f.max : remaining;
    if (remaining < f.min) return leave(ctx, f, RE_NO_MATCH, 0);
    int32_t count = 0;
    if (f.flags & RE_FLAG_CASELESS) {
        while (count < f.min)
            if (!regexpByteEqual(p[count++], byte, f.flags)) return leave(ctx, f, RE_NO_MATCH, 0);
        while (count < bound && regexpByteEqual(p[count], byte, f.flags)) ++count;
    } else {
        while (count < f.min)
            if (p[count++] != byte) return leave(ctx, f, RE_NO_MATCH, 0);
        while (count < bound && p[count] == byte) ++count;
    }
    ctx->captures[0].length += count;
    regexpChargeWork(ctx, count >> 3);
    noteLeadRun(ctx, f.next - 2, count);
    for (;;) {
        const int r = tryContinue(p + count, remaining - count, ctx, f.next, f.flags, f.check);
        if (r != RE_NO_MATCH) return leave(ctx, f, r, count);
        if (count == f.min) break;
        --count;
        --ctx->captures[0].length;
    }
    return leave(ctx, f, RE_NO_MATCH, count);
}

int regexpCharLoopLazy(const u8* p, int remaining, RegExpMatchContext* ctx) {
    const CharElem elem{u8(ctx->nodes[ctx->node].arg1), ctx->flags};
    return lazyLoop(p, remaining, ctx, elem, true);
}

// Inside the dispatch: no unit of its own, a second one while it backs off.
int regexpAnyByteLoop(const u8* p, int remaining, RegExpMatchContext* ctx) {
    const RegExpHandoff h = regexpHandoff(ctx);
    const RegExpNode& q = ctx->nodes[ctx->node + 1];
    const int32_t min = regexpRepeatMin(q);
    const int32_t next = ctx->node + 2;
    const u32 flags = ctx->flags;
    if (remaining < min) return regexpFinish(ctx, h, RE_NO_MATCH);
    int32_t count = regexpRepeatMax(q) < remaining ? regexpRepeatMax(q) : remaining;
    ctx->captures[0].length += count;
    int r = regexpContinue(p + count, remaining - count, ctx, next, flags);
    if (r == RE_NO_MATCH && count > min) {
        if (!regexpTakeUnit(ctx)) return RE_ABORTED;
        do {
            --count;
            --ctx->captures[0].length;
            r = regexpContinue(p + count, remaining - count, ctx, next, flags);
        } while (r == RE_NO_MATCH && count > min);
    }
    if (r == RE_NO_MATCH) ctx->captures[0].length -= count;
    return regexpFinish(ctx, h, r);
}

int regexpAnyByteLoopLazy(const u8* p, int remaining, RegExpMatchContext* ctx) {
    return lazyLoop(p, remaining, ctx, AnyByteElem{}, true);
}

int regexpTypeLoop(const u8* p, int remaining, RegExpMatchContext* ctx) {
    const TypeElem elem(u8(ctx->nodes[ctx->node].arg1), ctx->flags);
    return greedyLoop(p, remaining, ctx, elem, true);
}

int regexpTypeLoopLazy(const u8* p, int remaining, RegExpMatchContext* ctx) {
    const TypeElem elem(u8(ctx->nodes[ctx->node].arg1), ctx->flags);
    return lazyLoop(p, remaining, ctx, elem, true);
}

int regexpCharacterLoop(const u8* p, int remaining, RegExpMatchContext* ctx) {
    const CharacterElem elem{&ctx->nodes[ctx->node], ctx->flags};
    return greedyLoop(p, remaining, ctx, elem, true);
}

int regexpCharacterLoopLazy(const u8* p, int remaining, RegExpMatchContext* ctx) {
    const CharacterElem elem{&ctx->nodes[ctx->node], ctx->flags};
    return lazyLoop(p, remaining, ctx, elem, false);
}

int regexpExtCharLoop(const u8* p, int remaining, RegExpMatchContext* ctx) {
    return greedyLoop(p, remaining, ctx, ExtCharElem{}, false);
}

int regexpExtCharLoopLazy(const u8* p, int remaining, RegExpMatchContext* ctx) {
    return lazyLoop(p, remaining, ctx, ExtCharElem{}, false);
}

namespace {

bool copyEqual(const u8* p, const u8* text, int32_t len, u32 flags) {
    for (int32_t i = 0; i < len; ++i)
        if (!regexpByteEqual(p[i], text[i], flags)) return false;
    return true;
}

// The referenced capture, read once at loop entry; length -1 when unset.
RegExpCapture referencedCapture(const RegExpMatchContext* ctx) {
    const int32_t k = ctx->nodes[ctx->node].arg1;
    if (k < 0 || k >= ctx->captureCount) return RegExpCapture{nullptr, -1};
    return ctx->captures[k];
}

}  // namespace

int regexpBackRefLoop(const u8* p, int remaining, RegExpMatchContext* ctx) {
    const RegExpCapture cap = referencedCapture(ctx);
    LoopFrame f;
    if (!enterLoop(ctx, ctx->node + 1, &f)) return RE_ABORTED;
    if (cap.length < 0 && f.min > 0) return leave(ctx, f, RE_NO_MATCH, 0);
    if (cap.length <= 0) return leave(ctx, f, regexpContinue(p, remaining, ctx, f.next, f.flags), 0);
    const int32_t len = cap.length;
    if (int64_t(f.min) * len > remaining) return leave(ctx, f, RE_NO_MATCH, 0);
    int pos = 0;
    int32_t count = 0;
    for (; count < f.min; ++count, pos += len)
        if (!copyEqual(p + pos, cap.start, len, f.flags)) return leave(ctx, f, RE_NO_MATCH, 0);
    const int32_t bound = f.max < remaining ? f.max : remaining;
    while (count < bound && len <= remaining - pos && copyEqual(p + pos, cap.start, len, f.flags)) {
        pos += len;
        ++count;
    }
    ctx->captures[0].length += pos;
    regexpChargeWork(ctx, pos >> 3);
    for (;;) {
        const int r = tryContinue(p + pos, remaining - pos, ctx, f.next, f.flags, f.check);
        if (r != RE_NO_MATCH) return leave(ctx, f, r, pos);
        if (count == f.min) break;
        pos -= len;
        ctx->captures[0].length -= len;
        --count;
    }
    return leave(ctx, f, RE_NO_MATCH, pos);
}

int regexpBackRefLoopLazy(const u8* p, int remaining, RegExpMatchContext* ctx) {
    const RegExpCapture cap = referencedCapture(ctx);
    LoopFrame f;
    if (!enterLoop(ctx, ctx->node + 1, &f)) return RE_ABORTED;
    if (cap.length < 0 && f.min > 0) return leave(ctx, f, RE_NO_MATCH, 0);
    if (cap.length <= 0) return leave(ctx, f, regexpContinue(p, remaining, ctx, f.next, f.flags), 0);
    const int32_t len = cap.length;
    int pos = 0;
    int32_t count = 0;
    for (; count < f.min; ++count, pos += len)
        if (len > remaining - pos || !copyEqual(p + pos, cap.start, len, f.flags))
            return leave(ctx, f, RE_NO_MATCH, 0);
    const int32_t bound = f.max < remaining ? f.max : remaining;
    if (f.min > bound) return leave(ctx, f, RE_NO_MATCH, 0);
    const int hint = skipHint(ctx, f);
    ctx->captures[0].length += pos;
    for (;;) {
        if (hint < 0 || (pos < remaining && p[pos] == hint)) {
            const int r = tryContinue(p + pos, remaining - pos, ctx, f.next, f.flags, f.check);
            if (r != RE_NO_MATCH) return leave(ctx, f, r, pos);
        }
        if (pos >= remaining || len > remaining - pos || !copyEqual(p + pos, cap.start, len, f.flags)) break;
        pos += len;
        ctx->captures[0].length += len;
        if (++count > bound) break;
    }
    return leave(ctx, f, RE_NO_MATCH, pos);
}

}  // namespace zun
