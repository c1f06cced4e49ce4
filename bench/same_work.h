// Whether two conversions did the same work, judged from their output files: the same muxer (the
// container's brand tells "ipod" from plain MP4), the same streams with the same codec, picture size or
// sample rate and channels, and the same number of packets (pictures, audio frames) in each. Equal bytes
// are not required: the H.264 encoder's threads make its rate control differ from run to run, and a
// picture that went through the per-frame hook's RGB round trip is not bit-exact.
#pragma once

#include <string>

namespace varno::bench {

// "same work (...)" with what both hold, or "DIFFERENT: ..." with both descriptions.
std::string CompareWork(const std::string& file, const std::string& reference);

} // namespace varno::bench
