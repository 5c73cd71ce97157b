// The stack bound of a search (see stack_bound.h): the thread's own stack
// limits, asked of the system on first need.
#include "regexp/stack_bound.h"

#include "regexp/match.h"

#if defined(_WIN32)
#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0602
#endif
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace zun {

namespace {

// Lowest usable address of the calling thread's stack, 0 when unknown.
uintptr_t threadStackLow() {
#if defined(_WIN32)
    ULONG_PTR low = 0, high = 0;
    GetCurrentThreadStackLimits(&low, &high);
    return uintptr_t(low);
#else
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return 0;
    void* addr = nullptr;
    size_t size = 0;
    const int r = pthread_attr_getstack(&attr, &addr, &size);
    pthread_attr_destroy(&attr);
    return r == 0 ? uintptr_t(addr) : 0;
#endif
}

}  // namespace

bool regexpStackExhausted(RegExpMatchContext* ctx) {
    if (ctx->stackKnown) return true;
    ctx->stackKnown = 1;
    uintptr_t floor = ctx->stackStart > RE_STACK_BUDGET ? ctx->stackStart - RE_STACK_BUDGET : 0;
    const uintptr_t low = threadStackLow();
    if (low != 0 && low + RE_STACK_RESERVE > floor) floor = low + RE_STACK_RESERVE;
    ctx->stackFloor = floor;
    return regexpStackPointer() < floor;
}

}  // namespace zun
