// What an encoder tells about a picture it coded, from the quality figures it attaches to the packet.
#pragma once

#include <array>
#include <cstdint>

extern "C" {
#include <libavcodec/packet.h>
#include <libavutil/avutil.h>
}

namespace varno {

struct CodedPictureInfo
{
    bool Known = false; // the packet carried the figures
    float Quality = 0;  // lambda units
    AVPictureType Type = AV_PICTURE_TYPE_NONE;
    int ErrorCount = 0; // planes with a measured error (the encoder measures them when asked for PSNR)
    std::array<std::uint64_t, 4> Errors{}; // sum of squared differences per plane
};

CodedPictureInfo CodedPicture(const AVPacket& packet);

} // namespace varno
