// The read thread: opens the file, chooses and opens its streams, then feeds the packet queues until
// the record is closed, carrying out pause changes and seek requests on the container.
#include "media/error_text.h"
#include "media/measured_duration.h"
#include "media/text_printf.h"
#include "media/unicode_io.h"
#include "player/playback.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include <chrono>
#include <cstring>
#include <limits>

namespace varno {

namespace {

void SleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

int Playback::InterruptCallback(void* opaque)
{
    return static_cast<Playback*>(opaque)->abortRequest_ ? 1 : 0;
}

int Playback::OpenContainer(std::string& error)
{
    AVFormatContext* context = avformat_alloc_context();
    if (context == nullptr) {
        error = FormatErrorText(settings_.FileName, AVERROR(ENOMEM));
        return AVERROR(ENOMEM);
    }
    context->interrupt_callback.callback = &Playback::InterruptCallback;
    context->interrupt_callback.opaque = this;
    AVDictionary* options = nullptr;
    if (settings_.FrameWidth > 0 && settings_.FrameHeight > 0)
        av_dict_set(&options, "video_size",
                    FormatText("%dx%d", settings_.FrameWidth, settings_.FrameHeight).c_str(), 0);
    const int result = OpenInputFile(&context, settings_.FileName, nullptr, &options);
    av_dict_free(&options);
    if (result < 0) {
        error = FormatErrorText(settings_.FileName, result);
        return result;
    }
    container_.reset(context);
    const int found = avformat_find_stream_info(context, nullptr);
    if (found < 0) {
        error = FormatText("%s: could not find codec parameters", settings_.FileName.c_str());
        return found;
    }
    // Stopped by the interrupt callback when the player closes meanwhile.
    MeasureGuessedDuration(context, settings_.FileName);
    if (context->pb != nullptr)
        context->pb->eof_reached = 0;
    const char* formatName = context->iformat != nullptr ? context->iformat->name : "";
    seekByBytes_ = context->iformat != nullptr && (context->iformat->flags & AVFMT_TS_DISCONT) != 0;
    imageSequence_ = std::strcmp(formatName, "image2") == 0;
    liveCapture_ = std::strcmp(formatName, "vfwcap") == 0 || std::strcmp(formatName, "vfwcapture") == 0;
    startTime_ = context->start_time != AV_NOPTS_VALUE ? context->start_time : 0;
    duration_ = context->duration != AV_NOPTS_VALUE ? context->duration : -1;
    return 0;
}

// The container's index of the subtitle stream the open asked for, or -1.
int Playback::ChosenSubtitleStream(int best) const
{
    const int wanted = settings_.Additions.SubtitleStream;
    if (wanted == kBestSubtitleStream)
        return best;
    const AVFormatContext* context = container_.get();
    int number = 0;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        if (context->streams[i]->codecpar->codec_type != AVMEDIA_TYPE_SUBTITLE)
            continue;
        if (number++ == wanted)
            return static_cast<int>(i);
    }
    return -1;
}

void Playback::ChooseAndOpenStreams()
{
    AVFormatContext* context = container_.get();
    for (unsigned i = 0; i < context->nb_streams; ++i)
        context->streams[i]->discard = AVDISCARD_ALL;
    // The library ranks a type's streams by how many frames its stream search analysed (then by
    // disposition and bit rate); the first stream wins ties.
    auto best = [context](AVMediaType type) {
        const int index = av_find_best_stream(context, type, -1, -1, nullptr, 0);
        return index >= 0 ? index : -1;
    };
    const int video = settings_.DisableVideo ? -1 : best(AVMEDIA_TYPE_VIDEO);
    const int audio = settings_.DisableAudio ? -1 : best(AVMEDIA_TYPE_AUDIO);
    const int subtitle = settings_.DisableVideo ? -1 : ChosenSubtitleStream(best(AVMEDIA_TYPE_SUBTITLE));
    if (audio >= 0 && video >= 0)
        HoldSoundForPicture();
    if (audio >= 0)
        OpenStream(audio);
    if (video >= 0)
        OpenStream(video);
    if (videoStream_ == nullptr)
        soundWaitsForPicture_ = false;
    // The player blends only pictures; a text stream is drawn by the filters the open names for it.
    if (subtitle >= 0) {
        const AVCodecDescriptor* kind =
            avcodec_descriptor_get(context->streams[subtitle]->codecpar->codec_id);
        textSubtitles_ = kind != nullptr && (kind->props & AV_CODEC_PROP_TEXT_SUB) != 0;
        styledSubtitles_ = kind != nullptr && (kind->id == AV_CODEC_ID_ASS || kind->id == AV_CODEC_ID_SSA);
        if (!textSubtitles_)
            OpenStream(subtitle);
    }
}

void Playback::ReadThread()
{
    std::string error;
    if (OpenContainer(error) >= 0) {
        ChooseAndOpenStreams();
        if (audioStream_ == nullptr && videoStream_ == nullptr)
            error = FormatText("%s: could not open codecs, no stream to play.", settings_.FileName.c_str());
    }
    if (!error.empty()) {
        openError_ = error;
        openStatus_ = kOpenFailed;
    } else {
        openStatus_ = kOpened;
        ReadLoop();
        while (!abortRequest_)
            SleepMs(100);
    }
    CleanUp();
}

void Playback::CleanUp()
{
    const bool failed = openStatus_ != kOpened;
    if (failed)
        openStatus_ = kOpenFailed;
    CloseStream(audioStreamIndex_);
    CloseStream(videoStreamIndex_);
    CloseStream(subtitleStreamIndex_);
    container_.reset();
    if (failed) {
        host_.PostDisplayRequest(DisplayRequest::Quit);
        openStatus_ = kOpenFailedAndDone;
    }
}

int Playback::RequestSeek(std::int64_t position, std::int64_t relative, int flags, bool exact)
{
    std::lock_guard<std::mutex> lock(seekMutex_);
    const int serial = ++requestedSerial_;
    seekPosition_ = position;
    seekRelative_ = relative;
    seekFlags_ = flags;
    seekExact_ = (exact || paused_) && (flags & AVSEEK_FLAG_BYTE) == 0;
    seekRequest_ = true;
    if (paused_) {
        std::lock_guard<std::mutex> pictures(pictureMutex_);
        pausedSeekSerial_ = serial;
        pausedSeekQueued_ = false;
    }
    return serial;
}

bool Playback::SeekPending() const
{
    std::lock_guard<std::mutex> lock(seekMutex_);
    return seekRequest_;
}

bool Playback::SeekInProgress()
{
    std::lock_guard<std::mutex> lock(seekMutex_);
    std::lock_guard<std::mutex> pictures(pictureMutex_);
    return requestedSerial_ > completedSerial_ && !abortRequest_;
}

void Playback::HandleSeek()
{
    std::int64_t position, relative;
    int flags, serial;
    bool exact;
    {
        std::lock_guard<std::mutex> lock(seekMutex_);
        position = seekPosition_;
        relative = seekRelative_;
        flags = seekFlags_;
        exact = seekExact_;
        serial = requestedSerial_;
        seekRequest_ = false;
    }
    AVFormatContext* context = container_.get();
    std::int64_t low = relative > 0 ? position - relative + 2 : std::numeric_limits<std::int64_t>::min();
    std::int64_t high = relative < 0 ? position - relative - 2 : std::numeric_limits<std::int64_t>::max();
    // An exact seek starts from the key frame at or before the target and decodes on to it.
    if (exact) {
        low = std::numeric_limits<std::int64_t>::min();
        high = position;
        flags |= AVSEEK_FLAG_BACKWARD;
    }
    int result = avformat_seek_file(context, -1, low, position, high, flags);
    if (result < 0)
        result = av_seek_frame(context, -1, position, flags | (exact ? AVSEEK_FLAG_BACKWARD : 0));
    if (result < 0 && !exact)
        result = av_seek_frame(context, -1, position, flags ^ AVSEEK_FLAG_BACKWARD);
    readFailureReported_ = false;
    if (result < 0) {
        // Nothing moved: the pictures of the position before go on being shown.
        host_.Log(LogLevel::Error, FormatText("%s: error while seeking", settings_.FileName.c_str()));
        CompleteSeek(serial);
        return;
    }
    // Before the new serial is published, so the end of the old position is never taken for the new one's.
    endOfStream_ = false;
    {
        // Together, so that a picture queued before the seek's flush cannot release the sound.
        std::lock_guard<std::mutex> lock(pictureMutex_);
        appliedSerial_ = serial;
        if (audioStream_ != nullptr && videoStream_ != nullptr)
            HoldSoundForPicture();
        if (videoStream_ == nullptr)
            CompleteSeekLocked(serial);
    }
    pictureChanged_.notify_all();
    const double skipUntil = exact ? position / 1000000.0 : kNoSkip;
    if (audioStream_ != nullptr) {
        InvalidateAudioClock();
        audioQueue_.Flush();
        audioQueue_.PutFlush(serial, skipUntil);
    }
    if (subtitleStream_ != nullptr) {
        subtitleQueue_.Flush();
        subtitleQueue_.PutFlush(serial);
    }
    if (videoStream_ != nullptr) {
        videoQueue_.Flush();
        videoQueue_.PutFlush(serial, skipUntil);
    }
}

void Playback::ReadLoop()
{
    AVFormatContext* context = container_.get();
    PacketPtr packet(av_packet_alloc());
    bool endOfInput = false;
    while (!abortRequest_) {
        if (paused_ != lastPaused_) {
            lastPaused_ = paused_;
            if (lastPaused_)
                readPauseResult_ = av_read_pause(context);
            else
                av_read_play(context);
        }
        if (SeekPending()) {
            HandleSeek();
            endOfInput = false;
            continue;
        }
        const bool audioFull = audioStream_ == nullptr || audioQueue_.Bytes() > kMaxAudioQueueBytes;
        const bool videoFull = videoStream_ == nullptr || videoQueue_.Count() > kMinQueuedFrames;
        const bool subtitleFull = subtitleStream_ == nullptr || subtitleQueue_.Count() > kMinQueuedFrames;
        if (audioQueue_.Bytes() + videoQueue_.Bytes() + subtitleQueue_.Bytes() > kMaxQueuedBytes ||
            (audioFull && videoFull && subtitleFull)) {
            SleepMs(10);
            continue;
        }
        // The container may still hold packets once its input is used up, so only a read that fails
        // marks the end.
        if (endOfInput) {
            if (videoStream_ != nullptr &&
                videoQueue_.Count() == 0) // one end packet at a time drains the decoder
                videoQueue_.PutEnd();
            SleepMs(10);
            // The end is the end of what is seen: every packet decoded and the last picture shown.
            if (audioQueue_.Count() == 0 && videoQueue_.Count() == 0 && subtitleQueue_.Count() == 0 &&
                (videoStream_ == nullptr || (videoDrained_ && QueuedPictures() == 0)))
                endOfStream_ = true;
            continue;
        }
        readInProgress_ = true;
        const int result = av_read_frame(context, packet.get());
        readInProgress_ = false;
        if (abortRequest_)
            break;
        if (result == AVERROR(EAGAIN)) {
            SleepMs(10);
            continue;
        }
        if (result < 0) {
            const bool end = result == AVERROR_EOF || (context->pb != nullptr && avio_feof(context->pb));
            // A waiting seek must not wait for a picture that may not come after a failed read (at the
            // end, the drained decoder ends the seek).
            if (!end)
                CompleteSeek(appliedSerial_);
            if (!imageSequence_ && !readFailureReported_) {
                readFailureReported_ = true;
                if (result == AVERROR_EOF)
                    host_.Log(LogLevel::Info,
                              FormatText("reach end of file: %s", settings_.FileName.c_str()));
                else
                    host_.Log(LogLevel::Error, FormatText("error #%d while reading file: %s", result,
                                                          settings_.FileName.c_str()));
            }
            if (end) {
                endOfInput = true;
                continue;
            }
            if (context->pb != nullptr && context->pb->error != 0)
                break;
            SleepMs(100);
            continue;
        }
        if (packet->stream_index == audioStreamIndex_ && audioStream_ != nullptr)
            audioQueue_.Put(*packet);
        else if (packet->stream_index == videoStreamIndex_ && videoStream_ != nullptr)
            videoQueue_.Put(*packet);
        else if (packet->stream_index == subtitleStreamIndex_ && subtitleStream_ != nullptr)
            subtitleQueue_.Put(*packet);
        av_packet_unref(packet.get());
    }
}

int Playback::QueuedPictures()
{
    std::lock_guard<std::mutex> lock(pictureMutex_);
    return pictureCount_;
}

std::int64_t Playback::BytePosition() const
{
    return container_ && container_->pb != nullptr ? avio_tell(container_->pb) : 0;
}

std::int64_t Playback::BitRate() const
{
    return container_ ? container_->bit_rate : 0;
}

} // namespace varno
