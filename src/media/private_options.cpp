#include "media/private_options.h"

#include "media/av_handles.h"
#include "media/logger.h"

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

namespace varno {

namespace {

bool ClassKnows(const AVClass* privateClass, const std::string& name)
{
    return privateClass != nullptr &&
           av_opt_find(&privateClass, name.c_str(), nullptr, 0, AV_OPT_SEARCH_FAKE_OBJ) != nullptr;
}

// A value is checked on a fresh context of the codec: allocating one sets the private defaults and
// nothing more (the codec is not opened).
bool CodecTakes(const AVCodec* codec, const std::string& name, const std::string& value)
{
    const CodecContextPtr context(avcodec_alloc_context3(codec));
    return context && context->priv_data != nullptr &&
           av_opt_set(context->priv_data, name.c_str(), value.c_str(), 0) >= 0;
}

bool MuxerTakes(const AVOutputFormat* muxer, const std::string& name, const std::string& value)
{
    AVFormatContext* raw = nullptr;
    if (avformat_alloc_output_context2(&raw, muxer, nullptr, nullptr) < 0)
        return false;
    const FormatContextPtr context(raw);
    return context->priv_data != nullptr &&
           av_opt_set(context->priv_data, name.c_str(), value.c_str(), 0) >= 0;
}

} // namespace

PrivateOptionCheck CheckPrivateOption(const std::string& name, const std::string& value)
{
    // Codecs that spell the option alike may still refuse the value; only the overall verdict counts.
    LibraryLogSilence silence;
    bool known = false;
    void* iterator = nullptr;
    while (const AVCodec* codec = av_codec_iterate(&iterator)) {
        if (!ClassKnows(codec->priv_class, name))
            continue;
        known = true;
        if (CodecTakes(codec, name, value))
            return PrivateOptionCheck::Accepted;
    }
    iterator = nullptr;
    while (const AVOutputFormat* muxer = av_muxer_iterate(&iterator)) {
        if (!ClassKnows(muxer->priv_class, name))
            continue;
        known = true;
        if (MuxerTakes(muxer, name, value))
            return PrivateOptionCheck::Accepted;
    }
    return known ? PrivateOptionCheck::Refused : PrivateOptionCheck::Unknown;
}

} // namespace varno
