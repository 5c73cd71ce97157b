// UTF-8 to UTF-16. Every byte string converts: a sequence the decoding rule
// rejects becomes one unit per byte (U+0080 to U+00FF), decoded values above
// 0xFFFF become a surrogate pair (keeping the low 20 bits of value - 0x10000,
// so values above 0x10FFFF wrap), and surrogate values pass as single units.
// A character is written whole or not at all.
#include "core/bits.h"
#include "unicode/utf8.h"
#include "unicode/utf_convert.h"

#include <emmintrin.h>
#include <tmmintrin.h>

namespace zun {
namespace {

// Shuffle controls that gather the 16-bit lanes named by an 8-bit mask to the
// front of a vector, in order; the rest of the vector is zeroed.
struct UnitGather {
    alignas(16) u8 control[256][16];
};
constexpr UnitGather makeUnitGather() {
    UnitGather g{};
    for (int mask = 0; mask < 256; ++mask) {
        int out = 0;
        for (int lane = 0; lane < 8; ++lane) {
            if (!(mask >> lane & 1)) continue;
            g.control[mask][out++] = u8(2 * lane);
            g.control[mask][out++] = u8(2 * lane + 1);
        }
        while (out < 16) g.control[mask][out++] = 0x80;
    }
    return g;
}
constexpr UnitGather kUnitGather = makeUnitGather();

inline int bitsIn8(u32 m) {
    m = m - (m >> 1 & 0x55);
    m = (m & 0x33) + (m >> 2 & 0x33);
    return int((m + (m >> 4)) & 0x0F);
}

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

// Decodes the sixteen bytes at p when they hold only characters of one to
// three bytes in their shortest form, the last of which may run up to two bytes
// past the window. Writes one unit per character, advances p and q and returns
// true; returns false, touching nothing, for anything the block rule does not
// cover (longer or invalid sequences), which the caller decodes one at a time.
// Reads p[0..31]; writes up to 16 units at q, of which the ones past the new q
// are scratch that later output overwrites.
template <bool BigEndian>
inline bool decodeBlock(const u8*& p, u16*& q) {
    const __m128i x0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const u32 high = u32(_mm_movemask_epi8(x0));
    if (high == 0) {
        storeAscii16<BigEndian>(q, x0);
        p += 16;
        q += 16;
        return true;
    }
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    // Signed byte compares: 0x80..0xBF are the continuation bytes, 0xC0 and up
    // leads, 0xE0 and up three-byte leads, 0xF0 and up not handled here.
    const __m128i minLead = _mm_set1_epi8(int8_t(0xC0));
    const u32 cont = u32(_mm_movemask_epi8(_mm_cmplt_epi8(x0, minLead))) |
                     u32(_mm_movemask_epi8(_mm_cmplt_epi8(next, minLead))) << 16;
    // (ASCII bytes are positive and pass the "greater" tests, hence the mask.)
    const u32 lead = u32(_mm_movemask_epi8(_mm_cmpgt_epi8(x0, _mm_set1_epi8(int8_t(0xBF))))) & high;
    const u32 lead3 = u32(_mm_movemask_epi8(_mm_cmpgt_epi8(x0, _mm_set1_epi8(int8_t(0xDF))))) & high;
    const u32 lead4 = u32(_mm_movemask_epi8(_mm_cmpgt_epi8(x0, _mm_set1_epi8(int8_t(0xEF))))) & high;
    // Where continuation bytes must be: one after every lead, two after a
    // three-byte lead. Within the window they must be exactly there; past it
    // only the ones the last characters need are looked at.
    const u32 expected = lead << 1 | lead3 << 2;
    if (lead4 != 0 || (cont & 0xFFFF) != (expected & 0xFFFF) || (expected >> 16 & ~(cont >> 16)) != 0) return false;
    const __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
    const __m128i x2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2));
    // Overlong forms: the leads C0 and C1, and E0 before 80..9F.
    const __m128i overlong2 = _mm_cmpeq_epi8(_mm_and_si128(x0, _mm_set1_epi8(int8_t(0xFE))), minLead);
    const __m128i overlong3 = _mm_and_si128(_mm_cmpeq_epi8(x0, _mm_set1_epi8(int8_t(0xE0))),
                                            _mm_cmplt_epi8(x1, _mm_set1_epi8(int8_t(0xA0))));
    if (_mm_movemask_epi8(_mm_or_si128(overlong2, overlong3)) != 0) return false;

    const __m128i zero = _mm_setzero_si128();
    const __m128i low6 = _mm_set1_epi16(0x3F);
    const __m128i above7F = _mm_set1_epi16(0x7F);
    const __m128i aboveDF = _mm_set1_epi16(0xDF);
    u32 starts = ~cont & 0xFFFF;
    for (int half = 0; half < 2; ++half) {
        const __m128i b0 = half ? _mm_unpackhi_epi8(x0, zero) : _mm_unpacklo_epi8(x0, zero);
        const __m128i b1 = _mm_and_si128(half ? _mm_unpackhi_epi8(x1, zero) : _mm_unpacklo_epi8(x1, zero), low6);
        const __m128i b2 = _mm_and_si128(half ? _mm_unpackhi_epi8(x2, zero) : _mm_unpacklo_epi8(x2, zero), low6);
        const __m128i two = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(b0, _mm_set1_epi16(0x1F)), 6), b1);
        // The shift by 12 keeps exactly the four value bits of a three-byte lead.
        const __m128i three = _mm_or_si128(_mm_slli_epi16(b0, 12), _mm_or_si128(_mm_slli_epi16(b1, 6), b2));
        const __m128i isMulti = _mm_cmpgt_epi16(b0, above7F);
        const __m128i isThree = _mm_cmpgt_epi16(b0, aboveDF);
        __m128i v = _mm_or_si128(_mm_andnot_si128(isMulti, b0),
                                 _mm_and_si128(isMulti, _mm_or_si128(_mm_andnot_si128(isThree, two),
                                                                     _mm_and_si128(isThree, three))));
        if (BigEndian) v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
        const u32 keep = starts & 0xFF;
        const __m128i control = _mm_load_si128(reinterpret_cast<const __m128i*>(kUnitGather.control[keep]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(q), _mm_shuffle_epi8(v, control));
        q += bitsIn8(keep);
        starts >>= 8;
    }
    p += 16 + int(expected >> 16 & 1) + int(expected >> 17 & 1);
    return true;
}

// The scalar kernel with shortcuts: blocks of sixteen bytes while there is
// ample source and room, then inline paths for ASCII and well-formed two- and
// three-byte sequences. Anything else (invalid, cut-off, four bytes and longer)
// goes through the shared decoder, so every result and stopping point is the
// scalar kernel's.
//
// A block may leave up to 8 scratch units past its output. The block loop keeps
// at least 46 source bytes (15 more units) and 16 units of room after every
// block, so the output that follows always covers the scratch: nothing is left
// written past the reported count.
template <bool BigEndian>
UtfProgress fastKernel(const u8* src, int srcLen, u16* dst, int dstLen) {
    const u8* p = src;
    const u8* const end = src + srcLen;
    u16* q = dst;
    u16* const dend = dst + dstLen;
    while (end - p >= 64 && dend - q >= 32) {
        if (decodeBlock<BigEndian>(p, q)) continue;
        // One window's worth one character at a time. It takes at most 21
        // bytes and so gives at most 21 units: it never runs out of room.
        const u8* const stop = p + 16;
        while (p < stop) {
            int32_t c;
            const int n = decodeUtf8(p, int(end - p), &c);
            putCharacter<BigEndian>(u32(c), q, dend);
            p += n;
        }
    }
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
