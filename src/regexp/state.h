// Layout of the caller-allocated compiled pattern: header words, the room
// that holds what compilation works out for the search (regexp/prepared.h),
// then the program and the string pool. The block points into itself
// (RE_STRING data, the prepared start filters), so it must stay where it was
// compiled.
//
// After zunsRegExpInit and the two setters the block is only read: a search
// keeps its group and capture records in its own stack frame, so any number
// of threads may search one state at once.
#pragma once

#include "core/base.h"
#include "regexp/node.h"

namespace zun {

inline constexpr u32 RE_STATE_MAGIC = 0x78456772;  // "rgEx" in memory order
inline constexpr int RE_MAX_GROUP_SLOTS = 1000;    // slots 0..999; slot 0 unused
inline constexpr int RE_MAX_CAPTURES = 1000;       // capture 0 is the whole match
inline constexpr int32_t RE_DEFAULT_MATCH_LIMIT = 10000;

// Bookkeeping of one group slot while a search runs (in the search's frame).
struct RegExpGroupRecord {
    int32_t minLeft;             // iterations still required
    int32_t maxLeft;             // iterations still allowed
    int32_t openNode;            // index of the group's open node
    int32_t iterStartRemaining;  // remaining subject length when the iteration began
    int32_t captureNumber;       // capturing groups: arg3 of the open
    int32_t fresh;               // 1 until the iteration first reaches the group end
    int32_t undo;                // set by a group end that counted an iteration and then failed
    int32_t lastLength;          // bytes of the last completed iteration
};
static_assert(sizeof(RegExpGroupRecord) == 32);

// One capture while a search runs (in the search's frame); same fields as
// the public ZunRegExpFind. length -1: unset.
struct RegExpCapture {
    const u8* start;
    int32_t length;
};
static_assert(sizeof(RegExpCapture) == 16);
static_assert(sizeof(RegExpCapture) == sizeof(ZunRegExpFind));

}  // namespace zun

// The fixed part of the block. The node array starts right after it (see
// zun::regexpNodes) and the string pool right after the last node.
struct ZunRegExpState {
    uint32_t magic;            // RE_STATE_MAGIC once compiled
    uint32_t flags;            // option-string flags; inline options never change it
    int32_t programLength;     // number of nodes
    int32_t captureCount;      // 1 + number of capturing groups
    int32_t requiredLiteral;   // index of the literal ending every match, -1 none, -2 top-level "|"
    int32_t matchLimit;        // recursion allowance source, 10000 after compiling
    int32_t subjectFormat;     // 1 UTF-8 subjects, 0 plain bytes
    int32_t searchMode;        // 0 none, 1 leading literal, 2 literal alternatives
    // Room once sized for the group table and capture array; the search no
    // longer works in the block, so it holds what Init prepares instead.
    uint64_t prepared[(sizeof(zun::RegExpGroupRecord) * zun::RE_MAX_GROUP_SLOTS +
                       sizeof(zun::RegExpCapture) * zun::RE_MAX_CAPTURES) / sizeof(uint64_t)];
};

namespace zun {

inline constexpr int64_t RE_STATE_FIXED_SIZE = 48032;
static_assert(sizeof(ZunRegExpState) == RE_STATE_FIXED_SIZE, "header 32 + prepared room 48000");
static_assert(sizeof(ZunRegExpState) % alignof(RegExpNode) == 0);

// Block size for a pattern of patternLength bytes: one node per pattern byte
// and one more (the leading assertion), the pool sharing that room.
inline constexpr int64_t regexpStateSize(int64_t patternLength) {
    return RE_STATE_FIXED_SIZE + (patternLength + 1) * int64_t(sizeof(RegExpNode));
}
static_assert(regexpStateSize(0) == 48056);
static_assert(regexpStateSize(100) == 50456);

// Longest pattern whose block size still fits an int.
inline constexpr int64_t RE_MAX_PATTERN_LENGTH = (int64_t(INT32_MAX) - 48056) / 24;
static_assert(regexpStateSize(RE_MAX_PATTERN_LENGTH) <= INT32_MAX);
static_assert(regexpStateSize(RE_MAX_PATTERN_LENGTH + 1) > INT32_MAX);

inline RegExpNode* regexpNodes(ZunRegExpState* state) {
    return reinterpret_cast<RegExpNode*>(reinterpret_cast<u8*>(state) + RE_STATE_FIXED_SIZE);
}
inline const RegExpNode* regexpNodes(const ZunRegExpState* state) {
    return reinterpret_cast<const RegExpNode*>(reinterpret_cast<const u8*>(state) + RE_STATE_FIXED_SIZE);
}

// Group records a search needs: one past the highest positive slot of the
// program (slot 0 is never used, but index 0 keeps the slot arithmetic plain).
inline int32_t regexpGroupSlots(const RegExpNode* nodes, int32_t programLength) {
    int32_t highest = 0;
    for (int32_t i = 0; i < programLength; ++i) {
        const RegExpOp op = nodes[i].opcode;
        if ((op == RE_GROUP_END || op == RE_ALT_END || regexpIsGroupOpen(op)) && nodes[i].arg1 > highest)
            highest = nodes[i].arg1;
    }
    return highest + 1;
}

}  // namespace zun
