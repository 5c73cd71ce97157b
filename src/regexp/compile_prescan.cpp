// Pre-scan: one pass that checks the parentheses and counts the capturing
// groups before any node is written, so that back-references may point
// forward. It tracks the extended flag per depth because a "#" comment or a
// class must not be mistaken for structure.
#include "regexp/compile.h"

namespace zun {

static bool isPosixDelimiter(u8 b) { return b == ':' || b == '.' || b == '='; }

const u8* regexpPosixNameEnd(const u8* p) {
    const u8 delimiter = p[1];
    if (p[2] == ']') return nullptr;  // "[:]": two ordinary members
    for (const u8* q = p + 2; *q; ++q) {
        if (*q == delimiter) return q[1] == ']' ? q + 2 : (q[1] == 0 ? q + 1 : nullptr);
    }
    return nullptr;
}

// Passes over an escape at p (a backslash); never beyond the terminating zero.
// A "\Q" without "\E" runs to the end; inside brackets that is an error.
static const u8* skipEscape(const u8* p, bool* unterminatedQuote) {
    if (p[1] == 0) return p + 1;
    if (p[1] == 'Q') {
        const u8* q = p + 2;
        while (*q && !(q[0] == '\\' && q[1] == 'E')) ++q;
        if (!*q) {
            *unterminatedQuote = true;
            return q;
        }
        return q + 2;
    }
    if (p[1] == 'c') return p[2] ? p + 3 : p + 2;
    return p + 2;
}

static ZunStatus skipClass(RegExpCompiler* c, const u8** at) {
    const u8* p = *at + 1;
    if (*p == '^') ++p;
    if (*p == ']') ++p;
    for (;;) {
        const u8 b = *p;
        if (b == 0 || b == ']') break;
        if (b == '[' && isPosixDelimiter(p[1])) {
            const u8* end = regexpPosixNameEnd(p);
            p = end ? end : p + 2;
        } else if (b == '\\') {
            bool unterminated = false;
            p = skipEscape(p, &unterminated);
            if (unterminated) return regexpFail(c, zunStsRegExpClassErr, c->patternLength);
        } else {
            ++p;
        }
    }
    *at = *p ? p + 1 : p;
    return zunStsOk;
}

ZunStatus regexpPrescan(RegExpCompiler* c) {
    bool extendedAt[RE_MAX_DEPTH + 1];
    bool extended = (c->flags & RE_FLAG_EXTENDED) != 0;
    int depth = 0;
    int captures = 1;
    const u8* p = c->pattern;
    while (*p) {
        const u8 b = *p;
        if (b == '(') {
            if (depth >= RE_MAX_DEPTH) return regexpFail(c, zunStsRegExpGroupingErr, regexpOffset(c, p));
            extendedAt[depth++] = extended;
            if (p[1] != '?') {
                if (++captures > RE_MAX_CAPTURES + 1) return regexpFail(c, zunStsRegExpGroupingErr, regexpOffset(c, p));
                ++p;
                continue;
            }
            const u8 k = p[2];
            if (k == '-' || k == 'i' || k == 'm' || k == 's' || k == 'x') {
                bool clear = false;
                const u8* q = p + 2;
                for (; *q && *q != ')' && *q != ':'; ++q) {
                    if (*q == '-') clear = true;
                    if (*q == 'x') extended = !clear;
                }
                if (*q == ')') {
                    --depth;
                    p = q + 1;
                } else {
                    p = q;  // ":" scans on as body text; zero ends the scan
                }
            } else if (k == '#') {
                const u8* q = p + 3;
                while (*q && *q != ')') ++q;
                if (!*q) return regexpFail(c, zunStsRegExpGroupingErr, c->patternLength);
                --depth;
                extended = extendedAt[depth];
                p = q + 1;
            } else if (k == '(') {
                // The condition's own parenthesis is one more level.
                if (depth >= RE_MAX_DEPTH) return regexpFail(c, zunStsRegExpGroupingErr, regexpOffset(c, p + 2));
                extendedAt[depth++] = extended;
                p += 3;
            } else {
                p += 2;
            }
        } else if (b == ')') {
            if (depth == 0) return regexpFail(c, zunStsRegExpGroupingErr, regexpOffset(c, p));
            extended = extendedAt[--depth];
            ++p;
        } else if (b == '#' && extended) {
            while (*p && *p != '\n') ++p;
            if (*p) ++p;
        } else if (b == '\\') {
            bool unterminated = false;
            p = skipEscape(p, &unterminated);
        } else if (b == '[') {
            ZunStatus s = skipClass(c, &p);
            if (s != zunStsOk) return s;
        } else {
            ++p;
        }
    }
    if (depth != 0) return regexpFail(c, zunStsRegExpGroupingErr, c->patternLength);
    c->captureCount = captures;
    return zunStsOk;
}

}  // namespace zun
