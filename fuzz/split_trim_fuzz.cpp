// Splitting and the five trims against short reference implementations, with
// the source at the end of a guarded buffer and each destination exactly as
// large as the caller says.
#include <memory>
#include <vector>

#include "fuzz_input.h"

namespace {

struct Piece {
    std::string bytes;
    int capacity;
};

// `fault` 1 makes destination `faultAt` null, 2 gives it a negative capacity:
// reached, it stops the split with the pieces before it written and nothing after.
void checkSplit(const std::string& text, uint8_t delim, int numDst, const std::vector<int>& capacities, int fault,
                int faultAt) {
    zuntest::GuardedBuffer source(text.size());
    const uint8_t* src = source.placeAtEnd(text.data(), text.size());
    std::vector<std::unique_ptr<zuntest::GuardedBuffer>> buffers;
    std::vector<uint8_t*> dst;
    // The call overwrites its length array, so it gets a copy and `capacities` keeps the values to
    // compare against.
    std::vector<int> lens(capacities);
    for (int c : capacities) {
        buffers.push_back(std::make_unique<zuntest::GuardedBuffer>(size_t(c)));
        dst.push_back(buffers.back()->data());
    }
    // Filled before a fault is planted, so an untouched destination still reads 0xEE throughout.
    // The later check goes through `buffers`, which still reaches the block whose `dst` entry
    // becomes null.
    for (auto& b : buffers) std::memset(b->data(), 0xEE, b->size());
    if (fault == 1) dst[size_t(faultAt)] = nullptr;
    if (fault == 2) lens[size_t(faultAt)] = -1;
    int count = numDst;
    const ZunStatus s = zunsSplitC_8u_D2L(src, int(text.size()), delim, dst.data(), lens.data(), &count);

    // Reference: pieces up to each delimiter, no empty piece after a final one.
    std::vector<std::string> want;
    size_t pos = 0;
    // With ',' as delimiter, "a,b," gives "a" and "b" and leaves pos at 4, the text's size, so no
    // empty third piece follows; "a,,b" does give an empty middle piece. Without a further
    // delimiter pos ends at size + 1, which also ends the loop.
    while (pos < text.size() && int(want.size()) < numDst) {
        size_t hit = text.find(char(delim), pos);
        size_t end = hit == std::string::npos ? text.size() : hit;
        want.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    ZunStatus expected = zunStsOk;
    for (size_t k = 0; k < want.size(); ++k)
        if (int(want[k].size()) > capacities[k]) expected = zunStsPieceTooLong;
    // Leftover bytes outrank a cut piece. One destination of capacity 2 and "abc,d" expects
    // zunStsTooManyPieces, while "abc," leaves pos at the end and stays zunStsPieceTooLong.
    if (int(want.size()) == numDst && pos < text.size()) expected = zunStsTooManyPieces;

    // A fault counts only when a piece would land on it; with fewer pieces the ordinary result is
    // expected.
    if (fault && faultAt < int(want.size())) {
        FUZZ_CHECK(s == (fault == 1 ? zunStsNullPtr : zunStsBadLength));
        FUZZ_CHECK(count == numDst);
        // Leaves only the pieces before the fault, so the shared loop at the end checks those and
        // never reads through the null destination.
        want.resize(size_t(faultAt));
        for (size_t k = size_t(faultAt); k < capacities.size(); ++k) {
            FUZZ_CHECK(lens[k] == (fault == 2 && int(k) == faultAt ? -1 : capacities[k]));
            for (size_t i = 0; i < buffers[k]->size(); ++i) FUZZ_CHECK(buffers[k]->data()[i] == 0xEE);
        }
    } else {
        FUZZ_CHECK(s == expected);
        FUZZ_CHECK(count == int(want.size()));
        // Unused destinations keep the length passed in; the planted -1 is skipped because it
        // differs from `capacities` already.
        for (size_t k = want.size(); k < capacities.size(); ++k)
            if (!(fault == 2 && int(k) == faultAt)) FUZZ_CHECK(lens[k] == capacities[k]);
    }
    for (size_t k = 0; k < want.size(); ++k) {
        // A cut piece reports the capacity as its length and must hold the piece's leading bytes.
        const int keep = int(want[k].size()) <= capacities[k] ? int(want[k].size()) : capacities[k];
        FUZZ_CHECK(lens[k] == keep);
        FUZZ_CHECK(std::memcmp(dst[k], want[k].data(), size_t(keep)) == 0);
    }
}

using Trim = ZunStatus (*)(const uint8_t*, int, const uint8_t*, int, uint8_t*, int*);

void checkTrims(const std::string& text, const std::string& set) {
    zuntest::GuardedBuffer source(text.size());
    const uint8_t* src = source.placeAtEnd(text.data(), text.size());
    zuntest::GuardedBuffer trimSet(set.size());
    const uint8_t* pTrim = trimSet.placeAtEnd(set.data(), set.size());
    auto inSet = [&](char c) { return set.find(c) != std::string::npos; };
    size_t first = 0, last = text.size();
    while (first < text.size() && inSet(text[first])) ++first;
    while (last > 0 && inSet(text[last - 1])) --last;

    // If every byte is in the set, first is the text's size and last is 0, so the two-sided range
    // is clamped to empty. For " ab " and a set of one space the ranges are [1,3), [1,4) and
    // [0,3).
    const struct { Trim fn; size_t from, to; } trims[] = {
        {zunsTrimCAny_8u, first, first < last ? last : first},
        {zunsTrimStartCAny_8u, first, text.size()},
        {zunsTrimEndCAny_8u, 0, last},
    };
    for (const auto& t : trims) {
        zuntest::GuardedBuffer dst(text.size());
        // No trimmed length can be negative, so a length left unwritten fails the check.
        int dstLen = -7;
        FUZZ_CHECK(t.fn(src, int(text.size()), pTrim, int(set.size()), dst.data(), &dstLen) == zunStsOk);
        FUZZ_CHECK(dstLen == int(t.to - t.from));
        FUZZ_CHECK(std::memcmp(dst.data(), text.data() + t.from, size_t(dstLen)) == 0);
    }

    // Single-byte trims with the first byte of the set (or 0).
    const uint8_t odd = set.empty() ? 0 : uint8_t(set[0]);
    // The second loop stops at f, so text made up wholly of `odd` gives l == f and needs no clamp.
    size_t f = 0, l = text.size();
    while (f < l && uint8_t(text[f]) == odd) ++f;
    while (l > f && uint8_t(text[l - 1]) == odd) --l;
    zuntest::GuardedBuffer dst(text.size());
    int dstLen = -7;
    FUZZ_CHECK(zunsTrimC_8u(src, int(text.size()), odd, dst.data(), &dstLen) == zunStsOk);
    FUZZ_CHECK(dstLen == int(l - f) && std::memcmp(dst.data(), text.data() + f, size_t(dstLen)) == 0);
    zuntest::GuardedBuffer inPlace(text.size());
    uint8_t* buf = inPlace.placeAtEnd(text.data(), text.size());
    int len = int(text.size());
    FUZZ_CHECK(zunsTrimC_8u_I(buf, &len, odd) == zunStsOk);
    FUZZ_CHECK(len == int(l - f) && std::memcmp(buf, text.data() + f, size_t(len)) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const uint8_t delim = in.byte();
    const int numDst = 1 + in.byte() % 8;
    const uint8_t faultByte = in.byte();
    // The low three bits choose the fault and the higher bits its place: 26 gives 26 % 8 = 2, a
    // negative capacity, at 3 % numDst.
    const int fault = faultByte % 8 == 1 ? 1 : faultByte % 8 == 2 ? 2 : 0;
    const int faultAt = (faultByte >> 3) % numDst;
    std::vector<int> capacities;
    // Capacities run from 0 to 39, so empty destinations and cut pieces both occur.
    for (int k = 0; k < numDst; ++k) capacities.push_back(in.byte() % 40);
    const std::string set = in.counted(140);
    const std::string text = in.rest();
    checkSplit(text, delim, numDst, capacities, fault, faultAt);
    checkTrims(text, set);
    return 0;
}
