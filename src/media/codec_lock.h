// The process-wide codec lock, taken around opening and closing a codec in the engine, the player and
// the probe: those are the moments a codec sets up or tears down state it may share with other
// contexts of the same codec. Nothing else runs under it, so a slow read (a file's stream information
// search on a slow disk) never holds up another thread's codec.
#pragma once

#include <mutex>

namespace varno {

std::mutex& CodecLock();

} // namespace varno
