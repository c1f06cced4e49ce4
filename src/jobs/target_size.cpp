#include "jobs/target_size.h"

#include "base/text_rules.h"
#include "engine/options/builtin_presets.h"
#include "engine/options/option_text.h"
#include "jobs/job_video_options.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace varno {

namespace {

constexpr double kKilobyte = 1024.0;
constexpr double kMegabyte = kKilobyte * 1024.0;
constexpr double kGigabyte = kMegabyte * 1024.0;

// The size is aimed this much below the target: two-pass rate control lands within about a percent of
// its bit rate, and the sound encoders' own rates wander a little too.
constexpr double kSafetyShare = 0.015;

// What a container adds to the packets it carries: a fixed part (headers, indexes that do not grow), a
// part per packet (packet headers, index entries), and a share of the payload (fixed-size transport
// packets, pack headers). Tuned on outputs of each container at 0.1 to 2.5 Mbit/s, with the sound the
// catalog's profiles give them. A transport stream's part per packet also carries its tables, repeated
// several times a second, and the padding of each packet's last transport packet.
struct ContainerOverhead
{
    std::string_view Muxers; // the muxers' names, space-separated
    double FixedBytes;
    double BytesPerPacket;
    double PayloadShare;
};

constexpr ContainerOverhead kOverheads[] = {
    {"mp4 mov ipod psp 3gp 3g2", 2'000, 8, 0.0},
    {"matroska webm", 1'000, 6, 0.0},
    {"avi", 8'000, 24, 0.0},
    {"mpegts", 1'000, 80, 0.03},
    {"mpeg vob dvd svcd vcd", 2'000, 30, 0.025},
    {"asf asf_stream", 5'000, 30, 0.02},
    {"flv swf", 1'000, 19, 0.0},
};
constexpr ContainerOverhead kUnknownOverhead = {"", 8'000, 30, 0.03};

// How far the bits spent may stray from the bits planned before the rate control corrects them at full
// strength, as a share of the pictures' whole budget. The encoders' defaults are fixed amounts (4,000 kbit;
// 256 kbit in the H.264 presets, which libx264 reads as seconds of the rate) that let a file of a few
// seconds, or one whose complexity the first pass misjudged (pictures repeated for another rate, scene
// changes), end 4 to 12 % over its size before the correction weighs. The MPEG-family encoders correct
// in proportion to what is left of the tolerance and overreact to a tighter one (a few percent under);
// libx264 weighs twice its tolerance and keeps to a tighter one.
constexpr double kToleranceShare = 0.05;
constexpr double kX264ToleranceShare = 0.02;

// Encoders whose rate control reads a first pass's statistics and keeps to the bit rate it is given.
// Xvid reads them too, but overshoots a size by 2 to 9 % depending on the length and the rate, more than
// any margin could absorb without missing small sizes by as much below.
constexpr std::string_view kTwoPassEncoders[] = {
    "libx264", "mpeg4", "msmpeg4", "msmpeg4v2", "msmpeg4v3",  "wmv1",
    "wmv2",    "h263",  "h263p",   "flv",       "mpeg1video", "mpeg2video",
};

// The highest video bit rate the options allow (bit/s): the record's own, else its preset's; 0 for none.
// Above it the encoder keeps to the maximum and the output falls short of the size.
double MaximumVideoRate(const OutputOptions& output)
{
    if (output.MaxRate > 0)
        return output.MaxRate;
    const OptionsPreset* preset =
        output.VideoPreset.empty() ? nullptr : FindBuiltinPreset(output.VideoPreset);
    if (!preset)
        return 0;
    for (const OptionLine& line : ParseOptionText(preset->Text)) {
        if (line.Name == "maxrate")
            return ParseNumber(line.Value).value_or(0);
    }
    return 0;
}

bool ListNames(std::string_view list, std::string_view name)
{
    while (!list.empty()) {
        const std::size_t space = list.find(' ');
        if (list.substr(0, space) == name)
            return true;
        if (space == std::string_view::npos)
            break;
        list.remove_prefix(space + 1);
    }
    return false;
}

const AVOutputFormat* MuxerOf(const OutputOptions& output, const std::string& fileExt)
{
    const std::string sample = "output." + fileExt;
    return av_guess_format(output.FileFormat.empty() ? nullptr : output.FileFormat.c_str(), sample.c_str(),
                           nullptr);
}

const ContainerOverhead& OverheadOf(const AVOutputFormat* muxer)
{
    if (muxer) {
        for (const ContainerOverhead& overhead : kOverheads) {
            if (ListNames(overhead.Muxers, muxer->name))
                return overhead;
        }
    }
    return kUnknownOverhead;
}

// The encoder the engine will take: the one named, a disc's, or the container's usual one.
std::string VideoEncoderOf(const OutputOptions& output, const AVOutputFormat* muxer)
{
    if (!output.VideoCodec.empty())
        return output.VideoCodec;
    if (output.Target == 1)
        return "mpeg1video";
    if (output.Target >= 2)
        return "mpeg2video";
    const AVCodec* encoder = muxer ? avcodec_find_encoder(muxer->video_codec) : nullptr;
    return encoder ? encoder->name : "";
}

double PicturesPerSecond(const OutputOptions& output)
{
    const double rate = ParseNumber(output.FrameRate).value_or(0);
    return rate > 0 ? rate : 30.0;
}

// Samples in one packet of the sound encoder.
double SamplesPerPacket(const std::string& encoder)
{
    if (encoder == "libmp3lame" || encoder == "mp2")
        return 1152;
    if (encoder == "ac3")
        return 1536;
    if (encoder.rfind("wma", 0) == 0)
        return 2048;
    return 1024;
}

double SoundBitrate(const OutputOptions& output)
{
    const int channels = output.AudioChannels > 0 ? output.AudioChannels : 2;
    const int rate = output.AudioSampleRate > 0 ? output.AudioSampleRate : 44'100;
    if (output.AudioCodec.rfind("pcm_", 0) == 0)
        return 16.0 * channels * rate;
    // The encoders' own default where the profile leaves the rate to them.
    return output.AudioBitrate > 0 ? output.AudioBitrate : 128'000.0;
}

// Sets how far the encoder's spending may stray from its plan before its rate control corrects at full
// strength: a share of the pictures' budget, and never under two pictures' bits (the MPEG-family encoders
// replace a tolerance below one picture's). They read it in bits; libx264 has its own setting, in seconds
// of the bit rate.
void TightenRateTolerance(const std::string& encoder, double videoRate, double seconds, OutputOptions& output)
{
    const double least = 2 / PicturesPerSecond(output); // seconds of the rate
    if (encoder == "libx264")
        AppendOption(output,
                     "x264-params=ratetol=" + std::to_string(std::max(seconds * kX264ToleranceShare, least)));
    else
        output.BitrateTolerance = static_cast<int>(
            std::min(videoRate * std::max(seconds * kToleranceShare, least), 2'000'000'000.0));
}

std::string Kilobits(double bits)
{
    return std::to_string(static_cast<long long>(std::floor(bits / 1000))) + " kbit/s";
}

} // namespace

std::optional<std::int64_t> ParseTargetSize(std::string_view text)
{
    std::string value(Trim(std::string(text)));
    double unit = kMegabyte;
    if (!value.empty() && (value.back() == 'B' || value.back() == 'b') && value.size() > 1 &&
        std::isalpha(static_cast<unsigned char>(value[value.size() - 2])))
        value.pop_back();
    if (!value.empty()) {
        switch (value.back()) {
        case 'k':
        case 'K':
            unit = kKilobyte;
            value.pop_back();
            break;
        case 'm':
        case 'M':
            value.pop_back();
            break;
        case 'g':
        case 'G':
            unit = kGigabyte;
            value.pop_back();
            break;
        default:
            break;
        }
    }
    const std::optional<double> number = ParseNumber(Trim(value));
    if (!number || !(*number > 0))
        return std::nullopt;
    const double bytes = std::round(*number * unit);
    // A byte is no size to aim at, and above a terabyte the number is a typing slip.
    if (bytes < 1 || bytes > 1024.0 * kGigabyte)
        return std::nullopt;
    return static_cast<std::int64_t>(bytes);
}

std::optional<std::int64_t> StoredTargetSize(const std::optional<std::string>& stored)
{
    if (!stored || Trim(*stored).empty())
        return std::nullopt;
    return ParseTargetSize(*stored);
}

std::string TargetSizeText(std::int64_t bytes)
{
    const double value = static_cast<double>(bytes);
    const auto [unit, name] = value >= kGigabyte   ? std::pair{kGigabyte, "GB"}
                              : value >= kMegabyte ? std::pair{kMegabyte, "MB"}
                                                   : std::pair{kKilobyte, "KB"};
    // Two decimals at most, and none that are zeros: "25 MB", "1.5 MB".
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value / unit);
    std::string number = text;
    number.erase(number.find_last_not_of('0') + 1);
    if (number.back() == '.')
        number.pop_back();
    return number + " " + name;
}

std::optional<std::string> AimAtTargetSize(const TargetSizeJob& job, OutputOptions& output)
{
    const std::string size = "The target size of " + TargetSizeText(job.TargetBytes);
    if (output.DisableVideo)
        return size + " needs pictures to spend it on; this profile writes sound alone";
    if (job.Duration <= 0)
        return size + " cannot be aimed at: the length of the source is not known";
    if (output.Target == 1)
        return size + " cannot be aimed at: a VCD has a fixed bit rate";
    const AVOutputFormat* muxer = MuxerOf(output, job.FileExt);
    const std::string encoder = VideoEncoderOf(output, muxer);
    if (std::find(std::begin(kTwoPassEncoders), std::end(kTwoPassEncoders), encoder) ==
        std::end(kTwoPassEncoders))
        return size + " cannot be aimed at with the video encoder " + (encoder.empty() ? "?" : encoder) +
               ", which keeps no bit rate of its own";

    const ContainerOverhead& overhead = OverheadOf(muxer);
    const double seconds = static_cast<double>(job.Duration) / 1e6;
    const double sound = job.HasAudio && !output.DisableAudio ? SoundBitrate(output) : 0.0;
    const double soundPackets = job.HasAudio && !output.DisableAudio
                                    ? (output.AudioSampleRate > 0 ? output.AudioSampleRate : 44'100) /
                                          SamplesPerPacket(output.AudioCodec)
                                    : 0.0;
    const double packets = (PicturesPerSecond(output) + soundPackets) * seconds;
    const double aimed = static_cast<double>(job.TargetBytes) * (1.0 - kSafetyShare);
    const double payload =
        (aimed - overhead.FixedBytes - overhead.BytesPerPacket * packets) / (1.0 + overhead.PayloadShare);
    const double soundBytes = sound * seconds / 8;
    if (payload <= soundBytes)
        return size + " cannot be reached: the sound alone takes " +
               TargetSizeText(static_cast<std::int64_t>(soundBytes * (1.0 + overhead.PayloadShare) +
                                                        overhead.FixedBytes +
                                                        overhead.BytesPerPacket * packets)) +
               " of it at " + Kilobits(sound);
    const double video = (payload - soundBytes) * 8 / seconds;
    if (video < kLeastTargetVideoBitrate)
        return size + " cannot be reached: it leaves the pictures " + Kilobits(video) +
               ", below the least of " + Kilobits(kLeastTargetVideoBitrate);
    if (const double most = MaximumVideoRate(output); most > 0 && video > most)
        return size + " cannot be reached: it needs " + Kilobits(video) +
               " for the pictures, above this "
               "profile's most of " +
               Kilobits(most);
    if (video > 2'000'000'000.0)
        return size + " cannot be aimed at: it needs more than 2,000,000 kbit/s";
    output.VideoBitrate = static_cast<int>(video);
    TightenRateTolerance(encoder, video, seconds, output);
    output.TwoPass = true;
    // A transport stream at a constant mux rate (a DVD target sets one) is padded up to that rate,
    // whatever its packets weigh; 1 lets it vary.
    if (muxer && std::string_view(muxer->name) == "mpegts")
        output.MuxRate = 1;
    return std::nullopt;
}

} // namespace varno
