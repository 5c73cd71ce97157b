// zunch convert: text between UTF-8 and UTF-16 (either byte order), streamed
// in fixed-size chunks.
#include "common.h"
#include "utf_stream.h"

#include <cstring>
#include <memory>

namespace cli {

namespace {

const char kConvertUsage[] =
    "usage: zunch convert --to utf8|utf16le|utf16be [--from utf8|utf16le|utf16be] [--bom]\n"
    "                     [--chunk-size N] [FILE]\n"
    "Converts FILE (standard input when none is given) to standard output, by the library's\n"
    "lenient rules: malformed input never fails, every byte or unit is carried through.\n"
    "  --from ENC        encoding of the input (default utf8); a byte-order mark in it is\n"
    "                    converted like any other character\n"
    "  --to ENC          encoding of the output\n"
    "  --bom             start the output with a byte-order mark\n"
    "  --chunk-size N    bytes read at a time, and size of the conversion buffers (default 65536)\n"
    "Exit status: 0 success, 2 an error occurred (including input that ends inside a UTF-16 unit).\n";

enum class Encoding { Utf8, Utf16le, Utf16be };

bool parseEncoding(const char* text, Encoding& e) {
    if (std::strcmp(text, "utf8") == 0 || std::strcmp(text, "utf-8") == 0) e = Encoding::Utf8;
    else if (std::strcmp(text, "utf16le") == 0 || std::strcmp(text, "utf-16le") == 0) e = Encoding::Utf16le;
    else if (std::strcmp(text, "utf16be") == 0 || std::strcmp(text, "utf-16be") == 0) e = Encoding::Utf16be;
    else return false;
    return true;
}

bool writeUnits(const std::uint16_t* p, std::size_t n) {
    // The converters already put the units in the requested byte order.
    return writeOut(p, n * sizeof(std::uint16_t));
}

}  // namespace

int runConvert(int argc, char** argv) {
    bool haveTo = false, bom = false;
    Encoding from = Encoding::Utf8, to = Encoding::Utf8;
    long long chunk = static_cast<long long>(kChunk);
    std::vector<std::string> operands;
    bool optionsDone = false;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (optionsDone || a[0] != '-' || std::strcmp(a, "-") == 0) {
            operands.push_back(a);
        } else if (std::strcmp(a, "--") == 0) {
            optionsDone = true;
        } else if (std::strcmp(a, "--help") == 0) {
            std::fputs(kConvertUsage, stdout);
            return 0;
        } else if (std::strcmp(a, "--to") == 0 || std::strcmp(a, "--from") == 0) {
            bool isTo = a[2] == 't';
            if (i + 1 >= argc || !parseEncoding(argv[i + 1], isTo ? to : from)) {
                reportError("convert", std::string(a) + " needs utf8, utf16le or utf16be");
                return 2;
            }
            haveTo |= isTo;
            ++i;
        } else if (std::strcmp(a, "--bom") == 0) {
            bom = true;
        } else if (std::strcmp(a, "--chunk-size") == 0) {
            if (i + 1 >= argc || !parseNumber(argv[i + 1], 1, 1 << 30, chunk)) {
                reportError("convert", "--chunk-size needs a number from 1 to 1073741824");
                return 2;
            }
            ++i;
        } else {
            reportError("convert", std::string("unknown option ") + a);
            std::fputs(kConvertUsage, stderr);
            return 2;
        }
    }
    if (!haveTo) {
        reportError("convert", "missing --to");
        std::fputs(kConvertUsage, stderr);
        return 2;
    }
    if (operands.size() > 1) {
        reportError("convert", "at most one FILE");
        return 2;
    }
    Input in;
    if (!openInput("convert", operands.empty() ? "-" : operands[0], in)) return 2;

    const std::size_t size = static_cast<std::size_t>(chunk);
    if (bom) {
        static const std::uint8_t utf8Bom[] = {0xEF, 0xBB, 0xBF}, leBom[] = {0xFF, 0xFE}, beBom[] = {0xFE, 0xFF};
        if (to == Encoding::Utf8) writeOut(utf8Bom, 3);
        else writeOut(to == Encoding::Utf16le ? leBom : beBom, 2);
    }

    // Every path goes through the library: UTF-8 input is decoded to UTF-16
    // (in the output's byte order, or as an intermediate for UTF-8 output);
    // UTF-16 input is decoded to UTF-8 (the output, or the intermediate).
    ByteSink bytesOut = [](const std::uint8_t* p, std::size_t n) { return writeOut(p, n); };
    std::unique_ptr<Utf8ToUtf16> toUnits;
    std::unique_ptr<Utf16ToUtf8> toBytes;
    if (from == Encoding::Utf8) {
        if (to == Encoding::Utf8) {
            toBytes = std::make_unique<Utf16ToUtf8>(false, size, bytesOut);
            Utf16ToUtf8* next = toBytes.get();
            toUnits = std::make_unique<Utf8ToUtf16>(
                false, size, [next](const std::uint16_t* p, std::size_t n) { return next->feed(p, n, false); });
        } else {
            toUnits = std::make_unique<Utf8ToUtf16>(to == Encoding::Utf16be, size, writeUnits);
        }
    } else {
        bool inBig = from == Encoding::Utf16be;
        if (to == Encoding::Utf8) {
            toBytes = std::make_unique<Utf16ToUtf8>(inBig, size, bytesOut);
        } else {
            toUnits = std::make_unique<Utf8ToUtf16>(to == Encoding::Utf16be, size, writeUnits);
            Utf8ToUtf16* next = toUnits.get();
            toBytes = std::make_unique<Utf16ToUtf8>(
                inBig, size, [next](const std::uint8_t* p, std::size_t n) { return next->feed(p, n, false); });
        }
    }

    std::vector<std::uint8_t> buf(size);
    bool readError = false, ok = true;
    for (;;) {
        std::size_t got = readChunk(in, buf.data(), buf.size(), readError);
        bool last = got < buf.size();
        if (from == Encoding::Utf8) {
            ok = toUnits->feed(buf.data(), got, last);
            if (ok && last && toBytes) ok = toBytes->feed(nullptr, 0, true);
        } else {
            ok = toBytes->feedBytes(buf.data(), got, last);
            if (ok && last && to != Encoding::Utf8) ok = toUnits->feed(nullptr, 0, true);
        }
        if (!ok || last || outputFailed()) break;
    }
    closeInput(in);
    if (readError) {
        reportError("convert", in.name + ": read error");
        return 2;
    }
    if (ok && toBytes && from != Encoding::Utf8 && toBytes->oddByteLeft()) {
        reportError("convert", in.name + ": the input ends inside a UTF-16 unit; its last byte was dropped");
        return 2;
    }
    if (!ok || outputFailed()) return 2;
    return 0;
}

}  // namespace cli
