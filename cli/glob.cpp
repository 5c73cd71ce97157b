#include "glob.h"

namespace cli {

namespace {

// Matches the set at p (just after "[") against c; returns the byte after
// the closing "]", or null when the set is not closed (then "[" is literal).
const char* matchSet(const char* p, unsigned char c, bool& matched) {
    bool negate = false;
    if (*p == '!' || *p == '^') {
        negate = true;
        ++p;
    }
    matched = false;
    bool first = true;
    for (; *p && (first || *p != ']'); first = false) {
        unsigned char lo = static_cast<unsigned char>(*p == '\\' && p[1] ? *++p : *p);
        ++p;
        unsigned char hi = lo;
        if (*p == '-' && p[1] && p[1] != ']') {
            hi = static_cast<unsigned char>(p[1] == '\\' && p[2] ? p[2] : p[1]);
            p += p[1] == '\\' && p[2] ? 3 : 2;
        }
        if (c >= lo && c <= hi) matched = true;
    }
    if (*p != ']') return nullptr;
    matched = matched != negate;
    return p + 1;
}

}  // namespace

bool globMatch(const char* p, const char* s) {
    // Backtracking over the last "*" only: linear enough for file names.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*s) {
        if (*p == '*') {
            while (*p == '*') ++p;
            if (!*p) return true;
            star = p;
            resume = s;
            continue;
        }
        bool ok = false;
        const char* next = p + 1;
        if (*p == '?') {
            ok = true;
        } else if (*p == '[') {
            bool matched = false;
            const char* after = matchSet(p + 1, static_cast<unsigned char>(*s), matched);
            if (after) {
                ok = matched;
                next = after;
            } else {
                ok = *s == '[';
            }
        } else if (*p == '\\' && p[1]) {
            ok = p[1] == *s;
            next = p + 2;
        } else if (*p) {
            ok = *p == *s;
        }
        if (ok) {
            p = next;
            ++s;
            continue;
        }
        if (!star) return false;
        p = star;
        s = ++resume;
    }
    while (*p == '*') ++p;
    return !*p;
}

}  // namespace cli
