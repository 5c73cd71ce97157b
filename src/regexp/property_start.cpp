// The start filter for a leading property test or multi-byte class.
#include "regexp/property_start.h"

#include "regexp/ascii_class.h"
#include "regexp/chartest.h"
#include "regexp/allowance.h"
#include "regexp/match.h"
#include "regexp/shortcuts.h"
#include "unicode/utf8.h"

namespace zun {

namespace {

// The first element's own test on the character at p, as the matcher does it.
bool passesAt(const RegExpPropertyStart* s, const u8* p, int len) {
    const RegExpNode* n = s->node;
    if (n->opcode == RE_CLASS) {
        int taken;
        return regexpClassTest(n, p, len, s->flags, &taken);
    }
    int32_t cp;
    const int taken = decodeUtf8(p, len, &cp);
    if (n->opcode == RE_CODEPOINT) return !(taken == 1 && cp >= 0x80) && regexpCodePointTest(n->arg1, cp, s->flags);
    return regexpPropertyTest(n, cp);
}

inline void markCandidate(RegExpPropertyStart* s, u8 b, bool candidate) {
    const u8 bit = u8(1u << ((b >> 4) & 7));
    u8& entry = s->candidates[b >> 7][b & 15];
    entry = candidate ? u8(entry | bit) : u8(entry & ~bit);
}

void fillRow(RegExpPropertyStart* s, u8 lead) {
    const int k = lead - 0xC2;
    u64 bits = 0;
    for (int c = 0; c < 64; ++c) {
        const u8 pair[2] = {lead, u8(0x80 + c)};
        if (passesAt(s, pair, 2)) bits |= u64(1) << c;
    }
    s->second[k] = bits;
    s->lonePasses[k] = passesAt(s, &lead, 1) ? 1 : 0;
    s->single[lead] = 3;
    if (bits == 0 && !s->lonePasses[k]) {
        markCandidate(s, lead, false);  // nothing after this lead passes
        return;
    }
    if (s->pairCount == RE_PAIR_LEADS) return;  // stays a candidate, read by the row
    // The first leads met get the slots: a subject tends to repeat its script.
    u8* row = s->pairRow[s->pairCount];
    for (int low = 0; low < 16; ++low) {
        u8 m = s->lonePasses[k] ? 16 : 0;
        for (int high = 0; high < 4; ++high)
            if ((bits >> (high * 16 + low)) & 1) m = u8(m | (1u << high));
        row[low] = m;
    }
    s->pairLead[s->pairCount++] = lead;
    markCandidate(s, lead, false);
}

inline bool passes(RegExpPropertyStart* s, const u8* p, int rem) {
    const u8 b = p[0];
    u8 m = s->single[b];
    if (m == 2) {
        if (b >= 0xC2 && b <= 0xDF) {
            fillRow(s, b);
            m = 3;
        } else {
            m = s->single[b] = passesAt(s, &b, 1) ? 1 : 0;
            if (m == 0) markCandidate(s, b, false);
        }
    }
    if (m != 3) return m != 0;
    const int k = b - 0xC2;
    if (rem >= 2 && (p[1] & 0xC0) == 0x80) return (s->second[k] >> (p[1] & 0x3F)) & 1;
    return s->lonePasses[k] != 0;
}

}  // namespace

void regexpPropertyStart(const RegExpMatchContext* ctx, RegExpPropertyStart* s) {
    s->usable = 0;
    if (ctx->programLength < 1) return;
    for (int32_t j = 0; j < ctx->programLength; ++j)
        if (ctx->nodes[j].opcode == RE_ALT_END && ctx->nodes[j].arg1 == 0) return;
    const RegExpNode* n = &ctx->nodes[0];
    int32_t after = 1;
    switch (n->opcode) {
    case RE_CODEPOINT:
    case RE_CATEGORY:
    case RE_CPRANGE:
    case RE_RANGESET: break;
    case RE_CLASS: {
        RegExpAsciiSet ascii;
        if (regexpSingleByteClass(n, ctx->flags, &ascii)) return;  // the start filter's own case
        after = n->arg2 + 1;
        break;
    }
    case RE_CHAR: case RE_STRING: case RE_BACKREF: case RE_CTYPE: case RE_ASSERT: case RE_ALT_END:
    case RE_RANGE: case RE_REPEAT_LAZY: case RE_REPEAT: case RE_LOOKBEHIND: case RE_NLOOKBEHIND:
    case RE_LOOKAHEAD: case RE_NLOOKAHEAD: case RE_GROUP_OPTS: case RE_COND: case RE_CAPTURE: case RE_GROUP:
    case RE_ONCE: case RE_GROUP_END: case RE_SET_OPTS: case RE_ANYBYTE: case RE_EXTCHAR:
    default: return;
    }
    if (after < ctx->programLength && regexpIsQuantifier(ctx->nodes[after].opcode) && ctx->nodes[after].arg1 == 0)
        return;
    s->node = n;
    s->flags = ctx->flags;
    // A lead of three bytes or more (up to 0xFD, six) always passes: its
    // character may be any of many, and a start there is rare.
    for (int b = 0; b < 256; ++b) s->single[b] = (b >= 0xE0 && b <= 0xFD) ? 1 : 2;
    for (int h = 0; h < 2; ++h)
        for (int low = 0; low < 16; ++low) s->candidates[h][low] = 0xFF;
    s->pairCount = 0;
    regexpPropertyRun(ctx, &s->run);
    s->usable = 1;
}

bool regexpPropertyStartPasses(RegExpPropertyStart* s, const u8* p, int rem) { return passes(s, p, rem); }

void regexpPropertyStartTables(RegExpPropertyStart* s, RegExpRunTables* tables) {
    if (!s->usable || s->run.count == 0) return;
    regexpRunTables(&s->run, tables);
    s->run.tables = tables;
}

bool regexpPropertyStartScalar(RegExpPropertyStart* s, bool utf8, const u8** pp, int* prem) {
    const u8* p = *pp;
    int rem = *prem;
    while (rem > 0) {
        const u8 b = p[0];
        u8 m = s->single[b];
        if (m == 2) {
            passes(s, p, rem);  // asks and keeps the answer
            m = s->single[b];
        }
        if (m == 1) break;
        if (m == 0) {
            // ASCII, or a byte that is always a character of its own.
            ++p;
            --rem;
            continue;
        }
        // A two-byte lead: a valid character is two bytes long.
        const int k = b - 0xC2;
        if (rem >= 2 && (p[1] & 0xC0) == 0x80) {
            if ((s->second[k] >> (p[1] & 0x3F)) & 1) break;
            const int step = utf8 ? 2 : 1;
            p += step;
            rem -= step;
            continue;
        }
        if (s->lonePasses[k]) break;
        ++p;
        --rem;
    }
    if (rem == 0) return false;
    *pp = p;
    *prem = rem;
    return true;
}

bool regexpPropertyStartSkip(RegExpPropertyStart* s, const RegExpMatchContext* ctx, const u8** pp, int* prem,
                             bool first) {
    const bool utf8 = ctx->utf8Subject != 0;
    const bool filter = regexpUses(ctx, RE_SHORTCUT_PROPERTY_START) && !first;
    const bool runCheck = s->run.count > 0 && regexpUses(ctx, RE_SHORTCUT_PROPERTY_RUN) && !ctx->notEmpty &&
                          ctx->tailBytes == 0;
    if (!runCheck) return filter ? regexpPropertyStartScan(s, utf8, pp, prem) : true;
    // A search's first attempt at the subject's start is made as it stands:
    // a single search of a short subject would pay more for the check than
    // it saves. The find-all loop's later calls begin after a match.
    if (first && *pp == ctx->subject) return true;
    // Without the start filter's argument (alone, or at the driver's first
    // position) the run check vouches for every start it skips by the
    // allowance, so it skips nothing when even the shortest attempt is not
    // covered.
    if (!filter && !regexpAllowanceHolds(ctx->depthLeft, regexpRunUnits(&s->run, 0))) return true;
    return regexpPropertyStartScanRun(s, ctx, pp, prem);
}

}  // namespace zun
