// Finishing steps once the last node is written: the required-literal hint,
// the string pool (which makes the state independent of the caller's
// pattern), the search mode and what the search needs prepared.
#include "regexp/compile.h"
#include "regexp/prepared.h"

#include "core/block.h"

namespace zun {

static bool isLiteral(RegExpOp op) { return op == RE_CHAR || op == RE_STRING; }

ZunStatus regexpFinishCompile(RegExpCompiler* c, ZunRegExpState* state) {
    RegExpNode* nodes = c->nodes;
    const int32_t count = c->nodeCount;

    int32_t candidate = c->candidate;
    if (candidate >= 0) {
        for (int32_t i = candidate + 1; i < count; ++i) {
            if (!regexpIsQuantifier(nodes[i].opcode)) {
                candidate = RE_CANDIDATE_NONE;
                break;
            }
        }
    }

    // The pool shares the room after the last node; the room argument says
    // it fits, the check keeps a fault there from writing past the block.
    u8* pool = reinterpret_cast<u8*>(nodes + count);
    const u8* limit = reinterpret_cast<const u8*>(nodes + c->nodeLimit);
    for (int32_t i = 0; i < count; ++i) {
        if (nodes[i].opcode != RE_STRING) continue;
        const int32_t length = nodes[i].arg2;
        if (length > limit - pool) return regexpFail(c, zunStsRegExpGroupingErr, c->patternLength);
        const u8* end = static_cast<const u8*>(nodes[i].data);
        copyBytes(end - length, pool, length);
        nodes[i].data = pool;
        pool += length;
    }

    RegExpSearchMode mode = RE_SEARCH_NONE;
    bool secondPart = true;
    if (count > 0 && c->candidate != RE_CANDIDATE_ALTERNATION && isLiteral(nodes[0].opcode) &&
        !(count > 1 && regexpIsQuantifier(nodes[1].opcode) && nodes[1].arg1 == 0)) {
        mode = RE_SEARCH_LEADING_LITERAL;
        secondPart = false;
        for (int32_t i = 0; i < count; ++i) {
            if (nodes[i].opcode == RE_ALT_END) {
                secondPart = true;
                break;
            }
        }
    }
    if (secondPart) {
        mode = RE_SEARCH_NONE;
        if (count >= 3 && (count & 1)) {
            bool alternatives = true;
            for (int32_t i = 0; i < count && alternatives; ++i)
                alternatives = (i & 1) ? nodes[i].opcode == RE_ALT_END : isLiteral(nodes[i].opcode);
            if (alternatives) mode = RE_SEARCH_LITERAL_ALTERNATIVES;
        }
    }

    state->requiredLiteral = candidate;
    state->programLength = count;
    state->matchLimit = RE_DEFAULT_MATCH_LIMIT;
    state->searchMode = mode;
    regexpPrepare(state);
    return zunStsOk;
}

}  // namespace zun
