// The player's reports: the position and state it takes, the ring of pending events and the event thread
// that hands them to the host.
#include "media/main_thread.h"
#include "player/player.h"

#include <cstdlib>
#include <utility>

namespace varno {

namespace {

// A position event waits until the position has moved by more than this, in microseconds.
constexpr std::int64_t kPositionStep = 10000;

} // namespace

void Player::ReportState(PlayState state)
{
    // Opened paused, the pipeline may queue its first two pictures and report the pause before the play
    // thread has reported playing; the pause then waits for it, so the last state heard is the true one.
    std::lock_guard<std::mutex> lock(stateOrderMutex_);
    if (state == PlayState::Pause && !playReported_) {
        pauseWaitingForPlay_ = true;
        return;
    }
    PushState(state);
    if (state == PlayState::Play) {
        playReported_ = true;
        if (std::exchange(pauseWaitingForPlay_, false))
            PushState(PlayState::Pause);
    }
}

void Player::PushState(PlayState state)
{
    state_ = state;
    bool handled;
    {
        std::lock_guard<std::mutex> lock(handlerMutex_);
        handled = static_cast<bool>(onState_);
    }
    if (handled)
        events_.Push({PlayerEventKind::State, state, 0});
    else if (state == PlayState::Stop)
        events_.Push({PlayerEventKind::Quit, state, 0});
}

void Player::UpdatePosition(std::int64_t position)
{
    position_ = position;
    {
        std::lock_guard<std::mutex> lock(handlerMutex_);
        if (!onPosition_)
            return;
    }
    std::lock_guard<std::mutex> lock(reportMutex_);
    if (positionReported_ && std::llabs(position - reportedPosition_) <= kPositionStep)
        return;
    positionReported_ = true;
    reportedPosition_ = position;
    events_.Push({PlayerEventKind::Position, PlayState::Play, position});
}

void Player::ForgetReportedPosition(std::int64_t position)
{
    std::lock_guard<std::mutex> lock(reportMutex_);
    // The end is reported once; after that nothing moves. (The position taken last may be short of the
    // end by less than a report's step, so it cannot tell whether the end was reported.)
    if (positionReported_ && reportedPosition_ != position)
        positionReported_ = false;
}

void Player::Deliver(const PlayerEvent& event)
{
    auto call = [this, event] {
        if (event.Kind == PlayerEventKind::Position) {
            PositionHandler handler;
            {
                std::lock_guard<std::mutex> lock(handlerMutex_);
                handler = onPosition_;
            }
            if (handler)
                handler(*this, event.Position);
        } else if (event.Kind == PlayerEventKind::State) {
            StateHandler handler;
            {
                std::lock_guard<std::mutex> lock(handlerMutex_);
                handler = onState_;
            }
            if (handler)
                handler(*this, event.State);
        }
    };
    try {
        if (triggerInMainThread_)
            CallInMainThread(call);
        else
            call();
    } catch (const std::exception& error) {
        Log(LogLevel::Error, error.what());
    } catch (...) {
    }
}

void Player::EventThread()
{
    for (;;) {
        PlayerEvent event;
        if (!events_.Pop(event)) {
            events_.NotEmpty().Wait(std::chrono::milliseconds(100));
            continue;
        }
        if (event.Kind == PlayerEventKind::Quit)
            break;
        Deliver(event);
        if (event.Kind == PlayerEventKind::State && event.State == PlayState::Stop)
            break;
    }
    eventThreadFinished_.Set();
}

} // namespace varno
