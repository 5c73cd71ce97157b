// The one regular-expression search, shared by zunsRegExpFind_8u
// (includeWhole 0) and replacement (includeWhole 1, which in find-all mode
// reports the whole match before the groups of every match).
#pragma once

#include "core/base.h"
#include "regexp/shortcuts.h"

namespace zun {

ZunStatus regexpSearch(const u8* pSrc, int srcLen, ZunRegExpState* pState, ZunRegExpFind* pMatch,
                       int* pNumMatch, int includeWhole);

// The same search with only the given shortcuts (RE_SHORTCUT_*); every
// selection, none included, must give the same results.
ZunStatus regexpSearchUsing(const u8* pSrc, int srcLen, ZunRegExpState* pState, ZunRegExpFind* pMatch,
                            int* pNumMatch, int includeWhole, u32 shortcuts);

// For tests: the search with an unlimited recursion allowance and no work
// budget, whatever the state's match limit; only the stack bound still holds.
ZunStatus regexpSearchUnbounded(const u8* pSrc, int srcLen, ZunRegExpState* pState, ZunRegExpFind* pMatch,
                                int* pNumMatch, int includeWhole, u32 shortcuts);

// For tests: the search with the state's allowance but no work budget, so
// that the aborts of the allowance alone can be compared.
ZunStatus regexpSearchWithoutBudget(const u8* pSrc, int srcLen, ZunRegExpState* pState, ZunRegExpFind* pMatch,
                                    int* pNumMatch, int includeWhole, u32 shortcuts);

// plain 1: the plain engine, no shortcut at all; 0: every shortcut.
inline ZunStatus regexpSearchWith(const u8* pSrc, int srcLen, ZunRegExpState* pState, ZunRegExpFind* pMatch,
                                  int* pNumMatch, int includeWhole, int plain) {
    return regexpSearchUsing(pSrc, srcLen, pState, pMatch, pNumMatch, includeWhole,
                             plain ? RE_SHORTCUTS_NONE : RE_SHORTCUTS_ALL);
}

}  // namespace zun
