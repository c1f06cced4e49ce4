// Subtitles on the command line: the values it refuses, files that fail their job's set-up with the
// file's name and line, and subtitles burned into the lower part of the pictures exactly while their cues
// last, compared picture by picture with a plain conversion of the same source.
#include "app/convert_cli.h"
#include "converter_run.h"
#include "fixtures/decoded_video.h"
#include "fixtures/media_fixtures.h"
#include "fixtures/media_info.h"
#include "fixtures/media_writer.h"
#include "fixtures/subtitled_clip.h"
#include "profiles/ini_file.h"
#include "profiles/settings_keys.h"
#include "support/scoped_environment_variable.h"
#include "support/temp_folder.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace varno::test {
namespace {

namespace fs = std::filesystem;

// Number of the format section that the constructor rewrites in the format file; the settings
// file's FormatCode points at it.
constexpr int kProfile = 1;
constexpr int kWidth = 320;
constexpr int kHeight = 240;
// One cue, from 0.6 s to 1.2 s of a 2 s clip.
constexpr std::int64_t kCueStart = 600'000;
// Cue times are in microseconds, the unit that TimedPicture::Time is compared against below, so
// 600'000 is 0.6 s.
constexpr std::int64_t kCueEnd = 1'200'000;
// Pictures this close to a cue's start or end may fall either way.
constexpr std::int64_t kEdge = 50'000;

// Builds UTF-16LE bytes with a leading FF FE byte order mark. Each input char becomes one 16-bit
// unit followed by a zero high byte, so the input must be ASCII only; a byte of 0x80 or above
// would not be encoded.
std::string Utf16Le(std::string_view ascii)
{
    std::string bytes = "\xFF\xFE";
    for (char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

// The same cue as a UTF-8 file: the last word carries a two-byte sequence.
const std::string kCue = "1\n00:00:00,600 --> 00:00:01,200\nSubtitles W\xC3\x96RK\n";
// The same cue with that character as one single byte, which decodes correctly only when the
// converter is told or guesses CP1252.
const std::string kLegacyCue = "1\n00:00:00,600 --> 00:00:01,200\nSubtitles W\xD6RK\n"; // CP1252
// The script sets its own play resolution and a style with Alignment 2, which is bottom-centre in
// ASS numbering. The text should therefore still land in the lower third that
// ExpectBurnedWhileTheCueLasts checks, though the style's font differs from the [Subtitles]
// settings.
const std::string kAssScript = "[Script Info]\nScriptType: v4.00+\nPlayResX: 384\nPlayResY: 288\n\n"
                               "[V4+ Styles]\nFormat: Name, Fontname, Fontsize, PrimaryColour, Bold, "
                               "Alignment, MarginV\nStyle: Loud,DejaVu Serif,30,&H0000FFFF,1,2,12\n\n"
                               "[Events]\nFormat: Layer, Start, End, Style, Text\n"
                               "Dialogue: 0,0:00:00.60,0:00:01.20,Loud,Styled text\n";

// Lossless pictures at the source's size without sound, so that two runs compare picture by picture.
class ConvertSubtitlesTest : public ::testing::Test
{
protected:
    // The format file must be copied before IniFile opens it. The settings then select profile
    // kProfile with a lossless huffyuv encoder, the source's size and rate, and no audio encoder.
    // That keeps a burned and a plain run comparable sample by sample.
    ConvertSubtitlesTest()
    {
        fs::copy_file(DataFile("varnozuneformat.ini"), folder.File("varnozuneformat.ini"));
        const IniFile format(folder.File("varnozuneformat.ini"), false);
        const std::string section = settings::FormatSection(kProfile);
        format.WriteString(section, "Format", "avi");
        format.WriteString(section, "FileExt", "avi");
        WriteTextFile(folder.File("varnozunevideoconverter.ini"),
                      "[settings]\nOutPutDir=" + outputFolder + "\nFormatCode=" + std::to_string(kProfile) +
                          "\n[" + section +
                          "]\nparaVideoEncoder=huffyuv\nparaVideoSize=as source\nparaVideoBitRate=as source\n"
                          "paraFrameRate=as source\nparaAudioEncoder=\nparaZoom=full\n"
                          "[Subtitles]\nFontName=DejaVu Sans\nFontSize=24\nOutline=2\n");
    }

    // Writes a 2 s, 320 x 240, video-only clip only when no file of that name exists yet, so a
    // second call with the same name returns the existing file unchanged.
    std::string Clip(const std::string& name)
    {
        const std::string path = folder.File(name);
        if (!fs::exists(path)) {
            MediaFileRecipe recipe;
            recipe.Video = VideoTrack{};
            recipe.Video->Width = kWidth;
            recipe.Video->Height = kHeight;
            recipe.Video->Seconds = 2.0;
            recipe.Video->BitRate = 4'000'000;
            WriteMediaFile(path, recipe);
        }
        return path;
    }

    // Every run in a test uses the same folder and its two ini files, so a settings change made by
    // one case holds for all later runs of that test.
    CommandRun Run(std::vector<std::string> args) { return RunZuneConverter(std::move(args), folder.Path()); }

    // The path a run with the default settings writes: for example /t/clip.mp4 gives
    // <outputFolder>/clip_(new).avi. It holds only while the profile writes avi, and only for runs
    // without --output-dir.
    std::string Output(const std::string& source) const
    {
        return outputFolder + "/" + fs::path(source).stem().string() + "_(new).avi";
    }

    TempFolder folder;
    // Initialised from `folder`, which works only because `folder` is declared first and so is
    // constructed first.
    std::string outputFolder = folder.File("out");
};

// Luma samples that differ by more than the rounding of a colour round trip, above and below two thirds
// of the picture's height.
struct Changed
{
    // Count of changed luma samples in rows above two thirds of the height; for 240 rows that is
    // rows 0 to 159.
    int Upper = 0;
    // Count of changed luma samples in rows 160 to 239 of a 240-row picture.
    int Lower = 0;
};

// Walks plane 0 only, using each frame's own linesize because rows may be padded past the width.
// Both frames are assumed to share one size and 8-bit luma, so only burned's width and height are
// used.
Changed ChangedSamples(const AVFrame& burned, const AVFrame& plain)
{
    Changed changed;
    for (int y = 0; y < burned.height; ++y) {
        for (int x = 0; x < burned.width; ++x) {
            const int a = burned.data[0][y * burned.linesize[0] + x];
            const int b = plain.data[0][y * plain.linesize[0] + x];
            // A difference of 2 or less counts as unchanged, so colour conversion rounding between
            // two runs is not mistaken for text.
            if (std::abs(a - b) > 2)
                (y < burned.height * 2 / 3 ? changed.Upper : changed.Lower) += 1;
        }
    }
    return changed;
}

// Every picture of `burned` against the plain conversion: text in the lower part while the cue lasts
// (shifted by `cueShift`), nothing changed anywhere else.
void ExpectBurnedWhileTheCueLasts(const std::string& burned, const std::string& plain, std::int64_t cueShift,
                                  const std::string& label)
{
    const std::vector<TimedPicture> withText = DecodeTimedVideoFile(burned);
    const std::vector<TimedPicture> without = DecodeTimedVideoFile(plain);
    // Equal counts let index i pair pictures of the same time from both files; the emptiness check
    // stops the test from passing with nothing compared.
    ASSERT_EQ(withText.size(), without.size()) << label;
    ASSERT_FALSE(withText.empty()) << label;
    int shown = 0;
    for (std::size_t i = 0; i < withText.size(); ++i) {
        const std::int64_t time = withText[i].Time;
        const Changed changed = ChangedSamples(*withText[i].Picture, *without[i].Picture);
        // The cue moves earlier by the trim: with cueShift 400'000 it runs from 200'000 to 800'000
        // in the output's times.
        const std::int64_t start = kCueStart - cueShift;
        const std::int64_t end = kCueEnd - cueShift;
        // Checked at every picture, edges included, because text must never reach the upper two
        // thirds.
        EXPECT_EQ(changed.Upper, 0) << label << " at " << time;
        // With kEdge 50'000 and no shift, pictures strictly between 650'000 and 1'150'000 must
        // show text. Pictures within 50 ms of either end are left unchecked for the lower part.
        if (time > start + kEdge && time < end - kEdge) {
            EXPECT_GT(changed.Lower, 200) << label << " at " << time;
            ++shown;
        } else if (time < start - kEdge || time > end + kEdge) {
            EXPECT_EQ(changed.Lower, 0) << label << " at " << time;
        }
    }
    // More than 5 pictures must have fallen inside the checked window; without this, a misplaced
    // window would pass vacuously.
    EXPECT_GT(shown, 5) << label;
}

// Each bad value must exit with status 2 and a message prefixed with the program name and ending
// in the help hint. No case may get as far as creating the output folder.
TEST_F(ConvertSubtitlesTest, ValuesItCannotUseAreRefusedBeforeAnythingConverts)
{
    const std::string clip = Clip("clip.mp4");
    // Covers an unsupported file extension, a negative stream number, an unknown charset, and
    // flags used without --subtitles. The last case has no input file at all.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--subtitles", "notes.txt", clip},
         "--subtitles needs auto, none, a subtitle stream number from 0, or a .srt, .ass, .ssa or .vtt file"},
        {{"--subtitles", "-1", clip},
         "--subtitles needs auto, none, a subtitle stream number from 0, or a .srt, .ass, .ssa or .vtt file"},
        {{"--subtitles", "auto", "--subtitle-charset", "NO-SUCH-CHARSET", clip},
         "--subtitle-charset needs a character encoding the system knows, such as CP1252 or UTF-16LE"},
        {{"--subtitle-charset", "CP1251", clip}, "--subtitle-charset needs --subtitles"},
        {{"--keep-subtitles", clip}, "--keep-subtitles needs --subtitles"},
        {{"--subtitles", "none", "--keep-subtitles", clip}, "--keep-subtitles needs --subtitles"},
        {{"--subtitles", "auto"}, "--subtitles needs files to convert"},
    };
    for (const auto& [args, message] : cases) {
        const CommandRun run = Run(args);
        EXPECT_EQ(run.status, 2) << message;
        EXPECT_EQ(run.err, "varno-convert: " + message + " (see varno-convert --help)\n");
    }
    // Checked once, after all cases, since no run may create the output folder.
    EXPECT_FALSE(fs::exists(outputFolder)) << "nothing was converted";
    // Each flag must appear at the start of a help line with a two-space indent followed by its
    // argument name.
    const std::string help = Run({"--help"}).out;
    for (const char* flag :
         {"\n  --subtitles WHICH ", "\n  --subtitle-charset NAME ", "\n  --keep-subtitles "})
        EXPECT_NE(help.find(flag), std::string::npos) << flag;
}

// Each broken file must fail with status 1 and leave no output. The error must name the file, plus
// the line wherever one applies.
TEST_F(ConvertSubtitlesTest, ABadFileFailsItsJobWithTheFilesNameAndLine)
{
    LoadMediaLibraries();
    const std::string clip = Clip("clip.mp4");
    // "late.srt" starts its only cue at 5 s, after the end of the 2 s clip.
    const std::pair<std::string, std::string> cases[] = {
        {"empty.srt", ""},
        {"binary.srt", std::string("\x00\x01\x02\x03\xFF", 5)},
        {"cut.srt", kCue + "\n2\n00:00:01,500 --> 00:00:0"},
        {"backwards.srt", "1\n00:00:01,600 --> 00:00:01,200\nBack\n"},
        {"late.srt", "1\n00:00:05,000 --> 00:00:06,000\nLate\n"},
    };
    // Matched to `cases` by index, so both arrays must keep the same order.
    const std::string expected[] = {
        "empty.srt: the file is empty",
        "binary.srt: not a text file",
        "cut.srt, line 6: the file ends in the middle of a cue",
        "backwards.srt, line 2: the cue ends before it starts",
        "late.srt, line 2: the cue starts at 00:00:05.000, after the end of the video (00:00:02.000)",
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        WriteTextFile(folder.File(cases[i].first), cases[i].second);
        const CommandRun run = Run({"--subtitles", folder.File(cases[i].first), clip});
        EXPECT_EQ(run.status, 1) << cases[i].first;
        // A substring search, since the error output may carry more than this one message.
        EXPECT_NE(run.err.find(expected[i]), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(Output(clip))) << cases[i].first;
    }
}

struct BurnCase
{
    const char* Label;
    const char* SubtitleFile; // written beside the clip
    std::string Bytes;
    // Flags go before the clip. "FILE" is replaced by the subtitle file's full path in the test
    // folder.
    std::vector<std::string> Flags; // before the clip; "FILE" stands for the subtitle file
    // Trim start in microseconds. A non-zero value also selects the trimmed plain conversion as
    // the baseline.
    std::int64_t CueShift = 0;      // the trim start
    // Value of LC_ALL for the run. Only the case that gives a legacy file without
    // --subtitle-charset sets a locale other than the default.
    const char* Locale = "en_US.UTF-8";
};

TEST_F(ConvertSubtitlesTest, BurnedTextShowsInTheLowerPartWhileItsCueLasts)
{
    LoadMediaLibraries();
    const std::string plainClip = Clip("plain.mp4");
    // Baseline runs without subtitles: one whole, and one trimmed at 0.4 s into its own folder.
    // They give the pictures each burned run is compared with.
    ASSERT_EQ(Run({plainClip}).status, 0);
    const std::string plain = Output(plainClip);
    ASSERT_EQ(Run({"--start", "0.4", "--output-dir", folder.File("trimmed"), plainClip}).status, 0);
    // Built by hand because Output() assumes the default output folder.
    const std::string plainTrimmed = folder.File("trimmed") + "/plain_(new).avi";

    const BurnCase cases[] = {
        {"utf-8", "utf8.srt", kCue, {"--subtitles", "FILE"}},
        {"utf-16",
         "utf16.srt",
         Utf16Le("1\n00:00:00,600 --> 00:00:01,200\nWide text\n"),
         {"--subtitles", "FILE"}},
        {"named legacy", "named.srt", kLegacyCue, {"--subtitles", "FILE", "--subtitle-charset", "CP1252"}},
        {"locale's legacy", "locale.srt", kLegacyCue, {"--subtitles", "FILE"}, 0, "de_DE.UTF-8"},
        {"ass styles", "styled.ass", kAssScript, {"--subtitles", "FILE"}},
        {"beside by name", "film.en.srt", kCue, {"--subtitles", "auto"}},
        {"trimmed", "trimmed.srt", kCue, {"--start", "0.4", "--subtitles", "FILE"}, 400'000},
        {"awkward name", "it's: a, [b]; c\\d=e.srt", kCue, {"--subtitles", "FILE"}},
    };
    for (const BurnCase& c : cases) {
        // The "auto" case needs a clip whose stem the subtitle file's name begins with, so it uses
        // film.mp4. Every other case names its clip after its label, for example utf-8.mp4.
        const std::string clip = c.SubtitleFile == std::string("film.en.srt")
                                     ? Clip("film.mp4")
                                     : Clip(std::string(c.Label) + ".mp4");
        // The other clips are overwritten with a copy of plainClip so their source is byte for
        // byte the baseline's. film.mp4 keeps the file Clip wrote from the same recipe.
        if (clip != folder.File("film.mp4"))
            fs::copy_file(plainClip, clip, fs::copy_options::overwrite_existing);
        WriteTextFile(folder.File(c.SubtitleFile), c.Bytes);
        std::vector<std::string> args;
        for (const std::string& flag : c.Flags)
            args.push_back(flag == "FILE" ? folder.File(c.SubtitleFile) : flag);
        args.push_back(clip);
        // Set on every iteration, so each case runs under its own Locale, en_US.UTF-8 unless the
        // case names another.
        const ScopedEnvironmentVariable locale("LC_ALL", std::string(c.Locale));
        const CommandRun run = Run(args);
        ASSERT_EQ(run.status, 0) << c.Label << ": " << run.err;
        // The "trimmed" case, with shift 400'000, is compared against the trimmed baseline; all
        // others use the whole one.
        ExpectBurnedWhileTheCueLasts(Output(clip), c.CueShift > 0 ? plainTrimmed : plain, c.CueShift,
                                     c.Label);
    }
}

// A subtitle stream of the source carries the file's own times, which here begin 1 s late; its cue is
// burned in at the same pictures as the same cue in a file.
TEST_F(ConvertSubtitlesTest, ATextStreamOfTheSourceIsBurnedInAtItsTimes)
{
    LoadMediaLibraries();
    TextSubtitledClip recipe;
    recipe.Width = kWidth;
    recipe.Height = kHeight;
    // Cue times here are in seconds: 0.6 s to 1.2 s, the same span as kCue.
    recipe.Cues = {{0.6, 1.2, "Stream text"}};
    const std::string clip = folder.File("late.mkv");
    WriteTextSubtitledClip(clip, recipe);
    // The clip is converted twice: whole, and with 0.4 s cut from the start. Each pass gets its
    // own plain and burned folders so outputs never overwrite each other.
    for (const auto& [trim, label] :
         {std::pair<std::int64_t, const char*>{0, "whole"}, {400'000, "trimmed"}}) {
        const std::string plainFolder = folder.File(std::string("plain-") + label);
        const std::string burnedFolder = folder.File(std::string("burned-") + label);
        // std::to_string gives six decimals: 400'000 becomes "0.400000" and 0 becomes "0.000000".
        const std::string start = std::to_string(static_cast<double>(trim) / 1e6);
        ASSERT_EQ(Run({"--start", start, "--output-dir", plainFolder, clip}).status, 0);
        const CommandRun run =
            Run({"--start", start, "--subtitles", "0", "--output-dir", burnedFolder, clip});
        ASSERT_EQ(run.status, 0) << run.err;
        // The expected times are those of kCue, shifted by the trim, so the stream's own late
        // start must not move the text.
        ExpectBurnedWhileTheCueLasts(burnedFolder + "/late_(new).avi", plainFolder + "/late_(new).avi", trim,
                                     label);
    }
    // The clip has a single subtitle stream, numbered 0, so asking for 1 must fail the job with
    // the valid range.
    const CommandRun missing = Run({"--subtitles", "1", clip});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("late.mkv: has no subtitle stream 1 (its subtitle streams are 0 to 0)"),
              std::string::npos)
        << missing.err;
}

// Kept, a text stream of the source or a subtitle file becomes timed text in MP4 and SubRip in Matroska, its
// cue moved by the trim and its text in UTF-8, also from a file in a legacy encoding.
TEST_F(ConvertSubtitlesTest, KeptTextIsReadBackFromTheOutput)
{
    LoadMediaLibraries();
    TextSubtitledClip recipe;
    recipe.Width = kWidth;
    recipe.Height = kHeight;
    recipe.Cues = {{0.6, 1.2, "Kept text"}};
    const std::string clip = folder.File("kept.mkv");
    WriteTextSubtitledClip(clip, recipe);
    WriteTextFile(folder.File("kept.srt"), kCue);
    WriteTextFile(folder.File("legacy.srt"), kLegacyCue);
    // The format section is rewritten per case in the loop below. The settings switch to mpeg4
    // video for every case that follows.
    const IniFile format(folder.File("varnozuneformat.ini"), false);
    const std::string section = settings::FormatSection(kProfile);
    const IniFile settings(folder.File("varnozunevideoconverter.ini"), false);
    settings.WriteString(section, "paraVideoEncoder", "mpeg4");
    struct KeepCase
    {
        const char* Label;
        std::string Subtitles;
        const char* Extension;
        const char* TextFormat; // of the output's text track
        const char* Text;
    };
    // The expected text in UTF-8; the legacy cases must read back these same bytes.
    const char* const worked = "Subtitles W\xC3\x96RK";
    const KeepCase cases[] = {
        {"stream-mp4", "0", "mp4", "Timed Text", "Kept text"},
        {"stream-mkv", "0", "mkv", "UTF-8", "Kept text"},
        {"file-mp4", folder.File("kept.srt"), "mp4", "Timed Text", worked},
        {"file-mkv", folder.File("kept.srt"), "mkv", "UTF-8", worked},
        {"legacy-mp4", folder.File("legacy.srt"), "mp4", "Timed Text", worked},
        {"legacy-mkv", folder.File("legacy.srt"), "mkv", "UTF-8", worked},
    };
    for (const KeepCase& c : cases) {
        // Format and FileExt are set together so the output is named kept_(new).mp4 or
        // kept_(new).mkv, as built below.
        format.WriteString(section, "Format", c.Extension);
        format.WriteString(section, "FileExt", c.Extension);
        const std::string out = folder.File(c.Label);
        const CommandRun run = Run(
            {"--start", "0.4", "--subtitles", c.Subtitles, "--keep-subtitles", "--output-dir", out, clip});
        ASSERT_EQ(run.status, 0) << c.Label << ": " << run.err;
        const std::string output = out + "/kept_(new)." + c.Extension;
        // Looks up the output's text track, whose format and duration are checked below.
        TrackInfo text = Track(output, "Text");
        EXPECT_EQ(text["Format"], c.TextFormat) << c.Label;
        // A substring search in the track's packets, so the text only has to be present, in UTF-8.
        EXPECT_NE(SubtitlePacketBytes(output).find(c.Text), std::string::npos) << c.Label;
        // The cue from 0.6 s to 1.2 s, 0.4 s trimmed off: it ends at 0.8 s of the output.
        EXPECT_NEAR(std::stod(text["Duration"].empty() ? "0" : text["Duration"]), 0.8, 0.05) << c.Label;
    }
}

// The DVD-style clip's cues are a box over the middle of its 176 x 144 picture; converted to twice that
// size the box is drawn twice as large, only while its cue lasts.
TEST_F(ConvertSubtitlesTest, BitmapSubtitlesAreScaledWithThePictureAndShownAtTheirTimes)
{
    LoadMediaLibraries();
    const std::string clip = folder.File("dvd.mkv");
    SubtitledClip recipe;
    recipe.Seconds = 2.0;
    recipe.CueSpacing = 1.0; // cues from 0 s to 0.5 s and from 1 s to 1.5 s
    recipe.CueDuration = 0.5;
    WriteSubtitledClip(clip, recipe);
    const int left = 96, top = 96, right = 256, bottom = 192; // the 80 x 48 box at (48, 48), doubled
    // Trims of 0 and 0.8 s. The second cuts 0.8 s off the first cue's end and shifts the second
    // cue to 0.2 s of the output.
    const std::pair<std::int64_t, const char*> cases[] = {{0, "whole"}, {800'000, "trimmed"}};
    for (const auto& [trim, label] : cases) {
        const std::string plainFolder = folder.File(std::string("plain-") + label);
        const std::string burnedFolder = folder.File(std::string("burned-") + label);
        const std::string start = std::to_string(static_cast<double>(trim) / 1e6);
        // Both runs are scaled to 352 x 288, twice the source in each direction, so the box is
        // compared at its doubled size.
        ASSERT_EQ(Run({"--size", "352x288", "--start", start, "--output-dir", plainFolder, clip}).status, 0);
        const CommandRun run = Run(
            {"--size", "352x288", "--start", start, "--subtitles", "0", "--output-dir", burnedFolder, clip});
        ASSERT_EQ(run.status, 0) << run.err;
        const std::vector<TimedPicture> burned = DecodeTimedVideoFile(burnedFolder + "/dvd_(new).avi");
        const std::vector<TimedPicture> plain = DecodeTimedVideoFile(plainFolder + "/dvd_(new).avi");
        ASSERT_EQ(burned.size(), plain.size());
        int shown = 0;
        for (std::size_t i = 0; i < burned.size(); ++i) {
            // Maps back to source times: with trim 800'000, an output picture at 200'000 becomes
            // 1'000'000, the start of the second cue.
            const std::int64_t time = burned[i].Time + trim; // in the source's times
            const AVFrame& a = *burned[i].Picture;
            const AVFrame& b = *plain[i].Picture;
            int inside = 0, outside = 0;
            for (int y = 0; y < a.height; ++y) {
                for (int x = 0; x < a.width; ++x) {
                    // Same luma threshold as ChangedSamples: a difference of 2 or less is treated
                    // as rounding.
                    if (std::abs(a.data[0][y * a.linesize[0] + x] - b.data[0][y * b.linesize[0] + x]) <= 2)
                        continue;
                    // The scaler spreads the box's edges over a few pixels.
                    const bool inBox = x >= left - 6 && x < right + 6 && y >= top - 6 && y < bottom + 6;
                    (inBox ? inside : outside) += 1;
                }
            }
            // Checked at every picture, edges included, since nothing may change outside the
            // widened box.
            EXPECT_EQ(outside, 0) << label << " at " << time;
            // The two cue spans in source microseconds, from the recipe's 0.5 s duration and 1 s
            // spacing.
            const bool cue = (time >= 0 && time < 500'000) || (time >= 1'000'000 && time < 1'500'000);
            // Skips pictures within 50 ms of any multiple of 0.5 s, which includes every cue
            // boundary. For example, 1'480'000 leaves 480'000, minus 500'000 gives 20'000 in
            // magnitude, so it is skipped; 520'000 leaves 20'000, so it is skipped too.
            const bool edge = std::abs(time % 500'000) < kEdge || std::abs(time % 500'000 - 500'000) < kEdge;
            if (edge)
                continue;
            if (cue) {
                // At least 80 % of the doubled box must change: 160 x 96 = 15360 samples, so more
                // than 12288.
                EXPECT_GT(inside, (right - left) * (bottom - top) * 8 / 10) << label << " at " << time;
                ++shown;
            } else {
                EXPECT_EQ(inside, 0) << label << " at " << time;
            }
        }
        // More than 5 checked cue pictures per pass, so each pass must actually see the box.
        EXPECT_GT(shown, 5) << label;
    }
}

} // namespace
} // namespace varno::test
