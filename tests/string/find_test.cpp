// Substring and byte search: argument checks, the results on degenerate
// input, and every kernel against a plain double loop at every source
// alignment, lengths across the block and kernel boundaries, with the data
// ending right before an inaccessible page.
#include "string/find.h"
#include "string/find_line.h"
#include "byte_slot.h"
#include "support/guarded_buffer.h"

#include <gtest/gtest.h>
#include <zunch.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

using zuntest::ByteSlot;

namespace {

const uint8_t* bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.c_str()); }

int find(const std::string& src, const std::string& needle) {
    int index = INT_MIN;
    EXPECT_EQ(zunsFind_8u(bytes(src), int(src.size()), bytes(needle), int(needle.size()), &index), zunStsOk);
    return index;
}
int findRev(const std::string& src, const std::string& needle) {
    int index = INT_MIN;
    EXPECT_EQ(zunsFindRev_8u(bytes(src), int(src.size()), bytes(needle), int(needle.size()), &index), zunStsOk);
    return index;
}
int findZ(const std::string& src, const std::string& needle) {
    int index = INT_MIN;
    EXPECT_EQ(zunsFind_Z_8u(bytes(src), bytes(needle), &index), zunStsOk);
    return index;
}
int findCZ(const std::string& src, uint8_t value) {
    int index = INT_MIN;
    EXPECT_EQ(zunsFindC_Z_8u(bytes(src), value, &index), zunStsOk);
    return index;
}

// Each export with every pointer null in turn, each length negative in turn,
// and a null pointer together with a negative length; *pIndex keeps its value.
TEST(FindArguments, NullPointersWinOverBadLengthsAndNothingIsWritten) {
    const uint8_t src[8] = {'a', 'b', 'c', 'a', 'b', 'c', 0, 0};
    const uint8_t* S = src;
    const uint8_t* N = nullptr;
    int out = 12345;
    int* I = &out;
    auto run = [&](const char* what, auto call, ZunStatus want) {
        out = 12345;
        const ZunStatus got = call();
        EXPECT_EQ(got, want) << what;
        EXPECT_EQ(out, 12345) << what << " wrote *pIndex";
    };
    run("Find null src", [&] { return zunsFind_8u(N, 6, S, 2, I); }, zunStsNullPtr);
    run("Find null needle", [&] { return zunsFind_8u(S, 6, N, 2, I); }, zunStsNullPtr);
    run("Find null index", [&] { return zunsFind_8u(S, 6, S, 2, nullptr); }, zunStsNullPtr);
    run("Find null src, bad len", [&] { return zunsFind_8u(N, -1, S, 2, I); }, zunStsNullPtr);
    run("Find null needle, bad len", [&] { return zunsFind_8u(S, 6, N, -1, I); }, zunStsNullPtr);
    run("Find bad srcLen", [&] { return zunsFind_8u(S, -1, S, 2, I); }, zunStsBadLength);
    run("Find bad findLen", [&] { return zunsFind_8u(S, 6, S, -1, I); }, zunStsBadLength);
    run("Find both bad", [&] { return zunsFind_8u(S, INT_MIN, S, INT_MIN, I); }, zunStsBadLength);
    run("FindRev null src", [&] { return zunsFindRev_8u(N, 6, S, 2, I); }, zunStsNullPtr);
    run("FindRev null needle", [&] { return zunsFindRev_8u(S, 6, N, 2, I); }, zunStsNullPtr);
    run("FindRev null index", [&] { return zunsFindRev_8u(S, 6, S, 2, nullptr); }, zunStsNullPtr);
    run("FindRev null src, bad len", [&] { return zunsFindRev_8u(N, -3, S, -3, I); }, zunStsNullPtr);
    run("FindRev bad srcLen", [&] { return zunsFindRev_8u(S, -1, S, 2, I); }, zunStsBadLength);
    run("FindRev bad findLen", [&] { return zunsFindRev_8u(S, 6, S, -1, I); }, zunStsBadLength);
    run("FindC null src", [&] { return zunsFindC_8u(N, 6, 'a', I); }, zunStsNullPtr);
    run("FindC null index", [&] { return zunsFindC_8u(S, 6, 'a', nullptr); }, zunStsNullPtr);
    run("FindC null src, bad len", [&] { return zunsFindC_8u(N, -1, 'a', I); }, zunStsNullPtr);
    run("FindC bad len", [&] { return zunsFindC_8u(S, -1, 'a', I); }, zunStsBadLength);
    run("FindRevC null src", [&] { return zunsFindRevC_8u(N, 6, 'a', I); }, zunStsNullPtr);
    run("FindRevC null index", [&] { return zunsFindRevC_8u(S, 6, 'a', nullptr); }, zunStsNullPtr);
    run("FindRevC null src, bad len", [&] { return zunsFindRevC_8u(N, -1, 'a', I); }, zunStsNullPtr);
    run("FindRevC bad len", [&] { return zunsFindRevC_8u(S, INT_MIN, 'a', I); }, zunStsBadLength);
    run("Find_Z null src", [&] { return zunsFind_Z_8u(N, S, I); }, zunStsNullPtr);
    run("Find_Z null needle", [&] { return zunsFind_Z_8u(S, N, I); }, zunStsNullPtr);
    run("Find_Z null index", [&] { return zunsFind_Z_8u(S, S, nullptr); }, zunStsNullPtr);
    run("FindC_Z null src", [&] { return zunsFindC_Z_8u(N, 'a', I); }, zunStsNullPtr);
    run("FindC_Z null index", [&] { return zunsFindC_Z_8u(S, 'a', nullptr); }, zunStsNullPtr);
    run("FindC_Z null index, value 0", [&] { return zunsFindC_Z_8u(S, 0, nullptr); }, zunStsNullPtr);
}

TEST(FindDegenerate, EmptyOrOversizedNeedlesAndOverlaps) {
    struct Case {
        std::string src, needle;
        int first, last;
    };
    const Case cases[] = {
        {"hello", "", -1, -1},
        {"", "", -1, -1},
        {"", "a", -1, -1},
        {"ab", "abc", -1, -1},
        {"aaa", "aa", 0, 1},
        {"abcabc", "abc", 0, 3},
        {"abcabcd", "abcd", 3, 3},
        {std::string(200, 'x'), std::string(201, 'x'), -1, -1},
        {std::string(200, 'x'), std::string(200, 'x'), 0, 0},
        {std::string(200, 'x'), std::string(7, 'x'), 0, 193},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(find(c.src, c.needle), c.first) << '"' << c.src << "\" / \"" << c.needle << '"';
        EXPECT_EQ(findRev(c.src, c.needle), c.last) << '"' << c.src << "\" / \"" << c.needle << '"';
    }
    int index = 7;
    EXPECT_EQ(zunsFindC_8u(bytes("a"), 0, 'a', &index), zunStsOk);
    EXPECT_EQ(index, -1);
    index = 7;
    EXPECT_EQ(zunsFindRevC_8u(bytes("a"), 0, 'a', &index), zunStsOk);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(zunsFindRevC_8u(reinterpret_cast<const uint8_t*>(std::string(100, 'q').data()), 100, 'q', &index), zunStsOk);
    EXPECT_EQ(index, 99);
}

TEST(FindZeroTerminated, MeasuresUpToTheTerminator) {
    EXPECT_EQ(findZ("hello", "lo"), 3);
    EXPECT_EQ(findZ("hello", ""), -1);
    EXPECT_EQ(findZ("", ""), -1);
    EXPECT_EQ(findZ("", "a"), -1);
    EXPECT_EQ(findZ("hello", "hello!"), -1);
    EXPECT_EQ(findZ(std::string("ab\0cd", 5), "cd"), -1);  // nothing after the terminator counts
    EXPECT_EQ(findCZ("abc", 0), 3);
    EXPECT_EQ(findCZ("abc", 'd'), -1);
    EXPECT_EQ(findCZ("abc", 'c'), 2);
    EXPECT_EQ(findCZ("", 0), 0);
    EXPECT_EQ(findCZ("", 'a'), -1);
    EXPECT_EQ(findCZ(std::string("ab\0c", 4), 'c'), -1);
}

// Strings of 0 to 300 bytes whose terminator is the last byte before the guard
// page, at every alignment.
TEST(FindZeroTerminated, ReadsNothingPastTheTerminator) {
    std::mt19937 rng(31);
    ByteSlot src(512), needle(64);
    for (int len = 0; len <= 300; ++len) {
        auto data = zuntest::randomBytes(rng, len, 'a', 'd');
        data.push_back(0);
        auto key = std::vector<uint8_t>(data.begin() + len / 2, data.begin() + std::min(len, len / 2 + 3));
        key.push_back(0);
        for (int a = 0; a < 16; ++a) {
            const uint8_t* s = src.place(data.size(), a, data.data());
            const uint8_t* k = needle.place(key.size(), (a + 3) % 16, key.data());
            int index = INT_MIN;
            ASSERT_EQ(zunsFind_Z_8u(s, k, &index), zunStsOk);
            ASSERT_EQ(index, zun::findBytesScalar(data.data(), len, key.data(), int(key.size()) - 1)) << len;
            ASSERT_EQ(zunsFindC_Z_8u(s, 0, &index), zunStsOk);
            ASSERT_EQ(index, len);
            ASSERT_EQ(zunsFindC_Z_8u(s, 'd', &index), zunStsOk);
            int want = -1;
            for (int i = 0; i < len && want < 0; ++i)
                if (data[i] == 'd') want = i;
            ASSERT_EQ(index, want) << len;
        }
    }
}

// Sources of 0 to 300 bytes (and a few longer) at all 16 alignments, with no
// match, one planted match at the first, last or a random position, or
// several.
TEST(FindByte, BothDirectionsAgreeWithThePlainLoop) {
    std::mt19937 rng(7);
    ByteSlot slot(4200);
    std::vector<int> lengths;
    for (int n = 0; n <= 300; ++n) lengths.push_back(n);
    for (int n : {511, 512, 513, 1000, 4095, 4096, 4097}) lengths.push_back(n);
    const uint8_t value = 0xE7;
    for (int len : lengths) {
        for (int variant = 0; variant < 5; ++variant) {
            auto data = zuntest::randomBytes(rng, len, 0, 0xE6);
            if (len > 0) {
                if (variant == 1) data[0] = value;
                if (variant == 2) data[len - 1] = value;
                if (variant == 3) data[rng() % len] = value;
                if (variant == 4)
                    for (int k = 0; k < 3; ++k) data[rng() % len] = value;
            }
            int first = -1, last = -1;
            for (int i = 0; i < len; ++i)
                if (data[i] == value) {
                    if (first < 0) first = i;
                    last = i;
                }
            for (int a = 0; a < 16; ++a) {
                const uint8_t* s = slot.place(len, a, data.data());
                int index = INT_MIN;
                ASSERT_EQ(zunsFindC_8u(s, len, value, &index), zunStsOk);
                ASSERT_EQ(index, first) << "len " << len << " align " << a << " variant " << variant;
                ASSERT_EQ(zunsFindRevC_8u(s, len, value, &index), zunStsOk);
                ASSERT_EQ(index, last) << "len " << len << " align " << a << " variant " << variant;
            }
        }
    }
}

TEST(FindByte, SixteenBytesWithTheOnlyMatchLastAtEveryAlignment) {
    ByteSlot slot(64);
    std::vector<uint8_t> data(16, 'x');
    data[15] = 'y';
    for (int a = 0; a < 16; ++a) {
        const uint8_t* s = slot.place(16, a, data.data());
        int index = INT_MIN;
        ASSERT_EQ(zunsFindC_8u(s, 16, 'y', &index), zunStsOk);
        EXPECT_EQ(index, 15) << a;
        ASSERT_EQ(zunsFindRevC_8u(s, 16, 'y', &index), zunStsOk);
        EXPECT_EQ(index, 15) << a;
        ASSERT_EQ(zunsFindRevC_8u(s, 16, 'x', &index), zunStsOk);
        EXPECT_EQ(index, 14) << a;
    }
}

// Needles and sources over a two-letter alphabet, so that prefixes, last four
// bytes and middles match often and fail at every position. Both forward
// kernels are run on every source length, not only on their own side of the
// switch, and the export must give the same answer.
TEST(FindSubstring, AllKernelsAgreeWithThePlainLoop) {
    std::mt19937 rng(13);
    ByteSlot src(400), needle(200);
    const int needleLengths[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17, 20, 31, 51, 52, 53, 60, 100, 150};
    for (int m : needleLengths) {
        for (int len = 0; len <= 300; ++len) {
            // Long needles only need the lengths that can hold them.
            if (m > 20 && len < m - 1 && len % 7 != 0) continue;
            auto data = zuntest::randomBytes(rng, len, 'a', 'b');
            std::vector<uint8_t> key;
            switch (rng() % 3) {
            case 0: key = zuntest::randomBytes(rng, m, 'a', 'b'); break;
            case 1:  // taken from the source, so it occurs
                if (len >= m) {
                    const int at = int(rng() % (len - m + 1));
                    key.assign(data.begin() + at, data.begin() + at + m);
                } else {
                    key = zuntest::randomBytes(rng, m, 'a', 'b');
                }
                break;
            default:  // one byte off a source substring, planted at the last candidate
                key = zuntest::randomBytes(rng, m, 'a', 'b');
                key[rng() % m] = 'c';
                if (len >= m && rng() % 2) std::copy(key.begin(), key.end(), data.end() - m);
            }
            const int want = zun::findBytesScalar(data.data(), len, key.data(), m);
            const int wantRev = zun::findBytesRevScalar(data.data(), len, key.data(), m);
            const int alignments = m <= 20 ? 16 : 4;
            for (int a = 0; a < alignments; ++a) {
                const uint8_t* s = src.place(len, a, data.data());
                const uint8_t* k = needle.place(m, (a * 5 + 1) % 16, key.data());
                ASSERT_EQ(zun::findBytesShort(s, len, k, m), want) << "short m " << m << " len " << len << " a " << a;
                ASSERT_EQ(zun::findBytesInLine(s, len, k, m), want) << "in-line m " << m << " len " << len << " a " << a;
                ASSERT_EQ(zun::findBytesLong(s, len, k, m), want) << "long m " << m << " len " << len << " a " << a;
                ASSERT_EQ(zun::findBytesRev(s, len, k, m), wantRev) << "rev m " << m << " len " << len << " a " << a;
                int index = INT_MIN;
                ASSERT_EQ(zunsFind_8u(s, len, k, m, &index), zunStsOk);
                ASSERT_EQ(index, want);
                ASSERT_EQ(zunsFindRev_8u(s, len, k, m, &index), zunStsOk);
                ASSERT_EQ(index, wantRev);
            }
        }
    }
}

// Needles that start with a UTF-8 lead byte and a continuation byte, which
// the long kernel filters by their second byte: sources of lead and
// continuation bytes, and near-misses planted at the last candidate that
// differ from the needle in the first byte alone, so that only the full
// comparison can reject them.
TEST(FindSubstring, LeadByteNeedlesAgreeWithThePlainLoop) {
    std::mt19937 rng(31);
    ByteSlot src(400), needle(64);
    const uint8_t alphabet[] = {0xD0, 0xD1, 0xA5, 0x81, 0xBE};
    auto utf8ish = [&](int n) {
        std::vector<uint8_t> v(size_t(n), 0);
        for (auto& b : v) b = alphabet[rng() % 5];
        return v;
    };
    for (int m : {2, 3, 4, 5, 6, 10, 12, 17, 33}) {
        for (int len = 0; len <= 300; len += 1 + int(rng() % 3)) {
            auto data = utf8ish(len);
            auto key = utf8ish(m);
            key[0] = 0xD0;
            if (m > 1) key[1] = 0xA5;
            switch (rng() % 3) {
            case 0: break;
            case 1:  // the needle occurs once, at the last candidate
                if (len >= m) std::copy(key.begin(), key.end(), data.end() - m);
                break;
            default:  // all but the first byte at the last candidate
                if (len >= m) {
                    std::copy(key.begin(), key.end(), data.end() - m);
                    data[size_t(len - m)] = 0xD1;
                }
            }
            const int want = zun::findBytesScalar(data.data(), len, key.data(), m);
            for (int a = 0; a < 16; a += 3) {
                const uint8_t* s = src.place(len, a, data.data());
                const uint8_t* k = needle.place(m, (a * 7 + 3) % 16, key.data());
                ASSERT_EQ(zun::findBytesLong(s, len, k, m), want) << "long m " << m << " len " << len << " a " << a;
                int index = INT_MIN;
                ASSERT_EQ(zunsFind_8u(s, len, k, m, &index), zunStsOk);
                ASSERT_EQ(index, want);
            }
        }
    }
}

// A needle whose only occurrence is the last candidate, in sources on both
// sides of the kernel switch, ending at the guard page.
TEST(FindSubstring, OnlyOccurrenceAtTheLastCandidate) {
    ByteSlot src(zun::findLongKernelFrom + 64), needle(64);
    for (int len : {zun::findLongKernelFrom - 1, zun::findLongKernelFrom}) {
        for (int m : {1, 2, 3, 4, 5, 8, 9, 60}) {
            std::vector<uint8_t> data(len, 'a');
            std::vector<uint8_t> key(m, 'a');
            key[m - 1] = 'b';
            data[len - 1] = 'b';
            for (int a = 0; a < 16; ++a) {
                const uint8_t* s = src.place(len, a, data.data());
                const uint8_t* k = needle.place(m, a, key.data());
                int index = INT_MIN;
                ASSERT_EQ(zunsFind_8u(s, len, k, m, &index), zunStsOk);
                EXPECT_EQ(index, len - m) << "len " << len << " m " << m;
                ASSERT_EQ(zunsFindRev_8u(s, len, k, m, &index), zunStsOk);
                EXPECT_EQ(index, len - m) << "len " << len << " m " << m;
            }
        }
    }
}

// Every source length 0..200 and needle length 1..20, source and needle each
// ending at an inaccessible page: a needle a..ab found at every candidate of
// a run of a (where every position is a partial match) and absent from it;
// a needle of distinct bytes against copies of itself with the middle byte
// changed (first and last bytes pass every filter, the rest fails), then
// planted at every candidate; and every proper prefix of the needle at the
// end of the source. The short kernel is run on every length, beside the
// export.
TEST(FindSubstring, ShortSourcesEveryLengthAndPositionAtTheGuardPage) {
    zuntest::GuardedBuffer srcBuf(200), needleBuf(20);
    struct Search {
        const char* name;
        int (*run)(const uint8_t*, int, const uint8_t*, int);
    };
    const Search searches[] = {
        {"short", zun::findBytesShort},
        {"in-line", [](const uint8_t* s, int n, const uint8_t* f, int m) { return zun::findBytesInLine(s, n, f, m); }},
        {"export", [](const uint8_t* s, int n, const uint8_t* f, int m) {
             int index = INT_MIN;
             return zunsFind_8u(s, n, f, m, &index) == zunStsOk ? index : INT_MIN;
         }},
    };
    auto check = [&](const std::string& src, const std::string& key, int want) {
        ASSERT_EQ(zun::findBytesScalar(bytes(src), int(src.size()), bytes(key), int(key.size())), want);
        const uint8_t* s = srcBuf.placeAtEnd(src.data(), src.size());
        const uint8_t* k = needleBuf.placeAtEnd(key.data(), key.size());
        for (const Search& search : searches)
            ASSERT_EQ(search.run(s, int(src.size()), k, int(key.size())), want)
                << search.name << " len " << src.size() << " m " << key.size() << " src " << src;
    };
    for (int m = 1; m <= 20; ++m) {
        const std::string runKey = std::string(size_t(m - 1), 'a') + 'b';
        std::string distinctKey;
        for (int k = 0; k < m; ++k) distinctKey += char('c' + k);
        std::string nearKey = distinctKey;
        nearKey[size_t(m / 2)] = 'a';  // one byte off, neither end unless m <= 2
        for (int n = 0; n <= 200; ++n) {
            const std::string run(size_t(n), 'a');
            check(run, runKey, -1);
            std::string misses;
            while (int(misses.size()) < n) misses += nearKey;
            misses.resize(size_t(n));
            check(misses, distinctKey, -1);
            for (int p = 0; p + m <= n; ++p) {
                std::string hit = run;
                hit[size_t(p + m - 1)] = 'b';
                check(hit, runKey, p);
                hit = misses;
                hit.replace(size_t(p), size_t(m), distinctKey);
                check(hit, distinctKey, p);
            }
            for (int k = 1; k < m && k <= n; ++k) {
                std::string cut(size_t(n), 'x');
                cut.replace(size_t(n - k), size_t(k), distinctKey.substr(0, size_t(k)));
                check(cut, distinctKey, -1);
            }
            if (HasFatalFailure()) return;
        }
    }
}

// Random English-like text with random needles drawn from it: the long
// kernels on longer sources.
TEST(FindSubstring, LongSourcesAgreeWithThePlainLoop) {
    std::mt19937 rng(29);
    const std::string alphabet = "etaoin shrdlu";
    std::string text;
    for (int i = 0; i < 5000; ++i) text += alphabet[rng() % alphabet.size()];
    for (int trial = 0; trial < 400; ++trial) {
        const int m = 1 + int(rng() % 24);
        const int at = int(rng() % (text.size() - m));
        std::string key = text.substr(at, m);
        if (trial % 2) key[rng() % m] = 'x';
        EXPECT_EQ(find(text, key), zun::findBytesScalar(bytes(text), int(text.size()), bytes(key), m)) << key;
        EXPECT_EQ(findRev(text, key), zun::findBytesRevScalar(bytes(text), int(text.size()), bytes(key), m)) << key;
    }
}

}  // namespace
