// zunch convert: text between UTF-8 and UTF-16 (either byte order), streamed
// in fixed-size chunks.
#include "common.h"
#include "options.h"
#include "utf_stream.h"

#include <cctype>
#include <cstring>
#include <memory>

namespace cli {

namespace {

const char kConvertUsage[] =
    "usage: zunch convert --to utf8|utf16le|utf16be [--from utf8|utf16le|utf16be] [--bom]\n"
    "                     [--chunk-size N] [FILE...]\n"
    "Converts each FILE in turn (standard input when none is given) to standard output, by the library's\n"
    "lenient rules: malformed input never fails, every byte or unit is carried through.\n"
    "  --from ENC        encoding of the input (default utf8); a byte-order mark in it is\n"
    "                    converted like any other character\n"
    "  --to ENC          encoding of the output\n"
    "  --bom             start the output with a byte-order mark\n"
    "  --chunk-size N    bytes read at a time, and size of the conversion buffers (default 65536)\n"
    "Exit status: 0 success, 2 an error occurred (including input that ends inside a UTF-16 unit).\n";

enum class Encoding { Utf8, Utf16le, Utf16be };

// Names in any case, with or without "-" or "_" ("UTF-8", "utf8", "UTF_16LE").
bool parseEncoding(const char* text, Encoding& e) {
    // Folding the name first leaves one spelling to compare: "UTF_16-LE" becomes "utf16le". On
    // failure e keeps its value.
    std::string name;
    for (const char* c = text; *c; ++c)
        if (*c != '-' && *c != '_') name += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    if (name == "utf8") e = Encoding::Utf8;
    else if (name == "utf16le") e = Encoding::Utf16le;
    else if (name == "utf16be") e = Encoding::Utf16be;
    else return false;
    return true;
}

bool writeUnits(const std::uint16_t* p, std::size_t n) {
    // The converters already put the units in the requested byte order.
    return writeOut(p, n * sizeof(std::uint16_t));
}

// Converts one input (each FILE on its own: a byte-order mark at its start
// is read as one); false after an error (reported).
bool convertInput(Input& in, Encoding from, Encoding to, std::size_t size) {
    // Every path goes through the library: UTF-8 input is decoded to UTF-16
    // (in the output's byte order, or as an intermediate for UTF-8 output);
    // UTF-16 input is decoded to UTF-8 (the output, or the intermediate).
    ByteSink bytesOut = [](const std::uint8_t* p, std::size_t n) { return writeOut(p, n); };
    // Which of the two exist depends on the pair: UTF-8 to UTF-16 needs just toUnits, UTF-16 to
    // UTF-8 just toBytes, and input and output of the same family need both, chained.
    std::unique_ptr<Utf8ToUtf16> toUnits;
    std::unique_ptr<Utf16ToUtf8> toBytes;
    if (from == Encoding::Utf8) {
        if (to == Encoding::Utf8) {
            toBytes = std::make_unique<Utf16ToUtf8>(false, size, bytesOut);
            // The second stage is built first because the callback of the first holds a plain
            // pointer to it, which stays valid as toBytes is not reset before the function
            // returns. Both stages get false for the byte order, so the units one puts out are
            // those the other expects.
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
            // The same chain the other way round: toBytes hands its UTF-8 to toUnits, which writes
            // in the output's order. This is how utf16le becomes utf16be.
            Utf8ToUtf16* next = toUnits.get();
            toBytes = std::make_unique<Utf16ToUtf8>(
                inBig, size, [next](const std::uint8_t* p, std::size_t n) { return next->feed(p, n, false); });
        }
    }

    std::vector<std::uint8_t> buf(size);
    bool readError = false, ok = true;
    for (;;) {
        std::size_t got = readChunk(in, buf.data(), buf.size(), readError);
        // A short read marks the end. When the input's size is a multiple of the chunk size, the
        // last round gets 0 bytes and serves just to end the conversion.
        bool last = got < buf.size();
        if (from == Encoding::Utf8) {
            ok = toUnits->feed(buf.data(), got, last);
            // The callback passes false for each piece, since it cannot tell which one is final.
            // Once the first stage has finished, the second needs this empty call to end its own
            // text.
            if (ok && last && toBytes) ok = toBytes->feed(nullptr, 0, true);
        } else {
            ok = toBytes->feedBytes(buf.data(), got, last);
            if (ok && last && to != Encoding::Utf8) ok = toUnits->feed(nullptr, 0, true);
        }
        // outputFailed also flushes, so converted text leaves after each chunk, and a dead output
        // stops the reading.
        if (!ok || last || outputFailed()) break;
    }
    // What was read before the error has been handed to the converters by now; the result is false
    // all the same.
    if (readError) {
        reportError("convert", readErrorText(in));
        return false;
    }
    // With UTF-8 input toBytes may exist too, but as the second stage it is fed whole units, so
    // the question is asked for UTF-16 input alone.
    if (ok && toBytes && from != Encoding::Utf8 && toBytes->oddByteLeft()) {
        reportError("convert", in.name + ": the input ends inside a UTF-16 unit; its last byte was dropped");
        return false;
    }
    return ok && !outputFailed();
}

}  // namespace

int runConvert(int argc, char** argv) {
    bool haveTo = false, bom = false;
    Encoding from = Encoding::Utf8, to = Encoding::Utf8;
    long long chunk = static_cast<long long>(kChunk);
    std::vector<std::string> operands;
    OptionParser args("convert", argc, argv);
    std::string value;
    while (args.next()) {
        if (args.isOperand()) {
            operands.push_back(args.operand());
        } else if (args.is("--help")) {
            return printHelp(kConvertUsage);
        } else if (args.is("--to") || args.is("--from")) {
            const bool isTo = args.is("--to");
            const std::string name = args.current();
            if (!args.text(value)) return 2;
            if (!parseEncoding(value.c_str(), isTo ? to : from)) {
                reportError("convert", name + " needs utf8, utf16le or utf16be (any case, \"-\" allowed), not \"" +
                                           value + "\"");
                return 2;
            }
            // Just --to is required, as --from has a default.
            haveTo |= isTo;
        } else if (args.is("--bom")) {
            bom = true;
        } else if (args.is("--chunk-size")) {
            if (!args.number(1, 1 << 30, chunk)) return 2;
        } else {
            args.unknown(kConvertUsage);
            return 2;
        }
    }
    if (args.failed()) return 2;
    if (!haveTo) {
        reportError("convert", "missing --to");
        std::fputs(kConvertUsage, stderr);
        return 2;
    }
    // The range asked for above is 1 to 1073741824, so the cast keeps the value and the buffers
    // are not empty.
    const std::size_t size = static_cast<std::size_t>(chunk);
    // The mark is written once, before the first input, and not once per FILE. It is spelled out
    // as bytes, so the byte order of the machine plays no part.
    if (bom) {
        static const std::uint8_t utf8Bom[] = {0xEF, 0xBB, 0xBF}, leBom[] = {0xFF, 0xFE}, beBom[] = {0xFE, 0xFF};
        if (to == Encoding::Utf8) writeOut(utf8Bom, 3);
        else writeOut(to == Encoding::Utf16le ? leBom : beBom, 2);
    }
    if (operands.empty()) operands.push_back("-");
    bool error = false;
    for (const std::string& path : operands) {
        Input in;
        if (!openInput("convert", path, in)) {
            // An input that cannot be opened makes the exit status 2 but does not keep the others
            // from being converted.
            error = true;
            continue;
        }
        if (!convertInput(in, from, to, size)) error = true;
        closeInput(in);
        // A failed output ends the run, as no later input could be written either.
        if (outputFailed()) return 2;
    }
    return error ? 2 : 0;
}

}  // namespace cli
