// Regular-expression replacement. Not built yet: every export checks its pointers and reports
// zunStsNotImplemented.
#include "core/base.h"

ZunStatus zunsRegExpReplaceGetSize(const uint8_t* pReplacement, int* pSize) {
    (void)pReplacement;
    if (!pSize) return zunStsNullPtr;
    return zunStsNotImplemented;
}

ZunStatus zunsRegExpReplaceInit(const uint8_t* pReplacement, ZunRegExpReplaceState* pReplaceState) {
    (void)pReplacement;
    if (!pReplaceState) return zunStsNullPtr;
    return zunStsNotImplemented;
}

ZunStatus zunsRegExpReplace_8u(const uint8_t* pSrc, int* pSrcLen, uint8_t* pDst, int* pDstLen, ZunRegExpFind* pMatch, int* pNumMatch, ZunRegExpState* pState, ZunRegExpReplaceState* pReplaceState) {
    if (!pSrc || !pSrcLen || !pDst || !pDstLen || !pMatch || !pNumMatch || !pState || !pReplaceState) return zunStsNullPtr;
    return zunStsNotImplemented;
}
