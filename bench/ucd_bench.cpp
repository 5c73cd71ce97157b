// Per-character Unicode lookups as the matcher runs them (category word,
// simple lower-case fold) over the code points of real text: the two-stage
// tables beside a binary search of the character table (the plain way to read
// the row data) and ICU's u_charType / u_tolower. Each benchmark folds its
// answers into a checksum so no lookup is optimised away; the category and
// fold checksums of zunch and the binary search must agree.
//
// Then whole searches whose cost is mostly these lookups: property patterns
// over the same texts, every match counted, beside RE2 and ICU's regular
// expressions on the UTF-8 text; the match counts must agree.
#include <benchmark/benchmark.h>
#include <re2/re2.h>

#include <unicode/uchar.h>
#include <unicode/uregex.h>
#include <unicode/utext.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench_data.h"
#include "unicode/ucd.h"
#include "zunch.h"

namespace {

using namespace zun;

// Code points of a UTF-8 text file (well-formed input assumed; the subtitle
// samples are).
std::vector<int32_t> codePoints(const char* file) {
    // The whole file is read at once; the loop below has no step in its header because each
    // character advances i by its own length.
    const std::string s = zunbench::readBenchText(file);
    std::vector<int32_t> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char b = (unsigned char)s[i];
        // The lead byte alone gives the length: below 0x80 one byte, below 0xE0 two, below 0xF0
        // three, otherwise four.
        int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        // The shifted mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for
        // three, 0x07 for four. The bytes D0 9F give 0x10 here, and the next line makes (0x10 <<
        // 6) | 0x1F = 0x41F.
        int32_t v = n == 1 ? b : b & (0x3F >> (n - 1));
        // The size test stops a character cut off at the end of the file from reading past the
        // string; i then steps beyond the end and the outer loop stops.
        for (int k = 1; k < n && i + k < s.size(); ++k) v = (v << 6) | ((unsigned char)s[i + k] & 0x3F);
        out.push_back(v);
        i += n;
    }
    return out;
}

std::string readText(const char* file) { return zunbench::readBenchText(file); }

const std::vector<int32_t>& text(int which) {
    // All three texts are decoded on the first call and kept. run() takes its reference before the
    // timed loop, so the decoding is not measured. The order must match kTextNames.
    static const std::vector<int32_t> texts[3] = {codePoints("opensubtitles-en-sampled.txt"),
                                                  codePoints("opensubtitles-ru-sampled.txt"),
                                                  codePoints("opensubtitles-zh-sampled.txt")};
    return texts[which];
}
const char* kTextNames[3] = {"en", "ru", "zh"};

// Range rows first, then the sorted character table.
const UcdCharacter* searchRow(int32_t cp) {
    // Lower-bound search over the half-open range [lo, hi), which needs the table sorted by
    // ascending code point. It ends with lo at the first row not below cp.
    int lo = 0, hi = UCD_CHARACTER_COUNT;
    while (lo < hi) {
        int mid = (lo + hi) >> 1;
        if ((int32_t)ucdCharacters[mid].codePoint < cp)
            lo = mid + 1;
        else
            hi = mid;
    }
    // When cp lies above every row, lo equals UCD_CHARACTER_COUNT, so the bound is tested before
    // the row is read. A row with a different code point means cp has no row of its own.
    return lo < UCD_CHARACTER_COUNT && (int32_t)ucdCharacters[lo].codePoint == cp ? &ucdCharacters[lo] : nullptr;
}
u32 searchCategory(int32_t cp) {
    // Both ends of a range are inclusive. A code point inside one takes the range's category and
    // never reaches the binary search.
    for (const UcdRange& r : ucdRanges)
        if ((u32)cp >= r.low && (u32)cp <= r.high) return r.category;
    const UcdCharacter* row = searchRow(cp);
    return row ? row->category : UCD_UNASSIGNED;
}
int32_t searchFold(int32_t cp) {
    // Code points covered by a range row fold to themselves, so the search is skipped for them.
    for (const UcdRange& r : ucdRanges)
        if ((u32)cp >= r.low && (u32)cp <= r.high) return cp;
    const UcdCharacter* row = searchRow(cp);
    // A zero in lower stands for "no lower-case mapping"; such a character, like one without a
    // row, is returned unchanged.
    return row && row->lower ? (int32_t)row->lower : cp;
}

// Lookup is a template parameter, so each lambda gets its own instance of the loop and can be
// inlined instead of being called through a pointer.
template <typename Lookup>
void run(benchmark::State& state, Lookup lookup) {
    const std::vector<int32_t>& cps = text((int)state.range(0));
    // The sum runs on across iterations and is divided by their number in the label. Every pass
    // adds the same amount, so the checksum is that of one pass and can be compared between
    // benchmarks that ran different iteration counts.
    u64 sum = 0;
    for (auto _ : state) {
        for (int32_t cp : cps) sum += (u32)lookup(cp);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)cps.size());
    state.SetLabel(std::string(kTextNames[state.range(0)]) + " checksum " + std::to_string(sum / state.iterations()));
}

void BM_CategoryZunch(benchmark::State& s) { run(s, [](int32_t cp) { return ucdCategory(cp); }); }
void BM_CategoryBinarySearch(benchmark::State& s) { run(s, [](int32_t cp) { return searchCategory(cp); }); }
// ICU numbers its categories by its own enumeration, so this checksum need not equal the other
// two.
void BM_CategoryIcu(benchmark::State& s) { run(s, [](int32_t cp) { return (u32)u_charType(cp); }); }
void BM_FoldZunch(benchmark::State& s) { run(s, [](int32_t cp) { return ucdFold(cp); }); }
void BM_FoldBinarySearch(benchmark::State& s) { run(s, [](int32_t cp) { return searchFold(cp); }); }
void BM_FoldIcu(benchmark::State& s) { run(s, [](int32_t cp) { return u_tolower(cp); }); }

// DenseRange includes both ends: arguments 0, 1 and 2 index the texts and kTextNames.
BENCHMARK(BM_CategoryZunch)->DenseRange(0, 2);
BENCHMARK(BM_CategoryBinarySearch)->DenseRange(0, 2);
BENCHMARK(BM_CategoryIcu)->DenseRange(0, 2);
BENCHMARK(BM_FoldZunch)->DenseRange(0, 2);
BENCHMARK(BM_FoldBinarySearch)->DenseRange(0, 2);
BENCHMARK(BM_FoldIcu)->DenseRange(0, 2);

// ---- property patterns ----

struct PatternCase {
    const char* file;
    const char* pattern;
};
// The position in this table is the benchmark argument. A new row also needs a larger array in
// patternText() and a higher DenseRange bound in the three searches.
const PatternCase kPatterns[] = {
    {"opensubtitles-ru-sampled.txt", "\\p{Cyrillic}+"},
    {"opensubtitles-zh-sampled.txt", "\\p{Han}+"},
    {"opensubtitles-en-sampled.txt", "\\p{Lu}\\p{Ll}+"},
    {"opensubtitles-ru-sampled.txt", "[\\p{L}\\p{N}]+"},
};

const std::string& patternText(int which) {
    static std::string texts[4];
    // An empty string marks a text not yet loaded. Slots belong to patterns, not files, so the two
    // Russian patterns each keep their own copy.
    if (texts[which].empty()) texts[which] = readText(kPatterns[which].file);
    return texts[which];
}

// Each pass resets its counter, so matches is the count of the last pass alone and is not divided
// by the iterations.
void finish(benchmark::State& state, int64_t matches) {
    const PatternCase& c = kPatterns[state.range(0)];
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)patternText((int)state.range(0)).size());
    state.SetLabel(std::string(c.pattern) + " " + std::to_string(matches) + " matches");
}

void BM_PropertySearchZunch(benchmark::State& state) {
    const std::string& t = patternText((int)state.range(0));
    int size = 0;
    zunsRegExpGetSize(kPatterns[state.range(0)].pattern, &size);
    // Words of 64 bits give the state 8-byte alignment, and the extra word covers the remainder of
    // the division: a size of 20 gives 3 words, or 24 bytes.
    std::vector<uint64_t> block((size_t)size / 8 + 1);
    ZunRegExpState* re = reinterpret_cast<ZunRegExpState*>(block.data());
    int err = 0;
    if (zunsRegExpInit(kPatterns[state.range(0)].pattern, "", re, &err) != zunStsOk) {
        state.SkipWithError("pattern does not compile");
        return;
    }
    zunsRegExpSetMatchLimit(1 << 30, re);
    const uint8_t* p = reinterpret_cast<const uint8_t*>(t.data());
    int64_t matches = 0;
    for (auto _ : state) {
        matches = 0;
        int pos = 0, len = (int)t.size();
        while (pos < len) {
            ZunRegExpFind m[1];
            // n is passed by address, so it is set again to the one element m can hold before each
            // call.
            int n = 1;
            if (zunsRegExpFind_8u(p + pos, len - pos, re, m, &n) < 0 || n == 0 || m[0].length < 0) break;
            ++matches;
            // start points into the text, so subtracting p gives an offset from its beginning, not
            // from pos. A match at 10 of length 6 continues at 16; an empty one continues at 11,
            // without which the loop would never end.
            pos = (int)(m[0].start - p) + (m[0].length > 0 ? m[0].length : 1);
        }
        benchmark::DoNotOptimize(matches);
    }
    finish(state, matches);
}

void BM_PropertySearchRe2(benchmark::State& state) {
    const std::string& t = patternText((int)state.range(0));
    RE2 re(kPatterns[state.range(0)].pattern);
    int64_t matches = 0;
    for (auto _ : state) {
        matches = 0;
        // FindAndConsume moves input past each match, so every pass starts with a new view of the
        // text. The loop ends because each pattern in the table needs at least one character and
        // cannot match empty.
        re2::StringPiece input(t);
        while (RE2::FindAndConsume(&input, re)) ++matches;
        benchmark::DoNotOptimize(matches);
    }
    finish(state, matches);
}

void BM_PropertySearchIcu(benchmark::State& state) {
    const std::string& t = patternText((int)state.range(0));
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    URegularExpression* re = uregex_openC(kPatterns[state.range(0)].pattern, 0, &parseError, &status);
    // The UText reads the UTF-8 bytes in place, so t must outlive it. ICU calls do nothing once
    // status holds a failure, which lets one test below cover both this call and the compilation.
    UText* ut = utext_openUTF8(nullptr, t.data(), (int64_t)t.size(), &status);
    if (U_FAILURE(status)) {
        state.SkipWithError("ICU set-up failed");
        return;
    }
    int64_t matches = 0;
    for (auto _ : state) {
        matches = 0;
        // Setting the text again puts the search back at the beginning; without it, the second
        // pass would find nothing more.
        uregex_setUText(re, ut, &status);
        while (uregex_findNext(re, &status)) ++matches;
        benchmark::DoNotOptimize(matches);
    }
    uregex_close(re);
    utext_close(ut);
    finish(state, matches);
}

BENCHMARK(BM_PropertySearchZunch)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PropertySearchRe2)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PropertySearchIcu)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
