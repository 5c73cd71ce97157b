/* zunch_status.h compiled as C: the tests call these through plain C linkage. */
#include <zunch_status.h>

const char* statusNameFromC(int s) { return zunStatusName((ZunStatus)s); }
const char* statusMessageFromC(int s) { return zunStatusMessage((ZunStatus)s); }
