// UTF-8 to UTF-16. Every byte string converts: a sequence the decoding rule
// rejects becomes one unit per byte (U+0080 to U+00FF), decoded values above
// 0xFFFF become a surrogate pair (keeping the low 20 bits of value - 0x10000,
// so values above 0x10FFFF wrap), and surrogate values pass as single units.
// A character is written whole or not at all.
#include "core/bits.h"
#include "unicode/utf8.h"
#include "unicode/utf_convert.h"

#include <emmintrin.h>

namespace zun {
namespace {

template <bool BigEndian>
inline u16 unitOf(u32 c) {
    return BigEndian ? swapUnit(u16(c)) : u16(c);
}

// Writes the units of c if they fit before dend; false when they do not.
template <bool BigEndian>
inline bool putCharacter(u32 c, u16*& q, u16* dend) {
    if (c <= 0xFFFF) {
        *q++ = unitOf<BigEndian>(c);
        return true;
    }
    if (dend - q < 2) return false;
    const u32 v = c - 0x10000;
    q[0] = unitOf<BigEndian>(0xD800 + (v >> 10 & 0x3FF));
    q[1] = unitOf<BigEndian>(0xDC00 + (v & 0x3FF));
    q += 2;
    return true;
}

template <bool BigEndian>
UtfProgress scalarKernel(const u8* src, int srcLen, u16* dst, int dstLen) {
    const u8* p = src;
    const u8* const end = src + srcLen;
    u16* q = dst;
    u16* const dend = dst + dstLen;
    while (p < end && q < dend) {
        int32_t c;
        const int n = decodeUtf8(p, int(end - p), &c);
        if (!putCharacter<BigEndian>(u32(c), q, dend)) break;
        p += n;
    }
    return {int(p - src), int(q - dst)};
}

// Sixteen ASCII bytes to sixteen units; a big-endian unit carries the byte high.
template <bool BigEndian>
inline void storeAscii16(u16* q, __m128i x) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = BigEndian ? _mm_unpacklo_epi8(zero, x) : _mm_unpacklo_epi8(x, zero);
    const __m128i hi = BigEndian ? _mm_unpackhi_epi8(zero, x) : _mm_unpackhi_epi8(x, zero);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(q), lo);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(q + 8), hi);
}

// The scalar kernel with shortcuts: sixteen ASCII bytes per step, and inline
// paths for well-formed two- and three-byte sequences. Anything else (invalid,
// cut-off, four bytes and longer) goes through the shared decoder, so every
// result and stopping point is the scalar kernel's.
template <bool BigEndian>
UtfProgress fastKernel(const u8* src, int srcLen, u16* dst, int dstLen) {
    const u8* p = src;
    const u8* const end = src + srcLen;
    u16* q = dst;
    u16* const dend = dst + dstLen;
    while (p < end && q < dend) {
        const u32 b = *p;
        if (b < 0x80) {
            if (end - p >= 16 && dend - q >= 16) {
                const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
                const u32 high = u32(_mm_movemask_epi8(x));
                if (high == 0) {
                    storeAscii16<BigEndian>(q, x);
                    p += 16;
                    q += 16;
                    continue;
                }
                // Only the ASCII prefix is written: nothing lands past what is reported.
                const int ascii = lowestBit(high);
                for (int i = 0; i < ascii; ++i) q[i] = unitOf<BigEndian>(p[i]);
                p += ascii;
                q += ascii;
                continue;
            }
            *q++ = unitOf<BigEndian>(b);
            ++p;
            continue;
        }
        const ptrdiff_t left = end - p;
        if (b >= 0xC2 && b < 0xE0 && left >= 2 && (p[1] & 0xC0) == 0x80) {
            *q++ = unitOf<BigEndian>((b & 0x1F) << 6 | (p[1] & 0x3F));
            p += 2;
            continue;
        }
        if ((b & 0xF0) == 0xE0 && left >= 3 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
            const u32 c = (b & 0x0F) << 12 | u32(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
            if (c > 0x7FF) {
                *q++ = unitOf<BigEndian>(c);
                p += 3;
                continue;
            }
        }
        int32_t c;
        const int n = decodeUtf8(p, int(left), &c);
        if (!putCharacter<BigEndian>(u32(c), q, dend)) break;
        p += n;
    }
    return {int(p - src), int(q - dst)};
}

}  // namespace

UtfProgress utf8ToUtf16Scalar(const u8* src, int srcLen, u16* dst, int dstLen, bool bigEndian) {
    return bigEndian ? scalarKernel<true>(src, srcLen, dst, dstLen) : scalarKernel<false>(src, srcLen, dst, dstLen);
}

UtfProgress utf8ToUtf16(const u8* src, int srcLen, u16* dst, int dstLen, bool bigEndian) {
    return bigEndian ? fastKernel<true>(src, srcLen, dst, dstLen) : fastKernel<false>(src, srcLen, dst, dstLen);
}

}  // namespace zun
