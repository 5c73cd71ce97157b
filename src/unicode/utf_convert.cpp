// UTF-8 and UTF-16 conversion. Not built yet: every export checks its pointers and reports
// zunStsNotImplemented.
#include "core/base.h"

ZunStatus zunsConvertUTF_16u8u(const uint16_t* pSrc, int* pSrcLen, uint8_t* pDst, int* pDstLen, int bigEndian) {
    if (!pSrc || !pSrcLen || !pDst || !pDstLen) return zunStsNullPtr;
    (void)bigEndian;
    return zunStsNotImplemented;
}

ZunStatus zunsConvertUTF_8u16u(const uint8_t* pSrc, int* pSrcLen, uint16_t* pDst, int* pDstLen, int bigEndian) {
    if (!pSrc || !pSrcLen || !pDst || !pDstLen) return zunStsNullPtr;
    (void)bigEndian;
    return zunStsNotImplemented;
}
