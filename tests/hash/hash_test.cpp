// The three string hashes over bytes and 16-bit units, against their plain
// recurrences.
#include "support/guarded_buffer.h"

#include <gtest/gtest.h>
#include <zunch.h>

#include <cstring>
#include <random>
#include <vector>

using zuntest::GuardedBuffer;

namespace {

// The recurrences exactly as users know them, one element per step.
template <typename T>
uint32_t plainShiftXor(const T* p, int n) {
    uint32_t h = 0;
    // Each step moves the earlier elements one bit to the left, so an element is gone from the
    // 32-bit value after 32 more steps.
    for (int i = 0; i < n; ++i) h = (h << 1) ^ uint32_t(p[i]);
    return h;
}
template <typename T>
uint32_t plainMscs(const T* p, int n) {
    uint32_t h = 5381;
    // The test for zero comes before the element is mixed in, so neither the zero nor anything
    // behind it counts. Empty input, or a zero in front, leaves 5381.
    for (int i = 0; i < n && p[i] != 0; ++i) h = (h * 33) ^ uint32_t(p[i]);
    return h;
}
template <typename T>
uint32_t plainSj2(const T* p, int n) {
    uint32_t h = 0;
    // Unsigned arithmetic wraps modulo 2^32, which is part of the result for longer strings.
    for (int i = 0; i < n; ++i) h = h * 31 + uint32_t(p[i]);
    return h;
}

// Pairs a library function with the recurrence it must reproduce; the name only labels failure
// messages. One template serves bytes and units, so the checks below are written once.
template <typename T>
struct HashCase {
    const char* name;
    ZunStatus (*fn)(const T*, int, uint32_t*);
    uint32_t (*plain)(const T*, int);
};
const HashCase<uint8_t> kByteHashes[] = {
    {"Hash_8u32u", zunsHash_8u32u, plainShiftXor<uint8_t>},
    {"HashMSCS_8u32u", zunsHashMSCS_8u32u, plainMscs<uint8_t>},
    {"HashSJ2_8u32u", zunsHashSJ2_8u32u, plainSj2<uint8_t>},
};
const HashCase<uint16_t> kUnitHashes[] = {
    {"Hash_16u32u", zunsHash_16u32u, plainShiftXor<uint16_t>},
    {"HashMSCS_16u32u", zunsHashMSCS_16u32u, plainMscs<uint16_t>},
    {"HashSJ2_16u32u", zunsHashSJ2_16u32u, plainSj2<uint16_t>},
};

// Runs one hash over a vector and requires success, so callers compare values only.
template <typename T, typename F>
uint32_t hashOf(F fn, const std::vector<T>& v) {
    // An empty vector may have a null data pointer, which would bring in the null check instead of
    // the empty-input case. This element gives a valid address that goes with length 0.
    static const T empty[1] = {};
    // A value preset on purpose: if the function stored nothing, the comparison in the caller
    // would fail.
    uint32_t h = 0xDEADBEEF;
    EXPECT_EQ(fn(v.empty() ? empty : v.data(), int(v.size()), &h), zunStsOk);
    return h;
}

TEST(Hash, KnownValuesOfShortStrings) {
    const std::vector<uint8_t> abc = {'a', 'b', 'c'};
    const std::vector<uint16_t> abcUnits = {0x61, 0x62, 0x63};
    const std::vector<uint8_t> none;
    // Bytes and units share one expected value, because the hashes work on element values and not
    // on the width of the storage.
    struct Row {
        ZunStatus (*bytes)(const uint8_t*, int, uint32_t*);
        ZunStatus (*units)(const uint16_t*, int, uint32_t*);
        uint32_t abc, empty;
    };
    const Row rows[] = {
        {zunsHash_8u32u, zunsHash_16u32u, 0x123, 0},
        {zunsHashMSCS_8u32u, zunsHashMSCS_16u32u, 0x0B873285, 5381},
        {zunsHashSJ2_8u32u, zunsHashSJ2_16u32u, 0x17862, 0},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(hashOf(r.bytes, abc), r.abc);
        EXPECT_EQ(hashOf(r.units, abcUnits), r.abc);
        EXPECT_EQ(hashOf(r.bytes, none), r.empty);
        EXPECT_EQ(hashOf(r.units, std::vector<uint16_t>{}), r.empty);
    }
}

TEST(Hash, MscsStopsBeforeTheFirstZeroWhileTheOthersHashIt) {
    const std::vector<uint8_t> withZero = {'a', 'b', 0, 'c'};
    const std::vector<uint8_t> ab = {'a', 'b'};
    // For "ab": 5381 * 33 = 0x2B5A5, XOR 0x61 gives 0x2B5C4; times 33 is 0x596E44, XOR 0x62 gives
    // 0x596E26. The "c" after the zero adds nothing.
    EXPECT_EQ(hashOf(zunsHashMSCS_8u32u, withZero), 0x596E26u);
    EXPECT_EQ(hashOf(zunsHashMSCS_8u32u, ab), 0x596E26u);
    EXPECT_EQ(hashOf(zunsHashMSCS_16u32u, std::vector<uint16_t>{'a', 'b', 0, 'c'}), 0x596E26u);
    EXPECT_EQ(hashOf(zunsHashMSCS_8u32u, std::vector<uint8_t>{0, 'a'}), 5381u);
    // The zero adds nothing itself but still costs a multiplication by 31, so the string differs
    // from "abc" without it.
    EXPECT_EQ(hashOf(zunsHashSJ2_8u32u, withZero), ((97u * 31 + 98) * 31 + 0) * 31 + 99);
    EXPECT_EQ(hashOf(zunsHash_8u32u, withZero), (((97u << 1 ^ 98) << 1 ^ 0) << 1) ^ 99);
}

TEST(Hash, ShiftXorOfBytesDependsOnlyOnTheLast32) {
    std::vector<uint8_t> oneTo40(40);
    for (int i = 0; i < 40; ++i) oneTo40[i] = uint8_t(i + 1);
    // Leaves out the first eight bytes. In the full run they are followed by at least 32 more
    // elements and shifted out completely, so both inputs must give the same hash.
    const std::vector<uint8_t> last32(oneTo40.begin() + 8, oneTo40.end());
    EXPECT_EQ(hashOf(zunsHash_8u32u, oneTo40), 0xF1EE31F6u);
    EXPECT_EQ(hashOf(zunsHash_8u32u, last32), 0xF1EE31F6u);
    // The byte 32 from the end keeps only its lowest bit in the top of the hash...
    std::vector<uint8_t> v(33, 0);
    v[1] = 0xFF;
    EXPECT_EQ(hashOf(zunsHash_8u32u, v), 0x80000000u);
    // ...and the one before it nothing at all.
    v[1] = 0;
    v[0] = 0xFF;
    EXPECT_EQ(hashOf(zunsHash_8u32u, v), 0u);
}

// Random data of every length 0..300 at every alignment, ending at a guard page,
// with a dense share of zero and high elements.
template <typename T>
void checkAgainstPlain(const HashCase<T>& hc, std::mt19937& rng) {
    // Room for the longest input plus 16 bytes, so that the data can be moved away from the end by
    // each alignment step.
    GuardedBuffer buf(300 * sizeof(T) + 16);
    const int alignments = int(16 / sizeof(T));
    for (int len = 0; len <= 300; ++len) {
        for (int align = 0; align < alignments; ++align) {
            std::vector<T> v(len);
            for (T& x : v) {
                const uint32_t r = rng();
                // Zeros are rare so that MSCS gets past the first block now and then.
                x = (r & 0x3F) == 0 ? T(0) : T(r >> 8);
            }
            // Places the data so that it ends align elements before the end of the buffer. With
            // align 0 the last element is the last of the buffer, and a read beyond it hits the
            // guard page.
            T* p = reinterpret_cast<T*>(buf.data() + buf.size() - (len + align) * sizeof(T));
            // The copy is skipped for length 0, where the source pointer may be null and memcpy
            // does not allow that.
            if (len) std::memcpy(p, v.data(), len * sizeof(T));
            uint32_t h = 0xDEADBEEF;
            ASSERT_EQ(hc.fn(p, len, &h), zunStsOk);
            ASSERT_EQ(h, hc.plain(v.data(), len)) << hc.name << " len " << len << " align " << align;
        }
    }
}

TEST(Hash, EveryFunctionMatchesItsRecurrenceOnRandomData) {
    // The fixed seed makes failures repeatable. One generator serves all the tables in turn, so a
    // changed order or a new entry also changes the data of the entries after it.
    std::mt19937 rng(20261223);
    for (const auto& hc : kByteHashes) checkAgainstPlain(hc, rng);
    for (const auto& hc : kUnitHashes) checkAgainstPlain(hc, rng);
}

TEST(Hash, MscsHashesLongRunsWithoutZeros) {
    std::mt19937 rng(7);
    std::vector<uint8_t> bytes(5000);
    std::vector<uint16_t> units(5000);
    // The remainder plus one lies in 1 to 255, and for units in 1 to 65535. A single zero would
    // end the MSCS hash early and leave the long run untested.
    for (auto& b : bytes) b = uint8_t(rng() % 255 + 1);
    for (auto& u : units) u = uint16_t(rng() % 65535 + 1);
    EXPECT_EQ(hashOf(zunsHashMSCS_8u32u, bytes), plainMscs(bytes.data(), 5000));
    EXPECT_EQ(hashOf(zunsHashMSCS_16u32u, units), plainMscs(units.data(), 5000));
    EXPECT_EQ(hashOf(zunsHashSJ2_8u32u, bytes), plainSj2(bytes.data(), 5000));
    EXPECT_EQ(hashOf(zunsHashSJ2_16u32u, units), plainSj2(units.data(), 5000));
}

TEST(Hash, HighElementsCountAsUnsigned) {
    const std::vector<uint8_t> high = {0x80, 0xFF, 0xC3};
    const std::vector<uint16_t> highUnits = {0x8000, 0xFFFF, 0xD83D};
    for (const auto& hc : kByteHashes) EXPECT_EQ(hashOf(hc.fn, high), hc.plain(high.data(), 3)) << hc.name;
    for (const auto& hc : kUnitHashes) EXPECT_EQ(hashOf(hc.fn, highUnits), hc.plain(highUnits.data(), 3)) << hc.name;
    // Spelled out with 0x80 as 128; read as a signed byte it would enter as -128 and change the
    // result.
    EXPECT_EQ(hashOf(zunsHashSJ2_8u32u, high), (128u * 31 + 255) * 31 + 0xC3);
    EXPECT_EQ(hashOf(zunsHashSJ2_16u32u, highUnits), (0x8000u * 31 + 0xFFFF) * 31 + 0xD83D);
}

// Every function stores only its final value, so a result slot that overlaps
// the input does not change what is hashed.
TEST(Hash, ResultSlotInsideTheInputDoesNotDisturbTheHash) {
    alignas(16) uint8_t bytes[64];
    // None of these 64 values is zero, nor is any of the units below, so MSCS also runs through
    // the part of the input that the result overwrites.
    for (int i = 0; i < 64; ++i) bytes[i] = uint8_t(i * 37 + 11);
    for (const auto& hc : kByteHashes) {
        // A fresh copy for each function, because the stored result destroys four bytes of the
        // input.
        uint8_t copy[64];
        std::memcpy(copy, bytes, 64);
        uint32_t* slot = reinterpret_cast<uint32_t*>(copy + 8);
        ASSERT_EQ(hc.fn(copy, 64, slot), zunStsOk);
        // The expected value comes from the untouched original, not from the copy that now
        // contains the result.
        EXPECT_EQ(*slot, hc.plain(bytes, 64)) << hc.name;
    }
    alignas(16) uint16_t units[40];
    for (int i = 0; i < 40; ++i) units[i] = uint16_t(i * 4099 + 3);
    for (const auto& hc : kUnitHashes) {
        uint16_t copy[40];
        std::memcpy(copy, units, sizeof copy);
        // The slot starts at the third unit and covers two of them, well inside the input.
        uint32_t* slot = reinterpret_cast<uint32_t*>(copy + 2);
        ASSERT_EQ(hc.fn(copy, 40, slot), zunStsOk);
        EXPECT_EQ(*slot, hc.plain(units, 40)) << hc.name;
    }
}

template <typename T>
void checkArguments(const HashCase<T>& hc) {
    // Real data for the rows that test another argument, so only the intended check can fail.
    const T data[4] = {1, 2, 3, 4};
    struct Row {
        const T* src;
        int len;
        bool hashNull;
        ZunStatus expected;
    };
    const Row rows[] = {
        {nullptr, 4, false, zunStsNullPtr},
        {data, 4, true, zunStsNullPtr},
        {nullptr, -1, false, zunStsNullPtr},  // a null pointer wins over a bad length
        {data, -1, true, zunStsNullPtr},
        {data, -1, false, zunStsBadLength},
        {data, INT32_MIN, false, zunStsBadLength},
    };
    for (const Row& r : rows) {
        // Preset so that a store before the argument checks would show. In rows with a null result
        // pointer the variable is not passed at all.
        uint32_t h = 0xA5A5A5A5;
        EXPECT_EQ(hc.fn(r.src, r.len, r.hashNull ? nullptr : &h), r.expected) << hc.name << " len " << r.len;
        EXPECT_EQ(h, 0xA5A5A5A5u) << hc.name << ": nothing is written on failure";
    }
}

TEST(Hash, ArgumentChecksAndNothingWrittenOnFailure) {
    for (const auto& hc : kByteHashes) checkArguments(hc);
    for (const auto& hc : kUnitHashes) checkArguments(hc);
}

}  // namespace
