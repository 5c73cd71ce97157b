// Trimming. Not built yet: every export checks its pointers and reports
// zunStsNotImplemented.
#include "core/base.h"

ZunStatus zunsTrimCAny_8u(const uint8_t* pSrc, int srcLen, const uint8_t* pTrim, int trimLen, uint8_t* pDst, int* pDstLen) {
    if (!pSrc || !pTrim || !pDst || !pDstLen) return zunStsNullPtr;
    (void)srcLen;
    (void)trimLen;
    return zunStsNotImplemented;
}

ZunStatus zunsTrimC_8u(const uint8_t* pSrc, int srcLen, uint8_t odd, uint8_t* pDst, int* pDstLen) {
    if (!pSrc || !pDst || !pDstLen) return zunStsNullPtr;
    (void)srcLen;
    (void)odd;
    return zunStsNotImplemented;
}

ZunStatus zunsTrimC_8u_I(uint8_t* pSrcDst, int* pSrcDstLen, uint8_t odd) {
    if (!pSrcDst || !pSrcDstLen) return zunStsNullPtr;
    (void)odd;
    return zunStsNotImplemented;
}

ZunStatus zunsTrimEndCAny_8u(const uint8_t* pSrc, int srcLen, const uint8_t* pTrim, int trimLen, uint8_t* pDst, int* pDstLen) {
    if (!pSrc || !pTrim || !pDst || !pDstLen) return zunStsNullPtr;
    (void)srcLen;
    (void)trimLen;
    return zunStsNotImplemented;
}

ZunStatus zunsTrimStartCAny_8u(const uint8_t* pSrc, int srcLen, const uint8_t* pTrim, int trimLen, uint8_t* pDst, int* pDstLen) {
    if (!pSrc || !pTrim || !pDst || !pDstLen) return zunStsNullPtr;
    (void)srcLen;
    (void)trimLen;
    return zunStsNotImplemented;
}
