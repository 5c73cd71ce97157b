// Block copy, move and fill. Short blocks go in a few overlapping loads and
// stores (all loads first, which also makes them safe for moves); longer ones
// write an unaligned head and tail and everything between with aligned
// 16-byte stores. Copies of more than 128 KiB and fills of more than 512 KiB
// may bypass the cache when the block is large against the processor's
// cache, so that smaller blocks stay cached for the caller.
#include "core/block.h"

#include "core/cache_size.h"
#include "core/sse.h"

namespace zun {

namespace {

constexpr size_t copyStreamFrom = 131072;  // copy: consider bypassing above this
constexpr size_t fillStreamFrom = 524288;  // fill: consider bypassing above this

// 0 to 16 bytes, every load before any store.
inline void moveUpTo16(const u8* s, u8* d, size_t n) {
    if (n >= 8) {
        const u64 a = load64(s), b = load64(s + n - 8);
        store64(d, a);
        store64(d + n - 8, b);
    } else if (n >= 4) {
        const u32 a = load32(s), b = load32(s + n - 4);
        store32(d, a);
        store32(d + n - 4, b);
    } else if (n > 0) {
        const u8 a = s[0], b = s[n / 2], c = s[n - 1];
        d[0] = a;
        d[n / 2] = b;
        d[n - 1] = c;
    }
}

// 0 to 64 bytes, every load before any store.
inline void moveUpTo64(const u8* s, u8* d, size_t n) {
    if (n <= 16) {
        moveUpTo16(s, d, n);
    } else if (n <= 32) {
        const Vec a = loadUnaligned(s), b = loadUnaligned(s + n - 16);
        storeUnaligned(d, a);
        storeUnaligned(d + n - 16, b);
    } else {
        const Vec a = loadUnaligned(s), b = loadUnaligned(s + 16);
        const Vec c = loadUnaligned(s + n - 32), e = loadUnaligned(s + n - 16);
        storeUnaligned(d, a);
        storeUnaligned(d + 16, b);
        storeUnaligned(d + n - 32, c);
        storeUnaligned(d + n - 16, e);
    }
}

// 65 to 128 bytes: the first and the last 64, overlapping in the middle,
// every load before any store.
inline void moveUpTo128(const u8* s, u8* d, size_t n) {
    if (n <= 64) {
        moveUpTo64(s, d, n);
        return;
    }
    const Vec a = loadUnaligned(s), b = loadUnaligned(s + 16), c = loadUnaligned(s + 32), e = loadUnaligned(s + 48);
    const Vec f = loadUnaligned(s + n - 64), g = loadUnaligned(s + n - 48);
    const Vec h = loadUnaligned(s + n - 32), k = loadUnaligned(s + n - 16);
    storeUnaligned(d, a); storeUnaligned(d + 16, b); storeUnaligned(d + 32, c); storeUnaligned(d + 48, e);
    storeUnaligned(d + n - 64, f); storeUnaligned(d + n - 48, g);
    storeUnaligned(d + n - 32, h); storeUnaligned(d + n - 16, k);
}

// 128 bytes, for copies only (the source is read after the first stores).
inline void copy128Unaligned(const u8* s, u8* d) {
    const Vec a = loadUnaligned(s), b = loadUnaligned(s + 16), c = loadUnaligned(s + 32), e = loadUnaligned(s + 48);
    const Vec f = loadUnaligned(s + 64), g = loadUnaligned(s + 80), h = loadUnaligned(s + 96), k = loadUnaligned(s + 112);
    storeUnaligned(d, a); storeUnaligned(d + 16, b); storeUnaligned(d + 32, c); storeUnaligned(d + 48, e);
    storeUnaligned(d + 64, f); storeUnaligned(d + 80, g); storeUnaligned(d + 96, h); storeUnaligned(d + 112, k);
}

template <bool alignedSource>
inline Vec loadSource(const u8* p) {
    return alignedSource ? loadAligned(p) : loadUnaligned(p);
}

// Copies [i, end) of s to d with d + i aligned, 128 bytes per step, then
// whole aligned blocks; returns where it stopped (less than 16 bytes before
// end). Streaming stores bypass the cache.
template <bool alignedSource, bool streaming>
inline size_t copyAligned(const u8* s, u8* d, size_t i, size_t end) {
    auto put = [](u8* p, Vec v) {
        if (streaming) storeStreaming(p, v);
        else storeAligned(p, v);
    };
    for (; end - i >= 128; i += 128) {
        const u8* p = s + i;
        const Vec a = loadSource<alignedSource>(p), b = loadSource<alignedSource>(p + 16);
        const Vec c = loadSource<alignedSource>(p + 32), e = loadSource<alignedSource>(p + 48);
        const Vec f = loadSource<alignedSource>(p + 64), g = loadSource<alignedSource>(p + 80);
        const Vec h = loadSource<alignedSource>(p + 96), k = loadSource<alignedSource>(p + 112);
        u8* q = d + i;
        put(q, a); put(q + 16, b); put(q + 32, c); put(q + 48, e);
        put(q + 64, f); put(q + 80, g); put(q + 96, h); put(q + 112, k);
    }
    if (end - i >= 64) {
        const u8* p = s + i;
        const Vec a = loadSource<alignedSource>(p), b = loadSource<alignedSource>(p + 16);
        const Vec c = loadSource<alignedSource>(p + 32), e = loadSource<alignedSource>(p + 48);
        u8* q = d + i;
        put(q, a); put(q + 16, b); put(q + 32, c); put(q + 48, e);
        i += 64;
    }
    for (; end - i >= 16; i += 16) put(d + i, loadSource<alignedSource>(s + i));
    if (streaming) storeFence();
    return i;
}

void moveForward(const u8* s, u8* d, size_t n) {  // n > 128; d below s, or apart
    // Head and tail are loaded first and stored last: the aligned steps may
    // overwrite their source bytes when the ranges overlap.
    const Vec head = loadUnaligned(s), tail = loadUnaligned(s + n - 16);
    size_t i = misalignUp(d);
    const size_t end = n - 16;
    if (misalignDown(s + i) == 0) {
        for (; end - i >= 64 && i <= end; i += 64) {
            const Vec a = loadAligned(s + i), b = loadAligned(s + i + 16);
            const Vec c = loadAligned(s + i + 32), e = loadAligned(s + i + 48);
            storeAligned(d + i, a); storeAligned(d + i + 16, b);
            storeAligned(d + i + 32, c); storeAligned(d + i + 48, e);
        }
    } else {
        for (; end - i >= 32 && i <= end; i += 32) {
            const Vec a = loadUnaligned(s + i), b = loadUnaligned(s + i + 16);
            storeAligned(d + i, a); storeAligned(d + i + 16, b);
        }
    }
    for (; i < end; i += 16) storeAligned(d + i, loadUnaligned(s + i));
    storeUnaligned(d, head);
    storeUnaligned(d + end, tail);
}

void moveBackward(const u8* s, u8* d, size_t n) {  // n > 128; d above s
    const Vec head = loadUnaligned(s), tail = loadUnaligned(s + n - 16);
    size_t i = n - misalignDown(d + n);  // aligned end of the aligned part
    if (misalignDown(s + i) == 0) {
        for (; i >= 16 + 64; i -= 64) {
            const u8* p = s + i - 64;
            const Vec a = loadAligned(p), b = loadAligned(p + 16), c = loadAligned(p + 32), e = loadAligned(p + 48);
            u8* q = d + i - 64;
            storeAligned(q + 48, e); storeAligned(q + 32, c); storeAligned(q + 16, b); storeAligned(q, a);
        }
    } else {
        for (; i >= 16 + 32; i -= 32) {
            const u8* p = s + i - 32;
            const Vec a = loadUnaligned(p), b = loadUnaligned(p + 16);
            u8* q = d + i - 32;
            storeAligned(q + 16, b); storeAligned(q, a);
        }
    }
    for (; i > 16; i -= 16) storeAligned(d + i - 16, loadUnaligned(s + i - 16));
    storeUnaligned(d + n - 16, tail);
    storeUnaligned(d, head);
}

// More than 256 bytes: unaligned head, aligned middle, unaligned tail over the
// last 16 bytes. Kept out of line so that short copies need no stack frame.
__attribute__((noinline)) void copyLong(const u8* s, u8* d, size_t n, CacheSizeSource cache) {
    storeUnaligned(d, loadUnaligned(s));
    size_t i = misalignUp(d);
    const bool alignedSource = misalignDown(s + i) == 0;
    const bool streaming = n - i > copyStreamFrom && copyBypassesCache(n - i, cache ? cache() : 0);
    if (streaming) {
        i = alignedSource ? copyAligned<true, true>(s, d, i, n) : copyAligned<false, true>(s, d, i, n);
    } else {
        i = alignedSource ? copyAligned<true, false>(s, d, i, n) : copyAligned<false, false>(s, d, i, n);
    }
    if (i < n) storeUnaligned(d + n - 16, loadUnaligned(s + n - 16));
}

// The kernels' bodies, inlined into both the wrappers and the kernel entry
// points, so that a short block costs one call.
__attribute__((always_inline)) inline void copyBody(const u8* s, u8* d, size_t n, CacheSizeSource cache) {
    if (n <= 128) {
        moveUpTo128(s, d, n);
    } else if (n <= 256) {
        copy128Unaligned(s, d);
        copy128Unaligned(s + n - 128, d + n - 128);
    } else {
        copyLong(s, d, n, cache);
    }
}

__attribute__((always_inline)) inline void fillBody(u8 value, u8* d, size_t n, CacheSizeSource cache) {
    const u64 v8 = u64(value) * 0x0101010101010101ull;
    if (n < 16) {
        if (n >= 8) {
            store64(d, v8); store64(d + n - 8, v8);
        } else if (n >= 4) {
            store32(d, u32(v8)); store32(d + n - 4, u32(v8));
        } else if (n > 0) {
            d[0] = value; d[n / 2] = value; d[n - 1] = value;
        }
        return;
    }
    const Vec v = broadcastByte(value);
    if (n <= 64) {
        storeUnaligned(d, v);
        storeUnaligned(d + n - 16, v);
        if (n > 32) {
            storeUnaligned(d + 16, v);
            storeUnaligned(d + n - 32, v);
        }
        return;
    }
    storeUnaligned(d, v);
    storeUnaligned(d + n - 16, v);
    u8* p = d + misalignUp(d);
    u8* const end = d + n;
    if (size_t(end - p) > fillStreamFrom && fillBypassesCache(size_t(end - p), cache ? cache() : 0)) {
        for (; end - p >= 64; p += 64) {
            storeStreaming(p, v); storeStreaming(p + 16, v); storeStreaming(p + 32, v); storeStreaming(p + 48, v);
        }
        for (; end - p >= 16; p += 16) storeStreaming(p, v);
        storeFence();
        return;
    }
    for (; end - p >= 64; p += 64) {
        storeAligned(p, v); storeAligned(p + 16, v); storeAligned(p + 32, v); storeAligned(p + 48, v);
    }
    for (; end - p >= 16; p += 16) storeAligned(p, v);
}

__attribute__((always_inline)) inline void moveBody(const u8* s, u8* d, size_t n) {
    if (n <= 128) {
        moveUpTo128(s, d, n);  // loads all before storing: any overlap is fine
        return;
    }
    // Ranges apart: a plain copy, without cache-bypassing stores.
    const uintptr_t from = reinterpret_cast<uintptr_t>(s), to = reinterpret_cast<uintptr_t>(d);
    if (from + n <= to || to + n <= from) {
        copyBody(s, d, n, nullptr);
        return;
    }
    // Copy away from the overlap: downward when the source lies below.
    if (s < d) moveBackward(s, d, n);
    else if (s > d) moveForward(s, d, n);
}

}  // namespace

void copyKernel(const u8* s, u8* d, size_t n, CacheSizeSource cache) { copyBody(s, d, n, cache); }
void fillKernel(u8 value, u8* d, size_t n, CacheSizeSource cache) { fillBody(value, d, n, cache); }
void moveKernel(const u8* s, u8* d, size_t n) { moveBody(s, d, n); }

ZunStatus copyBytes(const u8* pSrc, u8* pDst, int len) {
    if (!pSrc || !pDst) return zunStsNullPtr;
    if (len < 1) return zunStsBadSize;
    copyBody(pSrc, pDst, size_t(len), cacheSize);
    return zunStsOk;
}

ZunStatus moveBytes(const u8* pSrc, u8* pDst, int len) {
    if (!pSrc || !pDst) return zunStsNullPtr;
    if (len < 1) return zunStsBadSize;
    moveBody(pSrc, pDst, size_t(len));
    return zunStsOk;
}

ZunStatus fillBytes(u8 value, u8* pDst, int len) {
    if (!pDst) return zunStsNullPtr;
    if (len < 1) return zunStsBadSize;
    fillBody(value, pDst, size_t(len), cacheSize);
    return zunStsOk;
}

}  // namespace zun
