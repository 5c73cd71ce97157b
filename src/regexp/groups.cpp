// Structural handlers: group entry and end with their repetition, conditions,
// once-only groups, look-ahead, look-behind and assertions.
//
// A group record belongs to the group slot, so a later entry of the same group
// (through an enclosing repetition) overwrites it. Every handler therefore
// keeps in its own frame the record values its retries need and writes them
// back after each failed attempt; a capture is likewise put back by the
// handler that changed it when its path fails. Sub-programs (look-around,
// once-only and condition bodies) run with `end` at their closing node and
// report success at that node or at a separator of their negative slot.
// The handlers keep nothing in vector registers: on Windows those are saved
// in every frame that stays on the stack for the rest of a match.
#pragma GCC target("general-regs-only")

#include "regexp/chartest.h"
#include "regexp/match.h"
#include "unicode/utf8.h"

namespace zun {

namespace {

// Next separator of `slot` after index i and before `limit`, or -1.
int32_t nextSeparator(RegExpMatchContext* ctx, int32_t i, int32_t limit, int32_t slot) {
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
CaptureRange bodyCaptures(RegExpMatchContext* ctx, int32_t o, int32_t c) {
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
int runBody(const u8* p, int remaining, RegExpMatchContext* ctx, int32_t o, int32_t c) {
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

void saveCaptures(const RegExpMatchContext* ctx, CaptureRange range, RegExpCapture* saved) {
    for (int32_t i = 0; i < range.count; ++i) saved[i] = ctx->captures[range.first + i];
}
void restoreCaptures(RegExpMatchContext* ctx, CaptureRange range, const RegExpCapture* saved) {
    for (int32_t i = 0; i < range.count; ++i) ctx->captures[range.first + i] = saved[i];
}

// Where a conditional group's branch starts: the yes-branch after the
// condition, the no-branch after the separator of its slot, or the group end
// when there is no no-branch. Returns 2 on abort.
__attribute__((noinline)) int conditionStart(const u8* p, int remaining, RegExpMatchContext* ctx, int32_t o, int32_t c, int32_t* start,
                   u32* flags) {
    const RegExpNode& cond = ctx->nodes[o + 1];
    bool holds;
    int32_t yes;
    if (cond.opcode == RE_BACKREF) {
        const int32_t k = cond.arg1;
        holds = k >= 0 && k < ctx->captureCount && ctx->captures[k].length != -1;
        yes = o + 2;
    } else if (regexpIsLookaround(cond.opcode)) {
        const int32_t condEnd = o + 1 + cond.arg2 + 1;
        const int32_t savedEnd = ctx->end;
        const u32 savedFlags = ctx->flags;
        ctx->end = condEnd + 1;
        const int r = regexpContinue(p, remaining, ctx, o + 1, savedFlags);
        if (r == RE_ABORTED) return r;
        ctx->end = savedEnd;
        ctx->flags = savedFlags;
        holds = r == RE_MATCHED;
        yes = condEnd + 1;
    } else {
        holds = true;
        yes = o + 1;
    }
    if (holds) {
        *start = yes;
        return RE_MATCHED;
    }
    const int32_t sep = nextSeparator(ctx, yes, c, ctx->nodes[o].arg1);
    if (sep < 0) {
        *start = c;
    } else {
        *start = sep + 1;
        *flags = u32(ctx->nodes[sep].arg2);
    }
    return RE_MATCHED;
}

// Tries the alternatives of the group opened at o as one iteration; after
// each failure the record goes back to `snapshot`.
__attribute__((always_inline)) inline int runIteration(const u8* p, int remaining, RegExpMatchContext* ctx, int32_t o, int32_t c, u32 flags,
                 const RegExpGroupRecord& snapshot) {
    const RegExpNode& open = ctx->nodes[o];
    RegExpGroupRecord* rec = &ctx->groups[open.arg1];
    int32_t start = o + 1;
    if (open.opcode == RE_COND) {
        const int r = conditionStart(p, remaining, ctx, o, c, &start, &flags);
        if (r == RE_ABORTED) return r;
    }
    for (;;) {
        rec->fresh = 1;
        rec->undo = 0;
        const int r = regexpContinue(p, remaining, ctx, start, flags);
        if (r != RE_NO_MATCH) return r;
        *rec = snapshot;
        if (open.opcode == RE_COND) return RE_NO_MATCH;
        const int32_t sep = nextSeparator(ctx, start, c, open.arg1);
        if (sep < 0) return RE_NO_MATCH;
        flags = u32(ctx->nodes[sep].arg2);
        start = sep + 1;
    }
}

}  // namespace

namespace {

// What a group's nodes say, worked out again after every call rather than
// kept across it: the frames of these handlers stay on the stack for the
// rest of the match, so they keep little more than the node index.
struct GroupShape {
    int32_t open;
    int32_t close;
    int32_t after;      // continuation after the group and its quantifier
    int32_t min;
    int32_t max;
    int32_t capture;    // capture number, 0 for a non-capturing group
    bool lazy;
};

inline GroupShape groupShape(const RegExpMatchContext* ctx, int32_t o) {
    const RegExpNode& open = ctx->nodes[o];
    const int32_t c = o + open.arg2 + 1;
    const RegExpNode* q = regexpQuantifierAt(ctx, c + 1);
    return GroupShape{o,
                      c,
                      q ? c + 2 : c + 1,
                      q ? q->arg1 : 1,
                      q ? q->arg2 : 1,
                      open.opcode == RE_CAPTURE ? open.arg3 : 0,
                      q && q->opcode == RE_REPEAT_LAZY};
}

inline u32 afterFlagsOf(const RegExpMatchContext* ctx, const GroupShape& g) { return u32(ctx->nodes[g.close].arg2); }

// Flags an iteration starts with.
inline u32 iterationFlags(const RegExpMatchContext* ctx, const GroupShape& g, u32 entryFlags) {
    const RegExpNode& open = ctx->nodes[g.open];
    return open.opcode == RE_GROUP_OPTS ? u32(open.arg3) : entryFlags;
}

}  // namespace

int regexpGroupEntry(const u8* p, int remaining, RegExpMatchContext* ctx) {
    const RegExpHandoff h = regexpHandoff(ctx);
    if (!regexpTakeUnit(ctx)) return RE_ABORTED;
    const int32_t o = ctx->node;
    const u32 entryFlags = ctx->flags;
    GroupShape g = groupShape(ctx, o);
    int r;
    if (g.min == 0 && g.max == 0) {
        r = regexpContinue(p, remaining, ctx, g.after, afterFlagsOf(ctx, g));
        if (r == RE_NO_MATCH) ctx->flags = entryFlags;
        return regexpFinish(ctx, h, r);
    }
    const RegExpGroupRecord snapshot{g.min, g.max, o, remaining, g.capture, 0, 0, 0};
    ctx->groups[ctx->nodes[o].arg1] = snapshot;
    const RegExpCapture before = ctx->captures[g.capture];
    if (g.capture) ctx->captures[g.capture] = RegExpCapture{p, 0};
    r = RE_NO_MATCH;
    if (g.lazy && g.min == 0) {
        if (g.capture) ctx->captures[g.capture] = before;
        r = regexpContinue(p, remaining, ctx, g.after, afterFlagsOf(ctx, g));
        g = groupShape(ctx, o);
        if (r == RE_NO_MATCH) {  // a match reports the capture as it was before the group
            ctx->groups[ctx->nodes[o].arg1] = RegExpGroupRecord{g.min, g.max, o, remaining, g.capture, 0, 0, 0};
            if (g.capture) ctx->captures[g.capture] = RegExpCapture{p, 0};
        }
    }
    if (r == RE_NO_MATCH && g.max >= 1) {
        r = runIteration(p, remaining, ctx, o, g.close, iterationFlags(ctx, g, entryFlags),
                         RegExpGroupRecord{g.min, g.max, o, remaining, g.capture, 0, 0, 0});
        g = groupShape(ctx, o);
    }
    if (r == RE_NO_MATCH) {
        if (g.capture) ctx->captures[g.capture] = before;
        if (g.min == 0 && !g.lazy) r = regexpContinue(p, remaining, ctx, g.after, afterFlagsOf(ctx, g));
    }
    if (r == RE_NO_MATCH) ctx->flags = entryFlags;
    return regexpFinish(ctx, h, r);
}

int regexpGroupEnd(const u8* p, int remaining, RegExpMatchContext* ctx) {
    const RegExpHandoff h = regexpHandoff(ctx);
    if (!regexpTakeUnit(ctx)) return RE_ABORTED;
    const int32_t c = ctx->node;
    const u32 entryFlags = ctx->flags;
    RegExpGroupRecord* rec = &ctx->groups[ctx->nodes[c].arg1];
    const int32_t d = rec->iterStartRemaining - remaining;
    rec->iterStartRemaining = remaining;
    if (rec->fresh) {
        rec->fresh = 0;
        --rec->minLeft;
        --rec->maxLeft;
        rec->lastLength = d;
    } else {
        rec->lastLength += d;
    }
    // The record as this iteration left it, written back after every failure.
    const int32_t minLeft = rec->minLeft;
    const int32_t maxLeft = rec->maxLeft;
    const int32_t lastLength = rec->lastLength;
    const int32_t o = rec->openNode;
    GroupShape g = groupShape(ctx, o);
    const RegExpCapture atEntry = ctx->captures[g.capture];
    if (g.capture) ctx->captures[g.capture] = RegExpCapture{p - lastLength, lastLength};

    RegExpMemoKey key;
    const bool memo = regexpMemoInUse(ctx) && regexpMemoKeyOf(ctx, c, p, remaining, minLeft, maxLeft, lastLength, &key);
    int r;
    if (memo && regexpMemoKnown(ctx->memo, key)) {
        r = RE_NO_MATCH;
    } else if ((maxLeft < 1 && !g.lazy) || lastLength == 0) {
        r = regexpSurelyFails(ctx, g.after, p, remaining, afterFlagsOf(ctx, g))
                ? RE_NO_MATCH
                : regexpContinue(p, remaining, ctx, g.after, afterFlagsOf(ctx, g));
    } else {
        if (!regexpTakeUnit(ctx)) return RE_ABORTED;
        const RegExpGroupRecord snapshot{minLeft, maxLeft, o, remaining, g.capture, 0, 0, lastLength};
        r = RE_NO_MATCH;
        if (minLeft < 1 && g.lazy) {
            r = regexpContinue(p, remaining, ctx, g.after, afterFlagsOf(ctx, g));
            *rec = snapshot;
            g = groupShape(ctx, o);
        }
        if (r == RE_NO_MATCH && maxLeft >= 1) {
            r = runIteration(p, remaining, ctx, o, g.close, iterationFlags(ctx, g, afterFlagsOf(ctx, g)), snapshot);
            g = groupShape(ctx, o);
            if (r == RE_NO_MATCH && g.capture) ctx->captures[g.capture] = RegExpCapture{p - lastLength, lastLength};
        }
        if (r == RE_NO_MATCH && minLeft <= 0 && !g.lazy)
            r = regexpContinue(p, remaining, ctx, g.after, afterFlagsOf(ctx, g));
    }
    if (r == RE_NO_MATCH) {
        if (memo) regexpMemoRecord(ctx->memo, key);
        g = groupShape(ctx, o);
        ctx->groups[ctx->nodes[c].arg1] = RegExpGroupRecord{minLeft, maxLeft, o, remaining, g.capture, 0, 1, lastLength};
        if (g.capture) ctx->captures[g.capture] = atEntry;
        ctx->flags = entryFlags;
    }
    return regexpFinish(ctx, h, r);
}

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
    const int32_t c = o + ctx->nodes[o].arg2 + 1;
    const RegExpNode* q = regexpQuantifierAt(ctx, c + 1);
    const int32_t after = (q && q->opcode == RE_REPEAT) ? c + 2 : c + 1;
    const u32 flags = ctx->flags;
    const CaptureRange range = bodyCaptures(ctx, o, c);
    if (!reserveSave(ctx, range.count)) return RE_ABORTED;
    RegExpCapture* saved = range.count > 0 ? static_cast<RegExpCapture*>(__builtin_alloca(
                                                 size_t(range.count) * sizeof(RegExpCapture)))
                                           : nullptr;
    saveCaptures(ctx, range, saved);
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
            ctx->saveBytesLeft += range.count * int32_t(sizeof(RegExpCapture));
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
    ctx->saveBytesLeft += range.count * int32_t(sizeof(RegExpCapture));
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
    const int32_t c = o + ctx->nodes[o].arg2 + 1;
    const RegExpNode& q = ctx->nodes[c + 1];
    int32_t min = q.arg1;
    int32_t max = q.arg2;
    const int32_t after = c + 2;
    const u32 flags = ctx->flags;
    const CaptureRange range = bodyCaptures(ctx, o, c);
    if (!reserveSave(ctx, range.count)) return RE_ABORTED;
    RegExpCapture* saved = range.count > 0 ? static_cast<RegExpCapture*>(__builtin_alloca(
                                                 size_t(range.count) * sizeof(RegExpCapture)))
                                           : nullptr;
    saveCaptures(ctx, range, saved);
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
    ctx->saveBytesLeft += range.count * int32_t(sizeof(RegExpCapture));
    return r;
}

}  // namespace

int regexpOnceGroup(const u8* p, int remaining, RegExpMatchContext* ctx) {
    const RegExpHandoff h = regexpHandoff(ctx);
    const int32_t o = ctx->node;
    const int32_t c = o + ctx->nodes[o].arg2 + 1;
    const RegExpNode* q = regexpQuantifierAt(ctx, c + 1);
    int r;
    if (q && q->opcode == RE_REPEAT_LAZY) {
        if (!regexpTakeUnit(ctx)) return RE_ABORTED;
        r = onceLazy(p, remaining, ctx);
    } else {
        const int32_t min = q ? q->arg1 : 1;
        const int32_t max = q ? q->arg2 : 1;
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

namespace {

// Decides a look-around whose body ran from `bodyStart` and continues at c+1
// at p. The body's captures stay set only along a path that matches.
__attribute__((always_inline)) inline int lookaround(const u8* p, int remaining, RegExpMatchContext* ctx, const u8* bodyStart, int bodyRemaining,
               bool bodyPossible) {
    const RegExpHandoff h = regexpHandoff(ctx);
    if (!regexpTakeUnit(ctx)) return RE_ABORTED;
    const int32_t o = ctx->node;
    const u32 op = ctx->nodes[o].opcode;
    const bool negative = op == RE_NLOOKAHEAD || op == RE_NLOOKBEHIND;
    const int32_t c = o + ctx->nodes[o].arg2 + 1;
    const u32 flags = ctx->flags;
    const CaptureRange range = bodyCaptures(ctx, o, c);
    if (!reserveSave(ctx, range.count)) return RE_ABORTED;
    RegExpCapture* saved = range.count > 0 ? static_cast<RegExpCapture*>(__builtin_alloca(
                                                 size_t(range.count) * sizeof(RegExpCapture)))
                                           : nullptr;
    saveCaptures(ctx, range, saved);
    const int32_t lengthBefore = ctx->captures[0].length;
    bool matched = false;
    if (bodyPossible) {
        // The body may read the bytes after the stretch; inside it they are its own.
        const int32_t tail = ctx->tailBytes;
        ctx->tailBytes = 0;
        const int r = runBody(bodyStart, bodyRemaining + tail, ctx, o, c);
        if (r == RE_ABORTED) return r;
        ctx->tailBytes = tail;
        matched = r == RE_MATCHED;
        ctx->captures[0].length = lengthBefore;
    }
    int r = RE_NO_MATCH;
    if (matched != negative) r = regexpContinue(p, remaining, ctx, c + 1, flags);
    if (r == RE_ABORTED) return r;
    if (r == RE_NO_MATCH) {
        if (matched) restoreCaptures(ctx, range, saved);
        ctx->flags = flags;
    }
    ctx->saveBytesLeft += range.count * int32_t(sizeof(RegExpCapture));
    return regexpFinish(ctx, h, r);
}

}  // namespace

int regexpLookahead(const u8* p, int remaining, RegExpMatchContext* ctx) {
    return lookaround(p, remaining, ctx, p, remaining, true);
}

int regexpLookbehind(const u8* p, int remaining, RegExpMatchContext* ctx) {
    const int32_t chars = ctx->nodes[ctx->node].arg3;
    const int before = int(p - ctx->subject);
    int back = -1;  // bytes of the `chars` characters before p, -1 when fewer precede it
    if (!regexpUses(ctx, RE_SHORTCUT_BACKWARD_STEP)) {
        // Count every character before p, then walk to the start of the chars-th last.
        int total = 0;
        for (int at = 0; at < before; ++total) {
            int32_t cp;
            at += decodeUtf8(ctx->subject + at, before - at, &cp);
        }
        if (total >= chars) {
            int at = 0;
            for (int k = 0; k < total - chars; ++k) {
                int32_t cp;
                at += decodeUtf8(ctx->subject + at, before - at, &cp);
            }
            back = before - at;
        }
    } else {
        int at = before;
        int32_t k = 0;
        for (; k < chars && at > 0; ++k) at -= regexpLastCharLength(ctx->subject, at);
        if (k == chars) back = before - at;
    }
    if (back < 0) return lookaround(p, remaining, ctx, p, remaining, false);
    return lookaround(p, remaining, ctx, p - back, remaining + back, true);
}

namespace {

inline bool isWordByte(u8 b) {
    return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '_';
}

bool assertionHolds(const u8* p, int stretchRemaining, const RegExpMatchContext* ctx, u8 kind) {
    const bool atStart = p == ctx->subject;
    const int remaining = stretchRemaining + ctx->tailBytes;
    switch (kind) {
    case 'A':
    case 'G': return atStart;
    case '^': return atStart || ((ctx->flags & RE_FLAG_MULTILINE) && remaining > 0 && p[-1] == 0x0A);
    case '$':
        if (ctx->flags & RE_FLAG_MULTILINE) return remaining == 0 || p[0] == 0x0A;
        return remaining == 0 || (remaining == 1 && p[0] == 0x0A);
    case 'Z': return remaining == 0 || (remaining == 1 && p[0] == 0x0A);
    case 'z': return remaining == 0;
    case 'b':
    case 'B': {
        const bool before = !atStart && isWordByte(p[-1]);
        const bool here = remaining > 0 && isWordByte(p[0]);
        return (before != here) == (kind == 'b');
    }
    case 0x80: return atStart || p == ctx->searchStart || p[-1] == 0x0A;
    default: return false;
    }
}

}  // namespace

int regexpAssert(const u8* p, int remaining, RegExpMatchContext* ctx) {
    const RegExpHandoff h = regexpHandoff(ctx);
    if (!regexpTakeUnit(ctx)) return RE_ABORTED;
    const int32_t i = ctx->node;
    const RegExpNode* q = regexpQuantifierAt(ctx, i + 1);
    const u32 flags = ctx->flags;
    int r = RE_NO_MATCH;
    if ((q && q->arg1 == 0) || assertionHolds(p, remaining, ctx, u8(ctx->nodes[i].arg1)))
        r = regexpContinue(p, remaining, ctx, q ? i + 2 : i + 1, flags);
    return regexpFinish(ctx, h, r);
}

}  // namespace zun
