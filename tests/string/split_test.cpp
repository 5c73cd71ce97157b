// Splitting at a delimiter into caller-sized destinations.
#include "byte_slot.h"

#include <gtest/gtest.h>
#include <zunch.h>

#include <climits>
#include <memory>
#include <string>

using zuntest::ByteSlot;

namespace {

// Snapshot of one call, filled by split() and compared field by field in the tests. lens is the
// array handed in as capacities and read back afterwards, so an entry holds a piece length where a
// piece fitted and the old capacity where it was cut or its destination was not reached.
struct Split {
    ZunStatus status;
    int numDst;
    std::vector<int> lens;
    std::vector<std::string> dsts;  // whole buffers, '#' where nothing was written
};

// Splits into destinations of the given capacities (each buffer is its
// capacity plus two spare bytes, so that writing past the capacity shows).
Split split(const std::string& src, char delim, std::vector<int> caps) {
    // Each buffer is two bytes longer than its capacity, and a negative capacity counts as zero
    // here, so even then the string has a valid size.
    std::vector<std::string> bufs;
    std::vector<uint8_t*> ptrs;
    for (int c : caps) bufs.emplace_back(std::max(c, 0) + 2, '#');
    // The pointers are taken only once bufs has its final size. Growing the vector moves the
    // strings, and short ones keep their characters inside the object, so earlier pointers would
    // dangle.
    for (auto& b : bufs) ptrs.push_back(reinterpret_cast<uint8_t*>(b.data()));
    static const uint8_t empty = 0;
    // Goes in as the number of destinations and comes back as the number of pieces written.
    int num = int(caps.size());
    // caps is this function's own copy, so the call can overwrite it with lengths without touching
    // the caller's vector.
    ZunStatus st = zunsSplitC_8u_D2L(src.empty() ? &empty : reinterpret_cast<const uint8_t*>(src.data()),
                                     int(src.size()), uint8_t(delim), ptrs.data(), caps.data(), &num);
    return {st, num, caps, bufs};
}

TEST(Split, PiecesGoToTheDestinationsInOrder) {
    auto r = split("one,two,three", ',', {8, 8, 8});
    EXPECT_EQ(r.status, zunStsOk);
    EXPECT_EQ(r.numDst, 3);
    EXPECT_EQ(r.lens, (std::vector<int>{3, 3, 5}));
    EXPECT_EQ(r.dsts, (std::vector<std::string>{"one#######", "two#######", "three#####"}));
}

TEST(Split, DelimitersAtTheStartOrInARowGiveEmptyPiecesButNotAtTheEnd) {
    auto r = split(",a,,b", ',', {4, 4, 4, 4, 4});
    EXPECT_EQ(r.status, zunStsOk);
    EXPECT_EQ(r.numDst, 4);
    // The four pieces are empty, "a", empty and "b". The trailing 4 is the fifth destination's
    // capacity, left alone because no piece reached it.
    EXPECT_EQ(r.lens, (std::vector<int>{0, 1, 0, 1, 4}));
    r = split("a,b,", ',', {4, 4, 4});
    EXPECT_EQ(r.status, zunStsOk);
    EXPECT_EQ(r.numDst, 2);
    // The delimiter after "b" is the last source byte, so nothing remains to start a third piece
    // and the third entry keeps its 4.
    EXPECT_EQ(r.lens, (std::vector<int>{1, 1, 4}));
    r = split(",", ',', {4, 4});
    EXPECT_EQ(r.status, zunStsOk);
    EXPECT_EQ(r.numDst, 1);
    EXPECT_EQ(r.lens, (std::vector<int>{0, 4}));
    r = split("", ',', {4});
    EXPECT_EQ(r.status, zunStsOk);
    EXPECT_EQ(r.numDst, 0);
    // Capacity 4 plus the two spare bytes gives six untouched '#'.
    EXPECT_EQ(r.dsts[0], "######");
}

// 27: a piece was cut to its buffer (its capacity stays); 26: destinations
// ran out with source left, which outranks a cut piece.
TEST(Split, WarningsAndTheirPrecedence) {
    struct Case {
        const char* src;
        std::vector<int> caps;
        ZunStatus want;
        int numDst;
        std::vector<int> lens;
        std::vector<std::string> dsts;
    } cases[] = {
        {"one,two,three", {8, 2, 8}, zunStsPieceTooLong, 3, {3, 2, 5}, {"one#######", "tw##", "three#####"}},
        {"one,two,three", {8, 8}, zunStsTooManyPieces, 2, {3, 3}, {"one#######", "two#######"}},
        {"one,two,three", {8, 2}, zunStsTooManyPieces, 2, {3, 2}, {"one#######", "tw##"}},
        {"one,two,three", {0, 8, 3}, zunStsPieceTooLong, 3, {0, 3, 3}, {"##", "two#######", "thr##"}},
        {"one,two", {8, 8}, zunStsOk, 2, {3, 3}, {"one#######", "two#######"}},
        {"one,two,", {8, 8}, zunStsOk, 2, {3, 3}, {"one#######", "two#######"}},
        {"one,two,,", {8, 8}, zunStsTooManyPieces, 2, {3, 3}, {"one#######", "two#######"}},
        {"onetwothree", {4}, zunStsPieceTooLong, 1, {4}, {"onet##"}},
    };
    for (const auto& c : cases) {
        auto r = split(c.src, ',', c.caps);
        EXPECT_EQ(r.status, c.want) << c.src;
        EXPECT_EQ(r.numDst, c.numDst) << c.src;
        EXPECT_EQ(r.lens, c.lens) << c.src;
        EXPECT_EQ(r.dsts, c.dsts) << c.src;
    }
}

// A bad destination is reported when it is reached: the pieces before it
// are written with their lengths, *pNumDst keeps its value. Destinations
// beyond the last piece are never looked at.
TEST(Split, BadDestinationStopsAfterTheEarlierPieces) {
    const std::string src = "ab,cd,ef";
    // Puts the fault at each destination in turn, once as a null pointer and once as a negative
    // length.
    for (int bad = 0; bad < 3; ++bad)
        for (bool nullPtr : {true, false}) {
            std::string bufs[3] = {"####", "####", "####"};
            uint8_t* ptrs[3] = {reinterpret_cast<uint8_t*>(bufs[0].data()), reinterpret_cast<uint8_t*>(bufs[1].data()),
                                reinterpret_cast<uint8_t*>(bufs[2].data())};
            int lens[3] = {4, 4, 4};
            if (nullPtr)
                ptrs[bad] = nullptr;
            else
                lens[bad] = -1;
            int num = 3;
            EXPECT_EQ(zunsSplitC_8u_D2L(reinterpret_cast<const uint8_t*>(src.data()), int(src.size()), ',', ptrs, lens,
                                        &num),
                      nullPtr ? zunStsNullPtr : zunStsBadLength);
            EXPECT_EQ(num, 3);
            for (int k = 0; k < 3; ++k) {
                if (k < bad) {
                    EXPECT_EQ(lens[k], 2);
                    // Every piece is two letters plus a delimiter, so piece k starts at 3 * k: k =
                    // 1 gives "cd".
                    EXPECT_EQ(bufs[k], src.substr(3 * k, 2) + "##");
                } else {
                    EXPECT_EQ(lens[k], k == bad && !nullPtr ? -1 : 4);
                    EXPECT_EQ(bufs[k], "####");
                }
            }
        }
    uint8_t buf[4];
    uint8_t* ptrs[3] = {buf, nullptr, nullptr};
    int lens[3] = {4, -1, -1};
    int num = 3;
    // "abc" holds no delimiter, so it fills one destination and the call succeeds despite the null
    // pointers and negative lengths behind it.
    EXPECT_EQ(zunsSplitC_8u_D2L(reinterpret_cast<const uint8_t*>("abc"), 3, ',', ptrs, lens, &num), zunStsOk);
    EXPECT_EQ(num, 1);
}

TEST(Split, ArgumentFaultsWriteNothing) {
    const uint8_t src[3] = {'a', ',', 'b'};
    uint8_t buf[4] = {7, 7, 7, 7};
    uint8_t* ptrs[1] = {buf};
    struct Case {
        const uint8_t* s;
        int sLen;
        bool nullArr, nullLens, nullNum;
        int num;
        // Rows with several faults fix the order of the checks: a null pointer wins over a
        // negative source length, which wins over a bad destination count. The last row shows that
        // an empty source does not excuse a bad count.
        ZunStatus want;
    } cases[] = {
        {nullptr, 3, false, false, false, 1, zunStsNullPtr}, {src, 3, true, false, false, 1, zunStsNullPtr},
        {src, 3, false, true, false, 1, zunStsNullPtr},      {src, 3, false, false, true, 1, zunStsNullPtr},
        {nullptr, -1, false, false, false, 0, zunStsNullPtr}, {src, -1, false, false, false, 0, zunStsBadLength},
        {src, 3, false, false, false, 0, zunStsBadSize},     {src, 0, false, false, false, -5, zunStsBadSize},
    };
    for (const auto& c : cases) {
        int lens[1] = {4};
        int num = c.num;
        EXPECT_EQ(zunsSplitC_8u_D2L(c.s, c.sLen, ',', c.nullArr ? nullptr : ptrs, c.nullLens ? nullptr : lens,
                                    c.nullNum ? nullptr : &num),
                  c.want);
        EXPECT_EQ(num, c.num);
        EXPECT_EQ(lens[0], 4);
        for (uint8_t b : buf) EXPECT_EQ(b, 7);
    }
}

// Random sources against the plain rule, with the source ending at the guard
// page and destinations whose surroundings are checked.
TEST(Split, AgreesWithThePlainRule) {
    std::mt19937 rng(13);
    ByteSlot src(400);
    for (int len = 0; len <= 300; ++len)
        for (int trial = 0; trial < 3; ++trial) {
            auto data = zuntest::randomBytes(rng, len, 0, 3 + trial * 20);  // delimiter 0, denser or sparser
            const int numDst = 1 + int(rng() % 12);
            std::vector<int> caps(numDst);
            for (auto& c : caps) c = int(rng() % 30);
            // The plain rule.
            std::vector<std::vector<uint8_t>> wantPieces;
            // Starts as the capacities, so entries for cut pieces and unreached destinations are
            // already right.
            std::vector<int> wantLens = caps;
            ZunStatus want = zunStsOk;
            int pos = 0, k = 0;
            // Testing pos < len before each piece is what drops an empty piece after a final
            // delimiter, and yields no pieces for an empty source.
            while (k < numDst && pos < len) {
                int end = pos;
                while (end < len && data[end] != 0) ++end;
                int piece = end - pos;
                if (piece > caps[k]) want = zunStsPieceTooLong;
                else wantLens[k] = piece;
                wantPieces.emplace_back(data.begin() + pos, data.begin() + pos + std::min(piece, caps[k]));
                // Skips the delimiter. When the last piece runs to the end of the source, pos
                // becomes len + 1, which still fails pos < len.
                pos = end + 1;
                ++k;
            }
            // Comes after the loop so that it replaces a zunStsPieceTooLong set by an earlier
            // piece.
            if (k == numDst && pos < len) want = zunStsTooManyPieces;

            std::vector<std::unique_ptr<ByteSlot>> slots;
            std::vector<uint8_t*> ptrs;
            for (int d = 0; d < numDst; ++d) {
                slots.push_back(std::make_unique<ByteSlot>(64));
                ptrs.push_back(slots.back()->place(caps[d], rng() % 16));
            }
            std::vector<int> lens = caps;
            int num = numDst;
            // Picks the offset that makes offset plus length a multiple of 16: length 300 gives 4,
            // and length 16 gives 0.
            const uint8_t* ps = src.place(len, (16 - len % 16) % 16, data.data());
            ASSERT_EQ(zunsSplitC_8u_D2L(ps, len, 0, ptrs.data(), lens.data(), &num), want) << len;
            ASSERT_EQ(num, k);
            ASSERT_EQ(lens, wantLens);
            for (int d = 0; d < k; ++d) {
                ASSERT_TRUE(std::equal(wantPieces[d].begin(), wantPieces[d].end(), ptrs[d]));
                // The rest of the capacity must keep its fill, so a terminator or padding written
                // after a short piece would fail here.
                for (int i = int(wantPieces[d].size()); i < caps[d]; ++i) ASSERT_EQ(ptrs[d][i], zuntest::kCanary);
                ASSERT_TRUE(slots[d]->untouchedAround());
            }
        }
}

}  // namespace
