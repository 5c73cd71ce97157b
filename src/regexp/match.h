// The backtracking matcher: one context per search, the dispatch regexpMatch,
// its loop and group handlers, and the driver regexpExec.
//
// Results: 0 matched, 1 no match along this path, 2 aborted (the recursion
// allowance ran out; passed straight up, nothing is restored).
//
// Recursion allowance. `depthLeft` starts at matchLimit / 4. Every call of
// regexpMatch holds one unit from entry to return; every handler (loops,
// group entry and end, once-only, look-around, assertions, the class loop at
// each character it holds) holds one more; the group end holds a second one
// while it starts a further iteration and the greedy any-byte loop while it
// backs off. A unit is taken only when depthLeft is 0 or more, otherwise the
// taker returns 2. Every return with 0 or 1 leaves depthLeft as it was at the
// call. Runs of single elements are matched in one frame, every handler
// takes over the frame of the regexpMatch call that dispatched to it, and the
// class and once-only loops keep all their levels in one frame, so the stack
// holds about one frame per two units (see the stack notes in zunch.h).
//
// `shortcuts` selects the declared shortcuts (regexp/shortcuts.h) a search
// may use; with none it is the plain engine, the definition of every answer.
// Every selection gives the same results, captures and aborts.
#pragma once

#include "core/base.h"
#include "regexp/allowance.h"
#include "regexp/ascii_class.h"
#include "regexp/linear_program.h"
#include "regexp/literal_barrier.h"
#include "regexp/property_start.h"
#include "regexp/run_automaton.h"
#include "regexp/node.h"
#include "regexp/deep_resume.h"
#include "regexp/failure_memo.h"
#include "regexp/shortcuts.h"
#include "regexp/stack_bound.h"
#include "regexp/state.h"

namespace zun {

inline constexpr int RE_MATCHED = 0;
inline constexpr int RE_NO_MATCH = 1;
inline constexpr int RE_ABORTED = 2;
inline constexpr int32_t RE_SEPARATOR_UNKNOWN = -2;

// Kinds of start filter.
enum RegExpFilterKind : int32_t {
    RE_FILTER_NONE = 0,        // every start is tried
    RE_FILTER_BYTES = 1,       // starts whose byte is a member
    RE_FILTER_LITERAL = 2,     // starts of an occurrence of `literal`
    RE_FILTER_LINE_START = 3,  // the subject start and starts after a newline
};

// Bytes that may begin a match at a start position, worked out by the search
// once per call (see regexpStartFilter).
struct RegExpStartFilter {
    RegExpFilterKind kind;
    int32_t literalLength;
    const u8* literal;    // RE_FILTER_LITERAL: case-sensitive first element;
                          // RE_FILTER_BYTES: `pair` when one or two bytes pass
    // RE_FILTER_BYTES: 1 for a byte that may start a match; 2 for an ASCII
    // byte the class `pendingClass` has not been asked about yet (asked on
    // first sight, once per search, since most searches see few of them).
    mutable u8 member[256];
    const RegExpNode* pendingClass;
    u32 pendingFlags;
    u8 pair[2];
    // With `pair`: every alternative begins with a case-sensitive literal of
    // two bytes or more, whose second byte is one of these.
    u8 second[8];
    int32_t secondLength; // 0 when `second` is not used
    u8 list[16];          // RE_FILTER_BYTES: the members when there are 3 to 16
    int32_t listLength;   // 0 when `list` is not used
    int32_t highMembers;  // RE_FILTER_BYTES: some byte of 0x80 or more passes
    u8 lowNibble[16];     // ASCII members by low nibble: bit h for the byte h * 16 + low
    // The program is one alternative that starts with a greedy unbounded loop
    // of single characters (node 0): after a failed attempt whose run reached
    // the minimum, no start inside that run can match.
    int32_t leadRepeat;
    // The program is a capture of one ASCII byte test followed by a case-
    // sensitive reference to it: a start needs that byte twice.
    int32_t doubled;
    u32 flags;            // flags the filter was worked out with
};
bool regexpFilterResolve(const RegExpStartFilter* filter, u8 b);

// The filter's answer for a byte at a start position.
inline bool regexpFilterPasses(const RegExpStartFilter* filter, u8 b) {
    const u8 m = filter->member[b];
    if (m != 2) return m != 0;
    return regexpFilterResolve(filter, b);
}


struct RegExpMatchContext {
    int32_t node;          // node to run next
    int32_t end;           // end index of the program being run
    u32 flags;             // flags word in force
    int32_t notEmpty;      // refuse a whole match of length 0
    int32_t captureCount;
    int32_t utf8Subject;   // 1: start positions step by UTF-8 characters
    const u8* subject;     // first byte of the subject
    const RegExpNode* nodes;
    RegExpCapture* captures;
    RegExpGroupRecord* groups;
    int32_t depthLeft;     // recursion allowance
    // Implementation fields.
    int32_t programLength;
    u32 shortcuts;          // RE_SHORTCUT_* the search may use; none in the plain engine
    int32_t saveBytesLeft;  // stack budget for capture saves of look-arounds and once-only groups
    const RegExpStartFilter* startFilter;  // null: every start position is tried
    // Handed from regexpMatch to the handler that replaces its frame: the
    // allowance to leave on a 0 or 1 return, and the bytes the single elements
    // before the handler consumed (given back on 1).
    int32_t handoffHome;
    int32_t handoffChain;
    // Bytes the greedy loop of node 0 took in the current attempt, -1 when it
    // did not reach its minimum.
    int32_t leadRun;
    // Subject bytes after the end of the stretch being matched (the one-
    // character stretch after an empty match): nothing consumes them, but
    // assertions and look-ahead see them, so a match is judged by the real
    // subject around it.
    int32_t tailBytes;
    // Where the current search of a find-all began: the leading-anything
    // assertion holds there too, since the matches before it took the text
    // that would otherwise have started the line.
    const u8* searchStart;
    RegExpClassCache* classCache;  // facts about the classes met; null: none kept
    const RegExpPreparedClasses* preparedClasses;  // single-byte classes worked out at compile time, or null
    RegExpLiteralBarrier* barrier;  // null: no required literal with a barrier
    RegExpPropertyStart* propertyStart;  // null: no leading property test to filter starts by
    RegExpRunAutomaton* runAutomaton;    // null: no leading run of single-byte elements to scan starts by
    const RegExpNode* caselessLead;  // a caseless string at node 0 of the only alternative, or null
    const RegExpLinearProgram* linear;  // the steps of a linear program (regexp/linear_program.h), or null
    // The first top-level separator (-1: none), where the driver's first
    // alternative ends at every start; RE_SEPARATOR_UNKNOWN: the driver looks.
    int32_t firstSeparator;
    // Bounds of the call: the work budget (regexp/work_budget.h), the stack
    // (regexp/stack_bound.h), and the shortcuts that spend less allowance.
    int64_t workLeft;       // engine steps left; below 0 the call stops
    int64_t workStart;      // the budget the call began with
    uintptr_t stackStart;   // stack pointer when the search began
    uintptr_t stackFloor;   // the search stops when the stack pointer goes below
    int32_t stackKnown;     // 1 once the thread's own stack bounds are in stackFloor
    RegExpFailureMemo* memo;  // null without RE_SHORTCUT_FAILURE_MEMO
    RegExpResume resume;      // RE_SHORTCUT_DEEP_RESUME
};

// The stack bound starts at RE_STACK_FIRST_LOOK below the search's frame.
inline void regexpStackInit(RegExpMatchContext* ctx) {
    const uintptr_t sp = regexpStackPointer();
    ctx->stackStart = sp;
    ctx->stackFloor = sp > RE_STACK_FIRST_LOOK ? sp - RE_STACK_FIRST_LOOK : 0;
    ctx->stackKnown = 0;
}

// The failure memo is in use for this group end: set up once the search has
// taken enough steps (regexp/failure_memo.h).
inline bool regexpMemoInUse(RegExpMatchContext* ctx) {
    const RegExpFailureMemo* memo = ctx->memo;
    if (!memo || memo->status != 0) return memo && memo->status == 1;
    return ctx->workStart - ctx->workLeft >= memo->after && regexpMemoStart(ctx);
}

// Counts work that is not a call of regexpMatch: n units of scanning.
inline void regexpChargeWork(RegExpMatchContext* ctx, int64_t n) { ctx->workLeft -= n; }

// Bytes of capture saves allowed on the stack in one search; beyond it the
// search aborts like an exhausted allowance rather than overflow the stack.
inline constexpr int32_t RE_SAVE_BUDGET = 32 * 1024;

#ifdef ZUNCH_COUNT_ATTEMPTS
// Attempts the driver started on this thread: only in builds configured to
// count them for the benchmarks, never in the library as shipped.
extern thread_local int64_t regexpAttempts;
#endif

int regexpMatch(const u8* p, int remaining, RegExpMatchContext* ctx);
int regexpExec(const u8* p, int remaining, RegExpMatchContext* ctx, RegExpAnchorMode anchorMode, int firstAlternativeEnd);
void regexpStartFilter(const RegExpMatchContext* ctx, RegExpStartFilter* filter);

// Handlers. ctx->node is the element (loops) or the structural node. Each
// replaces the frame of the regexpMatch call that dispatched to it, so it
// finishes that call too: on 0 or 1 it leaves depthLeft at handoffHome, and on
// 1 it also takes handoffChain back from the whole-match length.
int regexpCharLoop(const u8* p, int remaining, RegExpMatchContext* ctx);
int regexpCharLoopLazy(const u8* p, int remaining, RegExpMatchContext* ctx);
int regexpAnyByteLoop(const u8* p, int remaining, RegExpMatchContext* ctx);
int regexpAnyByteLoopLazy(const u8* p, int remaining, RegExpMatchContext* ctx);
int regexpTypeLoop(const u8* p, int remaining, RegExpMatchContext* ctx);
int regexpTypeLoopLazy(const u8* p, int remaining, RegExpMatchContext* ctx);
int regexpCharacterLoop(const u8* p, int remaining, RegExpMatchContext* ctx);      // code points and properties
int regexpCharacterLoopLazy(const u8* p, int remaining, RegExpMatchContext* ctx);
int regexpExtCharLoop(const u8* p, int remaining, RegExpMatchContext* ctx);
int regexpExtCharLoopLazy(const u8* p, int remaining, RegExpMatchContext* ctx);
int regexpBackRefLoop(const u8* p, int remaining, RegExpMatchContext* ctx);
int regexpBackRefLoopLazy(const u8* p, int remaining, RegExpMatchContext* ctx);
int regexpClassLoop(const u8* p, int remaining, RegExpMatchContext* ctx);          // counts from the quantifier, or 1 and 1
int regexpClassLoopLazy(const u8* p, int remaining, RegExpMatchContext* ctx);

int regexpGroupEntry(const u8* p, int remaining, RegExpMatchContext* ctx);
int regexpGroupEnd(const u8* p, int remaining, RegExpMatchContext* ctx);
int regexpOnceGroup(const u8* p, int remaining, RegExpMatchContext* ctx);
int regexpLookahead(const u8* p, int remaining, RegExpMatchContext* ctx);
int regexpLookbehind(const u8* p, int remaining, RegExpMatchContext* ctx);
int regexpAssert(const u8* p, int remaining, RegExpMatchContext* ctx);

// Shared helpers of the handlers.

inline bool regexpUses(const RegExpMatchContext* ctx, u32 shortcut) { return (ctx->shortcuts & shortcut) != 0; }

// Whether the program has more than one top-level alternative: the skips
// that follow one path from node 0 hold only for a program without.
inline bool regexpHasTopSeparator(const RegExpMatchContext* ctx) {
    for (int32_t j = 0; j < ctx->programLength; ++j)
        if (ctx->nodes[j].opcode == RE_ALT_END && ctx->nodes[j].arg1 == 0) return true;
    return false;
}

// The quantifier after index i, or null when there is none.
inline const RegExpNode* regexpQuantifierAt(const RegExpMatchContext* ctx, int32_t i) {
    if (i >= ctx->end || i >= ctx->programLength) return nullptr;
    const RegExpNode* q = &ctx->nodes[i];
    return regexpIsQuantifier(q->opcode) ? q : nullptr;
}

struct RegExpHandoff {
    int32_t home;
    int32_t chain;
};
inline RegExpHandoff regexpHandoff(const RegExpMatchContext* ctx) { return {ctx->handoffHome, ctx->handoffChain}; }

// Finishes the regexpMatch call a handler replaced.
inline int regexpFinish(RegExpMatchContext* ctx, RegExpHandoff h, int result) {
    if (result == RE_ABORTED) return result;
    if (result == RE_NO_MATCH) ctx->captures[0].length -= h.chain;
    ctx->depthLeft = h.home;
    return result;
}

// Takes a handler's unit: false (abort) when none is left.
inline bool regexpTakeUnit(RegExpMatchContext* ctx) {
    if (ctx->depthLeft < 0) return false;
    --ctx->depthLeft;
    return true;
}

// A whole match of length 0 while empty matches are refused. Only the
// program itself is concerned: look-around, once-only and condition bodies
// end at their closing node and may well be empty.
inline bool regexpRefusedEmpty(const RegExpMatchContext* ctx) {
    return ctx->notEmpty && ctx->end == ctx->programLength && ctx->captures[0].length == 0;
}

// Runs the continuation at `next` with the flags of the choice point.
inline int regexpContinue(const u8* p, int remaining, RegExpMatchContext* ctx, int32_t next, u32 flags) {
    ctx->node = next;
    ctx->flags = flags;
    return regexpMatch(p, remaining, ctx);
}

// One attempt of the driver: the alternative at `start` from p, going on
// after every suspension of a deep path (regexp/deep_resume.h).
inline int regexpAttempt(const u8* p, int remaining, RegExpMatchContext* ctx, int32_t start, u32 flags) {
    const int32_t allowance = ctx->depthLeft;
    const int r = regexpContinue(p, remaining, ctx, start, flags);
    if (r != RE_ABORTED || !ctx->resume.suspended) [[likely]] return r;
    return regexpResumeAttempt(p, remaining, ctx, start, flags, allowance);
}

// True when the program continuing at `next` surely fails on its first
// node at p without calling further: a literal or type test that the byte at
// p refuses (or no byte left), or a back-reference that cannot match there.
// Only answered while the allowance holds what that first step would take,
// so skipping the call changes no result and no abort.
bool regexpSurelyFails(const RegExpMatchContext* ctx, int32_t next, const u8* p, int remaining, u32 flags);

// Length of the last character of p[0..len), as a forward decode from any
// earlier character boundary would find it: a valid multi-byte sequence
// ending at len, else one byte.
int regexpLastCharLength(const u8* p, int len);

}  // namespace zun
