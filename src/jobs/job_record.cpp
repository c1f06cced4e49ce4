/*
 * A job counts as changing its pictures when brightness, contrast, saturation or exposure is off
 * neutral, or a watermark text or image is set.
 */
#include "jobs/job_record.h"

namespace varno {

bool HasPictureEffects(const JobRecord& record)
{
    return record.Brightness != kNeutralBrightness || record.Contrast != kNeutralContrast ||
           record.Saturation != kNeutralSaturation || record.Exposure != kNeutralExposure;
}

bool HasFrameEdits(const JobRecord& record)
{
    return HasPictureEffects(record) || !record.WatermarkText.empty() || !record.WatermarkImage.empty();
}

} // namespace varno
