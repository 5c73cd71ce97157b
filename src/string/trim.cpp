// Trimming: the result is always one contiguous slice of the source, written
// to the start of the destination with its length. The scans stop at the
// first kept byte from each end, so the cost follows the number of removed
// bytes; the slice itself is moved with the block primitives.
#include "core/base.h"
#include "core/bits.h"
#include "core/block.h"
#include "string/byte_set.h"

namespace zun {
namespace {

inline u64 load64(const u8* p) {
    u64 v;
    __builtin_memcpy(&v, p, 8);
    return v;
}

// Index of the first byte different from odd, or len.
int firstOther(const u8* p, int len, u8 odd) {
    int i = 0;
    if (len >= 16) {
        const u64 word = 0x0101010101010101ull * odd;
        for (; i + 8 <= len; i += 8)
            if (u64 x = load64(p + i) ^ word) return i + (lowestBit64(x) >> 3);
    }
    for (; i < len; ++i)
        if (p[i] != odd) return i;
    return len;
}

// Index of the last byte different from odd, or -1.
int lastOther(const u8* p, int len, u8 odd) {
    int end = len;
    if (len >= 16) {
        const u64 word = 0x0101010101010101ull * odd;
        for (; end >= 8; end -= 8)
            if (u64 x = load64(p + end - 8) ^ word) return end - 8 + (highestBit64(x) >> 3);
    }
    for (int i = end - 1; i >= 0; --i)
        if (p[i] != odd) return i;
    return -1;
}

// The slice [first, first + length) of a single-byte trim; length 0 when every byte is odd.
struct Slice {
    int first, length;
};

Slice trimSlice(const u8* p, int len, u8 odd) {
    int first = firstOther(p, len, odd);
    if (first == len) return {0, 0};
    int last = first + lastOther(p + first, len - first, odd);
    return {first, last - first + 1};
}

enum class Ends { Both, Start, End };

// Set trims. Starts keep at most 56 set bytes in 8-byte pieces, the others 131.
ZunStatus trimSet(const u8* pSrc, int srcLen, const u8* pTrim, int trimLen, u8* pDst, int* pDstLen, Ends ends) {
    if (!pSrc || !pDst || !pTrim || !pDstLen) return zunStsNullPtr;
    if (srcLen < 0 || trimLen < 0) return zunStsBadLength;
    const ByteSet set(pTrim, trimLen, ends == Ends::Start ? 56 : 131);
    int first = 0, end = srcLen;
    if (ends != Ends::End)
        while (first < end && set.contains(pSrc[first])) ++first;
    if (ends != Ends::Start)
        while (end > first && set.contains(pSrc[end - 1])) --end;
    copyBytes(pSrc + first, pDst, end - first);
    *pDstLen = end - first;
    return zunStsOk;
}

}  // namespace
}  // namespace zun

ZunStatus zunsTrimC_8u_I(uint8_t* pSrcDst, int* pSrcDstLen, uint8_t odd) {
    if (!pSrcDst || !pSrcDstLen) return zunStsNullPtr;
    if (*pSrcDstLen < 0) return zunStsBadLength;
    zun::Slice s = zun::trimSlice(pSrcDst, *pSrcDstLen, odd);
    // The slice only ever moves down, so an overlapping move is safe.
    if (s.first > 0) zun::moveBytes(pSrcDst + s.first, pSrcDst, s.length);
    *pSrcDstLen = s.length;
    return zunStsOk;
}

ZunStatus zunsTrimC_8u(const uint8_t* pSrc, int srcLen, uint8_t odd, uint8_t* pDst, int* pDstLen) {
    if (!pSrc || !pDst || !pDstLen) return zunStsNullPtr;
    if (srcLen < 0) return zunStsBadLength;
    if (pDst == pSrc) {
        *pDstLen = srcLen;
        return zunsTrimC_8u_I(pDst, pDstLen, odd);
    }
    zun::Slice s = zun::trimSlice(pSrc, srcLen, odd);
    zun::copyBytes(pSrc + s.first, pDst, s.length);
    *pDstLen = s.length;
    return zunStsOk;
}

ZunStatus zunsTrimCAny_8u(const uint8_t* pSrc, int srcLen, const uint8_t* pTrim, int trimLen, uint8_t* pDst,
                          int* pDstLen) {
    return zun::trimSet(pSrc, srcLen, pTrim, trimLen, pDst, pDstLen, zun::Ends::Both);
}

ZunStatus zunsTrimStartCAny_8u(const uint8_t* pSrc, int srcLen, const uint8_t* pTrim, int trimLen, uint8_t* pDst,
                               int* pDstLen) {
    return zun::trimSet(pSrc, srcLen, pTrim, trimLen, pDst, pDstLen, zun::Ends::Start);
}

ZunStatus zunsTrimEndCAny_8u(const uint8_t* pSrc, int srcLen, const uint8_t* pTrim, int trimLen, uint8_t* pDst,
                             int* pDstLen) {
    return zun::trimSet(pSrc, srcLen, pTrim, trimLen, pDst, pDstLen, zun::Ends::End);
}
