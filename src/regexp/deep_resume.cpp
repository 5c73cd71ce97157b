// Deep paths: suspension and resumption of an attempt (see deep_resume.h).
#pragma GCC target("general-regs-only")

#include "regexp/deep_resume.h"

#include "regexp/match.h"

namespace zun {

bool regexpSuspend(RegExpMatchContext* ctx, const u8* p, int remaining) {
    RegExpResume& r = ctx->resume;
    // Only the program itself: a look-around or once-only body reports to the
    // frame that runs it. A run must have gone some way, so each one gains.
    if (r.below == 0 || ctx->end != ctx->programLength || r.base - ctx->depthLeft < 4 * RE_RESUME_RESERVE)
        return false;
    // Only at a group end: the choices pending there lie inside iterations
    // already completed, which a path that goes on matching never needs
    // again. Inside an iteration the next alternative may be needed at once.
    const RegExpNode& n = ctx->nodes[ctx->node];
    if (n.opcode != RE_GROUP_END && !(n.opcode == RE_ALT_END && n.arg1 > 0)) return false;
    r.suspended = 1;
    r.node = ctx->node;
    r.flags = ctx->flags;
    r.at = p;
    r.remaining = remaining;
    return true;
}

int regexpResumeAttempt(const u8* p, int remaining, RegExpMatchContext* ctx, int32_t start, u32 flags,
                        int32_t allowance) {
    // Every frame that held capture saves is gone, and the bytes after the
    // stretch are the driver's again.
    RegExpResume& s = ctx->resume;
    int r = RE_ABORTED;
    while (r == RE_ABORTED && s.suspended) {
        s.suspended = 0;
        ctx->depthLeft = allowance;
        ctx->saveBytesLeft = RE_SAVE_BUDGET;
        r = regexpContinue(s.at, s.remaining, ctx, s.node, s.flags);
    }
    if (r != RE_NO_MATCH) return r;
    // A dropped choice was needed: the attempt again, every choice kept. The
    // captures of groups are unset at the start of every attempt.
    ctx->depthLeft = allowance;
    ctx->saveBytesLeft = RE_SAVE_BUDGET;
    for (int32_t k = 1; k < ctx->captureCount; ++k) ctx->captures[k] = RegExpCapture{nullptr, -1};
    ctx->captures[0] = RegExpCapture{p, 0};
    ctx->leadRun = -1;
    const int32_t below = s.below;
    s.below = 0;
    r = regexpContinue(p, remaining, ctx, start, flags);
    s.below = below;
    return r;
}

}  // namespace zun
