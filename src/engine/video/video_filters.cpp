// The video pictures' way through an output's filter chain: building the chain at setup, which fixes the
// encoder's size, and handing each picture the chain finishes to the encoding core.
#include "engine/transcode/transcoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

namespace varno {

int Transcoder::ScalerFlags() const
{
    std::int64_t flags = Settings().ScalerFlags;
    if (OptionStore().ScalerOptions != nullptr)
        av_opt_get_int(OptionStore().ScalerOptions.get(), "sws_flags", 0, &flags);
    return static_cast<int>(flags);
}

void Transcoder::ConfigureFilters(OutputEntry& output, const InputEntry& input)
{
    AVCodecContext& encoder = *output.Encoder;
    const AVCodecParameters& parameters = *input.Stream->codecpar;
    PictureSource source;
    source.Width = parameters.width;
    source.Height = parameters.height;
    source.PixelFormat = parameters.format;
    // A damaged or cut file may not tell its pictures' shape before one is decoded. The chain is built
    // for a likely one; the first picture of another shape gets a chain of its own.
    if (source.PixelFormat <= AV_PIX_FMT_NONE || source.PixelFormat >= AV_PIX_FMT_NB)
        source.PixelFormat = AV_PIX_FMT_YUV420P;
    if ((source.Width <= 0 || source.Height <= 0) && encoder.width > 0 && encoder.height > 0) {
        source.Width = encoder.width + output.CropLeft + output.CropRight;
        source.Height = encoder.height + output.CropTop + output.CropBottom;
    }
    source.TimeBase = input.Stream->time_base;
    source.SampleAspect = input.Stream->sample_aspect_ratio.num > 0 ? input.Stream->sample_aspect_ratio
                                                                    : parameters.sample_aspect_ratio;
    VideoChain chain;
    chain.Bands = {output.CropTop, output.CropBottom, output.CropLeft, output.CropRight};
    chain.Width = encoder.width;
    chain.Height = encoder.height;
    chain.PixelFormat = encoder.pix_fmt;
    chain.ScalerFlags = ScalerFlags();
    chain.Text = Settings().VideoFilters;
    output.FilterGraph = std::make_unique<VideoFilterGraph>(source, chain);
    encoder.width = output.FilterGraph->Width();
    encoder.height = output.FilterGraph->Height();
    // An unknown aspect leaves the one the options asked for.
    const AVRational aspect = output.FilterGraph->SampleAspectRatio();
    if (aspect.num > 0 && aspect.den > 0) {
        encoder.sample_aspect_ratio = aspect;
        output.Stream->sample_aspect_ratio = aspect;
    }
}

void Transcoder::DeliverPicture(OutputEntry& output, const InputEntry& input, const AVFrame& given,
                                float quality)
{
    const AVFrame& picture = output.Subtitles ? WithSubtitles(output, input, given) : given;
    if (!output.FilterGraph) {
        const double syncTime = static_cast<double>(input.Pts - Settings().StartTime) / AV_TIME_BASE;
        output.Video->EncodePicture(picture, syncTime, quality, stopRequested_);
        return;
    }
    output.FilterGraph->Push(&picture, input.Pts);
    EncodeFiltered(output, input, quality);
}

// The subtitles are drawn on the source's picture, so the chain's crop and zoom place and scale them as
// they do the picture. Their cues carry the file's own times.
const AVFrame& Transcoder::WithSubtitles(OutputEntry& output, const InputEntry& input, const AVFrame& picture)
{
    if (!subtitled_)
        subtitled_.reset(av_frame_alloc());
    av_frame_unref(subtitled_.get());
    if (!subtitled_ || av_frame_ref(subtitled_.get(), &picture) < 0 ||
        av_frame_make_writable(subtitled_.get()) < 0)
        throw std::bad_alloc();
    const std::int64_t offset = inputs_[static_cast<std::size_t>(input.FileIndex)].TsOffset;
    output.Subtitles->Draw(*subtitled_, input.Pts - offset);
    return *subtitled_;
}

// Pictures keep the time the chain gives them, so a chain that holds pictures back or makes more of
// them still has each synchronised at its own time.
void Transcoder::EncodeFiltered(OutputEntry& output, const InputEntry& input, float quality)
{
    if (!filtered_)
        filtered_.reset(av_frame_alloc());
    if (!filtered_)
        throw std::bad_alloc();
    std::int64_t time = 0;
    while (output.FilterGraph->Pull(*filtered_, input.Pts, time)) {
        const double syncTime = static_cast<double>(time - Settings().StartTime) / AV_TIME_BASE;
        try {
            output.Video->EncodePicture(*filtered_, syncTime, quality, stopRequested_);
        } catch (...) {
            av_frame_unref(filtered_.get());
            throw;
        }
        av_frame_unref(filtered_.get());
    }
}

} // namespace varno
