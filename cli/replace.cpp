// zunch replace: the input with the first (or every) match of a pattern
// replaced by a format, produced by the resumable replacement into one fixed
// output buffer.
#include "common.h"

#include <climits>
#include <cstring>
#include <memory>

namespace cli {

namespace {

const char kReplaceUsage[] =
    "usage: zunch replace [-g] [-i] [-m] [-s] [-x] [--bytes] [--match-limit N] [--buffer-size N]\n"
    "                     PATTERN FORMAT [FILE...]\n"
    "Writes each input (standard input when no FILE is given) with the first match of PATTERN,\n"
    "or with -g every match, replaced by FORMAT: \"$&\" the whole match, \"$1\"... a group,\n"
    "and a backslash is dropped, the byte after it then read as usual.\n"
    "  -g                replace every match\n"
    "  -i -m -s -x       compile options: caseless, multi-line anchors, dot matches newline,\n"
    "                    extended syntax\n"
    "  --bytes           matches may start at any byte (default: only at UTF-8 characters)\n"
    "  --match-limit N   match limit of the pattern (default 10000)\n"
    "  --buffer-size N   bytes of the output buffer (default 65536)\n"
    "Exit status: 0 success, 2 an error occurred.\n";

struct ReplaceJob {
    zun::Regex& re;
    ZunRegExpState* state;
    ZunRegExpReplaceState* format;
    std::size_t formatLength;
    bool global;
    std::size_t bufferSize;
};

struct Reported {
    std::size_t start, end;  // offsets of the whole match in the searched text
    std::size_t bound;       // an upper bound of its replacement's length
};

// Replaces in one text; false after an error (already reported).
bool replaceText(const ReplaceJob& job, const std::string& name, const std::string& text) {
    if (text.empty()) return true;
    if (text.size() > static_cast<std::size_t>(INT_MAX)) {
        reportError("replace", name + ": input larger than 2 GiB");
        return false;
    }
    zun::Result<zun::Match> first = job.re.search(text);
    if (!first.ok()) {
        reportStatus("replace", name, first.status);
        return false;
    }
    if (first.value.empty()) return writeOut(text);
    const std::size_t per = first.value.size();  // records of one match: whole match and groups

    const auto* src = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::size_t len = text.size();
    std::vector<std::uint8_t> out(job.bufferSize);
    std::size_t cap = per * 8 > 64 ? per * 8 : 64;
    std::vector<ZunRegExpFind> recs;
    std::vector<Reported> matches;
    std::size_t pos = 0;
    while (pos < len) {
        recs.assign(cap, ZunRegExpFind{nullptr, -1});
        int srcLen = static_cast<int>(len - pos), dstLen = static_cast<int>(out.size());
        int numMatch = static_cast<int>(cap);
        ZunStatus st = zunsRegExpReplace_8u(src + pos, &srcLen, out.data(), &dstLen, recs.data(), &numMatch,
                                            job.state, job.format);
        if (st < 0) {
            reportStatus("replace", name, zun::toStatus(st));
            return false;
        }
        if (static_cast<std::size_t>(numMatch) >= cap || st == zunStsSubMatchesTruncated) {
            // A full record array may have cut off matches or groups, whose
            // references would then come out empty.
            cap *= 2;
            continue;
        }
        if (numMatch == 0) {
            // Nothing matches in the rest: it goes out as it is.
            writeOut(out.data(), static_cast<std::size_t>(dstLen));
            return writeOut(src + pos + srcLen, len - pos - static_cast<std::size_t>(srcLen));
        }
        const std::size_t step = job.global ? per : static_cast<std::size_t>(numMatch);
        matches.clear();
        for (std::size_t k = 0; k + step <= static_cast<std::size_t>(numMatch); k += step) {
            std::size_t longest = 0;
            for (std::size_t j = k; j < k + step; ++j)
                if (recs[j].start && recs[j].length > 0 && static_cast<std::size_t>(recs[j].length) > longest)
                    longest = static_cast<std::size_t>(recs[j].length);
            std::size_t start = static_cast<std::size_t>(recs[k].start - (src + pos));
            matches.push_back({start, start + static_cast<std::size_t>(recs[k].length),
                               job.formatLength * (1 + longest)});
            if (!job.global) break;
        }
        const std::size_t stop = static_cast<std::size_t>(srcLen);
        const std::size_t room = out.size() - static_cast<std::size_t>(dstLen);

        // Without -g an empty match can leave the call stopped at its own
        // position with or without its replacement in the output (the text
        // after it did not fit, or the replacement did not), and resuming
        // there would repeat or lose it. Once the room left exceeds twice what
        // the replacement can take, it must have been written. (With -g the
        // replacement never stops right after an empty match's text.)
        const bool emptyAtStop = !job.global && matches[0].start == stop && matches[0].end == stop;
        if (emptyAtStop && room <= 2 * matches[0].bound) {
            out.resize(out.size() * 2);
            continue;
        }
        // Done with every reported match (without -g: the one match), so no
        // match follows in the searched text? With -g a stop at an empty
        // match's own position still owes its replacement.
        const Reported& last = matches.back();
        const bool done = stop == len - pos || (job.global ? stop > last.start : stop >= last.end);
        writeOut(out.data(), static_cast<std::size_t>(dstLen));
        if (done) {
            if (stop < len - pos) writeOut(src + pos + stop, len - pos - stop);
            return !outputFailed();
        }
        if (stop == 0) {
            // No progress: the text before the first match, or the first
            // replacement, is larger than the buffer.
            if (matches[0].start > 0) {
                writeOut(src + pos, matches[0].start);
                pos += matches[0].start;
            } else {
                out.resize(out.size() * 2);
            }
            continue;
        }
        pos += stop;
    }
    return !outputFailed();
}

}  // namespace

int runReplace(int argc, char** argv) {
    std::string options;
    bool bytes = false;
    long long matchLimit = -1, bufferSize = static_cast<long long>(kChunk);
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
            std::fputs(kReplaceUsage, stdout);
            return 0;
        } else if (std::strcmp(a, "--bytes") == 0) {
            bytes = true;
        } else if (std::strcmp(a, "--match-limit") == 0) {
            if (i + 1 >= argc || !parseNumber(argv[i + 1], 0, INT_MAX, matchLimit)) {
                reportError("replace", "--match-limit needs a number from 0 to 2147483647");
                return 2;
            }
            ++i;
        } else if (std::strcmp(a, "--buffer-size") == 0) {
            if (i + 1 >= argc || !parseNumber(argv[i + 1], 1, 1 << 30, bufferSize)) {
                reportError("replace", "--buffer-size needs a number from 1 to 1073741824");
                return 2;
            }
            ++i;
        } else if (a[1] == '-') {
            reportError("replace", std::string("unknown option ") + a);
            std::fputs(kReplaceUsage, stderr);
            return 2;
        } else {
            for (const char* c = a + 1; *c; ++c) {
                if (std::strchr("gimsx", *c)) {
                    options += *c;
                } else {
                    reportError("replace", std::string("unknown option -") + *c);
                    std::fputs(kReplaceUsage, stderr);
                    return 2;
                }
            }
        }
    }
    if (operands.size() < 2) {
        reportError("replace", "missing PATTERN or FORMAT");
        std::fputs(kReplaceUsage, stderr);
        return 2;
    }
    const std::string pattern = operands[0], format = operands[1];
    operands.erase(operands.begin(), operands.begin() + 2);
    const bool global = options.find('g') != std::string::npos;

    zun::Regex re(pattern, options);
    if (!re.ok()) {
        reportPatternError("replace", "pattern", pattern, re.status(), re.errorOffset());
        return 2;
    }
    zun::Status s = zun::Status::Ok;
    if (matchLimit >= 0) s = re.setMatchLimit(static_cast<int>(matchLimit));
    if (!zun::isError(s) && bytes) s = re.setFormat(zun::SubjectFormat::Bytes);
    if (zun::isError(s)) {
        reportStatus("replace", "", s);
        return 2;
    }
    const auto* fmt = reinterpret_cast<const std::uint8_t*>(format.c_str());
    int formatSize = 0;
    ZunStatus st = zunsRegExpReplaceGetSize(fmt, &formatSize);
    std::unique_ptr<unsigned char[]> formatBlock;
    if (st == zunStsOk) {
        formatBlock.reset(new unsigned char[static_cast<std::size_t>(formatSize)]);
        st = zunsRegExpReplaceInit(fmt, reinterpret_cast<ZunRegExpReplaceState*>(formatBlock.get()));
    }
    if (st < 0) {
        reportPatternError("replace", "format", format, zun::toStatus(st), -1);
        return 2;
    }
    ReplaceJob job{re, re.native(global ? zun::ReplaceMode::All : zun::ReplaceMode::First),
                   reinterpret_cast<ZunRegExpReplaceState*>(formatBlock.get()), format.size(), global,
                   static_cast<std::size_t>(bufferSize)};

    if (operands.empty()) operands.push_back("-");
    bool error = false;
    for (const std::string& path : operands) {
        Input in;
        std::string text;
        if (!openInput("replace", path, in)) {
            error = true;
            continue;
        }
        if (!readAll("replace", in, text) || !replaceText(job, path, text)) error = true;
        closeInput(in);
    }
    if (outputFailed()) return 2;
    return error ? 2 : 0;
}

}  // namespace cli
