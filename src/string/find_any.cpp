// Byte-set search. Not built yet: every export checks its pointers and reports
// zunStsNotImplemented.
#include "core/base.h"

ZunStatus zunsFindCAny_8u(const uint8_t* pSrc, int srcLen, const uint8_t* pAnyOf, int anyOfLen, int* pIndex) {
    if (!pSrc || !pAnyOf || !pIndex) return zunStsNullPtr;
    (void)srcLen;
    (void)anyOfLen;
    return zunStsNotImplemented;
}

ZunStatus zunsFindRevCAny_8u(const uint8_t* pSrc, int srcLen, const uint8_t* pAnyOf, int anyOfLen, int* pIndex) {
    if (!pSrc || !pAnyOf || !pIndex) return zunStsNullPtr;
    (void)srcLen;
    (void)anyOfLen;
    return zunStsNotImplemented;
}
