// Cache-size query over CPUID leaves 0 and 2. It keeps no state: every large
// copy or fill asks again, which costs two CPUID instructions against a block
// of more than 128 KiB.
#include "core/cache_size.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#ifndef ZUNCH_CACHE_VENDOR
#define ZUNCH_CACHE_VENDOR ""
#endif

namespace zun {

const u8 cacheSizeTable[cacheSizeEntries + 1][2] = {
    {0xEC, 0xC3},                                                                          // 24 MiB
    {0xEB, 0x93},                                                                          // 18 MiB
    {0x4D, 0x16},                                                                          // 16 MiB
    {0xEA, 0x34}, {0x4C, 0x34},                                                            // 12 MiB
    {0xE4, 0x15}, {0xDE, 0x15}, {0x4B, 0x15}, {0x47, 0x15},                                // 8 MiB
    {0x4E, 0x33}, {0x4A, 0x33},                                                            // 6 MiB
    {0xE3, 0x14}, {0xDD, 0x14}, {0xD8, 0x14}, {0x49, 0x14}, {0x29, 0x14}, {0x46, 0x14},    // 4 MiB
    {0x48, 0x32},                                                                          // 3 MiB
    {0xE2, 0x13}, {0xDC, 0x13}, {0xD7, 0x13}, {0xD2, 0x13},
    {0x25, 0x13}, {0x7D, 0x13}, {0x85, 0x13}, {0x45, 0x13},                                // 2 MiB
    {0xD6, 0x12}, {0xD1, 0x12}, {0x23, 0x12}, {0x87, 0x12},
    {0x7C, 0x12}, {0x78, 0x12}, {0x84, 0x12}, {0x44, 0x12},                                // 1 MiB
    {0xD0, 0x11}, {0x22, 0x11}, {0x7B, 0x11}, {0x80, 0x11}, {0x86, 0x11},
    {0x3E, 0x11}, {0x7F, 0x11}, {0x83, 0x11}, {0x43, 0x11},                                // 512 KiB
    {0x00, 0x00},
};

static bool vendorMatches(const CpuidRegs& leaf0, const char* vendor) {
    // The identification reads EBX, EDX, ECX as twelve characters.
    const u32 words[3] = {leaf0.ebx, leaf0.edx, leaf0.ecx};
    for (int i = 0; i < 12; ++i) {
        const u8 c = u8(words[i / 4] >> (8 * (i % 4)));
        if (vendor[i] == 0 || u8(vendor[i]) != c) return false;
    }
    return vendor[12] == 0;
}

u32 cacheSizeFromCpuid(CpuidSource cpuid, const char* vendor) {
    // Without a vendor to compare with nothing can match; skip CPUID, which
    // traps to the hypervisor on virtual machines.
    if (!cpuid || !vendor || vendor[0] == 0) return 0;
    CpuidRegs r;
    cpuid(0, &r);
    if (!vendorMatches(r, vendor)) return 0;
    cpuid(2, &r);
    if ((r.eax & 0xFF) != 1) return 0;

    // Byte 0 of EAX is the iteration count, not a descriptor; a register
    // with bit 31 set holds none.
    u8 descriptors[15];
    int count = 0;
    const u32 regs[4] = {r.eax, r.ebx, r.ecx, r.edx};
    for (int k = 0; k < 4; ++k) {
        if (regs[k] & 0x80000000u) continue;
        for (int b = (k == 0 ? 1 : 0); b < 4; ++b) descriptors[count++] = u8(regs[k] >> (8 * b));
    }
    if (count == 0) return 0;

    for (int e = 0; cacheSizeTable[e][0] != 0; ++e)
        for (int i = 0; i < count; ++i)
            if (descriptors[i] == cacheSizeTable[e][0]) return cacheSizeOfPacked(cacheSizeTable[e][1]);
    return 0;
}

void hardwareCpuid(u32 leaf, CpuidRegs* out) {
#if defined(__x86_64__) || defined(__i386__)
    __cpuid(leaf, out->eax, out->ebx, out->ecx, out->edx);
#else
    out->eax = out->ebx = out->ecx = out->edx = 0;
#endif
}

u32 cacheSize() { return cacheSizeFromCpuid(hardwareCpuid, ZUNCH_CACHE_VENDOR); }

}  // namespace zun
