// The floor under the player: a clip's video and audio decoded as fast as they go with plain library calls,
// the decoders choosing their threads as the player's do, nothing converted, shown or played.
#pragma once

#include <string>

namespace varno::bench {

struct BareDecode
{
    double CpuSeconds = 0; // of all threads, opening the file included
    long Pictures = 0;     // decoded from the video stream
};

// Opens `path` and decodes its best video and audio streams.
BareDecode DecodeBare(const std::string& path);

} // namespace varno::bench
