// Internal byte and substring searches shared by the search exports, splitting
// and the regular-expression front end. Each returns the index of the match or
// -1; lengths are 0 or more and every load stays inside the given bytes. An
// empty needle is never found (-1), as in the exports.
#pragma once

#include "core/base.h"

namespace zun {

int findByte(const u8* pSrc, int srcLen, u8 value);
int findByteRev(const u8* pSrc, int srcLen, u8 value);
int findBytes(const u8* pSrc, int srcLen, const u8* pFind, int findLen);
int findBytesRev(const u8* pSrc, int srcLen, const u8* pFind, int findLen);

// Below this source length findBytes uses the short kernel, whose last
// candidates cost one vector step; from it on the long kernel, whose scan
// loop keeps up better when many candidates pass (the two measured level at
// about 1 KiB of text). Both give the same answers.
inline constexpr int findLongKernelFrom = 1024;
int findBytesShort(const u8* pSrc, int srcLen, const u8* pFind, int findLen);
int findBytesLong(const u8* pSrc, int srcLen, const u8* pFind, int findLen);

// Plain references the kernels must agree with.
inline bool sameBytesScalar(const u8* a, const u8* b, int n) {
    for (int i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}
inline int findBytesScalar(const u8* pSrc, int srcLen, const u8* pFind, int findLen) {
    if (findLen == 0) return -1;
    for (int i = 0; i + findLen <= srcLen; ++i)
        if (sameBytesScalar(pSrc + i, pFind, findLen)) return i;
    return -1;
}
inline int findBytesRevScalar(const u8* pSrc, int srcLen, const u8* pFind, int findLen) {
    if (findLen == 0) return -1;
    for (int i = srcLen - findLen; i >= 0; --i)
        if (sameBytesScalar(pSrc + i, pFind, findLen)) return i;
    return -1;
}

}  // namespace zun
