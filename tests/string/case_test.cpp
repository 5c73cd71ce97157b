// Latin case conversion, out of place, in place and with pDst equal to pSrc.
#include "string/case_kernels.h"
#include "byte_slot.h"

#include <gtest/gtest.h>
#include <zunch.h>

#include <string>

using zuntest::ByteSlot;

namespace {

using OutOfPlace = ZunStatus (*)(const uint8_t*, uint8_t*, int);
using InPlace = ZunStatus (*)(uint8_t*, int);

// Ties both entry points of one conversion to the arguments that zun::convertRangeScalar takes, so
// one loop body can hold either direction against the plain loop. Both ends of the range belong to
// it: 0x41 is 'A' and 0x5A is 'Z'.
struct Direction {
    const char* name;
    OutOfPlace convert;
    InPlace convertInPlace;
    // The addition is meant modulo 256. uint8_t(-32) is 224, and 0x61 + 224 = 321, whose low byte
    // is 0x41, so 'a' becomes 'A'.
    uint8_t lo, hi, delta;
};

const Direction kDirections[] = {
    {"lower", zunsLowercaseLatin_8u, zunsLowercaseLatin_8u_I, 0x41, 0x5A, 32},
    {"upper", zunsUppercaseLatin_8u, zunsUppercaseLatin_8u_I, 0x61, 0x7A, uint8_t(-32)},
};

// The output has exactly the input's length, and the length passed is s.size(), not a search for a
// terminator. A bad status is recorded without ending the test, so the caller's comparison still
// runs on whatever the buffer holds.
std::string convert(OutOfPlace f, const std::string& s) {
    std::string out(s.size(), '\0');
    EXPECT_EQ(f(reinterpret_cast<const uint8_t*>(s.data()), reinterpret_cast<uint8_t*>(out.data()), int(s.size())),
              zunStsOk);
    return out;
}

TEST(LatinCase, ChangesOnlyTheAsciiLetters) {
    EXPECT_EQ(convert(zunsLowercaseLatin_8u, "Hello, World!"), "hello, world!");
    EXPECT_EQ(convert(zunsUppercaseLatin_8u, "Hello, World!"), "HELLO, WORLD!");
    // These four bytes sit directly outside the letter ranges: 0x40 and 0x5B around the capitals,
    // 0x60 and 0x7B around the small letters. A bound that is off by one would change one of them.
    EXPECT_EQ(convert(zunsLowercaseLatin_8u, "@[`{AZaz"), "@[`{azaz");
    EXPECT_EQ(convert(zunsUppercaseLatin_8u, "@[`{AZaz"), "@[`{AZAZ");
    std::string high;
    // The counter is an int because a uint8_t would wrap from 0xFF to 0 and the loop would not
    // end.
    for (int c = 0x80; c <= 0xFF; ++c) high += char(c);
    EXPECT_EQ(convert(zunsLowercaseLatin_8u, high), high);
    EXPECT_EQ(convert(zunsUppercaseLatin_8u, high), high);
}

// Every byte value, every length 0..300, all source and destination
// alignments: the kernels agree with the plain loop and write nothing else.
TEST(LatinCase, OutOfPlaceAgreesWithThePlainLoop) {
    ByteSlot src, dst;
    std::mt19937 rng(1);
    for (const auto& d : kDirections)
        for (int len = 0; len <= 300; ++len) {
            auto data = zuntest::randomBytes(rng, len);
            std::vector<uint8_t> want(len);
            // The expected bytes depend only on the data and the direction, so they are computed
            // once per length and shared by all 256 alignment pairs.
            zun::convertRangeScalar(data.data(), want.data(), len, d.lo, d.hi, d.delta);
            for (int as = 0; as < 16; ++as)
                for (int ad = 0; ad < 16; ++ad) {
                    const uint8_t* ps = src.place(len, as, data.data());
                    // Without source bytes the slot is filled with the canary, so a position the
                    // kernel skips keeps 0xA5 and differs from the expected byte unless that
                    // happens to be 0xA5 too.
                    uint8_t* pd = dst.place(len, ad);
                    ASSERT_EQ(d.convert(ps, pd, len), zunStsOk);
                    ASSERT_EQ(dst.bytes(), want) << d.name << " len " << len << " align " << as << "/" << ad;
                    ASSERT_TRUE(dst.untouchedAround()) << d.name << " len " << len;
                    ASSERT_EQ(src.bytes(), data);
                }
        }
}

TEST(LatinCase, InPlaceAndSameBufferGiveTheOutOfPlaceBytes) {
    ByteSlot buf;
    std::mt19937 rng(2);
    for (const auto& d : kDirections)
        for (int len = 0; len <= 300; ++len) {
            auto data = zuntest::randomBytes(rng, len);
            std::vector<uint8_t> want(len);
            zun::convertRangeScalar(data.data(), want.data(), len, d.lo, d.hi, d.delta);
            for (int a = 0; a < 16; ++a) {
                uint8_t* p = buf.place(len, a, data.data());
                ASSERT_EQ(d.convertInPlace(p, len), zunStsOk);
                ASSERT_EQ(buf.bytes(), want) << d.name << " in place, len " << len << " align " << a;
                ASSERT_TRUE(buf.untouchedAround());
                // The source has to be placed again, because the call before has already converted
                // it. Without this, the second call would start from finished output and would
                // pass even if it did nothing.
                p = buf.place(len, a, data.data());
                ASSERT_EQ(d.convert(p, p, len), zunStsOk);
                ASSERT_EQ(buf.bytes(), want) << d.name << " pDst == pSrc, len " << len << " align " << a;
                ASSERT_TRUE(buf.untouchedAround());
            }
        }
}

TEST(LatinCase, ArgumentFaultsWriteNothing) {
    for (const auto& d : kDirections) {
        uint8_t src[4] = {'a', 'B', 'c', 'D'};
        uint8_t dst[4] = {9, 9, 9, 9};
        const uint8_t untouchedSrc[4] = {'a', 'B', 'c', 'D'};
        const uint8_t untouchedDst[4] = {9, 9, 9, 9};
        // The rows fix the order of the checks: a null pointer is reported before a bad length, as
        // with {nullptr, dst, -1}, and it is an error even when the length is 0.
        struct Case {
            const uint8_t* s;
            uint8_t* p;
            int len;
            ZunStatus want;
        } cases[] = {
            {nullptr, dst, 4, zunStsNullPtr}, {src, nullptr, 4, zunStsNullPtr}, {src, nullptr, 0, zunStsNullPtr},
            {nullptr, dst, -1, zunStsNullPtr}, {src, dst, -1, zunStsBadLength},
        };
        for (const auto& c : cases) {
            EXPECT_EQ(d.convert(c.s, c.p, c.len), c.want) << d.name;
            EXPECT_EQ(0, memcmp(dst, untouchedDst, 4));
        }
        EXPECT_EQ(d.convertInPlace(nullptr, 4), zunStsNullPtr);
        EXPECT_EQ(d.convertInPlace(nullptr, -1), zunStsNullPtr);
        EXPECT_EQ(d.convertInPlace(src, -1), zunStsBadLength);
        EXPECT_EQ(0, memcmp(src, untouchedSrc, 4));
        // Length 0 with valid pointers is a success, not a fault, and must leave both buffers as
        // they were.
        EXPECT_EQ(d.convert(src, dst, 0), zunStsOk);
        EXPECT_EQ(d.convertInPlace(src, 0), zunStsOk);
        EXPECT_EQ(0, memcmp(dst, untouchedDst, 4));
        EXPECT_EQ(0, memcmp(src, untouchedSrc, 4));
    }
}

}  // namespace
