// Helpers of the compiler tests: compile into a correctly sized block and
// render the program as text ("STRING(ab) CHAR(c) REPEAT(0,U)").
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "regexp/node.h"
#include "regexp/state.h"
#include "zunch.h"

namespace zuntest::compiler {

// Owns the memory that a compiled pattern lives in. state() and nodes() point into block, so
// pointers taken from them end when compileInto assigns the block again. errorOffset keeps its -1
// unless the compiler writes an offset.
struct Compiled {
    ZunStatus status = zunStsOk;
    int errorOffset = -1;
    std::vector<uint8_t> block;
    ZunRegExpState* state() { return reinterpret_cast<ZunRegExpState*>(block.data()); }
    const zun::RegExpNode* nodes() { return zun::regexpNodes(state()); }
    int length() { return state()->programLength; }
};

// The block is allocated with 8-byte alignment, as a caller's would be.
inline void compileInto(Compiled& c, const char* pattern, const char* options) {
    int size = 0;
    if (zunsRegExpGetSize(pattern, &size) != zunStsOk) return;
    // The filler is not zero, so a field that the compiler leaves unset does not pass for a zero
    // it wrote. Shrinking afterwards keeps the allocation and leaves the vector at exactly the
    // reported size.
    c.block.assign(size_t(size) + 8, 0xCD);
    c.block.resize(size_t(size));
    c.status = zunsRegExpInit(pattern, options, c.state(), &c.errorOffset);
}

// Space, parentheses and the comma are part of the rendered syntax, so they are written as hex
// like unprintable bytes: a space becomes 0x20, an A stays A.
inline std::string byteText(int v) {
    char buf[16];
    if (v > 0x20 && v < 0x7F && v != '(' && v != ')' && v != ',') std::snprintf(buf, sizeof buf, "%c", v);
    else std::snprintf(buf, sizeof buf, "0x%02X", v);
    return buf;
}
inline std::string num(int v) {
    if (v == zun::RE_UNBOUNDED) return "U";
    return std::to_string(v);
}
// The cast prints a negative operand as its 32-bit pattern, so -1 reads 0xFFFFFFFF.
inline std::string hex(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%X", unsigned(v));
    return buf;
}

// Renders one node, with operands chosen by opcode, since the same field means different things in
// different nodes. A "~" after the text stands for an arg3 of -1.
inline std::string nodeText(const zun::RegExpNode& n) {
    using namespace zun;
    auto args = [](std::initializer_list<std::string> a) {
        std::string s = "(";
        bool first = true;
        for (auto& x : a) {
            if (!first) s += ",";
            s += x;
            first = false;
        }
        return s + ")";
    };
    switch (n.opcode) {
        // The mask keeps one byte, so a sign-extended operand cannot reach byteText as a negative
        // number.
        case RE_CHAR: return "CHAR" + args({byteText(n.arg1 & 0xFF)}) + (n.arg3 == -1 ? "~" : "");
        case RE_STRING: {
            // The length comes from arg2, so the run needs no terminator. Its bytes are copied
            // raw, without byteText: a space inside a run shows as a space.
            std::string s(static_cast<const char*>(n.data), size_t(n.arg2));
            return "STRING(" + s + ")";
        }
        case RE_BACKREF: return "BACKREF" + args({num(n.arg1)});
        case RE_CLASS: return "CLASS" + args({num(n.arg1), num(n.arg2)});
        case RE_CTYPE: return "CTYPE(" + std::string(1, char(n.arg1 & 0xFF)) + ")" + (n.arg3 == -1 ? "~" : "");
        case RE_ASSERT: return "ASSERT" + args({byteText(n.arg1 & 0xFF)});
        case RE_ALT_END: return "ALT_END" + args({num(n.arg1), hex(n.arg2)});
        case RE_RANGE: return "RANGE" + args({hex(n.arg1), hex(n.arg2)}) + (n.arg3 == -1 ? "~" : "");
        case RE_REPEAT_LAZY: return "LAZY" + args({num(n.arg1), num(n.arg2)});
        case RE_REPEAT: return "REPEAT" + args({num(n.arg1), num(n.arg2)});
        case RE_LOOKBEHIND: return "LOOKBEHIND" + args({num(n.arg1), num(n.arg2), num(n.arg3)});
        case RE_NLOOKBEHIND: return "NLOOKBEHIND" + args({num(n.arg1), num(n.arg2), num(n.arg3)});
        case RE_LOOKAHEAD: return "LOOKAHEAD" + args({num(n.arg1), num(n.arg2)});
        case RE_NLOOKAHEAD: return "NLOOKAHEAD" + args({num(n.arg1), num(n.arg2)});
        case RE_GROUP_OPTS: return "GROUP_OPTS" + args({num(n.arg1), num(n.arg2), hex(n.arg3)});
        case RE_COND: return "COND" + args({num(n.arg1), num(n.arg2)});
        case RE_CAPTURE: return "CAPTURE" + args({num(n.arg1), num(n.arg2), num(n.arg3)});
        case RE_GROUP: return "GROUP" + args({num(n.arg1), num(n.arg2)});
        case RE_ONCE: return "ONCE" + args({num(n.arg1), num(n.arg2)});
        case RE_GROUP_END: return "GROUP_END" + args({num(n.arg1), hex(n.arg2), num(n.arg3)});
        case RE_SET_OPTS: return "SET_OPTS" + args({hex(n.arg1)});
        case RE_ANYBYTE: return "ANYBYTE";
        case RE_CODEPOINT: return "CODEPOINT" + args({hex(n.arg1)}) + (n.arg3 == -1 ? "~" : "");
        case RE_CATEGORY: return "CATEGORY" + args({hex(n.arg1), num(n.arg2)});
        case RE_CPRANGE: return "CPRANGE" + args({hex(n.arg1), num(n.arg2)});
        case RE_RANGESET: return "RANGESET" + args({num(n.arg2), num(n.arg3)});
        case RE_EXTCHAR: return "EXTCHAR";
        // An opcode without a case still leaves a mark, so it breaks the comparison instead of
        // vanishing from the text.
        default: return "?" + hex(int(n.opcode));
    }
}

inline std::string programText(Compiled& c) {
    std::string s;
    for (int i = 0; i < c.length(); ++i) {
        if (i) s += " ";
        s += nodeText(c.nodes()[i]);
    }
    return s;
}

}  // namespace zuntest::compiler
