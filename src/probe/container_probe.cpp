/*
 * Opens or adopts a libavformat container and turns its header, metadata and streams into the
 * probe's records and report text. LoadFile and AttachContext set formatContext_, and RefreshInfo
 * then caches the file size, counts and first-stream indexes from it; CloseFile clears it and sets
 * those numbers back to -1. Every getter first passes HasFile, and stream getters also pass
 * SelectStream. A missing file or a bad index therefore gives a default record and a logged
 * lastError_. CheckLibraries, called before opening or attaching, throws when a needed library is
 * missing.
 */
#include "probe/container_probe.h"

#include "media/error_text.h"
#include "media/file_names.h"
#include "media/library_loader.h"
#include "media/logger.h"
#include "media/measured_duration.h"
#include "media/media_names.h"
#include "media/text_printf.h"
#include "media/unicode_io.h"
#include "probe/file_tags.h"
#include "probe/info_text.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <stdexcept>

extern "C" {
#include <libavformat/avformat.h>
}

namespace varno {

namespace {

int ClampedBitRate(std::int64_t bitRate)
{
    // Saturates instead of wrapping: 3000000000 becomes INT_MAX, not a negative number.
    return static_cast<int>(std::clamp<std::int64_t>(bitRate, INT_MIN, INT_MAX));
}

std::int64_t KnownOrMinusOne(std::int64_t value)
{
    // Maps the library's no-timestamp marker to -1, the records' unknown value; every other value,
    // 0 included, passes through.
    return value == AV_NOPTS_VALUE ? -1 : value;
}

// The size of the file behind the container: what the container reports, else the file on disk.
std::int64_t ContainerFileSize(const AVFormatContext* context)
{
    // Without an I/O context the reported size is 0; a non-positive avio_size (unknown or an error
    // code) falls back to the file on disk.
    const std::int64_t reported = context->pb != nullptr ? avio_size(context->pb) : 0;
    if (reported > 0)
        return reported;
    std::error_code error;
    // A null URL gives an empty path, which skips the disk lookup.
    const std::filesystem::path path(DisplayFileName(context->url != nullptr ? context->url : ""));
    // The error_code overloads report filesystem failures in `error` instead of throwing.
    if (!path.empty() && std::filesystem::is_regular_file(path, error)) {
        const auto size = std::filesystem::file_size(path, error);
        if (!error)
            return static_cast<std::int64_t>(size);
    }
    // Here the reported size is at most 0, so the result is 0 and never a negative error code.
    return std::max<std::int64_t>(reported, 0);
}

// The fields audio and video stream records share.
template <typename StreamInfo>
void FillStreamInfo(StreamInfo& info, const AVStream* stream)
{
    // StartTime and Duration keep the raw stream values, the no-timestamp marker included; only
    // the microsecond fields stay -1 when unknown.
    info.Language = MetadataValue(stream->metadata, "language");
    info.Codec = CodecDescription(stream->codecpar, false);
    info.StartTime = stream->start_time;
    info.Duration = stream->duration;
    AVRational timeBase = stream->time_base;
    // A zero denominator would break the rescale, so {1,0} becomes {1,1} (ticks taken as seconds)
    // and {0,0} becomes {0,1}.
    if (timeBase.den == 0)
        timeBase.den = timeBase.num != 0 ? timeBase.num : 1;
    if (stream->start_time != AV_NOPTS_VALUE)
        info.StartTimeUS = av_rescale_q(stream->start_time, timeBase, AV_TIME_BASE_Q);
    if (stream->duration != AV_NOPTS_VALUE)
        info.DurationUS = av_rescale_q(stream->duration, timeBase, AV_TIME_BASE_Q);
    info.BitRate = ClampedBitRate(stream->codecpar->bit_rate);
}

// Returns 0 when there is no sample aspect ratio and -1 when it cannot be divided; SAR 4:3 at
// 720x576 gives 4/3*720/576 ≈ 1.667.
float DisplayAspectRatio(const AVCodecParameters* parameters)
{
    const AVRational sar = parameters->sample_aspect_ratio;
    if (sar.num == 0)
        return 0.0f;
    if (sar.den == 0 || parameters->height == 0)
        return -1.0f;
    return static_cast<float>(av_q2d(sar) * parameters->width / parameters->height);
}

} // namespace

ContainerProbe::ContainerProbe()
{
    // The qualified call resets only the container fields; a derived constructor refreshes its
    // own.
    ContainerProbe::RefreshInfo();
}

ContainerProbe::~ContainerProbe()
{
    // A derived destructor runs its own CloseFile first; this one then releases an owned context.
    ContainerProbe::CloseFile();
}

void ContainerProbe::CheckLibraries() const
{
    // The libraries are checked in this order, so the first missing one decides the message.
    static const std::pair<LibraryType, const char*> kNeeded[] = {
        {LibraryType::AVCodec, "LibAVCodec not loaded."},
        {LibraryType::AVFormat, "LibAVFormat not loaded."},
        {LibraryType::AVUtil, "LibAVUtil not loaded."},
        {LibraryType::SwScale, "LibSwScale not loaded."},
    };
    for (const auto& [library, text] : kNeeded) {
        if (!LoaderInstance().IsLibraryLoaded(library))
            throw std::runtime_error(text);
    }
}

void ContainerProbe::LogError(int libraryLevel, const std::string& text)
{
    // Every logged error also becomes LastError(), so a caller can read the reason after a false
    // or default return.
    lastError_ = text;
    LoggerInstance().LogMessage(this, LogLevelOfLibraryLevel(libraryLevel), text);
}

bool ContainerProbe::HasFile()
{
    if (formatContext_ != nullptr)
        return true;
    LogError(AV_LOG_WARNING, "file not loaded.");
    return false;
}

void ContainerProbe::RefreshInfo()
{
    fileSize_ = -1;
    // The reset runs first, so every number reads -1 when there is no container.
    streamCount_ = programCount_ = -1;
    audioStreamCount_ = videoStreamCount_ = subtitleStreamCount_ = -1;
    audioStreamIndex_ = videoStreamIndex_ = subtitleStreamIndex_ = -1;
    if (formatContext_ == nullptr)
        return;

    fileSize_ = ContainerFileSize(formatContext_);
    streamCount_ = static_cast<int>(formatContext_->nb_streams);
    programCount_ = static_cast<int>(formatContext_->nb_programs);
    // With a container, counts start at 0 and indexes stay -1 until a stream of that type appears.
    audioStreamCount_ = videoStreamCount_ = subtitleStreamCount_ = 0;
    // Only the first stream of each type becomes its index: the types video, audio, audio give
    // video index 0, audio index 1 and audio count 2. Other types count toward streamCount_ only.
    for (int index = 0; index < streamCount_; ++index) {
        switch (formatContext_->streams[index]->codecpar->codec_type) {
        case AVMEDIA_TYPE_VIDEO:
            ++videoStreamCount_;
            if (videoStreamIndex_ == -1)
                videoStreamIndex_ = index;
            break;
        case AVMEDIA_TYPE_AUDIO:
            ++audioStreamCount_;
            if (audioStreamIndex_ == -1)
                audioStreamIndex_ = index;
            break;
        case AVMEDIA_TYPE_SUBTITLE:
            ++subtitleStreamCount_;
            if (subtitleStreamIndex_ == -1)
                subtitleStreamIndex_ = index;
            break;
        default:
            break;
        }
    }
}

void ContainerProbe::AttachContext(AVFormatContext* context)
{
    // The check runs before the current file is touched, so a throw leaves the probe as it was.
    CheckLibraries();
    // Attaching the same context again only refreshes. A different one first closes the old one,
    // which releases it when the probe owned it.
    if (context != formatContext_) {
        CloseFile();
        formatContext_ = context;
    }
    RefreshInfo();
}

void ContainerProbe::CloseFile()
{
    forcedFormat_.clear();
    // formatContext_ is cleared before ownedContext_ is released. An attached context is only
    // forgotten, because it was never placed in ownedContext_.
    formatContext_ = nullptr;
    ownedContext_.reset();
    RefreshInfo();
}

bool ContainerProbe::LoadFile(const std::string& fileName, const std::string& formatName)
{
    CheckLibraries();
    // Closing first means a failed load leaves the probe with no file, not with the previous one.
    CloseFile();

    const AVInputFormat* format = nullptr;
    // An empty formatName lets the library detect the format. An unknown name fails before
    // anything is allocated, and that failure is not logged.
    if (!formatName.empty()) {
        format = av_find_input_format(formatName.c_str());
        if (format == nullptr) {
            lastError_ = "Unknown input format: " + formatName;
            return false;
        }
    }

    AVFormatContext* context = avformat_alloc_context();
    if (context != nullptr) {
        context->flags |= AVFMT_FLAG_NONBLOCK;
        // The interrupt callback is installed only when a stop check was set. The library polls it
        // during blocking I/O, and a non-zero return aborts the open or the stream search.
        if (stopped_) {
            // The lambda captures nothing, so it converts to the C function pointer; the probe
            // travels through `opaque`.
            context->interrupt_callback.callback = [](void* probe) -> int {
                return static_cast<ContainerProbe*>(probe)->stopped_() ? 1 : 0;
            };
            context->interrupt_callback.opaque = this;
        }
    }
    const int result =
        context != nullptr ? OpenInputFile(&context, fileName, format, nullptr) : AVERROR(ENOMEM);
    if (result < 0) {
        LogError(AV_LOG_ERROR, FormatErrorText(fileName, result));
        CloseFile();
        return false;
    }
    // Ownership passes to ownedContext_ only after a successful open, so a later CloseFile
    // releases the context.
    ownedContext_.reset(context);
    formatContext_ = context;

    // Reads packets to fill in codec parameters that the header lacks. A failure closes the file
    // just opened and, unlike a failed open, is not logged.
    const int found = avformat_find_stream_info(formatContext_, nullptr);
    if (found < 0) {
        lastError_ = fileName + ": could not find codec parameters";
        CloseFile();
        return false;
    }
    MeasureGuessedDuration(formatContext_, fileName);
    RefreshInfo();
    // forcedFormat_ is set only on success; CloseFile cleared it above.
    forcedFormat_ = formatName;
    return true;
}

FileStreamInfo ContainerProbe::GetFileStreamInfo()
{
    FileStreamInfo info;
    if (!HasFile())
        return info;
    const AVDictionary* metadata = formatContext_->metadata;
    // Container times are already in AV_TIME_BASE microseconds, so unlike stream times they need
    // no rescale.
    info.StartTime = KnownOrMinusOne(formatContext_->start_time);
    info.Duration = KnownOrMinusOne(formatContext_->duration);
    info.BitRate = ClampedBitRate(formatContext_->bit_rate);
    info.Timestamp = CreationTimeOf(metadata);
    info.Year = YearOf(metadata);
    info.Track = TrackOf(metadata);
    info.Title = MetadataValue(metadata, "title");
    info.Author = MetadataValue(metadata, "author");
    info.Copyright = MetadataValue(metadata, "copyright");
    info.Comment = MetadataValue(metadata, "comment");
    info.Album = MetadataValue(metadata, "album");
    info.Genre = MetadataValue(metadata, "genre");
    return info;
}

// Any negative index picks the cached first stream of the type. A mediaType other than audio is
// treated as video for that choice and for the messages.
const AVStream* ContainerProbe::SelectStream(int index, int mediaType)
{
    if (!HasFile())
        return nullptr;
    const bool audio = mediaType == AVMEDIA_TYPE_AUDIO;
    if (index < 0) {
        index = audio ? audioStreamIndex_ : videoStreamIndex_;
        if (index == -1) {
            LogError(AV_LOG_ERROR, audio ? "no audio stream." : "no video stream.");
            return nullptr;
        }
    }
    // A negative index was replaced above, so only the upper bound is checked here: with 3
    // streams, index 3 fails.
    if (index >= streamCount_) {
        LogError(AV_LOG_ERROR, FormatText("stream index #%d is invalid.", index));
        return nullptr;
    }
    const AVStream* stream = formatContext_->streams[index];
    // An explicit index must also name a stream of the requested type.
    if (stream->codecpar->codec_type != mediaType) {
        LogError(AV_LOG_ERROR, FormatText("stream #%d is not %s stream.", index, audio ? "audio" : "video"));
        return nullptr;
    }
    return stream;
}

AudioStreamInfo ContainerProbe::GetAudioStreamInfo(int index)
{
    AudioStreamInfo info;
    const AVStream* stream = SelectStream(index, AVMEDIA_TYPE_AUDIO);
    if (stream == nullptr)
        return info;
    FillStreamInfo(info, stream);
    const AVCodecParameters* parameters = stream->codecpar;
    info.Channels = parameters->ch_layout.nb_channels;
    info.SampleRate = parameters->sample_rate;
    info.SampleFormat = parameters->format;
    return info;
}

VideoStreamInfo ContainerProbe::GetVideoStreamInfo(int index)
{
    VideoStreamInfo info;
    const AVStream* stream = SelectStream(index, AVMEDIA_TYPE_VIDEO);
    if (stream == nullptr)
        return info;
    FillStreamInfo(info, stream);
    const AVCodecParameters* parameters = stream->codecpar;
    info.Height = parameters->height;
    info.Width = parameters->width;
    info.DisplayAspectRatio = DisplayAspectRatio(parameters);
    info.PixelFormat = parameters->format;
    info.FrameRate = stream->r_frame_rate;
    return info;
}

int ContainerProbe::StreamTypeAt(int index)
{
    if (!HasFile())
        return AVMEDIA_TYPE_UNKNOWN;
    // Both bounds are checked here, because a negative index has no default meaning for this
    // query.
    if (index < 0 || index >= streamCount_) {
        LogError(AV_LOG_ERROR, FormatText("stream index #%d is invalid.", index));
        return AVMEDIA_TYPE_UNKNOWN;
    }
    // The type is returned as an int; AVMEDIA_TYPE_UNKNOWN is -1.
    return formatContext_->streams[index]->codecpar->codec_type;
}

bool ContainerProbe::IsAudioStream(int index)
{
    return StreamTypeAt(index) == AVMEDIA_TYPE_AUDIO;
}

bool ContainerProbe::IsVideoStream(int index)
{
    return StreamTypeAt(index) == AVMEDIA_TYPE_VIDEO;
}

std::string ContainerProbe::GetFileName()
{
    if (!HasFile())
        return {};
    return DisplayFileName(formatContext_->url != nullptr ? formatContext_->url : "");
}

std::string ContainerProbe::GetFormatName()
{
    if (!HasFile())
        return {};
    // A context without an input format gives an empty name.
    return formatContext_->iformat != nullptr ? formatContext_->iformat->name : "";
}

std::string ContainerProbe::GetInfoText()
{
    if (!HasFile())
        return {};
    // GetFileName and GetFileStreamInfo check for the file again; the size is the one RefreshInfo
    // cached.
    return InfoText(formatContext_, GetFileName(), fileSize_, GetFileStreamInfo());
}

} // namespace varno
