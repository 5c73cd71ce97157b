// Test helpers for the matcher and search suites: a compiled pattern in its
// own block, and a search that runs the subject from the end of a guarded
// buffer through both the fast and the plain engine and checks they agree.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "regexp/search.h"
#include "regexp/state.h"
#include "support/guarded_buffer.h"
#include "zunch.h"

namespace zuntest {

class Compiled {
public:
    Compiled(const std::string& pattern, const char* options = "") {
        int size = 0;
        zunsRegExpGetSize(pattern.c_str(), &size);
        block_.assign(size_t(size) + 16, 0);
        int errOffset = 0;
        status_ = zunsRegExpInit(pattern.c_str(), options, state(), &errOffset);
    }
    ZunRegExpState* state() {
        // Nodes hold pointers into the block: it must not move after compiling.
        return reinterpret_cast<ZunRegExpState*>(block_.data());
    }
    ZunStatus status() const { return status_; }
    // The whole block, for checks that a search leaves it as it was.
    const std::vector<uint8_t>& bytes() const { return block_; }

private:
    std::vector<uint8_t> block_;
    ZunStatus status_;
};

struct SearchResult {
    ZunStatus status;
    std::string records;  // "start+length" per record (offsets in the subject), "x" for unset

    bool operator==(const SearchResult& o) const { return status == o.status && records == o.records; }
    bool operator!=(const SearchResult& o) const { return !(*this == o); }
};

inline std::ostream& operator<<(std::ostream& os, const SearchResult& r) {
    return os << "status " << r.status << " [" << r.records << "]";
}

inline std::string describe(const uint8_t* subject, const ZunRegExpFind* m, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        if (!out.empty()) out += ' ';
        if (m[i].start == nullptr && m[i].length == -1)
            out += 'x';
        else
            out += std::to_string(m[i].start - subject) + "+" + std::to_string(m[i].length);
    }
    return out;
}

// One search with the given shortcuts, the subject ending right before a
// guard page.
inline SearchResult searchUsing(ZunRegExpState* state, const std::string& subject, int capacity, uint32_t shortcuts,
                                int includeWhole = 0) {
    GuardedBuffer buffer(subject.size() + 1);
    const uint8_t* p = buffer.placeAtEnd(subject.data(), subject.size());
    std::vector<ZunRegExpFind> records(size_t(capacity) + 1);
    int n = capacity;
    const ZunStatus status =
        zun::regexpSearchUsing(p, int(subject.size()), state, records.data(), &n, includeWhole, shortcuts);
    if (status < 0) return {status, ""};
    return {status, describe(p, records.data(), n)};
}

// One search through the export, the subject ending right before a guard
// page; a record written past the ones reported shows in the result.
inline SearchResult searchExport(ZunRegExpState* state, const std::string& subject, int capacity) {
    GuardedBuffer buffer(subject.size() + 1);
    const uint8_t* p = buffer.placeAtEnd(subject.data(), subject.size());
    std::vector<ZunRegExpFind> records(size_t(capacity) + 1, ZunRegExpFind{nullptr, -7});
    int n = capacity;
    const ZunStatus status = zunsRegExpFind_8u(p, int(subject.size()), state, records.data(), &n);
    if (status < 0) return {status, ""};
    for (int i = n; i <= capacity; ++i)
        if (records[size_t(i)].length != -7) return {status, "wrote record " + std::to_string(i)};
    return {status, describe(p, records.data(), n)};
}

// plain 1: the plain matcher behind the literal hints, whose aborts the
// matcher's shortcuts must keep exactly; 0: every shortcut.
inline SearchResult searchOnce(ZunRegExpState* state, const std::string& subject, int capacity, int plain,
                               int includeWhole = 0) {
    return searchUsing(state, subject, capacity, plain ? zun::RE_SHORTCUTS_LITERAL_HINTS : zun::RE_SHORTCUTS_ALL,
                       includeWhole);
}

// One search with an unlimited allowance and no work budget.
inline SearchResult searchUnbounded(ZunRegExpState* state, const std::string& subject, int capacity,
                                    uint32_t shortcuts = zun::RE_SHORTCUTS_NONE, int includeWhole = 0) {
    GuardedBuffer buffer(subject.size() + 1);
    const uint8_t* p = buffer.placeAtEnd(subject.data(), subject.size());
    std::vector<ZunRegExpFind> records(size_t(capacity) + 1);
    int n = capacity;
    const ZunStatus status =
        zun::regexpSearchUnbounded(p, int(subject.size()), state, records.data(), &n, includeWhole, shortcuts);
    if (status < 0) return {status, ""};
    return {status, describe(p, records.data(), n)};
}

// One search with the allowance of the state's limit but no work budget.
inline SearchResult searchWithoutBudget(ZunRegExpState* state, const std::string& subject, int capacity,
                                        uint32_t shortcuts) {
    GuardedBuffer buffer(subject.size() + 1);
    const uint8_t* p = buffer.placeAtEnd(subject.data(), subject.size());
    std::vector<ZunRegExpFind> records(size_t(capacity) + 1);
    int n = capacity;
    const ZunStatus status =
        zun::regexpSearchWithoutBudget(p, int(subject.size()), state, records.data(), &n, 0, shortcuts);
    if (status < 0) return {status, ""};
    return {status, describe(p, records.data(), n)};
}

// The contract between a search and the plain engine: the search gives what
// the plain engine gives with an unlimited allowance, or it stops with the
// match-limit status where the plain engine with the same limit stops too.
// An unlimited search that still stopped ran out of the thread's stack (the
// plain class loop recurses per character): then nothing is known to compare.
inline bool keepsContract(const SearchResult& r, const SearchResult& plainAtLimit, const SearchResult& unlimited) {
    if (r == plainAtLimit) return true;
    return plainAtLimit.status == zunStsMatchLimitExceeded &&
           (r == unlimited || r.status == zunStsMatchLimitExceeded || unlimited.status == zunStsMatchLimitExceeded);
}

// The fast and the plain engine must keep the contract; returns the fast result.
inline SearchResult searchBoth(ZunRegExpState* state, const std::string& subject, int capacity = 16) {
    const SearchResult fast = searchOnce(state, subject, capacity, 0);
    const SearchResult plain = searchOnce(state, subject, capacity, 1);
    if (fast != plain) {
        const SearchResult unlimited = searchUnbounded(state, subject, capacity);
        EXPECT_TRUE(keepsContract(fast, plain, unlimited))
            << "fast " << fast << ", plain " << plain << ", unlimited " << unlimited << " on subject \"" << subject
            << "\"";
    }
    return fast;
}

}  // namespace zuntest
