// Start filter and start scanners: the pieces the driver shares with the
// filter analysis (start_filter.cpp) and the scanners (start_scan.cpp).
#pragma once

#include "regexp/match.h"
#include "unicode/utf8.h"

namespace zun {

// Index of the first top-level separator at or after `from`, or -1.
int32_t regexpTopSeparator(const RegExpMatchContext* ctx, int32_t from);

// Bytes of the character at p: the driver's step between start positions.
inline int regexpCharStep(const u8* p, int remaining, bool utf8) {
    if (!utf8 || p[0] < 0x80) return 1;
    int32_t cp;
    return decodeUtf8(p, remaining, &cp);
}

// Index of the first byte of p[0..len) the filter may let begin a match, or
// len: ASCII members are found by nibbles, and when some byte of 0x80 or more
// passes, every such byte counts.
int regexpFindFilterByte(const RegExpStartFilter* filter, const u8* p, int len);

// Moves p to the next start position the filter lets through (p itself when
// it passes); false when none is left before the end of the subject.
bool regexpSkipToCandidate(const RegExpStartFilter* filter, const RegExpMatchContext* ctx, const u8** pp, int* prem);

// regexpSkipToCandidate with its commonest answer told inline: a byte set
// without a second or doubled test leaves a start whose byte passes where it
// is (most positions pass a dense set, and the barrier's run start often does).
inline bool regexpSkipToCandidateHinted(const RegExpStartFilter* filter, const RegExpMatchContext* ctx, const u8** pp,
                                        int* prem) {
    if (filter->kind == RE_FILTER_BYTES && !filter->doubled && filter->secondLength == 0 && *prem > 0 &&
        regexpFilterPasses(filter, (*pp)[0]))
        return true;
    return regexpSkipToCandidate(filter, ctx, pp, prem);
}

}  // namespace zun
