// The search of a linear program (regexp/linear_program.h) in a subject of
// a line's length, for a state that is not global: the driver's start
// positions from left to right, each tried by the linear attempt, with the
// start skips the driver would use (the first start, the start filter, the
// leading run and the literal barrier), but without the general pass's
// set-up of a context for every kind of program. It is taken only while the
// allowance holds every unit the engine's attempt at the first start could
// hold, so no attempt can stop on the allowance, and it charges the work
// budget as the linear attempt does.
#pragma once

#include "regexp/linear_program.h"
#include "regexp/prepared.h"
#include "zunch.h"

namespace zun {

// Subjects up to this length (a line of text) may take the linear search.
// On longer ones the general pass's hints (the required-literal cut, the
// run automaton) can skip more than its set-up costs.
inline constexpr int RE_LINEAR_SEARCH_MOST = 256;

// The state's program can be searched this way whenever the allowance holds:
// `linear` is its linear program (prepared or worked out for the call).
bool regexpLinearSearchServes(const ZunRegExpState* state, const RegExpLinearProgram* linear);

// The allowance of a search with `depth` units (limit / 4) holds every
// attempt of the program on srcLen bytes or fewer.
inline bool regexpLinearSearchHolds(const RegExpLinearProgram* linear, int32_t depth, int srcLen) {
    // The driver holds one unit of its own; a depth of 0 holds none.
    return depth >= 1 && regexpLinearHolds(linear, depth - 1, srcLen);
}

// What a linear search reads besides the state: the program, the start
// filter for the subject format, the barrier's facts, and the allowance a
// first attempt failing at its first element needs.
struct RegExpLinearSearchFacts {
    const RegExpLinearProgram* linear;
    const RegExpStartFilter* filter;
    const RegExpBarrierFacts* barrier;  // usable or not
    int32_t firstAttemptUnits;
};

// Those facts as the preparation keeps them, for one subject format.
inline RegExpLinearSearchFacts regexpPreparedLinearFacts(const RegExpPrepared* prepared, bool utf8) {
    return RegExpLinearSearchFacts{&prepared->linear, &prepared->filter[utf8 ? 1 : 0], &prepared->barrier,
                                   prepared->firstAttemptUnits};
}

// The export's search for a prepared state whose line facts say the linear
// search holds every line of up to RE_LINEAR_SEARCH_MOST bytes at the
// state's limit (RegExpLineFacts::linearAbove), on such a line: every
// shortcut, the public bounds.
ZunStatus regexpLinearSearchExport(const u8* pSrc, int srcLen, const ZunRegExpState* state, ZunRegExpFind* pMatch,
                                   int* pNumMatch);

// The limit above which the allowance holds every attempt of the program on
// up to RE_LINEAR_SEARCH_MOST bytes and a first attempt failing at its first
// element (INT32_MAX: none).
int32_t regexpLinearSearchAbove(const RegExpLinearProgram* linear, int32_t firstAttemptUnits);

// Not a status of the interface: the linear search did not take the search
// and wrote nothing.
inline constexpr ZunStatus kLinearSearchDeclined = ZunStatus(INT32_MIN + 1);

// The same search for any selection of shortcuts and bounds: `depth` is the
// allowance (limit / 4, or unbounded) and `work` the work budget. The caller
// has checked regexpLinearSearchServes and regexpLinearSearchHolds.
ZunStatus regexpLinearSearchUsing(const u8* pSrc, int srcLen, const ZunRegExpState* state,
                                  const RegExpLinearSearchFacts& facts, u32 shortcuts, int32_t depth, int64_t work,
                                  ZunRegExpFind* pMatch, int* pNumMatch);

}  // namespace zun
