// Byte-set search kernels: index of the first (findAny) or last (findAnyRev)
// byte of pSrc that equals any byte of pAnyOf, or -1. Lengths are 0 or more;
// only pSrc[0..srcLen-1] and pAnyOf[0..anyOfLen-1] are read.
#pragma once

#include "core/base.h"

namespace zun {

int findAny(const u8* pSrc, int srcLen, const u8* pAnyOf, int anyOfLen);
int findAnyRev(const u8* pSrc, int srcLen, const u8* pAnyOf, int anyOfLen);
int findAnyScalar(const u8* pSrc, int srcLen, const u8* pAnyOf, int anyOfLen);
int findAnyRevScalar(const u8* pSrc, int srcLen, const u8* pAnyOf, int anyOfLen);

// The methods findAny picks from by sizes, callable one by one so that each
// can be checked against the scalar reference on every input:
//   Broadcast  one vector per set byte, OR of the equality masks (1 to 4 set
//              bytes; up to 16 for sources below 64 bytes);
//   Slots      one set byte per value of a 4-bit index (the low nibble, the
//              high nibble or a fold of the byte) in a 16-byte table, looked
//              up and compared (sets of up to 16 bytes whose different bytes
//              have different indices under one of them; other sets take the
//              double loop); the library takes the low nibble's in place
//              of the nibble forms whenever the set fits, the others from
//              512 source bytes;
//   Nibbles    lookups of the low and high nibble in 16-byte tables (any set),
//              here without the slots;
//   FlagTable  a 256-entry flag table, one lookup per source byte (any set).
// Sources below 16 bytes, and sets Broadcast cannot hold, take the double loop.
enum class FindAnyMethod { Broadcast, Slots, Nibbles, FlagTable };
int findAnyBy(FindAnyMethod method, const u8* pSrc, int srcLen, const u8* pAnyOf, int anyOfLen);
int findAnyRevBy(FindAnyMethod method, const u8* pSrc, int srcLen, const u8* pAnyOf, int anyOfLen);

}  // namespace zun
