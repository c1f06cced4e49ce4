// The process-wide codec lock. Opening and closing a codec and searching a file's stream information
// (which opens codecs) must not run on two threads at once; the engine, the player and the probe take
// this lock around each of them. It is recursive, so a holder may open a codec inside a locked search.
#pragma once

#include <mutex>

namespace varno {

std::recursive_mutex& CodecLock();

} // namespace varno
