// Helpers of the end-to-end regular-expression tests: everything goes through
// the exported functions only, with the pattern, the state block, the subject
// and the destination each ending right before an inaccessible page, so any
// read or write past the caller's buffers faults.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/guarded_buffer.h"
#include "zunch.h"

namespace zuntest::conformance {

inline const uint8_t* bytesOf(std::string_view s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// A compiled pattern in a block of exactly the reported size.
class Regex {
public:
    explicit Regex(std::string_view pattern, const char* options = "") {
        text_ = std::make_unique<GuardedBuffer>(pattern.size() + 1);
        std::string zeroTerminated(pattern);
        zeroTerminated.push_back('\0');
        const char* p = reinterpret_cast<const char*>(text_->placeAtEnd(zeroTerminated.data(), zeroTerminated.size()));
        int size = 0;
        sizeStatus_ = zunsRegExpGetSize(p, &size);
        if (sizeStatus_ != zunStsOk) {
            status_ = sizeStatus_;
            return;
        }
        block_ = std::make_unique<GuardedBuffer>(size_t(size));
        status_ = zunsRegExpInit(p, options, state(), &errorOffset_);
    }
    ZunRegExpState* state() { return reinterpret_cast<ZunRegExpState*>(block_->data()); }
    ZunStatus status() const { return status_; }
    int errorOffset() const { return errorOffset_; }

private:
    std::unique_ptr<GuardedBuffer> text_;
    std::unique_ptr<GuardedBuffer> block_;
    ZunStatus sizeStatus_ = zunStsOk;
    ZunStatus status_ = zunStsOk;
    int errorOffset_ = -1;
};

// The records of a search as "start+length" offsets into the subject, "x" for a
// group that took no part, separated by spaces; "" when nothing matched.
inline std::string describeRecords(const uint8_t* subject, size_t subjectLength, const ZunRegExpFind* records, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        if (!out.empty()) out += ' ';
        const ZunRegExpFind& r = records[i];
        if (r.start == nullptr && r.length == -1) {
            out += 'x';
            continue;
        }
        const bool inside = r.start >= subject && r.length >= 0 && r.start + r.length <= subject + subjectLength;
        if (!inside) return "record outside the subject";
        out += std::to_string(r.start - subject) + "+" + std::to_string(r.length);
    }
    return out;
}

struct Found {
    ZunStatus status;
    std::string records;
    bool operator==(const Found& o) const { return status == o.status && records == o.records; }
};

inline std::ostream& operator<<(std::ostream& os, const Found& f) {
    return os << "status " << f.status << " [" << f.records << "]";
}

// One search with the subject ending at a guard page.
inline Found find(ZunRegExpState* state, std::string_view subject, int capacity = 16) {
    GuardedBuffer buffer(subject.size());
    const uint8_t* p = buffer.placeAtEnd(subject.data(), subject.size());
    std::vector<ZunRegExpFind> records(static_cast<size_t>(capacity));
    int n = capacity;
    const ZunStatus status = zunsRegExpFind_8u(p, int(subject.size()), state, records.data(), &n);
    if (status < 0) return {status, ""};
    if (n < 0 || n > capacity) return {status, "record count " + std::to_string(n)};
    return {status, describeRecords(p, subject.size(), records.data(), n)};
}

// A compiled replacement format; the format text stays alive with it.
class Format {
public:
    explicit Format(const char* format) {
        if (format) text_.assign(format);
        const uint8_t* p = format ? bytesOf(text_.c_str()) : nullptr;
        int size = 0;
        EXPECT_EQ(zunsRegExpReplaceGetSize(p, &size), zunStsOk);
        block_ = std::make_unique<GuardedBuffer>(size_t(size));
        status_ = zunsRegExpReplaceInit(p, state());
    }
    ZunRegExpReplaceState* state() { return reinterpret_cast<ZunRegExpReplaceState*>(block_->data()); }
    ZunStatus status() const { return status_; }

private:
    std::string text_;
    std::unique_ptr<GuardedBuffer> block_;
    ZunStatus status_;
};

struct Replaced {
    ZunStatus status;
    std::string output;
    int consumed;
    bool operator==(const Replaced& o) const {
        return status == o.status && output == o.output && consumed == o.consumed;
    }
};

inline std::ostream& operator<<(std::ostream& os, const Replaced& r) {
    return os << "status " << r.status << " \"" << r.output << "\" consumed " << r.consumed;
}

// One replacement with source and destination each ending at a guard page.
inline Replaced replace(ZunRegExpState* pattern, ZunRegExpReplaceState* format, std::string_view source,
                        int records, int capacity) {
    GuardedBuffer src(source.size());
    const uint8_t* s = src.placeAtEnd(source.data(), source.size());
    GuardedBuffer dst{static_cast<size_t>(capacity)};
    std::vector<ZunRegExpFind> found(static_cast<size_t>(records));
    int srcLen = int(source.size()), dstLen = capacity, numMatch = records;
    const ZunStatus status = zunsRegExpReplace_8u(s, &srcLen, dst.data(), &dstLen, found.data(), &numMatch, pattern,
                                                  format);
    if (dstLen < 0 || dstLen > capacity) return {status, "written " + std::to_string(dstLen), srcLen};
    return {status, std::string(reinterpret_cast<const char*>(dst.data()), size_t(dstLen)), srcLen};
}

}  // namespace zuntest::conformance
