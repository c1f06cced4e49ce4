// The player's pictures for its host: the per-picture hook on the video thread (on the planes, then on
// the bitmap) and the snapshot.
#include "player/player.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <cmath>
#include <exception>

namespace varno {

// True only when a hook object exists and at least one of the two callbacks is set; the const_cast
// lets this const method lock the same mutex that HookPicture holds while it calls them.
bool Player::HookActive() const
{
    if (!hook_)
        return false;
    std::lock_guard<std::mutex> lock(const_cast<std::mutex&>(hookMutex_));
    return static_cast<bool>(onHook_) || static_cast<bool>(onPlanarHook_);
}

// Returns whether the bitmap stage should still run: true when no planar hook is set, the hook's
// own answer otherwise, and true after an exception (logged), so a failing planar hook never stops
// the bitmap hook.
bool Player::HookPlanes(AVFrame& picture, std::int64_t pts)
{
    if (!onPlanarHook_)
        return true;
    PicturePlanes planes = PlanesOf(picture);
    try {
        return onPlanarHook_(*this, planes, pts);
    } catch (const std::exception& error) {
        Log(LogLevel::Error, std::string("Error occurs OnPlanarHook: ") + error.what());
    } catch (...) {
        Log(LogLevel::Error, "Error occurs OnPlanarHook: ");
    }
    return true;
}

void Player::HookPicture(AVFrame& picture, std::int64_t pts)
{
    // Held through both hooks and both conversions, so the callbacks HookActive reports on stay
    // the ones called for the whole picture.
    std::lock_guard<std::mutex> lock(hookMutex_);
    // Drawn on the planes, a picture with nothing left for the bitmap is spared the trip there and back.
    if (!HookPlanes(picture, pts) || !onHook_)
        return;
    // The whole decoded picture goes to hookConverter_'s bitmap; if that fails, the picture stays
    // as decoded.
    if (!ConvertToBitmap(hookConverter_, picture.data, picture.linesize,
                         static_cast<AVPixelFormat>(picture.format), picture.height, picture.width)) {
        Log(LogLevel::Error, "Cannot initialize the toRGB conversion context");
        return;
    }
    Bitmap& bitmap = *hookConverter_.Bitmap;
    try {
        std::lock_guard<std::mutex> canvas(bitmap.CanvasLock());
        onHook_(*this, bitmap, pts);
    } catch (const std::exception& error) {
        Log(LogLevel::Error, std::string("Error occurs OnHook: ") + error.what());
        // After a throwing hook the bitmap is not written back, so the picture keeps its decoded
        // planes.
        return;
    } catch (...) {
        Log(LogLevel::Error, "Error occurs OnHook: ");
        return;
    }
    // Writes the host's drawing back into the picture's own planes.
    if (!ConvertFromBitmap(hookConverter_, picture))
        Log(LogLevel::Error, "Cannot initialize the fromRGB conversion context");
}

// Microseconds from the file's start, or -1 without playback, video or a shown picture; e.g. 2.5 s
// shown with a start of 500000 gives 2500000 - 500000 = 2000000.
std::int64_t Player::ShownPictureTime()
{
    std::lock_guard<std::timed_mutex> lock(playerLock_);
    double seconds = 0;
    if (!playback_ || !playback_->HasVideo() || !playback_->ShownPts(seconds))
        return -1;
    return std::llround(seconds * 1000000.0) - playback_->StartTime();
}

const Bitmap& Player::CurrentFrame()
{
    std::int64_t pts;
    return CurrentFrameEx(pts);
}

// The reference is to the one snapshot bitmap, which the next call overwrites; snapshotMutex_ is
// taken before playerLock_. Without video the size is 0x0; without a picture pts stays -1.
const Bitmap& Player::CurrentFrameEx(std::int64_t& pts)
{
    pts = -1;
    std::lock_guard<std::mutex> snapshotLock(snapshotMutex_);
    BitmapConverter& converter = snapshotConverter_;
    if (!converter.Bitmap)
        converter.Bitmap = std::make_unique<Bitmap>();
    Bitmap& bitmap = *converter.Bitmap;
    std::lock_guard<std::timed_mutex> lock(playerLock_);
    if (!playback_ || !playback_->HasVideo()) {
        bitmap.SetSize(0, 0);
        return bitmap;
    }
    bitmap.SetSize(playback_->VideoWidth(), playback_->VideoHeight());
    double seconds = 0;
    FramePtr picture = playback_->CurrentPicture(seconds);
    if (!picture)
        return bitmap;
    pts = std::llround(seconds * 1000000.0) - playback_->StartTime();
    // Both sides are rounded down to even: 641x361 converts as 640x360.
    const int width = picture->width & ~1, height = picture->height & ~1;
    if (!ConvertToBitmap(converter, picture->data, picture->linesize,
                         static_cast<AVPixelFormat>(picture->format), height, width))
        bitmap.SetSize(0, 0);
    return bitmap;
}

} // namespace varno
