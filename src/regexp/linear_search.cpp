// The linear search: regexpExec's loop for a linear program, with the pass's
// first start and the barrier's first look in front of it, on a context that
// holds only what the linear attempt and the start skips read.
#include "regexp/linear_search.h"

#include "regexp/first_start.h"
#include "regexp/linear_attempt.h"
#include "regexp/literal_barrier_skip.h"
#include "regexp/start_filter.h"
#include "regexp/work_budget.h"

namespace zun {

bool regexpLinearSearchServes(const ZunRegExpState* state, const RegExpLinearProgram* linear) {
    // A match sets every group (none sits in a part the compiler dropped),
    // so its records go straight to the caller's.
    return linear->usable && !(state->flags & RE_FLAG_GLOBAL) && state->captureCount >= 1 &&
           linear->captures == state->captureCount - 1;
}

namespace {

inline ZunStatus noMatch(int* pNumMatch) {
    *pNumMatch = 0;
    return zunStsOk;
}

// A filter test that passes where the byte stands, as the driver tells it
// inline, else the filter's own skip.
inline bool skipToCandidate(const RegExpStartFilter* filter, const RegExpMatchContext* ctx, const u8** pp, int* prem) {
    if (filter->kind == RE_FILTER_BYTES && !filter->doubled && filter->secondLength == 0 && *prem > 0 &&
        regexpFilterPasses(filter, (*pp)[0]))
        return true;
    return regexpSkipToCandidate(filter, ctx, pp, prem);
}

__attribute__((always_inline)) inline ZunStatus linearSearch(const u8* pSrc, int srcLen, const ZunRegExpState* state,
                                                             const RegExpLinearSearchFacts& facts, u32 shortcuts,
                                                             int32_t depth, int64_t work, ZunRegExpFind* pMatch,
                                                             int* pNumMatch) {
    const bool utf8 = state->subjectFormat != 0;
    const RegExpLinearProgram* lp = facts.linear;
    const u8* p = pSrc;
    int remaining = srcLen;

    // The pass: the first start the filter lets through, then the barrier's
    // first look from there (the driver holds one unit when it asks).
    const RegExpStartFilter* const startFilter =
        (shortcuts & (RE_SHORTCUT_START_FILTER | RE_SHORTCUT_LEADING_RUN | RE_SHORTCUT_FIRST_START)) ? facts.filter
                                                                                                       : nullptr;
    if ((shortcuts & RE_SHORTCUT_FIRST_START) && depth >= facts.firstAttemptUnits) {
        const int at = regexpFirstStartHinted(startFilter, p, remaining, utf8);
        if (at < 0) return noMatch(pNumMatch);
        p += at;
        remaining -= at;
    }
    RegExpLiteralBarrier barrierUse;
    RegExpLiteralBarrier* barrier = nullptr;
    if ((shortcuts & RE_SHORTCUT_LITERAL_BARRIER) && facts.barrier->usable) {
        if (regexpBarrierFirstLook(&barrierUse, facts.barrier, p, remaining, int64_t(depth) - 1))
            return noMatch(pNumMatch);
        barrier = &barrierUse;
    }

    // The driver, as regexpExec runs it for this program: one alternative,
    // no anchor, no empty-match refusal.
    const int32_t captureCount = state->captureCount;
    const int32_t records = *pNumMatch < captureCount ? *pNumMatch : captureCount;
    RegExpMatchContext ctx;  // only the fields read below and by the skips
    ctx.depthLeft = depth - 1;
    ctx.utf8Subject = utf8 ? 1 : 0;
    ctx.notEmpty = 0;
    ctx.linear = lp;
    ctx.workLeft = work;
    ctx.leadRun = -1;
    const RegExpStartFilter* filter =
        (shortcuts & (RE_SHORTCUT_START_FILTER | RE_SHORTCUT_LEADING_RUN)) ? startFilter : nullptr;
    const bool leadRepeat = filter && filter->leadRepeat && (shortcuts & RE_SHORTCUT_LEADING_RUN);
    if (!(shortcuts & RE_SHORTCUT_START_FILTER) || (filter && filter->kind == RE_FILTER_NONE)) filter = nullptr;
    for (;;) {
        if (barrier) {
            const u8* at = p;
            if (!regexpBarrierSkipAt(barrier, &ctx, RE_ANCHOR_NONE, &p, &remaining)) break;
            if (p != at && filter && !skipToCandidate(filter, &ctx, &p, &remaining)) break;
        }
        ctx.leadRun = -1;
#ifdef ZUNCH_COUNT_ATTEMPTS
        ++regexpAttempts;
#endif
        const int r = regexpLinearAttemptInto<true>(p, remaining, &ctx, pMatch, records);
        if (r == RE_MATCHED) {
            *pNumMatch = records;
            return records < captureCount ? zunStsSubMatchesTruncated : zunStsOk;
        }
        if (r == RE_ABORTED) {
            *pNumMatch = 0;
            return zunStsMatchLimitExceeded;
        }
        if (remaining == 0) break;
        if (leadRepeat) {
            // Every start inside the run just tried would retry a subset of
            // the continuations that failed, at no smaller allowance.
            const int run = ctx.leadRun;
            if (run > 0) {
                if (run == remaining) break;
                p += run;
                remaining -= run;
            }
        }
        const int step = regexpCharStep(p, remaining, utf8);
        p += step;
        remaining -= step;
        if (filter && !skipToCandidate(filter, &ctx, &p, &remaining)) break;
    }
    return noMatch(pNumMatch);
}

}  // namespace

ZunStatus regexpLinearSearchExport(const u8* pSrc, int srcLen, ZunRegExpState* state, ZunRegExpFind* pMatch,
                                   int* pNumMatch) {
    const RegExpPrepared* prepared = regexpPrepared(state);
    const int32_t depth = state->matchLimit / 4;
    if (!regexpLinearSearchHolds(&prepared->linear, depth, srcLen)) [[unlikely]]
        return regexpSearchExportPass(pSrc, srcLen, state, pMatch, pNumMatch);
    const RegExpLinearSearchFacts facts{&prepared->linear, &prepared->filter[state->subjectFormat != 0 ? 1 : 0],
                                        &prepared->barrier, prepared->firstAttemptUnits};
    return linearSearch(pSrc, srcLen, state, facts, RE_SHORTCUTS_ALL, depth,
                        regexpWorkBudget(state->matchLimit, srcLen), pMatch, pNumMatch);
}

ZunStatus regexpLinearSearchUsing(const u8* pSrc, int srcLen, const ZunRegExpState* state,
                                  const RegExpLinearSearchFacts& facts, u32 shortcuts, int32_t depth, int64_t work,
                                  ZunRegExpFind* pMatch, int* pNumMatch) {
    return linearSearch(pSrc, srcLen, state, facts, shortcuts, depth, work, pMatch, pNumMatch);
}

}  // namespace zun
