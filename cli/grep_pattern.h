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

// PATTERNS joined as alternatives (an empty list matches nothing).
std::string grepPattern(const std::vector<std::string>& patterns, const GrepPatternOptions& opt);

// Whether every match of pattern, searched over text of many lines with "^"
// and "$" compiled for lines, lies inside one line and is found exactly
// where a search of that line alone finds one: no piece of it can match a
// line break, look behind, or test the subject's own ends. Decided
// conservatively from the pattern's text.
bool lineSafe(const std::string& pattern);

}  // namespace cli
