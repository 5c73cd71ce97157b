// The attempt of a linear program (see linear_program.h), inline in the
// driver, which calls it at every start it tries: the call is a good part of
// a short attempt's cost.
#pragma once

#include "core/sse.h"
#include "regexp/chartest.h"
#include "regexp/linear_program.h"
#include "regexp/match.h"

namespace zun {

namespace linear {

// A string step's bytes at p (with room for them): case-sensitive ones of
// up to 16 bytes by two overlapping word compares.
inline bool stringAt(const u8* p, const RegExpLinearStep& s, bool caseless) {
    const int32_t n = s.length;
    if (!caseless && n >= 4 && n <= 16) {
        if (n <= 8)
            return load32(p) == load32(s.bytes) && load32(p + n - 4) == load32(s.bytes + n - 4);
        return load64(p) == load64(s.bytes) && load64(p + n - 8) == load64(s.bytes + n - 8);
    }
    const u32 flags = caseless ? RE_FLAG_CASELESS : 0;
    for (int32_t k = 0; k < n; ++k)
        if (!regexpByteEqual(p[k], s.bytes[k], flags)) return false;
    return true;
}

struct Choice {
    int32_t step;
    int32_t count;
    const u8* start;
};

}  // namespace linear

// The attempt, with a match's records written to `out`: the driver's
// captures (kRecords false: every group, and the whole match's length, its
// start being set already), or a caller's records (kRecords true: the whole
// match and the groups numbered below `records`, where the program's
// captures cover every group). Nothing is written to `out` without a match.
template <bool kRecords, typename Record>
__attribute__((always_inline)) inline int regexpLinearAttemptInto(const u8* p, int remaining, RegExpMatchContext* ctx,
                                                                  Record* out, int32_t records) {
    const RegExpLinearProgram* lp = ctx->linear;
    const RegExpLinearStep* const steps = lp->step;
    const u32* const member = lp->member;
    const bool caseless = (lp->flags & RE_FLAG_CASELESS) != 0;
    const u8* const end = p + remaining;
    const u8* mark[RE_LINEAR_STEPS + 1];  // where each step began on the current way, and where the last ended
    linear::Choice choices[RE_LINEAR_STEPS];
    linear::Choice* pending = choices;
    const RegExpLinearStep* s = steps;
    const u8** m = mark;  // mark of step s
    u32 bit = 1;          // the step's bit in `member`
    const u8* at = p;
    // The budget in a register; written back on every way out.
    int64_t workLeft = ctx->workLeft - 1;
    for (;;) {
        // Forward along the steps; `goto retry` when one fails.
        for (;; ++s, ++m, bit <<= 1) {
            *m = at;
            if (s->kind == RE_LINEAR_LOOP) {
                const int64_t room = end - at;
                const int32_t bound = s->max < room ? s->max : int32_t(room);
                int32_t count = 0;
                if (s->lazy) {
                    if (s->min > bound) goto retry;
                    while (count < s->min && (member[at[count]] & bit)) ++count;
                    if (count < s->min) goto retry;
                } else {
                    while (count < bound && (member[at[count]] & bit)) ++count;
                    workLeft -= count >> 3;
                    if (count < s->min) goto retry;
                    if (s->leading) ctx->leadRun = count;
                }
                // A retry would find no other count of this loop.
                if (!s->single) *pending++ = linear::Choice{int32_t(s - steps), count, at};
                at += count;
                // A next step that must take a byte the subject does not hold
                // there fails at once.
                if (s->nextKnown && (at == end || !(member[*at] & (bit << 1)))) goto retry;
            } else if (s->kind == RE_LINEAR_BYTE) {
                if (at == end || !(member[*at] & bit)) goto retry;
                ++at;
            } else if (s->kind == RE_LINEAR_STRING) {
                if (end - at < s->length || !linear::stringAt(at, *s, caseless)) goto retry;
                at += s->length;
            } else {
                if (ctx->notEmpty && at == p) goto retry;
                ctx->workLeft = workLeft;
                if constexpr (kRecords) {
                    out[0] = Record{p, int32_t(at - p)};
                    for (int32_t c = 0; c < lp->captures; ++c) {
                        const RegExpLinearCapture& g = lp->capture[c];
                        if (g.number < records)
                            out[g.number] = Record{mark[g.open], int32_t(mark[g.close] - mark[g.open])};
                    }
                } else {
                    for (int32_t c = 0; c < lp->captures; ++c) {
                        const RegExpLinearCapture& g = lp->capture[c];
                        out[g.number] = Record{mark[g.open], int32_t(mark[g.close] - mark[g.open])};
                    }
                    out[0].length = int32_t(at - p);
                }
                return RE_MATCHED;
            }
        }
    retry:
        // The latest loop takes its next count, skipping the counts whose
        // next step fails on its first byte.
        for (;;) {
            if (pending == choices) {
                ctx->workLeft = workLeft;
                return RE_NO_MATCH;
            }
            if (--workLeft < 0) {
                ctx->workLeft = workLeft;
                return RE_ABORTED;
            }
            linear::Choice& c = pending[-1];
            const RegExpLinearStep& l = steps[c.step];
            const u32 own = 1u << c.step;
            int32_t count = c.count;
            bool found = false;
            if (!l.lazy) {
                if (!l.onlyLongest) {
                    while (count > l.min) {
                        --count;
                        // count < the run, so c.start[count] is a member and in the stretch.
                        if (!l.nextKnown || (member[c.start[count]] & (own << 1))) {
                            found = true;
                            break;
                        }
                    }
                }
            } else {
                const int64_t room = end - c.start;
                const int32_t bound = l.max < room ? l.max : int32_t(room);
                while (count < bound && (member[c.start[count]] & own)) {
                    ++count;
                    if (!l.nextKnown || (count < room && (member[c.start[count]] & (own << 1)))) {
                        found = true;
                        break;
                    }
                }
                workLeft -= (count - c.count) >> 3;
            }
            if (!found) {
                --pending;
                continue;
            }
            c.count = count;
            at = c.start + count;
            s = &l + 1;
            m = mark + c.step + 1;
            bit = own << 1;
            break;
        }
    }
}

// The driver's attempt, its match in the driver's captures.
__attribute__((always_inline)) inline int regexpLinearAttempt(const u8* p, int remaining, RegExpMatchContext* ctx) {
    return regexpLinearAttemptInto<false>(p, remaining, ctx, ctx->captures, 0);
}

}  // namespace zun
