#include "match_sequence.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace cli {

namespace {

// Characters of a look-behind are at most this many bytes in the matcher's
// backward stepping.
constexpr std::size_t kCharBytes = 6;
// Beyond this the window would be most of a piece: search from the start.
constexpr std::size_t kMaxContext = std::size_t(1) << 20;
// Records of one piece (16 bytes each), whatever the number of groups.
constexpr std::size_t kPieceRecords = std::size_t(1) << 20;

}  // namespace

std::size_t contextBytes(const std::string& pattern) {
    // Literals of the search hints and one character before a position.
    std::size_t bytes = pattern.size() + 2 * kCharBytes;
    if (pattern.find("(?<") == std::string::npos) return bytes;
    // A look-behind is fixed-length: no more characters than pattern bytes,
    // times every counted repeat in the pattern.
    std::size_t chars = pattern.size();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '{') continue;
        std::size_t largest = 0, value = 0;
        for (std::size_t j = i + 1; j < pattern.size() && pattern[j] != '}'; ++j) {
            if (pattern[j] >= '0' && pattern[j] <= '9') {
                value = value * 10 + std::size_t(pattern[j] - '0');
                if (value > kMaxContext) return SIZE_MAX;
                if (value > largest) largest = value;
            } else {
                value = 0;
            }
        }
        chars *= largest + 1;
        if (chars > kMaxContext) return SIZE_MAX;
    }
    return bytes + chars * kCharBytes;
}

MatchSequence::MatchSequence(ZunRegExpState* state, const std::uint8_t* text, std::size_t length, std::size_t per,
                             std::size_t context, bool utf8, std::size_t maxMatches)
    : state_(state), text_(text), length_(length), per_(per), context_(context), utf8_(utf8),
      maxMatches_(std::max<std::size_t>(1, std::min(maxMatches, kPieceRecords / per))) {}

// The replacement export searches with every match's whole record followed
// by its groups; with an empty format and a one-byte output it only searches.
ZunStatus MatchSequence::search(std::size_t from, std::size_t cap, int& found) {
    static const std::uint8_t noFormat = 0;
    alignas(16) unsigned char formatBlock[64];
    auto* format = reinterpret_cast<ZunRegExpReplaceState*>(formatBlock);
    ZunStatus st = zunsRegExpReplaceInit(&noFormat, format);
    if (st < 0) return st;
    scratch_.assign(cap, ZunRegExpFind{nullptr, -1});
    std::uint8_t sink = 0;
    int srcLen = static_cast<int>(length_ - from), dstLen = 1;
    found = static_cast<int>(cap);
    return zunsRegExpReplace_8u(text_ + from, &srcLen, &sink, &dstLen, scratch_.data(), &found, state_, format);
}

bool MatchSequence::next(std::vector<ZunRegExpFind>& records, std::size_t& count, ZunStatus& status) {
    count = 0;
    status = zunStsOk;
    if (done_) return false;
    std::size_t matches = maxMatches_, context = context_;
    for (;;) {
        std::size_t from = 0;
        if (context != SIZE_MAX && resume_ > context) {
            from = resume_ - context;
            // Start on a character, as the search's own stepping would.
            for (int k = 0; k < 3 && from > 0 && continuationAt(from); ++k) --from;
        }
        const std::size_t cap = matches * per_;
        int found = 0;
        status = search(from, cap, found);
        if (status < 0) {
            done_ = true;
            return false;
        }
        const std::size_t sets = static_cast<std::size_t>(found) / per_;
        auto startOf = [&](std::size_t k) { return static_cast<std::size_t>(scratch_[k * per_].start - text_); };
        auto endOf = [&](std::size_t k) { return startOf(k) + static_cast<std::size_t>(scratch_[k * per_].length); };

        // Matches before the resume point belong to earlier pieces; one that
        // reaches past it means this piece went its own way there.
        std::size_t real = 0;
        bool crossed = false;
        for (; real < sets && startOf(real) < resume_; ++real)
            if (endOf(real) > resume_) crossed = true;
        if (crossed && from > 0) {
            context = context > resume_ / 2 ? SIZE_MAX : context * 2;
            continue;
        }

        std::size_t last = sets;  // one past the last match handed out
        if (static_cast<std::size_t>(found) < cap) {
            done_ = true;  // the search ran to the end of the text
        } else {
            // The search stopped at the capacity: continue after a match
            // whose successor the whole-text search would look for with a
            // plain search from a known position.
            last = 0;
            for (std::size_t k = sets; k-- > real;) {
                const std::size_t s = startOf(k), e = endOf(k);
                std::size_t at = SIZE_MAX;
                if (e > s) at = e;
                else if (k + 1 < sets && startOf(k + 1) != s) at = s + 1;  // its retry found nothing
                if (at != SIZE_MAX && !continuationAt(at)) {
                    last = k + 1;
                    resume_ = at;
                    break;
                }
            }
            if (last == 0) {
                // No such match yet: look further at once (the array stays
                // within what one call can count).
                if (matches > static_cast<std::size_t>(INT_MAX) / (2 * per_)) {
                    status = zunStsBadSize;
                    done_ = true;
                    return false;
                }
                matches *= 2;
                continue;
            }
        }
        records.assign(scratch_.begin() + static_cast<std::ptrdiff_t>(real * per_),
                       scratch_.begin() + static_cast<std::ptrdiff_t>(last * per_));
        count = (last - real) * per_;
        return true;
    }
}

}  // namespace cli
