// Membership test of one byte against a small byte set given as an array,
// used by the set trims. The set is loaded once, in the form of its size
// class, and each candidate is broadcast and compared with all its lanes.
// Repeated bytes are harmless: a lane that repeats a member is a member.
// No form reads outside pSet[0..setLen-1].
#pragma once

#include "core/base.h"

#include <emmintrin.h>

namespace zun {

class ByteSet {
public:
    // Sets above pieceLimit bytes are compared in 16-byte pieces, smaller
    // ones above 16 bytes in 8-byte pieces.
    ByteSet(const u8* pSet, int setLen, int pieceLimit) : set_(pSet), len_(setLen) {
        if (setLen == 0) {
            kind_ = Kind::Empty;
        } else if (setLen == 1) {
            kind_ = Kind::One;
        } else if (setLen <= 4) {
            kind_ = Kind::Lanes;
            u32 w = u32(pSet[0]) | u32(pSet[1]) << 8 | u32(pSet[setLen - 2]) << 16 | u32(pSet[setLen - 1]) << 24;
            lanes_ = _mm_cvtsi32_si128(int(w));
            laneMask_ = 0xF;
        } else if (setLen <= 8) {
            kind_ = Kind::Lanes;
            u32 a, b;
            __builtin_memcpy(&a, pSet, 4);
            __builtin_memcpy(&b, pSet + setLen - 4, 4);
            lanes_ = _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(a)), _mm_cvtsi32_si128(int(b)));
            laneMask_ = 0xFF;
        } else if (setLen <= 16) {
            kind_ = Kind::Lanes;
            lanes_ = _mm_unpacklo_epi64(load8(pSet), load8(pSet + setLen - 8));
            laneMask_ = 0xFFFF;
        } else if (setLen <= pieceLimit) {
            kind_ = Kind::Pieces8;
        } else {
            kind_ = Kind::Pieces16;
        }
    }

    bool contains(u8 c) const {
        switch (kind_) {
        case Kind::Empty: return false;
        case Kind::One: return c == set_[0];
        case Kind::Lanes: return (u32(_mm_movemask_epi8(_mm_cmpeq_epi8(lanes_, _mm_set1_epi8(char(c))))) & laneMask_) != 0;
        case Kind::Pieces8: {
            const __m128i b = _mm_set1_epi8(char(c));
            __m128i m = _mm_cmpeq_epi8(load8(set_ + len_ - 8), b);
            for (int k = 0; k + 8 < len_; k += 8) m = _mm_or_si128(m, _mm_cmpeq_epi8(load8(set_ + k), b));
            return (_mm_movemask_epi8(m) & 0xFF) != 0;
        }
        case Kind::Pieces16: {
            const __m128i b = _mm_set1_epi8(char(c));
            __m128i m = _mm_cmpeq_epi8(loadVector(set_ + len_ - 16), b);
            for (int k = 0; k + 16 < len_; k += 16) m = _mm_or_si128(m, _mm_cmpeq_epi8(loadVector(set_ + k), b));
            return _mm_movemask_epi8(m) != 0;
        }
        }
        return false;
    }

private:
    enum class Kind { Empty, One, Lanes, Pieces8, Pieces16 };
    static __m128i load8(const u8* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }
    static __m128i loadVector(const u8* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

    const u8* set_;
    int len_;
    Kind kind_;
    __m128i lanes_ = _mm_setzero_si128();
    u32 laneMask_ = 0;
};

}  // namespace zun
