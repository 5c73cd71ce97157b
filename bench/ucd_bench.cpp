// Per-character Unicode lookups as the matcher runs them (category word,
// simple lower-case fold) over the code points of real text: the two-stage
// tables beside a binary search of the character table (the plain way to read
// the row data) and ICU's u_charType / u_tolower. Each benchmark folds its
// answers into a checksum so no lookup is optimised away; the category and
// fold checksums of zunch and the binary search must agree.
#include <benchmark/benchmark.h>

#include <unicode/uchar.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "unicode/ucd.h"

namespace {

using namespace zun;

// Code points of a UTF-8 text file (well-formed input assumed; the subtitle
// samples are).
std::vector<int32_t> codePoints(const char* file) {
    std::ifstream in(std::string(ZUNCH_SHARED_DIR) + "/bench-data/" + file, std::ios::binary);
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (s.empty()) {
        std::fprintf(stderr, "%s not found under %s/bench-data\n", file, ZUNCH_SHARED_DIR);
        std::exit(1);
    }
    std::vector<int32_t> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char b = (unsigned char)s[i];
        int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        int32_t v = n == 1 ? b : b & (0x3F >> (n - 1));
        for (int k = 1; k < n && i + k < s.size(); ++k) v = (v << 6) | ((unsigned char)s[i + k] & 0x3F);
        out.push_back(v);
        i += n;
    }
    return out;
}

const std::vector<int32_t>& text(int which) {
    static const std::vector<int32_t> texts[3] = {codePoints("opensubtitles-en-sampled.txt"),
                                                  codePoints("opensubtitles-ru-sampled.txt"),
                                                  codePoints("opensubtitles-zh-sampled.txt")};
    return texts[which];
}
const char* kTextNames[3] = {"en", "ru", "zh"};

// Range rows first, then the sorted character table.
const UcdCharacter* searchRow(int32_t cp) {
    int lo = 0, hi = UCD_CHARACTER_COUNT;
    while (lo < hi) {
        int mid = (lo + hi) >> 1;
        if ((int32_t)ucdCharacters[mid].codePoint < cp)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < UCD_CHARACTER_COUNT && (int32_t)ucdCharacters[lo].codePoint == cp ? &ucdCharacters[lo] : nullptr;
}
u32 searchCategory(int32_t cp) {
    for (const UcdRange& r : ucdRanges)
        if ((u32)cp >= r.low && (u32)cp <= r.high) return r.category;
    const UcdCharacter* row = searchRow(cp);
    return row ? row->category : UCD_UNASSIGNED;
}
int32_t searchFold(int32_t cp) {
    for (const UcdRange& r : ucdRanges)
        if ((u32)cp >= r.low && (u32)cp <= r.high) return cp;
    const UcdCharacter* row = searchRow(cp);
    return row && row->lower ? (int32_t)row->lower : cp;
}

template <typename Lookup>
void run(benchmark::State& state, Lookup lookup) {
    const std::vector<int32_t>& cps = text((int)state.range(0));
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
void BM_CategoryIcu(benchmark::State& s) { run(s, [](int32_t cp) { return (u32)u_charType(cp); }); }
void BM_FoldZunch(benchmark::State& s) { run(s, [](int32_t cp) { return ucdFold(cp); }); }
void BM_FoldBinarySearch(benchmark::State& s) { run(s, [](int32_t cp) { return searchFold(cp); }); }
void BM_FoldIcu(benchmark::State& s) { run(s, [](int32_t cp) { return u_tolower(cp); }); }

BENCHMARK(BM_CategoryZunch)->DenseRange(0, 2);
BENCHMARK(BM_CategoryBinarySearch)->DenseRange(0, 2);
BENCHMARK(BM_CategoryIcu)->DenseRange(0, 2);
BENCHMARK(BM_FoldZunch)->DenseRange(0, 2);
BENCHMARK(BM_FoldBinarySearch)->DenseRange(0, 2);
BENCHMARK(BM_FoldIcu)->DenseRange(0, 2);

}  // namespace

BENCHMARK_MAIN();
