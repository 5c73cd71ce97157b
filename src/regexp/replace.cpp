// zunsRegExpReplace_8u: waits for the search; checks its arguments meanwhile.
#include "core/base.h"

ZunStatus zunsRegExpReplace_8u(const uint8_t* pSrc, int* pSrcLen, uint8_t* pDst, int* pDstLen,
                               ZunRegExpFind* pMatch, int* pNumMatch, ZunRegExpState* pState,
                               ZunRegExpReplaceState* pReplaceState) {
    if (!pSrc || !pSrcLen || !pDst || !pDstLen || !pMatch || !pNumMatch || !pState || !pReplaceState)
        return zunStsNullPtr;
    if (*pSrcLen < 1 || *pDstLen < 1) return zunStsBadSize;
    return zunStsNotImplemented;
}
