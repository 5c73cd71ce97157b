// The failure memo of repeated groups. When a group end has failed from a
// position, it fails again from the same position in the same state: its
// outcome depends only on what the rest of the program reads there. Without
// back-references and conditions on captures nothing reads the captures, so
// that state is the flags, whether an empty whole match is being refused, the
// group's own counts and whether its iteration is empty, and the same of every
// enclosing group (the iteration counts of counted repetitions, and whether
// the current iteration has consumed anything yet).
//
// The memo lives in the search's own stack frame, in a fixed direct-mapped
// table; a lost entry only costs time. It is wanted only once a search has
// taken enough steps to be worth it: the search then stops and runs again
// from its start in a frame that holds the table (the same steps, now with
// the memo), so ordinary calls neither touch nor reserve it.
#pragma once

#include "core/base.h"
#include "regexp/state.h"

namespace zun {

struct RegExpMatchContext;

inline constexpr int32_t RE_MEMO_ENTRIES = 2048;         // a power of two: a 32 KiB table
inline constexpr int64_t RE_MEMO_AFTER_STEPS = 2000;     // engine steps before the memo is set up
inline constexpr int32_t RE_MEMO_ENCLOSING = 4;          // enclosing groups the key can describe

struct RegExpMemoEntry {
    u32 position;
    u32 nodeAndGeneration;  // node << 8 | generation
    u64 state;
};

// The table, in the frame of a search pass that runs with the memo: a pass
// without it keeps its frame small, which ordinary calls notice.
struct RegExpMemoTable {
    int16_t parent[RE_MAX_GROUP_SLOTS];  // innermost enclosing group slot, 0 for none
    RegExpMemoEntry entries[RE_MEMO_ENTRIES];
};

struct RegExpFailureMemo {
    // 0 not set up yet, 1 in use, -1 of no use for this program, 2 needed
    // without a table: the pass stops, and the search runs again with one.
    int32_t status;
    RegExpMemoTable* table;  // null in a pass without the table
    u32 generation;     // entries of other generations are empty
    int64_t after;      // engine steps of the call before the memo is set up
    // What every position of the key is relative to: the end of the stretch,
    // where the current search began (a leading-anything assertion holds
    // there), the refusal of an empty match and the bytes after the stretch.
    int64_t tagEnd;
    const u8* tagStart;  // where the current search of a find-all began
    int32_t tagNotEmpty;
    int32_t tagTail;
};

// One group end's key, worked out before it runs.
struct RegExpMemoKey {
    u32 position;
    u32 nodeAndGeneration;
    u64 state;
    u32 index;
};

// Sets the memo up once a search has taken enough steps; false when it is
// of no use, or when this pass has no table (then the pass stops).
bool regexpMemoStart(RegExpMatchContext* ctx);

// Works out the key of the group end at c at p, whose own record now holds
// minLeft, maxLeft and lastLength; false when the state does not fit a key.
// Only for a memo in use.
bool regexpMemoKeyOf(RegExpMatchContext* ctx, int32_t c, const u8* p, int remaining, int32_t minLeft,
                     int32_t maxLeft, int32_t lastLength, RegExpMemoKey* key);

inline bool regexpMemoKnown(const RegExpFailureMemo* memo, const RegExpMemoKey& key) {
    const RegExpMemoEntry& e = memo->table->entries[key.index];
    return e.position == key.position && e.nodeAndGeneration == key.nodeAndGeneration && e.state == key.state;
}

inline void regexpMemoRecord(RegExpFailureMemo* memo, const RegExpMemoKey& key) {
    memo->table->entries[key.index] = RegExpMemoEntry{key.position, key.nodeAndGeneration, key.state};
}

}  // namespace zun
