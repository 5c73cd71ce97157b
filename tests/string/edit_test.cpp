// Concatenation, insertion, removal and byte replacement.
#include "string/edit_kernels.h"
#include "byte_slot.h"

#include <gtest/gtest.h>
#include <zunch.h>

#include <climits>
#include <cstring>
#include <string>

using zuntest::ByteSlot;

namespace {

// The pointer is never null, so an empty string exercises length 0 and not the null check.
// Temporaries bind to this overload and live until the end of the enclosing full expression, which
// is long enough for the call they are passed to.
const uint8_t* bytes(const std::string& s) {
    static const uint8_t empty = 0;
    return s.empty() ? &empty : reinterpret_cast<const uint8_t*>(s.data());
}
// Writing through this pointer does not change size(), so the string must already be as long as
// the result. That is why the tests fill their outputs with '#' first.
uint8_t* bytes(std::string& s) { return reinterpret_cast<uint8_t*>(s.data()); }

// The first argument is taken by value, so appending to it leaves the caller's vector alone.
std::vector<uint8_t> concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The '#' bytes left at the end show that exactly len1 + len2 bytes are written and that no
// terminator is added.
TEST(Concat, JoinsTwoStrings) {
    std::string out(8, '#');
    ASSERT_EQ(zunsConcat_8u(bytes(std::string("abc")), 3, bytes(std::string("de")), 2, bytes(out)), zunStsOk);
    EXPECT_EQ(out, "abcde###");
    out.assign(8, '#');
    ASSERT_EQ(zunsConcat_8u(bytes(std::string()), 0, bytes(std::string("de")), 2, bytes(out)), zunStsOk);
    EXPECT_EQ(out, "de######");
    out.assign(8, '#');
    // The lengths count, not the contents: both strings hold text, but with two zero lengths
    // nothing is written.
    ASSERT_EQ(zunsConcat_8u(bytes(std::string("abc")), 0, bytes(std::string("de")), 0, bytes(out)), zunStsOk);
    EXPECT_EQ(out, "########");
}

TEST(Concat, AppendsToTheFirstStringInPlace) {
    std::string buf = "abc####";
    // The destination is the first source itself, so its 3 bytes are already in place and the
    // buffer must have room for the 2 that follow.
    ASSERT_EQ(zunsConcat_8u(bytes(buf), 3, bytes(std::string("de")), 2, bytes(buf)), zunStsOk);
    EXPECT_EQ(buf, "abcde##");
    std::string list = "one######";
    std::string two = "two";
    const uint8_t* ptrs[2] = {bytes(list), bytes(two)};
    int lens[2] = {3, 3};
    // The list form accepts the same overlap for its first element. The result takes 3 + 1 + 3 = 7
    // bytes of the 9 in the buffer.
    ASSERT_EQ(zunsConcatC_8u_D2L(ptrs, lens, 2, '+', bytes(list)), zunStsOk);
    EXPECT_EQ(list, "one+two##");
}

TEST(Concat, AgreesWithAPlainJoinAtEveryLengthAndAlignment) {
    ByteSlot s1, s2, dst(700);
    std::mt19937 rng(8);
    // The steps widen with the length: every length up to 16 is tried, then every second one, and
    // so on. Short inputs are covered densely without running all pairs.
    for (int len1 = 0; len1 <= 300; len1 += 1 + len1 / 16)
        for (int len2 = 0; len2 <= 300; len2 += 1 + len2 / 8) {
            auto a = zuntest::randomBytes(rng, len1), b = zuntest::randomBytes(rng, len2);
            // The alignment is derived from the lengths rather than looped over, so it varies from
            // pair to pair. The fixed offsets 3 and 11 keep both sources at an alignment other
            // than the destination's.
            const int align = (len1 * 5 + len2) % 16;
            uint8_t* pd = dst.place(len1 + len2, align);
            ASSERT_EQ(zunsConcat_8u(s1.place(len1, (align + 3) % 16, a.data()), len1,
                                    s2.place(len2, (align + 11) % 16, b.data()), len2, pd),
                      zunStsOk);
            ASSERT_EQ(dst.bytes(), concat(a, b)) << len1 << " " << len2;
            ASSERT_TRUE(dst.untouchedAround());
        }
}

// Builds the parallel arrays of pointers and lengths that the list functions take. The pointers
// lead into the strings in items, so items must not change afterwards, and a copy of a List would
// still point at the strings of the original.
struct List {
    std::vector<std::string> items;
    std::vector<const uint8_t*> ptrs;
    std::vector<int> lens;
    explicit List(std::vector<std::string> s) : items(std::move(s)) {
        // The loop must go by reference. With a copy per round, the pointer would lead into a
        // string that is gone when the round ends.
        for (const auto& i : items) {
            ptrs.push_back(bytes(i));
            lens.push_back(int(i.size()));
        }
    }
};

// There is one delimiter fewer than there are elements, so three elements give two commas even
// with an empty one in the middle, and a single element gives none.
TEST(ConcatList, DelimiterGoesBetweenElementsEvenEmptyOnes) {
    List l({"a", "", "b"});
    std::string out(8, '#');
    ASSERT_EQ(zunsConcatC_8u_D2L(l.ptrs.data(), l.lens.data(), 3, ',', bytes(out)), zunStsOk);
    EXPECT_EQ(out, "a,,b####");
    out.assign(8, '#');
    ASSERT_EQ(zunsConcat_8u_D2L(l.ptrs.data(), l.lens.data(), 3, bytes(out)), zunStsOk);
    EXPECT_EQ(out, "ab######");
    out.assign(8, '#');
    ASSERT_EQ(zunsConcatC_8u_D2L(l.ptrs.data(), l.lens.data(), 1, ',', bytes(out)), zunStsOk);
    EXPECT_EQ(out, "a#######");
}

TEST(ConcatList, LongListsAgreeWithAPlainJoin) {
    std::mt19937 rng(9);
    std::vector<std::string> items;
    std::string want, wantDelim;
    for (int k = 0; k < 60; ++k) {
        // Lengths run from 0 to 69, so empty elements can occur among the longer ones.
        auto b = zuntest::randomBytes(rng, rng() % 70);
        items.emplace_back(b.begin(), b.end());
        want += items.back();
        // The delimiter goes in front of every element but the first, which makes this result 59
        // bytes longer than the plain join of the 60 elements.
        wantDelim += (k ? "|" : "") + items.back();
    }
    List l(items);
    ByteSlot dst(wantDelim.size() + 64);
    dst.place(want.size(), 3);
    ASSERT_EQ(zunsConcat_8u_D2L(l.ptrs.data(), l.lens.data(), 60, dst.data()), zunStsOk);
    EXPECT_EQ(dst.bytes(), std::vector<uint8_t>(want.begin(), want.end()));
    EXPECT_TRUE(dst.untouchedAround());
    // Placing again refills the slot with the canary, so nothing of the first result can make the
    // second one look right.
    dst.place(wantDelim.size(), 9);
    ASSERT_EQ(zunsConcatC_8u_D2L(l.ptrs.data(), l.lens.data(), 60, '|', dst.data()), zunStsOk);
    EXPECT_EQ(dst.bytes(), std::vector<uint8_t>(wantDelim.begin(), wantDelim.end()));
    EXPECT_TRUE(dst.untouchedAround());
}

// A bad element stops the list where it is: the elements before it are
// already written, nothing after.
TEST(ConcatList, BadElementStopsAfterTheEarlierOnes) {
    std::string one = "one", two = "two", three = "three";
    // The last row shows that a delimiter belongs to the element after it: with a bad third length
    // the output is "one,two" without a trailing comma. So an element has to be checked before its
    // delimiter is written. In the second row both the pointer and the length are bad, and the
    // null pointer is what gets reported.
    struct Case {
        const uint8_t* second;
        int secondLen;
        int thirdLen;
        ZunStatus want;
        const char* written;
        const char* writtenDelim;
    } cases[] = {
        {nullptr, 3, 5, zunStsNullPtr, "one#######", "one#######"},
        {nullptr, -1, 5, zunStsNullPtr, "one#######", "one#######"},
        {bytes(two), -1, 5, zunStsBadLength, "one#######", "one#######"},
        {bytes(two), 3, -2, zunStsBadLength, "onetwo####", "one,two###"},
    };
    for (const auto& c : cases) {
        const uint8_t* ptrs[3] = {bytes(one), c.second, bytes(three)};
        int lens[3] = {3, c.secondLen, c.thirdLen};
        std::string out(10, '#');
        EXPECT_EQ(zunsConcat_8u_D2L(ptrs, lens, 3, bytes(out)), c.want);
        EXPECT_EQ(out, c.written);
        out.assign(10, '#');
        EXPECT_EQ(zunsConcatC_8u_D2L(ptrs, lens, 3, ',', bytes(out)), c.want);
        EXPECT_EQ(out, c.writtenDelim);
    }
}

TEST(ConcatList, ArgumentFaultsComeBeforeAnyElement) {
    std::string one = "one";
    const uint8_t* ptrs[1] = {bytes(one)};
    int lens[1] = {3};
    const uint8_t* badPtrs[1] = {nullptr};
    std::string out(4, '#');
    // The array pointers and the destination are checked before the count, and the count before
    // any element. So a null array with count 0 is a null pointer fault, while a null element with
    // count 0 is a size fault.
    struct Case {
        const uint8_t* const* arr;
        const int* lenArr;
        int num;
        uint8_t* dst;
        ZunStatus want;
    } cases[] = {
        {nullptr, lens, 1, bytes(out), zunStsNullPtr}, {ptrs, nullptr, 1, bytes(out), zunStsNullPtr},
        {ptrs, lens, 1, nullptr, zunStsNullPtr},       {nullptr, lens, 0, bytes(out), zunStsNullPtr},
        {ptrs, lens, 0, bytes(out), zunStsBadSize},    {ptrs, lens, -3, bytes(out), zunStsBadSize},
        {badPtrs, lens, 0, bytes(out), zunStsBadSize},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zunsConcat_8u_D2L(c.arr, c.lenArr, c.num, c.dst), c.want);
        EXPECT_EQ(zunsConcatC_8u_D2L(c.arr, c.lenArr, c.num, ',', c.dst), c.want);
        EXPECT_EQ(out, "####");
    }
}

// Needs 0 <= at <= s.size(). At 0 the new bytes go in front, and at s.size() the second range is
// empty and they are appended.
std::vector<uint8_t> referenceInsert(const std::vector<uint8_t>& s, const std::vector<uint8_t>& ins, int at) {
    std::vector<uint8_t> r(s.begin(), s.begin() + at);
    r.insert(r.end(), ins.begin(), ins.end());
    r.insert(r.end(), s.begin() + at, s.end());
    return r;
}

TEST(Insert, WorkedExamples) {
    std::string buf = "abcd##";
    int len = 4;
    // The length is read as the source length and written back as the new one, 4 + 2 = 6. The
    // buffer must already have those 6 bytes, because "cd" moves up by two to make room.
    ASSERT_EQ(zunsInsert_8u_I(bytes(std::string("XY")), 2, bytes(buf), &len, 2), zunStsOk);
    EXPECT_EQ(len, 6);
    EXPECT_EQ(buf, "abXYcd");
    std::string out(8, '#');
    ASSERT_EQ(zunsInsert_8u(bytes(std::string("abcd")), 4, bytes(std::string("XY")), 2, bytes(out), 4), zunStsOk);
    EXPECT_EQ(out, "abcdXY##");
    out.assign(8, '#');
    ASSERT_EQ(zunsInsert_8u(bytes(std::string("abcd")), 4, bytes(std::string("XY")), 2, bytes(out), 0), zunStsOk);
    EXPECT_EQ(out, "XYabcd##");
}

// The destination always holds the whole result, also when nothing is inserted.
TEST(Insert, EmptyInsertCopiesTheSource) {
    std::string out(6, '#');
    ASSERT_EQ(zunsInsert_8u(bytes(std::string("abcd")), 4, bytes(std::string("XY")), 0, bytes(out), 1), zunStsOk);
    EXPECT_EQ(out, "abcd##");
    std::string buf = "abcd##";
    int len = 4;
    ASSERT_EQ(zunsInsert_8u_I(bytes(std::string("XY")), 0, bytes(buf), &len, 1), zunStsOk);
    EXPECT_EQ(len, 4);
    EXPECT_EQ(buf, "abcd##");
}

TEST(Insert, AllFormsAgreeWithAPlainInsert) {
    ByteSlot src, ins, dst(700);
    std::mt19937 rng(10);
    for (int len = 0; len <= 300; len += 1 + len / 20)
        for (int insLen = 0; insLen <= 200; insLen += 1 + insLen / 10) {
            auto s = zuntest::randomBytes(rng, len), i = zuntest::randomBytes(rng, insLen);
            // Covers the front, an inner position and the very end. For lengths below 3 the first
            // two coincide.
            for (int at : {0, len / 3, len}) {
                const auto want = referenceInsert(s, i, at);
                const int align = (len + insLen + at) % 16;
                // The inserted bytes stay in this slot for all three calls below; only the
                // destination is placed again between them.
                const uint8_t* pi = ins.place(insLen, (align + 7) % 16, i.data());
                uint8_t* pd = dst.place(len + insLen, align);
                ASSERT_EQ(zunsInsert_8u(src.place(len, (align + 1) % 16, s.data()), len, pi, insLen, pd, at), zunStsOk);
                ASSERT_EQ(dst.bytes(), want) << len << " " << insLen << " " << at;
                ASSERT_TRUE(dst.untouchedAround());

                // In place and pDst == pSrc: the buffer holds the source at its start.
                pd = dst.place(len + insLen, align);
                // Placing with the full result length first makes the slot end at the result's
                // end. Only the first len bytes then hold the source, and the canary fills the
                // room for the insertion.
                std::copy(s.begin(), s.end(), pd);
                int ioLen = len;
                ASSERT_EQ(zunsInsert_8u_I(pi, insLen, pd, &ioLen, at), zunStsOk);
                ASSERT_EQ(ioLen, len + insLen);
                ASSERT_EQ(dst.bytes(), want) << "in place " << len << " " << insLen << " " << at;
                ASSERT_TRUE(dst.untouchedAround());

                pd = dst.place(len + insLen, align);
                std::copy(s.begin(), s.end(), pd);
                ASSERT_EQ(zunsInsert_8u(pd, len, pi, insLen, pd, at), zunStsOk);
                if (insLen > 0) ASSERT_EQ(dst.bytes(), want) << "same buffer " << len << " " << insLen << " " << at;
                // With insLen 0 the expected result is exactly these len bytes, so this check
                // covers the case that the line above leaves out.
                ASSERT_TRUE(std::equal(want.begin(), want.begin() + len, pd)) << "same buffer";
                ASSERT_TRUE(dst.untouchedAround());
            }
        }
}

TEST(Insert, ArgumentFaultsWriteNothing) {
    std::string src = "abcd", ins = "XY";
    // Null pointers are reported before bad numbers, as in the row with length -1 and position 9.
    // The position may be at most the source length: 5 is refused for a source of 4 bytes even
    // when nothing is to be inserted.
    struct Case {
        const uint8_t* s;
        int sLen;
        const uint8_t* i;
        int iLen;
        bool nullDst;
        int at;
        ZunStatus want;
    } cases[] = {
        {nullptr, 4, bytes(ins), 2, false, 1, zunStsNullPtr},
        {bytes(src), 4, nullptr, 2, false, 1, zunStsNullPtr},
        {bytes(src), 4, bytes(ins), 2, true, 1, zunStsNullPtr},
        {nullptr, -1, bytes(ins), 2, false, 9, zunStsNullPtr},
        {bytes(src), -1, bytes(ins), 2, false, 0, zunStsBadLength},
        {bytes(src), 4, bytes(ins), -1, false, 1, zunStsBadLength},
        {bytes(src), 4, bytes(ins), 2, false, -1, zunStsBadLength},
        {bytes(src), 4, bytes(ins), 2, false, 5, zunStsBadLength},
        {bytes(src), 4, bytes(ins), 0, false, 5, zunStsBadLength},
    };
    for (const auto& c : cases) {
        std::string out(8, '#');
        EXPECT_EQ(zunsInsert_8u(c.s, c.sLen, c.i, c.iLen, c.nullDst ? nullptr : bytes(out), c.at), c.want);
        EXPECT_EQ(out, "########");
    }
    // The in-place form has its own table because its length goes through a pointer, which can
    // itself be null. In the last row INT_MAX - 1 + 2 does not fit in an int, and the buffer is
    // only 8 bytes long, so the row relies on the refusal coming before any access.
    struct ICase {
        const uint8_t* i;
        int iLen;
        bool nullBuf, nullLen;
        int len, at;
        ZunStatus want;
    } iCases[] = {
        {nullptr, 2, false, false, 4, 1, zunStsNullPtr},
        {bytes(ins), 2, true, false, 4, 1, zunStsNullPtr},
        {bytes(ins), 2, false, true, 4, 1, zunStsNullPtr},
        {nullptr, -1, false, false, -1, 9, zunStsNullPtr},
        {bytes(ins), -1, false, false, 4, 1, zunStsBadLength},
        {bytes(ins), 2, false, false, -1, 0, zunStsBadLength},
        {bytes(ins), 2, false, false, 4, -1, zunStsBadLength},
        {bytes(ins), 2, false, false, 4, 5, zunStsBadLength},
        // A result longer than any length can say is refused before anything moves.
        {bytes(ins), 2, false, false, INT_MAX - 1, 0, zunStsBadLength},
    };
    for (const auto& c : iCases) {
        std::string buf = "abcd####";
        int len = c.len;
        EXPECT_EQ(zunsInsert_8u_I(c.i, c.iLen, c.nullBuf ? nullptr : bytes(buf), c.nullLen ? nullptr : &len, c.at),
                  c.want);
        // A refused call must leave the caller's length as it was, or length and buffer would no
        // longer agree.
        EXPECT_EQ(len, c.len);
        EXPECT_EQ(buf, "abcd####");
    }
}

// Needs at + n <= s.size(). With n equal to 0 both ranges together are the whole of s.
std::vector<uint8_t> referenceRemove(const std::vector<uint8_t>& s, int at, int n) {
    std::vector<uint8_t> r(s.begin(), s.begin() + at);
    r.insert(r.end(), s.begin() + at + n, s.end());
    return r;
}

TEST(Remove, WorkedExamples) {
    std::string buf = "abcdef";
    int len = 6;
    ASSERT_EQ(zunsRemove_8u_I(bytes(buf), &len, 1, 2), zunStsOk);
    EXPECT_EQ(len, 4);
    // Only the first len bytes are the result, so the comparison stops there and ignores the two
    // bytes behind the new end.
    EXPECT_EQ(buf.substr(0, 4), "adef");
    buf = "abcdef";
    len = 6;
    ASSERT_EQ(zunsRemove_8u_I(bytes(buf), &len, 3, 0), zunStsOk);
    EXPECT_EQ(len, 6);
    EXPECT_EQ(buf, "abcdef");
    std::string out(6, '#');
    ASSERT_EQ(zunsRemove_8u(bytes(std::string("abcdef")), 6, bytes(out), 4, 2), zunStsOk);
    EXPECT_EQ(out, "abcd##");
}

TEST(Remove, BothFormsAgreeWithAPlainRemove) {
    ByteSlot src, dst;
    std::mt19937 rng(11);
    for (int len = 0; len <= 300; ++len) {
        auto s = zuntest::randomBytes(rng, len);
        for (int trial = 0; trial < 6; ++trial) {
            int at = int(rng() % (len + 1));
            // The count is drawn from what remains behind the position, so at + n never exceeds
            // len. For len 0 both are 0.
            int n = int(rng() % (len - at + 1));
            // The first two trials force the extremes, removing everything and removing nothing,
            // which random draws would rarely hit on long strings.
            if (trial == 0) at = 0, n = len;
            if (trial == 1) n = 0;
            const auto want = referenceRemove(s, at, n);
            const int align = (len + trial) % 16;
            uint8_t* pd = dst.place(len - n, align);
            ASSERT_EQ(zunsRemove_8u(src.place(len, (align * 3) % 16, s.data()), len, pd, at, n), zunStsOk);
            ASSERT_EQ(dst.bytes(), want);
            ASSERT_TRUE(dst.untouchedAround());
            // The source goes back in at another alignment for the in-place call. The slot can be
            // reused because the out-of-place result has been checked by now.
            uint8_t* p = src.place(len, align, s.data());
            int ioLen = len;
            ASSERT_EQ(zunsRemove_8u_I(p, &ioLen, at, n), zunStsOk);
            ASSERT_EQ(ioLen, len - n);
            ASSERT_TRUE(std::equal(want.begin(), want.end(), p)) << len << " " << at << " " << n;
            // The in-place form moves the tail down and does not clear what lies behind it.
            // Removing 2 bytes at 1 from "abcdef" leaves "adef" followed by the old "ef", so the
            // last n bytes still equal those of the source.
            ASSERT_TRUE(std::equal(s.end() - n, s.end(), p + len - n)) << "bytes past the new end are kept";
            ASSERT_TRUE(src.untouchedAround());
        }
    }
}

// Pieces of up to 128 bytes are copied inline, longer ones out of line: every
// form with each piece (head, tail, inserted or removed part) on either side
// of that limit, against the plain forms.
TEST(Edit, PiecesAroundTheInlineLimitAgreeWithThePlainForms) {
    ByteSlot src(600), ins(300), dst(900);
    std::mt19937 rng(13);
    // The values run through both sides of the limit, 127, 128 and 129, and include 0, so the
    // head, the tail or both can be missing.
    const int sides[] = {0, 1, 96, 97, 127, 128, 129, 200};
    for (int head : sides)
        for (int tail : sides)
            for (int mid : {1, 48, 128, 129}) {
                const int len = head + tail;
                const auto s = zuntest::randomBytes(rng, size_t(len)), i = zuntest::randomBytes(rng, size_t(mid));
                const int align = (head * 7 + tail + mid) % 16;
                const auto want = referenceInsert(s, i, head);
                const uint8_t* pi = ins.place(size_t(mid), size_t((align + 5) % 16), i.data());
                uint8_t* pd = dst.place(size_t(len + mid), size_t(align));
                ASSERT_EQ(zunsInsert_8u(src.place(size_t(len), size_t((align + 9) % 16), s.data()), len, pi, mid, pd,
                                        head),
                          zunStsOk);
                ASSERT_EQ(dst.bytes(), want) << head << " " << tail << " " << mid;
                ASSERT_TRUE(dst.untouchedAround());

                pd = dst.place(size_t(len + mid), size_t(align));
                std::copy(s.begin(), s.end(), pd);
                // The inserted part has at least one byte here, so the whole buffer can be
                // compared, unlike in AllFormsAgreeWithAPlainInsert.
                ASSERT_EQ(zunsInsert_8u(pd, len, pi, mid, pd, head), zunStsOk);
                ASSERT_EQ(dst.bytes(), want) << "same buffer " << head << " " << tail << " " << mid;

                pd = dst.place(size_t(len + mid), size_t(align));
                std::copy(s.begin(), s.end(), pd);
                int ioLen = len;
                ASSERT_EQ(zunsInsert_8u_I(pi, mid, pd, &ioLen, head), zunStsOk);
                ASSERT_EQ(ioLen, len + mid);
                ASSERT_EQ(dst.bytes(), want) << "in place " << head << " " << tail << " " << mid;
                ASSERT_TRUE(dst.untouchedAround());

                // Removing the inserted part, out of place and in place, gives the source back.
                uint8_t* pr = src.place(size_t(len), size_t((align + 3) % 16));
                // This reads the result that the in-place insertion left in pd, so it has to run
                // before the in-place removal below, which shortens that same buffer. The source
                // slot serves as the output; the reference copy is still in s.
                ASSERT_EQ(zunsRemove_8u(pd, len + mid, pr, head, mid), zunStsOk);
                ASSERT_EQ(src.bytes(), s) << "remove " << head << " " << tail << " " << mid;
                ASSERT_TRUE(src.untouchedAround());
                // ioLen carries on from the insertion: it enters as len + mid and must come back
                // as len.
                ASSERT_EQ(zunsRemove_8u_I(pd, &ioLen, head, mid), zunStsOk);
                ASSERT_EQ(ioLen, len);
                ASSERT_TRUE(std::equal(s.begin(), s.end(), pd)) << "remove in place " << head << " " << tail << " " << mid;

                const std::vector<uint8_t> first(s.begin(), s.begin() + head), second(s.begin() + head, s.end());
                pd = dst.place(size_t(len), size_t(align));
                // The data() of an empty vector may be null, which would be a fault even with
                // length 0. The inserted bytes stand in as a valid pointer, and the zero length
                // keeps them out of the result.
                ASSERT_EQ(zunsConcat_8u(head ? first.data() : pi, head, tail ? second.data() : pi, tail, pd), zunStsOk);
                ASSERT_EQ(dst.bytes(), s) << "concat " << head << " " << tail;
                ASSERT_TRUE(dst.untouchedAround());
            }
}

// Long strings, where the copies and moves leave the 64-byte steps for the
// string instructions: every form against the plain one, for insertions and
// removals that move long tails up and down by short and long distances.
TEST(Edit, LongStringsAgreeWithThePlainForms) {
    ByteSlot src(20000), ins(4000), dst(24000);
    std::mt19937 rng(12);
    // 2047 and 2049 lie one byte to either side of 2048, and the other lengths lie well away from
    // it.
    for (int len : {1500, 2047, 2049, 3000, 9000}) {
        const auto s = zuntest::randomBytes(rng, size_t(len));
        for (int insLen : {1, 40, 100, 2100}) {
            const auto i = zuntest::randomBytes(rng, size_t(insLen));
            for (int at : {0, len / 3, len}) {
                const int align = (len + insLen + at) % 16;
                const auto want = referenceInsert(s, i, at);
                const uint8_t* pi = ins.place(size_t(insLen), size_t((align + 7) % 16), i.data());
                uint8_t* pd = dst.place(size_t(len + insLen), size_t(align));
                ASSERT_EQ(zunsInsert_8u(src.place(size_t(len), size_t((align + 3) % 16), s.data()), len, pi, insLen,
                                        pd, at),
                          zunStsOk);
                ASSERT_EQ(dst.bytes(), want) << len << " " << insLen << " " << at;
                ASSERT_TRUE(dst.untouchedAround());

                pd = dst.place(size_t(len + insLen), size_t(align));
                std::copy(s.begin(), s.end(), pd);
                int ioLen = len;
                ASSERT_EQ(zunsInsert_8u_I(pi, insLen, pd, &ioLen, at), zunStsOk);
                ASSERT_EQ(dst.bytes(), want) << "in place " << len << " " << insLen << " " << at;
                ASSERT_TRUE(dst.untouchedAround());

                // Removing what was inserted gives the source back, in place and not.
                const auto back = referenceRemove(want, at, insLen);
                uint8_t* pr = src.place(size_t(len), size_t(align));
                ASSERT_EQ(zunsRemove_8u(pd, len + insLen, pr, at, insLen), zunStsOk);
                ASSERT_EQ(src.bytes(), back);
                ASSERT_TRUE(src.untouchedAround());
                ASSERT_EQ(zunsRemove_8u_I(pd, &ioLen, at, insLen), zunStsOk);
                ASSERT_EQ(ioLen, len);
                ASSERT_TRUE(std::equal(back.begin(), back.end(), pd)) << "in place " << len << " " << at;

                // The same positions now set the size of the first piece: the whole string for 0
                // and an empty one for len, where a valid pointer has to stand in for data().
                const std::vector<uint8_t> tail(s.begin() + at, s.end());
                pd = dst.place(tail.size() + size_t(insLen), size_t(align));
                ASSERT_EQ(zunsConcat_8u(tail.empty() ? pi : tail.data(), int(tail.size()), pi, insLen, pd), zunStsOk);
                ASSERT_EQ(dst.bytes(), concat(tail, i));
                ASSERT_TRUE(dst.untouchedAround());
            }
        }
    }
}

// Pieces whose destination lies just above their source modulo 4 KiB, where
// the 64-byte steps copy downward: concatenation with both pieces so placed,
// removal with the tail so placed, against the plain forms; the result ends
// at the guard page and nothing in front of it is written.
TEST(Edit, PiecesJustAboveTheirSourceModuloAPageAgreeWithThePlainForms) {
    const size_t page = 4096;
    std::mt19937 rng(43);
    for (size_t above : {size_t(1), size_t(16), size_t(100), size_t(256), size_t(257)})
        for (int len : {129, 200, 256, 700, 1024, 1025})
            for (int da : {0, 7, 16, 33, 63}) {
                zuntest::GuardedBuffer buf(4 * page + 4 * size_t(len) + 1024);
                uint8_t* const end = buf.data() + buf.size();
                const auto a = zuntest::randomBytes(rng, size_t(len)), b = zuntest::randomBytes(rng, size_t(len));

                // Concatenation of a and b: d = a's place + 2 pages + above, d + len = b's place + 1 page + above.
                std::memset(buf.data(), 0x5C, buf.size());
                // The result is 2 * len bytes long, so this is the highest start that still fits
                // in front of the end.
                uint8_t* d = end - 2 * len;
                // Lowers d by at most 63 bytes until it is da modulo 64. If d is 10 modulo 64 and
                // da is 33, then (10 - 33) & 63 = 41 and 10 - 41 = -31, which is 33 modulo 64. The
                // unsigned type keeps the subtraction well defined when it wraps.
                d -= (reinterpret_cast<uintptr_t>(d) - uintptr_t(da)) & 63;
                uint8_t* s1 = d - 2 * page - above;
                // The second piece is written to d + len, so its distance is taken from there. It
                // ends at d + 2 * len - page - above, and since 2 * len is at most 2050, both
                // sources lie wholly below the destination and the copies do not overlap.
                uint8_t* s2 = d + len - page - above;
                std::memcpy(s1, a.data(), size_t(len));
                std::memcpy(s2, b.data(), size_t(len));
                ASSERT_EQ(zunsConcat_8u(s1, len, s2, len, d), zunStsOk);
                ASSERT_EQ(std::vector<uint8_t>(d, d + 2 * len), concat(a, b)) << "concat " << len << " above " << above;
                // The gap from the end of the second source up to d still holds the fill value, so
                // a downward copy that starts a step too low is caught here.
                for (uint8_t* p = s2 + len; p < d; ++p) ASSERT_EQ(*p, 0x5C) << "written before the destination";
                for (uint8_t* p = d + 2 * len; p < end; ++p) ASSERT_EQ(*p, 0x5C) << "written after the destination";

                // Removal of 40 bytes after a: the tail b lands just above where it is read.
                std::memset(buf.data(), 0x5C, buf.size());
                // Head and tail have len bytes each, so the result is again a followed by b and
                // both scans of the concatenation can be repeated.
                const int removeLen = 40, srcLen = 2 * len + removeLen;
                d = end - 2 * len;
                d -= (reinterpret_cast<uintptr_t>(d) - uintptr_t(da)) & 63;
                // Dropping removeLen bytes shifts the tail: it is read at src + len + 40 and
                // written at d + len, which leaves a distance of 2 pages + above. The head is 40
                // bytes further from its destination.
                uint8_t* src = d - 2 * page - removeLen - above;
                std::memcpy(src, a.data(), size_t(len));
                // The part to be removed has a value of its own, so it can be told from the 0x5C
                // around the strings if it were copied or left over.
                std::memset(src + len, 0x33, size_t(removeLen));
                std::memcpy(src + len + removeLen, b.data(), size_t(len));
                ASSERT_EQ(zunsRemove_8u(src, srcLen, d, len, removeLen), zunStsOk);
                ASSERT_EQ(std::vector<uint8_t>(d, d + 2 * len), concat(a, b)) << "remove " << len << " above " << above;
                for (uint8_t* p = src + srcLen; p < d; ++p) ASSERT_EQ(*p, 0x5C) << "written before the destination";
                for (uint8_t* p = d + 2 * len; p < end; ++p) ASSERT_EQ(*p, 0x5C) << "written after the destination";
            }
}

TEST(Remove, ArgumentFaultsWriteNothing) {
    std::string src = "abcdef";
    // Removing 2 bytes at 5 is refused because 5 + 2 = 7 exceeds the length 6, and position 7 is
    // refused even for 0 bytes. The sum of the INT_MAX pair does not fit in an int, so the range
    // check must hold without relying on that sum.
    struct Case {
        const uint8_t* s;
        int sLen;
        bool nullDst;
        int at, n;
        ZunStatus want;
    } cases[] = {
        {nullptr, 6, false, 1, 2, zunStsNullPtr},      {bytes(src), 6, true, 1, 2, zunStsNullPtr},
        {nullptr, -1, false, -1, -1, zunStsNullPtr},   {bytes(src), 6, false, 5, 2, zunStsBadLength},
        {bytes(src), 6, false, -1, 2, zunStsBadLength}, {bytes(src), 6, false, 1, -1, zunStsBadLength},
        {bytes(src), -1, false, 0, 0, zunStsBadLength}, {bytes(src), 6, false, INT_MAX, INT_MAX, zunStsBadLength},
        {bytes(src), 6, false, 7, 0, zunStsBadLength},
    };
    for (const auto& c : cases) {
        std::string out(6, '#');
        EXPECT_EQ(zunsRemove_8u(c.s, c.sLen, c.nullDst ? nullptr : bytes(out), c.at, c.n), c.want);
        EXPECT_EQ(out, "######");
        std::string buf = src;
        int len = c.sLen;
        // The flag serves both forms: it makes the destination null in the call above and the
        // length pointer null here. A null source in the row becomes a null buffer.
        EXPECT_EQ(zunsRemove_8u_I(c.s ? bytes(buf) : nullptr, c.nullDst ? nullptr : &len, c.at, c.n), c.want);
        EXPECT_EQ(buf, src);
        EXPECT_EQ(len, c.sLen);
    }
}

TEST(ReplaceC, ReplacesEveryOccurrence) {
    std::string out(11, '#');
    ASSERT_EQ(zunsReplaceC_8u(bytes(std::string("a.b..c.d.e.")), bytes(out), 11, '.', '/'), zunStsOk);
    EXPECT_EQ(out, "a/b//c/d/e/");
    out.assign(11, '#');
    // With equal old and new values there is nothing to replace, but out of place the source must
    // still be copied in full.
    ASSERT_EQ(zunsReplaceC_8u(bytes(std::string("a.b..c.d.e.")), bytes(out), 11, '.', '.'), zunStsOk);
    EXPECT_EQ(out, "a.b..c.d.e.");
}

TEST(ReplaceC, AllFormsAgreeWithThePlainLoop) {
    ByteSlot src, dst;
    std::mt19937 rng(12);
    for (int len = 0; len <= 300; ++len) {
        auto s = zuntest::randomBytes(rng, len, 0, 3);  // many hits
        // Four values in the source make about every fourth byte a hit. The new value is half the
        // time from the same four, so it can equal the old one or a byte that is already there,
        // and otherwise it may be any byte.
        const uint8_t oldVal = uint8_t(rng() % 4), newVal = uint8_t(rng() % 2 ? rng() % 4 : rng() % 256);
        std::vector<uint8_t> want(len);
        zun::replaceByteScalar(s.data(), want.data(), len, oldVal, newVal);
        for (int as = 0; as < 16; ++as)
            for (int ad = 0; ad < 16; ++ad) {
                uint8_t* pd = dst.place(len, ad);
                ASSERT_EQ(zunsReplaceC_8u(src.place(len, as, s.data()), pd, len, oldVal, newVal), zunStsOk);
                ASSERT_EQ(dst.bytes(), want) << len << " " << as << " " << ad;
                ASSERT_TRUE(dst.untouchedAround());
            }
        for (int a = 0; a < 16; ++a) {
            uint8_t* p = dst.place(len, a, s.data());
            // Here the source is the destination, so each byte has to be read before it is
            // overwritten, at every alignment.
            ASSERT_EQ(zunsReplaceC_8u(p, p, len, oldVal, newVal), zunStsOk);
            ASSERT_EQ(dst.bytes(), want) << "in place " << len << " " << a;
            ASSERT_TRUE(dst.untouchedAround());
        }
    }
}

TEST(ReplaceC, ArgumentFaultsWriteNothing) {
    std::string src = "a.b.";
    // Null pointers come first again: a null destination is a fault even for length 0, and a null
    // source hides the length -1.
    struct Case {
        const uint8_t* s;
        bool nullDst;
        int len;
        ZunStatus want;
    } cases[] = {
        {nullptr, false, 4, zunStsNullPtr}, {bytes(src), true, 4, zunStsNullPtr},
        {nullptr, false, -1, zunStsNullPtr}, {bytes(src), true, 0, zunStsNullPtr},
        {bytes(src), false, -1, zunStsBadLength},
    };
    for (const auto& c : cases) {
        std::string out(4, '#');
        EXPECT_EQ(zunsReplaceC_8u(c.s, c.nullDst ? nullptr : bytes(out), c.len, '.', '/'), c.want);
        EXPECT_EQ(out, "####");
    }
}

}  // namespace
