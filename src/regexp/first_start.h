// The first start position a search begins with: the first position whose
// first byte the start filter lets through, as far as it can be told
// cheaply. Shared by the general pass and the linear search.
#pragma once

#include "regexp/match.h"
#include "regexp/start_filter.h"
#include "string/find.h"

namespace zun {

// -1 when there is none, else a position the driver would try, all of whose
// predecessors fail at their first element. Those attempts would take no
// more than the allowance covering the first attempt's way to that element
// (checked by the caller), so neither skipping them nor answering "no match"
// when nothing passes can change a result or an abort.
inline int regexpFirstStart(const RegExpStartFilter* filter, const u8* p, int len, bool utf8) {
    switch (filter->kind) {
    case RE_FILTER_LITERAL:
        // Its first byte never lies inside a character of a UTF-8 subject.
        return filter->literalLength == 1 ? findByte(p, len, filter->literal[0])
                                          : findBytes(p, len, filter->literal, filter->literalLength);
    case RE_FILTER_BYTES: {
        const int at = regexpFindFilterByte(filter, p, len);
        if (at == len) return -1;
        // Only a byte that cannot continue a character is surely a start.
        return (!utf8 || p[at] < 0x80 || p[at] >= 0xC0) ? at : 0;
    }
    case RE_FILTER_NONE: case RE_FILTER_LINE_START:
    default: return 0;
    }
}

// regexpFirstStart with the byte filter's answers that need no scan told
// first: an empty stretch holds no start it lets through, and a first byte
// that passes is the first start (the scan counts a class not asked yet as
// passing, and so does this).
inline int regexpFirstStartHinted(const RegExpStartFilter* filter, const u8* p, int len, bool utf8) {
    if (filter->kind == RE_FILTER_BYTES) {
        if (len == 0) return -1;
        if (filter->member[p[0]] != 0) return 0;
    }
    return regexpFirstStart(filter, p, len, utf8);
}

}  // namespace zun
