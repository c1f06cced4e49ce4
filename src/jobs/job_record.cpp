#include "jobs/job_record.h"

namespace varno {

bool HasPictureEffects(const TlvFilesRecord& record)
{
    return record.Brightness != kNeutralBrightness || record.Contrast != kNeutralContrast ||
           record.Saturation != kNeutralSaturation || record.Exposure != kNeutralExposure;
}

bool HasFrameEdits(const TlvFilesRecord& record)
{
    return HasPictureEffects(record) || !record.WatermarkText.empty() || !record.WatermarkImage.empty();
}

} // namespace varno
