// Finding every match of a pattern in a novel and in a Russian subtitle
// sample: zunch (one zunsRegExpFind_8u call with "g", in the UTF-8 and in the
// bytes subject format) beside Boost.Regex, Oniguruma, RE2 and std::regex.
// Each benchmark reports bytes per second and the number of matches it found,
// so that the engines can be compared only where they agree. A build
// configured with ZUNCH_COUNT_ATTEMPTS also reports the matcher's start
// attempts per search.
#include <benchmark/benchmark.h>

#include <boost/regex.hpp>
#include <oniguruma.h>
#include <re2/re2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "bench_data.h"
#include "zunch.h"
#ifdef ZUNCH_COUNT_ATTEMPTS
#include "regexp/match.h"
#endif

namespace {

std::string readText(const char* name) { return zunbench::readBenchText(name); }

// One pattern with the flags that the engine wrappers translate into their own options. The last
// two fields decide which engines registerText registers for it; zunch and Oniguruma run on all
// rows.
struct Workload {
    const char* name;
    const char* pattern;
    bool caseless;
    // Lets ^ and $ match at line breaks inside the text, which line_start and line_holmes depend
    // on.
    bool multiline;
    bool re2Supports;  // RE2 has no back-references and no look-around
    bool othersSupport = true;  // Boost.Regex and std::regex on char know no \p{..}
};

const Workload kEnglish[] = {
    {"literal", "Holmes", false, false, true},
    {"caseless", "holmes", true, false, true},
    {"five_names", "Sherlock|Holmes|Watson|Irene|Adler", false, false, true},
    {"word_space_holmes", "\\w+\\s+Holmes", false, false, true},
    {"az_ing", "[a-z]+ing", false, false, true},
    {"line_start", "^The", false, true, true},
    {"backref", "(\\w)\\1", false, false, false},
    {"lookahead", "\\w+(?=ing\\b)", false, false, false},
    {"word_before_comma", "\\b\\w+(?=,)", false, false, false},
    {"two_names", "[A-Z][a-z]+ [A-Z][a-z]+", false, false, true},
    {"line_holmes", "^.*Holmes.*$", false, true, true},
    {"upper_lower", "\\p{Lu}\\p{Ll}+", false, false, true, false},
};

const Workload kRussian[] = {
    {"literal", "Холмс", false, false, true},
    {"caseless", "холмс", true, false, true},
    {"five_names", "Шерлок|Холмс|Ватсон|Ирен|Адлер", false, false, true},
    {"word_space_holmes", "\\w+\\s+Холмс", false, false, true},
    {"az_ing", "[а-я]+ть", false, false, true},
    {"line_start", "^Я", false, true, true},
    {"backref", "(\\w)\\1", false, false, false},
    {"lookahead", "\\w+(?=ть\\b)", false, false, false},
    {"word_before_comma", "\\b\\w+(?=,)", false, false, false},
    {"two_names", "[А-Я][а-я]+ [А-Я][а-я]+", false, false, true},
    {"line_holmes", "^.*Холмс.*$", false, true, true},
    {"upper_lower", "\\p{Lu}\\p{Ll}+", false, false, true, false},
};

// ---- engines: each counts every non-overlapping match of the whole text ----

struct Zunch {
    // Memory of the compiled pattern. state() is only a view into it, so the vector must not be
    // resized after zunsRegExpInit.
    std::vector<uint8_t> block;
    std::vector<ZunRegExpFind> records;
    Zunch(const Workload& w, int format) {
        // "g" makes one call report every match, where the other wrappers loop over single
        // matches.
        std::string options = "g";
        if (w.caseless) options += "i";
        if (w.multiline) options += "m";
        int size = 0;
        zunsRegExpGetSize(w.pattern, &size);
        block.resize(size_t(size));
        int err = 0;
        if (zunsRegExpInit(w.pattern, options.c_str(), state(), &err) != zunStsOk) std::abort();
        // Comes after the initialisation because it changes a state that already exists. Format 1
        // is registered as zunch_utf8 and 0 as zunch_bytes.
        if (zunsRegExpSetFormat(format, state()) != zunStsOk) std::abort();
        // Room for 2097152 matches, allocated once here so that no allocation falls inside the
        // timed count.
        records.resize(1 << 21);
    }
    ZunRegExpState* state() { return reinterpret_cast<ZunRegExpState*>(block.data()); }
    long count(const std::string& text) {
        // In: the capacity of records; out: the number of matches. A negative status becomes -1,
        // which run() reports as a failed search.
        int n = int(records.size());
        const ZunStatus s = zunsRegExpFind_8u(reinterpret_cast<const uint8_t*>(text.data()), int(text.size()), state(),
                                              records.data(), &n);
        return s < 0 ? -1 : n;
    }
};

struct Boost {
    boost::regex re;
    // The perl flag stands in as the neutral choice when no icase is wanted, since OR-ing it a
    // second time changes nothing.
    explicit Boost(const Workload& w)
        : re(w.pattern, boost::regex::perl | (w.caseless ? boost::regex::icase : boost::regex::perl)) {}
    long count(const std::string& text, bool multiline) {
        // "." stops at a newline, as in the other engines.
        const auto lines = multiline ? boost::match_default : boost::match_single_line;
        const auto flags = lines | boost::match_not_dot_newline;
        // The default-constructed end is the past-the-end iterator, and each ++ runs the next
        // search.
        boost::cregex_iterator it(text.data(), text.data() + text.size(), re, flags), end;
        long n = 0;
        for (; it != end; ++it) ++n;
        return n;
    }
};

// Owns the regex and the region and frees both in its destructor. Build it in place and do not
// copy it, or both copies would free the same handles.
struct Onig {
    OnigRegex re = nullptr;
    OnigRegion* region = onig_region_new();
    explicit Onig(const Workload& w) {
        // A function-local static, so the library is initialised once per process, by the first
        // Onig to be built, however many benchmarks follow.
        static bool initialised = [] {
            OnigEncoding encodings[] = {ONIG_ENCODING_UTF8};
            onig_initialize(encodings, 1);
            return true;
        }();
        (void)initialised;
        OnigErrorInfo info;
        // Perl syntax keeps "^" to the start of the subject unless single-line mode is negated.
        const std::string pattern = w.pattern;
        const auto* p = reinterpret_cast<const OnigUChar*>(pattern.c_str());
        OnigOptionType options = w.caseless ? ONIG_OPTION_IGNORECASE : ONIG_OPTION_NONE;
        if (w.multiline) options |= ONIG_OPTION_NEGATE_SINGLELINE;
        if (onig_new(&re, p, p + pattern.size(), options, ONIG_ENCODING_UTF8, ONIG_SYNTAX_PERL, &info) !=
            ONIG_NORMAL)
            std::abort();
    }
    ~Onig() {
        onig_region_free(region, 1);
        onig_free(re);
    }
    long count(const std::string& text) {
        const auto* s = reinterpret_cast<const OnigUChar*>(text.data());
        const auto* e = s + text.size();
        const OnigUChar* at = s;
        long n = 0;
        // The test includes e itself, so that an empty match at the very end of the text can still
        // be found.
        while (at <= e) {
            const int r = onig_search(re, s, e, at, e, region, ONIG_OPTION_NONE);
            if (r < 0) break;
            ++n;
            // Goes on from the end of the match, or one byte further when the match was empty;
            // without that step the same empty match would be found for ever. A match at 3..7
            // continues at 7, an empty one at 7 continues at 8.
            at = s + (region->end[0] > region->beg[0] ? region->end[0] : region->end[0] + 1);
        }
        return n;
    }
};

struct Re2 {
    std::unique_ptr<RE2> re;
    explicit Re2(const Workload& w) {
        RE2::Options o;
        o.set_case_sensitive(!w.caseless);
        o.set_log_errors(false);
        // Line mode is requested inside the pattern: "^The" becomes "(?m)^The".
        re = std::make_unique<RE2>(std::string(w.multiline ? "(?m)" : "") + w.pattern, o);
        // A rejected pattern leaves re null, which the caller has to check before it calls
        // count().
        if (!re->ok()) re.reset();
    }
    // FindAndConsume cuts the text up to the end of each match from the front of in, and the loop
    // ends when nothing more is found. A pattern given to it must not match the empty string, or
    // in would stop shrinking; no row marked for RE2 can.
    long count(const std::string& text) {
        re2::StringPiece in(text);
        long n = 0;
        while (RE2::FindAndConsume(&in, *re)) ++n;
        return n;
    }
};

struct StdRegex {
    std::regex re;
    // ECMAScript is the neutral operand here: it is already set, so OR-ing it again leaves the
    // flags alone.
    explicit StdRegex(const Workload& w)
        : re(w.pattern, std::regex::ECMAScript | (w.caseless ? std::regex::icase : std::regex::ECMAScript) |
                            (w.multiline ? std::regex::multiline : std::regex::ECMAScript)) {}
    long count(const std::string& text) {
        std::cregex_iterator it(text.data(), text.data() + text.size(), re), end;
        long n = 0;
        for (; it != end; ++it) ++n;
        return n;
    }
};

// Each iteration searches the whole text, so the byte rate uses the full text size. The match
// count is that of the last iteration, and a negative count marks the benchmark as failed.
template <class Count>
void run(benchmark::State& state, const std::string& text, Count count) {
    long matches = 0;
    for (auto _ : state) {
        matches = count();
        benchmark::DoNotOptimize(matches);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["matches"] = double(matches);
    if (matches < 0) state.SkipWithError("search failed");
}

// Start attempts of one more search, counted outside the timed loop.
template <class Search>
void reportAttempts([[maybe_unused]] benchmark::State& state, [[maybe_unused]] Search search) {
#ifdef ZUNCH_COUNT_ATTEMPTS
    // The counter is global and the timed loop has already raised it, so it is cleared to leave
    // the attempts of this one search only.
    zun::regexpAttempts = 0;
    search();
    state.counters["attempts"] = double(zun::regexpAttempts);
#endif
}

// Only registers; the lambdas run later, from RunSpecifiedBenchmarks. They therefore hold their
// own copy of the workload, but only the pointer to the text, which must stay valid until then.
void registerText(const char* label, const std::string* text, const Workload* workloads, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const Workload w = workloads[i];
        const std::string base = std::string(label) + "/" + w.name + "/";
        for (int format = 1; format >= 0; --format)
            benchmark::RegisterBenchmark((base + (format ? "zunch_utf8" : "zunch_bytes")).c_str(),
                                         [w, text, format](benchmark::State& s) {
                                             // Built inside the benchmark but ahead of the timed
                                             // loop, so compiling the pattern is not part of the
                                             // measured time. The other engines are set up the
                                             // same way.
                                             Zunch z(w, format);
                                             run(s, *text, [&] { return z.count(*text); });
                                             reportAttempts(s, [&] { z.count(*text); });
                                         });
        if (w.othersSupport)
            benchmark::RegisterBenchmark((base + "boost").c_str(), [w, text](benchmark::State& s) {
                Boost b(w);
                run(s, *text, [&] { return b.count(*text, w.multiline); });
            });
        benchmark::RegisterBenchmark((base + "onig").c_str(), [w, text](benchmark::State& s) {
            Onig o(w);
            run(s, *text, [&] { return o.count(*text); });
        });
        if (w.re2Supports)
            benchmark::RegisterBenchmark((base + "re2").c_str(), [w, text](benchmark::State& s) {
                Re2 r(w);
                if (!r.re) {
                    s.SkipWithError("pattern not supported");
                    // After SkipWithError this loop makes no iterations, and the return keeps
                    // count() from using the null re.
                    for (auto _ : s) {
                    }
                    return;
                }
                run(s, *text, [&] { return r.count(*text); });
            });
        // Runs a fixed two iterations instead of letting the library choose the number by elapsed
        // time.
        if (w.othersSupport)
            benchmark::RegisterBenchmark((base + "std_regex").c_str(), [w, text](benchmark::State& s) {
                StdRegex r(w);
                run(s, *text, [&] { return r.count(*text); });
            })->Iterations(2);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Static, so the texts outlive the registered lambdas that point to them. Both are read before
    // any benchmark starts, and a missing file ends the program here.
    static const std::string english = readText("sherlock.txt");
    static const std::string russian = readText("opensubtitles-ru-sampled.txt");
    registerText("sherlock", &english, kEnglish, sizeof(kEnglish) / sizeof(kEnglish[0]));
    registerText("subtitles_ru", &russian, kRussian, sizeof(kRussian) / sizeof(kRussian[0]));
    // Takes the library's own options, such as a name filter, out of argv before the run.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
