// Whether a container can hold a stream of a codec as it is, for a stream copied without re-encoding.
#pragma once

struct AVOutputFormat;

namespace varno {

// `codec` is an AVCodecID. The container's own answer where it gives one; MPEG-TS gives none, so its
// muxer's stream types are listed here: anything else it would write as private data no player decodes.
bool ContainerTakes(const AVOutputFormat& format, int codec);

} // namespace varno
