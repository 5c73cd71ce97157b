// zunch hash: the shift-XOR, MSCS or SJ2 hash of files or of a text, read in
// chunks.
#include "common.h"
#include "options.h"
#include "utf_stream.h"

#include <cstring>

namespace cli {

namespace {

// Turns command options into one hash computation per input and prints the result. Bytes go
// straight into a HashStream, or with --utf16 first through Utf8ToUtf16, whose callback feeds the
// units it produces. The library functions each hash one complete array, so the stream keeps
// enough state between pieces to join them. It is fed until the input ends, and finish then gives
// the value. Failures come back as false and end in exit status 2.
const char kHashUsage[] =
    "usage: zunch hash [--xor|--mscs|--sj2] [--utf16] [--chunk-size N] [FILE... | -s TEXT]\n"
    "Prints the 32-bit hash of each FILE (standard input when none is given) or of TEXT,\n"
    "as 8 hexadecimal digits.\n"
    "  --xor             shift-XOR hash (the default)\n"
    "  --mscs            MSCS hash (stops at the first zero element)\n"
    "  --sj2             SJ2 hash\n"
    "  --utf16           hash the UTF-16 units of the text (read as UTF-8) instead of its bytes\n"
    "  -s TEXT           hash TEXT itself\n"
    "  --chunk-size N    bytes read at a time (default 65536)\n"
    "Exit status: 0 success, 2 an error occurred.\n";

enum class Kind { Xor, Mscs, Sj2 };

// The three hash functions for one element type under common member names, so that HashStream is
// written once for bytes and for UTF-16 units.
template <class T>
struct Exports {
    ZunStatus (*xorHash)(const T*, int, std::uint32_t*);
    ZunStatus (*mscs)(const T*, int, std::uint32_t*);
    ZunStatus (*sj2)(const T*, int, std::uint32_t*);
};
const Exports<std::uint8_t> kByteHashes{zunsHash_8u32u, zunsHashMSCS_8u32u, zunsHashSJ2_8u32u};
const Exports<std::uint16_t> kUnitHashes{zunsHash_16u32u, zunsHashMSCS_16u32u, zunsHashSJ2_16u32u};

// 31 to the power n modulo 2^32, by squaring; unsigned wraparound is the reduction wanted here.
// For n = 5 (binary 101) result becomes 31, base goes 961 then 923521, and the last set bit gives
// 31 * 923521 = 28629151. n = 0 gives 1.
std::uint32_t power31(std::size_t n) {
    std::uint32_t result = 1, base = 31;
    for (; n; n >>= 1) {
        if (n & 1) result *= base;
        base *= base;
    }
    return result;
}

// One hash over a stream of elements that arrive in pieces.
template <class T>
class HashStream {
public:
    // Only a reference to fns is kept, so the table must outlive the stream; the two tables above
    // last for the whole program.
    HashStream(Kind kind, const Exports<T>& fns) : kind_(kind), fns_(fns) {}

    bool feed(const T* p, std::size_t n) {
        while (n) {
            // The library takes its length as an int, so a piece is held to 2^30 elements. An
            // empty feed never reaches feedPiece and leaves the state untouched.
            std::size_t piece = n < (1u << 30) ? n : (1u << 30);
            if (!feedPiece(p, piece)) return false;
            p += piece;
            n -= piece;
        }
        return true;
    }

    bool finish(std::uint32_t& h) {
        if (kind_ == Kind::Xor) {
            // Each step shifts earlier elements one bit further out: only the
            // last 32 elements reach the result.
            static const T none = 0;
            // An empty vector may return a null data pointer, so an empty input passes the address
            // of a real element with length 0.
            return call(fns_.xorHash, tail_.empty() ? &none : tail_.data(), tail_.size(), h);
        }
        // Nothing was fed, so h_ holds no hash yet: the library is asked for its value of an empty
        // array instead of assuming 0.
        if (!started_) {
            static const T none = 0;
            return call(kind_ == Kind::Mscs ? fns_.mscs : fns_.sj2, &none, 0, h);
        }
        h = h_;
        return true;
    }

private:
    // Only a negative status is a failure. It is reported here, so callers just pass the false on.
    static bool call(ZunStatus (*fn)(const T*, int, std::uint32_t*), const T* p, std::size_t n,
                     std::uint32_t& h) {
        ZunStatus st = fn(p, static_cast<int>(n), &h);
        if (st < 0) {
            reportStatus("hash", "", zun::toStatus(st));
            return false;
        }
        return true;
    }

    bool feedPiece(const T* p, std::size_t n) {
        if (kind_ == Kind::Xor) {
            tail_.insert(tail_.end(), p, p + n);
            // With 32 elements held and 10 arriving, the oldest 10 are dropped. Trimming after
            // every piece keeps the final library call small, however long the input.
            if (tail_.size() > 32) tail_.erase(tail_.begin(), tail_.end() - 32);
            return true;
        }
        if (kind_ == Kind::Sj2) {
            // h = h * 31 + c is linear: the hash of A then B is
            // hash(A) * 31^|B| + hash(B).
            std::uint32_t piece = 0;
            if (!call(fns_.sj2, p, n, piece)) return false;
            // For 97 followed by a piece holding only 98, this is 97 * 31 + 98 = 3105. The power
            // depends on the length of the new piece, not on what came before.
            h_ = (started_ ? h_ * power31(n) : 0) + piece;
            started_ = true;
            return true;
        }
        // MSCS mixes multiplication and XOR, so a hash cannot be continued
        // from an earlier value through the library: the first piece is hashed
        // by it and later pieces carry its recurrence on, up to the first zero.
        if (stopped_) return true;
        if (!started_) {
            started_ = true;
            if (!call(fns_.mscs, p, n, h_)) return false;
            // The library does not say whether it met a zero, so the piece is scanned for one;
            // otherwise later pieces would wrongly extend a finished hash.
            for (std::size_t i = 0; i < n; ++i)
                if (p[i] == 0) stopped_ = true;
            return true;
        }
        for (std::size_t i = 0; i < n; ++i) {
            if (p[i] == 0) {
                stopped_ = true;
                break;
            }
            // Multiply first, then XOR, modulo 2^32: from 5, the element 0x41 gives 165 (0xA5) ^
            // 0x41 = 0xE4.
            h_ = (h_ * 33u) ^ p[i];
        }
        return true;
    }

    Kind kind_;
    const Exports<T>& fns_;
    // Used by the XOR kind alone: the latest elements, at most 32 between pieces.
    std::vector<T> tail_;
    // Running value of the MSCS and SJ2 kinds, meaningful once started_ is set.
    std::uint32_t h_ = 0;
    bool started_ = false, stopped_ = false;
};

// Hashes one input read in chunks; false after an error.
bool hashInput(Kind kind, bool utf16, std::size_t chunk, Input& in, std::uint32_t& h) {
    std::vector<std::uint8_t> buf(chunk);
    bool readError = false;
    if (!utf16) {
        HashStream<std::uint8_t> stream(kind, kByteHashes);
        for (;;) {
            std::size_t got = readChunk(in, buf.data(), buf.size(), readError);
            if (!stream.feed(buf.data(), got)) return false;
            // A short count ends the loop, for end of input and read error alike. An input that is
            // an exact multiple of the chunk takes one more read, which yields 0 bytes. The chunk
            // must be at least 1, since no count could fall short of 0.
            if (got < buf.size()) break;
        }
        if (readError) reportError("hash", readErrorText(in));
        // After a read error the hash of the part already read is withheld.
        return !readError && stream.finish(h);
    }
    HashStream<std::uint16_t> stream(kind, kUnitHashes);
    // The callback holds stream by reference, so stream has to be declared before the converter.
    Utf8ToUtf16 units(false, chunk, [&stream](const std::uint16_t* p, std::size_t n) { return stream.feed(p, n); });
    for (;;) {
        std::size_t got = readChunk(in, buf.data(), buf.size(), readError);
        bool last = got < buf.size();
        if (!units.feed(buf.data(), got, last)) return false;
        if (last) break;
    }
    if (readError) reportError("hash", readErrorText(in));
    return !readError && stream.finish(h);
}

bool hashText(Kind kind, bool utf16, const std::string& text, std::uint32_t& h) {
    if (!utf16) {
        HashStream<std::uint8_t> stream(kind, kByteHashes);
        return stream.feed(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()) && stream.finish(h);
    }
    HashStream<std::uint16_t> stream(kind, kUnitHashes);
    Utf8ToUtf16 units(false, kChunk, [&stream](const std::uint16_t* p, std::size_t n) { return stream.feed(p, n); });
    // The whole text goes in at once, hence the true for the last piece.
    return units.feed(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), true) && stream.finish(h);
}

}  // namespace

int runHash(int argc, char** argv) {
    Kind kind = Kind::Xor;
    // haveText is kept apart from text so that an empty TEXT is still hashed rather than standard
    // input being read.
    bool utf16 = false, haveText = false;
    std::string text;
    long long chunk = static_cast<long long>(kChunk);
    std::vector<std::string> operands;
    OptionParser args("hash", argc, argv);
    while (args.next()) {
        if (args.isOperand()) {
            operands.push_back(args.operand());
        } else if (args.is("--help")) {
            return printHelp(kHashUsage);
        } else if (args.is("--xor")) {
            // Each kind option overwrites the one before, so the last given counts.
            kind = Kind::Xor;
        } else if (args.is("--mscs")) {
            kind = Kind::Mscs;
        } else if (args.is("--sj2")) {
            kind = Kind::Sj2;
        } else if (args.is("--utf16")) {
            utf16 = true;
        } else if (args.is('s', "--string")) {
            if (!args.text(text)) return 2;
            haveText = true;
        } else if (args.is("--chunk-size")) {
            if (!args.number(1, 1 << 30, chunk)) return 2;
        } else {
            args.unknown(kHashUsage);
            return 2;
        }
    }
    if (args.failed()) return 2;
    if (haveText && !operands.empty()) {
        reportError("hash", "either FILE... or -s TEXT, not both");
        return 2;
    }
    // Holds the longest form: 8 digits, two spaces and the terminating zero, 11 bytes.
    char line[16];
    if (haveText) {
        std::uint32_t h = 0;
        if (!hashText(kind, utf16, text, h)) return 2;
        std::snprintf(line, sizeof line, "%08x\n", static_cast<unsigned>(h));
        writeOut(line, std::strlen(line));
        return outputFailed() ? 2 : 0;
    }
    // The name "-" is also what the output line shows for standard input.
    if (operands.empty()) operands.push_back("-");
    bool error = false;
    for (const std::string& path : operands) {
        Input in;
        if (!openInput("hash", path, in)) {
            // A file that fails does not stop the rest; it only makes the final status 2.
            error = true;
            continue;
        }
        std::uint32_t h = 0;
        bool ok = hashInput(kind, utf16, static_cast<std::size_t>(chunk), in, h);
        // Closed before ok is examined, so that a failed input is released too.
        closeInput(in);
        if (!ok) {
            error = true;
            continue;
        }
        std::snprintf(line, sizeof line, "%08x  ", static_cast<unsigned>(h));
        writeOut(std::string(line) + path + "\n");
    }
    if (outputFailed()) return 2;
    return error ? 2 : 0;
}

}  // namespace cli
