// One run's picture effects and watermarks on the command line: the values it refuses before anything
// converts, and conversions that draw on every file exactly what the desktop program's run draws for a job
// record with the same values, the layers placed in each file's own pixels.
#include "app/convert_cli.h"
#include "app/font_application.h"
#include "convert/convert_component.h"
#include "converter_run.h"
#include "devices/recording_prompter.h"
#include "fixtures/decoded_video.h"
#include "fixtures/media_fixtures.h"
#include "fixtures/media_writer.h"
#include "jobs/run_events.h"
#include "jobs/run_setup.h"
#include "media/main_thread.h"
#include "profiles/settings_keys.h"
#include "render/render_frame.h"
#include "support/temp_folder.h"

#include <QImage>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

namespace varno::test {
namespace {

namespace fs = std::filesystem;

// The one profile both runs use: the constructor rewrites its section in the copied format file,
// and every settings file selects it through FormatCode.
constexpr int kProfile = 1;
// The logo's colour survives the pictures' colour round trip within this many levels.
constexpr int kRoundTripLevels = 12;

// The Zune edition's format-parameter file with a profile that writes lossless pictures at the source's
// size without sound, so that two runs that draw the same write the same pictures.
class ConvertLayersTest : public ::testing::Test
{
protected:
    // The format file is copied into the test folder, which Run hands to the program as its own
    // folder, and only that copy's profile section is changed to write AVI files, matching the
    // .avi name that Output builds.
    ConvertLayersTest()
    {
        fs::copy_file(DataFile("varnozuneformat.ini"), FormatFile());
        const IniFile format(FormatFile(), false);
        const std::string section = settings::FormatSection(kProfile);
        format.WriteString(section, "Format", "avi");
        format.WriteString(section, "FileExt", "avi");
        WriteSettings(folder.File("varnozunevideoconverter.ini"), outputFolder);
        // The logo is 24 x 16 pure green; the drawing test samples its centre at X+12, Y+8 and a
        // pixel three columns left of it, so these sizes and that offset must change together.
        QImage logo(24, 16, QImage::Format_RGB32);
        logo.fill(QColor(0, 255, 0));
        EXPECT_TRUE(logo.save(QString::fromStdString(logoFile)));
    }

    std::string FormatFile() const { return folder.File("varnozuneformat.ini"); }

    // Used for the command line's settings and for desktop.ini alike, so both runs get the same
    // profile overrides: huffyuv pictures at the source's size, rate and bit rate, and an empty
    // audio encoder, which gives byte-comparable outputs.
    static void WriteSettings(const std::string& path, const std::string& output)
    {
        const std::string section = settings::FormatSection(kProfile);
        WriteTextFile(path, "[settings]\nOutPutDir=" + output + "\nFormatCode=" + std::to_string(kProfile) +
                                "\n[" + section +
                                "]\nparaVideoEncoder=huffyuv\nparaVideoSize=as source\n"
                                "paraVideoBitRate=as source\nparaFrameRate=as source\nparaAudioEncoder=\n"
                                "paraZoom=full\n");
    }

    // 0.4 s of moving pictures, 10 of them.
    std::string Clip(const std::string& name, int width, int height)
    {
        MediaFileRecipe recipe;
        recipe.Video = VideoTrack{};
        recipe.Video->Width = width;
        recipe.Video->Height = height;
        recipe.Video->Seconds = 0.4;
        recipe.Video->BitRate = 2'000'000;
        const std::string path = folder.File(name);
        WriteMediaFile(path, recipe);
        return path;
    }

    // The test folder is passed as the program's folder, so the settings and format files written
    // there are the ones the run reads.
    CommandRun Run(std::vector<std::string> args) { return RunZuneConverter(std::move(args), folder.Path()); }

    // For example, source small.mp4 with folder out gives out/small_(new).avi, the name both runs
    // write for a source.
    static std::string Output(const std::string& folderPath, const std::string& source)
    {
        return folderPath + "/" + fs::path(source).stem().string() + "_(new).avi";
    }

    TempFolder folder;
    std::string outputFolder = folder.File("out");
    std::string logoFile = folder.File("logo.png");
};

TEST_F(ConvertLayersTest, ValuesOutsideTheDialogsRangesAreRefusedBeforeAnythingConverts)
{
    // The clip exists, so a refusal can come only from the flags; the one entry without a file
    // checks that a run with --text and no source is refused too.
    const std::string clip = Clip("clip.mp4", 176, 144);
    WriteTextFile(folder.File("notes.png"), "not a picture");
    // The entries without --text or --image show that the text flags need --text and the image
    // position and opacity need --image; the --blur entries cover wrong counts, sides of 0 or over
    // 100, corners of 100, unknown kinds, strengths outside 2 to 64, a second kind or strength,
    // and badly formed or negative times.
    const std::vector<std::vector<std::string>> bad = {
        {"--text", "", clip},
        {"--text", "\xFF\xFE", clip},
        {"--font", "DejaVu Sans", clip},
        {"--font-size", "12", clip},
        {"--color", "#FF0000", clip},
        {"--text-pos", "10,10", clip},
        {"--text", "a", "--font", "", clip},
        {"--text", "a", "--font-size", "6", clip},
        {"--text", "a", "--font-size", "71", clip},
        {"--text", "a", "--font-size", "12.5", clip},
        {"--text", "a", "--color", "#12345", clip},
        {"--text", "a", "--color", "123456", clip},
        {"--text", "a", "--color", "#12345G", clip},
        {"--text", "a", "--color", "#+12345", clip},
        {"--text", "a", "--text-pos", "50", clip},
        {"--text", "a", "--text-pos", "101,0", clip},
        {"--text", "a", "--text-pos", "-1,0", clip},
        {"--text", "a", "--text-pos", "1,2,3", clip},
        {"--text", "a", "--text-pos", "50,", clip},
        {"--image", folder.File("missing.png"), clip},
        {"--image", folder.File("notes.png"), clip},
        {"--image", folder.Path(), clip},
        {"--image", "", clip},
        {"--image-pos", "10,10", clip},
        {"--image-opacity", "100", clip},
        {"--image", logoFile, "--image-opacity", "256", clip},
        {"--image", logoFile, "--image-opacity", "-1", clip},
        {"--image", logoFile, "--image-pos", "0,100.5", clip},
        {"--brightness", "513", clip},
        {"--brightness", "-1", clip},
        {"--contrast", "101", clip},
        {"--contrast", "-101", clip},
        {"--saturation", "513", clip},
        {"--saturation", "x", clip},
        {"--exposure", "-256", clip},
        {"--exposure", "513", clip},
        {"--exposure", "1.5", clip},
        {"--text", "a"},
        {"--blur", "10,10,20", clip},
        {"--blur", "10,10,0,20", clip},
        {"--blur", "10,10,20,101", clip},
        {"--blur", "-1,10,20,20", clip},
        {"--blur", "101,10,20,20", clip},
        {"--blur", "10,10,20,20,swirl", clip},
        {"--blur", "10,10,20,20,1", clip},
        {"--blur", "10,10,20,20,65", clip},
        {"--blur", "10,10,20,20,8,pixelate", clip},
        {"--blur", "10,10,20,20,pixelate,8,5-2", clip},
        {"--blur", "10,10,20,20,1:70-2:00", clip},
        {"--blur", "10,10,20,20,-5", clip},
        {"--blur", "10,10,20,20,", clip},
        {"--blur", "100,10,20,20", clip},
        {"--blur", "10,100,20,20", clip},
    };
    for (const auto& args : bad) {
        // Each refusal must exit 2 with exactly one line on standard error and nothing on standard
        // output.
        CommandRun run = Run(args);
        EXPECT_EQ(run.status, 2) << args[0] << " " << args[1];
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
    // No run reached conversion, so the output folder was never created.
    EXPECT_FALSE(fs::exists(outputFolder)) << "nothing was converted";

    // Exact wording of the messages, each followed by the pointer to --help; in the last case the
    // first --blur is valid and only the second, whose corner lies at 100 percent, is named in the
    // message.
    const std::pair<std::vector<std::string>, std::string> messages[] = {
        {{"--image", folder.File("notes.png"), clip}, "--image needs an image file that can be read"},
        {{"--font", "Serif", clip}, "--font needs --text"},
        {{"--image-opacity", "9", clip}, "--image-opacity needs --image"},
        {{"--text", "a", "--font-size", "71", clip},
         "--font-size needs a whole number of points from 7 to 70"},
        {{"--text", "a", "--color", "red", clip}, "--color needs a colour #RRGGBB"},
        {{"--text", "a", "--text-pos", "50", clip},
         "--text-pos needs X,Y in whole percent of the picture's width and height, 0 to 100"},
        {{"--exposure", "600", clip}, "--exposure needs a whole number from -255 to 512"},
        {{"--blur", "10,10,20,20,swirl", clip},
         "--blur needs X,Y,W,H in whole percent of the picture (corner 0 to 100, sides 1 to 100), then "
         "optionally pixelate, a strength from 2 to 64 and FROM-TO times"},
        {{"--blur", "10,10,5,5", "--blur", "100,50,20,20", clip},
         "--blur 100,50,20,20 lies outside the picture: its corner must be below 100 percent"},
    };
    for (const auto& [args, message] : messages)
        EXPECT_EQ(Run(args).err, "varno-convert: " + message + " (see varno-convert --help)\n");

    // The ends of every range are taken: the run then only fails on its missing file.
    const std::string missing = folder.File("missing.mp4");
    // Both ends of each range are accepted, as are mixed-case hex colours, a font name no system
    // has, a strength without pixelate, open-ended and clock-form times such as 1:00- or
    // 5.5-1:02:03.25, and two --blur flags in one run.
    const std::vector<std::vector<std::string>> ends = {
        {"--brightness", "0", "--contrast", "-100", "--saturation", "0", "--exposure", "-255"},
        {"--brightness", "512", "--contrast", "100", "--saturation", "512", "--exposure", "512"},
        {"--text", "a", "--font-size", "7", "--color", "#aBcDeF", "--text-pos", "0,100"},
        {"--text", "a", "--font-size", "70", "--text-pos", "100,0", "--font", "No Such Font"},
        {"--image", logoFile, "--image-opacity", "0", "--image-pos", "0,0"},
        {"--image", logoFile, "--image-opacity", "255", "--image-pos", "100,100"},
        {"--blur", "0,0,100,100,pixelate,2,0-0.1", "--blur", "99,99,1,1,blur,64,1:00-"},
        {"--blur", "50,50,80,80,5.5-1:02:03.25", "--blur", "1,2,3,4,64"},
    };
    // Exit status 1 rather than 2 shows the flags were taken and the run failed only on the
    // missing source.
    for (std::vector<std::string> args : ends) {
        args.push_back(missing);
        EXPECT_EQ(Run(args).status, 1) << args[0] << " " << args[1] << " " << args[2] << " " << args[3];
    }

    const std::string help = Run({"--help"}).out;
    // Each flag must start an indented help line with its argument's name, followed by a space, or
    // by a newline for the long --blur form.
    for (const char* flag :
         {"\n  --text TEXT ", "\n  --font NAME ", "\n  --font-size N ", "\n  --color #RRGGBB ",
          "\n  --text-pos X,Y ", "\n  --image FILE ", "\n  --image-pos X,Y ", "\n  --image-opacity N ",
          "\n  --blur X,Y,W,H[,pixelate][,STRENGTH][,FROM-TO]\n", "\n  --brightness N ", "\n  --contrast N ",
          "\n  --saturation N ", "\n  --exposure N "})
        EXPECT_NE(help.find(flag), std::string::npos) << flag;
}

// The desktop program's run of jobs: the records become tasks, and its per-frame hook draws each task's
// record with the renderer.
void ConvertTheDesktopWay(std::vector<JobRecord>& records, const IniFile& settings, const IniFile& format)
{
    // Every row is enabled and points into `records`, so the vector must not grow or move while
    // the run uses these pointers.
    std::vector<JobRow> rows;
    for (JobRecord& record : records)
        rows.push_back({true, &record});
    RunOptions options;
    options.Profile = ReadJobProfile(settings, format, kProfile);
    ConvertComponent component;
    RecordingPrompter prompter;
    // Exactly one task per record is required; TaskRecords then maps a task index back to its
    // record inside the hook.
    const RunPlan plan = AddRunTasks(component, rows, options, settings, prompter);
    ASSERT_EQ(plan.TaskRows.size(), records.size());
    // The hook draws the record's edits at the picture's time plus the record's trim start, so the
    // layers are timed against the source's own clock rather than the output's.
    component.OnCustomHook = [&](ConvertComponent&, HookInfo* info) {
        const JobRecord& record = *plan.TaskRecords[static_cast<std::size_t>(info->TaskIndex)];
        RenderFrame(*info->Bitmap, record.Edits, info->PTS + record.TrimStart);
    };
    bool over = false;
    int finished = 0;
    // The run is over once the all-tasks-done index arrives; only real task indexes that end
    // finished are counted, and all of them must be.
    component.OnTerminate = [&](ConvertComponent&, const TerminateInfo& info) {
        over = info.TaskIndex == kAllTasksDone;
        finished += info.TaskIndex >= 0 && info.Finished;
    };
    component.StartTask(1);
    // Drives the main-thread message loop until the terminate handler sets `over`, since the
    // conversion reports back through it.
    PumpMessagesUntil([&] { return over; });
    EXPECT_EQ(finished, static_cast<int>(records.size()));
}

// A job with the run's layers, placed as the effect dialog would place them with its sliders on a
// picture of this source's size.
JobRecord LayeredJob(const std::string& source, const std::string& logo, int textX, int textY, int imageX,
                     int imageY)
{
    // The record holds the same text, font, size, yellow colour, logo at full opacity and picture
    // effects as the flags in the drawing test, with positions already in pixels.
    JobRecord job;
    job.SourceFile = source;
    job.Edits.Text.Text = "Varno\n\xD0\x96\xD1\x83\xD0\xBA"; // a second line, in Cyrillic
    job.Edits.Text.Font = {"DejaVu Sans", 20, 0xFFFF00, 0};
    job.Edits.Text.X = textX;
    job.Edits.Text.Y = textY;
    job.Edits.Image.File = logo;
    job.Edits.Image.X = imageX;
    job.Edits.Image.Y = imageY;
    job.Edits.Image.Alpha = 255;
    job.Edits.Effects.Brightness = 300;
    job.Edits.Effects.Contrast = -20;
    job.Edits.Effects.Saturation = 0;
    job.Edits.Effects.Exposure = 30;
    return job;
}

// Yellow letters after the colour round trip; a grey pixel with red and green above 160 keeps blue
// within 12 of them, above 148, so grey never counts as yellow.
bool Yellow(Colour pixel)
{
    return pixel.R > 160 && pixel.G > 160 && pixel.B < 100;
}

// Saturation 0 leaves the background with its three channels within the round trip's error of one
// another.
bool Grey(Colour pixel)
{
    return std::abs(pixel.R - pixel.G) <= kRoundTripLevels && std::abs(pixel.G - pixel.B) <= kRoundTripLevels;
}

TEST_F(ConvertLayersTest, FlagsDrawOnEveryFileWhatTheDesktopRunDrawsForTheSameRecord)
{
    // The media libraries must be loaded before the desktop run's component and the decoding calls
    // use them.
    LoadMediaLibraries();
    const std::string small = Clip("small.mp4", 176, 144);
    const std::string large = Clip("large.mp4", 320, 240);
    // One run converts both sizes, so each file's layer positions must come from its own picture
    // size.
    const CommandRun run = Run({"--text",
                                "Varno\n\xD0\x96\xD1\x83\xD0\xBA",
                                "--font",
                                "DejaVu Sans",
                                "--font-size",
                                "20",
                                "--color",
                                "#FFFF00",
                                "--text-pos",
                                "50,25",
                                "--image",
                                logoFile,
                                "--image-pos",
                                "10,60",
                                "--image-opacity",
                                "255",
                                "--brightness",
                                "300",
                                "--contrast",
                                "-20",
                                "--saturation",
                                "0",
                                "--exposure",
                                "30",
                                small,
                                large});
    // A successful run must also stay silent on standard error.
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.err.empty()) << run.err;

    // 50 and 25 percent, 10 and 60 percent of each picture, in its own pixels.
    std::vector<JobRecord> jobs = {LayeredJob(small, logoFile, 88, 36, 17, 86),
                                   LayeredJob(large, logoFile, 160, 60, 32, 144)};
    // The desktop run writes into its own folder, so the two outputs of each source never collide.
    const std::string desktopFolder = folder.File("desktop");
    WriteSettings(folder.File("desktop.ini"), desktopFolder);
    {
        const FontApplication fonts; // the desktop program has its own application
        // The block ends the font application before the outputs are decoded and compared.
        ConvertTheDesktopWay(jobs, IniFile(folder.File("desktop.ini")), IniFile(FormatFile(), false));
    }

    for (const JobRecord& job : jobs) {
        const std::string name = fs::path(job.SourceFile).filename().string();
        const auto fromFlags = DecodeVideoFile(Output(outputFolder, job.SourceFile), AV_PIX_FMT_BGR24);
        const auto fromRecord = DecodeVideoFile(Output(desktopFolder, job.SourceFile), AV_PIX_FMT_BGR24);
        // Each output must hold all ten pictures, and every picture from the flags must match the
        // desktop's byte for byte.
        ASSERT_EQ(fromFlags.size(), 10u) << name;
        ASSERT_EQ(fromRecord.size(), fromFlags.size()) << name;
        for (std::size_t index = 0; index < fromFlags.size(); ++index)
            ASSERT_TRUE(SamePixels(*fromFlags[index], *fromRecord[index])) << name << " picture " << index;

        // Drawn where the record says: the green logo and the yellow letters over a picture the effects
        // turned grey.
        const AVFrame& picture = *fromFlags.front();
        // The centre of the 24 x 16 logo must stay green within the round trip's error, and the
        // pixel just left of it must stay grey.
        const Colour logo = PixelAt(picture, job.Edits.Image.X + 12, job.Edits.Image.Y + 8);
        EXPECT_GT(logo.G, 255 - kRoundTripLevels) << name;
        EXPECT_LT(std::max(logo.R, logo.B), kRoundTripLevels) << name;
        EXPECT_TRUE(Grey(PixelAt(picture, job.Edits.Image.X - 3, job.Edits.Image.Y + 8))) << name;
        // Every yellow pixel must fall inside a 120 x 75 box from the text's position, and more
        // than 60 of them must, so the letters were drawn there and nowhere else.
        const QRect text(job.Edits.Text.X, job.Edits.Text.Y, 120, 75);
        int letters = 0, elsewhere = 0;
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                if (Yellow(PixelAt(picture, x, y)))
                    ++(text.contains(x, y) ? letters : elsewhere);
            }
        }
        EXPECT_GT(letters, 60) << name;
        EXPECT_EQ(elsewhere, 0) << name;
    }
}

// Squared differences between neighbouring bytes inside `area` of a packed 24-bit picture.
double Detail(const AVFrame& picture, const QRect& area)
{
    // Rows and columns stop one short of bottom() and right(), so the right and lower neighbours
    // stay inside the area; a blurred area therefore scores far lower than a sharp one.
    double sum = 0;
    for (int y = area.top(); y < area.bottom(); ++y) {
        for (int x = area.left(); x < area.right(); ++x) {
            const Colour here = PixelAt(picture, x, y);
            const Colour right = PixelAt(picture, x + 1, y);
            const Colour below = PixelAt(picture, x, y + 1);
            for (const auto channel : {&Colour::B, &Colour::G, &Colour::R}) {
                const int toRight = here.*channel - right.*channel;
                const int toBelow = here.*channel - below.*channel;
                sum += toRight * toRight + toBelow * toBelow;
            }
        }
    }
    return sum;
}

// The largest difference between two levels of one channel inside `area`.
int Spread(const AVFrame& picture, const QRect& area)
{
    // Bounds are inclusive here; the result is the widest range of any one channel, so a flat
    // block scores near zero whatever its colour.
    int spread = 0;
    for (const auto channel : {&Colour::B, &Colour::G, &Colour::R}) {
        int least = 255, most = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                least = std::min(least, PixelAt(picture, x, y).*channel);
                most = std::max(most, PixelAt(picture, x, y).*channel);
            }
        }
        spread = std::max(spread, most - least);
    }
    return spread;
}

// Whether the pictures hold the same bytes outside `area` widened by `reach`.
bool SameOutside(const AVFrame& first, const AVFrame& second, const QRect& area, int reach)
{
    // Pixels within `reach` of the area are skipped, because filtering spreads a change a few
    // pixels past the rectangle.
    const QRect near = area.adjusted(-reach, -reach, reach, reach);
    for (int y = 0; y < first.height; ++y) {
        for (int x = 0; x < first.width; ++x) {
            const Colour a = PixelAt(first, x, y);
            const Colour b = PixelAt(second, x, y);
            if (!near.contains(x, y) && (a.B != b.B || a.G != b.G || a.R != b.R))
                return false;
        }
    }
    return true;
}

// A clip of ten pictures, 40 ms apart, converted with an area at 25,25 of 50 x 50 percent: the pictures
// the area covers at their time in the source lose their detail inside it and keep every other pixel of
// the same job without the area. The areas are drawn on the decoded pictures' planes, so the pictures
// make no colour round trip: the others are the plain job's to the byte. Picture by picture, 1 = covered.
TEST_F(ConvertLayersTest, AnAreaBlursItsRectangleAtTheSourcesTimesAndNothingElse)
{
    LoadMediaLibraries();
    const std::string clip = Clip("clip.mp4", 176, 144);
    // 25 percent of 176 x 144 is 44,36, and 50 percent is 88 x 72: the rectangle the --blur flags
    // ask for.
    const QRect area(44, 36, 88, 72);
    // The chroma planes' filters reach past a changed pixel.
    constexpr int kChromaReach = 4;
    constexpr int kBlock = 22; // four blocks across the area, three down
    // Covered strings follow picture times 0, 0.04 to 0.36 s; from 0.21 s the first covered is
    // picture 6 at 0.24 s, while up to 0.21 s the last covered is picture 5 at 0.20 s.
    const struct Case
    {
        const char* What;
        std::vector<std::string> Args;
        BlurKind Kind;
        const char* Covered;
    } cases[] = {
        {"always", {"--blur", "25,25,50,50"}, BlurKind::Gaussian, "1111111111"},
        {"from 0.21 s", {"--blur", "25,25,50,50,0.21-"}, BlurKind::Gaussian, "0000001111"},
        {"pixelated up to 0.21 s",
         {"--blur", "25,25,50,50,pixelate,22,0-0.21"},
         BlurKind::Pixelate,
         "1111110000"},
        // The source's pictures from 0.08 s on (it lasts into 0.1 s): the area's times stay the source's,
        // so the last four are covered, not the last two.
        {"from 0.21 s, converted from 0.1 s",
         {"--start", "0.1", "--blur", "25,25,50,50,0.21-"},
         BlurKind::Gaussian,
         "00001111"},
    };
    for (const Case& c : cases) {
        const std::string out = folder.File(std::string("out-") + c.What);
        const std::string reference = folder.File(std::string("reference-") + c.What);
        std::vector<std::string> args = c.Args;
        // Dropping the last two arguments removes --blur and its value, which relies on --blur
        // coming last in every case's arguments.
        std::vector<std::string> plainArgs(c.Args.begin(), c.Args.end() - 2); // without the --blur flag
        // Each case converts twice, with and without the area, into separate folders so that the
        // plain job is the reference for the blurred one.
        for (auto [flags, folderPath] : {std::pair{&args, out}, std::pair{&plainArgs, reference}}) {
            flags->insert(flags->end(), {"--output-dir", folderPath, clip});
            const CommandRun run = Run(*flags);
            ASSERT_EQ(run.status, 0) << c.What << ": " << run.err;
        }
        const auto blurred = DecodeVideoFile(Output(out, clip), AV_PIX_FMT_BGR24);
        const auto plain = DecodeVideoFile(Output(reference, clip), AV_PIX_FMT_BGR24);
        ASSERT_EQ(blurred.size(), plain.size()) << c.What;
        std::string covered;
        // A picture counts as covered when it differs anywhere from the plain job's picture.
        for (std::size_t index = 0; index < blurred.size(); ++index)
            covered += SamePixels(*blurred[index], *plain[index]) ? '0' : '1';
        EXPECT_EQ(covered, c.Covered) << c.What;
        // The area is shrunk by the chroma reach, so the edge pixels mixed with the outside do not
        // count as detail.
        const QRect inside = area.adjusted(kChromaReach, kChromaReach, -kChromaReach, -kChromaReach);
        for (std::size_t index = 0; index < covered.size(); ++index) {
            if (covered[index] == '0')
                continue;
            EXPECT_TRUE(SameOutside(*blurred[index], *plain[index], area, kChromaReach))
                << c.What << ", picture " << index;
            if (c.Kind == BlurKind::Gaussian) {
                // A Gaussian area must keep less than 30 percent of the plain picture's detail
                // inside it.
                EXPECT_LT(Detail(*blurred[index], inside), 0.3 * Detail(*plain[index], inside))
                    << c.What << ", picture " << index;
                continue;
            }
            // Each block whole inside the area is one colour, but for the colour round trip at its edges.
            for (int top = area.top(); top + kBlock <= area.bottom() + 1; top += kBlock) {
                for (int left = area.left(); left + kBlock <= area.right() + 1; left += kBlock) {
                    // Each 22-pixel block is shrunk by the chroma reach on every side, to 14 x 14,
                    // away from the colour mixing at its edges.
                    const QRect block(left + kChromaReach, top + kChromaReach, kBlock - 2 * kChromaReach,
                                      kBlock - 2 * kChromaReach);
                    EXPECT_LE(Spread(*blurred[index], block), kRoundTripLevels)
                        << c.What << ", picture " << index << ", block at " << left << "," << top;
                    // The plain picture's block must vary by more than twice the round-trip error,
                    // so a flat block shows that pixelation removed real detail.
                    EXPECT_GT(Spread(*plain[index], block), 2 * kRoundTripLevels);
                }
            }
        }
    }
}

} // namespace
} // namespace varno::test
