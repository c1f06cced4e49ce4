/*
 * Applies a job's edits to one bitmap. RenderFrame first applies the blurred areas for the source
 * time, then RenderLayers draws the text, the image and the effects in the order that LayerOrder
 * derives from the two Process flags. Every layer function is called whatever its settings.
 */
#include "render/render_frame.h"

#include "render/blur_areas.h"
#include "render/picture_effects.h"
#include "render/watermark_image.h"
#include "render/watermark_text.h"

namespace varno {

std::array<RenderLayer, 3> LayerOrder(bool processText, bool processImage)
{
    // A processed layer has to come before Effects. With both flags set, the text is drawn first,
    // so the image lies over it.
    if (processText && processImage)
        return {RenderLayer::Text, RenderLayer::Image, RenderLayer::Effects};
    if (processText)
        return {RenderLayer::Text, RenderLayer::Effects, RenderLayer::Image};
    if (processImage)
        return {RenderLayer::Image, RenderLayer::Effects, RenderLayer::Text};
    return {RenderLayer::Effects, RenderLayer::Text, RenderLayer::Image};
}

void RenderFrame(Bitmap& frame, const FrameEdits& edits, std::int64_t sourceTime)
{
    // On the source picture first: whatever the areas hide is hidden before anything is drawn over it.
    ApplyBlurAreas(frame, edits.Blurs, sourceTime);
    RenderLayers(frame, edits);
}

void RenderLayers(Bitmap& frame, const FrameEdits& edits)
{
    for (const RenderLayer layer : LayerOrder(edits.Effects.ProcessText, edits.Effects.ProcessImage)) {
        switch (layer) {
        case RenderLayer::Text:
            DrawWatermarkText(frame, edits.Text.Text, edits.Text.Font, edits.Text.X, edits.Text.Y);
            break;
        case RenderLayer::Image:
            DrawWatermarkImage(frame, edits.Image);
            break;
        case RenderLayer::Effects:
            ApplyPictureEffects(frame, edits.Effects);
            break;
        }
    }
}

} // namespace varno
