// Placement of one argument of a kernel test: `len` bytes at a chosen address
// modulo 16, ending as close to an inaccessible page as that alignment allows
// (right at it when it can). The bytes around the data hold a canary value so
// that stray writes show, and under AddressSanitizer they are poisoned so that
// stray reads fault too. One slot holds one argument at a time.
#pragma once

#include "support/guarded_buffer.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define ZUNTEST_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define ZUNTEST_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define ZUNTEST_POISON(p, n) ((void)(p), (void)(n))
#define ZUNTEST_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace zuntest {

constexpr uint8_t kCanary = 0xA5;

class ByteSlot {
public:
    explicit ByteSlot(size_t capacity = 1024) : buf_(capacity + 64) {}
    ~ByteSlot() { ZUNTEST_UNPOISON(buf_.data(), buf_.size()); }
    ByteSlot(const ByteSlot&) = delete;
    ByteSlot& operator=(const ByteSlot&) = delete;

    // Places len bytes (copied from bytes when given, else canary-filled) so
    // that their start is `align` modulo 16; returns the start.
    uint8_t* place(size_t len, size_t align, const uint8_t* bytes = nullptr) {
        ZUNTEST_UNPOISON(buf_.data(), buf_.size());
        std::memset(buf_.data(), kCanary, buf_.size());
        tail_ = (16 - (len + align) % 16) % 16;
        start_ = buf_.data() + buf_.size() - tail_ - len;
        len_ = len;
        if (bytes && len) std::memcpy(start_, bytes, len);
        poisonAround();
        return start_;
    }
    uint8_t* data() { return start_; }
    size_t size() const { return len_; }
    std::vector<uint8_t> bytes() const { return std::vector<uint8_t>(start_, start_ + len_); }

    // True when no byte around the data was written.
    bool untouchedAround() {
        ZUNTEST_UNPOISON(buf_.data(), buf_.size());
        bool ok = true;
        for (uint8_t* p = start_ > buf_.data() + 32 ? start_ - 32 : buf_.data(); p < start_; ++p) ok &= *p == kCanary;
        for (uint8_t* p = start_ + len_; p < buf_.data() + buf_.size(); ++p) ok &= *p == kCanary;
        poisonAround();
        return ok;
    }

private:
    void poisonAround() {
        ZUNTEST_POISON(buf_.data(), size_t(start_ - buf_.data()));
        ZUNTEST_POISON(start_ + len_, tail_);
    }

    GuardedBuffer buf_;
    uint8_t* start_ = nullptr;
    size_t len_ = 0;
    size_t tail_ = 0;
};

inline std::vector<uint8_t> randomBytes(std::mt19937& rng, size_t n, int lo = 0, int hi = 255) {
    std::uniform_int_distribution<int> d(lo, hi);
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = uint8_t(d(rng));
    return v;
}

inline std::vector<uint8_t> bytesOf(const char* s) {
    return std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(s), reinterpret_cast<const uint8_t*>(s) + std::strlen(s));
}

}  // namespace zuntest
