// The cache-size query on synthetic CPUID results: vendor comparison, the
// leaf-2 iteration count, registers marked empty by bit 31, the walk of the
// descriptor table (largest listed cache wins), and the two store-path
// thresholds built on it.
#include "core/cache_size.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

constexpr char kVendor[] = "TestVendorId";  // 12 characters

// Register values the fake processor reports.
zun::CpuidRegs fakeLeaf0, fakeLeaf2;

// The query takes a plain function, which carries no state of its own, so the tests set its
// answers through the two globals. Leaves other than 0 and 2 read as zeros.
void fakeCpuid(uint32_t leaf, zun::CpuidRegs* out) {
    *out = leaf == 0 ? fakeLeaf0 : leaf == 2 ? fakeLeaf2 : zun::CpuidRegs{0, 0, 0, 0};
}

// CPUID leaf 0 spreads the vendor name over EBX, EDX and ECX in that order: "Test", "Vend", "orId"
// for kVendor. The argument must have at least 12 characters, as that many are copied.
zun::CpuidRegs leaf0For(const char* vendor12) {
    zun::CpuidRegs r{0x0D, 0, 0, 0};
    std::memcpy(&r.ebx, vendor12, 4);
    std::memcpy(&r.edx, vendor12 + 4, 4);
    std::memcpy(&r.ecx, vendor12 + 8, 4);
    return r;
}

class CacheSizeQuery : public testing::Test {
protected:
    // The tests overwrite the globals, so both are reset before each one. The default leaf 2 has
    // an iteration count of 1 and no descriptors.
    void SetUp() override {
        fakeLeaf0 = leaf0For(kVendor);
        fakeLeaf2 = {0x00000001, 0, 0, 0};
    }
    uint32_t query(const char* vendor = kVendor) { return zun::cacheSizeFromCpuid(fakeCpuid, vendor); }
};

constexpr uint32_t KiB = 1024, MiB = 1024 * 1024;

TEST_F(CacheSizeQuery, EveryListedDescriptorGivesItsSize) {
    struct Group {
        uint32_t size;
        std::vector<uint8_t> descriptors;
    };
    // These 43 descriptors are written out apart from the table under test, so a wrong size there
    // can't confirm itself.
    const Group groups[] = {
        {24 * MiB, {0xEC}},
        {18 * MiB, {0xEB}},
        {16 * MiB, {0x4D}},
        {12 * MiB, {0xEA, 0x4C}},
        {8 * MiB, {0xE4, 0xDE, 0x4B, 0x47}},
        {6 * MiB, {0x4E, 0x4A}},
        {4 * MiB, {0xE3, 0xDD, 0xD8, 0x49, 0x29, 0x46}},
        {3 * MiB, {0x48}},
        {2 * MiB, {0xE2, 0xDC, 0xD7, 0xD2, 0x25, 0x7D, 0x85, 0x45}},
        {1 * MiB, {0xD6, 0xD1, 0x23, 0x87, 0x7C, 0x78, 0x84, 0x44}},
        {512 * KiB, {0xD0, 0x22, 0x7B, 0x80, 0x86, 0x3E, 0x7F, 0x83, 0x43}},
    };
    int listed = 0;
    for (const Group& g : groups) {
        for (uint8_t d : g.descriptors) {
            ++listed;
            // Once in a descriptor byte of EAX, once in the low byte of EDX.
            fakeLeaf2 = {0x00000001u | uint32_t(d) << 16, 0, 0, 0};
            EXPECT_EQ(query(), g.size) << std::hex << "descriptor " << int(d) << " in EAX";
            // The low byte of EAX is the iteration count, but in EDX the low byte is a descriptor
            // like the other three.
            fakeLeaf2 = {0x00000001u, 0, 0, uint32_t(d)};
            EXPECT_EQ(query(), g.size) << std::hex << "descriptor " << int(d) << " in EDX";
        }
    }
    // Every descriptor above was found, so an equal count means the table has no entry that this
    // list lacks.
    EXPECT_EQ(listed, zun::cacheSizeEntries);
    // The row after the last entry has descriptor 0, which marks the end of the table.
    EXPECT_EQ(zun::cacheSizeTable[zun::cacheSizeEntries][0], 0);
}

TEST_F(CacheSizeQuery, UnlistedDescriptorsGiveNoSize) {
    // Bit 31 is clear in all four registers, so the zero result comes from the descriptors and not
    // from a register being skipped.
    fakeLeaf2 = {0x2C0B3001u, 0x00000000u, 0x0000FF00u, 0x0E0A0B0Cu};  // none listed
    EXPECT_EQ(query(), 0u);
    fakeLeaf2 = {0x00000001u, 0, 0, 0};  // no descriptor bytes at all
    EXPECT_EQ(query(), 0u);
}

TEST_F(CacheSizeQuery, TheLargestListedCacheWinsWhateverTheOrder) {
    // The largest size comes last here and first in the next case. 0xEC sits in the second byte
    // because in the top byte it would set bit 31 and mark the register empty.
    fakeLeaf2 = {0x43000001u, 0x00000049u, 0, 0x0000EC00u};  // 512 KiB, 4 MiB, 24 MiB
    EXPECT_EQ(query(), 24 * MiB);
    fakeLeaf2 = {0x00490001u, 0x00000043u, 0x00000078u, 0};  // 4 MiB, 512 KiB, 1 MiB
    EXPECT_EQ(query(), 4 * MiB);
}

TEST_F(CacheSizeQuery, RegistersWithBitThirtyOneSetHoldNoDescriptors) {
    // 0x49 (4 MiB) sits in a register marked empty; only 0x43 (512 KiB) counts.
    fakeLeaf2 = {0x00000001u, 0x80004900u, 0x00000043u, 0};
    EXPECT_EQ(query(), 512 * KiB);
    // EAX is subject to the same rule: its count is 1, yet bit 31 hides the 0x49.
    fakeLeaf2 = {0x80490001u, 0, 0, 0};
    EXPECT_EQ(query(), 0u);
    fakeLeaf2 = {0x80000001u, 0x80000049u, 0x80000049u, 0x80000049u};
    EXPECT_EQ(query(), 0u);
    // Three registers are marked, and 0x44 in EDX still counts, so a marked register must not end
    // the walk.
    fakeLeaf2 = {0x80000001u, 0x80000049u, 0x80000049u, 0x00004400u};
    EXPECT_EQ(query(), 1 * MiB);
}

TEST_F(CacheSizeQuery, LeafTwoMustReportExactlyOneIteration) {
    for (uint32_t count : {0u, 2u, 0xFFu}) {
        // EAX and EBX both hold 0x49, worth 4 MiB, so only the count can make the result zero.
        fakeLeaf2 = {0x00490000u | count, 0x49494949u, 0, 0};
        EXPECT_EQ(query(), 0u) << "count " << count;
    }
    fakeLeaf2 = {0x00490001u, 0, 0, 0};
    EXPECT_EQ(query(), 4 * MiB);
}

TEST_F(CacheSizeQuery, OnlyTheBuildsVendorMatches) {
    // Leaf 2 offers 4 MiB throughout, so each zero below is due to the vendor comparison.
    fakeLeaf2 = {0x00490001u, 0, 0, 0};
    EXPECT_EQ(query(kVendor), 4 * MiB);
    EXPECT_EQ(query("TestVendorIx"), 0u);
    EXPECT_EQ(query("TestVendorI"), 0u);    // too short
    EXPECT_EQ(query("TestVendorIdX"), 0u);  // too long
    EXPECT_EQ(query(""), 0u);
    // Now the processor's name changes while the expected one stays.
    fakeLeaf0 = leaf0For("OtherVendor!");
    EXPECT_EQ(query(kVendor), 0u);
}

TEST(CacheSizeThresholds, CopyBypassesAboveHalfTheCacheFillFromTheWholeCache) {
    struct Case {
        size_t remaining;
        uint32_t cache;
        bool copy, fill;
    };
    // Copy needs strictly more than half the cache, fill at least all of it. With 4 MiB, copy
    // switches at 2 MiB + 1 and fill at exactly 4 MiB. A cache size of 0 means unknown and turns
    // both off, even for 64 MiB.
    const Case cases[] = {
        {2 * MiB, 4 * MiB, false, false},     {2 * MiB + 1, 4 * MiB, true, false},
        {4 * MiB - 1, 4 * MiB, true, false},  {4 * MiB, 4 * MiB, true, true},
        {64 * MiB, 0, false, false},          {256 * KiB + 1, 512 * KiB, true, false},
        {512 * KiB, 512 * KiB, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zun::copyBypassesCache(c.remaining, c.cache), c.copy) << c.remaining << " of " << c.cache;
        EXPECT_EQ(zun::fillBypassesCache(c.remaining, c.cache), c.fill) << c.remaining << " of " << c.cache;
    }
}

TEST(CacheSizeOnThisProcessor, GivesNoSizeOrAListedOne) {
    const uint32_t size = zun::cacheSize();
    // A build with an empty vendor name must report no size on any processor.
    if (ZUNCH_CACHE_VENDOR[0] == 0) {
        EXPECT_EQ(size, 0u);
    }
    bool listed = size == 0;
    // The real processor isn't known here, so the test accepts 0 or any size in the table, whose
    // second column is unpacked before comparing.
    for (int e = 0; e < zun::cacheSizeEntries; ++e) listed |= zun::cacheSizeOfPacked(zun::cacheSizeTable[e][1]) == size;
    EXPECT_TRUE(listed) << size;
}

}  // namespace
