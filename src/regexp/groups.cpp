// Group entry and end with their repetition, and conditions.
//
// A group record belongs to the group slot, so a later entry of the same group
// (through an enclosing repetition) overwrites it. Every handler therefore
// keeps in its own frame the record values its retries need and writes them
// back after each failed attempt; a capture is likewise put back by the
// handler that changed it when its path fails. Once-only groups are in
// once_groups.cpp, look-around and assertions in lookaround.cpp, what they
// share (running a body alone, capture saves) in sub_program.h.
// The handlers keep nothing in vector registers: on Windows those are saved
// in every frame that stays on the stack for the rest of a match.
#pragma GCC target("general-regs-only")

#include "regexp/chartest.h"
#include "regexp/match.h"
#include "regexp/sub_program.h"

namespace zun {

namespace {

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
    const int32_t c = regexpGroupEndOf(ctx->nodes, o);
    const RegExpNode* q = regexpQuantifierAt(ctx, c + 1);
    return GroupShape{o,
                      c,
                      q ? c + 2 : c + 1,
                      q ? regexpRepeatMin(*q) : 1,
                      q ? regexpRepeatMax(*q) : 1,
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

}  // namespace zun
