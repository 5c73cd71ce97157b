// The search's preparation at compile time: the program facts, the group
// record count, the start filters of both subject formats and the facts of
// the single-byte classes.
#include "regexp/prepared.h"

#include "regexp/linear_search.h"

namespace zun {

namespace {

// The answer may depend on text after the last occurrence of the required
// literal as far as these nodes can tell: a look-ahead reads past it, "$",
// "\Z", "\b" and "\B" see a shortened subject end, and a loop inside a
// once-only group would give back less at that end and so keep a path the
// whole subject refuses.
bool cutIsUnsafe(const RegExpNode* nodes, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const RegExpOp op = nodes[i].opcode;
        if (op == RE_LOOKAHEAD || op == RE_NLOOKAHEAD || op == RE_ONCE) return true;
        if (op == RE_ASSERT) {
            const u8 kind = u8(nodes[i].arg1);
            if (kind == '$' || kind == 'Z' || kind == 'b' || kind == 'B') return true;
        }
    }
    return false;
}

void prepareFilter(const ZunRegExpState* state, int32_t utf8, RegExpStartFilter* filter) {
    regexpStateFilter(state, utf8, filter);
    // A class the filter would ask lazily is asked now: searches sharing the
    // state must find every answer in place.
    if (filter->pendingClass)
        for (int b = 0; b < 0x80; ++b)
            if (filter->member[b] == 2) regexpFilterResolve(filter, u8(b));
}

// A matcher context over the whole compiled program with every shortcut, for
// the analyses that run on the program alone.
RegExpMatchContext programContext(const ZunRegExpState* state) {
    RegExpMatchContext ctx{};
    ctx.end = state->programLength;
    ctx.flags = state->flags;
    ctx.captureCount = state->captureCount;
    ctx.nodes = regexpNodes(state);
    ctx.programLength = state->programLength;
    ctx.shortcuts = RE_SHORTCUTS_ALL;
    return ctx;
}

}  // namespace

void regexpStateFilter(const ZunRegExpState* state, int32_t utf8, RegExpStartFilter* filter) {
    RegExpMatchContext ctx = programContext(state);
    ctx.utf8Subject = utf8;
    regexpStartFilter(&ctx, filter);
}

void regexpStateBarrier(const ZunRegExpState* state, RegExpBarrierFacts* facts) {
    RegExpMatchContext ctx = programContext(state);
    regexpLiteralBarrier(&ctx, facts);
}

bool regexpHasRunAutomaton(const ZunRegExpState* state) {
    RegExpMatchContext ctx = programContext(state);
    RegExpRunAutomaton run;
    regexpRunAutomaton(&ctx, &run, 0);
    return run.usable != 0;
}

bool regexpIsLiteralProgram(const ZunRegExpState* state) {
    const RegExpNode* nodes = regexpNodes(state);
    // Groups the compiler dropped (inside an absorbed look-around) still
    // count: their records must come back as not taking part.
    return state->programLength == 1 && state->captureCount == 1 && !(state->flags & RE_FLAG_CASELESS) &&
           (nodes[0].opcode == RE_CHAR || (nodes[0].opcode == RE_STRING && nodes[0].arg2 >= 1));
}

RegExpProgramFacts regexpProgramFacts(const RegExpNode* nodes, int32_t programLength, u32 flags) {
    RegExpProgramFacts facts{cutIsUnsafe(nodes, programLength) ? 0 : 1, RE_ANCHOR_NONE, 0};
    if (programLength > 0 && nodes[0].opcode == RE_ASSERT) {
        int32_t firstAlternativeEnd = programLength;
        for (int32_t i = 0; i < programLength; ++i)
            if (nodes[i].opcode == RE_ALT_END && nodes[i].arg1 == 0) {
                firstAlternativeEnd = i;
                break;
            }
        facts.firstAlternativeEnd = firstAlternativeEnd;
        if (firstAlternativeEnd == programLength) {
            const u8 kind = u8(nodes[0].arg1);
            if (kind == 'A' || kind == 'G') facts.anchorMode = RE_ANCHOR_START;
            else if (kind == '^') facts.anchorMode = (flags & RE_FLAG_MULTILINE) ? RE_ANCHOR_LINE_STARTS : RE_ANCHOR_START;
            // An optional anchor anchors nothing: every position is a start, also
            // in line mode.
            if (programLength > 1 && regexpIsQuantifier(nodes[1].opcode) && nodes[1].arg1 == 0) facts.anchorMode = RE_ANCHOR_NONE;
        }
    }
    return facts;
}

int32_t regexpFirstAttemptUnits(const RegExpNode* nodes, int32_t programLength) {
    // The driver holds a unit, each group level two (the dispatch and its
    // handler), the element two (the dispatch and its loop); twice that
    // leaves room to spare.
    int32_t most = 0;
    int32_t start = 0;
    for (;;) {
        int32_t opens = 0;
        int32_t i = start;
        for (; i < programLength; ++i) {
            const RegExpOp op = nodes[i].opcode;
            if (op == RE_CAPTURE || op == RE_GROUP || op == RE_GROUP_OPTS) ++opens;
            else if (op != RE_SET_OPTS) break;
        }
        if (opens > most) most = opens;
        int32_t sep = -1;
        for (int32_t j = start; j < programLength; ++j)
            if (nodes[j].opcode == RE_ALT_END && nodes[j].arg1 == 0) {
                sep = j;
                break;
            }
        if (sep < 0) break;
        start = sep + 1;
    }
    return 2 * (1 + 2 * most + 2);
}

void regexpStateLineFacts(const ZunRegExpState* state, RegExpLineFacts* facts) {
    *facts = RegExpLineFacts{0, 0, {INT32_MAX, INT32_MAX}, INT32_MAX, 0, INT32_MAX};
    if (state->flags & RE_FLAG_GLOBAL) return;
    // The first attempt needs limit / 4 (rounded toward zero) of at least
    // the units: limit >= 4 * units for units of one or more (as they are),
    // limit >= 4 * units - 3 otherwise.
    const RegExpNode* nodes = regexpNodes(state);
    const int32_t units = regexpFirstAttemptUnits(nodes, state->programLength);
    const int32_t above = units >= 1 ? 4 * units - 1 : 4 * units - 4;
    if (!regexpIsLiteralProgram(state)) {
        if (state->requiredLiteral < 0 && state->searchMode == RE_SEARCH_NONE &&
            regexpProgramFacts(nodes, state->programLength, state->flags).anchorMode == RE_ANCHOR_NONE)
            facts->frontAbove = above;
        return;
    }
    const RegExpNode& n = nodes[0];
    const u8* bytes = n.opcode == RE_CHAR ? reinterpret_cast<const u8*>(&n.arg1)  // the low byte of arg1
                                          : static_cast<const u8*>(n.data);
    facts->offset = int32_t(bytes - reinterpret_cast<const u8*>(state));
    facts->length = n.opcode == RE_CHAR ? 1 : n.arg2;
    facts->literalAbove[0] = above;
    // In a UTF-8 subject a continuation byte first may occur inside a
    // character: the pass finds the occurrence at a start.
    facts->literalAbove[1] = (bytes[0] & 0xC0) == 0x80 ? INT32_MAX : above;
}

void regexpPrepare(ZunRegExpState* state) {
    RegExpPrepared* prepared = reinterpret_cast<RegExpPrepared*>(state->prepared);
    const RegExpNode* nodes = regexpNodes(state);
    const RegExpProgramFacts facts = regexpProgramFacts(nodes, state->programLength, state->flags);
    prepared->groupSlots = regexpGroupSlots(nodes, state->programLength);
    prepared->cutAllowed = facts.cutAllowed;
    prepared->anchorMode = facts.anchorMode;
    prepared->firstAlternativeEnd = facts.firstAlternativeEnd;
    prepared->firstAttemptUnits = regexpFirstAttemptUnits(nodes, state->programLength);
    prepared->literalProgram = regexpIsLiteralProgram(state) ? 1 : 0;
    prepared->runAutomaton = regexpHasRunAutomaton(state) ? 1 : 0;
    regexpStateLineFacts(state, &prepared->lineFacts);
    prepared->firstSeparator = -1;
    for (int32_t i = 0; i < state->programLength && prepared->firstSeparator < 0; ++i)
        if (nodes[i].opcode == RE_ALT_END && nodes[i].arg1 == 0) prepared->firstSeparator = i;
    RegExpMatchContext ctx{};
    ctx.end = state->programLength;
    ctx.flags = state->flags;
    ctx.captureCount = state->captureCount;
    ctx.nodes = nodes;
    ctx.programLength = state->programLength;
    ctx.shortcuts = RE_SHORTCUTS_ALL;
    regexpStateBarrier(state, &prepared->barrier);
    regexpPropertyStart(&ctx, &prepared->propertyStart);
    regexpPropertyStartTables(&prepared->propertyStart, &prepared->runTables);
    regexpPrepareClasses(nodes, state->programLength, state->flags, &prepared->classes);
    regexpLinearProgram(nodes, state->programLength, state->flags, state->captureCount, &prepared->linear);
    prepared->lineFacts.linearSearch = regexpLinearSearchServes(state, &prepared->linear) ? 1 : 0;
    if (prepared->lineFacts.linearSearch)
        prepared->lineFacts.linearAbove = regexpLinearSearchAbove(&prepared->linear, prepared->firstAttemptUnits);
    prepareFilter(state, 0, &prepared->filter[0]);
    prepareFilter(state, 1, &prepared->filter[1]);
    prepared->mark = RE_PREPARED_MARK;
}

}  // namespace zun
