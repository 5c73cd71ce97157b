// zunch replace: the input with the first (or every) match of a pattern
// replaced by a format. The output is the result of one replacement over the
// whole input: matches come from the library's search (in bounded pieces for
// every match, see match_sequence.h) and the tool assembles the text.
#include "common.h"
#include "format.h"
#include "match_sequence.h"
#include "options.h"

#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#endif

namespace cli {

namespace {

const char kReplaceUsage[] =
    "usage: zunch replace [OPTION...] PATTERN FORMAT [FILE...]\n"
    "Writes each input (standard input when no FILE is given) with the first match of PATTERN\n"
    "in the whole input replaced by FORMAT; with -g every match. (Unlike sed, without -g only\n"
    "the first match of the whole input is replaced, not the first of every line.)\n"
    "FORMAT: \"$&\" the whole match, \"$1\"... a group; a backslash is dropped and the byte\n"
    "after it read as usual.\n"
    "  -g, --global          replace every match\n"
    "  -i, --ignore-case     caseless: ASCII letters in literal text, code points in classes\n"
    "  -m, --multiline       \"^\" and \"$\" also match at line breaks\n"
    "  -s, --dot-all         \".\" also matches a line break\n"
    "  -x, --extended        white space and # comments in PATTERN are ignored\n"
    "      --bytes           matches may start at any byte (default: only at UTF-8 characters)\n"
    "      --in-place        write each FILE back through a temporary file renamed over it;\n"
    "                        on any error the original stays as it was\n"
    "      --match-limit=N   match limit of the pattern (default 10000)\n"
    "      --buffer-size=N   bytes of output collected before a write (default 65536)\n"
    "      --piece=N         matches found by one library search (default 65536)\n"
    "Exit status: 0 success, 2 an error occurred.\n";

// compileOptions gathers the option letters passed to the pattern compiler. A matchLimit of -1
// means the option was not given, and the limit is then not set at all.
struct ReplaceOptions {
    std::string compileOptions;
    bool global = false, bytes = false, inPlace = false;
    long long matchLimit = -1, bufferSize = static_cast<long long>(kChunk), piece = 65536;
};

// Output collected and written in blocks, to standard output or a file.
class Sink {
public:
    // The sink does not close the file; the caller does, after a last flush(), since text below
    // the block size stays in the buffer until then.
    Sink(std::FILE* file, std::size_t block) : file_(file), block_(block) {}
    void append(const void* p, std::size_t n) {
        buf_.append(static_cast<const char*>(p), n);
        if (buf_.size() >= block_) flush();
    }
    // Lets the format write straight into the buffer. Such writes skip the size check in append(),
    // so a loop using them calls maybeFlush() itself.
    std::string& buffer() { return buf_; }
    void maybeFlush() {
        if (buf_.size() >= block_) flush();
    }
    bool flush() {
        // The first failure is sticky: later calls write nothing and keep its errno, but still
        // clear the buffer, so it does not grow after an error. Callers may therefore ignore
        // single results and check once at the end.
        if (!error_ && !buf_.empty() && std::fwrite(buf_.data(), 1, buf_.size(), file_) != buf_.size()) {
            error_ = true;
            errno_ = errno;
        }
        buf_.clear();
        return !error_;
    }
    bool failed() const { return error_; }
    int error() const { return errno_; }

private:
    std::FILE* file_;
    std::size_t block_;
    std::string buf_;
    bool error_ = false;
    int errno_ = 0;
};

// Holds references, so the options, the pattern and the format must outlive the job; runReplace()
// keeps them as locals for its whole run.
struct Job {
    const ReplaceOptions& opt;
    zun::Regex& re;
    const ReplacementFormat& format;
    std::size_t context;
};

// The replaced text of one input into out; false after an error (reported).
bool replaceText(const Job& job, const std::string& name, const std::string& text, Sink& out) {
    // Nothing to search: the library takes no empty source, and like sed an
    // empty input gives an empty output.
    if (text.empty()) return true;
    if (text.size() > static_cast<std::size_t>(INT_MAX)) {
        reportError("replace", name + ": input larger than 2 GiB");
        return false;
    }
    const auto* src = reinterpret_cast<const std::uint8_t*>(text.data());
    // This first search settles two things for both modes: whether there is a match at all, and
    // how many records a match has.
    zun::Result<zun::Match> first = job.re.search(text);
    if (!first.ok()) {
        reportStatus("replace", name, first.status);
        return false;
    }
    if (first.value.empty()) {
        out.append(text.data(), text.size());
        return true;
    }
    // The whole match and its groups have one record each, so a pattern with two groups gives 3.
    const std::size_t per = first.value.size();
    if (!job.opt.global) {
        const std::vector<ZunRegExpFind>& recs = first.value.records();
        const ZunRegExpFind& whole = recs[0];
        // Records point into the source, so subtracting src gives the offset. For a match of
        // length 1 at offset 3 in "abcXdef", "abc" is copied, then the formatted replacement, then
        // "def" from offset 4.
        const std::size_t start = static_cast<std::size_t>(whole.start - src);
        out.append(text.data(), start);
        job.format.append(out.buffer(), recs.data(), per);
        const std::size_t end = start + static_cast<std::size_t>(whole.length);
        out.append(text.data() + end, text.size() - end);
        return true;
    }
    // Starts again from the beginning of the text, so the match found above is delivered a second
    // time and needs no special handling in the loop.
    MatchSequence matches(job.re.native(zun::ReplaceMode::All), src, text.size(), per, job.context, !job.opt.bytes,
                          static_cast<std::size_t>(job.opt.piece));
    std::vector<ZunRegExpFind> recs;
    std::size_t count = 0, cursor = 0;
    ZunStatus st = zunStsOk;
    while (matches.next(recs, count, st)) {
        // recs holds count records in groups of per; k is the index of each whole match. The bound
        // uses count, not recs.size().
        for (std::size_t k = 0; k + per <= count; k += per) {
            const std::size_t start = static_cast<std::size_t>(recs[k].start - src);
            // cursor is the end of the text already dealt with. With "a1b2" and matches on the
            // digits, "a" is copied and cursor becomes 2, then "b" is copied and it becomes 4,
            // leaving an empty tail. An empty match leaves cursor at its start, so no source byte
            // is lost.
            out.buffer().append(text, cursor, start - cursor);
            job.format.append(out.buffer(), recs.data() + k, per);
            cursor = start + static_cast<std::size_t>(recs[k].length);
            out.maybeFlush();
        }
    }
    // next() returns false both at the end and on an error, and only the status tells them apart.
    // Blocks flushed before the error have already gone to the file.
    if (st < 0) {
        reportStatus("replace", name, zun::toStatus(st));
        return false;
    }
    out.append(text.data() + cursor, text.size() - cursor);
    return true;
}

// A new temporary file beside path, open for writing; -1 on failure.
int createTemporary(const std::string& path, std::string& temp) {
    // The temporary file sits in the directory of the target, because a rename cannot replace a
    // file across file systems. The X characters are overwritten in place with the unique part, so
    // temp holds the real name afterwards.
    temp = path + ".zunch-XXXXXX";
#if defined(_WIN32)
    if (_mktemp_s(temp.data(), temp.size() + 1) != 0) return -1;
    return _open(temp.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
    return mkstemp(temp.data());
#endif
}

// Flushed to the disk, so that the rename never publishes a partial file.
bool syncFile(std::FILE* file) {
    // fflush hands the stdio buffer to the system and fsync or _commit pushes that to the disk; in
    // the other order the last buffered bytes would miss the sync.
    if (std::fflush(file) != 0) return false;
#if defined(_WIN32)
    return _commit(_fileno(file)) == 0;
#else
    return fsync(fileno(file)) == 0;
#endif
}

// The temporary file takes the place of the original in one step.
bool replaceFile(const std::string& temp, const std::string& path) {
#if defined(_WIN32)
    // Without MOVEFILE_REPLACE_EXISTING the move fails when the target exists, which is the normal
    // case here.
    return MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    return std::rename(temp.c_str(), path.c_str()) == 0;
#endif
}

// Replaces into a temporary file beside path and renames it over path.
bool replaceInPlace(const Job& job, const std::string& path, const std::string& text) {
    struct stat info;
    // Runs before anything is created, so a failure here leaves nothing to clean up. The mode it
    // reads is applied to the new file below.
    if (stat(path.c_str(), &info) != 0) {
        reportError("replace", path + ": " + std::strerror(errno));
        return false;
    }
    std::string temp;
    int fd = createTemporary(path, temp);
    if (fd < 0) {
        reportError("replace", path + ": cannot create a temporary file: " + std::strerror(errno));
        return false;
    }
    std::FILE* file = fdopen(fd, "wb");
    if (!file) {
        reportError("replace", path + ": " + std::strerror(errno));
        // Until fdopen succeeds the descriptor is still owned here; afterwards fclose closes it.
        close(fd);
        unlink(temp.c_str());
        return false;
    }
    Sink out(file, static_cast<std::size_t>(job.opt.bufferSize));
    bool ok = replaceText(job, path, text, out);
    // Also catches a write that failed earlier inside replaceText(), which does not look at the
    // sink's state. From here the order matters: sink to stdio, stdio to disk, mode, close, and
    // only then the rename.
    if (ok && !out.flush()) {
        reportError("replace", path + ": cannot write the temporary file: " + std::strerror(out.error()));
        ok = false;
    }
    if (ok && !syncFile(file)) {
        reportError("replace", path + ": cannot write the temporary file: " + std::strerror(errno));
        ok = false;
    }
#if !defined(_WIN32)
    // mkstemp gives access to the owner only, so the original's mode is copied. The mask drops the
    // file type bits: 0100644 becomes 0644.
    if (ok) fchmod(fileno(file), info.st_mode & 07777);
#endif
    // fclose comes first in the condition so that it runs after an earlier error too; "&& ok" then
    // avoids a second message.
    if (std::fclose(file) != 0 && ok) {
        reportError("replace", path + ": cannot write the temporary file: " + std::strerror(errno));
        ok = false;
    }
    if (ok && !replaceFile(temp, path)) {
        reportError("replace", path + ": cannot replace the file: " + std::strerror(errno));
        ok = false;
    }
    if (!ok) unlink(temp.c_str());
    return ok;
}

}  // namespace

int runReplace(int argc, char** argv) {
    ReplaceOptions opt;
    std::vector<std::string> operands;
    OptionParser args("replace", argc, argv);
    while (args.next()) {
        if (args.isOperand()) {
            operands.push_back(args.operand());
        } else if (args.is("--help")) {
            return printHelp(kReplaceUsage);
        } else if (args.is('g', "--global")) {
            opt.global = true;
        } else if (args.is('i', "--ignore-case")) {
            opt.compileOptions += 'i';
        } else if (args.is('m', "--multiline")) {
            opt.compileOptions += 'm';
        } else if (args.is('s', "--dot-all")) {
            opt.compileOptions += 's';
        } else if (args.is('x', "--extended")) {
            opt.compileOptions += 'x';
        } else if (args.is("--bytes")) {
            opt.bytes = true;
        } else if (args.is("--in-place")) {
            opt.inPlace = true;
        } else if (args.is("--match-limit")) {
            // number() has already reported a bad value, so the exit status is all that is left to
            // give.
            if (!args.number(0, INT_MAX, opt.matchLimit)) return 2;
        } else if (args.is("--buffer-size")) {
            if (!args.number(1, 1 << 30, opt.bufferSize)) return 2;
        } else if (args.is("--piece")) {
            if (!args.number(1, 1 << 24, opt.piece)) return 2;
        } else {
            args.unknown(kReplaceUsage);
            return 2;
        }
    }
    // The loop also ends on a parser error, for example a value given to a last option that takes
    // none.
    if (args.failed()) return 2;
    if (operands.size() < 2) {
        reportError("replace", "missing PATTERN or FORMAT");
        std::fputs(kReplaceUsage, stderr);
        return 2;
    }
    // Copies, because the erase below shifts the remaining operands into these places.
    const std::string pattern = operands[0], formatText = operands[1];
    operands.erase(operands.begin(), operands.begin() + 2);

    zun::Regex re(pattern, opt.compileOptions);
    if (!re.ok()) {
        reportPatternError("replace", "pattern", pattern, re.status(), re.errorOffset());
        return 2;
    }
    zun::Status s = zun::Status::Ok;
    if (opt.matchLimit >= 0) s = re.setMatchLimit(static_cast<int>(opt.matchLimit));
    // Skipped when setting the limit failed, so that error is the one reported.
    if (!zun::isError(s) && opt.bytes) s = re.setFormat(zun::SubjectFormat::Bytes);
    if (zun::isError(s)) {
        reportStatus("replace", "", s);
        return 2;
    }
    ReplacementFormat format;
    if (formatText.find('\0') != std::string::npos || !format.parse(formatText)) {
        reportPatternError("replace", "format", formatText, zun::Status::RegExpBackRefErr, format.errorOffset());
        return 2;
    }
    Job job{opt, re, format, contextBytes(pattern)};

    if (operands.empty()) {
        if (opt.inPlace) {
            reportError("replace", "--in-place needs FILE operands");
            return 2;
        }
        operands.push_back("-");
    }
    // One sink serves all inputs, so their results follow each other on standard output. With
    // --in-place it stays empty, as each file gets its own sink.
    Sink out(stdout, static_cast<std::size_t>(opt.bufferSize));
    bool error = false;
    for (const std::string& path : operands) {
        Input in;
        std::string text;
        if (opt.inPlace && path == "-") {
            reportError("replace", "--in-place cannot rewrite standard input");
            error = true;
            continue;
        }
        if (!openInput("replace", path, in)) {
            error = true;
            continue;
        }
        // The result is kept so that the input is closed on both paths. It is also closed before
        // an in-place rename touches the same path.
        const bool read = readAll("replace", in, text);
        closeInput(in);
        if (!read) {
            error = true;
            continue;
        }
        if (opt.inPlace) {
            if (!replaceInPlace(job, path, text)) error = true;
        } else if (!replaceText(job, path, text, out)) {
            error = true;
        }
        // A failed input only sets error and the loop goes on to the next, but once standard
        // output cannot be written the remaining inputs are pointless.
        if (!out.flush()) break;
    }
    if (out.failed()) {
        std::fprintf(stderr, "zunch: cannot write the output: %s\n", std::strerror(out.error()));
        return 2;
    }
    if (outputFailed()) return 2;
    return error ? 2 : 0;
}

}  // namespace cli
