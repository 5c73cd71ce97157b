// Block copy, move and fill beside memcpy, memmove and memset, at sizes from
// 16 bytes to 4 MiB, with the destination 16-byte aligned and the source
// aligned or not, and for moves with the ranges overlapping by all but 8
// bytes in either direction; then the long-copy forms alone, and the forms a
// concatenation of two halves can take beside what bounds them (one string
// copy of the whole, aligned 16-byte stores alone).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/block.h"
#include "zunch.h"

namespace {

constexpr size_t kMax = 4u << 20;

// Two 64-byte aligned areas with room for the largest block plus offsets.
struct Areas {
    std::vector<uint8_t> storage;
    uint8_t* a;
    uint8_t* b;
    Areas() : storage(2 * (kMax + 256) + 64) {
        a = storage.data() + (64 - reinterpret_cast<uintptr_t>(storage.data()) % 64) % 64;
        b = a + kMax + 256;
        for (size_t i = 0; i < kMax + 256; ++i) a[i] = uint8_t(i * 7 + 1);
    }
};
Areas& areas() {
    static Areas d;
    return d;
}

// range(0): size; range(1): source offset from a 16-byte boundary.
template <class Op>
void runCopy(benchmark::State& state, Op op) {
    const size_t n = size_t(state.range(0));
    const uint8_t* src = areas().a + state.range(1);
    uint8_t* dst = areas().b;
    op(src, dst, n);
    if (std::memcmp(src, dst, n) != 0) state.SkipWithError("wrong bytes");
    for (auto _ : state) {
        op(src, dst, n);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n));
}

void BM_copyBytes(benchmark::State& s) {
    runCopy(s, [](const uint8_t* src, uint8_t* dst, size_t n) { zun::copyBytes(src, dst, int(n)); });
}
void BM_memcpy(benchmark::State& s) {
    runCopy(s, [](const uint8_t* src, uint8_t* dst, size_t n) { std::memcpy(dst, src, n); });
}
void BM_moveBytes(benchmark::State& s) {
    runCopy(s, [](const uint8_t* src, uint8_t* dst, size_t n) { zun::moveBytes(src, dst, int(n)); });
}
void BM_memmove(benchmark::State& s) {
    runCopy(s, [](const uint8_t* src, uint8_t* dst, size_t n) { std::memmove(dst, src, n); });
}

// Overlapping moves: range(1) 0 moves up by 8 bytes, 1 moves down by 8.
template <class Op>
void runOverlap(benchmark::State& state, Op op) {
    const size_t n = size_t(state.range(0));
    uint8_t* base = areas().b + 16;
    uint8_t* src = state.range(1) == 0 ? base : base + 8;
    uint8_t* dst = state.range(1) == 0 ? base + 8 : base;
    for (auto _ : state) {
        op(src, dst, n);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n));
}
void BM_moveBytes_overlap(benchmark::State& s) {
    runOverlap(s, [](const uint8_t* src, uint8_t* dst, size_t n) { zun::moveBytes(src, dst, int(n)); });
}
void BM_memmove_overlap(benchmark::State& s) {
    runOverlap(s, [](const uint8_t* src, uint8_t* dst, size_t n) { std::memmove(dst, src, n); });
}

template <class Op>
void runFill(benchmark::State& state, Op op) {
    const size_t n = size_t(state.range(0));
    uint8_t* dst = areas().b + state.range(1);
    op(dst, n);
    for (size_t i = 0; i < n; ++i)
        if (dst[i] != 0x5A) {
            state.SkipWithError("wrong bytes");
            break;
        }
    for (auto _ : state) {
        op(dst, n);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n));
}
void BM_fillBytes(benchmark::State& s) {
    runFill(s, [](uint8_t* dst, size_t n) { zun::fillBytes(0x5A, dst, int(n)); });
}
void BM_memset(benchmark::State& s) {
    runFill(s, [](uint8_t* dst, size_t n) { std::memset(dst, 0x5A, n); });
}

// Where the string copy starts to pay: the two long-copy forms alone, and
// memcpy, from 512 bytes to 4 KiB.
void BM_copySteps64(benchmark::State& s) {
    runCopy(s, [](const uint8_t* src, uint8_t* dst, size_t n) { zun::copySteps64(src, dst, n); });
}
void BM_copyLong(benchmark::State& s) {
    runCopy(s, [](const uint8_t* src, uint8_t* dst, size_t n) { zun::copyLong(src, dst, n, nullptr); });
}
void crossoverArgs(benchmark::internal::Benchmark* b) {
    for (int offset : {0, 3})
        for (int size = 512; size <= 4096; size += 512) b->Args({size, offset});
}

// The forms a concatenation of two halves can take, beside one memcpy of the
// whole: what bounds zunsConcat_8u against a single copy. range(0): size;
// range(1): destination offset from a 64-byte boundary (0 or 16); the halves
// come from two places 2 MiB apart.
template <class Op>
void runConcat(benchmark::State& state, Op op, bool whole = false, bool check = true) {
    const size_t n = size_t(state.range(0)), half = n / 2;
    const uint8_t* s1 = areas().a;
    const uint8_t* s2 = areas().a + (2u << 20) + 128;
    uint8_t* dst = areas().b + state.range(1);
    op(s1, s2, dst, half, n - half);
    const uint8_t* second = whole ? s1 + half : s2;
    if (check && (std::memcmp(s1, dst, half) != 0 || std::memcmp(second, dst + half, n - half) != 0))
        state.SkipWithError("wrong bytes");
    for (auto _ : state) {
        op(s1, s2, dst, half, n - half);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n));
}
using u8p = const uint8_t*;
void BM_concat_memcpy_whole(benchmark::State& s) {
    runConcat(s, [](u8p s1, u8p, uint8_t* d, size_t n1, size_t n2) { std::memcpy(d, s1, n1 + n2); }, true);
}
void BM_concat_string_whole(benchmark::State& s) {
    runConcat(s, [](u8p s1, u8p, uint8_t* d, size_t n1, size_t n2) { zun::copyRep<true>(s1, d, n1 + n2); }, true);
}
void BM_concat_string_x2(benchmark::State& s) {
    runConcat(s, [](u8p s1, u8p s2, uint8_t* d, size_t n1, size_t n2) {
        zun::copyRep<true>(s1, d, n1);
        zun::copyRep<true>(s2, d + n1, n2);
    });
}
void BM_concat_steps_x2(benchmark::State& s) {
    runConcat(s, [](u8p s1, u8p s2, uint8_t* d, size_t n1, size_t n2) {
        zun::copySteps64(s1, d, n1);
        zun::copySteps64(s2, d + n1, n2);
    });
}
void BM_concat_steps_string(benchmark::State& s) {
    runConcat(s, [](u8p s1, u8p s2, uint8_t* d, size_t n1, size_t n2) {
        zun::copySteps64(s1, d, n1);
        zun::copyRep<true>(s2, d + n1, n2);
    });
}
void BM_concat_string_steps(benchmark::State& s) {
    runConcat(s, [](u8p s1, u8p s2, uint8_t* d, size_t n1, size_t n2) {
        zun::copyRep<true>(s1, d, n1);
        zun::copySteps64(s2, d + n1, n2);
    });
}
// What any 16-byte vector copy is bound by: aligned 16-byte stores alone,
// from a register, over the whole result (no loads at all).
void BM_concat_stores_only(benchmark::State& s) {
    runConcat(s, [](u8p, u8p, uint8_t* d, size_t n1, size_t n2) {
        const zun::Vec v = _mm_set1_epi8(0x5A);
        u8p const end = d + n1 + n2;
        for (uint8_t* q = d; q < end; q += 64) {
            zun::storeAligned(q, v); zun::storeAligned(q + 16, v); zun::storeAligned(q + 32, v); zun::storeAligned(q + 48, v);
        }
    }, false, false);
}
void BM_concat_zunch(benchmark::State& s) {
    runConcat(s, [](u8p s1, u8p s2, uint8_t* d, size_t n1, size_t n2) { zunsConcat_8u(s1, int(n1), s2, int(n2), d); });
}
void concatArgs(benchmark::internal::Benchmark* b) {
    for (int offset : {0, 16})
        for (int size : {2048, 4096, 8192}) b->Args({size, offset});
}

void sizes(benchmark::internal::Benchmark* b, std::initializer_list<int> seconds) {
    for (int second : seconds)
        for (int size : {16, 256, 1024, 4096, 16384, 65536, 4 << 20}) b->Args({size, second});
}
void copyArgs(benchmark::internal::Benchmark* b) { sizes(b, {0, 3}); }      // source offset
void overlapArgs(benchmark::internal::Benchmark* b) { sizes(b, {0, 1}); }   // up, down
void fillArgs(benchmark::internal::Benchmark* b) { sizes(b, {0, 5}); }      // destination offset

BENCHMARK(BM_copyBytes)->Apply(copyArgs);
BENCHMARK(BM_memcpy)->Apply(copyArgs);
BENCHMARK(BM_moveBytes)->Apply(copyArgs);
BENCHMARK(BM_memmove)->Apply(copyArgs);
BENCHMARK(BM_moveBytes_overlap)->Apply(overlapArgs);
BENCHMARK(BM_memmove_overlap)->Apply(overlapArgs);
BENCHMARK(BM_fillBytes)->Apply(fillArgs);
BENCHMARK(BM_memset)->Apply(fillArgs);
BENCHMARK(BM_copySteps64)->Apply(crossoverArgs);
BENCHMARK(BM_copyLong)->Apply(crossoverArgs);
BENCHMARK(BM_memcpy)->Name("BM_memcpy_crossover")->Apply(crossoverArgs);
BENCHMARK(BM_concat_memcpy_whole)->Apply(concatArgs);
BENCHMARK(BM_concat_string_whole)->Apply(concatArgs);
BENCHMARK(BM_concat_string_x2)->Apply(concatArgs);
BENCHMARK(BM_concat_steps_x2)->Apply(concatArgs);
BENCHMARK(BM_concat_steps_string)->Apply(concatArgs);
BENCHMARK(BM_concat_string_steps)->Apply(concatArgs);
BENCHMARK(BM_concat_zunch)->Apply(concatArgs);
BENCHMARK(BM_concat_stores_only)->Apply(concatArgs);

}  // namespace

BENCHMARK_MAIN();
