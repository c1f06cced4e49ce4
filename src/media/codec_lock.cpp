/*
 * A function-local static, created on the first call and shared by every caller.
 */
#include "media/codec_lock.h"

namespace varno {

std::mutex& CodecLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace varno
