// Disc and camera targets: the settings a VCD, SVCD, DVD or DV file needs, for the norm given or
// detected from the frame rate.
#include "engine/custom_ffmpeg.h"
#include "engine/ffmpeg_exception.h"

#include <cmath>

namespace varno {

namespace {
// The norm fixes picture size, rate and GOP length; Film shares NTSC's sizes and GOP and differs
// only in rate.
enum class Norm
{
    Pal,
    Ntsc,
    Film
};

// Takes the rate in thousandths of a frame per second, so only the exact values 25000, 29970 and
// 23976 match; 23.976 counts as NTSC here, never as Film, and anything else gives no answer.
std::optional<Norm> NormOfRate(long long millihertz)
{
    if (millihertz == 25000)
        return Norm::Pal;
    if (millihertz == 29970 || millihertz == 23976)
        return Norm::Ntsc;
    return std::nullopt;
}

const char* NormRate(Norm norm)
{
    return norm == Norm::Pal ? "25" : norm == Norm::Ntsc ? "30000/1001" : "24000/1001";
}
} // namespace

void TCustomFFmpeg::SetTarget(const std::string& type, const std::string& normText,
                              const std::string& defaultNorm)
{
    Norm norm = Norm::Pal;
    if (normText == "pal") {
        norm = Norm::Pal;
    } else if (normText == "ntsc") {
        norm = Norm::Ntsc;
    } else if (normText == "film") {
        norm = Norm::Film;
    } else {
        // With no known norm text, the rate comes from the settings first, then from the input
        // video streams, then from `defaultNorm`.
        const TRational rate = settings_.FrameRate;
        if (rate.Den == 0)
            throw FFmpegException("frame_rate is invalid.");
        // Rounds the settings rate to millihertz: 30000/1001 gives 29970.03, rounded to 29970, so
        // NTSC; a zero denominator is refused above rather than divided by.
        std::optional<Norm> detected = NormOfRate(std::llround(rate.Num * 1000.0 / rate.Den));
        // The check at the top of the loop stops at the first stream whose rate matches, and skips
        // the streams entirely when the settings rate already matched.
        for (const TRational& stream : InputVideoFrameRates()) {
            if (detected)
                break;
            if (stream.Den != 0)
                detected = NormOfRate(static_cast<long long>(stream.Num) * 1000 / stream.Den);
        }
        if (!detected)
            detected = defaultNorm == "film" ? Norm::Film : defaultNorm == "ntsc" ? Norm::Ntsc : Norm::Pal;
        norm = *detected;
        if (settings_.Verbose > 0)
            Log(llVerbose, "Assuming %s for target.", norm == Norm::Pal ? "PAL" : "NTSC");
    }

    const bool pal = norm == Norm::Pal;
    // GOP length is 15 for PAL and 18 for NTSC and Film, shared by the three disc targets.
    const char* gop = pal ? "15" : "18";
    // Values set through this go into optionStore_ by SetDefaultOption, while ApplyOption values
    // are applied directly.
    auto generic = [this](const char* name, const char* value) {
        SetDefaultOption(optionStore_, name, value);
    };
    auto assumeAspect = [this](const char* ratio) {
        // A ratio is applied and logged only when the frame aspect ratio is 0; any ratio already
        // set stays.
        if (settings_.FrameAspectRatio == 0) {
            Log(llInfo, "Assuming %s for aspect ratio", ratio);
            ApplyOption("aspect", ratio);
        }
    };
    auto atLeastStereo = [this] {
        // Mono becomes stereo and any other channel count is left as it is, whereas VCD and DV
        // force two.
        if (settings_.AudioChannels == 1)
            settings_.AudioChannels = 2;
    };

    if (type == "vcd") {
        ApplyOption("vcodec", "mpeg1video");
        ApplyOption("acodec", "mp2");
        ApplyOption("f", "vcd");
        ApplyOption("s", pal ? "352x288" : "352x240");
        ApplyOption("r", NormRate(norm));
        generic("g", gop);
        generic("b", "1150000");
        generic("maxrate", "1150000");
        generic("minrate", "1150000");
        generic("bufsize", "327680");
        generic("ab", "224000");
        settings_.AudioSampleRate = 44100;
        settings_.AudioChannels = 2;
        generic("packetsize", "2324");
        generic("muxrate", "1411200");
        settings_.MuxPreload = 0.44f;
        assumeAspect("4:3");
    } else if (type == "svcd") {
        ApplyOption("vcodec", "mpeg2video");
        ApplyOption("acodec", "mp2");
        ApplyOption("f", "svcd");
        ApplyOption("s", pal ? "480x576" : "480x480");
        ApplyOption("r", NormRate(norm));
        generic("g", gop);
        generic("b", "2040000");
        generic("maxrate", "2516000");
        generic("minrate", "0");
        generic("bufsize", "1835008");
        generic("flags", "+scan_offset");
        generic("ab", "224000");
        settings_.AudioSampleRate = 44100;
        generic("packetsize", "2324");
        atLeastStereo();
        assumeAspect("4:3");
    } else if (type == "dvd") {
        ApplyOption("vcodec", "mpeg2video");
        ApplyOption("acodec", "ac3");
        ApplyOption("f", "dvd");
        ApplyOption("s", pal ? "720x576" : "720x480");
        ApplyOption("r", NormRate(norm));
        generic("g", gop);
        generic("b", "6000000");
        generic("maxrate", "9000000");
        generic("minrate", "0");
        generic("bufsize", "1835008");
        generic("packetsize", "2048");
        generic("muxrate", "10080000");
        generic("ab", "448000");
        settings_.AudioSampleRate = 48000;
        atLeastStereo();
        assumeAspect("16:9");
    } else if (type == "dv" || type == "dv50") {
        ApplyOption("f", "dv");
        ApplyOption("s", pal ? "720x576" : "720x480");
        // DV50 is always 4:2:2; plain DV uses 4:2:0 for PAL and 4:1:1 for NTSC and Film.
        ApplyOption("pix_fmt", type == "dv50" ? "yuv422p" : pal ? "yuv420p" : "yuv411p");
        ApplyOption("r", NormRate(norm));
        settings_.AudioSampleRate = 48000;
        settings_.AudioChannels = 2;
    } else {
        // An unknown type fails only here, after the norm was chosen and possibly logged, but
        // before any option was applied.
        throw FFmpegException("Unknown target type");
    }
}

} // namespace varno
