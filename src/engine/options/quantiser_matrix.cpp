#include "engine/options/quantiser_matrix.h"

#include "engine/transcode/ffmpeg_exception.h"
#include "media/text_printf.h"

#include <cctype>

namespace varno {

// Reads up to 64 runs of digits, one per comma-separated slot; characters between a number and the
// next comma are skipped, so "8x,9" stores 8 and 9, and a slot without digits stores 0.
void ParseQuantMatrix(const std::string& value, QuantMatrix& matrix)
{
    matrix.fill(0);
    std::size_t position = 0;
    for (int index = 0; index < 64; ++index) {
        unsigned number = 0;
        while (position < value.size() && std::isdigit(static_cast<unsigned char>(value[position])))
            number = number * 10 + static_cast<unsigned>(value[position++] - '0');
        matrix[static_cast<std::size_t>(index)] = static_cast<std::uint16_t>(number);
        // After the 64th number no comma is sought, so anything following it is ignored.
        if (index == 63)
            break;
        const std::size_t comma = value.find(',', position);
        if (comma == std::string::npos)
            throw FFmpegException(
                FormatText("Syntax error in matrix \"%s\" at coeff %d", value.c_str(), index));
        position = comma + 1;
    }
}

} // namespace varno
