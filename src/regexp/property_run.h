// The leading run of a program that begins with a property test, a code
// point or a multi-byte class: node 0 and the character tests right after
// it, each taken once or one or more times ("[А-Я][а-я]+ [А-Я]",
// "\p{Lu}\p{Ll}+"). An attempt can match only where some way through that
// run exists, so the property start asks for one before it reports a start.
// The run is read as a set of positions in it, moved one character at a time
// (every test of the run takes exactly the character's decoded length, so
// all ways through stay on the same characters); each test's answers for
// ASCII bytes, lone bytes and two-byte characters are kept in one table of
// test bits per character, worked out once per compiled state with its
// prepared data (a search without them asks the tests).
#pragma once

#include "core/base.h"
#include "regexp/node.h"

namespace zun {

struct RegExpMatchContext;

// Tests after node 0 the run follows; a longer run is cut there.
inline constexpr int RE_PROPERTY_RUN_ELEMENTS = 6;

// Units a skipped attempt can hold at once, apart from the bytes its class
// loops hold (one per character, at most one per byte it read): regexpMatch's
// and a loop's per element with room for the back-off unit (4), for every
// element of the run and one more, and the driver's and the search's (8).
inline constexpr int32_t RE_PROPERTY_RUN_UNITS_PER_ELEMENT = 4;
inline constexpr int32_t RE_PROPERTY_RUN_FIXED_UNITS = 8;

// Bit t + 1 of each entry: test t passes the character. By byte below 0x80;
// by byte from 0x80 alone (an invalid sequence); by two-byte character, lead
// - 0xC2 and second byte - 0x80. Other characters (three bytes and more) are
// asked of the tests themselves.
struct RegExpRunTables {
    u8 ascii[128];
    u8 lone[128];
    u8 pairs[30][64];
};

struct RegExpPropertyRun {
    int32_t count;  // tests after node 0; 0: no run to check
    u32 flags;
    u32 plusMask;   // bit t + 1: test t may repeat
    const RegExpNode* test[RE_PROPERTY_RUN_ELEMENTS];
    // Kept with the prepared data of the state (read-only); null: every
    // character is asked of the tests.
    const RegExpRunTables* tables;
};

// Worked out from the program alone; count 0 when node 0 is quantified, has
// an \X item, or no character test follows it.
void regexpPropertyRun(const RegExpMatchContext* ctx, RegExpPropertyRun* run);

// Fills the answer tables of a run with count > 0.
void regexpRunTables(const RegExpPropertyRun* run, RegExpRunTables* tables);

// Whether a way through the run exists from q, just past node 0's character.
// *examined: the bytes from q it read to find none.
bool regexpRunMayMatch(const RegExpPropertyRun* run, const u8* q, int rem, int* examined);

// The allowance a skipped attempt needs when the run failed after `examined`
// bytes (node 0's character included).
inline int32_t regexpRunUnits(const RegExpPropertyRun* run, int examined) {
    return RE_PROPERTY_RUN_UNITS_PER_ELEMENT * (run->count + 2) + RE_PROPERTY_RUN_FIXED_UNITS + examined;
}

}  // namespace zun
