// Trimming one byte value or any byte of a set from the ends of a string.
#include "byte_slot.h"

#include <gtest/gtest.h>
#include <zunch.h>

#include <climits>
#include <string>

using zuntest::ByteSlot;

namespace {

using SetTrimFn = ZunStatus (*)(const uint8_t*, int, const uint8_t*, int, uint8_t*, int*);
// Selects which ends referenceTrim strips, so that one reference serves all three set functions.
enum class Ends { Both, Start, End };

// Ties a library function to the ends it is expected to trim, so that the set tests can run the
// same checks over all three variants. The name goes into failure messages, because the function
// pointer would not tell a reader which variant failed.
struct SetTrim {
    const char* name;
    SetTrimFn fn;
    Ends ends;
};
const SetTrim kSetTrims[] = {
    {"TrimCAny", zunsTrimCAny_8u, Ends::Both},
    {"TrimStartCAny", zunsTrimStartCAny_8u, Ends::Start},
    {"TrimEndCAny", zunsTrimEndCAny_8u, Ends::End},
};

// A null pointer is a fault even at length 0, as the {src, 0, nullptr, 0} case below shows, so an
// empty string passes the address of a real byte instead. That byte is static and stays valid
// after the return.
const uint8_t* bytes(const std::string& s) {
    static const uint8_t empty = 0;
    return s.empty() ? &empty : reinterpret_cast<const uint8_t*>(s.data());
}

// The plain rule: drop members from the chosen ends.
std::vector<uint8_t> referenceTrim(const std::vector<uint8_t>& src, const std::vector<uint8_t>& set, Ends ends) {
    // A linear scan of the set, so repeated members and an empty set need no special handling; an
    // empty set matches nothing.
    auto member = [&](uint8_t c) {
        for (uint8_t m : set)
            if (m == c) return true;
        return false;
    };
    // The kept slice is [first, end), with end exclusive. Testing first < end before reading
    // src[first] covers the empty input and stops the scan when every byte is a member.
    size_t first = 0, end = src.size();
    if (ends != Ends::End)
        while (first < end && member(src[first])) ++first;
    // The lower bound is first, not 0, so the two scans cannot cross. If the first loop consumed
    // everything, first equals end and the result is empty.
    if (ends != Ends::Start)
        while (end > first && member(src[end - 1])) --end;
    return std::vector<uint8_t>(src.begin() + first, src.begin() + end);
}

// Returns the trimmed slice, a '|', and then whatever the rest of the destination holds. The
// output is prefilled with '#', so a byte written past the slice shows up: "  ab c  " has 8 bytes
// and a slice of 4, which gives "ab c|####".
std::string trimC(const std::string& s, char odd) {
    std::string out(s.size(), '#');
    // Starts at -1 so that a call that reports success without storing a length fails the check
    // below.
    int len = -1;
    EXPECT_EQ(zunsTrimC_8u(bytes(s), int(s.size()), uint8_t(odd), reinterpret_cast<uint8_t*>(out.data()), &len),
              zunStsOk);
    EXPECT_GE(len, 0);
    return out.substr(0, len) + "|" + out.substr(len);
}

// Works like trimC for the set functions but returns just the slice; bytes past it are checked
// against the canary in the randomized set test.
std::string trimSet(SetTrimFn f, const std::string& s, const std::string& set) {
    std::string out(s.size(), '#');
    int len = -1;
    EXPECT_EQ(f(bytes(s), int(s.size()), bytes(set), int(set.size()), reinterpret_cast<uint8_t*>(out.data()), &len),
              zunStsOk);
    EXPECT_GE(len, 0);
    return out.substr(0, len);
}

TEST(TrimC, RemovesTheByteFromBothEndsOnly) {
    EXPECT_EQ(trimC("  ab c  ", ' '), "ab c|####");
    EXPECT_EQ(trimC("    ", ' '), "|####");  // nothing written for an empty slice
    EXPECT_EQ(trimC("", ' '), "|");
    EXPECT_EQ(trimC("x", ' '), "x|");
    // A single kept byte deep inside a long run: 17 bytes go from the front and 22 from the back,
    // leaving 1 written and 39 untouched.
    std::string forty(40, 'o');
    forty[17] = 'K';
    EXPECT_EQ(trimC(forty, 'o'), "K|" + std::string(39, '#'));
}

// The five bytes of the slice move from offset 2 to offset 0. Offsets 5 to 8 keep their old
// content "loxx", so the buffer reads "hello" followed by "loxx"; the tail is neither cleared nor
// filled.
TEST(TrimC, InPlaceMovesTheSliceToTheStartAndKeepsTheRest) {
    std::string buf = "xxhelloxx";
    int len = int(buf.size());
    ASSERT_EQ(zunsTrimC_8u_I(reinterpret_cast<uint8_t*>(buf.data()), &len, 'x'), zunStsOk);
    EXPECT_EQ(len, 5);
    EXPECT_EQ(buf, "helloloxx");
}

// Every length 0..300, leading and trailing runs of every size class, all
// alignments of source and destination; out of place, in place and with
// pDst equal to pSrc agree with the plain rule.
TEST(TrimC, AllFormsAgreeWithThePlainRule) {
    ByteSlot src, dst;
    std::mt19937 rng(4);
    const uint8_t odd = 0x20;
    for (int len = 0; len <= 300; ++len) {
        for (int trial = 0; trial < 4; ++trial) {
            // The requested range starts at 0x21, just above the trimmed byte 0x20, so the places
            // where it occurs are the ones set below.
            auto data = zuntest::randomBytes(rng, len, 0x21, 0x7E);
            // Lead is drawn from 0 to len and trail from what is left, so the two runs fit without
            // overlapping. Trial 0 then overrides lead with len; the trailing run may overlap it,
            // which is harmless as both write the same byte.
            int lead = len ? int(rng() % (len + 1)) : 0;
            int trail = len - lead ? int(rng() % (len - lead + 1)) : 0;
            if (trial == 0) lead = len;  // all odd
            for (int i = 0; i < lead; ++i) data[i] = odd;
            for (int i = 0; i < trail; ++i) data[len - 1 - i] = odd;
            if (trial == 3 && len > 2) data[len / 2] = odd;  // an odd byte inside is kept
            // Computed after all edits to data. The middle byte of trial 3 may touch a run and
            // lengthen it, and the expected slice then accounts for that.
            const auto want = referenceTrim(data, {odd}, Ends::Both);
            for (int as = 0; as < 16; ++as) {
                // 7 and 16 share no factor, so the 16 source offsets map to 16 different
                // destination offsets: in trial 0, 1 goes to 7, 2 to 14 and 3 to 5. The trial
                // number shifts the pairing.
                const int ad = (as * 7 + trial) % 16;
                const uint8_t* ps = src.place(len, as, data.data());
                uint8_t* pd = dst.place(len, ad);
                int outLen = -1;
                ASSERT_EQ(zunsTrimC_8u(ps, len, odd, pd, &outLen), zunStsOk);
                ASSERT_EQ(outLen, int(want.size()));
                ASSERT_TRUE(std::equal(want.begin(), want.end(), pd)) << len << " " << as;
                // Bytes between the result and the full length must still hold the canary: the
                // function may not use the rest of the destination as scratch space, even though
                // the caller provided room for len bytes.
                for (int i = outLen; i < len; ++i) ASSERT_EQ(pd[i], zuntest::kCanary);
                ASSERT_TRUE(dst.untouchedAround());

                // The in-place form takes its length through the same pointer it reports the
                // result in, so ioLen must be loaded with len before the call.
                uint8_t* p = src.place(len, as, data.data());
                int ioLen = len;
                ASSERT_EQ(zunsTrimC_8u_I(p, &ioLen, odd), zunStsOk);
                ASSERT_EQ(ioLen, int(want.size()));
                ASSERT_TRUE(std::equal(want.begin(), want.end(), p)) << "in place " << len << " " << as;
                ASSERT_TRUE(src.untouchedAround());

                // The previous call has changed the buffer, so the data is placed afresh before
                // the out-of-place function runs with source and destination equal.
                p = src.place(len, as, data.data());
                int sameLen = -1;
                ASSERT_EQ(zunsTrimC_8u(p, len, odd, p, &sameLen), zunStsOk);
                ASSERT_EQ(sameLen, int(want.size()));
                ASSERT_TRUE(std::equal(want.begin(), want.end(), p)) << "same buffer " << len << " " << as;
                ASSERT_TRUE(src.untouchedAround());
            }
        }
    }
}

// Fixed cases: an inner member stays ("a\tb"), an empty set trims nothing, and a one-sided trim
// leaves the other end alone. Trimming the end of "xyaxyb yx" stops at the space, which is not in
// the set.
TEST(TrimCAny, RemovesSetMembersFromTheChosenEnds) {
    EXPECT_EQ(trimSet(zunsTrimCAny_8u, " \t a\tb \t", " \t"), "a\tb");
    EXPECT_EQ(trimSet(zunsTrimCAny_8u, " \t a\tb \t", ""), " \t a\tb \t");
    EXPECT_EQ(trimSet(zunsTrimStartCAny_8u, "xyaxyb yx", "xy"), "axyb yx");
    EXPECT_EQ(trimSet(zunsTrimEndCAny_8u, "xyaxyb yx", "xy"), "xyaxyb ");
    for (const auto& t : kSetTrims) {
        EXPECT_EQ(trimSet(t.fn, "", "xy"), "") << t.name;
        // Input made up of members alone gives an empty result for each variant, and a set with
        // repeated bytes behaves like the set without them.
        EXPECT_EQ(trimSet(t.fn, "yxxyxy", "xyyyyyy"), "") << t.name;
    }
}

// Set sizes 0 to 140 cover every membership size class (and their edges, one
// set byte either side); members are drawn from one half of the byte values
// so that repeats appear once a set outgrows it.
TEST(TrimCAny, EverySetSizeClassAgreesWithThePlainRule) {
    ByteSlot src, dst, setSlot;
    std::mt19937 rng(5);
    for (int setLen = 0; setLen <= 140; ++setLen) {
        auto set = zuntest::randomBytes(rng, setLen, 0x80, 0xFF);
        // Small sets are tried with all 301 lengths; from 20 members on, steps of 7 leave 43
        // lengths (0 to 294) to keep the running time down.
        for (int len = 0; len <= 300; len += (setLen < 20 ? 1 : 7)) {
            // Data comes from the lower half of the byte values and the set from the upper half,
            // so a member can appear in the data just where it is planted below.
            auto data = zuntest::randomBytes(rng, len, 0x00, 0x7F);
            // Guards the rng() % setLen and set[0] below, which need at least one member. With an
            // empty set the data stays unplanted and is expected back whole.
            if (setLen > 0) {
                int lead = len ? int(rng() % (len + 1)) : 0;
                int trail = len - lead ? int(rng() % (len - lead + 1)) : 0;
                if (rng() % 8 == 0) lead = len;
                for (int i = 0; i < lead; ++i) data[i] = set[rng() % setLen];
                for (int i = 0; i < trail; ++i) data[len - 1 - i] = set[rng() % setLen];
                if (len > 2) data[len / 2] = set[0];  // members inside are kept
            }
            // Offsets follow from the lengths instead of an inner loop. For a set of 2 and a
            // length of 5, the source offset is 7, the destination offset 1 and the set offset (7
            // + 9) % 16 = 0.
            const int as = (len + setLen) % 16, ad = (len * 3 + setLen) % 16;
            for (const auto& t : kSetTrims) {
                const auto want = referenceTrim(data, set, t.ends);
                const uint8_t* ps = src.place(len, as, data.data());
                const uint8_t* pt = setSlot.place(setLen, (as + 9) % 16, set.data());
                uint8_t* pd = dst.place(len, ad);
                int outLen = -1;
                ASSERT_EQ(t.fn(ps, len, pt, setLen, pd, &outLen), zunStsOk);
                ASSERT_EQ(outLen, int(want.size())) << t.name << " set " << setLen << " len " << len;
                ASSERT_TRUE(std::equal(want.begin(), want.end(), pd)) << t.name << " set " << setLen;
                for (int i = outLen; i < len; ++i) ASSERT_EQ(pd[i], zuntest::kCanary);
                ASSERT_TRUE(dst.untouchedAround());
            }
        }
    }
}

// Runs all 256 pairs of source and destination offsets for each length, with a small fixed set, so
// the weight lies on the copy and not on the membership test.
TEST(TrimCAny, CopiesTheSliceAtEveryAlignment) {
    ByteSlot src, dst;
    std::mt19937 rng(6);
    const std::vector<uint8_t> set = {' ', '\t'};
    for (int len = 0; len <= 300; ++len) {
        auto data = zuntest::randomBytes(rng, len, 'a', 'z');
        // The comma operators keep all the assignments under the if. From length 4 on, two bytes
        // go from the front and one from the back, leaving len - 3; shorter inputs hold letters
        // and are copied whole.
        if (len >= 4) data[0] = data[len - 1] = ' ', data[1] = '\t';
        const auto want = referenceTrim(data, set, Ends::Both);
        for (int as = 0; as < 16; ++as)
            for (int ad = 0; ad < 16; ++ad) {
                int outLen = -1;
                ASSERT_EQ(zunsTrimCAny_8u(src.place(len, as, data.data()), len, set.data(), 2, dst.place(len, ad),
                                          &outLen),
                          zunStsOk);
                ASSERT_EQ(outLen, int(want.size()));
                ASSERT_TRUE(std::equal(want.begin(), want.end(), dst.data()));
                ASSERT_TRUE(dst.untouchedAround());
            }
    }
}

// Pins the order of the checks as well as their results: where a null pointer and a negative
// length come together, the null pointer is reported. A null set is a fault even when both lengths
// are 0.
TEST(Trim, ArgumentFaultsWriteNothing) {
    const uint8_t src[4] = {' ', 'a', 'b', ' '};
    const uint8_t set[2] = {' ', '\t'};
    for (const auto& t : kSetTrims) {
        struct Case {
            const uint8_t* s;
            int sLen;
            const uint8_t* set;
            int setLen;
            bool nullDst, nullLen;
            ZunStatus want;
        } cases[] = {
            {nullptr, 4, set, 2, false, false, zunStsNullPtr}, {src, 4, nullptr, 2, false, false, zunStsNullPtr},
            {src, 4, set, 2, true, false, zunStsNullPtr},      {src, 4, set, 2, false, true, zunStsNullPtr},
            {nullptr, -1, set, -1, false, false, zunStsNullPtr}, {src, -1, set, 2, false, true, zunStsNullPtr},
            {src, -1, set, 2, false, false, zunStsBadLength},  {src, 4, set, -1, false, false, zunStsBadLength},
            {src, 0, nullptr, 0, false, false, zunStsNullPtr},
        };
        for (const auto& c : cases) {
            // Known fill values for the destination and the length, compared after the call to
            // show that a rejected call leaves both outputs alone.
            uint8_t dst[4] = {7, 7, 7, 7};
            int len = 99;
            EXPECT_EQ(t.fn(c.s, c.sLen, c.set, c.setLen, c.nullDst ? nullptr : dst, c.nullLen ? nullptr : &len), c.want)
                << t.name;
            EXPECT_EQ(len, 99);
            for (uint8_t b : dst) EXPECT_EQ(b, 7);
        }
    }
    struct CCase {
        const uint8_t* s;
        int sLen;
        bool nullDst, nullLen;
        ZunStatus want;
    } cCases[] = {
        {nullptr, 4, false, false, zunStsNullPtr}, {src, 4, true, false, zunStsNullPtr},
        {src, 4, false, true, zunStsNullPtr},      {nullptr, -1, false, false, zunStsNullPtr},
        {src, -1, false, false, zunStsBadLength},
    };
    for (const auto& c : cCases) {
        uint8_t dst[4] = {7, 7, 7, 7};
        int len = 99;
        EXPECT_EQ(zunsTrimC_8u(c.s, c.sLen, ' ', c.nullDst ? nullptr : dst, c.nullLen ? nullptr : &len), c.want);
        EXPECT_EQ(len, 99);
        for (uint8_t b : dst) EXPECT_EQ(b, 7);
    }
    // The same contents as src, which serves as the unchanged copy in the final memcmp. The length
    // is an input too here, so it must still be -1 after the rejected call.
    uint8_t buf[4] = {' ', 'a', 'b', ' '};
    int len = 4;
    EXPECT_EQ(zunsTrimC_8u_I(nullptr, &len, ' '), zunStsNullPtr);
    EXPECT_EQ(zunsTrimC_8u_I(buf, nullptr, ' '), zunStsNullPtr);
    len = -1;
    EXPECT_EQ(zunsTrimC_8u_I(buf, &len, ' '), zunStsBadLength);
    EXPECT_EQ(len, -1);
    EXPECT_EQ(0, memcmp(buf, src, 4));
}

}  // namespace
