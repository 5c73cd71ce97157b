// Single-byte classes: their ASCII bitmap and what a class loop may conclude
// from it, worked out once per search and class, or once at compile time.
#include "regexp/ascii_class.h"

#include "regexp/chartest.h"
#include "regexp/match.h"

namespace zun {

namespace {

// The bitmap has 16 bytes, so b must be below 0x80. For example 'a' (0x61) sets bit 1 of bits[12].
inline void addByte(RegExpAsciiSet* set, u8 b) { set->bits[b >> 3] = u8(set->bits[b >> 3] | (1 << (b & 7))); }

// The continuation of a greedy class repeat at c is a literal or type test
// that must consume and refuses every member of `set`.
bool refusesEveryMember(const RegExpNode* nodes, int32_t programLength, int32_t c, u32 flags,
                        const RegExpAsciiSet& set) {
    // A class header is followed by its arg2 items, so q is the node right after them. With the
    // header at 5 and two items, q is 8. A lazy repeat has its own opcode and is turned away here.
    const int32_t q = c + nodes[c].arg2 + 1;
    if (q >= programLength || nodes[q].opcode != RE_REPEAT) return false;
    const int32_t next = q + 1;
    if (next >= programLength) return false;
    // A following test whose quantifier allows zero repeats may be skipped, so its refusal would
    // prove nothing about what comes after it.
    if (next + 1 < programLength && regexpIsQuantifier(nodes[next + 1].opcode) && nodes[next + 1].arg1 == 0)
        return false;
    const RegExpNode& n = nodes[next];
    for (int b = 0; b < 0x80; ++b) {
        if (!set.has(u8(b))) continue;
        switch (n.opcode) {
        case RE_CHAR:
            if (regexpByteEqual(u8(b), u8(n.arg1), flags)) return false;
            break;
        // A string can only match if its first byte does, so that byte alone decides the refusal.
        case RE_STRING:
            if (regexpByteEqual(u8(b), static_cast<const u8*>(n.data)[0], flags)) return false;
            break;
        case RE_CTYPE:
            if (regexpTypeTest(u8(n.arg1), u8(b), flags)) return false;
            break;
        case RE_BACKREF: case RE_CLASS: case RE_ASSERT: case RE_ALT_END: case RE_RANGE: case RE_REPEAT_LAZY:
        case RE_REPEAT: case RE_LOOKBEHIND: case RE_NLOOKBEHIND: case RE_LOOKAHEAD: case RE_NLOOKAHEAD:
        case RE_GROUP_OPTS: case RE_COND: case RE_CAPTURE: case RE_GROUP: case RE_ONCE: case RE_GROUP_END:
        case RE_SET_OPTS: case RE_ANYBYTE: case RE_CODEPOINT: case RE_CATEGORY: case RE_CPRANGE:
        case RE_RANGESET: case RE_EXTCHAR:
        default: return false;
        }
    }
    return true;
}

}  // namespace

// On false the set may still hold members of the items read before the refusal, so callers must
// look at the result before using it.
bool regexpSingleByteClass(const RegExpNode* cls, u32 flags, RegExpAsciiSet* set) {
    // addByte only turns bits on, and cache slots are reused, so members of an earlier class would
    // otherwise stay.
    for (u8& b : set->bits) b = 0;
    if (cls->opcode != RE_CLASS || cls->arg1 != 0) return false;
    const bool caseless = (flags & RE_FLAG_CASELESS) != 0;
    for (int32_t i = 1; i <= cls->arg2; ++i) {
        const RegExpNode& item = cls[i];
        if (item.arg3 == -1) return false;  // a negated item accepts high bytes
        switch (item.opcode) {
        case RE_CHAR: {
            const u8 b = u8(item.arg1);
            if (b >= 0x80) return false;
            // Asking the matcher's own byte test for each subject byte keeps the bitmap in step
            // with it: a caseless "k" yields both "k" and "K".
            for (int s = 0; s < 0x80; ++s)
                if (regexpByteEqual(u8(s), b, flags)) addByte(set, u8(s));
            break;
        }
        case RE_RANGE: {
            const u32 lo = u32(item.arg1), hi = u32(item.arg2);
            // The bound on hi also keeps every s in the loop below within the 16-byte bitmap.
            if (caseless || hi >= 0x80) return false;
            for (u32 s = lo; s <= hi; ++s) addByte(set, u8(s));
            break;
        }
        case RE_CTYPE: {
            const u8 type = u8(item.arg1);
            // The negated types and "." accept bytes of 0x80 and above, which the bitmap cannot
            // express.
            if (type != 'w' && type != 's' && type != 'd') return false;
            for (int s = 0; s < 0x80; ++s)
                if (regexpTypeTest(type, u8(s), flags)) addByte(set, u8(s));
            break;
        }
        case RE_STRING: case RE_BACKREF: case RE_CLASS: case RE_ASSERT: case RE_ALT_END: case RE_REPEAT_LAZY:
        case RE_REPEAT: case RE_LOOKBEHIND: case RE_NLOOKBEHIND: case RE_LOOKAHEAD: case RE_NLOOKAHEAD:
        case RE_GROUP_OPTS: case RE_COND: case RE_CAPTURE: case RE_GROUP: case RE_ONCE: case RE_GROUP_END:
        case RE_SET_OPTS: case RE_ANYBYTE: case RE_CODEPOINT: case RE_CATEGORY: case RE_CPRANGE:
        case RE_RANGESET: case RE_EXTCHAR:
        default: return false;
        }
    }
    return true;
}

void regexpComputeClassFacts(const RegExpNode* nodes, int32_t programLength, int32_t c, u32 flags,
                             RegExpClassFacts* f) {
    f->node = c;
    f->flags = flags;
    f->singleByte = regexpSingleByteClass(&nodes[c], flags, &f->set) ? 1 : 0;
    // The set is complete only when singleByte holds, hence the order. "[a-c]+x" gives 1, since x
    // refuses a, b and c; "[a-c]+b" gives 0.
    f->continuationRefusesMembers =
        (f->singleByte && refusesEveryMember(nodes, programLength, c, flags, f->set)) ? 1 : 0;
    f->rowsUsable = 0;
    if (!f->singleByte) {
        f->rowsUsable = 1;
        // An extended character also takes the marks after its base, so neither its answer nor its
        // length could be kept per byte or pair.
        for (int32_t i = 1; i <= nodes[c].arg2; ++i)
            if (nodes[c + i].opcode == RE_EXTCHAR) f->rowsUsable = 0;
        for (u8& b : f->asciiKnown.bits) b = 0;
        for (u8& b : f->asciiYes.bits) b = 0;
        // Clearing rowKnown is enough to empty the rows, as a row is read only once its bit is
        // set.
        f->rowKnown = 0;
    }
}

RegExpClassFacts* regexpClassFacts(RegExpMatchContext* ctx, int32_t c, u32 flags) {
    RegExpClassCache* cache = ctx->classCache;
    if (!cache) return nullptr;
    for (int32_t k = 0; k < cache->count; ++k)
        if (cache->entry[k].node == c && cache->entry[k].flags == flags) return &cache->entry[k];
    int32_t slot = cache->count;
    // Once all four slots are taken they are replaced in rotation, so a pointer returned earlier
    // may come to describe another class after later calls.
    if (slot == 4) {
        slot = cache->next;
        cache->next = (slot + 1) % 4;
    } else {
        ++cache->count;
    }
    RegExpClassFacts* f = &cache->entry[slot];
    regexpComputeClassFacts(ctx->nodes, ctx->programLength, c, flags, f);
    return f;
}

void regexpPrepareClasses(const RegExpNode* nodes, int32_t programLength, u32 flags, RegExpPreparedClasses* out) {
    out->count = 0;
    // The flags in force as the nodes follow each other; a class reached
    // under other flags (an alternative that changed them, say) simply finds
    // no entry.
    for (int32_t i = 0; i < programLength; ++i) {
        const RegExpNode& n = nodes[i];
        switch (n.opcode) {
        case RE_SET_OPTS: flags = u32(n.arg1); break;
        case RE_GROUP_OPTS: flags = u32(n.arg3); break;
        case RE_GROUP_END: case RE_ALT_END: flags = u32(n.arg2); break;
        case RE_CLASS: {
            if (out->count == RE_PREPARED_CLASSES) return;
            RegExpClassFacts* f = &out->entry[out->count];
            regexpComputeClassFacts(nodes, programLength, i, flags, f);
            // A class that is not single-byte leaves count alone, and the next class overwrites
            // its entry.
            if (f->singleByte) ++out->count;
            // This stops on the last item and the loop's increment steps past it: a header at 3
            // with two items moves i to 5, then 6.
            i += n.arg2;  // over the items
            break;
        }
        case RE_CHAR: case RE_STRING: case RE_BACKREF: case RE_CTYPE: case RE_ASSERT: case RE_RANGE:
        case RE_REPEAT: case RE_REPEAT_LAZY: case RE_LOOKBEHIND: case RE_NLOOKBEHIND: case RE_LOOKAHEAD:
        case RE_NLOOKAHEAD: case RE_COND: case RE_CAPTURE: case RE_GROUP: case RE_ONCE: case RE_ANYBYTE:
        case RE_CODEPOINT: case RE_CATEGORY: case RE_CPRANGE: case RE_RANGESET: case RE_EXTCHAR:
        default: break;
        }
    }
}

// The kept answers hold only for the class and flags f was computed with, so cls and flags must be
// those same ones.
bool regexpClassKnownTest(RegExpClassFacts* f, const RegExpNode* cls, const u8* p, int remaining, u32 flags,
                          int* len) {
    const u8 b = p[0];
    if (b < 0x80) {
        // Two sets are needed because a refusal is kept too: known without yes means the class was
        // asked and said no.
        if (!f->asciiKnown.has(b)) {
            int taken;
            if (regexpClassTest(cls, p, 1, flags, &taken)) addByte(&f->asciiYes, b);
            addByte(&f->asciiKnown, b);
        }
        *len = 1;
        return f->asciiYes.has(b);
    }
    // Only a complete, valid two-byte character uses the rows; a cut-off or malformed one falls
    // through to the full test.
    if (b >= 0xC2 && b <= 0xDF && remaining >= 2 && (p[1] & 0xC0) == 0x80) {
        const int k = b - 0xC2;
        if (!((f->rowKnown >> k) & 1)) {
            u64 row = 0;
            // All 64 continuation bytes are asked at once, so later characters with this lead cost
            // one bit lookup.
            for (int c = 0; c < 64; ++c) {
                const u8 pair[2] = {b, u8(0x80 + c)};
                int taken;
                if (regexpClassTest(cls, pair, 2, flags, &taken)) row |= u64(1) << c;
            }
            f->rows[k] = row;
            f->rowKnown |= 1u << k;
        }
        *len = 2;
        // For the bytes C3 A9, k is 1 and the bit is 0x29, that is 41.
        return (f->rows[k] >> (p[1] & 0x3F)) & 1;
    }
    // Nothing is kept here, and *len is written only on a match, while the kept paths above set it
    // on a refusal as well.
    return regexpClassTest(cls, p, remaining, flags, len);
}

}  // namespace zun
