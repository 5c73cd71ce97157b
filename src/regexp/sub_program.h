// Sub-programs: a group body run alone (once-only groups, look-around), the
// captures of a body, and the capture saves the handlers around it keep.
// A save is reserved from the save budget before it is taken (reserveSave,
// false: abort), copied into the handler's own frame, put back when the
// handler's path fails, and returned to the budget when the handler returns.
#pragma once

#include "regexp/match.h"

namespace zun {

// Next separator of `slot` after index i and before `limit`, or -1.
inline int32_t nextSeparator(RegExpMatchContext* ctx, int32_t i, int32_t limit, int32_t slot) {
    regexpChargeWork(ctx, (limit - i) >> 4);
    for (int32_t j = i; j < limit; ++j)
        if (ctx->nodes[j].opcode == RE_ALT_END && ctx->nodes[j].arg1 == slot) return j;
    return -1;
}

struct CaptureRange {
    int32_t first;
    int32_t count;
};

// Captures of the groups inside the body o+1 .. c-1 (numbered consecutively).
inline CaptureRange bodyCaptures(RegExpMatchContext* ctx, int32_t o, int32_t c) {
    regexpChargeWork(ctx, (c - o) >> 4);
    int32_t first = -1, last = -1;
    for (int32_t j = o + 1; j < c; ++j) {
        if (ctx->nodes[j].opcode != RE_CAPTURE) continue;
        const int32_t k = ctx->nodes[j].arg3;
        if (k <= 0 || k >= ctx->captureCount) continue;
        if (first < 0) first = k;
        last = k;
    }
    if (first < 0 || last < first) return {0, 0};
    return {first, last - first + 1};
}

// Runs the body o+1 .. c-1 as a sub-program, alternative by alternative.
// Returns 0 when an alternative matched (the whole-match length then includes
// what it consumed), 1 when none did, 2 on abort. Restores `end` and `flags`.
inline int runBody(const u8* p, int remaining, RegExpMatchContext* ctx, int32_t o, int32_t c) {
    const int32_t savedEnd = ctx->end;
    const u32 savedFlags = ctx->flags;
    const int32_t slot = ctx->nodes[o].arg1;
    ctx->end = c;
    int32_t start = o + 1;
    u32 flags = savedFlags;
    int r;
    for (;;) {
        r = regexpContinue(p, remaining, ctx, start, flags);
        if (r != RE_NO_MATCH) break;
        const int32_t sep = nextSeparator(ctx, start, c, slot);
        if (sep < 0) break;
        flags = u32(ctx->nodes[sep].arg2);
        start = sep + 1;
    }
    if (r == RE_ABORTED) return r;
    ctx->end = savedEnd;
    ctx->flags = savedFlags;
    return r;
}

// Stack room for a capture save; false (abort) when the budget is spent.
inline bool reserveSave(RegExpMatchContext* ctx, int32_t count) {
    const int32_t bytes = count * int32_t(sizeof(RegExpCapture));
    if (bytes > ctx->saveBytesLeft) return false;
    ctx->saveBytesLeft -= bytes;
    return true;
}

inline void saveCaptures(const RegExpMatchContext* ctx, CaptureRange range, RegExpCapture* saved) {
    for (int32_t i = 0; i < range.count; ++i) saved[i] = ctx->captures[range.first + i];
}
inline void restoreCaptures(RegExpMatchContext* ctx, CaptureRange range, const RegExpCapture* saved) {
    for (int32_t i = 0; i < range.count; ++i) ctx->captures[range.first + i] = saved[i];
}

inline void releaseSave(RegExpMatchContext* ctx, CaptureRange range) {
    ctx->saveBytesLeft += range.count * int32_t(sizeof(RegExpCapture));
}

}  // namespace zun

// The capture-save preamble of a handler that runs a body: the captures of
// the body o+1 .. c-1 in `range`, copied to `saved` on this frame's stack
// (alloca must run in the handler's own frame, hence a macro). Returns 2 from
// the handler when the save budget is spent.
#define RE_SAVE_BODY_CAPTURES(ctx, o, c, range, saved)                                                       \
    const CaptureRange range = bodyCaptures(ctx, o, c);                                                      \
    if (!reserveSave(ctx, range.count)) return RE_ABORTED;                                                   \
    RegExpCapture* saved = range.count > 0 ? static_cast<RegExpCapture*>(__builtin_alloca(                   \
                                                 size_t(range.count) * sizeof(RegExpCapture)))               \
                                           : nullptr;                                                        \
    saveCaptures(ctx, range, saved)
