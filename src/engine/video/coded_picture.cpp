#include "engine/video/coded_picture.h"

#include <algorithm>

extern "C" {
#include <libavutil/intreadwrite.h>
}

namespace varno {

// The figures are a 32-bit quality, the picture type, the number of errors, two spare bytes and then a
// 64-bit error per plane, all little-endian.
CodedPictureInfo CodedPicture(const AVPacket& packet)
{
    CodedPictureInfo coded;
    std::size_t size = 0;
    const std::uint8_t* stats = av_packet_get_side_data(&packet, AV_PKT_DATA_QUALITY_STATS, &size);
    if (stats == nullptr || size < 4)
        return coded;
    coded.Known = true;
    coded.Quality = static_cast<float>(AV_RL32(stats));
    if (size < 6)
        return coded;
    coded.Type = static_cast<AVPictureType>(stats[4]);
    const std::size_t available = size >= 8 ? (size - 8) / 8 : 0;
    coded.ErrorCount = static_cast<int>(std::min({available, coded.Errors.size(), std::size_t{stats[5]}}));
    for (int plane = 0; plane < coded.ErrorCount; ++plane)
        coded.Errors[static_cast<std::size_t>(plane)] = AV_RL64(stats + 8 + 8 * plane);
    return coded;
}

} // namespace varno
