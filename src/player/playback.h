// One open file's playback: a read thread fills three bounded packet queues, a video thread decodes
// and filters pictures into a two-slot picture queue with computed display times, a refresh thread
// ticks the display, the sound output's callback pulls decoded sound and steers the audio clock, and
// the player's play thread performs every display operation. The record lives from Open to Close.
#pragma once

#include "devices/display_surface.h"
#include "devices/sound_output.h"
#include "media/av_handles.h"
#include "player/frame_pool.h"
#include "player/packet_queue.h"
#include "player/playback_host.h"
#include "player/player_types.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/rational.h>
}

struct AVCodecContext;
struct AVFilterContext;
struct AVStream;
struct AVSubtitle;

namespace varno {

// What an open takes from the player's properties.
struct PlaybackSettings
{
    std::string FileName;
    bool DisableAudio = false;
    bool DisableVideo = false;
    bool DisableDisplay = false;
    int FrameWidth = 0;
    int FrameHeight = 0;
    bool OpenPaused = false;
    PictureAdditions Additions;
};

// The packets of all queues together, the audio queue's bytes and the video and subtitle queues'
// packets at which the read thread pauses.
inline constexpr std::int64_t kMaxQueuedBytes = 15 * 1024 * 1024;
inline constexpr std::int64_t kMaxAudioQueueBytes = 20 * 16 * 1024;
inline constexpr int kMinQueuedFrames = 5;
inline constexpr int kAudioBufferBytes = 288000;
inline constexpr int kSampleRingSize = 131072;
inline constexpr int kPictureSlots = 2;
inline constexpr int kSubtitleSlots = 4;

// The serial of the pictures of the open's own position, before any seek.
inline constexpr int kOpenSerial = 0;

// Open status of the read thread.
inline constexpr int kOpening = 0;
inline constexpr int kOpened = 1;
inline constexpr int kOpenFailed = -1;
inline constexpr int kOpenFailedAndDone = -2;

struct PictureSlot
{
    double Pts = 0;        // seconds
    double TargetTime = 0; // on the player's clock
    std::int64_t FilePosition = -1;
    int Width = 0; // the filtered size rounded down to even
    int Height = 0;
    FramePtr Picture;   // planar YUV 4:2:0
    double NextPts = 0; // where the video clock stood after this picture: its pts plus its duration
    int Serial = 0;     // the seek it was decoded after
    // The picture of a paused position (opened paused, or the first of a seek while paused): shown
    // although the player is paused.
    bool ShowWhilePaused = false;
};

struct SubtitleSlot
{
    double Pts = 0;
    std::shared_ptr<AVSubtitle> Subtitle;
};

class Playback
{
public:
    Playback(PlaybackHost& host, PlaybackSettings settings);
    ~Playback();
    Playback(const Playback&) = delete;
    Playback& operator=(const Playback&) = delete;

    // Starts the read thread and waits (through `waitUntil`) until the file is open or has failed. False
    // when it failed; `error` then holds the text for the player's LastErrMsg.
    using WaitUntil = std::function<void(const std::function<bool()>& done)>;
    bool Start(const WaitUntil& waitUntil, std::string& error);
    // Stops every thread of the record and frees its decoders and pictures. Safe to call twice.
    void Close();
    // Makes a read or an open in progress give up (a newer request replaces this record).
    void Abort() { abortRequest_ = true; }

    // The read thread's answers about the open file.
    AVFormatContext* Container() const { return container_.get(); }
    std::int64_t StartTime() const { return startTime_; }
    std::int64_t Duration() const { return duration_; }
    bool ImageSequence() const { return imageSequence_; }
    bool HasVideo() const { return videoStream_ != nullptr; }
    bool HasAudio() const { return audioStream_ != nullptr; }
    int VideoWidth() const;
    int VideoHeight() const;
    bool ReadInProgress() const { return readInProgress_; }

    // Pause and resume, seek requests (the player's operations).
    bool Paused() const { return paused_; }
    void TogglePause();
    // Asks for a seek and returns its serial number; a request still pending is replaced (the latest
    // wins). `exact`: the picture shown is the one at `position`, decoded on from the key frame before it
    // (every seek made while paused is exact).
    int RequestSeek(std::int64_t position, std::int64_t relative, int flags, bool exact);
    bool SeekPending() const;
    // Whether the latest seek asked for is still on its way: not yet carried out, or its picture not yet
    // on screen (a seek that failed or has no picture to show is complete).
    bool SeekInProgress();
    // Waits (on the caller's thread, handling nothing) until seek `serial` is complete: the picture of
    // the new position is on screen, or the seek failed, or no picture is to come (the end, no video).
    // False when `timeout` passed or the record closed first.
    bool WaitForSeek(int serial, std::chrono::milliseconds timeout);
    double MasterClock();
    std::int64_t BytePosition() const;
    std::int64_t BitRate() const;

    // The play thread's work.
    void HandleDisplayRequest(DisplayRequest request, int width, int height);

    // The snapshot: the picture on screen (a new reference) and its pts in seconds; none before the
    // first picture was shown.
    FramePtr CurrentPicture(double& pts);
    // The pts in seconds of the picture on screen; false before the first picture was shown.
    bool ShownPts(double& pts);

    // Statistics for measurements: pictures shown and dropped, and |video - audio| at each display.
    struct Statistics
    {
        std::int64_t Shown = 0;
        std::int64_t Dropped = 0;
        std::vector<double> AudioVideoGaps;
    };
    Statistics TakeStatistics();
    void CollectStatistics(bool on) { collectStatistics_ = on; }

private:
    // read_thread.cpp
    void ReadThread();
    int OpenContainer(std::string& error);
    void ChooseAndOpenStreams();
    int ChosenSubtitleStream(int best) const;
    void ReadLoop();
    void HandleSeek();
    // Seek `serial` is complete (its picture shown, failed, or nothing to show); under pictureMutex_.
    void CompleteSeekLocked(int serial);
    void CompleteSeek(int serial);
    // While paused, the video thread decodes only for the picture of the paused position.
    bool DecodeWhilePaused();
    int QueuedPictures();
    void CleanUp();
    static int InterruptCallback(void* opaque);

    // stream_open.cpp
    void OpenStream(int index);
    void CloseStream(int index);

    // video_thread.cpp
    void VideoThread();
    bool BuildFilters();
    // The filters the pictures pass through besides the format conversion, as graph text.
    std::string AddedFilters() const;
    int DecodeVideoPacket(AVFrame& picture, bool& endOfInput);
    bool FlushVideo();
    bool QueuePicture(AVFrame& picture, double pts, std::int64_t position, int serial);
    // Filters `decoded` and queues what comes out; false when the queue was aborted.
    bool FilterAndQueue(AVFrame& decoded, AVFrame& filtered, AVRational frameRate);
    // Queues the pictures the filters have ready; false when the queue was aborted.
    bool QueueFiltered(AVFrame& filtered, AVRational frameRate);
    // Ends the filters, so they hand out what they hold back, and queues it.
    bool DrainFilters(AVFrame& filtered, AVRational frameRate);
    // For an exact seek: whether `decoded` ends before the target and is only kept in case nothing
    // after it comes.
    bool BeforeExactTarget(const AVFrame& decoded, AVRational timeBase, AVRational frameRate) const;

    // picture_queue.cpp
    double ComputeTargetTime(double pts);
    void ReleasePictures();

    // video_refresh.cpp
    void VideoRefresh(bool advance);
    void Display();
    void DrawPicture(const PictureSlot& slot, double pts);
    void OpenSurface(bool force);
    void CheckPosition();
    void RefreshThread();
    double RefreshWait();
    double DisplayedVideoClock();

    // audio_callback.cpp
    void AudioCallback(std::uint8_t* stream, int length);
    int DecodeAudioFrame();
    double AudioClock();
    bool AudioClockValid();
    void InvalidateAudioClock();
    void HoldSoundForPicture();
    bool SoundHeld(double now);

    // subtitles.cpp
    void SubtitleThread();
    void UpdateSubtitles(double pts);
    void BlendSubtitle(DisplayImage& image, double scaleX, double scaleY, double pts);

    PlaybackHost& host_;
    PlaybackSettings settings_;

    std::atomic<int> openStatus_{kOpening};
    std::atomic<bool> abortRequest_{false};
    std::atomic<bool> paused_{false};
    bool lastPaused_ = false;
    std::atomic<int> readPauseResult_{-38}; // not supported (AVERROR(ENOSYS)) until the container says
    std::atomic<int> openPausedCounter_{0};
    std::string openError_;

    // Lock order: seekMutex_ before pictureMutex_.
    mutable std::mutex seekMutex_;
    bool seekRequest_ = false;
    int seekFlags_ = 0;
    bool seekExact_ = false;
    std::int64_t seekPosition_ = 0;
    std::int64_t seekRelative_ = 0;
    int requestedSerial_ = kOpenSerial; // the latest seek asked for
    // Written under pictureMutex_: the serial of the latest seek carried out (the packets read since
    // carry it; pictures of another serial are dropped), of the picture on screen, and of the latest
    // seek that is complete.
    std::atomic<int> appliedSerial_{kOpenSerial};
    int shownSerial_ = 0;
    int completedSerial_ = 0;
    std::condition_variable seekCompleted_; // with pictureMutex_
    // Under pictureMutex_: while paused, the seek whose first picture is still to be shown (-1 none), and
    // whether that picture is queued already.
    int pausedSeekSerial_ = -1;
    bool pausedSeekQueued_ = false;
    // The serial the end was reported for: once per reaching the end.
    std::atomic<int> endReportedSerial_{-1};

    InputContextPtr container_;
    std::int64_t startTime_ = 0;
    std::int64_t duration_ = -1;
    bool imageSequence_ = false;
    bool liveCapture_ = false;
    bool seekByBytes_ = false;
    std::atomic<bool> readInProgress_{false};
    bool readFailureReported_ = false;
    std::atomic<bool> endOfStream_{false};
    std::atomic<bool> videoDrained_{false}; // the decoder gave its last picture after the end of input

    PacketQueue audioQueue_;
    PacketQueue videoQueue_;
    PacketQueue subtitleQueue_;

    // Audio (the callback's thread, except where a mutex says otherwise).
    int audioStreamIndex_ = -1;
    AVStream* audioStream_ = nullptr;
    CodecContextPtr audioDecoder_;
    std::unique_ptr<SoundOutput> sound_;
    SoundFormat soundFormat_;
    int latencyBytes_ = 0;
    std::vector<std::uint8_t> audioBuffer_;
    int audioBufferSize_ = 0;
    int audioBufferIndex_ = 0;
    bool audioBufferIsSound_ = false; // the buffer holds decoded sound, not silence
    PacketPtr audioPacket_;
    bool audioPacketPending_ = false;
    FramePtr audioFrame_;
    ResamplerPtr resampler_;
    int resamplerFormat_ = -1;
    int resamplerRate_ = 0;
    int resamplerChannels_ = 0;
    std::uint64_t resamplerLayout_ = 0;
    double decodedAudioClock_ = 0;
    std::int64_t audioStreamEnd_ = -1;
    // The sound that reached the output: the audio clock at the end of the real sound handed over, when
    // the callback ran, how much real sound it handed over, the silence before that sound in the block,
    // and the block's length.
    mutable std::mutex audioClockMutex_;
    double handedAudioClock_ = 0;
    double callbackTime_ = 0;
    double handedSeconds_ = 0;
    // After a seek the clock tells the old position until the sound of the new one reaches the output.
    bool audioClockValid_ = false;
    bool audioFlushSeen_ = false;     // the callback's own: it has taken the seek's flush marker
    double audioSkipUntil_ = kNoSkip; // the callback's own: an exact seek's sound starts here
    double leadingSilenceSeconds_ = 0;
    double blockSeconds_ = 0;
    // After an open or a seek the sound waits until the first picture of the new position is queued, so
    // the pictures do not start behind it.
    std::atomic<bool> soundWaitsForPicture_{false};
    std::atomic<double> soundHoldStart_{-1}; // when the callback first held it, on the player's clock
    std::vector<std::int16_t> sampleRing_;
    int sampleRingIndex_ = 0;
    std::mutex sampleRingMutex_;

    // Video.
    int videoStreamIndex_ = -1;
    AVStream* videoStream_ = nullptr;
    CodecContextPtr videoDecoder_;
    std::thread videoThread_;
    FilterGraphPtr filterGraph_;
    AVFilterContext* filterSource_ = nullptr;
    AVFilterContext* filterSink_ = nullptr;
    int filterWidth_ = 0;
    int filterHeight_ = 0;
    int filterFormat_ = -1;
    bool addedFiltersFailed_ = false; // built once without them; not tried again for this file
    int picturesInFilters_ = 0;       // pictures given to the filters less those they handed out
    std::array<PictureSlot, kPictureSlots> pictures_;
    int pictureCount_ = 0;
    int readIndex_ = 0;
    int writeIndex_ = 0;
    std::mutex pictureMutex_;
    std::condition_variable pictureChanged_;
    // Display timing, under pictureMutex_.
    double frameTimer_ = 0;
    double lastFramePts_ = 0;
    bool lastFramePtsKnown_ = false;
    double lastFrameDelay_ = 0;
    double currentPts_ = 0;
    double currentPtsDrift_ = 0;
    std::int64_t currentFilePosition_ = -1;
    // Decoding side (the video thread).
    int decoderSerial_ = kOpenSerial;
    double videoSkipUntil_ = kNoSkip; // an exact seek's target
    FramePtr heldPicture_;            // the last picture before an exact seek's target
    FramePool hookPictures_;          // the pictures the hook draws on
    double decodedVideoClock_ = 0;
    double skipFactor_ = 1;
    double skipCounter_ = 0;
    int ptsFaults_ = 0;
    int dtsFaults_ = 0;
    std::int64_t lastPts_ = 0;
    std::int64_t lastDts_ = 0;
    std::atomic<bool> refreshPending_{false};
    // Display images, reused once the surface has let go of them.
    std::vector<std::shared_ptr<DisplayImage>> images_;
    ScalerPtr displayScaler_;
    FramePtr shownPicture_; // the picture on screen, for redraws

    // Subtitles.
    int subtitleStreamIndex_ = -1;
    AVStream* subtitleStream_ = nullptr;
    CodecContextPtr subtitleDecoder_;
    std::thread subtitleThread_;
    std::array<SubtitleSlot, kSubtitleSlots> subtitles_;
    int subtitleCount_ = 0;
    int subtitleReadIndex_ = 0;
    int subtitleWriteIndex_ = 0;
    std::mutex subtitleMutex_;
    std::condition_variable subtitleChanged_;
    std::atomic<bool> subtitleStreamChanged_{false};
    bool textSubtitles_ = false;   // the stream shown is text, drawn by the open's text stream filter
    bool styledSubtitles_ = false; // that text is an ASS or SSA script

    // Display (the play thread).
    int displayWidth_ = 0;
    int displayHeight_ = 0;
    bool surfaceOpen_ = false;
    std::atomic<bool> audioPictureMode_{false};

    std::thread readThread_;
    std::thread refreshThread_;
    bool closed_ = false;

    std::atomic<bool> collectStatistics_{false};
    std::mutex statisticsMutex_;
    Statistics statistics_;
};

} // namespace varno
