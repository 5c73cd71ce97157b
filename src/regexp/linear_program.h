// Linear programs: a program with no alternation, no option change, no
// assertion and no look-around, whose groups are entered once (no quantifier
// on a group), and whose elements each take exactly one byte or a literal
// string: literal bytes, \w \s \d, \C, single-byte classes, and loops of
// them. Its only choices are the counts of its loops, so an attempt is a
// search over those counts, in the order the engine tries them (greedy loops
// from the longest run down, lazy loops from the minimum up), kept in a small
// array instead of nested frames. The first way through is the engine's.
//
// The attempt is made only while the allowance holds every unit the engine's
// attempt could hold (regexpLinearUnits), so it stops where the engine stops.
// It charges the work budget one step per count it retries and one per eight
// bytes a loop scans, less than the engine would.
#pragma once

#include "core/base.h"
#include "regexp/node.h"

namespace zun {

struct RegExpMatchContext;

inline constexpr int32_t RE_LINEAR_STEPS = 32;  // one bit per step in `member`

enum RegExpLinearKind : u8 {
    RE_LINEAR_BYTE = 0,    // one byte of the step's set
    RE_LINEAR_LOOP = 1,    // min to max bytes of the step's set
    RE_LINEAR_STRING = 2,  // the `length` bytes at `bytes`, compared under the program's flags
    RE_LINEAR_END = 3,     // after the last step: the attempt matches
};

struct RegExpLinearStep {
    RegExpLinearKind kind;
    u8 lazy;         // loop: tries the fewest first
    u8 leading;      // loop: its element is node 0 (the driver's leading-run skip)
    u8 onlyLongest;  // greedy loop: the next step refuses every member, so only the longest run may go on
    u8 nextKnown;    // loop: the next step must take a first byte of its set
    u8 single;       // loop: no count after the first one tried may go on (only the longest, or min == max)
    int32_t min;     // loop counts
    int32_t max;
    int32_t length;  // string
    const u8* bytes;
};

// A capturing group: it holds the steps from `open` up to `close` (where
// `close` may be the end of the steps).
struct RegExpLinearCapture {
    int32_t number;
    int32_t open;
    int32_t close;
};

struct RegExpLinearProgram {
    int32_t usable;      // 1: the program is linear and `step` holds it
    int32_t steps;
    int32_t fixedUnits;  // units the engine's attempt holds at most, beside the class levels
    int32_t classNodes;  // classes, whose engine loop holds a unit per byte it takes
    int32_t captures;    // entries of `capture`
    u32 flags;
    RegExpLinearCapture capture[RE_LINEAR_STEPS];
    RegExpLinearStep step[RE_LINEAR_STEPS + 1];  // and an RE_LINEAR_END step after the last
    // Bit k of member[b]: step k takes the byte b (a string step: as its first byte).
    u32 member[256];
};

// Works out the steps of a linear program whose captures are numbered below
// captureCount, or usable 0.
void regexpLinearProgram(const RegExpNode* nodes, int32_t programLength, u32 flags, int32_t captureCount,
                         RegExpLinearProgram* out);

// Units the engine's attempt of the program on `remaining` bytes holds at
// most: two per node (the dispatch and its handler), and a class loop one
// per byte it takes and one more.
// Counted in 64 bits: a subject of a gigabyte or more would overflow 32.
inline int64_t regexpLinearUnits(const RegExpLinearProgram* lp, int remaining) {
    return int64_t(lp->fixedUnits) + int64_t(lp->classNodes) * (int64_t(remaining) + 2);
}

// The allowance `depthLeft` holds every unit of such an attempt (as
// regexpAllowanceHolds tells it).
inline bool regexpLinearHolds(const RegExpLinearProgram* lp, int32_t depthLeft, int remaining) {
    return int64_t(depthLeft) >= regexpLinearUnits(lp, remaining) - 1;
}

// One attempt at p, as regexpAttempt at node 0 would make it: 0 with the
// captures of the match, 1, or 2 when the work budget is spent
// (regexp/linear_attempt.h).

}  // namespace zun
