// The play thread: every display operation of the open file, one request at a time under the player
// lock, until the control thread closes the file.
#include "player/player.h"

#include <exception>

namespace varno {

void Player::PostDisplayRequest(DisplayRequest request, int width, int height)
{
    requests_.Post(request, width, height);
}

void Player::PlayThread()
{
    ReportState(PlayState::Play);
    for (;;) {
        DisplayRequestEntry request;
        const bool taken = requests_.Take(request, std::chrono::milliseconds(100));
        std::unique_lock<std::timed_mutex> lock(playerLock_);
        if (!playback_ || (taken && request.Kind == DisplayRequest::Quit))
            break;
        if (!taken)
            continue;
        try {
            playback_->HandleDisplayRequest(request.Kind, request.Width, request.Height);
        } catch (const std::exception& error) {
            Log(LogLevel::Fatal, std::string("PlayThread Exception: ") + error.what());
            lock.unlock();
            Stop(false);
            break;
        }
    }
}

} // namespace varno
