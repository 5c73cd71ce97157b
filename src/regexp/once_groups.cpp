// Once-only groups: the body runs as a sub-program (`end` at its closing
// node) and its first match is kept. The reference is the recursive
// onceLevelImpl, one level per iteration, each holding one unit and a save of
// the body's captures; onceLevels is the same levels in a loop (unrolled-once)
// and the inline last level the once-last-level shortcut; regexpOnceGroup
// chooses. The lazy form tries the continuation before every iteration.
// The handlers keep nothing in vector registers: on Windows those are saved
// in every frame that stays on the stack for the rest of a match.
#pragma GCC target("general-regs-only")

#include "regexp/match.h"
#include "regexp/sub_program.h"

namespace zun {

namespace {

// One level of a greedy or unquantified once-only group with counts (min,
// max); ctx->node is the group's open.
// `top`: the level the dispatch handed its frame to, which finishes that call.
template <bool top>
__attribute__((always_inline)) inline int onceLevelImpl(const u8* p, int remaining, RegExpMatchContext* ctx,
                                                        int32_t min, int32_t max);

int onceLevel(const u8* p, int remaining, RegExpMatchContext* ctx, int32_t min, int32_t max) {
    return onceLevelImpl<false>(p, remaining, ctx, min, max);
}

template <bool top>
inline int onceLevelImpl(const u8* p, int remaining, RegExpMatchContext* ctx, int32_t min, int32_t max) {
    const RegExpHandoff h = regexpHandoff(ctx);
    const int32_t entry = ctx->depthLeft;
    if (!regexpTakeUnit(ctx)) return RE_ABORTED;
    const int32_t o = ctx->node;
    const int32_t c = regexpGroupEndOf(ctx->nodes, o);
    const RegExpNode* q = regexpQuantifierAt(ctx, c + 1);
    const int32_t after = (q && q->opcode == RE_REPEAT) ? c + 2 : c + 1;
    const u32 flags = ctx->flags;
    RE_SAVE_BODY_CAPTURES(ctx, o, c, range, saved);
    const int32_t lengthBefore = ctx->captures[0].length;

    int r = RE_NO_MATCH;
    if (max >= 1) {
        r = runBody(p, remaining, ctx, o, c);
        if (r == RE_ABORTED) return r;
    }
    const bool matched = r == RE_MATCHED;
    if (!matched) {
        r = min > 0 ? RE_NO_MATCH : regexpContinue(p, remaining, ctx, after, flags);
    } else {
        const int32_t n = ctx->captures[0].length - lengthBefore;
        if (n > 0 && max - 1 < 1 && regexpUses(ctx, RE_SHORTCUT_ONCE_LAST_LEVEL)) {
            // The next level has no iteration left: it takes its unit and goes
            // on (or fails while the minimum is not met), so it needs no frame.
            if (!regexpTakeUnit(ctx) || !reserveSave(ctx, range.count)) return RE_ABORTED;
            r = min - 1 > 0 ? RE_NO_MATCH : regexpContinue(p + n, remaining - n, ctx, after, flags);
            if (r == RE_ABORTED) return r;
            releaseSave(ctx, range);
            ++ctx->depthLeft;
            ctx->flags = flags;
            if (r == RE_NO_MATCH) {
                ctx->captures[0].length = lengthBefore;
                if (min - 1 < 0) {
                    restoreCaptures(ctx, range, saved);  // the iteration is given back with its captures
                    r = regexpContinue(p, remaining, ctx, after, flags);
                }
            }
        } else if (n > 0) {
            ctx->node = o;
            r = onceLevel(p + n, remaining - n, ctx, min - 1, max - 1);
            if (r == RE_NO_MATCH) {
                ctx->captures[0].length = lengthBefore;
                if (min - 1 < 0) {
                    restoreCaptures(ctx, range, saved);
                    r = regexpContinue(p, remaining, ctx, after, flags);
                }
            }
        } else {
            r = regexpContinue(p, remaining, ctx, after, flags);
        }
    }
    if (r == RE_ABORTED) return r;
    if (r == RE_NO_MATCH) {
        if (matched) restoreCaptures(ctx, range, saved);
        ctx->flags = flags;
    }
    releaseSave(ctx, range);
    if (top) return regexpFinish(ctx, h, r);
    ctx->depthLeft = entry;
    return r;
}

// The once-only recursion unrolled: levels are entered in a loop, each taking
// its unit and its capture save exactly where a recursive level would, and
// left in reverse order with the same continuation attempts. A frame holds up
// to kOnceLevels levels and starts a further frame for more.
struct OnceLoop {
    const u8* start;       // position of level 0
    int remaining;         // bytes from there
    int32_t open;
    int32_t close;
    int32_t after;
    u32 flags;
    int32_t min;
    int32_t max;
    int32_t lengthAtStart;  // whole-match length at level 0
    CaptureRange range;
};

constexpr int32_t kOnceLevels = 32;

int onceLevels(const OnceLoop* L, RegExpMatchContext* ctx, int32_t first, int32_t offset) {
    int32_t offsets[kOnceLevels];
    const int32_t perLevel = L->range.count;
    const int32_t saveBytes = perLevel * int32_t(sizeof(RegExpCapture));
    // Levels this frame holds: no more saves than the save budget has room
    // for (the next level would abort anyway), at least one.
    int32_t levels = kOnceLevels;
    if (saveBytes > 0 && ctx->saveBytesLeft / saveBytes < levels)
        levels = ctx->saveBytesLeft / saveBytes > 0 ? ctx->saveBytesLeft / saveBytes : 1;
    RegExpCapture* saves = perLevel > 0 ? static_cast<RegExpCapture*>(__builtin_alloca(
                                              size_t(levels) * size_t(perLevel) * sizeof(RegExpCapture)))
                                        : nullptr;
    int32_t n = 0;
    bool lastMatched = true;
    int r;
    for (;;) {
        if (n == levels) {
            r = onceLevels(L, ctx, first + n, offset);
            lastMatched = true;
            break;
        }
        const int32_t level = first + n;
        if (!regexpTakeUnit(ctx) || !reserveSave(ctx, perLevel)) return RE_ABORTED;
        saveCaptures(ctx, L->range, saves + size_t(n) * size_t(perLevel));
        offsets[n++] = offset;
        const u8* p = L->start + offset;
        const int remaining = L->remaining - offset;
        bool matched = false;
        if (L->max - level >= 1) {
            const int body = runBody(p, remaining, ctx, L->open, L->close);
            if (body == RE_ABORTED) return body;
            matched = body == RE_MATCHED;
        }
        if (!matched) {
            r = L->min - level > 0 ? RE_NO_MATCH : regexpContinue(p, remaining, ctx, L->after, L->flags);
            lastMatched = false;
            n = -n;  // the innermost level is this frame's own
            break;
        }
        const int32_t consumed = ctx->captures[0].length - (L->lengthAtStart + offset);
        if (consumed == 0) {
            r = regexpContinue(p, remaining, ctx, L->after, L->flags);
            n = -n;
            break;
        }
        offset += consumed;
    }
    // n > 0: every level of this frame waits on a deeper one; n < 0: level
    // -n-1 was the innermost and gave r itself.
    bool innermost = n < 0;
    if (innermost) n = -n;
    for (int32_t i = n - 1; i >= 0; --i) {
        if (r != RE_NO_MATCH) return r;  // 0 and 2 go straight up; the handler settles the books
        const int32_t level = first + i;
        bool matched = true;
        if (innermost) {
            matched = lastMatched;
            innermost = false;
        } else {
            ctx->captures[0].length = L->lengthAtStart + offsets[i];
            if (L->min - level - 1 < 0) {
                // The iteration is given back with its captures.
                restoreCaptures(ctx, L->range, saves + size_t(i) * size_t(perLevel));
                r = regexpContinue(L->start + offsets[i], L->remaining - offsets[i], ctx, L->after, L->flags);
            }
            if (r != RE_NO_MATCH) return r;
        }
        if (matched) restoreCaptures(ctx, L->range, saves + size_t(i) * size_t(perLevel));
        ctx->flags = L->flags;
        ctx->saveBytesLeft += saveBytes;
        ++ctx->depthLeft;
    }
    return r;
}

int onceLazy(const u8* p, int remaining, RegExpMatchContext* ctx) {
    const int32_t o = ctx->node;
    const int32_t c = regexpGroupEndOf(ctx->nodes, o);
    const RegExpNode& q = ctx->nodes[c + 1];
    int32_t min = regexpRepeatMin(q);
    int32_t max = regexpRepeatMax(q);
    const int32_t after = c + 2;
    const u32 flags = ctx->flags;
    RE_SAVE_BODY_CAPTURES(ctx, o, c, range, saved);
    const int32_t lengthBefore = ctx->captures[0].length;
    int pos = 0;
    bool changed = false;
    int r;
    for (;;) {
        if (min < 1) {
            r = regexpContinue(p + pos, remaining - pos, ctx, after, flags);
            if (r != RE_NO_MATCH) break;
        }
        if (max < 1) {
            r = RE_NO_MATCH;
            break;
        }
        r = runBody(p + pos, remaining - pos, ctx, o, c);
        if (r != RE_MATCHED) break;
        changed = true;
        const int32_t n = ctx->captures[0].length - lengthBefore - pos;
        if (n == 0) {
            r = regexpContinue(p + pos, remaining - pos, ctx, after, flags);
            break;
        }
        pos += n;
        --min;
        --max;
    }
    if (r == RE_ABORTED) return r;
    if (r == RE_NO_MATCH) {
        if (changed) restoreCaptures(ctx, range, saved);
        ctx->captures[0].length = lengthBefore;
        ctx->flags = flags;
    }
    releaseSave(ctx, range);
    return r;
}

}  // namespace

int regexpOnceGroup(const u8* p, int remaining, RegExpMatchContext* ctx) {
    const RegExpHandoff h = regexpHandoff(ctx);
    const int32_t o = ctx->node;
    const int32_t c = regexpGroupEndOf(ctx->nodes, o);
    const RegExpNode* q = regexpQuantifierAt(ctx, c + 1);
    int r;
    if (q && q->opcode == RE_REPEAT_LAZY) {
        if (!regexpTakeUnit(ctx)) return RE_ABORTED;
        r = onceLazy(p, remaining, ctx);
    } else {
        const int32_t min = q ? regexpRepeatMin(*q) : 1;
        const int32_t max = q ? regexpRepeatMax(*q) : 1;
        if (!regexpUses(ctx, RE_SHORTCUT_UNROLLED_ONCE) || max <= 1) {
            return onceLevelImpl<true>(p, remaining, ctx, min, max);
        } else {
            const OnceLoop loop{p, remaining, o, c, (q && q->opcode == RE_REPEAT) ? c + 2 : c + 1, ctx->flags,
                                min, max, ctx->captures[0].length, bodyCaptures(ctx, o, c)};
            const int32_t saveBytesLeft = ctx->saveBytesLeft;
            r = onceLevels(&loop, ctx, 0, 0);
            if (r != RE_ABORTED) ctx->saveBytesLeft = saveBytesLeft;
        }
    }
    return regexpFinish(ctx, h, r);
}

}  // namespace zun
