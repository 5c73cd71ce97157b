// Block copy, move and fill.
#include "core/block.h"

namespace zun {

ZunStatus copyBytes(const u8* pSrc, u8* pDst, int len) {
    if (!pSrc || !pDst) return zunStsNullPtr;
    if (len < 1) return zunStsBadSize;
    for (int i = 0; i < len; ++i) pDst[i] = pSrc[i];
    return zunStsOk;
}

ZunStatus moveBytes(const u8* pSrc, u8* pDst, int len) {
    if (!pSrc || !pDst) return zunStsNullPtr;
    if (len < 1) return zunStsBadSize;
    if (pSrc < pDst) {
        for (int i = len; i-- > 0;) pDst[i] = pSrc[i];
    } else if (pSrc > pDst) {
        for (int i = 0; i < len; ++i) pDst[i] = pSrc[i];
    }
    return zunStsOk;
}

ZunStatus fillBytes(u8 value, u8* pDst, int len) {
    if (!pDst) return zunStsNullPtr;
    if (len < 1) return zunStsBadSize;
    for (int i = 0; i < len; ++i) pDst[i] = value;
    return zunStsOk;
}

}  // namespace zun
