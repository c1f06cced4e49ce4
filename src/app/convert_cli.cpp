/*
 * Turns one command line into either a verb (help, list profiles, show a profile, probe files) or
 * a conversion of the files given, and returns the process's exit status. Each conversion flag is
 * matched against the kConversionFlags table, checked by its Valid function, and stored into
 * ConversionFlags by its Store function. Checks that need several flags or the final edition run
 * only after the whole line is read. The verb then runs inside WithMessages, so engine and library
 * messages go to standard error or a log file only when asked for.
 */
#include "app/convert_cli.h"

#include "app/convert_run.h"
#include "app/json_lines.h"
#include "app/layer_arguments.h"
#include "app/probe_json.h"
#include "base/text_rules.h"
#include "base/time_argument.h"
#include "jobs/choice_values.h"
#include "jobs/run_setup.h"
#include "jobs/target_size.h"
#include "media/library_loader.h"
#include "media/log_writer.h"
#include "probe/info_text.h"
#include "probe/media_probe.h"
#include "profiles/catalog_data.h"
#include "profiles/extra_profiles.h"
#include "profiles/global_object.h"
#include "profiles/ini_file.h"
#include "profiles/quality_choice.h"
#include "profiles/settings_keys.h"
#include "render/watermark_image_file.h"
#include "subtitles/subtitle_charset.h"
#include "subtitles/subtitle_cues.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>

namespace varno {

namespace {

// Every error line starts with this name, and the usage text uses it too.
constexpr const char* kProgram = "varno-convert";

void PrintUsage(std::ostream& stream)
{
    // Goes to `out` for --help and to `err` when the command line names no verb.
    stream
        << "Usage: " << kProgram << " [--edition general|zune] [MESSAGES] [CONVERSION OPTIONS] FILE...\n"
        << "       " << kProgram << " [--edition general|zune] [MESSAGES] VERB\n"
        << "Converts each FILE with one profile and the choices stored for it in the settings file, into\n"
        << "the stored output folder, as the desktop program's Start does. Exit status 0 when every file\n"
        << "converted, 1 when any did not, 2 for a command line it does not understand, an --image it\n"
        << "cannot read, or a --start or --crop that does not fit a file (then nothing converts), 130\n"
        << "when Ctrl-C stopped the run (the file being written is closed properly).\n"
        << "Conversion options (each only for this run; nothing is stored):\n"
        << "  --profile CODE         the profile to convert with (default: the stored one)\n"
        << "  --output-dir DIR       the folder for the converted files\n"
        << "  --size WxH             frame size, even numbers, or 'as source'\n"
        << "  --video-bitrate KBPS   video bit rate in kbit/s, or 'as source'\n"
        << "  --quality WORD|LEVEL   constant quality instead of a bit rate, for profiles with a Quality\n"
        << "                         choice: high, medium or low, or a level of the encoder's scale (0-63)\n"
        << "  --audio-bitrate KBPS   audio bit rate in kbit/s, or 'as source'\n"
        << "  --target-size SIZE     make each file SIZE: 25M, 700k, 1.5G, or a number of megabytes\n"
        << "                         (1M = 1,048,576 bytes); the video bit rate follows from each\n"
        << "                         file's converted length, and the pictures are encoded in two\n"
        << "                         passes. A size below what the sound alone takes fails that file\n"
        << "  --zoom MODE            full (stretch), lbox (black bars) or pan (cut to 4:3)\n"
        << "  --start TIME           convert each file from TIME on (default: its beginning)\n"
        << "  --length TIME          convert TIME of each file (default: to its end)\n"
        << "  --end TIME             convert each file up to TIME; not with --length\n"
        << "                         TIME: seconds (12, 12.5) or [[hh:]mm:]ss[.mmm] (1:02:03.250, 02:03)\n"
        << "  --crop T,B,L,R         cut T, B, L, R source pixels (even numbers) off the top, bottom,\n"
        << "                         left and right of each picture; at least 10x10 must stay\n"
        << "  --text TEXT            draw TEXT on each picture (UTF-8; a line break starts a new line)\n"
        << "  --font NAME            the text's font (default: a sans font)\n"
        << "  --font-size N          the text's size in points, 7 to 70 (default 8)\n"
        << "  --color #RRGGBB        the text's colour (default #000000, black)\n"
        << "  --text-pos X,Y         the text's top-left corner in percent of the picture's width and\n"
        << "                         height, 0 to 100 each (default 0,0)\n"
        << "  --image FILE           blend the image FILE (BMP, PNG, JPEG...) onto each picture; its\n"
        << "                         transparency is kept, and an image larger than the picture shrinks\n"
        << "                         to fit it\n"
        << "  --image-pos X,Y        the image's top-left corner in percent, as --text-pos (default 0,0)\n"
        << "  --image-opacity N      the image's weight, 0 (invisible) to 255 (opaque) (default 168)\n"
        << "  --blur X,Y,W,H[,pixelate][,STRENGTH][,FROM-TO]\n"
        << "                         blur (or pixelate) the rectangle with its top-left corner at X,Y\n"
        << "                         and W x H in size, in percent of the picture as --text-pos\n"
        << "                         (corner 0 to 99, sides 1 to 100; what reaches past the edge is\n"
        << "                         cut); STRENGTH 2 to 64 pixels: how far the blur reaches, or the\n"
        << "                         side of a block (default 12); FROM-TO: only between these times\n"
        << "                         of the file (TIME as --start; FROM- to its end). Repeatable\n"
        << "  --brightness N         0 to 512 (default 255, unchanged)\n"
        << "  --contrast N           -100 to 100 (default 0, unchanged)\n"
        << "  --saturation N         0 to 512 (default 255, unchanged)\n"
        << "  --exposure N           -255 to 512 (default 0, unchanged)\n"
        << "  --subtitles WHICH      burn subtitles into the pictures (default: none): 'auto' takes the\n"
        << "                         file beside each FILE with its name (film.srt, then film.ass,\n"
        << "                         film.ssa, film.vtt, then tagged ones such as film.en.srt), N the\n"
        << "                         source's subtitle stream N (its subtitle streams counted from 0,\n"
        << "                         in the order --probe lists them), or a .srt, .ass, .ssa or .vtt\n"
        << "                         file; 'none' for none\n"
        << "  --subtitle-charset NAME  the subtitle file's character encoding (default: UTF-8 or UTF-16\n"
        << "                         by their marks, else the locale's legacy code page)\n"
        << "  --keep-subtitles       keep text subtitles as a subtitle stream in MKV and MP4 outputs\n"
        << "                         instead of burning them in\n"
        << "  --jobs N               convert N files at once, 0 for one per processor core (default 1)\n"
        << "Messages (without them none are shown; both may be given):\n"
        << "  --verbose              print the engine's and the media libraries' messages to standard\n"
        << "                         error, each line with its time and its file's job number\n"
        << "  --log FILE             write the same messages to FILE (made anew)\n"
        << "Output for scripts:\n"
        << "  --json                 one JSON object per line on standard output instead of the text:\n"
        << "                         run-start, job-start, progress (twice a second at most), job-end\n"
        << "                         (status done, failed, stopped or skipped) and run-end events;\n"
        << "                         with --probe (before or right after it), one object per file\n"
        << "Verbs:\n"
        << "  --list-profiles        every profile of the edition: code, category, name\n"
        << "  --show-profile CODE    the profile's format parameters and the stored choices\n"
        << "  --probe FILE...        container and stream properties of each media file\n"
        << "  --help                 this text\n";
}

int UsageError(std::ostream& err, const std::string& message)
{
    // Writes one line and returns kExitUsage, so a caller can stop the whole run with `return
    // UsageError(...)`.
    err << kProgram << ": " << message << " (see " << kProgram << " --help)\n";
    return kExitUsage;
}

void PrintEntries(std::ostream& out, const IniDocument& document, const std::string& section)
{
    // An empty or absent section prints "(none)", so the reader can tell it from a missing
    // heading.
    auto entries = document.Entries(section);
    if (entries.empty())
        out << "  (none)\n";
    for (const auto& [key, value] : entries)
        out << "  " << key << "=" << value << "\n";
}

int ListProfiles(Edition edition, std::ostream& out)
{
    // Tab-separated, one profile per line, in the order the catalog gives them.
    for (const ProfileEntry& entry : CatalogProfiles(edition))
        out << entry.Code << "\t" << entry.Category << "\t" << entry.Name << "\n";
    return kExitOk;
}

int ShowProfile(Edition edition, const std::string& codeText, const std::string& executableFolder,
                std::ostream& out, std::ostream& err)
{
    // Text that is not an integer, or a code the edition lacks, gets the same usage error.
    std::optional<int> code = ParseInteger(codeText);
    std::optional<ProfileEntry> profile = code ? FindProfile(edition, *code) : std::nullopt;
    if (!profile)
        return UsageError(err, "unknown profile code '" + codeText + "' in the " +
                                   std::string(EditionName(edition)) + " edition");

    // The edition decides which format and settings files are read. Both listings below use the
    // same section name from those two files.
    ProductInfo global = ProductInfo::ForEdition(edition, executableFolder);
    const std::string section = settings::FormatSection(profile->Code);
    out << "Profile " << profile->Code << ": " << profile->Name << " (" << profile->Category << ")\n";
    out << "Format parameters [" << section << "] from "
        << ProfileSourceFile(edition, profile->Code, global.FormatFile()) << ":\n";
    PrintEntries(out, FormatParameterFile(global.FormatFile(), edition).Load(), section);
    out << "Stored choices [" << section << "] from " << global.SettingsFile() << ":\n";
    PrintEntries(out, IniFile(global.SettingsFile()).Load(), section);
    return kExitOk;
}

// The probe's report of each file, a blank line between two, or one JSON line each; a file that does not
// open gives the probe's error on `err` (and a line {"file", "error"} in JSON) and status 1, and the files
// after it are still probed.
int ProbeFiles(const std::vector<std::string>& files, bool json, std::ostream& out, std::ostream& err)
{
    // The engine libraries are loaded once, before the first file. If they fail, no file is probed
    // and the status is kExitFailure.
    if (!LoaderInstance().LoadLibrarySet(kEngineLibraries)) {
        err << kProgram << ": " << LoaderInstance().LastError() << "\n";
        return kExitFailure;
    }
    int status = kExitOk;
    bool first = true;
    // A file that fails does not clear `first`, so the blank line only ever falls between two
    // reports that were actually printed.
    for (const std::string& file : files) {
        MediaProbe probe;
        if (!probe.LoadFile(file)) {
            err << kProgram << ": " << probe.LastError() << "\n";
            status = kExitFailure;
            if (json)
                WriteJsonLine(out, {{"file", QString::fromStdString(file)},
                                    {"error", QString::fromStdString(probe.LastError())}});
            continue;
        }
        if (json)
            WriteJsonLine(out, ProbeJson(probe, file));
        else
            out << (first ? "" : "\n") << PlainInfoText(probe.GetInfoText());
        first = false;
    }
    return status;
}

// The verb of a command line that names files to convert.
constexpr const char* kConvertVerb = "FILE";

// Takes "WIDTHxHEIGHT" split at the first 'x'. For example, "640x360" passes, while "641x360",
// "0x360" and "640" fail. The word kAsSource also passes.
bool EvenSize(const std::string& value)
{
    if (value == kAsSource)
        return true;
    const std::size_t x = value.find('x');
    if (x == std::string::npos)
        return false;
    std::optional<int> width = ParseInteger(value.substr(0, x));
    std::optional<int> height = ParseInteger(value.substr(x + 1));
    return width && height && *width > 0 && *height > 0 && *width % 2 == 0 && *height % 2 == 0;
}

// A word of a profile's quality entries, or a level.
bool QualityText(const std::string& value)
{
    // Integer text must lie between 0 and kMaxQualityLevel. Any other text passes if it is all
    // letters. Whether the profile really has that word is not checked here.
    if (const std::optional<int> level = IsInteger(value) ? ParseInteger(value) : std::nullopt)
        return *level >= 0 && *level <= kMaxQualityLevel;
    return !value.empty() &&
           std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isalpha(c); });
}

// A rate the option builder takes: "as source", or kbit/s above 0 (whole numbers for video).
bool VideoRate(const std::string& value)
{
    // Video rates must parse as a positive integer, while audio rates take whatever KilobitsToBits
    // accepts.
    return value == kAsSource || PositiveInteger(value).has_value();
}

bool AudioRate(const std::string& value)
{
    return value == kAsSource || KilobitsToBits(value).has_value();
}

bool TargetSizeText(const std::string& value)
{
    return ParseTargetSize(value).has_value();
}

bool ProfileCodeText(const std::string& value)
{
    return IsInteger(value);
}

bool AnyText(const std::string& value)
{
    return !value.empty();
}

bool ZoomMode(const std::string& value)
{
    return value == "full" || value == "lbox" || value == "pan";
}

bool JobCount(const std::string& value)
{
    // 0 is allowed here and reaches StoreJobs as 0. Negative numbers and non-integers fail.
    const std::optional<int> count = ParseInteger(value);
    return count && *count >= 0;
}

bool TimeText(const std::string& value)
{
    return ParseTimeArgument(value).has_value();
}

bool PositiveTime(const std::string& value)
{
    // Text that does not parse becomes 0 and fails, just like "0" itself. So --length needs a time
    // strictly above zero.
    return ParseTimeArgument(value).value_or(0) > 0;
}

// "TOP,BOTTOM,LEFT,RIGHT": four even numbers of pixels, 0 or more (even, as the crop dialog makes them, so
// the colour planes of a subsampled picture are cut where its brightness is).
std::optional<CropMargins> CropText(const std::string& value)
{
    // The order is top, bottom, left, right. For example, "8,8,0,0" cuts 8 rows off the top and 8
    // off the bottom. Any odd, negative or missing item rejects the whole value. Whether the
    // margins fit a file's picture is not checked here.
    const std::vector<std::string> items = SplitList(value);
    if (items.size() != 4)
        return std::nullopt;
    int margins[4] = {};
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::optional<int> margin = ParseInteger(items[i]);
        if (!margin || *margin < 0 || *margin % 2 != 0)
            return std::nullopt;
        margins[i] = *margin;
    }
    CropMargins crop;
    crop.Top = margins[0];
    crop.Bottom = margins[1];
    crop.Left = margins[2];
    crop.Right = margins[3];
    return crop;
}

bool CropMarginsText(const std::string& value)
{
    return CropText(value).has_value();
}

// One instantiation per range constant, so the table can hold a plain function pointer for each
// numeric flag.
template <const EditRange& Range>
bool NumberIn(const std::string& value)
{
    return ParseNumberIn(value, Range).has_value();
}

bool Utf8Text(const std::string& value)
{
    return IsUtf8Text(value);
}

bool ColourText(const std::string& value)
{
    return ParseColourArgument(value).has_value();
}

bool BlurText(const std::string& value)
{
    return ParseBlurArgument(value).has_value();
}

bool PercentText(const std::string& value)
{
    return ParsePercentArgument(value).has_value();
}

std::optional<SubtitleRequest> SubtitleText(const std::string& value)
{
    SubtitleRequest request;
    if (value == "none")
        return request;
    if (value == "auto") {
        request.From = SubtitleRequest::Kind::Beside;
    } else if (const std::optional<int> stream = ParseInteger(value); stream && *stream >= 0) {
        request.From = SubtitleRequest::Kind::Stream;
        request.Stream = *stream;
    } else if (SubtitleFormatOfFile(value)) {
        request.From = SubtitleRequest::Kind::File;
        request.File = value;
    } else {
        return std::nullopt;
    }
    return request;
}

bool SubtitleChoiceText(const std::string& value)
{
    return SubtitleText(value).has_value();
}

bool CharsetName(const std::string& value)
{
    return IsKnownCharset(value);
}

// Read through once here, so that an image the run could not draw stops the command line instead of
// leaving every picture without it.
bool ReadableImage(const std::string& value)
{
    // An empty name is rejected before any read is tried.
    return !value.empty() && CanReadWatermarkImage(value);
}

// What the conversion flags gave, before the checks that need them all (or the edition) are made.
struct ConversionFlags
{
    // Start, Length and End stay separate until ApplyTrim combines them, because their conflicts
    // are only known once every flag is read.
    ConvertRequest Request;
    std::optional<std::string> ProfileCode; // checked once the edition is known
    std::optional<std::int64_t> Start;
    std::optional<std::int64_t> Length;
    std::optional<std::int64_t> End;
    // Names can repeat when a flag is given twice. Only --keep-subtitles enters without coming
    // from the table.
    std::vector<std::string> Given; // flag names, in the order given
};

struct ConversionFlag
{
    // Matched both alone (value in the next argument) and as "Name=value".
    const char* Name;
    // Completes the usage error "Name needs Wanted".
    const char* Wanted;
    bool (*Valid)(const std::string&);
    // Store runs only after Valid passed on the same text. That is why the Store functions
    // dereference their parse results without checking them.
    void (*Store)(ConversionFlags&, const std::string&); // given a valid value
    // Checked by LayerFlagAlone against the names given, so order on the line does not matter.
    const char* Needs = nullptr;                         // the flag whose layer this one describes
};

template <std::optional<std::string> ConvertRequest::*Choice>
void StoreChoice(ConversionFlags& flags, const std::string& value)
{
    // A later repetition of the same flag overwrites the earlier value.
    flags.Request.*Choice = value;
}

template <std::optional<std::int64_t> ConversionFlags::*Time>
void StoreTime(ConversionFlags& flags, const std::string& value)
{
    // Stores the parsed time. TimeText or PositiveTime has already accepted it.
    flags.*Time = ParseTimeArgument(value);
}

void StoreProfileCode(ConversionFlags& flags, const std::string& value)
{
    flags.ProfileCode = value;
}

void StoreCrop(ConversionFlags& flags, const std::string& value)
{
    // Parses the text again rather than keeping the result from CropMarginsText. This cannot fail,
    // because the same text just passed.
    flags.Request.Crop = *CropText(value);
}

void StoreJobs(ConversionFlags& flags, const std::string& value)
{
    flags.Request.Jobs = ParallelTasks(*ParseInteger(value));
}

void StoreText(ConversionFlags& flags, const std::string& value)
{
    flags.Request.Layers.Text.Text = value;
}

void StoreFont(ConversionFlags& flags, const std::string& value)
{
    flags.Request.Layers.Text.Font.Name = value;
}

void StoreFontSize(ConversionFlags& flags, const std::string& value)
{
    flags.Request.Layers.Text.Font.Size = *ParseNumberIn(value, kFontSizeRange);
}

void StoreColour(ConversionFlags& flags, const std::string& value)
{
    flags.Request.Layers.Text.Font.Color = *ParseColourArgument(value);
}

void StoreTextPosition(ConversionFlags& flags, const std::string& value)
{
    flags.Request.Layers.TextPosition = *ParsePercentArgument(value);
}

void StoreImage(ConversionFlags& flags, const std::string& value)
{
    flags.Request.Layers.Image.File = value;
}

void StoreImagePosition(ConversionFlags& flags, const std::string& value)
{
    flags.Request.Layers.ImagePosition = *ParsePercentArgument(value);
}

void StoreImageAlpha(ConversionFlags& flags, const std::string& value)
{
    flags.Request.Layers.Image.Alpha = *ParseNumberIn(value, kImageAlphaRange);
}

void StoreSubtitles(ConversionFlags& flags, const std::string& value)
{
    SubtitleRequest& request = flags.Request.Subtitles;
    // Only From, Stream and File are replaced. A --subtitle-charset or --keep-subtitles given
    // before --subtitles therefore survives.
    const SubtitleRequest chosen = *SubtitleText(value);
    request.From = chosen.From;
    request.Stream = chosen.Stream;
    // The jobs keep full paths, as the window's do.
    request.File = chosen.File.empty() ? std::string() : std::filesystem::absolute(chosen.File).string();
}

void StoreCharset(ConversionFlags& flags, const std::string& value)
{
    flags.Request.Subtitles.Charset = value;
}

void StoreBlur(ConversionFlags& flags, const std::string& value)
{
    // Repeatable: each --blur adds one more area, in the order given.
    flags.Request.Layers.Blurs.push_back(*ParseBlurArgument(value));
}

template <int PictureEffects::*Effect, const EditRange& Range>
void StoreEffect(ConversionFlags& flags, const std::string& value)
{
    flags.Request.Layers.Effects.*Effect = *ParseNumberIn(value, Range);
}

// FindConversionFlag returns the first entry whose name matches exactly or with "=", so no name
// here can shadow another.
const ConversionFlag kConversionFlags[] = {
    {"--profile", "a profile code", ProfileCodeText, StoreProfileCode},
    {"--output-dir", "a folder", AnyText, StoreChoice<&ConvertRequest::OutputDir>},
    {"--size", "WIDTHxHEIGHT in even numbers, or 'as source'", EvenSize,
     StoreChoice<&ConvertRequest::VideoSize>},
    {"--video-bitrate", "a whole number of kbit/s, or 'as source'", VideoRate,
     StoreChoice<&ConvertRequest::VideoBitRate>},
    {"--quality", "a word of the profile's Quality choices (high, medium, low) or a level from 0 to 63",
     QualityText, StoreChoice<&ConvertRequest::Quality>},
    {"--audio-bitrate", "a number of kbit/s, or 'as source'", AudioRate,
     StoreChoice<&ConvertRequest::AudioBitRate>},
    {"--target-size", "a size above 0: 25M, 700k, 1.5G or a number of megabytes", TargetSizeText,
     StoreChoice<&ConvertRequest::TargetSize>},
    {"--zoom", "full, lbox or pan", ZoomMode, StoreChoice<&ConvertRequest::Zoom>},
    {"--start", "a time: seconds (12.5) or [[hh:]mm:]ss[.mmm] (1:02:03.250)", TimeText,
     StoreTime<&ConversionFlags::Start>},
    {"--length", "a time above 0: seconds (12.5) or [[hh:]mm:]ss[.mmm] (1:02:03.250)", PositiveTime,
     StoreTime<&ConversionFlags::Length>},
    {"--end", "a time: seconds (12.5) or [[hh:]mm:]ss[.mmm] (1:02:03.250)", TimeText,
     StoreTime<&ConversionFlags::End>},
    {"--crop", "TOP,BOTTOM,LEFT,RIGHT in even numbers of source pixels", CropMarginsText, StoreCrop},
    {"--jobs", "a whole number of files at once, 0 for one per processor core", JobCount, StoreJobs},
    {"--text", "a text in UTF-8", Utf8Text, StoreText},
    {"--font", "a font name", AnyText, StoreFont, "--text"},
    {"--font-size", "a whole number of points from 7 to 70", NumberIn<kFontSizeRange>, StoreFontSize,
     "--text"},
    {"--color", "a colour #RRGGBB", ColourText, StoreColour, "--text"},
    {"--text-pos", "X,Y in whole percent of the picture's width and height, 0 to 100", PercentText,
     StoreTextPosition, "--text"},
    {"--image", "an image file that can be read", ReadableImage, StoreImage},
    {"--image-pos", "X,Y in whole percent of the picture's width and height, 0 to 100", PercentText,
     StoreImagePosition, "--image"},
    {"--image-opacity", "a whole number from 0 to 255", NumberIn<kImageAlphaRange>, StoreImageAlpha,
     "--image"},
    {"--subtitles", "auto, none, a subtitle stream number from 0, or a .srt, .ass, .ssa or .vtt file",
     SubtitleChoiceText, StoreSubtitles},
    {"--subtitle-charset", "a character encoding the system knows, such as CP1252 or UTF-16LE", CharsetName,
     StoreCharset, "--subtitles"},
    {"--blur",
     "X,Y,W,H in whole percent of the picture (corner 0 to 100, sides 1 to 100), then optionally pixelate, "
     "a strength from 2 to 64 and FROM-TO times",
     BlurText, StoreBlur},
    {"--brightness", "a whole number from 0 to 512", NumberIn<kBrightnessRange>,
     StoreEffect<&PictureEffects::Brightness, kBrightnessRange>},
    {"--contrast", "a whole number from -100 to 100", NumberIn<kContrastRange>,
     StoreEffect<&PictureEffects::Contrast, kContrastRange>},
    {"--saturation", "a whole number from 0 to 512", NumberIn<kSaturationRange>,
     StoreEffect<&PictureEffects::Saturation, kSaturationRange>},
    {"--exposure", "a whole number from -255 to 512", NumberIn<kExposureRange>,
     StoreEffect<&PictureEffects::Exposure, kExposureRange>},
};

const ConversionFlag* FindConversionFlag(const std::string& arg)
{
    for (const ConversionFlag& flag : kConversionFlags) {
        const std::string name = flag.Name;
        // "--image-pos" does not match "--image", and a bare prefix such as "--imagex" matches
        // nothing.
        if (arg == name || arg.rfind(name + "=", 0) == 0)
            return &flag;
    }
    return nullptr;
}

// The part of each file to convert, from --start and --length or --end; the reason when they do not go
// together.
std::optional<std::string> ApplyTrim(const ConversionFlags& flags, ConvertRequest& request)
{
    // Example: --start 10 --end 25 gives TrimStart 10 s and TrimLength 15 s. With neither --length
    // nor --end, TrimLength is 0, meaning the file's end. Without --start, the start is 0.
    if (flags.Length && flags.End)
        return "give --length or --end, not both";
    request.TrimStart = flags.Start.value_or(0);
    // An --end equal to --start is rejected as well, since it would leave nothing to convert.
    if (flags.End && *flags.End <= request.TrimStart)
        return "--end needs a time after --start";
    request.TrimLength = flags.Length ? *flags.Length : flags.End ? *flags.End - request.TrimStart : 0;
    return std::nullopt;
}

// A flag that describes a layer the command line does not draw, such as --font without --text.
std::optional<std::string> LayerFlagAlone(const ConversionFlags& flags)
{
    // Walks the flags in the order given, so the first offending one is the one reported.
    for (const std::string& name : flags.Given) {
        if (name == "--keep-subtitles") {
            if (flags.Request.Subtitles.From == SubtitleRequest::Kind::None)
                return name + " needs --subtitles";
            continue;
        }
        // Never null: apart from --keep-subtitles, which is handled above, every name in Given was
        // taken from the table.
        const ConversionFlag* flag = FindConversionFlag(name);
        if (flag->Needs &&
            std::find(flags.Given.begin(), flags.Given.end(), flag->Needs) == flags.Given.end())
            return name + " needs " + flag->Needs;
    }
    return std::nullopt;
}

// A blurred area with no pixel inside the picture, whatever its size.
std::optional<std::string> BlurOutside(const ConversionFlags& flags)
{
    // Stops at the first area that BlurOutsideText rejects.
    for (const BlurRequest& blur : flags.Request.Layers.Blurs) {
        if (std::optional<std::string> outside = BlurOutsideText(blur))
            return outside;
    }
    return std::nullopt;
}

// Where the engine's and the libraries' messages go: nowhere unless asked for.
struct MessageRequest
{
    // Both may be set; then every message goes to standard error and to the file.
    bool Verbose = false;
    std::optional<std::string> LogFile;
};

// Runs the verb with the messages shown and written as asked. The lines reach the writer on the main
// thread, which is the one writing `err` too.
int WithMessages(const MessageRequest& request, std::ostream& err, const std::function<int()>& verb)
{
    // Without either, no writer is made at all and the verb runs as is.
    if (!request.Verbose && !request.LogFile)
        return verb();
    // The writer is local, so it collects messages only while the verb runs.
    LogWriter writer;
    if (request.Verbose)
        writer.AddStream(err);
    if (request.LogFile) {
        // A log file that cannot be made is a usage error, and the verb does not run.
        if (const Result made = writer.AddFile(*request.LogFile); !made)
            return UsageError(err, "--log cannot write " + made.Error());
    }
    writer.Attach(false);
    return verb();
}

} // namespace

int RunConvertCommand(const std::vector<std::string>& args, const std::string& executableFolder,
                      std::ostream& out, std::ostream& err, const ConsoleOptions& console)
{
    // --edition may appear anywhere on the line, because everything that depends on the edition
    // happens after the loop.
    Edition edition = BuiltEdition();
    std::optional<std::string> verb;
    std::string code;
    std::vector<std::string> files;
    ConversionFlags flags;
    ConvertRequest& convert = flags.Request;
    MessageRequest messages;
    bool json = false;
    // Used after the loop to name a conversion flag given without any files.
    std::optional<std::string> conversionOption; // the first one given, for the message without files

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Takes the value from "--flag=value", or else consumes the next argument by advancing i.
        // It returns nothing when the flag is the last argument. "--flag=" gives an empty value.
        auto valueOf = [&](const std::string& flag) -> std::optional<std::string> {
            if (arg.rfind(flag + "=", 0) == 0)
                return arg.substr(flag.size() + 1);
            if (arg == flag && i + 1 < args.size())
                return args[++i];
            return std::nullopt;
        };
        auto isFlag = [&](const std::string& flag) {
            return arg == flag || arg.rfind(flag + "=", 0) == 0;
        };
        // Returns at once, even if the arguments after it are malformed.
        if (arg == "--help" || arg == "-h") {
            PrintUsage(out);
            return kExitOk;
        }
        if (isFlag("--edition")) {
            std::optional<std::string> name = valueOf("--edition");
            std::optional<Edition> chosen = name ? EditionFromName(*name) : std::nullopt;
            if (!chosen)
                return UsageError(err, "--edition needs general or zune");
            edition = *chosen;
            continue;
        }
        if (arg == "--json") {
            json = true;
            continue;
        }
        if (arg == "--verbose") {
            messages.Verbose = true;
            continue;
        }
        if (isFlag("--log")) {
            std::optional<std::string> file = valueOf("--log");
            if (!file || file->empty())
                return UsageError(err, "--log needs a file");
            messages.LogFile = file;
            continue;
        }
        // Takes no value and has no table entry. It still counts as a conversion flag and goes
        // into Given, so LayerFlagAlone can require --subtitles.
        if (arg == "--keep-subtitles") {
            convert.Subtitles.Keep = true;
            if (!conversionOption)
                conversionOption = arg;
            flags.Given.push_back(arg);
            continue;
        }
        if (const ConversionFlag* flag = FindConversionFlag(arg)) {
            std::optional<std::string> value = valueOf(flag->Name);
            // A missing value and an invalid one get the same message, naming what the flag wants.
            if (!value || !flag->Valid(*value))
                return UsageError(err, std::string(flag->Name) + " needs " + flag->Wanted);
            if (!conversionOption)
                conversionOption = flag->Name;
            flags.Given.push_back(flag->Name);
            flag->Store(flags, *value);
            continue;
        }
        // From here the argument is a verb. A second, different verb is rejected at the end of
        // this step.
        std::string thisVerb;
        if (arg == "--list-profiles") {
            thisVerb = arg;
        } else if (isFlag("--show-profile")) {
            std::optional<std::string> value = valueOf("--show-profile");
            if (!value)
                return UsageError(err, "--show-profile needs a profile code");
            thisVerb = "--show-profile";
            code = *value;
        } else if (arg == "--probe") {
            // Every argument after it is a file, whatever it looks like, but for a --json right after it.
            if (i + 1 < args.size() && args[i + 1] == "--json") {
                json = true;
                ++i;
            }
            files.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
            if (files.empty())
                return UsageError(err, "--probe needs at least one file");
            thisVerb = arg;
            // Ends the loop: --probe has taken every remaining argument as a file.
            i = args.size();
        } else if (arg == "--" || !arg.starts_with("-")) {
            // Files to convert; after "--" every argument is one.
            const std::size_t first = arg == "--" ? i + 1 : i;
            const std::size_t last = arg == "--" ? args.size() : first + 1;
            convert.Files.insert(convert.Files.end(), args.begin() + static_cast<std::ptrdiff_t>(first),
                                 args.begin() + static_cast<std::ptrdiff_t>(last));
            // The loop's own ++i then moves to the first argument not yet taken.
            i = last - 1;
            // More file arguments do not count as a second verb.
            if (verb && *verb == kConvertVerb)
                continue;
            thisVerb = kConvertVerb;
        } else {
            return UsageError(err, "unknown option '" + arg + "'");
        }
        if (verb)
            return UsageError(err, "give one verb only, not " + *verb + " and " + thisVerb);
        verb = thisVerb;
    }

    // Conversion flags beside another verb, or with no verb, are rejected, naming the first one
    // given.
    if (conversionOption && verb != kConvertVerb)
        return UsageError(err, *conversionOption + " needs files to convert");
    if (!verb) {
        PrintUsage(err);
        return kExitUsage;
    }
    // --list-profiles and --show-profile only write text, so --json is refused with them.
    if (json && *verb != "--probe" && *verb != kConvertVerb)
        return UsageError(err, "--json goes with files to convert or --probe, not " + *verb);
    // The profile files beside the edition's catalog and the user's own join the catalog first.
    if (*verb != "--probe") {
        // Problems loading the extra profile files are printed but do not stop the run. --probe
        // does not load them.
        for (const std::string& message :
             LoadProfileFiles(ProductInfo::ForEdition(edition, executableFolder)))
            err << kProgram << ": " << message << "\n";
    }
    if (*verb == "--list-profiles")
        return ListProfiles(edition, out);
    if (*verb == "--probe")
        return WithMessages(messages, err, [&] { return ProbeFiles(files, json, out, err); });
    if (*verb == kConvertVerb) {
        // Reached only when "--" was the last argument.
        if (convert.Files.empty())
            return UsageError(err, "-- needs files to convert");
        if (flags.ProfileCode) {
            std::optional<int> number = ParseInteger(*flags.ProfileCode);
            // The profile code is checked only here, against the edition in force after the whole
            // line has been read.
            if (!number || !FindProfile(edition, *number))
                return UsageError(err, "unknown profile code '" + *flags.ProfileCode + "' in the " +
                                           std::string(EditionName(edition)) + " edition");
            convert.ProfileCode = number;
        }
        // Constant quality and a video bit rate exclude each other.
        if (convert.Quality && convert.VideoBitRate)
            return UsageError(err, "give --quality or --video-bitrate, not both");
        if (const std::optional<std::string> mismatch = ApplyTrim(flags, convert))
            return UsageError(err, *mismatch);
        if (const std::optional<std::string> alone = LayerFlagAlone(flags))
            return UsageError(err, *alone);
        if (const std::optional<std::string> outside = BlurOutside(flags))
            return UsageError(err, *outside);
        // With --json, the live progress display is turned off and JSON output is turned on for
        // the conversion.
        ConsoleOptions shown = console;
        if (json) {
            shown.Json = true;
            shown.LiveProgress = false;
        }
        return WithMessages(
            messages, err, [&] { return ConvertFiles(convert, edition, executableFolder, out, err, shown); });
    }
    // The only verb left at this point is --show-profile.
    return ShowProfile(edition, code, executableFolder, out, err);
}

} // namespace varno
