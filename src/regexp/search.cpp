// The regular-expression search front end: argument checks, the literal
// hints of the compiled state (required-literal cut, leading-literal skip,
// literal alternatives), the anchor mode, and the single search or the
// find-all loop over the driver. The export answers the commonest searches of
// one line before the pass is set up, from the prepared facts: a program of
// one literal, and a line without a start the filter lets through or without
// the barrier's literal; the answers are the pass's. A line searched with a
// linear program goes to the linear search (regexp/linear_search.h).
#include "regexp/search.h"

#include "regexp/caseless_find.h"
#include "regexp/first_start.h"
#include "regexp/linear_search.h"
#include "regexp/match.h"
#include "regexp/prepared.h"
#include "regexp/start_filter.h"
#include "regexp/state.h"
#include "regexp/work_budget.h"
#include "string/find.h"
#include "string/find_line.h"
#include "unicode/utf8.h"

namespace zun {

namespace {

struct Literal {
    const u8* bytes;
    int32_t length;
};

bool literalOf(const RegExpNode& n, Literal* lit) {
    if (n.opcode == RE_CHAR) {
        *lit = {reinterpret_cast<const u8*>(&n.arg1), 1};  // the low byte of arg1
        return true;
    }
    if (n.opcode == RE_STRING && n.arg2 >= 1) {
        *lit = {static_cast<const u8*>(n.data), n.arg2};
        return true;
    }
    return false;
}

inline u8 caselessKey(u8 b) { return (b >= 'a' && b <= 'z') ? u8(b - 32) : b; }

bool caselessEqualAt(const u8* p, const Literal& lit) {
    for (int32_t i = 0; i < lit.length; ++i)
        if (caselessKey(p[i]) != caselessKey(lit.bytes[i])) return false;
    return true;
}

int findLiteral(const u8* p, int len, const Literal& lit, bool caseless, u32 shortcuts) {
    if (!caseless) return lit.length == 1 ? findByte(p, len, lit.bytes[0]) : findBytes(p, len, lit.bytes, lit.length);
    if (shortcuts & RE_SHORTCUT_CASELESS_SCAN) return regexpFindCaseless(p, len, lit.bytes, lit.length);
    for (int i = 0; i + lit.length <= len; ++i)
        if (caselessEqualAt(p + i, lit)) return i;
    return -1;
}

int findLiteralRev(const u8* p, int len, const Literal& lit, bool caseless, u32 shortcuts) {
    if (!caseless)
        return lit.length == 1 ? findByteRev(p, len, lit.bytes[0]) : findBytesRev(p, len, lit.bytes, lit.length);
    if (shortcuts & RE_SHORTCUT_CASELESS_SCAN) return regexpFindCaselessRev(p, len, lit.bytes, lit.length);
    for (int i = len - lit.length; i >= 0; --i)
        if (caselessEqualAt(p + i, lit)) return i;
    return -1;
}

// First occurrence of the literal at a position the driver would try from
// the start of the stretch: in UTF-8 subjects never inside a character.
int findLiteralStart(const u8* p, int len, const Literal& lit, bool caseless, bool utf8, u32 shortcuts) {
    if (lit.length > len) return -1;
    int from = 0;
    int boundary = 0;  // a start position, walked forward by characters
    for (;;) {
        const int at = findLiteral(p + from, len - from, lit, caseless, shortcuts);
        if (at < 0) return -1;
        const int found = from + at;
        const u8 first = p[found];
        if (!utf8 || first < 0x80 || first >= 0xC0) return found;  // never inside a character
        while (boundary < found) {
            int32_t cp;
            boundary += p[boundary] < 0x80 ? 1 : decodeUtf8(p + boundary, len - boundary, &cp);
        }
        if (boundary == found) return found;
        from = found + 1;
    }
}

// End of the stretch cut after a literal ending at `end`: past the
// continuation bytes that follow it, so an element before the literal that
// decodes a character (a dot, a class, "\X") sees that character whole, as
// it would in the uncut subject. A character has at most six bytes.
int cutEnd(const u8* stretch, int len, int end) {
    for (int k = 0; k < 5 && end < len && (stretch[end] & 0xC0) == 0x80; ++k) ++end;
    return end;
}

void copyRecords(const RegExpMatchContext& ctx, int32_t first, int32_t count, ZunRegExpFind* out) {
    for (int32_t i = 0; i < count; ++i) {
        out[i].start = ctx.captures[first + i].start;
        out[i].length = ctx.captures[first + i].length;
    }
}

inline int startStep(const u8* p, int remaining, bool utf8) {
    if (!utf8 || remaining <= 0 || p[0] < 0x80) return 1;
    int32_t cp;
    return decodeUtf8(p, remaining, &cp);
}

// Capture records a search of the state reports: a failed compilation may
// leave one capture more than a compiled state has, and garbage must not size
// the frame.
inline int32_t recordCount(const ZunRegExpState* state) {
    const int32_t n = state->captureCount;
    return n < 1 ? 1 : n > RE_MAX_CAPTURES + 1 ? RE_MAX_CAPTURES + 1 : n;
}

// Not a status of the interface: the pass stopped where the failure memo
// would be worth its table, and wrote nothing.
constexpr ZunStatus kWantsMemoTable = ZunStatus(INT32_MIN);

// Bounds of a search: the public ones; neither allowance nor budget; the
// allowance without the budget (both for tests).
constexpr int kBounded = 0;
constexpr int kUnbounded = 1;
constexpr int kWithoutBudget = 2;

// The driver for the export's arguments and for any other selection.
ZunStatus runDriverAll(const u8* pSrc, int srcLen, const u8* stretch, int len, const ZunRegExpState* state,
                       const RegExpPrepared* prepared, const RegExpProgramFacts& facts,
                       const RegExpStartFilter* startFilter, RegExpLiteralBarrier* barrier, ZunRegExpFind* pMatch,
                       int* pNumMatch, RegExpMemoTable* table);
ZunStatus runDriverAny(const u8* pSrc, int srcLen, const u8* stretch, int len, const ZunRegExpState* state,
                       const RegExpPrepared* prepared, const RegExpProgramFacts& facts,
                       const RegExpStartFilter* startFilter, RegExpLiteralBarrier* barrier, ZunRegExpFind* pMatch,
                       int* pNumMatch, int includeWhole, u32 shortcuts, int bounds, RegExpMemoTable* table);

// The hinted part for the export's arguments (every shortcut, the public
// bounds, no whole-match records), where the shortcut tests fold away, and
// for any other selection.
ZunStatus searchHintedAll(const u8* pSrc, int srcLen, const ZunRegExpState* state, const RegExpPrepared* prepared,
                          ZunRegExpFind* pMatch, int* pNumMatch, RegExpMemoTable* table);
ZunStatus searchHintedAny(const u8* pSrc, int srcLen, const ZunRegExpState* state, const RegExpPrepared* prepared,
                          ZunRegExpFind* pMatch, int* pNumMatch, int includeWhole, u32 shortcuts, int bounds,
                          RegExpMemoTable* table);

// The linear search of a short subject (regexp/linear_search.h), with the
// prepared facts or, without them, the facts worked out for this call;
// kLinearSearchDeclined where it does not serve the program or the
// allowance does not hold its attempts.
ZunStatus searchLinear(const u8* pSrc, int srcLen, const ZunRegExpState* state, const RegExpPrepared* prepared,
                       ZunRegExpFind* pMatch, int* pNumMatch, u32 shortcuts, int bounds);

// One pass of the search after its argument checks; with `table` null it
// stops with kWantsMemoTable where the failure memo would be worth its table.
// This part stays small: a program of one literal, the commonest line search.
inline ZunStatus searchPassChecked(const u8* pSrc, int srcLen, ZunRegExpState* pState, ZunRegExpFind* pMatch,
                                   int* pNumMatch, int includeWhole, u32 shortcuts, int bounds,
                                   RegExpMemoTable* table) {
    // From here on the state is only read.
    const ZunRegExpState* state = pState;
    const RegExpPrepared* prepared = regexpPrepared(state);
    if (prepared->mark != RE_PREPARED_MARK || !(shortcuts & RE_SHORTCUT_PREPARED)) prepared = nullptr;
    Literal lit;
    if ((shortcuts & RE_SHORTCUT_LITERAL_PROGRAM) && prepared && prepared->literalProgram &&
        !(state->flags & RE_FLAG_GLOBAL) &&
        (bounds == kUnbounded || state->matchLimit / 4 >= prepared->firstAttemptUnits) &&
        literalOf(regexpNodes(state)[0], &lit)) {
        // The program is one case-sensitive literal: its first occurrence at
        // a start position is the match the driver would find.
        const bool utf8 = state->subjectFormat != 0;
        const int at = (!utf8 || lit.bytes[0] < 0x80 || lit.bytes[0] >= 0xC0)
                           ? (lit.length == 1 ? findByte(pSrc, srcLen, lit.bytes[0])
                                              : findBytes(pSrc, srcLen, lit.bytes, lit.length))
                           : findLiteralStart(pSrc, srcLen, lit, false, utf8, shortcuts);
        if (at < 0) {
            *pNumMatch = 0;
            return zunStsOk;
        }
        pMatch[0].start = pSrc + at;
        pMatch[0].length = lit.length;
        *pNumMatch = 1;
        return zunStsOk;
    }
    if ((shortcuts & RE_SHORTCUT_LINEAR_SEARCH) && srcLen <= RE_LINEAR_SEARCH_MOST &&
        (!prepared || prepared->lineFacts.linearSearch)) {
        const ZunStatus s = searchLinear(pSrc, srcLen, state, prepared, pMatch, pNumMatch, shortcuts, bounds);
        if (s != kLinearSearchDeclined) return s;
    }
    if (shortcuts == RE_SHORTCUTS_ALL && bounds == kBounded && includeWhole == 0)
        return searchHintedAll(pSrc, srcLen, state, prepared, pMatch, pNumMatch, table);
    return searchHintedAny(pSrc, srcLen, state, prepared, pMatch, pNumMatch, includeWhole, shortcuts, bounds, table);
}

inline ZunStatus searchPass(const u8* pSrc, int srcLen, ZunRegExpState* pState, ZunRegExpFind* pMatch,
                            int* pNumMatch, int includeWhole, u32 shortcuts, int bounds, RegExpMemoTable* table) {
    if (!pSrc || !pState || !pMatch || !pNumMatch) return zunStsNullPtr;
    if (srcLen < 0) return zunStsBadLength;
    if (*pNumMatch < 1) return zunStsBadSize;
    if (pState->magic != RE_STATE_MAGIC) return zunStsBadRegExpState;
    return searchPassChecked(pSrc, srcLen, pState, pMatch, pNumMatch, includeWhole, shortcuts, bounds, table);
}

// The rest of the pass: the literal hints, the first start and the barrier's
// first look, then the driver.
__attribute__((always_inline)) inline ZunStatus searchHinted(const u8* pSrc, int srcLen, const ZunRegExpState* state,
                                                             const RegExpPrepared* prepared, ZunRegExpFind* pMatch,
                                                             int* pNumMatch, int includeWhole, u32 shortcuts,
                                                             int bounds, RegExpMemoTable* table) {
    const RegExpNode* nodes = regexpNodes(state);
    const int32_t programLength = state->programLength;
    const bool utf8 = state->subjectFormat != 0;
    const int32_t depthLeft = bounds == kUnbounded ? RE_UNBOUNDED : state->matchLimit / 4;
    const bool global = (state->flags & RE_FLAG_GLOBAL) != 0;
    const int32_t captureCount = recordCount(state);
    Literal lit;

    if ((shortcuts & RE_SHORTCUT_LITERAL_PROGRAM) && !prepared && !global && regexpIsLiteralProgram(state) &&
        depthLeft >= regexpFirstAttemptUnits(nodes, programLength) && literalOf(nodes[0], &lit)) {
        // As above, for a state without prepared data.
        const int at = findLiteralStart(pSrc, srcLen, lit, false, utf8, shortcuts);
        if (at < 0) {
            *pNumMatch = 0;
            return zunStsOk;
        }
        pMatch[0].start = pSrc + at;
        pMatch[0].length = lit.length;
        *pNumMatch = 1;
        return zunStsOk;
    }

    const RegExpProgramFacts facts = prepared ? RegExpProgramFacts{prepared->cutAllowed, RegExpAnchorMode(prepared->anchorMode),
                                                                   prepared->firstAlternativeEnd}
                                              : regexpProgramFacts(nodes, programLength, state->flags);

    const u8* stretch = pSrc;
    int len = srcLen;

    // Nothing of a match lies after the last occurrence of the literal that
    // ends every match.
    const int32_t required = state->requiredLiteral;
    if ((shortcuts & RE_SHORTCUT_REQUIRED_CUT) && required >= 0 && required < programLength && facts.cutAllowed &&
        literalOf(nodes[required], &lit)) {
        const bool caseless = (nodes[required].arg3 & RE_FLAG_CASELESS) != 0;
        const int at = findLiteralRev(stretch, len, lit, caseless, shortcuts);
        len = at < 0 ? 0 : cutEnd(stretch, len, at + lit.length);
    }

    const bool caseless = (state->flags & RE_FLAG_CASELESS) != 0;
    if ((shortcuts & RE_SHORTCUT_LITERAL_ALTERNATIVES) && state->searchMode == RE_SEARCH_LITERAL_ALTERNATIVES && !global) {
        // Literal alternatives: the leftmost occurrence, the earlier
        // alternative on a tie.
        int best = -1;
        int32_t bestLength = 0;
        for (int32_t i = 0; i < programLength; i += 2) {
            if (!literalOf(nodes[i], &lit)) continue;
            const int at = findLiteralStart(stretch, len, lit, caseless, utf8, shortcuts);
            if (at >= 0 && (best < 0 || at < best)) {
                best = at;
                bestLength = lit.length;
            }
        }
        if (best < 0) {
            *pNumMatch = 0;
            return zunStsOk;
        }
        // Groups can only sit in look-arounds the compiler dropped: unset.
        const int32_t records = *pNumMatch < captureCount ? *pNumMatch : captureCount;
        pMatch[0].start = stretch + best;
        pMatch[0].length = bestLength;
        for (int32_t k = 1; k < records; ++k) pMatch[k] = ZunRegExpFind{nullptr, -1};
        *pNumMatch = records;
        return records < captureCount ? zunStsSubMatchesTruncated : zunStsOk;
    }

    if ((shortcuts & RE_SHORTCUT_LEADING_LITERAL) && state->searchMode == RE_SEARCH_LEADING_LITERAL && programLength > 0 &&
        literalOf(nodes[0], &lit)) {
        const int at = findLiteralStart(stretch, len, lit, caseless, utf8, shortcuts);
        if (at > 0) {
            stretch += at;
            len -= at;
        }
    }

    // The start filter, prepared or worked out for this call.
    const RegExpStartFilter* startFilter = nullptr;
    RegExpStartFilter perCall;
    if (shortcuts & (RE_SHORTCUT_START_FILTER | RE_SHORTCUT_LEADING_RUN | RE_SHORTCUT_FIRST_START)) {
        if (prepared) {
            startFilter = &prepared->filter[utf8 ? 1 : 0];
        } else {
            regexpStateFilter(state, utf8 ? 1 : 0, &perCall);
            startFilter = &perCall;
        }
    }

    if ((shortcuts & RE_SHORTCUT_FIRST_START) && facts.anchorMode == RE_ANCHOR_NONE &&
        depthLeft >= (prepared ? prepared->firstAttemptUnits : regexpFirstAttemptUnits(nodes, programLength))) {
        const int at = regexpFirstStartHinted(startFilter, stretch, len, utf8);
        if (at < 0) {
            *pNumMatch = 0;
            return zunStsOk;
        }
        stretch += at;
        len -= at;
    }

    // The literal barrier, prepared or worked out for this call; its answer
    // at the first start is told before the driver is set up: without an
    // occurrence of its literal no start matches (the driver holds one unit
    // of the allowance when it asks).
    const RegExpBarrierFacts* barrierFacts = nullptr;
    RegExpBarrierFacts perCallBarrier;
    if (shortcuts & RE_SHORTCUT_LITERAL_BARRIER) {
        if (prepared) {
            barrierFacts = &prepared->barrier;
        } else {
            regexpStateBarrier(state, &perCallBarrier);
            barrierFacts = &perCallBarrier;
        }
        if (!barrierFacts->usable) barrierFacts = nullptr;
    }
    RegExpLiteralBarrier barrierUse;
    if (barrierFacts) {
        if (facts.anchorMode == RE_ANCHOR_START) {
            regexpBarrierBegin(&barrierUse, barrierFacts);
        } else if (regexpBarrierFirstLook(&barrierUse, barrierFacts, stretch, len, depthLeft - 1)) {
            *pNumMatch = 0;
            return zunStsOk;
        }
    }

    RegExpLiteralBarrier* const barrier = barrierFacts ? &barrierUse : nullptr;
    if (shortcuts == RE_SHORTCUTS_ALL && bounds == kBounded && includeWhole == 0)
        return runDriverAll(pSrc, srcLen, stretch, len, state, prepared, facts, startFilter, barrier, pMatch, pNumMatch,
                            table);
    return runDriverAny(pSrc, srcLen, stretch, len, state, prepared, facts, startFilter, barrier, pMatch, pNumMatch,
                        includeWhole, shortcuts, bounds, table);
}

__attribute__((noinline)) ZunStatus searchLinear(const u8* pSrc, int srcLen, const ZunRegExpState* state,
                                                 const RegExpPrepared* prepared, ZunRegExpFind* pMatch,
                                                 int* pNumMatch, u32 shortcuts, int bounds) {
    const int32_t depth = bounds == kUnbounded ? RE_UNBOUNDED : state->matchLimit / 4;
    const int64_t work = bounds != kBounded ? RE_WORK_UNBOUNDED : regexpWorkBudget(state->matchLimit, srcLen);
    const int32_t format = state->subjectFormat != 0 ? 1 : 0;
    if (prepared) {
        if (!regexpLinearSearchHolds(&prepared->linear, depth, srcLen)) return kLinearSearchDeclined;
        return regexpLinearSearchUsing(pSrc, srcLen, state, regexpPreparedLinearFacts(prepared, format != 0), shortcuts,
                                       depth, work, pMatch, pNumMatch);
    }
    const RegExpNode* nodes = regexpNodes(state);
    RegExpLinearProgram linear;
    regexpLinearProgram(nodes, state->programLength, state->flags, recordCount(state), &linear);
    if (!regexpLinearSearchServes(state, &linear) || !regexpLinearSearchHolds(&linear, depth, srcLen))
        return kLinearSearchDeclined;
    RegExpStartFilter filter;
    regexpStateFilter(state, format, &filter);
    RegExpBarrierFacts barrier;
    regexpStateBarrier(state, &barrier);
    const RegExpLinearSearchFacts facts{&linear, &filter, &barrier,
                                        regexpFirstAttemptUnits(nodes, state->programLength)};
    return regexpLinearSearchUsing(pSrc, srcLen, state, facts, shortcuts, depth, work, pMatch, pNumMatch);
}

__attribute__((noinline)) ZunStatus searchHintedAll(const u8* pSrc, int srcLen, const ZunRegExpState* state,
                                                    const RegExpPrepared* prepared, ZunRegExpFind* pMatch,
                                                    int* pNumMatch, RegExpMemoTable* table) {
    return searchHinted(pSrc, srcLen, state, prepared, pMatch, pNumMatch, 0, RE_SHORTCUTS_ALL, kBounded, table);
}

__attribute__((noinline)) ZunStatus searchHintedAny(const u8* pSrc, int srcLen, const ZunRegExpState* state,
                                                    const RegExpPrepared* prepared, ZunRegExpFind* pMatch,
                                                    int* pNumMatch, int includeWhole, u32 shortcuts, int bounds,
                                                    RegExpMemoTable* table) {
    return searchHinted(pSrc, srcLen, state, prepared, pMatch, pNumMatch, includeWhole, shortcuts, bounds, table);
}

// The driver over the stretch the hints left, once or for every successive
// match, with the working records in this frame.
__attribute__((always_inline)) inline ZunStatus runDriverBody(const u8* pSrc, int srcLen, const u8* stretch, int len,
                                              const ZunRegExpState* state, const RegExpPrepared* prepared,
                                              const RegExpProgramFacts& facts, const RegExpStartFilter* startFilter,
                                              RegExpLiteralBarrier* barrier, ZunRegExpFind* pMatch,
                                              int* pNumMatch, int includeWhole, u32 shortcuts, int bounds,
                                              RegExpMemoTable* table) {
    const bool unbounded = bounds == kUnbounded;
    const RegExpNode* nodes = regexpNodes(state);
    const int32_t programLength = state->programLength;
    const bool utf8 = state->subjectFormat != 0;
    const bool global = (state->flags & RE_FLAG_GLOBAL) != 0;
    const RegExpAnchorMode anchorMode = facts.anchorMode;
    const int firstAlternativeEnd = facts.firstAlternativeEnd;

    // The working records live in this frame, sized by the program.
    const int32_t captureCount = recordCount(state);
    int32_t groupSlots = prepared ? prepared->groupSlots : regexpGroupSlots(nodes, programLength);
    if (groupSlots > RE_MAX_GROUP_SLOTS + 1) groupSlots = RE_MAX_GROUP_SLOTS + 1;
    auto* captures = static_cast<RegExpCapture*>(__builtin_alloca(sizeof(RegExpCapture) * size_t(captureCount)));
    auto* groups = static_cast<RegExpGroupRecord*>(__builtin_alloca(sizeof(RegExpGroupRecord) * size_t(groupSlots)));

    RegExpMatchContext ctx;
    ctx.node = 0;
    ctx.end = programLength;
    ctx.flags = state->flags;
    ctx.notEmpty = 0;
    ctx.captureCount = captureCount;
    ctx.utf8Subject = utf8 ? 1 : 0;
    ctx.subject = pSrc;
    ctx.nodes = nodes;
    ctx.captures = captures;
    ctx.groups = groups;
    ctx.depthLeft = unbounded ? RE_UNBOUNDED : state->matchLimit / 4;
    ctx.programLength = programLength;
    ctx.shortcuts = shortcuts;
    ctx.saveBytesLeft = RE_SAVE_BUDGET;
    ctx.startFilter = (shortcuts & (RE_SHORTCUT_START_FILTER | RE_SHORTCUT_LEADING_RUN)) ? startFilter : nullptr;
    ctx.tailBytes = 0;
    ctx.searchStart = pSrc;
    RegExpClassCache classCache;
    classCache.count = 0;
    classCache.next = 0;
    ctx.classCache = &classCache;
    ctx.preparedClasses = prepared ? &prepared->classes : nullptr;
    ctx.workStart = bounds != kBounded ? RE_WORK_UNBOUNDED : regexpWorkBudget(state->matchLimit, srcLen);
    ctx.workLeft = ctx.workStart;
    regexpStackInit(&ctx);
    RegExpFailureMemo memo;
    memo.status = 0;
    memo.table = table;
    memo.after = unbounded ? 0 : RE_MEMO_AFTER_STEPS;  // the unbounded search (tests) keeps it from the start
    ctx.memo = (shortcuts & RE_SHORTCUT_FAILURE_MEMO) ? &memo : nullptr;
    ctx.resume.below = (shortcuts & RE_SHORTCUT_DEEP_RESUME) ? RE_RESUME_RESERVE : 0;
    ctx.resume.suspended = 0;
    ctx.resume.base = ctx.depthLeft - 1;  // what every attempt starts with, below the driver's unit

    ctx.barrier = barrier;

    RegExpPropertyStart propertyStart;
    ctx.propertyStart = nullptr;
    if (shortcuts & (RE_SHORTCUT_PROPERTY_START | RE_SHORTCUT_PROPERTY_RUN)) {
        // The search asks the class lazily in its own copy.
        if (prepared) {
            if (prepared->propertyStart.usable) propertyStart = prepared->propertyStart;
            propertyStart.usable = prepared->propertyStart.usable;
        } else {
            regexpPropertyStart(&ctx, &propertyStart);
        }
        if (propertyStart.usable) ctx.propertyStart = &propertyStart;
    }

    RegExpRunAutomaton runAutomaton;  // its masks are built on the first skip
    ctx.runAutomaton = nullptr;
    // Worked out per search (its findings and scan bound are the search's),
    // once the prepared data says the program has such a run.
    if ((shortcuts & RE_SHORTCUT_RUN_AUTOMATON) && (!prepared || prepared->runAutomaton)) {
        regexpRunAutomaton(&ctx, &runAutomaton, len);
        if (runAutomaton.usable) ctx.runAutomaton = &runAutomaton;
    }

    // The first alternative ends at the first top-level separator: the
    // driver's search for it from firstAlternativeEnd (0, that separator, or
    // the program length) finds no other.
    ctx.firstSeparator = prepared ? prepared->firstSeparator : RE_SEPARATOR_UNKNOWN;

    // A caseless string that begins the only alternative: starts without
    // an occurrence fail on their first node.
    ctx.caselessLead = nullptr;
    if ((shortcuts & RE_SHORTCUT_CASELESS_SCAN) && programLength > 0 && nodes[0].opcode == RE_STRING &&
        (state->flags & RE_FLAG_CASELESS) && !(programLength > 1 && regexpIsQuantifier(nodes[1].opcode))) {
        bool single = true;
        for (int32_t i = 0; i < programLength; ++i)
            if (nodes[i].opcode == RE_ALT_END && nodes[i].arg1 == 0) single = false;
        const u8 first = static_cast<const u8*>(nodes[0].data)[0];
        if (single && (!utf8 || first < 0x80 || first >= 0xC0)) ctx.caselessLead = &nodes[0];
    }

    // The steps of a linear program, prepared or worked out for this call.
    ctx.linear = nullptr;
    if (shortcuts & RE_SHORTCUT_LINEAR_PROGRAM) {
        const RegExpLinearProgram* linear = prepared ? &prepared->linear : nullptr;
        if (!prepared) {
            auto* own = static_cast<RegExpLinearProgram*>(__builtin_alloca(sizeof(RegExpLinearProgram)));
            regexpLinearProgram(nodes, programLength, state->flags, captureCount, own);
            linear = own;
        }
        if (linear->usable) ctx.linear = linear;
    }
    // The group records start cleared, unless every attempt of the call is
    // a linear one (no attempt holds more bytes than `len`), which reads none.
    if (!ctx.linear || !regexpLinearHolds(ctx.linear, ctx.depthLeft - 1, len)) {
        if (groupSlots == 1) groups[0] = RegExpGroupRecord{};  // the common case, without a call of memset
        else for (int32_t i = 0; i < groupSlots; ++i) groups[i] = RegExpGroupRecord{};
    }

    // An abort ends the call, unless the memo asks for the pass with its table.
    const auto aborted = [&]() -> ZunStatus {
        if (memo.status == 2) return kWantsMemoTable;
        *pNumMatch = 0;
        return zunStsMatchLimitExceeded;
    };

    if (!global) {
        const int32_t records = *pNumMatch < ctx.captureCount ? *pNumMatch : ctx.captureCount;
        const int r = regexpExec(stretch, len, &ctx, anchorMode, firstAlternativeEnd);
        if (r == RE_ABORTED) return aborted();
        if (r != RE_MATCHED) {
            *pNumMatch = 0;
            return zunStsOk;
        }
        copyRecords(ctx, 0, records, pMatch);
        *pNumMatch = records;
        return records < ctx.captureCount ? zunStsSubMatchesTruncated : zunStsOk;
    }

    // Find-all: successive matches; after an empty match only a match of the
    // one character there may follow before the search moves on.
    const int32_t first = (ctx.captureCount > 1 && !includeWhole) ? 1 : 0;
    const int32_t per = ctx.captureCount - first;
    const int32_t cap = *pNumMatch;
    const u8* const stretchEnd = stretch + len;
    int32_t count = 0;
    const u8* pos = stretch;
    int rem = len;
    while (rem >= 0 && count < cap) {
        ctx.flags = state->flags;
        ctx.searchStart = pos;
        int r = regexpExec(pos, rem, &ctx, anchorMode, firstAlternativeEnd);
        if (r == RE_NO_MATCH) break;
        if (r == RE_ABORTED) return aborted();
        int32_t n = count + per < cap ? count + per : cap;
        copyRecords(ctx, first, n - count, pMatch + count);
        count = n;
        const u8* s = ctx.captures[0].start;
        const int32_t length = ctx.captures[0].length;
        rem = int(stretchEnd - s);
        if (length > 0) {
            pos = s + length;
            rem -= length;
            continue;
        }
        const int step = startStep(s, rem, utf8);
        if (count < cap && rem > 0) {
            ctx.notEmpty = 1;
            ctx.tailBytes = rem - step;
            ctx.flags = state->flags;
            ctx.searchStart = s;
            r = regexpExec(s, step, &ctx, anchorMode, firstAlternativeEnd);
            ctx.notEmpty = 0;
            ctx.tailBytes = 0;
            if (r == RE_ABORTED) return aborted();
            if (r == RE_MATCHED) {
                n = count + per < cap ? count + per : cap;
                copyRecords(ctx, first, n - count, pMatch + count);
                count = n;
            }
        }
        pos = s + step;
        rem -= step;
    }
    *pNumMatch = count;
    return (count > 0 && count < per) ? zunStsSubMatchesTruncated : zunStsOk;
}

// The driver for the export's arguments, where the shortcut tests fold
// away, and for any other selection. Apart from the hints, so that a search
// the hints answer never sets up the driver's frame.
__attribute__((noinline)) ZunStatus runDriverAll(const u8* pSrc, int srcLen, const u8* stretch, int len,
                                                 const ZunRegExpState* state, const RegExpPrepared* prepared,
                                                 const RegExpProgramFacts& facts, const RegExpStartFilter* startFilter,
                                                 RegExpLiteralBarrier* barrier, ZunRegExpFind* pMatch, int* pNumMatch,
                                                 RegExpMemoTable* table) {
    return runDriverBody(pSrc, srcLen, stretch, len, state, prepared, facts, startFilter, barrier, pMatch, pNumMatch, 0,
                         RE_SHORTCUTS_ALL, kBounded, table);
}

__attribute__((noinline)) ZunStatus runDriverAny(const u8* pSrc, int srcLen, const u8* stretch, int len,
                                                 const ZunRegExpState* state, const RegExpPrepared* prepared,
                                                 const RegExpProgramFacts& facts, const RegExpStartFilter* startFilter,
                                                 RegExpLiteralBarrier* barrier, ZunRegExpFind* pMatch, int* pNumMatch,
                                                 int includeWhole, u32 shortcuts, int bounds, RegExpMemoTable* table) {
    return runDriverBody(pSrc, srcLen, stretch, len, state, prepared, facts, startFilter, barrier, pMatch, pNumMatch,
                         includeWhole, shortcuts, bounds, table);
}

__attribute__((noinline)) ZunStatus searchWithTable(const u8* pSrc, int srcLen, ZunRegExpState* pState,
                                                    ZunRegExpFind* pMatch, int* pNumMatch, int includeWhole,
                                                    u32 shortcuts, int bounds) {
    RegExpMemoTable table;  // set up by the memo when it is first used
    return searchPass(pSrc, srcLen, pState, pMatch, pNumMatch, includeWhole, shortcuts, bounds, &table);
}

ZunStatus searchWithin(const u8* pSrc, int srcLen, ZunRegExpState* pState, ZunRegExpFind* pMatch, int* pNumMatch,
                       int includeWhole, u32 shortcuts, int bounds) {
    const ZunStatus s = searchPass(pSrc, srcLen, pState, pMatch, pNumMatch, includeWhole, shortcuts, bounds, nullptr);
    if (s != kWantsMemoTable) [[likely]] return s;
    return searchWithTable(pSrc, srcLen, pState, pMatch, pNumMatch, includeWhole, shortcuts, bounds);
}

// The export's search once its arguments have passed their checks.
__attribute__((noinline)) ZunStatus searchExportChecked(const u8* pSrc, int srcLen, ZunRegExpState* pState,
                                                        ZunRegExpFind* pMatch, int* pNumMatch) {
    const ZunStatus s =
        searchPassChecked(pSrc, srcLen, pState, pMatch, pNumMatch, 0, RE_SHORTCUTS_ALL, kBounded, nullptr);
    if (s != kWantsMemoTable) [[likely]] return s;
    return searchWithTable(pSrc, srcLen, pState, pMatch, pNumMatch, 0, RE_SHORTCUTS_ALL, kBounded);
}

// Subjects up to this length (a line of text) try the export's front for a
// program that is not one literal. Where the front does not answer, the pass
// scans again what the front scanned: on a longer subject that could cost
// more than the pass's set-up the front saves.
constexpr int kLineFrontMost = 256;

// The export's front for a prepared state whose program is neither one
// literal nor has literal hints or an anchor, on a subject of a line's
// length: the pass begins with the first start the filter lets through and
// the barrier's first look from there; where either answers that nothing
// matches, so does this, at the cost of those two scans alone. (Otherwise the
// pass runs whole and does them again.) The caller has checked, through the
// line facts, the prepared data, the allowance for a first attempt and that
// the state is not global.
__attribute__((noinline)) ZunStatus searchExportFront(const u8* pSrc, int srcLen, ZunRegExpState* pState,
                                                      ZunRegExpFind* pMatch, int* pNumMatch) {
    const RegExpPrepared* prepared = regexpPrepared(pState);
    const bool utf8 = pState->subjectFormat != 0;
    const int at = regexpFirstStart(&prepared->filter[utf8 ? 1 : 0], pSrc, srcLen, utf8);
    if (at < 0 || (prepared->barrier.usable && regexpBarrierRulesOut(&prepared->barrier, pSrc + at, srcLen - at,
                                                                     int64_t(pState->matchLimit / 4) - 1))) {
        *pNumMatch = 0;
        return zunStsOk;
    }
    return searchExportChecked(pSrc, srcLen, pState, pMatch, pNumMatch);
}

}  // namespace

ZunStatus regexpSearchUsing(const u8* pSrc, int srcLen, ZunRegExpState* pState, ZunRegExpFind* pMatch,
                            int* pNumMatch, int includeWhole, u32 shortcuts) {
    return searchWithin(pSrc, srcLen, pState, pMatch, pNumMatch, includeWhole, shortcuts, kBounded);
}

ZunStatus regexpSearchUnbounded(const u8* pSrc, int srcLen, ZunRegExpState* pState, ZunRegExpFind* pMatch,
                                int* pNumMatch, int includeWhole, u32 shortcuts) {
    return searchWithin(pSrc, srcLen, pState, pMatch, pNumMatch, includeWhole, shortcuts, kUnbounded);
}

ZunStatus regexpSearchWithoutBudget(const u8* pSrc, int srcLen, ZunRegExpState* pState, ZunRegExpFind* pMatch,
                                    int* pNumMatch, int includeWhole, u32 shortcuts) {
    return searchWithin(pSrc, srcLen, pState, pMatch, pNumMatch, includeWhole, shortcuts, kWithoutBudget);
}

ZunStatus regexpSearch(const u8* pSrc, int srcLen, ZunRegExpState* pState, ZunRegExpFind* pMatch, int* pNumMatch,
                       int includeWhole) {
    return regexpSearchUsing(pSrc, srcLen, pState, pMatch, pNumMatch, includeWhole, RE_SHORTCUTS_ALL);
}

namespace {

// Answers of lineLiteralAnswer that need more registers than its own way.
__attribute__((noinline)) ZunStatus lineLiteralAt(const u8* pSrc, int at, int length, ZunRegExpFind* pMatch,
                                                  int* pNumMatch) {
    if (at < 0) {
        *pNumMatch = 0;
        return zunStsOk;
    }
    pMatch[0].start = pSrc + at;
    pMatch[0].length = length;
    *pNumMatch = 1;
    return zunStsOk;
}

__attribute__((noinline)) ZunStatus lineLiteralCandidates(const u8* pSrc, u64 hits, const u8* bytes, int length,
                                                          ZunRegExpFind* pMatch, int* pNumMatch) {
    return lineLiteralAt(pSrc, firstWholeCandidate(pSrc, hits, bytes, length), length, pMatch, pNumMatch);
}

__attribute__((noinline)) ZunStatus lineLiteralLong(const u8* pSrc, int srcLen, const u8* bytes, int length,
                                                    ZunRegExpFind* pMatch, int* pNumMatch) {
    const int at = length == 1 ? findByte(pSrc, srcLen, bytes[0]) : findBytesOverAWord(pSrc, srcLen, bytes, length);
    return lineLiteralAt(pSrc, at, length, pMatch, pNumMatch);
}

// The answer for a program of one literal (length 1 or more) on a subject:
// its first occurrence. Apart from the export so that the export reaches it
// by a jump; a line with no candidate, the commonest, saves few registers.
// The arguments stand where the export has its own.
__attribute__((noinline)) ZunStatus lineLiteralAnswer(const u8* pSrc, int srcLen, const u8* bytes,
                                                      ZunRegExpFind* pMatch, int* pNumMatch, int length) {
    u64 hits;
    if (length > srcLen) [[unlikely]] hits = 0;
    else if (length == 1 || !endsUpToAWord(pSrc, srcLen, bytes, length, &hits)) [[unlikely]]
        return lineLiteralLong(pSrc, srcLen, bytes, length, pMatch, pNumMatch);
    if (hits != 0) return lineLiteralCandidates(pSrc, hits, bytes, length, pMatch, pNumMatch);
    *pNumMatch = 0;
    return zunStsOk;
}

}  // namespace

}  // namespace zun

// The export answers a prepared program of one literal itself from the
// prepared line literal, as searchPassChecked would answer it, and sends a
// line searched with a linear program to the linear search; every other
// search goes on after the checks.
ZunStatus zunsRegExpFind_8u(const uint8_t* pSrc, int srcLen, ZunRegExpState* pState, ZunRegExpFind* pMatch,
                            int* pNumMatch) {
    using namespace zun;
    if (!pSrc || !pState || !pMatch || !pNumMatch) [[unlikely]] return zunStsNullPtr;
    if (srcLen < 0) [[unlikely]] return zunStsBadLength;
    if (*pNumMatch < 1) [[unlikely]] return zunStsBadSize;
    if (pState->magic != RE_STATE_MAGIC) [[unlikely]] return zunStsBadRegExpState;
    const RegExpPrepared* prepared = regexpPrepared(pState);
    if (prepared->mark == RE_PREPARED_MARK) [[likely]] {
        const RegExpLineFacts& facts = prepared->lineFacts;
        const int32_t limit = pState->matchLimit;
        if (limit > facts.literalAbove[pState->subjectFormat != 0 ? 1 : 0])
            return lineLiteralAnswer(pSrc, srcLen, reinterpret_cast<const u8*>(pState) + facts.offset, pMatch,
                                     pNumMatch, facts.length);
        if (srcLen <= RE_LINEAR_SEARCH_MOST && limit > facts.linearAbove)
            return regexpLinearSearchExport(pSrc, srcLen, pState, pMatch, pNumMatch);
        if (srcLen <= kLineFrontMost && limit > facts.frontAbove)
            return searchExportFront(pSrc, srcLen, pState, pMatch, pNumMatch);
    }
    return searchExportChecked(pSrc, srcLen, pState, pMatch, pNumMatch);
}
