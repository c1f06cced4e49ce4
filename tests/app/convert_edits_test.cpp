// One run's trim and crop on the command line: the times it reads, the values it refuses before anything
// converts, and conversions that keep the chosen part and area of each source. Also the run's own guard
// against a trim start that lies beyond a source.
#include "app/convert_cli.h"
#include "base/time_argument.h"
#include "convert/convert_component.h"
#include "converter_run.h"
#include "devices/recording_prompter.h"
#include "fixtures/decoded_video.h"
#include "fixtures/media_fixtures.h"
#include "fixtures/media_writer.h"
#include "jobs/run_setup.h"
#include "media/main_thread.h"
#include "profiles/settings_keys.h"
#include "support/temp_folder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

namespace varno::test {
namespace {

namespace fs = std::filesystem;

TEST(TimeArgument, ReadsSecondsAndClockTimesAndRefusesTheRest)
{
    const std::pair<const char*, std::int64_t> valid[] = {
        {"0", 0},
        {"12", 12'000'000},
        {"12.5", 12'500'000},
        {"0.001", 1'000},
        {"1.000001", 1'000'001},
        {"90", 90'000'000},
        {"02:03", 123'000'000},
        {"2:3", 123'000'000},
        {"90:00", 5'400'000'000},
        {"1:02:03.250", 3'723'250'000},
        {"0:00:00.5", 500'000},
        {"100:00:00", 360'000'000'000},
    };
    for (const auto& [text, microseconds] : valid)
        EXPECT_EQ(ParseTimeArgument(text), std::optional<std::int64_t>(microseconds)) << text;

    const char* malformed[] = {
        "",     "-1",  "+1",        "1.",        ".5",    "1:60", "1:60:00",    "1:00:60",
        "1::2", ":30", "1:",        "1:2:3:4",   "1,5",   "12s",  " 12",        "12 ",
        "1e3",  "abc", "1:02.5:03", "1.2345678", "1.2.3", "0x10", "1234567890",
    };
    for (const char* text : malformed)
        EXPECT_EQ(ParseTimeArgument(text), std::nullopt) << "'" << text << "'";
}

// The Zune edition's format-parameter file, and settings whose profile 0 encodes MPEG-4 pictures at the
// source's rate and a high bit rate, so that decoded outputs can be compared with their sources.
class ConvertEditsTest : public ::testing::Test
{
protected:
    ConvertEditsTest()
    {
        fs::copy_file(DataFile("varnozuneformat.ini"), folder.File("varnozuneformat.ini"));
        WriteTextFile(
            folder.File("varnozunevideoconverter.ini"),
            "[settings]\nOutPutDir=" + outputFolder +
                "\nFormatCode=0\n[formatInfo0]\nparaVideoEncoder=mpeg4\nparaVideoSize=176x144\n"
                "paraVideoBitRate=6000\nparaFrameRate=25\nparaAudioEncoder=libfaac\nparaZoom=full\n");
    }

    // 176 x 144 moving pictures at 25 fps, finely coded, and a stereo tone.
    std::string Clip(const std::string& name, double seconds)
    {
        MediaFileRecipe recipe;
        recipe.Video = VideoTrack{};
        recipe.Video->Seconds = seconds;
        recipe.Video->BitRate = 3'000'000;
        AudioTrack audio;
        audio.Seconds = seconds;
        recipe.Audio = {audio};
        const std::string path = folder.File(name);
        WriteMediaFile(path, recipe);
        return path;
    }

    CommandRun Run(std::vector<std::string> args) { return RunZuneConverter(std::move(args), folder.Path()); }

    std::string Output(const std::string& clipName) const
    {
        return outputFolder + "/" + fs::path(clipName).stem().string() + "_(new).mp4";
    }

    TempFolder folder;
    std::string outputFolder = folder.File("out");
};

TEST_F(ConvertEditsTest, EditsThatCannotBeUsedAreRefusedBeforeAnythingConverts)
{
    const std::string clip = Clip("clip.avi", 2.0); // 176 x 144
    const std::string longClip = Clip("long.avi", 3.0);
    const std::vector<std::vector<std::string>> bad = {
        {"--start", "-1", clip},
        {"--start", "1:75", clip},
        {"--start=", clip},
        {"--start", "1.", clip},
        {"--length", "0", clip},
        {"--length", "-0.5", clip},
        {"--end", "abc", clip},
        {"--length", "1", "--end", "1.5", clip},
        {"--start", "1", "--end", "1", clip},
        {"--start", "1", "--end", "0.5", clip},
        {"--end", "0", clip},
        {"--crop", "2,2,2", clip},
        {"--crop", "2,2,2,2,2", clip},
        {"--crop", "1,0,0,0", clip},
        {"--crop", "-2,0,0,0", clip},
        {"--crop", "0,0,0,x", clip},
        {"--start", "0:05", clip},
        {"--start", "2.5", longClip, clip}, // fits the first file, not the second
        {"--crop", "0,0,84,84", clip},      // 8 pixels wide
        {"--crop", "68,68,0,0", clip},      // 8 pixels high
        {"--start", "1"},
    };
    for (const auto& args : bad) {
        CommandRun run = Run(args);
        EXPECT_EQ(run.status, 2) << args[0] << " " << args[1];
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
    EXPECT_FALSE(fs::exists(outputFolder)) << "nothing was converted";

    EXPECT_EQ(Run({"--length", "1", "--end", "2", clip}).err,
              "varno-convert: give --length or --end, not both (see varno-convert --help)\n");
    EXPECT_EQ(Run({"--start", "1:02", "--end", "1:01", clip}).err,
              "varno-convert: --end needs a time after --start (see varno-convert --help)\n");
    EXPECT_EQ(Run({"--crop", "1,0,0,0", clip}).err,
              "varno-convert: --crop needs TOP,BOTTOM,LEFT,RIGHT in even numbers of source pixels (see "
              "varno-convert --help)\n");
    EXPECT_EQ(Run({"--crop", "0,0,84,84", clip}).err,
              "varno-convert: " + clip +
                  ": --crop leaves 8x144 of the 176x144 picture; at least 10x10 must stay\n");
    const std::string beyond = Run({"--start", "2.5", longClip, clip}).err;
    EXPECT_TRUE(beyond.starts_with("varno-convert: " + clip +
                                   ": --start 00:00:02.500 is not before the end of the file (00:00:02."))
        << beyond;
    const std::string help = Run({"--help"}).out;
    for (const char* flag :
         {"\n  --start TIME ", "\n  --length TIME ", "\n  --end TIME ", "\n  --crop T,B,L,R "})
        EXPECT_NE(help.find(flag), std::string::npos) << flag;
}

// Which of the source's pictures `picture` shows: the index of the one most like it, with how alike they
// are (dB over the brightness plane).
std::pair<int, double> LikeliestSourcePicture(const std::vector<FramePtr>& source, const AVFrame& picture)
{
    std::pair<int, double> best{-1, 0.0};
    for (std::size_t i = 0; i < source.size(); ++i) {
        const double psnr = PlanePsnr(*source[i], picture, 0);
        if (psnr > best.second)
            best = {static_cast<int>(i), psnr};
    }
    return best;
}

TEST_F(ConvertEditsTest, ATrimmedConversionStartsAtTheChosenPictureAndLastsTheTrimmedLength)
{
    struct Case
    {
        std::vector<std::string> Flags;
        int FirstPicture; // of the source's, 25 a second
        int Pictures;
    };
    const Case cases[] = {
        {{"--start", "1.2", "--length", "0.8"}, 30, 20},
        {{"--start", "0:00:00.520", "--end", "0:01.4"}, 13, 22},
        {{"--start", "2"}, 50, 25}, // to the end
    };
    const std::string clip = Clip("clip.avi", 3.0);
    const std::vector<FramePtr> source = DecodeVideoFile(clip);
    ASSERT_EQ(source.size(), 75u);
    for (const Case& c : cases) {
        std::vector<std::string> args = c.Flags;
        args.push_back(clip);
        CommandRun run = Run(args);
        ASSERT_EQ(run.status, 0) << c.Flags[1] << run.err;
        const std::vector<FramePtr> pictures = DecodeVideoFile(Output("clip.avi"));
        ASSERT_FALSE(pictures.empty()) << c.Flags[1];
        const auto [first, firstPsnr] = LikeliestSourcePicture(source, *pictures.front());
        EXPECT_EQ(first, c.FirstPicture) << c.Flags[1];
        EXPECT_GT(firstPsnr, 35.0) << c.Flags[1];
        EXPECT_NEAR(static_cast<double>(pictures.size()), c.Pictures, 1.0) << c.Flags[1];
        EXPECT_EQ(LikeliestSourcePicture(source, *pictures.back()).first,
                  first + static_cast<int>(pictures.size()) - 1)
            << c.Flags[1] << ": the pictures between follow one another";
        fs::remove(Output("clip.avi"));
    }
}

// A raw stream states no duration of its own: a start within the length its pictures span is taken and
// the rest converts; a start past it is refused with that length.
TEST_F(ConvertEditsTest, ARawStreamsStartIsCheckedAgainstItsMeasuredLength)
{
    const std::string raw = MediaFixtures(folder).RawVideoStream();
    const CommandRun past = Run({"--start", "5.5", raw});
    EXPECT_EQ(past.status, 2);
    EXPECT_EQ(past.err, "varno-convert: " + raw +
                            ": --start 00:00:05.500 is not before the end of the file (00:00:05.400)\n");

    const CommandRun run = Run({"--start", "1.8", "--size", "320x240", raw});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<FramePtr> source = DecodeVideoFile(raw);
    const std::vector<FramePtr> pictures = DecodeVideoFile(Output("raw.m1v"));
    ASSERT_FALSE(pictures.empty());
    // 1.8 s is picture 54; after a seek a raw stream's pictures lose their own times, and the decoder's
    // guess may name a picture by the time of the one after it.
    EXPECT_NEAR(LikeliestSourcePicture(source, *pictures.front()).first, 54, 1);
    EXPECT_NEAR(static_cast<double>(pictures.size()) / 25, 5.4 - 1.8, 2.5 / 25);
}

// `picture`'s area without the margins, scaled to `width` x `height` as the conversion scales.
FramePtr KeptArea(const AVFrame& picture, const CropMargins& crop, int width, int height)
{
    const int keptWidth = picture.width - crop.Left - crop.Right;
    const int keptHeight = picture.height - crop.Top - crop.Bottom;
    const std::uint8_t* planes[4] = {
        picture.data[0] + crop.Top * picture.linesize[0] + crop.Left,
        picture.data[1] + crop.Top / 2 * picture.linesize[1] + crop.Left / 2,
        picture.data[2] + crop.Top / 2 * picture.linesize[2] + crop.Left / 2,
        nullptr,
    };
    FramePtr scaled(av_frame_alloc());
    scaled->format = AV_PIX_FMT_YUV420P;
    scaled->width = width;
    scaled->height = height;
    EXPECT_EQ(av_frame_get_buffer(scaled.get(), 0), 0);
    ScalerPtr scaler(sws_getContext(keptWidth, keptHeight, AV_PIX_FMT_YUV420P, width, height,
                                    AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr));
    sws_scale(scaler.get(), planes, picture.linesize, 0, keptHeight, scaled->data, scaled->linesize);
    return scaled;
}

TEST_F(ConvertEditsTest, ACroppedConversionShowsTheKeptAreaScaled)
{
    const std::string clip = Clip("clip.avi", 0.4);
    const FramePtr sourcePicture = std::move(DecodeVideoFile(clip).front());
    // 88 x 84 kept of 176 x 144, twice as wide and high in the output; every margin different, so a margin
    // taken for another shows.
    const CropMargins crop{.Top = 20, .Left = 32, .Bottom = 40, .Right = 56};
    const CropMargins swapped{.Top = 40, .Left = 56, .Bottom = 20, .Right = 32};
    const FramePtr kept = KeptArea(*sourcePicture, crop, 176, 168);
    const FramePtr wrong = KeptArea(*sourcePicture, swapped, 176, 168);
    for (const char* zoom : {"full", "lbox"}) {
        CommandRun run = Run({"--crop", "20,40,32,56", "--size", "176x168", "--zoom", zoom, clip});
        ASSERT_EQ(run.status, 0) << zoom << run.err;
        const std::vector<FramePtr> pictures = DecodeVideoFile(Output("clip.avi"));
        ASSERT_FALSE(pictures.empty()) << zoom;
        const AVFrame& first = *pictures.front();
        ASSERT_EQ(first.width, 176) << zoom;
        ASSERT_EQ(first.height, 168) << zoom;
        for (int plane = 0; plane < 3; ++plane)
            EXPECT_GT(PlanePsnr(*kept, first, plane), 32.0) << zoom << " plane " << plane;
        EXPECT_LT(PlanePsnr(*wrong, first, 0), 20.0) << zoom;
        fs::remove(Output("clip.avi"));
    }
}

// The run's own guard, for the desktop program's jobs too: a trim start the source no longer reaches.
TEST(RunEdits, ATrimStartBeyondTheSourceConvertsNothingAndSaysWhy)
{
    LoadMediaLibraries();
    TempFolder folder;
    IniFile settings(folder.File("settings.ini"));
    settings.WriteString(settings::kSection, settings::kOutputDir, folder.File("out"));
    MediaFileRecipe recipe;
    recipe.Video = VideoTrack{};
    recipe.Video->Seconds = 1.0;
    recipe.Audio = {AudioTrack{}};
    recipe.Audio[0].Seconds = 1.0;
    const std::string source = folder.File("clip.avi");
    WriteMediaFile(source, recipe);

    JobRecord beyond;
    beyond.SourceFile = source;
    beyond.TrimStart = 5'000'000;
    JobRecord trimmed;
    trimmed.SourceFile = source;
    trimmed.TrimStart = 200'000;
    trimmed.TrimLength = 500'000;
    std::vector<JobRow> rows{{true, &beyond}, {true, &trimmed}};
    RunOptions options;
    options.Profile = ReadJobProfile(settings, IniFile(DataFile("varnozuneformat.ini")), 0);
    ConvertComponent component;
    RecordingPrompter prompter;
    const RunPlan plan = AddRunTasks(component, rows, options, settings, prompter);

    ASSERT_EQ(plan.Failures.size(), 1u);
    EXPECT_EQ(plan.Failures[0].Row, 0);
    EXPECT_TRUE(plan.Failures[0].Message.starts_with(
        "Nothing to convert: the trim start 00:00:05.000 is at or beyond the end of the source (00:00:01."))
        << plan.Failures[0].Message;
    EXPECT_EQ(plan.TaskRows, std::vector<int>{1});
    EXPECT_TRUE(beyond.DestFile.empty());

    // The job that runs expects its trimmed length, not the rest of its source.
    std::vector<std::int64_t> totals;
    bool over = false;
    component.OnProgress = [&](ConvertComponent&, ProgressInfo* info) {
        totals.push_back(info->TotalDuration);
    };
    component.OnTerminate = [&](ConvertComponent&, const TerminateInfo& info) {
        over = info.TaskIndex == kAllTasksDone;
    };
    component.StartTask(1);
    PumpMessagesUntil([&] { return over; });
    ASSERT_FALSE(totals.empty());
    for (std::int64_t total : totals)
        EXPECT_EQ(total, 500'000);
    std::vector<std::string> outputs;
    for (const auto& entry : fs::directory_iterator(folder.File("out")))
        outputs.push_back(entry.path().string());
    EXPECT_EQ(outputs, plan.OutputFiles) << "the job beyond its source left no file";
}

} // namespace
} // namespace varno::test
