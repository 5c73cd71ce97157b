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

inline constexpr int32_t RE_LINEAR_STEPS = 24;

enum RegExpLinearKind : u8 {
    RE_LINEAR_BYTE = 0,    // one byte of `set`
    RE_LINEAR_LOOP = 1,    // min to max bytes of `set`
    RE_LINEAR_STRING = 2,  // the `length` bytes at `bytes`, compared under `flags`
    RE_LINEAR_OPEN = 3,    // a group opens here; `capture` its number (0: none)
    RE_LINEAR_CLOSE = 4,   // the group opened by step `open` closes here
};

// 256 bits, one per byte value.
struct RegExpByteSet {
    u32 words[8];
    bool has(u8 b) const { return (words[b >> 5] >> (b & 31)) & 1; }
    void add(u8 b) { words[b >> 5] |= 1u << (b & 31); }
};

struct RegExpLinearStep {
    RegExpLinearKind kind;
    u8 lazy;         // loop: tries the fewest first
    u8 leading;      // loop: its element is node 0 (the driver's leading-run skip)
    u8 onlyLongest;  // greedy loop: the continuation refuses every member, so only the longest run may go on
    u8 nextKnown;    // loop: the continuation must take a first byte of `next`
    int32_t min;     // loop counts
    int32_t max;
    int32_t capture;  // open: capture number, 0 for a group that captures nothing
    int32_t open;     // close: the step of its open
    int32_t length;   // string
    const u8* bytes;
    u32 flags;
    RegExpByteSet set;
    RegExpByteSet next;
};

struct RegExpLinearProgram {
    int32_t usable;      // 1: the program is linear and `step` holds it
    int32_t steps;
    int32_t fixedUnits;  // units the engine's attempt holds at most, beside the class levels
    int32_t classNodes;  // classes, whose engine loop holds a unit per byte it takes
    RegExpLinearStep step[RE_LINEAR_STEPS];
};

// Works out the steps of a linear program, or usable 0.
void regexpLinearProgram(const RegExpNode* nodes, int32_t programLength, u32 flags, RegExpLinearProgram* out);

// Units the engine's attempt of the program on `remaining` bytes holds at
// most: two per node (the dispatch and its handler), and a class loop one
// per byte it takes and one more.
inline int32_t regexpLinearUnits(const RegExpLinearProgram* lp, int remaining) {
    return lp->fixedUnits + lp->classNodes * (remaining + 2);
}

// One attempt at p, as regexpAttempt at node 0 would make it: 0 with the
// captures of the match, 1, or 2 when the work budget is spent.
int regexpLinearAttempt(const u8* p, int remaining, RegExpMatchContext* ctx);

}  // namespace zun
