// Pattern compilation: zunsRegExpInit beside the compilers of std::regex,
// Boost.Regex, RE2 and Oniguruma, on everyday patterns and on 1 MiB patterns
// of literals and groups (throughput in pattern bytes per second).
#include <benchmark/benchmark.h>
#include <oniguruma.h>
#include <re2/re2.h>

#include <boost/regex.hpp>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "zunch.h"

namespace {

// Built once on first use and never changed afterwards. The strings keep their addresses for the
// rest of the program, which everyday() relies on when it hands out pointers to them.
const std::vector<std::string>& everydayPatterns() {
    static const std::vector<std::string> p = {
        "Sherlock Holmes",
        "(\\w+)\\s+(\\d+)",
        "[A-Z][a-z]+\\s+Holmes",
        "^\\s*#\\s*include\\s*[<\"]([^>\"]+)[>\"]",
        "[Ww]atson|[Hh]olmes|[Ll]estrade|[Mm]oriarty",
        "\\b(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\b",
        "[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\\.[a-zA-Z]{2,}",
        "(a|b)*c(d|e)+f?[g-k]{2,5}",
        "(?:\"(?:[^\"\\\\]|\\\\.)*\")",
        "\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}",
    };
    return p;
}

std::string readText() {
    // A file that cannot be opened is not an error here: nothing is copied into the stream and the
    // string comes out empty.
    std::ifstream f(std::string(ZUNCH_SHARED_DIR) + "/bench-data/sherlock.txt", std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    std::string t = s.str();
    // The fallback also keeps the text non-empty, because literalText takes an index modulo its
    // size.
    if (t.empty()) t = "The quick brown fox jumps over the lazy dog. ";
    return t;
}

// Text of about n bytes without metacharacters (so every engine reads it as
// literals) and without bytes above 0x7F (so every engine accepts it).
std::string literalText(size_t n) {
    static const std::string text = readText();
    std::string out;
    out.reserve(n);
    // The test counts bytes kept, not bytes read, so the result has exactly n bytes, and the index
    // wraps to repeat a text shorter than that. The loop ends only if the text holds at least one
    // byte that passes the filter.
    for (size_t i = 0; out.size() < n; i = (i + 1) % text.size()) {
        const unsigned char b = (unsigned char)text[i];
        // Line ends fall under the 0x20 limit and are dropped without a space in their place, so
        // the last word of one line joins the first word of the next.
        if (b >= 0x80 || b < 0x20 || std::string("\\[](){}|*+?.^$#-").find(char(b)) != std::string::npos) continue;
        out.push_back(char(b));
    }
    return out;
}

// 1 MiB: 999 groups of alternatives, each holding literals, a class and
// quantifiers, the kind of pattern a generated word list produces.
const std::string& groupsPattern() {
    static const std::string p = [] {
        const std::string words = literalText(1 << 20);
        std::string out;
        size_t at = 0;
        // Reserves 16 bytes per group for the syntax added below: (1048576 - 15984) / 999 gives
        // 1033. Each group then takes two halves of 516 bytes plus 11 of syntax, 1043 in all, so
        // the pattern has 1041957 bytes, slightly under 1 MiB. The last read ends at 998 * 1033 +
        // 1032 = 1031966, inside the words.
        const size_t chunk = ((1 << 20) - 999 * 16) / 999;
        for (int g = 0; g < 999; ++g) {
            out += "(";
            out += words.substr(at, chunk / 2);
            out += "|[a-z]+";
            out += words.substr(at + chunk / 2, chunk / 2);
            out += "x*)";
            at += chunk;
        }
        return out;
    }();
    return p;
}

// 1 MiB of literal text inside 999 nested groups.
const std::string& nestedPattern() {
    // The parentheses are taken off the literal length, so 1046578 + 2 * 999 comes to exactly
    // 1048576 bytes.
    static const std::string p = std::string(999, '(') + literalText((1 << 20) - 2 * 999) + std::string(999, ')');
    return p;
}

const std::string& literalPattern() {
    static const std::string p = literalText(1 << 20);
    return p;
}

// One block, sized for the largest pattern, is allocated before timing and overwritten by each
// compilation. The other compilers build and release an object per pattern inside the timed loop,
// so their figures include that work.
void zunchCompile(benchmark::State& state, const std::vector<const std::string*>& patterns) {
    int most = 0;
    for (auto* p : patterns) {
        int size = 0;
        zunsRegExpGetSize(p->c_str(), &size);
        most = std::max(most, size);
    }
    std::vector<unsigned char> block(static_cast<size_t>(most));
    auto* s = reinterpret_cast<ZunRegExpState*>(block.data());
    int64_t bytes = 0;
    for (auto _ : state) {
        for (auto* p : patterns) {
            int offset;
            // The pattern goes in without a length, so it must not contain a zero byte. The
            // generated patterns meet this because literalText drops control bytes.
            if (zunsRegExpInit(p->c_str(), "", s, &offset) != zunStsOk) {
                state.SkipWithError("compile failed");
                return;
            }
            benchmark::DoNotOptimize(block.data());
            bytes += int64_t(p->size());
        }
    }
    state.SetBytesProcessed(bytes);
}

// Registered for the everyday set only. Unlike the others it has no path that skips a refused
// pattern; std::regex reports one by throwing.
void stdCompile(benchmark::State& state, const std::vector<const std::string*>& patterns) {
    int64_t bytes = 0;
    for (auto _ : state) {
        for (auto* p : patterns) {
            std::regex r(*p, std::regex::ECMAScript);
            benchmark::DoNotOptimize(r);
            bytes += int64_t(p->size());
        }
    }
    state.SetBytesProcessed(bytes);
}

void boostCompile(benchmark::State& state, const std::vector<const std::string*>& patterns) {
    int64_t bytes = 0;
    for (auto _ : state) {
        for (auto* p : patterns) {
            // Boost.Regex signals a refusal by exception. Catching it marks this one benchmark as
            // failed and lets the rest run.
            try {
                boost::regex r(*p, boost::regex::perl);
                benchmark::DoNotOptimize(r);
            } catch (const std::exception&) {
                state.SkipWithError("Boost.Regex refused the pattern");
                return;
            }
            bytes += int64_t(p->size());
        }
    }
    state.SetBytesProcessed(bytes);
}

void re2Compile(benchmark::State& state, const std::vector<const std::string*>& patterns) {
    int64_t bytes = 0;
    RE2::Options options;
    // The limit is 2 GiB, since RE2's default memory budget is too small for patterns of this
    // size. The cast comes before the shift because 1 << 31 does not fit an int.
    options.set_max_mem(int64_t(1) << 31);
    options.set_log_errors(false);
    for (auto _ : state) {
        for (auto* p : patterns) {
            RE2 r(*p, options);
            if (!r.ok()) {
                state.SkipWithError("RE2 refused the pattern");
                return;
            }
            bytes += int64_t(p->size());
        }
    }
    state.SetBytesProcessed(bytes);
}

void onigCompile(benchmark::State& state, const std::vector<const std::string*>& patterns) {
    int64_t bytes = 0;
    for (auto _ : state) {
        for (auto* p : patterns) {
            regex_t* r = nullptr;
            OnigErrorInfo info;
            const auto* text = reinterpret_cast<const OnigUChar*>(p->data());
            if (onig_new(&r, text, text + p->size(), ONIG_OPTION_NONE, ONIG_ENCODING_UTF8, ONIG_SYNTAX_PERL, &info) !=
                ONIG_NORMAL) {
                state.SkipWithError("Oniguruma refused the pattern");
                return;
            }
            // Freed inside the timed loop, as the destructors of the other regex objects are;
            // otherwise every iteration would leak a compiled pattern.
            onig_free(r);
            bytes += int64_t(p->size());
        }
    }
    state.SetBytesProcessed(bytes);
}

std::vector<const std::string*> everyday() {
    std::vector<const std::string*> v;
    // The reference matters: a copy would leave pointers to strings that die with each pass.
    for (auto& p : everydayPatterns()) v.push_back(&p);
    return v;
}

}  // namespace

// The captured argument is evaluated when the benchmark runs, ahead of its timed loop, so building
// the patterns is not measured.
BENCHMARK_CAPTURE(zunchCompile, everyday, everyday());
BENCHMARK_CAPTURE(stdCompile, everyday, everyday());
BENCHMARK_CAPTURE(boostCompile, everyday, everyday());
BENCHMARK_CAPTURE(re2Compile, everyday, everyday());
BENCHMARK_CAPTURE(onigCompile, everyday, everyday());

BENCHMARK_CAPTURE(zunchCompile, literal_1MiB, {&literalPattern()})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(boostCompile, literal_1MiB, {&literalPattern()})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(re2Compile, literal_1MiB, {&literalPattern()})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(onigCompile, literal_1MiB, {&literalPattern()})->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(zunchCompile, groups_1MiB, {&groupsPattern()})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(boostCompile, groups_1MiB, {&groupsPattern()})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(re2Compile, groups_1MiB, {&groupsPattern()})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(onigCompile, groups_1MiB, {&groupsPattern()})->Unit(benchmark::kMillisecond);

// Same group count as groups_1MiB, but 999 levels deep instead of side by side, so this measures
// the cost of nesting.
BENCHMARK_CAPTURE(zunchCompile, nested_1MiB, {&nestedPattern()})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(boostCompile, nested_1MiB, {&nestedPattern()})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(re2Compile, nested_1MiB, {&nestedPattern()})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(onigCompile, nested_1MiB, {&nestedPattern()})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
