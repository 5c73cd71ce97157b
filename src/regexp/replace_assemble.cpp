// Output assembly of a replacement: source gaps, item texts and the rest, each
// written only when it is shorter than the room left (so the output never
// reaches the last byte of the destination), stopping at a boundary from
// which a caller can continue: the consumed count always marks a source
// position whose output is complete.
#include "core/block.h"
#include "regexp/node.h"
#include "regexp/replace.h"

namespace zun {
namespace {

struct Output {
    u8* dst;
    int capacity;
    int written = 0;

    bool fits(int64_t length) const { return length == 0 || length < int64_t(capacity - written); }
    void put(const u8* p, int64_t length) {
        if (length > 0) copyBytes(p, dst + written, int(length));
        written += int(length);
    }
};

// Record k of the match whose records start at base, or null when the search
// did not return it (no such group, or cut off by the record capacity).
const ZunRegExpFind* groupRecord(const RegExpReplaceMatches& m, int base, int32_t k) {
    if (k < 0 || k >= m.captureCount) return nullptr;
    int64_t index = int64_t(base) + k;
    if (index >= m.recordCount) return nullptr;
    return &m.records[index];
}

// A group that took no part (null start, length -1) gives empty text.
int64_t recordLength(const ZunRegExpFind* r) {
    return (r && r->start && r->length > 0) ? r->length : 0;
}

int64_t itemLength(const RegExpReplaceItem& item, const RegExpReplaceMatches& m, int base) {
    if (item.kind == RE_STRING) return item.value;
    return recordLength(groupRecord(m, base, item.value));
}

// Total replacement text for one match. Every item fits in turn exactly when
// the total does, since each test covers the items before it.
int64_t replacementLength(const ZunRegExpReplaceState* f, const RegExpReplaceMatches& m, int base) {
    int64_t total = 0;
    for (u32 i = 0; i < f->itemCount; ++i) total += itemLength(f->items[i], m, base);
    return total;
}

void putReplacement(Output& out, const ZunRegExpReplaceState* f, const RegExpReplaceMatches& m, int base) {
    for (u32 i = 0; i < f->itemCount; ++i) {
        const RegExpReplaceItem& item = f->items[i];
        if (item.kind == RE_STRING) {
            out.put(item.text, item.value);
        } else if (const ZunRegExpFind* r = groupRecord(m, base, item.value)) {
            out.put(r->start, recordLength(r));
        }
    }
}

void assembleFirst(const u8* src, int srcLen, Output& out, const RegExpReplaceMatches& m,
                   const ZunRegExpReplaceState* f, int* pConsumed) {
    const int start = int(m.records[0].start - src);
    const int end = start + m.records[0].length;
    if (!out.fits(start)) {
        *pConsumed = 0;
        return;
    }
    out.put(src, start);
    if (!out.fits(replacementLength(f, m, 0))) {
        *pConsumed = start;
        return;
    }
    putReplacement(out, f, m, 0);
    const int rest = srcLen - end;
    if (out.fits(rest)) {
        out.put(src + end, rest);
        *pConsumed = srcLen;
    } else {
        *pConsumed = end;
    }
}

// A point where a call may stop: the output for the source before `pos` is
// complete in the first `written` bytes, and a call continuing at `pos` gives
// the rest. After an empty match at p the point stays before its replacement,
// since a call starting at p finds that match again.
struct StopPoint {
    int pos;
    int written;
};

// Returns false, with nothing consumed or written, when the record array
// came back full and holds no clean stop: its one match is empty at the start
// (a call from there finds it again) or runs to the end of the source (an
// empty match may still be due there). The caller then looks further.
bool assembleAll(const u8* src, int srcLen, Output& out, const RegExpReplaceMatches& m,
                 const ZunRegExpReplaceState* f, int* pConsumed) {
    const int per = m.captureCount > 0 ? m.captureCount : 1;
    int matchCount = (m.recordCount + per - 1) / per;
    // With a full record array more matches may follow; the last one may also
    // have lost group records. Replace only whole matches then (unless the
    // first is already cut, which the search reports with its warning), and
    // leave the rest to the next call instead of copying it unreplaced.
    const ZunRegExpFind& last = m.records[(matchCount - 1) * per];
    const bool endReached = last.length == 0 && last.start - src == srcLen;
    const bool mayHaveMore = m.recordsFull && !endReached;
    if (mayHaveMore && matchCount > 1 && m.recordCount % per != 0) --matchCount;

    // A stop at the very end of the source would tell the caller it is done,
    // losing an empty match still due there; such a stop falls back to the
    // last point before the end.
    StopPoint point{0, 0}, pointBeforeEnd{0, 0};
    auto mark = [&](int pos) {
        point = StopPoint{pos, out.written};
        if (pos < srcLen) pointBeforeEnd = point;
    };
    auto stop = [&](const StopPoint& p) {
        out.written = p.written;
        *pConsumed = p.pos;
        return true;
    };
    auto stopWithWorkDue = [&]() { return stop(point.pos < srcLen ? point : pointBeforeEnd); };

    int cursor = 0;
    for (int j = 0; j < matchCount; ++j) {
        const int base = j * per;
        const int start = int(m.records[base].start - src);
        const int length = m.records[base].length;
        if (!out.fits(start - cursor)) return stopWithWorkDue();
        out.put(src + cursor, start - cursor);
        if (start != cursor) mark(start);
        if (!out.fits(replacementLength(f, m, base))) return stopWithWorkDue();
        putReplacement(out, f, m, base);
        cursor = start + length;
        if (length > 0) mark(cursor);
    }

    if (mayHaveMore) {
        const StopPoint& p = point.pos < srcLen ? point : pointBeforeEnd;
        if (p.pos > 0) return stop(p);
        stop(StopPoint{0, 0});
        return false;
    }
    const int rest = srcLen - cursor;
    if (!out.fits(rest)) return stopWithWorkDue();
    out.put(src + cursor, rest);
    *pConsumed = srcLen;
    return true;
}

}  // namespace

bool regexpReplaceAssemble(const u8* pSrc, int srcLen, u8* pDst, int dstCapacity,
                           const RegExpReplaceMatches& matches,
                           const ZunRegExpReplaceState* format, int* pConsumed, int* pWritten) {
    Output out{pDst, dstCapacity};
    bool stopped = true;
    if (matches.findAll)
        stopped = assembleAll(pSrc, srcLen, out, matches, format, pConsumed);
    else
        assembleFirst(pSrc, srcLen, out, matches, format, pConsumed);
    *pWritten = out.written;
    return stopped;
}

}  // namespace zun
