// State sizing and settings. Not built yet: every export checks its pointers and reports
// zunStsNotImplemented.
#include "core/base.h"

ZunStatus zunsRegExpGetSize(const char* pPattern, int* pSize) {
    if (!pPattern || !pSize) return zunStsNullPtr;
    return zunStsNotImplemented;
}

ZunStatus zunsRegExpSetFormat(int format, ZunRegExpState* pState) {
    if (!pState) return zunStsNullPtr;
    (void)format;
    return zunStsNotImplemented;
}

ZunStatus zunsRegExpSetMatchLimit(int value, ZunRegExpState* pState) {
    if (!pState) return zunStsNullPtr;
    (void)value;
    return zunStsNotImplemented;
}
