// The one pattern that grep searches with, built from the -e / -f / operand
// patterns and -F, -w, -x, and whether it can be searched over a whole
// buffer instead of line by line.
#pragma once

#include <string>
#include <vector>

namespace cli {

struct GrepPatternOptions {
    bool fixed = false, word = false, line = false, extended = false;
};

// PATTERNS joined as alternatives (an empty list matches nothing), each
// keeping its own back-references. starts, when given, receives where each
// pattern's text begins in the result.
std::string grepPattern(const std::vector<std::string>& patterns, const GrepPatternOptions& opt,
                        std::vector<std::size_t>* starts = nullptr);

// What a walk over one pattern, read as the compiler's pre-scan reads it, found.
struct PatternWalk {
    int captures = 0;          // capturing groups
    bool backRefs = false;     // some back-reference or numbered condition
    bool openQuote = false;    // ends inside "\Q" text
    bool openComment = false;  // ends inside a "#" comment of extended syntax
};

// Walks pattern p (extended: the --extended option); with out given, appends
// p to it with every back-reference to p's own groups (own of them) moved up
// by shift, and octal escapes that would read as references among total
// groups spelled as "\x" bytes.
PatternWalk walkPattern(const std::string& p, bool extended, int shift, int own, int total, std::string* out);

// Whether every match of pattern, searched over text of many lines with "^"
// and "$" compiled for lines, lies inside one line and is found exactly
// where a search of that line alone finds one: no piece of it can match a
// line break, look behind, or test the subject's own ends. Decided
// conservatively from the pattern's text.
bool lineSafe(const std::string& pattern);

}  // namespace cli
