/*
 * Reads the calling thread's kernel id once per thread and caches it.
 */
#include "media/thread_id.h"

#include <unistd.h>

namespace varno {

std::uint32_t CurrentThreadId()
{
    thread_local const std::uint32_t id = static_cast<std::uint32_t>(::gettid());
    return id;
}

} // namespace varno
