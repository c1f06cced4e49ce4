#include "render/render_frame.h"

#include "render/picture_effects.h"
#include "render/watermark_image.h"
#include "render/watermark_text.h"

namespace varno {

std::array<RenderLayer, 3> LayerOrder(bool processText, bool processImage)
{
    if (processText && processImage)
        return {rlText, rlImage, rlEffects};
    if (processText)
        return {rlText, rlEffects, rlImage};
    if (processImage)
        return {rlImage, rlEffects, rlText};
    return {rlEffects, rlText, rlImage};
}

void RenderFrame(Bitmap& frame, const JobRecord& job)
{
    for (const RenderLayer layer : LayerOrder(job.ProcessText, job.ProcessImage)) {
        switch (layer) {
        case rlText:
            DrawWatermarkText(frame, job.WatermarkText, job.TextFont, job.TextX, job.TextY);
            break;
        case rlImage:
            DrawWatermarkImage(frame, job);
            break;
        case rlEffects:
            ApplyPictureEffects(frame, job);
            break;
        }
    }
}

} // namespace varno
