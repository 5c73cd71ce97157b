// The shared lenient UTF-8 decoder against a plain decoder written from the
// rule: exhaustively for one to three bytes, randomly for longer sequences,
// always with the sequence ending right before a guard page.
#include "support/guarded_buffer.h"
#include "unicode/utf8.h"
#include "utf_reference.h"

#include <gtest/gtest.h>

#include <random>

using zuntest::GuardedBuffer;
using zuntest::referenceDecode;

namespace {

// Decodes the n bytes at the end of a guarded buffer, so a read past them faults.
void expectSameAsReference(GuardedBuffer& buf, const uint8_t* bytes, int n) {
    const uint8_t* p = buf.placeAtEnd(bytes, n);
    int32_t value = -1;
    const int length = zun::decodeUtf8(p, n, &value);
    const zuntest::Decoded want = referenceDecode(p, n);
    ASSERT_EQ(length, want.length) << std::hex << int(bytes[0]) << " n " << n;
    ASSERT_EQ(value, want.value) << std::hex << int(bytes[0]) << " n " << n;
}

TEST(DecodeUtf8, KnownSequences) {
    struct Row {
        std::vector<uint8_t> bytes;
        int32_t value;
        int length;
    };
    const Row rows[] = {
        {{0x41}, 0x41, 1},
        {{0x7F}, 0x7F, 1},
        {{0xC3, 0xA9}, 0xE9, 2},
        {{0xC2, 0x80}, 0x80, 2},
        {{0xDF, 0xBF}, 0x7FF, 2},
        {{0xC0, 0x80}, 0xC0, 1},  // overlong NUL
        {{0xC1, 0xBF}, 0xC1, 1},
        {{0xE0, 0x9F, 0xBF}, 0xE0, 1},  // overlong 0x7FF
        {{0xE0, 0xA0, 0x80}, 0x800, 3},
        {{0xE2, 0x82, 0xAC}, 0x20AC, 3},
        {{0xED, 0xA0, 0x80}, 0xD800, 3},  // surrogates pass
        {{0xED, 0xBF, 0xBF}, 0xDFFF, 3},
        {{0xEF, 0xBF, 0xBF}, 0xFFFF, 3},
        {{0xF0, 0x8F, 0xBF, 0xBF}, 0xF0, 1},
        {{0xF0, 0x90, 0x80, 0x80}, 0x10000, 4},
        {{0xF0, 0x9F, 0x98, 0x80}, 0x1F600, 4},
        {{0xF4, 0x8F, 0xBF, 0xBF}, 0x10FFFF, 4},
        {{0xF4, 0x90, 0x80, 0x80}, 0x110000, 4},  // above the Unicode range, still accepted
        {{0xF7, 0xBF, 0xBF, 0xBF}, 0x1FFFFF, 4},
        {{0xF8, 0x87, 0xBF, 0xBF, 0xBF}, 0xF8, 1},
        {{0xF8, 0x88, 0x80, 0x80, 0x80}, 0x200000, 5},
        {{0xFB, 0xBF, 0xBF, 0xBF, 0xBF}, 0x3FFFFFF, 5},
        {{0xFC, 0x83, 0xBF, 0xBF, 0xBF, 0xBF}, 0xFC, 1},
        {{0xFC, 0x84, 0x80, 0x80, 0x80, 0x80}, 0x4000000, 6},
        {{0xFD, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF}, 0x7FFFFFFF, 6},
        {{0xFE, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}, 0xFE, 1},
        {{0xFF}, 0xFF, 1},
        {{0x80}, 0x80, 1},  // stray continuation byte
        {{0xBF, 0xBF}, 0xBF, 1},
        {{0xE2, 0x82}, 0xE2, 1},  // cut off by the end
        {{0xE2, 0x41, 0xAC}, 0xE2, 1},  // a bad continuation byte
        {{0xE2, 0x82, 0xC0}, 0xE2, 1},
        {{0xC3, 0xA9, 0x80}, 0xE9, 2},  // trailing bytes are not part of it
    };
    GuardedBuffer buf(16);
    for (const Row& r : rows) {
        const uint8_t* p = buf.placeAtEnd(r.bytes.data(), r.bytes.size());
        int32_t value = -1;
        EXPECT_EQ(zun::decodeUtf8(p, int(r.bytes.size()), &value), r.length) << std::hex << int(r.bytes[0]);
        EXPECT_EQ(value, r.value) << std::hex << int(r.bytes[0]);
    }
}

TEST(DecodeUtf8, EveryOneAndTwoByteInput) {
    GuardedBuffer buf(16);
    uint8_t b[2];
    for (int x = 0; x < 256; ++x) {
        b[0] = uint8_t(x);
        expectSameAsReference(buf, b, 1);
        for (int y = 0; y < 256; ++y) {
            b[1] = uint8_t(y);
            expectSameAsReference(buf, b, 2);
        }
    }
}

TEST(DecodeUtf8, EveryThreeByteInput) {
    GuardedBuffer buf(16);
    uint8_t b[3];
    for (int x = 0; x < 256; ++x)
        for (int y = 0; y < 256; ++y)
            for (int z = 0; z < 256; ++z) {
                b[0] = uint8_t(x), b[1] = uint8_t(y), b[2] = uint8_t(z);
                expectSameAsReference(buf, b, 3);
            }
}

// Longer leads with mostly well-formed continuations (so the value and the
// shortest-form limits are reached), a share of bad bytes, every cut length.
TEST(DecodeUtf8, RandomLongAndMalformedSequences) {
    GuardedBuffer buf(16);
    std::mt19937 rng(4242);
    for (int round = 0; round < 400000; ++round) {
        uint8_t b[8];
        const int kind = int(rng() % 4);
        if (kind == 3) {
            for (uint8_t& x : b) x = uint8_t(rng());
        } else {
            b[0] = uint8_t(0xF0 + rng() % 16);  // four- to six-byte leads, FE and FF
            for (int i = 1; i < 8; ++i) b[i] = uint8_t(0x80 | (rng() & 0x3F));
            if (kind == 1) b[1 + rng() % 6] = uint8_t(rng());
            if (kind == 2) b[1] &= uint8_t(0x80 | (rng() & 0x07));  // small values: the overlong edge
        }
        expectSameAsReference(buf, b, 1 + int(rng() % 8));
    }
}

}  // namespace
