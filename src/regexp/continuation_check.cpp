// Preparing the continuation check (see continuation_check.h): which test
// the node after a loop starts with. Reads the program only.
// The handlers keep nothing in vector registers: on Windows those are saved
// in every frame that stays on the stack for the rest of a match.
#pragma GCC target("general-regs-only")

#include "regexp/continuation_check.h"

namespace zun {

// Classifies the node after a loop so that mustFail can refuse a byte without running the
// continuation. prepare picks the test and hands a look-ahead or a type node to its helper, which
// either completes the check or returns early and leaves the weaker setting in place. prepareRun
// reads value and flags, so both must be set before it is called.
void ContinuationCheck::prepareRun(const RegExpMatchContext* ctx, int32_t next, const RegExpNode* q) {
    if (!q || q->opcode != RE_REPEAT || regexpRepeatMin(*q) != 1 || regexpRepeatMax(*q) != RE_UNBOUNDED ||
        (value != 'w' && value != 's' && value != 'd'))
        return;
    // next is the type node and next + 1 its quantifier, so the follower sits at next + 2.
    const int32_t after = next + 2;
    if (after >= ctx->end) return;
    const RegExpNode* q2 = regexpQuantifierAt(ctx, after + 1);
    // A follower that may match zero times proves nothing by refusing a byte.
    if (q2 && regexpRepeatMin(*q2) == 0) return;
    u8 v = 0;
    const u8 k = testOf(ctx->nodes[after], &v);
    if (k == 0) return;
    const TypeElem run(value, flags);
    if (k == 1) {
        // \w+ before "-" qualifies; before "a" it does not, since a shorter run could leave an "a"
        // to match. Caseless matching needs the other letter case refused too.
        if (run.startsWith(v) || ((flags & RE_FLAG_CASELESS) && run.startsWith(u8(v ^ 0x20)))) return;
    } else if (!run.disjointFrom(TypeElem(v, flags))) {
        return;
    }
    thenKind = k;
    thenValue = v;
}

void ContinuationCheck::prepareLookahead(const RegExpMatchContext* ctx, int32_t o) {
    const RegExpNode& n = ctx->nodes[o];
    const int32_t c = regexpGroupEndOf(ctx->nodes, o);
    // A quantifier after the group's end rules the check out.
    if (regexpBodyLength(n) < 1 || regexpBodyLength(n) > 32 || c >= ctx->programLength || regexpQuantifierAt(ctx, c + 1)) return;
    for (int32_t j = o + 1; j < c; ++j) {
        const RegExpNode& b = ctx->nodes[j];
        if (b.opcode == RE_CAPTURE || (b.opcode == RE_ALT_END && b.arg1 == n.arg1)) return;
    }
    const RegExpNode& first = ctx->nodes[o + 1];
    if (first.opcode == RE_CHAR) {
        // Under a quantifier such as "*" the first literal might not be needed at all.
        if (o + 2 < c && regexpIsQuantifier(ctx->nodes[o + 2].opcode)) return;
        value = u8(first.arg1);
    } else if (first.opcode == RE_STRING && first.arg2 >= 1) {
        value = static_cast<const u8*>(first.data)[0];
    } else {
        return;
    }
    // Set last, so every early return above leaves kind at 0.
    kind = 3;
}
void ContinuationCheck::prepare(const RegExpMatchContext* ctx, int32_t next, u32 atFlags) {
    kind = 0;
    if (!regexpUses(ctx, RE_SHORTCUT_CONTINUATION_CHECK) || next >= ctx->end) return;
    const RegExpNode& n = ctx->nodes[next];
    if (n.opcode == RE_LOOKAHEAD) {
        flags = atFlags;
        prepareLookahead(ctx, next);
        return;
    }
    const RegExpNode* q = regexpQuantifierAt(ctx, next + 1);
    if (q && regexpRepeatMin(*q) == 0) return;
    flags = atFlags;
    if (n.opcode == RE_CHAR) {
        kind = 1;
        value = u8(n.arg1);
    } else if (n.opcode == RE_STRING) {
        kind = 1;
        value = static_cast<const u8*>(n.data)[0];
    } else if (n.opcode == RE_CTYPE) {
        kind = 2;
        value = u8(n.arg1);
        // Cleared first because prepareRun writes it only on success.
        thenKind = 0;
        prepareRun(ctx, next, q);
    }
}

}  // namespace zun
