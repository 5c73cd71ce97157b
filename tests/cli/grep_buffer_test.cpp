// Whole-buffer search in zunch grep selects exactly the lines that a search
// of each line on its own selects (--line-by-line), for patterns that could
// match across a line break or look outside a line too.
#include <gtest/gtest.h>

#include <random>

#include "tool_runner.h"

using clitest::runTool;

namespace {

std::string lines(std::size_t tokens, std::uint32_t seed) {
    static const char* const parts[] = {"a", "b", "ab", " ", "\n", "\n", "\t", "x1", "\xC3\xA9", "ba", "A", "_"};
    std::mt19937 gen(seed);
    std::string s;
    for (std::size_t i = 0; i < tokens; ++i) s += parts[gen() % (sizeof parts / sizeof parts[0])];
    return s;
}

class WholeBuffer : public testing::TestWithParam<const char*> {};

TEST_P(WholeBuffer, SelectsTheLinesThatALineByLineSearchSelects) {
    const std::vector<std::vector<std::string>> optionSets = {
        {}, {"-v"}, {"-c"}, {"-o"}, {"-n", "-b"}, {"-w"}, {"-x"}, {"-i"}, {"-n", "-C1"}, {"-vn", "-A1"}};
    for (std::uint32_t seed : {3u, 4u}) {
        std::string text = lines(400, seed);
        if (seed == 4) text += "ab";  // no line break at the end
        for (const auto& options : optionSets) {
            std::vector<std::string> args = {"grep"};
            args.insert(args.end(), options.begin(), options.end());
            args.push_back(GetParam());
            std::vector<std::string> perLine = args;
            perLine.insert(perLine.begin() + 1, "--line-by-line");
            clitest::Run whole = runTool(args, text), each = runTool(perLine, text);
            EXPECT_EQ(whole.status, each.status) << whole.err;
            EXPECT_TRUE(whole.out == each.out) << "options " << testing::PrintToString(options) << " seed " << seed;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Patterns, WholeBuffer,
                         testing::Values("a", "ab", "a b", "\\bab\\b", "\\Bb", "^a", "b$", "^$", "", "a.b", "[ab]+",
                                         "\\w+", "\\s", "\\s+a", "[^a]", "[^\\n]b", "\\S+", "a|^b", "(a)\\1", "x*",
                                         "\\xC3\\xA9", "\\d", "a\\s*$", "(?<=a)b", "(?<!b)a$", "\\Aa", "b\\z", "b\\Z",
                                         "(?m)^b", "(?s)a.b", "[[:space:]]a", "a\\n?b", "\\W", "\\D\\d"));

}  // namespace
