// Small SSE2/SSSE3 helpers shared by the vector kernels. Vectors are 16 bytes;
// nothing here needs more than SSSE3.
#pragma once

#include "core/base.h"

#include <emmintrin.h>
#include <tmmintrin.h>

namespace zun {

using Vec = __m128i;

inline Vec loadAligned(const u8* p) { return _mm_load_si128(reinterpret_cast<const Vec*>(p)); }
inline Vec loadUnaligned(const u8* p) { return _mm_loadu_si128(reinterpret_cast<const Vec*>(p)); }
inline void storeAligned(u8* p, Vec v) { _mm_store_si128(reinterpret_cast<Vec*>(p), v); }
inline void storeUnaligned(u8* p, Vec v) { _mm_storeu_si128(reinterpret_cast<Vec*>(p), v); }
// Cache-bypassing store; p must be 16-byte aligned. Needs a storeFence() before
// the data is handed to anyone else.
inline void storeStreaming(u8* p, Vec v) { _mm_stream_si128(reinterpret_cast<Vec*>(p), v); }
inline void storeFence() { _mm_sfence(); }

// All 16 lanes set to one byte (a shuffle with an all-zero control).
inline Vec broadcastByte(u8 value) { return _mm_shuffle_epi8(_mm_cvtsi32_si128(value), _mm_setzero_si128()); }

// One bit per lane, bit k for lane k, set where the lanes are equal.
inline u32 equalMask(Vec a, Vec b) { return u32(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b))); }
// One bit per lane, bit k set where the top bit of lane k is set.
inline u32 laneMask(Vec v) { return u32(_mm_movemask_epi8(v)); }

// Unaligned scalar loads and stores of 16, 32 and 64 bits; memcpy-free so the
// library needs no runtime.
inline u16 load16(const u8* p) { u16 v; __builtin_memcpy(&v, p, 2); return v; }
inline u32 load32(const u8* p) { u32 v; __builtin_memcpy(&v, p, 4); return v; }
inline u64 load64(const u8* p) { u64 v; __builtin_memcpy(&v, p, 8); return v; }
inline void store16(u8* p, u16 v) { __builtin_memcpy(p, &v, 2); }
inline void store32(u8* p, u32 v) { __builtin_memcpy(p, &v, 4); }
inline void store64(u8* p, u64 v) { __builtin_memcpy(p, &v, 8); }

// Distance from p up to the next 16-byte boundary (0 when aligned).
inline size_t misalignUp(const void* p) { return size_t(-reinterpret_cast<uintptr_t>(p)) & 15; }
// Distance from the previous 16-byte boundary up to p (0 when aligned).
inline size_t misalignDown(const void* p) { return reinterpret_cast<uintptr_t>(p) & 15; }

}  // namespace zun
