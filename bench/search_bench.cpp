// Byte and substring search beside the C library and the C++ standard
// library. Byte searches run on random bytes with the value absent or only at
// the far end (the last byte forwards, the first byte backwards); substring
// searches run on an English novel with needles of 1 to 16 bytes that are
// absent or occur once near the end, and on many short pieces and lines of it
// (beside the short kernel as it was); byte-set searches run on random bytes
// outside the set, beside strcspn and, backwards, beside the byte-set search
// as it was before its nibble tables. Every benchmark checks its answer once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench_data.h"
#include "find_any_before.h"
#include "find_short_before.h"
#include "string/find.h"
#include "string/find_any.h"
#include "zunch.h"

namespace {

constexpr uint8_t kValue = 0xA9;

// Random bytes other than kValue, 64-byte aligned, with room for every size.
struct ByteData {
    std::vector<uint8_t> storage;
    uint8_t* base;
    ByteData() : storage((4 << 20) + 64) {
        base = storage.data() + (64 - reinterpret_cast<uintptr_t>(storage.data()) % 64) % 64;
        std::mt19937 rng(1);
        for (size_t i = 0; i < (4u << 20); ++i) {
            uint8_t b = uint8_t(rng());
            base[i] = b == kValue ? b + 1 : b;
        }
    }
};
ByteData& byteData() {
    static ByteData d;
    return d;
}

enum Where { Absent = 0, AtEnd = 1 };

// Sets up a buffer of `size` bytes and returns it with the expected index.
const uint8_t* prepareBytes(int size, int where, bool reverse, int* want) {
    uint8_t* p = byteData().base;
    std::mt19937 rng(2);
    for (int i : {0, size - 1})
        if (p[i] == kValue) p[i] = 0;
    *want = -1;
    if (where == AtEnd) {
        const int at = reverse ? 0 : size - 1;
        p[at] = kValue;
        *want = at;
    }
    return p;
}
void restoreBytes(int size) {
    uint8_t* p = byteData().base;
    p[0] = 1;
    p[size - 1] = 1;
}

template <class Search>
void runByte(benchmark::State& state, bool reverse, Search search) {
    const int size = int(state.range(0));
    int want;
    const uint8_t* p = prepareBytes(size, int(state.range(1)), reverse, &want);
    if (search(p, size) != want) state.SkipWithError("wrong answer");
    for (auto _ : state) benchmark::DoNotOptimize(search(p, size));
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
    restoreBytes(size);
}

void BM_zunsFindC_8u(benchmark::State& s) {
    runByte(s, false, [](const uint8_t* p, int n) {
        int i;
        zunsFindC_8u(p, n, kValue, &i);
        return i;
    });
}
void BM_memchr(benchmark::State& s) {
    runByte(s, false, [](const uint8_t* p, int n) {
        const void* r = std::memchr(p, kValue, size_t(n));
        return r ? int(static_cast<const uint8_t*>(r) - p) : -1;
    });
}
void BM_string_view_find_char(benchmark::State& s) {
    runByte(s, false, [](const uint8_t* p, int n) {
        const size_t r = std::string_view(reinterpret_cast<const char*>(p), size_t(n)).find(char(kValue));
        return r == std::string_view::npos ? -1 : int(r);
    });
}
void BM_zunsFindRevC_8u(benchmark::State& s) {
    runByte(s, true, [](const uint8_t* p, int n) {
        int i;
        zunsFindRevC_8u(p, n, kValue, &i);
        return i;
    });
}
void BM_memrchr(benchmark::State& s) {
    runByte(s, true, [](const uint8_t* p, int n) {
        const void* r = memrchr(p, kValue, size_t(n));
        return r ? int(static_cast<const uint8_t*>(r) - p) : -1;
    });
}
void BM_string_view_rfind_char(benchmark::State& s) {
    runByte(s, true, [](const uint8_t* p, int n) {
        const size_t r = std::string_view(reinterpret_cast<const char*>(p), size_t(n)).rfind(char(kValue));
        return r == std::string_view::npos ? -1 : int(r);
    });
}

void byteArgs(benchmark::internal::Benchmark* b) {
    for (int where : {Absent, AtEnd})
        for (int size : {16, 256, 4096, 65536, 4 << 20}) b->Args({size, where});
}
BENCHMARK(BM_zunsFindC_8u)->Apply(byteArgs);
BENCHMARK(BM_memchr)->Apply(byteArgs);
BENCHMARK(BM_string_view_find_char)->Apply(byteArgs);
BENCHMARK(BM_zunsFindRevC_8u)->Apply(byteArgs);
BENCHMARK(BM_memrchr)->Apply(byteArgs);
BENCHMARK(BM_string_view_rfind_char)->Apply(byteArgs);

// ---- substring search on English text ----

const std::string& novel() { return zunbench::sherlockText(); }

// A needle of m bytes that reads like the novel but does not occur in it:
// a piece of its text (from a third of the way in) with the byte at m/2
// replaced by the first lower-case letter that makes it absent, so its first
// and last bytes are as common as in real searches. One byte: a byte the
// novel lacks.
std::string absentNeedle(int m) {
    const std::string& t = novel();
    if (m == 1) {
        bool used[256] = {};
        for (unsigned char c : t) used[c] = true;
        for (int c = '~'; c > 0; --c)
            if (!used[c]) return std::string(1, char(c));
        std::exit(1);
    }
    for (size_t pos = t.size() / 3;; ++pos) {
        std::string n = t.substr(pos, size_t(m));
        for (char c = 'a'; c <= 'z'; ++c) {
            n[size_t(m / 2)] = c;
            if (t.find(n) == std::string::npos) return n;
        }
    }
}

struct TextCase {
    std::string text, needle;
    int first, last;
};

// The novel with the needle absent, or planted once 1 KiB before the end
// (forwards) or 1 KiB after the start (backwards).
TextCase textCase(int m, int where, bool reverse) {
    TextCase c{novel(), absentNeedle(m), -1, -1};
    if (where == AtEnd) {
        const size_t at = reverse ? 1024 : c.text.size() - 1024;
        c.text.replace(at, size_t(m), c.needle);
        c.first = c.last = int(at);
    }
    return c;
}

template <class Search>
void runText(benchmark::State& state, bool reverse, Search search) {
    const int m = int(state.range(0));
    const TextCase c = textCase(m, int(state.range(1)), reverse);
    const int want = reverse ? c.last : c.first;
    if (search(c.text, c.needle) != want) state.SkipWithError("wrong answer");
    for (auto _ : state) benchmark::DoNotOptimize(search(c.text, c.needle));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(c.text.size()));
}

const uint8_t* u8p(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }
int indexOf(size_t r) { return r == std::string::npos ? -1 : int(r); }

void BM_zunsFind_8u(benchmark::State& s) {
    runText(s, false, [](const std::string& t, const std::string& n) {
        int i;
        zunsFind_8u(u8p(t), int(t.size()), u8p(n), int(n.size()), &i);
        return i;
    });
}
void BM_memmem(benchmark::State& s) {
    runText(s, false, [](const std::string& t, const std::string& n) {
        const void* r = memmem(t.data(), t.size(), n.data(), n.size());
        return r ? int(static_cast<const char*>(r) - t.data()) : -1;
    });
}
void BM_string_view_find(benchmark::State& s) {
    runText(s, false, [](const std::string& t, const std::string& n) {
        return indexOf(std::string_view(t).find(std::string_view(n)));
    });
}
void BM_boyer_moore_horspool(benchmark::State& s) {
    runText(s, false, [](const std::string& t, const std::string& n) {
        // The searcher's tables are built per call, as a one-off search would.
        const auto it = std::search(t.begin(), t.end(), std::boyer_moore_horspool_searcher(n.begin(), n.end()));
        return it == t.end() ? -1 : int(it - t.begin());
    });
}
void BM_zunsFindRev_8u(benchmark::State& s) {
    runText(s, true, [](const std::string& t, const std::string& n) {
        int i;
        zunsFindRev_8u(u8p(t), int(t.size()), u8p(n), int(n.size()), &i);
        return i;
    });
}
void BM_string_view_rfind(benchmark::State& s) {
    runText(s, true, [](const std::string& t, const std::string& n) {
        return indexOf(std::string_view(t).rfind(std::string_view(n)));
    });
}
void BM_zunsFind_Z_8u(benchmark::State& s) {
    runText(s, false, [](const std::string& t, const std::string& n) {
        int i;
        zunsFind_Z_8u(u8p(t), u8p(n), &i);
        return i;
    });
}
void BM_strstr(benchmark::State& s) {
    runText(s, false, [](const std::string& t, const std::string& n) {
        const char* r = std::strstr(t.c_str(), n.c_str());
        return r ? int(r - t.c_str()) : -1;
    });
}

void textArgs(benchmark::internal::Benchmark* b) {
    for (int where : {Absent, AtEnd})
        for (int m : {1, 2, 3, 4, 5, 6, 8, 12, 16}) b->Args({m, where});
}
BENCHMARK(BM_zunsFind_8u)->Apply(textArgs);
BENCHMARK(BM_memmem)->Apply(textArgs);
BENCHMARK(BM_string_view_find)->Apply(textArgs);
BENCHMARK(BM_boyer_moore_horspool)->Apply(textArgs);
BENCHMARK(BM_zunsFindRev_8u)->Apply(textArgs);
BENCHMARK(BM_string_view_rfind)->Apply(textArgs);
BENCHMARK(BM_zunsFind_Z_8u)->Apply(textArgs);
BENCHMARK(BM_strstr)->Apply(textArgs);

// ---- substring search in short sources ----
// 1024 pieces of the novel of one length (from a third of the way in, 61
// bytes apart) searched one after another, so that branch history does not
// learn one source; the needle is six bytes, absent or planted as the last
// six bytes of every piece. Beside the export: the short kernel as it was
// before its vector filter, the long kernel (to place the switch between
// them), and memmem. Time is for all 1024 searches.

constexpr int kPieces = 1024;

struct ShortCase {
    std::vector<std::string> pieces;
    std::string needle;
    int want;
};

ShortCase shortCase(int len, int where) {
    ShortCase c{{}, absentNeedle(6), -1};
    const std::string& t = novel();
    for (int k = 0; k < kPieces; ++k) {
        std::string p = t.substr(t.size() / 3 + size_t(k) * 61, size_t(len));
        if (where == AtEnd) p.replace(size_t(len - 6), 6, c.needle);
        c.pieces.push_back(p);
    }
    if (where == AtEnd) c.want = len - 6;
    return c;
}

template <class Search>
void runShort(benchmark::State& state, Search search) {
    const ShortCase c = shortCase(int(state.range(0)), int(state.range(1)));
    for (const std::string& p : c.pieces)
        if (search(p, c.needle) != c.want) state.SkipWithError("wrong answer");
    for (auto _ : state)
        for (const std::string& p : c.pieces) benchmark::DoNotOptimize(search(p, c.needle));
    state.SetBytesProcessed(int64_t(state.iterations()) * kPieces * state.range(0));
}

void BM_short_zunsFind_8u(benchmark::State& s) {
    runShort(s, [](const std::string& t, const std::string& n) {
        int i;
        zunsFind_8u(u8p(t), int(t.size()), u8p(n), int(n.size()), &i);
        return i;
    });
}
void BM_short_kernel(benchmark::State& s) {
    runShort(s, [](const std::string& t, const std::string& n) {
        return zun::findBytesShort(u8p(t), int(t.size()), u8p(n), int(n.size()));
    });
}
void BM_short_kernel_before(benchmark::State& s) {
    runShort(s, [](const std::string& t, const std::string& n) {
        return before::findBytesShort(u8p(t), int(t.size()), u8p(n), int(n.size()));
    });
}
void BM_short_long_kernel(benchmark::State& s) {
    runShort(s, [](const std::string& t, const std::string& n) {
        return zun::findBytesLong(u8p(t), int(t.size()), u8p(n), int(n.size()));
    });
}
void BM_short_memmem(benchmark::State& s) {
    runShort(s, [](const std::string& t, const std::string& n) {
        const void* r = memmem(t.data(), t.size(), n.data(), n.size());
        return r ? int(static_cast<const char*>(r) - t.data()) : -1;
    });
}

void shortArgs(benchmark::internal::Benchmark* b) {
    for (int where : {Absent, AtEnd})
        for (int len : {16, 32, 64, 128}) b->Args({len, where});
}
void crossoverArgs(benchmark::internal::Benchmark* b) {
    for (int len : {96, 128, 144, 192, 256, 384, 512, 1024, 4096}) b->Args({len, Absent});
}
BENCHMARK(BM_short_zunsFind_8u)->Apply(shortArgs);
BENCHMARK(BM_short_kernel)->Apply(shortArgs)->Apply(crossoverArgs);
BENCHMARK(BM_short_kernel_before)->Apply(shortArgs);
BENCHMARK(BM_short_long_kernel)->Apply(crossoverArgs);
BENCHMARK(BM_short_memmem)->Apply(shortArgs);

// ---- substring search line by line ----
// The novel split at its line ends and "Holmes" searched in every line, as a
// line-oriented search does: one call per line of mostly 40 to 80 bytes.

const std::vector<std::string>& novelLines() {
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> v;
        const std::string& t = novel();
        for (size_t at = 0; at < t.size();) {
            size_t end = t.find('\n', at);
            if (end == std::string::npos) end = t.size();
            v.push_back(t.substr(at, end - at));
            at = end + 1;
        }
        return v;
    }();
    return lines;
}

template <class Search>
void runLines(benchmark::State& state, Search search) {
    const std::vector<std::string>& lines = novelLines();
    const std::string needle = "Holmes";
    int64_t bytes = 0, found = 0;
    for (const std::string& l : lines) {
        bytes += int64_t(l.size());
        const int i = search(l, needle);
        if (i != indexOf(l.find(needle))) state.SkipWithError("wrong answer");
        found += i >= 0;
    }
    for (auto _ : state)
        for (const std::string& l : lines) benchmark::DoNotOptimize(search(l, needle));
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    state.counters["lines"] = double(lines.size());
    state.counters["found"] = double(found);
}

void BM_lines_zunsFind_8u(benchmark::State& s) {
    runLines(s, [](const std::string& t, const std::string& n) {
        int i;
        zunsFind_8u(u8p(t), int(t.size()), u8p(n), int(n.size()), &i);
        return i;
    });
}
void BM_lines_before(benchmark::State& s) {
    // The search as it was: the old short kernel below 144 bytes.
    runLines(s, [](const std::string& t, const std::string& n) {
        return t.size() < 144 ? before::findBytesShort(u8p(t), int(t.size()), u8p(n), int(n.size()))
                              : zun::findBytesLong(u8p(t), int(t.size()), u8p(n), int(n.size()));
    });
}
void BM_lines_memmem(benchmark::State& s) {
    runLines(s, [](const std::string& t, const std::string& n) {
        const void* r = memmem(t.data(), t.size(), n.data(), n.size());
        return r ? int(static_cast<const char*>(r) - t.data()) : -1;
    });
}
BENCHMARK(BM_lines_zunsFind_8u);
BENCHMARK(BM_lines_before);
BENCHMARK(BM_lines_memmem);

// ---- byte-set search: random bytes outside the set ----
// Sets are the first n bytes of one of two lists: printable ASCII led by bytes
// rare in text ("ascii": high nibbles 2 to 7), or a fixed shuffle of 1..255
// ("any": every high nibble); "any later" takes the shuffle from its eleventh
// byte, whose first ten no 4-bit index of the slots separates. The source
// holds no member and no zero, and a zero after it ends the string for strcspn.

enum SetKind { Ascii = 0, AnyByte = 1, AnyLater = 2 };

std::string setOf(int kind, int n) {
    std::string list;
    if (kind == Ascii) {
        list = "ZQX@#%$&[]9735()/*46:2_8+=<>{}|~";
        for (int c = 0x20; c < 0x7F; ++c)
            if (list.find(char(c)) == std::string::npos) list += char(c);
    } else {
        for (int c = 1; c < 256; ++c) list += char(c);
        std::mt19937 rng(7);
        std::shuffle(list.begin(), list.end(), rng);
    }
    return list.substr(kind == AnyLater ? 10 : 0, size_t(n));
}

struct SetData {
    std::string set;
    std::vector<uint8_t> storage;  // 4 MiB of non-members, then a zero
    const uint8_t* p;
};

const SetData& setData(int kind, int n) {
    static std::vector<std::unique_ptr<SetData>> cache(3 * 256);
    auto& slot = cache[size_t(kind * 256 + n)];
    if (!slot) {
        slot = std::make_unique<SetData>();
        slot->set = setOf(kind, n);
        std::vector<uint8_t> outside;
        for (int c = 1; c < 256; ++c)
            if (slot->set.find(char(c)) == std::string::npos) outside.push_back(uint8_t(c));
        slot->storage.resize((4u << 20) + 64 + 1);
        uint8_t* base = slot->storage.data() + (64 - reinterpret_cast<uintptr_t>(slot->storage.data()) % 64) % 64;
        std::mt19937 rng(3);
        for (size_t i = 0; i < (4u << 20); ++i) base[i] = outside[rng() % outside.size()];
        base[4u << 20] = 0;
        slot->p = base;
    }
    return *slot;
}

// range(0): source size; range(1): set kind; range(2): set size.
template <class Search>
void runSet(benchmark::State& state, Search search) {
    const int size = int(state.range(0));
    const SetData& d = setData(int(state.range(1)), int(state.range(2)));
    uint8_t* p = const_cast<uint8_t*>(d.p);
    const uint8_t after = p[size];
    p[size] = 0;
    if (search(p, size, d.set) != -1) state.SkipWithError("wrong answer");
    for (auto _ : state) benchmark::DoNotOptimize(search(p, size, d.set));
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
    p[size] = after;
}

void BM_zunsFindCAny_8u(benchmark::State& s) {
    runSet(s, [](const uint8_t* p, int n, const std::string& set) {
        int i;
        zunsFindCAny_8u(p, n, u8p(set), int(set.size()), &i);
        return i;
    });
}
void BM_strcspn(benchmark::State& s) {
    runSet(s, [](const uint8_t* p, int n, const std::string& set) {
        const size_t r = std::strcspn(reinterpret_cast<const char*>(p), set.c_str());
        return r == size_t(n) ? -1 : int(r);
    });
}
void BM_zunsFindRevCAny_8u(benchmark::State& s) {
    runSet(s, [](const uint8_t* p, int n, const std::string& set) {
        int i;
        zunsFindRevCAny_8u(p, n, u8p(set), int(set.size()), &i);
        return i;
    });
}

// The reverse search before the nibble tables, on the same data in the same run.
void BM_beforeFindRevCAny_8u(benchmark::State& s) {
    runSet(s, [](const uint8_t* p, int n, const std::string& set) {
        int i;
        before::findRevCAny(p, n, u8p(set), int(set.size()), &i);
        return i;
    });
}

// The set-up of the table methods alone: one 16-byte block searched with the
// tables built for it (the library itself takes broadcast compares there).
void BM_nibbleSetUp(benchmark::State& s) {
    runSet(s, [](const uint8_t* p, int n, const std::string& set) {
        return zun::findAnyBy(zun::FindAnyMethod::Nibbles, p, n, u8p(set), int(set.size()));
    });
}
void BM_slotSetUp(benchmark::State& s) {
    runSet(s, [](const uint8_t* p, int n, const std::string& set) {
        return zun::findAnyBy(zun::FindAnyMethod::Slots, p, n, u8p(set), int(set.size()));
    });
}
void setUpArgs(benchmark::internal::Benchmark* b) {
    for (int n : {9, 10, 32, 64}) b->Args({16, Ascii, n});
    for (int n : {10, 32, 64, 128, 200}) b->Args({16, AnyByte, n});
}
BENCHMARK(BM_nibbleSetUp)->Apply(setUpArgs);
BENCHMARK(BM_slotSetUp)->Args({16, Ascii, 9})->Args({16, Ascii, 10});

void setArgs(benchmark::internal::Benchmark* b) {
    for (int n : {1, 4, 9, 10, 17, 32, 64})
        for (int size : {16, 256, 4096, 65536, 4 << 20}) b->Args({size, Ascii, n});
    for (int n : {10, 17, 32, 64, 128, 200})
        for (int size : {16, 256, 4096, 65536, 4 << 20}) b->Args({size, AnyByte, n});
    for (int size : {16, 256, 4096, 65536, 4 << 20}) b->Args({size, AnyLater, 10});
}
BENCHMARK(BM_zunsFindCAny_8u)->Apply(setArgs);
BENCHMARK(BM_strcspn)->Apply(setArgs);
BENCHMARK(BM_zunsFindRevCAny_8u)->Apply(setArgs);
BENCHMARK(BM_beforeFindRevCAny_8u)->Apply(setArgs);

}  // namespace

BENCHMARK_MAIN();
