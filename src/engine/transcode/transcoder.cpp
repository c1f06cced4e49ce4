/*
 * Manages the engine's life around a conversion: teardown of codecs, filters and logs; closing and
 * cleanup of output files; and release of held buffers. Destruction calls CloseFiles, which first
 * ends transcoding and then closes each output, removing empty ones. CloseAllChecked reports the
 * first close failure recorded.
 */
#include "engine/transcode/transcoder.h"

#include "engine/transcode/ffmpeg_exception.h"
#include "media/codec_lock.h"
#include "media/error_text.h"
#include "media/file_names.h"
#include "media/unicode_io.h"

#include <filesystem>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/bsf.h>
#include <libavformat/avformat.h>
}

namespace varno {

namespace {
template <typename T>
void ReleaseAll(std::vector<T>& list)
{
    // Swapping with an empty vector releases the capacity, which clear alone would keep.
    std::vector<T>().swap(list);
}
} // namespace

Transcoder::Transcoder() = default;

Transcoder::~Transcoder()
{
    CloseFiles();
}

std::int64_t Transcoder::ExpectedDuration() const
{
    const std::int64_t recording = Settings().RecordingTime;
    // The recording limit wins when the expected duration is unknown (-1) or longer. Recording 30
    // s against an expected 60 s gives 30 s.
    if (recording != INT64_MAX && (expectedDuration_ < 0 || recording < expectedDuration_))
        return recording;
    return expectedDuration_;
}

void Transcoder::LogText(LogLevel level, const std::string& text)
{
    // Passing the text through "%s" keeps any percent sign in it from being read as a format.
    Log(level, "%s", text.c_str());
}

// Closes every file of the task. An output the task never wrote to is removed, so a failed task
// leaves no empty file behind.
void Transcoder::CloseFiles()
{
    // Codecs and filters go first, while the format contexts they belong to still exist.
    EndTranscoding();
    outputEntries_.clear();
    for (OutputContainer& output : outputs_) {
        const bool wroteFile = output.Context->pb != nullptr;
        const int closed = wroteFile ? CloseOutputFile(&output.Context->pb) : 0;
        // Only the first close failure is kept, for CloseAllChecked to throw.
        if (closed < 0 && closeFailure_.empty())
            closeFailure_ = FormatErrorText(output.FileName, closed);
        output.Context.reset();
        const std::string path = DisplayFileName(output.FileName);
        std::error_code error;
        // The error_code overloads keep a missing or unreadable file from throwing. Only a regular
        // file of size zero that this engine opened is removed.
        if (wroteFile && std::filesystem::is_regular_file(path, error) &&
            std::filesystem::file_size(path, error) == 0)
            std::filesystem::remove(path, error);
    }
    outputs_.clear();
    outputNames_.clear();
    inputEntries_.clear();
    inputs_.clear();
    expectedDuration_ = -1;
    totals_ = TranscodeTotals{};
    stopRequested_ = false;
    decoded_.reset();
}

void Transcoder::CloseAllChecked()
{
    CloseFiles();
    if (!closeFailure_.empty())
        throw FFmpegException(std::exchange(closeFailure_, {}));
}

// The lists and buffers a closed engine still holds for its next conversion.
void Transcoder::ReleaseBuffers()
{
    ReleaseAll(outputEntries_);
    ReleaseAll(outputs_);
    ReleaseAll(outputNames_);
    ReleaseAll(inputEntries_);
    ReleaseAll(inputs_);
    ReleaseAll(subtitleBuffer_);
    filtered_.reset();
}

// Codecs, paths, filters and logs of a conversion; the files stay open.
void Transcoder::EndTranscoding()
{
    for (OutputEntry& entry : outputEntries_) {
        entry.Audio.reset();
        entry.Video.reset();
        entry.FilterGraph.reset();
        entry.Filters.clear();
        entry.PassLog.reset();
        // Encoders are freed under the codec lock only if opened. PassStatistics goes after the
        // encoder, because the encoder's stats_in points into it.
        if (entry.Encoder && avcodec_is_open(entry.Encoder.get())) {
            {
                std::lock_guard lock(CodecLock());
                entry.Encoder.reset();
            }
            entry.PassStatistics.reset();
        }
    }
    for (InputEntry& entry : inputEntries_) {
        std::lock_guard lock(CodecLock());
        entry.Decoder.reset();
    }
    preparation_.reset();
    statsFile_.reset();
}

} // namespace varno
