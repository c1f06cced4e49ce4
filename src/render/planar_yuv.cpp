/*
 * Asks libavutil for a pixel format's descriptor, and reports its chroma subsampling only for
 * planar formats with exactly three 8-bit components. Formats flagged as RGB, palette, hardware,
 * bitstream, alpha, float or Bayer are refused.
 */
#include "render/planar_yuv.h"

#include <cstdint>

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace varno {

std::optional<ChromaSubsampling> PlanarYuvSubsampling(int format)
{
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(format));
    if (!desc || desc->nb_components != 3)
        return std::nullopt;
    constexpr std::uint64_t kNotPlainYuv =
        AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM |
        AV_PIX_FMT_FLAG_ALPHA | AV_PIX_FMT_FLAG_FLOAT | AV_PIX_FMT_FLAG_BAYER;
    if (!(desc->flags & AV_PIX_FMT_FLAG_PLANAR) || (desc->flags & kNotPlainYuv))
        return std::nullopt;
    for (int component = 0; component < 3; ++component) {
        const AVComponentDescriptor& c = desc->comp[component];
        // One byte per sample, each component alone on its own plane (not NV12's shared chroma plane).
        if (c.plane != component || c.depth != 8 || c.step != 1 || c.shift != 0 || c.offset != 0)
            return std::nullopt;
    }
    // The descriptor's log2 fields are the shifts as they stand: 4:2:0 gives 1 and 1, 4:2:2 gives
    // 1 and 0, and 4:4:4 gives 0 and 0.
    return ChromaSubsampling{desc->log2_chroma_w, desc->log2_chroma_h};
}

} // namespace varno
