// String hashes. Not built yet: every export checks its pointers and reports
// zunStsNotImplemented.
#include "core/base.h"

ZunStatus zunsHashMSCS_16u32u(const uint16_t* pSrc, int len, uint32_t* pHash) {
    // The pointers are tested before anything else, so a null pSrc or pHash gives zunStsNullPtr
    // whatever len holds.
    if (!pSrc || !pHash) return zunStsNullPtr;
    (void)len;
    return zunStsNotImplemented;
}

ZunStatus zunsHashMSCS_8u32u(const uint8_t* pSrc, int len, uint32_t* pHash) {
    if (!pSrc || !pHash) return zunStsNullPtr;
    (void)len;
    // Nothing is stored through pHash on this path, so the caller's variable keeps its earlier
    // value and must not be read as a hash.
    return zunStsNotImplemented;
}

ZunStatus zunsHashSJ2_16u32u(const uint16_t* pSrc, int len, uint32_t* pHash) {
    if (!pSrc || !pHash) return zunStsNullPtr;
    (void)len;
    return zunStsNotImplemented;
}

ZunStatus zunsHashSJ2_8u32u(const uint8_t* pSrc, int len, uint32_t* pHash) {
    if (!pSrc || !pHash) return zunStsNullPtr;
    (void)len;
    return zunStsNotImplemented;
}

ZunStatus zunsHash_16u32u(const uint16_t* pSrc, int len, uint32_t* pHash) {
    if (!pSrc || !pHash) return zunStsNullPtr;
    (void)len;
    // With both pointers non-null, len does not affect the status: -1, 0 and 100 all end here.
    return zunStsNotImplemented;
}

ZunStatus zunsHash_8u32u(const uint8_t* pSrc, int len, uint32_t* pHash) {
    if (!pSrc || !pHash) return zunStsNullPtr;
    (void)len;
    return zunStsNotImplemented;
}
