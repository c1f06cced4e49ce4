// How a job's picture is fitted into its frame size: stretched ("full"), letterboxed with black bars
// ("lbox") or cut towards 4:3 ("pan"). Each mode sets the output's frame size, aspect ratio and crop
// values and returns the filter chain it needs (empty when none).
#pragma once

#include "engine/options/option_records.h"
#include "engine/video/picture_crop.h"
#include "jobs/frame_size_rule.h"

#include <string>
#include <string_view>

namespace varno {

// The zoom mode a stored value names: "full", "pan" or, for "lbox", "center" and anything else, "lbox".
std::string_view ZoomModeOf(std::string_view value);

// Applies zoom `mode` for a source of `sourceWidth` x `sourceHeight` encoded at `target`, with `margins`
// cut from the source (source pixels). Margins that are negative or leave nothing of the picture are ignored.
// A target without a positive size sets nothing, so the source's size is kept; a source of unknown size is
// stretched.
std::string ApplyZoom(std::string_view mode, const CropBands& margins, int sourceWidth, int sourceHeight,
                      FrameSize target, OutputOptions& output);

} // namespace varno
