// zunch find: every occurrence of a literal text, with its offset and line.
#include "common.h"
#include "options.h"

#include <climits>
#include <cstring>

namespace cli {

namespace {
const char kFindUsage[] =
    "usage: zunch find TEXT [FILE...]\n"
    "Prints FILE:OFFSET: LINE for every occurrence of TEXT in each FILE (standard input,\n"
    "named \"-\", when none is given).\n"
    "Exit status: 0 found, 1 not found, 2 an error occurred.\n";

// false after an error (reported); found counts the occurrences.
bool findIn(const std::string& needleText, Input& in, long long& found) {
    std::string text;
    if (!readAll("find", in, text)) return false;
    // The library search takes int lengths, so this test has to come before the casts below.
    if (text.size() > static_cast<std::size_t>(INT_MAX)) {
        reportError("find", in.name + ": input larger than 2 GiB");
        return false;
    }
    const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto* needle = reinterpret_cast<const std::uint8_t*>(needleText.data());
    const int len = static_cast<int>(text.size()), needleLen = static_cast<int>(needleText.size());
    int pos = 0;
    // pos grows by at least 1 with each match, so the loop ends. A pos equal to len is still
    // searched, with 0 bytes left.
    while (pos <= len) {
        int index = -1;
        ZunStatus st = zunsFind_8u(data + pos, len - pos, needle, needleLen, &index);
        if (st < 0) {
            reportStatus("find", in.name, zun::toStatus(st));
            return false;
        }
        if (index < 0) break;
        // index counts from pos: with pos 5 and index 3 the match is at 8 in the text. From there
        // the line is widened to the breaks on both sides, so a line with two matches is printed
        // twice, with different offsets.
        int at = pos + index, lineStart = at, lineEnd = at;
        while (lineStart > 0 && data[lineStart - 1] != '\n') --lineStart;
        while (lineEnd < len && data[lineEnd] != '\n') ++lineEnd;
        writeOut(in.name + ":" + std::to_string(at) + ": " +
                 text.substr(static_cast<std::size_t>(lineStart), static_cast<std::size_t>(lineEnd - lineStart)) +
                 "\n");
        ++found;
        // One byte on and not past the match, so overlapping occurrences count: "aa" in "aaa" is
        // found at 0 and at 1.
        pos = at + 1;
    }
    return true;
}
}  // namespace

int runFind(int argc, char** argv) {
    std::vector<std::string> operands;
    OptionParser args("find", argc, argv);
    while (args.next()) {
        if (args.isOperand()) {
            operands.push_back(args.operand());
        } else if (args.is("--help")) {
            return printHelp(kFindUsage);
        } else {
            args.unknown(kFindUsage);
            return 2;
        }
    }
    if (args.failed()) return 2;
    if (operands.empty()) {
        reportError("find", "missing TEXT");
        std::fputs(kFindUsage, stderr);
        return 2;
    }
    // The text is copied before its operand is removed; what stays in operands is the list of
    // files.
    const std::string needle = operands[0];
    operands.erase(operands.begin());
    if (operands.empty()) operands.push_back("-");
    long long found = 0;
    bool error = false;
    for (const std::string& path : operands) {
        Input in;
        if (!openInput("find", path, in)) {
            error = true;
            continue;
        }
        if (!findIn(needle, in, found)) error = true;
        closeInput(in);
    }
    if (outputFailed()) return 2;
    // An error outranks a match: the status is 2 even when another input held the text.
    return error ? 2 : found ? 0 : 1;
}

}  // namespace cli
