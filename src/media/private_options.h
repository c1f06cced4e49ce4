// Options private to one codec or muxer (the H.264 encoder's "partitions", the MPEG-2 encoder's
// "scan_offset"), found without a context of that codec.
#pragma once

#include <string>

namespace varno {

enum class PrivateOptionCheck
{
    Unknown, // no codec or muxer has such an option
    Refused, // some have it, none takes the value
    Accepted
};

// Whether some encoder, decoder or muxer has a private option `name` that takes `value`.
PrivateOptionCheck CheckPrivateOption(const std::string& name, const std::string& value);

} // namespace varno
