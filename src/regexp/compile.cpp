// Pattern compiler: zunsRegExpInit and the main pass, one left-to-right read
// of the pattern that appends nodes as constructs are recognised. There is no
// tree: literal bytes gather in a pending run that is written out when
// something else begins, quantifiers attach to the node just written, and a
// group is patched when its ")" is read (compile_groups.cpp).
#include "regexp/compile.h"

#include "core/block.h"
#include "regexp/property.h"

namespace zun {
namespace {

// A literal node written for pattern text at top level becomes the
// required-literal candidate.
void takeCandidate(RegExpCompiler* c, int32_t index) {
    // Literals are read left to right, so a later one replaces an earlier candidate. Once a
    // top-level "|" has stored RE_CANDIDATE_ALTERNATION, nothing here overwrites it. The flags are
    // kept in arg3 because c->flags may change further on in the pattern.
    if (c->candidate != RE_CANDIDATE_ALTERNATION && c->depth == 0) {
        c->nodes[index].arg3 = (int32_t)c->flags;
        c->candidate = index;
    }
}

// Writes `length` literal bytes that end just before `end` as one node.
void writeRun(RegExpCompiler* c, const u8* end, int32_t length, bool candidate) {
    // A zero length writes no node, so flush may be called with nothing pending, and an empty
    // quoted run leaves no trace.
    if (length <= 0) return;
    if (length == 1) {
        regexpAppend(c, RE_CHAR, end[-1], 0, 0);
    } else {
        // Only runs of two bytes or more become RE_STRING; splitRunForQuantifier relies on that
        // when it takes one byte off and expects a head to remain.
        RegExpNode* n = regexpAppend(c, RE_STRING, 0, length, 0);
        n->data = end;  // the pool copy in the finishing steps reads back from here
    }
    // After an overflow the last node need not be the literal just written, so nodeCount - 1 must
    // not be recorded.
    if (candidate && !c->overflow) takeCandidate(c, c->nodeCount - 1);
}

// The pending run is the c->pending bytes that end just before c->pos. Flush before moving c->pos
// over anything that is not part of the run, or the node would cover the wrong bytes.
void flush(RegExpCompiler* c) {
    writeRun(c, c->pos, c->pending, true);
    c->pending = 0;
}

bool isClassItem(const RegExpCompiler* c, int32_t index) {
    // Both bounds are exclusive and describe one class, the last one recorded; with both at -1 no
    // index qualifies. Without this test the type item in "[\d]\d" would look like a free-standing
    // \d, and the second \d would be merged into the bracket.
    return index > c->classHeader && index < c->classEnd;
}

// Whether the quantifier that follows the element ending at p is lazy.
bool lazyQuantifierFollows(const RegExpCompiler* c, const u8* p) {
    // The text is only looked at, c->pos stays. Ignorable text between the element and its
    // quantifier is skipped under the current flags, then the byte after the quantifier decides:
    // "+?" is lazy, "+" is not.
    const u8* end = regexpQuantifierEnd(regexpSkipIgnorable(p, c->flags));
    return end && *end == '?';
}

// Dot and the six type escapes; repeats of one type merge into a counted
// repeat. A merge would make the repeat greedy (a quantifier merged into a
// repeat is greedy), so an element whose own quantifier is lazy, or whose
// quantifier would merge into a lazy repeat, stands alone instead.
void typeElement(RegExpCompiler* c, u8 k) {
    // c->pos must already be past the element, since the look-ahead for a quantifier starts there.
    const bool quantified = regexpQuantifierFollowsElement(c->pos, c->flags);
    const bool lazy = quantified && lazyQuantifierFollows(c, c->pos);
    const int32_t last = c->nodeCount - 1;
    RegExpNode* nodes = c->nodes;
    if (last >= 0 && nodes[last].opcode == RE_CTYPE && (nodes[last].arg1 & 0xFF) == k && !isClassItem(c, last) &&
        !lazy) {
        // For "\d\d" the node before gets {2,2}. For "\d\d+" it gets {1,1}, and quantifier() then
        // adds the bounds of "+" to it: 1+1 for the minimum, and a maximum that stays
        // RE_UNBOUNDED.
        const int32_t count = quantified ? 1 : 2;
        regexpAppend(c, RE_REPEAT, count, count, 0);
        return;
    }
    // The same type is already repeated, so only its bounds change. "\d{2,3}\d" becomes {3,4}. In
    // "\d{2}\d{3}" nothing is written here, and quantifier() adds 3 to both bounds to give {5,5}.
    // An unquantified element may join a lazy repeat, because raising the bounds leaves the opcode
    // alone.
    if (last >= 1 && regexpIsQuantifier(nodes[last].opcode) && nodes[last - 1].opcode == RE_CTYPE &&
        (nodes[last - 1].arg1 & 0xFF) == k && !isClassItem(c, last - 1) &&
        !(quantified && (lazy || nodes[last].opcode == RE_REPEAT_LAZY))) {
        if (!quantified) {
            // An unbounded limit must stay exactly RE_UNBOUNDED, so it is not incremented.
            if (nodes[last].arg1 < RE_UNBOUNDED) ++nodes[last].arg1;
            if (nodes[last].arg2 < RE_UNBOUNDED) ++nodes[last].arg2;
        }
        return;
    }
    regexpAppend(c, RE_CTYPE, k, 0, 0);
}

// "\" outside brackets; c->pos at the backslash, pending run flushed.
ZunStatus escape(RegExpCompiler* c) {
    RegExpEscape e;
    const ZunStatus s = regexpReadEscape(c, c->pos, false, &e);
    if (s != zunStsOk) return s;
    // The position moves on before the switch because typeElement looks ahead from it and a
    // pending literal is measured back from it.
    c->pos = e.next;
    switch (e.kind) {
        // The value need not appear as a byte in the pattern text, so it cannot join the pending
        // run, which is read back from that text; it gets its own node at once.
        case RegExpEscapeKind::Byte:
            regexpAppend(c, RE_CHAR, e.value & 0xFF, 0, 0);
            if (!c->overflow) takeCandidate(c, c->nodeCount - 1);
            return zunStsOk;
        // The run starts at one, not at the two or more bytes of the escape, so the backslash is
        // left out: "\.ab" ends as the three-byte run ".ab". The assignment is correct only
        // because the caller has flushed the earlier run.
        case RegExpEscapeKind::Literal:
            // It begins a new pending run.
            c->pending = 1;
            return zunStsOk;
        case RegExpEscapeKind::CodePoint:
            regexpAppend(c, RE_CODEPOINT, e.value, 0, 0);
            return zunStsOk;
        case RegExpEscapeKind::Type:
            typeElement(c, u8(e.value));
            return zunStsOk;
        case RegExpEscapeKind::Assertion:
            regexpAppend(c, RE_ASSERT, e.value, 0, 0);
            return zunStsOk;
        case RegExpEscapeKind::BackRef:
            regexpAppend(c, RE_BACKREF, e.value, 0, 0);
            return zunStsOk;
        case RegExpEscapeKind::AnyByte:
            regexpAppend(c, RE_ANYBYTE, 0, 0, 0);
            return zunStsOk;
        case RegExpEscapeKind::ExtChar:
            regexpAppend(c, RE_EXTCHAR, 0, 0, 0);
            return zunStsOk;
        case RegExpEscapeKind::Property: {
            // regexpParseProperty is handed the node array directly, so room is checked first.
            // Overflow is returned as zunStsOk on purpose: regexpCompileBody tests the flag at the
            // start of its next turn and reports the error there.
            if (c->nodeCount >= c->nodeLimit) {
                c->overflow = true;
                return zunStsOk;
            }
            // The parser advances copies. On failure c->pos and c->nodeCount are unchanged, and
            // the copy shows where the reading stopped.
            const u8* at = e.next;
            int count = c->nodeCount;
            if (regexpParseProperty(&at, c->nodes, &count, e.value) != 0)
                return regexpFail(c, zunStsRegExpEscapeErr, regexpOffset(c, at));
            c->nodeCount = count;
            c->pos = at;
            return zunStsOk;
        }
        // Text up to "\E" is taken literally, so "\Qa+b\E" writes one three-byte string. Without a
        // closing "\E" the run goes to the end of the pattern. It is written directly instead of
        // left pending, because the "\E" would stand between the run and c->pos.
        case RegExpEscapeKind::Quote: {
            const u8* start = e.next;
            const u8* q = start;
            while (*q && !(q[0] == '\\' && q[1] == 'E')) ++q;
            writeRun(c, q, (int32_t)(q - start), true);
            c->pos = *q ? q + 2 : q;
            return zunStsOk;
        }
        // A "\E" with no open quote is accepted and writes nothing.
        case RegExpEscapeKind::EndQuote:
            return zunStsOk;
    }
    return zunStsOk;
}

// "(" and what follows it; c->pos at the "(", pending run flushed.
ZunStatus openGroup(RegExpCompiler* c) {
    const u8* open = c->pos;
    if (c->depth >= RE_MAX_DEPTH) return regexpFail(c, zunStsRegExpGroupingErr, regexpOffset(c, open));
    // The flags from before the group are saved under the outer depth, ahead of any change an
    // option list makes to c->flags.
    c->flagStack[c->depth] = c->flags;
    const int32_t depth = ++c->depth;
    const int32_t serial = c->serial++;
    if (c->serial > RE_MAX_GROUP_SERIAL) return regexpFail(c, zunStsRegExpGroupingErr, regexpOffset(c, open));
    // This is the index the opening node is about to get, so nothing may be appended between here
    // and that node. quantifier() compares it with the node before a look-around to recognise a
    // condition.
    c->openStack[depth] = c->nodeCount;

    const u8* p = open + 1;
    RegExpOp opcode;
    int32_t arg3 = 0;
    if (*p != '?') {
        opcode = RE_CAPTURE;
        // Captures are numbered in the order of their opening parentheses, starting at 1.
        arg3 = c->captureNumber++;
        c->pos = p;
    } else {
        ++p;
        switch (*p) {
            case ':': opcode = RE_GROUP; c->pos = p + 1; break;
            case '>': opcode = RE_ONCE; c->pos = p + 1; break;
            case '=': opcode = RE_LOOKAHEAD; c->pos = p + 1; break;
            case '!': opcode = RE_NLOOKAHEAD; c->pos = p + 1; break;
            case '<':
                if (p[1] == '=') opcode = RE_LOOKBEHIND;
                else if (p[1] == '!') opcode = RE_NLOOKBEHIND;
                else return regexpFail(c, zunStsRegExpGroupingErr, regexpOffset(c, p + 1));
                c->pos = p + 2;
                break;
            case '#': {
                const u8* q = p + 1;
                while (*q && *q != ')') ++q;
                if (!*q) return regexpFail(c, zunStsRegExpGroupingErr, c->patternLength);
                // A comment opens no group. Its ")" is consumed here and never reaches
                // regexpCloseGroup, so the depth and serial taken above are given back.
                --c->depth;
                --c->serial;
                c->pos = q + 1;
                return zunStsOk;
            }
            case ')':
                --c->depth;
                --c->serial;
                c->pos = p + 1;
                return zunStsOk;
            // A condition is either a capture number, as in "(?(12)", or a parenthesis beginning
            // with "(?". The number form writes RE_COND followed by RE_BACKREF and stays at the
            // new depth, since the conditional itself is still open.
            case '(': {
                const u8* q = p + 1;
                if (regexpIsDigit(*q) || *q == ')') {
                    int n = 0, v = 0;
                    while (n < 3 && regexpIsDigit(q[n])) v = v * 10 + (q[n++] - '0');
                    // At most three digits are read, so a fourth is found where ")" must be and is
                    // refused: "(?(1000)" fails at its last 0.
                    if (q[n] != ')') return regexpFail(c, zunStsRegExpGroupingErr, regexpOffset(c, q + n));
                    // Zero names no capture group, and "(?()" arrives here too with no digits and
                    // v at 0. Subtracting n puts the offset one byte after q, however many digits
                    // were read.
                    if (v == 0) return regexpFail(c, zunStsRegExpBackRefErr, regexpOffset(c, q + n + 1) - n);
                    regexpAppend(c, RE_COND, depth, serial, 0);
                    regexpAppend(c, RE_BACKREF, v, 0, 0);
                    c->pos = q + n + 1;
                    return zunStsOk;
                }
                if (*q != '?') return regexpFail(c, zunStsRegExpGroupingErr, regexpOffset(c, q));
                regexpAppend(c, RE_COND, depth, serial, 0);
                c->pos = p;  // the condition's "(" opens a group of its own
                return zunStsOk;
            }
            case '-': case 'i': case 'm': case 's': case 'x': {
                u32 f = c->flags;
                bool clear = false;
                const u8* q = p;
                // A "-" switches every letter after it to clearing, so "(?i-ms)" sets caseless and
                // clears the other two. Only ":" and ")" leave bit at 0 and end the loop; "-"
                // skips that test through continue.
                for (;; ++q) {
                    u32 bit = 0;
                    switch (*q) {
                        case '-': clear = true; continue;
                        case 'i': bit = RE_FLAG_CASELESS; break;
                        case 'm': bit = RE_FLAG_MULTILINE; break;
                        case 's': bit = RE_FLAG_DOTALL; break;
                        case 'x': bit = RE_FLAG_EXTENDED; break;
                        case ':': case ')': break;
                        default: return regexpFail(c, zunStsRegExpGroupingErr, regexpOffset(c, q));
                    }
                    if (!bit) break;
                    f = clear ? (f & ~bit) : (f | bit);
                }
                c->flags = f;
                if (*q == ':') {
                    regexpAppend(c, RE_GROUP_OPTS, depth, serial, (int32_t)f);
                    c->pos = q + 1;
                    return zunStsOk;
                }
                // "(?x)" and "(?-x)" only change how the rest is read.
                static const u8 onlyX[] = {'?', 'x', ')'};
                static const u8 onlyNotX[] = {'?', '-', 'x', ')'};
                // The length tests make this an exact match, so "(?ix)" or "(?xx)" still writes an
                // RE_SET_OPTS node.
                const bool extendedOnly = (q - p == 1 && regexpCompareBytes(p - 1, onlyX, 3) == 0) ||
                                          (q - p == 2 && regexpCompareBytes(p - 1, onlyNotX, 4) == 0);
                if (!extendedOnly) regexpAppend(c, RE_SET_OPTS, (int32_t)f, 0, 0);
                else c->optionOnlyEnd = q + 1;
                // No group stays open, so depth and serial go back, but c->flags keeps the new
                // value and the text that follows is read under it.
                --c->depth;
                --c->serial;
                c->pos = q + 1;
                return zunStsOk;
            }
            default:
                return regexpFail(c, zunStsRegExpGroupingErr, regexpOffset(c, p));
        }
    }
    regexpAppend(c, opcode, depth, serial, arg3);
    return zunStsOk;
}

// Splits the last byte off a literal run that a quantifier follows: either
// the pending run, or an RE_STRING just written (a quoted run, or a run that
// extended-mode white space ended).
void splitRunForQuantifier(RegExpCompiler* c) {
    // splitChar names the byte split off plain text for the quantifier being read. quantifier()
    // lets just that node become a required-literal candidate, so a value from an earlier call
    // must not survive.
    c->splitChar = -1;
    if (c->pending > 0) {
        const u8* end = c->pos;
        const int32_t n = c->pending;
        c->pending = 0;
        // A quantifier binds to the last byte only: "abc+" becomes the string "ab", the character
        // "c" and then the repeat. The head is not offered as a candidate, as quantifier() settles
        // the candidate itself.
        if (n >= 2) writeRun(c, end - 1, n - 1, false);
        regexpAppend(c, RE_CHAR, end[-1], 0, 0);
        c->splitChar = c->nodeCount - 1;
        return;
    }
    const int32_t last = c->nodeCount - 1;
    if (last < 0 || c->nodes[last].opcode != RE_STRING) return;
    RegExpNode* s = &c->nodes[last];
    const u8* end = static_cast<const u8*>(s->data);
    const int32_t n = s->arg2;
    const int32_t flagsWord = s->arg3;
    // The string is replaced by a shorter head and a single character. Its data pointer marks the
    // end of its text, so the head simply ends one byte earlier, and the flags word of the old
    // node is copied to it.
    --c->nodeCount;
    writeRun(c, end - 1, n - 1, false);
    c->nodes[c->nodeCount - 1].arg3 = flagsWord;
    regexpAppend(c, RE_CHAR, end[-1], 0, 0);
    c->splitChar = c->nodeCount - 1;
}

// Reads the bounds of the quantifier at c->pos, leaving c->pos on its last byte.
ZunStatus readBounds(RegExpCompiler* c, int32_t* minimum, int32_t* maximum) {
    // For "*", "+" and "?" the first byte is also the last, so c->pos does not move. The brace
    // form counts on the caller having checked with regexpQuantifierFollows that a well-formed
    // quantifier stands here.
    const u8* p = c->pos;
    switch (*p) {
        case '*': *minimum = 0; *maximum = RE_UNBOUNDED; return zunStsOk;
        case '+': *minimum = 1; *maximum = RE_UNBOUNDED; return zunStsOk;
        case '?': *minimum = 0; *maximum = 1; return zunStsOk;
        default: break;
    }
    const u8* afterBrace = p + 1;
    const u8* q = afterBrace;
    int64_t n = 0;
    while (regexpIsDigit(*q)) {
        // The value stops growing once it has passed RE_UNBOUNDED, so a long row of digits cannot
        // overflow the 64-bit integer; the remaining digits are still stepped over.
        if (n <= RE_UNBOUNDED) n = n * 10 + (*q - '0');
        ++q;
    }
    // "{3}" keeps m equal to n and gives 3 and 3. "{2,}" gives 2 and RE_UNBOUNDED, with mStart
    // reset to null so that the count limit is not applied to the open end.
    int64_t m = n;
    const u8* mStart = nullptr;
    if (*q == ',') {
        ++q;
        mStart = q;
        if (regexpIsDigit(*q)) {
            m = 0;
            while (regexpIsDigit(*q)) {
                if (m <= RE_UNBOUNDED) m = m * 10 + (*q - '0');
                ++q;
            }
        } else {
            m = RE_UNBOUNDED;
            mStart = nullptr;
        }
    }
    if (n > RE_MAX_REPEAT_COUNT) return regexpFail(c, zunStsRegExpQuantErr, regexpOffset(c, afterBrace));
    if (mStart && m > RE_MAX_REPEAT_COUNT) return regexpFail(c, zunStsRegExpQuantErr, regexpOffset(c, mStart));
    // Reversed bounds such as "{5,2}" are refused, with the offset at the first digit.
    if (m < n) return regexpFail(c, zunStsRegExpQuantErr, regexpOffset(c, afterBrace));
    *minimum = (int32_t)n;
    *maximum = (int32_t)m;
    c->pos = q;  // the "}"
    return zunStsOk;
}

// Index of the open node of the group whose RE_GROUP_END is at index end.
int32_t openOfGroupEnd(const RegExpCompiler* c, int32_t end) {
    // The group closed last is remembered, which avoids the scan in the common case. Otherwise the
    // nearest earlier opening node with the same arg1 is taken, and -1 means there is none.
    if (end == c->lastCloseIndex) return c->lastCloseOpen;
    const int32_t slot = c->nodes[end].arg1;
    for (int32_t i = end - 1; i >= 0; --i)
        if (regexpIsGroupOpen(c->nodes[i].opcode) && c->nodes[i].arg1 == slot) return i;
    return -1;
}

// Applies the quantifier at c->pos to the node written last, in one of three ways: appending a
// repeat node, adding its bounds to a repeat already there, or letting a look-around swallow it.
// The caller must not flush first, because the pending run has to be split here.
ZunStatus quantifier(RegExpCompiler* c) {
    const u8* start = c->pos;
    // Right after a quantifier a look-around absorbed, or after "(?x)" or
    // "(?-x)", which write no node, a quantifier has no element.
    if (c->absorbedQuantifierEnd == start ||
        (c->optionOnlyEnd && regexpSkipIgnorable(c->optionOnlyEnd, c->flags) == start))
        return regexpFail(c, zunStsRegExpQuantErr, regexpOffset(c, start));
    // Reached when ignorable text separates the two quantifiers; directly adjacent ones were
    // refused above. Nothing has been appended since the first, which is what makes the restore
    // below possible.
    if (c->absorbedQuantifierEnd && c->pending == 0 &&
        regexpSkipIgnorable(c->absorbedQuantifierEnd, c->flags) == start) {
        // Merged into the absorbed quantifier: the look-around still holds
        // once when either minimum is above 0.
        int32_t minimum, maximum;
        ZunStatus s = readBounds(c, &minimum, &maximum);
        if (s != zunStsOk) return s;
        c->pos += 1;
        if (*c->pos == '?') c->pos += 1;
        // The first quantifier allowed zero, so the look-around was cut off by lowering nodeCount,
        // but its nodes are still in the array. Raising the count brings them back: in extended
        // mode "(?=a)* +" keeps the assertion.
        if (c->absorbedDropped && minimum >= 1) {
            c->nodeCount = c->absorbedRestore;
            c->lastCloseIndex = c->absorbedRestore - 1;
            c->lastCloseOpen = c->absorbedOpen;
            c->absorbedDropped = false;
        }
        c->absorbedQuantifierEnd = c->pos;
        return zunStsOk;
    }
    // This has to come before readBounds, which moves c->pos for a brace quantifier, while the
    // split reads the pending bytes back from c->pos.
    splitRunForQuantifier(c);
    int32_t minimum, maximum;
    ZunStatus s = readBounds(c, &minimum, &maximum);
    if (s != zunStsOk) return s;
    if (c->nodeCount == 0) return regexpFail(c, zunStsRegExpQuantErr, regexpOffset(c, start));
    RegExpNode* nodes = c->nodes;
    int32_t q = c->nodeCount - 1;
    RegExpNode* last = &nodes[q];
    if (regexpIsQuantifier(last->opcode)) {
        // The byte before tells a merge from a doubled quantifier. In "\d+\d*" it is "d", since
        // typeElement left the second element to be added here; in "\d+*" it is "+", which is an
        // error.
        const u8 before = start[-1];  // start > pattern: a node exists before it
        if (before == '*' || before == '+' || before == '?' || before == '}')
            return regexpFail(c, zunStsRegExpQuantErr, regexpOffset(c, start));
        c->pos += 1;
        if (*c->pos == '?') c->pos += 1;
        // A merged repeat is greedy whatever it was before, which is why typeElement keeps lazy
        // cases apart.
        last->opcode = RE_REPEAT;
        // The sum is formed in 64 bits and held at RE_UNBOUNDED, so adding to an unbounded limit
        // neither wraps nor goes past that value.
        last->arg1 = (int32_t)(last->arg1 + (int64_t)minimum > RE_UNBOUNDED ? RE_UNBOUNDED : last->arg1 + minimum);
        last->arg2 = (int32_t)(last->arg2 + (int64_t)maximum > RE_UNBOUNDED ? RE_UNBOUNDED : last->arg2 + maximum);
    } else {
        // After "|", an opening parenthesis or an option setting there is nothing to repeat, so
        // "(*" and "(?i)+" fail.
        const RegExpOp op = last->opcode;
        if (op == RE_ALT_END || regexpIsGroupOpen(op) || op == RE_SET_OPTS)
            return regexpFail(c, zunStsRegExpQuantErr, regexpOffset(c, start));
        if (op == RE_CHAR || op == RE_CODEPOINT) {
            if (c->candidate != RE_CANDIDATE_ALTERNATION) {
                // With a minimum of 1 or more at top level the split byte must occur, so "abc+"
                // makes "c" the candidate. Otherwise, as for "abc*", a character inside a group or
                // an escaped code point, the candidate is dropped, including one recorded earlier.
                // This also clears an index that the split has made stale.
                if (c->depth == 0 && minimum >= 1 && q == c->splitChar) {
                    last->arg3 = (int32_t)c->flags;
                    c->candidate = q;
                } else {
                    c->candidate = RE_CANDIDATE_NONE;
                }
            }
        }
        c->pos += 1;
        bool lazy = false;
        if (*c->pos == '?') {
            lazy = true;
            c->pos += 1;
        }
        regexpAppend(c, lazy ? RE_REPEAT_LAZY : RE_REPEAT, minimum, maximum, 0);
        q = c->nodeCount - 1;
    }
    c->splitChar = -1;
    // A quantified group: mark nested repeats; a look-around absorbs it.
    if (q >= 1 && nodes[q - 1].opcode == RE_GROUP_END) {
        RegExpNode* end = &nodes[q - 1];
        if (end->arg3 == 1) end->arg3 = -1;
        const int32_t open = end->arg1 < 0 ? openOfGroupEnd(c, q - 1) : -1;
        if (open >= 0 && regexpIsLookaround(nodes[open].opcode)) {
            // A quantified condition is refused when its conditional closes.
            if (open >= 1 && nodes[open - 1].opcode == RE_COND && c->depth >= 1 &&
                c->openStack[c->depth] == open - 1)
                nodes[open - 1].arg3 = 1;
            // Repeating a look-around adds nothing to holding once, so the repeat node is dropped
            // in either case. With a minimum of 0, as in "(?=a)*", the assertion is dropped too;
            // "(?=a)+" leaves it standing alone.
            const bool optional = nodes[q].arg1 == 0;
            c->nodeCount = optional ? open : q;
            // These fields let a second quantifier after ignorable text merge with this one and,
            // if needed, bring the dropped nodes back.
            c->absorbedQuantifierEnd = c->pos;
            c->absorbedRestore = q;
            c->absorbedOpen = open;
            c->absorbedDropped = optional;
            // Indices into the cut-off part are forgotten, because new nodes will reuse those
            // slots and would be mistaken for class items or for the last closed group.
            if (c->classHeader >= c->nodeCount) c->classHeader = c->classEnd = -1;
            if (c->lastCloseIndex >= c->nodeCount) c->lastCloseIndex = c->lastCloseOpen = -1;
        }
    }
    return zunStsOk;
}

}  // namespace

// Each turn handles the construct at c->pos and leaves c->pos after it. Plain bytes only lengthen
// the pending run; other constructs flush it first, except quantifiers. regexpPrescan must have
// succeeded on the same compiler state beforehand.
ZunStatus regexpCompileBody(RegExpCompiler* c) {
    for (;;) {
        // Handlers may set overflow and still return zunStsOk, so this test turns a full node
        // array into an error before more is read.
        if (c->overflow) return regexpFail(c, zunStsRegExpGroupingErr, regexpOffset(c, c->pos));
        const u8 b = *c->pos;
        ZunStatus s = zunStsOk;
        if (b == 0) {
            flush(c);
            // The pre-scan balanced the parentheses; a group still open here
            // would leave an open node without its body length.
            if (c->overflow || c->depth != 0) return regexpFail(c, zunStsRegExpGroupingErr, c->patternLength);
            return zunStsOk;
        }
        switch (b) {
            case '\\':
                flush(c);
                s = escape(c);
                break;
            case '[':
                flush(c);
                s = regexpCompileClass(c);
                break;
            case '.':
                flush(c);
                // The dot is stepped over first because typeElement looks for a quantifier at
                // c->pos.
                ++c->pos;
                typeElement(c, '.');
                break;
            case '*': case '+': case '?':
                s = quantifier(c);
                break;
            case '{':
                // A brace that does not form a quantifier, as in "a{x", is an ordinary literal
                // byte.
                if (regexpQuantifierFollows(c->pos)) {
                    s = quantifier(c);
                } else {
                    ++c->pending;
                    ++c->pos;
                }
                break;
            case '(':
                flush(c);
                s = openGroup(c);
                break;
            case ')':
                flush(c);
                s = regexpCloseGroup(c);
                break;
            case '|':
                // With alternatives at top level no single literal is required. This is set before
                // the flush, so the run that ends at the "|" cannot become the candidate either.
                if (c->depth == 0) c->candidate = RE_CANDIDATE_ALTERNATION;
                flush(c);
                regexpAppend(c, RE_ALT_END, c->depth, (int32_t)c->flags, 0);
                ++c->pos;
                break;
            case '^': case '$':
                flush(c);
                regexpAppend(c, RE_ASSERT, b, 0, 0);
                ++c->pos;
                break;
            case '#':
                if (c->flags & RE_FLAG_EXTENDED) {
                    flush(c);
                    while (*c->pos && *c->pos != '\n') ++c->pos;
                    if (*c->pos) ++c->pos;
                } else {
                    ++c->pending;
                    ++c->pos;
                }
                break;
            default:
                // Skipped white space must end the run, since a run is stored as consecutive
                // pattern bytes: in extended mode "ab cd" becomes two strings.
                if ((c->flags & RE_FLAG_EXTENDED) && regexpIsExtendedSpace(b)) {
                    flush(c);
                } else {
                    ++c->pending;
                }
                ++c->pos;
                break;
        }
        if (s != zunStsOk) return s;
    }
}

}  // namespace zun

using namespace zun;

// Compiles pPattern into caller-provided memory, which must hold regexpStateSize(length) bytes.
// The steps depend on each other: clear the state, set up the compiler, read the options,
// pre-scan, compile the body, finish. *pErrOffset is written when the options or the pattern are
// refused, but not on success, for a null argument or for an overlong pattern.
ZunStatus zunsRegExpInit(const char* pPattern, const char* pOptions, ZunRegExpState* pState, int* pErrOffset) {
    if (!pPattern || !pState || !pErrOffset) return zunStsNullPtr;
    const u8* pattern = reinterpret_cast<const u8*>(pPattern);
    int64_t length = 0;
    while (pattern[length]) {
        // Counting stops as soon as the limit is passed, and the state has not been touched at
        // that point.
        if (++length > RE_MAX_PATTERN_LENGTH) return zunStsBadLength;
    }
    // This runs before the options are read, so even a call refused for its options wipes whatever
    // the state held.
    fillBytes(0, reinterpret_cast<u8*>(pState), (int)regexpStateSize(length));

    RegExpCompiler c;
    c.pattern = pattern;
    c.patternLength = (int32_t)length;
    c.pos = pattern;
    c.nodes = regexpNodes(pState);
    c.nodeCount = 0;
    // One node more than the pattern has bytes: the line-start assertion added below corresponds
    // to no byte of its own.
    c.nodeLimit = (int32_t)length + 1;
    c.pending = 0;
    c.depth = 0;
    c.serial = 1;
    // Numbering starts at 1 because entry 0 is the whole match.
    c.captureNumber = 1;
    c.captureCount = 1;
    c.candidate = RE_CANDIDATE_NONE;
    c.splitChar = -1;
    // -1 stands for none in these index fields; 0 would be a real node.
    c.lastCloseIndex = c.lastCloseOpen = -1;
    c.classHeader = c.classEnd = -1;
    c.absorbedQuantifierEnd = nullptr;
    c.absorbedRestore = c.absorbedOpen = -1;
    c.absorbedDropped = false;
    c.optionOnlyEnd = nullptr;
    c.errorOffset = 0;
    c.overflow = false;

    // The assertion has to be appended before the body is compiled so that it becomes the first
    // node.
    if (regexpHasLeadingAnything(pattern, c.patternLength))
        regexpAppend(&c, RE_ASSERT, RE_ASSERT_LINE_START, 0, 0);

    u32 flags;
    if (regexpReadOptions(pOptions, &flags) != zunStsOk) {
        *pErrOffset = 0;
        return zunStsRegExpOptionsErr;
    }
    c.flags = flags;

    ZunStatus s = regexpPrescan(&c);
    if (s == zunStsOk) {
        pState->magic = RE_STATE_MAGIC;
        pState->flags = flags;
        pState->captureCount = c.captureCount;
        pState->subjectFormat = 1;
        s = regexpCompileBody(&c);
    }
    // The finishing steps run only on a complete node list; after a failure the offset recorded in
    // the compiler is handed to the caller.
    if (s == zunStsOk) s = regexpFinishCompile(&c, pState);
    if (s != zunStsOk) *pErrOffset = c.errorOffset;
    return s;
}
