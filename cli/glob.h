// File-name patterns of --include and --exclude: "*" any run of bytes, "?"
// one byte, "[...]" one of a set (ranges, "!" or "^" first negates), a
// backslash takes the next byte literally. The same on every platform.
#pragma once

#include <string>

namespace cli {

bool globMatch(const char* pattern, const char* name);

}  // namespace cli
