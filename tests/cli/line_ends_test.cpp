// The line ends of grep's line-by-line search: from any line start, the same
// ends as a memchr walk, for texts of every length around the 64-byte steps,
// with and without a final line break, and no byte read past the text (it
// ends at a guard page).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "line_ends.h"
#include "support/guarded_buffer.h"

namespace {

std::vector<std::size_t> endsByMemchr(const std::uint8_t* text, std::size_t length, std::size_t from) {
    std::vector<std::size_t> ends;
    while (from < length) {
        const void* nl = std::memchr(text + from, '\n', length - from);
        const std::size_t e = nl ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(nl) - text) : length;
        ends.push_back(e);
        from = e + 1;
    }
    return ends;
}

TEST(LineEnds, GivesTheEndsOfAMemchrWalkFromEveryLineStart) {
    std::mt19937 rng(64);
    for (std::size_t length = 1; length <= 300; ++length) {
        for (int density : {2, 9, 40, 200}) {
            std::string text(length, 'a');
            for (char& c : text)
                if (rng() % unsigned(density) == 0) c = '\n';
            if (rng() % 2) text.back() = '\n';
            zuntest::GuardedBuffer buffer(length);
            const auto* p = buffer.placeAtEnd(text.data(), length);
            for (std::size_t from = 0; from < length; from = text.find('\n', from) == std::string::npos
                                                                ? length
                                                                : text.find('\n', from) + 1) {
                const std::vector<std::size_t> want = endsByMemchr(p, length, from);
                std::vector<std::size_t> got;
                cli::LineEnds ends(p, length, from);
                for (std::size_t at = from; at < length;) {
                    got.push_back(ends.next(at));
                    at = got.back() + 1;
                }
                ASSERT_EQ(got, want) << "length " << length << " density " << density << " from " << from;
            }
        }
    }
}

}  // namespace
