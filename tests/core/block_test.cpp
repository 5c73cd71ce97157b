// Block copy, move and fill against plain loops: every length up to 300 at
// every source and destination alignment, overlapping moves in both
// directions, the large-block thresholds on both store paths, and the data
// always ending right before an inaccessible page.
#include "core/block.h"
#include "string/byte_slot.h"
#include "support/guarded_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

using zuntest::ByteSlot;
using zuntest::GuardedBuffer;

namespace {

// Synthetic cache sizes that force one store path or the other.
uint32_t noCache() { return 0; }
uint32_t tinyCache() { return 64 * 1024; }  // every large block bypasses

constexpr zun::CacheSizeSource storePaths[] = {noCache, tinyCache};

TEST(BlockPrimitives, RejectNullPointersThenLengthsBelowOne) {
    uint8_t src[4] = {1, 2, 3, 4};
    uint8_t dst[4] = {9, 9, 9, 9};
    struct Case {
        const uint8_t* src;
        uint8_t* dst;
        int len;
        ZunStatus want;
    };
    const Case cases[] = {
        {nullptr, dst, 4, zunStsNullPtr}, {src, nullptr, 4, zunStsNullPtr}, {nullptr, dst, -1, zunStsNullPtr},
        {src, nullptr, 0, zunStsNullPtr}, {src, dst, 0, zunStsBadSize},     {src, dst, -5, zunStsBadSize},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zun::copyBytes(c.src, c.dst, c.len), c.want);
        EXPECT_EQ(zun::moveBytes(c.src, c.dst, c.len), c.want);
        if (c.src) {
            EXPECT_EQ(zun::fillBytes(7, c.dst, c.len), c.want);
        }
        EXPECT_EQ(std::vector<uint8_t>(dst, dst + 4), std::vector<uint8_t>(4, 9));
    }
    EXPECT_EQ(zun::copyBytes(src, dst, 4), zunStsOk);
    EXPECT_EQ(std::vector<uint8_t>(dst, dst + 4), std::vector<uint8_t>(src, src + 4));
}

TEST(BlockPrimitives, CopyAndMoveEveryLengthAtEverySourceAndDestinationAlignment) {
    std::mt19937 rng(11);
    ByteSlot src(512), dst(512);
    for (int len = 0; len <= 300; ++len) {
        const auto data = zuntest::randomBytes(rng, len);
        for (int sa = 0; sa < 16; ++sa) {
            const uint8_t* s = src.place(len, sa, data.data());
            for (int da = 0; da < 16; ++da) {
                for (int op = 0; op < 2; ++op) {
                    uint8_t* d = dst.place(len, da);
                    if (op == 0) zun::copyBytes(s, d, len);
                    else zun::moveBytes(s, d, len);
                    ASSERT_EQ(dst.bytes(), data) << (op ? "move" : "copy") << " len " << len << " src " << sa << " dst " << da;
                    ASSERT_TRUE(dst.untouchedAround()) << (op ? "move" : "copy") << " len " << len << " dst " << da;
                }
            }
        }
    }
}

TEST(BlockPrimitives, FillEveryLengthAtEveryAlignment) {
    ByteSlot dst(512);
    for (int len = 0; len <= 300; ++len)
        for (int da = 0; da < 16; ++da)
            for (uint8_t value : {uint8_t(0x00), uint8_t(0x5C), uint8_t(0xFF)}) {
                uint8_t* d = dst.place(len, da);
                zun::fillBytes(value, d, len);
                ASSERT_EQ(dst.bytes(), std::vector<uint8_t>(len, value)) << "len " << len << " dst " << da;
                ASSERT_TRUE(dst.untouchedAround()) << "len " << len << " dst " << da;
            }
}

// Source and destination inside one buffer that ends at the guard page; the
// later of the two ends exactly at it.
TEST(BlockPrimitives, MoveOverlappingUpAndDownKeepsTheOriginalBytes) {
    std::mt19937 rng(5);
    for (int shift : {1, 7, 16, 100, -1, -7, -16, -100}) {
        const int gap = shift < 0 ? -shift : shift;
        for (int len = 1; len <= 300; ++len) {
            for (int da = 0; da < 16; ++da) {
                GuardedBuffer buf(len + gap + 16);
                uint8_t* base = buf.data() + buf.size() - len - gap;  // the lower range
                // Move the lower range to the requested destination alignment.
                base -= (reinterpret_cast<uintptr_t>(base + (shift > 0 ? shift : 0)) - da) & 15;
                uint8_t* src = shift > 0 ? base : base + gap;
                uint8_t* dst = shift > 0 ? base + gap : base;
                const auto before = zuntest::randomBytes(rng, len + gap);
                std::memcpy(base, before.data(), before.size());
                std::vector<uint8_t> want(before);
                zun::moveBytesScalar(want.data() + (src - base), want.data() + (dst - base), len);
                zun::moveBytes(src, dst, len);
                ASSERT_EQ(std::vector<uint8_t>(base, base + len + gap), want)
                    << "shift " << shift << " len " << len << " dst align " << da;
            }
        }
    }
}

// Lengths around the switch to string instructions, at every source and
// destination alignment, with canaries and a guard page around the data.
TEST(BlockPrimitives, CopyMoveAndFillAroundTheStringInstructionThreshold) {
    std::mt19937 rng(29);
    ByteSlot src(8192), dst(8192);
    const size_t t = zun::repCopyFrom, f = zun::repFillFrom;
    for (size_t len : {t - 65, t - 1, t, t + 1, t + 15, t + 64, t + 100, f - 1, f, f + 1, f + 17, 3 * f + 33}) {
        const auto data = zuntest::randomBytes(rng, len);
        for (int sa = 0; sa < 16; ++sa) {
            const uint8_t* s = src.place(len, sa, data.data());
            for (int da = 0; da < 16; ++da) {
                for (int op = 0; op < 3; ++op) {
                    uint8_t* d = dst.place(len, da);
                    if (op == 0) zun::copyBytes(s, d, int(len));
                    else if (op == 1) zun::moveBytes(s, d, int(len));
                    else zun::fillBytes(0xC7, d, int(len));
                    ASSERT_EQ(dst.bytes(), op < 2 ? data : std::vector<uint8_t>(len, 0xC7))
                        << op << " len " << len << " src " << sa << " dst " << da;
                    ASSERT_TRUE(dst.untouchedAround()) << op << " len " << len << " dst " << da;
                }
            }
        }
    }
}

// Overlapping moves past the threshold and around the sizes between which an
// upward move takes the 64-byte steps, the ranges closer and farther apart
// than 64 bytes.
TEST(BlockPrimitives, LongOverlappingMovesKeepTheOriginalBytes) {
    std::mt19937 rng(31);
    const size_t t = zun::repCopyFrom;
    for (int shift : {1, 8, 63, 64, 65, 1000, -1, -8, -63, -64, -65, -1000}) {
        const size_t gap = size_t(shift < 0 ? -shift : shift);
        for (size_t len : {t - 1, t, t + 1, t + 77, size_t(2048), size_t(2049), 3 * t + 5, size_t(4608), size_t(4609)}) {
            for (int da : {0, 5, 15}) {
                GuardedBuffer buf(len + gap + 16);
                uint8_t* base = buf.data() + buf.size() - len - gap;
                base -= (reinterpret_cast<uintptr_t>(base + (shift > 0 ? shift : 0)) - da) & 15;
                uint8_t* from = shift > 0 ? base : base + gap;
                uint8_t* to = shift > 0 ? base + gap : base;
                const auto before = zuntest::randomBytes(rng, len + gap);
                std::memcpy(base, before.data(), before.size());
                std::vector<uint8_t> want(before);
                zun::moveBytesScalar(want.data() + (from - base), want.data() + (to - base), len);
                zun::moveBytes(from, to, int(len));
                ASSERT_EQ(std::vector<uint8_t>(base, base + len + gap), want)
                    << "shift " << shift << " len " << len << " dst align " << da;
            }
        }
    }
}

// The string copy starts at the destination's next 64-byte boundary: every
// destination offset within a 64-byte line, for copies, moves of ranges apart
// and moves down over their own source by less than, exactly and more than
// the 64 bytes stored around it. The later range ends at the guard page.
TEST(BlockPrimitives, StringCopyFromEveryDestinationOffsetInALine) {
    std::mt19937 rng(37);
    const size_t t = zun::repCopyFrom;
    for (size_t len : {t + 1, t + 63, t + 64, 3 * t + 17}) {
        for (int shift : {0, 1, 8, 63, 64, 65, 200}) {  // 0: apart
            GuardedBuffer buf(2 * len + 256);
            for (int da = 0; da < 64; ++da) {
                uint8_t* end = buf.data() + buf.size();
                uint8_t* from = end - len;
                uint8_t* to = shift ? from - shift : buf.data() + 64;
                to -= (reinterpret_cast<uintptr_t>(to) - uintptr_t(da)) & 63;  // to is da modulo 64
                if (shift) from = to + shift;
                const auto before = zuntest::randomBytes(rng, buf.size());
                for (int op = 0; op < (shift ? 1 : 2); ++op) {
                    std::memcpy(buf.data(), before.data(), before.size());
                    std::vector<uint8_t> want(before);
                    zun::moveBytesScalar(want.data() + (from - buf.data()), want.data() + (to - buf.data()), len);
                    if (op == 0) zun::moveBytes(from, to, int(len));
                    else zun::copyBytes(from, to, int(len));
                    ASSERT_EQ(std::vector<uint8_t>(buf.data(), end), want)
                        << (op ? "copy" : "move") << " len " << len << " shift " << shift << " dst " << da;
                }
            }
        }
    }
}

// Copies and moves of ranges apart whose destination lies just above the
// source modulo 4 KiB run their vector steps downward: distances on both
// sides of that window, lengths around the step sizes up to the string copy,
// every destination offset within a 64-byte line, the destination ending at
// the guard page and canaries in front of it.
TEST(BlockPrimitives, CopiesWithTheDestinationJustAboveTheSourceModuloAPage) {
    std::mt19937 rng(41);
    const size_t page = 4096, t = zun::repCopyFrom;
    const size_t lengths[] = {65, 127, 128, 129, 130, 143, 144, 191, 192, 193, 255, 256, 257, 300, 511, 512, 700, t - 1, t, t + 1};
    for (size_t above : {size_t(1), size_t(8), size_t(15), size_t(16), size_t(17), size_t(64), size_t(100), size_t(255),
                         size_t(256), size_t(257), page - 1, size_t(0)}) {
        for (size_t len : lengths) {
            GuardedBuffer buf(2 * page + len + 128);
            const auto data = zuntest::randomBytes(rng, len);
            for (int da = 0; da < 64; ++da) {
                uint8_t* end = buf.data() + buf.size();
                uint8_t* dst = end - len;
                dst -= (reinterpret_cast<uintptr_t>(dst) - uintptr_t(da)) & 63;  // dst is da modulo 64
                uint8_t* src = dst - page - above;  // apart: at least a page below
                const size_t slack = size_t(end - (dst + len));
                for (int op = 0; op < 2; ++op) {
                    std::memset(buf.data(), 0x5C, buf.size());
                    std::memcpy(src, data.data(), len);
                    if (op == 0) zun::copyBytes(src, dst, int(len));
                    else zun::moveBytes(src, dst, int(len));
                    ASSERT_EQ(std::memcmp(dst, data.data(), len), 0)
                        << (op ? "move" : "copy") << " len " << len << " above " << above << " dst " << da;
                    for (uint8_t* p = src + len; p < dst; ++p)
                        ASSERT_EQ(*p, 0x5C) << "written before the destination, len " << len << " above " << above;
                    for (size_t k = 0; k < slack; ++k) ASSERT_EQ(dst[len + k], 0x5C) << "written after the destination";
                }
            }
        }
    }
}

TEST(BlockPrimitives, MoveOntoItselfLeavesTheBytes) {
    std::mt19937 rng(9);
    auto data = zuntest::randomBytes(rng, 300);
    const auto before = data;
    for (int len = 1; len <= 300; ++len) zun::moveBytes(data.data(), data.data(), len);
    EXPECT_EQ(data, before);
}

// Lengths around the 128-byte step, the 128 KiB copy threshold and the
// 512 KiB fill threshold, on both store paths, at a few alignments, ending at
// the guard page.
TEST(BlockPrimitives, LargeBlocksAroundTheStreamingThresholdsOnBothStorePaths) {
    std::mt19937 rng(17);
    const size_t lengths[] = {131072 - 1, 131072, 131072 + 1, 131072 + 15, 131072 + 16 + 127, 131072 + 200,
                              524288 - 1, 524288, 524288 + 1, 524288 + 15, 524288 + 16 + 63};
    for (size_t len : lengths) {
        const auto data = zuntest::randomBytes(rng, len);
        GuardedBuffer src(len + 15), dst(len + 15);
        for (int sa : {0, 3}) {
            for (int da : {0, 9, 15}) {
                uint8_t* s = src.data() + src.size() - len - sa;
                std::memcpy(s, data.data(), len);
                uint8_t* d = dst.data() + dst.size() - len - da;
                for (zun::CacheSizeSource path : storePaths) {
                    std::memset(dst.data(), 0, dst.size());
                    zun::copyKernel(s, d, len, path);
                    ASSERT_EQ(std::memcmp(d, data.data(), len), 0) << "copy len " << len << " src " << sa << " dst " << da;
                    zun::moveKernel(s, d, len);
                    ASSERT_EQ(std::memcmp(d, data.data(), len), 0) << "move len " << len;
                    zun::fillKernel(0x3C, d, len, path);
                    ASSERT_EQ(std::vector<uint8_t>(d, d + len), std::vector<uint8_t>(len, 0x3C)) << "fill len " << len << " dst " << da;
                    for (uint8_t* p = dst.data(); p < d; ++p) ASSERT_EQ(*p, 0) << "written before the destination";
                }
            }
        }
    }
}

TEST(BlockPrimitives, OneMebibyteGivesTheSameBytesOnBothStorePaths) {
    const size_t len = 1 << 20;
    std::mt19937 rng(23);
    const auto data = zuntest::randomBytes(rng, len);
    std::vector<std::vector<uint8_t>> copies, fills;
    for (zun::CacheSizeSource path : storePaths) {
        std::vector<uint8_t> out(len + 1, 0);
        zun::copyKernel(data.data(), out.data() + 1, len, path);
        copies.emplace_back(out.begin() + 1, out.end());
        zun::fillKernel(0xA7, out.data() + 1, len, path);
        fills.emplace_back(out.begin() + 1, out.end());
        EXPECT_EQ(out[0], 0);
    }
    EXPECT_EQ(copies[0], data);
    EXPECT_EQ(copies[1], data);
    EXPECT_EQ(fills[0], std::vector<uint8_t>(len, 0xA7));
    EXPECT_EQ(fills[1], fills[0]);
}

}  // namespace
