// Regular-expression search. Not built yet: every export checks its pointers and reports
// zunStsNotImplemented.
#include "core/base.h"

ZunStatus zunsRegExpFind_8u(const uint8_t* pSrc, int srcLen, ZunRegExpState* pState, ZunRegExpFind* pMatch, int* pNumMatch) {
    if (!pSrc || !pState || !pMatch || !pNumMatch) return zunStsNullPtr;
    (void)srcLen;
    return zunStsNotImplemented;
}
