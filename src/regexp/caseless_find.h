// Caseless literal search by the ASCII rule of the matcher: an ASCII letter
// equals itself and its other case, every other byte only itself. Vector
// compares both cases of the literal's first and last byte at once and checks
// only the positions where both agree.
#pragma once

#include "core/base.h"

namespace zun {

// First / last index at which lit[0..n) occurs caselessly in p[0..len), or -1.
int regexpFindCaseless(const u8* p, int len, const u8* lit, int n);
int regexpFindCaselessRev(const u8* p, int len, const u8* lit, int n);

}  // namespace zun
