// Block copy, move and fill. Destination stores are 16-byte aligned after a
// short head; copies of more than 128 KiB and fills of more than 512 KiB may
// bypass the cache when the block is large against the processor's cache, so
// that smaller blocks stay cached for the caller.
#include "core/block.h"

#include "core/cache_size.h"
#include "core/sse.h"

namespace zun {

namespace {

constexpr size_t copyStreamFrom = 131072;  // copy: consider bypassing above this
constexpr size_t fillStreamFrom = 524288;  // fill: consider bypassing above this

// 0 to 15 bytes: 8, then 4, then the last 1 to 3 from the end downward.
inline void copyShort(const u8* s, u8* d, size_t n) {
    size_t i = 0;
    if (n & 8) { store64(d, load64(s)); i = 8; }
    if (n & 4) { store32(d + i, load32(s + i)); i += 4; }
    switch (n & 3) {
    case 3: d[i + 2] = s[i + 2]; [[fallthrough]];
    case 2: d[i + 1] = s[i + 1]; [[fallthrough]];
    case 1: d[i] = s[i]; break;
    default: break;
    }
}

// Brings d to a 16-byte boundary; n must be at least 15.
inline void alignDestination(const u8*& s, u8*& d, size_t& n) {
    const size_t head = misalignUp(d);
    if (head & 1) { d[0] = s[0]; s += 1; d += 1; }
    if (head & 2) { store16(d, load16(s)); s += 2; d += 2; }
    if (head & 4) { store32(d, load32(s)); s += 4; d += 4; }
    if (head & 8) { store64(d, load64(s)); s += 8; d += 8; }
    n -= head;
}

template <bool alignedSource>
inline Vec loadSource(const u8* p) {
    return alignedSource ? loadAligned(p) : loadUnaligned(p);
}

template <bool alignedSource>
inline void copy128(const u8*& s, u8*& d, size_t& n) {
    for (; n >= 128; n -= 128, s += 128, d += 128) {
        const Vec a = loadSource<alignedSource>(s), b = loadSource<alignedSource>(s + 16);
        const Vec c = loadSource<alignedSource>(s + 32), e = loadSource<alignedSource>(s + 48);
        const Vec f = loadSource<alignedSource>(s + 64), g = loadSource<alignedSource>(s + 80);
        const Vec h = loadSource<alignedSource>(s + 96), k = loadSource<alignedSource>(s + 112);
        storeAligned(d, a); storeAligned(d + 16, b); storeAligned(d + 32, c); storeAligned(d + 48, e);
        storeAligned(d + 64, f); storeAligned(d + 80, g); storeAligned(d + 96, h); storeAligned(d + 112, k);
    }
}

template <bool alignedSource>
inline void copyStreaming(const u8*& s, u8*& d, size_t& n) {
    for (; n >= 64; n -= 64, s += 64, d += 64) {
        const Vec a = loadSource<alignedSource>(s), b = loadSource<alignedSource>(s + 16);
        const Vec c = loadSource<alignedSource>(s + 32), e = loadSource<alignedSource>(s + 48);
        storeStreaming(d, a); storeStreaming(d + 16, b); storeStreaming(d + 32, c); storeStreaming(d + 48, e);
    }
    for (; n >= 16; n -= 16, s += 16, d += 16) storeStreaming(d, loadSource<alignedSource>(s));
    storeFence();
}

// 0 to 127 bytes with d aligned: 64, 32, 16 as the length's bits say, then the rest.
inline void copyUnder128(const u8* s, u8* d, size_t n) {
    if (n & 64) {
        const Vec a = loadUnaligned(s), b = loadUnaligned(s + 16), c = loadUnaligned(s + 32), e = loadUnaligned(s + 48);
        storeAligned(d, a); storeAligned(d + 16, b); storeAligned(d + 32, c); storeAligned(d + 48, e);
        s += 64; d += 64;
    }
    if (n & 32) {
        const Vec a = loadUnaligned(s), b = loadUnaligned(s + 16);
        storeAligned(d, a); storeAligned(d + 16, b);
        s += 32; d += 32;
    }
    if (n & 16) {
        storeAligned(d, loadUnaligned(s));
        s += 16; d += 16;
    }
    copyShort(s, d, n & 15);
}

// 0 to 15 bytes of one value: two overlapping stores where they fit.
inline void fillShort(u64 v8, u8* d, size_t n) {
    if (n >= 8) {
        store64(d, v8); store64(d + n - 8, v8);
    } else if (n >= 4) {
        store32(d, u32(v8)); store32(d + n - 4, u32(v8));
    } else {
        switch (n) {
        case 3: d[2] = u8(v8); [[fallthrough]];
        case 2: d[1] = u8(v8); [[fallthrough]];
        case 1: d[0] = u8(v8); break;
        default: break;
        }
    }
}

// Move pieces of 1 to 32 bytes; every piece loads all its bytes before it
// stores any, so a piece never reads what it has just written.
inline void moveUp(const u8*& s, u8*& d, size_t k) {  // one piece, ascending
    switch (k) {
    case 1: d[0] = s[0]; break;
    case 2: store16(d, load16(s)); break;
    case 4: store32(d, load32(s)); break;
    case 8: store64(d, load64(s)); break;
    case 16: storeUnaligned(d, loadUnaligned(s)); break;
    case 32: {
        const Vec a = loadUnaligned(s), b = loadUnaligned(s + 16);
        storeUnaligned(d, a); storeUnaligned(d + 16, b);
        break;
    }
    default: break;
    }
    s += k; d += k;
}
inline void moveDown(const u8*& se, u8*& de, size_t k) {  // one piece ending at se/de
    se -= k; de -= k;
    const u8* s = se;
    u8* d = de;
    moveUp(s, d, k);
}

void moveForward(const u8* s, u8* d, size_t n) {
    if (n >= 64) {
        const size_t head = misalignUp(d);
        for (size_t k = 1; k <= 8; k <<= 1)
            if (head & k) moveUp(s, d, k);
        n -= head;
        if (misalignDown(s) == 0) {
            for (; n >= 64; n -= 64, s += 64, d += 64) {
                const Vec a = loadAligned(s), b = loadAligned(s + 16), c = loadAligned(s + 32), e = loadAligned(s + 48);
                storeAligned(d, a); storeAligned(d + 16, b); storeAligned(d + 32, c); storeAligned(d + 48, e);
            }
        } else {
            for (; n >= 32; n -= 32, s += 32, d += 32) {
                const Vec a = loadUnaligned(s), b = loadUnaligned(s + 16);
                storeAligned(d, a); storeAligned(d + 16, b);
            }
        }
    }
    for (size_t k = 32; k >= 1; k >>= 1)
        if (n & k) moveUp(s, d, k);
}

void moveBackward(const u8* s, u8* d, size_t n) {
    const u8* se = s + n;
    u8* de = d + n;
    if (n >= 64) {
        const size_t tail = misalignDown(de);
        for (size_t k = 1; k <= 8; k <<= 1)
            if (tail & k) moveDown(se, de, k);
        n -= tail;
        if (misalignDown(se) == 0) {
            for (; n >= 64; n -= 64) {
                se -= 64; de -= 64;
                const Vec a = loadAligned(se), b = loadAligned(se + 16), c = loadAligned(se + 32), e = loadAligned(se + 48);
                storeAligned(de + 48, e); storeAligned(de + 32, c); storeAligned(de + 16, b); storeAligned(de, a);
            }
        } else {
            for (; n >= 32; n -= 32) {
                se -= 32; de -= 32;
                const Vec a = loadUnaligned(se), b = loadUnaligned(se + 16);
                storeAligned(de + 16, b); storeAligned(de, a);
            }
        }
    }
    for (size_t k = 32; k >= 1; k >>= 1)
        if (n & k) moveDown(se, de, k);
}

}  // namespace

void copyKernel(const u8* s, u8* d, size_t n, CacheSizeSource cache) {
    if (n < 16) {
        copyShort(s, d, n);
        return;
    }
    alignDestination(s, d, n);
    const bool alignedSource = misalignDown(s) == 0;
    if (n > copyStreamFrom && copyBypassesCache(n, cache ? cache() : 0)) {
        if (alignedSource) copyStreaming<true>(s, d, n);
        else copyStreaming<false>(s, d, n);
        copyShort(s, d, n);
        return;
    }
    if (alignedSource) copy128<true>(s, d, n);
    else copy128<false>(s, d, n);
    copyUnder128(s, d, n);
}

void fillKernel(u8 value, u8* d, size_t n, CacheSizeSource cache) {
    const u64 v8 = u64(value) * 0x0101010101010101ull;
    if (n < 16) {
        fillShort(v8, d, n);
        return;
    }
    const Vec v = broadcastByte(value);
    const size_t head = misalignUp(d);
    if (head & 1) { d[0] = value; d += 1; }
    if (head & 2) { store16(d, u16(v8)); d += 2; }
    if (head & 4) { store32(d, u32(v8)); d += 4; }
    if (head & 8) { store64(d, v8); d += 8; }
    n -= head;
    if (n > fillStreamFrom && fillBypassesCache(n, cache ? cache() : 0)) {
        for (; n >= 64; n -= 64, d += 64) {
            storeStreaming(d, v); storeStreaming(d + 16, v); storeStreaming(d + 32, v); storeStreaming(d + 48, v);
        }
        storeFence();
    } else {
        for (; n >= 64; n -= 64, d += 64) {
            storeAligned(d, v); storeAligned(d + 16, v); storeAligned(d + 32, v); storeAligned(d + 48, v);
        }
    }
    for (; n >= 16; n -= 16, d += 16) storeAligned(d, v);
    fillShort(v8, d, n);
}

void moveKernel(const u8* s, u8* d, size_t n) {
    // Copy away from the overlap: downward when the source lies below.
    if (s < d) moveBackward(s, d, n);
    else if (s > d) moveForward(s, d, n);
}

ZunStatus copyBytes(const u8* pSrc, u8* pDst, int len) {
    if (!pSrc || !pDst) return zunStsNullPtr;
    if (len < 1) return zunStsBadSize;
    copyKernel(pSrc, pDst, size_t(len), cacheSize);
    return zunStsOk;
}

ZunStatus moveBytes(const u8* pSrc, u8* pDst, int len) {
    if (!pSrc || !pDst) return zunStsNullPtr;
    if (len < 1) return zunStsBadSize;
    moveKernel(pSrc, pDst, size_t(len));
    return zunStsOk;
}

ZunStatus fillBytes(u8 value, u8* pDst, int len) {
    if (!pDst) return zunStsNullPtr;
    if (len < 1) return zunStsBadSize;
    fillKernel(value, pDst, size_t(len), cacheSize);
    return zunStsOk;
}

}  // namespace zun
