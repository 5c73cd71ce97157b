// zunch hash: values against the hashes' recurrences, computed here, for
// inputs read in chunks of every awkward size.
#include <gtest/gtest.h>

#include "tool_runner.h"

#include <cstdio>

using clitest::runTool;

namespace {

// Reference for the default hash, also chosen by --xor: shift left by one, then xor the unit in,
// modulo 2^32. For "abc" h goes 0x61, then 0xC2 ^ 0x62 = 0xA0, then 0x140 ^ 0x63 = 0x123. T must
// be unsigned, or units with the top bit set would be sign-extended.
template <class T>
std::uint32_t shiftXor(const std::vector<T>& v) {
    std::uint32_t h = 0;
    for (T c : v) h = (h << 1) ^ c;
    return h;
}
// Reference for --mscs: multiply by 33, then xor, since "*" binds tighter than "^". A zero unit
// ends the hash, and without any units the start value 5381 is the result, printed as 00001505.
template <class T>
std::uint32_t mscs(const std::vector<T>& v) {
    std::uint32_t h = 5381;
    for (T c : v) {
        if (c == 0) break;
        h = h * 33u ^ c;
    }
    return h;
}
// Reference for --sj2: multiply by 31 and add, modulo 2^32. For "abc": 97, then 97 * 31 + 98 =
// 3105, then 3105 * 31 + 99 = 96354, which is 0x17862.
template <class T>
std::uint32_t sj2(const std::vector<T>& v) {
    std::uint32_t h = 0;
    for (T c : v) h = h * 31u + c;
    return h;
}

// Converting to uint8_t keeps a byte such as 0xE9 at 233 where plain char is signed; the
// recurrences would otherwise mix in a negative number.
std::vector<std::uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

// Eight digits with leading zeros, as the tool prints them; with the final zero byte that takes 9
// of the 16 bytes.
std::string hex(std::uint32_t h) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08x", static_cast<unsigned>(h));
    return buf;
}

TEST(Hash, GivesTheKnownValuesOfAbc) {
    EXPECT_EQ(runTool({"hash", "-s", "abc"}).out, "00000123\n");
    EXPECT_EQ(runTool({"hash", "--xor", "-s", "abc"}).out, "00000123\n");
    EXPECT_EQ(runTool({"hash", "--mscs", "-s", "abc"}).out, "0b873285\n");
    EXPECT_EQ(runTool({"hash", "--sj2", "-s", "abc"}).out, "00017862\n");
    // The same values for the units 0x61, 0x62, 0x63.
    EXPECT_EQ(runTool({"hash", "--utf16", "-s", "abc"}).out, "00000123\n");
    EXPECT_EQ(runTool({"hash", "--utf16", "--mscs", "-s", "abc"}).out, "0b873285\n");
    EXPECT_EQ(runTool({"hash", "--utf16", "--sj2", "-s", "abc"}).out, "00017862\n");
    EXPECT_EQ(runTool({"hash", "--mscs", "-s", ""}).out, "00001505\n");
}

TEST(Hash, FilesReadInChunksHashLikeTheWholeInput) {
    // The sizes cover empty input, the steps around 32 and one byte past 4096. With the chunk
    // sizes below they give inputs that fill their last chunk exactly, such as 33 by 3, and others
    // that leave a rest, such as 100 by 7.
    for (std::size_t size : {0, 1, 31, 32, 33, 100, 4097}) {
        std::string data = clitest::randomBytes(size, static_cast<std::uint32_t>(size) + 1);
        for (char& c : data)
            if (c == 0) c = 1;  // MSCS would stop at a zero
        std::string path = clitest::tempFile("hash_" + std::to_string(size) + ".bin", data);
        std::vector<std::uint8_t> v = bytesOf(data);
        for (const char* chunk : {"1", "3", "7", "32", "33", "65536"}) {
            std::string at = "size " + std::to_string(size) + " chunk " + chunk;
            EXPECT_EQ(runTool({"hash", "--chunk-size", chunk, path}).out, hex(shiftXor(v)) + "  " + path + "\n") << at;
            EXPECT_EQ(runTool({"hash", "--mscs", "--chunk-size", chunk, path}).out, hex(mscs(v)) + "  " + path + "\n")
                << at;
            EXPECT_EQ(runTool({"hash", "--sj2", "--chunk-size", chunk, path}).out, hex(sj2(v)) + "  " + path + "\n")
                << at;
        }
    }
}

TEST(Hash, MscsStopsAtTheFirstZeroWhateverChunkItIsIn) {
    // The zero is at offset 200, after letters only, so it is the first one. It begins a chunk for
    // sizes 1 and 5, and for 64 it falls inside the fourth chunk, at 200 - 192 = 8. The "tail"
    // must not count in any of them.
    std::string data = clitest::randomBytes(200, 3, "abcdef") + std::string(1, '\0') + "tail";
    std::vector<std::uint8_t> v = bytesOf(data);
    for (const char* chunk : {"1", "5", "64", "65536"})
        EXPECT_EQ(runTool({"hash", "--mscs", "--chunk-size", chunk}, data).out, hex(mscs(v)) + "  -\n") << chunk;
    // The explicit length 4 keeps the embedded zero, at which a string built from the literal
    // alone would end. The expected value is the hash of just "ab".
    EXPECT_EQ(runTool({"hash", "--mscs"}, std::string("ab\0c", 4)).out, "00596e26  -\n");
    // The other two hash the zero and what follows.
    EXPECT_EQ(runTool({"hash", "--sj2"}, data).out, hex(sj2(v)) + "  -\n");
    EXPECT_EQ(runTool({"hash", "--xor"}, data).out, hex(shiftXor(v)) + "  -\n");
}

TEST(Hash, Utf16HashesTheUnitsOfTheText) {
    // "aé€😀" repeated: units 0061 00E9 20AC D83D DE00.
    std::string text;
    std::vector<std::uint16_t> units;
    for (int i = 0; i < 40; ++i) {
        // One repeat is 10 bytes of UTF-8 and five units, the last two a surrogate pair. Small
        // chunks therefore end inside characters, and the tool has to carry the unfinished part
        // over. No unit is zero, so the MSCS hash covers the whole text.
        text += "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
        units.insert(units.end(), {0x61, 0xE9, 0x20AC, 0xD83D, 0xDE00});
    }
    for (const char* chunk : {"1", "2", "3", "11", "65536"}) {
        EXPECT_EQ(runTool({"hash", "--utf16", "--chunk-size", chunk}, text).out, hex(shiftXor(units)) + "  -\n") << chunk;
        EXPECT_EQ(runTool({"hash", "--utf16", "--mscs", "--chunk-size", chunk}, text).out, hex(mscs(units)) + "  -\n")
            << chunk;
        EXPECT_EQ(runTool({"hash", "--utf16", "--sj2", "--chunk-size", chunk}, text).out, hex(sj2(units)) + "  -\n")
            << chunk;
    }
}

TEST(Hash, ListsEveryFileAndReportsUnreadableOnes) {
    std::string a = clitest::tempFile("hash_a.txt", "abc");
    std::string b = clitest::tempFile("hash_b.txt", "");
    clitest::Run r = runTool({"hash", "--sj2", a, b});
    // An empty file still gets its line, with the start value 0 of this hash.
    EXPECT_EQ(r.out, "00017862  " + a + "\n00000000  " + b + "\n");
    EXPECT_EQ(r.status, 0);
    clitest::Run missing = runTool({"hash", a, "/nonexistent/zunch-test"});
    EXPECT_EQ(missing.status, 2);
    // The readable file is still listed although the other one fails; the failure shows in the
    // status.
    EXPECT_EQ(missing.out, "00000123  " + a + "\n");
    // Text given with -s and a file exclude each other, -s needs a value, and an unknown hash name
    // is refused as an option.
    EXPECT_EQ(runTool({"hash", "-s", "abc", a}).status, 2);
    EXPECT_EQ(runTool({"hash", "-s"}).status, 2);
    EXPECT_EQ(runTool({"hash", "--md5"}).status, 2);
}

}  // namespace
