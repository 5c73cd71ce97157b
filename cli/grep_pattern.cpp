#include "grep_pattern.h"

#include <algorithm>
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

std::string hex2(unsigned v) {
    const char* d = "0123456789ABCDEF";
    return std::string{d[(v >> 4) & 15], d[v & 15]};
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

PatternWalk walkPattern(const std::string& p, bool extended, int shift, int own, int total, std::string* out) {
    PatternWalk w;
    std::vector<bool> flags;  // the extended flag outside each open parenthesis
    bool ext = extended;
    const std::size_t n = p.size();
    auto emit = [&](std::size_t from, std::size_t to) {
        if (out) out->append(p, from, to - from);
    };
    std::size_t i = 0;
    while (i < n) {
        const char c = p[i];
        if (c == '\\') {
            if (i + 1 >= n) {
                emit(i, n);
                break;
            }
            const char e = p[i + 1];
            if (e == 'Q') {
                const std::size_t q = p.find("\\E", i + 2);
                if (q == std::string::npos) {
                    emit(i, n);
                    w.openQuote = true;
                    break;
                }
                emit(i, q + 2);
                i = q + 2;
                continue;
            }
            if (e >= '1' && e <= '9') {
                std::size_t j = i + 1;
                while (j < n && j < i + 4 && isDigit(p[j])) ++j;
                const int v = std::stoi(p.substr(i + 1, j - i - 1));
                w.backRefs = true;
                // One digit is always a reference (a wrong one fails alone).
                if (j == i + 2 || v <= own) {
                    if (out) *out += "\\" + std::to_string(v + shift);
                    i = j;
                    continue;
                }
                if (v <= total) {
                    // Digits read as octal here would name a group of another
                    // pattern once joined: spell the same byte out.
                    std::size_t k = i + 1;
                    unsigned byte = 0;
                    while (k < j && p[k] >= '0' && p[k] <= '7') byte = byte * 8 + static_cast<unsigned>(p[k++] - '0');
                    if (out) *out += "\\x" + hex2(byte & 0xFF);
                    i = k;
                    continue;
                }
                emit(i, j);
                i = j;
                continue;
            }
            const std::size_t to = std::min(n, i + (e == 'c' ? 3 : 2));
            emit(i, to);
            i = to;
            continue;
        }
        if (c == '[') {
            std::size_t j = i + 1;
            if (j < n && p[j] == '^') ++j;
            if (j < n && p[j] == ']') ++j;
            while (j < n && p[j] != ']') {
                if (p[j] == '\\' && j + 1 < n && p[j + 1] == 'Q') {
                    const std::size_t q = p.find("\\E", j + 2);
                    j = q == std::string::npos ? n : q + 2;
                } else if (p[j] == '\\') {
                    j += j + 1 < n && p[j + 1] == 'c' ? 3 : 2;
                } else if (p[j] == '[' && j + 1 < n && p[j + 1] && std::strchr(":.=", p[j + 1])) {
                    const std::size_t close = p.find(std::string{p[j + 1], ']'}, j + 2);
                    j = close == std::string::npos ? j + 1 : close + 2;
                } else {
                    ++j;
                }
            }
            j = std::min(n, j + 1);
            emit(i, j);
            i = j;
            continue;
        }
        if (c == '(') {
            if (i + 2 < n && p[i + 1] == '?' && p[i + 2] == '#') {
                const std::size_t close = p.find(')', i + 3);
                const std::size_t to = close == std::string::npos ? n : close + 1;
                emit(i, to);
                i = to;
                continue;
            }
            flags.push_back(ext);
            if (i + 1 >= n || p[i + 1] != '?') {
                ++w.captures;
            } else if (i + 2 < n && p[i + 2] && std::strchr("-imsx", p[i + 2])) {
                std::size_t j = i + 2;
                bool on = true;
                for (; j < n && p[j] != ')' && p[j] != ':'; ++j) {
                    if (p[j] == '-') on = false;
                    else if (p[j] == 'x') ext = on;
                }
                if (j < n && p[j] == ')') flags.pop_back();  // options for the rest of the enclosing group
                j = std::min(n, j + 1);
                emit(i, j);
                i = j;
                continue;
            } else if (i + 2 < n && p[i + 2] == '(') {
                flags.push_back(ext);  // the condition's own parenthesis
                std::size_t j = i + 3;
                while (j < n && isDigit(p[j])) ++j;
                if (out) *out += "(?(";
                if (j > i + 3 && j < n && p[j] == ')') {
                    const int v = std::stoi(p.substr(i + 3, j - i - 3));
                    if (out) *out += std::to_string(v > 0 ? v + shift : v);
                    w.backRefs = true;
                } else {
                    emit(i + 3, j);
                }
                i = j;
                continue;
            }
            emit(i, i + 1);
            ++i;
            continue;
        }
        if (c == ')') {
            if (!flags.empty()) {
                ext = flags.back();
                flags.pop_back();
            }
        } else if (c == '#' && ext) {
            const std::size_t nl = p.find('\n', i);
            if (nl == std::string::npos) {
                emit(i, n);
                w.openComment = true;
                break;
            }
            emit(i, nl + 1);
            i = nl + 1;
            continue;
        }
        emit(i, i + 1);
        ++i;
    }
    return w;
}

std::string grepPattern(const std::vector<std::string>& patterns, const GrepPatternOptions& opt,
                        std::vector<std::size_t>* starts) {
    if (patterns.empty()) return "(?!)";
    std::vector<std::string> texts;
    std::vector<int> own;
    int total = 0;
    for (const std::string& p : patterns) {
        texts.push_back(opt.fixed ? quoteLiteral(p) : p);
        own.push_back(walkPattern(texts.back(), opt.extended, 0, 0, 0, nullptr).captures);
        total += own.back();
    }
    if (patterns.size() == 1 && !opt.word && !opt.line) {
        if (starts) starts->assign(1, 0);
        return texts[0];
    }
    // Each pattern is wrapped whole: a quote left open is closed and a
    // comment at its end is ended first, so that neither takes the ")". Its
    // back-references move up by the groups of the patterns before it.
    std::string joined = opt.line ? "^(?:" : opt.word ? "(?<!\\w)(?:" : "";
    const std::string prefix = joined;
    int shift = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i) joined += '|';
        joined += "(?:";
        if (starts) starts->push_back(joined.size());
        const PatternWalk w = walkPattern(texts[i], opt.extended, shift, own[i], total, &joined);
        if (w.openQuote) joined += "\\E";
        joined += w.openComment ? "\n)" : ")";
        shift += own[i];
    }
    if (opt.line) return joined + ")$";
    if (opt.word) return joined + ")(?!\\w)";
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
