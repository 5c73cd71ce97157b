// UTF-16 to UTF-8. Every unit string converts: a high surrogate followed by a
// low one is one character of four bytes; any other surrogate (lone, reversed,
// or a high one at the end of the source) is a character of its own and
// becomes three bytes, ED A0 80 to ED BF BF. A character is written whole or
// not at all, and may fill the destination exactly.
#include "core/bits.h"
#include "unicode/utf_convert.h"

#include <emmintrin.h>

namespace zun {
namespace {

template <bool BigEndian>
inline u32 unitAt(const u16* p) {
    return BigEndian ? swapUnit(*p) : *p;
}

// Decodes the character at p (at least one unit left before end) and writes
// its bytes if they fit before dend. Returns the units consumed, 0 when the
// character does not fit.
template <bool BigEndian>
inline int putCharacter(const u16* p, const u16* end, u8*& q, u8* dend) {
    const u32 u = unitAt<BigEndian>(p);
    const ptrdiff_t room = dend - q;
    if (u < 0x80) {
        if (room < 1) return 0;
        *q++ = u8(u);
        return 1;
    }
    if (u < 0x800) {
        if (room < 2) return 0;
        q[0] = u8(0xC0 | u >> 6);
        q[1] = u8(0x80 | (u & 0x3F));
        q += 2;
        return 1;
    }
    if (u >= 0xD800 && u <= 0xDBFF && end - p >= 2) {
        const u32 v = unitAt<BigEndian>(p + 1);
        if (v >= 0xDC00 && v <= 0xDFFF) {
            if (room < 4) return 0;
            const u32 c = ((u & 0x3FF) << 10 | (v & 0x3FF)) + 0x10000;
            q[0] = u8(0xF0 | c >> 18);
            q[1] = u8(0x80 | (c >> 12 & 0x3F));
            q[2] = u8(0x80 | (c >> 6 & 0x3F));
            q[3] = u8(0x80 | (c & 0x3F));
            q += 4;
            return 2;
        }
    }
    if (room < 3) return 0;
    q[0] = u8(0xE0 | u >> 12);
    q[1] = u8(0x80 | (u >> 6 & 0x3F));
    q[2] = u8(0x80 | (u & 0x3F));
    q += 3;
    return 1;
}

template <bool BigEndian>
UtfProgress scalarKernel(const u16* src, int srcLen, u8* dst, int dstLen) {
    const u16* p = src;
    const u16* const end = src + srcLen;
    u8* q = dst;
    u8* const dend = dst + dstLen;
    while (p < end) {
        const int n = putCharacter<BigEndian>(p, end, q, dend);
        if (n == 0) break;
        p += n;
    }
    return {int(p - src), int(q - dst)};
}

// The scalar kernel with eight ASCII units per step.
template <bool BigEndian>
UtfProgress fastKernel(const u16* src, int srcLen, u8* dst, int dstLen) {
    const u16* p = src;
    const u16* const end = src + srcLen;
    u8* q = dst;
    u8* const dend = dst + dstLen;
    // Bits that must be clear in an ASCII unit, in memory byte order.
    const __m128i nonAscii = _mm_set1_epi16(int16_t(BigEndian ? 0x80FF : 0xFF80));
    const __m128i zero = _mm_setzero_si128();
    while (p < end) {
        if (end - p >= 8 && dend - q >= 8 && unitAt<BigEndian>(p) < 0x80) {
            __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const u32 ascii = u32(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(x, nonAscii), zero)));
            if (ascii == 0xFFFF) {
                if (BigEndian) x = _mm_srli_epi16(x, 8);
                _mm_storel_epi64(reinterpret_cast<__m128i*>(q), _mm_packus_epi16(x, x));
                p += 8;
                q += 8;
                continue;
            }
            const int n = lowestBit(~ascii) / 2;  // ASCII units before the first other one
            for (int i = 0; i < n; ++i) q[i] = u8(unitAt<BigEndian>(p + i));
            p += n;
            q += n;
        }
        const int n = putCharacter<BigEndian>(p, end, q, dend);
        if (n == 0) break;
        p += n;
    }
    return {int(p - src), int(q - dst)};
}

}  // namespace

UtfProgress utf16ToUtf8Scalar(const u16* src, int srcLen, u8* dst, int dstLen, bool bigEndian) {
    return bigEndian ? scalarKernel<true>(src, srcLen, dst, dstLen) : scalarKernel<false>(src, srcLen, dst, dstLen);
}

UtfProgress utf16ToUtf8(const u16* src, int srcLen, u8* dst, int dstLen, bool bigEndian) {
    return bigEndian ? fastKernel<true>(src, srcLen, dst, dstLen) : fastKernel<false>(src, srcLen, dst, dstLen);
}

}  // namespace zun
