// The continuation check of the loops: a loop's continuation whose first
// test refuses the byte there is answered without the call, but only while
// the allowance holds every unit that call would take down to that test, so
// no abort of the plain engine is skipped. Also the type element, which the
// check and the type loops share.
#pragma once

#include "regexp/chartest.h"
#include "regexp/match.h"

namespace zun {

// Index of a type test (mask and inversion) among the ten the loops use.
constexpr int typeSlot(u8 m, bool inv) {
    return (m == RE_BYTE_WORD ? 1 : m == RE_BYTE_SPACE ? 2 : m == RE_BYTE_DIGIT ? 3 : m == RE_BYTE_NEWLINE ? 4 : 0) * 2 +
           (inv ? 1 : 0);
}

// For every pair of type tests (mask and inversion, numbered by typeSlot):
// true when no byte passes both, worked out from the byte table at compile time.
struct RegExpTypeOverlap {
    bool none[10][10];
};
constexpr RegExpTypeOverlap regexpMakeTypeOverlap() {
    constexpr u8 masks[5] = {0, RE_BYTE_WORD, RE_BYTE_SPACE, RE_BYTE_DIGIT, RE_BYTE_NEWLINE};
    RegExpTypeOverlap t{};
    for (int a = 0; a < 10; ++a)
        for (int c = 0; c < 10; ++c) {
            bool none = true;
            for (int b = 0; b < 256; ++b) {
                const u8 bits = regexpByteClasses.bits[b];
                const bool inA = ((bits & masks[a / 2]) != 0) != (a % 2 == 1);
                const bool inC = ((bits & masks[c / 2]) != 0) != (c % 2 == 1);
                if (inA && inC) none = false;
            }
            t.none[a][c] = none;
        }
    return t;
}
inline constexpr RegExpTypeOverlap regexpTypeOverlap = regexpMakeTypeOverlap();

// The type test folded into one mask test, decided once per loop.
struct TypeElem {
    u8 mask;
    bool invert;
    TypeElem(u8 type, u32 flags) {
        switch (type) {
        case '.': mask = (flags & RE_FLAG_DOTALL) ? 0 : RE_BYTE_NEWLINE; invert = true; break;
        case 'w': mask = RE_BYTE_WORD; invert = false; break;
        case 'W': mask = RE_BYTE_WORD; invert = true; break;
        case 's': mask = RE_BYTE_SPACE; invert = false; break;
        case 'S': mask = RE_BYTE_SPACE; invert = true; break;
        case 'd': mask = RE_BYTE_DIGIT; invert = false; break;
        case 'D': mask = RE_BYTE_DIGIT; invert = true; break;
        default: mask = 0; invert = false; break;  // answers no
        }
    }
    int match(const u8* p, int rem) const {
        const u8 b = p[0];
        if (((regexpByteClasses.bits[b] & mask) != 0) == invert) return -1;
        return b < 0x80 ? 1 : regexpTypeLength(p, rem);
    }
    static int length(const u8* p, int rem) { return p[0] < 0x80 ? 1 : regexpTypeLength(p, rem); }
    bool startsWith(u8 b) const { return ((regexpByteClasses.bits[b] & mask) != 0) != invert; }
    // No byte passes both this test and the other one.
    bool disjointFrom(const TypeElem& other) const {
        return regexpTypeOverlap.none[typeSlot(mask, invert)][typeSlot(other.mask, other.invert)];
    }
};

// The node a loop continues with, when it is a literal or type test that
// must consume: a continuation attempt that fails on its first byte returns 1
// after calling nothing but its own entry and at most one handler's, so while
// the allowance holds both units the loop may answer it without the call.
//
// A greedy type loop of single ASCII bytes (\w+, \s+ or \d+)
// followed by such a test it refuses every element of is answered one step
// further: only its longest run can be followed by that test, so the
// continuation fails when the byte after the run is refused too. That call
// would hold four units down to its own check: answered while they are left.
//
// A positive look-ahead of one alternative without captures whose body
// begins with a literal fails when the byte there (also one after the
// stretch, which the body may read) is not that literal's first: the call
// holds three units down to that test.
struct ContinuationCheck {
    // Small: the lazy loops keep it in frames that stay on the stack.
    u8 kind = 0;      // 0 none, 1 literal byte, 2 type, 3 look-ahead led by a literal byte
    u8 value = 0;
    u8 thenKind = 0;  // kind 2 is such a loop ("+"), followed by a test: 1 literal byte, 2 type
    u8 thenValue = 0;
    u32 flags = 0;

    static u8 testOf(const RegExpNode& n, u8* value) {
        if (n.opcode == RE_CHAR) {
            *value = u8(n.arg1);
            return 1;
        }
        if (n.opcode == RE_STRING) {
            *value = static_cast<const u8*>(n.data)[0];
            return 1;
        }
        if (n.opcode == RE_CTYPE) {
            *value = u8(n.arg1);
            return 2;
        }
        return 0;
    }
    bool passes(int32_t k, u8 v, u8 b) const {
        return k == 1 ? regexpByteEqual(b, v, flags) : regexpTypeTest(v, b, flags);
    }
    void prepareRun(const RegExpMatchContext* ctx, int32_t next, const RegExpNode* q);
    void prepareLookahead(const RegExpMatchContext* ctx, int32_t o);
    // Works out the check for the continuation at `next`; none unless the
    // shortcut is on.
    void prepare(const RegExpMatchContext* ctx, int32_t next, u32 atFlags);
    bool mustFail(const u8* p, int remaining, const RegExpMatchContext* ctx) const {
        if (kind == 0 || !regexpAllowanceHolds(ctx->depthLeft, RE_FIRST_TEST_UNITS)) return false;
        if (kind == 3) {
            if (!regexpAllowanceHolds(ctx->depthLeft, RE_LOOKAHEAD_CHECK_UNITS + RE_LOOKAHEAD_CHECK_MARGIN)) return false;
            return remaining + ctx->tailBytes == 0 || !regexpByteEqual(p[0], value, flags);
        }
        if (remaining == 0) return true;
        if (!passes(kind, value, p[0])) return true;
        if (kind != 2 || thenKind == 0 ||
            !regexpAllowanceHolds(ctx->depthLeft, RE_RUN_CHECK_UNITS + RE_RUN_CHECK_MARGIN))
            return false;
        int run = 1;
        while (run < remaining && regexpTypeTest(value, p[run], flags)) ++run;
        if (run == remaining) return true;
        return !passes(thenKind, thenValue, p[run]);
    }
};

// Tries the continuation at p unless its first test already says no.
inline int tryContinue(const u8* p, int remaining, RegExpMatchContext* ctx, int32_t next, u32 flags,
                       const ContinuationCheck& check) {
    if (check.mustFail(p, remaining, ctx)) return RE_NO_MATCH;
    return regexpContinue(p, remaining, ctx, next, flags);
}

}  // namespace zun
