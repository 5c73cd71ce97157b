// Comparison and equality. Not built yet: every export checks its pointers and reports
// zunStsNotImplemented.
#include "core/base.h"

ZunStatus zunsCompareIgnoreCaseLatin_8u(const uint8_t* pSrc1, const uint8_t* pSrc2, int len, int* pResult) {
    if (!pSrc1 || !pSrc2 || !pResult) return zunStsNullPtr;
    (void)len;
    return zunStsNotImplemented;
}

ZunStatus zunsCompare_8u(const uint8_t* pSrc1, const uint8_t* pSrc2, int len, int* pResult) {
    if (!pSrc1 || !pSrc2 || !pResult) return zunStsNullPtr;
    (void)len;
    return zunStsNotImplemented;
}

ZunStatus zunsEqual_8u(const uint8_t* pSrc1, const uint8_t* pSrc2, int len, int* pResult) {
    if (!pSrc1 || !pSrc2 || !pResult) return zunStsNullPtr;
    (void)len;
    return zunStsNotImplemented;
}
