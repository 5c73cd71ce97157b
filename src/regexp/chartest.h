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

namespace zun {

// Literal bytes, back-references and class bytes. With RE_FLAG_CASELESS an
// ASCII letter in the subject also matches the pattern byte that differs from
// it only in bit 0x20; every other subject byte must be equal.
bool regexpByteEqual(u8 subjectByte, u8 patternByte, u32 flags);

// Type byte '.', 'w', 'W', 's', 'S', 'd' or 'D' against the first byte of the
// character at the position; any other type byte answers no.
bool regexpTypeTest(u8 typeByte, u8 subjectByte, u32 flags);

// Bytes an RE_CTYPE node consumes once its test said yes: a whole valid
// multi-byte UTF-8 sequence, else one byte. remaining >= 1.
int regexpTypeLength(const u8* p, int remaining);

// Simple lower-case fold of a code point; values that are no character (above
// 0x10FFFF, negative as from "\x{FFFFFFFF}") fold to themselves.
int32_t regexpFoldCase(int32_t cp);

// A code-point literal against a decoded subject value, both folded under
// RE_FLAG_CASELESS. The caller excludes invalid sequences (which never equal a
// literal); regexpCodePointAt does that itself.
bool regexpCodePointTest(int32_t nodeCp, int32_t subjectCp, u32 flags);

// Decodes the character at p (remaining >= 1) and compares it with the
// literal; on yes stores the character's length.
bool regexpCodePointAt(int32_t nodeCp, const u8* p, int remaining, u32 flags, int* charLen);

// RE_CATEGORY, RE_CPRANGE or RE_RANGESET against a decoded value, with the
// property's own negation applied (once). Any other kind answers no.
bool regexpPropertyTest(const RegExpNode* node, int32_t cp);

// Marks: general categories Mn, Mc, Me. Characters of the big range blocks
// (ideographs, syllables, surrogates, private use) are never marks.
bool regexpIsMark(int32_t cp);

// A base: a listed character (table or range block) that is not a mark.
bool regexpIsBase(int32_t cp);

// Bytes of the extended character at p (a base and the marks after it), 0
// when the character at p is no base or remaining is 0.
int regexpExtCharLength(const u8* p, int remaining);

// Evaluates the class whose RE_CLASS header is classNode (its arg2 items
// follow it) against the character at p (remaining >= 1). On a match returns
// true and stores in *charLen the bytes the class consumes.
bool regexpClassTest(const RegExpNode* classNode, const u8* p, int remaining, u32 flags, int* charLen);

}  // namespace zun
