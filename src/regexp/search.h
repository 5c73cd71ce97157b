// The one regular-expression search, shared by zunsRegExpFind_8u
// (includeWhole 0) and replacement (includeWhole 1, which in find-all mode
// reports the whole match before the groups of every match).
#pragma once

#include "core/base.h"

namespace zun {

ZunStatus regexpSearch(const u8* pSrc, int srcLen, ZunRegExpState* pState, ZunRegExpFind* pMatch,
                       int* pNumMatch, int includeWhole);

// The same search; plain 1 runs the matcher without its shortcuts (start
// filters, backward character stepping, the unrolled class loop), which must
// give the same results.
ZunStatus regexpSearchWith(const u8* pSrc, int srcLen, ZunRegExpState* pState, ZunRegExpFind* pMatch,
                           int* pNumMatch, int includeWhole, int plain);

}  // namespace zun
