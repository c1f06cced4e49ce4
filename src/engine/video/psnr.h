// Peak signal-to-noise ratios of 8-bit pictures from the squared errors an encoder measured per plane:
// of one picture, or summed over a run of pictures.
#pragma once

#include "engine/video/coded_picture.h"

#include <array>
#include <string>

namespace varno {

struct PlaneErrors
{
    std::array<double, 3> Error{};   // sums of squared differences of Y, U and V
    std::array<double, 3> Samples{}; // the samples they were measured over

    // Adds a coded picture whose planes hold `samples`.
    void Add(const CodedPictureInfo& coded, const std::array<double, 3>& samples);
};

// The samples of the Y, U and V planes of a picture of that size and pixel format.
std::array<double, 3> PlaneSamples(int width, int height, int pixelFormat);

// 10 log10(255² / mean squared error).
double Psnr(double error, double samples);

// "PSNR=" and "%c:%2.2f " for Y, U and V, then "*:%2.2f " over all three.
std::string PsnrText(const PlaneErrors& errors);

} // namespace varno
