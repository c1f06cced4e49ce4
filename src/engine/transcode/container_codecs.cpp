/*
 * Answers whether an output format can carry a codec, using a fixed list for MPEG-TS and the
 * format's own query otherwise.
 */
#include "engine/transcode/container_codecs.h"

#include <algorithm>
#include <cstring>
#include <iterator>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace varno {

namespace {

// Codec IDs the MPEG-TS branch accepts; any codec not listed is refused for that format.
constexpr AVCodecID kTransportStreamCodecs[] = {
    AV_CODEC_ID_MPEG1VIDEO, AV_CODEC_ID_MPEG2VIDEO, AV_CODEC_ID_MPEG4,        AV_CODEC_ID_H264,
    AV_CODEC_ID_HEVC,       AV_CODEC_ID_CAVS,       AV_CODEC_ID_DIRAC,        AV_CODEC_ID_VC1,
    AV_CODEC_ID_MP2,        AV_CODEC_ID_MP3,        AV_CODEC_ID_AAC,          AV_CODEC_ID_AAC_LATM,
    AV_CODEC_ID_AC3,        AV_CODEC_ID_EAC3,       AV_CODEC_ID_DTS,          AV_CODEC_ID_TRUEHD,
    AV_CODEC_ID_OPUS,       AV_CODEC_ID_S302M,      AV_CODEC_ID_DVB_SUBTITLE, AV_CODEC_ID_DVB_TELETEXT,
};

} // namespace

bool ContainerTakes(const AVOutputFormat& format, int codec)
{
    // Compared by format name, so only the muxer named exactly mpegts uses the list.
    if (std::strcmp(format.name, "mpegts") == 0)
        return std::find(std::begin(kTransportStreamCodecs), std::end(kTransportStreamCodecs), codec) !=
               std::end(kTransportStreamCodecs);
    // A container that cannot tell (a negative answer) is left to its muxer.
    return avformat_query_codec(&format, static_cast<AVCodecID>(codec), FF_COMPLIANCE_NORMAL) != 0;
}

} // namespace varno
