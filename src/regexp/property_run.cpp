// The leading run of character tests after a leading property test: the
// analysis, the answer bitmaps and the check that a way through it exists.
#include "regexp/property_run.h"

#include "regexp/chartest.h"
#include "regexp/match.h"
#include "unicode/utf8.h"

namespace zun {

namespace {

// The matcher's own test of a run element on the character at p.
bool elementPasses(const RegExpNode* n, u32 flags, const u8* p, int len) {
    int32_t cp;
    switch (n->opcode) {
    case RE_CLASS: {
        int taken;
        return regexpClassTest(n, p, len, flags, &taken);
    }
    case RE_CODEPOINT: {
        const int taken = decodeUtf8(p, len, &cp);
        return !(taken == 1 && cp >= 0x80) && regexpCodePointTest(n->arg1, cp, flags);
    }
    case RE_CATEGORY: case RE_CPRANGE: case RE_RANGESET:
        decodeUtf8(p, len, &cp);
        return regexpPropertyTest(n, cp);
    case RE_CHAR: return regexpByteEqual(p[0], u8(n->arg1), flags);
    case RE_CTYPE: return regexpTypeTest(u8(n->arg1), p[0], flags);
    case RE_STRING: case RE_BACKREF: case RE_ASSERT: case RE_ALT_END: case RE_RANGE: case RE_REPEAT_LAZY:
    case RE_REPEAT: case RE_LOOKBEHIND: case RE_NLOOKBEHIND: case RE_LOOKAHEAD: case RE_NLOOKAHEAD:
    case RE_GROUP_OPTS: case RE_COND: case RE_CAPTURE: case RE_GROUP: case RE_ONCE: case RE_GROUP_END:
    case RE_SET_OPTS: case RE_ANYBYTE: case RE_EXTCHAR:
    default: return false;
    }
}

// Index just past the element at j when it is a character test whose every
// match takes exactly the decoded length of the character: a class without
// an \X item, a property, a code point, an ASCII byte, a type. Else -1.
int32_t testEnd(const RegExpNode* nodes, int32_t programLength, int32_t j) {
    const RegExpNode& n = nodes[j];
    switch (n.opcode) {
    case RE_CLASS: {
        const int32_t end = regexpClassEndOf(nodes, j);
        if (end > programLength) return -1;
        for (int32_t k = j + 1; k < end; ++k)
            if (nodes[k].opcode == RE_EXTCHAR) return -1;
        return end;
    }
    case RE_CODEPOINT: case RE_CATEGORY: case RE_CPRANGE: case RE_RANGESET: return j + 1;
    case RE_CHAR: return (n.arg1 & 0xFF) < 0x80 ? j + 1 : -1;  // an ASCII byte only matches ASCII
    case RE_CTYPE: return j + 1;
    case RE_STRING: case RE_BACKREF: case RE_ASSERT: case RE_ALT_END: case RE_RANGE: case RE_REPEAT_LAZY:
    case RE_REPEAT: case RE_LOOKBEHIND: case RE_NLOOKBEHIND: case RE_LOOKAHEAD: case RE_NLOOKAHEAD:
    case RE_GROUP_OPTS: case RE_COND: case RE_CAPTURE: case RE_GROUP: case RE_ONCE: case RE_GROUP_END:
    case RE_SET_OPTS: case RE_ANYBYTE: case RE_EXTCHAR:
    default: return -1;
    }
}

// The same test as an earlier one: same node kinds and fields, item for
// item (a class), so the same answers.
bool sameTest(const RegExpNode* a, const RegExpNode* b) {
    const int32_t items = a->opcode == RE_CLASS ? a->arg2 : 0;
    if (b->opcode != a->opcode || (a->opcode == RE_CLASS && b->arg2 != items)) return false;
    for (int32_t k = 0; k <= items; ++k)
        if (a[k].opcode != b[k].opcode || a[k].arg1 != b[k].arg1 || a[k].arg2 != b[k].arg2 ||
            a[k].arg3 != b[k].arg3 || a[k].data != b[k].data)
            return false;
    return true;
}

// A case-sensitive class of plain ranges, code points and ASCII bytes: on a
// two-byte character (value from 0x80) a range compares the value, a code
// point equals it, an ASCII byte never matches the lead.
bool rangesOnly(const RegExpNode* n, u32 flags) {
    if (n->opcode != RE_CLASS || (flags & RE_FLAG_CASELESS)) return false;
    for (int32_t k = 1; k <= n->arg2; ++k) {
        const RegExpNode& item = n[k];
        if (item.arg3 != 0) return false;
        if (item.opcode == RE_CHAR && (item.arg1 & 0xFF) < 0x80) continue;
        if (item.opcode != RE_RANGE && item.opcode != RE_CODEPOINT) return false;
    }
    return true;
}

bool rangesPass(const RegExpNode* n, int32_t value) {
    bool found = false;
    for (int32_t k = 1; k <= n->arg2 && !found; ++k) {
        const RegExpNode& item = n[k];
        if (item.opcode == RE_RANGE) found = item.arg1 <= value && value <= item.arg2;
        if (item.opcode == RE_CODEPOINT) found = item.arg1 == value;
    }
    return n->arg1 == 0 ? found : (n->arg1 == -1 && !found);
}

// Enters test t's answers in the tables.
void fillTest(const RegExpPropertyRun* run, int t, RegExpRunTables* tables) {
    const RegExpNode* n = run->test[t];
    const u8 bit = u8(1u << (t + 1));
    for (int earlier = 0; earlier < t; ++earlier) {
        if (!sameTest(run->test[earlier], n)) continue;
        const u8 from = u8(1u << (earlier + 1));
        for (int b = 0; b < 128; ++b) {
            if (tables->ascii[b] & from) tables->ascii[b] |= bit;
            if (tables->lone[b] & from) tables->lone[b] |= bit;
        }
        for (int k = 0; k < 30; ++k)
            for (int c = 0; c < 64; ++c)
                if (tables->pairs[k][c] & from) tables->pairs[k][c] |= bit;
        return;
    }
    for (int b = 0; b < 256; ++b) {
        const u8 byte = u8(b);
        if (!elementPasses(n, run->flags, &byte, 1)) continue;
        if (b < 0x80)
            tables->ascii[b] |= bit;
        else
            tables->lone[b - 0x80] |= bit;
    }
    // A byte or a type reads only the first byte: one answer per lead.
    const bool byLead = n->opcode == RE_CHAR || n->opcode == RE_CTYPE;
    const bool byRanges = rangesOnly(n, run->flags);
    for (int k = 0; k < 30; ++k) {
        const u8 first[2] = {u8(0xC2 + k), 0x80};
        const bool lead = byLead && elementPasses(n, run->flags, first, 2);
        for (int c = 0; c < 64; ++c) {
            const u8 pair[2] = {u8(0xC2 + k), u8(0x80 + c)};
            const bool yes = byLead     ? lead
                             : byRanges ? rangesPass(n, (k + 2) << 6 | c)
                                        : elementPasses(n, run->flags, pair, 2);
            if (yes) tables->pairs[k][c] |= bit;
        }
    }
}

// Test bits of the character at q + i, asked of the tests.
u32 askTests(const RegExpPropertyRun* run, const u8* p, int len) {
    u32 passing = 0;
    for (int t = 0; t < run->count; ++t)
        if (elementPasses(run->test[t], run->flags, p, len)) passing |= 1u << (t + 1);
    return passing;
}

}  // namespace

void regexpPropertyRun(const RegExpMatchContext* ctx, RegExpPropertyRun* run) {
    run->count = 0;
    run->flags = ctx->flags;
    run->plusMask = 0;
    const RegExpNode* nodes = ctx->nodes;
    const int32_t length = ctx->programLength;
    int32_t j = testEnd(nodes, length, 0);
    if (j < 0 || (j < length && regexpIsQuantifier(nodes[j].opcode))) return;  // node 0 taken once only
    while (j < length && run->count < RE_PROPERTY_RUN_ELEMENTS) {
        const int32_t end = testEnd(nodes, length, j);
        if (end < 0) break;
        bool plus = false;
        int32_t next = end;
        if (end < length && regexpIsQuantifier(nodes[end].opcode)) {
            const RegExpNode& q = nodes[end];
            if (regexpRepeatMin(q) != 1 || (regexpRepeatMax(q) != 1 && regexpRepeatMax(q) != RE_UNBOUNDED)) break;
            plus = regexpRepeatMax(q) == RE_UNBOUNDED;
            next = end + 1;
        }
        run->test[run->count++] = &nodes[j];
        if (plus) run->plusMask |= 1u << run->count;
        j = next;
    }
    run->tables = nullptr;
}

void regexpRunTables(const RegExpPropertyRun* run, RegExpRunTables* tables) {
    for (int b = 0; b < 128; ++b) tables->ascii[b] = tables->lone[b] = 0;
    for (int k = 0; k < 30; ++k)
        for (int c = 0; c < 64; ++c) tables->pairs[k][c] = 0;
    for (int t = 0; t < run->count; ++t) fillTest(run, t, tables);
}

bool regexpRunMayMatch(const RegExpPropertyRun* run, const u8* q, int rem, int* examined) {
    const u32 accept = 1u << run->count;
    u32 state = 1;  // bit j: the first j tests after node 0 matched, up to here
    int i = 0;
    while (!(state & accept)) {
        if (i >= rem) {
            *examined = i;
            return false;
        }
        const u8 b = q[i];
        const RegExpRunTables* tables = run->tables;
        u32 passing;
        int len = 1;
        if (!tables) {
            int32_t cp;
            len = decodeUtf8(q + i, rem - i, &cp);
            passing = askTests(run, q + i, rem - i);
        } else if (b < 0x80) {
            passing = tables->ascii[b];
        } else if (b >= 0xC2 && b <= 0xDF && i + 1 < rem && (q[i + 1] & 0xC0) == 0x80) {
            len = 2;
            passing = tables->pairs[b - 0xC2][q[i + 1] & 0x3F];
        } else {
            int32_t cp;
            len = decodeUtf8(q + i, rem - i, &cp);
            passing = len == 1 ? tables->lone[b - 0x80] : askTests(run, q + i, rem - i);
        }
        i += len;
        state = ((state << 1) | (state & run->plusMask)) & passing;
        if (!state) {
            *examined = i;
            return false;
        }
    }
    return true;
}

}  // namespace zun
