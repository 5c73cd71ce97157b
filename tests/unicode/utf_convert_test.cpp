// Lenient UTF-8 <-> UTF-16 conversion in both byte orders: the exact results
// for malformed input, stopping between characters when the destination is
// full, resuming in pieces, and argument checks.
#include "support/guarded_buffer.h"
#include "unicode/utf_convert.h"
#include "utf_reference.h"

#include <gtest/gtest.h>
#include <zunch.h>

#include <cstring>
#include <random>
#include <vector>

using zuntest::GuardedBuffer;
using zuntest::referenceSwap;
using zuntest::referenceUtf16ToUtf8;
using zuntest::referenceUtf8ToUtf16;

namespace {

using Bytes = std::vector<uint8_t>;
using Units = std::vector<uint16_t>;

// The units hold only the prefix the call reported as written, and consumed counts source bytes. A
// converter that stops early still returns zunStsOk, so consumed is what shows where it stopped.
struct Result8to16 {
    Units units;
    int consumed;
};
// Here consumed counts 16-bit source units, not bytes: a surrogate pair adds 2 to it and four
// entries to bytes.
struct Result16to8 {
    Bytes bytes;
    int consumed;
};

// Guarded source and destination space shared by the helpers below.
constexpr size_t kRoom = 1 << 14;
// The buffer is built on first use and shared by every later call, so each placement overwrites
// the one before. Source and destination have separate buffers and never overlap.
GuardedBuffer& sourceSpace() {
    static GuardedBuffer buf(kRoom);
    return buf;
}
GuardedBuffer& destinationSpace() {
    static GuardedBuffer buf(kRoom);
    return buf;
}

// One call with the source and a destination of `capacity` units each ending
// at a guard page, the destination pre-filled with a marker that must survive
// beyond the reported count.
Result8to16 to16(const Bytes& src, int capacity, int bigEndian) {
    GuardedBuffer &in = sourceSpace(), &out = destinationSpace();
    const uint8_t* s = in.placeAtEnd(src.data(), src.size());
    // Counting back from the end puts d[capacity] on the guard page, so a write past the capacity
    // faults at once. kRoom is in bytes, which limits capacity to 8192 units here.
    uint16_t* d = reinterpret_cast<uint16_t*>(out.data() + out.size() - size_t(capacity) * 2);
    for (int i = 0; i < capacity; ++i) d[i] = 0x5A5A;
    // Both lengths are in-out: they go in as available source bytes and destination units, and
    // come back as bytes consumed and units written.
    int srcLen = int(src.size()), dstLen = capacity;
    EXPECT_EQ(zunsConvertUTF_8u16u(s, &srcLen, d, &dstLen, bigEndian), zunStsOk);
    EXPECT_TRUE(dstLen >= 0 && dstLen <= capacity);
    for (int i = dstLen; i < capacity; ++i) EXPECT_EQ(d[i], 0x5A5A) << "written past the count at " << i;
    // The units are copied out because the next call reuses the same destination buffer.
    return {Units(d, d + dstLen), srcLen};
}

// Mirror of to16 with the roles exchanged: capacity is now in bytes, while the source length stays
// in units. Only the source depends on bigEndian.
Result16to8 to8(const Units& src, int capacity, int bigEndian) {
    GuardedBuffer &in = sourceSpace(), &out = destinationSpace();
    // placeAtEnd is given a byte count, hence the doubling; the last unit then ends at the guard
    // page.
    const uint16_t* s = reinterpret_cast<const uint16_t*>(in.placeAtEnd(src.data(), src.size() * 2));
    uint8_t* d = out.data() + out.size() - size_t(capacity);
    std::memset(d, 0x5A, size_t(capacity));
    int srcLen = int(src.size()), dstLen = capacity;
    EXPECT_EQ(zunsConvertUTF_16u8u(s, &srcLen, d, &dstLen, bigEndian), zunStsOk);
    EXPECT_TRUE(dstLen >= 0 && dstLen <= capacity);
    for (int i = dstLen; i < capacity; ++i) EXPECT_EQ(d[i], 0x5A) << "written past the count at " << i;
    return {Bytes(d, d + dstLen), srcLen};
}

// Takes its argument by value, so the caller's units stay as they were. Swapping twice restores
// the original, so the same helper serves for making input and for expected output.
Units swapped(Units u) {
    for (uint16_t& x : u) x = referenceSwap(x);
    return u;
}

TEST(ConvertUtf8To16, KnownTexts) {
    struct Row {
        Bytes src;
        Units units;  // little-endian values
    };
    // The rows above 0x10FFFF follow from subtracting 0x10000 and keeping 20 bits. For 0x7FFFFFFF
    // that leaves 0xEFFFF: the upper ten bits 0x3BF give 0xDBBF and the lower ten 0x3FF give
    // 0xDFFF. For 0x200000 it leaves 0xF0000, giving 0xDBC0 and 0xDC00.
    const Row rows[] = {
        {{'A', 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80}, {0x0041, 0x00E9, 0x20AC, 0xD83D, 0xDE00}},
        {{0xC0, 0x80}, {0x00C0, 0x0080}},  // overlong: one unit per byte
        {{0x80}, {0x0080}},
        {{0xFF}, {0x00FF}},
        {{0xFE, 0x41}, {0x00FE, 0x0041}},
        {{0xED, 0xA0, 0x80}, {0xD800}},  // a surrogate value passes as a single unit
        {{0xE2, 0x82}, {0x00E2, 0x0082}},  // cut off by the end of the source
        {{0xE2, 0x82, 'x'}, {0x00E2, 0x0082, 'x'}},
        {{0xF4, 0x8F, 0xBF, 0xBF}, {0xDBFF, 0xDFFF}},
        {{0xF4, 0x90, 0x80, 0x80}, {0xD800, 0xDC00}},  // 0x110000 keeps its low 20 bits
        {{0xFD, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF}, {0xDBBF, 0xDFFF}},  // 0x7FFFFFFF likewise
        {{0xF8, 0x88, 0x80, 0x80, 0x80}, {0xDBC0, 0xDC00}},
        {{0xC3, 0xC3, 0xA9}, {0x00C3, 0x00E9}},  // the byte after an invalid lead starts afresh
    };
    for (const Row& r : rows) {
        for (int big : {0, 1, -7}) {  // any non-zero flag selects the swapped order
            // Sixteen units exceed what any row produces, so capacity never ends the conversion
            // and the whole source must be consumed.
            const Result8to16 got = to16(r.src, 16, big);
            EXPECT_EQ(got.units, big ? swapped(r.units) : r.units) << "row of " << r.src.size() << " big " << big;
            EXPECT_EQ(got.consumed, int(r.src.size()));
        }
    }
}

TEST(ConvertUtf8To16, StopsBeforeAPairThatDoesNotFit) {
    const Bytes emoji = {0xF0, 0x9F, 0x98, 0x80};
    Result8to16 got = to16(emoji, 1, 0);
    // A full destination is not an error: to16 still expects zunStsOk, and the zero counts alone
    // tell the caller that no progress was made.
    EXPECT_TRUE(got.units.empty());
    EXPECT_EQ(got.consumed, 0);
    const Bytes text = {'a', 'b', 0xF0, 0x9F, 0x98, 0x80, 'c'};
    // After 'a' and 'b' one unit is free but the pair needs two, so the call stops at byte 2 and
    // leaves the last slot unused. With four units the pair fits, consumed becomes 2 + 4 = 6, and
    // 'c' is left for a later call.
    got = to16(text, 3, 0);
    EXPECT_EQ(got.units, (Units{'a', 'b'}));
    EXPECT_EQ(got.consumed, 2);
    got = to16(text, 4, 1);
    EXPECT_EQ(got.units, swapped({'a', 'b', 0xD83D, 0xDE00}));
    EXPECT_EQ(got.consumed, 6);
}

TEST(ConvertUtf16To8, KnownTexts) {
    struct Row {
        Units src;  // little-endian values
        Bytes bytes;
    };
    // A surrogate that does not form a high-low pair is encoded by itself in three bytes. In the
    // row with two high surrogates the first must not swallow the second, which still pairs with
    // the low surrogate after it.
    const Row rows[] = {
        {{0xD83D, 0xDE00}, {0xF0, 0x9F, 0x98, 0x80}},
        {{0xDC00}, {0xED, 0xB0, 0x80}},  // a lone low surrogate
        {{0xD83D}, {0xED, 0xA0, 0xBD}},  // a high surrogate as the last unit
        {{0xD83D, 'a'}, {0xED, 0xA0, 0xBD, 'a'}},
        {{0xDE00, 0xD83D}, {0xED, 0xB8, 0x80, 0xED, 0xA0, 0xBD}},  // reversed pair
        {{0xD83D, 0xD83D, 0xDE00}, {0xED, 0xA0, 0xBD, 0xF0, 0x9F, 0x98, 0x80}},
        {{0xDBFF, 0xDFFF}, {0xF4, 0x8F, 0xBF, 0xBF}},
        {{0x0000, 0x007F, 0x0080, 0x07FF, 0x0800, 0xFFFF},
         {0x00, 0x7F, 0xC2, 0x80, 0xDF, 0xBF, 0xE0, 0xA0, 0x80, 0xEF, 0xBF, 0xBF}},
    };
    for (const Row& r : rows) {
        for (int big : {0, 1, -7}) {  // any non-zero flag selects the swapped order
            // Only the input is swapped for a non-zero flag; the UTF-8 bytes expected are the same
            // in both orders.
            const Result16to8 got = to8(big ? swapped(r.src) : r.src, 16, big);
            EXPECT_EQ(got.bytes, r.bytes) << "row of " << r.src.size() << " big " << big;
            EXPECT_EQ(got.consumed, int(r.src.size()));
        }
    }
}

TEST(ConvertUtf16To8, WritesACharacterOnlyWholeAndMayFillTheDestination) {
    Result16to8 got = to8({0x20AC}, 2, 0);
    EXPECT_TRUE(got.bytes.empty());
    EXPECT_EQ(got.consumed, 0);
    got = to8({0x20AC}, 3, 0);
    EXPECT_EQ(got.bytes, (Bytes{0xE2, 0x82, 0xAC}));
    EXPECT_EQ(got.consumed, 1);
    // Three bytes remain after 'a', enough for a lone surrogate but not for the four-byte pair.
    // The converter must stop before the pair and not fall back to encoding its high half alone.
    got = to8({'a', 0xD83D, 0xDE00}, 4, 0);
    EXPECT_EQ(got.bytes, (Bytes{'a'}));
    EXPECT_EQ(got.consumed, 1);
    // With zero capacity the destination pointer is the guard page itself, so writing even one
    // byte faults.
    got = to8({'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i'}, 0, 0);
    EXPECT_EQ(got.consumed, 0);
}

TEST(ConvertUtf, EmptySourceGivesZeroCounts) {
    uint8_t bytes[4] = {};
    uint16_t units[4] = {};
    // dstLen starts at 4 so that the zero checked below must have been stored by the call. It is
    // set again before the second direction for the same reason.
    int srcLen = 0, dstLen = 4;
    EXPECT_EQ(zunsConvertUTF_8u16u(bytes, &srcLen, units, &dstLen, 0), zunStsOk);
    EXPECT_EQ(srcLen, 0);
    EXPECT_EQ(dstLen, 0);
    srcLen = 0, dstLen = 4;
    EXPECT_EQ(zunsConvertUTF_16u8u(units, &srcLen, bytes, &dstLen, 1), zunStsOk);
    EXPECT_EQ(srcLen, 0);
    EXPECT_EQ(dstLen, 0);
}

// Every unit alone, and every unit after a high and before a low surrogate.
TEST(ConvertUtf16To8, EveryUnitAndSurrogateNeighbourhood) {
    for (int big = 0; big < 2; ++big) {
        for (uint32_t u = 0; u <= 0xFFFF; ++u) {
            // The four shapes try u with no neighbour, as a possible low half, as a possible high
            // half, and as a possible low half with more text behind it. For u = 0xDC00 the second
            // shape is a real pair, 0x10000, while for u = 0x41 it is a lone 0xD800 followed by
            // 'A'.
            for (const Units& shape :
                 {Units{uint16_t(u)}, Units{0xD800, uint16_t(u)}, Units{uint16_t(u), 0xDC00}, Units{0xDBFF, uint16_t(u), 'z'}}) {
                const Units src = big ? swapped(shape) : shape;
                const Result16to8 got = to8(src, 16, big);
                const auto want = referenceUtf16ToUtf8(src.data(), int(src.size()), 16, big);
                // The assertion ends the test at the first mismatch, which avoids a flood of
                // reports from more than half a million conversions.
                ASSERT_EQ(got.bytes, want.bytes) << std::hex << u << " big " << big;
                ASSERT_EQ(got.consumed, want.consumed);
            }
        }
    }
}

// Every high and low surrogate pair converts to four bytes and back.
TEST(ConvertUtf16To8, EverySurrogatePairRoundTrips) {
    // One high surrogate with all 1024 low ones makes 2048 units, and at four bytes per pair
    // exactly 4096 bytes. Both destinations are therefore filled to the last element.
    Units src(2048), back(2048);
    Bytes bytes(4096);
    for (int big = 0; big < 2; ++big) {
        for (uint32_t hi = 0xD800; hi <= 0xDBFF; ++hi) {
            for (int lo = 0; lo < 1024; ++lo) {
                src[2 * lo] = uint16_t(hi);
                src[2 * lo + 1] = uint16_t(0xDC00 + lo);
            }
            // The inner loop rewrites every unit in native order for each hi, so the swap is never
            // applied to units that are already swapped.
            if (big) src = swapped(src);
            int srcLen = 2048, dstLen = 4096;
            ASSERT_EQ(zunsConvertUTF_16u8u(src.data(), &srcLen, bytes.data(), &dstLen, big), zunStsOk);
            ASSERT_EQ(srcLen, 2048);
            ASSERT_EQ(dstLen, 4096);
            for (int lo = 0; lo < 1024; ++lo) {
                // The code point is rebuilt from the loop counters, independent of byte order. For
                // hi = 0xD83D and lo = 0x200 it is (0x3D << 10 | 0x200) + 0x10000 = 0x1F600, whose
                // first byte is 0xF0 and last 0x80.
                const uint32_t c = ((hi - 0xD800) << 10 | uint32_t(lo)) + 0x10000;
                ASSERT_EQ(bytes[4 * lo], 0xF0 | c >> 18);
                ASSERT_EQ(bytes[4 * lo + 3], 0x80 | (c & 0x3F));
            }
            int backLen = 2048;
            // dstLen, just asserted to be 4096, now serves as the source length. The comparison of
            // back with src also covers the two middle bytes that were not checked directly.
            ASSERT_EQ(zunsConvertUTF_8u16u(bytes.data(), &dstLen, back.data(), &backLen, big), zunStsOk);
            ASSERT_EQ(backLen, 2048);
            ASSERT_EQ(back, src);
        }
    }
}

// Text generators. Mixed text has every kind of character and malformed bytes
// close together; clean text is long runs of ASCII, two- and three-byte
// characters (what the block paths take) with a rare odd element between them.
void appendUtf8(Bytes& out, uint32_t c) {
    const auto b = zuntest::referenceEncodeUtf8(c);
    out.insert(out.end(), b.begin(), b.end());
}

void appendOddUtf8(Bytes& out, std::mt19937& rng) {
    // Some entries decode as one character under the lenient rule, such as 0xED 0xA0 0x80, while
    // others are overlong, stray or cut short. A cut entry like 0xE2 0x82 can also join with
    // whatever is appended next.
    static const Bytes kOdd[] = {
        {0xC0, 0x80}, {0xC1, 0xBF}, {0xE0, 0x80, 0x80}, {0xE0, 0x9F, 0xBF}, {0xED, 0xA0, 0x80},
        {0xF0, 0x9F, 0x98, 0x80}, {0xF4, 0x90, 0x80, 0x80}, {0xF8, 0x88, 0x80, 0x80, 0x80},
        {0xFC, 0x84, 0x80, 0x80, 0x80, 0x80}, {0x80}, {0xBF}, {0xFE}, {0xFF}, {0xE2, 0x82}, {0xC3}, {0xE2, 'x'},
    };
    const Bytes& b = kOdd[rng() % (sizeof kOdd / sizeof kOdd[0])];
    out.insert(out.end(), b.begin(), b.end());
}

Bytes randomUtf8(std::mt19937& rng, int len, bool clean) {
    Bytes out;
    while (int(out.size()) < len) {
        const uint32_t r = rng();
        // Mixed text adds one multi-byte character per turn, clean text a run of 0 to 23. A run of
        // zero adds nothing and the outer loop simply draws again.
        const int run = clean ? int(rng() % 24) : 1;
        switch (r % 10) {
            case 0: case 1: case 2: {
                const int ascii = int(rng() % 40);
                for (int i = 0; i < ascii; ++i) out.push_back(uint8_t(0x20 + rng() % 0x5F));
                break;
            }
            case 3: case 4:
                for (int i = 0; i < run; ++i) appendUtf8(out, 0x80 + rng() % 0x780);
                break;
            case 5: case 6:
                // The range 0x800 to 0xFFFF includes the surrogate values, so even clean text
                // contains three-byte surrogates.
                for (int i = 0; i < run; ++i) appendUtf8(out, 0x800 + rng() % 0xF800);
                break;
            case 7:
                // Clean text skips three out of four of these draws, which keeps the odd elements
                // rare between the long runs.
                if (clean && rng() % 4) break;
                appendUtf8(out, 0x10000 + rng() % 0x100000);
                break;
            case 8:
                if (clean && rng() % 4) break;
                appendOddUtf8(out, rng);
                break;
            default:
                if (!clean) out.push_back(uint8_t(rng()));
                break;
        }
    }
    // The last element may overshoot len, and cutting it back can split a character. The texts
    // thus often end in an incomplete sequence.
    out.resize(len);
    return out;
}

Units randomUtf16(std::mt19937& rng, int len, bool clean) {
    Units out;
    while (int(out.size()) < len) {
        const uint32_t r = rng();
        const int run = clean ? int(rng() % 24) : 1;
        switch (r % 8) {
            case 0: case 1: case 2: {
                const int ascii = int(rng() % 30);
                for (int i = 0; i < ascii; ++i) out.push_back(uint16_t(rng() % 0x80));
                break;
            }
            case 3:
                for (int i = 0; i < run; ++i) out.push_back(uint16_t(0x80 + rng() % 0x780));
                break;
            case 4:
                // Any 16-bit value can appear here, surrogates included, so accidental pairs and
                // lone halves occur in clean text too.
                for (int i = 0; i < run; ++i) out.push_back(uint16_t(rng()));
                break;
            case 5:
                if (clean && rng() % 4) break;
                out.push_back(uint16_t(0xD800 + rng() % 0x800));
                break;
            default:
                if (clean && rng() % 4) break;
                out.push_back(uint16_t(0xD800 + rng() % 0x400));
                out.push_back(uint16_t(0xDC00 + rng() % 0x400));
                break;
        }
    }
    // The cut can separate a pair and leave a high surrogate as the last unit.
    out.resize(len);
    return out;
}

// One text of each direction at a given alignment against the plain
// converters and the library's one-character-at-a-time kernels, for several
// destination sizes, with the source ending at a guard page and a marker
// behind the output that must survive.
void checkText(GuardedBuffer& in8, GuardedBuffer& in16, const Bytes& bytes, const Units& units, int align, int big,
               std::mt19937& rng) {
    const int len8 = int(bytes.size()), len16 = int(units.size());
    // Only align 0 puts the last byte directly against the end of the buffer; other values leave
    // align bytes between them and shift the start address for the block paths.
    uint8_t* s8 = in8.data() + in8.size() - len8 - align;
    // An empty vector may return a null data pointer, which memmove must not receive even for zero
    // bytes.
    if (len8) std::memmove(s8, bytes.data(), bytes.size());
    // No byte yields more than one unit on average, since a pair takes at least four bytes, so
    // len8 units always suffice. The extra eight hold markers even at the largest cap, len8 + 3.
    std::vector<uint16_t> dst16(len8 + 8);
    // The sizes are enough room, about half, a random one from 0 to len8, and more than enough.
    // The + 1 in the modulus keeps it from being zero for empty text.
    const int caps[] = {len8, len8 / 2 + 1, int(rng() % (len8 + 1)), len8 + 3};
    for (int cap : caps) {
        const auto want = referenceUtf8ToUtf16(s8, len8, cap, big);
        std::fill(dst16.begin(), dst16.end(), 0x5A5A);
        int srcLen = len8, dstLen = cap;
        ASSERT_EQ(zunsConvertUTF_8u16u(s8, &srcLen, dst16.data(), &dstLen, big), zunStsOk);
        ASSERT_EQ(srcLen, want.consumed) << "len " << len8 << " cap " << cap;
        ASSERT_EQ(Units(dst16.begin(), dst16.begin() + dstLen), want.units) << "len " << len8 << " cap " << cap;
        // The check starts at dstLen, not at cap, so a block path may not leave scratch units even
        // inside the capacity it was given.
        for (size_t i = size_t(dstLen); i < dst16.size(); ++i) ASSERT_EQ(dst16[i], 0x5A5A) << "scratch left at " << i;
        // The scalar kernel writes over the previous result without a refill, so only its counts
        // and its written prefix are compared.
        const zun::UtfProgress plain = zun::utf8ToUtf16Scalar(s8, len8, dst16.data(), cap, big);
        ASSERT_EQ(plain.consumed, want.consumed);
        ASSERT_EQ(Units(dst16.begin(), dst16.begin() + plain.written), want.units);
    }

    // The shift is applied after the cast and so counts whole units, which keeps the pointer
    // aligned for uint16_t. Values 0 and 1 of align give the same address.
    uint16_t* s16 = reinterpret_cast<uint16_t*>(in16.data() + in16.size()) - len16 - align / 2;
    if (len16) std::memmove(s16, units.data(), units.size() * 2);
    // A unit needs at most three bytes and a pair four for two units, so 3 * len16 is always
    // enough room.
    std::vector<uint8_t> dst8(3 * len16 + 8);
    const int caps8[] = {3 * len16, len16, int(rng() % (3 * len16 + 1)), 3 * len16 + 5};
    for (int cap : caps8) {
        const auto want = referenceUtf16ToUtf8(s16, len16, cap, big);
        std::fill(dst8.begin(), dst8.end(), 0x5A);
        int srcLen = len16, dstLen = cap;
        ASSERT_EQ(zunsConvertUTF_16u8u(s16, &srcLen, dst8.data(), &dstLen, big), zunStsOk);
        ASSERT_EQ(srcLen, want.consumed) << "len " << len16 << " cap " << cap;
        ASSERT_EQ(Bytes(dst8.begin(), dst8.begin() + dstLen), want.bytes) << "len " << len16 << " cap " << cap;
        for (size_t i = size_t(dstLen); i < dst8.size(); ++i) ASSERT_EQ(dst8[i], 0x5A) << "scratch left at " << i;
        const zun::UtfProgress plain = zun::utf16ToUtf8Scalar(s16, len16, dst8.data(), cap, big);
        ASSERT_EQ(plain.consumed, want.consumed);
        ASSERT_EQ(Bytes(dst8.begin(), dst8.begin() + plain.written), want.bytes);
    }
}

TEST(ConvertUtf, RandomTextMatchesThePlainConverters) {
    std::mt19937 rng(1223);
    GuardedBuffer in8(4200), in16(8400);
    for (int len = 0; len <= 300; ++len) {
        for (int align = 0; align < 16; ++align) {
            // Bit 1 of align selects clean text and bit 0 the byte order. Since the UTF-16 offset
            // is align / 2, each offset is tried in both orders.
            const bool clean = align & 2;
            checkText(in8, in16, randomUtf8(rng, len, clean), randomUtf16(rng, len, clean), align, align & 1, rng);
            // A failed ASSERT inside checkText returns only from that helper, so the loop has to
            // ask for the failure itself to stop.
            if (HasFatalFailure()) return;
        }
    }
    for (int round = 0; round < 400; ++round) {
        // Lengths reach 4099, which with the largest shift still fits the 4200 bytes of in8 and
        // the 4200 units of in16.
        const int len = 300 + int(rng() % 3800);
        checkText(in8, in16, randomUtf8(rng, len, true), randomUtf16(rng, len, true), round % 16, round & 1, rng);
        if (HasFatalFailure()) return;
    }
}

// Converting with a destination of 1 to 8 elements per call, continuing from
// the consumed count, gives exactly the one-call output.
TEST(ConvertUtf, ConvertingInPiecesGivesTheOneCallResult) {
    std::mt19937 rng(99);
    for (int round = 0; round < 40; ++round) {
        const int big = round & 1;
        const Bytes bytes = randomUtf8(rng, 200 + round, round & 2);
        // The capacity is far beyond what these short texts can produce, so the reference result
        // is the complete conversion.
        const Units whole16 = referenceUtf8ToUtf16(bytes.data(), int(bytes.size()), 1 << 20, big).units;
        const Units units = randomUtf16(rng, 150 + round, round & 2);
        const Bytes whole8 = referenceUtf16ToUtf8(units.data(), int(units.size()), 1 << 20, big).bytes;
        for (int piece = 1; piece <= 8; ++piece) {
            Units got16;
            int done = 0, calls = 0;
            // The call limit ends the loop if a wrong consumed count, such as a negative one,
            // keeps it from finishing.
            while (done < int(bytes.size()) && calls++ < 10000) {
                // Each call gets the entire remaining source, so only the destination size creates
                // a boundary and no sequence is cut by the splitting.
                const Result8to16 r = to16(Bytes(bytes.begin() + done, bytes.end()), piece, big);
                if (r.consumed == 0) break;
                got16.insert(got16.end(), r.units.begin(), r.units.end());
                done += r.consumed;
            }
            // No character takes more than two units, so with two or more every call makes
            // progress and the text is finished.
            if (piece >= 2) {
                EXPECT_EQ(done, int(bytes.size())) << "piece " << piece;
                EXPECT_EQ(got16, whole16) << "piece " << piece;
            } else {
                // One unit of room stops before the first surrogate pair, never inside one.
                EXPECT_EQ(got16, Units(whole16.begin(), whole16.begin() + got16.size()));
                // The reference, limited to the number of units actually obtained, must stop at
                // the same source byte. For 'a', 'b' and an emoji that is 2 units and 2 bytes.
                EXPECT_EQ(done, referenceUtf8ToUtf16(bytes.data(), int(bytes.size()), int(got16.size()), big).consumed);
            }

            Bytes got8;
            done = 0, calls = 0;
            while (done < int(units.size()) && calls++ < 10000) {
                const Result16to8 r = to8(Units(units.begin() + done, units.end()), piece, big);
                if (r.consumed == 0) break;
                got8.insert(got8.end(), r.bytes.begin(), r.bytes.end());
                done += r.consumed;
            }
            // Four bytes hold any character this direction can produce; smaller pieces may stall
            // at the first one that is too long.
            if (piece >= 4) {
                EXPECT_EQ(done, int(units.size())) << "piece " << piece;
                EXPECT_EQ(got8, whole8) << "piece " << piece;
            } else {
                EXPECT_EQ(got8, Bytes(whole8.begin(), whole8.begin() + got8.size()));
                EXPECT_EQ(done, referenceUtf16ToUtf8(units.data(), int(units.size()), int(got8.size()), big).consumed);
            }
        }
    }
}

// A sequence or pair cut by the end of one call is not joined with the next.
TEST(ConvertUtf, PiecesOfTheSourceAreConvertedOnTheirOwn) {
    const Bytes first = {'a', 0xE2, 0x82};
    const Bytes second = {0xAC};
    EXPECT_EQ(to16(first, 8, 0).units, (Units{'a', 0xE2, 0x82}));
    EXPECT_EQ(to16(second, 8, 0).units, (Units{0xAC}));
    // Converted together these two units would give four bytes; apart, each becomes a three-byte
    // surrogate.
    EXPECT_EQ(to8({0xD83D}, 8, 0).bytes, (Bytes{0xED, 0xA0, 0xBD}));
    EXPECT_EQ(to8({0xDE00}, 8, 0).bytes, (Bytes{0xED, 0xB8, 0x80}));
}

TEST(ConvertUtf, ArgumentChecksLeaveEverythingUnchanged) {
    const uint8_t bytes[4] = {'a', 'b', 'c', 'd'};
    const uint16_t units[4] = {'a', 'b', 'c', 'd'};
    struct Row {
        bool srcNull, srcLenNull, dstNull, dstLenNull;
        int srcLen, dstLen;
        ZunStatus expected;
    };
    // Rows with a null pointer and a negative length at once fix the order of the checks: pointers
    // are tested before lengths.
    const Row rows[] = {
        {true, false, false, false, 4, 4, zunStsNullPtr},
        {false, true, false, false, 4, 4, zunStsNullPtr},
        {false, false, true, false, 4, 4, zunStsNullPtr},
        {false, false, false, true, 4, 4, zunStsNullPtr},
        {true, false, false, false, -1, -1, zunStsNullPtr},  // a null pointer wins
        {false, false, true, false, 4, -1, zunStsNullPtr},
        {false, false, false, false, -1, 4, zunStsBadLength},
        {false, false, false, false, 4, -1, zunStsBadLength},
        {false, false, false, false, INT32_MIN, INT32_MIN, zunStsBadLength},
    };
    for (const Row& r : rows) {
        uint16_t out16[4] = {7, 7, 7, 7};
        uint8_t out8[4] = {7, 7, 7, 7};
        int srcLen = r.srcLen, dstLen = r.dstLen;
        EXPECT_EQ(zunsConvertUTF_8u16u(r.srcNull ? nullptr : bytes, r.srcLenNull ? nullptr : &srcLen,
                                       r.dstNull ? nullptr : out16, r.dstLenNull ? nullptr : &dstLen, 0),
                  r.expected);
        // The locals are compared even in rows where their address was not passed, and the second
        // call below relies on them still holding the row's values.
        EXPECT_EQ(srcLen, r.srcLen);
        EXPECT_EQ(dstLen, r.dstLen);
        for (uint16_t u : out16) EXPECT_EQ(u, 7);
        EXPECT_EQ(zunsConvertUTF_16u8u(r.srcNull ? nullptr : units, r.srcLenNull ? nullptr : &srcLen,
                                       r.dstNull ? nullptr : out8, r.dstLenNull ? nullptr : &dstLen, 1),
                  r.expected);
        EXPECT_EQ(srcLen, r.srcLen);
        EXPECT_EQ(dstLen, r.dstLen);
        for (uint8_t b : out8) EXPECT_EQ(b, 7);
    }
}

}  // namespace
