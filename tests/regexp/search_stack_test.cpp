// Stack use of the matcher: a search at the default match limit runs to its
// end (a match, no match or the match-limit status, never an overflow) in a
// thread with a 256 KiB stack, for the deepest patterns we know at that
// limit. The measured peak per allowance unit is what zunch.h documents.
#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <pthread.h>
#endif

#include <cstdio>
#include <cstdint>
#include <cstring>
#include <string>

#include "regexp/match_support.h"
#include "regexp/stack_bound.h"

namespace {

using zuntest::Compiled;

struct DeepCase {
    std::string pattern;
    std::string subject;
};

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

std::vector<DeepCase> deepCases() {
    return {
        {"(?:a|b)*c", repeat("ab", 3000) + "c"},
        {"(a|b)*c", repeat("ab", 3000) + "c"},
        {"(?:a)*c", repeat("a", 6000) + "c"},
        {"(?:(a)|b)+?c", repeat("ab", 3000) + "c"},
        {"(?>a)*c", repeat("a", 6000) + "c"},
        {"(?>(a))*c", repeat("a", 6000) + "c"},
        {"(?>a)*?c", repeat("a", 6000) + "c"},
        {"(?:(?=a)a)*c", repeat("a", 6000) + "c"},
        {"(?:(?<=a|b)a)*c", "b" + repeat("a", 6000) + "c"},
        {"(?:(?!b)a)*c", repeat("a", 6000) + "c"},
        {"(?:(?>(?=(a))a))*c", repeat("a", 6000) + "c"},
        {repeat("a?", 2000), repeat("a", 2000)},
        {repeat("a*?", 2000) + "c", repeat("a", 2000) + "c"},
        {repeat("[ab]", 2000) + "c", repeat("a", 2000) + "c"},
        {repeat("(?:a)", 2000), repeat("a", 2000)},
        {repeat("(a)", 900), repeat("a", 2000)},
        {repeat("\\b?a", 2000), repeat("a", 2000)},
        {"[a-z]*c", repeat("a", 6000) + "c"},
        {"(?:a(?i)b|c)*d", repeat("ab", 3000) + "d"},
        {"(?:a+?b)*c", repeat("ab", 3000) + "c"},
        {"(?:(?:a)*b)*c", repeat("ab", 3000) + "c"},
        {"(a\\1?)*c", repeat("a", 6000) + "c"},
        {"(?(?=a)a|b)*c", repeat("ab", 3000) + "c"},
        {repeat("((a))", 450), repeat("a", 2000)},
        {repeat("(a|b)", 900), repeat("a", 2000)},
        {repeat("(a)?", 900), repeat("a", 2000)},
        {repeat("(?=a)a", 900), repeat("a", 2000)},
        {repeat("(?>a)", 900), repeat("a", 2000)},
        {repeat("(?:a|b)", 900), repeat("a", 2000)},
        {repeat("(?<=a)a", 900), "a" + repeat("a", 2000)},
        {repeat("(?(1)a|a)", 900), repeat("a", 2000)},
        {repeat("(a){1,2}", 900), repeat("a", 2000)},
        {repeat("(?i:a)", 900), repeat("a", 2000)},
    };
}

// Runs fn(arg) in a thread whose whole stack is `bytes` (on Windows the
// reservation, not just the first commit).
bool runInThread(void* (*fn)(void*), void* arg, size_t bytes) {
#if defined(_WIN32)
    struct Call {
        void* (*fn)(void*);
        void* arg;
    } call{fn, arg};
    HANDLE t = CreateThread(
        nullptr, bytes,
        [](LPVOID p) -> DWORD {
            Call* c = static_cast<Call*>(p);
            c->fn(c->arg);
            return 0;
        },
        &call, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (!t) return false;
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);
    return true;
#else
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    if (pthread_attr_setstacksize(&attr, bytes) != 0) return false;
    pthread_t thread;
    const bool ok = pthread_create(&thread, &attr, fn, arg) == 0;
    if (ok) pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    return ok;
#endif
}

struct Job {
    const std::vector<DeepCase>* cases;
    std::vector<ZunStatus> statuses;
};

void* runJob(void* arg) {
    Job* job = static_cast<Job*>(arg);
    for (const DeepCase& c : *job->cases) {
        Compiled re(c.pattern);
        if (re.status() != zunStsOk) {
            job->statuses.push_back(re.status());
            continue;
        }
        ZunRegExpFind rec[4];
        int n = 4;
        job->statuses.push_back(zunsRegExpFind_8u(reinterpret_cast<const uint8_t*>(c.subject.data()),
                                                  int(c.subject.size()), re.state(), rec, &n));
    }
    return nullptr;
}

TEST(SearchStack, DefaultLimitFitsInA256KiBThread) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "sanitizer frames are larger than release frames";
#endif
    const std::vector<DeepCase> cases = deepCases();
    Job job{&cases, {}};
    ASSERT_TRUE(runInThread(runJob, &job, 256 * 1024));
    ASSERT_EQ(job.statuses.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_TRUE(job.statuses[i] == zunStsOk || job.statuses[i] == zunStsSubMatchesTruncated ||
                    job.statuses[i] == zunStsMatchLimitExceeded)
            << cases[i].pattern.substr(0, 40) << " gave " << job.statuses[i];
}

// The deepest nestings the compiler accepts, at the default limit and at the
// largest one, in a 256 KiB thread: the search ends with a status (the
// answer, or the match-limit status where the thread's stack is too small),
// never with an overflow. Instrumented builds run it too: the bound follows
// the thread's real stack.
std::vector<DeepCase> deepestNestings() {
    return {
        {repeat("(?>", 999) + "x" + repeat(")", 999) + "a", "xa"},
        {repeat("(?=", 999) + "x" + repeat(")", 999) + "xa", "xa"},
        {repeat("(?!", 999) + "y" + repeat(")", 999) + "x", "xa"},
        {repeat("(", 999) + "x" + repeat(")", 999) + "a", "xa"},
        {repeat("(?:", 999) + "x" + repeat(")", 999) + "a", "xa"},
        {repeat("(?>", 999) + "x" + repeat(")*", 999) + "a", "xxa"},
        {repeat("(", 999) + "x" + repeat(")*", 999) + "a", "xxa"},
        {repeat("(?=", 500) + repeat("(", 499) + "x" + repeat(")", 999) + "xa", "xa"},
    };
}

struct LimitJob {
    const std::vector<DeepCase>* cases;
    int limit;
    std::vector<ZunStatus> statuses;
};

void* runLimitJob(void* arg) {
    LimitJob* job = static_cast<LimitJob*>(arg);
    for (const DeepCase& c : *job->cases) {
        Compiled re(c.pattern);
        if (re.status() != zunStsOk) {
            job->statuses.push_back(re.status());
            continue;
        }
        zunsRegExpSetMatchLimit(job->limit, re.state());
        ZunRegExpFind rec[4];
        int n = 4;
        job->statuses.push_back(zunsRegExpFind_8u(reinterpret_cast<const uint8_t*>(c.subject.data()),
                                                  int(c.subject.size()), re.state(), rec, &n));
    }
    return nullptr;
}

TEST(SearchStack, DeepestNestingsEndWithAStatusInA256KiBThread) {
    const std::vector<DeepCase> cases = deepestNestings();
    for (int limit : {10000, 100000, INT32_MAX}) {
        LimitJob job{&cases, limit, {}};
        ASSERT_TRUE(runInThread(runLimitJob, &job, 256 * 1024));
        ASSERT_EQ(job.statuses.size(), cases.size());
        for (size_t i = 0; i < cases.size(); ++i)
            EXPECT_TRUE(job.statuses[i] == zunStsOk || job.statuses[i] == zunStsSubMatchesTruncated ||
                        job.statuses[i] == zunStsMatchLimitExceeded)
                << cases[i].pattern.substr(0, 40) << " limit " << limit << " gave " << job.statuses[i];
    }
}

// A limit far beyond what any thread's stack holds ends with a status.
TEST(SearchStack, HugeLimitEndsWithTheLimitStatus) {
    const std::vector<DeepCase> cases = deepCases();
    for (const DeepCase& c : cases) {
        Compiled re(c.pattern + "|" + c.pattern);
        if (re.status() != zunStsOk) continue;
        ASSERT_EQ(zunsRegExpSetMatchLimit(INT32_MAX, re.state()), zunStsOk);
        std::string subject;
        for (int i = 0; i < 100; ++i) subject += c.subject;
        ZunRegExpFind rec[4];
        int n = 4;
        const ZunStatus s = zunsRegExpFind_8u(reinterpret_cast<const uint8_t*>(subject.data()), int(subject.size()),
                                              re.state(), rec, &n);
        EXPECT_TRUE(s == zunStsOk || s == zunStsMatchLimitExceeded) << c.pattern.substr(0, 40) << " gave " << s;
    }
}

// Peak stack per allowance unit: the stack below this frame is painted, the
// search runs, and the lowest changed byte gives the depth reached.
constexpr size_t kPaint = 1 << 20;

__attribute__((noinline)) void paintStack() {
    volatile uint8_t area[kPaint];
    for (size_t i = 0; i < kPaint; ++i) area[i] = 0xA5;
}

__attribute__((noinline)) size_t paintedUsed() {
    volatile uint8_t area[kPaint];
    size_t i = 0;
    while (i < kPaint && area[i] == 0xA5) ++i;
    return kPaint - i;
}

struct Measure {
    const DeepCase* c;
    size_t used;     // below the painted frame, the working records included
    size_t records;  // the working records: 16 bytes per capture and 32 per group record
};

void* measureJob(void* arg) {
    Measure* m = static_cast<Measure*>(arg);
    Compiled re(m->c->pattern);
    ZunRegExpFind rec[4];
    int n = 4;
    paintStack();
    zunsRegExpFind_8u(reinterpret_cast<const uint8_t*>(m->c->subject.data()), int(m->c->subject.size()), re.state(),
                      rec, &n);
    m->used = paintedUsed();
    const ZunRegExpState* state = re.state();
    m->records = 16 * size_t(state->captureCount) +
                 32 * size_t(zun::regexpGroupSlots(zun::regexpNodes(state), state->programLength));
    return nullptr;
}

TEST(SearchStack, PeakPerAllowanceUnitIsBounded) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "sanitizer frames are larger than release frames";
#endif
    // What every search takes whatever its depth (its own frame with the
    // failure memo's table), measured on a search that never recurses.
    const DeepCase trivial{"a", "a"};
    Measure base{&trivial, 0};
    ASSERT_TRUE(runInThread(measureJob, &base, 4 << 20));
    std::printf("  %zu bytes  fixed part of every search\n", base.used);
    // The deepest nestings: whatever their depth, never more than the stack
    // budget below the search's frame (and the room a handler may use).
    for (const DeepCase& c : deepestNestings()) {
        Measure m{&c, 0};
        ASSERT_TRUE(runInThread(measureJob, &m, 4 << 20));
        std::printf("  %zu bytes  %s (%.1f bytes per allowance unit)\n", m.used, c.pattern.substr(0, 30).c_str(),
                    double(m.used - base.used) / 2500.0);
        EXPECT_LE(m.used, base.used + zun::RE_STACK_BUDGET + zun::RE_STACK_RESERVE) << c.pattern.substr(0, 30);
    }
    size_t worst = 0;
    std::string worstPattern;
    for (const DeepCase& c : deepCases()) {
        Measure m{&c, 0, 0};
        ASSERT_TRUE(runInThread(measureJob, &m, 4 << 20));
        // The records are documented apart from the cost per unit.
        const size_t recursion = m.used - m.records;
        std::printf("  %zu bytes (%zu of records)  %s\n", m.used, m.records, c.pattern.substr(0, 30).c_str());
        if (recursion > worst) {
            worst = recursion;
            worstPattern = c.pattern.substr(0, 30);
        }
    }
    const double perUnit = double(worst - base.used) / 2500.0;
    std::printf("peak stack %zu bytes (%s): %zu fixed and %.1f bytes per allowance unit\n", worst,
                worstPattern.c_str(), base.used, perUnit);
    // The figures zunch.h and the reference state for these searches.
#if defined(_WIN32)
    EXPECT_LT(perUnit, 125.0);
#else
    EXPECT_LT(perUnit, 100.0);
#endif
}

}  // namespace
