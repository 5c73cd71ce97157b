// State sizing and the two settings a caller may change after compiling.
#include "core/base.h"
#include "regexp/state.h"

using namespace zun;

ZunStatus zunsRegExpGetSize(const char* pPattern, int* pSize) {
    if (!pPattern || !pSize) return zunStsNullPtr;
    int64_t length = 0;
    while (pPattern[length]) {
        // Past this the size no longer fits an int: a caller would allocate
        // too little, so the pattern is refused instead.
        if (++length > RE_MAX_PATTERN_LENGTH) return zunStsBadLength;
    }
    *pSize = (int)regexpStateSize(length);
    return zunStsOk;
}

ZunStatus zunsRegExpSetMatchLimit(int value, ZunRegExpState* pState) {
    if (!pState) return zunStsNullPtr;
    if (value < 0) return zunStsBadLength;
    pState->matchLimit = value;
    return zunStsOk;
}

ZunStatus zunsRegExpSetFormat(int format, ZunRegExpState* pState) {
    if (!pState) return zunStsNullPtr;
    if (format != 0 && format != 1) return zunStsBadArg;
    pState->subjectFormat = format;
    return zunStsOk;
}
