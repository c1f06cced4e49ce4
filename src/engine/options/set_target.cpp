// Disc and camera targets: the settings a VCD, SVCD, DVD or DV file needs, for the norm given or
// detected from the frame rate.
#include "engine/options/transcoder_base.h"
#include "engine/transcode/ffmpeg_exception.h"

#include <cmath>
#include <utility>

namespace varno {

namespace {
// Film is only chosen by name or as the default norm; no detected rate maps to it.
enum class Norm
{
    Pal,
    Ntsc,
    Film
};

// The rate in thousandths of a hertz must match exactly: 25 fps gives PAL, while 30000/1001
// (29970) and 24000/1001 (23976) both give NTSC.
std::optional<Norm> NormOfRate(long long millihertz)
{
    if (millihertz == 25000)
        return Norm::Pal;
    if (millihertz == 29970 || millihertz == 23976)
        return Norm::Ntsc;
    return std::nullopt;
}

// What a disc needs: its codecs, container, sizes by norm, the codec and muxer options, and its sound.
struct DiscTarget
{
    const char* Type;
    const char* VideoCodec;
    const char* AudioCodec;
    const char* Format;
    const char* PalSize;
    const char* NtscSize;
    // Up to nine codec and muxer pairs; entries left out of an initialiser are null pointers and
    // are skipped when applied.
    std::pair<const char*, const char*> Generic[9];
    int SampleRate;
    bool AlwaysStereo;  // otherwise only mono becomes stereo
    float MuxPreload;   // 0: the setting stays
    const char* Aspect; // assumed when none is set
};

constexpr DiscTarget kDiscTargets[] = {
    {"vcd",
     "mpeg1video",
     "mp2",
     "vcd",
     "352x288",
     "352x240",
     {{"b", "1150000"},
      {"maxrate", "1150000"},
      {"minrate", "1150000"},
      {"bufsize", "327680"},
      {"ab", "224000"},
      {"packetsize", "2324"},
      {"muxrate", "1411200"}},
     44100,
     true,
     0.44f,
     "4:3"},
    {"svcd",
     "mpeg2video",
     "mp2",
     "svcd",
     "480x576",
     "480x480",
     {{"b", "2040000"},
      {"maxrate", "2516000"},
      {"minrate", "0"},
      {"bufsize", "1835008"},
      {"flags", "+scan_offset"},
      {"ab", "224000"},
      {"packetsize", "2324"}},
     44100,
     false,
     0,
     "4:3"},
    {"dvd",
     "mpeg2video",
     "ac3",
     "dvd",
     "720x576",
     "720x480",
     {{"b", "6000000"},
      {"maxrate", "9000000"},
      {"minrate", "0"},
      {"bufsize", "1835008"},
      {"packetsize", "2048"},
      {"muxrate", "10080000"},
      {"ab", "448000"}},
     48000,
     false,
     0,
     "16:9"},
};

const DiscTarget* FindDiscTarget(const std::string& type)
{
    for (const DiscTarget& target : kDiscTargets) {
        if (type == target.Type)
            return &target;
    }
    return nullptr;
}

const char* NormRate(Norm norm)
{
    return norm == Norm::Pal ? "25" : norm == Norm::Ntsc ? "30000/1001" : "24000/1001";
}
} // namespace

void TranscoderBase::SetTarget(const std::string& type, const std::string& normText,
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
        // An opened source of sound alone has no picture rate to take the norm from: the default norm
        // serves.
        const Rational rate = Settings().FrameRate;
        // Without a valid rate in the settings, detection may only fall back when inputs are open
        // and none of them has video; no input at all, or any video input, throws.
        if (rate.Den == 0 && (InputFileCount() == 0 || !InputVideoFrameRates().empty()))
            throw FFmpegException("frame_rate is invalid.");
        std::optional<Norm> detected;
        // The settings' rate wins; otherwise the first input video stream with a recognised rate
        // decides, e.g. streams at 15 and 25 fps give PAL.
        if (rate.Den != 0)
            detected = NormOfRate(std::llround(rate.Num * 1000.0 / rate.Den));
        for (const Rational& stream : InputVideoFrameRates()) {
            if (detected)
                break;
            if (stream.Den != 0)
                detected = NormOfRate(static_cast<long long>(stream.Num) * 1000 / stream.Den);
        }
        // Any default other than "film" or "ntsc" means PAL.
        if (!detected)
            detected = defaultNorm == "film" ? Norm::Film : defaultNorm == "ntsc" ? Norm::Ntsc : Norm::Pal;
        norm = *detected;
        if (Settings().Verbose > 0)
            Log(LogLevel::Verbose, "Assuming %s for target.", norm == Norm::Pal ? "PAL" : "NTSC");
    }

    // Film is not PAL, so it takes the NTSC sizes and a GOP of 18 while keeping its own 24000/1001
    // rate.
    const bool pal = norm == Norm::Pal;
    if (const DiscTarget* disc = FindDiscTarget(type)) {
        // These go through the vocabulary handlers, so the size and rate are parsed and checked as
        // user options would be.
        ApplyOption("vcodec", disc->VideoCodec);
        ApplyOption("acodec", disc->AudioCodec);
        ApplyOption("f", disc->Format);
        ApplyOption("s", pal ? disc->PalSize : disc->NtscSize);
        ApplyOption("r", NormRate(norm));
        // The GOP and the generic pairs go straight to the option store, not through the
        // vocabulary.
        SetDefaultOption(optionStore_, "g", pal ? "15" : "18");
        for (const auto& [name, value] : disc->Generic) {
            if (name)
                SetDefaultOption(optionStore_, name, value);
        }
        Settings().AudioSampleRate = disc->SampleRate;
        // VCD always gets two channels; the other discs only turn mono into stereo, e.g. a
        // six-channel setting stays six for DVD.
        if (disc->AlwaysStereo || Settings().AudioChannels == 1)
            Settings().AudioChannels = 2;
        if (disc->MuxPreload > 0)
            Settings().MuxPreload = disc->MuxPreload;
        // A zero aspect ratio means none was set, so the disc's usual one is applied.
        if (Settings().FrameAspectRatio == 0) {
            Log(LogLevel::Info, "Assuming %s for aspect ratio", disc->Aspect);
            ApplyOption("aspect", disc->Aspect);
        }
    } else if (type == "dv" || type == "dv50") {
        ApplyOption("f", "dv");
        ApplyOption("s", pal ? "720x576" : "720x480");
        // DV50 always uses 4:2:2; plain DV uses 4:2:0 for PAL and 4:1:1 otherwise.
        ApplyOption("pix_fmt", type == "dv50" ? "yuv422p" : pal ? "yuv420p" : "yuv411p");
        ApplyOption("r", NormRate(norm));
        Settings().AudioSampleRate = 48000;
        Settings().AudioChannels = 2;
    } else {
        throw FFmpegException("Unknown target type");
    }
}

} // namespace varno
