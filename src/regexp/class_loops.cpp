// Class loops: a bracket class followed by a quantifier. The reference is
// the recursive classLevel, one level (and one unit) per character taken;
// classLoopFlat is the same attempts in one frame (the flat-class-loop and
// class-run shortcuts); regexpClassLoop chooses between them. The lazy class
// loop uses the common loop frame.
// The handlers keep nothing in vector registers: on Windows those are saved
// in every frame that stays on the stack for the rest of a match.
#pragma GCC target("general-regs-only")

#include "regexp/ascii_class.h"
#include "regexp/chartest.h"
#include "regexp/continuation_check.h"
#include "regexp/loop_frame.h"
#include "regexp/match.h"
#include "regexp/stack_bound.h"
#include "regexp/work_budget.h"

namespace zun {

namespace {

// Continuation of a class at index c: after its items, over a greedy
// quantifier.
int32_t classNext(const RegExpMatchContext* ctx, int32_t c) {
    const int32_t after = regexpClassEndOf(ctx->nodes, c);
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
        const RegExpClassFacts* f = regexpPreparedClassFacts(ctx->preparedClasses, c, flags);
        if (!f) {
            RegExpClassFacts* own = regexpClassFacts(ctx, c, flags);
            if (!own) return;
            if (own->rowsUsable && regexpUses(ctx, RE_SHORTCUT_CLASS_ROWS)) kept = own;
            f = own;
        }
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
    // RE_FIRST_TEST_UNITS down to that test, so it cannot abort
    // while they are left.
    bool continuationRefused(const RegExpMatchContext* ctx, int32_t next, int32_t depthLeft) const {
        return longestRunOnly && next < ctx->end && regexpAllowanceHolds(depthLeft, RE_FIRST_TEST_UNITS);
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
    noteLeadRun(ctx, c, pos);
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
    const RegExpNode* q = regexpQuantifierAt(ctx, regexpClassEndOf(ctx->nodes, c));
    const int32_t min = q ? regexpRepeatMin(*q) : 1;
    const int32_t max = q ? regexpRepeatMax(*q) : 1;
    const bool run = regexpUses(ctx, RE_SHORTCUT_CLASS_RUN);
    const int r = (!(run || regexpUses(ctx, RE_SHORTCUT_FLAT_CLASS_LOOP)) || classHasExtChar(ctx, c))
                      ? classLevel(p, remaining, ctx, min, max)
                      : classLoopFlat(p, remaining, ctx, min, max, !run);
    return regexpFinish(ctx, h, r);
}

int regexpClassLoopLazy(const u8* p, int remaining, RegExpMatchContext* ctx) {
    const int32_t c = ctx->node;
    LoopFrame f;
    if (!enterLoop(ctx, regexpClassEndOf(ctx->nodes, c), &f)) return RE_ABORTED;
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
