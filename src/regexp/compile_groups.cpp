// Group closing: finds the open node, removes non-capturing groups that are
// only a sequence, writes the closing node and the slot, checks conditionals
// and measures look-behind bodies. Every walk here covers only the nodes of
// the group's own level where it can (closed inner groups are passed over by
// their body length), so closing costs the length of the body, not of the
// program.
#include "regexp/compile.h"

#include "core/block.h"
#include "unicode/utf8.h"

namespace zun {
namespace {

constexpr int32_t WIDTH_VARIABLE = -1;

// Width of nodes[from..to): a sum of simple widths, or variable as soon as a
// node appears that has none (which is where the walk stops).
int64_t bodyWidth(const RegExpNode* nodes, int32_t from, int32_t to) {
    int64_t width = 0;
    for (int32_t i = from; i < to; ++i) {
        switch (nodes[i].opcode) {
            case RE_CHAR: case RE_CTYPE: case RE_CODEPOINT: case RE_CATEGORY:
            case RE_CPRANGE: case RE_RANGESET: case RE_EXTCHAR:
                width += 1;
                break;
            case RE_STRING: width += nodes[i].arg2; break;
            case RE_CLASS:
                width += 1;
                i += nodes[i].arg2;
                break;
            case RE_REPEAT: break;
            case RE_BACKREF: case RE_ASSERT: case RE_ALT_END: case RE_RANGE: case RE_REPEAT_LAZY:
            case RE_LOOKBEHIND: case RE_NLOOKBEHIND: case RE_LOOKAHEAD: case RE_NLOOKAHEAD: case RE_GROUP_OPTS:
            case RE_COND: case RE_CAPTURE: case RE_GROUP: case RE_ONCE: case RE_GROUP_END: case RE_SET_OPTS:
            case RE_ANYBYTE:
            default: return WIDTH_VARIABLE;
        }
    }
    return width;
}

// Look-behind bodies may hold neither back-references nor repeats of varying
// count. Nested look-behinds passed the same check when they closed.
bool lookbehindBodyAllowed(const RegExpNode* nodes, int32_t from, int32_t to) {
    for (int32_t i = from; i < to; ++i) {
        const RegExpNode& n = nodes[i];
        if (n.opcode == RE_BACKREF) return false;
        if (regexpIsQuantifier(n.opcode) && n.arg1 != n.arg2) return false;
        if (n.opcode == RE_CLASS) i += n.arg2;
        else if (regexpIsLookbehind(n.opcode)) i += n.arg2 + 1;
    }
    return true;
}

// Counts characters of a byte sequence fed one byte at a time, by the UTF-8
// rule the matcher steps back with: a valid sequence of two to six bytes in
// shortest form is one character, anything else one character per byte.
struct CharCounter {
    u8 buf[8];
    int len = 0;
    int64_t count = 0;

    static int sequenceLength(u8 lead) {
        const int n = lead < 0xC0 ? 1 : utf8LeadLength(lead);
        return n == 0 ? 1 : n;
    }
    // Decides the character at buf[0] when it can be decided; with final set,
    // a sequence still waiting for bytes is cut off and counts as one byte.
    bool step(bool final) {
        if (len == 0) return false;
        const int need = sequenceLength(buf[0]);
        int take = 1;
        if (need > 1) {
            int have = 1;
            while (have < len && have < need && (buf[have] & 0xC0) == 0x80) ++have;
            if (have < need && have == len && !final) return false;  // wait for more
            if (have == need) {
                int32_t v;
                if (regexpDecodeChar(buf, len, &v) == need) take = need;
            }
        }
        ++count;
        len -= take;
        for (int i = 0; i < len; ++i) buf[i] = buf[i + take];
        return true;
    }
    void feed(u8 b) {
        buf[len++] = b;
        while (step(false)) {
        }
    }
    void finish() {
        while (step(true)) {
        }
    }
    // k copies of b. After seven copies the state repeats with one more
    // character per copy, so the rest are counted without feeding them.
    void feedRepeated(u8 b, int64_t k) {
        const int64_t fed = k < 7 ? k : 7;
        for (int64_t i = 0; i < fed; ++i) feed(b);
        count += k - fed;
    }
};

// Lengths stay at most LENGTH_LIMIT, so a frame holds them in 32 bits and
// the whole stack stays small; sums are formed in 64 bits and checked.
struct LengthFrame {
    int32_t total;     // L
    int32_t last;      // E: length of the last element
    int32_t first;     // F: length of the first alternative
    int32_t lastBody;  // index of the frame's last body node
    bool alternatives;
};

constexpr int64_t LENGTH_LIMIT = 0x3FFFFFFF;

}  // namespace

int32_t regexpFixedLength(const RegExpNode* nodes, int32_t open, int32_t n) {
    if (n < 1) return 0;
    LengthFrame stack[RE_MAX_DEPTH + 2];
    int top = 0;
    stack[0] = LengthFrame{0, 0, 0, open + n, false};
    CharCounter literal;
    int32_t i = open + 1;
    // Adds to a frame's total; false when it passes the limit.
    auto add = [](LengthFrame& f, int64_t amount) {
        const int64_t sum = int64_t(f.total) + amount;
        if (sum > LENGTH_LIMIT || sum < 0) return false;
        f.total = int32_t(sum);
        return true;
    };
    auto endLiteral = [&]() {
        literal.finish();
        const int64_t count = literal.count;
        literal.count = 0;
        return add(stack[top], count);
    };
    for (;;) {
        while (i > stack[top].lastBody) {
            if (!endLiteral()) return -1;
            const LengthFrame& f = stack[top];
            if (f.alternatives && f.total != f.first) return -1;
            const int32_t length = f.total;
            if (top == 0) return length;
            const int32_t groupEnd = f.lastBody + 1;
            --top;
            if (!add(stack[top], length)) return -1;
            stack[top].last = length;
            i = groupEnd + 1;
        }
        const RegExpNode& node = nodes[i];
        LengthFrame& f = stack[top];
        switch (node.opcode) {
            case RE_CHAR: {
                int64_t copies = 1;
                if (i + 1 <= f.lastBody && regexpIsQuantifier(nodes[i + 1].opcode)) {
                    copies = nodes[i + 1].arg1;  // minimum equals maximum here
                    ++i;
                }
                literal.feedRepeated(u8(node.arg1), copies);
                if (literal.count > LENGTH_LIMIT) return -1;
                f.last = 1;
                ++i;
                break;
            }
            case RE_STRING: {
                const u8* end = static_cast<const u8*>(node.data);
                for (const u8* p = end - node.arg2; p < end; ++p) literal.feed(*p);
                if (literal.count > LENGTH_LIMIT) return -1;
                ++i;
                break;
            }
            case RE_CTYPE: case RE_CODEPOINT: case RE_CATEGORY: case RE_CPRANGE:
            case RE_RANGESET: case RE_EXTCHAR:
                if (!endLiteral() || !add(f, 1)) return -1;
                f.last = 1;
                ++i;
                break;
            case RE_CLASS:
                if (!endLiteral() || !add(f, 1)) return -1;
                f.last = 1;
                i += node.arg2 + 1;
                break;
            case RE_ALT_END:
                if (!endLiteral()) return -1;
                if (!f.alternatives) {
                    f.alternatives = true;
                    f.first = f.total;
                } else if (f.total != f.first) {
                    return -1;
                }
                f.total = 0;
                f.last = 0;
                ++i;
                break;
            case RE_REPEAT: case RE_REPEAT_LAZY:
                // After an element other than a literal byte: the element
                // counts minimum times in all, so {0} takes it out again.
                if (!endLiteral() || !add(f, (int64_t(node.arg1) - 1) * f.last)) return -1;
                ++i;
                break;
            case RE_LOOKBEHIND: case RE_NLOOKBEHIND: case RE_LOOKAHEAD: case RE_NLOOKAHEAD:
                if (!endLiteral()) return -1;
                f.last = 0;
                i += node.arg2 + 2;
                break;
            case RE_CAPTURE: case RE_GROUP: case RE_GROUP_OPTS: case RE_ONCE:
                if (!endLiteral()) return -1;
                if (top + 1 >= RE_MAX_DEPTH + 2) return -1;
                stack[++top] = LengthFrame{0, 0, 0, i + node.arg2, false};
                ++i;
                break;
            case RE_ANYBYTE: case RE_COND: case RE_BACKREF:
                // A byte is no character, and a conditional's branches are
                // not measured: such bodies have no fixed length here.
                return -1;
            case RE_ASSERT:
                if (!endLiteral()) return -1;
                f.last = 0;  // a repeated assertion adds nothing
                ++i;
                break;
            case RE_RANGE: case RE_GROUP_END: case RE_SET_OPTS:
            default:  // RE_SET_OPTS: no width
                ++i;
                break;
        }
    }
}

ZunStatus regexpCloseGroup(RegExpCompiler* c) {
    const u8* close = c->pos;
    const int32_t closeOffset = regexpOffset(c, close);
    if (c->depth == 0) return regexpFail(c, zunStsRegExpGroupingErr, closeOffset);
    ++c->pos;
    const int32_t d = c->depth--;
    RegExpNode* nodes = c->nodes;
    const int32_t o = c->openStack[d];
    const int32_t n = c->nodeCount - 1 - o;
    const RegExpOp openKind = nodes[o].opcode;
    const u32 restored = c->flagStack[c->depth];
    const int64_t width = bodyWidth(nodes, o + 1, c->nodeCount);

    if (openKind == RE_GROUP &&
        ((n == 1 && width == 1) || (width > 1 && !regexpQuantifierFollowsElement(c->pos, restored)))) {
        // Only a sequence: its nodes stand in for it.
        if (n > 0) moveBytes(reinterpret_cast<const u8*>(&nodes[o + 1]), reinterpret_cast<u8*>(&nodes[o]), n * (int)sizeof(RegExpNode));
        --c->nodeCount;
        --c->serial;
        c->flags = restored;
        if (c->classHeader > o) {
            --c->classHeader;
            --c->classEnd;
        }
        return zunStsOk;
    }

    c->flags = restored;
    const bool nestedRepeatMark = (openKind == RE_CAPTURE || openKind == RE_GROUP) && n >= 1 &&
                                  regexpIsQuantifier(nodes[c->nodeCount - 1].opcode) && width == 1;
    int32_t slot = nodes[o].arg2;
    if (openKind == RE_ONCE || regexpIsLookaround(openKind)) slot = -slot;
    nodes[o].arg2 = n;

    if (openKind == RE_COND) {
        if (nodes[o].arg3 != 0) return regexpFail(c, zunStsRegExpGroupingErr, closeOffset);
        int32_t j;
        if (n >= 1 && nodes[o + 1].opcode == RE_BACKREF) j = o + 2;
        else if (n >= 1 && regexpIsLookaround(nodes[o + 1].opcode)) j = o + 3 + nodes[o + 1].arg2;
        else return regexpFail(c, zunStsRegExpGroupingErr, closeOffset);
        if (j < c->nodeCount && regexpIsQuantifier(nodes[j].opcode))
            return regexpFail(c, zunStsRegExpGroupingErr, closeOffset);
    }
    if (regexpIsLookbehind(openKind)) {
        if (!lookbehindBodyAllowed(nodes, o + 1, c->nodeCount)) return regexpFail(c, zunStsRegExpGroupingErr, closeOffset);
        const int32_t length = regexpFixedLength(nodes, o, n);
        if (length < 0) return regexpFail(c, zunStsRegExpGroupingErr, closeOffset);
        nodes[o].arg3 = length;
    }

    nodes[o].arg1 = slot;
    int alternatives = 0;
    for (int32_t i = o + 1; i < c->nodeCount; ++i) {
        const RegExpNode& node = nodes[i];
        if (node.opcode == RE_ALT_END && node.arg1 == d) {
            nodes[i].arg1 = slot;
            ++alternatives;
        } else if (regexpIsGroupOpen(node.opcode)) {
            i += node.arg2 + 1;  // a closed inner group: past its RE_GROUP_END
        } else if (node.opcode == RE_CLASS) {
            i += node.arg2;
        }
    }
    if (openKind == RE_COND && alternatives > 1) return regexpFail(c, zunStsRegExpGroupingErr, closeOffset);

    regexpAppend(c, RE_GROUP_END, slot, (int32_t)restored, nestedRepeatMark ? 1 : 0);
    c->lastCloseIndex = c->nodeCount - 1;
    c->lastCloseOpen = o;
    return zunStsOk;
}

}  // namespace zun
