// Quantifier loops: an element node e followed by a quantifier q. The greedy
// loops take the longest run and try the continuation from the longest count
// down to the minimum; the lazy loops try the continuation before each
// further element. All but the class loop are iterative: one frame however
// long the run. Every loop gives back what it added to the whole-match length
// and the flags of its choice point before each retry.
// The handlers keep nothing in vector registers: on Windows those are saved
// in every frame that stays on the stack for the rest of a match.
#pragma GCC target("general-regs-only")

#include "regexp/chartest.h"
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

// Index of a type test (mask and inversion) among the ten the loops use.
constexpr int typeSlot(u8 m, bool inv) {
    return (m == RE_BYTE_WORD ? 1 : m == RE_BYTE_SPACE ? 2 : m == RE_BYTE_DIGIT ? 3 : m == RE_BYTE_NEWLINE ? 4 : 0) * 2 +
           (inv ? 1 : 0);
}

// For every pair of type tests (mask and inversion, numbered by typeSlot):
// true when no byte passes both, worked out from the byte table at compile time.
struct RegExpTypeOverlap {
    bool none[10][10];
};
constexpr RegExpTypeOverlap regexpMakeTypeOverlap() {
    constexpr u8 masks[5] = {0, RE_BYTE_WORD, RE_BYTE_SPACE, RE_BYTE_DIGIT, RE_BYTE_NEWLINE};
    RegExpTypeOverlap t{};
    for (int a = 0; a < 10; ++a)
        for (int c = 0; c < 10; ++c) {
            bool none = true;
            for (int b = 0; b < 256; ++b) {
                const u8 bits = regexpByteClasses.bits[b];
                const bool inA = ((bits & masks[a / 2]) != 0) != (a % 2 == 1);
                const bool inC = ((bits & masks[c / 2]) != 0) != (c % 2 == 1);
                if (inA && inC) none = false;
            }
            t.none[a][c] = none;
        }
    return t;
}
inline constexpr RegExpTypeOverlap regexpTypeOverlap = regexpMakeTypeOverlap();

// The type test folded into one mask test, decided once per loop.
struct TypeElem {
    u8 mask;
    bool invert;
    TypeElem(u8 type, u32 flags) {
        switch (type) {
        case '.': mask = (flags & RE_FLAG_DOTALL) ? 0 : RE_BYTE_NEWLINE; invert = true; break;
        case 'w': mask = RE_BYTE_WORD; invert = false; break;
        case 'W': mask = RE_BYTE_WORD; invert = true; break;
        case 's': mask = RE_BYTE_SPACE; invert = false; break;
        case 'S': mask = RE_BYTE_SPACE; invert = true; break;
        case 'd': mask = RE_BYTE_DIGIT; invert = false; break;
        case 'D': mask = RE_BYTE_DIGIT; invert = true; break;
        default: mask = 0; invert = false; break;  // answers no
        }
    }
    int match(const u8* p, int rem) const {
        const u8 b = p[0];
        if (((regexpByteClasses.bits[b] & mask) != 0) == invert) return -1;
        return b < 0x80 ? 1 : regexpTypeLength(p, rem);
    }
    static int length(const u8* p, int rem) { return p[0] < 0x80 ? 1 : regexpTypeLength(p, rem); }
    bool startsWith(u8 b) const { return ((regexpByteClasses.bits[b] & mask) != 0) != invert; }
    // No byte passes both this test and the other one.
    bool disjointFrom(const TypeElem& other) const {
        return regexpTypeOverlap.none[typeSlot(mask, invert)][typeSlot(other.mask, other.invert)];
    }
};


// The node a loop continues with, when it is a literal or type test that
// must consume: a continuation attempt that fails on its first byte returns 1
// after calling nothing but its own entry and at most one handler's, so while
// the allowance holds both units the loop may answer it without the call.
//
// A greedy type loop of single ASCII bytes (\w+, \s+ or \d+)
// followed by such a test it refuses every element of is answered one step
// further: only its longest run can be followed by that test, so the
// continuation fails when the byte after the run is refused too. That call
// would hold four units down to its own check: answered while they are left.
//
// A positive look-ahead of one alternative without captures whose body
// begins with a literal fails when the byte there (also one after the
// stretch, which the body may read) is not that literal's first: the call
// holds three units down to that test.
struct ContinuationCheck {
    // Small: the lazy loops keep it in frames that stay on the stack.
    u8 kind = 0;      // 0 none, 1 literal byte, 2 type, 3 look-ahead led by a literal byte
    u8 value = 0;
    u8 thenKind = 0;  // kind 2 is such a loop ("+"), followed by a test: 1 literal byte, 2 type
    u8 thenValue = 0;
    u32 flags = 0;

    static u8 testOf(const RegExpNode& n, u8* value) {
        if (n.opcode == RE_CHAR) {
            *value = u8(n.arg1);
            return 1;
        }
        if (n.opcode == RE_STRING) {
            *value = static_cast<const u8*>(n.data)[0];
            return 1;
        }
        if (n.opcode == RE_CTYPE) {
            *value = u8(n.arg1);
            return 2;
        }
        return 0;
    }
    bool passes(int32_t k, u8 v, u8 b) const {
        return k == 1 ? regexpByteEqual(b, v, flags) : regexpTypeTest(v, b, flags);
    }
    void prepareRun(const RegExpMatchContext* ctx, int32_t next, const RegExpNode* q) {
        if (!q || q->opcode != RE_REPEAT || q->arg1 != 1 || q->arg2 != RE_UNBOUNDED ||
            (value != 'w' && value != 's' && value != 'd'))
            return;
        const int32_t after = next + 2;
        if (after >= ctx->end) return;
        const RegExpNode* q2 = regexpQuantifierAt(ctx, after + 1);
        if (q2 && q2->arg1 == 0) return;
        u8 v = 0;
        const u8 k = testOf(ctx->nodes[after], &v);
        if (k == 0) return;
        const TypeElem run(value, flags);
        if (k == 1) {
            if (run.startsWith(v) || ((flags & RE_FLAG_CASELESS) && run.startsWith(u8(v ^ 0x20)))) return;
        } else if (!run.disjointFrom(TypeElem(v, flags))) {
            return;
        }
        thenKind = k;
        thenValue = v;
    }

    void prepareLookahead(const RegExpMatchContext* ctx, int32_t o) {
        const RegExpNode& n = ctx->nodes[o];
        const int32_t c = o + n.arg2 + 1;
        if (n.arg2 < 1 || n.arg2 > 32 || c >= ctx->programLength || regexpQuantifierAt(ctx, c + 1)) return;
        for (int32_t j = o + 1; j < c; ++j) {
            const RegExpNode& b = ctx->nodes[j];
            if (b.opcode == RE_CAPTURE || (b.opcode == RE_ALT_END && b.arg1 == n.arg1)) return;
        }
        const RegExpNode& first = ctx->nodes[o + 1];
        if (first.opcode == RE_CHAR) {
            if (o + 2 < c && regexpIsQuantifier(ctx->nodes[o + 2].opcode)) return;
            value = u8(first.arg1);
        } else if (first.opcode == RE_STRING && first.arg2 >= 1) {
            value = static_cast<const u8*>(first.data)[0];
        } else {
            return;
        }
        kind = 3;
    }
    void prepare(const RegExpMatchContext* ctx, int32_t next, u32 atFlags) {
        kind = 0;
        if (!regexpUses(ctx, RE_SHORTCUT_CONTINUATION_CHECK) || next >= ctx->end) return;
        const RegExpNode& n = ctx->nodes[next];
        if (n.opcode == RE_LOOKAHEAD) {
            flags = atFlags;
            prepareLookahead(ctx, next);
            return;
        }
        const RegExpNode* q = regexpQuantifierAt(ctx, next + 1);
        if (q && q->arg1 == 0) return;
        flags = atFlags;
        if (n.opcode == RE_CHAR) {
            kind = 1;
            value = u8(n.arg1);
        } else if (n.opcode == RE_STRING) {
            kind = 1;
            value = static_cast<const u8*>(n.data)[0];
        } else if (n.opcode == RE_CTYPE) {
            kind = 2;
            value = u8(n.arg1);
            thenKind = 0;
            prepareRun(ctx, next, q);
        }
    }
    bool mustFail(const u8* p, int remaining, const RegExpMatchContext* ctx) const {
        if (kind == 0 || ctx->depthLeft < 1) return false;
        if (kind == 3) {
            if (ctx->depthLeft < 4) return false;
            return remaining + ctx->tailBytes == 0 || !regexpByteEqual(p[0], value, flags);
        }
        if (remaining == 0) return true;
        if (!passes(kind, value, p[0])) return true;
        if (kind != 2 || thenKind == 0 || ctx->depthLeft < 4) return false;
        int run = 1;
        while (run < remaining && regexpTypeTest(value, p[run], flags)) ++run;
        if (run == remaining) return true;
        return !passes(thenKind, thenValue, p[run]);
    }
};

// Tries the continuation at p unless its first test already says no.
inline int tryContinue(const u8* p, int remaining, RegExpMatchContext* ctx, int32_t next, u32 flags,
                       const ContinuationCheck& check) {
    if (check.mustFail(p, remaining, ctx)) return RE_NO_MATCH;
    return regexpContinue(p, remaining, ctx, next, flags);
}

struct LoopFrame {
    int32_t home;      // depthLeft to leave on a 0 or 1 return
    int32_t chain;     // bytes of the elements matched before the loop's frame took over
    int32_t min;
    int32_t max;
    int32_t next;      // continuation node
    u32 flags;         // flags at the choice point
    ContinuationCheck check;
};

// Reads the counts of the quantifier after e and takes the handler's unit.
inline bool enterLoop(RegExpMatchContext* ctx, int32_t quantIndex, LoopFrame* f) {
    f->home = ctx->handoffHome;
    f->chain = ctx->handoffChain;
    const RegExpNode& q = ctx->nodes[quantIndex];
    f->min = q.arg1;
    f->max = q.arg2;
    f->next = quantIndex + 1;
    f->flags = ctx->flags;
    f->check.prepare(ctx, f->next, f->flags);
    return regexpTakeUnit(ctx);
}

inline int leave(RegExpMatchContext* ctx, const LoopFrame& f, int result, int32_t added) {
    if (result == RE_ABORTED) return result;
    if (result == RE_NO_MATCH) ctx->captures[0].length -= added + f.chain;
    ctx->depthLeft = f.home;
    return result;
}

// Byte the lazy loops may require before trying their continuation, or -1.
inline int skipHint(const RegExpMatchContext* ctx, const LoopFrame& f) {
    if (f.next >= ctx->end || (f.flags & RE_FLAG_CASELESS)) return -1;
    const RegExpNode& n = ctx->nodes[f.next];
    if (n.opcode != RE_CHAR) return -1;
    // A literal that may match zero times does not have to be there.
    const RegExpNode* q = regexpQuantifierAt(ctx, f.next + 1);
    return (q && q->arg1 == 0) ? -1 : int(u8(n.arg1));
}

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
    while (count < f.min) {
        if (pos >= remaining) return leave(ctx, f, RE_NO_MATCH, 0);
        const int len = elem.match(p + pos, remaining - pos);
        if (len < 0) return leave(ctx, f, RE_NO_MATCH, 0);
        pos += len;
        ++count;
    }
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
    if (f.next == 2) ctx->leadRun = pos;  // the run of node 0, for the driver
    for (;;) {
        const int r = tryContinue(p + pos, remaining - pos, ctx, f.next, f.flags, f.check);
        if (r != RE_NO_MATCH) return leave(ctx, f, r, pos);
        if (count == f.min) break;
        // The check would answer every shorter run: the allowance it needs is
        // the one the failed attempt left.
        if (shorterRunsFail && ctx->depthLeft >= 1) break;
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
    while (count < f.min) {
        if (pos >= remaining) return leave(ctx, f, RE_NO_MATCH, 0);
        const int len = elem.match(p + pos, remaining - pos);
        if (len < 0) return leave(ctx, f, RE_NO_MATCH, 0);
        pos += len;
        ++count;
    }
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
    if (f.next == 2) ctx->leadRun = count;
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
    const int32_t min = q.arg1;
    const int32_t next = ctx->node + 2;
    const u32 flags = ctx->flags;
    if (remaining < min) return regexpFinish(ctx, h, RE_NO_MATCH);
    int32_t count = q.arg2 < remaining ? q.arg2 : remaining;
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

namespace {

// Continuation of a class at index c: after its items, over a greedy
// quantifier.
int32_t classNext(const RegExpMatchContext* ctx, int32_t c) {
    const int32_t after = c + ctx->nodes[c].arg2 + 1;
    const RegExpNode* q = regexpQuantifierAt(ctx, after);
    return (q && q->opcode == RE_REPEAT) ? after + 1 : after;
}

// The class shortcuts a loop may use, looked up once per entry.
struct ClassShortcuts {
    const RegExpAsciiSet* ascii = nullptr;  // test ASCII members from the bitmap
    bool longestRunOnly = false;            // the continuation refuses every member
    RegExpClassFacts* kept = nullptr;       // answers of a multi-byte class kept once asked
    ClassShortcuts(RegExpMatchContext* ctx, int32_t c, u32 flags) {
        if (!regexpUses(ctx, RE_SHORTCUT_ASCII_CLASS | RE_SHORTCUT_CLASS_LONGEST_RUN | RE_SHORTCUT_CLASS_ROWS)) return;
        RegExpClassFacts* f = regexpClassFacts(ctx, c, flags);
        if (!f) return;
        if (f->rowsUsable && regexpUses(ctx, RE_SHORTCUT_CLASS_ROWS)) kept = f;
        if (!f->singleByte) return;
        if (regexpUses(ctx, RE_SHORTCUT_ASCII_CLASS)) ascii = &f->set;
        longestRunOnly = f->continuationRefusesMembers && regexpUses(ctx, RE_SHORTCUT_CLASS_LONGEST_RUN);
    }
    bool test(const RegExpNode* cls, const u8* p, int remaining, u32 flags, int* len) const {
        if (kept) return regexpClassKnownTest(kept, cls, p, remaining, flags, len);
        if (!ascii) return regexpClassTest(cls, p, remaining, flags, len);
        *len = 1;
        return ascii->has(p[0]);
    }
    // A continuation call at `next` in front of a member, with `depthLeft`
    // units left, would fail on its first byte: it holds at most
    // RE_REFUSED_CONTINUATION_UNITS down to that test, so it cannot abort
    // while they are left.
    bool continuationRefused(const RegExpMatchContext* ctx, int32_t next, int32_t depthLeft) const {
        return longestRunOnly && next < ctx->end && depthLeft >= RE_REFUSED_CONTINUATION_UNITS - 1;
    }
};

// One level of the recursive class loop: holds one unit for the character it
// takes. ctx->node is the class at every level.
int classLevel(const u8* p, int remaining, RegExpMatchContext* ctx, int32_t min, int32_t max) {
    const int32_t entry = ctx->depthLeft;
    if (!regexpTakeUnit(ctx)) return RE_ABORTED;
    // Levels nest without passing through regexpMatch: the stack is checked here too.
    if (regexpStackPointer() < ctx->stackFloor && regexpStackExhausted(ctx)) return RE_ABORTED;
    const int32_t c = ctx->node;
    const u32 flags = ctx->flags;
    const ClassShortcuts fast(ctx, c, flags);
    int r;
    int len = 0;
    if (min > 0 && remaining == 0) {
        r = RE_NO_MATCH;
    } else if (max < 1 || remaining == 0) {
        r = regexpContinue(p, remaining, ctx, classNext(ctx, c), flags);
    } else if (fast.test(&ctx->nodes[c], p, remaining, flags, &len)) {
        ctx->captures[0].length += len;
        r = classLevel(p + len, remaining - len, ctx, min - 1, max - 1);
        if (r == RE_NO_MATCH) {
            ctx->captures[0].length -= len;
            // The member this level took stands in front of the continuation.
            if (min - 1 < 0 && !fast.continuationRefused(ctx, classNext(ctx, c), ctx->depthLeft))
                r = regexpContinue(p, remaining, ctx, classNext(ctx, c), flags);
        }
    } else {
        r = min > 0 ? RE_NO_MATCH : regexpContinue(p, remaining, ctx, classNext(ctx, c), flags);
    }
    if (r == RE_ABORTED) return r;
    ctx->depthLeft = entry;
    return r;
}

bool classHasExtChar(const RegExpMatchContext* ctx, int32_t c) {
    for (int32_t i = 1; i <= ctx->nodes[c].arg2; ++i)
        if (ctx->nodes[c + i].opcode == RE_EXTCHAR) return true;
    return false;
}

// The recursive class loop unrolled into one frame: the same continuation
// attempts in the same order, one unit taken per level entered and given back
// per level left. Characters are stepped back over by decoding backwards.
// perLevelUnits false: one unit for the whole run, like the other loops.
int classLoopFlat(const u8* p, int remaining, RegExpMatchContext* ctx, int32_t min, int32_t max, bool perLevelUnits) {
    const int32_t entry = ctx->depthLeft;
    if (!regexpTakeUnit(ctx)) return RE_ABORTED;
    const int32_t c = ctx->node;
    const RegExpNode* cls = &ctx->nodes[c];
    const u32 flags = ctx->flags;
    const int32_t next = classNext(ctx, c);
    ContinuationCheck check;
    check.prepare(ctx, next, flags);
    const ClassShortcuts fast(ctx, c, flags);
    // The class at node 0 of a one-alternative program has its ASCII answers
    // in the start filter already.
    const RegExpStartFilter* known =
        (c == 0 && ctx->startFilter && ctx->startFilter->leadRepeat && ctx->startFilter->kind == RE_FILTER_BYTES &&
         flags == ctx->startFilter->flags)
            ? ctx->startFilter
            : nullptr;
    int pos = 0;
    int32_t level = 0;
    int r = RE_NO_MATCH;
    for (;;) {
        if (min - level > 0 && pos == remaining) goto fail;
        if (max - level < 1 || pos == remaining) break;
        int len = 1;
        const u8 b = p[pos];
        const bool yes = fast.ascii                 ? fast.ascii->has(b)
                         : (known && b < 0x80) ? regexpFilterPasses(known, b)
                                               : fast.test(cls, p + pos, remaining - pos, flags, &len);
        if (!yes) {
            if (min - level > 0) goto fail;
            break;
        }
        pos += len;
        ctx->captures[0].length += len;
        if (perLevelUnits && !regexpTakeUnit(ctx)) return RE_ABORTED;
        ++level;
    }
    regexpChargeWork(ctx, pos >> 3);
    if (c == 0) ctx->leadRun = pos;
    for (;;) {
        r = tryContinue(p + pos, remaining - pos, ctx, next, flags, check);
        if (r == RE_ABORTED) return r;
        if (r == RE_MATCHED) {
            ctx->depthLeft = entry;
            return r;
        }
        if (level == 0) break;
        // Every shorter run puts a member in front of the continuation; the
        // next attempt would hold one unit more than this one left (as many
        // when the run holds one unit in all).
        if (fast.continuationRefused(ctx, next, ctx->depthLeft + (perLevelUnits ? 1 : 0))) break;
        if (perLevelUnits) ++ctx->depthLeft;
        --level;
        const int len = p[pos - 1] < 0x80 ? 1 : regexpLastCharLength(p, pos);
        pos -= len;
        ctx->captures[0].length -= len;
        if (min - level - 1 >= 0) break;
    }
fail:
    ctx->captures[0].length -= pos;
    ctx->depthLeft = entry;
    return RE_NO_MATCH;
}

}  // namespace

int regexpClassLoop(const u8* p, int remaining, RegExpMatchContext* ctx) {
    const RegExpHandoff h = regexpHandoff(ctx);
    const int32_t c = ctx->node;
    const RegExpNode* q = regexpQuantifierAt(ctx, c + ctx->nodes[c].arg2 + 1);
    const int32_t min = q ? q->arg1 : 1;
    const int32_t max = q ? q->arg2 : 1;
    const bool run = regexpUses(ctx, RE_SHORTCUT_CLASS_RUN);
    const int r = (!(run || regexpUses(ctx, RE_SHORTCUT_FLAT_CLASS_LOOP)) || classHasExtChar(ctx, c))
                      ? classLevel(p, remaining, ctx, min, max)
                      : classLoopFlat(p, remaining, ctx, min, max, !run);
    return regexpFinish(ctx, h, r);
}

int regexpClassLoopLazy(const u8* p, int remaining, RegExpMatchContext* ctx) {
    const int32_t c = ctx->node;
    LoopFrame f;
    if (!enterLoop(ctx, c + ctx->nodes[c].arg2 + 1, &f)) return RE_ABORTED;
    const RegExpNode* cls = &ctx->nodes[c];
    int pos = 0;
    int32_t count = 0;
    for (;;) {
        if (count >= f.min) {
            if (pos == remaining) return leave(ctx, f, regexpContinue(p + pos, 0, ctx, f.next, f.flags), pos);
            const int r = tryContinue(p + pos, remaining - pos, ctx, f.next, f.flags, f.check);
            if (r != RE_NO_MATCH) return leave(ctx, f, r, pos);
            if (count >= f.max) break;
        } else if (pos == remaining) {
            break;
        }
        int len;
        if (!regexpClassTest(cls, p + pos, remaining - pos, f.flags, &len)) break;
        pos += len;
        ctx->captures[0].length += len;
        ++count;
    }
    return leave(ctx, f, RE_NO_MATCH, pos);
}

}  // namespace zun
