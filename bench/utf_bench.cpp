// UTF-8 <-> UTF-16 (little-endian) on subtitle text in English, Russian and
// Chinese, beside ICU's substituting converters and glibc's iconv. Throughput
// is counted in UTF-8 bytes for both directions. Before timing, every peer's
// output is checked equal to ours on the (valid) texts.
#include <benchmark/benchmark.h>
#include <iconv.h>
#include <unicode/ustring.h>
#include <zunch.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// One language's text in both encodings. The benchmarks receive pointers to these objects and use
// the length of utf8 for their throughput in either direction.
struct Text {
    const char* lang;
    std::string utf8;
    std::vector<uint16_t> utf16;
};

// Ends the process, so a text that cannot be read or a converter that disagrees leaves no timings
// behind.
[[noreturn]] void fail(const char* what, const char* lang) {
    std::fprintf(stderr, "utf_bench: %s (%s)\n", what, lang);
    std::exit(1);
}

std::vector<uint16_t> zunchTo16(const std::string& s) {
    // UTF-16 never needs more units than UTF-8 has bytes: sequences of one to three bytes become
    // one unit, and four bytes become two.
    std::vector<uint16_t> out(s.size() + 1);
    // Both lengths are passed by address: dstLen goes in as the capacity and comes back as the
    // number of units written, to which the vector is then cut.
    int srcLen = int(s.size()), dstLen = int(out.size());
    zunsConvertUTF_8u16u(reinterpret_cast<const uint8_t*>(s.data()), &srcLen, out.data(), &dstLen, 0);
    out.resize(dstLen);
    return out;
}

// subs receives the number of ill-formed sequences replaced by U+FFFD, which texts() requires to
// be zero.
std::vector<uint16_t> icuTo16(const std::string& s, int* subs) {
    std::vector<uint16_t> out(s.size() + 1);
    int32_t len = 0;
    UErrorCode err = U_ZERO_ERROR;
    u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data()), int32_t(out.size()), &len, s.data(), int32_t(s.size()),
                         0xFFFD, subs, &err);
    // An empty result stands for failure; the comparison in texts() then reports it as a mismatch
    // for any text that is not empty.
    if (U_FAILURE(err)) return {};
    out.resize(len);
    return out;
}

std::string icuTo8(const std::vector<uint16_t>& u) {
    // Three bytes per unit is the worst case: a single unit takes at most three, and a surrogate
    // pair takes four for its two units.
    std::string out(u.size() * 3 + 1, '\0');
    int32_t len = 0;
    UErrorCode err = U_ZERO_ERROR;
    u_strToUTF8WithSub(out.data(), int32_t(out.size()), &len, reinterpret_cast<const UChar*>(u.data()),
                       int32_t(u.size()), 0xFFFD, nullptr, &err);
    if (U_FAILURE(err)) return {};
    out.resize(len);
    return out;
}

size_t iconvRun(iconv_t cd, const char* src, size_t srcBytes, char* dst, size_t dstBytes) {
    // The call with null buffers returns the descriptor to its initial state, so one descriptor
    // can serve many runs without carrying anything over from the last.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(src);
    char* out = dst;
    size_t inLeft = srcBytes, outLeft = dstBytes;
    // Bad input or too little room gives size_t(-1), which cannot equal the expected byte count
    // the checks in texts() compare with.
    if (iconv(cd, &in, &inLeft, &out, &outLeft) == size_t(-1)) return size_t(-1);
    // iconv lowers outLeft as it writes, so the difference is the output length in bytes, not in
    // UTF-16 units.
    return dstBytes - outLeft;
}

// Loads and checks the texts once, on the first call. The vector must not grow afterwards, since
// the registered benchmarks hold pointers to its elements.
std::vector<Text>& texts() {
    static std::vector<Text> all = [] {
        std::vector<Text> v;
        for (const char* lang : {"en", "ru", "zh"}) {
            const std::string path = std::string(ZUNCH_SHARED_DIR) + "/bench-data/opensubtitles-" + lang + "-sampled.txt";
            std::ifstream f(path, std::ios::binary);
            if (!f) fail("cannot read the text", lang);
            Text t{lang, std::string(std::istreambuf_iterator<char>(f), {}), {}};
            t.utf16 = zunchTo16(t.utf8);
            // Starting from -1 means that a count ICU never wrote cannot pass for the required
            // zero.
            int subs = -1;
            if (icuTo16(t.utf8, &subs) != t.utf16 || subs != 0) fail("UTF-16 differs from ICU's", lang);
            if (icuTo8(t.utf16) != t.utf8) fail("ICU does not give the text back", lang);
            // The buffer has exactly the size of the original, because a correct round trip gives
            // back the same number of bytes.
            std::vector<uint8_t> back(t.utf8.size());
            int srcLen = int(t.utf16.size()), dstLen = int(back.size());
            zunsConvertUTF_16u8u(t.utf16.data(), &srcLen, back.data(), &dstLen, 0);
            // srcLen comes back as the number of units consumed; checking it as well catches a
            // conversion that stopped early.
            if (srcLen != int(t.utf16.size()) || std::string(back.begin(), back.begin() + dstLen) != t.utf8)
                fail("UTF-8 from UTF-16 differs from the text", lang);
            // Naming the byte order keeps iconv from putting a byte-order mark before the output,
            // which would shift every unit and break the comparison.
            iconv_t to16 = iconv_open("UTF-16LE", "UTF-8"), to8 = iconv_open("UTF-8", "UTF-16LE");
            std::vector<uint16_t> i16(t.utf16.size() + 1);
            std::string i8(t.utf8.size() + 1, '\0');
            // Lengths are compared first, in bytes, hence the doubling: 100 units must give 200.
            // Only when they agree are the units themselves compared.
            if (iconvRun(to16, t.utf8.data(), t.utf8.size(), reinterpret_cast<char*>(i16.data()), i16.size() * 2) !=
                    t.utf16.size() * 2 ||
                !std::equal(t.utf16.begin(), t.utf16.end(), i16.begin()))
                fail("iconv's UTF-16 differs", lang);
            if (iconvRun(to8, reinterpret_cast<const char*>(t.utf16.data()), t.utf16.size() * 2, i8.data(), i8.size()) !=
                    t.utf8.size() ||
                i8.compare(0, t.utf8.size(), t.utf8) != 0)
                fail("iconv's UTF-8 differs", lang);
            iconv_close(to16);
            iconv_close(to8);
            v.push_back(std::move(t));
        }
        return v;
    }();
    return all;
}

void zunch8to16(benchmark::State& state, const Text* t) {
    std::vector<uint16_t> out(t->utf8.size());
    for (auto _ : state) {
        // The call overwrites both lengths, so they are set again in every pass; otherwise the
        // second pass would start with the first one's results.
        int srcLen = int(t->utf8.size()), dstLen = int(out.size());
        zunsConvertUTF_8u16u(reinterpret_cast<const uint8_t*>(t->utf8.data()), &srcLen, out.data(), &dstLen, 0);
        benchmark::DoNotOptimize(dstLen);
        // Makes the compiler treat the output as read, so the writes to the buffer cannot be
        // dropped.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(t->utf8.size()));
}

void icu8to16(benchmark::State& state, const Text* t) {
    std::vector<UChar> out(t->utf8.size());
    for (auto _ : state) {
        int32_t len = 0;
        // ICU returns at once when given an error code that already holds a failure, so each pass
        // begins with a clean one.
        UErrorCode err = U_ZERO_ERROR;
        u_strFromUTF8WithSub(out.data(), int32_t(out.size()), &len, t->utf8.data(), int32_t(t->utf8.size()), 0xFFFD,
                             nullptr, &err);
        benchmark::DoNotOptimize(len);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(t->utf8.size()));
}

void iconv8to16(benchmark::State& state, const Text* t) {
    // The size is in bytes: at most one two-byte unit for each UTF-8 byte, plus one spare unit.
    std::vector<char> out(t->utf8.size() * 2 + 2);
    // Opened once outside the loop, so the cost of finding the converter is not timed; iconvRun
    // resets its state for each pass.
    iconv_t cd = iconv_open("UTF-16LE", "UTF-8");
    for (auto _ : state) {
        benchmark::DoNotOptimize(iconvRun(cd, t->utf8.data(), t->utf8.size(), out.data(), out.size()));
        benchmark::ClobberMemory();
    }
    iconv_close(cd);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(t->utf8.size()));
}

void zunch16to8(benchmark::State& state, const Text* t) {
    // An exact fit: texts() has already shown that this UTF-16 converts back to utf8.size() bytes.
    std::vector<uint8_t> out(t->utf8.size());
    for (auto _ : state) {
        int srcLen = int(t->utf16.size()), dstLen = int(out.size());
        zunsConvertUTF_16u8u(t->utf16.data(), &srcLen, out.data(), &dstLen, 0);
        benchmark::DoNotOptimize(dstLen);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(t->utf8.size()));
}

void icu16to8(benchmark::State& state, const Text* t) {
    // The text fills this buffer completely, leaving no room for a terminating zero; ICU reports
    // that as a warning, not as a failure.
    std::vector<char> out(t->utf8.size());
    for (auto _ : state) {
        int32_t len = 0;
        UErrorCode err = U_ZERO_ERROR;
        u_strToUTF8WithSub(out.data(), int32_t(out.size()), &len, reinterpret_cast<const UChar*>(t->utf16.data()),
                           int32_t(t->utf16.size()), 0xFFFD, nullptr, &err);
        benchmark::DoNotOptimize(len);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(t->utf8.size()));
}

void iconv16to8(benchmark::State& state, const Text* t) {
    std::vector<char> out(t->utf8.size() + 1);
    iconv_t cd = iconv_open("UTF-8", "UTF-16LE");
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            iconvRun(cd, reinterpret_cast<const char*>(t->utf16.data()), t->utf16.size() * 2, out.data(), out.size()));
        benchmark::ClobberMemory();
    }
    iconv_close(cd);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(t->utf8.size()));
}

}  // namespace

int main(int argc, char** argv) {
    // Must come first: it takes the library's own flags out of argc and argv before anything is
    // registered or run.
    benchmark::Initialize(&argc, argv);
    // The first call to texts() does all the loading and checking here, before any timing. t is a
    // reference into a static vector, so &t stays valid while the benchmarks run.
    for (const Text& t : texts()) {
        const std::string lang = t.lang;
        // Names have the form direction/language/converter, such as 8to16/ru/icu, so a benchmark
        // filter can pick out one group of peers.
        benchmark::RegisterBenchmark(("8to16/" + lang + "/zunch").c_str(), zunch8to16, &t);
        benchmark::RegisterBenchmark(("8to16/" + lang + "/icu").c_str(), icu8to16, &t);
        benchmark::RegisterBenchmark(("8to16/" + lang + "/iconv").c_str(), iconv8to16, &t);
        benchmark::RegisterBenchmark(("16to8/" + lang + "/zunch").c_str(), zunch16to8, &t);
        benchmark::RegisterBenchmark(("16to8/" + lang + "/icu").c_str(), icu16to8, &t);
        benchmark::RegisterBenchmark(("16to8/" + lang + "/iconv").c_str(), iconv16to8, &t);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
