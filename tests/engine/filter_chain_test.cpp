// Conversions through a filter chain: the engine's crop bands and scale, the user's filter text, the
// encoder's size and aspect taken from the chain, and chains that cannot be built.
#include "video_conversion_test.h"
#include "video_test_pictures.h"

#include <filesystem>

namespace varno::test {
namespace {

struct Span
{
    int Begin = 0;
    int End = 0; // past the last
};

// Rows (or columns) inside `bars` are black, the others carry the moving picture.
void ExpectBars(const AVFrame& picture, const std::vector<Span>& rowBars, const std::vector<Span>& columnBars)
{
    // A plain scan over the few bars of one axis; with an empty list no line is in a bar, so every
    // line must then be bright.
    auto inBars = [](int index, const std::vector<Span>& bars) {
        for (const Span& bar : bars) {
            if (index >= bar.Begin && index < bar.End)
                return true;
        }
        return false;
    };
    // Bar lines must average within 3 of kDarkLuma, and every other line must average above 40, so
    // a bar one line too wide or too narrow fails on that line.
    for (int row = 0; row < picture.height; ++row) {
        if (inBars(row, rowBars))
            EXPECT_NEAR(RowLuma(picture, row), kDarkLuma, 3) << "row " << row;
        else
            EXPECT_GT(RowLuma(picture, row), 40) << "row " << row;
    }
    for (int column = 0; column < picture.width; ++column) {
        if (inBars(column, columnBars))
            EXPECT_NEAR(ColumnLuma(picture, column), kDarkLuma, 3) << "column " << column;
        else
            EXPECT_GT(ColumnLuma(picture, column), 40) << "column " << column;
    }
}

using FilterChainTest = VideoConversionTest;

TEST_F(FilterChainTest, TheChainDecidesTheEncodedSizeAndWhereTheBlackBarsAre)
{
    struct Case
    {
        const char* Chain;
        const char* FrameSize;
        int Width, Height;
        std::vector<Span> RowBars, ColumnBars;
    };
    // Traced from the bars, the pictures reach the chain at 176x144: pad=208:160:16:8 leaves rows
    // 8 to 151 and columns 16 to 191 bright. The second chain crops to 160x128, scales to 144x112
    // and pads at 16,16, so rows 16 to 127 and columns 16 to 159 stay bright. In the third case
    // the 160x120 frame size comes first and the pad at 8,12 keeps rows 12 to 131 and columns 8 to
    // 167.
    const Case cases[] = {
        {"pad=208:160:16:8:black", "", 208, 160, {{0, 8}, {152, 160}}, {{0, 16}, {192, 208}}},
        {"crop=160:128:8:8,scale=144:112,pad=176:144:16:16:black",
         "",
         176,
         144,
         {{0, 16}, {128, 144}},
         {{0, 16}, {160, 176}}},
        // The engine scales to the frame size first; the chain pads that.
        {"pad=176:144:8:12:black", "160x120", 176, 144, {{0, 12}, {132, 144}}, {{0, 8}, {168, 176}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Chain);
        ConversionRequest request = Request("chain.avi");
        request.OutputRecord.VideoFilters = test.Chain;
        request.OutputRecord.FrameSize = test.FrameSize;
        const auto pictures = ConvertedPictures(request);
        // Asserted so that the middle and last indexes below are inside the vector.
        ASSERT_EQ(pictures.size(), static_cast<std::size_t>(kPictures));
        EXPECT_EQ(pictures.front()->width, test.Width);
        EXPECT_EQ(pictures.front()->height, test.Height);
        // Checks only the first, middle and last pictures. This is enough to see that the bars
        // stay put over the clip, without checking every picture.
        for (std::size_t index : {std::size_t{0}, pictures.size() / 2, pictures.size() - 1})
            ExpectBars(*pictures[index], test.RowBars, test.ColumnBars);
    }
}

TEST_F(FilterChainTest, CropBandsWithTheSourceSizeStillScaleWithAndWithoutAChain)
{
    // A source with a dark band of 8 rows at its top.
    ConversionRequest banded = Request("banded.avi");
    banded.OutputRecord.VideoCodec = "ffvhuff";
    // Pads the pictures to 176x152 with 8 black rows on top. A 176x144 picture keeps its content
    // below the band, in rows 8 to 151.
    banded.OutputRecord.VideoFilters = "pad=176:152:0:8:black";
    // ffvhuff is lossless, so the band stays exactly dark for the crop below.
    ASSERT_TRUE(Convert(banded).Finished);

    // "" runs without a user chain and "null" with a chain that passes pictures through; the crop
    // and scale must work the same either way.
    for (const char* chain : {"", "null"}) {
        SCOPED_TRACE(chain);
        ConversionRequest request = Request(banded.Output, "cropped.avi");
        // Cropping 8 rows from 152 leaves 144, and the 176x152 frame size scales that back up. The
        // output therefore has 152 rows and none of them black.
        request.OutputRecord.CropTop = 8;
        request.OutputRecord.FrameSize = "176x152";
        request.OutputRecord.VideoFilters = chain;
        const auto pictures = ConvertedPictures(request);
        ASSERT_EQ(pictures.size(), static_cast<std::size_t>(kPictures));
        EXPECT_EQ(pictures.front()->width, 176);
        EXPECT_EQ(pictures.front()->height, 152);
        // Empty bar lists demand that every row and column is bright, so any row left from the
        // band fails.
        for (const FramePtr& picture : pictures)
            ExpectBars(*picture, {}, {});
    }
}

TEST_F(FilterChainTest, TheChainsAspectOrElseTheAskedOneReachesTheEncoder)
{
    // MPEG-4 video carries its aspect; lossless video in an AVI without one has none.
    MediaFileRecipe recipe = MediaFixtures::VideoWithAudioRecipe();
    recipe.Audio.clear();
    recipe.Video->SampleAspectRatio = {16, 15};
    const std::string wide = folder.File("wide.avi");
    WriteMediaFile(wide, recipe);
    recipe.Video->Codec = "ffvhuff";
    recipe.Video->PixelFormat = "yuv420p";
    recipe.Video->SampleAspectRatio = {0, 1};
    const std::string unknown = folder.File("unknown.avi");
    WriteMediaFile(unknown, recipe);

    struct Case
    {
        std::string Input;
        const char* Aspect;
        AVRational Expected;
    };
    // A source of unknown aspect leaves the chain's unknown too; then the asked aspect stays.
    const Case cases[] = {{wide, "", {16, 15}}, {wide, "16:9", {16, 15}}, {unknown, "16:9", {16, 11}}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Aspect);
        ConversionRequest request = Request(test.Input, "aspect.avi");
        request.OutputRecord.VideoFilters = "pad=208:160:16:8:black";
        request.OutputRecord.FrameSize = "176x144";
        request.OutputRecord.AspectRatio = test.Aspect;
        const auto pictures = ConvertedPictures(request);
        ASSERT_FALSE(pictures.empty());
        // av_cmp_q compares by value, so an equal ratio in other terms, such as 32:30 against
        // 16:15, also passes.
        EXPECT_EQ(av_cmp_q(pictures.front()->sample_aspect_ratio, test.Expected), 0)
            << pictures.front()->sample_aspect_ratio.num << ":" << pictures.front()->sample_aspect_ratio.den;
    }
}

TEST_F(FilterChainTest, AChainThatCannotBeBuiltEndsTheTaskWithTheReason)
{
    struct Case
    {
        const char* Chain;
        const char* Reason;
        const char* Logged;
    };
    // Both chains fail while the graph is being built. Reason is the task's error text, which is
    // the same for both, and Logged is the library's detail line that tells them apart.
    const Case cases[] = {
        {"nosuch=1", "Error opening filters: Invalid data found when processing input",
         "No such filter: 'nosuch'"},
        {"pad=100:100:0:0", "Error opening filters: Invalid data found when processing input",
         "Padded dimensions cannot be smaller"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Chain);
        ConversionRequest request = Request("refused.avi");
        request.OutputRecord.VideoFilters = test.Chain;
        const Conversion result = Convert(request);
        // The input opened, but the task ended before finishing and left no output file behind.
        EXPECT_TRUE(result.Opened);
        EXPECT_FALSE(result.Finished);
        EXPECT_EQ(result.Error, test.Reason);
        EXPECT_TRUE(result.Logged(test.Logged));
        EXPECT_FALSE(std::filesystem::exists(request.Output));
    }
}

} // namespace
} // namespace varno::test
