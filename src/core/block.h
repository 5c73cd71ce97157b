// Internal block primitives used by the editing operations, trimming, the
// regular-expression compiler and replacement. They return zunStsNullPtr for a
// null pointer and zunStsBadSize for len < 1 (writing nothing); callers rely on
// a zero length doing nothing and ignore the status.
#pragma once

#include "core/base.h"

namespace zun {

// Forward copy of len bytes; the ranges must not overlap.
ZunStatus copyBytes(const u8* pSrc, u8* pDst, int len);
// Copy of len bytes that is correct for any overlap.
ZunStatus moveBytes(const u8* pSrc, u8* pDst, int len);
// Sets len bytes of pDst to value.
ZunStatus fillBytes(u8 value, u8* pDst, int len);

// The kernels behind the wrappers. Copy and fill ask `cache` for the cache
// size (0: none) only for blocks large enough to consider cache-bypassing
// stores; a null `cache` means none. Tests pass synthetic sizes to force
// either store path.
using CacheSizeSource = u32 (*)();
void copyKernel(const u8* pSrc, u8* pDst, size_t len, CacheSizeSource cache);
void fillKernel(u8 value, u8* pDst, size_t len, CacheSizeSource cache);
void moveKernel(const u8* pSrc, u8* pDst, size_t len);

// Plain references the kernels must agree with.
inline void copyBytesScalar(const u8* pSrc, u8* pDst, size_t len) {
    for (size_t i = 0; i < len; ++i) pDst[i] = pSrc[i];
}
inline void moveBytesScalar(const u8* pSrc, u8* pDst, size_t len) {
    if (pSrc < pDst)
        for (size_t i = len; i-- > 0;) pDst[i] = pSrc[i];
    else if (pSrc > pDst)
        for (size_t i = 0; i < len; ++i) pDst[i] = pSrc[i];
}
inline void fillBytesScalar(u8 value, u8* pDst, size_t len) {
    for (size_t i = 0; i < len; ++i) pDst[i] = value;
}

}  // namespace zun
