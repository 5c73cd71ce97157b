// The compiled program: a flat array of fixed-size nodes. Nodes refer to each
// other only by index (groups, classes and quantifiers are delimited by counts
// and marker nodes), so a program never holds pointers into itself except the
// string bytes of RE_STRING, which live in the state's own pool.
#pragma once

#include "core/base.h"

namespace zun {

// Node kinds, an enum so that a switch that misses one is a warning
// (-Wswitch-enum). The group opens RE_LOOKBEHIND .. RE_ONCE are one contiguous
// range: closing a group searches backwards for a node in it.
enum RegExpOp : u32 {
    RE_CHAR = 0x10000000,         // arg1 low byte: the byte; arg3: flags (top-level literal)
    RE_STRING = 0x10000001,       // arg2: length (>= 2); data: bytes; arg3: flags
    RE_BACKREF = 0x10000002,      // arg1: capture number
    RE_CLASS = 0x10000003,        // arg1: 0 or -1 (negated); arg2: item count
    RE_CTYPE = 0x10000004,        // arg1 low byte: . w W s S d D
    RE_ASSERT = 0x10000005,       // arg1 low byte: ^ $ A G Z z b B, or 0x80
    RE_ALT_END = 0x10000006,      // arg1: slot (0 at top level); arg2: flags for the next alternative
    RE_RANGE = 0x10000007,        // class item: arg1 low, arg2 high (inclusive); arg3: 0 or -1
    RE_REPEAT_LAZY = 0x10000008,  // arg1: minimum, arg2: maximum
    RE_REPEAT = 0x10000009,       // arg1: minimum, arg2: maximum
    RE_LOOKBEHIND = 0x1000000A,   // arg1: -slot; arg2: body length; arg3: body length in characters
    RE_NLOOKBEHIND = 0x1000000B,  // as RE_LOOKBEHIND
    RE_LOOKAHEAD = 0x1000000C,    // arg1: -slot; arg2: body length
    RE_NLOOKAHEAD = 0x1000000D,   // as RE_LOOKAHEAD
    RE_GROUP_OPTS = 0x1000000E,   // arg1: slot; arg2: body length; arg3: flags inside
    RE_COND = 0x1000000F,         // arg1: slot; arg2: body length
    RE_CAPTURE = 0x10000010,      // arg1: slot; arg2: body length; arg3: capture number
    RE_GROUP = 0x10000011,        // arg1: slot; arg2: body length
    RE_ONCE = 0x10000012,         // arg1: -slot; arg2: body length
    RE_GROUP_END = 0x10000013,    // arg1: slot; arg2: flags to restore; arg3: nested-repeat mark
    RE_SET_OPTS = 0x10000014,     // arg1: new flags
    RE_ANYBYTE = 0x10000015,      // no operands
    RE_CODEPOINT = 0x10000016,    // arg1: code point; arg3: 0 or -1 as a class item
    RE_CATEGORY = 0x10000017,     // arg1: category word; arg2: non-zero when negated
    RE_CPRANGE = 0x10000018,      // arg1: low; arg2: non-zero when negated; data: u32 (low, high); arg3: 0 or -1 as a class item
    RE_RANGESET = 0x10000019,     // arg2: non-zero when negated; arg3: pair count; data: pairs
    RE_EXTCHAR = 0x1000001A,      // no operands
};

struct RegExpNode {
    RegExpOp opcode;   // node kind, RE_CHAR .. RE_EXTCHAR
    int32_t arg1;
    int32_t arg2;
    int32_t arg3;
    const void* data;  // RE_STRING: its bytes; RE_RANGESET: pairs of int32_t (low, high)
};
static_assert(sizeof(RegExpNode) == 24, "a node is 24 bytes: the state is sized by it");

// Flag bits of the state's flags word and of the nodes that carry flags.
inline constexpr u32 RE_FLAG_DOTALL = 0x1;
inline constexpr u32 RE_FLAG_MULTILINE = 0x2;
inline constexpr u32 RE_FLAG_CASELESS = 0x4;
inline constexpr u32 RE_FLAG_EXTENDED = 0x8;  // parsing only; the matcher never tests it
inline constexpr u32 RE_FLAG_GLOBAL = 0x10;   // read only by the search front ends

// Upper bound of "*", "+" and "{n,}"; no accepted count reaches it otherwise.
inline constexpr int32_t RE_UNBOUNDED = 0x3FFFFFFF;

// Header words of a compiled state (stored as int32_t; the values are these).
// searchMode: how the search front end may find a match without the matcher.
enum RegExpSearchMode : int32_t {
    RE_SEARCH_NONE = 0,
    RE_SEARCH_LEADING_LITERAL = 1,       // node 0 is a literal every match begins with
    RE_SEARCH_LITERAL_ALTERNATIVES = 2,  // the program is literal | literal | ...
};
// requiredLiteral: the index of the literal every match ends with, or one of
// these (the compiler's candidate takes the same values while it reads).
enum RegExpCandidate : int32_t {
    RE_CANDIDATE_NONE = -1,
    RE_CANDIDATE_ALTERNATION = -2,  // a top-level "|" was read: no literal ends every match
};

// Where the search may start: every position, line starts only (a leading
// "^" with "m"), or the start of the stretch only (a leading \A, \G, or "^"
// without "m").
enum RegExpAnchorMode : int32_t {
    RE_ANCHOR_NONE = 0,
    RE_ANCHOR_LINE_STARTS = 1,
    RE_ANCHOR_START = 2,
};

// Assertion byte of the leading "match anything" node: start of subject or
// just after a newline.
inline constexpr int32_t RE_ASSERT_LINE_START = 0x80;

inline constexpr bool regexpIsQuantifier(u32 op) { return op == RE_REPEAT || op == RE_REPEAT_LAZY; }
inline constexpr bool regexpIsGroupOpen(u32 op) { return op >= RE_LOOKBEHIND && op <= RE_ONCE; }
inline constexpr bool regexpIsLookaround(u32 op) { return op >= RE_LOOKBEHIND && op <= RE_NLOOKAHEAD; }
inline constexpr bool regexpIsLookbehind(u32 op) { return op == RE_LOOKBEHIND || op == RE_NLOOKBEHIND; }

// Field accessors of a compiled program, each checking in debug builds that
// the node is of a kind that has the field (the check traps: the library
// calls nothing outside itself for it). While compiling, group opens and
// separators hold other values (see docs/internals.md); these are for the
// finished program.
#ifdef NDEBUG
#define RE_NODE_EXPECT(cond) static_cast<void>(0)
#else
#define RE_NODE_EXPECT(cond) ((cond) ? static_cast<void>(0) : __builtin_trap())
#endif

// Nodes of a group's body (group and look-around opens).
inline int32_t regexpBodyLength(const RegExpNode& open) {
    RE_NODE_EXPECT(regexpIsGroupOpen(open.opcode));
    return open.arg2;
}
// Index of the RE_GROUP_END of the group opened at o.
inline int32_t regexpGroupEndOf(const RegExpNode* nodes, int32_t o) { return o + regexpBodyLength(nodes[o]) + 1; }
// Slot of a group open, group end or separator (negative for once-only and
// look-around groups, 0 for a top-level separator).
inline int32_t regexpSlot(const RegExpNode& n) {
    RE_NODE_EXPECT(regexpIsGroupOpen(n.opcode) || n.opcode == RE_GROUP_END || n.opcode == RE_ALT_END);
    return n.arg1;
}
// Index just past the items of the class at c (where its quantifier or
// continuation stands).
inline int32_t regexpClassEndOf(const RegExpNode* nodes, int32_t c) {
    RE_NODE_EXPECT(nodes[c].opcode == RE_CLASS);
    return c + nodes[c].arg2 + 1;
}
inline int32_t regexpRepeatMin(const RegExpNode& q) {
    RE_NODE_EXPECT(regexpIsQuantifier(q.opcode));
    return q.arg1;
}
// RE_UNBOUNDED for an open count.
inline int32_t regexpRepeatMax(const RegExpNode& q) {
    RE_NODE_EXPECT(regexpIsQuantifier(q.opcode));
    return q.arg2;
}

}  // namespace zun
