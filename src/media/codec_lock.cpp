#include "media/codec_lock.h"

namespace varno {

std::recursive_mutex& CodecLock()
{
    static std::recursive_mutex lock;
    return lock;
}

} // namespace varno
