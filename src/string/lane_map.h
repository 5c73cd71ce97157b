// Runs a 16-lane byte map over len bytes from src to dst (dst may equal src).
//
// The map must be idempotent (mapping a mapped byte again changes nothing):
// the head block, the last block and the short tail pieces overlap bytes that
// were already done, and when dst equals src those bytes are read back mapped.
// Stores are aligned after one unaligned head block; nothing outside
// src[0..len-1] and dst[0..len-1] is read or written.
#pragma once

#include "core/base.h"

#include <emmintrin.h>

namespace zun {

template <class Map>
void mapLanes(const Map& map, const u8* src, u8* dst, int len) {
    using V = __m128i;
    if (len >= 16) {
        const u8* const srcLast = src + len - 16;
        u8* const dstLast = dst + len - 16;
        if (uintptr_t mis = reinterpret_cast<uintptr_t>(dst) & 15) {
            _mm_storeu_si128(reinterpret_cast<V*>(dst), map(_mm_loadu_si128(reinterpret_cast<const V*>(src))));
            int skip = 16 - int(mis);
            src += skip;
            dst += skip;
            len -= skip;
        }
        while (len >= 128) {
            V v[8];
            for (int k = 0; k < 8; ++k) v[k] = map(_mm_loadu_si128(reinterpret_cast<const V*>(src + 16 * k)));
            for (int k = 0; k < 8; ++k) _mm_store_si128(reinterpret_cast<V*>(dst + 16 * k), v[k]);
            src += 128;
            dst += 128;
            len -= 128;
        }
        while (len >= 16) {
            _mm_store_si128(reinterpret_cast<V*>(dst), map(_mm_loadu_si128(reinterpret_cast<const V*>(src))));
            src += 16;
            dst += 16;
            len -= 16;
        }
        if (len > 0)
            _mm_storeu_si128(reinterpret_cast<V*>(dstLast), map(_mm_loadu_si128(reinterpret_cast<const V*>(srcLast))));
        return;
    }
    if (len >= 8) {
        // 8 to 15 bytes: the first and the last 8 (overlapping).
        V head = map(_mm_loadl_epi64(reinterpret_cast<const V*>(src)));
        V tail = map(_mm_loadl_epi64(reinterpret_cast<const V*>(src + len - 8)));
        _mm_storel_epi64(reinterpret_cast<V*>(dst), head);
        _mm_storel_epi64(reinterpret_cast<V*>(dst + len - 8), tail);
        return;
    }
    if (len >= 4) {
        u32 a, b;
        __builtin_memcpy(&a, src, 4);
        __builtin_memcpy(&b, src + len - 4, 4);
        a = u32(_mm_cvtsi128_si32(map(_mm_cvtsi32_si128(int(a)))));
        b = u32(_mm_cvtsi128_si32(map(_mm_cvtsi32_si128(int(b)))));
        __builtin_memcpy(dst, &a, 4);
        __builtin_memcpy(dst + len - 4, &b, 4);
        return;
    }
    if (len > 0) {
        // One to three bytes, mapped together and stored one by one.
        u32 w = src[0];
        if (len > 1) w |= u32(src[1]) << 8;
        if (len > 2) w |= u32(src[2]) << 16;
        w = u32(_mm_cvtsi128_si32(map(_mm_cvtsi32_si128(int(w)))));
        dst[0] = u8(w);
        if (len > 1) dst[1] = u8(w >> 8);
        if (len > 2) dst[2] = u8(w >> 16);
    }
}

}  // namespace zun
