// Character tests of the matcher. Every answer is a pure function of the
// subject bytes, the node and the flags word; category and fold come from the
// two-stage Unicode lookup, so no test scans a table per character.
#include "regexp/chartest.h"

namespace zun {
namespace {

inline bool isAsciiLetter(u8 b) { return (u8)((b | 0x20) - 'a') < 26; }

// An invalid or cut-off sequence decodes to its first byte with length 1.
inline bool isInvalidSequence(int32_t value, int length) { return length == 1 && value >= 0x80; }

// A class range. A single byte against a byte range compares as a byte (an
// ASCII letter also with its case toggled); everything else compares code
// points, value and bounds folded when caseless. Folding the bounds is what
// keeps the complementary ranges of a negated POSIX name the exact
// complement of the name: "[[:^alpha:]]" caselessly refuses U+212A, which
// "[[:alpha:]]" caselessly accepts.
bool rangeTest(const RegExpNode* item, u8 first, int32_t v, int length, u32 flags) {
    u32 lo = (u32)item->arg1, hi = (u32)item->arg2;
    bool caseless = (flags & RE_FLAG_CASELESS) != 0;
    if (lo < 256 && hi < 256 && length == 1) {
        if (lo <= first && first <= hi) return true;
        u8 other = first ^ 0x20;
        return caseless && isAsciiLetter(first) && lo <= other && other <= hi;
    }
    if (caseless) {
        v = regexpFoldCase(v);
        lo = (u32)regexpFoldCase(item->arg1);
        hi = (u32)regexpFoldCase(item->arg2);
    }
    return lo <= (u32)v && (u32)v <= hi;
}

}  // namespace

// Pairs are ascending and disjoint, so the last pair starting at or below cp
// is the only one that can hold it.
bool regexpRangeSetContains(const int32_t (*pairs)[2], int32_t count, int32_t cp) {
    if (!pairs || count <= 0) return false;
    int lo = 0, hi = count;  // first pair whose low end is above cp lies in [lo, hi]
    while (lo < hi) {
        int mid = lo + (hi - lo) / 2;
        if (pairs[mid][0] <= cp)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo > 0 && cp <= pairs[lo - 1][1];
}

int regexpExtCharLength(const u8* p, int remaining) {
    if (remaining <= 0) return 0;
    int32_t v;
    int taken = decodeUtf8(p, remaining, &v);
    if (!ucdIsBase(v)) return 0;
    while (taken < remaining) {
        int length = decodeUtf8(p + taken, remaining - taken, &v);
        if (isInvalidSequence(v, length) || !ucdIsMark(v)) break;
        taken += length;
    }
    return taken;
}

bool regexpClassTest(const RegExpNode* classNode, const u8* p, int remaining, u32 flags, int* charLen) {
    if (remaining <= 0) return false;
    int32_t v;
    int length = decodeUtf8(p, remaining, &v);
    bool invalid = isInvalidSequence(v, length);
    int consumed = length;
    bool found = false;
    for (int i = 1; i <= classNode->arg2 && !found; ++i) {
        const RegExpNode* item = classNode + i;
        bool yes;
        int extLength = 0;
        switch (item->opcode) {
            case RE_CHAR: yes = regexpByteEqual(p[0], (u8)item->arg1, flags); break;
            case RE_CTYPE: yes = regexpTypeTest((u8)item->arg1, p[0], flags); break;
            case RE_RANGE: yes = rangeTest(item, p[0], v, length, flags); break;
            case RE_CODEPOINT: yes = !invalid && regexpCodePointTest(item->arg1, v, flags); break;
            case RE_CATEGORY:
            case RE_CPRANGE:
            case RE_RANGESET: yes = regexpPropertyTest(item, v); break;
            case RE_EXTCHAR:
                extLength = regexpExtCharLength(p, remaining);
                yes = extLength > 0;
                break;
            case RE_STRING: case RE_BACKREF: case RE_CLASS: case RE_ASSERT: case RE_ALT_END:
            case RE_REPEAT_LAZY: case RE_REPEAT: case RE_LOOKBEHIND: case RE_NLOOKBEHIND: case RE_LOOKAHEAD:
            case RE_NLOOKAHEAD: case RE_GROUP_OPTS: case RE_COND: case RE_CAPTURE: case RE_GROUP: case RE_ONCE:
            case RE_GROUP_END: case RE_SET_OPTS: case RE_ANYBYTE:
            default: continue;  // not a class item: no answer
        }
        if (item->arg3 == -1) yes = !yes;
        if (yes) {
            found = true;
            if (extLength > 0) consumed = extLength;
        }
    }
    bool matched = classNode->arg1 == 0 ? found : classNode->arg1 == -1 && !found;
    if (matched) *charLen = consumed;
    return matched;
}

}  // namespace zun
