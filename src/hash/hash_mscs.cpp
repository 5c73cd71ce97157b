// MSCS hash: h = h * 33 ^ c from 5381, ending at len elements or before the
// first zero element. The XOR makes the recurrence non-linear, so it runs one
// element per step.
#include "core/base.h"

namespace zun {

template <typename T>
u32 hashMscs(const T* p, int n) {
    u32 h = 5381;
    for (int i = 0; i < n; ++i) {
        const u32 c = p[i];
        if (c == 0) break;
        h = ((h << 5) + h) ^ c;
    }
    return h;
}

}  // namespace zun

ZunStatus zunsHashMSCS_8u32u(const uint8_t* pSrc, int len, uint32_t* pHash) {
    if (!pSrc || !pHash) return zunStsNullPtr;
    if (len < 0) return zunStsBadLength;
    *pHash = zun::hashMscs(pSrc, len);
    return zunStsOk;
}

ZunStatus zunsHashMSCS_16u32u(const uint16_t* pSrc, int len, uint32_t* pHash) {
    if (!pSrc || !pHash) return zunStsNullPtr;
    if (len < 0) return zunStsBadLength;
    *pHash = zun::hashMscs(pSrc, len);
    return zunStsOk;
}
