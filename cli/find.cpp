// zunch find: every occurrence of a literal text, with its offset and line.
#include "common.h"

#include <climits>
#include <cstring>

namespace cli {

namespace {
const char kFindUsage[] =
    "usage: zunch find FILE TEXT\n"
    "Prints FILE:OFFSET: LINE for every occurrence of TEXT in FILE (\"-\": standard input).\n"
    "Exit status: 0 found, 1 not found, 2 an error occurred.\n";
}

int runFind(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kFindUsage, stdout);
        return 0;
    }
    if (argc != 3) {
        std::fputs(kFindUsage, stderr);
        return 2;
    }
    Input in;
    std::string text;
    if (!openInput("find", argv[1], in)) return 2;
    bool read = readAll("find", in, text);
    closeInput(in);
    if (!read) return 2;
    if (text.size() > static_cast<std::size_t>(INT_MAX)) {
        reportError("find", in.name + ": input larger than 2 GiB");
        return 2;
    }
    const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto* needle = reinterpret_cast<const std::uint8_t*>(argv[2]);
    const int len = static_cast<int>(text.size()), needleLen = static_cast<int>(std::strlen(argv[2]));
    int pos = 0, found = 0;
    while (pos <= len) {
        int index = -1;
        ZunStatus st = zunsFind_8u(data + pos, len - pos, needle, needleLen, &index);
        if (st < 0) {
            reportStatus("find", in.name, zun::toStatus(st));
            return 2;
        }
        if (index < 0) break;
        int at = pos + index, lineStart = at, lineEnd = at;
        while (lineStart > 0 && data[lineStart - 1] != '\n') --lineStart;
        while (lineEnd < len && data[lineEnd] != '\n') ++lineEnd;
        std::string out = in.name + ":" + std::to_string(at) + ": " +
                          text.substr(static_cast<std::size_t>(lineStart), static_cast<std::size_t>(lineEnd - lineStart)) +
                          "\n";
        writeOut(out);
        ++found;
        pos = at + 1;
    }
    if (outputFailed()) return 2;
    return found ? 0 : 1;
}

}  // namespace cli
