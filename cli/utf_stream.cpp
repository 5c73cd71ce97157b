#include "utf_stream.h"

#include "common.h"

#include <cstring>

namespace cli {

namespace {

// Where a chunk of UTF-8 can be cut so that no character spans the cut: before
// a lead byte among the last five bytes (a sequence has at most six bytes),
// since the character it starts may go on in the next chunk.
std::size_t utf8Cut(const std::uint8_t* p, std::size_t n) {
    for (std::size_t back = 1; back <= 5 && back <= n; ++back) {
        std::uint8_t b = p[n - back];
        if (b < 0x80) return n;
        if (b >= 0xC0) return n - back;
    }
    return n;
}

bool isHighSurrogate(std::uint16_t u, bool swapped) {
    if (swapped) u = static_cast<std::uint16_t>((u >> 8) | (u << 8));
    return u >= 0xD800 && u <= 0xDBFF;
}

// Bounded chunks for the converters' 32-bit lengths.
constexpr std::size_t kMaxCall = 1u << 30;

}  // namespace

Utf8ToUtf16::Utf8ToUtf16(bool bigEndian, std::size_t bufferUnits, UnitSink sink)
    : bigEndian_(bigEndian), out_(bufferUnits < 2 ? 2 : bufferUnits), sink_(std::move(sink)) {}

bool Utf8ToUtf16::feed(const std::uint8_t* p, std::size_t n, bool last) {
    pending_.insert(pending_.end(), p, p + n);
    std::size_t usable = last ? pending_.size() : utf8Cut(pending_.data(), pending_.size());
    std::size_t pos = 0;
    while (pos < usable) {
        std::size_t piece = usable - pos < kMaxCall ? usable - pos : kMaxCall;
        int srcLen = static_cast<int>(piece), dstLen = static_cast<int>(out_.size());
        ZunStatus st = zunsConvertUTF_8u16u(pending_.data() + pos, &srcLen, out_.data(), &dstLen, bigEndian_);
        if (st < 0) {
            reportStatus("convert", "UTF-8 to UTF-16", zun::toStatus(st));
            return false;
        }
        if (!sink_(out_.data(), static_cast<std::size_t>(dstLen))) return false;
        if (srcLen == 0) {
            // Two units always hold one character; no progress means the
            // converter refused the input.
            reportError("convert", "the UTF-8 converter made no progress");
            return false;
        }
        pos += static_cast<std::size_t>(srcLen);
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(usable));
    return true;
}

Utf16ToUtf8::Utf16ToUtf8(bool bigEndian, std::size_t bufferBytes, ByteSink sink)
    : bigEndian_(bigEndian), out_(bufferBytes < 4 ? 4 : bufferBytes), sink_(std::move(sink)) {}

bool Utf16ToUtf8::feed(const std::uint16_t* p, std::size_t n, bool last) {
    pending_.insert(pending_.end(), p, p + n);
    std::size_t usable = pending_.size();
    // A final high surrogate may pair with the first unit of the next chunk.
    if (!last && usable && isHighSurrogate(pending_[usable - 1], bigEndian_)) --usable;
    std::size_t pos = 0;
    while (pos < usable) {
        std::size_t piece = usable - pos < kMaxCall ? usable - pos : kMaxCall;
        int srcLen = static_cast<int>(piece), dstLen = static_cast<int>(out_.size());
        ZunStatus st = zunsConvertUTF_16u8u(pending_.data() + pos, &srcLen, out_.data(), &dstLen, bigEndian_);
        if (st < 0) {
            reportStatus("convert", "UTF-16 to UTF-8", zun::toStatus(st));
            return false;
        }
        if (!sink_(out_.data(), static_cast<std::size_t>(dstLen))) return false;
        if (srcLen == 0) {
            reportError("convert", "the UTF-16 converter made no progress");
            return false;
        }
        pos += static_cast<std::size_t>(srcLen);
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(usable));
    return true;
}

bool Utf16ToUtf8::feedBytes(const std::uint8_t* p, std::size_t n, bool last) {
    rawPending_.insert(rawPending_.end(), p, p + n);
    std::size_t units = rawPending_.size() / 2;
    std::vector<std::uint16_t> u(units);
    if (units) std::memcpy(u.data(), rawPending_.data(), units * 2);
    rawPending_.erase(rawPending_.begin(), rawPending_.begin() + static_cast<std::ptrdiff_t>(units * 2));
    if (last && !rawPending_.empty()) {
        oddByte_ = true;
        rawPending_.clear();
    }
    return feed(u.data(), u.size(), last);
}

}  // namespace cli
