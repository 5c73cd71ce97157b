// The failure memo of repeated groups (see failure_memo.h): set-up on first
// need, and the key of a group end.
#pragma GCC target("general-regs-only")

#include "regexp/failure_memo.h"

#include "regexp/match.h"

namespace zun {

namespace {

inline bool keepsRecord(RegExpOp op) { return op == RE_CAPTURE || op == RE_GROUP || op == RE_GROUP_OPTS || op == RE_COND; }

void clearEntries(RegExpFailureMemo* memo) {
    for (int32_t i = 0; i < RE_MEMO_ENTRIES; ++i) memo->table->entries[i].nodeAndGeneration = 0;
    memo->generation = 1;
}

// Works out the group nesting, or finds that the program reads captures.
void setUp(const RegExpMatchContext* ctx, RegExpFailureMemo* memo) {
    memo->status = -1;
    const RegExpNode* n = ctx->nodes;
    int32_t current = 0;
    for (int32_t i = 0; i < ctx->programLength; ++i) {
        const RegExpOp op = n[i].opcode;
        if (op == RE_BACKREF) return;  // also every condition on a capture
        if (keepsRecord(op)) {
            const int32_t slot = n[i].arg1;
            if (slot <= 0 || slot >= RE_MAX_GROUP_SLOTS) return;
            memo->table->parent[slot] = int16_t(current);
            current = slot;
        } else if (op == RE_GROUP_END && n[i].arg1 == current && current > 0) {
            current = memo->table->parent[current];
        }
    }
    if (ctx->programLength >= (1 << 24)) return;
    clearEntries(memo);
    memo->tagEnd = -1;
    memo->status = 1;
}

// minLeft in 4 bits (every value up to 0 behaves alike), maxLeft in 5 (0 for
// an unbounded repetition, whose count never runs out; values up to 0 alike).
inline bool countsCode(int32_t minLeft, int32_t maxLeft, bool unbounded, u64* code) {
    if (minLeft > 15) return false;
    u64 x = 0;
    if (!unbounded) {
        if (maxLeft > 30) return false;
        x = u64(maxLeft > 0 ? maxLeft : 0) + 1;
    }
    *code = u64(minLeft > 0 ? minLeft : 0) | x << 4;
    return true;
}

inline bool unboundedGroup(const RegExpMatchContext* ctx, int32_t open) {
    const int32_t c = open + ctx->nodes[open].arg2 + 1;
    const RegExpNode* q = regexpQuantifierAt(ctx, c + 1);
    return q && q->arg2 == RE_UNBOUNDED;
}

}  // namespace

bool regexpMemoStart(RegExpMatchContext* ctx) {
    RegExpFailureMemo* memo = ctx->memo;
    if (!memo->table) {
        // Stop this pass at the next step; the search runs again with a table.
        memo->status = 2;
        ctx->workLeft = -1;
        return false;
    }
    setUp(ctx, memo);
    return memo->status == 1;
}

bool regexpMemoKeyOf(RegExpMatchContext* ctx, int32_t c, const u8* p, int remaining, int32_t minLeft,
                     int32_t maxLeft, int32_t lastLength, RegExpMemoKey* key) {
    RegExpFailureMemo* memo = ctx->memo;
    if (ctx->flags > 0xFF) return false;
    // Positions are only comparable against the same stretch end, search
    // start, refusal of empty matches and bytes after the stretch.
    const int64_t end = int64_t(p - ctx->subject) + remaining;
    if (end != memo->tagEnd || ctx->searchStart != memo->tagStart || ctx->notEmpty != memo->tagNotEmpty ||
        ctx->tailBytes != memo->tagTail) {
        if (++memo->generation == 256) clearEntries(memo);
        memo->tagEnd = end;
        memo->tagStart = ctx->searchStart;
        memo->tagNotEmpty = ctx->notEmpty;
        memo->tagTail = ctx->tailBytes;
    }
    const int32_t slot = ctx->nodes[c].arg1;
    const RegExpGroupRecord& own = ctx->groups[slot];
    u64 counts;
    if (!countsCode(minLeft, maxLeft, unboundedGroup(ctx, own.openNode), &counts)) return false;
    u64 state = u64(ctx->flags) | u64(ctx->notEmpty && ctx->captures[0].length == 0) << 8 |
                u64(lastLength == 0) << 9 | counts << 10;
    int shift = 19;
    int32_t e = memo->table->parent[slot];
    for (int32_t level = 0; e > 0; ++level, e = memo->table->parent[e]) {
        if (level == RE_MEMO_ENCLOSING) return false;
        // A group end that has not yet been reached in the current iteration
        // counts it when it is; the counts it will go on with are the key.
        const RegExpGroupRecord& r = ctx->groups[e];
        const int32_t counted = r.fresh ? 1 : 0;
        if (!countsCode(r.minLeft - counted, r.maxLeft - counted, unboundedGroup(ctx, r.openNode), &counts))
            return false;
        const bool empty = r.iterStartRemaining + (r.fresh ? 0 : r.lastLength) == remaining;
        state |= (u64(empty) | counts << 1) << shift;
        shift += 10;
    }
    key->position = u32(p - ctx->subject);
    key->nodeAndGeneration = u32(c) << 8 | memo->generation;
    key->state = state;
    u64 h = (u64(key->position) << 32 | key->nodeAndGeneration) * 0x9E3779B97F4A7C15ull;
    h ^= state * 0xC2B2AE3D27D4EB4Full;
    key->index = u32(h >> 40) & (RE_MEMO_ENTRIES - 1);
    return true;
}

}  // namespace zun
