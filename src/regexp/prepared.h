// What a search works out from the program alone, computed once by
// zunsRegExpInit and kept in the state's prepared room, so that a call pays
// only for reading it. The block stays read-only for searches: the start
// filters are fully resolved here and never written afterwards.
#pragma once

#include "core/base.h"
#include "regexp/match.h"
#include "regexp/state.h"

namespace zun {

inline constexpr u32 RE_PREPARED_MARK = 0x70724570;  // "pErp": the room holds prepared data

// What the export reads first on a line, in one place so that it decides at
// once: for a program of one case-sensitive literal, the literal's bytes (as
// an offset into the state, which holds them), its length and, by subject
// format, the match limits whose allowance covers the first attempt, where
// the answer is the literal's first occurrence at a start; for a program
// without literal hints and anchor, the limits for which the export's front
// (the start filter and the barrier) may answer first.
struct RegExpLineFacts {
    int32_t offset;           // of the literal's first byte from the start of the state
    int32_t length;           // bytes of the literal, 0 for any other program
    int32_t literalAbove[2];  // by subject format: the answer holds for limits above this; INT32_MAX never
    int32_t frontAbove;       // the front may answer for limits above this; INT32_MAX never
    int32_t linearSearch;     // 1: a linear program the linear search serves (regexp/linear_search.h)
    int32_t linearAbove;      // it holds every line of up to RE_LINEAR_SEARCH_MOST bytes for limits above this
};

struct RegExpPrepared {
    u32 mark;                     // RE_PREPARED_MARK once prepared
    RegExpLineFacts lineFacts;
    int32_t groupSlots;           // group records a search needs (regexpGroupSlots)
    int32_t cutAllowed;           // the required-literal cut is safe for this program
    int32_t anchorMode;           // 0 every position, 1 line starts, 2 the start only
    int32_t firstAlternativeEnd;  // where the anchored first alternative ends
    int32_t firstAttemptUnits;    // allowance that covers a first attempt failing at its first element
    int32_t literalProgram;       // the program is one case-sensitive RE_CHAR or RE_STRING
    int32_t firstSeparator;       // the first top-level separator, -1 none
    int32_t runAutomaton;         // the program has a leading run for the run automaton
    // Start filters by subject format (index subjectFormat: 0 bytes, 1 UTF-8),
    // both prepared so that zunsRegExpSetFormat changes nothing here.
    RegExpStartFilter filter[2];
    // The literal barrier's facts, read in place (a search keeps its
    // findings beside them in its own frame), and the property start as
    // worked out before any search (a search works on its own copy of it,
    // since it asks the class lazily there).
    RegExpBarrierFacts barrier;
    RegExpPropertyStart propertyStart;
    RegExpRunTables runTables;  // read in place through propertyStart.run.tables
    // The single-byte classes, so that a class loop finds its bitmap ready.
    RegExpPreparedClasses classes;
    RegExpLinearProgram linear;  // the steps of a linear program, usable 0 for any other
};
static_assert(sizeof(RegExpPrepared) <= sizeof(ZunRegExpState::prepared), "the prepared data fits its room");
static_assert(alignof(RegExpPrepared) <= alignof(uint64_t));

inline const RegExpPrepared* regexpPrepared(const ZunRegExpState* state) {
    return reinterpret_cast<const RegExpPrepared*>(state->prepared);
}

// The facts every search needs besides the start filter, worked out from the
// program; shared by the preparation and by searches of unprepared states.
struct RegExpProgramFacts {
    int32_t cutAllowed;
    RegExpAnchorMode anchorMode;
    int32_t firstAlternativeEnd;
};
RegExpProgramFacts regexpProgramFacts(const RegExpNode* nodes, int32_t programLength, u32 flags);

// Allowance enough for an attempt to reach the first element of every
// top-level alternative along the fixed way a start filter assumes (option
// changes, groups entered once) and fail there.
int32_t regexpFirstAttemptUnits(const RegExpNode* nodes, int32_t programLength);

// The start filter of the state for one subject format, worked out from the
// program (classes may be left to be asked lazily, see RegExpStartFilter).
void regexpStateFilter(const ZunRegExpState* state, int32_t utf8, RegExpStartFilter* filter);

// The literal barrier of the state, worked out from the program.
void regexpStateBarrier(const ZunRegExpState* state, RegExpBarrierFacts* facts);

// The program has a leading run the run automaton can scan (what
// regexpRunAutomaton finds from the program alone).
bool regexpHasRunAutomaton(const ZunRegExpState* state);

// The program is one case-sensitive RE_CHAR or RE_STRING.
bool regexpIsLiteralProgram(const ZunRegExpState* state);

// The line facts of the state, worked out from the program.
void regexpStateLineFacts(const ZunRegExpState* state, RegExpLineFacts* facts);

// Fills the prepared room of a freshly compiled state.
void regexpPrepare(ZunRegExpState* state);

}  // namespace zun
