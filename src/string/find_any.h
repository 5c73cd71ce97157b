// Byte-set search kernels: index of the first (findAny) or last (findAnyRev)
// byte of pSrc that equals any byte of pAnyOf, or -1. Lengths are 0 or more;
// only pSrc[0..srcLen-1] and pAnyOf[0..anyOfLen-1] are read.
#pragma once

#include "core/base.h"

namespace zun {

int findAny(const u8* pSrc, int srcLen, const u8* pAnyOf, int anyOfLen);
int findAnyRev(const u8* pSrc, int srcLen, const u8* pAnyOf, int anyOfLen);
int findAnyScalar(const u8* pSrc, int srcLen, const u8* pAnyOf, int anyOfLen);
int findAnyRevScalar(const u8* pSrc, int srcLen, const u8* pAnyOf, int anyOfLen);

}  // namespace zun
