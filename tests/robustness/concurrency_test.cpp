// Many threads at once: each searches and replaces with its own compiled
// patterns, all share one compiled replacement format and the read-only
// subjects, and all call every other export on shared read-only data; then
// many threads search and replace with one shared compiled pattern. Each
// thread's results must equal a single-threaded run. Under ThreadSanitizer
// this also shows that no export touches shared mutable memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "zunch.h"

namespace {

const uint8_t* u(const char* s) { return reinterpret_cast<const uint8_t*>(s); }

// Shared, read-only after construction.
struct Shared {
    // Holds 6000 to 6007 bytes: the constructor stops at the first length of 6000 or more, and the
    // longest addition is the seven bytes of "gamma42" and a space.
    std::string text;  // words, punctuation and some UTF-8
    // Has one unit per byte of text, so otherWork passes the same length n for both.
    std::vector<uint16_t> units;
    std::vector<uint8_t> formatBlock;
    const char* format = "<$1|$&>";
    // The exports take a non-const state pointer, so the const is cast away here. All threads get
    // this one block, and the tests rely on a replacement only reading it.
    ZunRegExpReplaceState* replaceState() const {
        return reinterpret_cast<ZunRegExpReplaceState*>(const_cast<uint8_t*>(formatBlock.data()));
    }

    // Builds the same text on each run, because the seed is fixed and the unsigned arithmetic
    // wraps. The first step gives 3554416254; shifted right by 16 that is 54236, and 54236 % 13 is
    // 0, so the text begins with "alpha". The 13 must stay equal to the number of words, or the
    // index leaves some out or runs past the array.
    Shared() {
        const char* words[] = {"alpha", "Beta", "gamma42", "caf\xc3\xa9", "delta", "  ", "x=1;", "\xce\xb1\xce\xb2",
                               "Holmes", "\n", "ab", "aab", "zz"};
        uint32_t seed = 12345;
        while (text.size() < 6000) {
            seed = seed * 1103515245u + 12345u;
            text += words[(seed >> 16) % 13];
            text += ' ';
        }
        // Bits 11 and 12 come from the low two bits of the byte, so units above 0xFF occur as
        // well: 'a' (0x61) becomes 0x0861. The largest possible unit is 0x18FF, below the
        // surrogate range, so the UTF-16 conversion in otherWork gets no surrogates.
        for (char c : text) units.push_back(uint16_t(uint8_t(c)) | uint16_t((uint8_t(c) & 3) << 11));
        int size = 0;
        zunsRegExpReplaceGetSize(u(format), &size);
        // The block must have its final size before replaceState() hands out its address, since a
        // later resize could move the bytes.
        formatBlock.resize(size_t(size));
        EXPECT_EQ(zunsRegExpReplaceInit(u(format), replaceState()), zunStsOk);
    }
};

// The static is built on the first call, and the language makes that construction happen once even
// when threads race. Both tests compute their expected log on the main thread first, so the object
// exists before a worker starts.
const Shared& shared() {
    static const Shared s;
    return s;
}

struct Pattern {
    const char* pattern;
    const char* options;
};
const Pattern kPatterns[] = {
    {"(a+)b", "g"}, {"(\\w+)\\s", "g"}, {"(?i)(holmes|beta)", ""}, {"(\\p{Greek}+)", "g"},
    {"([a-z]+)(\\d+)?", "g"}, {"(x)=(\\d);", ""}, {"(z*)", "g"}, {"(?<=caf)(\\S)", "g"},
};

// Everything one thread computes, flattened into numbers and bytes.
struct Log {
    // Statuses, counts, lengths and match offsets in call order. Equality compares them position
    // by position, so runs must log the same things in the same order.
    std::vector<int64_t> values;
    std::string bytes;
    void add(int64_t v) { values.push_back(v); }
    void add(const void* p, size_t n) { bytes.append(static_cast<const char*>(p), n); }
    bool operator==(const Log& o) const { return values == o.values && bytes == o.bytes; }
};

// Compiles each pattern into a block of its own, searches the whole text, replaces it piece by
// piece, then changes the state's format and searches again. The statuses are logged rather than
// asserted, so a refusal also has to be the same in each run.
void regexpWork(Log& log) {
    const Shared& sh = shared();
    const uint8_t* src = u(sh.text.data());
    const int srcLen = int(sh.text.size());
    for (const Pattern& p : kPatterns) {
        int size = 0;
        zunsRegExpGetSize(p.pattern, &size);
        std::vector<uint8_t> block(static_cast<size_t>(size));  // this thread's own state
        auto* state = reinterpret_cast<ZunRegExpState*>(block.data());
        int err = 0;
        log.add(zunsRegExpInit(p.pattern, p.options, state, &err));

        std::vector<ZunRegExpFind> records(64);
        // The count goes in as the record capacity and comes back as the number of records used,
        // which bounds the loop below.
        int count = int(records.size());
        log.add(zunsRegExpFind_8u(src, srcLen, state, records.data(), &count));
        log.add(count);
        for (int i = 0; i < count; ++i) {
            // Logs an offset from the subject instead of an address. A record with a null start is
            // logged as -1, which keeps null out of the pointer subtraction.
            log.add(records[size_t(i)].start ? records[size_t(i)].start - src : -1);
            log.add(records[size_t(i)].length);
        }

        // Replace the whole text in pieces through a small destination.
        std::vector<uint8_t> dst(97);
        const uint8_t* at = src;
        int left = srcLen;
        // Each round passes the rest of the text as a new subject and moves on by the bytes
        // consumed. The limit of 4000 calls ends the loop even if progress is very slow.
        for (int calls = 0; left > 0 && calls < 4000; ++calls) {
            // The call overwrites all three values, so they are set again each round: the
            // remaining source, the 97 bytes of room, and 24 of the 64 records.
            int consumed = left, written = int(dst.size()), numMatch = 24;
            ZunStatus s = zunsRegExpReplace_8u(at, &consumed, dst.data(), &written, records.data(), &numMatch, state,
                                               sh.replaceState());
            log.add(s);
            log.add(consumed);
            // The output is logged before the error check below, so the bytes of a failing last
            // call are compared too.
            log.add(dst.data(), size_t(written));
            // Without the test for zero consumed bytes, the same call would be repeated until the
            // limit of 4000.
            if (s < 0 || consumed == 0) break;
            at += consumed;
            left -= consumed;
        }
        // This call changes the compiled state, which is possible here because the block belongs
        // to this thread. sharedStateWork makes no such call.
        log.add(zunsRegExpSetFormat(0, state));
        count = 8;
        log.add(zunsRegExpFind_8u(src, srcLen, state, records.data(), &count));
        log.add(count);
    }
}

// Calls the remaining exports on the shared text and writes into buffers local to this call. In
// the paired statements the comma operator finishes the export before the second add reads its
// result; passing both to one function call would leave that order open.
void otherWork(Log& log) {
    const Shared& sh = shared();
    const uint8_t* src = u(sh.text.data());
    const int n = int(sh.text.size());
    int r = 0;
    uint32_t h = 0;
    std::vector<uint8_t> out(size_t(n) * 4 + 64);
    std::vector<uint16_t> out16(size_t(n) + 8);

    log.add(zunsCompare_8u(src, src + 7, 500, &r)), log.add(r);
    log.add(zunsCompareIgnoreCaseLatin_8u(src, src + 7, 500, &r)), log.add(r);
    log.add(zunsEqual_8u(src, src + 13, 700, &r)), log.add(r);
    log.add(zunsFind_8u(src, n, u("Holmes"), 6, &r)), log.add(r);
    log.add(zunsFindRev_8u(src, n, u("gamma"), 5, &r)), log.add(r);
    log.add(zunsFindC_8u(src, n, 'z', &r)), log.add(r);
    log.add(zunsFindRevC_8u(src, n, '=', &r)), log.add(r);
    log.add(zunsFindCAny_8u(src, n, u(";\n"), 2, &r)), log.add(r);
    log.add(zunsFindRevCAny_8u(src, n, u("BH"), 2, &r)), log.add(r);
    log.add(zunsFind_Z_8u(u("find the needle in here"), u("needle"), &r)), log.add(r);
    log.add(zunsFindC_Z_8u(u("zero terminated"), 't', &r)), log.add(r);
    log.add(zunsHash_8u32u(src, n, &h)), log.add(h);
    log.add(zunsHashMSCS_8u32u(src, n, &h)), log.add(h);
    log.add(zunsHashSJ2_8u32u(src, n, &h)), log.add(h);
    log.add(zunsHash_16u32u(sh.units.data(), n, &h)), log.add(h);
    log.add(zunsHashMSCS_16u32u(sh.units.data(), n, &h)), log.add(h);
    log.add(zunsHashSJ2_16u32u(sh.units.data(), n, &h)), log.add(h);
    log.add(zunsUppercaseLatin_8u(src, out.data(), n)), log.add(out.data(), size_t(n));
    log.add(zunsLowercaseLatin_8u(src, out.data(), n)), log.add(out.data(), size_t(n));
    // Works in place on the lowercase text left by the call before, and the next line turns that
    // result back to lowercase.
    log.add(zunsUppercaseLatin_8u_I(out.data(), n)), log.add(out.data(), size_t(n));
    log.add(zunsLowercaseLatin_8u_I(out.data(), n)), log.add(out.data(), size_t(n));
    log.add(zunsReplaceC_8u(src, out.data(), n, ' ', '_')), log.add(out.data(), size_t(n));
    int len = 0;
    log.add(zunsTrimC_8u(src, n, 'a', out.data(), &len)), log.add(len);
    log.add(zunsTrimCAny_8u(src, n, u("abl "), 4, out.data(), &len)), log.add(out.data(), size_t(len));
    log.add(zunsTrimStartCAny_8u(src, n, u("abl "), 4, out.data(), &len)), log.add(len);
    log.add(zunsTrimEndCAny_8u(src, n, u("abl "), 4, out.data(), &len)), log.add(len);
    // The in-place exports need a private copy, because the source is shared by all threads.
    std::memcpy(out.data(), src, size_t(n));
    len = n;
    log.add(zunsTrimC_8u_I(out.data(), &len, 'a')), log.add(len);
    log.add(zunsConcat_8u(src, 100, src + 200, 50, out.data())), log.add(out.data(), 150);
    const uint8_t* parts[3] = {src, src + 10, src + 20};
    const int partLens[3] = {5, 0, 9};
    // The lengths 5, 0 and 9 give 14 bytes, with an empty string in the middle. The next call adds
    // two separators, which makes 16.
    log.add(zunsConcat_8u_D2L(parts, partLens, 3, out.data())), log.add(out.data(), 14);
    log.add(zunsConcatC_8u_D2L(parts, partLens, 3, '|', out.data())), log.add(out.data(), 16);
    log.add(zunsInsert_8u(src, 100, u("INSERT"), 6, out.data(), 40)), log.add(out.data(), 106);
    std::memcpy(out.data(), src, 100);
    len = 100;
    log.add(zunsInsert_8u_I(u("IN"), 2, out.data(), &len, 50)), log.add(out.data(), size_t(len));
    // Removing 30 of 100 bytes leaves 70. The in-place removal that follows takes 100 bytes of the
    // same buffer, so it also reads what earlier calls left there. Those bytes are the same in
    // each run, since the vector starts zeroed and the calls have a fixed order.
    log.add(zunsRemove_8u(src, 100, out.data(), 10, 30)), log.add(out.data(), 70);
    len = 100;
    log.add(zunsRemove_8u_I(out.data(), &len, 5, 5)), log.add(out.data(), size_t(len));
    uint8_t pieces[6][32];
    uint8_t* dstArr[6];
    int dstLens[6];
    // Each destination is offered its 32 bytes of room, and the split replaces these numbers by
    // the piece lengths. The text has far more than six pieces, so the call runs out of
    // destinations.
    for (int k = 0; k < 6; ++k) dstArr[k] = pieces[k], dstLens[k] = 32;
    int numDst = 6;
    log.add(zunsSplitC_8u_D2L(src, n, ' ', dstArr, dstLens, &numDst)), log.add(numDst);
    // Reads just the pieces reported as filled; the arrays are not initialised, so bytes beyond
    // them would make logs differ by chance.
    for (int k = 0; k < numDst; ++k) log.add(pieces[k], size_t(dstLens[k]));
    int srcLen = n, dstLen = int(out16.size());
    log.add(zunsConvertUTF_8u16u(src, &srcLen, out16.data(), &dstLen, 1));
    // The length comes back in 16-bit units, hence the factor 2 for bytes.
    log.add(srcLen), log.add(out16.data(), size_t(dstLen) * 2);
    srcLen = n, dstLen = int(out.size());
    log.add(zunsConvertUTF_16u8u(sh.units.data(), &srcLen, out.data(), &dstLen, 0));
    log.add(srcLen), log.add(out.data(), size_t(dstLen));
    const ZunLibVersion* v = zunchGetLibVersion();
    log.add(v->major), log.add(v->build);
}

Log runOnce() {
    Log log;
    regexpWork(log);
    otherWork(log);
    return log;
}

TEST(Concurrency, ThreadsWithOwnStatesAndASharedFormatMatchASingleThreadedRun) {
    // Computed before any thread starts, which also builds the shared data on the main thread.
    const Log expected = runOnce();
    ASSERT_FALSE(expected.values.empty());
    constexpr int kThreads = 8;
    constexpr int kRounds = 3;
    // One slot per thread, so the workers write to different elements and need no lock. The main
    // thread reads them after the joins and does the reporting.
    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round)
                if (!(runOnce() == expected)) ++mismatches[size_t(t)];
        });
    for (std::thread& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[size_t(t)], 0) << "thread " << t;
}

// Compiled once, then searched by every thread at once.
struct SharedPatterns {
    struct One {
        const char* pattern;
        const char* options;
        // The compiled state lives in these bytes. Moving a One hands over the vector's buffer, so
        // the state keeps its address when it is stored in the list.
        std::vector<uint8_t> block;
        ZunRegExpState* state() const { return reinterpret_cast<ZunRegExpState*>(const_cast<uint8_t*>(block.data())); }
    };
    std::vector<One> states;
    std::vector<std::string> lines;  // the shared text, line by line, as a line search calls it

    // Compiles the patterns, then cuts the shared text into lines. It calls shared(), so that
    // object is always complete first.
    SharedPatterns() {
        const Pattern patterns[] = {
            {"Holmes", ""},                       // a literal
            {"[a-z]+\\d", "g"},                 // a class
            {"([a-z])([a-z])\\2\\1|(\\w)\\3", "g"},  // groups and back-references
            {"(?<=\\s)\\w+(?=\\d|;)|(?<!a)b", "g"},   // look-around
            {"(\\w+)\\s+(\\w+)", ""},           // groups, first match only
            {"[a-z]+\\d", ""},                  // a class, first match only (the linear search of a line)
        };
        for (const Pattern& p : patterns) {
            One one{p.pattern, p.options, {}};
            int size = 0;
            zunsRegExpGetSize(p.pattern, &size);
            one.block.resize(size_t(size));
            int err = 0;
            EXPECT_EQ(zunsRegExpInit(p.pattern, p.options, one.state(), &err), zunStsOk) << p.pattern;
            states.push_back(std::move(one));
        }
        const std::string& text = shared().text;
        size_t from = 0;
        while (from < text.size()) {
            size_t nl = text.find('\n', from);
            // The last line has no newline and takes the rest of the text; the next start then
            // lies beyond the end and stops the loop. For example, "ab \n zz " gives "ab " and "
            // zz ".
            if (nl == std::string::npos) nl = text.size();
            lines.push_back(text.substr(from, nl - from));
            from = nl + 1;
        }
    }
};

const SharedPatterns& sharedPatterns() {
    static const SharedPatterns s;
    return s;
}

// Searches each line and then the whole text with each shared state, and ends with one
// replacement. Records, destination and log are local, so the states, the format and the subjects
// are what threads have in common.
void sharedStateWork(Log& log) {
    const Shared& sh = shared();
    const SharedPatterns& sp = sharedPatterns();
    std::vector<ZunRegExpFind> records(256);
    for (const SharedPatterns::One& one : sp.states) {
        for (const std::string& line : sp.lines) {
            const uint8_t* src = u(line.data());
            int count = 8;
            log.add(zunsRegExpFind_8u(src, int(line.size()), one.state(), records.data(), &count));
            log.add(count);
            for (int i = 0; i < count; ++i) {
                log.add(records[size_t(i)].start ? records[size_t(i)].start - src : -1);
                log.add(records[size_t(i)].length);
            }
        }
        const uint8_t* src = u(sh.text.data());
        int count = int(records.size());
        log.add(zunsRegExpFind_8u(src, int(sh.text.size()), one.state(), records.data(), &count));
        log.add(count);
        for (int i = 0; i < count; ++i) log.add(records[size_t(i)].start ? records[size_t(i)].start - src : -1);
        std::vector<uint8_t> dst(sh.text.size() * 2 + 64);
        int consumed = int(sh.text.size()), written = int(dst.size()), numMatch = int(records.size());
        log.add(zunsRegExpReplace_8u(src, &consumed, dst.data(), &written, records.data(), &numMatch, one.state(),
                                     sh.replaceState()));
        log.add(consumed);
        log.add(dst.data(), size_t(written));
    }
}

TEST(Concurrency, ThreadsSharingOneCompiledStateMatchASingleThreadedRun) {
    Log expected;
    sharedStateWork(expected);
    // Guards against a run that logs almost nothing, for which equal logs would prove little.
    ASSERT_GT(expected.values.size(), 1000u);
    // Copies of the state blocks, taken after the single-threaded run and before the threads
    // start. They serve for comparison and are not used as states.
    const std::vector<std::vector<uint8_t>> before = [] {
        std::vector<std::vector<uint8_t>> blocks;
        for (const SharedPatterns::One& one : sharedPatterns().states) blocks.push_back(one.block);
        return blocks;
    }();
    constexpr int kThreads = 16;
    constexpr int kRounds = 4;
    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                Log log;
                sharedStateWork(log);
                if (!(log == expected)) ++mismatches[size_t(t)];
            }
        });
    for (std::thread& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[size_t(t)], 0) << "thread " << t;
    // Equal logs alone would not reveal a write into a shared state, so the blocks are also
    // compared byte by byte after the joins.
    for (size_t k = 0; k < before.size(); ++k)
        EXPECT_TRUE(sharedPatterns().states[k].block == before[k]) << sharedPatterns().states[k].pattern;
}

}  // namespace
