// Common ground of every translation unit of the library: the public
// interface, short element type names and the internal namespace.
#pragma once

#include "zunch.h"

#include <stddef.h>
#include <stdint.h>

namespace zun {

using u8 = uint8_t;
using u16 = uint16_t;
using u32 = uint32_t;
using u64 = uint64_t;

}  // namespace zun
