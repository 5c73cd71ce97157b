// Property escapes "\p" and "\P": a general category ("\pL", "\p{Lu}",
// "\p{L&}"), a script ("\p{Greek}"), a block ("\p{InBasicLatin}") or every
// code point ("\p{Any}"), each turned into one program node:
//
//   RE_CATEGORY  arg1 category word, arg2 negation
//   RE_CPRANGE   arg1 low code point, arg2 negation, data the (low, high)
//                pair of u32, inclusive (a block's row, or 0..0x10FFFF)
//   RE_RANGESET  arg1 1, arg2 negation, arg3 pair count, data the script's
//                pairs of int32_t (low, high), ascending
//
// The negation (0 or -1) of every kind sits in arg2, so that arg3 of a
// category or range node stays 0: inside a class arg3 is the item's own
// inversion, and a property's negation must be applied exactly once.
#pragma once

#include "core/base.h"
#include "regexp/node.h"

namespace zun {

// *pos points at the escape letter 'p' or 'P' of the zero-terminated pattern;
// negated is 0 for "\p" and -1 for "\P". On success writes one node at
// nodes[*nodeCount], increments *nodeCount, moves *pos just past the property
// and returns 0. On failure returns -1 with *pos at the byte where parsing
// stopped, and writes nothing.
int regexpParseProperty(const u8** pos, RegExpNode* nodes, int* nodeCount, int negated);

// *pos points at the first byte of a script name that a "}" should close. On
// success writes one RE_RANGESET node as above, increments *nodeCount, moves
// *pos to the closing brace and returns 0; on failure returns -1 and changes
// nothing. The comparison is exact and case-sensitive.
int regexpParseScript(const u8** pos, RegExpNode* nodes, int* nodeCount, int negated);

}  // namespace zun
