// zunch replace gives the result of one library replacement over the whole
// input, however the tool splits the search into pieces and the output into
// blocks: look-behind, word boundaries and anchors see the real text before
// every match.
#include <gtest/gtest.h>

#include <zunch.hpp>

#include <random>

#include "tool_runner.h"

using clitest::runTool;

namespace {

// Text of words that make the context around piece boundaries matter:
// "the cat", words in Cyrillic and with accents, line breaks.
std::string wordText(std::size_t words, std::uint32_t seed) {
    // Most entries are one to four bytes of text that can join with the next one: "the" then " "
    // then "cat" gives the same match as "the " then "cat". The accented, Cyrillic and Chinese
    // characters take two or three bytes, so a cut between bytes can fall inside a character.
    static const char* const tokens[] = {"the ", "cat", "at", " ", "\n", "a", "\xC3\xA9", "\xD0\xBF",
                                         "\xD0\x9F", "b", "the", "xt", "\xE4\xB8\xAD"};
    std::mt19937 gen(seed);
    std::string s;
    // The standard fixes the output of mt19937, so a seed gives the same text on every run and a
    // failure can be repeated.
    for (std::size_t i = 0; i < words; ++i) s += tokens[gen() % (sizeof tokens / sizeof tokens[0])];
    return s;
}

// Each letter in options serves twice: the library gets the whole string, the tool gets one flag
// per letter.
struct WholeCase {
    const char* pattern;
    const char* options;
    const char* format;
};
void PrintTo(const WholeCase& c, std::ostream* os) { *os << c.pattern << " /" << c.options << " -> " << c.format; }

class WholeInput : public testing::TestWithParam<WholeCase> {};

TEST_P(WholeInput, EveryPieceAndBufferSizeGivesTheOneCallResult) {
    const WholeCase& c = GetParam();
    zun::Regex re(c.pattern, c.options);
    ASSERT_TRUE(re.ok()) << c.pattern;
    for (std::uint32_t seed : {1u, 2u}) {
        const std::string text = wordText(300, seed);
        // The library result is computed once per seed and is the reference for all 40 pairs of
        // piece and buffer size.
        zun::Result<std::string> expected = re.replace(text, c.format, zun::ReplaceMode::All);
        ASSERT_TRUE(expected.ok());
        std::vector<std::string> base = {"replace", "-g"};
        for (const char* o = c.options; *o; ++o) base.push_back(std::string("-") + *o);
        for (int piece : {1, 2, 3, 4, 5, 6, 7, 8, 64, 1000}) {
            for (int buffer : {1, 2, 3, 7}) {
                std::vector<std::string> args = base;
                args.insert(args.end(), {"--piece=" + std::to_string(piece), "--buffer-size=" + std::to_string(buffer),
                                         c.pattern, c.format});
                clitest::Run r = runTool(args, text);
                EXPECT_EQ(r.status, 0) << r.err;
                // Comparing inside EXPECT_TRUE keeps both long texts out of the failure message,
                // which names only the sizes and the seed.
                EXPECT_TRUE(r.out == expected.value) << "piece " << piece << " buffer " << buffer << " seed " << seed;
            }
        }
    }
}

// Some cases work as pairs: "^." runs without and with "m", so line starts count only in the
// second. "\\b", "\\B" and "x*" can match without consuming anything. In the range U+0430 to
// U+044F, the small letter U+043F matches directly, the capital U+041F only through "i".
INSTANTIATE_TEST_SUITE_P(
    Patterns, WholeInput,
    testing::Values(WholeCase{"(?<=the )cat", "", "CAT"}, WholeCase{"\\Bat\\b", "", "AT"},
                    WholeCase{"\\bthe\\b", "", "THE"}, WholeCase{"\\b", "", "|"}, WholeCase{"\\B", "", "."},
                    WholeCase{"^.", "", "<$&>"}, WholeCase{"^.", "m", "<$&>"}, WholeCase{"\\A\\w*", "", "[$&]"},
                    WholeCase{"(?<=\\xD0\\xBF)\\w*", "", "{$&}"}, WholeCase{"(?<!\\n)\\n", "", "~"},
                    WholeCase{"(?<=a{2})b|(t)(?=h)", "", "<$1>"}, WholeCase{"x*", "", "-"},
                    WholeCase{"[\\x{430}-\\x{44F}]", "i", "R"}, WholeCase{"(?<=.)$", "m", "|"}));

TEST(ReplaceWhole, LookBehindSeesTheTextBeforeEveryPiece) {
    std::string text;
    // Each line has 8 bytes, 800000 in all. Since 7 and 8 share no factor, cuts every 7 bytes
    // reach every position in the line.
    for (int i = 0; i < 100000; ++i) text += "the cat\n";
    for (const char* piece : {"--piece=65536", "--piece=7"}) {
        clitest::Run r = runTool({"replace", "-g", piece, "(?<=the )cat", "CAT"}, text);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.find("the cat"), std::string::npos) << piece;
        // "cat" and "CAT" are equally long, so lost or repeated output shows up as a changed size.
        EXPECT_EQ(r.out.size(), text.size());
    }
}

TEST(ReplaceWhole, WithoutGOnlyTheFirstMatchOfTheWholeInputIsReplaced) {
    EXPECT_EQ(runTool({"replace", "o", "0"}, "foo\nboo\n").out, "f0o\nboo\n");
    // Neither "o" of the first line follows an "f", so the single replacement has to come from the
    // second line.
    EXPECT_EQ(runTool({"replace", "(?<=f)o", "0"}, "xoo\nfoo\n").out, "xoo\nf0o\n");
}

}  // namespace
