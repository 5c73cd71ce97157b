// The lenient UTF-8 decoding rule shared by the converter and the matcher.
//
// A lead byte with n leading one bits (2 to 6) starts an n-byte sequence whose
// continuation bytes are 10xxxxxx. Only the shortest form of a value is valid;
// surrogates and values up to 0x7FFFFFFF are accepted. Anything else (a stray
// continuation byte, 0xFE/0xFF, a bad or missing continuation byte, an overlong
// form) is one character of length 1 whose value is the byte itself, so every
// byte string decodes and the bytes after an invalid lead are decoded afresh.
#pragma once

#include "core/base.h"

namespace zun {

// Value bits kept from the lead byte, by sequence length (index 2..6).
inline constexpr u8 kUtf8LeadBits[7] = {0, 0, 0x1F, 0x0F, 0x07, 0x03, 0x01};
// Largest value of each sequence length (index 1..6); a sequence of length n
// is valid only above the limit of length n-1.
inline constexpr int32_t kUtf8MaxValue[7] = {0, 0x7F, 0x7FF, 0xFFFF, 0x1FFFFF, 0x3FFFFFF, 0x7FFFFFFF};
// Lead-byte marks (index 1..6).
inline constexpr u8 kUtf8LeadMark[7] = {0, 0x00, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};

// Sequence length announced by a lead byte at or above 0xC0 (0 for 0xFE/0xFF).
inline int utf8LeadLength(u8 b) {
    if (b < 0xE0) return 2;
    if (b < 0xF0) return 3;
    if (b < 0xF8) return 4;
    if (b < 0xFC) return 5;
    if (b < 0xFE) return 6;
    return 0;
}

// Decodes the character at p, of which `remaining` (at least 1) bytes may be
// read. Stores its value and returns its length in bytes; never reads past
// p + remaining.
inline int decodeUtf8(const u8* p, int remaining, int32_t* value) {
    const u8 b = p[0];
    if (b < 0x80) {
        *value = b;
        return 1;
    }
    *value = b;
    if (b < 0xC0) return 1;
    const int n = utf8LeadLength(b);
    if (n == 0 || n > remaining) return 1;
    u32 c = b & kUtf8LeadBits[n];
    for (int i = 1; i < n; ++i) {
        const u8 t = p[i];
        if ((t & 0xC0) != 0x80) return 1;
        c = (c << 6) | (t & 0x3F);
    }
    if (c <= u32(kUtf8MaxValue[n - 1])) return 1;
    *value = int32_t(c);
    return n;
}

}  // namespace zun
