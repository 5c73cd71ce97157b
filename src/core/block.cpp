// Block copy, move and fill: the out-of-line parts of the kernels in
// block.h and the checking wrappers. Copies of more than 128 KiB and fills of
// more than 512 KiB may bypass the cache when the block is large against the
// processor's cache, so that smaller blocks stay cached for the caller;
// otherwise long blocks go through the string instructions.
#include "core/block.h"

#include "core/cache_size.h"
#include "core/sse.h"

namespace zun {

namespace {

// Copies [i, end) of s to d with d + i aligned, 128 bytes per step, then
// whole aligned blocks, with cache-bypassing stores and a fence; returns where
// it stopped (less than 16 bytes before end).
template <bool alignedSource>
size_t copyStreaming(const u8* s, u8* d, size_t i, size_t end) {
    auto get = [](const u8* p) { return alignedSource ? loadAligned(p) : loadUnaligned(p); };
    for (; end - i >= 128; i += 128) {
        const u8* p = s + i;
        const Vec a = get(p), b = get(p + 16), c = get(p + 32), e = get(p + 48);
        const Vec f = get(p + 64), g = get(p + 80), h = get(p + 96), k = get(p + 112);
        u8* q = d + i;
        storeStreaming(q, a); storeStreaming(q + 16, b); storeStreaming(q + 32, c); storeStreaming(q + 48, e);
        storeStreaming(q + 64, f); storeStreaming(q + 80, g); storeStreaming(q + 96, h); storeStreaming(q + 112, k);
    }
    for (; end - i >= 16; i += 16) storeStreaming(d + i, get(s + i));
    storeFence();
    return i;
}

inline void repStosb(u8 value, u8* d, size_t n) {
    __asm__ volatile("rep stosb" : "+D"(d), "+c"(n) : "a"(value) : "memory");
}

}  // namespace

void copyLong(const u8* s, u8* d, size_t n, CacheSizeSource cache) {
    const size_t left = n - misalignUp(d);  // after the unaligned head
    if (left > copyStreamFrom && copyBypassesCache(left, cache ? cache() : 0)) {
        storeUnaligned(d, loadUnaligned(s));
        size_t i = misalignUp(d);
        i = misalignDown(s + i) == 0 ? copyStreaming<true>(s, d, i, n) : copyStreaming<false>(s, d, i, n);
        if (i < n) storeUnaligned(d + n - 16, loadUnaligned(s + n - 16));
        return;
    }
    copyRep<true>(s, d, n);
}

void fillLong(u8 value, u8* d, size_t n, CacheSizeSource cache) {
    const size_t left = n - misalignUp(d);  // after the unaligned head
    if (left > fillStreamFrom && fillBypassesCache(left, cache ? cache() : 0)) {
        const Vec v = broadcastByte(value);
        storeUnaligned(d, v);
        storeUnaligned(d + n - 16, v);
        u8* p = d + misalignUp(d);
        u8* const end = d + n;
        for (; end - p >= 64; p += 64) {
            storeStreaming(p, v); storeStreaming(p + 16, v); storeStreaming(p + 32, v); storeStreaming(p + 48, v);
        }
        for (; end - p >= 16; p += 16) storeStreaming(p, v);
        storeFence();
        return;
    }
    repStosb(value, d, n);
}

void moveOverlapping(const u8* s, u8* d, size_t n) { moveOverlappingNear(s, d, n); }

void copyKernel(const u8* s, u8* d, size_t n, CacheSizeSource cache) { copyInline(s, d, n, cache); }
void fillKernel(u8 value, u8* d, size_t n, CacheSizeSource cache) { fillInline(value, d, n, cache); }
void moveKernel(const u8* s, u8* d, size_t n) { moveInline(s, d, n); }

ZunStatus copyBytes(const u8* pSrc, u8* pDst, int len) {
    if (!pSrc || !pDst) return zunStsNullPtr;
    if (len < 1) return zunStsBadSize;
    copyInline(pSrc, pDst, size_t(len), cacheSize);
    return zunStsOk;
}

ZunStatus moveBytes(const u8* pSrc, u8* pDst, int len) {
    if (!pSrc || !pDst) return zunStsNullPtr;
    if (len < 1) return zunStsBadSize;
    moveInline(pSrc, pDst, size_t(len));
    return zunStsOk;
}

ZunStatus fillBytes(u8 value, u8* pDst, int len) {
    if (!pDst) return zunStsNullPtr;
    if (len < 1) return zunStsBadSize;
    fillInline(value, pDst, size_t(len), cacheSize);
    return zunStsOk;
}

}  // namespace zun
