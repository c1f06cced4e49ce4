#include "engine/video/custom_hook_runner.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <utility>

extern "C" {
#include <libswscale/swscale.h>
}

namespace varno {

CustomHookRunner::CustomHookRunner(CustomHookHandler handler, EngineLog log)
    : handler_(std::move(handler)), log_(std::move(log))
{
}

void CustomHookRunner::Run(AVFrame& picture, std::int64_t time, int frameNumber)
{
    if (!handler_)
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
        call.Update = false;
    } catch (...) {
        log_(LogLevel::Error, "Error occurs OnCustomHook: ");
        call.Update = false;
    }
    if (call.Update)
        WriteBack(picture);
    if (call.StopHook)
        SwitchOff();
}

// The bitmap goes back into the picture the converter read it from: the picture itself when it already
// had the bitmap's layout, else the converter's RGB picture, which is then converted into the picture.
void CustomHookRunner::WriteBack(AVFrame& picture)
{
    const Bitmap& bitmap = *converter_.Bitmap;
    std::uint8_t* const* rows = converter_.CurrentData;
    const int* linesize = converter_.CurrentLinesize;
    const auto rowBytes = static_cast<std::size_t>(std::min(bitmap.Stride(), linesize[0]));
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(rows[0] + static_cast<std::ptrdiff_t>(y) * linesize[0], bitmap.Row(y), rowBytes);
    if (rows == picture.data)
        return;
    const auto format = static_cast<AVPixelFormat>(picture.format);
    if (sws_isSupportedOutput(format))
        converter_.FromRGB.reset(sws_getCachedContext(
            converter_.FromRGB.release(), picture.width, picture.height, converter_.DstPixelFormat,
            picture.width, picture.height, format, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!sws_isSupportedOutput(format) || converter_.FromRGB == nullptr) {
        log_(LogLevel::Error, "Cannot initialize the fromRGB conversion context");
        SwitchOff();
        return;
    }
    sws_scale(converter_.FromRGB.get(), converter_.PictureData, converter_.PictureLinesize, 0, picture.height,
              picture.data, picture.linesize);
}

} // namespace varno
