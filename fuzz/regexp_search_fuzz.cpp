// Compile and search with random options, subject format, match limit and
// record capacity. Every record lies inside the subject, the count respects
// the capacity, records past the count are never written, and a second search
// on the same state gives the same answer (a search keeps nothing).
#include <climits>
#include <vector>

#include "fuzz_input.h"
#include "regexp/state.h"

namespace {

int matchLimit(uint8_t b) {
    if (b == 0xFF) return INT_MAX;  // recursion must still stay bounded
    if (b >= 0xF0) return 0;
    return int(b) * 80;
}

struct Search {
    ZunStatus status;
    int count;
    std::vector<ZunRegExpFind> records;
};

Search run(const uint8_t* src, int srcLen, ZunRegExpState* state, int capacity) {
    // The record array ends at an inaccessible page: one record too many faults.
    zuntest::GuardedBuffer buffer(sizeof(ZunRegExpFind) * size_t(capacity));
    auto* records = reinterpret_cast<ZunRegExpFind*>(buffer.data());
    std::memset(buffer.data(), 0xEE, buffer.size());
    Search r{};
    r.count = capacity;
    r.status = zunsRegExpFind_8u(src, srcLen, state, records, &r.count);
    if (r.status >= 0) {
        FUZZ_CHECK(r.count >= 0 && r.count <= capacity);
        r.records.assign(records, records + r.count);
        for (size_t i = size_t(r.count) * sizeof(ZunRegExpFind); i < buffer.size(); ++i)
            FUZZ_CHECK(buffer.data()[i] == 0xEE);
    }
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const std::string opts = fuzz::options(in.byte());
    const int limit = matchLimit(in.byte());
    const int capacity = 1 + in.byte() % 12;
    const int format = in.byte() & 1;
    const std::string pattern = in.text(256);
    std::string subjectText = in.rest();
    if (fuzz::needsShortSubject(pattern, limit) && subjectText.size() > fuzz::kShortSubject)
        subjectText.resize(fuzz::kShortSubject);

    fuzz::Pattern p(pattern, opts);
    if (p.status != zunStsOk) return 0;
    FUZZ_CHECK(zunsRegExpSetMatchLimit(limit, p.state) == zunStsOk);
    FUZZ_CHECK(zunsRegExpSetFormat(format, p.state) == zunStsOk);

    zuntest::GuardedBuffer subject(subjectText.size());
    const uint8_t* src = subject.placeAtEnd(subjectText.data(), subjectText.size());
    const int srcLen = int(subjectText.size());
    const bool findAll = opts.find('g') != std::string::npos;

    Search a = run(src, srcLen, p.state, capacity);
    FUZZ_CHECK(a.status == zunStsOk || a.status == zunStsSubMatchesTruncated || a.status == zunStsMatchLimitExceeded);
    if (a.status == zunStsMatchLimitExceeded) {
        FUZZ_CHECK(a.count == 0);
    } else {
        for (const ZunRegExpFind& r : a.records) FUZZ_CHECK(fuzz::recordInside(r, src, srcLen));
        if (!findAll) {
            FUZZ_CHECK(a.count <= p.state->captureCount);
            if (a.count > 0) FUZZ_CHECK(a.records[0].start != nullptr);
            FUZZ_CHECK((a.status == zunStsSubMatchesTruncated) == (a.count > 0 && a.count < p.state->captureCount));
        } else {
            const int per = p.state->captureCount > 1 ? p.state->captureCount - 1 : 1;
            FUZZ_CHECK((a.status == zunStsSubMatchesTruncated) == (a.count > 0 && a.count < per));
            // Without groups the records are the successive matches themselves.
            for (int i = 1; i < a.count && p.state->captureCount == 1; ++i)
                FUZZ_CHECK(a.records[i].start >= a.records[i - 1].start + a.records[i - 1].length);
        }
    }

    Search b = run(src, srcLen, p.state, capacity);
    FUZZ_CHECK(a.status == b.status && a.count == b.count);
    for (int i = 0; i < a.count && a.status >= 0; ++i)
        FUZZ_CHECK(a.records[i].start == b.records[i].start && a.records[i].length == b.records[i].length);
    return 0;
}
