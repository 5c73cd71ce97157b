// Deep paths. When a path has used up nearly all of the recursion allowance
// (or of the stack), the search may drop every choice it still has pending:
// it unwinds to the driver and goes on from where the path stands, with the
// allowance and the stack of a fresh attempt. The state it goes on from lives
// in the context and the group records, not in the dropped frames, so the
// first match found after that point is the one the engine would find with an
// unlimited allowance. Only when that continuation fails would a dropped
// choice be needed: the attempt then runs again holding every choice, as the
// engine without this shortcut would, so nothing changes but the time spent.
#pragma once

#include "core/base.h"

namespace zun {

struct RegExpMatchContext;

inline constexpr int32_t RE_RESUME_RESERVE = 64;  // allowance left when a path may drop its choices

struct RegExpResume {
    int32_t below;      // regexpMatch asks to suspend when depthLeft drops below this; 0 never
    int32_t base;       // allowance at the start of every attempt (and of every run after a suspension)
    int32_t suspended;  // 1 while a suspension unwinds to the driver
    int32_t node;       // where the path goes on
    u32 flags;
    int32_t remaining;
    const u8* at;
};

// Records where the path stands and asks the caller to unwind with an abort;
// false when that is not allowed here (then nothing changed).
bool regexpSuspend(RegExpMatchContext* ctx, const u8* p, int remaining);

// The rest of an attempt that was suspended: resumptions, and the attempt
// again with every choice kept when a dropped one was needed.
int regexpResumeAttempt(const u8* p, int remaining, RegExpMatchContext* ctx, int32_t start, u32 flags,
                        int32_t allowance);

}  // namespace zun
