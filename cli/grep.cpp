// zunch grep: the lines of the inputs that hold a match of a pattern, with
// the options and exit statuses of GNU grep. Lines are found by searching the
// whole buffer where the pattern allows it (see grep_pattern.h), else line by
// line; the results are the same.
#include "common.h"
#include "grep_pattern.h"
#include "line_ends.h"
#include "options.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if !defined(_WIN32)
#include <sys/mman.h>
#endif

#include "glob.h"

#ifndef O_BINARY
// Where the system has no such flag, 0 leaves the flags given to open unchanged.
#define O_BINARY 0
#endif

namespace cli {

namespace {

const char kGrepUsage[] =
    "usage: zunch grep [OPTION...] PATTERN [FILE...]\n"
    "       zunch grep [OPTION...] -e PATTERN... [-f FILE...] [FILE...]\n"
    "Prints the lines that hold a match of PATTERN, a Perl-style regular expression\n"
    "(standard input when no FILE is given, the working folder with -r).\n"
    "Pattern:\n"
    "  -e, --regexp=PATTERN      a pattern (several: any of them)\n"
    "  -f, --file=FILE           patterns, one a line\n"
    "  -F, --fixed-strings       patterns are literal text\n"
    "  -i, --ignore-case         caseless: ASCII letters in literal text, code points in\n"
    "                            classes and \\x{...}\n"
    "  -w, --word-regexp         a match must be a whole word\n"
    "  -x, --line-regexp         a match must be a whole line\n"
    "      --multiline           \"^\" and \"$\" also match at line breaks\n"
    "      --dot-all             \".\" also matches a line break\n"
    "      --extended            white space and # comments in patterns are ignored\n"
    "      --bytes               matches may start at any byte (default: UTF-8 characters)\n"
    "      --match-limit=N       match limit of the pattern (default 10000)\n"
    "      --line-by-line        search each line on its own, never whole buffers (the\n"
    "                            lines found are the same; slower)\n"
    "Selection and output:\n"
    "  -v, --invert-match        select the lines that do not match\n"
    "  -m, --max-count=NUM       stop after NUM selected lines\n"
    "  -c, --count               print the number of selected lines of each file\n"
    "  -l, --files-with-matches  print only the names of files with selected lines\n"
    "  -L, --files-without-match print only the names of files without\n"
    "  -q, --quiet, --silent     print nothing; exit 0 at the first selected line\n"
    "  -o, --only-matching       print each non-empty match on a line of its own\n"
    "  -n, --line-number         prefix the line number\n"
    "  -b, --byte-offset         prefix the byte offset (of the match with -o)\n"
    "  -H, --with-filename       prefix the file name (default with several files, -r)\n"
    "  -h, --no-filename         never prefix the file name\n"
    "  -Z, --null                a zero byte after each file name\n"
    "  -A, --after-context=NUM   print NUM lines after each selected line\n"
    "  -B, --before-context=NUM  print NUM lines before each selected line\n"
    "  -C, --context=NUM, -NUM   both\n"
    "      --color[=WHEN]        mark matches, names and numbers: never, always or auto\n"
    "Files:\n"
    "  -r, --recursive           search folders, not following symbolic links\n"
    "  -R, --dereference-recursive  search folders, following them\n"
    "      --include=GLOB        search only files whose name matches GLOB\n"
    "      --exclude=GLOB        skip files whose name matches GLOB\n"
    "      --exclude-dir=GLOB    skip folders whose name matches GLOB\n"
    "  -a, --text                search binary files as text\n"
    "  -I                        binary files never match\n"
    "      --binary-files=TYPE   binary (default), text or without-match\n"
    "  -s, --no-messages         no messages about missing or unreadable files\n"
    "A file is binary when it holds a zero byte; its matching lines are not printed but\n"
    "\"FILE: binary file matches\" is reported.\n"
    "Exit status: 0 a line was selected, 1 none was, 2 an error occurred (0 with -q\n"
    "when a line was selected).\n";

enum class BinaryFiles { Binary, Text, WithoutMatch };

// What a folder entry is, where the folder tells (saves a stat per file).
enum class Entry { Unknown, File, Folder, Link, Other };

Entry entryOf(const dirent* e) {
#if defined(_DIRENT_HAVE_D_TYPE)
    // d_type is an extension, and some file systems answer DT_UNKNOWN. Unknown makes searchPath
    // ask with stat or lstat instead.
    switch (e->d_type) {
    case DT_REG: return Entry::File;
    case DT_DIR: return Entry::Folder;
    case DT_LNK: return Entry::Link;
    case DT_UNKNOWN: return Entry::Unknown;
    default: return Entry::Other;
    }
#else
    (void)e;
    return Entry::Unknown;
#endif
}

// stat, or lstat where symbolic links exist and are not to be followed.
int statEntry(const std::string& path, bool follow, struct stat* info) {
#if defined(_WIN32)
    (void)follow;
    return stat(path.c_str(), info);
#else
    // lstat describes the link itself, which lets entryOf answer Link; stat describes what the
    // link points to.
    return follow ? stat(path.c_str(), info) : lstat(path.c_str(), info);
#endif
}

Entry entryOf(const struct stat& info) {
    if (S_ISDIR(info.st_mode)) return Entry::Folder;
    if (S_ISREG(info.st_mode)) return Entry::File;
#if defined(S_ISLNK)
    if (S_ISLNK(info.st_mode)) return Entry::Link;
#endif
    return Entry::Other;
}

// Filled in by runGrep and not changed once the search starts. Grep keeps a reference to it, so it
// must outlive the Grep object.
struct GrepOptions {
    std::vector<std::string> patterns;
    bool patternGiven = false;
    GrepPatternOptions pattern;
    std::string compileOptions;
    bool bytes = false, lineByLine = false;
    // -1 leaves the limit of the compiled pattern as it is.
    long long matchLimit = -1;
    bool invert = false, count = false, filesWith = false, filesWithout = false, quiet = false;
    bool only = false, lineNumbers = false, byteOffset = false, nullAfterName = false;
    int withName = -1;  // -1: by the number of files
    // A maxCount of -1 means no limit; 0 ends runGrep before any input is opened.
    long long after = 0, before = 0, maxCount = -1;
    bool contextGiven = false;  // any -A, -B or -C, even of 0: "--" between groups
    bool recursive = false, dereference = false, noMessages = false;
    BinaryFiles binary = BinaryFiles::Binary;
    bool color = false;
    std::vector<std::string> includes, excludes, excludeDirs;
};

// SGR sequences of GNU grep's default colours.
const char kMatchColor[] = "01;31", kNameColor[] = "35", kNumberColor[] = "32", kSeparatorColor[] = "36";

// Borrowed pointers into the Regex objects of runGrep, which must outlive the search. line and
// lineRegex belong to the same Regex: one serves to find lines, the other to list the matches
// inside a line.
struct Searcher {
    ZunRegExpState* line = nullptr;    // for one line as the subject
    ZunRegExpState* buffer = nullptr;  // for many lines at once, or null
    zun::Regex* lineRegex = nullptr;
};

// Searches the inputs one after the other with one set of options. searchPath sorts out folders,
// links and files and hands the bytes to searchText, which takes the matching lines from
// nextMatchingLine and sends them through printLine into out_. The state kept between inputs is
// the result flags, the window size, the file buffer and whether a group was printed, so one
// object has to serve the whole run.
class Grep {
public:
    Grep(const GrepOptions& opt, Searcher s) : opt_(opt), s_(s) {}

    // type: the entry's type as its folder tells it.
    void searchPath(const std::string& path, const std::string& shown, bool commandLine,
                    Entry type = Entry::Unknown);
    bool anySelected() const { return anySelected_; }
    bool error() const { return error_; }
    bool stopped() const { return stop_; }
    // Set by runGrep before the first searchPath, since it depends on the number of operands.
    bool showNames = false;

private:
    void searchText(const std::string& name, const std::uint8_t* text, std::size_t length);
    void searchDirectory(const std::string& path, const std::string& shown);
    bool excludedFile(const std::string& path) const;
    bool excludedDir(const std::string& path) const;
    void fail(const std::string& message, bool fileMessage);

    // The first line at or after from (a line start) that holds a match:
    // its start and end (without the line break); false when none.
    bool nextMatchingLine(const std::uint8_t* text, std::size_t length, std::size_t from, std::size_t& start,
                          std::size_t& end);

    void color(const char* sgr, const std::string& text);
    void printLine(const std::string& name, const std::uint8_t* text, std::size_t start, std::size_t end,
                   unsigned long long lineNo, char sep);
    void printPrefix(const std::string& name, unsigned long long lineNo, std::size_t offset, char sep);
    void printSeparator();

    const GrepOptions& opt_;
    // A copy, because nextMatchingLine may clear its buffer pointer during the run.
    Searcher s_;
    // error_ turns the exit status into 2 while the search goes on. stop_ is set by -q at the
    // first selected line and is no error. fatal_ marks a search error that would come back on
    // each line, and ends the current text and the folder walk.
    bool anySelected_ = false, error_ = false, stop_ = false, fatal_ = false;
    bool printedGroup_ = false;  // some line already printed (for "--" between context groups)
    // Output gathers here and goes to writeOut when it has grown large and at the end of each
    // text.
    std::string out_;
    std::string name_;
    // In bytes: 4096 at least, 16777216 at most. window_ starts at 65536 and carries over from one
    // file to the next, so a later file begins with the size that suited the one before.
    static constexpr std::size_t kMinWindow = 4096, kMaxWindow = 16 << 20;
    std::size_t window_ = 64 * 1024;
    // Files of 4194304 bytes and more are mapped instead of read.
    static constexpr long long kMapFrom = 4 << 20;
    std::vector<std::uint8_t> file_;
    // The folders being searched, outermost first: a folder met again
    // below itself (through a link or a mount) is a loop.
#if !defined(_WIN32)
    std::vector<std::pair<dev_t, ino_t>> openFolders_;
#endif
};

// error_ is set even when -s silences the message, so the exit status still tells of the failure.
void Grep::fail(const std::string& message, bool fileMessage) {
    error_ = true;
    if (!(fileMessage && opt_.noMessages)) reportError("grep", message);
}

// The first line from `from` (a line start below length) whose search
// selects it or fails: one library search per line, with nothing else on
// the way from one line to the next. found false: no such line.
struct LineHit {
    std::size_t start, end;
    ZunStatus status;
    bool found;
};

__attribute__((noinline)) LineHit firstLineHit(const std::uint8_t* text, std::size_t length, std::size_t from,
                                               ZunRegExpState* state) {
    LineEnds ends(text, length, from);
    for (;;) {
        const std::size_t e = ends.next(from);
        ZunRegExpFind rec;
        // On the way in count is the number of records there is room for; afterwards it tells how
        // many matches were found.
        int count = 1;
        const ZunStatus st = zunsRegExpFind_8u(text + from, static_cast<int>(e - from), state, &rec, &count);
        // A failed search is a hit too. The caller looks at the status and decides whether to go
        // on after that line.
        if (st < 0 || count > 0) [[unlikely]] return {from, e, st, true};
        from = e + 1;
        // A line break at the very end starts no further line: in "ab" plus a break, e is 2, from
        // becomes 3, which is the length, and the search is over.
        if (from >= length) return {from, e, zunStsOk, false};
    }
}

// Tries the buffer search first and goes on line by line from wherever that leaves off. from must
// be the start of a line, since both ways treat it as one. start and end are set only when the
// result is true.
bool Grep::nextMatchingLine(const std::uint8_t* text, std::size_t length, std::size_t from, std::size_t& start,
                            std::size_t& end) {
    while (s_.buffer && from < length) {
        // A window that ends at a line end: every match lies inside a
        // line, and the search's hints then work on the window alone.
        // It grows while it holds no match and shrinks to a few times
        // the distance between matches.
        std::size_t stop = length - from > window_ ? from + window_ : length;
        // The window is stretched to the next line break so that no line is cut in two. With from
        // 0, a window of 65536 and the next break at 65600, stop is 65600 and the break itself
        // stays outside.
        if (stop < length) {
            const void* nl = std::memchr(text + stop, '\n', length - stop);
            stop = nl ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(nl) - text) : length;
        }
        ZunRegExpFind rec;
        int count = 1;
        ZunStatus st = zunsRegExpFind_8u(text + from, static_cast<int>(stop - from), s_.buffer, &rec, &count);
        if (st == zunStsMatchLimitExceeded) {
            // The allowance ran out somewhere in the rest: decide line by line there.
            s_.buffer = nullptr;
            break;
        }
        if (st < 0) {
            // Any other error would come back with each window, so the whole search is given up
            // and not just this text.
            fatal_ = true;
            reportStatus("grep", "", zun::toStatus(st));
            error_ = true;
            return false;
        }
        if (count == 0) {
            // The window reached the end of the text and held no match, so there is no line left
            // to give.
            if (stop == length) return false;
            from = stop + 1;
            // Doubling means few calls when matches are rare: 65536 grows to 16777216 after eight
            // empty windows.
            if (window_ < kMaxWindow) window_ *= 2;
            continue;
        }
        const std::size_t at = static_cast<std::size_t>(rec.start - text);
        // An empty match after the last line break starts no line.
        if (at == length && text[length - 1] == '\n') return false;
        // Four times the distance just covered, within the bounds: a match 100 bytes on gives 400,
        // raised to 4096, and one 50000 bytes on gives 200000. A small window keeps the search
        // from looking far ahead when matches are dense.
        window_ = std::clamp<std::size_t>(4 * (at - from), kMinWindow, kMaxWindow);
        const void* nl = std::memchr(text + at, '\n', length - at);
        end = nl ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(nl) - text) : length;
        // The match may begin in the middle of its line, so start walks back to the line's
        // beginning. It need not go below from, which is a line start itself.
        start = at;
        while (start > from && text[start - 1] != '\n') --start;
        return true;
    }
    // Reached when there is no buffer pattern or its match limit ran out; from then still marks
    // the first line not yet decided.
    while (from < length) {
        const LineHit hit = firstLineHit(text, length, from, s_.line);
        if (!hit.found) return false;
        if (hit.status >= 0) {
            start = hit.start;
            end = hit.end;
            return true;
        }
        // A match limit hit is a property of this line; any other error
        // would repeat on every line.
        error_ = true;
        // The line number is counted from the start of the text, which is slow but happens just
        // for a message.
        reportStatus("grep", name_ + ":" + std::to_string(std::count(text, text + hit.start, '\n') + 1),
                     zun::toStatus(hit.status));
        if (hit.status != zunStsMatchLimitExceeded) {
            fatal_ = true;
            return false;
        }
        // The line that hit the limit counts as one without a match, so -v selects it.
        from = hit.end + 1;
    }
    return false;
}

void Grep::color(const char* sgr, const std::string& text) {
    // The first sequence sets the colour and the second resets it. The "[K" after each clears to
    // the end of the line, so that a background colour does not spill over where the terminal
    // wraps or scrolls.
    if (opt_.color) out_ += std::string("\33[") + sgr + "m\33[K" + text + "\33[m\33[K";
    else out_ += text;
}

void Grep::printPrefix(const std::string& name, unsigned long long lineNo, std::size_t offset, char sep) {
    const std::string s(1, sep);
    if (showNames) {
        color(kNameColor, name);
        // The zero byte takes the place of the separator after the name; the number fields below
        // keep theirs.
        if (opt_.nullAfterName) out_ += '\0';
        else color(kSeparatorColor, s);
    }
    if (opt_.lineNumbers) {
        color(kNumberColor, std::to_string(lineNo));
        color(kSeparatorColor, s);
    }
    if (opt_.byteOffset) {
        color(kNumberColor, std::to_string(offset));
        color(kSeparatorColor, s);
    }
}

void Grep::printSeparator() {
    if (opt_.color) color(kSeparatorColor, "--");
    else out_ += "--";
    out_ += '\n';
}

void Grep::printLine(const std::string& name, const std::uint8_t* text, std::size_t start, std::size_t end,
                     unsigned long long lineNo, char sep) {
    const std::string_view line(reinterpret_cast<const char*>(text + start), end - start);
    // sep tells what kind of line this is: ":" for a selected one, "-" for context. Without -v the
    // selected lines hold the matches; with -v the context lines do.
    const bool matchesShown = sep == ':' ? !opt_.invert : opt_.invert;  // GNU colours these
    if (opt_.only) {
        // Context lines give nothing with -o, and neither do the lines selected by -v, which have
        // no match to show. They still count as selected.
        if (sep != ':' || opt_.invert) return;
        zun::Result<std::vector<zun::Match>> all = s_.lineRegex->matchAll(line);
        if (!all.ok()) return;
        for (const zun::Match& m : all.value) {
            if (m.length() == 0) continue;
            // The position is relative to the line, so the line's start is added: a match at 4 in
            // a line that starts at 100 is shown as 104.
            printPrefix(name, lineNo, start + m.position(), sep);
            color(kMatchColor, std::string(m.str()));
            out_ += '\n';
        }
        return;
    }
    printPrefix(name, lineNo, start, sep);
    if (opt_.color && matchesShown) {
        zun::Result<std::vector<zun::Match>> all = s_.lineRegex->matchAll(line);
        // at is the end of the last match copied. The text between matches is added plain and each
        // match in colour, so the line comes out complete and in order.
        std::size_t at = 0;
        if (all.ok())
            for (const zun::Match& m : all.value) {
                if (m.length() == 0) continue;
                out_.append(line.data() + at, m.position() - at);
                color(kMatchColor, std::string(m.str()));
                at = m.position() + m.length();
            }
        // The rest after the last match, or the whole line when matchAll failed or found nothing,
        // as at is then still 0.
        out_.append(line.data() + at, line.size() - at);
    } else {
        out_.append(line.data(), line.size());
    }
    out_ += '\n';
    // Writing once 65536 bytes have gathered saves calls and keeps out_ from growing with the size
    // of the file.
    if (out_.size() >= kChunk) {
        writeOut(out_);
        out_.clear();
    }
}

// Decides for each line whether it is selected and prints it, counts it or stops there. pos moves
// forward line by line, and with -v it may trail behind the match already found. Results go to
// out_, which is empty again when the function returns normally.
void Grep::searchText(const std::string& name, const std::uint8_t* text, std::size_t length) {
    // The searches take int lengths, so a larger text is refused before any cast.
    if (length > static_cast<std::size_t>(INT_MAX)) {
        fail(name + ": input larger than 2 GiB", false);
        return;
    }
    name_ = name;
    // With one of these options no line is printed, just a name, a number or nothing.
    const bool listing = opt_.quiet || opt_.filesWith || opt_.filesWithout || opt_.count;
    // Whether the text is binary changes only what is printed, and whether
    // a file is searched at all with --binary-files=without-match.
    const bool binary = opt_.binary != BinaryFiles::Text && (!listing || opt_.binary == BinaryFiles::WithoutMatch) &&
                        std::memchr(text, 0, length) != nullptr;
    // A binary file that never matches still has its count and its listing.
    const bool skipped = binary && opt_.binary == BinaryFiles::WithoutMatch;
    // A binary text is searched like any other, but its first selected line gives a message in
    // place of the lines.
    const bool printing = !listing && !binary;
    const bool context = printing && opt_.contextGiven;

    unsigned long long selected = 0;
    // Line numbers: the number of the line that starts at numberedAt.
    std::size_t numberedAt = 0;
    unsigned long long numberedLine = 1;
    // Counts just the line breaks between the last position asked for and this one, so numbering a
    // whole file passes over it about once. Before-context may ask for a position further back,
    // and the breaks in between are then taken off again. Without -n nothing is counted.
    auto lineNumberOf = [&](std::size_t pos) {
        if (!opt_.lineNumbers) return 0ull;
        if (pos >= numberedAt) numberedLine += static_cast<unsigned long long>(std::count(text + numberedAt, text + pos, '\n'));
        else numberedLine -= static_cast<unsigned long long>(std::count(text + pos, text + numberedAt, '\n'));
        numberedAt = pos;
        return numberedLine;
    };
    auto lineEnd = [&](std::size_t pos) {
        const void* nl = std::memchr(text + pos, '\n', length - pos);
        return nl ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(nl) - text) : length;
    };

    std::size_t pos = 0;          // start of the next line not yet decided
    // Kept apart from pos, because lines that were passed over without being printed move pos but
    // not this.
    std::size_t printedEnd = 0;   // where the last printed line ended (its next line's start)
    bool printedHere = false;
    // How many lines of after-context the last selected line still has coming.
    long long afterLeft = 0;
    std::size_t matchStart = 0, matchEnd = 0;
    // haveMatch keeps a matching line that has been found but not yet used. With -v it may lie far
    // ahead, and the lines before it are selected without a new search. noMoreMatches stops
    // further searches once one has come back empty.
    bool haveMatch = false, noMoreMatches = false;
    // No -m becomes the largest value, so the loop needs a single comparison.
    const unsigned long long limit = opt_.maxCount < 0 ? ~0ull : static_cast<unsigned long long>(opt_.maxCount);

    auto printContextUpTo = [&](std::size_t stop) {
        // After-context lines from pos up to stop.
        while (afterLeft > 0 && pos < stop) {
            const std::size_t e = lineEnd(pos);
            printLine(name, text, pos, e, lineNumberOf(pos), '-');
            printedEnd = e + 1;
            pos = e + 1;
            --afterLeft;
        }
    };

    // A skipped binary file does not enter the loop, so selected stays 0 and -c and -L below
    // report it that way.
    while (!skipped && pos < length && selected < limit && !stop_ && !fatal_) {
        if (!haveMatch && !noMoreMatches) {
            haveMatch = nextMatchingLine(text, length, pos, matchStart, matchEnd);
            if (!haveMatch) noMoreMatches = true;
            // With -v a search without result would otherwise select the rest of the lines, which
            // is wrong after an error.
            if (fatal_) break;
        }
        std::size_t lineStart, lineStop;
        if (!opt_.invert) {
            if (!haveMatch) break;
            lineStart = matchStart;
            lineStop = matchEnd;
            // The match is used up, so the next round searches again from pos, which by then is
            // past this line.
            haveMatch = false;
        } else {
            // With -v, if the next matching line starts at 20 and pos is 0, the lines from 0 on
            // are selected one by one until pos reaches 20 and this test holds.
            if (haveMatch && matchStart == pos) {
                // A matching line: not selected.
                haveMatch = false;
                const std::size_t e = matchEnd;
                // With -v a matching line can still be shown as context after a selected one, and
                // it uses up one line of the allowance.
                if (context && afterLeft > 0) {
                    printLine(name, text, pos, e, lineNumberOf(pos), '-');
                    printedEnd = e + 1;
                    --afterLeft;
                }
                pos = e + 1;
                continue;
            }
            lineStart = pos;
            lineStop = lineEnd(pos);
        }
        ++selected;
        anySelected_ = true;
        if (opt_.quiet) {
            // Ends this loop and, through stopped(), the folder walk and the operands that remain.
            stop_ = true;
            break;
        }
        if (listing) {
            pos = lineStop + 1;
            // One selected line settles both -l and -L; -c has to go on to the end.
            if (opt_.filesWith || opt_.filesWithout) break;
            continue;
        }
        if (binary) {
            // Earlier output is written and flushed first, as the message goes to standard error
            // and could otherwise overtake it.
            writeOut(out_);
            out_.clear();
            outputFailed();  // flushes, keeping the order of output and message
            std::fprintf(stderr, "zunch: grep: %s: binary file matches\n", name.c_str());
            break;
        }
        if (context) {
            // The after-context of the line selected before is printed first, so lines stay in
            // order and printedEnd is up to date for the floor below.
            printContextUpTo(lineStart);
            // Before-context: up to B lines before the selected line, not
            // reaching back into what is printed.
            const std::size_t floor = printedHere ? printedEnd : 0;
            std::size_t from = lineStart;
            for (long long k = 0; k < opt_.before && from > floor; ++k) {
                // One step back per line: with breaks at 1 and 3 and from 4, b starts at 3 and
                // walks down to 2, just after the break at 1, so from becomes 2.
                std::size_t b = from - 1;  // the line break ending the line before
                while (b > floor && text[b - 1] != '\n') --b;
                from = b;
            }
            // A separator stands where lines were left out: when this group starts beyond the last
            // printed line, or when it is the first of this text and an earlier text printed
            // something. Groups that touch run together without one.
            if (printedGroup_ && (!printedHere || from > printedEnd)) printSeparator();
            for (std::size_t at = from; at < lineStart;) {
                const std::size_t e = lineEnd(at);
                printLine(name, text, at, e, lineNumberOf(at), '-');
                at = e + 1;
            }
            printedGroup_ = printedHere = true;
        }
        printLine(name, text, lineStart, lineStop, lineNumberOf(lineStart), ':');
        printedEnd = lineStop + 1;
        pos = lineStop + 1;
        // Each selected line starts the allowance afresh, so context after close matches overlaps
        // and does not add up.
        afterLeft = opt_.after;
    }
    // After the last selected line its context is still due. When -m ended the loop, lines in it
    // that match as well are printed with "-" and are not counted.
    if (context && !fatal_) printContextUpTo(length);

    if (opt_.count) {
        if (showNames) {
            color(kNameColor, name);
            if (opt_.nullAfterName) out_ += '\0';
            else color(kSeparatorColor, ":");
        }
        out_ += std::to_string(selected) + "\n";
    }
    // runGrep lets just one of -l and -L be set, so the order of the tests does not matter. -L
    // lists a text with nothing selected.
    const bool listed = opt_.filesWith ? selected > 0 : opt_.filesWithout ? selected == 0 : false;
    if (listed && !opt_.quiet) {
        color(kNameColor, name);
        out_ += opt_.nullAfterName ? '\0' : '\n';
    }
    // Each text ends with a write, so its lines are handed over before the next input is opened.
    writeOut(out_);
    out_.clear();
}

bool matchesGlob(const std::vector<std::string>& globs, const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    for (const std::string& g : globs)
        if (globMatch(g.c_str(), base.c_str()) || globMatch(g.c_str(), path.c_str())) return true;
    return false;
}

bool Grep::excludedFile(const std::string& path) const {
    // With --include a file must match one of its patterns, and --exclude can still drop it
    // afterwards.
    if (!opt_.includes.empty() && !matchesGlob(opt_.includes, path)) return true;
    return matchesGlob(opt_.excludes, path);
}

bool Grep::excludedDir(const std::string& path) const { return matchesGlob(opt_.excludeDirs, path); }

void Grep::searchDirectory(const std::string& path, const std::string& shown) {
    DIR* dir = opendir(path.c_str());
    if (!dir) {
        fail(shown + ": " + std::strerror(errno), true);
        return;
    }
    // The names are collected and the folder is closed before any of them is searched, so a deep
    // tree does not hold a descriptor for each level.
    std::vector<std::pair<std::string, Entry>> entries;
    while (dirent* e = readdir(dir))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            entries.emplace_back(e->d_name, entryOf(e));
    closedir(dir);
    for (const auto& [n, type] : entries) {
        // Checked before each entry, so that -q or a fatal error unwinds through all the open
        // folders.
        if (stop_ || fatal_) return;
        // Under the folder implied by -r without operands the names come out bare, "a.c" and not
        // "./a.c". A slash is added unless the path ends with one, so "src/" gives "src/a.c".
        const std::string child = path == "." && shown.empty() ? n : path + (path.back() == '/' ? "" : "/") + n;
        searchPath(child, child, false, type);
    }
}

// Handles one operand or one folder entry, and calls searchDirectory, which calls back here for
// what the folder holds. path is what gets opened and shown is what gets printed; the two differ
// for the implied folder, where shown is empty.
void Grep::searchPath(const std::string& path, const std::string& shown, bool commandLine, Entry type) {
    // "-" means standard input just as an operand. It is not owned by the Input, so there is
    // nothing to close.
    if (path == "-" && commandLine) {
        Input in;
        if (!openInput("grep", path, in)) return;
        std::string text;
        if (readAll("grep", in, text))
            searchText("(standard input)", reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        else error_ = true;
        return;
    }
    // Links named on the command line are followed even with plain -r; those met inside folders
    // need -R.
    const bool follow = commandLine || opt_.dereference;
    // The type given by the folder saves this call for plain files and folders. A link that is to
    // be followed is asked about again, because what counts is the type of its target.
    if (type == Entry::Unknown || (type == Entry::Link && follow)) {
        struct stat info;
        if (statEntry(path, follow, &info) != 0) {
            fail(shown + ": " + std::strerror(errno), true);
            return;
        }
        type = entryOf(info);
    }
    if (type == Entry::Link) return;  // not followed with -r
    if (type == Entry::Folder) {
        if (!opt_.recursive) {
            fail(shown + ": Is a directory", true);
            // Still a named input that gave no lines: -c counts 0 for it and
            // -L lists it, as GNU grep does.
            static const std::uint8_t noBytes = 0;
            searchText(shown, &noBytes, 0);
            return;
        }
        // The exclusion does not apply to "." as an operand, or a pattern such as "*" would leave
        // nothing to search.
        if (excludedDir(path) && !(commandLine && path == ".")) return;
#if defined(_WIN32)
        // No links are followed there, and st_ino tells folders apart nowhere.
        searchDirectory(path, commandLine && path == "." && shown.empty() ? "" : shown);
#else
        struct stat info;
        if (statEntry(path, follow, &info) != 0) {
            fail(shown + ": " + std::strerror(errno), true);
            return;
        }
        // Device and inode together identify a folder, whatever path led to it.
        const std::pair<dev_t, ino_t> id(info.st_dev, info.st_ino);
        if (std::find(openFolders_.begin(), openFolders_.end(), id) != openFolders_.end()) {
            // Not an error: the folder's files are searched once already.
            reportError("grep", shown + ": warning: recursive directory loop");
            return;
        }
        openFolders_.push_back(id);
        searchDirectory(path, commandLine && path == "." && shown.empty() ? "" : shown);
        // Taken off again on the way out, so just the folders above the current one count. The
        // same folder reached twice side by side is searched twice and is no loop.
        openFolders_.pop_back();
#endif
        return;
    }
    if (excludedFile(path)) return;
    // A device or pipe named by the user is still read, but one met in a folder could block the
    // run or have no end.
    if (!commandLine && type != Entry::File) return;  // devices and pipes met while recursing
    const int fd = open(path.c_str(), O_RDONLY | O_BINARY);
    if (fd < 0) {
        fail(shown + ": " + std::strerror(errno), true);
        return;
    }
#if !defined(_WIN32)
    struct stat info;
    // The open descriptor is asked, so the size belongs to the file that will be mapped. Sizes
    // above INT_MAX go to the read loop below, and so does a file whose mapping fails.
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= kMapFrom && info.st_size <= INT_MAX) {
        // A large file is searched where it lies.
        void* map = mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (map != MAP_FAILED) {
            // A mapping stays valid after its descriptor is closed.
            close(fd);
            searchText(shown, static_cast<const std::uint8_t*>(map), static_cast<std::size_t>(info.st_size));
            // Nothing points into the mapping any more, as searchText has copied what it prints.
            munmap(map, static_cast<std::size_t>(info.st_size));
            return;
        }
    }
#endif
    // Smaller files (and pipes) are read into one buffer kept for all files.
    std::size_t used = 0;
    for (;;) {
        // Keeps room for at least 65536 bytes per read. The first round makes the empty buffer
        // 65536 bytes, and later ones double it, so large pipes do not cause a copy at each step.
        // Bytes of an earlier file may remain beyond used.
        if (file_.size() - used < kChunk) file_.resize(file_.size() + std::max(file_.size(), kChunk));
        // At most 1073741824 bytes are asked for at a time, which fits the unsigned cast.
        const std::size_t room = std::min<std::size_t>(file_.size() - used, 1u << 30);
        const auto got = read(fd, file_.data() + used, static_cast<unsigned>(room));
        if (got < 0) {
            // A signal interrupted the read before any data came, so it is tried again.
            if (errno == EINTR) continue;
            fail(shown + ": " + std::strerror(errno), true);
            close(fd);
            return;
        }
        if (got == 0) break;
        used += static_cast<std::size_t>(got);
    }
    close(fd);
    searchText(shown, file_.data(), used);
}

bool readPatternFile(const std::string& path, std::vector<std::string>& patterns) {
    Input in;
    if (!openInput("grep", path, in)) return false;
    std::string text;
    const bool ok = readAll("grep", in, text);
    closeInput(in);
    if (!ok) return false;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t nl = text.find('\n', at);
        // A last line without a break counts too, while a break at the end adds nothing: "a",
        // break, "b", break gives two patterns. An empty file gives none.
        if (nl == std::string::npos) nl = text.size();
        patterns.push_back(text.substr(at, nl - at));
        at = nl + 1;
    }
    return true;
}

void addPatterns(const std::string& arg, std::vector<std::string>& patterns) {
    // A pattern with line breaks is one pattern per line.
    std::size_t at = 0;
    // Unlike in a pattern file, a break at the end does add an empty pattern, and an empty
    // argument is one empty pattern.
    for (;;) {
        std::size_t nl = arg.find('\n', at);
        patterns.push_back(arg.substr(at, nl == std::string::npos ? std::string::npos : nl - at));
        if (nl == std::string::npos) break;
        at = nl + 1;
    }
}

bool parseContext(OptionParser& args, long long& value) { return args.number(0, INT_MAX, value); }

}  // namespace

// Works in stages: read the options, settle those that depend on each other, join and compile the
// patterns, then search the operands. Errors in options or patterns return 2 before any operand is
// opened.
int runGrep(int argc, char** argv) {
    GrepOptions opt;
    std::vector<std::string> operands;
    OptionParser args("grep", argc, argv);
    std::string value;
    std::string colorWhen;
    // -C (or -NUM) sets the sides that no -A or -B sets, in any order.
    long long bothSides = -1;
    bool afterGiven = false, beforeGiven = false;
    while (args.next()) {
        if (args.isOperand()) {
            operands.push_back(args.operand());
        } else if (args.is("--help")) {
            return printHelp(kGrepUsage);
        } else if (args.is('e', "--regexp")) {
            if (!args.text(value)) return 2;
            addPatterns(value, opt.patterns);
            opt.patternGiven = true;
        } else if (args.is('f', "--file")) {
            if (!args.text(value)) return 2;
            if (!readPatternFile(value, opt.patterns)) return 2;
            opt.patternGiven = true;
        } else if (args.is('F', "--fixed-strings")) {
            opt.pattern.fixed = true;
        } else if (args.is('i', "--ignore-case")) {
            opt.compileOptions += 'i';
        } else if (args.is('w', "--word-regexp")) {
            opt.pattern.word = true;
        } else if (args.is('x', "--line-regexp")) {
            opt.pattern.line = true;
        } else if (args.is("--multiline")) {
            opt.compileOptions += 'm';
        } else if (args.is("--dot-all")) {
            opt.compileOptions += 's';
        } else if (args.is("--extended")) {
            opt.compileOptions += 'x';
            // Recorded twice, since walkPattern must know how to read the pattern as well as the
            // compiler.
            opt.pattern.extended = true;
        } else if (args.is("--bytes")) {
            opt.bytes = true;
        } else if (args.is("--match-limit")) {
            if (!args.number(0, INT_MAX, opt.matchLimit)) return 2;
        } else if (args.is("--line-by-line")) {
            opt.lineByLine = true;
        } else if (args.is('v', "--invert-match")) {
            opt.invert = true;
        } else if (args.is('m', "--max-count")) {
            if (!args.number(0, LLONG_MAX, opt.maxCount)) return 2;
        } else if (args.is('c', "--count")) {
            opt.count = true;
        } else if (args.is('l', "--files-with-matches")) {
            // -l and -L exclude each other, and the later one wins.
            opt.filesWith = true;
            opt.filesWithout = false;
        } else if (args.is('L', "--files-without-match")) {
            opt.filesWithout = true;
            opt.filesWith = false;
        } else if (args.is('q', "--quiet") || args.is("--silent")) {
            opt.quiet = true;
        } else if (args.is('o', "--only-matching")) {
            opt.only = true;
        } else if (args.is('n', "--line-number")) {
            opt.lineNumbers = true;
        } else if (args.is('b', "--byte-offset")) {
            opt.byteOffset = true;
        } else if (args.is('H', "--with-filename")) {
            opt.withName = 1;
        } else if (args.is('h', "--no-filename")) {
            opt.withName = 0;
        } else if (args.is('Z', "--null")) {
            opt.nullAfterName = true;
        } else if (args.is('A', "--after-context")) {
            if (!parseContext(args, opt.after)) return 2;
            afterGiven = true;
        } else if (args.is('B', "--before-context")) {
            if (!parseContext(args, opt.before)) return 2;
            beforeGiven = true;
        } else if (args.is('C', "--context")) {
            if (!parseContext(args, bothSides)) return 2;
        } else if (args.digits(value)) {
            if (!parseNumber(value.c_str(), 0, INT_MAX, bothSides)) {
                reportError("grep", "-" + value + ": context too large");
                return 2;
            }
        } else if (args.is("--color") || args.is("--colour")) {
            if (!args.optionalValue(colorWhen)) colorWhen = "auto";
        } else if (args.is('r', "--recursive")) {
            opt.recursive = true;
        } else if (args.is('R', "--dereference-recursive")) {
            opt.recursive = opt.dereference = true;
        } else if (args.is("--include")) {
            if (!args.text(value)) return 2;
            opt.includes.push_back(value);
        } else if (args.is("--exclude")) {
            if (!args.text(value)) return 2;
            opt.excludes.push_back(value);
        } else if (args.is("--exclude-dir")) {
            if (!args.text(value)) return 2;
            opt.excludeDirs.push_back(value);
        } else if (args.is('a', "--text")) {
            opt.binary = BinaryFiles::Text;
        } else if (args.is('I', nullptr)) {
            opt.binary = BinaryFiles::WithoutMatch;
        } else if (args.is("--binary-files")) {
            if (!args.text(value)) return 2;
            if (value == "binary") opt.binary = BinaryFiles::Binary;
            else if (value == "text") opt.binary = BinaryFiles::Text;
            else if (value == "without-match") opt.binary = BinaryFiles::WithoutMatch;
            else {
                reportError("grep", "--binary-files takes binary, text or without-match, not \"" + value + "\"");
                return 2;
            }
        } else if (args.is('s', "--no-messages")) {
            opt.noMessages = true;
        } else {
            args.unknown(kGrepUsage);
            return 2;
        }
    }
    if (args.failed()) return 2;
    // Done after all options are read so that their order does not matter: "-A 1 -C 3" and "-C 3
    // -A 1" both give 1 line after and 3 before.
    if (!afterGiven && bothSides >= 0) opt.after = bothSides;
    if (!beforeGiven && bothSides >= 0) opt.before = bothSides;
    opt.contextGiven = afterGiven || beforeGiven || bothSides >= 0;
    // Names (or silence) take the place of counts.
    if (opt.quiet || opt.filesWith || opt.filesWithout) opt.count = false;
    if (!colorWhen.empty()) {
        if (colorWhen == "always" || colorWhen == "yes" || colorWhen == "force") opt.color = true;
        else if (colorWhen == "never" || colorWhen == "no" || colorWhen == "none") opt.color = false;
        else if (colorWhen == "auto" || colorWhen == "tty" || colorWhen == "if-tty") {
            const char* term = std::getenv("TERM");
            // auto colours just for a terminal that can show it, so output sent to a file or a
            // pipe stays plain.
            opt.color = isatty(fileno(stdout)) && term && std::strcmp(term, "dumb") != 0;
        } else {
            reportError("grep", "--color takes never, always or auto, not \"" + colorWhen + "\"");
            return 2;
        }
    }
    if (!opt.patternGiven) {
        if (operands.empty()) {
            reportError("grep", "missing PATTERN");
            std::fputs(kGrepUsage, stderr);
            return 2;
        }
        // Without -e or -f the first operand is the pattern, and it may hold several lines as
        // well.
        addPatterns(operands[0], opt.patterns);
        operands.erase(operands.begin());
    }
    // This comes before the patterns are compiled, so a faulty one is not reported with "-m 0".
    if (opt.maxCount == 0) return 1;  // nothing is read

    std::vector<std::size_t> starts;
    // All patterns become one. starts tells where each of them begins in it, which the error
    // report below needs.
    const std::string pattern = grepPattern(opt.patterns, opt.pattern, &starts);
    zun::Regex lineRegex(pattern, opt.compileOptions);
    // Looked for just with several patterns that are not literal text, as a single one has no
    // neighbour whose groups it could reach.
    bool backRefs = false;
    if (opt.patterns.size() > 1 && !opt.pattern.fixed)
        for (const std::string& p : opt.patterns)
            if (!backRefs) backRefs = walkPattern(p, opt.pattern.extended, 0, 0, 0, nullptr).backRefs;
    // A reference to a group a pattern lacks may name another pattern's
    // group once they are joined: each must compile on its own.
    if (!lineRegex.ok() || backRefs) {
        // Report against the pattern as the user wrote it where one alone fails.
        for (const std::string& p : opt.patterns) {
            // Of the pattern settings just fixed is carried over, without -w and -x, so the offset
            // of an error refers to the text shown to the user.
            const std::string one = grepPattern({p}, GrepPatternOptions{opt.pattern.fixed, false, false, false});
            zun::Regex alone(one, opt.compileOptions);
            if (!alone.ok()) {
                reportPatternError("grep", "pattern", one, alone.status(), alone.errorOffset());
                return 2;
            }
        }
    }
    if (!lineRegex.ok()) {
        // Only the whole fails (too many groups, say): name the pattern the
        // offset falls in, at an offset of its own text.
        const std::size_t at = static_cast<std::size_t>(std::max(0, lineRegex.errorOffset()));
        std::size_t k = 0;
        while (k + 1 < starts.size() && starts[k + 1] <= at) ++k;
        const std::string one = grepPattern({opt.patterns[k]}, GrepPatternOptions{opt.pattern.fixed, false, false, false});
        const std::size_t offset = at < starts[k] ? 0 : std::min(at - starts[k], one.size());
        reportPatternError("grep", "pattern", one, lineRegex.status(), static_cast<int>(offset));
        return 2;
    }
    // Whole buffers are searched with "^" and "$" at every line.
    bool safe = !opt.lineByLine && opt.compileOptions.find_first_of("sx") == std::string::npos;
    for (const std::string& p : opt.patterns)
        if (safe) safe = lineSafe(opt.pattern.fixed ? grepPattern({p}, GrepPatternOptions{true, false, false, false}) : p);
    zun::Regex bufferRegex;
    if (safe) bufferRegex.compile(pattern, opt.compileOptions + "m");
    // Both get the same limit and format, so that the two ways of searching agree on the lines.
    // One that did not compile is left out.
    for (zun::Regex* re : {&lineRegex, &bufferRegex}) {
        if (!re->ok()) continue;
        zun::Status s = zun::Status::Ok;
        if (opt.matchLimit >= 0) s = re->setMatchLimit(static_cast<int>(opt.matchLimit));
        if (!zun::isError(s) && opt.bytes) s = re->setFormat(zun::SubjectFormat::Bytes);
        if (zun::isError(s)) {
            reportStatus("grep", "", s);
            return 2;
        }
    }
    Searcher searcher;
    searcher.line = lineRegex.native();
    // Null makes nextMatchingLine search each line on its own, so a buffer pattern that fails to
    // compile costs speed and is no error.
    searcher.buffer = bufferRegex.ok() ? bufferRegex.native() : nullptr;
    searcher.lineRegex = &lineRegex;

    bool implicitDot = false;
    if (operands.empty()) {
        if (opt.recursive) {
            operands.push_back(".");
            implicitDot = true;
        } else {
            operands.push_back("-");
        }
    }
    Grep g(opt, searcher);
    // -H and -h decide outright. Otherwise names appear with more than one operand or with a
    // recursive search, even if that meets a single file.
    g.showNames = opt.withName >= 0 ? opt.withName == 1 : (operands.size() > 1 || opt.recursive);
    for (const std::string& path : operands) {
        if (g.stopped()) break;
        g.searchPath(path, implicitDot ? std::string() : path, true);
    }
    // A failed output comes first, as it gives 2 even with -q.
    if (outputFailed()) return 2;
    // With -q a selected line outweighs errors met on the way; without it the error wins.
    if (opt.quiet && g.anySelected()) return 0;
    return g.error() ? 2 : g.anySelected() ? 0 : 1;
}

}  // namespace cli
