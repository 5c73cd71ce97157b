// Splitting at a delimiter byte into caller-sized destinations.
//
// Pieces are found with the vector byte search. A piece longer than its
// destination is cut to the capacity but still consumes its whole length
// from the source; a delimiter at the very end opens no empty last piece.
#include "core/base.h"
#include "core/block.h"
#include "string/find.h"

ZunStatus zunsSplitC_8u_D2L(const uint8_t* pSrc, int srcLen, uint8_t delim, uint8_t** pDstArr, int* dstLenArr,
                            int* pNumDst) {
    if (!pSrc || !pDstArr || !dstLenArr || !pNumDst) return zunStsNullPtr;
    if (srcLen < 0) return zunStsBadLength;
    if (*pNumDst < 1) return zunStsBadSize;
    // Offsets in 64 bits: after a last piece without delimiter the position
    // passes the end by one, which may exceed the int range.
    int64_t pos = 0;
    int64_t remaining = srcLen;
    int k = 0;
    ZunStatus warning = zunStsOk;
    while (k < *pNumDst && remaining > 0) {
        uint8_t* dst = pDstArr[k];
        if (!dst) return zunStsNullPtr;
        const int capacity = dstLenArr[k];
        if (capacity < 0) return zunStsBadLength;
        const int found = zun::findByte(pSrc + pos, int(remaining), delim);
        const int pieceLen = found < 0 ? int(remaining) : found;
        int written = capacity;
        if (pieceLen <= capacity) {
            written = pieceLen;
            dstLenArr[k] = pieceLen;
        } else {
            warning = zunStsPieceTooLong;
        }
        zun::copyBytes(pSrc + pos, dst, written);
        pos += int64_t(pieceLen) + 1;
        remaining -= int64_t(pieceLen) + 1;
        ++k;
    }
    // Source left over outranks a cut piece.
    if (remaining > 0 && k >= *pNumDst) warning = zunStsTooManyPieces;
    *pNumDst = k;
    return warning;
}
