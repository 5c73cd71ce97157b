// zunch grep: the lines of the input that hold a match of a pattern.
#include "common.h"

#include <climits>
#include <cstring>

namespace cli {

namespace {

const char kGrepUsage[] =
    "usage: zunch grep [-i] [-m] [-s] [-x] [-o] [-c] [-n] [--bytes] [--match-limit N] PATTERN [FILE...]\n"
    "Prints the lines that hold a match of PATTERN (standard input when no FILE is given).\n"
    "  -i -m -s -x       compile options: caseless, multi-line anchors, dot matches newline,\n"
    "                    extended syntax (white space and # comments ignored)\n"
    "  -o                print each non-empty match on a line of its own instead of the line\n"
    "  -c                print the number of matching lines instead of the lines\n"
    "  -n                prefix each output line with its line number\n"
    "  --bytes           matches may start at any byte (default: only at UTF-8 characters)\n"
    "  --match-limit N   match limit of the pattern (default 10000)\n"
    "Exit status: 0 a line matched, 1 no line matched, 2 an error occurred.\n";

struct GrepOptions {
    std::string compileOptions;
    bool only = false, count = false, lineNumbers = false, bytes = false;
    long long matchLimit = -1;
};

struct GrepState {
    const GrepOptions& opt;
    zun::Regex& re;
    bool showNames;
    bool anyMatch = false;
    bool error = false;
    bool fatal = false;
};

void printPrefix(const GrepState& g, const std::string& name, unsigned long long lineNo) {
    std::string prefix;
    if (g.showNames) prefix += name + ":";
    if (g.opt.lineNumbers) prefix += std::to_string(lineNo) + ":";
    writeOut(prefix);
}

void grepInput(GrepState& g, Input& in) {
    LineReader reader(in);
    std::string line;
    bool hadNewline = false;
    unsigned long long lineNo = 0, matching = 0;
    while (reader.next(line, hadNewline)) {
        ++lineNo;
        if (line.size() > static_cast<std::size_t>(INT_MAX)) {
            reportError("grep", in.name + ":" + std::to_string(lineNo) + ": line longer than 2 GiB");
            g.error = true;
            continue;
        }
        zun::Result<zun::Match> m = g.re.search(line);
        if (!m.ok()) {
            reportStatus("grep", in.name + ":" + std::to_string(lineNo), m.status);
            g.error = true;
            // A match limit hit is a property of this line; any other error
            // would repeat on every line.
            if (m.status != zun::Status::MatchLimitExceeded) g.fatal = true;
            if (g.fatal) break;
            continue;
        }
        if (m.value.empty()) continue;
        ++matching;
        g.anyMatch = true;
        if (g.opt.count) continue;
        if (!g.opt.only) {
            printPrefix(g, in.name, lineNo);
            writeOut(line);
            writeOut("\n", 1);
            continue;
        }
        zun::Result<std::vector<zun::Match>> all = g.re.matchAll(line);
        if (!all.ok()) {
            reportStatus("grep", in.name + ":" + std::to_string(lineNo), all.status);
            g.error = true;
            if (all.status != zun::Status::MatchLimitExceeded) g.fatal = true;
            if (g.fatal) break;
            continue;
        }
        for (const zun::Match& each : all.value) {
            if (each.length() == 0) continue;
            printPrefix(g, in.name, lineNo);
            writeOut(each.str().data(), each.str().size());
            writeOut("\n", 1);
        }
    }
    if (reader.failed()) {
        reportError("grep", in.name + ": read error");
        g.error = true;
    }
    if (g.opt.count) {
        std::string out = (g.showNames ? in.name + ":" : std::string()) + std::to_string(matching) + "\n";
        writeOut(out);
    }
}

}  // namespace

int runGrep(int argc, char** argv) {
    GrepOptions opt;
    std::vector<std::string> operands;
    bool optionsDone = false;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (optionsDone || a[0] != '-' || std::strcmp(a, "-") == 0) {
            operands.push_back(a);
            continue;
        }
        if (std::strcmp(a, "--") == 0) {
            optionsDone = true;
        } else if (std::strcmp(a, "--help") == 0) {
            std::fputs(kGrepUsage, stdout);
            return 0;
        } else if (std::strcmp(a, "--bytes") == 0) {
            opt.bytes = true;
        } else if (std::strcmp(a, "--match-limit") == 0) {
            if (i + 1 >= argc || !parseNumber(argv[i + 1], 0, INT_MAX, opt.matchLimit)) {
                reportError("grep", "--match-limit needs a number from 0 to 2147483647");
                return 2;
            }
            ++i;
        } else if (a[1] == '-') {
            reportError("grep", std::string("unknown option ") + a);
            std::fputs(kGrepUsage, stderr);
            return 2;
        } else {
            for (const char* c = a + 1; *c; ++c) {
                switch (*c) {
                case 'i': case 'm': case 's': case 'x': opt.compileOptions += *c; break;
                case 'o': opt.only = true; break;
                case 'c': opt.count = true; break;
                case 'n': opt.lineNumbers = true; break;
                default:
                    reportError("grep", std::string("unknown option -") + *c);
                    std::fputs(kGrepUsage, stderr);
                    return 2;
                }
            }
        }
    }
    if (operands.empty()) {
        reportError("grep", "missing PATTERN");
        std::fputs(kGrepUsage, stderr);
        return 2;
    }
    std::string pattern = operands[0];
    operands.erase(operands.begin());
    zun::Regex re(pattern, opt.compileOptions);
    if (!re.ok()) {
        reportPatternError("grep", "pattern", pattern, re.status(), re.errorOffset());
        return 2;
    }
    zun::Status s = zun::Status::Ok;
    if (opt.matchLimit >= 0) s = re.setMatchLimit(static_cast<int>(opt.matchLimit));
    if (!zun::isError(s) && opt.bytes) s = re.setFormat(zun::SubjectFormat::Bytes);
    if (zun::isError(s)) {
        reportStatus("grep", "", s);
        return 2;
    }
    if (operands.empty()) operands.push_back("-");
    GrepState g{opt, re, operands.size() > 1};
    for (const std::string& path : operands) {
        if (g.fatal) break;
        Input in;
        if (!openInput("grep", path, in)) {
            g.error = true;
            continue;
        }
        grepInput(g, in);
        closeInput(in);
    }
    if (outputFailed()) return 2;
    return g.error ? 2 : g.anyMatch ? 0 : 1;
}

}  // namespace cli
