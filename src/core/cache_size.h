// Size of the processor's largest listed cache, from its CPUID leaf-2
// descriptors. The copy and fill kernels use it only to decide when a block is
// large enough that cache-bypassing stores pay off; results never depend on it.
#pragma once

#include "core/base.h"

namespace zun {

struct CpuidRegs {
    u32 eax, ebx, ecx, edx;
};

// Source of CPUID results: the processor itself, or a synthetic one in tests.
using CpuidSource = void (*)(u32 leaf, CpuidRegs* out);

// Descriptor byte and packed size (high nibble m, low nibble e: m << (e + 18)
// bytes), largest cache first, ended by a zero descriptor.
inline constexpr int cacheSizeEntries = 43;
extern const u8 cacheSizeTable[cacheSizeEntries + 1][2];

// Size in bytes that one table entry stands for.
inline u32 cacheSizeOfPacked(u8 packed) { return u32(packed >> 4) << ((packed & 15) + 18); }

// Cache size in bytes, or 0 for "no size": the vendor identification of leaf 0
// must equal `vendor` (12 characters; anything else never matches), leaf 2 must
// report one iteration, and one of its descriptors must be listed.
u32 cacheSizeFromCpuid(CpuidSource cpuid, const char* vendor);

// The query on this processor with the vendor chosen at build time.
u32 cacheSize();

// The processor's own CPUID.
void hardwareCpuid(u32 leaf, CpuidRegs* out);

// Store-path decisions of the copy and fill kernels for `remaining` bytes with
// a queried cache size (0: no size).
inline bool copyBypassesCache(size_t remaining, u32 cache) { return cache != 0 && remaining > cache / 2; }
inline bool fillBypassesCache(size_t remaining, u32 cache) { return cache != 0 && remaining >= cache; }

}  // namespace zun
