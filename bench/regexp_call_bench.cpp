// The fixed cost of one search call: a compiled pattern searched in short
// subjects, the way a line-by-line search calls it: 0, 16 and 64 bytes of
// prose that hold no match, and 16 and 64 bytes that end with a match
// ("hit16", "hit64"). zunch (zunsRegExpFind_8u, and the same search
// with the prepared data ignored, as a state without it would run) beside
// RE2::PartialMatch, boost::regex_search and onig_search with a region made
// once. Each benchmark reports the time of one call and whether it matched.
#include <benchmark/benchmark.h>

#include <boost/regex.hpp>
#include <oniguruma.h>
#include <re2/re2.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "regexp/search.h"
#include "zunch.h"

namespace {

struct Workload {
    const char* name;
    const char* pattern;
    int groups;
    const char* hit;  // text a match ends the subject with
};

const Workload kWorkloads[] = {
    {"literal", "Holmes", 0, " Holmes"},
    {"class", "[0-9]+", 0, " 1895"},
    {"groups", "(\\w+)@(\\w+)\\.com", 2, " mail a@b.com"},
};

const char kProse[] = "It was a dark and stormy night; the rain fell in torrents, except at";

struct Subject {
    const char* label;
    int length;
    bool hit;
};
const Subject kSubjects[] = {{"0", 0, false}, {"16", 16, false}, {"64", 64, false}, {"hit16", 16, true},
                             {"hit64", 64, true}};

// `length` bytes of prose, ending with the hit text when asked.
std::string subjectText(const Workload& w, const Subject& s) {
    std::string text(kProse, size_t(s.length));
    if (s.hit) text.replace(text.size() - std::char_traits<char>::length(w.hit), std::string::npos, w.hit);
    return text;
}

struct Zunch {
    std::vector<uint8_t> block;
    ZunRegExpFind records[8];
    explicit Zunch(const char* pattern) {
        int size = 0;
        zunsRegExpGetSize(pattern, &size);
        block.resize(size_t(size));
        int err = 0;
        if (zunsRegExpInit(pattern, "", state(), &err) != zunStsOk) std::abort();
    }
    ZunRegExpState* state() { return reinterpret_cast<ZunRegExpState*>(block.data()); }
    int search(const uint8_t* s, int len, bool perCall) {
        int n = 8;
        const ZunStatus st = perCall ? zun::regexpSearchUsing(s, len, state(), records, &n, 0,
                                                              zun::RE_SHORTCUTS_ALL & ~zun::RE_SHORTCUT_PREPARED)
                                     : zunsRegExpFind_8u(s, len, state(), records, &n);
        return st < 0 ? -1 : n > 0;
    }
};

struct Onig {
    OnigRegex re = nullptr;
    OnigRegion* region = onig_region_new();
    explicit Onig(const char* pattern) {
        static bool initialised = [] {
            OnigEncoding encodings[] = {ONIG_ENCODING_UTF8};
            onig_initialize(encodings, 1);
            return true;
        }();
        (void)initialised;
        OnigErrorInfo info;
        const auto* p = reinterpret_cast<const OnigUChar*>(pattern);
        if (onig_new(&re, p, p + std::char_traits<char>::length(pattern), ONIG_OPTION_NONE, ONIG_ENCODING_UTF8,
                     ONIG_SYNTAX_PERL, &info) != ONIG_NORMAL)
            std::abort();
    }
    ~Onig() {
        onig_region_free(region, 1);
        onig_free(re);
    }
    int search(const uint8_t* s, int len) {
        const int r = onig_search(re, s, s + len, s, s + len, region, ONIG_OPTION_NONE);
        return r >= 0 ? 1 : (r == ONIG_MISMATCH ? 0 : -1);
    }
};

template <class Call>
void run(benchmark::State& state, Call call) {
    int matched = 0;
    for (auto _ : state) {
        matched = call();
        benchmark::DoNotOptimize(matched);
    }
    state.counters["matched"] = double(matched);
    if (matched < 0) state.SkipWithError("search failed");
}

void registerAll() {
    for (const Workload& w : kWorkloads) {
        for (const Subject& sub : kSubjects) {
            const std::string base = std::string("call/") + w.name + "/" + sub.label + "/";
            // Lives for the whole run: the benchmarks keep pointers into it.
            const std::string* text = new std::string(subjectText(w, sub));
            const auto* subject = reinterpret_cast<const uint8_t*>(text->data());
            const int len = int(text->size());
            benchmark::RegisterBenchmark((base + "zunch").c_str(), [w, subject, len](benchmark::State& s) {
                Zunch z(w.pattern);
                run(s, [&] { return z.search(subject, len, false); });
            });
            benchmark::RegisterBenchmark((base + "zunch_per_call").c_str(), [w, subject, len](benchmark::State& s) {
                Zunch z(w.pattern);
                run(s, [&] { return z.search(subject, len, true); });
            });
            benchmark::RegisterBenchmark((base + "re2").c_str(), [w, text](benchmark::State& s) {
                RE2 re(w.pattern);
                const re2::StringPiece in(*text);
                re2::StringPiece a, b;
                run(s, [&] { return int(w.groups ? RE2::PartialMatch(in, re, &a, &b) : RE2::PartialMatch(in, re)); });
            });
            benchmark::RegisterBenchmark((base + "boost").c_str(), [w, text](benchmark::State& s) {
                const boost::regex re(w.pattern, boost::regex::perl);
                boost::cmatch m;
                run(s, [&] { return int(boost::regex_search(text->data(), text->data() + text->size(), m, re)); });
            });
            benchmark::RegisterBenchmark((base + "onig").c_str(), [w, subject, len](benchmark::State& s) {
                Onig o(w.pattern);
                run(s, [&] { return o.search(subject, len); });
            });
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
