// The stack bound of a search. A search stops (zunStsMatchLimitExceeded) rather
// than let its stack pointer go below a floor: at most RE_STACK_BUDGET below
// where the search began, and never into the last RE_STACK_RESERVE bytes of the
// calling thread's stack as the system reports it. The system is asked only
// when a search goes deeper than RE_STACK_FIRST_LOOK, once per call, so
// ordinary searches never ask.
#pragma once

#include "core/base.h"

namespace zun {

struct RegExpMatchContext;

// Instrumented builds: gcc says so by a macro, clang by __has_feature.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZUN_INSTRUMENTED_STACK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZUN_INSTRUMENTED_STACK 1
#endif
#endif

// Stack a search may use below its own frame, whatever the match limit.
#if defined(ZUN_INSTRUMENTED_STACK)
inline constexpr uintptr_t RE_STACK_BUDGET = 4096 * 1024;  // instrumented, unoptimised frames are several times larger
#else
inline constexpr uintptr_t RE_STACK_BUDGET = 512 * 1024;
#endif
inline constexpr uintptr_t RE_STACK_FIRST_LOOK = 32 * 1024;
// Room kept above the thread's lowest usable byte: what the handlers may use
// between two checks (the capture saves among them) and what the system needs.
inline constexpr uintptr_t RE_STACK_RESERVE = 48 * 1024;

inline uintptr_t regexpStackPointer() {
    uintptr_t sp;
    __asm__ volatile("mov %%rsp, %0" : "=r"(sp));
    return sp;
}


// Called when the stack pointer went below the floor: true when the search
// must stop, false when the floor could be lowered after asking the system.
bool regexpStackExhausted(RegExpMatchContext* ctx);

}  // namespace zun
