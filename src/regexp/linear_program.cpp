// Linear programs (see linear_program.h): the steps worked out from the
// program, and the attempt over the loop counts.
#pragma GCC target("general-regs-only")

#include "regexp/linear_program.h"

#include "regexp/ascii_class.h"
#include "regexp/chartest.h"
#include "regexp/match.h"

namespace zun {

namespace {

bool disjoint(const RegExpByteSet& a, const RegExpByteSet& b) {
    for (int k = 0; k < 8; ++k)
        if (a.words[k] & b.words[k]) return false;
    return true;
}

// The byte set of a single-byte element at node i, false for any other node.
bool elementSet(const RegExpNode* nodes, int32_t i, u32 flags, RegExpByteSet* set) {
    *set = RegExpByteSet{};
    const RegExpNode& n = nodes[i];
    switch (n.opcode) {
    case RE_CHAR:
        for (int b = 0; b < 256; ++b)
            if (regexpByteEqual(u8(b), u8(n.arg1), flags)) set->add(u8(b));
        return true;
    case RE_CTYPE: {
        // Only the types without members of 0x80 or more take one byte each.
        const u8 type = u8(n.arg1);
        if (type != 'w' && type != 's' && type != 'd') return false;
        for (int b = 0; b < 0x80; ++b)
            if (regexpTypeTest(type, u8(b), flags)) set->add(u8(b));
        return true;
    }
    case RE_ANYBYTE:
        for (int k = 0; k < 8; ++k) set->words[k] = ~0u;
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
bool readSteps(const RegExpNode* nodes, int32_t programLength, u32 flags, RegExpLinearProgram* out) {
    int32_t opens[RE_LINEAR_STEPS];  // the open steps of the groups open at this point, -1 for none
    int32_t slots[RE_LINEAR_STEPS];
    int32_t depth = 0;
    int32_t count = 0;
    const auto add = [&]() -> RegExpLinearStep* {
        if (count == RE_LINEAR_STEPS) return nullptr;
        RegExpLinearStep* s = &out->step[count++];
        *s = RegExpLinearStep{};
        s->flags = flags;
        return s;
    };
    for (int32_t i = 0; i < programLength;) {
        const RegExpNode& n = nodes[i];
        if (n.opcode == RE_STRING) {
            if (n.arg2 < 1) return false;
            RegExpLinearStep* s = add();
            if (!s) return false;
            s->kind = RE_LINEAR_STRING;
            s->length = n.arg2;
            s->bytes = static_cast<const u8*>(n.data);
            ++i;
            continue;
        }
        if (n.opcode == RE_CAPTURE || n.opcode == RE_GROUP) {
            const int32_t c = regexpGroupEndOf(nodes, i);
            if (c >= programLength || nodes[c].opcode != RE_GROUP_END || nodes[c].arg1 != n.arg1 ||
                (c + 1 < programLength && regexpIsQuantifier(nodes[c + 1].opcode)) || depth == RE_LINEAR_STEPS)
                return false;
            const int32_t capture = n.opcode == RE_CAPTURE ? n.arg3 : 0;
            if (capture < 0 || capture >= RE_MAX_CAPTURES) return false;
            int32_t open = -1;
            if (capture > 0) {
                RegExpLinearStep* s = add();
                if (!s) return false;
                s->kind = RE_LINEAR_OPEN;
                s->capture = capture;
                open = count - 1;
            }
            slots[depth] = n.arg1;
            opens[depth++] = open;
            ++i;
            continue;
        }
        if (n.opcode == RE_GROUP_END) {
            if (depth == 0 || slots[depth - 1] != n.arg1) return false;
            const int32_t open = opens[--depth];
            if (open >= 0) {
                RegExpLinearStep* s = add();
                if (!s) return false;
                s->kind = RE_LINEAR_CLOSE;
                s->open = open;
            }
            ++i;
            continue;
        }
        RegExpByteSet set;
        if (!elementSet(nodes, i, flags, &set)) return false;
        const int32_t after = n.opcode == RE_CLASS ? regexpClassEndOf(nodes, i) : i + 1;
        if (n.opcode == RE_CLASS) ++out->classNodes;
        RegExpLinearStep* s = add();
        if (!s) return false;
        s->set = set;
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

// What the continuation of each loop must begin with, when it must take a byte.
void noteContinuations(RegExpLinearProgram* lp) {
    for (int32_t k = 0; k < lp->steps; ++k) {
        RegExpLinearStep& s = lp->step[k];
        if (s.kind != RE_LINEAR_LOOP) continue;
        int32_t j = k + 1;
        while (j < lp->steps && (lp->step[j].kind == RE_LINEAR_OPEN || lp->step[j].kind == RE_LINEAR_CLOSE)) ++j;
        if (j == lp->steps) continue;
        const RegExpLinearStep& t = lp->step[j];
        if (t.kind == RE_LINEAR_STRING) {
            s.next = RegExpByteSet{};
            for (int b = 0; b < 256; ++b)
                if (regexpByteEqual(u8(b), t.bytes[0], t.flags)) s.next.add(u8(b));
        } else if (t.kind == RE_LINEAR_BYTE || (t.kind == RE_LINEAR_LOOP && t.min >= 1)) {
            s.next = t.set;
        } else {
            continue;
        }
        s.nextKnown = 1;
        s.onlyLongest = !s.lazy && disjoint(s.set, s.next);
    }
}

inline bool stringAt(const u8* p, const RegExpLinearStep& s) {
    for (int32_t k = 0; k < s.length; ++k)
        if (!regexpByteEqual(p[k], s.bytes[k], s.flags)) return false;
    return true;
}

struct Choice {
    int32_t step;
    int32_t start;
    int32_t count;
};

}  // namespace

void regexpLinearProgram(const RegExpNode* nodes, int32_t programLength, u32 flags, RegExpLinearProgram* out) {
    out->usable = 0;
    out->steps = 0;
    out->classNodes = 0;
    out->fixedUnits = 2 * programLength + 2;
    if (programLength < 1 || !readSteps(nodes, programLength, flags, out)) {
        out->usable = 0;
        out->steps = 0;
        return;
    }
    noteContinuations(out);
    out->usable = 1;
}

int regexpLinearAttempt(const u8* p, int remaining, RegExpMatchContext* ctx) {
    const RegExpLinearProgram* lp = ctx->linear;
    const RegExpLinearStep* steps = lp->step;
    const int32_t last = lp->steps;
    int32_t mark[RE_LINEAR_STEPS];  // where each open and close step stood on the current way
    Choice choices[RE_LINEAR_STEPS];
    int32_t pending = 0;
    int32_t i = 0;
    int at = 0;
    --ctx->workLeft;
    for (;;) {
        // Forward along the steps; `goto retry` when one fails.
        for (;;) {
            if (i == last) {
                if (ctx->notEmpty && at == 0) goto retry;
                for (int32_t k = 0; k < last; ++k)
                    if (steps[k].kind == RE_LINEAR_CLOSE) {
                        const int32_t o = steps[k].open;
                        ctx->captures[steps[o].capture] = RegExpCapture{p + mark[o], mark[k] - mark[o]};
                    }
                ctx->captures[0].length = at;
                return RE_MATCHED;
            }
            const RegExpLinearStep& s = steps[i];
            switch (s.kind) {
            case RE_LINEAR_BYTE:
                if (at == remaining || !s.set.has(p[at])) goto retry;
                ++at;
                break;
            case RE_LINEAR_STRING:
                if (remaining - at < s.length || !stringAt(p + at, s)) goto retry;
                at += s.length;
                break;
            case RE_LINEAR_OPEN:
            case RE_LINEAR_CLOSE:
                mark[i] = at;
                break;
            case RE_LINEAR_LOOP:
            default: {
                const int room = remaining - at;
                const int bound = s.max < room ? s.max : room;
                int count = 0;
                if (s.lazy) {
                    if (s.min > bound) goto retry;
                    while (count < s.min && s.set.has(p[at + count])) ++count;
                    if (count < s.min) goto retry;
                } else {
                    while (count < bound && s.set.has(p[at + count])) ++count;
                    regexpChargeWork(ctx, count >> 3);
                    if (count < s.min) goto retry;
                    if (s.leading) ctx->leadRun = count;
                }
                choices[pending++] = Choice{i, at, count};
                at += count;
                // A continuation that must take a byte the subject does not
                // hold there fails at once.
                if (s.nextKnown && (at == remaining || !s.next.has(p[at]))) goto retry;
                break;
            }
            }
            ++i;
        }
    retry:
        // The latest loop takes its next count, skipping the counts whose
        // continuation fails on its first byte.
        for (;;) {
            if (pending == 0) return RE_NO_MATCH;
            if (--ctx->workLeft < 0) return RE_ABORTED;
            Choice& c = choices[pending - 1];
            const RegExpLinearStep& s = steps[c.step];
            const int end = remaining - c.start;
            const u8* base = p + c.start;
            int count = c.count;
            bool found = false;
            if (!s.lazy) {
                if (!s.onlyLongest) {
                    while (count > s.min) {
                        --count;
                        // count < the run, so base[count] is a member and in the stretch.
                        if (!s.nextKnown || s.next.has(base[count])) {
                            found = true;
                            break;
                        }
                    }
                }
            } else {
                const int bound = s.max < end ? s.max : end;
                while (count < bound && s.set.has(base[count])) {
                    ++count;
                    if (!s.nextKnown || (count < end && s.next.has(base[count]))) {
                        found = true;
                        break;
                    }
                }
                regexpChargeWork(ctx, (count - c.count) >> 3);
            }
            if (!found) {
                --pending;
                continue;
            }
            c.count = count;
            at = c.start + count;
            i = c.step + 1;
            break;
        }
    }
}

}  // namespace zun
