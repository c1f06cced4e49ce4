// The fixture of the video processing conversions: the 176 x 144 clip at 25 fps, 2 s, converted to
// MPEG-4 video at a fine fixed quantiser without audio, so decoded pictures can be compared.
#pragma once

#include "conversion.h"
#include "fixtures/decoded_video.h"
#include "fixtures/media_fixtures.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace varno::test {

class VideoConversionTest : public ::testing::Test
{
protected:
    static constexpr int kWidth = 176;
    static constexpr int kHeight = 144;
    static constexpr int kPictures = 50;

    void SetUp() override { LoadMediaLibraries(); }

    ConversionRequest Request(const std::string& outputName)
    {
        return Request(fixtures.VideoWithAudio(), outputName);
    }

    ConversionRequest Request(const std::string& input, const std::string& outputName)
    {
        ConversionRequest request;
        request.Input = input;
        request.Output = folder.File(outputName);
        request.OutputRecord.VideoCodec = "mpeg4";
        request.OutputRecord.DisableAudio = true;
        request.OutputRecord.ExtOptions = "qscale=2";
        return request;
    }

    // The pictures of a conversion that must succeed.
    std::vector<FramePtr> ConvertedPictures(const ConversionRequest& request,
                                            AVPixelFormat format = AV_PIX_FMT_YUV420P)
    {
        const Conversion result = Convert(request);
        EXPECT_TRUE(result.Finished) << result.Error;
        return DecodeVideoFile(request.Output, format);
    }

    TempFolder folder;
    MediaFixtures fixtures{folder};
};

} // namespace varno::test
