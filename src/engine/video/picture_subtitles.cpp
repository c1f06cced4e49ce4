/*
 * Reads a subtitle stream through its own demuxer and decoder and draws its bitmap cues onto
 * pictures. Draw keeps one cue of look-ahead in next_ and moves it to shown_ once its start is
 * reached by the picture's time. It blends shown_ only while the time lies in [Start, End).
 * ReadCue pulls packets until one decodes to a subtitle, giving times in microseconds, and sets
 * ended_ when the file runs out. Draw never goes back, which is why pictures must come in rising
 * time order.
 */
#include "engine/video/picture_subtitles.h"

#include "engine/transcode/ffmpeg_exception.h"
#include "media/error_text.h"
#include "media/subtitle_blend.h"

#include <limits>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace varno {

struct PictureSubtitles::Cue
{
    // Owned by the cue and released in its destructor, which is why copying is deleted: a copy
    // would free the same bitmaps twice.
    AVSubtitle Subtitle{};
    std::int64_t Start = 0; // µs
    // The largest time is the default end, so a cue without a known end stays shown until a later
    // cue replaces it.
    std::int64_t End = std::numeric_limits<std::int64_t>::max();

    Cue() = default;
    Cue(const Cue&) = delete;
    Cue& operator=(const Cue&) = delete;
    ~Cue() { avsubtitle_free(&Subtitle); }
};

PictureSubtitles::PictureSubtitles(const std::string& fileName, int streamIndex)
    : packet_(av_packet_alloc()), stream_(streamIndex)
{
    AVFormatContext* context = nullptr;
    if (const int opened = avformat_open_input(&context, fileName.c_str(), nullptr, nullptr); opened < 0)
        throw FFmpegException(FormatErrorText(fileName, opened));
    file_.reset(context);
    // The index is checked only after stream info is read, and only a subtitle stream is accepted.
    if (avformat_find_stream_info(context, nullptr) < 0 || streamIndex < 0 ||
        streamIndex >= static_cast<int>(context->nb_streams) ||
        context->streams[streamIndex]->codecpar->codec_type != AVMEDIA_TYPE_SUBTITLE)
        throw FFmpegException(fileName + ": no subtitle stream " + std::to_string(streamIndex));
    // Only the subtitles are read: the other streams' packets are skipped by the demuxer.
    for (unsigned i = 0; i < context->nb_streams; ++i)
        context->streams[i]->discard = static_cast<int>(i) == streamIndex ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    const AVCodecParameters* parameters = context->streams[streamIndex]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    decoder_.reset(avcodec_alloc_context3(codec));
    if (!codec || !decoder_ || !packet_ || avcodec_parameters_to_context(decoder_.get(), parameters) < 0)
        throw FFmpegException("Unsupported subtitle codec");
    // The decoder is told the packets' time base so it can read their timestamps.
    decoder_->pkt_timebase = context->streams[streamIndex]->time_base;
    if (avcodec_open2(decoder_.get(), codec, nullptr) < 0)
        throw FFmpegException("Error while opening the subtitle decoder");
}

PictureSubtitles::~PictureSubtitles() = default;

std::unique_ptr<PictureSubtitles::Cue> PictureSubtitles::ReadCue()
{
    while (av_read_frame(file_.get(), packet_.get()) >= 0) {
        // Only packets of the chosen stream that carry a timestamp are decoded; the rest are
        // dropped at once.
        if (packet_->stream_index != stream_ || packet_->pts == AV_NOPTS_VALUE) {
            av_packet_unref(packet_.get());
            continue;
        }
        auto cue = std::make_unique<Cue>();
        int got = 0;
        const AVRational timeBase = file_->streams[stream_]->time_base;
        // A pts of 90000 in a time base of 1/90000 becomes 1,000,000 µs.
        const std::int64_t time = av_rescale_q(packet_->pts, timeBase, AV_TIME_BASE_Q);
        const std::int64_t duration = av_rescale_q(packet_->duration, timeBase, AV_TIME_BASE_Q);
        const int used = avcodec_decode_subtitle2(decoder_.get(), &cue->Subtitle, &got, packet_.get());
        av_packet_unref(packet_.get());
        // A packet that fails or decodes to no subtitle is passed over; that is how a damaged
        // packet is skipped.
        if (used < 0 || !got)
            continue;
        // start_display_time is in milliseconds after the packet time: a packet at 2 s with 500
        // gives 2,500,000 µs.
        cue->Start = time + static_cast<std::int64_t>(cue->Subtitle.start_display_time) * 1000;
        // Without an end of its own a cue lasts as its packet does, or until the next one.
        const std::uint32_t end = cue->Subtitle.end_display_time;
        // An end of 0 or of UINT32_MAX counts as none given.
        if (end > 0 && end != std::numeric_limits<std::uint32_t>::max())
            cue->End = time + static_cast<std::int64_t>(end) * 1000;
        else if (duration > 0)
            cue->End = time + duration;
        return cue;
    }
    ended_ = true;
    return nullptr;
}

void PictureSubtitles::Draw(AVFrame& picture, std::int64_t time)
{
    // The first call fills the look-ahead.
    if (!next_ && !ended_)
        next_ = ReadCue();
    // When several cues start between two pictures, the loop moves on to the latest one, and the
    // earlier ones are freed without being drawn.
    while (next_ && next_->Start <= time) {
        shown_ = std::move(next_);
        next_ = ended_ ? nullptr : ReadCue();
    }
    // End is exclusive: a cue from 2.5 s to 4 s is not drawn on the picture at 4 s. The decoder's
    // size is passed as the size the subtitle was laid out for.
    if (shown_ && time >= shown_->Start && time < shown_->End)
        BlendSubtitle(picture, shown_->Subtitle, decoder_->width, decoder_->height);
}

} // namespace varno
