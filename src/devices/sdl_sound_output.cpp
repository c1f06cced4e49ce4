#include "devices/sdl_sound_output.h"

#include <SDL2/SDL.h>
#include <cstring>

namespace varno {

bool SdlSoundOutput::Open(const SoundFormat& wanted, SoundCallback callback, SoundFormat& obtained,
                          std::string& error)
{
    Close();
    error = SoundFormatProblem(wanted);
    if (!error.empty())
        return false;
    if (!driverName_.empty())
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driverName_.c_str(), SDL_HINT_OVERRIDE);
    // The library would otherwise take SIGINT and SIGTERM for its own event queue, which this program never
    // reads: a window that had played sound could then no longer be ended by the session or by `kill`.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
    }
    callback_ = std::move(callback);
    const SoundFormat format = WithDefaultSamples(wanted);
    SDL_AudioSpec want{};
    want.freq = format.SampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(format.Channels);
    want.samples = static_cast<Uint16>(format.Samples);
    want.callback = &SdlSoundOutput::Fill;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to the hardware's format itself, so the player's format holds.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        error = SDL_GetError();
        callback_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    obtained = SoundFormat{have.freq, have.channels, have.samples};
    latencyBytes_ = static_cast<int>(have.size);
    return true;
}

void SdlSoundOutput::SetPlaying(bool playing)
{
    if (device_ != 0)
        SDL_PauseAudioDevice(device_, playing ? 0 : 1);
}

void SdlSoundOutput::Close()
{
    if (device_ == 0)
        return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    callback_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlSoundOutput::Fill(void* self, std::uint8_t* stream, int length)
{
    const SoundCallback& callback = static_cast<SdlSoundOutput*>(self)->callback_;
    if (callback)
        callback(stream, length);
    else
        std::memset(stream, 0, static_cast<std::size_t>(length));
}

} // namespace varno
