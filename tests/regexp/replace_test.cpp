// zunsRegExpReplace_8u end to end: the documented cases, the statuses passed
// through from the search, and for random patterns, formats and sources the
// promise that makes a small destination usable: replacing in pieces and
// continuing from the consumed count gives the output of one large call, and
// nothing is ever written at or past the destination's capacity.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "regexp/state.h"
#include "support/guarded_buffer.h"
#include "zunch.h"

namespace {

const uint8_t* u(const char* s) { return reinterpret_cast<const uint8_t*>(s); }

struct Compiled {
    std::vector<uint8_t> block;
    ZunRegExpState* state() { return reinterpret_cast<ZunRegExpState*>(block.data()); }
    Compiled(const char* pattern, const char* options) {
        int size = 0;
        EXPECT_EQ(zunsRegExpGetSize(pattern, &size), zunStsOk);
        block.assign(static_cast<size_t>(size), 0);
        int err = 0;
        EXPECT_EQ(zunsRegExpInit(pattern, options, state(), &err), zunStsOk) << pattern;
    }
};

struct Format {
    std::string text;
    std::vector<uint8_t> block;
    ZunRegExpReplaceState* state() { return reinterpret_cast<ZunRegExpReplaceState*>(block.data()); }
    explicit Format(const char* f) : text(f ? f : "") {
        const uint8_t* p = f ? u(text.c_str()) : nullptr;
        int size = 0;
        EXPECT_EQ(zunsRegExpReplaceGetSize(p, &size), zunStsOk);
        block.assign(static_cast<size_t>(size), 0);
        EXPECT_EQ(zunsRegExpReplaceInit(p, state()), zunStsOk) << text;
    }
};

struct Result {
    ZunStatus status;
    std::string output;
    int consumed;
    int written;
    int numMatch;
};

// One call with the destination ending at an inaccessible page: a write at or
// past the capacity faults.
Result replaceOnce(const std::string& src, int capacity, int records, ZunRegExpState* state,
                   ZunRegExpReplaceState* format) {
    zuntest::GuardedBuffer dst{static_cast<size_t>(capacity)};
    std::vector<ZunRegExpFind> recs(static_cast<size_t>(records > 0 ? records : 1));
    Result r{};
    r.consumed = int(src.size());
    r.written = capacity;
    r.numMatch = records;
    r.status = zunsRegExpReplace_8u(u(src.data()), &r.consumed, dst.data(), &r.written, recs.data(), &r.numMatch,
                                    state, format);
    if (r.written >= 0 && r.written <= capacity)
        r.output.assign(reinterpret_cast<const char*>(dst.data()), static_cast<size_t>(r.written));
    return r;
}

struct EdgeCase {
    const char* pattern;
    const char* options;
    const char* format;
    std::string source;
    int records;
    int capacity;
    ZunStatus status;
    const char* output;
    int consumed;
};

TEST(RegExpReplace, DocumentedCases) {
    const EdgeCase cases[] = {
        {"(b+)", "", "[$1]", "abbbc", 2, 10, zunStsOk, "a[bbb]c", 5},
        {"(b+)", "", "[$1]", "abbbc", 2, 7, zunStsOk, "a[bbb]", 4},
        {"x*", "g", "-", "abc", 4, 8, zunStsOk, "-a-b-c-", 3},
        {"x*", "g", "-", "abc", 4, 7, zunStsOk, "-a-b", 2},              // the final "-" is left to the next call
        {"x*", "g", "-", "c", 4, 4, zunStsOk, "-c-", 1},
        {"z", "", "-", "0123456789", 2, 4, zunStsOk, "0123", 4},        // no match: plain copy, may fill
        {"a", "g", nullptr, "banana", 4, 10, zunStsOk, "bnn", 6},        // a null format removes every match
        {"(a)(b)", "", "<$9>", "xaby", 3, 10, zunStsOk, "x<>y", 4},      // no such group: nothing
        {"(a)|(b)", "g", "<$2>", "ab", 9, 10, zunStsOk, "<><b>", 2},    // group that took no part: nothing
        {"(a)(b)", "", "$&$1$2", "xaby", 1, 10, zunStsSubMatchesTruncated, "xaby", 4},  // groups cut off
        {"(\\w+)@(\\w+)", "g", "$2 at $1", "me@home, you@work", 9, 40, zunStsOk, "home at me, work at you", 17},
        {"b", "g", "\\x$&\\\\", "abcb", 4, 20, zunStsOk, "axbcxb", 4},  // backslashes dropped
        // A full record array may have left matches out: the call stops after the last
        // reported one, or before it when it ends the source (an empty match may follow).
        {"a", "g", "$&", "aaa", 2, 10, zunStsOk, "aa", 2},
        {"(\\w+)@(\\w+)", "g", "$2 at $1", "me@home, you@work", 6, 40, zunStsOk, "home at me, ", 9},
    };
    for (const EdgeCase& c : cases) {
        Compiled p(c.pattern, c.options);
        Format f(c.format);
        Result r = replaceOnce(c.source, c.capacity, c.records, p.state(), f.state());
        const std::string what = std::string(c.pattern) + " / " + (c.format ? c.format : "(null)") + " / " + c.source;
        EXPECT_EQ(r.status, c.status) << what;
        EXPECT_EQ(r.output, c.output) << what;
        EXPECT_EQ(r.consumed, c.consumed) << what;
    }
}

// With nothing to replace the source is copied as far as it fits; in UTF-8
// subjects the copy ends at a character start, so that a call continuing
// there does not begin inside a character, where no single call would look.
TEST(RegExpReplace, PlainCopyStopsAtACharacterStartInUtf8Subjects) {
    Format f("-");
    const struct { int format; const char* source; int capacity; int consumed; } cases[] = {
        {1, "a\xc3\xa9" "b", 2, 1},  // "é" would be cut
        {1, "a\xc3\xa9" "b", 3, 3},
        {0, "a\xc3\xa9" "b", 2, 2},  // bytes: every position is a start
        {1, "\xc3\xa9" "a", 1, 1},   // a character longer than the whole destination is still cut
        {1, "a\xa9\xa9" "b", 2, 2},  // stray continuation bytes are characters of their own
    };
    for (const auto& c : cases) {
        Compiled p("z", "g");
        ASSERT_EQ(zunsRegExpSetFormat(c.format, p.state()), zunStsOk);
        Result r = replaceOnce(c.source, c.capacity, 4, p.state(), f.state());
        EXPECT_EQ(r.status, zunStsOk);
        EXPECT_EQ(r.consumed, c.consumed) << c.source << " capacity " << c.capacity;
        EXPECT_EQ(r.output, std::string(c.source, size_t(c.consumed)));
    }
    // The literal "\xa9b" lies inside "é" and is not found there in one call, nor in pieces.
    Compiled p("\xa9" "b", "g");
    Format x("X");
    const std::string src = "a\xc3\xa9" "bc";
    EXPECT_EQ(replaceOnce(src, 64, 4, p.state(), x.state()).output, src);
    Result first = replaceOnce(src, 2, 4, p.state(), x.state());
    ASSERT_EQ(first.consumed, 1);
    Result rest = replaceOnce(src.substr(size_t(first.consumed)), 64, 4, p.state(), x.state());
    EXPECT_EQ(first.output + rest.output, src);
}

TEST(RegExpReplace, StatusesOfTheSearchPassThrough) {
    Format f("<$&>");
    {  // The match limit runs out: -188 with the plain copy.
        Compiled p("(a|b)*c", "");
        ASSERT_EQ(zunsRegExpSetMatchLimit(0, p.state()), zunStsOk);
        Result r = replaceOnce("ababab c", 5, 2, p.state(), f.state());
        EXPECT_EQ(r.status, zunStsMatchLimitExceeded);
        EXPECT_EQ(r.numMatch, 0);
        EXPECT_EQ(r.output, "ababa");
        EXPECT_EQ(r.consumed, 5);
    }
    {  // No record room: the search refuses with -6 and the source is copied.
        Compiled p("b", "");
        Result r = replaceOnce("abc", 10, 0, p.state(), f.state());
        EXPECT_EQ(r.status, zunStsBadSize);
        EXPECT_EQ(r.output, "abc");
        EXPECT_EQ(r.consumed, 3);
    }
    {  // A foreign block: -189 and nothing changed.
        std::vector<uint8_t> foreign(60000, 0x11);
        zuntest::GuardedBuffer dst{16};
        std::memset(dst.data(), '#', 16);
        ZunRegExpFind records[2] = {{u("r"), 7}, {u("r"), 8}};
        int srcLen = 3, dstLen = 16, numMatch = 2;
        EXPECT_EQ(zunsRegExpReplace_8u(u("abc"), &srcLen, dst.data(), &dstLen, records, &numMatch,
                                       reinterpret_cast<ZunRegExpState*>(foreign.data()), f.state()),
                  zunStsBadRegExpState);
        EXPECT_EQ(srcLen, 3);
        EXPECT_EQ(dstLen, 16);
        EXPECT_EQ(numMatch, 2);
        EXPECT_EQ(records[0].length, 7);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(dst.data()), 16), std::string(16, '#'));
        EXPECT_TRUE(std::all_of(foreign.begin(), foreign.end(), [](uint8_t b) { return b == 0x11; }));
    }
}

// A block that was never compiled as a format (or whose compilation failed)
// is refused before anything is read through it.
TEST(RegExpReplace, UncompiledFormatBlockIsRefused) {
    Compiled p("b", "g");
    std::vector<uint8_t> junk(64, 0xA7);
    std::vector<uint8_t> failed(16 + 16 * 3, 0);
    ASSERT_EQ(zunsRegExpReplaceInit(u("a$x"), reinterpret_cast<ZunRegExpReplaceState*>(failed.data())),
              zunStsRegExpBackRefErr);
    for (std::vector<uint8_t>* block : {&junk, &failed}) {
        const std::vector<uint8_t> before = *block;
        uint8_t dst[8] = {'#', '#', '#', '#', '#', '#', '#', '#'};
        ZunRegExpFind rec[2] = {{u("r"), 5}, {u("r"), 6}};
        int srcLen = 3, dstLen = 8, numMatch = 2;
        EXPECT_EQ(zunsRegExpReplace_8u(u("abc"), &srcLen, dst, &dstLen, rec, &numMatch, p.state(),
                                       reinterpret_cast<ZunRegExpReplaceState*>(block->data())),
                  zunStsBadRegExpState);
        EXPECT_EQ(srcLen, 3);
        EXPECT_EQ(dstLen, 8);
        EXPECT_EQ(numMatch, 2);
        EXPECT_EQ(rec[0].length, 5);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(dst), 8), "########");
        EXPECT_EQ(*block, before);
    }
}

TEST(RegExpReplace, ArgumentChecks) {
    Compiled p("b", "g");
    Format f("x");
    uint8_t dst[8];
    ZunRegExpFind rec[2];
    struct Case {
        const char* what;
        bool nulls[8];
        int srcLen, dstLen;
        ZunStatus status;
    };
    const Case cases[] = {
        {"source null", {1, 0, 0, 0, 0, 0, 0, 0}, 3, 8, zunStsNullPtr},
        {"source length null", {0, 1, 0, 0, 0, 0, 0, 0}, 3, 8, zunStsNullPtr},
        {"destination null", {0, 0, 1, 0, 0, 0, 0, 0}, 3, 8, zunStsNullPtr},
        {"destination length null", {0, 0, 0, 1, 0, 0, 0, 0}, 3, 8, zunStsNullPtr},
        {"records null", {0, 0, 0, 0, 1, 0, 0, 0}, 3, 8, zunStsNullPtr},
        {"record count null", {0, 0, 0, 0, 0, 1, 0, 0}, 3, 8, zunStsNullPtr},
        {"pattern null", {0, 0, 0, 0, 0, 0, 1, 0}, 3, 8, zunStsNullPtr},
        {"format null", {0, 0, 0, 0, 0, 0, 0, 1}, 3, 8, zunStsNullPtr},
        {"null wins over bad lengths", {0, 0, 0, 0, 0, 0, 0, 1}, -1, 0, zunStsNullPtr},
        {"empty source", {}, 0, 8, zunStsBadSize},
        {"negative source length", {}, -5, 8, zunStsBadSize},
        {"empty destination", {}, 3, 0, zunStsBadSize},
        {"negative destination length", {}, 3, INT_MIN, zunStsBadSize},
    };
    for (const Case& c : cases) {
        std::memset(dst, '#', sizeof dst);
        rec[0] = {u("r"), 5};
        int srcLen = c.srcLen, dstLen = c.dstLen, numMatch = 2;
        const ZunStatus s = zunsRegExpReplace_8u(c.nulls[0] ? nullptr : u("abc"), c.nulls[1] ? nullptr : &srcLen,
                                                 c.nulls[2] ? nullptr : dst, c.nulls[3] ? nullptr : &dstLen,
                                                 c.nulls[4] ? nullptr : rec, c.nulls[5] ? nullptr : &numMatch,
                                                 c.nulls[6] ? nullptr : p.state(), c.nulls[7] ? nullptr : f.state());
        EXPECT_EQ(s, c.status) << c.what;
        EXPECT_EQ(srcLen, c.srcLen) << c.what;
        EXPECT_EQ(dstLen, c.dstLen) << c.what;
        EXPECT_EQ(numMatch, 2) << c.what;
        EXPECT_EQ(rec[0].length, 5) << c.what;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(dst), sizeof dst), std::string(sizeof dst, '#')) << c.what;
    }
}

// The first match only: the output is the source with the format's text in
// place of the match that zunsRegExpFind_8u reports.
std::string expandFormat(const std::string& format, const std::vector<ZunRegExpFind>& records) {
    std::string out;
    for (size_t i = 0; i < format.size();) {
        if (format[i] == '\\') { ++i; continue; }
        if (format[i] != '$') { out += format[i++]; continue; }
        ++i;
        size_t group = 0;
        if (format[i] == '&') ++i;
        else while (i < format.size() && isdigit(static_cast<unsigned char>(format[i]))) group = group * 10 + size_t(format[i++] - '0');
        if (group < records.size() && records[group].length > 0)
            out.append(reinterpret_cast<const char*>(records[group].start), size_t(records[group].length));
    }
    return out;
}

const char* kPatterns[] = {"a", "ab", "a+", "[ab]c?", "(a)(b)?", "a*", "(b|ab)", "x*", "(a+)(b*)", "b{2}",
                           "[^a]", "(?:ab|ba)+", ".", "(a|)", "(c)|(a)", "\xc3\xa9+", "(.)(.)"};
const char* kFormats[] = {"", "X", "$&", "[$1]", "$2$1", "<$&|$1>", "\\a$1\\\\", "$9", "yy$&yy"};

std::string randomSource(std::mt19937& rng) {
    const char* pieces[] = {"a", "b", "c", "\xc3\xa9", "ab"};
    std::string s;
    const int n = 1 + int(rng() % 14);
    for (int i = 0; i < n; ++i) s += pieces[rng() % 5];
    return s;
}

TEST(RegExpReplace, FirstMatchAgreesWithTheSearch) {
    std::mt19937 rng(7);
    for (int iter = 0; iter < 600; ++iter) {
        const char* pattern = kPatterns[rng() % (sizeof kPatterns / sizeof *kPatterns)];
        const char* format = kFormats[rng() % (sizeof kFormats / sizeof *kFormats)];
        const std::string src = randomSource(rng);
        Compiled p(pattern, "");
        Format f(format);
        std::vector<ZunRegExpFind> records(4);
        int count = 4;
        ASSERT_EQ(zunsRegExpFind_8u(u(src.data()), int(src.size()), p.state(), records.data(), &count), zunStsOk);
        std::string expected = src;
        if (count > 0) {
            records.resize(size_t(count));
            const size_t start = size_t(records[0].start - u(src.data()));
            expected = src.substr(0, start) + expandFormat(format, records) +
                       src.substr(start + size_t(records[0].length));
        }
        Result r = replaceOnce(src, int(expected.size()) + 1, 4, p.state(), f.state());
        EXPECT_EQ(r.output, expected) << pattern << " / " << format << " / " << src;
        EXPECT_EQ(r.consumed, int(src.size())) << pattern << " / " << format << " / " << src;
    }
}

TEST(RegExpReplace, PiecesThroughSmallDestinationsGiveTheOneCallOutput) {
    std::mt19937 rng(11);
    for (int iter = 0; iter < 250; ++iter) {
        const char* pattern = kPatterns[rng() % (sizeof kPatterns / sizeof *kPatterns)];
        const char* format = kFormats[rng() % (sizeof kFormats / sizeof *kFormats)];
        const std::string src = randomSource(rng);
        Compiled p(pattern, "g");
        if (rng() % 2) zunsRegExpSetFormat(0, p.state());
        Format f(format);
        const std::string what = std::string(pattern) + " / " + format + " / " + src;

        Result whole = replaceOnce(src, 4096, 1024, p.state(), f.state());
        ASSERT_EQ(whole.status, zunStsOk) << what;
        ASSERT_EQ(whole.consumed, int(src.size())) << what;

        const int captureCount = p.state()->captureCount;
        // Records for at least three matches: an empty match, a one-byte match at the same
        // place and an empty match at the end may have to be handled by one call.
        for (int records : {3 * captureCount, 4 * captureCount + 1, 1024}) {
            for (int capacity = 1; capacity <= int(whole.output.size()) + 2; ++capacity) {
                std::string output;
                std::string left = src;
                int calls = 0;
                while (!left.empty()) {
                    ASSERT_LT(++calls, 200) << what;
                    Result r = replaceOnce(left, capacity, records, p.state(), f.state());
                    ASSERT_GE(r.status, 0) << what;
                    ASSERT_GE(r.consumed, 0) << what;
                    ASSERT_LE(r.consumed, int(left.size())) << what;
                    ASSERT_GE(r.written, 0) << what;
                    ASSERT_LE(r.written, capacity) << what;
                    if (r.consumed == 0 && r.written == 0) break;  // a piece longer than the whole destination
                    output += r.output;
                    left.erase(0, size_t(r.consumed));
                }
                if (!left.empty()) {
                    // Only a destination smaller than some single piece may stall.
                    EXPECT_LT(capacity, int(whole.output.size()) + 1) << what << " capacity " << capacity;
                    continue;
                }
                EXPECT_EQ(output, whole.output) << what << " capacity " << capacity << " records " << records;
            }
        }
    }
}

// Record arrays too small for three matches: a call whose one match is empty
// at the start, or runs to the end of the source where an empty match may be
// due, has no clean place to stop. It must neither drop a match (and say it is
// done) nor make no progress; replacing call after call gives the one-call output.
TEST(RegExpReplace, SmallRecordArraysNeverDropAMatchAndAlwaysProgress) {
    const struct { const char* pattern; const char* format; const char* source; const char* output; } cases[] = {
        {"(?:)", "<$&>", "xy", "<>x<>y<>"},
        {"x*", "", "axx", "a"},
        {"b|", "<$&>", "b", "<b><>"},
        {"x*?", "<$&>", "x", "<><x><>"},
        {"a", "<$&>", "a", "<a>"},
        {"(a)|", "[$1]", "a", "[a][]"},
    };
    for (const auto& c : cases) {
        Compiled p(c.pattern, "g");
        Format f(c.format);
        const int records = p.state()->captureCount;  // one match's records
        Result one = replaceOnce(c.source, 64, records, p.state(), f.state());
        EXPECT_EQ(one.status, zunStsOk) << c.pattern;
        EXPECT_GT(one.consumed, 0) << c.pattern;
        std::string output = one.output;
        std::string left = std::string(c.source).substr(size_t(one.consumed));
        for (int calls = 0; !left.empty() && calls < 20; ++calls) {
            Result r = replaceOnce(left, 64, records, p.state(), f.state());
            ASSERT_GT(r.consumed, 0) << c.pattern;
            output += r.output;
            left.erase(0, size_t(r.consumed));
        }
        EXPECT_EQ(output, c.output) << c.pattern << " on " << c.source;
    }

    std::mt19937 rng(23);
    const char* extra[] = {"(?:)", "b|", "x*?", "(a)|", "a*?"};
    for (int iter = 0; iter < 400; ++iter) {
        const size_t total = sizeof kPatterns / sizeof *kPatterns + sizeof extra / sizeof *extra;
        const size_t pick = rng() % total;
        const char* pattern = pick < sizeof kPatterns / sizeof *kPatterns
                                  ? kPatterns[pick]
                                  : extra[pick - sizeof kPatterns / sizeof *kPatterns];
        const char* format = kFormats[rng() % (sizeof kFormats / sizeof *kFormats)];
        const std::string src = randomSource(rng);
        Compiled p(pattern, "g");
        if (rng() % 2) zunsRegExpSetFormat(0, p.state());
        Format f(format);
        const std::string what = std::string(pattern) + " / " + format + " / " + src;
        Result whole = replaceOnce(src, 4096, 1024, p.state(), f.state());
        ASSERT_EQ(whole.consumed, int(src.size())) << what;
        const int captureCount = p.state()->captureCount;
        // From one match's records on (fewer cut its groups off, which changes the output).
        for (int records = captureCount; records < 3 * captureCount; ++records) {
            std::string output, left = src;
            for (int calls = 0; !left.empty(); ++calls) {
                ASSERT_LT(calls, 200) << what;
                Result r = replaceOnce(left, 4096, records, p.state(), f.state());
                ASSERT_GE(r.status, 0) << what;
                ASSERT_GT(r.consumed, 0) << what << " records " << records;
                output += r.output;
                left.erase(0, size_t(r.consumed));
            }
            EXPECT_EQ(output, whole.output) << what << " records " << records;
        }
    }
}

}  // namespace
