// Working state of one pattern compilation and the stages that share it:
// option letters, pre-scan, main pass (compile.cpp), group closing and the
// look-behind length (compile_groups.cpp), bracket classes
// (class_compile.cpp) and the finishing steps (compile_finish.cpp).
//
// Invariants kept by every stage:
// - the pattern is read only up to its terminating zero;
// - at most one node per pattern byte is written, plus the leading assertion,
//   and a literal run of n >= 2 bytes leaves n pool bytes for the finish, so
//   nodes and pool always fit the 24 x (length + 1) bytes after the fixed part;
// - nothing recurses: nesting lives in fixed arrays of RE_MAX_DEPTH + 1 entries.
#pragma once

#include "core/base.h"
#include "regexp/digits.h"
#include "regexp/node.h"
#include "regexp/state.h"

namespace zun {

inline constexpr int RE_MAX_DEPTH = 999;         // open parentheses at one time
inline constexpr int RE_MAX_GROUP_SERIAL = 1000;  // the serial may not pass this
inline constexpr int RE_MAX_REPEAT_COUNT = 65535;

struct RegExpCompiler {
    const u8* pattern;
    int32_t patternLength;
    const u8* pos;          // next byte to read
    RegExpNode* nodes;
    int32_t nodeCount;
    int32_t nodeLimit;      // room: patternLength + 1 nodes
    int32_t pending;        // literal bytes just before pos, not yet written
    u32 flags;
    int32_t depth;
    int32_t serial;         // slot for the next group opening
    int32_t captureNumber;  // number for the next capturing group
    int32_t captureCount;   // from the pre-scan
    int32_t candidate;      // required-literal candidate: index, -1, or -2

    // The RE_CHAR split off a literal run by the quantifier being read, or -1.
    int32_t splitChar;
    // Last closed group (its RE_GROUP_END and open), for the quantifier after it.
    int32_t lastCloseIndex;
    int32_t lastCloseOpen;
    // Items of the last bracket class kept as a class: (classHeader, classEnd).
    int32_t classHeader;
    int32_t classEnd;
    // Position just past a quantifier that a look-around absorbed, null when
    // none: a quantifier right after it is refused, one separated from it
    // only by ignorable text is merged into it. absorbedRestore is the node
    // count that brings back a look-around an optional quantifier dropped.
    const u8* absorbedQuantifierEnd;
    int32_t absorbedRestore;
    int32_t absorbedOpen;
    bool absorbedDropped;
    // Position just past "(?x)" or "(?-x)", which write no node.
    const u8* optionOnlyEnd;

    int32_t errorOffset;
    // Set when a node did not fit the room (cannot happen while the room
    // argument holds); the node went to `scratch` instead of past the block.
    bool overflow;
    RegExpNode scratch;

    u32 flagStack[RE_MAX_DEPTH + 1];     // flags saved at each "(", by depth
    int32_t openStack[RE_MAX_DEPTH + 1];  // node index of the open at each depth
};

// Fails with status at offset (a byte index into the pattern).
inline ZunStatus regexpFail(RegExpCompiler* c, ZunStatus status, int64_t offset) {
    c->errorOffset = (int32_t)offset;
    return status;
}
inline int32_t regexpOffset(const RegExpCompiler* c, const u8* p) { return (int32_t)(p - c->pattern); }

// 0 when the first n bytes are equal, else the difference of the first unequal
// pair; stops at the first difference, so it never reads past a zero that
// differs from the text it is compared with.
int regexpCompareBytes(const u8* a, const u8* b, int n);

// Whether p begins "*", "+", "?", "{n}", "{n,}", "{,m}", "{n,m}", "{,}" or "{}".
bool regexpQuantifierFollows(const u8* p);

// Just past the quantifier that begins at p (before a lazy "?"), or null
// when none begins there.
const u8* regexpQuantifierEnd(const u8* p);

// Like regexpQuantifierFollows, but first passes over what the main pass
// ignores there: "\E", "(?)", comment groups "(?#...)" and, with
// RE_FLAG_EXTENDED, white space and "#" comments; so "\d\d +" in extended
// mode is "\d" twice or more and "(?:ab)(?#c)+" keeps its group.
bool regexpQuantifierFollowsElement(const u8* p, u32 flags);

// Position after the text at p that the main pass reads without writing a
// node or ending an element (the list above); p itself when there is none.
const u8* regexpSkipIgnorable(const u8* p, u32 flags);

bool regexpIsExtendedSpace(u8 b);

ZunStatus regexpReadOptions(const char* options, u32* flags);

// Leading "match anything" prefix on the raw pattern text.
bool regexpHasLeadingAnything(const u8* pattern, int32_t length);

// Checks the parentheses and counts the capturing groups.
ZunStatus regexpPrescan(RegExpCompiler* c);

// Where a "[:", "[." or "[=" at p (inside brackets) ends when the class
// compiler takes it as a name: just past its closing "]" (a name, or an
// error the class compiler reports), or null when "[" and the delimiter are
// ordinary members. Shared by the pre-scan and the class compiler so both
// agree on where a class ends.
const u8* regexpPosixNameEnd(const u8* p);

// Main pass; returns with c->pos at the terminating zero on success.
ZunStatus regexpCompileBody(RegExpCompiler* c);

// Appends a node; the room argument above guarantees space, the check keeps
// a fault in that argument from writing past the block.
inline RegExpNode* regexpAppend(RegExpCompiler* c, RegExpOp opcode, int32_t arg1, int32_t arg2, int32_t arg3) {
    RegExpNode* n;
    if (c->nodeCount >= c->nodeLimit) {
        c->overflow = true;
        n = &c->scratch;
    } else {
        n = &c->nodes[c->nodeCount++];
    }
    n->opcode = opcode;
    n->arg1 = arg1;
    n->arg2 = arg2;
    n->arg3 = arg3;
    n->data = nullptr;
    return n;
}

// Group closing at c->pos (a ")").
ZunStatus regexpCloseGroup(RegExpCompiler* c);

// Length in characters of the body of the look-behind open at nodes[open]
// (its n nodes follow it), or -1 when it has none: alternatives of different
// lengths, a "\C" or a conditional where they would be measured, or a length
// beyond any subject.
int32_t regexpFixedLength(const RegExpNode* nodes, int32_t open, int32_t n);

// What an escape stands for. Outside brackets every kind may come; inside
// them the assertions, group numbers, "\C" and "\X" do not (their letters
// and digits are bytes there).
enum class RegExpEscapeKind : u8 {
    Byte,       // a byte given by its value ("\n", "\x41", "\cA", octal)
    Literal,    // an escaped byte that stands for itself ("\.", "\]", "\8" in brackets)
    CodePoint,  // "\x{...}"
    Type,       // "\d" "\D" "\s" "\S" "\w" "\W": value is the letter
    Assertion,  // "\b" "\B" "\A" "\Z" "\z" "\G": value is the letter
    BackRef,    // value is the group number
    AnyByte,    // "\C"
    ExtChar,    // "\X"
    Property,   // "\p" or "\P": value 0 or -1 (negated); next is the letter
    Quote,      // "\Q": next is the first quoted byte
    EndQuote,   // "\E"
};
struct RegExpEscape {
    RegExpEscapeKind kind;
    int32_t value;
    const u8* next;      // first byte after the escape
    const u8* rangeEnd;  // where a class range that this escape ends too low is reported
};

// Reads the escape whose backslash is at `backslash`, with the meanings
// inside brackets when inClass is set. Fails with -183 for a pattern that
// ends in the escape or an unclosed "\x{", and with -185 for a group number
// that names no group (outside brackets).
ZunStatus regexpReadEscape(RegExpCompiler* c, const u8* backslash, bool inClass, RegExpEscape* out);

// Bracket class at c->pos (a "["), pending run already flushed.
ZunStatus regexpCompileClass(RegExpCompiler* c);

// The UTF-8 rule of the matcher on remaining >= 1 bytes: returns the length
// (1 with the first byte as value for an invalid or cut-off sequence).
int regexpDecodeChar(const u8* p, int remaining, int32_t* value);

// Decodes the pattern character at p, never past the terminating zero.
int regexpDecodePatternChar(const u8* p, int32_t* value);

// Required literal, string pool, search mode and the header words.
ZunStatus regexpFinishCompile(RegExpCompiler* c, ZunRegExpState* state);

}  // namespace zun
