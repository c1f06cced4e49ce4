/*
 * Tests that drive VideoPath with a real encoder and check what it writes. The PathRun harness
 * feeds pictures with their times in seconds and collects the packets, totals, log messages and
 * every picture handed to the preview. Each test builds a fresh PathRun per case, calls Encode for
 * each picture, and only then Flush; some call EndPictures before Flush. The checks cover how many
 * pictures are written, dropped or duplicated, and their ticks. They also cover crop and scale,
 * size changes mid-stream, buffer reuse, rate statistics, quality, interlacing and raw output.
 */
#include "engine/transcode/ffmpeg_exception.h"
#include "engine/video/video_path.h"
#include "fixtures/media_fixtures.h"
#include "support/temp_folder.h"
#include "video_test_pictures.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <set>

extern "C" {
#include <libavutil/imgutils.h>
}

namespace varno::test {
namespace {

// The harness's output stream counts in 1/90000 ticks, so one frame at 25 fps is 90000 / 25 = 3600
// ticks, and tick n below means pts n * 3600.
constexpr int kTicksPerFrameAt25 = 90000 / 25; // output stream time base 1/90000

// What the encoder was handed, as the preview sees it.
struct HandedPicture
{
    // Width and Height are read when the picture is handed over; the data pointers it carries are
    // not copied.
    int Width;
    int Height;
    // Only the address of the first plane is kept, so a test can compare it with the input
    // picture's plane to see whether the very same buffer was handed on.
    const std::uint8_t* Luma;
    // Copied from the handed picture's interlaced_frame and top_field_first, so a test can check
    // what the encoder received.
    int Interlaced;
    int TopFieldFirst;
    // The picture type as handed to the encoder; AV_PICTURE_TYPE_NONE means the input's type was
    // cleared.
    AVPictureType Type;
};

// One video path with a real encoder, its packets, totals, messages and previews.
class PathRun
{
public:
    // Input size and format default to 176 x 144 YUV420P, the size GradientPicture draws in most
    // tests; the encoder takes its size from the recipe.
    PathRun(const EncoderRecipe& recipe, const VideoPathSettings& settings, int inputWidth = 176,
            int inputHeight = 144, AVPixelFormat inputFormat = AV_PIX_FMT_YUV420P)
        : encoder(OpenVideoEncoder(recipe))
    {
        // The message callback and preview capture this. That stays valid because the atomic
        // member makes PathRun neither copyable nor movable. path is declared last, so it is
        // destroyed before the encoder, stream and log it points to.
        path = std::make_unique<VideoPath>(
            encoder.get(), output.Stream(), inputWidth, inputHeight, inputFormat, settings,
            [this](LogLevel level, const std::string& text) { messages.emplace_back(level, text); },
            packets.Writer(), totals);
        // Set after construction; a test may replace it with its own callback, as the buffer-reuse
        // test does.
        path->onPreview = [this](const AVFrame& picture) {
            handed.push_back({picture.width, picture.height, picture.data[0], picture.interlaced_frame,
                              picture.top_field_first, picture.pict_type});
        };
    }

    // seconds is the picture's time on the input clock; quality is passed through and only matters
    // when SameQuality is set.
    void Encode(const AVFrame& picture, double seconds, float quality = 0)
    {
        path->EncodePicture(picture, seconds, quality, stop);
    }

    // Counts exact matches of level and text, so a message with any other wording or level does
    // not count.
    int Count(LogLevel level, const std::string& text) const
    {
        return static_cast<int>(std::count(messages.begin(), messages.end(), std::make_pair(level, text)));
    }

    const std::vector<PacketPtr>& Packets() const { return packets.Packets(); }
    // Decodes every packet collected so far with a decoder for the encoder's codec; call it after
    // Flush to see all pictures.
    std::vector<FramePtr> Decoded() const { return DecodePackets(*encoder, Packets()); }

    CodecContextPtr encoder;
    OutputStream output;
    PacketLog packets;
    TranscodeTotals totals;
    std::vector<std::pair<LogLevel, std::string>> messages;
    std::vector<HandedPicture> handed;
    // Passed by reference to every EncodePicture call, so setting it before encoding changes how
    // all later pictures are treated.
    std::atomic<bool> stop{false};
    std::unique_ptr<VideoPath> path;
};

// NTSC rate 30000/1001, about 29.97 fps; with 60 pictures the last is at 59 * 1001 / 30000 =
// 1.9686 s, about tick 49.2 at 25 fps.
std::vector<double> NtscTimes(int count)
{
    std::vector<double> times;
    for (int k = 0; k < count; ++k)
        times.push_back(k * 1001.0 / 30000.0);
    return times;
}

// Ten pictures at 25 fps, a pause of ten frames, ten more.
std::vector<double> TimesWithGap()
{
    // Twenty times in all: 0 to 0.36 s, then 0.8 to 1.16 s, leaving ticks 10 to 19 without a
    // picture.
    std::vector<double> times;
    for (int k = 0; k < 30; ++k) {
        if (k < 10 || k >= 20)
            times.push_back(k / 25.0);
    }
    return times;
}

// Light edges on all four sides mean the dark bands drawn into the picture were cut off before
// encoding; 70 is the luma threshold for light.
void ExpectLightEdges(const AVFrame& picture)
{
    // Rows and columns are checked at both ends, so a band left on any side fails.
    EXPECT_GT(RowLuma(picture, 0), 70);
    EXPECT_GT(RowLuma(picture, picture.height - 1), 70);
    EXPECT_GT(ColumnLuma(picture, 0), 70);
    EXPECT_GT(ColumnLuma(picture, picture.width - 1), 70);
}

class VideoPathTest : public ::testing::Test
{
protected:
    // The media libraries must be loaded before any encoder is opened in a test.
    void SetUp() override { LoadMediaLibraries(); }
};

// Sixty pictures at 29.97 fps go into a 25 fps encoder: written plus dropped is always 60. The
// constant-rate and automatic-without-variable-rate cases end at tick 50 with 51 packets;
// automatic with a variable-rate format ends at tick 49 with 50.
TEST_F(VideoPathTest, SyncDropsAndDuplicatesPicturesToKeepTheEncodersRate)
{
    struct Case
    {
        // Each case lists method, format flag, times, verbosity, then the expected written,
        // dropped and duplicated counts and the last packet's tick.
        const char* name;
        const char* codec;
        // SyncMethod as used in the cases: -1 automatic, 0 pass-through, 1 constant rate, 2
        // variable rate.
        int method;
        bool variableRateFormat;
        std::vector<double> times;
        int verbose;
        int written, dropped, duplicated;
        std::int64_t lastTick;
    };
    // In the gap cases, constant rate fills the ten empty ticks with 9 duplicates: 20 + 9 = 29
    // packets ending at tick 28. Variable and pass-through write only the 20 pictures and keep the
    // last at tick 29.
    const Case cases[] = {
        {"29.97 into 25, automatic, constant-rate format", "mpeg4", -1, false, NtscTimes(60), 3, 51, 9, 0,
         50},
        {"29.97 into 25, automatic, variable-rate format", "mpeg4", -1, true, NtscTimes(60), 3, 50, 10, 0,
         49},
        {"29.97 into 25, constant, messages below verbosity 3", "mpeg4", 1, false, NtscTimes(60), 2, 51, 9, 0,
         50},
        // Pictures keep their own rounded times; one that would share a tick takes the next free one.
        {"29.97 into 25, pass-through", "mpeg4", 0, false, NtscTimes(60), 3, 60, 0, 0, 59},
        {"pass-through from before zero", "mpeg4", 0, false, {-0.04, 0.0, 0.04}, 3, 3, 0, 0, 1},
        // A picture before the start (decoded on the way to a start time) does not push the others back.
        {"constant from before zero", "mpeg4", 1, false, {-0.04, 0.0, 0.04}, 3, 2, 1, 0, 1},
        {"gap, constant", "mpeg4", 1, false, TimesWithGap(), 3, 29, 0, 9, 28},
        {"gap, automatic, constant-rate format", "mpeg4", -1, false, TimesWithGap(), 3, 29, 0, 9, 28},
        {"gap, variable", "mpeg4", 2, false, TimesWithGap(), 3, 20, 0, 0, 29},
        {"gap, pass-through", "mpeg4", 0, false, TimesWithGap(), 3, 20, 0, 0, 29},
    };
    // A new PathRun per case, so totals, messages and packets never carry over between cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VideoPathSettings settings;
        settings.SyncMethod = c.method;
        settings.FormatAllowsVariableRate = c.variableRateFormat;
        settings.Verbose = c.verbose;
        EncoderRecipe recipe;
        recipe.Codec = c.codec;
        PathRun run(recipe, settings);
        for (std::size_t k = 0; k < c.times.size(); ++k)
            run.Encode(*GradientPicture(176, 144, AV_PIX_FMT_YUV420P, static_cast<int>(k)), c.times[k]);
        // Flush drains the pictures the encoder held back; without it the packet counts would be
        // short.
        run.path->Flush();

        EXPECT_EQ(run.path->FramesWritten(), c.written);
        ASSERT_EQ(run.Packets().size(), static_cast<std::size_t>(c.written));
        // Only the last packet's pts is checked, e.g. tick 50 * 3600 = 180000 for the
        // constant-rate NTSC case.
        EXPECT_EQ(run.Packets().back()->pts, c.lastTick * kTicksPerFrameAt25);
        EXPECT_EQ(run.totals.FramesDropped, c.dropped);
        EXPECT_EQ(run.totals.FramesDuplicated, c.duplicated);
        // The flag must be set by any drop or duplicate and stay clear when there are none.
        EXPECT_EQ(run.totals.DupDropNoticed, c.dropped + c.duplicated > 0);
        const bool told = c.verbose > 2;
        // Each drop gives its own message, but only at verbosity 3 or above.
        EXPECT_EQ(run.Count(LogLevel::Verbose, "*** drop!"), told ? c.dropped : 0);
        // A run of duplicates is reported in one message with its count, as in the gap cases with
        // 9.
        EXPECT_EQ(run.Count(LogLevel::Verbose, "*** 9 dup!"), told && c.duplicated == 9 ? 1 : 0);
        // The message total is one per drop plus one for the whole duplicate run, and zero below
        // verbosity 3.
        EXPECT_EQ(run.messages.size(), told ? static_cast<std::size_t>(c.dropped + (c.duplicated > 0)) : 0u);
    }
}

// Constant-rate sync over TimesWithGap writes 29 pictures: 20 real ones and 9 duplicates for the
// gap.
TEST_F(VideoPathTest, TheFrameLimitAndAStopCutTheCopies)
{
    struct Case
    {
        const char* name;
        int maxFrames;
        bool stop;
        int written;
    };
    // 15 stops after 10 pictures and 5 of the 9 duplicates; 5 stops before the gap. A stop set
    // from the start leaves 20, each picture once with no duplicates.
    const Case cases[] = {
        {"no limit", 0x7FFFFFFF, false, 29},
        {"limit inside the duplicates", 15, false, 15},
        {"limit before the gap", 5, false, 5},
        {"stop: each picture once", 0x7FFFFFFF, true, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VideoPathSettings settings;
        // Constant rate, so the gap is filled with duplicates that the limit or stop can cut.
        settings.SyncMethod = 1;
        settings.MaxFrames = c.maxFrames;
        PathRun run(EncoderRecipe{}, settings);
        // Set before any picture, so every EncodePicture call sees a stop.
        run.stop = c.stop;
        const std::vector<double> times = TimesWithGap();
        for (std::size_t k = 0; k < times.size(); ++k)
            run.Encode(*GradientPicture(176, 144, AV_PIX_FMT_YUV420P, static_cast<int>(k)), times[k]);
        run.path->Flush();

        EXPECT_EQ(run.path->FramesWritten(), c.written);
        EXPECT_EQ(run.Packets().size(), static_cast<std::size_t>(c.written));
    }
}

// The last picture is repeated until the pictures' end as the sync method repeats a picture before a gap.
TEST_F(VideoPathTest, TheLastPictureLastsUntilThePicturesEnd)
{
    // Fields are the sync settings, input times, end time in seconds passed to EndPictures, frame
    // limit and stop, then expected written and duplicated counts and the highest tick.
    struct Case
    {
        const char* name;
        int method;
        bool variableRateFormat;
        std::vector<double> times;
        double end;
        int maxFrames;
        bool stop;
        int written, duplicated;
        std::int64_t lastTick;
    };
    const std::vector<double> oneFps = {0.0, 1.0};
    const std::vector<double> steady = {0.0, 0.04, 0.08, 0.12};
    // Two pictures at 0 s and 1 s with an end at 2 s. At constant rate the ticks 0 to 49 are
    // filled: 2 pictures plus 48 duplicates. Variable rate writes the second picture once more at
    // tick 49. Pass-through leaves just ticks 0 and 25. A 30-frame limit ends at tick 29.
    const Case cases[] = {
        {"1 fps, constant", 1, false, oneFps, 2.0, 0x7FFFFFFF, false, 50, 48, 49},
        {"1 fps, automatic, constant-rate format", -1, false, oneFps, 2.0, 0x7FFFFFFF, false, 50, 48, 49},
        {"1 fps, automatic, variable-rate format", -1, true, oneFps, 2.0, 0x7FFFFFFF, false, 3, 1, 49},
        {"1 fps, variable", 2, false, oneFps, 2.0, 0x7FFFFFFF, false, 3, 1, 49},
        {"1 fps, pass-through keeps the pictures as they are", 0, false, oneFps, 2.0, 0x7FFFFFFF, false, 2, 0,
         25},
        {"1 fps, frame limit", 1, false, oneFps, 2.0, 30, false, 30, 28, 29},
        {"1 fps, stopped", 1, false, oneFps, 2.0, 0x7FFFFFFF, true, 2, 23, 1},
        {"the encoder's rate, constant", 1, false, steady, 0.16, 0x7FFFFFFF, false, 4, 0, 3},
        {"the encoder's rate, variable", 2, false, steady, 0.16, 0x7FFFFFFF, false, 4, 0, 3},
        {"an end before the last picture's own", 1, false, steady, 0.1, 0x7FFFFFFF, false, 4, 0, 3},
    };
    // Steady pictures at exactly 25 fps end at 0.16 s, one frame after the last at 0.12 s, so
    // nothing is duplicated. An end at 0.1 s, earlier than the last picture, adds nothing either.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VideoPathSettings settings;
        settings.SyncMethod = c.method;
        settings.FormatAllowsVariableRate = c.variableRateFormat;
        settings.MaxFrames = c.maxFrames;
        PathRun run(EncoderRecipe{}, settings);
        run.stop = c.stop;
        for (std::size_t k = 0; k < c.times.size(); ++k)
            run.Encode(*GradientPicture(176, 144, AV_PIX_FMT_YUV420P, static_cast<int>(k)), c.times[k]);
        // EndPictures comes before Flush so the repeated last picture is encoded and then drained
        // with the rest.
        run.path->EndPictures(c.end, run.stop);
        run.path->Flush();

        EXPECT_EQ(run.path->FramesWritten(), c.written);
        ASSERT_EQ(run.Packets().size(), static_cast<std::size_t>(c.written));
        // The highest pts, not the last packet's, since the last packet in order may not carry the
        // latest time.
        std::int64_t lastPts = 0;
        for (const PacketPtr& packet : run.Packets())
            lastPts = std::max(lastPts, packet->pts);
        EXPECT_EQ(lastPts, c.lastTick * kTicksPerFrameAt25);
        EXPECT_EQ(run.totals.FramesDuplicated, c.duplicated);
    }
}

// Bands are {Top, Bottom, Left, Right}. {16, 16, 8, 8} leaves 176 - 16 = 160 by 144 - 32 = 112, so
// the third case needs no scaling yet is still copied.
TEST_F(VideoPathTest, CropAndScaleGiveTheEncoderItsOwnSizeAndFormat)
{
    struct Case
    {
        const char* name;
        CropBands bands;
        int encoderWidth, encoderHeight;
        AVPixelFormat inputFormat;
        // Only a picture with no crop, the encoder's size and its format may be handed on as the
        // input itself.
        bool pictureHandedAsIs; // no scaler, no copy
    };
    const Case cases[] = {
        {"crop and scale up", {16, 16, 8, 8}, 320, 240, AV_PIX_FMT_YUV420P, false},
        {"crop and scale down", {16, 16, 8, 8}, 96, 64, AV_PIX_FMT_YUV420P, false},
        {"crop to the encoder's size", {16, 16, 8, 8}, 160, 112, AV_PIX_FMT_YUV420P, false},
        {"crop and convert the pixel format", {16, 16, 8, 8}, 160, 112, AV_PIX_FMT_YUV422P, false},
        {"same size and format", {}, 176, 144, AV_PIX_FMT_YUV420P, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VideoPathSettings settings;
        settings.CropTop = c.bands.Top;
        settings.CropBottom = c.bands.Bottom;
        settings.CropLeft = c.bands.Left;
        settings.CropRight = c.bands.Right;
        EncoderRecipe recipe;
        recipe.Width = c.encoderWidth;
        recipe.Height = c.encoderHeight;
        PathRun run(recipe, settings, 176, 144, c.inputFormat);
        // Inputs are kept alive so their plane addresses can be compared with what the encoder was
        // handed.
        std::vector<FramePtr> pictures;
        for (int k = 0; k < 5; ++k) {
            // The dark bands are drawn exactly where the crop removes them, so light edges after
            // decoding show the crop hit its mark.
            pictures.push_back(GradientPicture(176, 144, c.inputFormat, k, c.bands));
            run.Encode(*pictures.back(), k / 25.0);
        }
        run.path->Flush();

        ASSERT_EQ(run.handed.size(), 5u);
        for (std::size_t k = 0; k < run.handed.size(); ++k) {
            EXPECT_EQ(run.handed[k].Width, c.encoderWidth);
            EXPECT_EQ(run.handed[k].Height, c.encoderHeight);
            // A matching first-plane address means the input buffer was handed on directly, with
            // no scale and no copy.
            EXPECT_EQ(run.handed[k].Luma == pictures[k]->data[0], c.pictureHandedAsIs);
        }
        const std::vector<FramePtr> decoded = run.Decoded();
        ASSERT_EQ(decoded.size(), 5u);
        for (const FramePtr& picture : decoded) {
            EXPECT_EQ(picture->width, c.encoderWidth);
            EXPECT_EQ(picture->height, c.encoderHeight);
            ExpectLightEdges(*picture); // the dark bands were cut off
        }
    }
}

// Whoever is handed a picture (the encoder holding it back for B-frames, the preview) may keep a
// reference to it; the next picture must not be scaled or copied over it.
TEST_F(VideoPathTest, HandedPicturesStayIntactWhileReferenced)
{
    struct Case
    {
        const char* name;
        int encoderWidth, encoderHeight;
    };
    // One case scales 160 x 112 up to 320 x 240. The other needs no scaling: 176 - 16 by 144 - 32
    // is exactly 160 x 112, so the crop is only copied.
    for (const Case& c : {Case{"scaled", 320, 240}, Case{"crop copied to an aligned picture", 160, 112}}) {
        SCOPED_TRACE(c.name);
        VideoPathSettings settings;
        settings.CropTop = settings.CropBottom = 16;
        settings.CropLeft = settings.CropRight = 8;
        EncoderRecipe recipe;
        recipe.Width = c.encoderWidth;
        recipe.Height = c.encoderHeight;
        PathRun run(recipe, settings);
        std::vector<FramePtr> kept;
        std::vector<double> lumaWhenHanded;
        // av_frame_clone takes a new reference to the handed picture's buffers rather than a copy.
        // If the path later wrote the next picture into the same buffer, the kept clone's luma
        // would change.
        run.path->onPreview = [&](const AVFrame& picture) {
            kept.emplace_back(av_frame_clone(&picture));
            // Middle row luma taken at hand time, to compare later with the kept reference.
            lumaWhenHanded.push_back(RowLuma(picture, picture.height / 2));
        };
        // No Flush: every picture reaches the preview as it is handed over, and the check is on
        // buffers still held.
        for (int k = 0; k < 5; ++k)
            run.Encode(*GradientPicture(176, 144, AV_PIX_FMT_YUV420P, 10 * k), k / 25.0);

        ASSERT_EQ(kept.size(), 5u);
        for (std::size_t k = 0; k < kept.size(); ++k) {
            EXPECT_EQ(RowLuma(*kept[k], kept[k]->height / 2), lumaWhenHanded[k]) << "picture " << k;
            if (k > 0) {
                // Without this a path handing the same picture five times would pass the equality
                // check above.
                EXPECT_NE(lumaWhenHanded[k], lumaWhenHanded[k - 1]);
            }
        }
    }
}

// Each case switches from 176 x 144 after three pictures to a new size or format. The crop must
// scale with the size: 352 x 288 is twice 176 x 144, so {16, 16, 8, 8} becomes {32, 32, 16, 16}.
TEST_F(VideoPathTest, ASizeChangeKeepsTheCropInProportionAndRebuildsTheScaler)
{
    struct Case
    {
        int width, height;
        AVPixelFormat format;
        CropBands bands;      // where the first bands fall on the new size
        const char* newShape; // as the message names it
    };
    // The newShape text is matched in full, so it must name the size as WxH and the pixel format's
    // name.
    const Case cases[] = {
        {352, 288, AV_PIX_FMT_YUV420P, {32, 32, 16, 16}, "352x288, yuv420p"},
        {264, 216, AV_PIX_FMT_YUV420P, {24, 24, 12, 12}, "264x216, yuv420p"},
        {88, 72, AV_PIX_FMT_YUV420P, {8, 8, 4, 4}, "88x72, yuv420p"},
        {176, 144, AV_PIX_FMT_YUV422P, {16, 16, 8, 8}, "176x144, yuv422p"},
    };
    EncoderRecipe recipe;
    recipe.Width = 320;
    recipe.Height = 240;
    // A fixed quantiser of 2 keeps coding loss small, so the two paths' decoded pictures can be
    // compared within a mean luma difference of 2.
    recipe.Flags = AV_CODEC_FLAG_QSCALE;
    recipe.GlobalQuality = 2 * FF_QP2LAMBDA; // fine enough to compare pictures
    auto settingsWith = [](const CropBands& bands) {
        VideoPathSettings settings;
        settings.CropTop = bands.Top;
        settings.CropBottom = bands.Bottom;
        settings.CropLeft = bands.Left;
        settings.CropRight = bands.Right;
        // These indexes appear in the size-change message as "#1.2".
        settings.InputFileIndex = 1;
        settings.InputStreamIndex = 2;
        return settings;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newShape);
        PathRun run(recipe, settingsWith({16, 16, 8, 8}));
        // The same new pictures through a path that knew their size from the start.
        PathRun fromTheStart(recipe, settingsWith(c.bands), c.width, c.height, c.format);
        for (int k = 0; k < 6; ++k) {
            if (k < 3) {
                // First three pictures use the original size and bands; continue skips the
                // reference path for them.
                run.Encode(*GradientPicture(176, 144, AV_PIX_FMT_YUV420P, 10 * k, {16, 16, 8, 8}), k / 25.0);
                continue;
            }
            const FramePtr picture = GradientPicture(c.width, c.height, c.format, 10 * k, c.bands);
            run.Encode(*picture, k / 25.0);
            // Times shifted by three frames so the reference path's pictures start at 0.
            fromTheStart.Encode(*picture, (k - 3) / 25.0);
        }
        run.path->Flush();
        fromTheStart.path->Flush();

        EXPECT_EQ(
            run.Count(LogLevel::Quiet, std::string("Input Stream #1.2 frame size changed to ") + c.newShape),
            1);
        // The size-change notice is the only message; the rebuild itself logs nothing else.
        EXPECT_EQ(run.messages.size(), 1u);
        const std::vector<FramePtr> decoded = run.Decoded();
        const std::vector<FramePtr> expected = fromTheStart.Decoded();
        // Three original plus three new pictures from the switched path, three from the reference
        // path.
        ASSERT_EQ(decoded.size(), 6u);
        ASSERT_EQ(expected.size(), 3u);
        for (std::size_t k = 0; k < decoded.size(); ++k) {
            EXPECT_EQ(decoded[k]->width, 320);
            EXPECT_EQ(decoded[k]->height, 240);
            ExpectLightEdges(*decoded[k]);
            if (k >= 3) {
                // Switched picture k is compared with reference picture k - 3, the same input.
                EXPECT_LT(MeanLumaDifference(*decoded[k], *expected[k - 3]), 2) << "picture " << k;
            }
        }
    }
}

// Pictures that change size midway (recordings joined end to end) are scaled to the size the encoder
// started with, also when the first ones needed no scaling.
TEST_F(VideoPathTest, ASizeChangeWithoutAScalerIsScaledToTheFirstSize)
{
    // Default settings: no crop, encoder at the input size, so the first picture needs no scaler.
    PathRun run(EncoderRecipe{}, VideoPathSettings{});
    run.Encode(*GradientPicture(176, 144, AV_PIX_FMT_YUV420P, 0), 0);
    run.Encode(*GradientPicture(352, 288, AV_PIX_FMT_YUV420P, 1), 0.04);
    // Default settings use input file and stream 0, so the message names "#0.0".
    EXPECT_EQ(run.Count(LogLevel::Quiet, "Input Stream #0.0 frame size changed to 352x288, yuv420p"), 1);
    // Both pictures are written, so the second was scaled to 176 x 144 rather than refused.
    EXPECT_EQ(run.path->FramesWritten(), 2);
}

TEST_F(VideoPathTest, APictureThatCannotBeCroppedIsSkippedOrEndsTheTask)
{
    // With ExitOnError the crop failure throws from Encode; without it, it is logged at Error
    // level and the picture is skipped.
    for (const bool exitOnError : {false, true}) {
        SCOPED_TRACE(exitOnError ? "exit on error" : "go on");
        VideoPathSettings settings;
        settings.CropTop = settings.CropBottom = settings.CropLeft = settings.CropRight = 8;
        settings.ExitOnError = exitOnError;
        EncoderRecipe recipe;
        recipe.Width = 160;
        // 176 - 16 by 144 - 16 is 160 x 128, the encoder's size, so only the crop is asked for.
        recipe.Height = 128;
        // One bit per pixel: a left band of 8 pixels is not a whole number of pointer steps per plane.
        PathRun run(recipe, settings, 176, 144, AV_PIX_FMT_MONOWHITE);
        const FramePtr picture = GradientPicture(176, 144, AV_PIX_FMT_MONOWHITE, 0);
        if (exitOnError) {
            try {
                run.Encode(*picture, 0);
                FAIL() << "no exception";
            } catch (const FFmpegException& error) {
                EXPECT_STREQ(error.what(), "error cropping picture");
            }
        } else {
            run.Encode(*picture, 0);
            EXPECT_EQ(run.Count(LogLevel::Error, "error cropping picture"), 1);
        }
        // In both modes nothing reaches the encoder, so Flush yields no packets.
        run.path->Flush();
        EXPECT_EQ(run.path->FramesWritten(), 0);
        EXPECT_TRUE(run.Packets().empty());
    }
}

TEST_F(VideoPathTest, FlushWritesThePacketsTheEncoderHeldBack)
{
    struct Case
    {
        const char* codec;
        int bFrames;
    };
    // Both codecs use B-frames, so the encoder holds pictures back until later ones arrive.
    for (const Case& c : {Case{"mpeg4", 2}, Case{"libx264", 3}}) {
        SCOPED_TRACE(c.codec);
        EncoderRecipe recipe;
        recipe.Codec = c.codec;
        recipe.BFrames = c.bFrames;
        PathRun run(recipe, VideoPathSettings{});
        constexpr int kPictures = 12;
        for (int k = 0; k < kPictures; ++k)
            run.Encode(*GradientPicture(176, 144, AV_PIX_FMT_YUV420P, k), k / 25.0);
        const std::size_t beforeFlush = run.Packets().size();
        run.path->Flush();

        // Some packets are still inside the encoder before Flush.
        EXPECT_LT(beforeFlush, static_cast<std::size_t>(kPictures));
        ASSERT_EQ(run.Packets().size(), static_cast<std::size_t>(kPictures));
        // Times are compared as a set because B-frames make packet order differ from pts order.
        std::set<std::int64_t> times;
        std::int64_t bytes = 0;
        for (const PacketPtr& packet : run.Packets()) {
            // Every packet must carry index 1, the output stream index this harness expects.
            EXPECT_EQ(packet->stream_index, 1);
            times.insert(packet->pts);
            bytes += packet->size;
        }
        std::set<std::int64_t> expected;
        for (int k = 0; k < kPictures; ++k)
            expected.insert(std::int64_t{k} * kTicksPerFrameAt25);
        EXPECT_EQ(times, expected);
        // The first packet written must be a key frame.
        EXPECT_NE(run.Packets().front()->flags & AV_PKT_FLAG_KEY, 0);
        // VideoBytes must equal the sum of all packet sizes.
        EXPECT_EQ(run.totals.VideoBytes, bytes);
        EXPECT_EQ(run.Decoded().size(), static_cast<std::size_t>(kPictures));
    }
}

TEST_F(VideoPathTest, PassOneAppendsTheEncoderStatisticsToTheLog)
{
    TempFolder folder;
    const std::string logName = folder.File("pass-0.log");
    VideoPathSettings settings;
    // The path writes into this file; the test owns and closes it.
    settings.PassOneLog = std::fopen(logName.c_str(), "wb");
    ASSERT_NE(settings.PassOneLog, nullptr);
    EncoderRecipe recipe;
    recipe.Flags = AV_CODEC_FLAG_PASS1;
    recipe.BFrames = 2;
    {
        PathRun run(recipe, settings);
        for (int k = 0; k < 10; ++k)
            run.Encode(*GradientPicture(176, 144, AV_PIX_FMT_YUV420P, k), k / 25.0);
        run.path->Flush();
        ASSERT_EQ(run.Packets().size(), 10u);
    }
    std::fclose(settings.PassOneLog);

    const std::string text = ReadTextFile(logName);
    // Counting newlines gives one statistics line per coded picture: 10 pictures, 10 lines.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 10); // one line per coded picture
}

TEST_F(VideoPathTest, LastQualityIsTheQualityOfTheLastCodedPicture)
{
    struct Case
    {
        const char* name;
        int encoderQuality;
        bool sameQuality;
        float inputQuality;
        float expected;
    };
    // With a fixed quantiser the reported quality equals GlobalQuality. With SameQuality the
    // input's 5 * FF_QP2LAMBDA wins over the encoder's 3 * FF_QP2LAMBDA.
    const Case cases[] = {
        {"fixed quantiser 3", 3 * FF_QP2LAMBDA, false, 0, 3 * FF_QP2LAMBDA},
        {"fixed quantiser 8", 8 * FF_QP2LAMBDA, false, 0, 8 * FF_QP2LAMBDA},
        {"same quality as the input", 3 * FF_QP2LAMBDA, true, 5 * FF_QP2LAMBDA, 5 * FF_QP2LAMBDA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VideoPathSettings settings;
        settings.SameQuality = c.sameQuality;
        EncoderRecipe recipe;
        recipe.Flags = AV_CODEC_FLAG_QSCALE;
        recipe.GlobalQuality = c.encoderQuality;
        PathRun run(recipe, settings);
        for (int k = 0; k < 3; ++k) {
            run.Encode(*GradientPicture(176, 144, AV_PIX_FMT_YUV420P, k), k / 25.0, c.inputQuality);
            // Checked after each picture, not only at the end, so it must follow every coded
            // picture.
            EXPECT_FLOAT_EQ(run.path->LastQuality(), c.expected);
        }
    }
}

TEST_F(VideoPathTest, InterlacingAndPictureTypeReachTheEncoder)
{
    struct Case
    {
        const char* name;
        bool interlacedEncoding;
        int topFieldFirstSetting;
        int meThreshold;
        int pictureTopFieldFirst;
        int handedTopFieldFirst;
        AVPictureType handedType;
    };
    // With interlaced DCT the setting 1 overrides the picture's 0, and -1 takes the picture's 1.
    // Progressive encoding keeps the picture's 1 even with setting 0. Without a motion threshold
    // the P type is cleared to NONE; threshold 4 keeps it.
    const Case cases[] = {
        {"interlaced encoding, setting wins", true, 1, 0, 0, 1, AV_PICTURE_TYPE_NONE},
        {"interlaced encoding, the picture's order", true, -1, 0, 1, 1, AV_PICTURE_TYPE_NONE},
        {"progressive encoding keeps the picture's order", false, 0, 0, 1, 1, AV_PICTURE_TYPE_NONE},
        {"motion threshold keeps the picture's type", false, -1, 4, 0, 0, AV_PICTURE_TYPE_P},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VideoPathSettings settings;
        settings.TopFieldFirst = c.topFieldFirstSetting;
        settings.MeThreshold = c.meThreshold;
        EncoderRecipe recipe;
        recipe.Flags = c.interlacedEncoding ? AV_CODEC_FLAG_INTERLACED_DCT : 0;
        PathRun run(recipe, settings);
        const FramePtr picture = GradientPicture(176, 144, AV_PIX_FMT_YUV420P, 0);
        // All cases mark the input interlaced and as a P picture, so only the settings change what
        // the encoder receives.
        picture->interlaced_frame = 1;
        picture->top_field_first = c.pictureTopFieldFirst;
        picture->pict_type = AV_PICTURE_TYPE_P;
        run.Encode(*picture, 0);

        // No Flush is needed: the preview fires when the picture is handed over.
        ASSERT_EQ(run.handed.size(), 1u);
        EXPECT_EQ(run.handed[0].Interlaced, 1);
        EXPECT_EQ(run.handed[0].TopFieldFirst, c.handedTopFieldFirst);
        EXPECT_EQ(run.handed[0].Type, c.handedType);
    }
}

TEST_F(VideoPathTest, ARawPictureFormatTakesThePictureAsItsPacket)
{
    VideoPathSettings settings;
    // Each packet is then the picture itself after crop and scale, not encoder output.
    settings.RawPictureFormat = true;
    settings.CropTop = settings.CropBottom = 16;
    settings.CropLeft = settings.CropRight = 8;
    EncoderRecipe recipe;
    recipe.Codec = "rawvideo";
    recipe.Width = 88;
    recipe.Height = 72;
    PathRun run(recipe, settings);
    for (int k = 0; k < 3; ++k)
        run.Encode(*GradientPicture(176, 144, AV_PIX_FMT_YUV420P, k, {16, 16, 8, 8}), k / 25.0);
    run.path->Flush();

    // Alignment 1 gives the packed size: 88 * 72 luma plus two 44 * 36 chroma planes, 6336 + 3168
    // = 9504 bytes.
    const int size = av_image_get_buffer_size(AV_PIX_FMT_YUV420P, 88, 72, 1);
    ASSERT_EQ(run.Packets().size(), 3u);
    for (int k = 0; k < 3; ++k) {
        const AVPacket& packet = *run.Packets()[k];
        EXPECT_EQ(packet.size, size);
        EXPECT_EQ(packet.pts, k * kTicksPerFrameAt25);
        // Every raw packet is marked as a key frame.
        EXPECT_NE(packet.flags & AV_PKT_FLAG_KEY, 0);
        EXPECT_EQ(packet.stream_index, 1);
    }
    // Three pictures of 9504 bytes make 28512.
    EXPECT_EQ(run.totals.VideoBytes, 3 * size);
    const std::vector<FramePtr> decoded = run.Decoded();
    ASSERT_EQ(decoded.size(), 3u);
    for (const FramePtr& picture : decoded)
        ExpectLightEdges(*picture);
}

// Bands scale with the size change from 176 x 144 and are rounded down to even. At 264 x 216 the
// factor is 1.5, so {10, 6, 6, 10} gives 15, 9, 9, 15, then 14, 8, 8, 14.
TEST(VideoCropBands, FollowTheFirstProportionsRoundedDownToEven)
{
    struct Case
    {
        CropBands first;
        int width, height;
        CropBands expected;
    };
    const Case cases[] = {
        {{16, 16, 8, 8}, 352, 288, {32, 32, 16, 16}},
        {{16, 16, 8, 8}, 88, 72, {8, 8, 4, 4}},
        {{10, 6, 6, 10}, 264, 216, {14, 8, 8, 14}}, // 15, 9, 9, 15 before rounding
        {{0, 0, 0, 0}, 352, 288, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // The first bands always belong to 176 x 144 here. Zero bands stay zero at any size.
        const CropBands bands = ProportionalBands(c.first, 176, 144, c.width, c.height);
        EXPECT_EQ(bands.Top, c.expected.Top);
        EXPECT_EQ(bands.Bottom, c.expected.Bottom);
        EXPECT_EQ(bands.Left, c.expected.Left);
        EXPECT_EQ(bands.Right, c.expected.Right);
    }
}

} // namespace
} // namespace varno::test
