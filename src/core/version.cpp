// The constant version record. It lives in read-only data and is never written.
#include "core/base.h"

namespace {

const ZunLibVersion versionRecord = {
    2021, 2, 0, 0xF3439343u, {'n', '8', '\0', '\0'},
    "zunCH Vesk (n8)", "2021.2 (r0xf3439343)", "Feb 26 2021",
};

}  // namespace

const ZunLibVersion* zunchGetLibVersion(void) { return &versionRecord; }
