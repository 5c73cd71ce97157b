// Byte-set search, forward and backward.
#include "string/find_any.h"
#include "byte_slot.h"

#include <gtest/gtest.h>
#include <zunch.h>

#include <algorithm>
#include <climits>
#include <random>
#include <string>
#include <vector>

using zuntest::ByteSlot;

namespace {

using FindAnyFn = ZunStatus (*)(const uint8_t*, int, const uint8_t*, int, int*);

int find(FindAnyFn f, const std::string& src, const std::string& set) {
    static const uint8_t empty = 0;
    auto p = [](const std::string& s) { return s.empty() ? &empty : reinterpret_cast<const uint8_t*>(s.data()); };
    int index = INT_MIN;
    EXPECT_EQ(f(p(src), int(src.size()), p(set), int(set.size()), &index), zunStsOk);
    return index;
}

TEST(FindAny, FirstAndLastMemberOfTheSet) {
    EXPECT_EQ(find(zunsFindCAny_8u, "hello world", "ow"), 4);
    EXPECT_EQ(find(zunsFindRevCAny_8u, "hello world", "ow"), 7);
    EXPECT_EQ(find(zunsFindCAny_8u, "hello world", "oooooooooooooooooooo"), 4);
    EXPECT_EQ(find(zunsFindRevCAny_8u, "hello world", "oooooooooooooooooooo"), 7);
    std::string hundred(100, '.');
    hundred[3] = 'x';
    hundred[90] = 'y';
    EXPECT_EQ(find(zunsFindCAny_8u, hundred, "yx"), 3);
    EXPECT_EQ(find(zunsFindRevCAny_8u, hundred, "yx"), 90);
}

TEST(FindAny, EmptySourceOrSetFindsNothing) {
    for (FindAnyFn f : {zunsFindCAny_8u, zunsFindRevCAny_8u}) {
        EXPECT_EQ(find(f, "abc", ""), -1);
        EXPECT_EQ(find(f, "", "abc"), -1);
        EXPECT_EQ(find(f, std::string(40, 'a'), "bcd"), -1);
        EXPECT_EQ(find(f, std::string(40, 'a'), std::string(20, 'b')), -1);
    }
}

// Sets of 0 to 140 bytes (with repeats once they outgrow their alphabet),
// sources of 0 to 300 bytes with members planted at the first, the last and a
// middle position or at random, at every source alignment.
TEST(FindAny, AllMethodsAgreeWithTheDoubleLoop) {
    ByteSlot src, set;
    std::mt19937 rng(3);
    for (int setLen = 0; setLen <= 140; ++setLen) {
        // Members are drawn from 0x80..0xFF, other bytes from 0x00..0x7F.
        auto members = zuntest::randomBytes(rng, setLen, 0x80, 0xFF);
        for (int len = 0; len <= 300; ++len) {
            auto data = zuntest::randomBytes(rng, len, 0x00, 0x7F);
            if (setLen > 0 && len > 0) {
                switch (rng() % 4) {
                case 0: data[0] = members[rng() % setLen]; break;
                case 1: data[len - 1] = members[rng() % setLen]; break;
                case 2: data[len / 2] = members[rng() % setLen]; break;
                default:
                    for (int k = 0; k < 3; ++k) data[rng() % len] = members[rng() % setLen];
                }
            }
            const int want = zun::findAnyScalar(data.data(), len, members.data(), setLen);
            const int wantRev = zun::findAnyRevScalar(data.data(), len, members.data(), setLen);
            const int alignments = (setLen <= 12 || setLen % 16 == 0) ? 16 : 1;
            for (int a = 0; a < alignments; ++a) {
                const int align = alignments == 16 ? a : (len + setLen) % 16;
                const uint8_t* ps = src.place(len, align, data.data());
                const uint8_t* pa = set.place(setLen, (align + 5) % 16, members.data());
                int index = INT_MIN;
                ASSERT_EQ(zunsFindCAny_8u(ps, len, pa, setLen, &index), zunStsOk);
                ASSERT_EQ(index, want) << "set " << setLen << " len " << len << " align " << align;
                index = INT_MIN;
                ASSERT_EQ(zunsFindRevCAny_8u(ps, len, pa, setLen, &index), zunStsOk);
                ASSERT_EQ(index, wantRev) << "set " << setLen << " len " << len << " align " << align;
            }
        }
    }
}

// The one member at the first, the last and the middle byte of sources around
// the block size, for set sizes across the vector and table methods.
TEST(FindAny, SingleMemberIsFoundFromBothEnds) {
    for (int len : {15, 16, 17, 31, 32, 33, 47, 48, 63, 64, 65}) {
        for (int setLen = 1; setLen <= 12; ++setLen) {
            std::string set;
            for (int k = 0; k < setLen; ++k) set += char('A' + k);
            for (int pos : {0, len / 2, len - 1}) {
                std::string src(len, '.');
                src[pos] = set[setLen - 1 - pos % setLen];
                EXPECT_EQ(find(zunsFindCAny_8u, src, set), pos) << len << " " << setLen;
                EXPECT_EQ(find(zunsFindRevCAny_8u, src, set), pos) << len << " " << setLen;
            }
        }
    }
}

using zun::FindAnyMethod;
constexpr FindAnyMethod kMethods[] = {FindAnyMethod::Broadcast, FindAnyMethod::Slots, FindAnyMethod::Nibbles,
                                      FindAnyMethod::FlagTable};

const char* nameOf(FindAnyMethod m) {
    switch (m) {
    case FindAnyMethod::Broadcast: return "broadcast";
    case FindAnyMethod::Slots: return "slots";
    case FindAnyMethod::Nibbles: return "nibbles";
    case FindAnyMethod::FlagTable: return "flag table";
    }
    return "?";
}

// Sets that steer the nibble tables into each of their forms: high nibbles
// in distinct buckets (ASCII, upper half only), or sharing one (h and h + 8
// both present), and the edges of the byte range.
std::vector<std::vector<uint8_t>> setsOfEveryShape(std::mt19937& rng) {
    std::vector<std::vector<uint8_t>> sets = {
        // broadcast sizes
        {0x41}, {0x00, 0xFF}, {0x7F, 0x80, 0x00}, {'a', 'b', 'c', 'd'},
        // ASCII
        zuntest::bytesOf("ZQX@#%$&[]"), zuntest::bytesOf("aeiouAEIOU0123456789,.;:!?"),
        // upper half only
        {0x80, 0x9F, 0xC3, 0xE2, 0xF0, 0xFF},
        // 0x2_ and 0xA_ share a bucket
        {0x21, 0xA1, 0x30},
        // eight high nibbles, some sharing buckets
        {0x05, 0x85, 0x1A, 0x9B, 0x2C, 0x3D, 0xE0, 0x6F, 0x61, 0x0E},
        // the corners
        {0x00, 0x80, 0x0F, 0x8F, 0x70, 0xF0, 0x7F, 0xFF},
        // one byte per low nibble: both halves, ASCII only, repeats, 0x00 beside
        // the filler of the empty lanes
        {0x80, 0x91, 0xA2, 0x03, 0xF4, 0x65, 0xE6, 0x17, 0xC8, 0x09, 0xBA, 0x2B, 0xDC, 0x4D, 0x7E, 0xFF},
        zuntest::bytesOf("ZQX@#%$&["), {'x', 'x', 'y', 'x', 'y'}, {0x00, 0x11, 0x22, 0x33}, {0x01, 0x10, 0x03, 0x02, 0x7F},
        // two bytes share a low nibble, seen by the slots only after the first
        {0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F, 0x51},
        // low nibbles collide; different high nibbles, then different folds
        // b ^ b >> 4 and b ^ b >> 2 (the first index that separates them)
        {0x03, 0x13, 0x23, 0x33, 0x43, 0x53, 0x63, 0x73, 0x83, 0x93, 0xA3, 0xB3, 0xC3, 0xD3, 0xE3, 0xF3},
        {0xDE, 0xC3, 0x33, 0x36, 0x71, 0x43, 0x79, 0x10, 0x19, 0xB9},
        {0x00, 0x05, 0x0A, 0x0F, 0x10, 0x15, 0x1A, 0x1F},
        // different low nibbles, the one byte above 0x7F after the first eight
        {0x01, 0x12, 0x23, 0x34, 0x45, 0x56, 0x67, 0x78, 0x89},
    };
    for (int size : {5, 7, 9, 11, 12, 13, 15, 16, 17, 40, 100, 128, 200, 255}) sets.push_back(zuntest::randomBytes(rng, size, 0, 255));
    std::vector<uint8_t> all(256);
    for (int b = 0; b < 256; ++b) all[b] = uint8_t(b);
    sets.push_back(all);
    return sets;
}

// Every method, and the library's choice, against the double loop at every source length from 0 to 320
// and some longer ones, at every alignment, source and set placed right before an inaccessible
// page with canaries around them, members planted at random or not at all.
TEST(FindAny, EveryMethodAgreesWithTheReferenceAtEveryLengthAndAlignment) {
    ByteSlot src(4096), set(512);
    std::mt19937 rng(41);
    for (const auto& members : setsOfEveryShape(rng)) {
        const int setLen = int(members.size());
        bool isMember[256] = {};
        for (uint8_t b : members) isMember[b] = true;
        std::vector<uint8_t> outside;
        for (int b = 0; b < 256; ++b)
            if (!isMember[b]) outside.push_back(uint8_t(b));
        std::vector<int> lengths;
        for (int len = 0; len <= 320; ++len) lengths.push_back(len);
        for (int len : {511, 512, 513, 777, 1024, 2000}) lengths.push_back(len);  // long-source forms
        for (int len : lengths) {
            std::vector<uint8_t> data(size_t(len), 0);
            for (auto& b : data) b = outside.empty() ? members[0] : outside[rng() % outside.size()];
            const int planted = len == 0 ? 0 : int(rng() % 4);  // 0: none, else 1 to 3 members
            for (int k = 0; k < planted; ++k) data[rng() % len] = members[rng() % setLen];
            const int want = zun::findAnyScalar(data.data(), len, members.data(), setLen);
            const int wantRev = zun::findAnyRevScalar(data.data(), len, members.data(), setLen);
            for (int align = 0; align < 16; ++align) {
                const uint8_t* ps = src.place(size_t(len), size_t(align), data.data());
                const uint8_t* pa = set.place(size_t(setLen), size_t(align * 7 % 16), members.data());
                for (FindAnyMethod m : kMethods) {
                    ASSERT_EQ(zun::findAnyBy(m, ps, len, pa, setLen), want)
                        << nameOf(m) << " set " << setLen << " len " << len << " align " << align;
                    ASSERT_EQ(zun::findAnyRevBy(m, ps, len, pa, setLen), wantRev)
                        << nameOf(m) << " backward, set " << setLen << " len " << len << " align " << align;
                }
                ASSERT_EQ(zun::findAny(ps, len, pa, setLen), want) << "set " << setLen << " len " << len << " align " << align;
                ASSERT_EQ(zun::findAnyRev(ps, len, pa, setLen), wantRev)
                    << "backward, set " << setLen << " len " << len << " align " << align;
            }
        }
    }
}

// Each of the 256 byte values alone in a block is a member exactly when the
// set holds it, for sets whose high nibbles do and do not share buckets, with
// tables built set byte by set byte (below 128) and from a membership map.
TEST(FindAny, NibbleTablesAreExactForEveryByteValue) {
    std::mt19937 rng(43);
    for (int round = 0; round < 60; ++round) {
        const int size = round % 2 ? 128 + int(rng() % 128) : 5 + int(rng() % 120);
        auto members = zuntest::randomBytes(rng, size, 0, 255);
        if (round % 3 == 0)  // upper half only: never two nibbles in one bucket
            for (auto& b : members) b |= 0x80;
        bool isMember[256] = {};
        for (uint8_t b : members) isMember[b] = true;
        for (int len : {40, 1000}) {  // short and long-source table forms
            for (int v = 0; v < 256; ++v) {
                const std::vector<uint8_t> block(static_cast<size_t>(len), static_cast<uint8_t>(v));
                const int want = isMember[v] ? 0 : -1;
                const int wantRev = isMember[v] ? len - 1 : -1;
                const int setLen = int(members.size());
                ASSERT_EQ(zun::findAnyBy(FindAnyMethod::Nibbles, block.data(), len, members.data(), setLen), want)
                    << "value " << v << " round " << round << " len " << len;
                ASSERT_EQ(zun::findAnyRevBy(FindAnyMethod::Nibbles, block.data(), len, members.data(), setLen), wantRev)
                    << "value " << v << " round " << round << " len " << len;
            }
        }
    }
}

// The same for the slots, with sets of 1 to 16 different bytes whose low
// nibbles differ, some repeated, above 0x7F or not.
TEST(FindAny, SlotsAreExactForEveryByteValue) {
    std::mt19937 rng(47);
    for (int round = 0; round < 60; ++round) {
        std::vector<uint8_t> nibbles(16);
        for (int l = 0; l < 16; ++l) nibbles[l] = uint8_t(l);
        std::shuffle(nibbles.begin(), nibbles.end(), rng);
        const int distinct = 1 + int(rng() % 16);
        const uint8_t highMask = round % 2 ? 0x70 : 0xF0;  // ASCII only, or any
        std::vector<uint8_t> members;
        for (int k = 0; k < distinct; ++k) members.push_back(uint8_t((rng() & highMask) | nibbles[k]));
        while (members.size() < 24 && rng() % 3 == 0) members.push_back(members[rng() % members.size()]);
        std::shuffle(members.begin(), members.end(), rng);
        bool isMember[256] = {};
        for (uint8_t b : members) isMember[b] = true;
        const int setLen = int(members.size());
        for (int len : {64, 1000}) {
            for (int v = 0; v < 256; ++v) {
                const std::vector<uint8_t> block(static_cast<size_t>(len), static_cast<uint8_t>(v));
                ASSERT_EQ(zun::findAnyBy(FindAnyMethod::Slots, block.data(), len, members.data(), setLen),
                          isMember[v] ? 0 : -1) << "value " << v << " round " << round;
                ASSERT_EQ(zun::findAnyRevBy(FindAnyMethod::Slots, block.data(), len, members.data(), setLen),
                          isMember[v] ? len - 1 : -1) << "value " << v << " round " << round;
            }
        }
    }
}

// The 4-bit indices the hashed slots may use, in the order they are tried.
uint8_t slotIndexOf(int hash, uint8_t b) {
    switch (hash) {
    case 0: return b & 15;
    case 1: return b >> 4;
    case 2: return (b ^ (b >> 4)) & 15;
    default: return (b ^ (b >> 2)) & 15;
    }
}
bool separates(int hash, const std::vector<uint8_t>& set) {
    unsigned seen = 0;
    for (uint8_t b : set) {
        const unsigned bit = 1u << slotIndexOf(hash, b);
        if (seen & bit) return false;
        seen |= bit;
    }
    return true;
}

// Sets of different bytes drawn so that each index in turn is the
// first that separates them (and sets no index separates): every byte value
// is a member exactly when the set holds it, searched by the hashed slots
// alone and by the library's choice for long sources.
TEST(FindAny, HashedSlotsAreExactForEveryByteValue) {
    std::mt19937 rng(53);
    for (int hash = 0; hash <= 4; ++hash) {
        for (int round = 0; round < 24; ++round) {
            std::vector<uint8_t> members;
            // Random sets of more than ten different bytes rarely have
            // different indices; the fixed sets of every shape include 16.
            const int size = hash == 4 ? 3 + int(rng() % 14) : hash == 0 ? 1 + int(rng() % 10) : hash == 1 ? 2 + int(rng() % 9) : 3 + int(rng() % 8);
            for (int tries = 0;; ++tries) {
                ASSERT_LT(tries, 1000000) << "no set for hash " << hash;
                members.clear();
                bool have[256] = {};
                while (int(members.size()) < size) {
                    const uint8_t b = uint8_t(rng());
                    if (!have[b]) members.push_back(b), have[b] = true;
                }
                int first = 4;
                for (int h = 3; h >= 0; --h)
                    if (separates(h, members)) first = h;
                if (first == hash) break;
            }
            bool isMember[256] = {};
            for (uint8_t b : members) isMember[b] = true;
            if (round % 4 == 3 && members.size() < 16) members.push_back(members[rng() % members.size()]);  // a repeat
            const int setLen = int(members.size());
            for (int len : {16, 100, 600}) {
                for (int v = 0; v < 256; ++v) {
                    std::vector<uint8_t> block(static_cast<size_t>(len), uint8_t(v));
                    const int want = isMember[v] ? 0 : -1, wantRev = isMember[v] ? len - 1 : -1;
                    ASSERT_EQ(zun::findAnyBy(FindAnyMethod::Slots, block.data(), len, members.data(), setLen), want)
                        << "value " << v << " hash " << hash << " round " << round;
                    ASSERT_EQ(zun::findAnyRevBy(FindAnyMethod::Slots, block.data(), len, members.data(), setLen), wantRev)
                        << "value " << v << " hash " << hash << " round " << round;
                    ASSERT_EQ(zun::findAny(block.data(), len, members.data(), setLen), want) << "value " << v;
                    ASSERT_EQ(zun::findAnyRev(block.data(), len, members.data(), setLen), wantRev) << "value " << v;
                    // A member amid non-members, at each position of a block.
                    if (isMember[v] && len == 100) {
                        const uint8_t other = [&] { for (int c = 0;; ++c) if (!isMember[c]) return uint8_t(c); }();
                        block.assign(size_t(len), other);
                        const int at = int(rng() % len);
                        block[size_t(at)] = uint8_t(v);
                        ASSERT_EQ(zun::findAnyBy(FindAnyMethod::Slots, block.data(), len, members.data(), setLen), at);
                        ASSERT_EQ(zun::findAnyRevBy(FindAnyMethod::Slots, block.data(), len, members.data(), setLen), at);
                    }
                }
            }
        }
    }
}

TEST(FindAny, ArgumentFaultsLeaveTheIndexAlone) {
    const uint8_t s[4] = {1, 2, 3, 4};
    for (FindAnyFn f : {zunsFindCAny_8u, zunsFindRevCAny_8u}) {
        struct Case {
            const uint8_t* src;
            int srcLen;
            const uint8_t* set;
            int setLen;
            bool nullIndex;
            ZunStatus want;
        } cases[] = {
            {nullptr, 4, s, 2, false, zunStsNullPtr}, {s, 4, nullptr, 2, false, zunStsNullPtr},
            {s, 4, s, 2, true, zunStsNullPtr},        {nullptr, -1, s, -1, false, zunStsNullPtr},
            {s, -1, s, 2, true, zunStsNullPtr},       {s, -1, s, 2, false, zunStsBadLength},
            {s, 4, s, -1, false, zunStsBadLength},    {s, 0, nullptr, 0, false, zunStsNullPtr},
        };
        for (const auto& c : cases) {
            int index = 777;
            EXPECT_EQ(f(c.src, c.srcLen, c.set, c.setLen, c.nullIndex ? nullptr : &index), c.want);
            EXPECT_EQ(index, 777);
        }
    }
}

}  // namespace
