// zunch convert: known conversions, byte-order marks, and results that do not
// depend on where the chunks of the input end.
#include <gtest/gtest.h>

#include "tool_runner.h"

#include <random>

using clitest::runTool;

namespace {

// UTF-16 code units of valid UTF-8 text, in little- or big-endian bytes: an
// independent reference for well-formed input.
std::string utf16Of(const std::string& utf8, bool big) {
    std::string out;
    // Splitting the unit by arithmetic keeps the result independent of the byte order of the
    // machine that runs the test.
    auto unit = [&](unsigned u) {
        char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
        out += big ? hi : lo;
        out += big ? lo : hi;
    };
    for (std::size_t i = 0; i < utf8.size();) {
        unsigned char b = static_cast<unsigned char>(utf8[i]);
        // The lead byte alone decides the length, which holds only for well-formed text: a stray
        // continuation byte such as 0x80 would be taken for a two-byte lead.
        int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        unsigned c = n == 1 ? b : n == 2 ? b & 0x1F : n == 3 ? b & 0x0F : b & 0x07;
        // Each continuation byte adds six bits. For E2 82 AC the lead leaves 2, then 2 << 6 | 0x02
        // is 0x82, and 0x82 << 6 | 0x2C is 0x20AC.
        for (int k = 1; k < n; ++k) c = c << 6 | (static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]) & 0x3F);
        i += static_cast<std::size_t>(n);
        if (c < 0x10000) {
            unit(c);
        } else {
            // Beyond 0xFFFF the remaining 20 bits are split over two units. U+1F600 leaves 0xF600,
            // whose upper bits 0x3D give 0xD83D and whose lower ten, 0x200, give 0xDE00.
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return out;
}

// Nothing here refuses surrogate values or values above 0x10FFFF, so callers have to pick from
// valid ranges. The expressions rely on shifts binding tighter than & and |.
std::string encodeUtf8(unsigned c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | c >> 6);
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | c >> 12);
        s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | c >> 18);
        s += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

// Well-formed text with characters of every length (no surrogate values).
std::string validText(std::size_t chars, std::uint32_t seed) {
    // The standard fixes the sequence of mt19937, so a seed gives the same text on every platform
    // and a failure can be repeated.
    std::mt19937 gen(seed);
    std::string s;
    for (std::size_t i = 0; i < chars; ++i) {
        // The ranges are 0x20..0x7E, 0x80..0x7FF, 0xE000..0xFFFE and 0x10000..0x10FFFE, one for
        // each encoded length. The third starts just above the surrogates, which would make the
        // text malformed.
        switch (gen() % 4) {
        case 0: s += encodeUtf8(0x20 + gen() % 0x5F); break;
        case 1: s += encodeUtf8(0x80 + gen() % 0x780); break;
        case 2: s += encodeUtf8(0xE000 + gen() % 0x1FFF); break;
        default: s += encodeUtf8(0x10000 + gen() % 0xFFFFF); break;
        }
    }
    return s;
}

// Text with malformed pieces too: stray continuation bytes, cut sequences,
// overlong forms, 0xFE and 0xFF, encoded surrogates.
std::string messyText(std::size_t pieces, std::uint32_t seed) {
    // Neighbouring pieces can combine: "\xC3" followed by "\x80" reads as one valid character. The
    // expected output therefore can't be built piece by piece, and utf16Of does not apply to this
    // text.
    static const char* const odd[] = {"\x80", "\xBF", "\xC3", "\xE2\x82", "\xF0\x9F\x98", "\xC0\x80",
                                      "\xFE", "\xFF", "\xED\xA0\x80", "\xED\xB0\x80", "\xF8\x88\x80\x80\x80"};
    std::mt19937 gen(seed);
    std::string s;
    for (std::size_t i = 0; i < pieces; ++i)
        s += gen() % 3 ? validText(1, gen()) : std::string(odd[gen() % (sizeof odd / sizeof *odd)]);
    return s;
}

// The small sizes make chunks end at many different places inside characters of two to four bytes
// and inside surrogate pairs. The largest exceeds every input that these tests convert in chunks.
const std::vector<int> kChunkSizes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 64, 65536};

TEST(Convert, GivesTheKnownUnitsForEachCharacterLength) {
    // One character of each length: U+0041, U+00E9, U+20AC and U+1F600, the last of which needs
    // two units in UTF-16. That makes five units, hence the 10 bytes below.
    const std::string text = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    // The explicit length is needed because the literal contains zero bytes, where a plain string
    // constructor would stop.
    const std::string le("\x41\x00\xE9\x00\xAC\x20\x3D\xD8\x00\xDE", 10);
    const std::string be("\x00\x41\x00\xE9\x20\xAC\xD8\x3D\xDE\x00", 10);
    EXPECT_EQ(runTool({"convert", "--to", "utf16le"}, text).out, le);
    EXPECT_EQ(runTool({"convert", "--to", "utf16be"}, text).out, be);
    EXPECT_EQ(runTool({"convert", "--from", "utf16le", "--to", "utf8"}, le).out, text);
    EXPECT_EQ(runTool({"convert", "--from", "utf16be", "--to", "utf8"}, be).out, text);
    EXPECT_EQ(runTool({"convert", "--from", "utf16le", "--to", "utf16be"}, le).out, be);
}

TEST(Convert, CarriesMalformedInputThroughByFixedRules) {
    // A stray byte becomes the unit of the same value; an encoded surrogate
    // its unit; a lone surrogate unit three bytes.
    EXPECT_EQ(runTool({"convert", "--to", "utf16le"}, "\xC0\x80\xFF").out, std::string("\xC0\x00\x80\x00\xFF\x00", 6));
    // The three bytes carry 0xD, 0x20 and 0x00, which combine to 0xD800.
    EXPECT_EQ(runTool({"convert", "--to", "utf16be"}, "\xED\xA0\x80").out, std::string("\xD8\x00", 2));
    EXPECT_EQ(runTool({"convert", "--from", "utf16le", "--to", "utf8"}, std::string("\x00\xDC", 2)).out,
              "\xED\xB0\x80");
    // A high surrogate may still be followed by its partner, so the tool can settle this one only
    // when the input ends. 0xD83D then splits into ED, A0 and BD.
    EXPECT_EQ(runTool({"convert", "--from", "utf16be", "--to", "utf8"}, std::string("\xD8\x3D", 2)).out,
              "\xED\xA0\xBD");
    // UTF-8 to UTF-8 decodes and encodes again: stray bytes come out as the
    // characters U+0080..U+00FF.
    EXPECT_EQ(runTool({"convert", "--to", "utf8"}, "a\xE9z").out, "a\xC3\xA9z");
}

TEST(Convert, ResultDoesNotDependOnChunkBoundaries) {
    const std::string valid = validText(3000, 5);
    const std::string messy = messyText(3000, 6);
    // Malformed text has no independent reference here, so the run at the default chunk size
    // serves as one. The check that it isn't empty keeps a failing tool from agreeing with itself
    // on no output.
    const std::string whole = runTool({"convert", "--to", "utf16le"}, messy).out;
    ASSERT_FALSE(whole.empty());
    for (int chunk : kChunkSizes) {
        std::string n = std::to_string(chunk);
        // Comparing inside EXPECT_TRUE keeps a failure from printing thousands of bytes of binary
        // text.
        EXPECT_TRUE(runTool({"convert", "--chunk-size", n, "--to", "utf16le"}, valid).out == utf16Of(valid, false))
            << "chunk " << chunk;
        EXPECT_TRUE(runTool({"convert", "--chunk-size", n, "--to", "utf16be"}, valid).out == utf16Of(valid, true))
            << "chunk " << chunk;
        EXPECT_TRUE(runTool({"convert", "--chunk-size", n, "--to", "utf16le"}, messy).out == whole) << "chunk " << chunk;
    }
}

TEST(Convert, RoundTripsAreExactAtOddChunkSizes) {
    const std::string valid = validText(2000, 8);
    std::string units = clitest::randomBytes(6000, 9);  // any units, lone surrogates included
    // Every other index hit here is odd and so the high byte of a little-endian unit, which
    // becomes D9, DF, DD or DB in turn. This gives many more surrogates of both halves than random
    // bytes would.
    for (std::size_t i = 1; i < units.size(); i += 7) units[i] = static_cast<char>(0xD8 + (i % 8));
    for (int chunk : kChunkSizes) {
        std::string n = std::to_string(chunk);
        std::string be = runTool({"convert", "--chunk-size", n, "--to", "utf16be"}, valid).out;
        EXPECT_TRUE(runTool({"convert", "--chunk-size", n, "--from", "utf16be", "--to", "utf8"}, be).out == valid)
            << "chunk " << chunk;
        std::string utf8 = runTool({"convert", "--chunk-size", n, "--from", "utf16le", "--to", "utf8"}, units).out;
        // The units survive exactly because a lone surrogate becomes three bytes that decode to
        // the same unit, while a proper pair travels as one four-byte character.
        EXPECT_TRUE(runTool({"convert", "--chunk-size", n, "--to", "utf16le"}, utf8).out == units) << "chunk " << chunk;
    }
}

TEST(Convert, WritesAByteOrderMarkOnlyWhenAsked) {
    EXPECT_EQ(runTool({"convert", "--to", "utf16le"}, "a").out, std::string("a\0", 2));
    // The literal is split because a hex escape takes in all the hex digits that follow, and "a"
    // is one.
    EXPECT_EQ(runTool({"convert", "--bom", "--to", "utf16le"}, "a").out, std::string("\xFF\xFE" "a\0", 4));
    EXPECT_EQ(runTool({"convert", "--bom", "--to", "utf16be"}, "a").out, std::string("\xFE\xFF\0a", 4));
    EXPECT_EQ(runTool({"convert", "--bom", "--to", "utf8"}, "a").out, "\xEF\xBB\xBF" "a");
    // A mark in the input is a character like any other.
    EXPECT_EQ(runTool({"convert", "--from", "utf16le", "--to", "utf8"}, std::string("\xFF\xFE" "a\0", 4)).out,
              "\xEF\xBB\xBF" "a");
}

TEST(Convert, ReadsAFileAndReportsHalfAUnitAtTheEnd) {
    std::string path = clitest::tempFile("convert_in.txt", "hi\xE2\x82\xAC");
    EXPECT_EQ(runTool({"convert", "--to", "utf16le", path}).out, std::string("h\0i\0\xAC\x20", 6));
    // Three bytes hold one whole unit and half of another. The whole one must still be written
    // before the error is reported.
    clitest::Run odd = runTool({"convert", "--from", "utf16le", "--to", "utf8"}, std::string("h\0i", 3));
    EXPECT_EQ(odd.status, 2);
    EXPECT_EQ(odd.out, "h");
    EXPECT_NE(odd.err.find("ends inside a UTF-16 unit"), std::string::npos) << odd.err;
}

TEST(Convert, RejectsMissingOrUnknownEncodingsAndFiles) {
    EXPECT_EQ(runTool({"convert"}, "a").status, 2);
    EXPECT_EQ(runTool({"convert", "--to", "latin1"}, "a").status, 2);
    // Here the option comes last, with no value after it.
    EXPECT_EQ(runTool({"convert", "--to", "utf8", "--from"}, "a").status, 2);
    EXPECT_EQ(runTool({"convert", "--to", "utf8", "--chunk-size", "0"}, "a").status, 2);
    clitest::Run missing = runTool({"convert", "--to", "utf8", "/nonexistent/zunch-test"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("/nonexistent/zunch-test"), std::string::npos);
}

}  // namespace
