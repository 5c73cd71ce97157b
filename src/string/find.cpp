// Substring and byte search.
#include "string/find.h"

namespace zun {

int findByte(const u8* pSrc, int srcLen, u8 value) {
    for (int i = 0; i < srcLen; ++i)
        if (pSrc[i] == value) return i;
    return -1;
}

int findByteRev(const u8* pSrc, int srcLen, u8 value) {
    for (int i = srcLen; i-- > 0;)
        if (pSrc[i] == value) return i;
    return -1;
}

static bool sameBytes(const u8* a, const u8* b, int n) {
    for (int i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

int findBytes(const u8* pSrc, int srcLen, const u8* pFind, int findLen) {
    if (findLen == 0) return 0;
    for (int i = 0; i + findLen <= srcLen; ++i)
        if (sameBytes(pSrc + i, pFind, findLen)) return i;
    return -1;
}

int findBytesRev(const u8* pSrc, int srcLen, const u8* pFind, int findLen) {
    if (findLen == 0) return srcLen;
    for (int i = srcLen - findLen; i >= 0; --i)
        if (sameBytes(pSrc + i, pFind, findLen)) return i;
    return -1;
}

}  // namespace zun

using namespace zun;

ZunStatus zunsFind_8u(const u8* pSrc, int srcLen, const u8* pFind, int findLen, int* pIndex) {
    if (!pSrc || !pFind || !pIndex) return zunStsNullPtr;
    if (srcLen < 0 || findLen < 0) return zunStsBadLength;
    *pIndex = findBytes(pSrc, srcLen, pFind, findLen);
    return zunStsOk;
}

ZunStatus zunsFindRev_8u(const u8* pSrc, int srcLen, const u8* pFind, int findLen, int* pIndex) {
    if (!pSrc || !pFind || !pIndex) return zunStsNullPtr;
    if (srcLen < 0 || findLen < 0) return zunStsBadLength;
    *pIndex = findBytesRev(pSrc, srcLen, pFind, findLen);
    return zunStsOk;
}

ZunStatus zunsFindC_8u(const u8* pSrc, int srcLen, u8 value, int* pIndex) {
    if (!pSrc || !pIndex) return zunStsNullPtr;
    if (srcLen < 0) return zunStsBadLength;
    *pIndex = findByte(pSrc, srcLen, value);
    return zunStsOk;
}

ZunStatus zunsFindRevC_8u(const u8* pSrc, int srcLen, u8 value, int* pIndex) {
    if (!pSrc || !pIndex) return zunStsNullPtr;
    if (srcLen < 0) return zunStsBadLength;
    *pIndex = findByteRev(pSrc, srcLen, value);
    return zunStsOk;
}

ZunStatus zunsFind_Z_8u(const u8* pSrc, const u8* pFind, int* pIndex) {
    if (!pSrc || !pFind || !pIndex) return zunStsNullPtr;
    return zunStsNotImplemented;
}

ZunStatus zunsFindC_Z_8u(const u8* pSrc, u8 value, int* pIndex) {
    if (!pSrc || !pIndex) return zunStsNullPtr;
    (void)value;
    return zunStsNotImplemented;
}
