/*
 * Turns the per-plane squared errors an encoder reports into PSNR figures. PlaneErrors adds up
 * errors and sample counts picture by picture, PlaneSamples gives each plane's sample count, and
 * PsnrText formats the figure of each plane and of all three together.
 */
#include "engine/video/psnr.h"

#include "media/text_printf.h"

#include <cmath>

extern "C" {
#include <libavutil/common.h>
#include <libavutil/pixdesc.h>
}

namespace varno {

void PlaneErrors::Add(const CodedPictureInfo& coded, const std::array<double, 3>& samples)
{
    for (std::size_t plane = 0; plane < Error.size(); ++plane) {
        Error[plane] += static_cast<double>(coded.Errors[plane]);
        Samples[plane] += samples[plane];
    }
}

std::array<double, 3> PlaneSamples(int width, int height, int pixelFormat)
{
    const AVPixFmtDescriptor* format = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(pixelFormat));
    const double luma = static_cast<double>(width) * height;
    if (format == nullptr)
        return {luma, luma / 4, luma / 4};
    // Rounding up counts the extra chroma column of odd sizes: a width of 1919 with log2_chroma_w
    // 1 gives 960.
    const double chroma = static_cast<double>(AV_CEIL_RSHIFT(width, format->log2_chroma_w)) *
                          AV_CEIL_RSHIFT(height, format->log2_chroma_h);
    return {luma, chroma, chroma};
}

double Psnr(double error, double samples)
{
    // An error of 6,220,800 over 2,073,600 samples is a mean of 3, so 10 log10(65025 / 3) is about
    // 43.36 dB; no error at all gives infinity.
    return -10.0 * std::log10(error / (samples * 255.0 * 255.0));
}

std::string PsnrText(const PlaneErrors& errors)
{
    static const char kPlaneNames[] = {'Y', 'U', 'V'};
    std::string text = "PSNR=";
    double error = 0;
    double samples = 0;
    for (std::size_t plane = 0; plane < errors.Error.size(); ++plane) {
        text += FormatText("%c:%2.2f ", kPlaneNames[plane], Psnr(errors.Error[plane], errors.Samples[plane]));
        error += errors.Error[plane];
        samples += errors.Samples[plane];
    }
    // The overall figure comes from the summed errors over the summed samples, not from an average
    // of the three plane figures.
    return text + FormatText("*:%2.2f ", Psnr(error, samples));
}

} // namespace varno
