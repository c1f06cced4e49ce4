// The image watermark: an image file blended onto the frame.
#pragma once

#include "jobs/job_record.h"
#include "media/bitmap.h"

namespace varno {

// Reads the job's image file (on every call, so a changed file shows on the next frame) and blends it
// at (ImageX, ImageY) with the job's alpha and mode. A file that cannot be read as an image leaves the
// frame as it is.
void DrawWatermarkImage(Bitmap& frame, const JobRecord& job);

} // namespace varno
