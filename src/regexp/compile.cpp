// Pattern compiler. Not built yet: every export checks its pointers and reports
// zunStsNotImplemented.
#include "core/base.h"

ZunStatus zunsRegExpInit(const char* pPattern, const char* pOptions, ZunRegExpState* pState, int* pErrOffset) {
    if (!pPattern || !pOptions || !pState || !pErrOffset) return zunStsNullPtr;
    return zunStsNotImplemented;
}
