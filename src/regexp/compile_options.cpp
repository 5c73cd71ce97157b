// Option letters and the small text tests the compiler stages share.
#include "regexp/compile.h"

namespace zun {

// Turns option letters into flag bits and holds byte tests on pattern text. The quantifier tests
// build on each other: one finds where a quantifier ends, one reduces that to yes or no, and one
// first passes over ignorable text. These scans take no length and stop at the terminating zero,
// while the leading-anything test is bounded by a length.
ZunStatus regexpReadOptions(const char* options, u32* flags) {
    u32 f = 0;
    if (options) {
        for (const u8* p = reinterpret_cast<const u8*>(options); *p; ++p) {
            switch (*p) {
                case 'g': f |= RE_FLAG_GLOBAL; break;
                case 'i': f |= RE_FLAG_CASELESS; break;
                case 'm': f |= RE_FLAG_MULTILINE; break;
                case 's': f |= RE_FLAG_DOTALL; break;
                case 'x': f |= RE_FLAG_EXTENDED; break;
                // One unknown letter rejects the whole string, and *flags keeps its earlier value.
                default: return zunStsRegExpOptionsErr;
            }
        }
    }
    *flags = f;
    return zunStsOk;
}

int regexpCompareBytes(const u8* a, const u8* b, int n) {
    for (int i = 0; i < n; ++i)
        if (a[i] != b[i]) return int(a[i]) - int(b[i]);
    return 0;
}

// Returns the byte after the quantifier, or null: for "{2,5}x" it points at "x", for "{2,x" it is
// null.
const u8* regexpQuantifierEnd(const u8* p) {
    if (*p == '*' || *p == '+' || *p == '?') return p + 1;
    if (*p != '{') return nullptr;
    ++p;
    while (regexpIsDigit(*p)) ++p;
    if (*p == '}') return p + 1;
    if (*p != ',') return nullptr;
    ++p;
    while (regexpIsDigit(*p)) ++p;
    return *p == '}' ? p + 1 : nullptr;
}

bool regexpQuantifierFollows(const u8* p) { return regexpQuantifierEnd(p) != nullptr; }

bool regexpIsExtendedSpace(u8 b) { return b == 0x09 || b == 0x0A || b == 0x0C || b == 0x0D || b == 0x20; }

const u8* regexpSkipIgnorable(const u8* p, u32 flags) {
    for (;;) {
        if ((flags & RE_FLAG_EXTENDED) && regexpIsExtendedSpace(*p)) {
            ++p;
        } else if ((flags & RE_FLAG_EXTENDED) && *p == '#') {
            while (*p && *p != '\n') ++p;
            // Steps over the newline but stays on a terminating zero, so the loop cannot run past
            // the pattern.
            if (*p) ++p;
        } else if (p[0] == '\\' && p[1] == 'E') {
            p += 2;
        } else if (p[0] == '(' && p[1] == '?' && p[2] == ')') {
            p += 3;
        } else if (p[0] == '(' && p[1] == '?' && p[2] == '#') {
            const u8* q = p + 3;
            while (*q && *q != ')') ++q;
            // An unclosed comment is not skipped; the caller sees its opening parenthesis.
            if (!*q) return p;
            p = q + 1;
        } else {
            return p;
        }
    }
}

bool regexpQuantifierFollowsElement(const u8* p, u32 flags) {
    return regexpQuantifierFollows(regexpSkipIgnorable(p, flags));
}

bool regexpHasLeadingAnything(const u8* pattern, int32_t length) {
    // A lazy ".*?" does not count; testing length == 2 first keeps pattern[2] from being read
    // beyond the length.
    if (length >= 2 && pattern[0] == '.' && (pattern[1] == '*' || pattern[1] == '+') &&
        (length == 2 || pattern[2] != '?'))
        return true;
    if (length >= 6) {
        static const u8 star[] = {'(', '?', ':', '.', '*', ')'};
        static const u8 plus[] = {'(', '?', ':', '.', '+', ')'};
        return regexpCompareBytes(pattern, star, 6) == 0 || regexpCompareBytes(pattern, plus, 6) == 0;
    }
    return false;
}

}  // namespace zun
