// UTF-16 to UTF-8. Every unit string converts: a high surrogate followed by a
// low one is one character of four bytes; any other surrogate (lone, reversed,
// or a high one at the end of the source) is a character of its own and
// becomes three bytes, ED A0 80 to ED BF BF. A character is written whole or
// not at all, and may fill the destination exactly.
#include "core/bits.h"
#include "unicode/utf_convert.h"

#include <emmintrin.h>
#include <tmmintrin.h>

namespace zun {
namespace {

// For four units each spread over a 32-bit lane as [first, middle, last, 0]
// bytes, the shuffle that keeps the last 1, 2 or 3 bytes of each lane, packed
// in order, and the number of bytes kept. Index: bit i set when unit i is
// 0x80 or more, bit 4 + i when it is 0x800 or more.
struct ByteGather {
    alignas(16) u8 control[256][16];
    u8 length[256];
};
constexpr ByteGather makeByteGather() {
    ByteGather g{};
    for (int index = 0; index < 256; ++index) {
        int out = 0;
        for (int lane = 0; lane < 4; ++lane) {
            const int bytes = 1 + (index >> lane & 1) + (index >> (4 + lane) & 1);
            for (int k = 3 - bytes; k < 3; ++k) g.control[index][out++] = u8(4 * lane + k);
        }
        g.length[index] = u8(out);
        while (out < 16) g.control[index][out++] = 0x80;
    }
    return g;
}
constexpr ByteGather kByteGather = makeByteGather();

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

// Encodes the eight units at p (sixteen when they are all ASCII) when none is
// a surrogate: advances p by 8 or 16 and q by the bytes written, returns true;
// returns false, touching nothing, otherwise. Reads p[0..15]; writes up to 28
// bytes at q, of which the ones past the new q are scratch that later output
// overwrites.
template <bool BigEndian>
inline bool encodeBlock(const u16*& p, u8*& q) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    if (BigEndian) x = _mm_or_si128(_mm_slli_epi16(x, 8), _mm_srli_epi16(x, 8));
    const __m128i zero = _mm_setzero_si128();
    const __m128i high11 = _mm_set1_epi16(int16_t(0xF800));
    const __m128i one = _mm_cmpeq_epi16(_mm_and_si128(x, _mm_set1_epi16(int16_t(0xFF80))), zero);
    if (_mm_movemask_epi8(one) == 0xFFFF) {
        // ASCII: try for sixteen units at once.
        __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8));
        if (BigEndian) y = _mm_or_si128(_mm_slli_epi16(y, 8), _mm_srli_epi16(y, 8));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(y, _mm_set1_epi16(int16_t(0xFF80))), zero)) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(q), _mm_packus_epi16(x, y));
            p += 16;
            q += 16;
            return true;
        }
        _mm_storel_epi64(reinterpret_cast<__m128i*>(q), _mm_packus_epi16(x, x));
        p += 8;
        q += 8;
        return true;
    }
    const __m128i surrogate = _mm_cmpeq_epi16(_mm_and_si128(x, high11), _mm_set1_epi16(int16_t(0xD800)));
    if (_mm_movemask_epi8(surrogate) != 0) return false;
    const __m128i upToTwo = _mm_cmpeq_epi16(_mm_and_si128(x, high11), zero);
    const __m128i low6 = _mm_set1_epi16(0x3F);
    const __m128i cont = _mm_set1_epi16(0x80);
    // The last byte is the unit itself or a continuation of its low six bits;
    // the middle one a two-byte lead or the continuation of the next six bits;
    // the first a three-byte lead.
    const __m128i last = _mm_or_si128(_mm_and_si128(one, x),
                                      _mm_andnot_si128(one, _mm_or_si128(_mm_and_si128(x, low6), cont)));
    const __m128i bits6 = _mm_srli_epi16(x, 6);
    const __m128i middle =
        _mm_or_si128(_mm_and_si128(upToTwo, _mm_or_si128(bits6, _mm_set1_epi16(0xC0))),
                     _mm_andnot_si128(upToTwo, _mm_or_si128(_mm_and_si128(bits6, low6), cont)));
    const __m128i first = _mm_or_si128(_mm_srli_epi16(x, 12), _mm_set1_epi16(0xE0));
    const __m128i firstMiddle = _mm_or_si128(first, _mm_slli_epi16(middle, 8));
    const u32 many = ~u32(_mm_movemask_epi8(_mm_packs_epi16(one, one))) & 0xFF;
    const u32 three = ~u32(_mm_movemask_epi8(_mm_packs_epi16(upToTwo, upToTwo))) & 0xFF;
    const u32 lo = (many & 0x0F) | (three & 0x0F) << 4;
    const u32 hi = many >> 4 | (three >> 4) << 4;
    const __m128i lanesLo = _mm_unpacklo_epi16(firstMiddle, last);
    const __m128i lanesHi = _mm_unpackhi_epi16(firstMiddle, last);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(q),
                     _mm_shuffle_epi8(lanesLo, _mm_load_si128(reinterpret_cast<const __m128i*>(kByteGather.control[lo]))));
    q += kByteGather.length[lo];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(q),
                     _mm_shuffle_epi8(lanesHi, _mm_load_si128(reinterpret_cast<const __m128i*>(kByteGather.control[hi]))));
    q += kByteGather.length[hi];
    p += 8;
    return true;
}

// The scalar kernel with blocks of eight units while there is ample source and
// room, and eight ASCII units per step after that.
//
// A block may leave up to 12 scratch bytes past its output. The block loop
// keeps at least 16 source units (16 more bytes) and 40 bytes of room after
// every block, so the output that follows always covers the scratch: nothing
// is left written past the reported count.
template <bool BigEndian>
UtfProgress fastKernel(const u16* src, int srcLen, u8* dst, int dstLen) {
    const u16* p = src;
    const u16* const end = src + srcLen;
    u8* q = dst;
    u8* const dend = dst + dstLen;
    while (end - p >= 32 && dend - q >= 64) {
        if (encodeBlock<BigEndian>(p, q)) continue;
        // Eight units one character at a time (at most 9 units, 27 bytes:
        // never out of room).
        const u16* const stop = p + 8;
        while (p < stop) p += putCharacter<BigEndian>(p, end, q, dend);
    }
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
