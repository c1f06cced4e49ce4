// The font of the text watermark and its style bits.
#pragma once

#include <cstdint>
#include <string>

namespace varno {

// Style bits of a watermark font; combine with |.
enum class FontStyle : unsigned
{
    Bold = 1u << 0,
    Italic = 1u << 1,
    Underline = 1u << 2,
    StrikeOut = 1u << 3,
};
constexpr unsigned StyleBits(FontStyle style)
{
    return static_cast<unsigned>(style);
}
constexpr unsigned operator|(FontStyle a, FontStyle b)
{
    return static_cast<unsigned>(a) | static_cast<unsigned>(b);
}
constexpr unsigned operator|(unsigned bits, FontStyle style)
{
    return bits | static_cast<unsigned>(style);
}
constexpr bool HasStyle(unsigned bits, FontStyle style)
{
    return (bits & static_cast<unsigned>(style)) != 0;
}

// The name is kept as the user chose it; drawing matches it to an installed font.
struct WatermarkFont
{
    std::string Name = "MS Sans Serif";
    int Size = 8;            // typographic points of the display (96 pixels per inch)
    std::uint32_t Color = 0; // 0xRRGGBB
    unsigned Style = 0;      // FontStyle bits

    bool operator==(const WatermarkFont&) const = default;
};

} // namespace varno
