// The two range kernels behind the Latin case exports: every byte from lo to
// hi gets delta added, every other byte is kept. The image of the range must
// lie outside it (converting twice equals converting once).
#pragma once

#include "core/base.h"

namespace zun {

void convertRange(const u8* pSrc, u8* pDst, int len, u8 lo, u8 hi, u8 delta);
void convertRangeInPlace(u8* pSrcDst, int len, u8 lo, u8 hi, u8 delta);
void convertRangeScalar(const u8* pSrc, u8* pDst, int len, u8 lo, u8 hi, u8 delta);

}  // namespace zun
