// zunsRegExpReplace_8u: one search (the first match, or every match with the
// option "g"), then the output assembly, or a plain copy when nothing matched.
#include "core/block.h"
#include "regexp/node.h"
#include "regexp/replace.h"
#include "regexp/search.h"
#include "regexp/state.h"
#include "unicode/utf8.h"

namespace zun {
namespace {

// The copy made when nothing matched, cut to the destination. In UTF-8
// subjects the search tries only character starts, so a cut inside a
// character would let the next call start there and replace a match no single
// call sees; the cut backs off to the character's start, unless that would
// leave nothing done at all.
int plainCopyLength(const u8* src, int srcLen, int capacity, bool utf8Subject) {
    if (srcLen <= capacity) return srcLen;
    if (!utf8Subject) return capacity;
    int pos = 0;
    for (;;) {
        int32_t value;
        const int length = src[pos] < 0x80 ? 1 : decodeUtf8(src + pos, srcLen - pos, &value);
        if (pos + length > capacity) return pos > 0 ? pos : capacity;
        pos += length;
    }
}

// The caller's record array held too few matches for a clean stop (its one
// match is empty at the start, or runs to the end where an empty match may
// still be due). Rather than drop a match or make no progress, the call runs
// the search again with room for three matches of its own, which always give
// a stop; the caller's records keep what fitted there. A pattern with so many
// groups that three matches do not fit this room makes no progress instead
// (nothing consumed, nothing written), as does a search that fails this time.
void assembleWithMoreMatches(const u8* src, int srcLen, u8* dst, int capacity, ZunRegExpState* state,
                             const ZunRegExpReplaceState* format, int* pConsumed, int* pWritten) {
    constexpr int kOwnRecords = 192;
    *pConsumed = 0;
    *pWritten = 0;
    const int per = state->captureCount > 0 ? int(state->captureCount) : 1;
    if (3 * per > kOwnRecords) return;
    ZunRegExpFind own[kOwnRecords];
    int count = 3 * per;
    if (regexpSearch(src, srcLen, state, own, &count, 1) < 0 || count <= 0) return;
    RegExpReplaceMatches matches{own, count, state->captureCount, true, count >= 3 * per};
    if (!regexpReplaceAssemble(src, srcLen, dst, capacity, matches, format, pConsumed, pWritten)) {
        *pConsumed = 0;
        *pWritten = 0;
    }
}

}  // namespace
}  // namespace zun

ZunStatus zunsRegExpReplace_8u(const uint8_t* pSrc, int* pSrcLen, uint8_t* pDst, int* pDstLen,
                               ZunRegExpFind* pMatch, int* pNumMatch, ZunRegExpState* pState,
                               ZunRegExpReplaceState* pReplaceState) {
    if (!pSrc || !pSrcLen || !pDst || !pDstLen || !pMatch || !pNumMatch || !pState || !pReplaceState)
        return zunStsNullPtr;
    if (*pSrcLen < 1 || *pDstLen < 1) return zunStsBadSize;

    // A block never compiled as a format is refused before anything is read
    // through it (the record count comes first: with no record room the
    // format is never used).
    if (*pNumMatch >= 1 && pReplaceState->magic != zun::RE_REPLACE_MAGIC) return zunStsBadRegExpState;

    const int srcLen = *pSrcLen;
    const int capacity = *pDstLen;
    const int recordCapacity = *pNumMatch;
    // The search checks the magic word; flags and captureCount are read only after it passed.
    const bool findAll = pState->magic == zun::RE_STATE_MAGIC && (pState->flags & zun::RE_FLAG_GLOBAL);
    ZunStatus status = zun::regexpSearch(pSrc, srcLen, pState, pMatch, pNumMatch, findAll ? 1 : 0);
    if (status == zunStsBadRegExpState) return status;  // a foreign block: nothing else is touched

    if (*pNumMatch <= 0) {
        const bool utf8Subject = pState->magic == zun::RE_STATE_MAGIC && pState->subjectFormat != 0;
        const int n = zun::plainCopyLength(pSrc, srcLen, capacity, utf8Subject);
        zun::copyBytes(pSrc, pDst, n);
        *pSrcLen = n;
        *pDstLen = n;
        return status;
    }

    zun::RegExpReplaceMatches matches{pMatch, *pNumMatch, pState->captureCount, findAll,
                                      findAll && *pNumMatch >= recordCapacity};
    if (!zun::regexpReplaceAssemble(pSrc, srcLen, pDst, capacity, matches, pReplaceState, pSrcLen, pDstLen))
        zun::assembleWithMoreMatches(pSrc, srcLen, pDst, capacity, pState, pReplaceState, pSrcLen, pDstLen);
    return status;
}
