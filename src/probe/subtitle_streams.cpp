/*
 * Lists a container's subtitle streams in stream order. Each one is numbered among the subtitle
 * streams only and gets its language tag, its decoder's name and whether the decoder marks it as
 * bitmap.
 */
#include "probe/subtitle_streams.h"

#include "media/media_names.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace varno {

std::vector<SubtitleStreamInfo> SubtitleStreams(const AVFormatContext& container)
{
    std::vector<SubtitleStreamInfo> streams;
    for (unsigned index = 0; index < container.nb_streams; ++index) {
        const AVStream& stream = *container.streams[index];
        if (stream.codecpar->codec_type != AVMEDIA_TYPE_SUBTITLE)
            continue;
        SubtitleStreamInfo info;
        // Number is taken before the push, so the first subtitle stream is 0 even when it is
        // stream 3 of the container.
        info.Number = static_cast<int>(streams.size());
        info.Index = static_cast<int>(index);
        info.Language = MetadataValue(stream.metadata, "language");
        if (info.Language == "und")
            info.Language.clear();
        const AVCodecDescriptor* descriptor = avcodec_descriptor_get(stream.codecpar->codec_id);
        // A codec with no descriptor is named "unknown" and counted as text.
        info.Codec = descriptor ? descriptor->name : "unknown";
        info.Bitmap = descriptor && (descriptor->props & AV_CODEC_PROP_BITMAP_SUB) != 0;
        streams.push_back(std::move(info));
    }
    return streams;
}

} // namespace varno
