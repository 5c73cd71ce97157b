// Comparison, case-blind comparison and equality.
#include "string/compare.h"
#include "byte_slot.h"

#include <gtest/gtest.h>
#include <zunch.h>

#include <climits>
#include <algorithm>

using zuntest::ByteSlot;
using zuntest::bytesOf;

namespace {

using CompareFn = ZunStatus (*)(const uint8_t*, const uint8_t*, int, int*);

// Only a.size() is passed on, so both inputs must have the same length. An empty vector may return
// a null data(), which the functions would refuse, hence the address of a static byte for that
// case.
int call(CompareFn f, const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    EXPECT_EQ(a.size(), b.size());
    static const uint8_t empty = 0;  // a valid pointer for empty inputs
    // A byte difference lies in -255..255, so INT_MIN still standing afterwards shows that no
    // result was stored.
    int r = INT_MIN;
    EXPECT_EQ(f(a.empty() ? &empty : a.data(), b.empty() ? &empty : b.data(), int(a.size()), &r), zunStsOk);
    return r;
}

int call(CompareFn f, const char* a, const char* b) { return call(f, bytesOf(a), bytesOf(b)); }

// The result is the first differing byte of a minus that of b, both taken as unsigned. 0x61 - 0xE1
// is 97 - 225 = -128; with signed bytes it would be 97 + 31 = 128.
TEST(Compare, GivesTheByteDifferenceNotItsSign) {
    EXPECT_EQ(call(zunsCompare_8u, "abc", "abd"), -1);
    EXPECT_EQ(call(zunsCompare_8u, "abd", "abc"), 1);
    EXPECT_EQ(call(zunsCompare_8u, {0x61}, {0xE1}), -128);
    EXPECT_EQ(call(zunsCompare_8u, {0xFF}, {0x00}), 255);
    EXPECT_EQ(call(zunsCompare_8u, "same", "same"), 0);
    EXPECT_EQ(call(zunsCompare_8u, "", ""), 0);
}

// Capitals are folded to small letters before the subtraction, which shows in the values: '['
// against 'A' is 91 - 97 = -6, not 91 - 65 = 26. '@' and '`', or 0xC0 and 0xE0, are also 32 apart
// but are not letters here, so they stay different.
TEST(CompareIgnoreCaseLatin, FoldsOnlyTheAsciiCapitals) {
    EXPECT_EQ(call(zunsCompareIgnoreCaseLatin_8u, "ABC", "abc"), 0);
    EXPECT_EQ(call(zunsCompareIgnoreCaseLatin_8u, "a", "B"), -1);
    EXPECT_EQ(call(zunsCompareIgnoreCaseLatin_8u, "[", "A"), -6);
    EXPECT_EQ(call(zunsCompareIgnoreCaseLatin_8u, "@", "`"), -32);
    EXPECT_EQ(call(zunsCompareIgnoreCaseLatin_8u, {0xC0}, {0xE0}), -32);
    EXPECT_EQ(call(zunsCompareIgnoreCaseLatin_8u, "Zebra Crossing Ahead", "zEBRA cROSSING aHEAD"), 0);
    // The first real difference is at index 20, beyond the first 16 bytes, and the case
    // differences before it must not stop the search. The expected value is 33 - 63 = -30.
    EXPECT_EQ(call(zunsCompareIgnoreCaseLatin_8u, "Zebra Crossing AheaD!", "zEBRA cROSSING aHEAD?"), '!' - '?');
    EXPECT_EQ(call(zunsCompareIgnoreCaseLatin_8u, "", ""), 0);
}

// The sense is the reverse of the compare functions, although the signature is the same: equal
// inputs give 1 here and 0 there.
TEST(Equal, AnswersOneOrZero) {
    EXPECT_EQ(call(zunsEqual_8u, "", ""), 1);
    EXPECT_EQ(call(zunsEqual_8u, "abc", "abc"), 1);
    EXPECT_EQ(call(zunsEqual_8u, "abc", "abC"), 0);
}

TEST(Compare, DifferenceNearTheEndOfLongInputsAtEveryAlignment) {
    ByteSlot s1(1100), s2(1100);
    std::mt19937 rng(7);
    auto data = zuntest::randomBytes(rng, 1000);
    for (int a1 = 0; a1 < 16; ++a1)
        for (int a2 = 0; a2 < 16; ++a2) {
            uint8_t* p1 = s1.place(1000, a1, data.data());
            uint8_t* p2 = s2.place(1000, a2, data.data());
            // The bytes are written after placing, so the inputs share 999 random bytes and differ
            // only in the last. That makes the result 10 - 5 = 5, and -5 with the arguments
            // swapped.
            p1[999] = 10;
            p2[999] = 5;
            int r = 0;
            ASSERT_EQ(zunsCompare_8u(p1, p2, 1000, &r), zunStsOk);
            EXPECT_EQ(r, 5);
            ASSERT_EQ(zunsCompare_8u(p2, p1, 1000, &r), zunStsOk);
            EXPECT_EQ(r, -5);
            ASSERT_EQ(zunsEqual_8u(p1, p2, 1000, &r), zunStsOk);
            EXPECT_EQ(r, 0);
        }
}

// Bytes that stress the fold: the letters, their neighbours and the same
// shapes above 0x7F.
const uint8_t kFoldAlphabet[] = {0x00, 0x40, 0x41, 0x42, 0x59, 0x5A, 0x5B, 0x60, 0x61, 0x62,
                                 0x79, 0x7A, 0x7B, 0x7F, 0x80, 0xC1, 0xDA, 0xE1, 0xFA, 0xFF};

// Applying it twice gives the byte back, and anything but an ASCII letter is returned unchanged.
// LongInputsAgreeWithThePlainLoops uses that to tell letters from other bytes.
uint8_t flipCase(uint8_t c) {
    if (c >= 'A' && c <= 'Z') return uint8_t(c + 32);
    if (c >= 'a' && c <= 'z') return uint8_t(c - 32);
    return c;
}

// Every length 0..300 and both alignments, against the plain loops: equal
// inputs, a difference at the first, the last, a middle and a random byte,
// and for the folded compare inputs that differ only in case.
TEST(Compare, AllKernelsAgreeWithThePlainLoops) {
    ByteSlot s1, s2;
    std::mt19937 rng(42);
    // Both ends of the distribution are inclusive, so the upper bound is the last index, 19 for
    // the 20 bytes of the table.
    std::uniform_int_distribution<int> pick(0, sizeof kFoldAlphabet - 1);
    for (int len = 0; len <= 300; ++len) {
        std::vector<uint8_t> a(len);
        for (auto& c : a) c = kFoldAlphabet[pick(rng)];
        std::vector<uint8_t> caseFlipped(a);
        // About half of the letters change case, so this copy is equal to a under the folded
        // compare but usually not under the exact one.
        for (auto& c : caseFlipped)
            if (rng() & 1) c = flipCase(c);
        std::vector<std::vector<uint8_t>> others = {a, caseFlipped};
        if (len > 0) {
            // The guard above keeps rng() % len from dividing by zero. Positions may coincide for
            // short inputs, for example all four are 0 when len is 1; that only repeats a case.
            for (int pos : {0, len - 1, len / 2, int(rng() % len)}) {
                auto b = caseFlipped;
                // The drawn byte may equal the one it replaces, or fold to the same letter, so the
                // pair need not differ. The plain loops decide what to expect.
                b[pos] = kFoldAlphabet[pick(rng)];
                others.push_back(b);
                b = a;
                // The mask is 1..255 and never 0, so this byte is certain to differ from a.
                b[pos] ^= uint8_t(1 + rng() % 255);
                others.push_back(b);
            }
        }
        for (int a1 = 0; a1 < 16; ++a1)
            for (int a2 = 0; a2 < 16; ++a2)
                for (const auto& b : others) {
                    const uint8_t* p1 = s1.place(len, a1, a.data());
                    const uint8_t* p2 = s2.place(len, a2, b.data());
                    int r = INT_MIN;
                    ASSERT_EQ(zunsCompare_8u(p1, p2, len, &r), zunStsOk);
                    ASSERT_EQ(r, zun::compareBytesScalar(p1, p2, len)) << len << " " << a1 << " " << a2;
                    ASSERT_EQ(zunsEqual_8u(p1, p2, len, &r), zunStsOk);
                    ASSERT_EQ(r, zun::equalBytesScalar(p1, p2, len)) << len << " " << a1 << " " << a2;
                    ASSERT_EQ(zunsCompareIgnoreCaseLatin_8u(p1, p2, len, &r), zunStsOk);
                    ASSERT_EQ(r, zun::compareFoldedScalar(p1, p2, len, 0x41, 0x5A, 32))
                        << len << " " << a1 << " " << a2;
                }
    }
}

// Longer inputs pass through every step size of the loops; the difference
// sits in each 16-byte block of the last 300 bytes in turn.
TEST(Compare, LongInputsAgreeWithThePlainLoops) {
    ByteSlot s1(2200), s2(2200);
    std::mt19937 rng(43);
    // 61 leaves 13 modulo 16, which shares no factor with 16, so 16 successive lengths go through
    // every remainder a 16-byte step can leave.
    for (int len = 301; len <= 2100; len += 61) {
        auto a = zuntest::randomBytes(rng, len);
        for (int pos = std::max(0, len - 300); pos < len; pos += 16 + int(rng() % 3)) {
            auto b = a;
            // Either branch changes the byte: the case flip is taken only where it has an effect,
            // and the mask is never 0. So equality can be asserted as plain 0 below, while the
            // folded compare may still find the inputs equal.
            b[pos] = flipCase(b[pos]) != b[pos] && rng() % 2 ? flipCase(b[pos]) : uint8_t(b[pos] ^ (1 + rng() % 255));
            const int a1 = int(rng() % 16), a2 = int(rng() % 16);
            const uint8_t* p1 = s1.place(len, a1, a.data());
            const uint8_t* p2 = s2.place(len, a2, b.data());
            int r = INT_MIN;
            ASSERT_EQ(zunsCompare_8u(p1, p2, len, &r), zunStsOk);
            ASSERT_EQ(r, zun::compareBytesScalar(p1, p2, len)) << len << " " << pos;
            // Swapping the arguments must negate the result, which catches a kernel that finds the
            // position but subtracts the wrong way round.
            ASSERT_EQ(zunsCompare_8u(p2, p1, len, &r), zunStsOk);
            ASSERT_EQ(r, zun::compareBytesScalar(p2, p1, len)) << len << " " << pos;
            ASSERT_EQ(zunsEqual_8u(p1, p2, len, &r), zunStsOk);
            ASSERT_EQ(r, 0);
            ASSERT_EQ(zunsCompareIgnoreCaseLatin_8u(p1, p2, len, &r), zunStsOk);
            ASSERT_EQ(r, zun::compareFoldedScalar(p1, p2, len, 0x41, 0x5A, 32)) << len << " " << pos;
        }
    }
}

TEST(Compare, ArgumentFaultsLeaveTheResultAlone) {
    const uint8_t a[4] = {1, 2, 3, 4};
    for (CompareFn f : {zunsCompare_8u, zunsCompareIgnoreCaseLatin_8u, zunsEqual_8u}) {
        // A null pointer, the result pointer included, outranks a bad length: {a, a, -1, true}
        // expects zunStsNullPtr. The flag is there because the result variable is created afresh
        // inside the loop and has no address yet in the table.
        struct Case {
            const uint8_t* p1;
            const uint8_t* p2;
            int len;
            bool nullResult;
            ZunStatus want;
        } cases[] = {
            {nullptr, a, 4, false, zunStsNullPtr},  {a, nullptr, 4, false, zunStsNullPtr},
            {a, a, 4, true, zunStsNullPtr},         {nullptr, a, -1, false, zunStsNullPtr},
            {a, a, -1, true, zunStsNullPtr},        {a, a, -1, false, zunStsBadLength},
            {a, a, INT_MIN, false, zunStsBadLength},
        };
        for (const auto& c : cases) {
            int r = 12345;
            EXPECT_EQ(f(c.p1, c.p2, c.len, c.nullResult ? nullptr : &r), c.want);
            // 12345 lies outside anything these functions can answer, so a store made before the
            // arguments were checked would show.
            EXPECT_EQ(r, 12345);
        }
    }
}

}  // namespace
