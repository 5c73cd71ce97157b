// Linear programs (see linear_program.h): the steps worked out from the
// program. The attempt over their loop counts is in linear_attempt.h.
#pragma GCC target("general-regs-only")

#include "regexp/linear_program.h"

#include "core/bits.h"
#include "regexp/ascii_class.h"
#include "regexp/chartest.h"

namespace zun {

namespace {

// A set of byte values, one bit each.
struct ByteSet {
    u64 words[4];
    void add(u8 b) { words[b >> 6] |= u64(1) << (b & 63); }
};

// The ASCII bytes a type with the byte class `mask` takes, worked out at
// compile time.
constexpr ByteSet typeSet(u8 mask) {
    ByteSet set{};
    for (int b = 0; b < 0x80; ++b)
        if (regexpByteClasses.bits[b] & mask) set.words[b >> 6] |= u64(1) << (b & 63);
    return set;
}
inline constexpr ByteSet kWordBytes = typeSet(RE_BYTE_WORD);
inline constexpr ByteSet kSpaceBytes = typeSet(RE_BYTE_SPACE);
inline constexpr ByteSet kDigitBytes = typeSet(RE_BYTE_DIGIT);

// The bytes regexpByteEqual lets match the pattern byte v.
void addByte(u8 v, u32 flags, ByteSet* set) {
    set->add(v);
    if ((flags & RE_FLAG_CASELESS) && u8((v | 0x20) - 'a') < 26) set->add(u8(v ^ 0x20));
}

// The bytes the single-byte element at node i takes; false for any other node.
bool elementSet(const RegExpNode* nodes, int32_t i, u32 flags, ByteSet* set) {
    const RegExpNode& n = nodes[i];
    *set = ByteSet{};
    switch (n.opcode) {
    case RE_CHAR:
        addByte(u8(n.arg1), flags, set);
        return true;
    case RE_CTYPE:
        // Only the types without members of 0x80 or more take one byte each;
        // their answers do not depend on the flags.
        switch (u8(n.arg1)) {
        case 'w': *set = kWordBytes; return true;
        case 's': *set = kSpaceBytes; return true;
        case 'd': *set = kDigitBytes; return true;
        default: return false;
        }
    case RE_ANYBYTE:
        for (u64& w : set->words) w = ~u64(0);
        return true;
    case RE_CLASS: {
        RegExpAsciiSet ascii;
        if (!regexpSingleByteClass(&n, flags, &ascii)) return false;
        for (int b = 0; b < 0x80; ++b)
            if (ascii.has(u8(b))) set->add(u8(b));
        return true;
    }
    case RE_STRING: case RE_BACKREF: case RE_ASSERT: case RE_ALT_END: case RE_RANGE: case RE_REPEAT_LAZY:
    case RE_REPEAT: case RE_LOOKBEHIND: case RE_NLOOKBEHIND: case RE_LOOKAHEAD: case RE_NLOOKAHEAD:
    case RE_GROUP_OPTS: case RE_COND: case RE_CAPTURE: case RE_GROUP: case RE_ONCE: case RE_GROUP_END:
    case RE_SET_OPTS: case RE_CODEPOINT: case RE_CATEGORY: case RE_CPRANGE: case RE_RANGESET: case RE_EXTCHAR:
    default: return false;
    }
}

// Reads the program into steps; false when it is not linear.
bool readSteps(const RegExpNode* nodes, int32_t programLength, u32 flags, int32_t captureCount,
               RegExpLinearProgram* out, ByteSet* sets) {
    // The groups open at this point: the step they begin at, slot and capture number.
    int32_t opens[RE_LINEAR_STEPS];
    int32_t slots[RE_LINEAR_STEPS];
    int32_t numbers[RE_LINEAR_STEPS];
    int32_t depth = 0;
    int32_t count = 0;
    for (int32_t i = 0; i < programLength;) {
        const RegExpNode& n = nodes[i];
        if (n.opcode == RE_CAPTURE || n.opcode == RE_GROUP) {
            const int32_t c = regexpGroupEndOf(nodes, i);
            if (c >= programLength || nodes[c].opcode != RE_GROUP_END || nodes[c].arg1 != n.arg1 ||
                (c + 1 < programLength && regexpIsQuantifier(nodes[c + 1].opcode)) || depth == RE_LINEAR_STEPS)
                return false;
            const int32_t capture = n.opcode == RE_CAPTURE ? n.arg3 : 0;
            if (capture < 0 || capture >= captureCount) return false;
            slots[depth] = n.arg1;
            numbers[depth] = capture;
            opens[depth++] = count;
            ++i;
            continue;
        }
        if (n.opcode == RE_GROUP_END) {
            if (depth == 0 || slots[depth - 1] != n.arg1) return false;
            --depth;
            if (numbers[depth] > 0) {
                if (out->captures == RE_LINEAR_STEPS) return false;
                out->capture[out->captures++] = RegExpLinearCapture{numbers[depth], opens[depth], count};
            }
            ++i;
            continue;
        }
        if (count == RE_LINEAR_STEPS) return false;
        RegExpLinearStep* s = &out->step[count];
        *s = RegExpLinearStep{};
        ByteSet* set = &sets[count];
        ++count;
        if (n.opcode == RE_STRING) {
            if (n.arg2 < 1) return false;
            s->kind = RE_LINEAR_STRING;
            s->length = n.arg2;
            s->bytes = static_cast<const u8*>(n.data);
            // Its first byte, for the loop before it.
            *set = ByteSet{};
            addByte(s->bytes[0], flags, set);
            ++i;
            continue;
        }
        if (!elementSet(nodes, i, flags, set)) return false;
        const int32_t after = n.opcode == RE_CLASS ? regexpClassEndOf(nodes, i) : i + 1;
        if (n.opcode == RE_CLASS) ++out->classNodes;
        if (after < programLength && regexpIsQuantifier(nodes[after].opcode)) {
            s->kind = RE_LINEAR_LOOP;
            s->min = regexpRepeatMin(nodes[after]);
            s->max = regexpRepeatMax(nodes[after]);
            s->lazy = nodes[after].opcode == RE_REPEAT_LAZY ? 1 : 0;
            s->leading = (i == 0 && !s->lazy && n.opcode != RE_ANYBYTE) ? 1 : 0;
            i = after + 1;
        } else {
            s->kind = RE_LINEAR_BYTE;
            i = after;
        }
    }
    if (depth != 0) return false;
    out->steps = count;
    return true;
}

// Whether each loop's next step must take a first byte, and whether that
// byte is never one of the loop's.
void noteContinuations(RegExpLinearProgram* lp, const ByteSet* sets) {
    for (int32_t k = 0; k + 1 < lp->steps; ++k) {
        RegExpLinearStep& s = lp->step[k];
        const RegExpLinearStep& t = lp->step[k + 1];
        if (s.kind != RE_LINEAR_LOOP || (t.kind == RE_LINEAR_LOOP && t.min < 1)) continue;
        s.nextKnown = 1;
        u64 shared = 0;
        for (int w = 0; w < 4; ++w) shared |= sets[k].words[w] & sets[k + 1].words[w];
        s.onlyLongest = (!s.lazy && shared == 0) ? 1 : 0;
    }
    // Such a loop leaves no choice for a retry to take up.
    for (int32_t k = 0; k < lp->steps; ++k) {
        RegExpLinearStep& s = lp->step[k];
        if (s.kind == RE_LINEAR_LOOP) s.single = (s.onlyLongest || s.min == s.max) ? 1 : 0;
    }
}

// Bit k of member[b] for every byte b of step k's set.
void fillMembers(RegExpLinearProgram* lp, const ByteSet* sets) {
    for (u32& m : lp->member) m = 0;
    for (int32_t k = 0; k < lp->steps; ++k)
        for (int w = 0; w < 4; ++w)
            for (u64 bits = sets[k].words[w]; bits; bits &= bits - 1)
                lp->member[w * 64 + lowestBit64(bits)] |= 1u << k;
}

}  // namespace

void regexpLinearProgram(const RegExpNode* nodes, int32_t programLength, u32 flags, int32_t captureCount,
                         RegExpLinearProgram* out) {
    out->usable = 0;
    out->steps = 0;
    out->classNodes = 0;
    out->captures = 0;
    out->flags = flags;
    out->fixedUnits = 2 * programLength + 2;
    ByteSet sets[RE_LINEAR_STEPS];
    if (programLength < 1 || !readSteps(nodes, programLength, flags, captureCount, out, sets)) {
        out->steps = 0;
        for (u32& m : out->member) m = 0;
        return;
    }
    out->step[out->steps] = RegExpLinearStep{};
    out->step[out->steps].kind = RE_LINEAR_END;
    noteContinuations(out, sets);
    fillMembers(out, sets);
    out->usable = 1;
}

}  // namespace zun
