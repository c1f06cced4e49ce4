// The cost of turning a decoded 720p picture into a bitmap, which the engine and the player pay for every
// previewed or hooked frame, against its floor in the same run: one scaler call straight into a bitmap's
// rows, with no converter around it.
#include "media/bitmap_converter.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace {

constexpr int kWidth = 1280, kHeight = 720;

struct Picture
{
    Picture()
    {
        frame = av_frame_alloc();
        frame->format = AV_PIX_FMT_YUV420P;
        frame->width = kWidth;
        frame->height = kHeight;
        av_frame_get_buffer(frame, 0);
        for (int plane = 0; plane < 3; ++plane) {
            const int rows = plane == 0 ? kHeight : kHeight / 2;
            for (int y = 0; y < rows; ++y) {
                for (int x = 0; x < frame->linesize[plane]; ++x)
                    frame->data[plane][y * frame->linesize[plane] + x] =
                        static_cast<std::uint8_t>(x + y * plane);
            }
        }
    }
    ~Picture() { av_frame_free(&frame); }
    AVFrame* frame;
};

void ConvertToBitmap720p(benchmark::State& state)
{
    Picture picture;
    varno::BitmapConverter converter;
    for (auto _ : state) {
        bool converted = varno::ConvertToBitmap(converter, picture.frame->data, picture.frame->linesize,
                                                AV_PIX_FMT_YUV420P, kHeight, kWidth);
        benchmark::DoNotOptimize(converted);
    }
}
BENCHMARK(ConvertToBitmap720p);

// Floor: the same scaler writing into the bitmap's rows directly.
void ScaleStraightIntoBitmap720p(benchmark::State& state)
{
    Picture picture;
    varno::Bitmap bitmap(kWidth, kHeight);
    SwsContext* scaler = sws_getContext(kWidth, kHeight, AV_PIX_FMT_YUV420P, kWidth, kHeight,
                                        AV_PIX_FMT_BGR24, SWS_BICUBIC, nullptr, nullptr, nullptr);
    std::uint8_t* rows[4] = {bitmap.Bits(), nullptr, nullptr, nullptr};
    int strides[4] = {bitmap.Stride(), 0, 0, 0};
    for (auto _ : state) {
        int scaled =
            sws_scale(scaler, picture.frame->data, picture.frame->linesize, 0, kHeight, rows, strides);
        benchmark::DoNotOptimize(scaled);
    }
    sws_freeContext(scaler);
}
BENCHMARK(ScaleStraightIntoBitmap720p);

} // namespace
BENCHMARK_MAIN();
