/*
 * Runs the application's per-frame hook in two stages on one picture. First the planar handler
 * works on the picture's own planes; then, unless it declined, the bitmap handler works on a
 * converted bitmap, which is converted back into the picture. An exception from either handler is
 * logged and never leaves Run. A conversion that cannot be set up, or a handler's stop request,
 * clears only the bitmap handler, and the converter is kept from call to call.
 */
#include "engine/video/custom_hook_runner.h"

#include <exception>
#include <utility>

namespace varno {

CustomHookRunner::CustomHookRunner(CustomHookHandler handler, EngineLog log, PlanarHookHandler planar)
    : handler_(std::move(handler)), planar_(std::move(planar)), log_(std::move(log))
{
}

// True, so the bitmap stage follows, when there is no planar handler, when it threw, or when it
// left NeedsBitmap set.
bool CustomHookRunner::RunPlanar(AVFrame& picture, std::int64_t time, int frameNumber)
{
    if (!planar_)
        return true;
    EnginePlanarCall call;
    call.Picture = PlanesOf(picture);
    call.PTS = time;
    call.FrameNumber = frameNumber;
    try {
        planar_(call);
    } catch (const std::exception& error) {
        log_(LogLevel::Error, std::string("Error occurs OnPlanarHook: ") + error.what());
        return true;
    } catch (...) {
        log_(LogLevel::Error, "Error occurs OnPlanarHook: ");
        return true;
    }
    return call.NeedsBitmap;
}

void CustomHookRunner::Run(AVFrame& picture, std::int64_t time, int frameNumber)
{
    // Once SwitchOff has cleared the bitmap handler, later calls end after the planar stage.
    if (!RunPlanar(picture, time, frameNumber) || !handler_)
        return;
    const auto format = static_cast<AVPixelFormat>(picture.format);
    if (!ConvertToBitmap(converter_, picture.data, picture.linesize, format, picture.height, picture.width)) {
        log_(LogLevel::Error, "Cannot initialize the toRGB conversion context");
        SwitchOff();
        return;
    }
    EngineHookCall call;
    call.Picture = converter_.Bitmap.get();
    call.PTS = time;
    call.FrameNumber = frameNumber;
    try {
        handler_(call);
    } catch (const std::exception& error) {
        log_(LogLevel::Error, std::string("Error occurs OnCustomHook: ") + error.what());
        // Cleared so that a bitmap a handler threw from while drawing is not written back.
        call.Update = false;
    } catch (...) {
        log_(LogLevel::Error, "Error occurs OnCustomHook: ");
        call.Update = false;
    }
    if (call.Update)
        WriteBack(picture);
    // Checked after the write-back, so the call that asks to stop still gets its picture updated.
    if (call.StopHook)
        SwitchOff();
}

void CustomHookRunner::WriteBack(AVFrame& picture)
{
    // A failed conversion back switches the bitmap stage off, as a failed conversion to a bitmap
    // does.
    if (!ConvertFromBitmap(converter_, picture)) {
        log_(LogLevel::Error, "Cannot initialize the fromRGB conversion context");
        SwitchOff();
    }
}

} // namespace varno
