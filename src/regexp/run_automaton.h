// The leading run of single-byte elements as a bit-parallel automaton. The
// single alternative of a program begins with up to 32 elements that each
// take exactly one byte per match (a literal byte, a single-byte class, \w
// \s \d), each matched once or one-or-more times, the first once, with
// assertions anywhere among them. Whatever follows, an attempt at s can
// match only if some prefix of the subject from s spells that run: every
// path of the attempt goes through the run's elements in order (an
// assertion only takes paths away), and the plain engine tries every count
// of each loop before it gives up.
//
// Bit i of the state says: some start at or after p has read the elements 0..i
// up to here (with element i taken at least once). One step per byte:
//
//     state = ((state << 1) | 1 | (state & loops)) & mask[byte]
//
// where the 1 starts a path at every byte the first element takes. When
// the state is 0 every path begun so far is dead, so no start before that
// point can pass the run: a start before it that had passed would have set
// the last bit on the way, and an earlier pass would have ended the scan.
// The scan stops at the first pass of the run (the last bit set) and answers
// the byte that began the current stretch of non-zero states: every earlier
// start fails. No pass to the end: every start from p fails.
#pragma once

#include "core/base.h"
#include "regexp/node.h"

namespace zun {

struct RegExpMatchContext;

inline constexpr int32_t RE_RUN_MAX_ELEMENTS = 32;

struct RegExpRunAutomaton {
    int32_t usable;      // 0: no such run, or the search found it not worth it
    int32_t built;       // 1 once `mask` and `first` are worked out (on the first skip)
    int32_t elements;    // k, 2 to 32
    int32_t classUnits;  // 1: a class element holds a unit per character it takes
    int32_t assertions;  // assertion nodes among the elements, for the allowance bound
    u32 flags;           // flags the run is matched with
    u32 loops;           // bit i: element i is taken one or more times
    u32 accept;          // bit k - 1
    int32_t node[RE_RUN_MAX_ELEMENTS];  // the element's node
    int32_t byte[RE_RUN_MAX_ELEMENTS];  // for a string: the index of its byte
    u32 mask[256];       // bit i: the byte passes element i
    u8 lowNibble[16];    // ASCII bytes of the first element by low nibble: bit h for h * 16 + low
    int32_t firstHigh;   // the first element takes a byte of 0x80 or more
    // The answer found last, for the whole search: valid for starts from
    // `from` to `answer` (all starts from `from` on when `answer` is null)
    // while the stretch ends at `end` and the allowance is at least `depth`.
    const u8* from;
    const u8* answer;
    const u8* end;
    int32_t depth;
    int64_t scanLeft;    // bytes the search may still scan: scans of the same bytes stay bounded
};

// A skipped attempt holds, before it fails in the run, at most regexpMatch's
// unit and a handler's per element or assertion with room for a loop's
// back-off unit (4 per node), the driver's and the attempt's own (8), and one unit per
// character a class element takes, at most the bytes of the stretch of
// non-zero states it began in.
inline constexpr int32_t RE_RUN_UNITS_PER_ELEMENT = 4;
inline constexpr int32_t RE_RUN_FIXED_UNITS = 8;

// Worked out from the program alone, without the masks; `stretchLength`
// bounds the scanning of one search.
void regexpRunAutomaton(const RegExpMatchContext* ctx, RegExpRunAutomaton* run, int stretchLength);

// Moves *pp to the first start at or after it whose run may pass; false when
// no start from *pp on can match. Leaves *pp where the allowance does not
// hold the units of the attempts it would leave out.
bool regexpRunAutomatonSkip(RegExpRunAutomaton* run, const RegExpMatchContext* ctx, const u8** pp, int* prem);

}  // namespace zun
