#include "media/measured_duration.h"

#include "media/av_handles.h"
#include "media/file_names.h"
#include "media/unicode_io.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <string_view>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

namespace varno {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::int64_t kNoByteLimit = std::numeric_limits<std::int64_t>::max();
// How far the library may read past the part of the file measured to complete a packet: a raw stream's
// parser gathers bytes until the next picture starts, which a damaged file may never show.
constexpr std::int64_t kPacketSlack = 8 << 20;
// Read failures in a row after which the rest of a damaged file is taken as unreadable.
constexpr int kFailuresInARow = 64;

// Ends the library's reading of a measuring context when the original context's own callback asks (a
// player being closed), when the time is up, or once its reading has gone past the last byte allowed.
class ReadWatch
{
public:
    ReadWatch(const AVIOInterruptCB& caller, Clock::time_point deadline)
        : caller_(caller), deadline_(deadline)
    {
    }

    void Watch(const AVFormatContext* context, std::int64_t lastByte = kNoByteLimit)
    {
        context_ = context;
        lastByte_ = lastByte;
    }
    bool CallerStopped() const
    {
        return caller_.callback != nullptr && caller_.callback(caller_.opaque) != 0;
    }
    bool Over() const
    {
        if (CallerStopped() || Clock::now() >= deadline_)
            return true;
        return context_ != nullptr && context_->pb != nullptr && context_->pb->pos > lastByte_;
    }
    static int Interrupt(void* watch) { return static_cast<const ReadWatch*>(watch)->Over() ? 1 : 0; }

private:
    AVIOInterruptCB caller_;
    Clock::time_point deadline_;
    const AVFormatContext* context_ = nullptr;
    std::int64_t lastByte_ = kNoByteLimit;
};

// Where one stream's packets lie, in its time base.
struct StreamSpan
{
    std::int64_t first = AV_NOPTS_VALUE;
    std::int64_t end = AV_NOPTS_VALUE;
    std::int64_t running = AV_NOPTS_VALUE; // where the last packet ended, in decoding order
};

struct ReadResult
{
    std::vector<StreamSpan> streams;
    std::int64_t lastByte = 0; // where the data read ends in the file
    bool reachedEnd = false;
};

// A picture, or pictures read one after another, last as long as they are shown: the rate their times
// would follow is the reader's invention.
bool ReadsPictures(const AVInputFormat& format)
{
    const std::string_view name = format.name != nullptr ? format.name : "";
    return name == "image2" || name == "image2pipe" || name.ends_with("_pipe");
}

bool ReadsLocalFile(const AVFormatContext& context)
{
    if (context.pb == nullptr || (context.pb->seekable & AVIO_SEEKABLE_NORMAL) == 0)
        return false;
    if (context.iformat == nullptr || (context.iformat->flags & AVFMT_NOFILE) != 0)
        return false;
    std::error_code error;
    return std::filesystem::is_regular_file(DisplayFileName(context.url != nullptr ? context.url : ""),
                                            error);
}

// The demuxer options the original was opened with (a raw stream's frame rate or picture size), so that
// the copy reads the file alike.
AVDictionary* ChangedFormatOptions(const AVFormatContext& original)
{
    AVDictionary* options = nullptr;
    void* own = original.priv_data;
    if (own == nullptr || original.iformat->priv_class == nullptr)
        return nullptr;
    for (const AVOption* option = av_opt_next(own, nullptr); option != nullptr;
         option = av_opt_next(own, option)) {
        if (option->type == AV_OPT_TYPE_CONST || (option->flags & AV_OPT_FLAG_DECODING_PARAM) == 0 ||
            (option->flags & AV_OPT_FLAG_READONLY) != 0 || av_opt_is_set_to_default(own, option) != 0)
            continue;
        std::uint8_t* value = nullptr;
        if (av_opt_get(own, option->name, 0, &value) >= 0 && value != nullptr)
            av_dict_set(&options, option->name, reinterpret_cast<char*>(value), AV_DICT_DONT_STRDUP_VAL);
    }
    return options;
}

InputContextPtr OpenCopy(const AVFormatContext& original, const std::string& fileName, ReadWatch& watch)
{
    AVFormatContext* copy = avformat_alloc_context();
    if (copy == nullptr)
        return nullptr;
    copy->interrupt_callback = {&ReadWatch::Interrupt, &watch};
    watch.Watch(copy);
    AVDictionary* options = ChangedFormatOptions(original);
    const int opened = OpenInputFile(&copy, fileName, original.iformat, &options);
    av_dict_free(&options);
    if (opened < 0) {
        watch.Watch(nullptr);
        return nullptr;
    }
    return InputContextPtr(copy);
}

// The time a packet lasts: its own, or one picture at the stream's rate for a video packet without one.
std::int64_t PacketLength(const AVPacket& packet, const AVStream& stream)
{
    if (packet.duration > 0)
        return packet.duration;
    if (stream.codecpar->codec_type != AVMEDIA_TYPE_VIDEO)
        return 0;
    const AVRational rate = stream.avg_frame_rate.num > 0 && stream.avg_frame_rate.den > 0
                                ? stream.avg_frame_rate
                                : stream.r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0)
        return 0;
    return av_rescale_q(1, av_inv_q(rate), stream.time_base);
}

// Follows a packet. One without timestamps (a raw stream's) follows its predecessor, unless only packets
// with timestamps count (after a jump into the file, where there is no predecessor).
void Follow(StreamSpan& span, const AVPacket& packet, const AVStream& stream, bool timedOnly)
{
    const std::int64_t stamp = packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
    if (stamp == AV_NOPTS_VALUE && timedOnly)
        return;
    const std::int64_t before = span.running != AV_NOPTS_VALUE ? span.running : 0;
    const std::int64_t length = PacketLength(packet, stream);
    const std::int64_t start = stamp != AV_NOPTS_VALUE ? stamp : before;
    const std::int64_t decoded = packet.dts != AV_NOPTS_VALUE ? packet.dts : start;
    span.running = decoded + length;
    if (span.first == AV_NOPTS_VALUE || start < span.first)
        span.first = start;
    if (span.end == AV_NOPTS_VALUE || start + length > span.end)
        span.end = start + length;
}

// Reads packets to the end of the file, or until the watch stops the reading or the packets read reach
// `lastByte`.
ReadResult ReadPackets(AVFormatContext& copy, ReadWatch& watch, bool timedOnly, std::int64_t lastByte)
{
    ReadResult result;
    if (lastByte != kNoByteLimit && copy.pb != nullptr)
        watch.Watch(&copy, std::max(lastByte, avio_tell(copy.pb)) + kPacketSlack);
    PacketPtr packet(av_packet_alloc());
    int failures = 0;
    while (packet != nullptr && !watch.Over() && result.lastByte <= lastByte) {
        const int read = av_read_frame(&copy, packet.get());
        if (read == AVERROR_EOF ||
            (read < 0 && copy.pb != nullptr && avio_feof(copy.pb) && copy.pb->error == 0)) {
            result.reachedEnd = true;
            break;
        }
        if (read < 0) {
            if (read == AVERROR_EXIT || ++failures > kFailuresInARow)
                break;
            continue;
        }
        failures = 0;
        const auto index = static_cast<std::size_t>(packet->stream_index);
        if (index < copy.nb_streams) {
            if (result.streams.size() < copy.nb_streams)
                result.streams.resize(copy.nb_streams);
            Follow(result.streams[index], *packet, *copy.streams[index], timedOnly);
        }
        if (packet->pos >= 0)
            result.lastByte = std::max(result.lastByte, packet->pos + packet->size);
        av_packet_unref(packet.get());
    }
    if (result.lastByte == 0 && copy.pb != nullptr)
        result.lastByte = avio_tell(copy.pb);
    return result;
}

std::int64_t Microseconds(std::int64_t time, const AVStream& stream)
{
    return av_rescale_q(time, stream.time_base, AV_TIME_BASE_Q);
}

// The earliest and the latest time the packets read span, in µs (no-value when nothing had a time).
std::pair<std::int64_t, std::int64_t> Span(const ReadResult& read, const AVFormatContext& copy)
{
    std::int64_t first = AV_NOPTS_VALUE;
    std::int64_t end = AV_NOPTS_VALUE;
    for (std::size_t index = 0; index < read.streams.size(); ++index) {
        const StreamSpan& span = read.streams[index];
        if (span.end == AV_NOPTS_VALUE)
            continue;
        const AVStream& stream = *copy.streams[index];
        const std::int64_t streamFirst = Microseconds(span.first, stream);
        const std::int64_t streamEnd = Microseconds(span.end, stream);
        first = first == AV_NOPTS_VALUE ? streamFirst : std::min(first, streamFirst);
        end = end == AV_NOPTS_VALUE ? streamEnd : std::max(end, streamEnd);
    }
    return {first, end};
}

// The duration becomes the container's; each stream read whole gets its own span, the others the
// container's duration, as the library gives streams of unknown length.
void StoreDuration(AVFormatContext& context, std::int64_t start, std::int64_t duration,
                   const ReadResult* whole, const AVFormatContext* copy)
{
    context.duration = duration;
    context.duration_estimation_method = AVFMT_DURATION_FROM_PTS;
    for (unsigned index = 0; index < context.nb_streams; ++index) {
        AVStream& stream = *context.streams[index];
        std::int64_t length = av_rescale_q(duration, AV_TIME_BASE_Q, stream.time_base);
        if (whole != nullptr && index < whole->streams.size() && index < copy->nb_streams &&
            whole->streams[index].end != AV_NOPTS_VALUE &&
            copy->streams[index]->codecpar->codec_type == stream.codecpar->codec_type) {
            const std::int64_t end = Microseconds(whole->streams[index].end, *copy->streams[index]);
            const std::int64_t streamStart = stream.start_time != AV_NOPTS_VALUE
                                                 ? stream.start_time
                                                 : av_rescale_q(start, AV_TIME_BASE_Q, stream.time_base);
            length = av_rescale_q(end, AV_TIME_BASE_Q, stream.time_base) - streamStart;
        }
        stream.duration = length > 0 ? length : AV_NOPTS_VALUE;
    }
}

// The end of the file's timestamps, read in its last `bytes` (no-value when they tell nothing).
std::int64_t LastTimestampsEnd(const AVFormatContext& original, const std::string& fileName, ReadWatch& watch,
                               std::int64_t fileSize, std::int64_t bytes)
{
    InputContextPtr copy = OpenCopy(original, fileName, watch);
    if (copy == nullptr ||
        avformat_seek_file(copy.get(), -1, std::numeric_limits<std::int64_t>::min(),
                           std::max<std::int64_t>(0, fileSize - bytes), kNoByteLimit, AVSEEK_FLAG_BYTE) < 0)
        return AV_NOPTS_VALUE;
    const ReadResult read = ReadPackets(*copy, watch, true, kNoByteLimit);
    return read.reachedEnd ? Span(read, *copy).second : AV_NOPTS_VALUE;
}

} // namespace

bool DurationIsGuessed(const AVFormatContext& context)
{
    return context.duration == AV_NOPTS_VALUE || context.duration <= 0 ||
           context.duration_estimation_method == AVFMT_DURATION_FROM_BITRATE;
}

DurationSource MeasureGuessedDuration(AVFormatContext* context, const std::string& fileName,
                                      const DurationReadLimits& limits)
{
    if (context == nullptr || !DurationIsGuessed(*context))
        return DurationSource::Container;
    if (!ReadsLocalFile(*context) || ReadsPictures(*context->iformat))
        return DurationSource::Unknown;
    const std::int64_t fileSize = avio_size(context->pb);
    if (fileSize <= 0)
        return DurationSource::Unknown;

    ReadWatch watch(context->interrupt_callback, Clock::now() + limits.Time);
    InputContextPtr copy = OpenCopy(*context, fileName, watch);
    if (copy == nullptr)
        return DurationSource::Unknown;
    // Packet durations of some raw streams (ADTS) are known only once their parameters are.
    const int searched = avformat_find_stream_info(copy.get(), nullptr);
    if (searched < 0 || watch.CallerStopped())
        return DurationSource::Unknown;
    const ReadResult read = ReadPackets(*copy, watch, false, limits.WholeFileBytes);
    if (watch.CallerStopped())
        return DurationSource::Unknown;
    const auto [first, end] = Span(read, *copy);
    if (end == AV_NOPTS_VALUE)
        return DurationSource::Unknown;
    const std::int64_t start = context->start_time != AV_NOPTS_VALUE ? context->start_time : first;
    const std::int64_t readDuration = end - start;

    if (read.reachedEnd) {
        if (readDuration <= 0)
            return DurationSource::Unknown;
        StoreDuration(*context, start, readDuration, &read, copy.get());
        return DurationSource::WholeFile;
    }
    // Where the format keeps its own timestamps, those at the end tell; a raw stream's are made up while
    // reading, from where the reading began.
    if ((context->iformat->flags & AVFMT_GENERIC_INDEX) == 0) {
        copy.reset();
        const std::int64_t lastEnd = LastTimestampsEnd(*context, fileName, watch, fileSize, limits.EndBytes);
        if (watch.CallerStopped())
            return DurationSource::Unknown;
        if (lastEnd != AV_NOPTS_VALUE && lastEnd > end) {
            StoreDuration(*context, start, lastEnd - start, nullptr, nullptr);
            return DurationSource::LastPackets;
        }
    }
    if (readDuration <= 0 || read.lastByte <= 0)
        return DurationSource::Unknown;
    const double scale = static_cast<double>(fileSize) / static_cast<double>(read.lastByte);
    StoreDuration(*context, start,
                  static_cast<std::int64_t>(static_cast<double>(readDuration) * std::max(1.0, scale)),
                  nullptr, nullptr);
    return DurationSource::Extrapolated;
}

} // namespace varno
