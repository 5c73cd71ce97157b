// Property-name parser: resolves the name after "\p" or "\P" against the
// category names, "Any", the block names and the script names, in that order
// of preference by the name's first letter. A node is written only once the
// whole property, closing brace included, has been read, so a failed call
// leaves the node array as it was.
#include "regexp/property.h"

#include "unicode/ucd.h"

namespace zun {
namespace {

const u32 anyCodePoint[2] = {0, UCD_MAX_CODE_POINT};

struct CategoryName {
    u8 first, second;
    u32 word;
};

// Two-letter names. "Co" is also here but needs its brace right after it
// (see below), so that "Common" and "Coptic" reach the scripts.
const CategoryName categoryNames[] = {
    {'C', 'c', 0x2001}, {'C', 'f', 0x2002}, {'C', 'n', 0x2010}, {'C', 's', 0x2008}, {'C', 'o', 0x2004},
    {'L', 'l', 0x81},   {'L', 'u', 0x82},   {'L', 't', 0x84},   {'L', 'm', 0x88},   {'L', 'o', 0x90},
    {'L', '&', 0x87},   {'M', 'n', 0x101},  {'M', 'c', 0x102},  {'M', 'e', 0x104},  {'N', 'd', 0x801},
    {'N', 'l', 0x802},  {'N', 'o', 0x804},  {'P', 'd', 0x1001}, {'P', 's', 0x1002}, {'P', 'e', 0x1004},
    {'P', 'i', 0x1008}, {'P', 'f', 0x1010}, {'P', 'c', 0x1020}, {'P', 'o', 0x1040}, {'S', 'm', 0x401},
    {'S', 'c', 0x402},  {'S', 'k', 0x404},  {'S', 'o', 0x408},  {'Z', 's', 0x201},  {'Z', 'l', 0x202},
    {'Z', 'p', 0x204},
};

// Word of a major-category letter, 0 for any other byte.
u32 majorCategory(u8 c) {
    switch (c) {
        case 'C': return UCD_OTHER;
        case 'L': return UCD_LETTER;
        case 'M': return UCD_MARK;
        case 'N': return UCD_NUMBER;
        case 'P': return UCD_PUNCTUATION;
        case 'S': return UCD_SYMBOL;
        case 'Z': return UCD_SEPARATOR;
        default: return 0;
    }
}

RegExpNode categoryNode(u32 word, int negated) { return RegExpNode{RE_CATEGORY, (int32_t)word, negated, 0, nullptr}; }

RegExpNode rangeNode(const u32* lowHigh, int negated) {
    return RegExpNode{RE_CPRANGE, (int32_t)lowHigh[0], negated, 0, lowHigh};
}

// Length of a name up to its closing brace, -1 when the pattern ends first.
int nameLength(const u8* name) {
    int n = 0;
    while (name[n] != '}') {
        if (name[n] == 0) return -1;
        ++n;
    }
    return n;
}

bool startsWith(const char* stored, const u8* name, int n) {
    for (int i = 0; i < n; ++i)
        if ((u8)stored[i] != name[i]) return false;  // also stops at the stored terminator
    return true;
}

// Script whose stored name (with its brace) equals the n bytes and brace at name.
int findScript(const u8* name) {
    int n = nameLength(name);
    if (n < 0) return -1;
    for (int s = 0; s < UCD_SCRIPT_COUNT; ++s)
        if (startsWith(ucdScripts[s].name, name, n + 1) && ucdScripts[s].name[n + 1] == 0) return s;
    return -1;
}

// A block name equal to the n bytes wins; otherwise the first row in table
// order whose name begins with them ("InGreek", even "In").
int findBlock(const u8* name, int n) {
    for (int b = 0; b < UCD_BLOCK_COUNT; ++b)
        if (startsWith(ucdBlocks[b].name, name, n) && ucdBlocks[b].name[n] == 0) return b;
    for (int b = 0; b < UCD_BLOCK_COUNT; ++b)
        if (startsWith(ucdBlocks[b].name, name, n)) return b;
    return -1;
}

RegExpNode scriptNode(int s, int negated) {
    const UcdScript& script = ucdScripts[s];
    return RegExpNode{RE_RANGESET, 1, negated, script.pairCount, ucdScriptPairs[script.firstPair]};
}

// A category name at q (the letter of a major category): its node and the
// byte where the closing brace belongs, or false to try the scripts.
bool parseCategoryName(const u8* q, int negated, RegExpNode* node, const u8** end) {
    u32 major = majorCategory(q[0]);
    for (const CategoryName& c : categoryNames) {
        if (c.first != q[0] || c.second != q[1]) continue;
        if (c.first == 'C' && c.second == 'o' && q[2] != '}') break;
        *node = categoryNode(c.word, negated);
        *end = q + 2;
        return true;
    }
    if (q[1] == '}') {
        *node = categoryNode(major, negated);
        *end = q + 1;
        return true;
    }
    return false;
}

}  // namespace

int regexpParseScript(const u8** pos, RegExpNode* nodes, int* nodeCount, int negated) {
    int s = findScript(*pos);
    if (s < 0) return -1;
    nodes[*nodeCount] = scriptNode(s, negated ? -1 : 0);
    ++*nodeCount;
    *pos += nameLength(*pos);
    return 0;
}

int regexpParseProperty(const u8** pos, RegExpNode* nodes, int* nodeCount, int negated) {
    negated = negated ? -1 : 0;
    const u8* p = *pos + 1;
    if (u32 major = majorCategory(*p)) {
        nodes[*nodeCount] = categoryNode(major, negated);
        ++*nodeCount;
        *pos = p + 1;
        return 0;
    }
    if (*p != '{') {
        *pos = p;
        return -1;
    }
    const u8* q = p + 1;
    if (*q == '^') {
        if (negated) {
            *pos = q;
            return -1;
        }
        negated = -1;
        ++q;
    }

    RegExpNode node;
    const u8* end = nullptr;
    bool found = false;
    if (q[0] == 'A') {
        if (q[1] == 'n' && q[2] == 'y') {
            node = rangeNode(anyCodePoint, negated);
            end = q + 3;
            found = true;
        }
    } else if (majorCategory(q[0])) {
        found = parseCategoryName(q, negated, &node, &end);
    } else if (q[0] == 'I') {
        int n = nameLength(q);
        int b = n < 0 ? -1 : findBlock(q, n);
        if (b >= 0) {
            node = rangeNode(ucdBlocks[b].range, negated);
            end = q + n;
            found = true;
        }
    }
    if (!found) {
        // A script name is only found up to its closing brace.
        const u8* at = q;
        if (regexpParseScript(&at, nodes, nodeCount, negated) != 0) {
            *pos = q;
            return -1;
        }
        *pos = at + 1;
        return 0;
    }
    if (*end != '}') {
        *pos = end;
        return -1;
    }
    nodes[*nodeCount] = node;
    ++*nodeCount;
    *pos = end + 1;
    return 0;
}

}  // namespace zun
