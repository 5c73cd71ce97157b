// Replacing every match of a literal word in a novel: zunch against
// boost::regex_replace and std::regex_replace. Every benchmark produces the
// same output; the first run of each checks it against the others.
#include <benchmark/benchmark.h>

#include <boost/regex.hpp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "bench_data.h"
#include "zunch.h"

namespace {

const char* kWord = "Holmes";
const char* kReplacement = "Sherlock Holmes";

const std::string& text() { return zunbench::sherlockText(); }

// The result every peer must reproduce.
std::string expected() {
    std::string out;
    const std::string& t = text();
    const std::string word = kWord;
    size_t pos = 0;
    for (size_t hit; (hit = t.find(word, pos)) != std::string::npos; pos = hit + word.size())
        out.append(t, pos, hit - pos).append(kReplacement);
    out.append(t, pos, std::string::npos);
    return out;
}

void checkOutput(benchmark::State& state, const std::string& out) {
    static const std::string want = expected();
    if (out != want) state.SkipWithError("output differs from the expected replacement");
}

// A replacement loop as a user writes it: a fixed record array and output
// buffer, continuing from the consumed count until the source is done.
struct ZunchReplacer {
    std::vector<uint8_t> patternState, formatState;
    std::vector<ZunRegExpFind> records = std::vector<ZunRegExpFind>(4096);
    std::vector<uint8_t> dst = std::vector<uint8_t>(1 << 16);

    explicit ZunchReplacer(int subjectFormat) {
        int size = 0;
        zunsRegExpGetSize(kWord, &size);
        patternState.resize(size_t(size));
        int errOffset = 0;
        auto* rs = reinterpret_cast<ZunRegExpState*>(patternState.data());
        if (zunsRegExpInit(kWord, "g", rs, &errOffset) != zunStsOk) std::abort();
        zunsRegExpSetFormat(subjectFormat, rs);
        zunsRegExpReplaceGetSize(reinterpret_cast<const uint8_t*>(kReplacement), &size);
        formatState.resize(size_t(size));
        if (zunsRegExpReplaceInit(reinterpret_cast<const uint8_t*>(kReplacement),
                                  reinterpret_cast<ZunRegExpReplaceState*>(formatState.data())) != zunStsOk)
            std::abort();
    }

    void run(const std::string& src, std::string& out) {
        out.clear();
        const uint8_t* p = reinterpret_cast<const uint8_t*>(src.data());
        int left = int(src.size());
        while (left > 0) {
            int srcLen = left, dstLen = int(dst.size()), numMatch = int(records.size());
            ZunStatus s = zunsRegExpReplace_8u(p, &srcLen, dst.data(), &dstLen, records.data(), &numMatch,
                                               reinterpret_cast<ZunRegExpState*>(patternState.data()),
                                               reinterpret_cast<ZunRegExpReplaceState*>(formatState.data()));
            if (s < 0 || srcLen == 0) std::abort();
            out.append(reinterpret_cast<const char*>(dst.data()), size_t(dstLen));
            p += srcLen;
            left -= srcLen;
        }
    }
};

// state.range(0): subject format, 1 UTF-8 text (the default), 0 plain bytes.
void BM_zunch(benchmark::State& state) {
    ZunchReplacer r(int(state.range(0)));
    std::string out;
    r.run(text(), out);
    checkOutput(state, out);
    for (auto _ : state) {
        r.run(text(), out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text().size()));
}

// A peer's regex_replace into a string through a back inserter; Boost and the
// standard library share the interface.
template <class Regex, class Replace>
void runPeer(benchmark::State& state, Replace replace) {
    const Regex re(kWord);
    std::string out;
    auto run = [&] {
        out.clear();
        replace(std::back_inserter(out), text().begin(), text().end(), re, kReplacement);
    };
    run();
    checkOutput(state, out);
    for (auto _ : state) {
        run();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text().size()));
}

void BM_boost(benchmark::State& state) {
    runPeer<boost::regex>(state, [](auto out, auto first, auto last, const boost::regex& re, const char* fmt) {
        boost::regex_replace(out, first, last, re, fmt);
    });
}

void BM_std(benchmark::State& state) {
    runPeer<std::regex>(state, [](auto out, auto first, auto last, const std::regex& re, const char* fmt) {
        std::regex_replace(out, first, last, re, fmt);
    });
}

BENCHMARK(BM_zunch)->Name("replace_word/zunch_utf8")->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_zunch)->Name("replace_word/zunch_bytes")->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_boost)->Name("replace_word/boost_regex_replace")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_std)->Name("replace_word/std_regex_replace")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
