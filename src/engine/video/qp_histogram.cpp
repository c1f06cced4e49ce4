/*
 * Counts rounded quantisers in a histogram and renders its first 32 bins as a line of hexadecimal
 * digits.
 */
#include "engine/video/qp_histogram.h"

#include "media/text_printf.h"

#include <cmath>

namespace varno {

std::string CountQuantiser(QuantiserHistogram& histogram, float quality)
{
    const long quantiser = std::lrint(quality);
    if (quantiser >= 0 && quantiser < static_cast<long>(histogram.size()))
        histogram[static_cast<std::size_t>(quantiser)] += 1;
    std::string text;
    for (std::size_t index = 0; index < 32; ++index)
        text += FormatText("%X", static_cast<unsigned>(std::lrint(std::log2(histogram[index] + 1.0))));
    return text;
}

} // namespace varno
