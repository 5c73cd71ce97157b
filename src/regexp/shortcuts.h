// The declared shortcuts of the search and the matcher. Each one skips work
// the plain engine would do and must change no answer: a search either gives
// exactly what the plain engine gives with an unlimited allowance, or stops
// with zunStsMatchLimitExceeded where the plain engine with the same limit
// stops too (or the work budget runs out). A search carries the set it may
// use; the plain engine uses none, and the engine-against-engine tests switch
// each one alone to name the one at fault.
//
// The shortcuts in RE_SHORTCUTS_EXACT_ABORTS skip attempts only while the
// allowance holds the units those attempts would take, so they stop exactly
// where the plain engine stops. The others spend less of the allowance than
// the plain engine and may answer where it would stop.
#pragma once

#include "core/base.h"

namespace zun {

enum RegExpShortcut : u32 {
    // Search front end, from the compiled state's literal hints.
    RE_SHORTCUT_REQUIRED_CUT = 1u << 0,          // no match ends after the last required literal
    RE_SHORTCUT_LITERAL_ALTERNATIVES = 1u << 1,  // literal alternatives answered by literal search
    RE_SHORTCUT_LEADING_LITERAL = 1u << 2,       // skip to the first occurrence of a leading literal
    // Driver.
    RE_SHORTCUT_START_FILTER = 1u << 3,  // skip starts whose first byte cannot begin a match
    RE_SHORTCUT_LEADING_RUN = 1u << 4,   // skip starts inside the run of a failed leading loop
    // Matcher.
    RE_SHORTCUT_CONTINUATION_CHECK = 1u << 5,  // loops call their continuation only where its first test may pass
    RE_SHORTCUT_SURE_FAILURE = 1u << 6,        // a continuation whose first node surely fails is not called
    RE_SHORTCUT_BACKWARD_STEP = 1u << 7,       // step back over a character by decoding, not recounting
    RE_SHORTCUT_FLAT_CLASS_LOOP = 1u << 8,     // the class loop keeps all its levels in one frame
    RE_SHORTCUT_UNROLLED_ONCE = 1u << 9,       // a counted once-only group keeps its levels in one frame
    RE_SHORTCUT_ONCE_LAST_LEVEL = 1u << 10,    // a once-only level with no iteration left needs no frame
    RE_SHORTCUT_ASCII_CLASS = 1u << 11,        // a single-byte class is answered from its ASCII bitmap
    RE_SHORTCUT_CLASS_LONGEST_RUN = 1u << 12,  // a class repeat whose continuation refuses its members tries only its longest run
    RE_SHORTCUT_LITERAL_BARRIER = 1u << 13,    // skip starts cut off from the next required literal by a byte the prefix cannot take
    RE_SHORTCUT_PROPERTY_START = 1u << 14,     // skip starts whose character a leading property test or multi-byte class refuses
    RE_SHORTCUT_CASELESS_SCAN = 1u << 15,      // caseless literals found by vector search; starts skip to a leading one
    RE_SHORTCUT_CLASS_ROWS = 1u << 16,         // a multi-byte class keeps its answers for ASCII bytes and two-byte characters
    // Matcher, spending less of the allowance than the plain engine.
    RE_SHORTCUT_FAILURE_MEMO = 1u << 17,       // a group end known to fail from the same state is not run again
    RE_SHORTCUT_CLASS_RUN = 1u << 18,          // the class loop holds one unit for its whole run
    RE_SHORTCUT_EXTCHAR_BACK = 1u << 19,       // \X loops step back by decoding backwards, not recounting
    RE_SHORTCUT_DEEP_RESUME = 1u << 20,        // a path deeper than the allowance drops its pending choices
    // Search front end, from what compilation prepared.
    RE_SHORTCUT_PREPARED = 1u << 21,         // read the start filters and program facts from the state
    RE_SHORTCUT_FIRST_START = 1u << 22,      // begin at the first start the filter lets through, or answer none
    RE_SHORTCUT_LITERAL_PROGRAM = 1u << 23,  // a program of one literal answered by literal search
    // Matcher, spending less of the allowance than the plain engine.
    RE_SHORTCUT_LAZY_HINT = 1u << 24,  // lazy loops call their continuation only in front of its required literal byte
    // Driver.
    RE_SHORTCUT_RUN_AUTOMATON = 1u << 25,  // skip starts whose leading run of single-byte elements cannot pass
    RE_SHORTCUT_PROPERTY_RUN = 1u << 26,   // skip starts where no way through the leading run of character tests exists
    // Matcher.
    RE_SHORTCUT_LINEAR_PROGRAM = 1u << 27,  // a program whose only choices are loop counts is tried without frames
    RE_SHORTCUT_LINEAR_SEARCH = 1u << 28,   // such a program searched in a line without the general pass's set-up
};

inline constexpr u32 RE_SHORTCUTS_NONE = 0;
inline constexpr u32 RE_SHORTCUTS_ALL = (1u << 29) - 1;

// The literal hints decide without the matcher, so they spend none of the
// allowance: where the plain engine would stop with the limit exceeded they
// may still answer, and then with the answer of an unlimited search.
inline constexpr u32 RE_SHORTCUTS_LITERAL_HINTS =
    RE_SHORTCUT_REQUIRED_CUT | RE_SHORTCUT_LITERAL_ALTERNATIVES | RE_SHORTCUT_LEADING_LITERAL;

// The matcher's strategies that spend less of the allowance than the plain
// engine, and so may answer where it would stop.
inline constexpr u32 RE_SHORTCUTS_ALLOWANCE_SAVERS =
    RE_SHORTCUT_FAILURE_MEMO | RE_SHORTCUT_CLASS_RUN | RE_SHORTCUT_EXTCHAR_BACK | RE_SHORTCUT_DEEP_RESUME |
    RE_SHORTCUT_LAZY_HINT;

// The shortcuts that keep every abort where the plain engine has it.
inline constexpr u32 RE_SHORTCUTS_EXACT_ABORTS =
    RE_SHORTCUTS_ALL & ~RE_SHORTCUTS_LITERAL_HINTS & ~RE_SHORTCUTS_ALLOWANCE_SAVERS;

// Every shortcut with its name, for tests that switch them one at a time.
struct RegExpShortcutName {
    u32 bit;
    const char* name;
};
inline constexpr RegExpShortcutName RE_SHORTCUT_NAMES[] = {
    {RE_SHORTCUT_REQUIRED_CUT, "required-cut"},
    {RE_SHORTCUT_LITERAL_ALTERNATIVES, "literal-alternatives"},
    {RE_SHORTCUT_LEADING_LITERAL, "leading-literal"},
    {RE_SHORTCUT_START_FILTER, "start-filter"},
    {RE_SHORTCUT_LEADING_RUN, "leading-run"},
    {RE_SHORTCUT_CONTINUATION_CHECK, "continuation-check"},
    {RE_SHORTCUT_SURE_FAILURE, "sure-failure"},
    {RE_SHORTCUT_BACKWARD_STEP, "backward-step"},
    {RE_SHORTCUT_FLAT_CLASS_LOOP, "flat-class-loop"},
    {RE_SHORTCUT_UNROLLED_ONCE, "unrolled-once"},
    {RE_SHORTCUT_ONCE_LAST_LEVEL, "once-last-level"},
    {RE_SHORTCUT_ASCII_CLASS, "ascii-class"},
    {RE_SHORTCUT_CLASS_LONGEST_RUN, "class-longest-run"},
    {RE_SHORTCUT_LITERAL_BARRIER, "literal-barrier"},
    {RE_SHORTCUT_PROPERTY_START, "property-start"},
    {RE_SHORTCUT_CASELESS_SCAN, "caseless-scan"},
    {RE_SHORTCUT_CLASS_ROWS, "class-rows"},
    {RE_SHORTCUT_FAILURE_MEMO, "failure-memo"},
    {RE_SHORTCUT_CLASS_RUN, "class-run"},
    {RE_SHORTCUT_EXTCHAR_BACK, "extchar-back"},
    {RE_SHORTCUT_DEEP_RESUME, "deep-resume"},
    {RE_SHORTCUT_PREPARED, "prepared"},
    {RE_SHORTCUT_FIRST_START, "first-start"},
    {RE_SHORTCUT_LITERAL_PROGRAM, "literal-program"},
    {RE_SHORTCUT_LAZY_HINT, "lazy-hint"},
    {RE_SHORTCUT_RUN_AUTOMATON, "run-automaton"},
    {RE_SHORTCUT_PROPERTY_RUN, "property-run"},
    {RE_SHORTCUT_LINEAR_PROGRAM, "linear-program"},
    {RE_SHORTCUT_LINEAR_SEARCH, "linear-search"},
};

}  // namespace zun
