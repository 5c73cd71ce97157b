// Compiling arbitrary patterns with arbitrary options into a block of exactly
// the reported size: a known status, an error offset inside the pattern, and
// on success a state whose header and program keep their invariants.
#include "fuzz_input.h"
#include "regexp/state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const uint8_t optionBits = in.byte();
    std::string opts = fuzz::options(optionBits);
    if (optionBits & 0x80) opts += char('a' + optionBits % 26);  // sometimes a letter that may be refused
    const std::string pattern = in.text(4096);

    zuntest::GuardedBuffer block(fuzz::Pattern::blockSize(pattern));
    auto* state = reinterpret_cast<ZunRegExpState*>(block.data());
    int errOffset = -12345;
    const ZunStatus s = zunsRegExpInit(pattern.c_str(), opts.c_str(), state, &errOffset);

    if (s == zunStsOk) {
        FUZZ_CHECK(errOffset == -12345);
        FUZZ_CHECK(state->magic == zun::RE_STATE_MAGIC);
        FUZZ_CHECK(state->captureCount >= 1 && state->captureCount <= zun::RE_MAX_CAPTURES);
        FUZZ_CHECK(state->programLength >= 0 && state->programLength <= int(pattern.size()) + 1);
        FUZZ_CHECK(state->requiredLiteral >= -2 && state->requiredLiteral < state->programLength);
        FUZZ_CHECK(state->searchMode >= 0 && state->searchMode <= 2);
        FUZZ_CHECK(state->matchLimit == zun::RE_DEFAULT_MATCH_LIMIT);
        FUZZ_CHECK(state->subjectFormat == 1);
        // String bytes live in the block's own pool.
        const zun::RegExpNode* nodes = zun::regexpNodes(state);
        const uint8_t* end = block.data() + block.size();
        for (int i = 0; i < state->programLength; ++i) {
            if (nodes[i].opcode != zun::RE_STRING) continue;
            const uint8_t* p = static_cast<const uint8_t*>(nodes[i].data);
            FUZZ_CHECK(nodes[i].arg2 >= 2);
            FUZZ_CHECK(p >= reinterpret_cast<const uint8_t*>(nodes + state->programLength));
            FUZZ_CHECK(p + nodes[i].arg2 <= end);
        }
    } else {
        FUZZ_CHECK(s == zunStsRegExpEscapeErr || s == zunStsRegExpClassErr || s == zunStsRegExpBackRefErr ||
                   s == zunStsRegExpGroupingErr || s == zunStsRegExpQuantErr || s == zunStsRegExpOptionsErr);
        FUZZ_CHECK(errOffset >= 0 && errOffset <= int(pattern.size()));
        if (s == zunStsRegExpOptionsErr) FUZZ_CHECK(errOffset == 0);
    }
    return 0;
}
