// Start positions for a program that begins with a property test, a code
// point or a class that is not single-byte: the first character at a start
// must pass that test. ASCII bytes and bytes that are always characters of
// their own are answered per byte; a two-byte lead by a row over the second
// byte; three- and four-byte leads always pass. Every answer is asked of the
// test itself the first time its byte (or row) is met, so a search that stops
// early pays for few of them.
#pragma once

#include "core/base.h"
#include "regexp/node.h"

namespace zun {

struct RegExpMatchContext;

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
};

// Worked out from the program alone; usable is 0 when node 0 is no such test.
void regexpPropertyStart(const RegExpMatchContext* ctx, RegExpPropertyStart* start);

// Moves *pp to the next start position whose character passes; false when
// none is left before the end.
bool regexpPropertyStartSkip(RegExpPropertyStart* start, bool utf8, const u8** pp, int* prem);

}  // namespace zun
