// The compiled replacement format and the output assembly. The format state is
// a header followed by one item record per piece; literal items point into the
// caller's format string, which is not copied. After set-up nothing writes the
// state, so any number of threads may share it.
#pragma once

#include "core/base.h"

namespace zun {

// One piece of a compiled format: literal bytes or a group reference.
struct RegExpReplaceItem {
    u32 kind;        // RE_STRING: literal text; RE_BACKREF: group reference
    int32_t value;   // literal: byte count; reference: group number, 0 for the whole match
    const u8* text;  // literal: first byte inside the format string; reference: null
};

// A format of n bytes never gives more than n items: a literal run takes at
// least one byte and a reference at least two.
inline constexpr int64_t RE_REPLACE_HEADER_SIZE = 16;
inline constexpr int64_t regexpReplaceStateSize(int64_t formatLength) {
    return RE_REPLACE_HEADER_SIZE + formatLength * 16;
}
// Longest format whose state size still fits an int.
inline constexpr int64_t RE_MAX_FORMAT_LENGTH = (int64_t(INT32_MAX) - RE_REPLACE_HEADER_SIZE) / 16;

// What the caller asked the search for and what it reported, as the assembly
// sees it.
struct RegExpReplaceMatches {
    const ZunRegExpFind* records;  // the search's records
    int recordCount;               // records written by the search (at least 1)
    int captureCount;              // records per match: the whole match, then the groups
    bool findAll;                  // option "g": every match, captureCount records each
    bool recordsFull;              // find-all: the record array came back full
};

// Builds the output of one replacement call from the search's records:
// *pConsumed source bytes are done and their output is the first *pWritten
// bytes of pDst. Writes only below dstCapacity, and never reaches its last byte
// except through the no-match copy, which is not made here. False (nothing
// consumed) when a full record array leaves no clean place to stop: the
// records of up to three matches always give one.
bool regexpReplaceAssemble(const u8* pSrc, int srcLen, u8* pDst, int dstCapacity,
                           const RegExpReplaceMatches& matches,
                           const ZunRegExpReplaceState* format, int* pConsumed, int* pWritten);

}  // namespace zun

struct ZunRegExpReplaceState {
    uint32_t itemCount;
    uint32_t magic;                 // RE_REPLACE_MAGIC once compiled (in what would be padding)
    zun::RegExpReplaceItem* items;  // the records right after this header; null for a null format
};

namespace zun {
// Lets a replacement refuse a block that was never compiled as a format
// instead of reading item records through whatever it holds.
inline constexpr uint32_t RE_REPLACE_MAGIC = 0x52667352;  // "RsfR" in memory order
}  // namespace zun

static_assert(sizeof(zun::RegExpReplaceItem) == 16 || sizeof(void*) != 8);
static_assert(sizeof(ZunRegExpReplaceState) == zun::RE_REPLACE_HEADER_SIZE || sizeof(void*) != 8);
