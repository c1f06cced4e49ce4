// The frame renderer's cost per 1280x720 frame against its floor in the same run: a plain copy of the
// frame (what any per-frame step costs at least) and one pass of a 256-entry table over every byte (the
// least a table-driven effect can cost). Each measured step starts from a fresh copy of a textured
// picture, as the hook gets a new frame each time; the copy's own time is taken off.
//
//   bench_render [--repeat=N]   best of N runs of 30 frames per step (5 by default)
#include "media/bitmap.h"
#include "render/blend_image.h"
#include "render/picture_effects.h"
#include "render/render_frame.h"
#include "render/watermark_image.h"
#include "render/watermark_text.h"

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace varno::bench {

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kFramesPerRun = 30;

// Colour waves with grain, so every grey level and channel combination occurs as in camera footage.
void PaintPicture(Bitmap& frame)
{
    std::uint32_t grain = 12345;
    for (int y = 0; y < frame.Height(); ++y) {
        std::uint8_t* pixel = frame.Row(y);
        for (int x = 0; x < frame.Width(); ++x, pixel += 3) {
            grain = grain * 1664525u + 1013904223u;
            const int noise = static_cast<int>(grain >> 28) - 8;
            for (int channel = 0; channel < 3; ++channel) {
                const double wave = std::sin(x * (0.011 + 0.004 * channel) + y * (0.017 - 0.005 * channel));
                pixel[channel] = static_cast<std::uint8_t>(std::clamp(128 + int(wave * 110) + noise, 0, 255));
            }
        }
    }
}

void CopyFrame(const Bitmap& from, Bitmap& to)
{
    std::memcpy(to.Bits(), from.Bits(), static_cast<std::size_t>(from.Stride()) * from.Height());
}

// Seconds per frame of `step` applied to a fresh copy of `picture`, copy included; best of `repeats`.
double SecondsPerFrame(const Bitmap& picture, const std::function<void(Bitmap&)>& step, int repeats)
{
    Bitmap frame(picture.Width(), picture.Height());
    for (int warmUp = 0; warmUp < 3; ++warmUp) {
        CopyFrame(picture, frame);
        step(frame);
    }
    double best = 1e9;
    for (int repeat = 0; repeat < repeats; ++repeat) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kFramesPerRun; ++i) {
            CopyFrame(picture, frame);
            step(frame);
        }
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        best = std::min(best, elapsed.count() / kFramesPerRun);
    }
    return best;
}

struct Step
{
    const char* Name;
    std::function<void(Bitmap&)> Run;
};

int Table(int repeats)
{
    QTemporaryDir folder;
    const std::string imagePath = folder.filePath("mark.bmp").toStdString();
    QImage mark(240, 120, QImage::Format_BGR888);
    mark.fill(QColor(30, 160, 220));
    mark.save(QString::fromStdString(imagePath), "BMP");

    FrameEdits edits;
    edits.Effects.Brightness = 300;
    edits.Effects.Contrast = 25;
    edits.Effects.Saturation = 320;
    edits.Effects.Exposure = 60;
    edits.Text.Text = "Varno Video Converter";
    edits.Text.Font.Size = 24;
    edits.Text.Font.Style = StyleBits(FontStyle::Bold);
    edits.Text.Font.Color = 0xFFFFFF;
    edits.Text.X = 40;
    edits.Text.Y = 600;
    edits.Image.File = imagePath;
    edits.Image.X = 1000;
    edits.Image.Y = 40;
    edits.Effects.ProcessText = true;

    std::array<std::uint8_t, 256> invert{};
    for (int i = 0; i < 256; ++i)
        invert[i] = static_cast<std::uint8_t>(255 - i);
    const std::vector<Step> steps = {
        {"plain copy of the frame",
         [](Bitmap&) {
         }},
        {"one table pass over every byte",
         [&](Bitmap& frame) {
             for (int y = 0; y < frame.Height(); ++y) {
                 std::uint8_t* byte = frame.Row(y);
                 for (int i = 0; i < frame.Width() * 3; ++i)
                     byte[i] = invert[byte[i]];
             }
         }},
        {"AdjustColors",
         [](Bitmap& frame) {
             AdjustColors(frame, 300, 25, 320);
         }},
        {"ExposureCurve",
         [](Bitmap& frame) {
             ExposureCurve(frame, 60);
         }},
        {"text layer",
         [&](Bitmap& frame) {
             DrawWatermarkText(frame, edits.Text.Text, edits.Text.Font, 40, 600);
         }},
        {"BlendImage of an image in memory",
         [&](Bitmap& frame) {
             BlendImage(frame, mark, 1000, 40, 168, 1);
         }},
        {"image layer (file read + blend)",
         [&](Bitmap& frame) {
             DrawWatermarkImage(frame, edits.Image);
         }},
        {"RenderFrame: all effects, text, image",
         [&](Bitmap& frame) {
             RenderFrame(frame, edits, 0);
         }},
        {"RenderFrame: neutral job",
         [](Bitmap& frame) {
             RenderFrame(frame, FrameEdits{}, 0);
         }},
    };

    Bitmap picture(kWidth, kHeight);
    PaintPicture(picture);
    std::printf("Frame renderer on %dx%d frames, best of %d runs of %d frames; each step's time without the "
                "copy that restores its frame\n\n",
                kWidth, kHeight, repeats, kFramesPerRun);
    std::printf("%-40s %12s %14s %14s\n", "step", "ms / frame", "x plain copy", "x table pass");
    const double copy = SecondsPerFrame(picture, steps[0].Run, repeats);
    std::printf("%-40s %12.3f %14.2f %14s\n", steps[0].Name, copy * 1e3, 1.0, "-");
    double tablePass = 0;
    for (std::size_t i = 1; i < steps.size(); ++i) {
        const double seconds = std::max(0.0, SecondsPerFrame(picture, steps[i].Run, repeats) - copy);
        if (i == 1)
            tablePass = seconds;
        std::printf("%-40s %12.3f %14.2f %14.2f\n", steps[i].Name, seconds * 1e3, seconds / copy,
                    seconds / tablePass);
    }
    return 0;
}

} // namespace

} // namespace varno::bench

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv); // fonts need a GUI application
    int repeats = 5;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--repeat=", 0) == 0)
            repeats = std::max(1, std::stoi(arg.substr(9)));
    }
    return varno::bench::Table(repeats);
}
