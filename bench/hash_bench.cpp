// The three hashes beside the plain one-element-per-step loops a user would
// write instead, from 16 bytes to 1 MiB of random data. The shift-XOR byte
// hash reads only the last 32 bytes, so its time should not grow with length.
#include <benchmark/benchmark.h>
#include <zunch.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

// Built on the first call and then shared. The fixed seed gives the same bytes in each run, and
// the size equals the largest length registered below, so a longer length needs a larger vector.
const std::vector<uint8_t>& bytes() {
    static const std::vector<uint8_t> data = [] {
        std::vector<uint8_t> v(1 << 20);
        std::mt19937 rng(5);
        for (auto& b : v) b = uint8_t(rng() % 255 + 1);  // no zeros: MSCS runs the whole length
        return v;
    }();
    return data;
}

// Half as many elements as the byte data, hence the same 1 MiB. The values run from 1 to 65535, so
// plainMscs does not stop early here either.
const std::vector<uint16_t>& units() {
    static const std::vector<uint16_t> data = [] {
        std::vector<uint16_t> v(1 << 19);
        std::mt19937 rng(6);
        for (auto& u : v) u = uint16_t(rng() % 65535 + 1);
        return v;
    }();
    return data;
}

// Unsigned arithmetic wraps modulo 2^32. The elements 1, 2 give 1 * 31 + 2 = 33.
template <typename T>
uint32_t plainSj2(const T* p, int n) {
    uint32_t h = 0;
    for (int i = 0; i < n; ++i) h = h * 31 + p[i];
    return h;
}
// An element is shifted once for each one after it, so it has left the 32-bit value once 32 more
// have followed. The elements 1, 2 give (1 << 1) ^ 2 = 0.
template <typename T>
uint32_t plainShiftXor(const T* p, int n) {
    uint32_t h = 0;
    for (int i = 0; i < n; ++i) h = (h << 1) ^ p[i];
    return h;
}
// Ends at n or at the first zero element, whichever comes first. A single element 1 gives 5381 *
// 33 ^ 1 = 177572.
template <typename T>
uint32_t plainMscs(const T* p, int n) {
    uint32_t h = 5381;
    for (int i = 0; i < n && p[i]; ++i) h = (h * 33) ^ p[i];
    return h;
}

template <ZunStatus (*Fn)(const uint8_t*, int, uint32_t*)>
void zunchBytes(benchmark::State& state) {
    const uint8_t* p = bytes().data();
    const int n = int(state.range(0));
    for (auto _ : state) {
        // Makes the compiler assume p may have changed, so it cannot compute the hash once and
        // move it out of the loop.
        benchmark::DoNotOptimize(p);
        uint32_t h;
        Fn(p, n, &h);
        benchmark::DoNotOptimize(h);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * n);
}

template <uint32_t (*Fn)(const uint8_t*, int)>
void plainBytes(benchmark::State& state) {
    const uint8_t* p = bytes().data();
    const int n = int(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(p);
        benchmark::DoNotOptimize(Fn(p, n));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * n);
}

template <ZunStatus (*Fn)(const uint16_t*, int, uint32_t*)>
void zunchUnits(benchmark::State& state) {
    const uint16_t* p = units().data();
    // The benchmark argument is in bytes: 16 means 8 units here, and the factor 2 below turns
    // units back into bytes for the reported rate.
    const int n = int(state.range(0)) / 2;
    for (auto _ : state) {
        benchmark::DoNotOptimize(p);
        uint32_t h;
        Fn(p, n, &h);
        benchmark::DoNotOptimize(h);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * n * 2);
}

template <uint32_t (*Fn)(const uint16_t*, int)>
void plainUnits(benchmark::State& state) {
    const uint16_t* p = units().data();
    const int n = int(state.range(0)) / 2;
    for (auto _ : state) {
        benchmark::DoNotOptimize(p);
        benchmark::DoNotOptimize(Fn(p, n));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * n * 2);
}

// Lengths in bytes (16-bit forms hash half as many units).
void lengths(benchmark::internal::Benchmark* b) {
    // The smallest length, 16, is still 8 units for the 16-bit forms. No length may exceed 1 <<
    // 20, the size of the data.
    for (int n : {16, 32, 64, 256, 1024, 4096, 65536, 1 << 20}) b->Arg(n);
}

}  // namespace

// Each pair shares the part of its name before the slash, so a benchmark filter on that part runs
// both sides together.
BENCHMARK(zunchBytes<zunsHashSJ2_8u32u>)->Name("SJ2_8u/zunch")->Apply(lengths);
BENCHMARK(plainBytes<plainSj2<uint8_t>>)->Name("SJ2_8u/plain")->Apply(lengths);
BENCHMARK(zunchUnits<zunsHashSJ2_16u32u>)->Name("SJ2_16u/zunch")->Apply(lengths);
BENCHMARK(plainUnits<plainSj2<uint16_t>>)->Name("SJ2_16u/plain")->Apply(lengths);
BENCHMARK(zunchBytes<zunsHash_8u32u>)->Name("Hash_8u/zunch")->Apply(lengths);
BENCHMARK(plainBytes<plainShiftXor<uint8_t>>)->Name("Hash_8u/plain")->Apply(lengths);
BENCHMARK(zunchUnits<zunsHash_16u32u>)->Name("Hash_16u/zunch")->Apply(lengths);
BENCHMARK(plainUnits<plainShiftXor<uint16_t>>)->Name("Hash_16u/plain")->Apply(lengths);
BENCHMARK(zunchBytes<zunsHashMSCS_8u32u>)->Name("MSCS_8u/zunch")->Apply(lengths);
BENCHMARK(plainBytes<plainMscs<uint8_t>>)->Name("MSCS_8u/plain")->Apply(lengths);
BENCHMARK(zunchUnits<zunsHashMSCS_16u32u>)->Name("MSCS_16u/zunch")->Apply(lengths);
BENCHMARK(plainUnits<plainMscs<uint16_t>>)->Name("MSCS_16u/plain")->Apply(lengths);

BENCHMARK_MAIN();
