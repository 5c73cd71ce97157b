// zunch: a command-line front end over the library's exports.
#include "common.h"

#include <cstring>

namespace {

// Chooses a subcommand from the first argument and returns its result as the exit status. Help and
// version requests are answered here, and other names are looked up in a table of handlers. A
// missing or unknown command puts the usage text on standard error and gives status 2, whereas
// requested help goes through printHelp.
const char kUsage[] =
    "usage: zunch COMMAND [ARGS...]\n"
    "Commands:\n"
    "  grep     print the lines that match a regular expression\n"
    "  replace  replace matches of a regular expression by a format\n"
    "  convert  convert text between UTF-8 and UTF-16\n"
    "  hash     shift-XOR, MSCS or SJ2 hash of files or of a text\n"
    "  find     offsets of a literal text in a file\n"
    "  version  print the library's version record\n"
    "Run \"zunch COMMAND --help\" for the options of a command; \"man zunch\" for the details.\n";

int printVersion() {
    const ZunLibVersion& v = zun::version();
    // The record's build date is a fixed text, not when this was built.
    std::printf("%s %s\n", v.name, v.version);
    // The casts matter because printf does not convert its arguments: each must already have the
    // type its format names.
    std::printf("version %d.%d.%d, build 0x%08x, target %s\n", static_cast<int>(v.major),
                static_cast<int>(v.minor), static_cast<int>(v.majorBuild), static_cast<unsigned>(v.build),
                v.targetCpu);
    // Checked after both lines, so a failed write changes the exit status.
    return cli::outputFailed() ? 2 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Comes first so that the mode is set before anything is read or written.
    cli::setBinaryStdio();
    if (argc < 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const char* cmd = argv[1];
    if (std::strcmp(cmd, "--help") == 0 || std::strcmp(cmd, "-h") == 0 || std::strcmp(cmd, "help") == 0) {
        return cli::printHelp(kUsage);
    }
    if (std::strcmp(cmd, "version") == 0 || std::strcmp(cmd, "--version") == 0) {
        if (argc > 2 && std::strcmp(argv[2], "--help") == 0) {
            return cli::printHelp("usage: zunch version\nPrints the library's version record.\n");
        }
        return printVersion();
    }
    struct Command {
        const char* name;
        int (*run)(int, char**);
    };
    static const Command commands[] = {{"grep", cli::runGrep},     {"replace", cli::runReplace},
                                       {"convert", cli::runConvert}, {"hash", cli::runHash},
                                       {"find", cli::runFind}};
    // The handler sees the command name as its argv[0]: "zunch hash -s x" arrives with argc 3 and
    // "hash" in front.
    for (const Command& c : commands)
        if (std::strcmp(cmd, c.name) == 0) return c.run(argc - 1, argv + 1);
    std::fprintf(stderr, "zunch: unknown command \"%s\"\n", cmd);
    std::fputs(kUsage, stderr);
    return 2;
}
