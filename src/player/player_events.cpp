// The player's reports: the position and state it takes, and the events that carry them (and the
// outcome of an open) to the main thread by value.
#include "media/main_thread.h"
#include "player/player.h"

#include <cstdlib>
#include <exception>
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

void Player::PushState(PlayState state, bool changeState)
{
    if (changeState)
        state_ = state;
    PlayerEvent event;
    event.Kind = PlayerEventKind::State;
    event.State = state;
    PostEvent(std::move(event));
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
    PlayerEvent event;
    event.Kind = PlayerEventKind::Position;
    event.Position = position;
    PostEvent(std::move(event));
}

void Player::ForgetReportedPosition(std::int64_t position)
{
    std::lock_guard<std::mutex> lock(reportMutex_);
    // The end is reported once; after that nothing moves. (The position taken last may be short of the
    // end by less than a report's step, so it cannot tell whether the end was reported.)
    if (positionReported_ && reportedPosition_ != position)
        positionReported_ = false;
}

// From any thread: the event waits in the ring, and the first one of a batch posts the delivery.
void Player::PostEvent(PlayerEvent event)
{
    if (events_->Ring.Push(event))
        PostToMainThread([box = events_] { DeliverEvents(box); });
}

void Player::DeliverEvents(const std::shared_ptr<EventBox>& box)
{
    PlayerEvent event;
    while (box->Ring.Pop(event)) {
        Player* owner;
        {
            std::lock_guard<std::mutex> lock(box->OwnerMutex);
            owner = box->Owner;
        }
        if (owner == nullptr)
            return;
        try {
            owner->Deliver(event);
        } catch (const std::exception& error) {
            owner->Log(LogLevel::Error, error.what());
        } catch (...) {
        }
    }
}

// On the main thread.
void Player::Deliver(const PlayerEvent& event)
{
    switch (event.Kind) {
    case PlayerEventKind::Position: {
        PositionHandler handler;
        {
            std::lock_guard<std::mutex> lock(handlerMutex_);
            handler = onPosition_;
        }
        if (handler)
            handler(*this, event.Position);
        break;
    }
    case PlayerEventKind::State: {
        if (event.State == PlayState::Stop && !HasPlayback())
            probe_ = std::make_shared<MediaProbe>();
        StateHandler handler;
        {
            std::lock_guard<std::mutex> lock(handlerMutex_);
            handler = onState_;
        }
        if (handler)
            handler(*this, event.State);
        break;
    }
    case PlayerEventKind::FileOpen:
        FileOpened(event);
        break;
    case PlayerEventKind::OpenFailed: {
        // A failure of an open replaced meanwhile concerns nobody.
        if (event.Request != latestRequest_)
            break;
        OpenFailedHandler handler;
        {
            std::lock_guard<std::mutex> lock(handlerMutex_);
            handler = onOpenFailed_;
        }
        if (handler)
            handler(*this, event.Message);
        break;
    }
    }
}

void Player::FileOpened(const PlayerEvent& event)
{
    if (event.Request != latestRequest_)
        return;
    if (event.Probe)
        probe_ = event.Probe;
    FileOpenHandler handler;
    {
        std::lock_guard<std::mutex> lock(handlerMutex_);
        handler = onFileOpen_;
    }
    int width = screenWidth_, height = screenHeight_;
    if (handler)
        handler(*this, event.Position, event.Width, event.Height, width, height);
    // The open file's surface is the control thread's until the file is closed.
    DisplaySurface* surface = nullptr;
    {
        std::lock_guard<std::timed_mutex> lock(playerLock_);
        if (playback_)
            surface = surface_;
    }
    const bool areaKnown = surface != nullptr && surface != nullSurface_.get() && surface->AreaWidth() > 0 &&
                           surface->AreaHeight() > 0;
    if (areaKnown && (width == 0 || height == 0)) {
        width = surface->AreaWidth();
        height = surface->AreaHeight();
    }
    const bool changed = width != screenWidth_ || height != screenHeight_;
    SetScreenSize(width, height);
    // The display opened meanwhile at the size it had; a new size asked for fits it again.
    if (surface != nullptr && changed && width > 0 && height > 0 &&
        !(areaKnown && width == surface->AreaWidth() && height == surface->AreaHeight()))
        requests_.Post(DisplayRequest::Reopen);
}

} // namespace varno
