// A buffer whose last byte sits right before an inaccessible page, so that a
// read or write one byte past the end faults at once. Every test that checks
// "no access outside the arguments" places its data at the end of one of these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace zuntest {

class GuardedBuffer {
public:
    // Room for `size` bytes ending exactly at the guard page.
    explicit GuardedBuffer(size_t size) : size_(size) {
        size_t page = pageSize();
        mapped_ = ((size + page - 1) / page + 1) * page;
#if defined(_WIN32)
        base_ = static_cast<uint8_t*>(VirtualAlloc(nullptr, mapped_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old;
        VirtualProtect(base_ + mapped_ - page, page, PAGE_NOACCESS, &old);
#else
        base_ = static_cast<uint8_t*>(mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        mprotect(base_ + mapped_ - page, page, PROT_NONE);
#endif
        data_ = base_ + mapped_ - page - size;
    }
    ~GuardedBuffer() {
#if defined(_WIN32)
        VirtualFree(base_, 0, MEM_RELEASE);
#else
        munmap(base_, mapped_);
#endif
    }
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;

    uint8_t* data() { return data_; }
    size_t size() const { return size_; }
    // Copies bytes to the end of the buffer (so that they end at the guard page)
    // and returns where they start.
    uint8_t* placeAtEnd(const void* bytes, size_t n) {
        uint8_t* p = data_ + size_ - n;
        if (n) std::memcpy(p, bytes, n);
        return p;
    }

    static size_t pageSize() {
#if defined(_WIN32)
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        return info.dwPageSize;
#else
        return static_cast<size_t>(sysconf(_SC_PAGESIZE));
#endif
    }

private:
    size_t size_;
    size_t mapped_ = 0;
    uint8_t* base_ = nullptr;
    uint8_t* data_ = nullptr;
};

}  // namespace zuntest
