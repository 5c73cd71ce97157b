// The engine against itself: the export, every shortcut together, the
// shortcuts that keep the plain engine's aborts, and one shortcut alone, each
// beside the plain engine (no shortcut) on the same state, subject and limit.
// Each must give the plain engine's answer, or stop with the match-limit
// status only where the plain engine stopped too. (Where the plain engine
// stops, the faster searches may still answer: the plain one spends the work
// budget faster, so even the shortcuts that keep the allowance's aborts may
// get further; the unit tests compare those aborts exactly on subjects too
// short for the budget to matter.)
// Input layout as in regexp_search_fuzz (options, limit, capacity, format,
// pattern, subject), plus a last leading byte that picks the lone shortcut.
#include <climits>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "regexp/search.h"
#include "regexp/shortcuts.h"
#include "regexp/state.h"

namespace {

struct Result {
    ZunStatus status;
    std::vector<ZunRegExpFind> records;  // as offsets in the subject (start -1 for unset)

    bool operator==(const Result& o) const {
        if (status != o.status || records.size() != o.records.size()) return false;
        for (size_t i = 0; i < records.size(); ++i)
            if (records[i].start != o.records[i].start || records[i].length != o.records[i].length) return false;
        return true;
    }
    bool stopped() const { return status == zunStsMatchLimitExceeded; }
};

Result keep(ZunStatus status, const uint8_t* src, const ZunRegExpFind* records, int count) {
    Result r{status, {}};
    if (status < 0) return r;
    for (int i = 0; i < count; ++i) r.records.push_back(records[i]);
    for (ZunRegExpFind& f : r.records) f.start = f.start ? reinterpret_cast<const uint8_t*>(f.start - src) : nullptr;
    return r;
}

Result searchUsing(const uint8_t* src, int srcLen, ZunRegExpState* state, int capacity, zun::u32 shortcuts) {
    std::vector<ZunRegExpFind> records(static_cast<size_t>(capacity));
    int n = capacity;
    const ZunStatus s = zun::regexpSearchUsing(src, srcLen, state, records.data(), &n, 0, shortcuts);
    return keep(s, src, records.data(), n);
}

Result searchExport(const uint8_t* src, int srcLen, ZunRegExpState* state, int capacity) {
    std::vector<ZunRegExpFind> records(static_cast<size_t>(capacity));
    int n = capacity;
    const ZunStatus s = zunsRegExpFind_8u(src, srcLen, state, records.data(), &n);
    return keep(s, src, records.data(), n);
}

// Equal, or one of them stopped on its limit where the plain engine stopped.
bool keepsContract(const Result& r, const Result& plain) {
    return r == plain || plain.stopped();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const std::string opts = fuzz::options(in.byte());
    const uint8_t limitByte = in.byte();
    const int limit = limitByte >= 0xF0 ? 0 : int(limitByte) * 40;
    const int capacity = 1 + in.byte() % 12;
    const int format = in.byte() & 1;
    const uint8_t lonePick = in.byte();
    const std::string pattern = in.text(128);
    std::string subjectText = in.rest();
    if (subjectText.size() > 256) subjectText.resize(256);

    fuzz::Pattern p(pattern, opts);
    if (p.status != zunStsOk) return 0;
    FUZZ_CHECK(zunsRegExpSetMatchLimit(limit, p.state) == zunStsOk);
    FUZZ_CHECK(zunsRegExpSetFormat(format, p.state) == zunStsOk);

    zuntest::GuardedBuffer subject(subjectText.size());
    const uint8_t* src = subject.placeAtEnd(subjectText.data(), subjectText.size());
    const int srcLen = int(subjectText.size());

    const Result plain = searchUsing(src, srcLen, p.state, capacity, zun::RE_SHORTCUTS_NONE);
    const Result exact = searchUsing(src, srcLen, p.state, capacity, zun::RE_SHORTCUTS_EXACT_ABORTS);
    if (!keepsContract(exact, plain)) {
        std::fprintf(stderr, "plain: status %d, %zu records; with the exact-abort shortcuts: status %d, %zu records\n",
                     int(plain.status), plain.records.size(), int(exact.status), exact.records.size());
        for (const auto& s : zun::RE_SHORTCUT_NAMES)
            if ((s.bit & ~zun::RE_SHORTCUTS_EXACT_ABORTS) == 0 &&
                !keepsContract(searchUsing(src, srcLen, p.state, capacity, s.bit), plain))
                std::fprintf(stderr, "differs alone: %s\n", s.name);
        FUZZ_CHECK(keepsContract(exact, plain));
    }

    const auto& lone = zun::RE_SHORTCUT_NAMES[lonePick % (sizeof zun::RE_SHORTCUT_NAMES / sizeof zun::RE_SHORTCUT_NAMES[0])];
    const Result alone = searchUsing(src, srcLen, p.state, capacity, lone.bit);
    if (!keepsContract(alone, plain)) {
        std::fprintf(stderr, "shortcut %s alone breaks the contract\n", lone.name);
        FUZZ_CHECK(keepsContract(alone, plain));
    }

    const Result all = searchUsing(src, srcLen, p.state, capacity, zun::RE_SHORTCUTS_ALL);
    FUZZ_CHECK(keepsContract(all, plain));
    // The export's own front answers as the search with every shortcut does,
    // or where that one or the plain engine stopped on the limit.
    const Result viaExport = searchExport(src, srcLen, p.state, capacity);
    FUZZ_CHECK(viaExport == all || all.stopped() || plain.stopped());
    return 0;
}
