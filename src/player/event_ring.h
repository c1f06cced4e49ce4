// The player's pending events. Only the newest entry of a kind waits: a position (or state) reported while
// the previous one is still queued replaces it, so a slow receiver sees the latest value, never a backlog.
#pragma once

#include "player/player_types.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace varno {

class MediaProbe;

enum class PlayerEventKind
{
    Position = 1,
    State = 2,
    FileOpen = 3,
    OpenFailed = 4
};

struct PlayerEvent
{
    PlayerEventKind Kind = PlayerEventKind::Position;
    PlayState State = PlayState::Play;
    std::int64_t Position = 0; // the duration of a file-open event
    // The file-open and open-failed events': the request they answer, the picture size (-1 x -1 without
    // video), the file's description, and the failure's text.
    std::uint64_t Request = 0;
    int Width = -1;
    int Height = -1;
    std::shared_ptr<MediaProbe> Probe;
    std::string Message;
};

class EventRing
{
public:
    static constexpr int kSlots = 10;

    // True when the ring was empty before.
    bool Push(const PlayerEvent& event);
    // The oldest entry; false when the ring is empty.
    bool Pop(PlayerEvent& event);
    void Clear();

private:
    std::mutex mutex_;
    std::array<PlayerEvent, kSlots> slots_{};
    int readIndex_ = 0;
    int writeIndex_ = 0; // equal to readIndex_ when empty
};

} // namespace varno
