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

// Overlapping, d below s, n > 128: upward in 64-byte steps (four loads, then
// four aligned stores; the stores only reach source bytes already loaded).
// Head and tail are loaded first and stored last.
void moveForward(const u8* s, u8* d, size_t n) {
    const Vec head = loadUnaligned(s), tail = loadUnaligned(s + n - 16);
    size_t i = misalignUp(d);
    const size_t end = n - 16;
    for (; i + 64 <= end; i += 64) {
        const Vec a = loadUnaligned(s + i), b = loadUnaligned(s + i + 16);
        const Vec c = loadUnaligned(s + i + 32), e = loadUnaligned(s + i + 48);
        storeAligned(d + i, a); storeAligned(d + i + 16, b);
        storeAligned(d + i + 32, c); storeAligned(d + i + 48, e);
    }
    for (; i < end; i += 16) storeAligned(d + i, loadUnaligned(s + i));
    storeUnaligned(d, head);
    storeUnaligned(d + end, tail);
}

// Overlapping, d above s, n > 128: downward in 64-byte steps from the
// highest 16-byte aligned block that ends before the last byte, while the
// block starts above d (four loads, then four aligned stores; each step reads
// only bytes below what the steps before it wrote). The first 64 and the last
// 16 bytes are loaded first and stored last, covering what the steps leave.
void moveBackward(const u8* s, u8* d, size_t n) {
    const Vec h0 = loadUnaligned(s), h1 = loadUnaligned(s + 16), h2 = loadUnaligned(s + 32), h3 = loadUnaligned(s + 48);
    const Vec tail = loadUnaligned(s + n - 16);
    ptrdiff_t i = ptrdiff_t(n - 65 - misalignDown(d + n - 65));  // d + i is 16-byte aligned
    do {
        const u8* p = s + i;
        u8* q = d + i;
        const Vec e = loadUnaligned(p + 48), c = loadUnaligned(p + 32), b = loadUnaligned(p + 16), a = loadUnaligned(p);
        storeAligned(q + 48, e); storeAligned(q + 32, c); storeAligned(q + 16, b); storeAligned(q, a);
        i -= 64;
    } while (i > 0);
    storeUnaligned(d, h0); storeUnaligned(d + 16, h1); storeUnaligned(d + 32, h2); storeUnaligned(d + 48, h3);
    storeUnaligned(d + n - 16, tail);
}

// Upward overlapping moves longer than this and up to overlapStepsTo take the
// 64-byte steps instead of the string copy.
constexpr size_t overlapStepsFrom = 2048;
constexpr size_t overlapStepsTo = 4608;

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

void moveOverlapping(const u8* s, u8* d, size_t n) {
    // Copy away from the overlap: downward when the source lies below. Upward
    // the string copy is exact too, and as fast as for ranges apart up to 2 KiB
    // and from about 5 KiB (1.6x the 64-byte steps at 64 KiB); in between it
    // slows down over its own source (measured 1.1 to 1.3 times the steps'
    // time at 2.5 to 4 KiB, 8 to 256 bytes apart), so the steps go there.
    if (s < d) moveBackward(s, d, n);
    else if (s > d) {
        if (n > repCopyFrom && (n <= overlapStepsFrom || n > overlapStepsTo)) copyRep<false>(s, d, n);
        else moveForward(s, d, n);
    }
}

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
