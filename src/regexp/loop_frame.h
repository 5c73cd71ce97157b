// The frame every counted loop keeps: the handoff it finishes, the counts of
// its quantifier, its continuation and the flags at its choice point. A loop
// takes one unit at entry (enterLoop) and gives it back, with the bytes it
// added to the whole match, on every 0 or 1 return (leave).
#pragma once

#include "regexp/continuation_check.h"
#include "regexp/match.h"

namespace zun {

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
    f->min = regexpRepeatMin(q);
    f->max = regexpRepeatMax(q);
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

// The leading-loop test: a greedy loop whose element is node 0 reports the
// run it took, so that the driver (leading-run) may skip the starts inside
// it once the attempt failed. `element` is the first node of the loop.
inline void noteLeadRun(RegExpMatchContext* ctx, int32_t element, int run) {
    if (element == 0) ctx->leadRun = run;
}

// Byte the lazy loops may require before trying their continuation, or -1.
// A continuation led by a required literal fails at any other byte, so the
// calls skipped are failures. They are skipped at any allowance: where such a
// call would abort (it holds one unit, two when the literal is quantified)
// the loop goes on and aborts at the next call it makes, or fails when it
// makes none, so the shortcut spends less of the allowance than the plain
// engine and may answer where it stops, with the unlimited answer.
inline int skipHint(const RegExpMatchContext* ctx, const LoopFrame& f) {
    if (!regexpUses(ctx, RE_SHORTCUT_LAZY_HINT) || f.next >= ctx->end || (f.flags & RE_FLAG_CASELESS)) return -1;
    const RegExpNode& n = ctx->nodes[f.next];
    if (n.opcode != RE_CHAR) return -1;
    // A literal that may match zero times does not have to be there.
    const RegExpNode* q = regexpQuantifierAt(ctx, f.next + 1);
    return (q && regexpRepeatMin(*q) == 0) ? -1 : int(u8(n.arg1));
}

}  // namespace zun
