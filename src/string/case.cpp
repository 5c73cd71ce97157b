// Latin case conversion. Not built yet: every export checks its pointers and reports
// zunStsNotImplemented.
#include "core/base.h"

ZunStatus zunsLowercaseLatin_8u(const uint8_t* pSrc, uint8_t* pDst, int len) {
    if (!pSrc || !pDst) return zunStsNullPtr;
    (void)len;
    return zunStsNotImplemented;
}

ZunStatus zunsLowercaseLatin_8u_I(uint8_t* pSrcDst, int len) {
    if (!pSrcDst) return zunStsNullPtr;
    (void)len;
    return zunStsNotImplemented;
}

ZunStatus zunsUppercaseLatin_8u(const uint8_t* pSrc, uint8_t* pDst, int len) {
    if (!pSrc || !pDst) return zunStsNullPtr;
    (void)len;
    return zunStsNotImplemented;
}

ZunStatus zunsUppercaseLatin_8u_I(uint8_t* pSrcDst, int len) {
    if (!pSrcDst) return zunStsNullPtr;
    (void)len;
    return zunStsNotImplemented;
}
