// Start-filter analysis, once per search: the bytes the first element of
// every top-level alternative may begin with, or a line-start or literal
// filter, and whether node 0 is a loop whose failed run the driver may skip.
//
// An attempt whose first element cannot match the byte at its start fails
// without calling further into the engine and without touching the allowance
// beyond what the same attempt at the first position already needed, so
// skipping such positions changes no result, capture or abort. The filter is
// only worked out for alternatives whose way to their first element is fixed
// (option changes, groups of one alternative entered at least once) and whose
// first element must consume. Reads the program only.
#include "regexp/chartest.h"
#include "regexp/match.h"
#include "regexp/start_filter.h"

namespace zun {

int32_t regexpTopSeparator(const RegExpMatchContext* ctx, int32_t from) {
    for (int32_t j = from; j < ctx->programLength; ++j)
        if (ctx->nodes[j].opcode == RE_ALT_END && ctx->nodes[j].arg1 == 0) return j;
    return -1;
}

namespace {

bool hasSeparatorOfSlot(const RegExpMatchContext* ctx, int32_t from, int32_t limit, int32_t slot) {
    for (int32_t j = from; j < limit; ++j)
        if (ctx->nodes[j].opcode == RE_ALT_END && ctx->nodes[j].arg1 == slot) return true;
    return false;
}

// The class at index c has a property item, whose test looks up tables.
bool classAsksProperties(const RegExpMatchContext* ctx, int32_t c) {
    for (int32_t j = 1; j <= ctx->nodes[c].arg2; ++j) {
        const RegExpOp op = ctx->nodes[c + j].opcode;
        if (op == RE_CATEGORY || op == RE_CPRANGE || op == RE_RANGESET) return true;
    }
    return false;
}

// First element of the alternative at `start`: adds the bytes it may begin
// with to `member`, or says the alternative gives no filter.
int32_t firstElement(const RegExpMatchContext* ctx, int32_t i, u32 flags, u8* member, const u8** literal,
                     int32_t* literalLength, RegExpStartFilter* deferTo, int32_t* second) {
    *second = -1;
    for (;;) {
        if (i >= ctx->programLength) return RE_FILTER_NONE;
        const RegExpNode& n = ctx->nodes[i];
        switch (n.opcode) {
        case RE_SET_OPTS:
            flags = u32(n.arg1);
            ++i;
            continue;
        case RE_CAPTURE:
        case RE_GROUP:
        case RE_GROUP_OPTS: {
            const int32_t c = regexpGroupEndOf(ctx->nodes, i);
            const RegExpNode* q = regexpQuantifierAt(ctx, c + 1);
            if ((q && regexpRepeatMin(*q) == 0) || hasSeparatorOfSlot(ctx, i + 1, c, n.arg1)) return RE_FILTER_NONE;
            if (n.opcode == RE_GROUP_OPTS) flags = u32(n.arg3);
            ++i;
            continue;
        }
        case RE_CHAR: {
            const RegExpNode* q = regexpQuantifierAt(ctx, i + 1);
            if (q && regexpRepeatMin(*q) == 0) return RE_FILTER_NONE;
            for (int b = 0; b < 256; ++b)
                if (regexpByteEqual(u8(b), u8(n.arg1), flags)) member[b] = 1;
            *literal = reinterpret_cast<const u8*>(&n.arg1);  // little-endian: the low byte first
            *literalLength = 1;
            return (q || (flags & RE_FLAG_CASELESS)) ? RE_FILTER_BYTES : RE_FILTER_LITERAL;
        }
        case RE_STRING: {
            const u8* bytes = static_cast<const u8*>(n.data);
            for (int b = 0; b < 256; ++b)
                if (regexpByteEqual(u8(b), bytes[0], flags)) member[b] = 1;
            *literal = bytes;
            *literalLength = n.arg2;
            if (n.arg2 >= 2 && !(flags & RE_FLAG_CASELESS)) *second = bytes[1];
            return (flags & RE_FLAG_CASELESS) ? RE_FILTER_BYTES : RE_FILTER_LITERAL;
        }
        case RE_CTYPE: {
            const RegExpNode* q = regexpQuantifierAt(ctx, i + 1);
            if (q && regexpRepeatMin(*q) == 0) return RE_FILTER_NONE;
            for (int b = 0; b < 256; ++b)
                if (regexpTypeTest(u8(n.arg1), u8(b), flags)) member[b] = 1;
            return RE_FILTER_BYTES;
        }
        case RE_CLASS: {
            const RegExpNode* q = regexpQuantifierAt(ctx, regexpClassEndOf(ctx->nodes, i));
            if (q && regexpRepeatMin(*q) == 0) return RE_FILTER_NONE;
            RegExpAsciiSet ascii;
            if (regexpSingleByteClass(&n, flags, &ascii)) {
                // No character of such a class begins with a byte of 0x80 or more.
                for (int b = 0; b < 0x80; ++b)
                    if (ascii.has(u8(b))) member[b] = 1;
                return RE_FILTER_BYTES;
            }
            if (deferTo && classAsksProperties(ctx, i)) {
                // Asking such a class about all of ASCII costs more than most
                // searches that stop at their first match spend matching.
                for (int b = 0; b < 256; ++b) member[b] = b >= 0x80 ? 1 : 2;
                deferTo->pendingClass = &n;
                deferTo->pendingFlags = flags;
                return RE_FILTER_BYTES;
            }
            for (int b = 0; b < 256; ++b) {
                const u8 byte = u8(b);
                int len;
                if (b >= 0x80 || regexpClassTest(&n, &byte, 1, flags, &len)) member[b] = 1;
            }
            return RE_FILTER_BYTES;
        }
        case RE_ASSERT: {
            const RegExpNode* q = regexpQuantifierAt(ctx, i + 1);
            if (q && regexpRepeatMin(*q) == 0) return RE_FILTER_NONE;
            const u8 kind = u8(n.arg1);
            if (kind == RE_ASSERT_LINE_START || (kind == '^' && (flags & RE_FLAG_MULTILINE)))
                return RE_FILTER_LINE_START;
            return RE_FILTER_NONE;
        }
        case RE_BACKREF: case RE_ALT_END: case RE_RANGE: case RE_REPEAT_LAZY: case RE_REPEAT:
        case RE_LOOKBEHIND: case RE_NLOOKBEHIND: case RE_LOOKAHEAD: case RE_NLOOKAHEAD: case RE_COND:
        case RE_ONCE: case RE_GROUP_END: case RE_ANYBYTE: case RE_CODEPOINT: case RE_CATEGORY: case RE_CPRANGE:
        case RE_RANGESET: case RE_EXTCHAR:
        default: return RE_FILTER_NONE;
        }
    }
}

}  // namespace

// The program is "(x)\k" for capture k of one unquantified ASCII byte test x
// (a \w, \s, \d or a literal below 0x80), without option changes or
// caseless matching, and the filter holds only ASCII bytes.
static bool doubledByte(const RegExpMatchContext* ctx, int members) {
    const RegExpNode* n = ctx->nodes;
    if (members == 0 || ctx->programLength != 4 || (ctx->flags & RE_FLAG_CASELESS)) return false;
    if (n[0].opcode != RE_CAPTURE || n[0].arg2 != 1 || n[2].opcode != RE_GROUP_END || n[3].opcode != RE_BACKREF ||
        n[3].arg1 != n[0].arg3 || n[0].arg3 < 1 || n[0].arg3 >= ctx->captureCount)
        return false;
    if (n[1].opcode == RE_CHAR) return u8(n[1].arg1) < 0x80;
    if (n[1].opcode != RE_CTYPE) return false;
    const u8 type = u8(n[1].arg1);
    return type == 'w' || type == 's' || type == 'd';
}

// Node 0 as a greedy unbounded loop of single characters in a program of one
// alternative.
static bool leadsWithRepeat(const RegExpMatchContext* ctx) {
    if (ctx->programLength < 2 || regexpTopSeparator(ctx, 0) >= 0) return false;
    const RegExpNode& n = ctx->nodes[0];
    int32_t q = 1;
    // Every start the driver would try inside the run must begin one of its
    // elements. UTF-8 starts step by characters, as the elements do; byte
    // starts also fall inside multi-byte elements, so there only loops whose
    // elements are single bytes qualify.
    const bool byteStarts = ctx->utf8Subject == 0;
    switch (n.opcode) {
    case RE_CHAR: break;
    case RE_CTYPE: {
        const u8 type = u8(n.arg1);
        if (byteStarts && type != 'w' && type != 's' && type != 'd') return false;
        break;
    }
    case RE_CODEPOINT:
    case RE_CATEGORY:
    case RE_CPRANGE:
    case RE_RANGESET:
        if (byteStarts) return false;
        break;
    case RE_EXTCHAR:
        // Inside a run of extended characters every character start is the
        // start of one of them or a mark, at which none begins.
        if (byteStarts) return false;
        break;
    case RE_CLASS: {
        // A single-byte class takes one byte per element in both formats.
        RegExpAsciiSet ascii;
        if (byteStarts && !regexpSingleByteClass(&n, ctx->flags, &ascii)) return false;
        for (int32_t i = 1; i <= n.arg2; ++i)
            if (ctx->nodes[i].opcode == RE_EXTCHAR) return false;
        q = regexpClassEndOf(ctx->nodes, 0);
        break;
    }
    case RE_STRING: case RE_BACKREF: case RE_ASSERT: case RE_ALT_END: case RE_RANGE: case RE_REPEAT_LAZY:
    case RE_REPEAT: case RE_LOOKBEHIND: case RE_NLOOKBEHIND: case RE_LOOKAHEAD: case RE_NLOOKAHEAD:
    case RE_GROUP_OPTS: case RE_COND: case RE_CAPTURE: case RE_GROUP: case RE_ONCE: case RE_GROUP_END:
    case RE_SET_OPTS: case RE_ANYBYTE:
    default: return false;
    }
    return q < ctx->programLength && ctx->nodes[q].opcode == RE_REPEAT && regexpRepeatMax(ctx->nodes[q]) == RE_UNBOUNDED;
}

bool regexpFilterResolve(const RegExpStartFilter* filter, u8 b) {
    int len;
    const bool yes = regexpClassTest(filter->pendingClass, &b, 1, filter->pendingFlags, &len);
    filter->member[b] = yes ? 1 : 0;
    return yes;
}

void regexpStartFilter(const RegExpMatchContext* ctx, RegExpStartFilter* filter) {
    filter->kind = RE_FILTER_NONE;
    filter->pendingClass = nullptr;
    filter->literal = nullptr;
    filter->literalLength = 0;
    filter->listLength = 0;
    filter->secondLength = 0;
    filter->doubled = 0;
    filter->leadRepeat = leadsWithRepeat(ctx) ? 1 : 0;
    filter->flags = ctx->flags;
    for (int b = 0; b < 256; ++b) filter->member[b] = 0;
    int32_t start = 0;
    u32 flags = ctx->flags;
    int32_t kinds = 0;  // bit per kind seen
    int32_t alternatives = 0;
    bool secondKnown = true;  // every alternative gave the second byte of its literal
    u8 seconds[8];
    int32_t secondCount = 0;
    const u8* literal = nullptr;
    int32_t literalLength = 0;
    for (;;) {
        // Only the single alternative of a program may leave its class's
        // ASCII answers to be asked later: then they are the whole set.
        RegExpStartFilter* deferTo = (start == 0 && regexpTopSeparator(ctx, 0) < 0) ? filter : nullptr;
        int32_t second;
        const int32_t kind = firstElement(ctx, start, flags, filter->member, &literal, &literalLength, deferTo, &second);
        if (kind == RE_FILTER_NONE) return;
        if (second < 0) {
            secondKnown = false;
        } else if (secondKnown) {
            bool seen = false;
            for (int32_t k = 0; k < secondCount; ++k) seen = seen || seconds[k] == u8(second);
            if (!seen && secondCount == 8) secondKnown = false;
            else if (!seen) seconds[secondCount++] = u8(second);
        }
        kinds |= 1 << kind;
        ++alternatives;
        const int32_t sep = regexpTopSeparator(ctx, start);
        if (sep < 0) break;
        flags = u32(ctx->nodes[sep].arg2);
        start = sep + 1;
    }
    if (kinds == (1 << RE_FILTER_LINE_START)) {
        filter->kind = RE_FILTER_LINE_START;
        return;
    }
    if (kinds & (1 << RE_FILTER_LINE_START)) return;
    // A case-sensitive literal whose first byte never lies inside a character.
    const bool literalStarts = literal && (!ctx->utf8Subject || literal[0] < 0x80 || literal[0] >= 0xC0);
    if (alternatives == 1 && kinds == (1 << RE_FILTER_LITERAL) && literalStarts) {
        filter->kind = RE_FILTER_LITERAL;
        filter->literal = literal;
        filter->literalLength = literalLength;
        return;
    }
    int members = 0;
    u8 first[2] = {0, 0};
    bool boundaryBytes = true;
    for (int b = 0; b < 256; ++b) {
        if (!filter->member[b]) continue;
        if (members < 2) first[members] = u8(b);
        ++members;
        if (ctx->utf8Subject && b >= 0x80 && b < 0xC0) boundaryBytes = false;
    }
    if (filter->pendingClass) {
        // Every byte of 0x80 and more passes: only the per-byte scan applies.
        filter->kind = RE_FILTER_BYTES;
        filter->highMembers = 1;
        return;
    }
    if (members > 200) return;  // nearly every byte passes: not worth a check per position
    filter->kind = RE_FILTER_BYTES;
    filter->highMembers = 0;
    for (int b = 0x80; b < 256; ++b) filter->highMembers |= filter->member[b];
    for (int lo = 0; lo < 16; ++lo) {
        u8 mask = 0;
        for (int hi = 0; hi < 8; ++hi)
            if (filter->member[hi * 16 + lo]) mask = u8(mask | (1 << hi));
        filter->lowNibble[lo] = mask;
    }
    filter->doubled = (!filter->highMembers && doubledByte(ctx, members)) ? 1 : 0;
    if (members <= 2 && boundaryBytes) {
        filter->pair[0] = first[0];
        filter->pair[1] = first[1];
        filter->literal = filter->pair;
        filter->literalLength = members;
        if (secondKnown) {
            for (int32_t k = 0; k < secondCount; ++k) filter->second[k] = seconds[k];
            filter->secondLength = secondCount;
        }
    } else if (members <= 16 && boundaryBytes) {
        for (int b = 0; b < 256; ++b)
            if (filter->member[b]) filter->list[filter->listLength++] = u8(b);
    }
}

}  // namespace zun
