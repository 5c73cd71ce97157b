#include "grep_pattern.h"

#include <cstring>

namespace cli {

namespace {

std::string quoteLiteral(const std::string& p) {
    std::string out;
    for (unsigned char c : p) {
        const bool plain = c >= 0x80 || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        // A backslash before an ASCII punctuation or space byte makes it literal.
        if (!plain && c >= 0x20 && c < 0x7F) out += '\\';
        if (c == '\t') {
            out += "\\t";
            continue;
        }
        out += static_cast<char>(c);
    }
    return out;
}

}  // namespace

std::string grepPattern(const std::vector<std::string>& patterns, const GrepPatternOptions& opt) {
    if (patterns.empty()) return "(?!)";
    // In extended syntax a "#" comment runs to the end of a line: close
    // every group on a line of its own.
    const char* close = opt.extended ? "\n)" : ")";
    std::string joined;
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        if (i) joined += '|';
        const std::string p = opt.fixed ? quoteLiteral(patterns[i]) : patterns[i];
        if (patterns.size() == 1 && !opt.word && !opt.line) return p;
        joined += "(?:" + p + close;
    }
    if (opt.line) return "^(?:" + joined + close + "$";
    if (opt.word) return "(?<!\\w)(?:" + joined + close + "(?!\\w)";
    return joined;
}

bool lineSafe(const std::string& p) {
    bool inClass = false;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        if (c < 0x20 || c == 0x7F) return false;  // a control byte may be a line break or span one
        if (c == '\\') {
            if (i + 1 >= p.size()) return false;
            const unsigned char e = static_cast<unsigned char>(p[++i]);
            // Word, digit and non-space classes and word boundaries are the
            // same at a line break as at a subject's end; every other letter
            // or digit escape might match a line break or test the ends.
            if (std::strchr("bBwdS", e)) continue;
            if (e < 0x80 && ((e >= '0' && e <= '9') || (e >= 'A' && e <= 'Z') || (e >= 'a' && e <= 'z')))
                return false;
            continue;
        }
        if (inClass) {
            if (c == ']') inClass = false;
            else if (c == '[' && i + 1 < p.size() && p[i + 1] == ':') return false;  // [:space:] and others
            continue;
        }
        if (c == '[') {
            // A negated class matches a line break; "]" first is a member.
            if (i + 1 < p.size() && p[i + 1] == '^') return false;
            inClass = true;
            if (i + 1 < p.size() && p[i + 1] == ']') ++i;
            continue;
        }
        if (c == '(' && i + 1 < p.size() && p[i + 1] == '?') {
            // Only plain groups: look-behind would see the line before, and
            // inline options could make "." match a line break.
            if (i + 2 < p.size() && p[i + 2] == ':') continue;
            return false;
        }
    }
    return !inClass;
}

}  // namespace cli
