// Streaming UTF-8 <-> UTF-16 conversion with the library's resumable
// converters: input arrives in chunks of any size, output leaves through a
// fixed buffer, and a character cut by a chunk boundary is held back until
// the next chunk, so the result is the same as converting the whole text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace cli {

using UnitSink = std::function<bool(const std::uint16_t*, std::size_t)>;
using ByteSink = std::function<bool(const std::uint8_t*, std::size_t)>;

class Utf8ToUtf16 {
public:
    // bigEndian: units are written with their bytes swapped.
    Utf8ToUtf16(bool bigEndian, std::size_t bufferUnits, UnitSink sink);
    // last: no more input follows. False after an error (already reported).
    bool feed(const std::uint8_t* p, std::size_t n, bool last);

private:
    bool bigEndian_;
    std::vector<std::uint8_t> pending_;
    std::vector<std::uint16_t> out_;
    UnitSink sink_;
};

class Utf16ToUtf8 {
public:
    // bigEndian: the units arrive with their bytes swapped.
    Utf16ToUtf8(bool bigEndian, std::size_t bufferBytes, ByteSink sink);
    bool feed(const std::uint16_t* p, std::size_t n, bool last);
    // Raw bytes of units; an odd byte waits for its partner.
    bool feedBytes(const std::uint8_t* p, std::size_t n, bool last);
    // A byte left over at the end of the input, which no unit can hold.
    bool oddByteLeft() const { return oddByte_; }

private:
    bool bigEndian_;
    bool oddByte_ = false;
    std::vector<std::uint16_t> pending_;
    std::vector<std::uint8_t> rawPending_;
    std::vector<std::uint8_t> out_;
    ByteSink sink_;
};

}  // namespace cli
