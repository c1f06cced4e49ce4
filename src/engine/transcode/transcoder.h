// `Transcoder`: the engine of one task with its transcoding side: opening inputs and outputs, creating
// output streams, and the conversion itself (setup, packet loop, end).
#pragma once

#include "engine/audio/audio_path.h"
#include "engine/options/transcoder_base.h"
#include "engine/transcode/dv_packet_feeder.h"
#include "engine/transcode/transcode_types.h"
#include "engine/video/hook_call.h"
#include "engine/video/picture_preparation.h"
#include "engine/video/picture_subtitles.h"
#include "engine/video/qp_histogram.h"
#include "engine/video/video_filter_graph.h"
#include "engine/video/video_path.h"
#include "engine/video/video_stats_file.h"
#include "media/av_handles.h"

#include <atomic>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct AVBSFContext;
struct AVCodec;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct AVSubtitle;

namespace varno {

// ProgressReport::FileIndex of the last report of a run.
inline constexpr int kLastReportFileIndex = -1;

// One progress report: the figures and the line the report prints.
struct ProgressReport
{
    int FileIndex = kLastReportFileIndex;
    int FrameNumber = 0;
    int Fps = 0;
    float Quality = -1;
    double BitRate = 0;    // kbit/s
    std::int64_t Size = 0; // bytes
    std::int64_t Time = 0; // µs
    std::int64_t TotalDuration = -1;
    bool Last = false;
    std::string Line;
};

struct InputContainer
{
    InputContextPtr Context;
    std::int64_t TsOffset = 0;
    int FirstEntry = 0;
    bool EndOfInput = false;
    bool NoPacketNow = false;
};

struct InputEntry
{
    int FileIndex = 0;
    int StreamIndex = 0;
    AVStream* Stream = nullptr;
    const AVCodec* ForcedDecoder = nullptr;
    CodecContextPtr Decoder;
    bool Discard = true;
    bool DecodingNeeded = false;
    std::int64_t NextPts = 0; // µs; kNoTimestamp when unknown
    std::int64_t Pts = 0;     // µs
    bool AtStart = true;
    std::int64_t WallStart = 0;
    bool PastRecordingTime = false;
    bool MultipleFramesWarned = false;
    // The last decoded picture: its time (µs), whether its packet told how long it lasts, and the
    // longest any picture before it lasted.
    std::int64_t LastPictureTime = std::numeric_limits<std::int64_t>::min(); // none yet
    bool LastPictureTimed = true;
    std::int64_t LongestPictureSpan = 0;
    // After a seek to a start time: the packets before the key picture it found are dropped.
    bool AwaitsKeyPicture = false;
};

struct OutputEntry
{
    int FileIndex = 0;
    int Index = 0;
    AVStream* Stream = nullptr;
    // The second pass's statistics, which the encoder reads through its stats_in; declared before the
    // encoder, so they outlive it.
    LibraryMemoryPtr<char> PassStatistics;
    CodecContextPtr Encoder;        // configured at creation, opened by the setup
    const AVCodec* Codec = nullptr; // the encoder chosen by name, or nullptr
    bool Copy = false;
    bool EncodingNeeded = false;
    int Source = -1;
    int Sync = -1;
    int CropTop = 0, CropBottom = 0, CropLeft = 0, CropRight = 0;
    std::vector<BitstreamFilterPtr> Filters;
    std::vector<std::string> FilterNames;
    std::unique_ptr<AudioPath> Audio;
    std::unique_ptr<VideoPath> Video;
    std::unique_ptr<VideoFilterGraph> FilterGraph; // with a filter chain: what the encoder gets
    std::unique_ptr<PictureSubtitles> Subtitles;   // bitmap subtitles drawn on the pictures
    FilePtr PassLog;
    std::string PassLogName;  // the statistics file of a two-pass encoding; empty otherwise
    int FramesWritten = 0;    // packets written (the video path counts its own pictures)
    std::int64_t LastDts = 0; // µs, end of the last packet written: the stream's output time
};

struct OutputContainer
{
    FormatContextPtr Context;
    std::string FileName;
    std::vector<int> Entries; // indexes into the output entries
    bool Joined = false;
    std::unique_ptr<DvPacketFeeder> Feeder; // a DV file's packets go through it, not the interleaver
};

class Transcoder : public TranscoderBase
{
public:
    Transcoder();
    ~Transcoder() override;

    bool OpenInput(const std::string& fileName) override;
    int OpenOutput(const std::string& fileName, bool join) override;
    void NewVideoStream(int outputIndex) override;
    void NewAudioStream(int outputIndex) override;
    void NewSubtitleStream(int outputIndex) override;
    int InputFileCount() const override { return static_cast<int>(inputs_.size()); }
    int OutputFileCount() const override { return static_cast<int>(outputs_.size()); }
    std::vector<Rational> InputVideoFrameRates() const override;

    // Runs the conversion: setup, the packet loop, flushing and trailers. True when it ran to its end,
    // false when a stop request ended it early. Throws FFmpegException; files stay open for CloseFiles.
    bool Transcode();
    // Asks a running conversion to end before its next packet; callable from any thread.
    void RequestStop() { stopRequested_ = true; }
    bool StopRequested() const { return stopRequested_; }

    // Expected total duration in µs (-1 unknown): the longest input or the recording time.
    std::int64_t ExpectedDuration() const;
    const std::vector<std::string>& OutputFileNames() const { return outputNames_; }

    // Receives every report; without it the report lines are logged.
    std::function<void(const ProgressReport&)> onProgress;
    std::int64_t ProgressInterval = 500000; // µs
    // The steady clock (µs) the progress interval is measured on; the library's when empty.
    std::function<std::int64_t()> ReportClock;
    // Preview and hook requests that forbid copying video (set by the component).
    bool PreviewRequested = false;
    bool CustomHookRequested = false;
    // The per-frame hook, on the conversion's thread, for every decoded picture while it is set.
    CustomHookHandler onCustomHook;
    // Its first stage, on the picture's own planes; it may spare the picture the bitmap stage.
    PlanarHookHandler onPlanarHook;
    // Each picture handed to a video encoder, for the preview, on the conversion's thread.
    std::function<void(const AVFrame& picture)> onPreviewPicture;
    // Called between packets: a paused conversion waits here (no event is raised while it waits).
    std::function<void()> onSafePoint;

    // The time (µs) of the video picture being encoded, for the preview.
    std::int64_t PictureTime() const { return pictureTime_; }
    // Decoded video pictures so far.
    int DecodedPictures() const { return decodedPictures_; }
    // The container of input `index`, for a probe that describes it without opening the file again.
    AVFormatContext* InputContext(int index) const
    {
        return inputs_.at(static_cast<std::size_t>(index)).Context.get();
    }
    // Closes every file (an output that received no data is deleted), keeping the settings.
    void CloseAll()
    {
        CloseFiles();
        closeFailure_.clear();
    }
    // CloseAll that throws FFmpegException with the file's name and the system's reason when an output
    // could not be written to its end (a full disk), after every file has been closed.
    void CloseAllChecked();

protected:
    void CloseFiles() override;
    void ReleaseBuffers() override;

private:
    // Stream creation (at output creation and for "newvideo" and friends).
    // A stream with its encoder found by `codecName` (or, with `guessEncoder`, the container's usual one).
    OutputEntry& NewStream(int outputIndex, int mediaType, const std::optional<std::string>& codecName,
                           bool copy, bool guessEncoder);
    // Conversion phases.
    void Setup();
    void PrepareCopy(OutputEntry& output, InputEntry& input);
    void PrepareEncoding(OutputEntry& output, InputEntry& input);
    void OpenEncoders();
    void OpenDecoders();
    void DumpMapping();
    void WriteHeaders();
    void RunLoop();
    void RequireSomethingConverted() const;
    int ChooseInputFile(bool& tryAgain);
    bool ProcessPacket(InputEntry& input, AVPacket* packet);
    void CopyPacket(OutputEntry& output, InputEntry& input, const AVPacket& packet);
    void DecodeAndDeliver(InputEntry& input, AVPacket* packet, bool& failed);
    void DeliverFrame(InputEntry& input, AVFrame& frame);
    void DeliverPicture(OutputEntry& output, const InputEntry& input, const AVFrame& picture, float quality);
    const AVFrame& WithSubtitles(OutputEntry& output, const InputEntry& input, const AVFrame& picture);
    void EncodeFiltered(OutputEntry& output, const InputEntry& input, float quality);
    void ConfigureFilters(OutputEntry& output, const InputEntry& input);
    // The scaler flags in force: bicubic unless the generic "sws_flags" option says otherwise.
    int ScalerFlags() const;
    void FlushEncoders(const InputEntry& input);
    // Where the last picture of `input` ends when its packet told no duration, by what the file states;
    // no-value when that is unknown or unlikely.
    std::int64_t LastPictureEnd(const InputEntry& input) const;
    // The output file stores a fixed share of samples with each picture (DV), so its sound has to run
    // without gaps from the first picture to the last.
    bool SoundWithEveryPicture(int fileIndex) const;
    // The end of the pictures written to the output file, in seconds; 0 without pictures.
    double PicturesEnd(int fileIndex) const;
    void WriteFrame(OutputEntry& output, AVPacket& packet);
    // Writes every output's trailer and flushes it; throws for the first output that failed.
    void WriteTrailers();
    void WriteSubtitle(OutputEntry& output, AVSubtitle& subtitle);
    void Report(bool last, int fileIndex);
    void EndTranscoding();
    void LogText(LogLevel level, const std::string& text);

    std::vector<InputContainer> inputs_;
    std::vector<InputEntry> inputEntries_;
    std::vector<OutputContainer> outputs_;
    std::vector<OutputEntry> outputEntries_;
    std::vector<std::string> outputNames_;
    std::int64_t expectedDuration_ = -1;
    TranscodeTotals totals_;
    std::atomic<bool> stopRequested_{false};
    std::int64_t timerStart_ = 0;
    std::int64_t lastReport_ = 0;
    int tryAgainCount_ = 0;
    std::int64_t pictureTime_ = 0;
    int decodedPictures_ = 0;
    FramePtr decoded_;
    std::unique_ptr<PicturePreparation> preparation_;
    FramePtr filtered_;
    FramePtr subtitled_; // a picture with its bitmap subtitles drawn on
    std::unique_ptr<VideoStatsFile> statsFile_;
    QuantiserHistogram qpHistogram_{}; // the task's own, so tasks running side by side keep theirs apart
    std::vector<std::uint8_t> subtitleBuffer_;
    std::string closeFailure_; // the first output that could not be closed cleanly, with its reason
};

} // namespace varno
