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

int32_t regexpLinearSearchAbove(const RegExpLinearProgram* linear, int32_t firstAttemptUnits) {
    // The allowance limit / 4 must hold the units of an attempt on the
    // longest line, limit >= 4 * units, and those the first start counts on.
    int64_t units = regexpLinearUnits(linear, RE_LINEAR_SEARCH_MOST);
    if (units < firstAttemptUnits) units = firstAttemptUnits;
    const int64_t above = 4 * units - 1;
    return above < INT32_MAX ? int32_t(above) : INT32_MAX;
}

namespace {

inline ZunStatus noMatch(int* pNumMatch) {
    *pNumMatch = 0;
    return zunStsOk;
}

// Where the driver begins: the first start, and the barrier set up there
// (null when none is used).
struct LinearStart {
    const u8* p;
    int remaining;
    RegExpLiteralBarrier* barrier;
    RegExpLiteralBarrier use;
};

// The pass's part in front of the driver, from start->p on: the first start
// the filter lets through; false when there is none.
__attribute__((always_inline)) inline bool linearFirstStart(const RegExpLinearSearchFacts& facts, u32 shortcuts,
                                                            int32_t depth, bool utf8, LinearStart* start) {
    if ((shortcuts & RE_SHORTCUT_FIRST_START) && depth >= facts.firstAttemptUnits) {
        const int at = regexpFirstStartHinted(facts.filter, start->p, start->remaining, utf8);
        if (at < 0) return false;
        start->p += at;
        start->remaining -= at;
    }
    return true;
}

// Then the barrier's first look from there (the driver holds one unit when
// it asks); false when it answers that nothing matches.
__attribute__((always_inline)) inline bool linearBarrierLook(const RegExpLinearSearchFacts& facts, u32 shortcuts,
                                                             int32_t depth, LinearStart* start) {
    start->barrier = nullptr;
    if ((shortcuts & RE_SHORTCUT_LITERAL_BARRIER) && facts.barrier->usable) {
        if (regexpBarrierFirstLook(&start->use, facts.barrier, start->p, start->remaining, int64_t(depth) - 1))
            return false;
        start->barrier = &start->use;
    }
    return true;
}

// The driver from the first start on.
__attribute__((always_inline)) inline ZunStatus linearDriver(const LinearStart& start, const ZunRegExpState* state,
                                                             const RegExpLinearSearchFacts& facts, u32 shortcuts,
                                                             int32_t depth, int64_t work, ZunRegExpFind* pMatch,
                                                             int* pNumMatch) {
    const u8* p = start.p;
    int remaining = start.remaining;
    RegExpLiteralBarrier* const barrier = start.barrier;
    const bool utf8 = state->subjectFormat != 0;
    const RegExpLinearProgram* lp = facts.linear;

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
        (shortcuts & (RE_SHORTCUT_START_FILTER | RE_SHORTCUT_LEADING_RUN)) ? facts.filter : nullptr;
    const bool leadRepeat = filter && filter->leadRepeat && (shortcuts & RE_SHORTCUT_LEADING_RUN);
    if (!(shortcuts & RE_SHORTCUT_START_FILTER) || (filter && filter->kind == RE_FILTER_NONE)) filter = nullptr;
    for (;;) {
        if (barrier) {
            const u8* at = p;
            if (!regexpBarrierSkipAt(barrier, &ctx, RE_ANCHOR_NONE, &p, &remaining)) break;
            if (p != at && filter && !regexpSkipToCandidateHinted(filter, &ctx, &p, &remaining)) break;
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
        if (filter && !regexpSkipToCandidateHinted(filter, &ctx, &p, &remaining)) break;
    }
    return noMatch(pNumMatch);
}

// The export's barrier look and driver, apart from its first start so that
// a line without one sets up no frame for the attempts.
__attribute__((noinline)) ZunStatus linearDriverExport(const u8* pSrc, int srcLen, int at,
                                                       const ZunRegExpState* state, ZunRegExpFind* pMatch,
                                                       int* pNumMatch) {
    const RegExpLinearSearchFacts facts = regexpPreparedLinearFacts(regexpPrepared(state), state->subjectFormat != 0);
    const int32_t depth = state->matchLimit / 4;
    LinearStart start;
    start.p = pSrc + at;
    start.remaining = srcLen - at;
    if (!linearBarrierLook(facts, RE_SHORTCUTS_ALL, depth, &start)) return noMatch(pNumMatch);
    return linearDriver(start, state, facts, RE_SHORTCUTS_ALL, depth, regexpWorkBudget(state->matchLimit, srcLen),
                        pMatch, pNumMatch);
}

}  // namespace

ZunStatus regexpLinearSearchExport(const u8* pSrc, int srcLen, const ZunRegExpState* state, ZunRegExpFind* pMatch,
                                   int* pNumMatch) {
    // linearAbove covers the first attempt's units as well: the first start
    // applies.
    const bool utf8 = state->subjectFormat != 0;
    const int at = regexpFirstStartHinted(&regexpPrepared(state)->filter[utf8 ? 1 : 0], pSrc, srcLen, utf8);
    if (at < 0) return noMatch(pNumMatch);
    return linearDriverExport(pSrc, srcLen, at, state, pMatch, pNumMatch);
}

ZunStatus regexpLinearSearchUsing(const u8* pSrc, int srcLen, const ZunRegExpState* state,
                                  const RegExpLinearSearchFacts& facts, u32 shortcuts, int32_t depth, int64_t work,
                                  ZunRegExpFind* pMatch, int* pNumMatch) {
    LinearStart start;
    start.p = pSrc;
    start.remaining = srcLen;
    if (!linearFirstStart(facts, shortcuts, depth, state->subjectFormat != 0, &start) ||
        !linearBarrierLook(facts, shortcuts, depth, &start))
        return noMatch(pNumMatch);
    return linearDriver(start, state, facts, shortcuts, depth, work, pMatch, pNumMatch);
}

}  // namespace zun
