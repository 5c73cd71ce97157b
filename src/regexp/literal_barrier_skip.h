// The barrier's skip as the driver asks it before each attempt, with its
// commonest case told inline: the occurrence found last still serves the
// start, and the run start r is a start position as it stands.
#pragma once

#include "regexp/literal_barrier.h"
#include "regexp/match.h"

namespace zun {

// What regexpBarrierSkip answers, without the call where the cached
// occurrence serves p and no line or character walk follows.
inline bool regexpBarrierSkipAt(RegExpLiteralBarrier* b, const RegExpMatchContext* ctx, RegExpAnchorMode anchorMode,
                                const u8** pp, int* prem) {
    const RegExpBarrierFacts* x = b->facts;
    const u8* p = *pp;
    const int rem = *prem;
    const u8* end = p + rem;
    const u8* f = b->found;
    if (f && b->end == end && b->searchedFrom && p >= b->searchedAt && f >= (rem < x->minimum ? end : p + x->minimum)) {
        const u8* r = b->runStart;
        if (r <= p || ctx->depthLeft < regexpBarrierUnits(x) + (x->classUnits ? int64_t(r - p) : 0)) return true;
        if (anchorMode != RE_ANCHOR_LINE_STARTS && !(ctx->utf8Subject && *r >= 0x80 && *r < 0xC0)) {
            *pp = r;
            *prem = int(end - r);
            return true;
        }
    }
    return regexpBarrierSkip(b, ctx, anchorMode, pp, prem);
}

}  // namespace zun
