// Decoded pictures on their way to the encoder: the application's hook, frame-hook plug-ins and
// deinterlacing, seen in the pictures the conversions wrote.
#include "video_conversion_test.h"
#include "video_test_pictures.h"

#include <cmath>
#include <stdexcept>

namespace varno::test {
namespace {

// The rectangle the drawing hook paints pure blue.
constexpr int kLeft = 16, kTop = 16, kRight = 80, kBottom = 64;

// Bitmap rows hold 3 bytes per pixel in blue, green, red order, so byte 0 set to 255 is blue. The
// painted rectangle covers columns 16 to 79 and rows 16 to 63.
void PaintBlue(Bitmap& bitmap)
{
    for (int y = kTop; y < kBottom; ++y) {
        std::uint8_t* pixel = bitmap.Row(y) + 3 * kLeft;
        for (int x = kLeft; x < kRight; ++x, pixel += 3) {
            pixel[0] = 255;
            pixel[1] = 0;
            pixel[2] = 0;
        }
    }
}

bool NearBlue(const Colour& colour)
{
    // Loose limits allow for lossy encoding and the colour conversion back to BGR24.
    return colour.B > 215 && colour.G < 40 && colour.R < 40;
}

// Every picture of the two conversions holds the same bytes.
void ExpectSamePictures(const std::vector<FramePtr>& first, const std::vector<FramePtr>& second)
{
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t index = 0; index < first.size(); ++index)
        EXPECT_TRUE(SamePixels(*first[index], *second[index])) << "picture " << index;
}

class PicturePreparationTest : public VideoConversionTest
{
protected:
    // The pictures of the same conversion without a hook.
    std::vector<FramePtr> Plain(AVPixelFormat format = AV_PIX_FMT_YUV420P)
    {
        // Converts the same source with no hook, so pixels can be compared index by index with a
        // hooked run.
        return ConvertedPictures(Request("plain.avi"), format);
    }

    ConversionRequest Hooked(const std::string& name, CustomHookHandler hook)
    {
        ConversionRequest request = Request(name);
        // Prepare runs on the engine before the conversion. The hook is captured by value, so the
        // request still works after Hooked returns.
        request.Prepare = [hook](Transcoder& engine) {
            engine.onCustomHook = hook;
        };
        return request;
    }

    // A clip whose lines alternate between dark and light, as the two fields of a moving scene may.
    std::string CombedClip()
    {
        ConversionRequest request = Request("combed.avi");
        request.OutputRecord.VideoCodec = "ffvhuff";
        // Odd rows get luma 235 and even rows 16, with neutral chroma, so neighbouring lines
        // differ by 219.
        request.OutputRecord.VideoFilters = "geq=lum='if(mod(Y,2),235,16)':cb=128:cr=128";
        const Conversion result = Convert(request);
        // EXPECT rather than ASSERT, because the ASSERT macros cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(result.Finished) << result.Error;
        return request.Output;
    }
};

TEST_F(PicturePreparationTest, AHookThatDrawsChangesEveryEncodedPicture)
{
    std::vector<int> frameNumbers;
    std::vector<std::int64_t> times;
    const ConversionRequest request = Hooked("drawn.avi", [&](EngineHookCall& call) {
        frameNumbers.push_back(call.FrameNumber);
        times.push_back(call.PTS);
        ASSERT_EQ(call.Picture->Width(), kWidth);
        ASSERT_EQ(call.Picture->Height(), kHeight);
        EXPECT_TRUE(call.Update);
        EXPECT_FALSE(call.StopHook);
        PaintBlue(*call.Picture);
    });
    const auto drawn = ConvertedPictures(request, AV_PIX_FMT_BGR24);
    const auto plain = Plain(AV_PIX_FMT_BGR24);

    ASSERT_EQ(drawn.size(), static_cast<std::size_t>(kPictures));
    for (std::size_t index = 0; index < drawn.size(); ++index) {
        // Three points inside the rectangle, kept 4 or 5 pixels from its corners. The plain run
        // must not be blue at those points, which shows that the hook did the painting.
        for (const auto& [x, y] : {std::pair{kLeft + 4, kTop + 4}, std::pair{kRight - 5, kBottom - 5},
                                   std::pair{(kLeft + kRight) / 2, (kTop + kBottom) / 2}}) {
            EXPECT_TRUE(NearBlue(PixelAt(*drawn[index], x, y)))
                << "picture " << index << " at " << x << "," << y;
            EXPECT_FALSE(NearBlue(PixelAt(*plain[index], x, y)));
        }
        // Outside the rectangle the picture is the source's.
        const Colour outside = PixelAt(*drawn[index], kWidth - 20, kHeight - 20);
        const Colour source = PixelAt(*plain[index], kWidth - 20, kHeight - 20);
        // Only green is compared, within 12, to allow for encoding loss.
        EXPECT_NEAR(outside.G, source.G, 12) << "picture " << index;
    }
    ASSERT_EQ(frameNumbers.size(), static_cast<std::size_t>(kPictures));
    for (std::size_t index = 0; index < frameNumbers.size(); ++index) {
        EXPECT_EQ(frameNumbers[index], static_cast<int>(index) + 1);
        // Frame numbers count from 1 and PTS steps by 40000 per picture, so picture 2 is number 3
        // at 80000.
        EXPECT_EQ(times[index], static_cast<std::int64_t>(index) * 40000);
    }
}

TEST_F(PicturePreparationTest, AHookThatClearsUpdateOrThrowsLeavesThePicturesAsTheyWere)
{
    const auto plain = Plain();
    struct Case
    {
        const char* Name;
        CustomHookHandler Hook;
    };
    const Case cases[] = {
        {"unchanged.avi",
         [](EngineHookCall& call) {
             PaintBlue(*call.Picture);
             // The picture is painted but Update is cleared; like the throwing case, the output
             // must match the plain run byte for byte.
             call.Update = false;
         }},
        {"throwing.avi",
         [](EngineHookCall& call) {
             PaintBlue(*call.Picture);
             throw std::runtime_error("no brush today");
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        const ConversionRequest request = Hooked(test.Name, test.Hook);
        const Conversion result = Convert(request);
        ASSERT_TRUE(result.Finished) << result.Error;
        ExpectSamePictures(DecodeVideoFile(request.Output), plain);
    }
}

TEST_F(PicturePreparationTest, AnExceptionIsLoggedForEveryPictureAndTheConversionGoesOn)
{
    int calls = 0;
    const ConversionRequest request = Hooked("throwing.avi", [&](EngineHookCall&) {
        ++calls;
        throw std::runtime_error("no brush today");
    });
    const Conversion result = Convert(request);
    ASSERT_TRUE(result.Finished) << result.Error;
    EXPECT_EQ(calls, kPictures);
    int logged = 0;
    for (const auto& [level, text] : result.Log)
        logged += level == LogLevel::Error && text == "Error occurs OnCustomHook: no brush today";
    EXPECT_EQ(logged, kPictures);
    // Every picture is still encoded despite the exceptions.
    EXPECT_EQ(VideoPackets(request.Output), kPictures);
}

TEST_F(PicturePreparationTest, StopHookEndsTheCallsForTheRestOfTheTask)
{
    int calls = 0;
    const ConversionRequest request = Hooked("stopped.avi", [&](EngineHookCall& call) {
        PaintBlue(*call.Picture);
        // StopHook is set on the third call; the call count staying at 3 shows no later picture
        // reached the hook.
        call.StopHook = ++calls == 3;
    });
    const auto stopped = ConvertedPictures(request, AV_PIX_FMT_BGR24);
    EXPECT_EQ(calls, 3);
    ASSERT_EQ(stopped.size(), static_cast<std::size_t>(kPictures));
    const int x = (kLeft + kRight) / 2, y = (kTop + kBottom) / 2;
    // The picture that asked to stop still keeps what was drawn on it.
    for (std::size_t index = 0; index < stopped.size(); ++index)
        EXPECT_EQ(NearBlue(PixelAt(*stopped[index], x, y)), index < 3) << "picture " << index;
}

TEST_F(PicturePreparationTest, PluginsRunOnEveryPictureBesideTheHook)
{
    ConversionRequest request = Hooked("plugin.avi", [](EngineHookCall& call) { PaintBlue(*call.Picture); });
    // Wraps the earlier Prepare, so the custom hook is installed first and then the plug-in is
    // added.
    request.Prepare = [hooked = request.Prepare](Transcoder& engine) {
        hooked(engine);
        // The argument after the plug-in path is the value its Configure reads as argv[1].
        engine.ApplyOption("vhook", std::string(PAINT_HOOK) + " 235");
    };
    const auto pictures = ConvertedPictures(request);
    ASSERT_EQ(pictures.size(), static_cast<std::size_t>(kPictures));
    for (std::size_t index = 0; index < pictures.size(); ++index) {
        // The plug-in paints the top quarter light, the hook a blue block below it.
        EXPECT_NEAR(RowLuma(*pictures[index], 4), 235, 3) << "picture " << index;
        // Row 48, column 48 of the luma plane lies inside the hook's rectangle. Pure blue in
        // limited-range BT.601 has luma about 16 + 0.098 * 255 = 41.
        EXPECT_NEAR(pictures[index]->data[0][48 * pictures[index]->linesize[0] + 48], 41, 12)
            << "picture " << index;
    }
}

double MeanLineStep(const AVFrame& picture)
{
    double sum = 0;
    // Mean absolute difference between neighbouring row averages. It is about 219 on the combed
    // clip and needs a picture at least two rows high.
    for (int y = 0; y + 1 < picture.height; ++y)
        sum += std::abs(RowLuma(picture, y) - RowLuma(picture, y + 1));
    return sum / (picture.height - 1);
}

TEST_F(PicturePreparationTest, DeinterlacingSmoothsAlternatingLinesWithoutHoldingPicturesBack)
{
    const std::string combed = CombedClip();
    ConversionRequest request = Request(combed, "deinterlaced.avi");
    request.OutputRecord.VideoCodec = "ffvhuff";
    request.OutputRecord.ExtOptions = "deinterlace=1";
    const auto deinterlaced = ConvertedPictures(request);
    const auto source = DecodeVideoFile(combed);
    // The same count as the source shows the deinterlacer kept back no pictures.
    ASSERT_EQ(deinterlaced.size(), source.size());
    ASSERT_EQ(deinterlaced.size(), static_cast<std::size_t>(kPictures));
    // Confirms the source really is combed before the smoothing is judged.
    EXPECT_GT(MeanLineStep(*source.front()), 200);
    for (const FramePtr& picture : deinterlaced)
        EXPECT_LT(MeanLineStep(*picture), 20);
}

TEST_F(PicturePreparationTest, APictureThatCannotBeDeinterlacedIsEncodedAsDecoded)
{
    ConversionRequest packed = Request("packed.avi");
    packed.OutputRecord.VideoCodec = "ffvhuff";
    // rgb24 gives a source in a packed format, which the deinterlacer refuses.
    packed.OutputRecord.ExtOptions = "pix_fmt=rgb24";
    ASSERT_TRUE(Convert(packed).Finished);

    ConversionRequest request = Request(packed.Output, "kept.avi");
    request.OutputRecord.VideoCodec = "ffvhuff";
    request.OutputRecord.ExtOptions = "deinterlace=1\npix_fmt=rgb24";
    const Conversion result = Convert(request);
    ASSERT_TRUE(result.Finished) << result.Error;
    // The failure is logged, yet the task finishes and the pictures are those of the packed
    // source.
    EXPECT_TRUE(result.Logged("Deinterlacing failed."));
    ExpectSamePictures(DecodeVideoFile(request.Output, AV_PIX_FMT_RGB24),
                       DecodeVideoFile(packed.Output, AV_PIX_FMT_RGB24));
}

} // namespace
} // namespace varno::test
