// Compile a pattern and a format, then replace with random destination and
// record capacities. The destination and the format state end at inaccessible
// pages; the counts are consistent; the output never reaches the last byte of
// the destination except by the plain copy made when nothing matched; the
// format state is never written; continuing from the consumed count always
// terminates, and gives the one-call output wherever matches cannot depend on
// the start of the text.
#include <vector>

#include "fuzz_input.h"
#include "regexp/state.h"

namespace {

struct Call {
    ZunStatus status;
    int consumed;
    int written;
    int numMatch;
};

Call replace(const uint8_t* src, int srcLen, int capacity, int records, ZunRegExpState* state,
             ZunRegExpReplaceState* format, std::string* out) {
    zuntest::GuardedBuffer dst{size_t(capacity)};
    std::memset(dst.data(), 0xEE, size_t(capacity));
    zuntest::GuardedBuffer recordBuffer(sizeof(ZunRegExpFind) * size_t(records > 0 ? records : 1));
    Call c{};
    c.consumed = srcLen;
    c.written = capacity;
    c.numMatch = records;
    c.status = zunsRegExpReplace_8u(src, &c.consumed, dst.data(), &c.written,
                                    reinterpret_cast<ZunRegExpFind*>(recordBuffer.data()), &c.numMatch, state,
                                    format);
    FUZZ_CHECK(c.status == zunStsOk || c.status == zunStsSubMatchesTruncated ||
               c.status == zunStsMatchLimitExceeded || (records < 1 && c.status == zunStsBadSize));
    FUZZ_CHECK(c.consumed >= 0 && c.consumed <= srcLen);
    FUZZ_CHECK(c.written >= 0 && c.written <= capacity);
    if (c.numMatch <= 0) {
        // Nothing matched (or the search failed): a plain copy, which may fill the destination.
        // In UTF-8 subjects a cut inside a character backs off to its start.
        const int n = srcLen < capacity ? srcLen : capacity;
        FUZZ_CHECK(c.consumed == c.written && c.consumed <= n && c.consumed > n - 6 && c.consumed > 0);
        FUZZ_CHECK(std::memcmp(dst.data(), src, size_t(c.consumed)) == 0);
    } else {
        FUZZ_CHECK(c.written < capacity);
    }
    out->assign(reinterpret_cast<const char*>(dst.data()), size_t(c.written));
    return c;
}

// No assertion, look-behind or start anchor: a match found from any start
// position is the one found from an earlier start.
bool startIndependent(const std::string& pattern) {
    if (pattern.find('^') != std::string::npos || pattern.find('$') != std::string::npos) return false;
    if (pattern.find("(?<") != std::string::npos) return false;
    for (size_t i = 0; i + 1 < pattern.size(); ++i)
        if (pattern[i] == '\\' && std::strchr("bBAGzZ", pattern[i + 1])) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const std::string opts = fuzz::options(in.byte() & 0x0F);  // g i m s, no x
    const int capacity = 1 + in.byte() % 48;
    const int records = int(in.byte() % 10);  // 0 exercises the refused record count
    const int format = in.byte() & 1;
    const std::string pattern = in.text(64);
    const std::string formatText = in.text(32);
    // The default limit's work budget bounds every call: sources of any length.
    const std::string sourceText = in.rest();
    if (sourceText.empty()) return 0;

    fuzz::Pattern p(pattern, opts);
    if (p.status != zunStsOk) return 0;
    zunsRegExpSetFormat(format, p.state);

    int formatSize = 0;
    FUZZ_CHECK(zunsRegExpReplaceGetSize(reinterpret_cast<const uint8_t*>(formatText.c_str()), &formatSize) ==
               zunStsOk);
    FUZZ_CHECK(formatSize == 16 + 16 * int(formatText.size()));
    zuntest::GuardedBuffer formatBlock{size_t(formatSize)};
    auto* formatState = reinterpret_cast<ZunRegExpReplaceState*>(formatBlock.data());
    const ZunStatus fs = zunsRegExpReplaceInit(reinterpret_cast<const uint8_t*>(formatText.c_str()), formatState);
    if (fs != zunStsOk) {
        FUZZ_CHECK(fs == zunStsRegExpBackRefErr);
        return 0;
    }
    const std::vector<uint8_t> formatBefore(formatBlock.data(), formatBlock.data() + formatBlock.size());

    zuntest::GuardedBuffer source(sourceText.size());
    const uint8_t* const start = source.placeAtEnd(sourceText.data(), sourceText.size());
    const int total = int(sourceText.size());

    // The output of one call with room for everything.
    std::string whole;
    const Call one = replace(start, total, 1 << 16, 4096, p.state, formatState, &whole);

    const uint8_t* src = start;
    int left = total;
    std::string output, piece;
    for (int calls = 0; left > 0; ++calls) {
        FUZZ_CHECK(calls <= total + 1);
        Call c = replace(src, left, capacity, records, p.state, formatState, &piece);
        if (c.consumed == 0) break;  // the destination is too small for the next piece
        output += piece;
        src += c.consumed;
        left -= c.consumed;
    }
    // Where the matches cannot depend on where the text starts, continuing
    // from the consumed count must give exactly the one-call output. This
    // needs find-all mode, records for three matches per call (an empty match,
    // a one-byte match at the same place and an empty match at the end of the
    // source may have to be handled by one call), and in UTF-8 subjects room
    // for the longest character (a shorter destination can only cut it).
    const bool findAll = opts.find('g') != std::string::npos;
    if (left == 0 && findAll && one.status == zunStsOk && one.consumed == total &&
        records >= 3 * p.state->captureCount && (format == 0 || capacity >= 6) && startIndependent(pattern))
        FUZZ_CHECK(output == whole);
    FUZZ_CHECK(std::memcmp(formatBefore.data(), formatBlock.data(), formatBefore.size()) == 0);
    return 0;
}
