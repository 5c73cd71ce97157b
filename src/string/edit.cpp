// Concatenation, insertion, removal, byte replacement and splitting. Not built yet: every export checks its pointers and reports
// zunStsNotImplemented.
#include "core/base.h"

ZunStatus zunsConcatC_8u_D2L(const uint8_t* const* pSrcArr, const int* srcLenArr, int numSrc, uint8_t delim, uint8_t* pDst) {
    if (!pSrcArr || !srcLenArr || !pDst) return zunStsNullPtr;
    (void)numSrc;
    (void)delim;
    return zunStsNotImplemented;
}

ZunStatus zunsConcat_8u(const uint8_t* pSrc1, int len1, const uint8_t* pSrc2, int len2, uint8_t* pDst) {
    if (!pSrc1 || !pSrc2 || !pDst) return zunStsNullPtr;
    (void)len1;
    (void)len2;
    return zunStsNotImplemented;
}

ZunStatus zunsConcat_8u_D2L(const uint8_t* const* pSrcArr, const int* srcLenArr, int numSrc, uint8_t* pDst) {
    if (!pSrcArr || !srcLenArr || !pDst) return zunStsNullPtr;
    (void)numSrc;
    return zunStsNotImplemented;
}

ZunStatus zunsInsert_8u(const uint8_t* pSrc, int srcLen, const uint8_t* pInsert, int insertLen, uint8_t* pDst, int startIndex) {
    if (!pSrc || !pInsert || !pDst) return zunStsNullPtr;
    (void)srcLen;
    (void)insertLen;
    (void)startIndex;
    return zunStsNotImplemented;
}

ZunStatus zunsInsert_8u_I(const uint8_t* pInsert, int insertLen, uint8_t* pSrcDst, int* pSrcDstLen, int startIndex) {
    if (!pInsert || !pSrcDst || !pSrcDstLen) return zunStsNullPtr;
    (void)insertLen;
    (void)startIndex;
    return zunStsNotImplemented;
}

ZunStatus zunsRemove_8u(const uint8_t* pSrc, int srcLen, uint8_t* pDst, int startIndex, int removeLen) {
    if (!pSrc || !pDst) return zunStsNullPtr;
    (void)srcLen;
    (void)startIndex;
    (void)removeLen;
    return zunStsNotImplemented;
}

ZunStatus zunsRemove_8u_I(uint8_t* pSrcDst, int* pSrcDstLen, int startIndex, int removeLen) {
    if (!pSrcDst || !pSrcDstLen) return zunStsNullPtr;
    (void)startIndex;
    (void)removeLen;
    return zunStsNotImplemented;
}

ZunStatus zunsReplaceC_8u(const uint8_t* pSrc, uint8_t* pDst, int len, uint8_t oldVal, uint8_t newVal) {
    if (!pSrc || !pDst) return zunStsNullPtr;
    (void)len;
    (void)oldVal;
    (void)newVal;
    return zunStsNotImplemented;
}

ZunStatus zunsSplitC_8u_D2L(const uint8_t* pSrc, int srcLen, uint8_t delim, uint8_t** pDstArr, int* dstLenArr, int* pNumDst) {
    if (!pSrc || !pDstArr || !dstLenArr || !pNumDst) return zunStsNullPtr;
    (void)srcLen;
    (void)delim;
    return zunStsNotImplemented;
}
