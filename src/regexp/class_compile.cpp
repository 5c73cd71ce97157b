// Bracket classes: one RE_CLASS header and its items in pattern order (the
// matcher asks them in turn). Members are decoded as UTF-8; ranges, POSIX
// names, escapes and "\p" properties become items; a one-item class may be
// reduced to its item.
//
// Encodings the class evaluation relies on:
// - A member written as a multi-byte UTF-8 sequence is an RE_CODEPOINT item,
//   whatever its value, so "[é]" matches the character é (and É caselessly)
//   and not a lone byte 0xE9; single bytes and byte escapes stay RE_CHAR.
// - A negated POSIX name of one item inverts that item (arg3 -1). A negated
//   name of several items would be wrong that way (each inverted item accepts
//   what another excludes), so it becomes the ranges of its complement over
//   every decodable value, which holds with and without case folding because
//   the folded image of a name's members lies inside the name.
// - Property items come from the property parser with their negation in
//   their own operand and arg3 0, so the class inverts them exactly once.
#include "regexp/compile.h"

#include "regexp/property.h"
#include "unicode/utf8.h"

namespace zun {

int regexpDecodeChar(const u8* p, int remaining, int32_t* value) { return decodeUtf8(p, remaining, value); }

int regexpDecodePatternChar(const u8* p, int32_t* value) {
    int remaining = 0;
    while (remaining < 6 && p[remaining]) ++remaining;
    if (remaining == 0) {
        *value = 0;
        return 1;
    }
    return regexpDecodeChar(p, remaining, value);
}

namespace {

struct PosixRange {
    int32_t low, high;
};
struct PosixName {
    const char* name;
    u8 length;
    u8 count;            // items of the name
    u8 complementCount;  // ranges of its complement (0: invert the one item)
    PosixRange items[4];  // low == high: a byte item
    PosixRange complement[5];
    bool word;            // the type item "w"
};

constexpr int32_t TOP = 0x7FFFFFFF;  // largest value the decoding rule yields

// In the order the library stores their names.
const PosixName posixNames[] = {
    {"ascii", 5, 1, 0, {{0x00, 0x7F}}, {}, false},
    {"alpha", 5, 2, 3, {{'a', 'z'}, {'A', 'Z'}}, {{0x00, 0x40}, {0x5B, 0x60}, {0x7B, TOP}}, false},
    {"alnum", 5, 3, 4, {{'a', 'z'}, {'A', 'Z'}, {'0', '9'}},
     {{0x00, 0x2F}, {0x3A, 0x40}, {0x5B, 0x60}, {0x7B, TOP}}, false},
    {"blank", 5, 2, 3, {{0x20, 0x20}, {0x09, 0x09}}, {{0x00, 0x08}, {0x0A, 0x1F}, {0x21, TOP}}, false},
    {"cntrl", 5, 1, 0, {{0x00, 0x1F}}, {}, false},
    {"digit", 5, 1, 0, {{'0', '9'}}, {}, false},
    {"graph", 5, 1, 0, {{0x21, 0xFF}}, {}, false},
    {"lower", 5, 1, 0, {{'a', 'z'}}, {}, false},
    // Punctuation starts after the space.
    {"punct", 5, 4, 5, {{0x21, 0x2F}, {0x3A, 0x40}, {0x5B, 0x60}, {0x7B, 0xFF}},
     {{0x00, 0x20}, {0x30, 0x39}, {0x41, 0x5A}, {0x61, 0x7A}, {0x100, TOP}}, false},
    {"print", 5, 1, 0, {{0x20, 0xFF}}, {}, false},
    {"space", 5, 2, 3, {{0x09, 0x0D}, {0x20, 0x20}}, {{0x00, 0x08}, {0x0E, 0x1F}, {0x21, TOP}}, false},
    {"upper", 5, 1, 0, {{'A', 'Z'}}, {}, false},
    {"word", 4, 1, 0, {}, {}, true},
    {"xdigit", 6, 3, 4, {{'a', 'f'}, {'A', 'F'}, {'0', '9'}},
     {{0x00, 0x2F}, {0x3A, 0x40}, {0x47, 0x60}, {0x67, TOP}}, false},
};

bool isPosixDelimiter(u8 b) { return b == ':' || b == '.' || b == '='; }

struct ClassReader {
    RegExpCompiler* c;
    int32_t header;
    // An open range: the "-" has been read, the high end has not.
    bool rangeOpen = false;
    int32_t rangeNode = -1;
    RegExpOp rangeLowKind = RE_CHAR;
    // Whether the last item is a member written as a character, which alone
    // may start a range (items of POSIX names, types and properties may not).
    bool lastIsCharacter = false;

    void appendValue(RegExpOp kind, int32_t v) {
        regexpAppend(c, kind, v, 0, 0);
        lastIsCharacter = true;
    }
    // An item that cannot end a range: the open range falls back to its low
    // end and a "-".
    void undoRange() {
        if (!rangeOpen) return;
        RegExpNode& r = c->nodes[rangeNode];
        r.opcode = rangeLowKind;
        r.arg2 = 0;
        r.arg3 = 0;
        regexpAppend(c, RE_CHAR, '-', 0, 0);
        rangeOpen = false;
    }
    // A byte or code point member; errorAt is where a bad range is reported.
    ZunStatus member(RegExpOp kind, int32_t v, const u8* errorAt) {
        if (rangeOpen) {
            RegExpNode& r = c->nodes[rangeNode];
            if (v < r.arg1) return regexpFail(c, zunStsRegExpClassErr, regexpOffset(c, errorAt));
            r.arg2 = v;
            rangeOpen = false;
            lastIsCharacter = false;
            return zunStsOk;
        }
        appendValue(kind, v);
        return zunStsOk;
    }
    void openRange() {
        const int32_t last = c->nodeCount - 1;
        RegExpNode& r = c->nodes[last];
        rangeLowKind = r.opcode;
        r.opcode = RE_RANGE;
        r.arg2 = 0;
        r.arg3 = 0;
        rangeNode = last;
        rangeOpen = true;
        lastIsCharacter = false;
    }

    ZunStatus posixName(const PosixName& name, bool negated) {
        undoRange();
        lastIsCharacter = false;
        if (name.word) {
            regexpAppend(c, RE_CTYPE, 'w', 0, negated ? -1 : 0);
            return zunStsOk;
        }
        if (negated && name.complementCount) {
            for (int i = 0; i < name.complementCount; ++i)
                regexpAppend(c, RE_RANGE, name.complement[i].low, name.complement[i].high, 0);
            return zunStsOk;
        }
        for (int i = 0; i < name.count; ++i) {
            const PosixRange& r = name.items[i];
            if (r.low == r.high) regexpAppend(c, RE_CHAR, r.low, 0, negated ? -1 : 0);
            else regexpAppend(c, RE_RANGE, r.low, r.high, negated ? -1 : 0);
        }
        return zunStsOk;
    }

    // At "[" followed by ":", "." or "=".
    ZunStatus posix(const u8** at) {
        const u8* open = *at;
        const u8 delimiter = open[1];
        const u8* name = open + 2;
        bool negated = false;
        if (*name == '^') {
            negated = true;
            ++name;
        }
        for (const PosixName& candidate : posixNames) {
            const u8* text = reinterpret_cast<const u8*>(candidate.name);
            if (regexpCompareBytes(name, text, candidate.length) == 0 && name[candidate.length] == delimiter &&
                name[candidate.length + 1] == ']') {
                *at = name + candidate.length + 2;
                return posixName(candidate, negated);
            }
        }
        if (name[0] == delimiter && name[1] == ']') return regexpFail(c, zunStsRegExpClassErr, regexpOffset(c, open));
        if (regexpPosixNameEnd(open)) return regexpFail(c, zunStsRegExpClassErr, regexpOffset(c, open));
        // "[" and the delimiter are ordinary members.
        *at = open + 1;
        return member(RE_CHAR, '[', open);
    }

    // At a backslash inside brackets.
    ZunStatus escape(const u8** at) {
        RegExpEscape e;
        const ZunStatus s = regexpReadEscape(c, *at, true, &e);
        if (s != zunStsOk) return s;
        *at = e.next;
        switch (e.kind) {
            case RegExpEscapeKind::Byte:
            case RegExpEscapeKind::Literal:
                return member(RE_CHAR, e.value & 0xFF, e.rangeEnd);
            case RegExpEscapeKind::CodePoint:
                return member(RE_CODEPOINT, e.value, e.rangeEnd);
            case RegExpEscapeKind::Type:
                undoRange();
                regexpAppend(c, RE_CTYPE, e.value, 0, 0);
                lastIsCharacter = false;
                return zunStsOk;
            case RegExpEscapeKind::Property: {
                undoRange();
                lastIsCharacter = false;
                if (c->nodeCount >= c->nodeLimit) {
                    c->overflow = true;
                    *at = e.next + 1;
                    return zunStsOk;
                }
                const u8* q = e.next;
                int count = c->nodeCount;
                if (regexpParseProperty(&q, c->nodes, &count, e.value) != 0)
                    return regexpFail(c, zunStsRegExpEscapeErr, regexpOffset(c, q));
                c->nodeCount = count;
                *at = q;
                return zunStsOk;
            }
            case RegExpEscapeKind::Quote: {
                const u8* q = e.next;
                if (q[0] == '\\' && q[1] == 'E') {
                    undoRange();  // an empty quote cannot end a range
                    lastIsCharacter = false;
                    *at = q + 2;
                    return zunStsOk;
                }
                for (; *q && !(q[0] == '\\' && q[1] == 'E'); ++q) {
                    const ZunStatus m = member(RE_CHAR, *q, q);
                    if (m != zunStsOk) return m;
                }
                *at = *q ? q + 2 : q;
                return zunStsOk;
            }
            case RegExpEscapeKind::EndQuote:
                return zunStsOk;
            case RegExpEscapeKind::Assertion:
            case RegExpEscapeKind::BackRef:
            case RegExpEscapeKind::AnyByte:
            case RegExpEscapeKind::ExtChar:
                break;  // not read inside brackets
        }
        return zunStsOk;
    }
};

}  // namespace

ZunStatus regexpCompileClass(RegExpCompiler* c) {
    const u8* open = c->pos;
    ClassReader r{c, c->nodeCount};
    regexpAppend(c, RE_CLASS, 0, 0, 0);
    const u8* p = open + 1;
    bool negated = false;
    if (*p == '^') {
        negated = true;
        c->nodes[r.header].arg1 = -1;
        ++p;
    }
    if (*p == ']' || *p == '-') {
        r.appendValue(RE_CHAR, *p);
        ++p;
    }
    for (;;) {
        if (c->overflow) return regexpFail(c, zunStsRegExpClassErr, regexpOffset(c, p));
        const u8 b = *p;
        ZunStatus s = zunStsOk;
        if (b == 0) return regexpFail(c, zunStsRegExpClassErr, c->patternLength);
        if (b == ']') break;
        if (b == '[' && isPosixDelimiter(p[1])) {
            s = r.posix(&p);
        } else if (isPosixDelimiter(b) && p == open + 1 && !negated) {
            // "[:alpha:]" without the outer brackets is refused.
            for (const u8* q = p + 1; *q && *q != ']'; ++q)
                if (*q == b) return regexpFail(c, zunStsRegExpClassErr, regexpOffset(c, p));
            s = r.member(RE_CHAR, b, p);
            ++p;
        } else if (b == '-') {
            if (r.rangeOpen) s = r.member(RE_CHAR, '-', p);
            else if (p[1] == ']') s = r.member(RE_CHAR, '-', p);
            else if (r.lastIsCharacter && c->nodeCount - 1 > r.header) r.openRange();
            else s = r.member(RE_CHAR, '-', p);
            ++p;
        } else if (b == '\\') {
            s = r.escape(&p);
        } else {
            int32_t v;
            const int length = regexpDecodePatternChar(p, &v);
            s = r.member(length > 1 ? RE_CODEPOINT : RE_CHAR, v, p);
            p += length;
        }
        if (s != zunStsOk) return s;
    }
    const u8* close = p;
    // A range still open at "]" (as in "[a-\E]") keeps its low end and the "-".
    r.undoRange();
    if (c->overflow) return regexpFail(c, zunStsRegExpClassErr, regexpOffset(c, close));
    c->pos = close + 1;

    RegExpNode* nodes = c->nodes;
    const int32_t items = c->nodeCount - 1 - r.header;
    if (items == 0) return regexpFail(c, zunStsRegExpGroupingErr, regexpOffset(c, close));
    if (items == 1 && !negated) {
        RegExpNode& item = nodes[r.header + 1];
        if (item.opcode == RE_CHAR && item.arg3 == 0 && (item.arg1 & 0xFF) == '^')
            return regexpFail(c, zunStsRegExpGroupingErr, regexpOffset(c, close));
        if ((item.opcode == RE_CHAR && item.arg3 == 0) || item.opcode == RE_CTYPE) {
            RegExpNode reduced = item;
            if (reduced.opcode == RE_CTYPE && reduced.arg3 != 0) {
                // "[[:^word:]]" alone is "\W", not "\w".
                reduced.arg1 = (reduced.arg1 & 0xFF) - 'a' + 'A';
                reduced.arg3 = 0;
            }
            nodes[r.header] = reduced;
            --c->nodeCount;
            return zunStsOk;
        }
    }
    nodes[r.header].arg2 = items;
    c->classHeader = r.header;
    c->classEnd = c->nodeCount;
    return zunStsOk;
}

}  // namespace zun
