// regexpExec: the leftmost-first driver. Start positions from left to right,
// at each the top-level alternatives in order; the first attempt that matches
// wins. It takes one unit for the whole call and gives it back on 0 and 1.
//
// The start skips (start filter, leading run, literal barrier, property
// start and run, caseless lead, run automaton) only move p to a later start
// the plain driver would also try; each is prepared per search elsewhere and
// switched by its own bit.
#include "regexp/caseless_find.h"
#include "regexp/linear_attempt.h"
#include "regexp/literal_barrier_skip.h"
#include "regexp/match.h"
#include "regexp/start_filter.h"
#include "string/find.h"

namespace zun {

#ifdef ZUNCH_COUNT_ATTEMPTS
thread_local int64_t regexpAttempts = 0;
#endif

int regexpExec(const u8* p, int remaining, RegExpMatchContext* ctx, RegExpAnchorMode anchorMode, int firstAlternativeEnd) {
    if (ctx->depthLeft < 0) return RE_ABORTED;
    --ctx->depthLeft;
    const u32 flags = ctx->flags;
    const RegExpStartFilter* filter = anchorMode == RE_ANCHOR_NONE ? ctx->startFilter : nullptr;
    const bool leadRepeat = filter && filter->leadRepeat && !ctx->notEmpty && regexpUses(ctx, RE_SHORTCUT_LEADING_RUN);
    if (!regexpUses(ctx, RE_SHORTCUT_START_FILTER)) filter = nullptr;
    // Where the first alternative ends is the same at every start position.
    const int32_t firstSeparator = ctx->firstSeparator != RE_SEPARATOR_UNKNOWN ? ctx->firstSeparator
                                                                               : regexpTopSeparator(ctx, firstAlternativeEnd);
    if (filter && filter->kind == RE_FILTER_NONE) filter = nullptr;
    // The barrier leaves out whole stretches of starts, so it also vouches for
    // the allowance the start filter counts on from an attempt at the first
    // position: it skips only while more than any first element needs is left.
    RegExpLiteralBarrier* barrier =
        (anchorMode != RE_ANCHOR_START && !ctx->notEmpty && ctx->tailBytes == 0) ? ctx->barrier : nullptr;
    // Refines the start filter: a start it lets through passes the filter too.
    RegExpPropertyStart* propertyStart = anchorMode == RE_ANCHOR_NONE ? ctx->propertyStart : nullptr;
    // Starts without an occurrence of the leading caseless string fail on
    // their first node, with the one unit the attempt at the first position
    // took as well.
    const RegExpNode* caselessLead = anchorMode == RE_ANCHOR_NONE ? ctx->caselessLead : nullptr;
    // Lands on a byte the first element takes, so the filters pass it too.
    RegExpRunAutomaton* runScan =
        (anchorMode == RE_ANCHOR_NONE && !ctx->notEmpty && ctx->tailBytes == 0) ? ctx->runAutomaton : nullptr;
    const RegExpLinearProgram* linear = regexpUses(ctx, RE_SHORTCUT_LINEAR_PROGRAM) ? ctx->linear : nullptr;
    // The first position is tried as it stands, unless the run check proves
    // it and the starts after it fail within the allowance.
    if (propertyStart && !regexpPropertyStartSkip(propertyStart, ctx, &p, &remaining, true)) {
        ++ctx->depthLeft;
        return RE_NO_MATCH;
    }
    for (;;) {
        if (barrier) {
            const u8* at = p;
            if (!regexpBarrierSkipAt(barrier, ctx, anchorMode, &p, &remaining)) break;
            if (p != at && filter && !regexpSkipToCandidateHinted(filter, ctx, &p, &remaining)) break;
            if (p != at && propertyStart && !regexpPropertyStartSkip(propertyStart, ctx, &p, &remaining)) break;
        }
        if (runScan && !regexpRunAutomatonSkip(runScan, ctx, &p, &remaining)) break;
        for (int32_t k = 1; k < ctx->captureCount; ++k) ctx->captures[k] = RegExpCapture{nullptr, -1};
        int32_t start = 0;
        u32 altFlags = flags;
        for (;;) {
            ctx->captures[0] = RegExpCapture{p, 0};
            ctx->leadRun = -1;
#ifdef ZUNCH_COUNT_ATTEMPTS
            ++regexpAttempts;
#endif
            // A linear program is tried without frames while the allowance
            // holds all the engine's attempt could take.
            const int r = (linear && regexpLinearHolds(linear, ctx->depthLeft, remaining))
                              ? regexpLinearAttempt(p, remaining, ctx)
                              : regexpAttempt(p, remaining, ctx, start, altFlags);
            if (r == RE_ABORTED) return r;
            if (r == RE_MATCHED) {
                ++ctx->depthLeft;
                return r;
            }
            const int32_t from = firstAlternativeEnd > start ? firstAlternativeEnd : start;
            const int32_t sep = start == 0 ? firstSeparator : regexpTopSeparator(ctx, from);
            if (sep < 0) break;
            altFlags = u32(ctx->nodes[sep].arg2);
            start = sep + 1;
        }
        if (remaining == 0 || anchorMode == RE_ANCHOR_START) break;
        if (anchorMode == RE_ANCHOR_LINE_STARTS) {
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
        const int step = regexpCharStep(p, remaining, ctx->utf8Subject != 0);
        p += step;
        remaining -= step;
        if (filter && !regexpSkipToCandidateHinted(filter, ctx, &p, &remaining)) break;
        if (propertyStart && !regexpPropertyStartSkip(propertyStart, ctx, &p, &remaining)) break;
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