// Digit tests of the pattern and replacement-format readers.
#pragma once

#include "core/base.h"

namespace zun {

inline bool regexpIsDigit(u8 b) { return b >= '0' && b <= '9'; }
inline bool regexpIsOctal(u8 b) { return b >= '0' && b <= '7'; }

// Value of a hex digit, or -1.
inline int regexpHexValue(u8 b) {
    if (b >= '0' && b <= '9') return b - '0';
    if (b >= 'a' && b <= 'f') return b - 'a' + 10;
    if (b >= 'A' && b <= 'F') return b - 'A' + 10;
    return -1;
}

}  // namespace zun
