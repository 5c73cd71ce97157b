// Pathological patterns: a catalogue of well-known families of catastrophic
// backtracking, each searched at several subject sizes at the default match
// limit. For every case it prints the time and the outcome (match, no match,
// or the match-limit status) beside Perl (run as `perl`, one process per
// case, stopped after a time-out) and Oniguruma (in process, with its own
// default retry limit). This is a table, not a timed test: it shows how the
// work budget bounds every search and where the failure memo answers.
//
//   pathological_bench [seconds per peer case, default 10] [family filter]
#include <oniguruma.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "zunch.h"

namespace {

// One row of the table. The subject is built by a plain function pointer, so the lambdas below
// must not capture anything; n scales the subject and is not always its exact length.
struct Family {
    const char* name;
    const char* pattern;
    std::string (*subject)(int n);
};

// Reserves the final size first, so the appends do not reallocate even for the largest n.
std::string rep(const std::string& s, int n) {
    std::string out;
    out.reserve(s.size() * size_t(n));
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Many rows end a long run with a character that spoils the match, which makes a backtracking
// matcher try other ways to divide the run. Under (a+)+ a run of n letters can be divided in
// 2^(n-1) ways: 512 for n = 10, 524288 for n = 20. The rows marked "(answers)" have a match to
// find, so they show the cost when a search succeeds.
const Family kFamilies[] = {
    {"nested plus", "(a+)+b", [](int n) { return rep("a", n) + "!b"; }},
    {"nested plus, anchored", "^(a+)+$", [](int n) { return rep("a", n) + "!"; }},
    {"nested star, anchored", "^(a*)*$", [](int n) { return rep("a", n) + "!"; }},
    {"same alternatives", "^(a|a)*$", [](int n) { return rep("a", n) + "!"; }},
    {"overlapping alternatives", "^(a|aa)*$", [](int n) { return rep("a", n) + "!"; }},
    {"optional alternative", "^(a|a?)+$", [](int n) { return rep("a", n) + "!"; }},
    {"word or digit", "^(\\w|\\d)+$", [](int n) { return rep("1", n) + "!"; }},
    {"counted dot-star", "^(.*a){12}$", [](int n) { return rep("a", n) + "!"; }},
    {"words and spaces", "(\\w+\\s?)+$", [](int n) { return rep("a", n) + "!"; }},
    {"two plus in plus", "(x+x+)+y", [](int n) { return rep("x", n); }},
    {"letters then capital", "^(([a-z])+.)+[A-Z]([a-z])+$", [](int n) { return rep("a", n) + "!"; }},
    {"e-mail validation",
     "^([a-zA-Z0-9])(([\\-.]|[_]+)?([a-zA-Z0-9]+))*(@){1}[a-z0-9]+[.]{1}(([a-z]{2,3})|([a-z]{2,3}[.]{1}[a-z]{2,3}))$",
     [](int n) { return rep("a", n) + "!"; }},
    {"URL validation", "^(https?://)?([\\da-z.-]+)\\.([a-z.]{2,6})([/\\w .-]*)*/?$",
     [](int n) { return "http://x.io/" + rep("a", n) + "!"; }},
    {"lazy nested plus", "(a+?)+?b", [](int n) { return rep("a", n) + "!b"; }},
    {"nested plus in look-ahead", "^(?=(a+)+$)", [](int n) { return rep("a", n) + "!"; }},
    {"non-capturing nested plus", "(?:a+)+b", [](int n) { return rep("a", n) + "!b"; }},
    {"nested star before literal", "(a*)*b", [](int n) { return rep("a", n); }},
    {"digits, anchored end", "^(\\d+)*$", [](int n) { return rep("1", n) + "x"; }},
    {"dot-star in star", "(.*)*x", [](int n) { return rep("a", n); }},
    {"word star before dot", "(\\w*)*\\.", [](int n) { return rep("a", n); }},
    {"user name before at", "^([a-z0-9]+[._-]?)+@", [](int n) { return rep("a", n) + "!"; }},
    {"three alternatives", "^(a|b|ab)*c$", [](int n) { return rep("ab", n / 2) + "!"; }},
    {"table .X(.+)+[X]", ".X(.+)+[X]", [](int n) { return "bbbbXcX" + rep("a", n); }},
    {"table .X(.+)+X", ".X(.+)+X", [](int n) { return "bbbbXcX" + rep("a", n); }},
    {"table .XX(.+)+X", ".XX(.+)+X", [](int n) { return "bbbbXXcXX" + rep("a", n); }},
    {"table .X(.+)+[XY]", ".X(.+)+[XY]", [](int n) { return "bbbbXcX" + rep("a", n); }},
    {"table .[X](.+)+[X]", ".[X](.+)+[X]", [](int n) { return "bbbbXcX" + rep("a", n); }},
    {"back-reference after nested plus", "^(a+)+\\1$", [](int n) { return rep("a", n) + "!"; }},
    {"extended characters", "\\X+P", [](int n) { return rep("a", n) + "\xCD\xB8P"; }},
    {"quoted string (answers)", "\"(?:[^\"\\\\]|\\\\.)*\"", [](int n) { return "\"" + rep("x\\\"", n / 3 + 1) + "\""; }},
    {"alternation loop (answers)", "(a|b)*c", [](int n) { return rep("ab", n / 2) + "c"; }},
    {"class run (answers)", "[a-z]*b", [](int n) { return rep("a", n) + "b"; }},
    {"group with optional (answers)", "(?:ab?)*b", [](int n) { return rep("a", n) + "b"; }},
};

// The steps of ten multiply exponential work by about a thousand each, while the last two sizes
// tell linear growth from quadratic: from 1000 to 100000 the first grows 100 times, the second
// 10000 times.
const int kSizes[] = {10, 20, 30, 40, 1000, 100000};

// The steady clock never goes backwards, so a change of the system time cannot spoil a
// measurement.
double secondsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Picks the unit by size: 0.0005 prints as "500.0 us", 0.25 as "250.0 ms" and 12.5 as "12.50 s".
std::string timeText(double s) {
    char buf[32];
    if (s < 1e-3) std::snprintf(buf, sizeof buf, "%.1f us", s * 1e6);
    else if (s < 1) std::snprintf(buf, sizeof buf, "%.1f ms", s * 1e3);
    else std::snprintf(buf, sizeof buf, "%.2f s", s);
    return buf;
}

// One zunch search at the default limit: outcome and seconds (the best of a
// few runs when a run is short).
std::string runZunch(const char* pattern, const std::string& subject, double* seconds) {
    int size = 0;
    // The caller owns the memory of the compiled pattern: ask for the size, allocate, then
    // initialise in place. The block must outlive the searches, since state points into it.
    zunsRegExpGetSize(pattern, &size);
    std::vector<uint8_t> block(static_cast<size_t>(size));
    auto* state = reinterpret_cast<ZunRegExpState*>(block.data());
    int err = 0;
    // Leaves *seconds untouched, so the row shows the zero that main put there.
    if (zunsRegExpInit(pattern, "", state, &err) != zunStsOk) return "compile error";
    ZunRegExpFind rec[16];
    ZunStatus s = zunStsOk;
    int n = 0;
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        // Goes in as the capacity of rec and comes back as the number of matches, so it has to be
        // set again before each run.
        n = 16;
        const auto t0 = std::chrono::steady_clock::now();
        s = zunsRegExpFind_8u(reinterpret_cast<const uint8_t*>(subject.data()), int(subject.size()), state, rec, &n);
        const double t = secondsSince(t0);
        if (t < best) best = t;
        // A run above 50 ms is long enough to trust by itself; shorter ones are repeated up to
        // five times and the fastest is kept.
        if (t > 0.05) break;
    }
    *seconds = best;
    // Tested ahead of the general error case, so that reaching the limit gets its own label in the
    // table.
    if (s == zunStsMatchLimitExceeded) return "limit (-188)";
    if (s < 0) return "error " + std::to_string(s);
    return n > 0 ? "match" : "no match";
}

// Compiles the pattern, then times one search only; creating and freeing the regex and the region
// stay outside the clock. As in runZunch, a compile error leaves *seconds as it was.
std::string runOniguruma(const char* pattern, const std::string& subject, double* seconds) {
    regex_t* re = nullptr;
    OnigErrorInfo info;
    const auto* pat = reinterpret_cast<const OnigUChar*>(pattern);
    if (onig_new(&re, pat, pat + std::strlen(pattern), ONIG_OPTION_NONE, ONIG_ENCODING_UTF8, ONIG_SYNTAX_PERL_NG,
                 &info) != ONIG_NORMAL)
        return "compile error";
    OnigRegion* region = onig_region_new();
    const auto* str = reinterpret_cast<const OnigUChar*>(subject.data());
    const OnigUChar* end = str + subject.size();
    const auto t0 = std::chrono::steady_clock::now();
    // The start is str and the range is end, which makes this a forward search over the whole
    // subject.
    const int r = onig_search(re, str, end, str, end, region, ONIG_OPTION_NONE);
    *seconds = secondsSince(t0);
    onig_region_free(region, 1);
    onig_free(re);
    // A result of zero or more is the position of the match, so 0 means a match at the start and
    // not a failure.
    if (r >= 0) return "match";
    if (r == ONIG_MISMATCH) return "no match";
    // Either retry limit counts as the same outcome: the engine gave up without an answer.
    if (r == ONIGERR_RETRY_LIMIT_IN_MATCH_OVER || r == ONIGERR_RETRY_LIMIT_IN_SEARCH_OVER) return "retry limit";
    return "error " + std::to_string(r);
}

// Perl in a child process, killed after `timeout` seconds; it reports its own
// time for the match alone.
std::string runPerl(const char* pattern, const std::string& subject, int timeout, double* seconds) {
    // Must be a writable array, because mkdtemp replaces the X characters in place.
    char dir[] = "/tmp/zunch-patho-XXXXXX";
    if (!mkdtemp(dir)) return "n/a";
    // Pattern and subject travel in files, not on the command line: the patterns hold quotes,
    // backslashes and dollar signs that the shell would change, and the largest subjects are long.
    const std::string pf = std::string(dir) + "/p", sf = std::string(dir) + "/s";
    FILE* f = std::fopen(pf.c_str(), "wb");
    std::fputs(pattern, f);
    std::fclose(f);
    f = std::fopen(sf.c_str(), "wb");
    std::fwrite(subject.data(), 1, subject.size(), f);
    std::fclose(f);
    // With $/ undefined, each read takes the whole file. The pattern is compiled by qr before the
    // clock is read, and the script prints two fields, seconds and 1 or 0, which fscanf reads
    // below.
    const std::string cmd =
        "timeout " + std::to_string(timeout) +
        " perl -MTime::HiRes=time -e 'local $/; open my $p, \"<\", $ARGV[0]; my $re = <$p>; open my $s, \"<\", "
        "$ARGV[1]; my $x = <$s>; my $c = qr/$re/; my $t = time; my $m = $x =~ $c; printf \"%.9f %d\\n\", time - "
        "$t, $m ? 1 : 0' " +
        pf + " " + sf + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    double t = 0;
    int m = -1;
    const int got = p ? std::fscanf(p, "%lf %d", &t, &m) : 0;
    // Waits for the child to end, so the two files can be removed afterwards, and yields the exit
    // status that tells a time-out from other failures.
    const int status = p ? pclose(p) : -1;
    std::remove(pf.c_str());
    std::remove(sf.c_str());
    rmdir(dir);
    if (got != 2) {
        *seconds = timeout;
        // 124 is the exit status of the timeout command when it had to stop its child. Any other
        // failure, such as no Perl on the machine, becomes "n/a"; main goes on trying larger sizes
        // after that, but not after "timed out".
        return (status != -1 && WEXITSTATUS(status) == 124) ? "timed out" : "n/a";
    }
    *seconds = t;
    return m ? "match" : "no match";
}

}  // namespace

int main(int argc, char** argv) {
    const int timeout = argc > 1 ? std::atoi(argv[1]) : 10;
    const char* filter = argc > 2 ? argv[2] : nullptr;
    // Needed once before the first onig_new with this encoding.
    onig_initialize_encoding(ONIG_ENCODING_UTF8);
    std::printf("Oniguruma %s, retry limit in match %lu\n\n", onig_version(), onig_get_retry_limit_in_match());
    std::printf("| family | pattern | n | zunch | time | Perl | time | Oniguruma | time |\n");
    std::printf("|---|---|---:|---|---:|---|---:|---|---:|\n");
    for (const Family& fam : kFamilies) {
        // A case-sensitive substring test on the family name: "table" keeps the five rows whose
        // names start with it.
        if (filter && !std::strstr(fam.name, filter)) continue;
        // Set afresh for each family, so one slow family does not keep Perl from running on the
        // next.
        bool perlTimedOut = false;
        for (int n : kSizes) {
            const std::string subject = fam.subject(n);
            double tz = 0, tp = 0, to = 0;
            const std::string z = runZunch(fam.pattern, subject, &tz);
            // Once Perl has run out of time, larger sizes would too.
            const std::string perl = perlTimedOut ? "timed out" : runPerl(fam.pattern, subject, timeout, &tp);
            // Also covers the sizes that were skipped: runPerl did not set tp for them, so the
            // time-out is filled in here, and the row shows it with ">" as a lower bound.
            if (perl == "timed out") {
                perlTimedOut = true;
                tp = timeout;
            }
            const std::string onig = runOniguruma(fam.pattern, subject, &to);
            std::string shown = fam.pattern;
            // A bare | would end the table cell. For "a|b" the replacement happens at i = 1, i++
            // moves to 2 where the | now stands, and the loop's ++i goes on to b, so the same | is
            // not escaped twice.
            for (size_t i = 0; i < shown.size(); ++i)
                if (shown[i] == '|') shown.replace(i++, 1, "\\|");
            std::printf("| %s | `%s` | %d | %s | %s | %s | %s%s | %s | %s |\n", fam.name, shown.c_str(), n, z.c_str(),
                        timeText(tz).c_str(), perl.c_str(), perl == "timed out" ? ">" : "",
                        timeText(tp).c_str(), onig.c_str(), timeText(to).c_str());
            // Shows each row as soon as it is done, even when the output goes to a pipe or a file,
            // since a single case may take many seconds.
            std::fflush(stdout);
        }
    }
    return 0;
}
