// Character tests of the matcher: the caseless byte rule, the character-type
// predicates, case folding, the property tests, marks and the extended
// character, and the evaluation of a bracket class. All are pure functions of
// the subject bytes, the node and the flags word; none keeps state.
//
// Subject characters are decoded with zun::decodeUtf8: an invalid or cut-off
// sequence is one character of length 1 whose value is its first byte, so a
// decoded length of 1 with a value of 0x80 or more means "invalid sequence".
#pragma once

#include "core/base.h"
#include "regexp/node.h"
#include "unicode/ucd.h"
#include "unicode/utf8.h"

namespace zun {

// The small tests run once per subject byte in the loops, so they are inline.

// Byte classes behind the type tests.
inline constexpr u8 RE_BYTE_WORD = 1, RE_BYTE_SPACE = 2, RE_BYTE_DIGIT = 4, RE_BYTE_NEWLINE = 8;
struct RegExpByteClasses {
    u8 bits[256];
};
constexpr RegExpByteClasses regexpMakeByteClasses() {
    RegExpByteClasses t{};
    for (int b = 0; b < 256; ++b) {
        bool letter = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
        bool digit = b >= '0' && b <= '9';
        t.bits[b] = (u8)((letter || digit || b == '_' ? RE_BYTE_WORD : 0) |
                         (b == 0x09 || b == 0x0A || b == 0x0C || b == 0x0D || b == 0x20 ? RE_BYTE_SPACE : 0) |
                         (digit ? RE_BYTE_DIGIT : 0) | (b == 0x0A ? RE_BYTE_NEWLINE : 0));
    }
    return t;
}
inline constexpr RegExpByteClasses regexpByteClasses = regexpMakeByteClasses();

// Literal bytes, back-references and class bytes. With RE_FLAG_CASELESS an
// ASCII letter in the subject also matches the pattern byte that differs from
// it only in bit 0x20; every other subject byte must be equal.
inline bool regexpByteEqual(u8 subjectByte, u8 patternByte, u32 flags) {
    if (subjectByte == patternByte) return true;
    return (flags & RE_FLAG_CASELESS) && (u8)((subjectByte | 0x20) - 'a') < 26 && (subjectByte ^ 0x20) == patternByte;
}

// Type byte '.', 'w', 'W', 's', 'S', 'd' or 'D' against the first byte of the
// character at the position; any other type byte answers no.
inline bool regexpTypeTest(u8 typeByte, u8 subjectByte, u32 flags) {
    const u8 bits = regexpByteClasses.bits[subjectByte];
    switch (typeByte) {
        case '.': return !(bits & RE_BYTE_NEWLINE) || (flags & RE_FLAG_DOTALL);
        case 'w': return bits & RE_BYTE_WORD;
        case 'W': return !(bits & RE_BYTE_WORD);
        case 's': return bits & RE_BYTE_SPACE;
        case 'S': return !(bits & RE_BYTE_SPACE);
        case 'd': return bits & RE_BYTE_DIGIT;
        case 'D': return !(bits & RE_BYTE_DIGIT);
        default: return false;
    }
}

// Bytes an RE_CTYPE node consumes once its test said yes: a whole valid
// multi-byte UTF-8 sequence, else one byte. remaining >= 1.
inline int regexpTypeLength(const u8* p, int remaining) {
    int32_t value;
    return decodeUtf8(p, remaining, &value);  // 1 for a single or an invalid byte
}

// Simple lower-case fold of a code point; values that are no character (above
// 0x10FFFF, negative as from "\x{FFFFFFFF}") fold to themselves.
inline int32_t regexpFoldCase(int32_t cp) { return ucdFold(cp); }

// A code-point literal against a decoded subject value, both folded under
// RE_FLAG_CASELESS. The caller excludes invalid sequences (which never equal a
// literal); regexpCodePointAt does that itself.
inline bool regexpCodePointTest(int32_t nodeCp, int32_t subjectCp, u32 flags) {
    if (flags & RE_FLAG_CASELESS) return regexpFoldCase(nodeCp) == regexpFoldCase(subjectCp);
    return nodeCp == subjectCp;
}

// Whether cp lies in one of the count ascending, disjoint (low, high) pairs.
bool regexpRangeSetContains(const int32_t (*pairs)[2], int32_t count, int32_t cp);

// RE_CATEGORY, RE_CPRANGE or RE_RANGESET against a decoded value, with the
// property's own negation (arg2) applied once. Any other kind answers no.
inline bool regexpPropertyTest(const RegExpNode* node, int32_t cp) {
    bool yes;
    switch (node->opcode) {
        case RE_CATEGORY: {
            // Same major category, and the whole of it or a shared subcategory.
            const u32 word = ucdCategory(cp), property = (u32)node->arg1;
            const u32 sub = property & UCD_SUBCATEGORY_MASK;
            yes = ((word ^ property) & ~UCD_SUBCATEGORY_MASK) == 0 && (sub == 0 || (word & sub) != 0);
            break;
        }
        case RE_CPRANGE: {
            const u32* lowHigh = static_cast<const u32*>(node->data);
            yes = lowHigh && lowHigh[0] <= (u32)cp && (u32)cp <= lowHigh[1];
            break;
        }
        case RE_RANGESET:
            yes = regexpRangeSetContains(static_cast<const int32_t(*)[2]>(node->data), node->arg3, cp);
            break;
        case RE_CHAR: case RE_STRING: case RE_BACKREF: case RE_CLASS: case RE_CTYPE: case RE_ASSERT:
        case RE_ALT_END: case RE_RANGE: case RE_REPEAT_LAZY: case RE_REPEAT: case RE_LOOKBEHIND:
        case RE_NLOOKBEHIND: case RE_LOOKAHEAD: case RE_NLOOKAHEAD: case RE_GROUP_OPTS: case RE_COND:
        case RE_CAPTURE: case RE_GROUP: case RE_ONCE: case RE_GROUP_END: case RE_SET_OPTS: case RE_ANYBYTE:
        case RE_CODEPOINT: case RE_EXTCHAR:
        default:
            return false;
    }
    return node->arg2 ? !yes : yes;
}

// Bytes of the extended character at p (a base and the marks after it), 0
// when the character at p is no base or remaining is 0.
int regexpExtCharLength(const u8* p, int remaining);

// Evaluates the class whose RE_CLASS header is classNode (its arg2 items
// follow it) against the character at p (remaining >= 1). On a match returns
// true and stores in *charLen the bytes the class consumes.
bool regexpClassTest(const RegExpNode* classNode, const u8* p, int remaining, u32 flags, int* charLen);

}  // namespace zun
