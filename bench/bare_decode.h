// The floor under the player: a clip's video and audio decoded as fast as they go with plain library calls,
// the decoders choosing their threads as the player's do, nothing converted, shown or played.
#pragma once

#include <string>

namespace varno::bench {

// The processor time of all threads spent opening `path` and decoding its best video and audio streams.
double BareDecodeCpuSeconds(const std::string& path);

} // namespace varno::bench
