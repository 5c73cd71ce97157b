// Start positions for a program that begins with a property test, a code
// point or a class that is not single-byte: the first character at a start
// must pass that test. ASCII bytes and bytes that are always characters of
// their own are answered per byte; a two-byte lead by a row over the second
// byte; leads of three bytes and more always pass. Every answer is asked of
// the test itself the first time its byte (or row) is met, so a search that
// stops early pays for few of them.
//
// Two scans read these answers and report the same positions: the reference
// steps one character at a time (regexpPropertyStartScalar); the vector scan
// (property_scan.cpp) tests 16 positions at once, each byte against a
// 256-bit candidate set and, for up to RE_PAIR_LEADS two-byte leads, the pair
// of lead and second byte against the lead's row by a nibble lookup.
#pragma once

#include "core/base.h"
#include "regexp/node.h"
#include "regexp/property_run.h"

namespace zun {

struct RegExpMatchContext;

// Two-byte leads whose rows the vector scan tests itself; the rows of the
// other leads are read one candidate at a time.
inline constexpr int RE_PAIR_LEADS = 4;

struct RegExpPropertyStart {
    int32_t usable;
    const RegExpNode* node;  // the first element
    u32 flags;
    // Per first byte: 0 never starts a match, 1 may, 2 not asked yet; for the
    // two-byte leads 0xC2..0xDF, 3: see the row.
    u8 single[256];
    // Two-byte leads: bit k of `second` says the character lead, 0x80 + k
    // passes; `lonePasses` says the lead alone (an invalid sequence) passes.
    u64 second[30];
    u8 lonePasses[30];
    // The vector scan's view of the same answers. A byte is a candidate
    // unless it is known never to pass or its lead has a pair slot: bit
    // (b >> 4) & 7 of candidates[b >> 7][b & 15]. A pair slot k holds a lead
    // whose row is known: bit h - 8 of pairRow[k][l] says the second byte
    // 0xhl passes (h from 8 to 0xB), bit 4 that the lead alone passes.
    u8 candidates[2][16];
    u8 pairLead[RE_PAIR_LEADS];
    u8 pairRow[RE_PAIR_LEADS][16];
    int32_t pairCount;
    // The run of character tests from node 0, checked before a start is
    // reported when the property-run shortcut is on.
    RegExpPropertyRun run;
};

// Worked out from the program alone; usable is 0 when node 0 is no such test.
void regexpPropertyStart(const RegExpMatchContext* ctx, RegExpPropertyStart* start);

// Gives the run check of a prepared property start its answer tables, kept
// by the caller for as long as the property start is used.
void regexpPropertyStartTables(RegExpPropertyStart* start, RegExpRunTables* tables);

// Whether a start at p passes (asking and keeping answers not yet known).
bool regexpPropertyStartPasses(RegExpPropertyStart* start, const u8* p, int rem);

// Moves *pp to the next start position whose character passes; false when
// none is left before the end. Positions are those the driver tries from
// *pp: every byte, or in UTF-8 subjects every character start.
bool regexpPropertyStartScan(RegExpPropertyStart* start, bool utf8, const u8** pp, int* prem);

// The same, one character at a time: the reference of the vector scan.
bool regexpPropertyStartScalar(RegExpPropertyStart* start, bool utf8, const u8** pp, int* prem);

// The scan with the run check: the next start that passes and where a way
// through the run exists (or the allowance does not cover its attempt).
bool regexpPropertyStartScanRun(RegExpPropertyStart* start, const RegExpMatchContext* ctx, const u8** pp, int* prem);

// The driver's skip: with the property-start shortcut the scan; with the
// property-run shortcut also past every start where no way through the run
// exists, while the allowance holds what such an attempt could hold. At the
// driver's first position (`first`), and with the run check alone, the
// allowance vouches for every start skipped, node 0's failures too.
bool regexpPropertyStartSkip(RegExpPropertyStart* start, const RegExpMatchContext* ctx, const u8** pp, int* prem,
                             bool first = false);

}  // namespace zun
