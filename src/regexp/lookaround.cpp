// Look-ahead, look-behind and assertions. A look-around runs its body as a
// sub-program (`end` at its closing node; the bytes after the stretch are its
// own), holds one unit and a save of the body's captures, which stay set only
// along a path that matches. Look-behind steps back a fixed number of
// characters first: counted from the subject start (reference) or decoded
// backwards (backward-step).
// The handlers keep nothing in vector registers: on Windows those are saved
// in every frame that stays on the stack for the rest of a match.
#pragma GCC target("general-regs-only")

#include "regexp/chartest.h"
#include "regexp/match.h"
#include "regexp/sub_program.h"
#include "unicode/utf8.h"

namespace zun {

namespace {

// Decides a look-around whose body ran from `bodyStart` and continues at c+1
// at p. The body's captures stay set only along a path that matches.
__attribute__((always_inline)) inline int lookaround(const u8* p, int remaining, RegExpMatchContext* ctx, const u8* bodyStart, int bodyRemaining,
               bool bodyPossible) {
    const RegExpHandoff h = regexpHandoff(ctx);
    if (!regexpTakeUnit(ctx)) return RE_ABORTED;
    const int32_t o = ctx->node;
    const RegExpOp op = ctx->nodes[o].opcode;
    const bool negative = op == RE_NLOOKAHEAD || op == RE_NLOOKBEHIND;
    const int32_t c = regexpGroupEndOf(ctx->nodes, o);
    const u32 flags = ctx->flags;
    RE_SAVE_BODY_CAPTURES(ctx, o, c, range, saved);
    const int32_t lengthBefore = ctx->captures[0].length;
    bool matched = false;
    if (bodyPossible) {
        // The body may read the bytes after the stretch; inside it they are its own.
        const int32_t tail = ctx->tailBytes;
        ctx->tailBytes = 0;
        const int r = runBody(bodyStart, bodyRemaining + tail, ctx, o, c);
        if (r == RE_ABORTED) return r;
        ctx->tailBytes = tail;
        matched = r == RE_MATCHED;
        ctx->captures[0].length = lengthBefore;
    }
    int r = RE_NO_MATCH;
    if (matched != negative) r = regexpContinue(p, remaining, ctx, c + 1, flags);
    if (r == RE_ABORTED) return r;
    if (r == RE_NO_MATCH) {
        if (matched) restoreCaptures(ctx, range, saved);
        ctx->flags = flags;
    }
    releaseSave(ctx, range);
    return regexpFinish(ctx, h, r);
}

}  // namespace

int regexpLookahead(const u8* p, int remaining, RegExpMatchContext* ctx) {
    return lookaround(p, remaining, ctx, p, remaining, true);
}

int regexpLookbehind(const u8* p, int remaining, RegExpMatchContext* ctx) {
    const int32_t chars = ctx->nodes[ctx->node].arg3;
    const int before = int(p - ctx->subject);
    int back = -1;  // bytes of the `chars` characters before p, -1 when fewer precede it
    if (!regexpUses(ctx, RE_SHORTCUT_BACKWARD_STEP)) {
        // Count every character before p, then walk to the start of the chars-th last.
        int total = 0;
        for (int at = 0; at < before; ++total) {
            int32_t cp;
            at += decodeUtf8(ctx->subject + at, before - at, &cp);
        }
        if (total >= chars) {
            int at = 0;
            for (int k = 0; k < total - chars; ++k) {
                int32_t cp;
                at += decodeUtf8(ctx->subject + at, before - at, &cp);
            }
            back = before - at;
        }
    } else {
        int at = before;
        int32_t k = 0;
        for (; k < chars && at > 0; ++k) at -= regexpLastCharLength(ctx->subject, at);
        if (k == chars) back = before - at;
    }
    if (back < 0) return lookaround(p, remaining, ctx, p, remaining, false);
    return lookaround(p, remaining, ctx, p - back, remaining + back, true);
}

namespace {

inline bool isWordByte(u8 b) {
    return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '_';
}

bool assertionHolds(const u8* p, int stretchRemaining, const RegExpMatchContext* ctx, u8 kind) {
    const bool atStart = p == ctx->subject;
    const int remaining = stretchRemaining + ctx->tailBytes;
    switch (kind) {
    case 'A':
    case 'G': return atStart;
    case '^': return atStart || ((ctx->flags & RE_FLAG_MULTILINE) && remaining > 0 && p[-1] == 0x0A);
    case '$':
        if (ctx->flags & RE_FLAG_MULTILINE) return remaining == 0 || p[0] == 0x0A;
        return remaining == 0 || (remaining == 1 && p[0] == 0x0A);
    case 'Z': return remaining == 0 || (remaining == 1 && p[0] == 0x0A);
    case 'z': return remaining == 0;
    case 'b':
    case 'B': {
        const bool before = !atStart && isWordByte(p[-1]);
        const bool here = remaining > 0 && isWordByte(p[0]);
        return (before != here) == (kind == 'b');
    }
    case 0x80: return atStart || p == ctx->searchStart || p[-1] == 0x0A;
    default: return false;
    }
}

}  // namespace

int regexpAssert(const u8* p, int remaining, RegExpMatchContext* ctx) {
    const RegExpHandoff h = regexpHandoff(ctx);
    if (!regexpTakeUnit(ctx)) return RE_ABORTED;
    const int32_t i = ctx->node;
    const RegExpNode* q = regexpQuantifierAt(ctx, i + 1);
    const u32 flags = ctx->flags;
    int r = RE_NO_MATCH;
    if ((q && regexpRepeatMin(*q) == 0) || assertionHolds(p, remaining, ctx, u8(ctx->nodes[i].arg1)))
        r = regexpContinue(p, remaining, ctx, q ? i + 2 : i + 1, flags);
    return regexpFinish(ctx, h, r);
}

}  // namespace zun