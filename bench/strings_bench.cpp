// Byte-string operations beside what a user would call instead: glibc's
// memcmp, strncasecmp, memcpy and memmove, std::string_view::find_first_of,
// and plain byte loops. Each pair works on the same data in the same run;
// benchmarks named ".../zunch" and ".../<peer>" go together.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <strings.h>
#include <vector>

#include "bench_data.h"
#include "zunch.h"

namespace {

const std::string& sherlock() { return zunbench::sherlockText(); }

// len bytes of the novel, repeated as needed, starting at a 16-byte boundary + offset.
struct Buffer {
    std::vector<uint8_t> store;
    uint8_t* p;
    Buffer(size_t len, size_t offset = 0) : store(len + 64) {
        p = store.data() + ((16 - reinterpret_cast<uintptr_t>(store.data()) % 16) % 16) + offset;
        const std::string& t = sherlock();
        for (size_t i = 0; i < len; ++i) p[i] = uint8_t(t[i % t.size()]);
    }
};

void setBytes(benchmark::State& state, size_t perIteration) {
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(perIteration));
}

// ---- comparison: equal data, the difference in the last byte -----------------

// The buffers of one size, shared by the comparisons and memcmp so that each
// pair reads the same addresses.
struct CompareBuffers {
    Buffer a, b;
    explicit CompareBuffers(size_t n) : a(n), b(n, 1) {  // second source unaligned, as callers' strings are
        a.p[n - 1] = 'x';
        b.p[n - 1] = 'y';
    }
};
CompareBuffers& compareBuffers(size_t n) {
    static std::map<size_t, std::unique_ptr<CompareBuffers>> made;
    auto& p = made[n];
    if (!p) p = std::make_unique<CompareBuffers>(n);
    return *p;
}

template <int Which>
void compareBench(benchmark::State& state) {
    const size_t n = size_t(state.range(0));
    CompareBuffers& buffers = compareBuffers(n);
    const uint8_t* a = buffers.a.p;
    const uint8_t* b = buffers.b.p;
    for (auto _ : state) {
        int r = 0;
        if constexpr (Which == 0) zunsCompare_8u(a, b, int(n), &r);
        if constexpr (Which == 1) zunsEqual_8u(a, b, int(n), &r);
        if constexpr (Which == 2) r = std::memcmp(a, b, n);
        benchmark::DoNotOptimize(r);
    }
    setBytes(state, n);
}
void compareSizes(benchmark::internal::Benchmark* b) {
    for (int n : {256, 1 << 10, 4 << 10, 16 << 10, 64 << 10, 4 << 20}) b->Arg(n);
}
BENCHMARK_TEMPLATE(compareBench, 0)->Name("Compare/zunch")->Apply(compareSizes);
BENCHMARK_TEMPLATE(compareBench, 1)->Name("Equal/zunch")->Apply(compareSizes);
BENCHMARK_TEMPLATE(compareBench, 2)->Name("Compare/memcmp")->Apply(compareSizes);

// ---- case-blind comparison of 4 KiB of text ----------------------------------

template <int Which>
void compareIgnoreCaseBench(benchmark::State& state) {
    const size_t n = 4096;
    Buffer a(n), b(n, 1);
    if (state.range(0)) zunsUppercaseLatin_8u_I(b.p, int(n));  // same text in the other case
    for (auto _ : state) {
        int r = 0;
        if constexpr (Which == 0) zunsCompareIgnoreCaseLatin_8u(a.p, b.p, int(n), &r);
        if constexpr (Which == 1)
            r = strncasecmp(reinterpret_cast<const char*>(a.p), reinterpret_cast<const char*>(b.p), n);
        benchmark::DoNotOptimize(r);
    }
    setBytes(state, n);
}
// Argument 0: identical text; 1: the second text uppercased.
BENCHMARK_TEMPLATE(compareIgnoreCaseBench, 0)->Name("CompareIgnoreCase/zunch")->Arg(0)->Arg(1);
BENCHMARK_TEMPLATE(compareIgnoreCaseBench, 1)->Name("CompareIgnoreCase/strncasecmp")->Arg(0)->Arg(1);

// ---- byte-set search: every member of a set in the novel ---------------------

// Rare bytes of the text, so that most of the time goes to scanning.
const char* anyOfSet(int size) {
    static const char kRare[] = "ZQX@#%$&[]9735()/*46:2_8+=<>{}|~";
    static std::string sets[33];
    if (sets[size].empty()) sets[size] = std::string(kRare, size_t(size));
    return sets[size].c_str();
}

template <int Which>
void findAnyBench(benchmark::State& state) {
    const int setLen = int(state.range(0));
    const std::string& t = sherlock();
    const std::string_view text(t);
    const char* set = anyOfSet(setLen);
    const auto* src = reinterpret_cast<const uint8_t*>(t.data());
    const int len = int(t.size());
    long found = 0;
    for (auto _ : state) {
        if constexpr (Which == 0) {
            int pos = 0, index = 0;
            while (pos < len) {
                zunsFindCAny_8u(src + pos, len - pos, reinterpret_cast<const uint8_t*>(set), setLen, &index);
                if (index < 0) break;
                ++found;
                pos += index + 1;
            }
        } else {
            const std::string_view s(set, size_t(setLen));
            for (size_t pos = text.find_first_of(s); pos != std::string_view::npos; pos = text.find_first_of(s, pos + 1))
                ++found;
        }
        benchmark::DoNotOptimize(found);
    }
    setBytes(state, t.size());
}
BENCHMARK_TEMPLATE(findAnyBench, 0)->Name("FindCAny/zunch")->Arg(1)->Arg(4)->Arg(9)->Arg(10)->Arg(32);
BENCHMARK_TEMPLATE(findAnyBench, 1)->Name("FindCAny/find_first_of")->Arg(1)->Arg(4)->Arg(9)->Arg(10)->Arg(32);

// ---- Latin case and byte replacement ----------------------------------------

__attribute__((optimize("no-tree-vectorize"))) void replaceLoop(const uint8_t* s, uint8_t* d, size_t n, uint8_t o,
                                                                  uint8_t v) {
    for (size_t i = 0; i < n; ++i) d[i] = s[i] == o ? v : s[i];
}

template <int Which>
void mapBench(benchmark::State& state) {
    const size_t n = size_t(state.range(0));
    Buffer src(n), dst(n);
    for (auto _ : state) {
        if constexpr (Which == 0) zunsUppercaseLatin_8u(src.p, dst.p, int(n));
        if constexpr (Which == 1) zunsLowercaseLatin_8u(src.p, dst.p, int(n));
        if constexpr (Which == 2)
            std::transform(src.p, src.p + n, dst.p, [](uint8_t c) { return uint8_t(std::toupper(c)); });
        if constexpr (Which == 3) zunsReplaceC_8u(src.p, dst.p, int(n), ' ', '_');
        if constexpr (Which == 4) replaceLoop(src.p, dst.p, n, ' ', '_');
        if constexpr (Which == 5) std::memcpy(dst.p, src.p, n);
        benchmark::DoNotOptimize(dst.p[n / 2]);
        benchmark::ClobberMemory();
    }
    setBytes(state, n);
}
BENCHMARK_TEMPLATE(mapBench, 0)->Name("Uppercase/zunch")->Arg(4 << 10)->Arg(64 << 10);
BENCHMARK_TEMPLATE(mapBench, 1)->Name("Lowercase/zunch")->Arg(4 << 10)->Arg(64 << 10);
BENCHMARK_TEMPLATE(mapBench, 2)->Name("Uppercase/transform_toupper")->Arg(4 << 10)->Arg(64 << 10);
BENCHMARK_TEMPLATE(mapBench, 3)->Name("ReplaceC/zunch")->Arg(4 << 10)->Arg(64 << 10);
BENCHMARK_TEMPLATE(mapBench, 4)->Name("ReplaceC/byte_loop")->Arg(4 << 10)->Arg(64 << 10);
BENCHMARK_TEMPLATE(mapBench, 5)->Name("Map/memcpy")->Arg(4 << 10)->Arg(64 << 10);

// ---- concatenation, insertion and removal ------------------------------------
// The peers make the same moves with memcpy and memmove; a concatenation is
// also set beside one memcpy of the whole result ("memcpy_whole").

// The buffers of one size, made once and shared by every operation and peer
// of that size: copies are sensitive to where the destination lies within a
// 64-byte line, so each pair must work at the same addresses.
struct EditBuffers {
    Buffer a, b, dst;
    explicit EditBuffers(size_t n) : a(n), b(n), dst(2 * n) {}
};
EditBuffers& editBuffers(size_t n) {
    static std::map<size_t, std::unique_ptr<EditBuffers>> made;
    auto& p = made[n];
    if (!p) p = std::make_unique<EditBuffers>(n);
    return *p;
}

template <int Which>
void editBench(benchmark::State& state) {
    const size_t n = size_t(state.range(0));
    const size_t half = n / 2, piece = n / 8;
    EditBuffers& buffers = editBuffers(n);
    Buffer &a = buffers.a, &b = buffers.b, &dst = buffers.dst;
    for (auto _ : state) {
        switch (Which) {
        case 0: zunsConcat_8u(a.p, int(half), b.p, int(n - half), dst.p); break;
        case 1:
            std::memcpy(dst.p, a.p, half);
            std::memcpy(dst.p + half, b.p, n - half);
            break;
        case 2: zunsInsert_8u(a.p, int(n - piece), b.p, int(piece), dst.p, int(half)); break;
        case 3:
            std::memcpy(dst.p, a.p, half);
            std::memcpy(dst.p + half + piece, a.p + half, n - piece - half);
            std::memcpy(dst.p + half, b.p, piece);
            break;
        case 4: {
            int len = int(n - piece);
            zunsInsert_8u_I(b.p, int(piece), dst.p, &len, int(half));
            zunsRemove_8u_I(dst.p, &len, int(half), int(piece));
            break;
        }
        case 5:
            std::memmove(dst.p + half + piece, dst.p + half, n - piece - half);
            std::memcpy(dst.p + half, b.p, piece);
            std::memmove(dst.p + half, dst.p + half + piece, n - piece - half);
            break;
        case 6: zunsRemove_8u(a.p, int(n), dst.p, int(half), int(piece)); break;
        case 7:
            std::memcpy(dst.p, a.p, half);
            std::memcpy(dst.p + half, a.p + half + piece, n - half - piece);
            break;
        case 8: std::memcpy(dst.p, a.p, n); break;
        }
        benchmark::DoNotOptimize(dst.p[n / 2]);
        benchmark::ClobberMemory();
    }
    setBytes(state, n);
}
void editSizes(benchmark::internal::Benchmark* b) {
    for (int n : {256, 1 << 10, 4 << 10, 16 << 10, 64 << 10, 4 << 20}) b->Arg(n);
}
BENCHMARK_TEMPLATE(editBench, 0)->Name("Concat/zunch")->Apply(editSizes);
BENCHMARK_TEMPLATE(editBench, 1)->Name("Concat/memcpy")->Apply(editSizes);
BENCHMARK_TEMPLATE(editBench, 8)->Name("Concat/memcpy_whole")->Apply(editSizes);
BENCHMARK_TEMPLATE(editBench, 2)->Name("Insert/zunch")->Apply(editSizes);
BENCHMARK_TEMPLATE(editBench, 3)->Name("Insert/memcpy")->Apply(editSizes);
BENCHMARK_TEMPLATE(editBench, 4)->Name("InsertRemoveInPlace/zunch")->Apply(editSizes);
BENCHMARK_TEMPLATE(editBench, 5)->Name("InsertRemoveInPlace/memmove")->Apply(editSizes);
BENCHMARK_TEMPLATE(editBench, 6)->Name("Remove/zunch")->Apply(editSizes);
BENCHMARK_TEMPLATE(editBench, 7)->Name("Remove/memcpy")->Apply(editSizes);

}  // namespace

BENCHMARK_MAIN();
