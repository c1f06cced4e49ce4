// The kernel's id of the calling thread, as log messages carry it.
#pragma once

#include <cstdint>

namespace varno {

std::uint32_t CurrentThreadId();

} // namespace varno
