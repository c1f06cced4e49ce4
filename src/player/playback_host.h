// What the pipeline of one open file needs from the player that owns it: the published settings, the
// signals the player's callers wait on, and the reports that become events.
#pragma once

#include "media/log_level.h"
#include "player/player_types.h"

#include <cstdint>
#include <memory>
#include <string>

struct AVFrame;

namespace varno {

class Clock;
class DisplaySurface;
class SoundOutput;

// Work for the play thread, which does every display operation one at a time.
enum class DisplayRequest
{
    Refresh,
    Resized,
    Reopen,
    Quit
};

class PlaybackHost
{
public:
    virtual ~PlaybackHost() = default;

    virtual Clock& TimeSource() = 0;
    virtual std::unique_ptr<SoundOutput> MakeSoundOutput() = 0;
    virtual DisplaySurface& Surface() = 0;

    // Read on every audio callback and every picture shown.
    virtual int Volume() const = 0;
    virtual bool Muted() const = 0;
    virtual float AspectRatio() const = 0;
    // ScreenWidth x ScreenHeight of the player (0 x 0 when not set); the play thread stores the display
    // area's size there when the surface changes size.
    virtual void ScreenSize(int& width, int& height) const = 0;
    virtual void SetScreenSize(int width, int height) = 0;

    virtual void ReportState(PlayState state) = 0;
    // Takes the new position (microseconds since the file's start) and reports it when it moved enough.
    virtual void UpdatePosition(std::int64_t position) = 0;
    // Makes the next UpdatePosition report `position` unless that is the one reported last.
    virtual void ForgetReportedPosition(std::int64_t position) = 0;

    // The per-picture hook on the video thread: true when the host wants to draw on the pictures.
    virtual bool HookActive() const = 0;
    // Hands the planar YUV 4:2:0 picture to the hook; on return it holds what the hook drew.
    virtual void HookPicture(AVFrame& picture, std::int64_t pts) = 0;

    virtual void PostDisplayRequest(DisplayRequest request, int width = 0, int height = 0) = 0;

    virtual void Log(LogLevel level, const std::string& message) = 0;
};

} // namespace varno
