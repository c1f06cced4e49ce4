// The least bit rate the MPEG-family encoders can keep to in a second pass, from the first pass's lines.
#include "engine/video/pass_two_least_rate.h"

#include <gtest/gtest.h>

namespace varno::test {
namespace {

struct StatisticsCase
{
    const char* Name;
    const char* Statistics;
    std::optional<double> Least; // bit/s
};

// A key picture of 1,000 texture bits at its coarsest quantiser (0.8 of the others', 2,926 in lambda)
// and 200 header bits, then a picture of 2,000 texture bits at the coarsest (3,658) with 400 bits of
// motion and headers: 3,600 bits for two pictures at 25 a second.
const StatisticsCase kCases[] = {
    {"key and predicted pictures",
     "in:0 out:0 type:1 q:2926 itex:999 ptex:0 mv:0 misc:200 fcode:1 bcode:1 mc-var:0 var:9 icount:99 "
     "skipcount:0 hbits:48;\n"
     "in:1 out:1 type:2 q:3658 itex:0 ptex:1999 mv:300 misc:100 fcode:1 bcode:1 mc-var:4 var:9 icount:0 "
     "skipcount:0 hbits:55;\n",
     45'000},
    {"pictures coded finer than the coarsest shrink by the ratio",
     "in:0 out:0 type:2 q:1829 itex:0 ptex:3999 mv:0 misc:0;", 2'000 * 25},
    {"B-pictures",
     "in:0 out:0 type:1 q:236 itex:9 ptex:0 mv:0 misc:9;in:2 out:1 type:3 q:296 itex:0 ptex:9 mv:0 misc:9;",
     std::nullopt},
    {"another encoder's statistics", "#options: 320x240 fps=25/1 timebase=1/25 bitdepth=8\n", std::nullopt},
    {"none", "", std::nullopt},
};

TEST(PassTwoLeastRateTest, TheLeastRateIsEveryPictureAtTheCoarsestQuantiserWithItsFixedBits)
{
    for (const StatisticsCase& test : kCases) {
        SCOPED_TRACE(test.Name);
        const std::optional<double> least = LeastPassTwoBitrate(test.Statistics, RateControlBounds{});
        ASSERT_EQ(least.has_value(), test.Least.has_value());
        if (least) {
            EXPECT_NEAR(*least, *test.Least, 1e-6 * *test.Least);
        }
    }
}

} // namespace
} // namespace varno::test
