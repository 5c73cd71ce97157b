// The allowance rule of the shortcuts that answer a call without making it.
//
// A unit is taken only while depthLeft >= 0, and every 0 or 1 return leaves
// depthLeft as it was at the call. So a call that would hold u units at its
// deepest point aborts exactly when it is made with depthLeft < u - 1: its
// first unit needs depthLeft >= 0, each further one one more. A shortcut may
// answer such a call only while regexpAllowanceHolds(depthLeft, u) at the
// point of the call; below that the call is made and aborts where the plain
// engine aborts. Asking for a margin more is always safe: the call is then
// made, as in the plain engine.
//
// Each skipping handler names its u here, with the count beside it, and
// checks it only through regexpAllowanceHolds. (The literal barrier and the
// run automaton count whole attempts and keep their constants in
// literal_barrier.h and run_automaton.h.)
#pragma once

#include "core/base.h"

namespace zun {

inline constexpr bool regexpAllowanceHolds(int32_t depthLeft, int32_t units) { return depthLeft >= units - 1; }

// An unquantified literal, type, string or back-reference that refuses the
// byte fails in the one unit regexpMatch takes for it (sure-failure).
inline constexpr int32_t RE_ELEMENT_TEST_UNITS = 1;

// A continuation refused by its first literal or type test: regexpMatch's
// unit for the element, and the loop handler's when the test is quantified,
// which it takes before it looks at the byte (continuation-check of a
// literal or type, the greedy loops' stop after the longest run,
// sure-failure of a quantified test, class-longest-run).
inline constexpr int32_t RE_FIRST_TEST_UNITS = 2;

// A `\w+`, `\s+` or `\d+` continuation followed by a test disjoint from it,
// refused at the end of its run: regexpMatch's unit and the loop's, then
// regexpMatch's for the following test and a loop's when it is quantified.
// Checked with one unit of margin, as first argued.
inline constexpr int32_t RE_RUN_CHECK_UNITS = 4;
inline constexpr int32_t RE_RUN_CHECK_MARGIN = 1;

// A positive look-ahead continuation refused by its leading literal:
// regexpMatch's unit for the look-ahead, the look-around handler's, and the
// body frame's for the literal. Checked with two units of margin.
inline constexpr int32_t RE_LOOKAHEAD_CHECK_UNITS = 3;
inline constexpr int32_t RE_LOOKAHEAD_CHECK_MARGIN = 2;

// An attempt of "(x)\k" the doubled-byte scan skips: regexpMatch's unit for
// the group open and the group entry's, the body frame's for x and for the
// group end, the group end's, and regexpMatch's for the reference, where it
// fails (6 beyond the driver's). Checked with a wide margin: the scan only
// pays where many starts are skipped, far from the limit.
inline constexpr int32_t RE_DOUBLED_ATTEMPT_UNITS = 6;
inline constexpr int32_t RE_DOUBLED_ATTEMPT_MARGIN = 11;

}  // namespace zun
