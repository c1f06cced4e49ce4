// Names of media types and codecs, and metadata look-up.
#pragma once

#include <cstdint>
#include <string>

extern "C" {
#include <libavcodec/codec_id.h>
}

struct AVCodecContext;
struct AVCodecParameters;
struct AVDictionary;

namespace varno {

// 0 "Video", 1 "Audio", 2 "Data", 3 "Subtitle", 4 "Attachment", else "Unknown".
std::string MediaTypeName(int type);

// "<short name>(<long name>)" of the encoder (or decoder) of `id`, or its short name when it has no long
// name; "mpeg2ts" for the transport-stream pseudo codec; else the codec tag as four characters and
// "/ 0x<hex>", or "0x<hex>" when the tag is not printable.
std::string CodecDescription(AVCodecID id, std::uint32_t codecTag, bool encoder);
std::string CodecDescription(const AVCodecContext* codec, bool encoder);
std::string CodecDescription(const AVCodecParameters* parameters, bool encoder);

// The value of the first entry named `key` (letter case ignored), or `defaultValue`.
std::string MetadataValue(const AVDictionary* dictionary, const std::string& key,
                          const std::string& defaultValue = {});

} // namespace varno
