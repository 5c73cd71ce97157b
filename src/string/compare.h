// Comparison kernels behind the comparison exports, each beside the plain loop
// it must agree with. Lengths are 0 or more; no byte beyond len is read.
#pragma once

#include "core/base.h"

namespace zun {

// Difference of the first differing pair (zero-extended), or 0.
int compareBytes(const u8* a, const u8* b, int len);
int compareBytesScalar(const u8* a, const u8* b, int len);

// 1 when the first len bytes are equal, else 0.
int equalBytes(const u8* a, const u8* b, int len);
int equalBytesScalar(const u8* a, const u8* b, int len);

// As compareBytes after adding delta to every byte from lo to hi; bytes are
// compared after 8-bit wrap-around, the result is the 32-bit difference.
int compareFolded(const u8* a, const u8* b, int len, u8 lo, u8 hi, int delta);
int compareFoldedScalar(const u8* a, const u8* b, int len, u8 lo, u8 hi, int delta);

}  // namespace zun
