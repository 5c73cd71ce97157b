// Every match of a pattern over a whole text, in the order and with the
// results of one library search over all of it, found in bounded pieces.
//
// The library's find-all search reports the matches from its subject pointer
// on, and "\A", "^", "\b" and look-behind see the subject's start there. A
// piece therefore starts a little before the point where the previous piece
// stopped (the context window), and the matches it reports before that point
// are dropped. That is exact when the window holds everything a match at the
// resume point can look back at, and when no dropped match reaches past the
// resume point; the second is checked on every piece (the window grows, down
// to the text's real start, when it fails), the first is sized from the
// pattern by contextBytes().
#pragma once

#include <zunch.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace cli {

// Bytes before a position that a match there can depend on, bounded from
// the pattern text: look-behind lengths, one character for "\b", "\B" and
// "^", and the longest literal the search's hints look for. SIZE_MAX when
// no bound is known (then every piece starts at the text's real start).
std::size_t contextBytes(const std::string& pattern);

class MatchSequence {
public:
    // state: compiled with "g"; per: records of one match (whole match and
    // groups); maxMatches: matches reported by one library call.
    MatchSequence(ZunRegExpState* state, const std::uint8_t* text, std::size_t length, std::size_t per,
                  std::size_t context, bool utf8, std::size_t maxMatches);

    // The next matches in order, per records each, into records; count is the
    // number of records. false when nothing follows. A negative status (the
    // library's) ends the sequence.
    bool next(std::vector<ZunRegExpFind>& records, std::size_t& count, ZunStatus& status);

private:
    ZunStatus search(std::size_t from, std::size_t cap, int& found);
    bool continuationAt(std::size_t at) const { return utf8_ && at < length_ && (text_[at] & 0xC0) == 0x80; }

    ZunRegExpState* state_;
    const std::uint8_t* text_;
    std::size_t length_, per_, context_;
    bool utf8_;
    std::size_t maxMatches_;
    std::size_t resume_ = 0;  // where the whole-text search continues (a plain search position)
    bool done_ = false;
    std::vector<ZunRegExpFind> scratch_;
};

}  // namespace cli
