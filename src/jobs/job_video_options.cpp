#include "jobs/job_video_options.h"

#include "base/text_rules.h"
#include "jobs/choice_values.h"
#include "jobs/frame_size_rule.h"
#include "jobs/zoom_modes.h"
#include "profiles/quality_choice.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace varno {

namespace {

// Encoders taken by their own name.
constexpr std::string_view kPlainEncoders[] = {
    "mpeg4",   "libxvid",  "mpeg1video", "msmpeg4", "msmpeg4v1", "msmpeg4v2", "huffyuv",
    "dvvideo", "rawvideo", "h263p",      "h263",    "rv10",      "rv20",      "ljpeg",
    "mjpeg",   "svq1",     "zlib",       "wmv1",    "wmv2",
};

// "Format" values that name the output container.
constexpr std::string_view kContainerFormats[] = {"ipod", "3gp", "3g2", "avi",    "psp",
                                                  "mov",  "vcd", "flv", "mpegts", "vob"};

template <std::size_t N>
bool IsOneOf(std::string_view value, const std::string_view (&names)[N])
{
    for (std::string_view name : names) {
        if (value == name)
            return true;
    }
    return false;
}

std::string H264Preset(const std::string& format)
{
    if (format == "psp" || format == "ipod" || format == "ps3")
        return "libx264-" + format;
    return "libx264-mp4";
}

// Encoders of today's formats with speed settings that keep them usable on a small machine.
struct ModernEncoder
{
    std::string_view Name;
    std::string_view Options; // option lines
    std::string_view Tag;     // the picture track's tag, where players want a particular one
};

constexpr ModernEncoder kModernEncoders[] = {
    // "hvc1" keeps the parameter sets in the track header, which the players of phones and desktops want.
    {"libx265", "preset=fast", "hvc1"},
    {"libsvtav1", "preset=10", ""},
    {"libvpx-vp9", "deadline=good\ncpu-used=4\nrow-mt=1", ""},
};

// A stored integer in kbit/s; "as source" and texts that are not integers take the source's bit rate.
int VideoBitrate(const std::string& stored, const SourceVideo& source)
{
    if (SameText(stored, kAsSource) || !IsInteger(stored))
        return source.BitRate;
    const int kilobits = *ParseInteger(stored);
    if (kilobits <= 0 || kilobits > std::numeric_limits<int>::max() / 1000)
        return -1;
    return kilobits * 1000;
}

// The AV1 encoder takes no picture narrower or lower than 64: a smaller one is enlarged, keeping its shape.
FrameSize AtLeastAv1MinimumSize(FrameSize size)
{
    constexpr int kMinimum = 64;
    const int smaller = std::min(size.Width, size.Height);
    if (smaller <= 0 || smaller >= kMinimum)
        return size;
    const double scale = static_cast<double>(kMinimum) / smaller;
    auto even = [](double side) {
        return (static_cast<int>(std::ceil(side)) + 1) / 2 * 2;
    };
    return {std::max(kMinimum, even(size.Width * scale)), std::max(kMinimum, even(size.Height * scale))};
}

void AppendFilters(OutputOptions& output, const std::string& chain)
{
    if (chain.empty())
        return;
    output.VideoFilters = output.VideoFilters.empty() ? chain : output.VideoFilters + "," + chain;
}

} // namespace

void AppendOption(OutputOptions& output, const std::string& line)
{
    output.ExtOptions = output.ExtOptions.empty() ? line : output.ExtOptions + "\n" + line;
}

void ApplyVideoEncoder(const std::string& encoder, const std::string& format, OutputOptions& output)
{
    if (IsOneOf(encoder, kPlainEncoders)) {
        output.VideoCodec = encoder;
    } else if (encoder == "mpeg2video") {
        // MPEG-2 pictures get the DVD settings, unless the profile is another disc (an SVCD).
        output.VideoCodec = encoder;
        if (output.Target == 0)
            output.Target = 3;
    } else if (encoder == "libx264") {
        output.VideoCodec = encoder;
        output.VideoPreset = H264Preset(format);
    } else if (encoder == "copy") {
        output.VideoCodec = encoder;
    }
    for (const ModernEncoder& modern : kModernEncoders) {
        if (encoder != modern.Name)
            continue;
        output.VideoCodec = encoder;
        AppendOption(output, std::string(modern.Options));
        output.VideoTag = modern.Tag;
    }
}

void ApplyVideoQuality(const std::string& choice, OutputOptions& output)
{
    const std::optional<int> level = QualityLevel(choice);
    if (!level)
        return;
    // No bit rate at all: the encoders then hold the quality and let the size follow. The device presets
    // of H.264 cap the rate, which would undo the quality asked for.
    output.VideoBitrate = -1;
    if (output.VideoCodec == "libx264")
        output.VideoPreset = "libx264-medium";
    AppendOption(output, "vb=0");
    AppendOption(output, "crf=" + std::to_string(*level));
}

void ApplyVideoChoices(const JobRecord& record, const JobProfile& profile, const SourceVideo& source,
                       Prompter& prompter, OutputOptions& output)
{
    const StoredChoices& choices = profile.Choices;
    const std::string format = LowerCase(profile.Format);
    if (output.VideoCodec == "copy") {
        // The pictures go across as they are: no size, rate or filter applies.
        if (IsOneOf(format, kContainerFormats))
            output.FileFormat = profile.Format;
        return;
    }
    output.VideoBitrate = VideoBitrate(choices.VideoBitRate.value_or("512"), source);
    ApplyVideoQuality(choices.VideoBitRate.value_or(""), output);

    const std::string frameRate = choices.FrameRate.value_or("29.97");
    if (!SameText(frameRate, kAsSource) && ParseNumber(frameRate).value_or(0) > 0)
        output.FrameRate = frameRate;

    // The PSP variant of MP4 takes only a picture track with a sound track; pictures alone go into a
    // plain MP4.
    if (IsOneOf(format, kContainerFormats) && !(format == "psp" && !source.HasAudio))
        output.FileFormat = profile.Format;

    FrameSize target = TargetFrameSize(choices.VideoSize.value_or("null"), source,
                                       SameText(output.VideoCodec, "h263"), prompter);
    if (output.VideoCodec == "libsvtav1")
        target = AtLeastAv1MinimumSize(target);
    output.CropTop = output.CropBottom = output.CropLeft = output.CropRight = 0;
    const CropMargins& crop = record.Edits.Crop;
    const CropBands margins{crop.Top, crop.Bottom, crop.Left, crop.Right};
    AppendFilters(output, ApplyZoom(record.Zoom, margins, source.Width, source.Height, target, output));
}

} // namespace varno
