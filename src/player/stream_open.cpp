// Opening and closing one stream of the file: its decoder, its queue and the thread or device that
// consumes it.
#include "media/codec_lock.h"
#include "player/playback.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

namespace varno {

namespace {

// The fixed decoder settings of the player: work around encoder bugs, careful error recognition, guess
// and deblock concealment; threads as many as the library finds best.
void ApplyDecoderSettings(AVCodecContext& decoder)
{
    decoder.workaround_bugs = 1;
    decoder.err_recognition = AV_EF_CAREFUL;
    decoder.error_concealment = 3;
    decoder.debug = 0;
    decoder.lowres = 0;
    decoder.skip_frame = AVDISCARD_DEFAULT;
    decoder.skip_idct = AVDISCARD_DEFAULT;
    decoder.skip_loop_filter = AVDISCARD_DEFAULT;
    decoder.thread_count = 0;
}

} // namespace

// An index outside the container is ignored. On any failure the decoder is freed and nothing is
// recorded, so the stream stays discarded as ChooseAndOpenStreams left it. On success the stream's
// index, stream and decoder are recorded, its packets are no longer discarded, and its queue
// starts before its consumer (device or thread) does.
void Playback::OpenStream(int index)
{
    AVFormatContext* context = container_.get();
    if (index < 0 || index >= static_cast<int>(context->nb_streams))
        return;
    AVStream* stream = context->streams[index];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    CodecContextPtr decoder(avcodec_alloc_context3(codec));
    int opened = AVERROR_DECODER_NOT_FOUND;
    if (codec != nullptr && decoder && avcodec_parameters_to_context(decoder.get(), stream->codecpar) >= 0) {
        decoder->pkt_timebase = stream->time_base;
        ApplyDecoderSettings(*decoder);
        // Every open and free of a decoder here runs under CodecLock.
        std::lock_guard lock(CodecLock());
        opened = avcodec_open2(decoder.get(), codec, nullptr);
    }
    if (opened < 0) {
        host_.Log(LogLevel::Error, "avcodec_open() failed.");
        if (decoder) {
            std::lock_guard lock(CodecLock());
            decoder.reset();
        }
        return;
    }

    switch (stream->codecpar->codec_type) {
    case AVMEDIA_TYPE_AUDIO: {
        const int channels = decoder->ch_layout.nb_channels;
        SoundFormat wanted;
        wanted.SampleRate = decoder->sample_rate;
        // Mono and stereo are asked for as they are; any other count is asked for as stereo, e.g.
        // 6 channels gives 2.
        wanted.Channels = channels == 1 || channels == 2 ? channels : 2;
        wanted.Samples = 1024;
        sound_ = host_.MakeSoundOutput();
        std::string error;
        // A sample rate of 0 or less, no sound output, or a refused open drops both the device and
        // the decoder; soundFormat_ receives the format the device grants.
        if (wanted.SampleRate <= 0 || !sound_ ||
            !sound_->Open(
                wanted, [this](std::uint8_t* out, int length) { AudioCallback(out, length); }, soundFormat_,
                error)) {
            host_.Log(LogLevel::Error, "SDL_OpenAudio() failed: " + error);
            sound_.reset();
            std::lock_guard lock(CodecLock());
            decoder.reset();
            return;
        }
        latencyBytes_ = sound_->LatencyBytes();
        audioStreamIndex_ = index;
        audioStream_ = stream;
        audioDecoder_ = std::move(decoder);
        stream->discard = AVDISCARD_DEFAULT;
        // Rescaled to microseconds: 441000 ticks at 1/44100 give 10000000; -1 when the stream
        // gives no duration.
        audioStreamEnd_ = stream->duration != AV_NOPTS_VALUE
                              ? av_rescale_q(stream->duration, stream->time_base, AVRational{1, 1000000})
                              : -1;
        audioBuffer_.assign(kAudioBufferBytes, 0);
        audioBufferSize_ = 0;
        audioBufferIndex_ = 0;
        audioFrame_.reset(av_frame_alloc());
        audioPacket_.reset(av_packet_alloc());
        audioPacketPending_ = false;
        sampleRing_.assign(kSampleRingSize, 0);
        audioQueue_.Start();
        // Playing starts only after the buffers, frame, packet, ring and queue are set up for the
        // callback.
        sound_->SetPlaying(true);
        break;
    }
    case AVMEDIA_TYPE_VIDEO:
        videoStreamIndex_ = index;
        videoStream_ = stream;
        videoDecoder_ = std::move(decoder);
        stream->discard = AVDISCARD_DEFAULT;
        videoQueue_.Start();
        // Started only after the stream, decoder and queue it reads are in place.
        videoThread_ = std::thread([this] { VideoThread(); });
        break;
    case AVMEDIA_TYPE_SUBTITLE:
        subtitleStreamIndex_ = index;
        subtitleStream_ = stream;
        subtitleDecoder_ = std::move(decoder);
        stream->discard = AVDISCARD_DEFAULT;
        subtitleQueue_.Start();
        subtitleThread_ = std::thread([this] { SubtitleThread(); });
        break;
    // Streams of other types get no decoder and stay discarded.
    default: {
        std::lock_guard lock(CodecLock());
        decoder.reset();
        break;
    }
    }
}

// Does nothing without a container, for an index outside it, or for an index with no open decoder.
// Each branch aborts the queue first, then stops the consumer, then flushes what is left; the
// decoder is freed last, once its consumer is gone.
void Playback::CloseStream(int index)
{
    if (index < 0 || !container_ || index >= static_cast<int>(container_->nb_streams))
        return;
    CodecContextPtr decoder;
    if (index == audioStreamIndex_ && audioDecoder_) {
        audioQueue_.Abort();
        if (sound_)
            sound_->Close();
        sound_.reset();
        resampler_.reset();
        audioQueue_.Flush();
        decoder = std::move(audioDecoder_);
    } else if (index == videoStreamIndex_ && videoDecoder_) {
        videoQueue_.Abort();
        {
            // Taking and dropping pictureMutex_ before the notify means a thread checking under
            // that mutex is either before its check or already waiting on pictureChanged_, so it
            // cannot miss the wake-up.
            std::lock_guard<std::mutex> lock(pictureMutex_);
        }
        pictureChanged_.notify_all();
        // Joined before the flush and the decoder's release, so the thread no longer touches
        // either.
        if (videoThread_.joinable())
            videoThread_.join();
        videoQueue_.Flush();
        decoder = std::move(videoDecoder_);
    } else if (index == subtitleStreamIndex_ && subtitleDecoder_) {
        subtitleQueue_.Abort();
        {
            // Under the lock its thread checks the abort with: it is either before that check or
            // waiting, never in between, so the wake-up cannot be missed.
            std::lock_guard<std::mutex> lock(subtitleMutex_);
            subtitleStreamChanged_ = true;
        }
        subtitleChanged_.notify_all();
        if (subtitleThread_.joinable())
            subtitleThread_.join();
        subtitleQueue_.Flush();
        decoder = std::move(subtitleDecoder_);
    } else {
        return;
    }
    // The stream stays known (HasVideo, HasAudio) until the record is freed; only its decoder goes.
    container_->streams[index]->discard = AVDISCARD_ALL;
    // Freed under CodecLock like every other decoder released here.
    std::lock_guard lock(CodecLock());
    decoder.reset();
}

} // namespace varno
