// Concatenation, insertion, removal and byte replacement. The callers size
// the destinations; the results are assembled with the block kernels, inline
// here (the exports have checked their arguments already), for which a zero
// length copies nothing.
#include "core/base.h"
#include "core/block.h"
#include "core/cache_size.h"
#include "string/edit_kernels.h"
#include "string/lane_map.h"

#include <emmintrin.h>

namespace zun {

// Replaces every lane equal to oldVal by newVal: such a lane XOR
// (oldVal XOR newVal) is newVal. Doing it twice changes nothing more, as the
// lane map requires.
struct ReplaceByte {
    __m128i oldVal, flip;
    ReplaceByte(u8 o, u8 n) : oldVal(_mm_set1_epi8(char(o))), flip(_mm_set1_epi8(char(o ^ n))) {}
    __m128i operator()(__m128i v) const {
        return _mm_xor_si128(v, _mm_and_si128(_mm_cmpeq_epi8(v, oldVal), flip));
    }
};

void replaceByteScalar(const u8* pSrc, u8* pDst, int len, u8 oldVal, u8 newVal) {
    for (int i = 0; i < len; ++i) pDst[i] = pSrc[i] == oldVal ? newVal : pSrc[i];
}

void replaceByte(const u8* pSrc, u8* pDst, int len, u8 oldVal, u8 newVal) {
    mapLanes(ReplaceByte(oldVal, newVal), pSrc, pDst, len);
}

namespace {

__attribute__((always_inline)) inline void copyPart(const u8* s, u8* d, int n) {
    copyInline(s, d, size_t(n), cacheSize);
}
__attribute__((always_inline)) inline void movePart(const u8* s, u8* d, int n) { moveInline(s, d, size_t(n)); }

// Appends the strings of a list, each after delim when withDelim and k > 0.
// An element is checked when it is reached; the earlier ones stay written.
ZunStatus concatList(const u8* const* pSrcArr, const int* srcLenArr, int numSrc, bool withDelim, u8 delim,
                     u8* pDst) {
    if (!pSrcArr || !srcLenArr || !pDst) return zunStsNullPtr;
    if (numSrc < 1) return zunStsBadSize;
    u8* out = pDst;
    for (int k = 0; k < numSrc; ++k) {
        const u8* src = pSrcArr[k];
        int len = srcLenArr[k];
        if (!src) return zunStsNullPtr;
        if (len < 0) return zunStsBadLength;
        if (withDelim && k > 0) *out++ = delim;
        if (src != out) copyPart(src, out, len);  // a string already in place stays
        out += len;
    }
    return zunStsOk;
}

// Pieces of up to shortPiece bytes each go in a few loads and stores with no
// call on the way, so that the exports need no saved registers for them;
// longer ones take these out-of-line paths.
// true when no piece needs more than copyNear.
inline bool nearPieces(int a, int b, int c = 0) {
    return size_t(a) <= copyStreamFrom && size_t(b) <= copyStreamFrom && size_t(c) <= copyStreamFrom;
}
// Pieces above copyStreamFrom: the copies that may bypass the cache.
// They return the export's status, so that the exports reach them by a jump.
__attribute__((noinline)) ZunStatus concatFar(const u8* s1, int len1, const u8* s2, int len2, u8* d) {
    if (s1 != d) copyPart(s1, d, len1);  // appending to s1 in place
    copyPart(s2, d + len1, len2);
    return zunStsOk;
}
__attribute__((noinline)) ZunStatus concatLong(const u8* s1, int len1, const u8* s2, int len2, u8* d) {
    if (!nearPieces(len1, len2)) return concatFar(s1, len1, s2, len2, d);
    if (s1 != d) copyNear(s1, d, size_t(len1));
    copyNear(s2, d + len1, size_t(len2));
    return zunStsOk;
}
__attribute__((noinline)) ZunStatus removeFar(const u8* s, int start, int tail, int rest, u8* d) {
    copyPart(s, d, start);
    copyPart(s + tail, d + start, rest);
    return zunStsOk;
}
__attribute__((noinline)) ZunStatus removeLong(const u8* s, int start, int tail, int rest, u8* d) {
    if (!nearPieces(start, rest)) return removeFar(s, start, tail, rest, d);
    copyNear(s, d, size_t(start));
    copyNear(s + tail, d + start, size_t(rest));
    return zunStsOk;
}
// The tail moves up, which is what leaves d == s correct. Pieces above
// copyStreamFrom take the copies that may bypass the cache; all other pieces
// go with no call (moves never bypass the cache), so that these are leaves
// and save no registers.
__attribute__((noinline)) void insertFar(const u8* s, int start, int rest, const u8* ins, int insLen, u8* d) {
    if (d != s) copyPart(s, d, start);
    movePart(s + start, d + size_t(start) + size_t(insLen), rest);
    copyPart(ins, d + start, insLen);
}
__attribute__((always_inline)) inline void insertNear(const u8* s, int start, int rest, const u8* ins, int insLen,
                                                      u8* d) {
    if (d != s) copyNear(s, d, size_t(start));
    moveNear(s + start, d + size_t(start) + size_t(insLen), size_t(rest));
    copyNear(ins, d + start, size_t(insLen));
}
__attribute__((noinline)) ZunStatus insertLong(const u8* s, int start, int rest, const u8* ins, int insLen, u8* d) {
    if (!nearPieces(start, insLen)) insertFar(s, start, rest, ins, insLen, d);
    else insertNear(s, start, rest, ins, insLen, d);
    return zunStsOk;
}
// The in-place forms end with the new length; done here (from the checked
// arguments, *pLen read again), the exports reach these by a plain jump.
__attribute__((noinline)) ZunStatus insertInPlaceLong(const u8* ins, int insLen, u8* sd, int* pLen, int start) {
    const int len = *pLen;
    if (!nearPieces(insLen, 0)) insertFar(sd, start, len - start, ins, insLen, sd);
    else insertNear(sd, start, len - start, ins, insLen, sd);
    *pLen = len + insLen;
    return zunStsOk;
}
__attribute__((noinline)) ZunStatus removeInPlaceLong(const u8* s, u8* d, int n, int* pLen, int newLen) {
    moveNear(s, d, size_t(n));
    *pLen = newLen;
    return zunStsOk;
}
constexpr int shortPiece = 128;

// start and count are 0 or more; true when [start, start + count) lies in len bytes.
inline bool withinLength(int start, int count, int len) {
    return int64_t(start) + int64_t(count) <= int64_t(len);
}

}  // namespace
}  // namespace zun

using zun::u8;

ZunStatus zunsConcat_8u(const uint8_t* pSrc1, int len1, const uint8_t* pSrc2, int len2, uint8_t* pDst) {
    if (!pSrc1 || !pSrc2 || !pDst) return zunStsNullPtr;
    if (len1 < 0 || len2 < 0) return zunStsBadLength;
    if (len1 <= zun::shortPiece && len2 <= zun::shortPiece) {
        zun::moveUpTo128(pSrc1, pDst, size_t(len1));  // in place when pSrc1 == pDst
        zun::moveUpTo128(pSrc2, pDst + len1, size_t(len2));
        return zunStsOk;
    }
    return zun::concatLong(pSrc1, len1, pSrc2, len2, pDst);
}

ZunStatus zunsConcat_8u_D2L(const uint8_t* const* pSrcArr, const int* srcLenArr, int numSrc, uint8_t* pDst) {
    return zun::concatList(pSrcArr, srcLenArr, numSrc, false, 0, pDst);
}

ZunStatus zunsConcatC_8u_D2L(const uint8_t* const* pSrcArr, const int* srcLenArr, int numSrc, uint8_t delim,
                             uint8_t* pDst) {
    return zun::concatList(pSrcArr, srcLenArr, numSrc, true, delim, pDst);
}

ZunStatus zunsInsert_8u(const uint8_t* pSrc, int srcLen, const uint8_t* pInsert, int insertLen, uint8_t* pDst,
                        int startIndex) {
    if (!pSrc || !pInsert || !pDst) return zunStsNullPtr;
    if (srcLen < 0 || insertLen < 0 || startIndex < 0 || startIndex > srcLen) return zunStsBadLength;
    const int rest = srcLen - startIndex;
    if (startIndex <= zun::shortPiece && rest <= zun::shortPiece && insertLen <= zun::shortPiece) {
        if (pDst != pSrc) zun::moveUpTo128(pSrc, pDst, size_t(startIndex));
        zun::moveUpTo128(pSrc + startIndex, pDst + startIndex + insertLen, size_t(rest));
        zun::moveUpTo128(pInsert, pDst + startIndex, size_t(insertLen));
        return zunStsOk;
    }
    return zun::insertLong(pSrc, startIndex, rest, pInsert, insertLen, pDst);
}

ZunStatus zunsInsert_8u_I(const uint8_t* pInsert, int insertLen, uint8_t* pSrcDst, int* pSrcDstLen,
                          int startIndex) {
    if (!pInsert || !pSrcDst || !pSrcDstLen) return zunStsNullPtr;
    const int len = *pSrcDstLen;
    if (insertLen < 0 || len < 0 || startIndex < 0 || startIndex > len) return zunStsBadLength;
    // The new length must still be a length.
    if (int64_t(len) + int64_t(insertLen) > INT32_MAX) return zunStsBadLength;
    if (insertLen == 0) return zunStsOk;
    const int rest = len - startIndex;
    if (rest > zun::shortPiece || insertLen > zun::shortPiece)
        return zun::insertInPlaceLong(pInsert, insertLen, pSrcDst, pSrcDstLen, startIndex);
    zun::moveUpTo128(pSrcDst + startIndex, pSrcDst + startIndex + insertLen, size_t(rest));
    zun::moveUpTo128(pInsert, pSrcDst + startIndex, size_t(insertLen));
    *pSrcDstLen = len + insertLen;
    return zunStsOk;
}

ZunStatus zunsRemove_8u(const uint8_t* pSrc, int srcLen, uint8_t* pDst, int startIndex, int removeLen) {
    if (!pSrc || !pDst) return zunStsNullPtr;
    if (removeLen < 0 || startIndex < 0 || !zun::withinLength(startIndex, removeLen, srcLen))
        return zunStsBadLength;
    const int tail = startIndex + removeLen, rest = srcLen - tail;
    if (startIndex <= zun::shortPiece && rest <= zun::shortPiece) {
        zun::moveUpTo128(pSrc, pDst, size_t(startIndex));
        zun::moveUpTo128(pSrc + tail, pDst + startIndex, size_t(rest));
        return zunStsOk;
    }
    return zun::removeLong(pSrc, startIndex, tail, rest, pDst);
}

ZunStatus zunsRemove_8u_I(uint8_t* pSrcDst, int* pSrcDstLen, int startIndex, int removeLen) {
    if (!pSrcDst || !pSrcDstLen) return zunStsNullPtr;
    const int len = *pSrcDstLen;
    if (removeLen < 0 || len < 0 || startIndex < 0 || !zun::withinLength(startIndex, removeLen, len))
        return zunStsBadLength;
    const int tail = startIndex + removeLen;
    const int rest = len - tail;
    if (rest > zun::shortPiece)
        return zun::removeInPlaceLong(pSrcDst + tail, pSrcDst + startIndex, rest, pSrcDstLen, len - removeLen);
    zun::moveUpTo128(pSrcDst + tail, pSrcDst + startIndex, size_t(rest));
    *pSrcDstLen = len - removeLen;
    return zunStsOk;
}

ZunStatus zunsReplaceC_8u(const uint8_t* pSrc, uint8_t* pDst, int len, uint8_t oldVal, uint8_t newVal) {
    if (!pSrc || !pDst) return zunStsNullPtr;
    if (len < 0) return zunStsBadLength;
    zun::replaceByte(pSrc, pDst, len, oldVal, newVal);
    return zunStsOk;
}
