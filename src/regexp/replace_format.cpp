// Replacement formats: sizing and compiling a format string into item records.
// "$&" is the whole match, "$" with digits a group, a backslash is dropped and
// the byte after it read as usual; every other byte stands for itself.
#include "regexp/digits.h"
#include "regexp/node.h"
#include "regexp/replace.h"

namespace zun {
namespace {

// Length of a zero-terminated format, counted without stopping at an int.
size_t formatLength(const u8* p) {
    size_t n = 0;
    while (p[n]) ++n;
    return n;
}

// Reads the reference after a "$" at p[0]. Returns the number of bytes it
// takes (the "$" included) and the group number, or 0 when the reference is
// malformed. Numbers beyond a 32-bit int saturate: no group has them.
size_t readReference(const u8* p, int32_t* group) {
    if (p[1] == '&') {
        *group = 0;
        return 2;
    }
    if (!regexpIsDigit(p[1])) return 0;
    int64_t value = 0;
    size_t i = 1;
    for (; regexpIsDigit(p[i]); ++i) {
        value = value * 10 + (p[i] - '0');
        if (value > INT32_MAX) value = int64_t(INT32_MAX) + 1;  // stays above, never wraps to 0
    }
    if (value == 0) return 0;
    *group = value > INT32_MAX ? INT32_MAX : int32_t(value);
    return i;
}

// One pass over the format; with items null it only validates, so that a
// malformed format leaves the caller's state untouched.
ZunStatus compileFormat(const u8* format, RegExpReplaceItem* items, u32* pCount) {
    u32 count = 0;
    const u8* run = format;
    auto emitRun = [&](const u8* end) {
        if (end == run) return;
        if (items) items[count] = RegExpReplaceItem{RE_STRING, int32_t(end - run), run};
        ++count;
    };
    const u8* p = format;
    while (*p) {
        if (*p == '$') {
            int32_t group = 0;
            size_t taken = readReference(p, &group);
            if (!taken) return zunStsRegExpBackRefErr;
            emitRun(p);
            if (items) items[count] = RegExpReplaceItem{RE_BACKREF, group, nullptr};
            ++count;
            p += taken;
            run = p;
        } else if (*p == '\\') {
            emitRun(p);
            ++p;
            run = p;  // the escaped byte is scanned like any other
        } else {
            ++p;
        }
    }
    emitRun(p);
    *pCount = count;
    return zunStsOk;
}

}  // namespace
}  // namespace zun

ZunStatus zunsRegExpReplaceGetSize(const uint8_t* pReplacement, int* pSize) {
    if (!pSize) return zunStsNullPtr;
    size_t length = pReplacement ? zun::formatLength(pReplacement) : 0;
    // A size that wrapped would let the caller allocate a block too small for Init.
    if (length > size_t(zun::RE_MAX_FORMAT_LENGTH)) return zunStsBadLength;
    *pSize = int(zun::regexpReplaceStateSize(int64_t(length)));
    return zunStsOk;
}

ZunStatus zunsRegExpReplaceInit(const uint8_t* pReplacement, ZunRegExpReplaceState* pReplaceState) {
    if (!pReplaceState) return zunStsNullPtr;
    if (!pReplacement) {
        pReplaceState->itemCount = 0;
        pReplaceState->magic = zun::RE_REPLACE_MAGIC;
        pReplaceState->items = nullptr;
        return zunStsOk;
    }
    if (zun::formatLength(pReplacement) > size_t(zun::RE_MAX_FORMAT_LENGTH)) return zunStsBadLength;
    zun::u32 count = 0;
    ZunStatus status = zun::compileFormat(pReplacement, nullptr, &count);
    if (status != zunStsOk) return status;
    auto* items = reinterpret_cast<zun::RegExpReplaceItem*>(pReplaceState + 1);
    zun::compileFormat(pReplacement, items, &count);
    pReplaceState->itemCount = count;
    pReplaceState->magic = zun::RE_REPLACE_MAGIC;
    pReplaceState->items = items;
    return zunStsOk;
}
