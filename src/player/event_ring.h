// The player's pending position and state events. Only the newest entry of a kind waits: a position
// (or state) reported while the previous one is still queued replaces it, so a slow receiver sees the
// latest value, never a backlog.
#pragma once

#include "player/manual_reset_event.h"
#include "player/player_types.h"

#include <array>
#include <cstdint>
#include <mutex>

namespace varno {

enum class PlayerEventKind
{
    Position = 1,
    State = 2,
    Quit = 3
};

struct PlayerEvent
{
    PlayerEventKind Kind = PlayerEventKind::Position;
    PlayState State = PlayState::Play;
    std::int64_t Position = 0;
};

class EventRing
{
public:
    static constexpr int kSlots = 10;

    void Push(const PlayerEvent& event);
    // The oldest entry; false when the ring is empty (the not-empty signal is then cleared).
    bool Pop(PlayerEvent& event);
    void Clear();
    ManualResetEvent& NotEmpty() { return notEmpty_; }

private:
    std::mutex mutex_;
    std::array<PlayerEvent, kSlots> slots_{};
    int readIndex_ = 0;
    int writeIndex_ = 0; // equal to readIndex_ when empty
    ManualResetEvent notEmpty_{false};
};

} // namespace varno
