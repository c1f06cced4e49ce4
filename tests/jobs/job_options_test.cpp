// The option builder on its own: stored choices and a job record in, engine options out.
#include "devices/recording_prompter.h"
#include "jobs/job_options.h"
#include "jobs/zoom_modes.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace varno {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// One row of the table: what the builder is given and which output fields it must produce. Fields
// that Want does not name are not checked.
struct Case
{
    const char* Name;
    Pairs Stored; // the profile's stored choices, by key
    std::string Format;
    SourceVideo Source;
    std::string Zoom;
    // Source-pixel margins, which the test body copies field by field into the record's
    // Edits.Crop.
    CropBands Crop;
    // The reply to the size question; it goes unused when the row expects no question.
    PromptAnswer Answer;
    Pairs Want; // option fields, by name, as text
    // How many prompts the builder must raise. Each one is checked for the same text, title,
    // buttons and icon.
    int Questions;
};

// Lets gtest print a failing case by its name rather than as raw bytes.
void PrintTo(const Case& c, std::ostream* stream)
{
    *stream << c.Name;
}

StoredChoices Choices(const Pairs& stored)
{
    StoredChoices choices;
    const std::map<std::string, std::optional<std::string>*> keys = {
        {"paraVideoSize", &choices.VideoSize},       {"paraVideoBitRate", &choices.VideoBitRate},
        {"paraFrameRate", &choices.FrameRate},       {"paraVideoEncoder", &choices.VideoEncoder},
        {"paraSampleRate", &choices.SampleRate},     {"paraAudioBitRate", &choices.AudioBitRate},
        {"paraChannel", &choices.Channel},           {"paraVolume", &choices.Volume},
        {"paraAudioEncoder", &choices.AudioEncoder},
    };
    for (const auto& [key, value] : stored)
        *keys.at(key) = value;
    return choices;
}

// A video profile's usual choices, with the case's own over them.
Pairs Video(Pairs stored)
{
    // The usual choices go in front, so the case's own pairs are assigned after them and override
    // them. Video({{"paraVideoEncoder", "libx264"}}) first sets mpeg4 and then libx264.
    stored.insert(
        stored.begin(),
        {{"paraVideoEncoder", "mpeg4"}, {"paraVideoSize", "320x240"}, {"paraAudioEncoder", "libfaac"}});
    return stored;
}

// Renders booleans as the rows spell them.
std::string Text(bool value)
{
    return value ? "true" : "false";
}

using Field = std::function<std::string(const OutputOptions&, const InputOptions&)>;

// Maps each field name used in the rows to a reader that renders that field as text; the map is
// built once, on the first call. Numbers go through std::to_string, so an unset value reads "-1".
// A name absent from this map makes Fields().at throw.
const std::map<std::string, Field>& Fields()
{
    static const std::map<std::string, Field> fields = {
        {"input ExtOptions",
         [](auto&, auto& in) {
             // The only reader of the input side. Audio-only rows expect "vn=1" here, so the
             // engine reads no pictures.
             return in.ExtOptions;
         }},
        {"DisableVideo",
         [](auto& out, auto&) {
             return Text(out.DisableVideo);
         }},
        {"DisableAudio",
         [](auto& out, auto&) {
             return Text(out.DisableAudio);
         }},
        {"DisableSubtitle",
         [](auto& out, auto&) {
             return Text(out.DisableSubtitle);
         }},
        {"VideoCodec",
         [](auto& out, auto&) {
             return out.VideoCodec;
         }},
        {"VideoPreset",
         [](auto& out, auto&) {
             return out.VideoPreset;
         }},
        {"FileFormat",
         [](auto& out, auto&) {
             return out.FileFormat;
         }},
        {"Target",
         [](auto& out, auto&) {
             // Target and TVStandard are compared as numbers: the DVD rows expect target 3, the
             // VCD row 1 and the SVCD row 2.
             return std::to_string(out.Target);
         }},
        {"TVStandard",
         [](auto& out, auto&) {
             return std::to_string(out.TVStandard);
         }},
        {"VideoBitrate",
         [](auto& out, auto&) {
             // Kilobit choices are multiplied by 1000, so 768 gives 768000. "As source" takes the
             // source's rate, and quality choices give -1.
             return std::to_string(out.VideoBitrate);
         }},
        {"FrameRate",
         [](auto& out, auto&) {
             return out.FrameRate;
         }},
        {"FrameSize",
         [](auto& out, auto&) {
             // Empty for sound-only output, stream copying and a cropped letterbox whose size goes
             // into the filter chain. An as-source 85x33 rounds down to 84x32, and an AV1 size of
             // 84x32 doubles to 168x64 to reach 64 lines.
             return out.FrameSize;
         }},
        {"AspectRatio",
         [](auto& out, auto&) {
             return out.AspectRatio;
         }},
        {"VideoFilters",
         [](auto& out, auto&) {
             // Holds pad alone for a letterbox, or crop, scale and pad when margins are cut before
             // scaling.
             return out.VideoFilters;
         }},
        {"CropTop",
         [](auto& out, auto&) {
             // Stays -1 when the source has no pictures; otherwise it holds the margin or 0.
             return std::to_string(out.CropTop);
         }},
        {"CropBottom",
         [](auto& out, auto&) {
             return std::to_string(out.CropBottom);
         }},
        {"CropLeft",
         [](auto& out, auto&) {
             return std::to_string(out.CropLeft);
         }},
        {"CropRight",
         [](auto& out, auto&) {
             return std::to_string(out.CropRight);
         }},
        {"AudioCodec",
         [](auto& out, auto&) {
             return out.AudioCodec;
         }},
        {"AudioChannels",
         [](auto& out, auto&) {
             return std::to_string(out.AudioChannels);
         }},
        {"AudioSampleRate",
         [](auto& out, auto&) {
             return std::to_string(out.AudioSampleRate);
         }},
        {"AudioBitrate",
         [](auto& out, auto&) {
             // Sound choices in kilobits also scale by 1000, so 96 gives 96000 and 7.95 gives
             // 7950.
             return std::to_string(out.AudioBitrate);
         }},
        {"AudioVolume",
         [](auto& out, auto&) {
             // -1 leaves the volume untouched: a stored 256 and a missing choice both give it,
             // while 128 is passed on.
             return std::to_string(out.AudioVolume);
         }},
        {"ExtOptions",
         [](auto& out, auto&) {
             // Several engine settings in one string, separated by newlines, as in "vb=0\ncrf=18".
             return out.ExtOptions;
         }},
        {"VideoTag",
         [](auto& out, auto&) {
             return out.VideoTag;
         }},
    };
    return fields;
}

class BuildJobOptionsCase : public ::testing::TestWithParam<Case>
{
};

TEST_P(BuildJobOptionsCase, GivesTheEngineOptions)
{
    const Case& c = GetParam();
    // Only Format and the stored choices are set on the profile; the record carries the zoom and
    // crop.
    JobProfile profile;
    profile.Format = c.Format;
    profile.Choices = Choices(c.Stored);
    JobRecord record;
    record.Zoom = c.Zoom;
    record.Edits.Crop.Top = c.Crop.Top;
    record.Edits.Crop.Left = c.Crop.Left;
    record.Edits.Crop.Bottom = c.Crop.Bottom;
    record.Edits.Crop.Right = c.Crop.Right;
    RecordingPrompter prompter;
    // One answer is queued, enough for the one question at most that any row expects.
    prompter.answers = {c.Answer};
    OutputOptions output;
    InputOptions input;
    // Fills output and input in place.
    BuildJobOptions(record, profile, c.Source, prompter, output, input);

    for (const auto& [field, value] : c.Want)
        EXPECT_EQ(Fields().at(field)(output, input), value) << field;
    // The count is checked before the texts, so a row that asks too often stops here.
    ASSERT_EQ(static_cast<int>(prompter.prompts.size()), c.Questions);
    for (const Prompt& prompt : prompter.prompts) {
        EXPECT_EQ(prompt.Text, "Error output Video Size.Use the default size 320x240?");
        EXPECT_EQ(prompt.Title, "Warning");
        EXPECT_EQ(prompt.Buttons, PromptButtons::YesNo);
        EXPECT_EQ(prompt.Icon, PromptIcon::Question);
    }
}

// The fields run: has pictures, width, height, bit rate, has sound. The rows bear this out:
// kSilentClip differs only in the last field and sends PSP output to a plain container.
const SourceVideo kClip{true, 176, 144, 200000, true};
const SourceVideo kSilentClip{true, 176, 144, 200000, false};
// Default-constructed, with no pictures, so video is disabled without any question.
const SourceVideo kNoVideo{};
// Letterboxed into 320x240, it scales by 240/576 to 300x240 and is centred with (320 − 300) / 2 =
// 10 columns on each side. Panned to 4:3 at full width, its height becomes 720 × 3 / 4 = 540, so
// 36 rows go, 18 at the top and 18 at the bottom. With 72 rows cut at top and bottom it is
// 720x432, which scales to 320x192 and pads by (240 − 192) / 2 = 24.
const SourceVideo kPal{true, 720, 576, 4000000, true};
// Letterboxed into 320x240, it halves to 320x180, with (240 − 180) / 2 = 30 rows on each side.
const SourceVideo kWide{true, 640, 360, 1000000, true};
// Panned to 4:3, its width becomes 1080 × 4 / 3 = 1440, so 480 columns go, 240 on each side. With
// a user margin of 120 on the left, 1800 columns remain and 360 go, 180 on each side, giving left
// 120 + 180 = 300 and right 180.
const SourceVideo kFullHd{true, 1920, 1080, 8000000, true};
// Already 4:3, so panning cuts nothing; its bit rate is -1.
const SourceVideo kVga{true, 640, 480, -1, true};
// Replies to the 320x240 question: yes takes that size, while no keeps the source's size, 640x360
// for kWide.
constexpr PromptAnswer kYes = PromptAnswer::Yes;
constexpr PromptAnswer kNo = PromptAnswer::No;

// Each row: name; stored choices, "Format", source, zoom, crop margins (top, bottom, left, right) and the
// answer to the 320x240 question; the option fields expected and how many questions were asked.
// clang-format off
const Case kCases[] = {
    // Audio.
    {"AudioOnlyReadsNoPictures",
     {{"paraAudioEncoder", "libmp3lame"}}, "mp3", kNoVideo, "full", {}, kYes,
     {{"input ExtOptions", "vn=1"}, {"DisableVideo", "true"}, {"DisableSubtitle", "true"},
      {"DisableAudio", "false"}, {"FrameSize", ""}, {"AudioCodec", "libmp3lame"}, {"AudioChannels", "2"},
      {"AudioSampleRate", "44100"}, {"AudioBitrate", "128000"}, {"AudioVolume", "-1"}}, 0},
    {"AudioOnlyWithABlankVideoEncoderTakesTheAacEncoder",
     {{"paraVideoEncoder", " "}, {"paraChannel", "as source"}, {"paraSampleRate", "22050"}},
     "adts", kClip, "full", {}, kYes,
     {{"input ExtOptions", "vn=1"}, {"AudioCodec", "aac"}, {"AudioChannels", "-1"},
      {"AudioSampleRate", "22050"}}, 0},
    {"AudioBitRateAsSourceIsLeftToTheEngine",
     Video({{"paraAudioBitRate", "as source"}}), "mp4", kClip, "full", {}, kYes,
     {{"AudioBitrate", "-1"}}, 0},
    {"AudioBitRateInKilobits",
     Video({{"paraAudioBitRate", "96"}}), "mp4", kClip, "full", {}, kYes,
     {{"AudioBitrate", "96000"}}, 0},
    {"AudioBitRateWithAFraction",
     Video({{"paraAudioBitRate", "7.95"}}), "mp4", kClip, "full", {}, kYes,
     {{"AudioBitrate", "7950"}}, 0},
    {"VolumeOf256IsUntouched",
     Video({{"paraVolume", "256"}}), "mp4", kClip, "full", {}, kYes,
     {{"AudioVolume", "-1"}}, 0},
    {"VolumeOf128IsSet",
     Video({{"paraVolume", "128"}}), "mp4", kClip, "full", {}, kYes,
     {{"AudioVolume", "128"}}, 0},
    {"MissingVolumeIsUntouched",
     Video({}), "mp4", kClip, "full", {}, kYes,
     {{"AudioVolume", "-1"}}, 0},
    {"OldAudioEncoderNamesMapToThisLibrary",
     Video({{"paraAudioEncoder", "vorbis"}}), "ogg", kClip, "full", {}, kYes,
     {{"AudioCodec", "libvorbis"}}, 0},
    {"OldAmrNameMapsToTheNewAmrName",
     Video({{"paraAudioEncoder", "libamr_nb"}}), "3gp", kClip, "full", {}, kYes,
     {{"AudioCodec", "libopencore_amrnb"}}, 0},
    {"VideoWithoutAudioEncoderHasNoAudio",
     Video({{"paraAudioEncoder", ""}}), "mp4", kClip, "full", {}, kYes,
     {{"DisableAudio", "true"}, {"AudioCodec", ""}}, 0},

    // Encoders, presets, containers and disc targets.
    {"H264PresetFollowsTheFormat",
     Video({{"paraVideoEncoder", "libx264"}}), "PSP", kClip, "full", {}, kYes,
     {{"VideoCodec", "libx264"}, {"VideoPreset", "libx264-psp"}, {"FileFormat", "PSP"}}, 0},
    {"PspPicturesWithoutSoundGoIntoAPlainMp4",
     Video({{"paraVideoEncoder", "libx264"}}), "PSP", kSilentClip, "full", {}, kYes,
     {{"VideoPreset", "libx264-psp"}, {"FileFormat", ""}}, 0},
    {"H264PresetForOtherFormats",
     Video({{"paraVideoEncoder", "libx264"}}), "matroska", kClip, "full", {}, kYes,
     {{"VideoCodec", "libx264"}, {"VideoPreset", "libx264-mp4"}, {"FileFormat", ""}}, 0},
    {"QualityChoiceGivesConstantQualityWithoutTheDevicesRateCap",
     Video({{"paraVideoEncoder", "libx264"}, {"paraVideoBitRate", "High (CRF 18)"}}), "matroska", kClip, "full", {},
     kYes, {{"VideoPreset", "libx264-medium"}, {"VideoBitrate", "-1"}, {"ExtOptions", "vb=0\ncrf=18"}}, 0},
    {"HevcIsTaggedForPlayersWithASpeedPreset",
     Video({{"paraVideoEncoder", "libx265"}, {"paraVideoBitRate", "Medium (CRF 26)"}}), "mp4", kClip, "full", {},
     kYes, {{"VideoCodec", "libx265"}, {"VideoTag", "hvc1"}, {"ExtOptions", "preset=fast\nvb=0\ncrf=26"}}, 0},
    {"Av1AndVp9TakeTheirSpeedSettings",
     Video({{"paraVideoEncoder", "libvpx-vp9"}, {"paraVideoBitRate", "2000"}}), "webm", kClip, "full", {}, kYes,
     {{"VideoBitrate", "2000000"}, {"ExtOptions", "deadline=good\ncpu-used=4\nrow-mt=1"}}, 0},
    {"Av1PicturesBelow64LinesAreEnlarged",
     Video({{"paraVideoEncoder", "libsvtav1"}, {"paraVideoSize", "84x32"}}), "webm", kClip, "full", {}, kYes,
     {{"ExtOptions", "preset=10"}, {"FrameSize", "168x64"}}, 0},
    {"ContainerChangeTakesNoPictureOrSoundChoice",
     Video({{"paraVideoEncoder", "copy"}, {"paraAudioEncoder", "copy"}, {"paraVideoBitRate", "2000"},
            {"paraChannel", "1"}}),
     "mov", kClip, "full", {}, kYes,
     {{"VideoCodec", "copy"}, {"AudioCodec", "copy"}, {"FileFormat", "mov"}, {"VideoBitrate", "-1"},
      {"FrameSize", ""}, {"VideoFilters", ""}, {"AudioChannels", "-1"}, {"AudioSampleRate", "-1"}}, 0},
    {"ContainerNamesLeaveTheEncoderToTheEngine",
     Video({{"paraVideoEncoder", "flv"}}), "flv", kClip, "full", {}, kYes,
     {{"VideoCodec", ""}, {"FileFormat", "flv"}}, 0},
    {"EncoderNamesAreComparedExactly",
     Video({{"paraVideoEncoder", "MPEG4"}}), "avi", kClip, "full", {}, kYes,
     {{"VideoCodec", ""}, {"FileFormat", "avi"}}, 0},
    {"Mpeg2IsADvdTarget",
     Video({{"paraVideoEncoder", "mpeg2video"}}), "mpeg", kClip, "full", {}, kYes,
     {{"VideoCodec", "mpeg2video"}, {"Target", "3"}, {"TVStandard", "0"}}, 0},
    {"PalDvd",
     Video({{"paraVideoEncoder", "mpeg2video"}}), "PAL-DVD", kClip, "full", {}, kYes,
     {{"Target", "3"}, {"TVStandard", "1"}}, 0},
    {"NtscVcd",
     Video({{"paraVideoEncoder", "mpeg1video"}}), "ntsc-vcd", kClip, "full", {}, kYes,
     {{"VideoCodec", "mpeg1video"}, {"Target", "1"}, {"TVStandard", "2"}}, 0},
    {"PalSvcdStaysAnSvcdWithMpeg2",
     Video({{"paraVideoEncoder", "mpeg2video"}}), "pal-svcd", kClip, "full", {}, kYes,
     {{"Target", "2"}, {"TVStandard", "1"}}, 0},

    // Rates.
    {"VideoBitRateInKilobits",
     Video({{"paraVideoBitRate", "768"}}), "mp4", kClip, "full", {}, kYes,
     {{"VideoBitrate", "768000"}, {"FrameRate", "29.97"}}, 0},
    {"VideoBitRateAsSourceTakesTheSourceRate",
     Video({{"paraVideoBitRate", "as source"}, {"paraFrameRate", "as source"}}),
     "mp4", kPal, "full", {}, kYes,
     {{"VideoBitrate", "4000000"}, {"FrameRate", ""}}, 0},
    {"FrameRateAsStored",
     Video({{"paraFrameRate", "23.976"}}), "mp4", kClip, "full", {}, kYes,
     {{"FrameRate", "23.976"}}, 0},

    // Frame sizes.
    {"SizeAsSourceKeepsTheSourceSize",
     Video({{"paraVideoSize", "as source"}}), "mp4", kWide, "full", {}, kYes,
     {{"FrameSize", "640x360"}, {"AspectRatio", "640:360"}}, 0},
    {"SizeAsSourceOfOddSidesIsRoundedDownToEven",
     Video({{"paraVideoSize", "as source"}}), "mp4", SourceVideo{true, 85, 33, -1, true}, "full", {}, kYes,
     {{"FrameSize", "84x32"}}, 0},
    {"SizeWithoutXAsksAndYesGives320x240",
     Video({{"paraVideoSize", "640"}}), "mp4", kWide, "full", {}, kYes,
     {{"FrameSize", "320x240"}}, 1},
    {"SizeWithoutXAsksAndNoKeepsTheSourceSize",
     Video({{"paraVideoSize", "640"}}), "mp4", kWide, "full", {}, kNo,
     {{"FrameSize", "640x360"}}, 1},
    {"SizeEndingInXAsks",
     Video({{"paraVideoSize", "640x"}}), "mp4", kWide, "full", {}, kYes,
     {{"FrameSize", "320x240"}}, 1},
    {"SizeSideThatIsNoNumberKeepsTheSourceSide",
     Video({{"paraVideoSize", "abcx240"}}), "mp4", kWide, "full", {}, kYes,
     {{"FrameSize", "640x240"}}, 0},
    {"H263At400x300Becomes704x576",
     Video({{"paraVideoEncoder", "h263"}, {"paraVideoSize", "400x300"}}), "3gp", kClip, "full", {}, kYes,
     {{"FrameSize", "704x576"}}, 0},
    {"H263At320x240Becomes352x288",
     Video({{"paraVideoEncoder", "h263"}, {"paraVideoSize", "320x240"}}), "3gp", kClip, "full", {}, kYes,
     {{"FrameSize", "352x288"}}, 0},
    {"H263At176x144IsUnchanged",
     Video({{"paraVideoEncoder", "h263"}, {"paraVideoSize", "176x144"}}), "3gp", kClip, "full", {}, kYes,
     {{"FrameSize", "176x144"}}, 0},
    {"H263TakesTheSubstituted320x240As352x288",
     Video({{"paraVideoEncoder", "h263"}, {"paraVideoSize", "big"}}), "3gp", kClip, "full", {}, kYes,
     {{"FrameSize", "352x288"}}, 1},
    {"SourceWithoutVideoDisablesVideoWithoutAsking",
     Video({{"paraVideoSize", "640"}}), "mp4", kNoVideo, "lbox", {}, kYes,
     {{"DisableVideo", "true"}, {"FrameSize", ""}, {"VideoFilters", ""}, {"CropTop", "-1"}}, 0},

    // Zoom modes.
    {"FullStretches",
     Video({}), "mp4", kPal, "full", {}, kYes,
     {{"FrameSize", "320x240"}, {"AspectRatio", "320:240"}, {"VideoFilters", ""}, {"CropTop", "0"},
      {"CropBottom", "0"}, {"CropLeft", "0"}, {"CropRight", "0"}}, 0},
    {"FullCutsTheMargins",
     Video({}), "mp4", kPal, "full", {8, 24, 16, 32}, kYes,
     {{"FrameSize", "320x240"}, {"VideoFilters", ""}, {"CropTop", "8"}, {"CropBottom", "24"},
      {"CropLeft", "16"}, {"CropRight", "32"}}, 0},
    {"MarginsThatLeaveNothingAreIgnored",
     Video({}), "mp4", kPal, "full", {300, 300, 0, 0}, kYes,
     {{"FrameSize", "320x240"}, {"CropTop", "0"}, {"CropBottom", "0"}}, 0},
    {"NegativeMarginsAreIgnored",
     Video({}), "mp4", kPal, "lbox", {-8, 0, 0, 0}, kYes,
     {{"FrameSize", "300x240"}, {"VideoFilters", "pad=320:240:10:0"}}, 0},
    {"LetterboxOfPalInto320x240",
     Video({}), "mp4", kPal, "lbox", {}, kYes,
     {{"FrameSize", "300x240"}, {"AspectRatio", "300:240"}, {"VideoFilters", "pad=320:240:10:0"}}, 0},
    {"LetterboxOfWideInto320x240",
     Video({}), "mp4", kWide, "lbox", {}, kYes,
     {{"FrameSize", "320x180"}, {"AspectRatio", "320:180"}, {"VideoFilters", "pad=320:240:0:30"}}, 0},
    {"LetterboxOfTheSameShapeHasNoBars",
     Video({{"paraVideoSize", "640x360"}}), "mp4", kWide, "lbox", {}, kYes,
     {{"FrameSize", "640x360"}, {"VideoFilters", "pad=640:360:0:0"}}, 0},
    {"LetterboxOfACroppedPictureKeepsItsProportions",
     Video({}), "mp4", kPal, "lbox", {72, 72, 0, 0}, kYes,
     {{"FrameSize", ""}, {"AspectRatio", "320:192"}, {"CropTop", "0"}, {"CropBottom", "0"},
      {"VideoFilters", "crop=w=720:h=432:x=0:y=72,scale=320:192,pad=320:240:0:24"}}, 0},
    {"CenterIsALetterbox",
     Video({}), "mp4", kPal, "center", {}, kYes,
     {{"FrameSize", "300x240"}, {"VideoFilters", "pad=320:240:10:0"}}, 0},
    {"PanCutsAWidePictureTo4By3",
     Video({{"paraVideoSize", "640x480"}}), "mp4", kFullHd, "pan", {}, kYes,
     {{"FrameSize", "640x480"}, {"AspectRatio", "640:480"}, {"VideoFilters", ""}, {"CropTop", "0"},
      {"CropBottom", "0"}, {"CropLeft", "240"}, {"CropRight", "240"}}, 0},
    {"PanCutsATallPictureTo4By3",
     Video({{"paraVideoSize", "640x480"}}), "mp4", kPal, "pan", {}, kYes,
     {{"FrameSize", "640x480"}, {"CropTop", "18"}, {"CropBottom", "18"}, {"CropLeft", "0"},
      {"CropRight", "0"}}, 0},
    {"PanAddsTheCutToTheUsersMargins",
     Video({{"paraVideoSize", "640x480"}}), "mp4", kFullHd, "pan", {0, 0, 120, 0}, kYes,
     {{"CropTop", "0"}, {"CropLeft", "300"}, {"CropRight", "180"}}, 0},
    {"PanOf4By3CutsNothing",
     Video({{"paraVideoSize", "640x480"}}), "mp4", kVga, "pan", {}, kYes,
     {{"CropTop", "0"}, {"CropBottom", "0"}, {"CropLeft", "0"}, {"CropRight", "0"}}, 0},
};
// clang-format on

std::string CaseName(const ::testing::TestParamInfo<Case>& info)
{
    // The row's name becomes the test's name, so names must stay unique and use only letters,
    // digits and underscores, as gtest requires.
    return info.param.Name;
}

// Each row of kCases becomes one test, named by CaseName.
INSTANTIATE_TEST_SUITE_P(EdgeCases, BuildJobOptionsCase, ::testing::ValuesIn(kCases), CaseName);

} // namespace
} // namespace varno
