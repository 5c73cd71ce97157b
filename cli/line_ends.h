// The ends of successive lines of a text, for the line-by-line search: the
// line breaks of 64 bytes are found with one vector step and then taken one
// bit at a time, so a line costs a few instructions rather than a call of
// memchr. The bytes after the last whole 64-byte block are searched with
// memchr; no load leaves the text.
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace cli {

class LineEnds {
public:
    // from: a line start below length.
    LineEnds(const std::uint8_t* text, std::size_t length, std::size_t from)
        : text_(text), length_(length), block_(from & ~std::size_t(63)) {
        bits_ = block_ + 64 <= length_ ? breaks(block_) & (~std::uint64_t(0) << (from - block_)) : 0;
    }

    // The end of the line that starts at from (the position after the end
    // returned last, or the one given first): the index of its line break,
    // or the length for a last line without one.
    std::size_t next(std::size_t from) {
        while (bits_ == 0) {
            // Once past the last whole block this stays true: block_ only grows.
            block_ += 64;
            if (block_ + 64 > length_) {
                const void* nl = std::memchr(text_ + from, '\n', length_ - from);
                return nl ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(nl) - text_) : length_;
            }
            bits_ = breaks(block_);
        }
        const std::size_t end = block_ + static_cast<std::size_t>(__builtin_ctzll(bits_));
        bits_ &= bits_ - 1;
        return end;
    }

private:
    // Bit k for a line break at text_[at + k], k below 64.
    std::uint64_t breaks(std::size_t at) const {
        const __m128i nl = _mm_set1_epi8('\n');
        const auto* p = reinterpret_cast<const __m128i*>(text_ + at);
        const auto mask = [&](int k) {
            return static_cast<std::uint64_t>(static_cast<unsigned>(
                _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(p + k), nl))));
        };
        return mask(0) | mask(1) << 16 | mask(2) << 32 | mask(3) << 48;
    }

    const std::uint8_t* text_;
    std::size_t length_;
    std::size_t block_;   // the 64 bytes whose breaks bits_ holds
    std::uint64_t bits_;  // breaks of the block not yet returned
};

}  // namespace cli
