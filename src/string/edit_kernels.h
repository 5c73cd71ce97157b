// Byte replacement kernel behind zunsReplaceC_8u, beside its plain loop.
// pDst may equal pSrc; other overlaps are not supported.
#pragma once

#include "core/base.h"

namespace zun {

void replaceByte(const u8* pSrc, u8* pDst, int len, u8 oldVal, u8 newVal);
void replaceByteScalar(const u8* pSrc, u8* pDst, int len, u8 oldVal, u8 newVal);

}  // namespace zun
