// The video options of the vocabulary.
#include "base/system_folders.h"
#include "base/text_rules.h"
#include "engine/options/option_arguments.h"
#include "engine/options/option_table.h"
#include "engine/options/quantiser_matrix.h"
#include "engine/options/transcoder_base.h"
#include "engine/transcode/ffmpeg_exception.h"
#include "media/text_printf.h"

#include <ctime>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/parseutils.h>
#include <libavutil/pixdesc.h>
}

namespace varno {

namespace {
// Bit rates below this many bits per second are taken as a likely kbit/s slip.
constexpr int kLowBitRate = 1000;

// "b", "vb" and "ab": the bit rate goes to the codec defaults; a value that looks like kbit/s is warned of.
void BitRate(TranscoderBase& engine, const std::string& name, const std::string& value)
{
    // A refused value is neither stored nor warned of.
    if (name.empty() || value.empty() || !SetDefaultOption(engine.OptionStore(), name, value))
        return;
    // The value is read back as the store parsed it: "ab" looks at the audio codec defaults, the
    // others at video, so "800" warns while "800k" (800000) does not.
    const AVCodecContext* defaults =
        engine.OptionStore().CodecOptions[name == "ab" ? AVMEDIA_TYPE_AUDIO : AVMEDIA_TYPE_VIDEO].get();
    // 0 is no bit rate at all (constant quality), not a slip of the unit.
    if (defaults && defaults->bit_rate > 0 && defaults->bit_rate < kLowBitRate) {
        engine.Log(LogLevel::Warning,
                   "WARNING: The bitrate parameter is set too low. It takes bits/s as argument, not kbits/s");
    }
}

void FrameRate(TranscoderBase& engine, const std::string&, const std::string& value)
{
    // av_parse_video_rate takes a number, a fraction such as "30000/1001" or an abbreviation such
    // as "ntsc".
    AVRational rate{0, 0};
    // A parse failure throws, so a bad rate leaves the setting unchanged.
    if (av_parse_video_rate(&rate, value.c_str()) < 0)
        throw FFmpegException("Incorrect frame rate");
    engine.Settings().FrameRate = {rate.num, rate.den};
}

void FrameSize(TranscoderBase& engine, const std::string&, const std::string& value)
{
    int width = 0;
    int height = 0;
    // Accepts "WIDTHxHEIGHT" or a named size such as "vga".
    if (av_parse_video_size(&width, &height, value.c_str()) < 0)
        throw FFmpegException("Incorrect frame size");
    engine.Settings().FrameWidth = width;
    engine.Settings().FrameHeight = height;
}

void AspectRatio(TranscoderBase& engine, const std::string&, const std::string& value)
{
    double ratio = 0;
    // Either "width:height", e.g. "16:9" gives about 1.778, or a plain number such as "1.85"; an
    // unparsable part or zero height leads to 0, which throws.
    const std::size_t colon = value.find(':');
    if (colon != std::string::npos) {
        const int width = ParseInteger(value.substr(0, colon)).value_or(0);
        const int height = ParseInteger(value.substr(colon + 1)).value_or(0);
        ratio = height > 0 ? static_cast<double>(width) / height : 0;
    } else {
        ratio = ParseNumber(value).value_or(0);
    }
    if (ratio == 0)
        throw FFmpegException("Incorrect aspect ratio specification.");
    engine.Settings().FrameAspectRatio = ratio;
}

void PixelFormat(TranscoderBase& engine, const std::string&, const std::string& value)
{
    // "list" only logs every known pixel format and leaves the setting alone.
    if (value == "list") {
        char line[128];
        // With AV_PIX_FMT_NONE this yields the column header line.
        engine.Log(LogLevel::Info, "%s", av_get_pix_fmt_string(line, sizeof line, AV_PIX_FMT_NONE));
        for (const AVPixFmtDescriptor* format = av_pix_fmt_desc_next(nullptr); format;
             format = av_pix_fmt_desc_next(format)) {
            engine.Log(LogLevel::Info, "%s",
                       av_get_pix_fmt_string(line, sizeof line, av_pix_fmt_desc_get_id(format)));
        }
        return;
    }
    // An unknown name gives AV_PIX_FMT_NONE, which throws with the value in the message.
    const AVPixelFormat format = av_get_pix_fmt(value.c_str());
    if (format == AV_PIX_FMT_NONE)
        throw FFmpegException("Unknown pixel format requested: " + value);
    engine.Settings().FramePixFmt = format;
}

// Crop bands are cut from the frame size known so far (the input's, or one set by "s").
void Crop(TranscoderBase& engine, const std::string& name, const std::string& value)
{
    const int band = IntArgument(value);
    if (band <= 0)
        return;
    EngineSettings& settings = engine.Settings();
    const bool vertical = name == "croptop" || name == "cropbottom";
    int& size = vertical ? settings.FrameHeight : settings.FrameWidth;
    // Each band must be smaller than the size left, e.g. height 576 with croptop 16 leaves 560,
    // after which cropbottom 560 throws.
    if (band >= size) {
        throw FFmpegException(vertical
                                  ? "Vertical crop dimensions are outside the range of the original image.\n"
                                    "Remember to crop first and scale second."
                                  : "Horizontal crop dimensions are outside the range of the original "
                                    "image.\nRemember to crop first and scale second.");
    }
    // Skipping "crop" turns "croptop" into "Top" for the message.
    std::string which = name.substr(4);
    which[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(which[0])));
    engine.Log(LogLevel::Warning, "Crop%s is deprecated in favor of the crop avfilter", which.c_str());
    int& stored = name == "croptop"      ? settings.FrameTopBand
                  : name == "cropbottom" ? settings.FrameBottomBand
                  : name == "cropleft"   ? settings.FrameLeftBand
                                         : settings.FrameRightBand;
    stored = band;
    // Shrinking the size makes each later band be checked against what the earlier ones left.
    size -= band;
}

void QScale(TranscoderBase& engine, const std::string&, const std::string& value)
{
    const double scale = FloatArgument(value);
    if (scale <= 0 || scale > 255)
        throw FFmpegException("qscale must be > 0.0 and <= 255");
    engine.Settings().VideoQScale = static_cast<float>(scale);
}

void Pass(TranscoderBase& engine, const std::string&, const std::string& value)
{
    const int pass = IntArgument(value);
    // Only passes 1 and 2 exist; anything else throws before the setting changes.
    if (pass != 1 && pass != 2)
        throw FFmpegException("pass number can be only 1 or 2");
    engine.Settings().DoPass = pass;
}

void StatisticsFile(TranscoderBase& engine, const std::string&, const std::string&)
{
    // The value is ignored; the file name comes from the executable's folder and the local time,
    // e.g. at 14:03:07 it ends in "vstats_140307.log".
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char clock[16];
    std::strftime(clock, sizeof clock, "%H%M%S", &local);
    engine.Settings().VStatsFileName = FormatText("%svstats_%s.log", ExecutableFolder().c_str(), clock);
}

// The module file and its arguments, split at "|" when there is one, otherwise at blanks.
void FrameHookModule(TranscoderBase& engine, const std::string&, const std::string& value)
{
    constexpr std::size_t kMaxWords = 254;
    // A single "|" anywhere switches the separator, so arguments may then contain blanks.
    const char separator = value.find('|') != std::string::npos ? '|' : ' ';
    std::vector<std::string> words;
    std::size_t start = 0;
    // At most 254 words are kept, and empty pieces from repeated separators are dropped, e.g.
    // "a||b" gives "a" and "b".
    while (start < value.size() && words.size() < kMaxWords) {
        std::size_t end = value.find(separator, start);
        if (end == std::string::npos)
            end = value.size();
        if (end > start)
            words.push_back(value.substr(start, end - start));
        start = end + 1;
    }
    if (AddFrameHook(engine.FrameHooks(), words) != 0)
        throw FFmpegException("Failed to add video hook function: " + value);
}

void Matrix(TranscoderBase& engine, const std::string& name, const std::string& value)
{
    // The matrix is created on first use; ParseQuantMatrix zeroes it before filling, so a second
    // value replaces the first entirely, and a throw leaves it partly filled.
    std::optional<QuantMatrix>& matrix =
        name == "intra_matrix" ? engine.Settings().IntraMatrix : engine.Settings().InterMatrix;
    if (!matrix)
        matrix.emplace();
    ParseQuantMatrix(value, *matrix);
}

void NewStream(TranscoderBase& engine, const std::string& name, const std::string&)
{
    // The value is ignored; the stream goes to the most recently opened output.
    if (engine.OutputFileCount() <= 0)
        throw FFmpegException("At least one output file must be specified");
    const int output = engine.OutputFileCount() - 1;
    if (name == "newvideo")
        engine.NewVideoStream(output);
    else if (name == "newaudio")
        engine.NewAudioStream(output);
    else
        engine.NewSubtitleStream(output);
}

} // namespace

// Entries are set through operator[], so registering a name again replaces its handler.
void AddVideoOptions(OptionTable& table)
{
    table["b"] = BitRate;
    table["vb"] = BitRate;
    table["vframes"] = [](TranscoderBase& engine, const std::string&, const std::string& value) {
        // Only the video entry of MaxFrames is set here.
        engine.Settings().MaxFrames[MediaKind::Video] = IntArgument(value);
    };
    table["r"] = FrameRate;
    table["s"] = FrameSize;
    table["aspect"] = AspectRatio;
    table["pix_fmt"] = PixelFormat;
    for (const char* name : {"croptop", "cropbottom", "cropleft", "cropright"})
        table[name] = Crop;
    // SetField parses with the given function and casts the result to the field's type.
    table["intra"] = SetField(&EngineSettings::IntraOnly, BoolArgument);
    table["vn"] = SetField(&EngineSettings::VideoDisable, BoolArgument);
    table["vdt"] = SetField(&EngineSettings::VideoDiscard, IntArgument);
    table["qscale"] = QScale;
    table["rc_override"] = [](TranscoderBase& engine, const std::string&, const std::string& value) {
        engine.Settings().RcOverride = value;
    };
    // The stream copy flag and the codec name are separate fields; an empty value changes neither.
    table["vcodec"] = CodecOption<&EngineSettings::VideoCodecName, &EngineSettings::VideoStreamCopy>;
    table["me_threshold"] = SetField(&EngineSettings::MeThreshold, IntArgument);
    table["sameq"] = SetField(&EngineSettings::SameQuality, BoolArgument);
    table["pass"] = Pass;
    table["passlogfile"] = SetField(&EngineSettings::PassLogFileName, TextArgument);
    table["deinterlace"] = SetField(&EngineSettings::DoDeinterlace, BoolArgument);
    table["psnr"] = SetField(&EngineSettings::DoPsnr, BoolArgument);
    table["vstats"] = StatisticsFile;
    table["vstats_file"] = [](TranscoderBase& engine, const std::string&, const std::string& value) {
        engine.Settings().VStatsFileName = value;
    };
    table["vhook"] = FrameHookModule;
    // "vfilters" and "vf" write the same field.
    table["vfilters"] = SetField(&EngineSettings::VideoFilters, TextArgument);
    table["vf"] = SetField(&EngineSettings::VideoFilters, TextArgument);
    table["intra_matrix"] = Matrix;
    table["inter_matrix"] = Matrix;
    table["top"] = SetField(&EngineSettings::TopFieldFirst, IntArgument);
    table["dc"] = SetField(&EngineSettings::IntraDcPrecision, IntArgument);
    table["vtag"] = [](TranscoderBase& engine, const std::string&, const std::string& value) {
        engine.Settings().VideoCodecTag = TagArgument(value, "video");
    };
    // All three new-stream names share NewStream, which picks the stream kind from the name.
    table["newvideo"] = NewStream;
    table["newaudio"] = NewStream;
    table["newsubtitle"] = NewStream;
    table["vlang"] = SetField(&EngineSettings::VideoLanguage, TextArgument);
    table["qphist"] = SetField(&EngineSettings::QpHistogram, BoolArgument);
    table["force_fps"] = SetField(&EngineSettings::ForceFps, BoolArgument);
    table["vc"] = SetField(&EngineSettings::VideoChannel, IntArgument);
    table["tvstd"] = [](TranscoderBase& engine, const std::string&, const std::string& value) {
        engine.Settings().VideoStandard = value;
    };
    // "ab" shares BitRate, which uses the name to read the audio codec defaults.
    table["ab"] = BitRate;
}

} // namespace varno
