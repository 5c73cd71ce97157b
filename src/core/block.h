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

}  // namespace zun
