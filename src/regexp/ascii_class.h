// Bracket classes whose every accepted character is one ASCII byte: not
// negated, and made only of bytes below 0x80, case-sensitive ranges ending
// below 0x80, and \w, \s or \d. Such a class is answered from a bitmap of its
// ASCII members, never accepts a byte of 0x80 or more, and consumes exactly one
// byte whenever it matches, in either subject format. A caseless range stays
// out: it folds code points, and the Kelvin sign folds to "k".
#pragma once

#include "core/base.h"
#include "regexp/node.h"

namespace zun {

struct RegExpMatchContext;

// The members of a class below 0x80, one bit per byte.
struct RegExpAsciiSet {
    u8 bits[16];
    bool has(u8 b) const { return b < 0x80 && ((bits[b >> 3] >> (b & 7)) & 1) != 0; }
};

// True when the class at `cls` accepts single ASCII bytes only under `flags`,
// with its members in *set. Depends on the program alone.
bool regexpSingleByteClass(const RegExpNode* cls, u32 flags, RegExpAsciiSet* set);

// What a search has worked out about the classes it met, by node and flags.
struct RegExpClassFacts {
    int32_t node;
    u32 flags;
    u8 singleByte;
    // The continuation after the class's greedy quantifier must consume, and
    // its first test refuses every member: only the longest run can be
    // followed by a match.
    u8 continuationRefusesMembers;
    RegExpAsciiSet set;
    // Any other class without a \X item: its answer for an ASCII byte and
    // for a valid two-byte character depends on those bytes alone, so it is
    // kept once asked (asciiKnown, asciiYes; a row per lead 0xC2..0xDF over
    // the continuation byte, filled on the lead's first sight).
    u8 rowsUsable;
    RegExpAsciiSet asciiKnown;
    RegExpAsciiSet asciiYes;
    u32 rowKnown;  // bit lead - 0xC2
    u64 rows[30];
};

// A few classes per search; a program with more of them recomputes in turn.
struct RegExpClassCache {
    RegExpClassFacts entry[4];
    int32_t count;
    int32_t next;
};

// The facts for the class at index c under `flags`; null when the search
// keeps no cache.
RegExpClassFacts* regexpClassFacts(RegExpMatchContext* ctx, int32_t c, u32 flags);

// Works out the facts of the class at index c under `flags` afresh, with its
// kept answers empty.
void regexpComputeClassFacts(const RegExpNode* nodes, int32_t programLength, int32_t c, u32 flags,
                             RegExpClassFacts* f);

// The single-byte classes of a program with the flags a linear walk finds in
// force at each, worked out by zunsRegExpInit. They keep no answers, so
// searches only read them; a class met under other flags, a multi-byte class
// and the classes past the first few go to the search's own cache.
inline constexpr int32_t RE_PREPARED_CLASSES = 8;
struct RegExpPreparedClasses {
    int32_t count;
    RegExpClassFacts entry[RE_PREPARED_CLASSES];
};
void regexpPrepareClasses(const RegExpNode* nodes, int32_t programLength, u32 flags, RegExpPreparedClasses* out);

// The prepared facts of the class at index c under `flags`, or null.
inline const RegExpClassFacts* regexpPreparedClassFacts(const RegExpPreparedClasses* classes, int32_t c, u32 flags) {
    if (!classes) return nullptr;
    for (int32_t k = 0; k < classes->count; ++k)
        if (classes->entry[k].node == c && classes->entry[k].flags == flags) return &classes->entry[k];
    return nullptr;
}

// The class test from the kept answers, asked and kept on first sight; only
// for facts with rowsUsable.
bool regexpClassKnownTest(RegExpClassFacts* f, const RegExpNode* cls, const u8* p, int remaining, u32 flags,
                          int* len);

}  // namespace zun
