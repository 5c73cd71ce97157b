// Required literal with a barrier. The single alternative of a program runs
// through a prefix of zero-width assertions, groups of one alternative and
// single-character elements of any count up to a case-sensitive literal L
// (or up to a look-ahead whose body begins with one). The prefix consumes
// only bytes of a set X and at least m bytes. So a match at s needs an
// occurrence of L at some t >= s + m with every byte of [s, t) in X. With f
// the first occurrence at or after p + m and r the start of the run of X bytes
// that ends at f, every start in [p, r) meets a byte outside X before any
// occurrence of L and fails: the driver may go on at the first position it
// would itself try at or after r.
#pragma once

#include "core/base.h"
#include "regexp/node.h"

namespace zun {

struct RegExpMatchContext;

// Worked out from the program alone (regexpLiteralBarrier); searches only
// read it, so it may sit in the prepared room of the state.
struct RegExpBarrierFacts {
    int32_t usable;         // 0: the program has no such prefix and literal
    const u8* literal;      // L
    int32_t literalLength;
    int32_t minimum;        // m
    int32_t prefixNodes;    // nodes before L, for the allowance bound
    int32_t classUnits;     // 1: a class in the prefix holds a unit per character
    u8 consumes[256];       // X
};

// A search's barrier: the facts, and the occurrence found last, kept for the
// whole search so that each byte is searched and scanned back over about once.
struct RegExpLiteralBarrier {
    const RegExpBarrierFacts* facts;
    const u8* found;        // f, or null when the literal is absent from `searchedFrom` on
    const u8* runStart;     // r for `found`
    const u8* searchedFrom;
    const u8* searchedAt;   // the start position that asked; valid for later ones
    const u8* end;          // end of the stretch the cache belongs to
};

inline void regexpBarrierBegin(RegExpLiteralBarrier* b, const RegExpBarrierFacts* facts) {
    b->facts = facts;
    b->found = nullptr;
    b->runStart = nullptr;
    b->searchedFrom = nullptr;
    b->searchedAt = nullptr;
    b->end = nullptr;
}

// Units an attempt that fails before L can hold at once, apart from the
// class characters: regexpMatch's and a handler's per prefix node with room
// for a group end or a loop's back-off unit (4 per node), the same for L and
// the look-ahead body's first node (2 nodes more), and the driver's and the
// search's own (8).
inline constexpr int32_t RE_BARRIER_UNITS_PER_NODE = 4;
inline constexpr int32_t RE_BARRIER_EXTRA_NODES = 2;
inline constexpr int32_t RE_BARRIER_FIXED_UNITS = 8;

void regexpLiteralBarrier(const RegExpMatchContext* ctx, RegExpBarrierFacts* facts);

// Units the skipped attempts may hold at once, apart from the class
// characters.
inline int64_t regexpBarrierUnits(const RegExpBarrierFacts* facts) {
    return int64_t(RE_BARRIER_UNITS_PER_NODE) * (facts->prefixNodes + RE_BARRIER_EXTRA_NODES) + RE_BARRIER_FIXED_UNITS;
}

// Begins the search's barrier at its first start p, with the occurrence of L
// that regexpBarrierSkip would look for there already found; true when that
// skip would answer that no start from p on can match: L does not occur from
// p + m on and `depthLeft` (the allowance the driver holds there) covers
// every attempt skipped.
bool regexpBarrierFirstLook(RegExpLiteralBarrier* b, const RegExpBarrierFacts* facts, const u8* p, int rem,
                            int64_t depthLeft);

// What regexpBarrierFirstLook answers, without setting up a barrier: true
// when L does not occur from p + m on and `depthLeft` covers every attempt
// skipped.
bool regexpBarrierRulesOut(const RegExpBarrierFacts* facts, const u8* p, int rem, int64_t depthLeft);

// Moves *pp to the first position the driver would try at or after the
// barrier's r; false when no start at or after *pp can match. Leaves *pp
// when the allowance does not hold the skipped attempts' units.
bool regexpBarrierSkip(RegExpLiteralBarrier* barrier, const RegExpMatchContext* ctx, RegExpAnchorMode anchorMode, const u8** pp,
                       int* prem);

}  // namespace zun
