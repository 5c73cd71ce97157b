// Internal byte and substring searches shared by the search exports, splitting
// and the regular-expression front end. Each returns the index of the match or
// -1; lengths are 0 or more and every load stays inside the given bytes.
#pragma once

#include "core/base.h"

namespace zun {

int findByte(const u8* pSrc, int srcLen, u8 value);
int findByteRev(const u8* pSrc, int srcLen, u8 value);
int findBytes(const u8* pSrc, int srcLen, const u8* pFind, int findLen);
int findBytesRev(const u8* pSrc, int srcLen, const u8* pFind, int findLen);

}  // namespace zun
