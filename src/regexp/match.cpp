// regexpMatch: the dispatch of the backtracking engine and the single
// elements. A run of single elements (literals, types, code points,
// properties, extended characters, back-references, option changes) is
// matched in one frame: each of them would only call the engine for its
// continuation and undo itself on failure, so the frame takes one unit per
// element, as nested calls would, and gives them all back at once.
// The handlers keep nothing in vector registers: on Windows those are saved
// in every frame that stays on the stack for the rest of a match.
#pragma GCC target("general-regs-only")

#include "regexp/match.h"

#include "regexp/chartest.h"
#include "unicode/utf8.h"

namespace zun {

namespace {

// Bytes consumed by a single element at p, or -1 when it does not match.
// Kept out of line so that regexpMatch takes no local's address and can hand
// its frame over to the handlers.
__attribute__((noinline)) int singleCharacter(const RegExpNode* n, const u8* p, int remaining, u32 flags) {
    int32_t cp;
    const int len = decodeUtf8(p, remaining, &cp);
    if (n->opcode == RE_CODEPOINT) {
        if (len == 1 && cp >= 0x80) return -1;  // an invalid sequence never equals a code point
        return regexpCodePointTest(n->arg1, cp, flags) ? len : -1;
    }
    return regexpPropertyTest(n, cp) ? len : -1;
}

__attribute__((noinline)) int singleBackRef(const RegExpMatchContext* ctx, const RegExpNode* n, const u8* p,
                                            int remaining) {
    const int32_t k = n->arg1;
    if (k < 0 || k >= ctx->captureCount) return -1;
    const RegExpCapture cap = ctx->captures[k];
    if (cap.length < 0 || cap.length > remaining) return -1;
    for (int32_t i = 0; i < cap.length; ++i)
        if (!regexpByteEqual(p[i], cap.start[i], ctx->flags)) return -1;
    return cap.length;
}

using Handler = int (*)(const u8*, int, RegExpMatchContext*);

// The handler replaces this frame and finishes this call for it.
inline int handOver(Handler h, const u8* p, int remaining, RegExpMatchContext* ctx, int32_t home, int32_t chain) {
    ctx->handoffHome = home;
    ctx->handoffChain = chain;
    return h(p, remaining, ctx);
}

bool stringEqual(const u8* p, const u8* lit, int32_t len, u32 flags) {
    if (!(flags & RE_FLAG_CASELESS)) {
        for (int32_t i = 0; i < len; ++i)
            if (p[i] != lit[i]) return false;
        return true;
    }
    for (int32_t i = 0; i < len; ++i)
        if (!regexpByteEqual(p[i], lit[i], flags)) return false;
    return true;
}

// The work budget is spent or the stack is at its floor: true when the search
// stops here (possibly to go on from here after unwinding).
__attribute__((noinline, cold)) bool regexpPastBounds(RegExpMatchContext* ctx, const u8* p, int remaining) {
    if (ctx->workLeft < 0) return true;
    if (!regexpStackExhausted(ctx)) return false;
    regexpSuspend(ctx, p, remaining);
    return true;
}

}  // namespace

bool regexpSurelyFails(const RegExpMatchContext* ctx, int32_t next, const u8* p, int remaining, u32 flags) {
    if (!regexpUses(ctx, RE_SHORTCUT_SURE_FAILURE) || next >= ctx->end ||
        !regexpAllowanceHolds(ctx->depthLeft, RE_ELEMENT_TEST_UNITS))
        return false;
    const RegExpNode& n = ctx->nodes[next];
    const RegExpNode* q = regexpQuantifierAt(ctx, next + 1);
    switch (n.opcode) {
    case RE_CHAR:
    case RE_CTYPE:
        if (q && (q->arg1 == 0 || !regexpAllowanceHolds(ctx->depthLeft, RE_FIRST_TEST_UNITS)))
            return false;  // a loop takes a unit of its own first
        if (remaining == 0) return true;
        return n.opcode == RE_CHAR ? !regexpByteEqual(p[0], u8(n.arg1), flags) : !regexpTypeTest(u8(n.arg1), p[0], flags);
    case RE_STRING:
        return remaining < n.arg2 || !regexpByteEqual(p[0], static_cast<const u8*>(n.data)[0], flags);
    case RE_BACKREF: {
        if (q) return false;
        const int32_t k = n.arg1;
        if (k < 0 || k >= ctx->captureCount) return true;
        const RegExpCapture& cap = ctx->captures[k];
        if (cap.length < 0 || cap.length > remaining) return true;
        return cap.length > 0 && !regexpByteEqual(p[0], cap.start[0], flags);
    }
    case RE_CLASS: case RE_ASSERT: case RE_ALT_END: case RE_RANGE: case RE_REPEAT_LAZY: case RE_REPEAT:
    case RE_LOOKBEHIND: case RE_NLOOKBEHIND: case RE_LOOKAHEAD: case RE_NLOOKAHEAD: case RE_GROUP_OPTS:
    case RE_COND: case RE_CAPTURE: case RE_GROUP: case RE_ONCE: case RE_GROUP_END: case RE_SET_OPTS:
    case RE_ANYBYTE: case RE_CODEPOINT: case RE_CATEGORY: case RE_CPRANGE: case RE_RANGESET: case RE_EXTCHAR:
    default: return false;
    }
}

int regexpMatch(const u8* p, int remaining, RegExpMatchContext* ctx) {
    const int32_t depthAtEntry = ctx->depthLeft;
    int32_t consumed = 0;  // bytes taken by the single elements of this frame
    int result;
    if ((--ctx->workLeft < 0 || regexpStackPointer() < ctx->stackFloor) && regexpPastBounds(ctx, p, remaining))
        return RE_ABORTED;
    for (;;) {
        // Below the reserve a deep path may drop its choices; below zero the
        // allowance is spent.
        if (ctx->depthLeft < ctx->resume.below && (regexpSuspend(ctx, p, remaining) || ctx->depthLeft < 0))
            return RE_ABORTED;
        if (ctx->node == ctx->end) {
            result = regexpRefusedEmpty(ctx) ? RE_NO_MATCH : RE_MATCHED;
            break;
        }
        const int32_t i = ctx->node;
        const RegExpNode* n = &ctx->nodes[i];
        const RegExpOp op = n->opcode;
        if (op < RE_CHAR || op > RE_EXTCHAR) {
            result = RE_NO_MATCH;
            break;
        }
        --ctx->depthLeft;
        int len = -1;  // bytes a single element takes, -1 when it fails
        switch (op) {
        case RE_CHAR:
        case RE_CTYPE:
        case RE_ANYBYTE:
        case RE_CODEPOINT:
        case RE_CATEGORY:
        case RE_CPRANGE:
        case RE_RANGESET:
        case RE_EXTCHAR: {
            const RegExpNode* q = regexpQuantifierAt(ctx, i + 1);
            if (q) {
                if (remaining == 0 && q->arg1 > 0) break;
                Handler loop;
                const bool lazy = q->opcode == RE_REPEAT_LAZY;
                switch (op) {
                case RE_CHAR: loop = lazy ? regexpCharLoopLazy : regexpCharLoop; break;
                case RE_CTYPE: loop = lazy ? regexpTypeLoopLazy : regexpTypeLoop; break;
                case RE_ANYBYTE: loop = lazy ? regexpAnyByteLoopLazy : regexpAnyByteLoop; break;
                case RE_EXTCHAR: loop = lazy ? regexpExtCharLoopLazy : regexpExtCharLoop; break;
                case RE_STRING: case RE_BACKREF: case RE_CLASS: case RE_ASSERT: case RE_ALT_END: case RE_RANGE:
                case RE_REPEAT_LAZY: case RE_REPEAT: case RE_LOOKBEHIND: case RE_NLOOKBEHIND:
                case RE_LOOKAHEAD: case RE_NLOOKAHEAD: case RE_GROUP_OPTS: case RE_COND: case RE_CAPTURE:
                case RE_GROUP: case RE_ONCE: case RE_GROUP_END: case RE_SET_OPTS: case RE_CODEPOINT:
                case RE_CATEGORY: case RE_CPRANGE: case RE_RANGESET:
                default: loop = lazy ? regexpCharacterLoopLazy : regexpCharacterLoop; break;
                }
                return handOver(loop, p, remaining, ctx, depthAtEntry, consumed);
            }
            if (remaining == 0) break;
            switch (op) {
            case RE_CHAR:
                if (regexpByteEqual(p[0], u8(n->arg1), ctx->flags)) len = 1;
                break;
            case RE_CTYPE:
                if (regexpTypeTest(u8(n->arg1), p[0], ctx->flags)) len = regexpTypeLength(p, remaining);
                break;
            case RE_ANYBYTE: len = 1; break;
            case RE_EXTCHAR: {
                const int ext = regexpExtCharLength(p, remaining);
                if (ext > 0) len = ext;
                break;
            }
            case RE_STRING: case RE_BACKREF: case RE_CLASS: case RE_ASSERT: case RE_ALT_END: case RE_RANGE:
            case RE_REPEAT_LAZY: case RE_REPEAT: case RE_LOOKBEHIND: case RE_NLOOKBEHIND: case RE_LOOKAHEAD:
            case RE_NLOOKAHEAD: case RE_GROUP_OPTS: case RE_COND: case RE_CAPTURE: case RE_GROUP: case RE_ONCE:
            case RE_GROUP_END: case RE_SET_OPTS: case RE_CODEPOINT: case RE_CATEGORY: case RE_CPRANGE:
            case RE_RANGESET:
            default: len = singleCharacter(n, p, remaining, ctx->flags); break;
            }
            break;
        }
        case RE_STRING:
            if (n->arg2 <= remaining && stringEqual(p, static_cast<const u8*>(n->data), n->arg2, ctx->flags))
                len = n->arg2;
            break;
        case RE_BACKREF: {
            const RegExpNode* q = regexpQuantifierAt(ctx, i + 1);
            if (q) {
                auto loop = q->opcode == RE_REPEAT_LAZY ? regexpBackRefLoopLazy : regexpBackRefLoop;
                return handOver(loop, p, remaining, ctx, depthAtEntry, consumed);
            }
            len = singleBackRef(ctx, n, p, remaining);
            break;
        }
        case RE_SET_OPTS:
            ctx->flags = u32(n->arg1);
            len = 0;
            break;
        case RE_CLASS: {
            const RegExpNode* q = regexpQuantifierAt(ctx, i + n->arg2 + 1);
            auto loop = (q && q->opcode == RE_REPEAT_LAZY) ? regexpClassLoopLazy : regexpClassLoop;
            return handOver(loop, p, remaining, ctx, depthAtEntry, consumed);
        }
        case RE_ALT_END:
            if (regexpSlot(*n) <= 0) {
                result = regexpRefusedEmpty(ctx) ? RE_NO_MATCH : RE_MATCHED;
                goto handled;
            }
            ctx->node = regexpGroupEndOf(ctx->nodes, ctx->groups[regexpSlot(*n)].openNode);
            return handOver(regexpGroupEnd, p, remaining, ctx, depthAtEntry, consumed);
        case RE_GROUP_END:
            return handOver(regexpGroupEnd, p, remaining, ctx, depthAtEntry, consumed);
        case RE_CAPTURE:
        case RE_GROUP:
        case RE_GROUP_OPTS:
        case RE_COND:
            return handOver(regexpGroupEntry, p, remaining, ctx, depthAtEntry, consumed);
        case RE_ONCE:
            return handOver(regexpOnceGroup, p, remaining, ctx, depthAtEntry, consumed);
        case RE_LOOKAHEAD:
        case RE_NLOOKAHEAD:
            return handOver(regexpLookahead, p, remaining, ctx, depthAtEntry, consumed);
        case RE_LOOKBEHIND:
        case RE_NLOOKBEHIND:
            return handOver(regexpLookbehind, p, remaining, ctx, depthAtEntry, consumed);
        case RE_ASSERT:
            return handOver(regexpAssert, p, remaining, ctx, depthAtEntry, consumed);
        case RE_RANGE: case RE_REPEAT_LAZY: case RE_REPEAT:
        default:  // RE_RANGE and quantifiers run on their own
            break;
        }
        if (len < 0) {
            result = RE_NO_MATCH;
            break;
        }
        p += len;
        remaining -= len;
        consumed += len;
        ctx->captures[0].length += len;
        ctx->node = i + 1;
    }
    // The frame's own result, as the innermost nested call would give it.
handled:
    if (result == RE_ABORTED) return RE_ABORTED;
    if (result == RE_NO_MATCH) ctx->captures[0].length -= consumed;
    ctx->depthLeft = depthAtEntry;
    return result;
}

}  // namespace zun
