// Latin case conversion: the 26 ASCII letters change, every other byte
// (0x80 to 0xFF included) is copied as it is. No locale, no multi-byte text.
#include "core/base.h"
#include "string/case_kernels.h"
#include "string/lane_map.h"
#include "string/range_fold.h"

namespace zun {

// Handles one byte per step through foldByte; a len of zero or less writes nothing.
void convertRangeScalar(const u8* pSrc, u8* pDst, int len, u8 lo, u8 hi, u8 delta) {
    for (int i = 0; i < len; ++i) pDst[i] = foldByte(pSrc[i], lo, hi, delta);
}

void convertRange(const u8* pSrc, u8* pDst, int len, u8 lo, u8 hi, u8 delta) {
    mapLanes(RangeFold(lo, hi, delta), pSrc, pDst, len);
}

// Source and destination are one buffer, so a byte read again after being written would be folded
// twice. That does no harm while the shifted range lies outside lo..hi: 0x41 becomes 0x61, which
// is above 0x5A and stays.
void convertRangeInPlace(u8* pSrcDst, int len, u8 lo, u8 hi, u8 delta) {
    mapLanes(RangeFold(lo, hi, delta), pSrcDst, pSrcDst, len);
}

}  // namespace zun

namespace {
constexpr zun::u8 kCapitalA = 0x41, kCapitalZ = 0x5A, kSmallA = 0x61, kSmallZ = 0x7A;
// The delta is an unsigned byte, so subtracting 32 means adding 224 modulo 256: 0x61 + 0xE0 =
// 0x141, whose low byte is 0x41.
constexpr zun::u8 kToSmall = 32, kToCapital = zun::u8(-32);
}  // namespace

ZunStatus zunsLowercaseLatin_8u(const uint8_t* pSrc, uint8_t* pDst, int len) {
    // Pointers are checked before the length, so a null pointer is refused even when len is 0.
    if (!pSrc || !pDst) return zunStsNullPtr;
    if (len < 0) return zunStsBadLength;
    zun::convertRange(pSrc, pDst, len, kCapitalA, kCapitalZ, kToSmall);
    return zunStsOk;
}

ZunStatus zunsLowercaseLatin_8u_I(uint8_t* pSrcDst, int len) {
    if (!pSrcDst) return zunStsNullPtr;
    if (len < 0) return zunStsBadLength;
    zun::convertRangeInPlace(pSrcDst, len, kCapitalA, kCapitalZ, kToSmall);
    return zunStsOk;
}

ZunStatus zunsUppercaseLatin_8u(const uint8_t* pSrc, uint8_t* pDst, int len) {
    if (!pSrc || !pDst) return zunStsNullPtr;
    if (len < 0) return zunStsBadLength;
    zun::convertRange(pSrc, pDst, len, kSmallA, kSmallZ, kToCapital);
    return zunStsOk;
}

ZunStatus zunsUppercaseLatin_8u_I(uint8_t* pSrcDst, int len) {
    if (!pSrcDst) return zunStsNullPtr;
    // A negative length is refused before any byte is changed; zero passes and returns zunStsOk.
    if (len < 0) return zunStsBadLength;
    zun::convertRangeInPlace(pSrcDst, len, kSmallA, kSmallZ, kToCapital);
    return zunStsOk;
}
