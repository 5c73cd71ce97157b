// The work budget of a search call: a bound on the engine steps one call of
// zunsRegExpFind_8u or zunsRegExpReplace_8u may take, derived from the match
// limit, so that no pattern and no subject keep a search running without end.
//
// A step is one call of regexpMatch; the loops also count one step for every
// eight subject bytes they scan or step back over, and the group handlers for
// every sixteen nodes they scan. The whole call stops with the match-limit
// status at the first step that finds the budget spent.
#pragma once

#include "core/base.h"

namespace zun {

inline constexpr int64_t RE_WORK_PER_LIMIT = 1024;      // steps per unit of the match limit
inline constexpr int64_t RE_WORK_PER_SUBJECT_BYTE = 16;  // steps per subject byte
inline constexpr int64_t RE_WORK_UNBOUNDED = int64_t(1) << 62;

// matchLimit * 1024 + srcLen * 16 steps: 10.24 million at the default limit,
// plus 16 per byte of the subject.
inline int64_t regexpWorkBudget(int32_t matchLimit, int32_t srcLen) {
    const int64_t limit = matchLimit > 0 ? matchLimit : 0;
    const int64_t bytes = srcLen > 0 ? srcLen : 0;
    return limit * RE_WORK_PER_LIMIT + bytes * RE_WORK_PER_SUBJECT_BYTE;
}

}  // namespace zun
