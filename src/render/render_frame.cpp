#include "render/render_frame.h"

#include "render/picture_effects.h"
#include "render/watermark_image.h"
#include "render/watermark_text.h"

namespace varno {

std::array<RenderLayer, 3> LayerOrder(bool processText, bool processImage)
{
    if (processText && processImage)
        return {RenderLayer::Text, RenderLayer::Image, RenderLayer::Effects};
    if (processText)
        return {RenderLayer::Text, RenderLayer::Effects, RenderLayer::Image};
    if (processImage)
        return {RenderLayer::Image, RenderLayer::Effects, RenderLayer::Text};
    return {RenderLayer::Effects, RenderLayer::Text, RenderLayer::Image};
}

void RenderFrame(Bitmap& frame, const JobRecord& job)
{
    for (const RenderLayer layer : LayerOrder(job.ProcessText, job.ProcessImage)) {
        switch (layer) {
        case RenderLayer::Text:
            DrawWatermarkText(frame, job.WatermarkText, job.TextFont, job.TextX, job.TextY);
            break;
        case RenderLayer::Image:
            DrawWatermarkImage(frame, job);
            break;
        case RenderLayer::Effects:
            ApplyPictureEffects(frame, job);
            break;
        }
    }
}

} // namespace varno
