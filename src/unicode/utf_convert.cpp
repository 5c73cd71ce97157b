// The two conversion exports: argument checks, then the kernels.
#include "unicode/utf_convert.h"

namespace {

// Both lengths go in as capacities, counted in elements rather than bytes, and come out as the
// amounts consumed and written. Running out of room still returns zunStsOk, so the caller must
// compare the lengths to learn whether input remains.
template <typename From, typename To, typename Kernel>
ZunStatus convert(const From* pSrc, int* pSrcLen, To* pDst, int* pDstLen, int bigEndian, Kernel kernel) {
    if (!pSrc || !pSrcLen || !pDst || !pDstLen) return zunStsNullPtr;
    const int srcLen = *pSrcLen;
    const int dstLen = *pDstLen;
    // A rejected call leaves both lengths unchanged; zero is a valid length.
    if (srcLen < 0 || dstLen < 0) return zunStsBadLength;
    const zun::UtfProgress done = kernel(pSrc, srcLen, pDst, dstLen, bigEndian != 0);
    *pSrcLen = done.consumed;
    *pDstLen = done.written;
    return zunStsOk;
}

}  // namespace

ZunStatus zunsConvertUTF_16u8u(const uint16_t* pSrc, int* pSrcLen, uint8_t* pDst, int* pDstLen, int bigEndian) {
    return convert(pSrc, pSrcLen, pDst, pDstLen, bigEndian, zun::utf16ToUtf8);
}

ZunStatus zunsConvertUTF_8u16u(const uint8_t* pSrc, int* pSrcLen, uint16_t* pDst, int* pDstLen, int bigEndian) {
    return convert(pSrc, pSrcLen, pDst, pDstLen, bigEndian, zun::utf8ToUtf16);
}
